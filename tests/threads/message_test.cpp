#include "threads/message.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_record.h"

namespace {

// Releases a message at the end of a test that keeps it.
struct CReleaser {
    CVyMessage* message = nullptr;
    ~CReleaser() { CVyMessage::ReleaseMessage(message); }
};

CVyMessage* NewTestMessage() {
    CVyMessage* message = nullptr;
    EXPECT_TRUE(CVyMessage::NewMessage(message));
    return message;
}

TEST(Message, NewMessageIsAnEmptyConfirmation) {
    CReleaser hold{NewTestMessage()};
    const CVyMessage& message = *hold.message;
    EXPECT_EQ(message.GetKind(), K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(message.GetCommand(), 0);
    EXPECT_EQ(message.GetDataType(), 0);
    EXPECT_EQ(message.GetData(), nullptr);
    EXPECT_EQ(message.GetSequenceNumber(), 0u);
    EXPECT_EQ(message.GetSenderId(), 0);
    EXPECT_TRUE(message.GetReceiverName().empty());
    EXPECT_TRUE(message.IsValid());
    EXPECT_FALSE(message.GetTimer().IsRunning());
}

TEST(Message, InitSetsCommandOnlyWhenItIsNotZero) {
    CReleaser hold{NewTestMessage()};
    CVyMessage& message = *hold.message;
    message.Init(K_VYMSG_KIND_REQUEST, nullptr, 42, 3, 5, K_VYMSG_CODE_SUCCEEDED);
    message.Init(K_VYMSG_KIND_INFO, nullptr, 58, 0, 9, K_VYMSG_CODE_FAILED);
    EXPECT_EQ(message.GetKind(), K_VYMSG_KIND_INFO);
    EXPECT_EQ(message.GetDataType(), 58);
    EXPECT_EQ(message.GetCode(), K_VYMSG_CODE_FAILED);
    EXPECT_EQ(message.GetCommand(), 3);
    EXPECT_EQ(message.GetSubCommand(), 5);
}

TEST(Message, ValidityCoversEveryHeaderRange) {
    struct Case {
        const char* what;
        void (*change)(CVyMessage&);
        bool valid;
    };
    const Case cases[] = {
        {"kind 5", [](CVyMessage& m) { m.SetKind(5); }, true},
        {"kind 6", [](CVyMessage& m) { m.SetKind(6); }, false},
        {"kind -1", [](CVyMessage& m) { m.SetKind(-1); }, false},
        {"command 11", [](CVyMessage& m) { m.SetCommand(11); }, true},
        {"command 12", [](CVyMessage& m) { m.SetCommand(12); }, false},
        {"subcommand 12", [](CVyMessage& m) { m.SetSubCommand(12); }, false},
        {"data type 72", [](CVyMessage& m) { m.SetDataType(72); }, true},
        {"data type 73", [](CVyMessage& m) { m.SetDataType(73); }, false},
        {"code 31", [](CVyMessage& m) { m.SetCode(31); }, true},
        {"code 32", [](CVyMessage& m) { m.SetCode(32); }, false},
    };
    for (const Case& c : cases) {
        CReleaser hold{NewTestMessage()};
        c.change(*hold.message);
        EXPECT_EQ(hold.message->IsValid(), c.valid) << c.what;
        hold.message->SetKind(0);
        hold.message->SetCommand(0);
        hold.message->SetSubCommand(0);
        hold.message->SetDataType(0);
        hold.message->SetCode(0);
    }
}

TEST(Message, KindAndCodeNamesBothWays) {
    EXPECT_STREQ(CVyMessage::KindName(1), "REQUEST");
    EXPECT_STREQ(CVyMessage::KindName(5), "SIGNAL");
    EXPECT_STREQ(CVyMessage::KindName(6), "ERROR_MSSTPE_UNKNOWN");
    EXPECT_STREQ(CVyMessage::KindName(-1), "ERROR_MSSTPE_UNKNOWN");
    EXPECT_STREQ(CVyMessage::GetCodeName(0), "UNSPECIFIED");
    EXPECT_STREQ(CVyMessage::GetCodeName(14), "SUCCEEDED");
    EXPECT_STREQ(CVyMessage::GetCodeName(31), "CALL_ECT_ESTABLISHED");
    EXPECT_STREQ(CVyMessage::GetCodeName(32), "ERROR_ATTRIBUTE_UNKNOWN");

    CReleaser hold{NewTestMessage()};
    CVyMessage& message = *hold.message;
    EXPECT_TRUE(message.ParseKindName("INFO"));
    EXPECT_EQ(message.GetKind(), K_VYMSG_KIND_INFO);
    EXPECT_FALSE(message.ParseKindName("info"));
    EXPECT_EQ(message.GetKind(), K_VYMSG_KIND_INFO);
    EXPECT_TRUE(message.ParseCodeName("DISCONNECT"));
    EXPECT_EQ(message.GetCode(), K_VYMSG_CODE_DISCONNECT);
    EXPECT_STREQ(message.GetCodeName(), "DISCONNECT");
    EXPECT_FALSE(message.ParseCodeName("ERROR_ATTRIBUTE_UNKNOWN"));
    EXPECT_EQ(message.GetCode(), K_VYMSG_CODE_DISCONNECT);
}

TEST(Message, SecondReleaseIsDetectedWithoutTouchingTheFreedMessage) {
    const std::size_t before = CVyMessage::LiveCount();
    CVyMessage* message = NewTestMessage();
    EXPECT_TRUE(CVyMessage::IsLive(message));
    EXPECT_EQ(CVyMessage::LiveCount(), before + 1);
    EXPECT_EQ(CVyMessage::ReleaseMessage(message), K_VYRES_OK);
    EXPECT_FALSE(CVyMessage::IsLive(message));
    EXPECT_EQ(CVyMessage::ReleaseMessage(message), K_VYRES_NOTINLIST);
    EXPECT_EQ(CVyMessage::ReleaseMessageKeepData(message), K_VYRES_NOTINLIST);
    EXPECT_EQ(CVyMessage::LiveCount(), before);
    EXPECT_EQ(CVyMessage::ReleaseMessage(nullptr), K_VYRES_POINTER);
}

TEST(Message, ReleaseLeavesAnInvalidMessageAlone) {
    CVyMessage* message = NewTestMessage();
    message->SetCode(32);
    EXPECT_EQ(CVyMessage::ReleaseMessage(message), K_VYRES_FAIL);
    EXPECT_TRUE(CVyMessage::IsLive(message));
    message->SetCode(0);
    EXPECT_EQ(CVyMessage::ReleaseMessage(message), K_VYRES_OK);
}

TEST(Message, ReleaseDeletesTheRecordByTypeUnlessAskedToKeepIt) {
    CFakeRecordTypes types{42};
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(message, 42));
    EXPECT_EQ(message->GetDataType(), 42);
    EXPECT_EQ(CFakeRecord::live, 1);
    EXPECT_EQ(CVyMessage::ReleaseMessage(message), K_VYRES_OK);
    EXPECT_EQ(CFakeRecord::live, 0);

    ASSERT_TRUE(CVyMessage::NewMessageWithData(message, 42));
    CVyData* record = message->GetData();
    EXPECT_EQ(CVyMessage::ReleaseMessageKeepData(message), K_VYRES_OK);
    EXPECT_EQ(CFakeRecord::live, 1);
    delete AsFake(record);
}

TEST(Message, NewMessageWithDataOfAnUnknownTypeGivesNoMessage) {
    const std::size_t before = CVyMessage::LiveCount();
    CVyMessage* message = nullptr;
    EXPECT_FALSE(CVyMessage::NewMessageWithData(message, 45));
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(CVyMessage::LiveCount(), before);
}

TEST(Message, ReferencesSwap) {
    CReleaser hold{NewTestMessage()};
    hold.message->SetReferences(11, 22, 33);
    hold.message->SwapReferences();
    EXPECT_EQ(hold.message->GetDestinationRef(), 22u);
    EXPECT_EQ(hold.message->GetSourceRef(), 11u);
    EXPECT_EQ(hold.message->GetAuxValue(), 33u);
}

void FillHeader(CVyMessage& message) {
    message.SetKindCommand(K_VYMSG_KIND_REQUEST, 3, 5);
    message.SetCode(K_VYMSG_CODE_ALIVE);
    message.SetReferences(11, 22, 33);
    message.SetSequenceNumber(77);
    message.SetSenderId(2062);
    message.SetReceiverId(2136);
    message.SetMonitorOwnerId(2165);
    message.SetExtraValue(99);
    message.SetReceiverName("TSP_MANAGER");
    message.SetText1("one");
    message.SetText2("two");
}

void ExpectSameHeader(const CVyMessage& clone, const CVyMessage& original) {
    EXPECT_EQ(clone.GetKind(), original.GetKind());
    EXPECT_EQ(clone.GetCommand(), original.GetCommand());
    EXPECT_EQ(clone.GetSubCommand(), original.GetSubCommand());
    EXPECT_EQ(clone.GetDataType(), original.GetDataType());
    EXPECT_EQ(clone.GetCode(), original.GetCode());
    EXPECT_EQ(clone.GetDestinationRef(), original.GetDestinationRef());
    EXPECT_EQ(clone.GetSourceRef(), original.GetSourceRef());
    EXPECT_EQ(clone.GetAuxValue(), original.GetAuxValue());
    EXPECT_EQ(clone.GetSequenceNumber(), original.GetSequenceNumber());
    EXPECT_EQ(clone.GetSenderId(), original.GetSenderId());
    EXPECT_EQ(clone.GetReceiverId(), original.GetReceiverId());
    EXPECT_EQ(clone.GetMonitorOwnerId(), original.GetMonitorOwnerId());
    EXPECT_EQ(clone.GetExtraValue(), original.GetExtraValue());
    EXPECT_EQ(clone.GetReceiverName(), original.GetReceiverName());
    EXPECT_EQ(clone.GetText1(), original.GetText1());
    EXPECT_EQ(clone.GetText2(), original.GetText2());
}

TEST(Message, CloneHeaderCopiesTheHeaderWithoutRecordAndWithAFreshTimer) {
    CFakeRecordTypes types{42};
    CVyMessage* original = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(original, 42));
    CReleaser holdOriginal{original};
    FillHeader(*original);
    original->GetTimer().Restart(0, 500);

    CVyMessage* clone = nullptr;
    ASSERT_EQ(original->CloneHeader(clone), K_VYRES_OK);
    CReleaser holdClone{clone};
    ExpectSameHeader(*clone, *original);
    EXPECT_EQ(clone->GetData(), nullptr);
    EXPECT_FALSE(clone->GetTimer().IsRunning());
}

TEST(Message, CloneCopiesTheRecordByType) {
    CFakeRecordTypes types{42};
    CVyMessage* original = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(original, 42));
    CReleaser holdOriginal{original};
    FillHeader(*original);
    AsFake(original->GetData())->value = 5;

    CVyMessage* clone = nullptr;
    ASSERT_EQ(original->Clone(clone), K_VYRES_OK);
    CReleaser holdClone{clone};
    ExpectSameHeader(*clone, *original);
    ASSERT_NE(clone->GetData(), nullptr);
    EXPECT_NE(clone->GetData(), original->GetData());
    EXPECT_EQ(AsFake(clone->GetData())->value, 5);
}

TEST(Message, CloneOfAUserListFailsAndLeavesNothingBehind) {
    // The list can be created but has no assignment.
    CFakeRecordTypes types{21};
    CVyMessage* original = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(original, 21));
    CReleaser holdOriginal{original};
    const std::size_t live = CVyMessage::LiveCount();

    CVyMessage* clone = nullptr;
    EXPECT_EQ(original->Clone(clone), K_VYRES_FAIL);
    EXPECT_EQ(clone, nullptr);
    EXPECT_EQ(CVyMessage::LiveCount(), live);
    EXPECT_EQ(CFakeRecord::live, 1);
}

TEST(Message, CloneOfARecordThatCannotBeCreatedIsShortOfMemory) {
    CFakeRecord record;
    CVyMessage* original = NewTestMessage();
    original->Init(K_VYMSG_KIND_INFO, AsData(&record), 42, 0, 0, 0);  // 42 is not registered here
    CVyMessage* clone = nullptr;
    EXPECT_EQ(original->Clone(clone), K_VYRES_NOMEMORY);
    EXPECT_EQ(clone, nullptr);
    original->SetData(nullptr);
    CVyMessage::ReleaseMessage(original);
}

}  // namespace
