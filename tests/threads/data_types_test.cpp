#include "threads/data_types.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_record.h"
#include "threads/message.h"

namespace {

// The names by code as they cross a named pipe; "" marks a code without a name.
const char* const kExpectedNames[73] = {
    "TP_UNSPECIFIED", "DTHDLR_DATAUSER", "DTHDLR_DATAGENERAL", "DTHDLR_DATACOMPUTER", "DTHDLR_DATADEVICE",
    "DTHDLR_DATACLIENTGENERAL", "DTHDLR_DATAUSERGROUP", "DTHDLR_DATAPREFERENCES", "DTHDLR_DATACONTACT",
    "DTHDLR_DATACALL", "DTHDLR_DATAAPPLICATION", "DTHDLR_DATASERVERUSER", "DTHDLR_DATAISDNCONTROLLER",
    "JOBDATA_DIAL", "JOBDATA_LISTEN", "JOBDATA_ROOT", "JOBDATA_NOTIFICATION", "JOBDATA_CLIENT", "JOBDATA_CAPI",
    "JOBDATA_CHAT", "JOBDATA_CHAT2", "DTHDLR_DATAUSER_LIST", "DTHDLR_DATATYPEHANDLER", "CSTRING", "MCTADAT",
    "LOGDATA", "INFODATA", "CAPI_JOBDATA_DIAL", "CAPI_JOBDATA_CHAT_LISTEN", "CAPI_JOBDATA_CAPISERVER",
    "CAPI_FUNCDATA", "CAPI_JOBDATA_CHAT_LISTEN", "CAPI_JOBDATA_CHAT_SEND", "CAPI_JOBDATA_CHAT2_SEND",
    "CAPI_JOBDATA_CHAT2_HANDLER", "IMSG_MESSAGE", "", "", "JOBDATA_CLIENT2", "JOBDATA_DIAL2", "JOBDATA_LISTEN2",
    "DATA_POINTER_AND_TYPE", "CONMGR_SOCKETDATA", "JOBDATA_TSPDIAL", "TSPMGR_CALL", "TSP_CALL", "TSP_FUNCDATA",
    "JOBDATA_SYNCHRONIZE", "TAPI_LINE", "TAPI_LINE_MESSAGE", "TAPI_CALLS_MANAGER", "JOBDATA_TAPI_DIAL",
    "TAPI_CALL", "JOBDATA_TAPI_LISTEN", "CAPI_JOBDATA_ROOT", "COMPUTERIDENT", "", "CSTRING_HANDLER", "PIPEDATA",
    "TSP_LINE_EVENT", "TSP_ASYNC_COMPLETION", "TAPI_LINEDATA_MANAGER", "TAPI_LINEDATA", "DTHDLR_DATAVOIPPROFILE",
    "NAT_MAPPING", "DTHDLR_DATAADVERTIZEPREFERENCES", "DTHDLR_DATAADVERTIZEENTRY", "STUN_PORT_MAPPING_HANDLER",
    "BUFF_1024", "SNOM_PHONE_PROFILE", "VYCSTRING", "CTI_PHONENUMBER_HANDLER", "COMPUTERIDENT_HANDLER"};

TEST(DataTypeNames, EveryCodeGivesItsNameAndParsesBack) {
    for (int code = 0; code <= 72; ++code) {
        const std::string expected = kExpectedNames[code][0] ? kExpectedNames[code] : "ERROR_TP_UNKNOWN";
        EXPECT_EQ(VyDataTypeName(code), expected) << "code " << code;
        int parsed = -1;
        const bool found = VyParseDataTypeName(expected, parsed);
        // 0 is "unspecified", unnamed codes parse as unknown, and 31 shares the name of 28.
        const int expectedCode = (code == 0 || !kExpectedNames[code][0]) ? 0 : (code == 31 ? 28 : code);
        EXPECT_EQ(found, expectedCode != 0) << "code " << code;
        EXPECT_EQ(parsed, expectedCode) << "code " << code;
    }
}

TEST(DataTypeNames, CodesOutsideTheTableAreUnknown) {
    for (int code : {-1, 73, 1000}) {
        EXPECT_STREQ(VyDataTypeName(code), "ERROR_TP_UNKNOWN") << code;
    }
    int parsed = -1;
    EXPECT_FALSE(VyParseDataTypeName("dthdlr_datauser", parsed));  // exact text only
    EXPECT_EQ(parsed, 0);
    EXPECT_FALSE(VyParseDataTypeName("", parsed));
}

TEST(DataTypeNames, MessageNamesItsOwnTypeAndParsesIntoIt) {
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessage(message));
    message->SetDataType(58);
    EXPECT_STREQ(message->DataTypeName(), "PIPEDATA");
    EXPECT_STREQ(CVyMessage::DataTypeName(28), CVyMessage::DataTypeName(31));
    EXPECT_TRUE(message->ParseDataTypeName("CAPI_JOBDATA_CHAT_LISTEN"));
    EXPECT_EQ(message->GetDataType(), 28);
    EXPECT_FALSE(message->ParseDataTypeName("TP_UNSPECIFIED"));
    EXPECT_EQ(message->GetDataType(), 0);
    CVyMessage::ReleaseMessage(message);
}

// Codes that name no record: nothing to create, copy, delete or register.
const int kNoRecordCodes[] = {0, 20, 31, 33, 44, 45, -1, 73};

TEST(DataTypeSlots, CodesWithoutRecordRefuseRegistrationAndCreation) {
    CFakeRecord dummy;
    for (int code : kNoRecordCodes) {
        EXPECT_EQ(VyRegisterDataType(code, FakeRecordOps()), K_VYRES_UNKNOWNTYPE) << code;
        CVyData* record = AsData(&dummy);
        EXPECT_FALSE(CreateDataByType(record, code)) << code;
        EXPECT_EQ(record, nullptr) << code;
    }
}

TEST(DataTypeSlots, UnregisteredCodeBehavesLikeACodeWithoutRecord) {
    CVyData* record = nullptr;
    EXPECT_FALSE(CreateDataByType(record, 42));
    EXPECT_EQ(record, nullptr);
    CFakeRecord source, destination;
    EXPECT_FALSE(CopyDataByType(AsData(&source), AsData(&destination), 42));

    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessage(message));
    message->SetDataType(42);
    message->SetData(AsData(&source));
    EXPECT_EQ(DeleteDataByType(message), K_VYRES_UNKNOWNTYPE);
    EXPECT_EQ(message->GetData(), AsData(&source));  // left as it was
    message->SetData(nullptr);
    CVyMessage::ReleaseMessage(message);
}

TEST(DataTypeSlots, RegisteredCodeCreatesCopiesAndDeletes) {
    CFakeRecordTypes types{42};
    CVyData* record = nullptr;
    ASSERT_TRUE(CreateDataByType(record, 42));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(CFakeRecord::live, 1);

    CFakeRecord source;
    source.value = 17;
    EXPECT_TRUE(CopyDataByType(AsData(&source), record, 42));
    EXPECT_EQ(AsFake(record)->value, 17);
    EXPECT_FALSE(CopyDataByType(nullptr, record, 42));
    EXPECT_FALSE(CopyDataByType(AsData(&source), nullptr, 42));

    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessage(message));
    message->Init(K_VYMSG_KIND_INFO, record, 42, 0, 0, 0);
    EXPECT_EQ(DeleteDataByType(message), K_VYRES_OK);
    EXPECT_EQ(message->GetData(), nullptr);
    EXPECT_EQ(CFakeRecord::live, 1);  // only the local source is left
    EXPECT_EQ(DeleteDataByType(message), K_VYRES_POINTER);
    EXPECT_EQ(DeleteDataByType(nullptr), K_VYRES_POINTER);
    CVyMessage::ReleaseMessage(message);
}

TEST(DataTypeSlots, UserListAndTypeHandlerAreCreatedButNeverCopied) {
    CFakeRecordTypes types{21, 22};
    for (int code : {21, 22}) {
        CVyData* record = nullptr;
        ASSERT_TRUE(CreateDataByType(record, code)) << code;
        CFakeRecord source;
        EXPECT_FALSE(CopyDataByType(AsData(&source), record, code)) << code;
        delete AsFake(record);
    }
}

TEST(DataTypeSlots, DeleteWithDataTypeZeroClearsThePointerOnly) {
    CFakeRecord record;
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessage(message));
    message->SetData(AsData(&record));
    EXPECT_EQ(DeleteDataByType(message), K_VYRES_OK);
    EXPECT_EQ(message->GetData(), nullptr);
    EXPECT_EQ(CFakeRecord::live, 1);  // not destroyed
    CVyMessage::ReleaseMessage(message);
}

TEST(DataTypeSlots, EmptyOperationsEmptyTheSlot) {
    ASSERT_EQ(VyRegisterDataType(55, FakeRecordOps()), K_VYRES_OK);
    ASSERT_EQ(VyRegisterDataType(55, CVyDataTypeOps{}), K_VYRES_OK);
    CVyData* record = nullptr;
    EXPECT_FALSE(CreateDataByType(record, 55));
}

}  // namespace
