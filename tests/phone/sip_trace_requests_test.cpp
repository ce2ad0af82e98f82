#include "phone/sip/sip_trace_requests.h"

#include <gtest/gtest.h>

#include <string>

#include "phone/phone_requests.h"

namespace {

const std::string kCommonLines =
    "User-Agent: Mozilla/5.0 (Windows; U; Windows NT 5.0; en-US; rv:1.7.2) Gecko/20040804 Netscape/7.2 (ax)\n"
    "Accept: text/xml,application/xml,application/xhtml+xml,text/html;q=0.9,text/plain;q=0.8,image/png,*/*;q=0.5\n"
    "Accept-Language: en-us,en;q=0.5\n"
    "Accept-Encoding: identity\n"
    "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7\n"
    "Keep-Alive: 300\n"
    "Connection: keep-alive\n";

TEST(SipTraceRequestsTest, TheReadEndsEveryLineWithLineFeedAlone) {
    EXPECT_EQ(VyBuildTraceGetText("127.0.0.2", ""), "GET /trace.htm HTTP/1.1\nHost:127.0.0.2\n" + kCommonLines + "\n");
    EXPECT_EQ(VyBuildTraceGetText("127.0.0.2", "dTpw"),
              "GET /trace.htm HTTP/1.1\nHost:127.0.0.2\n" + kCommonLines + "Authorization: Basic dTpw\n\n");
}

TEST(SipTraceRequestsTest, TheClearCarriesTheHiddenTagOnlyWhenInUseAndKnown) {
    EXPECT_EQ(VyBuildTraceClearBody("HT-7", 1, "Clear"), "hidden_tag=HT-7&cleartrace=Clear");
    EXPECT_EQ(VyBuildTraceClearBody("", 1, "Clear"), "cleartrace=Clear");
    EXPECT_EQ(VyBuildTraceClearBody("HT-7", 0, "Clear"), "cleartrace=Clear");
    const std::string body = "cleartrace=Clear";
    EXPECT_EQ(VyBuildTraceClearText("127.0.0.2", "", body),
              "POST /trace.htm HTTP/1.1\nHost:127.0.0.2\n" + kCommonLines +
                  "Referer: http://127.0.0.2/trace.htm\nContent-Type: application/x-www-form-urlencoded\n"
                  "Content-Length: 16\n\ncleartrace=Clear");
}

struct CTagCase {
    const char* why;
    std::string body;
    int found;
    const char* value;
};

class FindHiddenTagTest : public ::testing::TestWithParam<CTagCase> {};

TEST_P(FindHiddenTagTest, TakesOnlyAQuotedValue) {
    const CTagCase& c = GetParam();
    std::string value = "untouched";
    EXPECT_EQ(VyFindHiddenTag(c.body, value), c.found) << c.why;
    EXPECT_EQ(value, c.value) << c.why;
}

std::string Inputs(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "<input type=\"text\" name=\"f\" value=\"v\">";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindHiddenTagTest,
    ::testing::Values(
        CTagCase{"plain", "<form><input type=\"hidden\" name=\"hidden_tag\" value=\"HT-1001\"></form>", 1, "HT-1001"},
        CTagCase{"empty quotes", "<input name=\"hidden_tag\" value=\"\">", 1, ""},
        CTagCase{"unquoted", "<input name=\"hidden_tag\" value=x>", 0, "untouched"},
        CTagCase{"one quote", "<input name=\"hidden_tag\" value=\">", 0, "untouched"},
        CTagCase{"other name", "<input name=\"reloadtrace\" value=\"Reload\">", 0, "untouched"},
        CTagCase{"unterminated", "<input name=\"hidden_tag\" value=\"T9\"", 1, "T9"},
        CTagCase{"tenth input", Inputs(9) + "<input name=\"hidden_tag\" value=\"T10\">", 1, "T10"},
        CTagCase{"eleventh input", Inputs(10) + "<input name=\"hidden_tag\" value=\"T11\">", 0, "untouched"}),
    [](const ::testing::TestParamInfo<CTagCase>& info) {
        std::string name = info.param.why;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

TEST(SipTraceRequestsTest, PollsOfTwoPhonesKeepHalfASecondApart) {
    // The pool started at 10000; the managers start at 12345 with the phases 0.5 and 1.0.
    EXPECT_EQ(VyFirstTracePoll(10000, 12345, 0.5f), 13500u);
    EXPECT_EQ(VyFirstTracePoll(10000, 12345, 1.0f), 14000u);
    EXPECT_EQ(VyFirstTracePoll(10000, 9000, 1.0f), 12000u);
    EXPECT_EQ(VyNextTracePoll(13500, 13499), 13500u);
    EXPECT_EQ(VyNextTracePoll(13500, 13500), 14500u);
    EXPECT_EQ(VyNextTracePoll(13500, 17250), 17500u);
}

TEST(SipTraceRequestsTest, TheStepAfterAReplyComesHalfASecondAfterTheLastStart) {
    EXPECT_EQ(VyTraceStepAfterReply(0), 500u);
    EXPECT_EQ(VyTraceStepAfterReply(399), 101u);
    EXPECT_EQ(VyTraceStepAfterReply(400), 100u);
}

}  // namespace
