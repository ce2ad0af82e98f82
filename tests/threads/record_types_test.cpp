// The records behind the data-type codes once the message layer has registered them: every
// code 0..72 creates, copies and deletes its record or refuses, and every record of this
// layer and the layers below is registered; the client settings record (5); the message
// operations that records owning messages use.
#include "threads/record_types.h"

#include <gtest/gtest.h>

#include <set>

#include "data/application.h"
#include "threads/client_general.h"
#include "data/message_slot.h"
#include "data/phone_profile.h"
#include "data/record_factory.h"
#include "foundation/cstring.h"
#include "threads/message.h"

namespace {

// Checks the registry that maps a data-type code to the operations which create, copy and delete
// its record. The first tests sort the codes into groups and walk the whole table, driving each
// registered record through a message: make, clone, delete, release. The later ones fill
// particular records and compare the copy field by field. Ownership is followed throughout: a
// message frees its record, a list its users, an application record its messages, and
// CVyMessage::LiveCount shows whether a message was left behind.
class RecordTypesTest : public ::testing::Test {
protected:
    // Runs before each test, so within one test process the registration is repeated and has to
    // bear that.
    void SetUp() override { VyRegisterThreadLayerTypes(); }
};

// Every code of the table in exactly one of these groups.
const std::set<int> kNoRecordCodes = {0, 20, 31, 33, 44, 45};
// No record is assigned to these codes; nothing registers them.
const std::set<int> kUnassignedCodes = {36, 37};
// Records of this layer and the layers below it: all must be registered once this layer's
// start-up registration has run.
const std::set<int> kLowerLayerCodes = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 21, 22, 23, 25,
                                        26, 41, 55, 56, 57, 63, 64, 65, 66, 68, 69, 70, 71, 72};
// Records of the layers above (pipes, sockets, TSP core, jobs, CAPI), registered by them.
const std::set<int> kHigherLayerCodes = {13, 14, 15, 16, 17, 18, 19, 24, 27, 28, 29, 30, 32, 34, 35, 38, 39,
                                         40, 42, 43, 46, 47, 48, 49, 50, 51, 52, 53, 54, 58, 59, 60, 61, 62, 67};
// Created, but without an assignment.
const std::set<int> kNeverCopied = {21, 22};

// The counts of the four sets are added up per code: 0 means a code was forgotten, 2 that it was
// entered twice. A new code has to go into one of the sets, or this test reports its number.
// kNeverCopied is left out because it is a subset of kLowerLayerCodes.
TEST_F(RecordTypesTest, EveryCodeBelongsToExactlyOneGroup) {
    for (int code = 0; code <= K_VYDT_LAST_CODE; ++code) {
        const std::size_t groups = kNoRecordCodes.count(code) + kUnassignedCodes.count(code) +
                                   kLowerLayerCodes.count(code) + kHigherLayerCodes.count(code);
        EXPECT_EQ(groups, 1u) << code;
    }
}

TEST_F(RecordTypesTest, EveryCodeCreatesCopiesAndDeletesItsRecordOrRefuses) {
    for (int code = 0; code <= K_VYDT_LAST_CODE; ++code) {
        CVyDataTypeOps ops;
        const bool registered = VyFindDataType(code, ops);
        CVyMessage* message = nullptr;
        const bool made = CVyMessage::NewMessageWithData(message, code);
        // The message layer has to agree with the registry: a message with a record comes about
        // exactly when the lookup finds the code.
        EXPECT_EQ(made, registered) << code;
        if (kNoRecordCodes.count(code) != 0 || kUnassignedCodes.count(code) != 0) {
            EXPECT_FALSE(made) << code;
            EXPECT_EQ(message, nullptr) << code;
            continue;
        }
        // An EXPECT rather than an ASSERT, so a missing record is reported with its code and the
        // loop goes on with the remaining codes.
        if (kLowerLayerCodes.count(code) != 0) {
            EXPECT_TRUE(made) << "record of code " << code << " is not registered";
        }
        if (!made) {
            // A record of a layer above that has not registered: like a code without a record.
            CVyData* record = nullptr;
            EXPECT_FALSE(CreateDataByType(record, code)) << code;
            continue;
        }
        // The lines below dereference the record, so a missing one ends the test here.
        ASSERT_NE(message->GetData(), nullptr) << code;
        EXPECT_EQ(message->GetDataType(), code) << code;
        // The record is asked for its own code only if its operations mark it as isData; for the
        // others only the code kept in the message is compared.
        if (ops.isData) {
            EXPECT_EQ(message->GetData()->GetDataType(), code) << code;
        }
        CVyMessage* clone = nullptr;
        // Counted before the clone is tried, so a refused clone has to leave the same number of
        // messages, without a half-made one staying behind.
        const std::size_t live = CVyMessage::LiveCount();
        const VyResult cloned = message->Clone(clone);
        if (kNeverCopied.count(code) != 0) {
            EXPECT_EQ(cloned, K_VYRES_FAIL) << code;
            EXPECT_EQ(clone, nullptr) << code;
            EXPECT_EQ(CVyMessage::LiveCount(), live) << code;
        } else {
            ASSERT_EQ(cloned, K_VYRES_OK) << code;
            // The clone needs a record of its own. With a shared one, releasing the clone would
            // free the record that the original still uses below.
            EXPECT_NE(clone->GetData(), message->GetData()) << code;
            EXPECT_EQ(CVyMessage::ReleaseMessage(clone), K_VYRES_OK) << code;
        }
        // Deleting the record also clears the message's pointer to it, so the release that follows
        // finds no record to free a second time.
        EXPECT_EQ(DeleteDataByType(message), K_VYRES_OK) << code;
        EXPECT_EQ(message->GetData(), nullptr) << code;
        EXPECT_EQ(CVyMessage::ReleaseMessage(message), K_VYRES_OK) << code;
    }
}

TEST_F(RecordTypesTest, PhoneProfileCrossesAsAMessageCopy) {
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(message, static_cast<int>(K_VYDATATYPE_SNOM_PHONE_PROFILE)));
    // The identifier is set after the message was made, so finding it in the clone shows that the
    // content was copied and not just a fresh record created.
    VyRecordAs<CVySnomPhoneProfile>(message->GetData())->SetIdentifier("office");
    CVyMessage* clone = nullptr;
    ASSERT_EQ(message->Clone(clone), K_VYRES_OK);
    EXPECT_EQ(VyRecordAs<CVySnomPhoneProfile>(clone->GetData())->GetIdentifier(), "office");
    EXPECT_EQ(CVyMessage::ReleaseMessage(clone), K_VYRES_OK);
    EXPECT_EQ(CVyMessage::ReleaseMessage(message), K_VYRES_OK);
}

TEST_F(RecordTypesTest, CodesAboveTheTableAndUnknownCodesMakeNothing) {
    // 45 lies inside the table but has no record, 73 is one past the last code 72, and -1 lies
    // below the table. All three leave the pointer null.
    for (int code : {45, 73, -1}) {
        CVyData* record = nullptr;
        EXPECT_FALSE(CreateDataByType(record, code)) << code;
        EXPECT_EQ(record, nullptr) << code;
    }
    // Code 56 does have a record, as kLowerLayerCodes demands, yet its name is this error text; a
    // name therefore does not tell whether a code can be created.
    EXPECT_STREQ(VyDataTypeName(56), "ERROR_TP_UNKNOWN");
}

TEST_F(RecordTypesTest, FoundationRecordsCopyByTheirAssignment) {
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_VYCSTRING));
    VyRecordAs<CVyCString>(message->GetData())->Set("id", "data");
    CVyMessage* clone = nullptr;
    ASSERT_EQ(message->Clone(clone), K_VYRES_OK);
    EXPECT_EQ(VyRecordAs<CVyCString>(clone->GetData())->GetIdentifier(), "id");
    EXPECT_EQ(VyRecordAs<CVyCString>(clone->GetData())->GetData(), "data");
    CVyMessage::ReleaseMessage(clone);
    CVyMessage::ReleaseMessage(message);
}

TEST_F(RecordTypesTest, UserListOwnsItsUsers) {
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_DTHDLR_DATAUSER_LIST));
    auto* list = VyRecordAs<CVyDataUserList>(message->GetData());
    for (int i = 0; i < 3; ++i) {
        // A new pointer on each pass; the move hands the user to the list, which is its sole owner
        // from then on.
        std::unique_ptr<CVyData> user;
        ASSERT_EQ(VyCreateRecord(user, K_VYDT_TP_DTHDLR_DATACLIENTGENERAL, nullptr, 0), K_VYRES_OK);
        list->users.push_back(std::move(user));
    }
    // Deleting the list deletes the users with it (the sanitizer build sees a leak otherwise).
    EXPECT_EQ(CVyMessage::ReleaseMessage(message), K_VYRES_OK);
}

TEST_F(RecordTypesTest, ClientSettingsCopyWholeHaveNoXmlFormAndRefuseOtherTypes) {
    CVyData* record = nullptr;
    ASSERT_TRUE(CreateDataByType(record, K_VYDT_TP_DTHDLR_DATACLIENTGENERAL));
    // The same object as record, seen by its real type. The test owns it and deletes it once,
    // through settings, at the end.
    auto* settings = dynamic_cast<CVyDataClientGeneral*>(record);
    ASSERT_NE(settings, nullptr);
    settings->SetFirstText("a");
    settings->SetSecondText("b");
    settings->SetFirstValue(7);
    settings->SetThirdText("c");
    settings->SetSecondValue(9);
    // A range counts both of its ends: 5060, 5061 and 5062 give the 3 ports expected of the copy.
    settings->GetPorts().SetFromText("5060-5062");
    settings->SetWord(3);

    CVyDataClientGeneral copy;
    ASSERT_TRUE(CopyDataByType(settings, &copy, K_VYDT_TP_DTHDLR_DATACLIENTGENERAL));
    EXPECT_EQ(copy.GetFirstText(), "a");
    EXPECT_EQ(copy.GetSecondText(), "b");
    EXPECT_EQ(copy.GetFirstValue(), 7u);
    EXPECT_EQ(copy.GetThirdText(), "c");
    EXPECT_EQ(copy.GetSecondValue(), 9u);
    EXPECT_EQ(copy.GetPorts().GetCount(), 3u);
    EXPECT_EQ(copy.GetWord(), 3);

    std::unique_ptr<CVyData> call;
    ASSERT_EQ(VyCreateRecord(call, K_VYDT_TP_DTHDLR_DATACALL, nullptr, 0), K_VYRES_OK);
    // The code fits the source but the target is a call record, so the copy must look at the
    // target's real type and refuse instead of writing into it.
    EXPECT_FALSE(CopyDataByType(settings, call.get(), K_VYDT_TP_DTHDLR_DATACLIENTGENERAL));

    CVyXMLData* node = nullptr;
    EXPECT_EQ(settings->WriteToXML(node, nullptr, nullptr), K_VYRES_FAIL);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(settings->ReadFromXML(nullptr), K_VYRES_FAIL);
    // The record also keeps the failure as its last result, besides returning it.
    EXPECT_EQ(settings->GetResult(), K_VYRES_FAIL);

    std::unique_ptr<CVyData> clone;
    ASSERT_EQ(settings->Clone(clone), 1);
    EXPECT_EQ(dynamic_cast<CVyDataClientGeneral*>(clone.get())->GetThirdText(), "c");

    // Reset empties texts, numbers and ports, while the type code stays, so the record is still
    // usable under its code.
    EXPECT_EQ(settings->Reset(), K_VYRES_OK);
    EXPECT_EQ(settings->GetFirstText(), "");
    EXPECT_EQ(settings->GetSecondValue(), 0u);
    EXPECT_EQ(settings->GetPorts().GetCount(), 0u);
    EXPECT_EQ(settings->GetWord(), 0);
    EXPECT_EQ(settings->GetDataType(), K_VYDT_TP_DTHDLR_DATACLIENTGENERAL);
    delete settings;
}

TEST_F(RecordTypesTest, RecordsOwningMessagesFreeAndCloneThemThroughTheRegisteredOperations) {
    CVyMessageOps ops;
    ASSERT_TRUE(VyGetMessageOps(ops));
    // The baseline for the counts below; messages that are live for other reasons do not disturb
    // the comparison.
    const std::size_t live = CVyMessage::LiveCount();
    {
        CVyDataApplication application;
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_VYCSTRING));
        VyRecordAs<CVyCString>(message->GetData())->Set("queued", "1");
        // From here the application record owns the message, so the test does not release it.
        ASSERT_EQ(application.AddMessage(message), K_VYRES_OK);

        std::unique_ptr<CVyData> copy;
        ASSERT_EQ(application.Clone(copy), 1);
        auto* copied = dynamic_cast<CVyDataApplication*>(copy.get());
        ASSERT_NE(copied, nullptr);
        ASSERT_EQ(copied->GetMessageCount(), 1u);
        CVyMessage* clone = copied->GetMessageAt(0);
        EXPECT_NE(clone, message);
        EXPECT_EQ(VyRecordAs<CVyCString>(clone->GetData())->GetIdentifier(), "queued");
        // Two more than the baseline: the queued message and its clone, each owned by its own
        // application record. Leaving the block destroys both records and must bring the count
        // back.
        EXPECT_EQ(CVyMessage::LiveCount(), live + 2);
    }
    // Both records freed their messages (and the messages their records).
    EXPECT_EQ(CVyMessage::LiveCount(), live);

    CVyOwnedMessage owned;
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessage(message));
    ASSERT_EQ(owned.Reset(message), K_VYRES_OK);
    // Reset without an argument frees the message held. The old pointer is afterwards only passed
    // to IsLive to ask about it, not dereferenced here.
    EXPECT_EQ(owned.Reset(), K_VYRES_OK);
    EXPECT_FALSE(CVyMessage::IsLive(message));
}

}  // namespace
