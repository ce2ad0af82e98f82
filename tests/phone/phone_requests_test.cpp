#include "phone/phone_requests.h"

#include <gtest/gtest.h>

#include <string>

#include "expected_requests.h"

namespace {

TEST(PhoneRequests, GetWithoutUserEndsWithTheEmptyLineAfterConnection) {
    EXPECT_EQ(VyBuildPhoneGetText("/info.htm", "127.0.0.2", ""),
              "GET /info.htm HTTP/1.1\r\nHost:127.0.0.2\r\n" + kExpectedCommonLinesCrLf + "\r\n");
}

TEST(PhoneRequests, GetWithUserCarriesTheAuthorizationLineLast) {
    EXPECT_EQ(VyBuildPhoneGetText("/", "10.1.2.3", "dTpw"),
              "GET / HTTP/1.1\r\nHost:10.1.2.3\r\n" + kExpectedCommonLinesCrLf + "Authorization: Basic dTpw\r\n\r\n");
}

TEST(PhoneRequests, PathWithoutLeadingSlashIsSentAsGiven) {
    EXPECT_EQ(VyBuildPhoneGetText("info.htm", "127.0.0.2", "").substr(0, 23), "GET info.htm HTTP/1.1\r\n");
}

TEST(PhoneRequests, PostHeadEndsLinesWithLfAndTheAuthorizationLineWithCrLf) {
    const std::string body = "NUMBER=0301234&DIAL=Dial\n";
    const std::string head = "POST /index.htm HTTP/1.1\nHost:127.0.0.2\n" + ExpectedCommonLinesLf() +
                             "Referer: http://127.0.0.2/index.htm\n"
                             "Content-Type: application/x-www-form-urlencoded\n"
                             "Content-Length: 25\n";
    EXPECT_EQ(VyBuildPhonePostText("/index.htm", "127.0.0.2", "dTpw", body),
              head + "Authorization: Basic dTpw\r\n\n" + body);
    EXPECT_EQ(VyBuildPhonePostText("/index.htm", "127.0.0.2", "", body), head + "\n" + body);
}

TEST(PhoneRequests, ContentLengthCountsTheBodyBytesOnly) {
    for (const std::string& body : {std::string(), std::string("a"), std::string(1000, 'x') + "\xE4\n"}) {
        const std::string text = VyBuildPhonePostText("/p", "1.2.3.4", "abc", body);
        EXPECT_NE(text.find("\nContent-Length: " + std::to_string(body.size()) + "\n"), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - body.size()), body);
    }
}

}  // namespace
