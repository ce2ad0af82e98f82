#include "phone/phone_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "expected_requests.h"
#include "phone/phone_requests.h"

namespace {

const std::string kMark(1, K_VYPHONE_FIELD_MARK);

std::string Envelope(const std::string& element) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
           "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:csta=\"http://www.ecma-international.org/standards/ecma-323/csta/ed4\"><SOAP-ENV:Body>" +
           element + "</SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
}

TEST(PhoneCommands, DialAndHangUpBodiesCarryTheFormFieldsEncoded) {
    const struct {
        bool hangUp;
        std::string number;
        std::string button;
        std::uint32_t line;
        int useHiddenTags;
        std::string body;  // empty: refused
    } cases[] = {
        {false, "0301234", "Dial", 0, 1, "hidden_tag=HT-7&NUMBER=0301234&DIAL=Dial\n"},
        {false, "0301234", "Dial", 0, 0, "NUMBER=0301234&DIAL=Dial\n"},
        {false, "0301234", "Dial", 2, 0, "NUMBER=0301234&DIAL=Dial&active_line=2\n"},
        {false, "  0301234 \t", "Dial", 0, 0, "NUMBER=0301234&DIAL=Dial\n"},
        {false, "+49 30&1", "Dial", 0, 0, "NUMBER=%2b49%2030%261&DIAL=Dial\n"},
        {false, "123&HANGUP=x", "W\xE4hlen", 0, 0, "NUMBER=123%26HANGUP%3dx&DIAL=W%e4hlen\n"},
        {false, "   ", "Dial", 0, 0, ""},
        {false, "0301234", "", 0, 0, ""},
        {true, "0301234", "Hang up", 1, 1, "hidden_tag=HT-7&NUMBER=0301234&HANGUP=Hang%20up&active_line=1\n"},
        // Without the hang-up button's value nothing would hang up: refused.
        {true, "0301234", "", 0, 0, ""},
    };
    for (const auto& c : cases) {
        std::string body = "old";
        const VyResult result =
            c.hangUp ? VyBuildHangupBody(c.number, c.button, c.line, "HT-7", c.useHiddenTags, body)
                     : VyBuildDialBody(c.number, c.button, c.line, "HT-7", c.useHiddenTags, body);
        EXPECT_EQ(result, c.body.empty() ? K_VYRES_FAIL : K_VYRES_OK) << c.number;
        EXPECT_EQ(body, c.body) << c.number;
    }
}

TEST(PhoneCommands, KeyBodyNamesTheKeyAndNeedsOne) {
    std::string body;
    EXPECT_EQ(VyBuildKeyBody("ENTER", body), K_VYRES_OK);
    EXPECT_EQ(body, "key=ENTER\n");
    EXPECT_EQ(VyBuildKeyBody("#", body), K_VYRES_OK);
    EXPECT_EQ(body, "key=%23\n");
    EXPECT_EQ(VyBuildKeyBody("", body), K_VYRES_FAIL);
    EXPECT_EQ(body, "");
}

TEST(PhoneCommands, EveryCstaRequestBuildsItsElement) {
    const struct {
        std::string payload;
        std::string element;  // empty: nothing built
    } cases[] = {
        {"AnswerCall" + kMark + "17",
         "<csta:AnswerCall><csta:callToBeAnswered>17</csta:callToBeAnswered></csta:AnswerCall>"},
        {"HOLDCALL" + kMark + "12", "<csta:HoldCall><csta:callToBeHeld>12</csta:callToBeHeld></csta:HoldCall>"},
        {"HoldCall" + kMark + "12", "<csta:HoldCall><csta:callToBeHeld>12</csta:callToBeHeld></csta:HoldCall>"},
        {"RetrieveCall" + kMark + "3",
         "<csta:RetrieveCall><csta:callToBeRetrieved>3</csta:callToBeRetrieved></csta:RetrieveCall>"},
        {"transfercall" + kMark + "5" + kMark + "6",
         "<csta:TransferCall><csta:heldCall>5</csta:heldCall><csta:activeCall>6</csta:activeCall>"
         "</csta:TransferCall>"},
        {"singlesteptransfercall" + kMark + "4" + kMark + "0301234",
         "<csta:SingleStepTransferCall><csta:activeCall>4</csta:activeCall><csta:transferredTo>0301234"
         "</csta:transferredTo></csta:SingleStepTransferCall>"},
        {"ClearCall" + kMark + "9", "<csta:ClearCall><csta:callToBeCleared>9</csta:callToBeCleared></csta:ClearCall>"},
        {"ClearConnection" + kMark + "9",
         "<csta:ClearConnection><csta:connectionToBeCleared>9</csta:connectionToBeCleared></csta:ClearConnection>"},
        {"deflectcall" + kMark + "8" + kMark + "200" + kMark + "555",
         "<csta:DeflectCall><callToBeDiverted><csta:callID>8</csta:callID><csta:deviceID>200</csta:deviceID>"
         "</callToBeDiverted><csta:newDestination>555</csta:newDestination></csta:DeflectCall>"},
        // An identifier that came from a callback cannot change the document.
        {"AnswerCall" + kMark + "1<2&\"'>",
         "<csta:AnswerCall><csta:callToBeAnswered>1&lt;2&amp;&quot;&apos;&gt;</csta:callToBeAnswered>"
         "</csta:AnswerCall>"},
        // Too few identifiers, no identifier at all, an unknown request.
        {"transfercall" + kMark + "5", ""},
        {"singlesteptransfercall" + kMark + "4", ""},
        {"deflectcall" + kMark + "8" + kMark + "200", ""},
        {"AnswerCall", ""},
        {"ParkCall" + kMark + "1", ""},
    };
    for (const auto& c : cases) {
        std::string body = "old";
        const VyResult result = VyBuildCstaBody(c.payload, body);
        EXPECT_EQ(result, c.element.empty() ? K_VYRES_FAIL : K_VYRES_OK) << c.payload;
        EXPECT_EQ(body, c.element.empty() ? std::string() : Envelope(c.element)) << c.payload;
    }
}

TEST(PhoneCommands, CstaPostIsTextXmlWithTheStartPageAsReferer) {
    std::string body;
    ASSERT_EQ(VyBuildCstaBody("AnswerCall" + kMark + "17", body), K_VYRES_OK);
    const std::string text =
        VyBuildPhonePostHeadAs("/csta", "127.0.0.2", "", body.size(), "/index.htm", "text/xml", "\n") + body;
    EXPECT_EQ(text, "POST /csta HTTP/1.1\nHost:127.0.0.2\n" + ExpectedCommonLinesLf() +
                        "Referer: http://127.0.0.2/index.htm\nContent-Type: text/xml\nContent-Length: " +
                        std::to_string(body.size()) + "\n\n" + body);
}

TEST(PhoneCommands, PrefsPostEndsItsLengthLineAndHeadWithCrLf) {
    EXPECT_EQ(VyBuildPhonePostHeadAs("/prefs.htm", "10.0.0.9", "dTpw", 12, "/prefs.htm",
                                     "application/x-www-form-urlencoded", "\r\n"),
              "POST /prefs.htm HTTP/1.1\nHost:10.0.0.9\n" + ExpectedCommonLinesLf() +
                  "Referer: http://10.0.0.9/prefs.htm\nContent-Type: application/x-www-form-urlencoded\n"
                  "Content-Length: 12\r\nAuthorization: Basic dTpw\r\n\r\n");
}

TEST(PhoneCommands, PayloadSplitsAtEverySeparator) {
    EXPECT_EQ(VySplitCommandPayload("a" + kMark + kMark + "b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(VySplitCommandPayload(""), (std::vector<std::string>{""}));
}

TEST(PhoneCommands, TextScreenTargetMayNotLeaveTheStartLine) {
    const struct {
        std::string target;
        bool allowed;
    } cases[] = {
        {"200@127.0.0.2", true},
        {"alice@pbx.example;transport=udp", true},
        {"", false},
        {"200@h SIP/2.0", false},
        {"200\r\nVia: x", false},
        {"200\n", false},
        {"a\tb", false},
        {"<sip:200@h>", false},
        {"200>", false},
    };
    for (const auto& c : cases) EXPECT_EQ(VyIsTextScreenTarget(c.target), c.allowed) << c.target;
}

TEST(PhoneCommands, TextScreenMessageIsOneSipMessageWithFreshIds) {
    const CVyTextScreenIds first = VyMakeTextScreenIds(0x1234, "200@127.0.0.2");
    const CVyTextScreenIds second = VyMakeTextScreenIds(0x1235, "200@127.0.0.2");
    EXPECT_EQ(first.callId, "1234.200@127.0.0.2");
    EXPECT_EQ(first.branch, "z9hG4bK1234");
    EXPECT_NE(first.callId, second.callId);
    EXPECT_NE(first.branch, second.branch);
    EXPECT_EQ(VyBuildTextScreenMessage("200@127.0.0.2", "Hallo \xE4", "127.0.0.1", 3001, first),
              "MESSAGE sip:200@127.0.0.2 SIP/2.0\r\n"
              "Via: SIP/2.0/UDP 127.0.0.1:3001;branch=z9hG4bK1234;rport;alias\r\n"
              "To: sip:200@127.0.0.2\r\n"
              "Call-ID: 1234.200@127.0.0.2\r\n"
              "CSeq: 1 MESSAGE\r\n"
              "Content-Type: text/plain\r\n"
              "Max-Forwards: 70\r\n"
              "User-Agent: QuellTAPIvox\r\n"
              "From: <sip:quelltapivox@localhost>;tag=vy0textscreen\r\n"
              "Content-Length: 7\r\n"
              "\r\n"
              "Hallo \xE4");
}

}  // namespace
