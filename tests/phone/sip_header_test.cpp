/*
 * Checks how SIP text is read, from the start line and header fields through addresses and their
 * parameters to the joining of a message that arrives in pieces. Most tests build a text with
 * Message, give it to a CVySIPHeaderAndBody and read the parsed header back from it. The collector
 * keeps state between AddData calls: it gathers lines until the empty line, then the body up to
 * Content-Length, and after an oversized message it refuses data until Reset. Tables hold the
 * start line and address cases, where the expected values also fix what remains after input that
 * cannot be read.
 */
#include "phone/sip/sip_header.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// A message of the given start line and field lines, ended by the empty line.
std::string Message(const std::string& startLine, const std::string& fields, const std::string& body = "") {
    // The fields must end with their own line break, because the one added here forms the empty
    // line. Without it the header would never end and the message would stay incomplete.
    return startLine + "\r\n" + fields + "\r\n" + body;
}

// What one parsed start line and header give.
struct CStartLineCase {
    const char* why;
    std::string text;
    // 1 is a request, 2 a response and 0 a start line that was not recognised.
    std::int32_t kind;
    // One bit per method, such as 0x2 for INVITE and 0x4 for BYE. A response has no method on its
    // start line, so it comes from the CSeq field: "6 REFER" gives 0x100.
    std::uint32_t method;
    // A request has no status of its own and shows 200. A response shows its code, or 0 when the
    // code is missing, not a number or beyond 699.
    std::uint32_t status;
    const char* requestUser;
    const char* version;
    const char* callId;
    // 0 where the parse stops early, even though the text does contain the empty line.
    int complete;
};

class SipStartLineTest : public ::testing::TestWithParam<CStartLineCase> {};

TEST_P(SipStartLineTest, GivesKindMethodStatusAndUsers) {
    const CStartLineCase& c = GetParam();
    CVySIPHeaderAndBody collector;
    collector.AddData(c.text);
    const CVySIPHeader& h = collector.GetHeader();
    EXPECT_EQ(h.GetKind(), c.kind);
    EXPECT_EQ(h.GetMethod(), c.method);
    EXPECT_EQ(h.GetStatusCode(), c.status);
    EXPECT_EQ(h.GetRequestUser(), c.requestUser);
    EXPECT_EQ(h.GetVersion(), c.version);
    EXPECT_EQ(h.GetCallId(), c.callId);
    EXPECT_EQ(collector.IsComplete(), c.complete);
}

// The CSeq names INVITE, so a response built with these fields is expected to have method 0x2.
const std::string kCallFields = "Call-ID: abc@pc\r\nCSeq: 1 INVITE\r\n";

// Each case changes one thing in an otherwise ordinary message. Where a field stops the parse, the
// values of the start line stay: the blank before the colon leaves kind 1 and user 7 but no
// Call-ID. An unknown start line leaves even the Call-ID empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, SipStartLineTest,
    ::testing::Values(
        // The semicolon separates tokens on a start line, so the URI parameter is the version.
        CStartLineCase{"uri parameter", Message("INVITE sip:200@pbx;user=phone SIP/2.0", kCallFields), 1, 0x2, 200,
                       "200", "user=phone", "abc@pc", 1},
        CStartLineCase{"ringing", Message("SIP/2.0 180 Ringing", kCallFields), 2, 0x2, 180, "", "", "abc@pc", 1},
        // Without a code the response is no success.
        CStartLineCase{"no code", Message("SIP/2.0", kCallFields), 2, 0x2, 0, "", "", "abc@pc", 1},
        // A code outside the known table is kept, so a 422 is not read as answered.
        CStartLineCase{"422", Message("SIP/2.0 422 Session Interval Too Small", kCallFields), 2, 0x2, 422, "", "",
                       "abc@pc", 1},
        CStartLineCase{"494", Message("SIP/2.0 494 Security Agreement Required", kCallFields), 2, 0x2, 494, "", "",
                       "abc@pc", 1},
        CStartLineCase{"no number", Message("SIP/2.0 2x0 Odd", kCallFields), 2, 0x2, 0, "", "", "abc@pc", 1},
        CStartLineCase{"beyond 699", Message("SIP/2.0 700 Odd", kCallFields), 2, 0x2, 0, "", "", "abc@pc", 1},
        // BYE and its kin carry no request user.
        CStartLineCase{"bye", Message("BYE sip:200@pbx SIP/2.0", "Call-ID: b\r\nCSeq: 3 BYE\r\n"), 1, 0x4, 200, "",
                       "SIP/2.0", "b", 1},
        CStartLineCase{"message", Message("MESSAGE sip:300@pbx SIP/2.0", "Call-ID: m\r\nCSeq: 5 MESSAGE\r\n"), 1,
                       0x80, 200, "300", "SIP/2.0", "m", 1},
        // The response to a MESSAGE or REFER has its method.
        CStartLineCase{"response to message", Message("SIP/2.0 200 OK", "Call-ID: m\r\nCSeq: 5 MESSAGE\r\n"), 2,
                       0x80, 200, "", "", "m", 1},
        CStartLineCase{"response to refer", Message("SIP/2.0 202 Accepted", "Call-ID: r\r\nCSeq: 6 REFER\r\n"), 2,
                       0x100, 202, "", "", "r", 1},
        // SUBSCRIBE is no start line the reader knows: nothing after it is read.
        CStartLineCase{"subscribe", Message("SUBSCRIBE sip:200@pbx SIP/2.0", kCallFields), 0, 0, 200, "", "", "", 0},
        CStartLineCase{"lower case", Message("invite sip:7@x sip/2.0", kCallFields), 1, 0x2, 200, "7", "sip/2.0",
                       "abc@pc", 1},
        // A field with a blank before its colon stops the parse.
        CStartLineCase{"blank before colon", Message("INVITE sip:7@x SIP/2.0", "Call-ID : c\r\n"), 1, 0x2, 200, "7",
                       "SIP/2.0", "", 0}),
    [](const ::testing::TestParamInfo<CStartLineCase>& info) {
        // The blanks in the case texts are not allowed in test names, so "no code" becomes
        // "no_code".
        std::string name = info.param.why;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST(SipHeaderTest, ResponseToUnknownMethodHasMethodZeroAndSaysSo) {
    CVySIPHeaderAndBody collector;
    collector.AddData(Message("SIP/2.0 200 OK", "Call-ID: o\r\nCSeq: 5 OPTIONS\r\n"));
    EXPECT_EQ(collector.GetHeader().GetMethod(), 0u);
    // Method zero alone is also what an unrecognised start line gives, so the result is what names
    // the cause here.
    EXPECT_EQ(collector.GetHeader().GetResult(), K_VYRES_BADMETHOD);
}

TEST(SipHeaderTest, FromToContactAndCSeqOfARequest) {
    CVySIPHeaderAndBody collector;
    collector.AddData(Message("INVITE sip:200@pbx SIP/2.0",
                              "From: \"Front Desk\" <sip:100@pbx>;tag=abc\r\n"
                              "To: <sip:200@pbx>\r\n"
                              "Contact: <sip:100@pc1:5060;line=x1>;reg-id=1\r\n"
                              "Via: SIP/2.0/UDP a\r\nVia: SIP/2.0/UDP b\r\n"
                              "Call-ID: k1\r\nCSeq:  2   INVITE\r\n"));
    const CVySIPHeader& h = collector.GetHeader();
    EXPECT_EQ(h.GetFromUser(), "100");
    EXPECT_EQ(h.GetFromTag(), "abc");
    EXPECT_EQ(h.GetContact().GetEndpoint().GetName(), "pc1");
    EXPECT_EQ(h.GetContact().GetEndpoint().GetPort(), 5060u);
    // The place of a parameter decides its owner: line=x1 stands inside the angle brackets and
    // belongs to the URI, reg-id=1 stands behind them and belongs to the header field.
    EXPECT_EQ(h.GetContact().GetUriParameters().at("line"), "x1");
    EXPECT_EQ(h.GetContact().GetHeaderParameters().at("reg-id"), "1");
    // The CSeq field is written with several blanks before and after the number, which must not
    // end up in the number or the method.
    EXPECT_EQ(h.GetCSeqNumber(), 2u);
    EXPECT_EQ(h.GetCSeqMethod(), K_VYSIP_METHOD_INVITE);
    std::string via;
    // Names are found in any case. The test stops here if the field is missing, since the value
    // would then mean nothing.
    ASSERT_EQ(h.GetField("VIA", via), 1);
    // A repeated field is kept as one value, its parts joined by a line feed in the order they
    // arrived.
    EXPECT_EQ(via, "SIP/2.0/UDP a\nSIP/2.0/UDP b");
    // The joining does not merge the lines themselves: both Via lines still count.
    EXPECT_EQ(h.GetLines().GetCount(), 8u);
}

// Without angle brackets everything from the first semicolon on belongs to the header field, so
// the tag is found there and not among the URI's parameters.
TEST(SipHeaderTest, ToTagOfAResponseWithoutAngleBrackets) {
    CVySIPHeaderAndBody collector;
    collector.AddData(Message("SIP/2.0 200 OK", "To: sip:200@pbx;tag=9f\r\nCall-ID: t\r\nCSeq: 1 INVITE\r\n"));
    EXPECT_EQ(collector.GetHeader().GetToTag(), "9f");
}

// Scheme 1 stands for sip, 2 for tel and 0 for none read. Port 0 means that the text gave none.
struct CAddressCase {
    const char* text;
    VyResult result;
    const char* display;
    const char* user;
    const char* host;
    std::uint32_t port;
    std::int32_t scheme;
    const char* tag;
};

class SipAddressTest : public ::testing::TestWithParam<CAddressCase> {};

TEST_P(SipAddressTest, Parses) {
    const CAddressCase& c = GetParam();
    CVySIPAddress address;
    EXPECT_EQ(address.Parse(c.text), c.result) << c.text;
    EXPECT_EQ(address.GetDisplayName(), c.display) << c.text;
    EXPECT_EQ(address.GetUser(), c.user) << c.text;
    const CVyComputerIdent& end = address.GetEndpoint();
    EXPECT_EQ(end.GetName().empty() ? end.GetAddressText() : end.GetName(), c.host) << c.text;
    EXPECT_EQ(end.GetPort(), c.port) << c.text;
    EXPECT_EQ(address.GetScheme(), c.scheme) << c.text;
    // The preset tells a missing tag, which leaves the string as it was, from a tag without a
    // value, which sets it to empty.
    std::string tag = "<none>";
    address.GetHeaderParameter("tag", tag);
    EXPECT_EQ(tag, c.tag) << c.text;
}

// A missing closing bracket is tolerated, and the tag behind the host is still found; a missing
// closing quote is not. That failure leaves the display name filled, so a caller has to look at
// the result and not at the parts.
INSTANTIATE_TEST_SUITE_P(
    Cases, SipAddressTest,
    ::testing::Values(CAddressCase{"\"A B\" <sip:100@10.0.0.1:5062>;tag=x", 0, "A B", "100", "10.0.0.1", 5062, 1, "x"},
                      CAddressCase{"<tel:+4930@gw>", 0, "", "+4930", "gw", 0, 2, "<none>"},
                      CAddressCase{"sip:200@pbx;tag=9f", 0, "", "200", "pbx", 0, 1, "9f"},
                      // The scheme of a URI without a user is no host.
                      CAddressCase{"<sip:pbx.local:5060>", 0, "", "", "pbx.local", 5060, 1, "<none>"},
                      CAddressCase{"<sip:100@pbx;tag=1", 0, "", "100", "pbx", 0, 1, "1"},
                      CAddressCase{"", K_VYRES_FAIL, "", "", "0.0.0.0", 0, 0, "<none>"},
                      // A display name without its closing quote takes the rest: no URI.
                      CAddressCase{"\"open <sip:1@h>", K_VYRES_FAIL, "open <sip:1@h>", "", "0.0.0.0", 0, 0,
                                   "<none>"},
                      CAddressCase{"<>", K_VYRES_FAIL, "", "", "0.0.0.0", 0, 0, "<none>"},
                      CAddressCase{"<sip:1@h>;tag;=v;;b=", 0, "", "1", "h", 0, 1, ""}));

TEST(SipAddressTest, ParametersKeepCaseAndTheLaterValueWins) {
    CVySIPParameterMap map{{"old", "gone"}};
    CVySIPAddress::ParseParameters(map, " A = 1 ; b ; A=2 ;=x");
    // The map is emptied first, so "old" is gone. Blanks around names and values are cut, A=2
    // replaces A=1, b gets an empty value, and "=x" has no name before its equals sign, so the
    // whole piece becomes the name.
    EXPECT_EQ(map, (CVySIPParameterMap{{"A", "2"}, {"b", ""}, {"=x", ""}}));
}

TEST(SipHeaderTest, MethodNamesAndValuesGoBothWays) {
    // Doubling from 1 to 0x100 visits nine single-bit values, and each must return from its name
    // unchanged.
    for (std::uint32_t value = 1; value <= 0x100; value <<= 1) {
        EXPECT_EQ(CVySIPHeader::MethodFromName(VySIPMethodName(value)), value);
    }
    // Two bits at once are no method, so the name is empty but not null. In the other direction
    // blanks and lower case are accepted, and an unknown name gives 0.
    EXPECT_STREQ(VySIPMethodName(0x3), "");
    EXPECT_EQ(CVySIPHeader::MethodFromName(" refer "), K_VYSIP_METHOD_REFER);
    EXPECT_EQ(CVySIPHeader::MethodFromName("OPTIONS"), 0u);
}

TEST(SipHeaderTest, StatusCodeResults) {
    CVySIPHeader h;
    EXPECT_EQ(h.SetStatusCode("486"), K_VYRES_OK);
    EXPECT_EQ(h.GetStatusCode(), 486u);
    // BADSTATUS does not mean that nothing was stored: 422 is outside the known table but is kept,
    // while an empty text overwrites it with 0.
    EXPECT_EQ(h.SetStatusCode("422"), K_VYRES_BADSTATUS);
    EXPECT_EQ(h.GetStatusCode(), 422u);
    EXPECT_EQ(h.SetStatusCode(""), K_VYRES_BADSTATUS);
    EXPECT_EQ(h.GetStatusCode(), 0u);
}

TEST(SipHeaderAndBodyTest, CompletesByContentLength) {
    const std::string body = "v=0\r\na=sendrecv\r\n";
    const std::string text = Message("SIP/2.0 200 OK", "Call-ID: c\r\nCSeq: 1 INVITE\r\nContent-Length: " +
                                                           std::to_string(body.size()) + "\r\n");
    CVySIPHeaderAndBody collector;
    // The body has 17 bytes. The first piece brings the header and 5 of them, "v=0" with its line
    // break, so 12 are still due and the message must not count as complete.
    EXPECT_EQ(collector.AddData(text + body.substr(0, 5)), K_VYRES_OK);
    EXPECT_EQ(collector.IsComplete(), 0);
    EXPECT_EQ(collector.AddData(body.substr(5)), K_VYRES_OK);
    EXPECT_EQ(collector.IsComplete(), 1);
    EXPECT_EQ(collector.GetBuffer(), body);
    EXPECT_EQ(collector.GetExpectedLength(), body.size());
}

// With no body announced nothing more can be waited for, so a missing length is treated like a
// length of 0.
TEST(SipHeaderAndBodyTest, WithoutLengthOrZeroCompleteAtTheEmptyLine) {
    for (const char* length : {"", "Content-Length: 0\r\n"}) {
        CVySIPHeaderAndBody collector;
        collector.AddData(Message("ACK sip:1@h SIP/2.0", std::string("Call-ID: a\r\n") + length));
        EXPECT_EQ(collector.IsComplete(), 1) << length;
    }
}

TEST(SipHeaderAndBodyTest, WithoutTheEmptyLineTheTailWaitsForMore) {
    CVySIPHeaderAndBody collector;
    collector.AddData("INVITE sip:1@h SIP/2.0\r\nCall-ID: a\r\nCSe");
    EXPECT_EQ(collector.IsComplete(), 0);
    // Complete lines are taken out of the buffer at once; only the broken "CSe" stays, and the
    // next piece continues it to "CSeq: 4 INVITE".
    EXPECT_EQ(collector.GetBuffer(), "CSe");
    collector.AddData("q: 4 INVITE\r\n\r\n");
    EXPECT_EQ(collector.IsComplete(), 1);
    EXPECT_EQ(collector.GetHeader().GetCSeqNumber(), 4u);
}

TEST(SipHeaderAndBodyTest, OversizedMessagesAreDropped) {
    // "-1" would read as 4294967295 and never complete.
    for (const char* length : {"-1", "70000"}) {
        CVySIPHeaderAndBody collector;
        EXPECT_EQ(collector.AddData(Message("SIP/2.0 200 OK", std::string("Call-ID: c\r\nContent-Length: ") + length +
                                                                  "\r\n")),
                  K_VYRES_FULL)
            << length;
        EXPECT_EQ(collector.IsComplete(), 0);
        // The refusal lasts: even four more bytes are turned away until Reset is called.
        EXPECT_EQ(collector.AddData("more"), K_VYRES_FULL);
    }
    CVySIPHeaderAndBody endless;
    // The limit also holds for text without any line end, where no Content-Length could give the
    // size away.
    EXPECT_EQ(endless.AddData(std::string(K_VYSIP_MAX_MESSAGE_BYTES + 1, 'x')), K_VYRES_FULL);
    endless.Reset();
    // After Reset the same collector takes a new message as if it were fresh.
    EXPECT_EQ(endless.AddData(Message("ACK sip:1@h SIP/2.0", "Call-ID: a\r\n")), K_VYRES_OK);
    EXPECT_EQ(endless.IsComplete(), 1);
}

TEST(SipHeaderTest, ResetKeepsFieldNamesButEmptiesValues) {
    CVySIPHeaderAndBody collector;
    collector.AddData(Message("INVITE sip:1@h SIP/2.0", "Call-ID: a\r\nCSeq: 9 INVITE\r\n"));
    CVySIPHeader copy;
    copy.CopyFrom(collector.GetHeader());
    EXPECT_EQ(copy.IsSameMessage(collector.GetHeader()), 1);
    std::string value = "untouched";
    // CopyFrom does not bring the table of fields along, although the copy counts as the same
    // message. GetField returns 0 and leaves the caller's string alone.
    EXPECT_EQ(copy.GetField("call-id", value), 0);
    EXPECT_EQ(value, "untouched");
    collector.Reset();
    // After Reset the name is still known, so a return of 1 does not prove that the current
    // message had the field; the value has to be checked as well.
    EXPECT_EQ(collector.GetHeader().GetField("call-id", value), 1);
    EXPECT_EQ(value, "");
    EXPECT_EQ(collector.GetHeader().GetStatusCode(), K_VYSIP_STATUS_RESET);
}

}  // namespace
