#include "pipes/pipe_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/clock.h"
#include "pipes/pipe_records.h"
#include "threads/message.h"
#include "xml/document.h"

namespace {

constexpr const char* kModule = "QuellTAPIvox_000000000012FF00";

// A record as the provider sends it on the notify pipe.
std::unique_ptr<CVyPIPEData> NotifyRecord() {
    auto record = std::make_unique<CVyPIPEData>();
    record->GetPipeName() = K_VYPIPE_NOTIFY_NAME;
    record->GetPipeClientModuleName() = kModule;
    record->GetId() = 7;
    record->SetMessageType(K_VYMSG_KIND_INFO);
    record->SetMessageDataType(K_VYDT_PIPEDATA);
    record->SetMessageAttribute(0);
    record->SetXMLData("NOTIFY\xA7" "0171 23456\xA7M\xFCller <GmbH>");
    return record;
}

class PipeDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { VyRegisterPipeRecords(); }
};

TEST_F(PipeDataTest, TextCarriesTheFiveValuesAndThePayloadInWireOrder) {
    auto written = NotifyRecord();
    written->SetDirection(K_VYPIPE_DIRECTION_SEND);
    const std::uint8_t raw[3] = {1, 2, 3};
    ASSERT_EQ(written->SetRawData(raw, 3), K_VYRES_OK);
    CVyMessage* attached = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessage(attached));
    written->SetAttachedMessage(attached);

    std::string text;
    ASSERT_EQ(written->WriteToText(text), K_VYRES_OK);
    EXPECT_EQ(text,
              "<PIPEDATA pipename=\"\\\\.\\pipe\\VOSKARI_NOTIFY\" pipeclientmodulename=\"QuellTAPIvox_000000000012FF00\""
              " id=\"7\"><messagetype>INFO</messagetype><messagedatatype>PIPEDATA</messagedatatype>"
              "<messageattribute>UNSPECIFIED</messageattribute>"
              "<xmldata>NOTIFY&sect;0171 23456&sect;M&uuml;ller &lt;GmbH&gt;</xmldata></PIPEDATA>");

    CVyPIPEData read;
    ASSERT_EQ(read.ReadFromText(text), K_VYRES_OK);
    EXPECT_EQ(read.GetPipeName(), K_VYPIPE_NOTIFY_NAME);
    EXPECT_EQ(read.GetPipeClientModuleName(), kModule);
    EXPECT_EQ(read.GetId(), 7u);
    EXPECT_EQ(read.GetMessageType(), K_VYMSG_KIND_INFO);
    EXPECT_EQ(read.GetMessageDataType(), K_VYDT_PIPEDATA);
    EXPECT_EQ(read.GetMessageAttribute(), 0);
    EXPECT_EQ(read.GetXMLData(), written->GetXMLData());
    EXPECT_EQ(read.IsXMLDataSet(), 1);
    // Only the wire fields travel.
    EXPECT_EQ(read.GetDirection(), K_VYPIPE_DIRECTION_NONE);
    EXPECT_EQ(read.GetRawLength(), 0u);
    EXPECT_EQ(read.GetAttachedMessage(), nullptr);
}

TEST_F(PipeDataTest, ReaderFindsThePipeDataElementAnywhereAndAcceptsAnEmptyPayload) {
    CVyPIPEData read;
    ASSERT_EQ(read.ReadFromText("<?xml version=\"1.0\"?><WRAP><PIPEDATA pipename=\"p\" pipeclientmodulename=\"m\" id=\"3\">"
                                "<messagetype>REQUEST</messagetype><xmldata /></PIPEDATA></WRAP>"),
              K_VYRES_OK);
    EXPECT_EQ(read.GetPipeName(), "p");
    EXPECT_EQ(read.GetId(), 3u);
    EXPECT_EQ(read.GetMessageType(), K_VYMSG_KIND_REQUEST);
    EXPECT_EQ(read.GetXMLData(), "");
}

TEST_F(PipeDataTest, ElementOfAnotherNameReadsAsSuccessAndChangesNothing) {
    auto record = NotifyRecord();
    ASSERT_EQ(record->ReadFromText("<PIPEDATA2 pipename=\"x\" pipeclientmodulename=\"y\" id=\"1\">"
                                   "<messagetype>LOG</messagetype></PIPEDATA2>"),
              K_VYRES_NOTFOUND);  // the text holds no PIPEDATA at all
    CVyXMLDocument document;
    ASSERT_EQ(document.Parse("<OTHER pipename=\"x\" pipeclientmodulename=\"y\"><messagetype>LOG</messagetype></OTHER>"),
              K_VYRES_OK);
    EXPECT_EQ(record->ReadFromXML(document.GetRoot()->Children().front()), K_VYRES_OK);
    EXPECT_EQ(record->GetPipeName(), K_VYPIPE_NOTIFY_NAME);
    EXPECT_EQ(record->GetMessageType(), K_VYMSG_KIND_INFO);
}

TEST_F(PipeDataTest, MissingModuleNameStopsReadingMissingIdDoesNot) {
    auto record = NotifyRecord();
    EXPECT_EQ(record->ReadFromText("<PIPEDATA pipename=\"q\" id=\"9\"><messagetype>LOG</messagetype>"
                                   "<messageattribute>FAILED</messageattribute><xmldata>new</xmldata></PIPEDATA>"),
              K_VYRES_NOTFOUND);
    EXPECT_EQ(record->GetPipeName(), "q");
    EXPECT_EQ(record->GetId(), 7u);
    EXPECT_EQ(record->GetMessageType(), K_VYMSG_KIND_INFO);
    EXPECT_EQ(record->GetMessageAttribute(), 0);
    EXPECT_EQ(record->GetXMLData(), NotifyRecord()->GetXMLData());

    EXPECT_EQ(record->ReadFromText("<PIPEDATA pipename=\"q\" pipeclientmodulename=\"m\"><messagetype>LOG</messagetype>"
                                   "<messagedatatype>TAPI_CALL</messagedatatype>"
                                   "<messageattribute>FAILED</messageattribute><xmldata>new</xmldata></PIPEDATA>"),
              K_VYRES_NOTFOUND);
    EXPECT_EQ(record->GetId(), 7u);  // kept
    EXPECT_EQ(record->GetMessageType(), K_VYMSG_KIND_LOG);
    EXPECT_EQ(record->GetMessageDataType(), 52);
    EXPECT_EQ(record->GetMessageAttribute(), K_VYMSG_CODE_FAILED);
    EXPECT_EQ(record->GetXMLData(), "new");
}

TEST_F(PipeDataTest, NamesThatMatchNothingReadAsTheDefaults) {
    struct Case {
        const char* messageType;
        const char* dataType;
        const char* attribute;
        std::int32_t kind, type, code;
    };
    const Case cases[] = {
        {"BOGUS", "BOGUS", "BOGUS", K_VYMSG_KIND_CONFIRMATION, 0, 0},
        {"info", "pipedata", "succeeded", K_VYMSG_KIND_CONFIRMATION, 0, 0},  // names are case-sensitive
        {"SIGNAL", "COMPUTERIDENT_HANDLER", "CALL_ECT_ESTABLISHED", K_VYMSG_KIND_SIGNAL, 72, 31},
        {"UNSPECIFIED", "TP_UNSPECIFIED", "UNSPECIFIED", K_VYMSG_KIND_UNSPECIFIED, 0, 0},
    };
    for (const Case& c : cases) {
        CVyPIPEData record;
        record.SetMessageType(K_VYMSG_KIND_INFO);
        record.SetMessageAttribute(K_VYMSG_CODE_ENDED);
        const std::string text = std::string("<PIPEDATA pipename=\"p\" pipeclientmodulename=\"m\" id=\"1\"><messagetype>") +
                                 c.messageType + "</messagetype><messagedatatype>" + c.dataType +
                                 "</messagedatatype><messageattribute>" + c.attribute + "</messageattribute></PIPEDATA>";
        ASSERT_EQ(record.ReadFromText(text), K_VYRES_OK) << text;
        EXPECT_EQ(record.GetMessageType(), c.kind) << c.messageType;
        EXPECT_EQ(record.GetMessageDataType(), c.type) << c.dataType;
        EXPECT_EQ(record.GetMessageAttribute(), c.code) << c.attribute;
    }
    CVyPIPEData unknown;
    unknown.SetMessageType(9);
    unknown.SetMessageDataType(99);
    unknown.SetMessageAttribute(40);
    EXPECT_STREQ(unknown.GetMessageTypeText(), "ERROR_MSSTPE_UNKNOWN");
    EXPECT_STREQ(unknown.GetMessageDataTypeText(), "ERROR_TP_UNKNOWN");
    EXPECT_STREQ(unknown.GetMessageAttributeText(), "ERROR_ATTRIBUTE_UNKNOWN");
}

TEST_F(PipeDataTest, HostileTextIsRefusedBeforeOrWhileParsing) {
    CVyPIPEData record;
    std::string huge = "<PIPEDATA pipename=\"p\" pipeclientmodulename=\"m\"><xmldata>";
    huge.append(K_VYPIPEDATA_MAX_TEXT_BYTES, 'x');
    huge += "</xmldata></PIPEDATA>";
    EXPECT_EQ(record.ReadFromText(huge), K_VYRES_FAIL);
    EXPECT_EQ(record.GetXMLData(), "");

    std::string manyNodes = "<PIPEDATA pipename=\"p\" pipeclientmodulename=\"m\">";
    for (int i = 0; i < 1000; ++i) manyNodes += "<a />";
    manyNodes += "</PIPEDATA>";
    EXPECT_NE(record.ReadFromText(manyNodes), K_VYRES_OK);
    EXPECT_NE(record.ReadFromText("<PIPEDATA pipename=\"p\""), K_VYRES_OK);
}

TEST_F(PipeDataTest, WritingNeedsAParentAndRefusesAQuoteInAnAttribute) {
    CVyPIPEData record;
    CVyXMLDocument document;
    CVyXMLData* element = nullptr;
    EXPECT_EQ(record.WriteToXML(element, &document, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(element, nullptr);
    record.GetPipeClientModuleName() = "a\"b";
    std::string text = "unchanged";
    EXPECT_EQ(record.WriteToText(text), K_VYRES_FAIL);
    EXPECT_EQ(text, "unchanged");
}

TEST_F(PipeDataTest, CopyFromCarriesMessageTypeAndDataTypeButNotTheId) {
    auto source = NotifyRecord();
    source->SetDirection(K_VYPIPE_DIRECTION_SEND);
    source->SetMessageAttribute(K_VYMSG_CODE_NOTIFICATION);
    source->GetPeerIdentity().SetName("\\\\.\\pipe\\OTHER");
    std::vector<std::uint8_t> raw(K_VYPIPEDATA_MAX_RAW_BYTES);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_EQ(source->SetRawData(raw.data(), static_cast<std::uint32_t>(raw.size())), K_VYRES_OK);
    CVyMessage* attached = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(attached, K_VYDT_PIPEDATA));
    static_cast<CVyPIPEData*>(attached->GetData())->SetXMLData("inner");
    source->SetAttachedMessage(attached);

    CVyPIPEData copy;
    copy.GetId() = 99;
    copy.CopyFrom(*source);
    EXPECT_EQ(copy.GetMessageType(), K_VYMSG_KIND_INFO);
    EXPECT_EQ(copy.GetMessageDataType(), K_VYDT_PIPEDATA);
    EXPECT_EQ(copy.GetId(), 99u);
    EXPECT_EQ(copy.GetDirection(), K_VYPIPE_DIRECTION_SEND);
    EXPECT_EQ(copy.GetMessageAttribute(), K_VYMSG_CODE_NOTIFICATION);
    EXPECT_EQ(copy.GetPipeName(), K_VYPIPE_NOTIFY_NAME);
    EXPECT_EQ(copy.GetPipeClientModuleName(), kModule);
    EXPECT_EQ(copy.GetPeerIdentity().GetName(), "\\\\.\\pipe\\OTHER");
    EXPECT_EQ(copy.GetXMLData(), source->GetXMLData());
    ASSERT_EQ(copy.GetRawLength(), raw.size());
    EXPECT_EQ(std::memcmp(copy.GetRawData(), raw.data(), raw.size()), 0);
    ASSERT_NE(copy.GetAttachedMessage(), nullptr);
    EXPECT_NE(copy.GetAttachedMessage(), attached);
    EXPECT_EQ(static_cast<CVyPIPEData*>(copy.GetAttachedMessage()->GetData())->GetXMLData(), "inner");

    // A source without raw data or message leaves the target without them.
    CVyPIPEData empty;
    copy.CopyFrom(empty);
    EXPECT_EQ(copy.GetRawLength(), 0u);
    EXPECT_EQ(copy.GetAttachedMessage(), nullptr);
    EXPECT_EQ(copy.GetMessageType(), 0);
}

TEST_F(PipeDataTest, MessageCloneOfAPipeRecordKeepsWhatTheRecordIs) {
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_PIPEDATA));
    auto* record = dynamic_cast<CVyPIPEData*>(message->GetData());
    ASSERT_NE(record, nullptr);
    record->SetMessageType(K_VYMSG_KIND_INFO);
    record->SetMessageDataType(23);
    CVyMessage* clone = nullptr;
    ASSERT_EQ(message->Clone(clone), K_VYRES_OK);
    auto* copied = dynamic_cast<CVyPIPEData*>(clone->GetData());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetMessageType(), K_VYMSG_KIND_INFO);
    EXPECT_EQ(copied->GetMessageDataType(), 23);
    EXPECT_EQ(CVyMessage::ReleaseMessage(clone), K_VYRES_OK);
    EXPECT_EQ(CVyMessage::ReleaseMessage(message), K_VYRES_OK);
}

TEST_F(PipeDataTest, RawDataAboveTheLimitIsNotTaken) {
    std::vector<std::uint8_t> raw(K_VYPIPEDATA_MAX_RAW_BYTES + 1, 0x55);
    CVyPIPEData record;
    EXPECT_EQ(record.SetRawData(raw.data(), static_cast<std::uint32_t>(raw.size())), K_VYRES_FAIL);
    EXPECT_EQ(record.SetRawData(nullptr, 4), K_VYRES_FAIL);
    EXPECT_EQ(record.GetRawLength(), 0u);
}

TEST_F(PipeDataTest, TimerOneRunsFromCreationAndTheQueueGivesItSixHundredSeconds) {
    CVyManualClock clock(1000000);
    CVyScopedClock installed(clock);
    auto record = std::make_unique<CVyPIPEData>();
    CVyPIPEData* kept = record.get();
    clock.Advance(179999);
    EXPECT_EQ(kept->GetTimeouts().HasExpired(K_VYPIPEDATA_TIMER_ID), 0);
    CVyPIPEDataHandler queue;
    ASSERT_EQ(queue.AddTail(record), K_VYRES_OK);
    clock.Advance(599999);
    EXPECT_EQ(kept->GetTimeouts().HasExpired(K_VYPIPEDATA_TIMER_ID), 0);
    clock.Advance(1);
    EXPECT_EQ(kept->GetTimeouts().HasExpired(K_VYPIPEDATA_TIMER_ID), 1);

    EXPECT_EQ(kept->RestartTimer(0, 1, 0), 0);
    EXPECT_EQ(kept->RestartTimer(5, 1, 0), 0);  // no such timer
    EXPECT_EQ(kept->RestartTimer(K_VYPIPEDATA_TIMER_ID, 0, 0), 1);
    EXPECT_EQ(kept->GetTimeouts().IsRunning(K_VYPIPEDATA_TIMER_ID), 1);
    kept->StartTimer(0, 1, 0);
    EXPECT_EQ(kept->GetTimeouts().GetTotalCount(), 1u);
}

TEST_F(PipeDataTest, QueueHoldsTwoHundredFiftySixRecordsAndRefusesTheNext) {
    CVyPIPEDataHandler queue;
    for (std::uint32_t i = 1; i <= 256; ++i) {
        auto record = std::make_unique<CVyPIPEData>();
        record->GetId() = i;
        ASSERT_EQ(queue.AddTail(record), K_VYRES_OK) << i;
        EXPECT_EQ(record, nullptr);
    }
    auto refused = std::make_unique<CVyPIPEData>();
    EXPECT_EQ(queue.AddTail(refused), K_VYRES_FULL);
    EXPECT_EQ(queue.AddHead(refused), K_VYRES_FULL);
    EXPECT_NE(refused, nullptr);  // stays with the caller
    EXPECT_EQ(queue.GetCount(), 256u);

    std::unique_ptr<CVyPIPEData> out;
    ASSERT_EQ(queue.RemoveHead(out), K_VYRES_OK);
    EXPECT_EQ(out->GetId(), 1u);
    // A record put back after a failed write is the next one out.
    ASSERT_EQ(queue.AddHead(out), K_VYRES_OK);
    ASSERT_EQ(queue.RemoveHead(out), K_VYRES_OK);
    EXPECT_EQ(out->GetId(), 1u);
    ASSERT_EQ(queue.RemoveHead(out), K_VYRES_OK);
    EXPECT_EQ(out->GetId(), 2u);
}

TEST_F(PipeDataTest, QueueEdgeResults) {
    CVyPIPEDataHandler queue;
    std::unique_ptr<CVyPIPEData> none;
    EXPECT_EQ(queue.AddTail(none), K_VYRES_POINTER);
    EXPECT_EQ(queue.AddHead(none), K_VYRES_POINTER);
    std::unique_ptr<CVyPIPEData> out = std::make_unique<CVyPIPEData>();
    EXPECT_EQ(queue.RemoveHead(out), K_VYRES_NOTFOUND);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
