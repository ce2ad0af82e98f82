// A phone worker against the simulated phone, through the real connection manager: the
// bytes of its requests, and the replies in every framing the phone may use.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_requests.h"
#include "threads/message.h"
#include "worker_fixture_win32.h"

namespace {

const std::string kFirmware = "snom370-SIP 8.4.35 1.1.3-s";

using PhoneWorkerTest = CPhoneWorkerFixture;

// Builds the head a GET should have. The Authorization line appears only when authValue is not
// empty, and the last CRLF is the blank line that ends the head. The Host line has no blank after
// its colon and carries the address without the port.
std::string ExpectedInfoGet(const std::string& address, const std::string& authValue) {
    return "GET /info.htm HTTP/1.1\r\nHost:" + address + "\r\n" + kExpectedCommonLinesCrLf +
           (authValue.empty() ? "" : "Authorization: Basic " + authValue + "\r\n") + "\r\n";
}

TEST_F(PhoneWorkerTest, InfoGetReachesThePhoneByteForByteWithoutAuthorization) {
    StartWorker();
    EXPECT_EQ(worker->GetAuthValue(), "");
    ASSERT_EQ(SendGet("/info.htm"), K_VYRES_OK);
    const std::vector<CSimRequest> log = phone.WaitForRequests(1);
    ASSERT_EQ(log.size(), 1u);
    // The log passes heads as hex, so this comparison also covers every CR, LF and blank of the
    // request.
    EXPECT_EQ(log[0].head, ExpectedInfoGet(phone.GetAddress(), ""));
    EXPECT_EQ(log[0].body, "");
    EXPECT_FALSE(log[0].unexpectedAuthorization);
    EXPECT_EQ(log[0].sourceAddress.substr(0, 4), "127.");
}

TEST_F(PhoneWorkerTest, InfoGetCarriesTheBasicAuthorizationOfTheProfile) {
    // The phone must know the login before the request goes out. \xE4 is one byte: the escape ends
    // at the "s", which is no hex digit, so phone and profile hold the same four-byte password.
    ASSERT_EQ(phone.Command("user user p\xE4ss"), "OK");
    StartWorker("user", "p\xE4ss");
    EXPECT_EQ(worker->GetAuthValue(), kExpectedAuthValue);
    ASSERT_EQ(SendGet("/info.htm"), K_VYRES_OK);
    const std::vector<CSimRequest> log = phone.WaitForRequests(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].head, ExpectedInfoGet(phone.GetAddress(), kExpectedAuthValue));
    const std::vector<CSeenReply> replies = SettledReplies(1);
    ASSERT_EQ(replies.size(), 1u);
    // A 200 shows that the phone accepted the credentials, beyond the header having the expected
    // text.
    EXPECT_EQ(replies[0].status, 200u);
}

TEST_F(PhoneWorkerTest, ReplyInEveryFramingCompletesOnceWithTheWholeBody) {
    StartWorker();
    ASSERT_EQ(phone.Command("firmware " + kFirmware), "OK");
    // Each row gives the phone's framing, what it does with the connection afterwards, and the
    // framing the reader should report. A reply sent in pieces ("split") still counts as one read
    // by its length. "html-end" is paired with "close" only.
    struct {
        const char* framing;
        const char* afterReply;
        teVyHttpFraming read;
    } cases[] = {
        {"length", "close", K_VYHTTP_FRAMING_LENGTH},    {"length", "keep", K_VYHTTP_FRAMING_LENGTH},
        {"split", "close", K_VYHTTP_FRAMING_LENGTH},     {"split", "keep", K_VYHTTP_FRAMING_LENGTH},
        {"html-end", "close", K_VYHTTP_FRAMING_HTML_END}, {"chunked", "close", K_VYHTTP_FRAMING_CHUNKED},
        {"chunked", "keep", K_VYHTTP_FRAMING_CHUNKED},
    };
    std::string page;
    // One worker serves all the rows and its replies add up, so the third row expects three in
    // total. A reply recorded twice would break the equality in that row.
    std::size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.framing) + " " + c.afterReply);
        ASSERT_EQ(phone.Command(std::string("framing ") + c.framing), "OK");
        ASSERT_EQ(phone.Command(std::string("after-reply ") + c.afterReply), "OK");
        ASSERT_EQ(SendGet("/info.htm"), K_VYRES_OK);
        const std::vector<CSeenReply> replies = SettledReplies(++expected);
        ASSERT_EQ(replies.size(), expected);
        const CSeenReply& reply = replies.back();
        EXPECT_EQ(reply.status, 200u);
        EXPECT_EQ(reply.framing, c.read);
        // The first row's body becomes the reference. The later rows must deliver the same page,
        // which shows that no framing bytes, such as chunk sizes, are left in the body.
        if (page.empty()) page = reply.body;
        EXPECT_EQ(reply.body, page);
    }
    EXPECT_NE(page.find(kFirmware), std::string::npos);
    EXPECT_EQ(page.substr(0, 6), "<html>");
    EXPECT_EQ(page.substr(page.size() - 7), "</html>");
}

TEST_F(PhoneWorkerTest, ErrorRepliesCompleteWithStatusAndReason) {
    StartWorker();
    // The phone now wants a login while the worker has none, which brings the 401. The reply is
    // awaited before "user" without arguments lifts the demand; otherwise the change could reach
    // the phone ahead of the first request. With no login wanted, the unknown page then gives the
    // 404.
    ASSERT_EQ(phone.Command("user someone secret"), "OK");
    ASSERT_EQ(SendGet("/info.htm"), K_VYRES_OK);
    ASSERT_EQ(SettledReplies(1).size(), 1u);
    ASSERT_EQ(phone.Command("user"), "OK");
    ASSERT_EQ(SendGet("/missing.htm"), K_VYRES_OK);
    const std::vector<CSeenReply> replies = SettledReplies(2);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].status, 401u);
    EXPECT_EQ(replies[0].reason, "Unauthorized");
    EXPECT_EQ(replies[1].status, 404u);
    // The expected reason is the first word alone, although the usual phrase for 404 is "Not
    // Found".
    EXPECT_EQ(replies[1].reason, "Not");
}

TEST_F(PhoneWorkerTest, RequestWithoutReplyLeavesNothingForTheNextOne) {
    StartWorker();
    ASSERT_EQ(phone.Command("framing none"), "OK");
    ASSERT_EQ(SendGet("/info.htm"), K_VYRES_OK);
    // The phone must have logged the silent request before the framing changes below, or that
    // request might be answered after all.
    ASSERT_EQ(phone.WaitForRequests(1).size(), 1u);
    // The worker asks again only after a wait of its own; by then the connection manager has
    // filed the silent connection under its own local end, so the next request opens a new
    // one.
    ::Sleep(1000);
    ASSERT_EQ(phone.Command("framing split"), "OK");
    ASSERT_EQ(SendGet("/info.htm"), K_VYRES_OK);
    // Two requests were sent but one reply is expected, since the first must not count as a reply,
    // not even an empty one.
    std::vector<CSeenReply> replies = SettledReplies(1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, 200u);
    EXPECT_NE(replies[0].body.find("</html>"), std::string::npos);
    // The unanswered connection closes 3 s after its request: nothing comes of it.
    ::Sleep(3300);
    // Replies() returns at once, so the sleeps do the waiting: 1000 + 3300 ms puts this check at
    // least 4.3 s after the silent request, past its 3 s close.
    EXPECT_EQ(worker->Replies().size(), 1u);
}

TEST_F(PhoneWorkerTest, PostHeadAndFormReachThePhone) {
    StartWorker("user", "p\xE4ss");
    // Fifteen characters, matching the Content-Length below. The escaped "&" must stay inside the
    // value of b, and the name a occurs twice to show that the form keeps duplicates and their
    // order.
    const std::string body = "a=1&b=x%26y&a=2";
    VyResult result = K_VYRES_FAIL;
    // The request is built and posted on the worker's own thread. Run waits for the code, so
    // result is set before it is checked.
    ASSERT_TRUE(worker->Run([&](CProbeWorker& w) {
        CVyMessage* message = nullptr;
        result = w.BuildPhonePostRequest(message, "/index.htm", body, CVyComputerIdent());
        if (VySucceeded(result)) {
            result = message->Post(K_VYTHREAD_CONMGR_ID, w.GetMessageId(), w.GetDistributor(), 1, true, false);
        }
    }));
    ASSERT_EQ(result, K_VYRES_OK);
    const std::vector<CSimRequest> log = phone.WaitForRequests(1);
    ASSERT_EQ(log.size(), 1u);
    const std::string address = phone.GetAddress();
    // Unlike the GET, this head is expected with bare LF line ends. The exception is the CRLF
    // after the authorization value, which a single LF follows to end the head.
    EXPECT_EQ(log[0].head, "POST /index.htm HTTP/1.1\nHost:" + address + "\n" + ExpectedCommonLinesLf() +
                               "Referer: http://" + address + "/index.htm\n"
                               "Content-Type: application/x-www-form-urlencoded\n"
                               "Content-Length: 15\n"
                               "Authorization: Basic " + kExpectedAuthValue + "\r\n\n");
    EXPECT_EQ(log[0].body, body);
    const std::vector<std::pair<std::string, std::string>> fields = {{"a", "1"}, {"b", "x&y"}, {"a", "2"}};
    EXPECT_EQ(log[0].form, fields);
    const std::vector<CSeenReply> replies = SettledReplies(1);
    ASSERT_EQ(replies.size(), 1u);
    // The phone answers its index form, here with its page for a form without a valid hidden tag.
    EXPECT_EQ(replies[0].status, 200u);
}

// The request record as the worker fills it, and its refusals, without any thread running.
TEST(PhoneWorkerRequests, GetIsRefusedWithoutAddressPathOrDistributor) {
    // No fixture is used, so the test does the registrations and builds the lock table and
    // distributor itself. locks is declared before distributor, which receives its address, and so
    // outlives it.
    VyRegisterSocketDataType();
    VyRegisterThreadLayerTypes();
    CVyLockTable locks;
    CVyMsgDistributor distributor;
    ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
    CVySnomPhoneProfile profile;
    profile.PhoneEndpoint().SetAddressText("127.0.0.2");
    profile.PhoneEndpoint().SetPort(8080);
    CVyWThrdAPPsnomVOXphone worker;
    worker.SetProfile(profile);

    // A pointer that is not null but is no message, and which the test never follows. Setting it
    // before each refused call shows that the refusal itself resets the output to null.
    CVyMessage* poisoned = reinterpret_cast<CVyMessage*>(&worker);
    CVyMessage* message = poisoned;
    EXPECT_EQ(worker.BuildPhoneGetRequest(message, "/info.htm", 7, 1), K_VYRES_FAIL);  // address not known yet
    EXPECT_EQ(message, nullptr);
    // The causes of refusal are removed one at a time: the first call lacks address and
    // distributor, the second only the distributor, the third only the path.
    worker.TakeProfileEndpoints();
    message = poisoned;
    EXPECT_EQ(worker.BuildPhoneGetRequest(message, "/info.htm", 7, 1), K_VYRES_FAIL);  // no distributor
    EXPECT_EQ(message, nullptr);
    worker.SetDistributor(&distributor, kWorkerId);
    message = poisoned;
    EXPECT_EQ(worker.BuildPhoneGetRequest(message, "", 7, 1), K_VYRES_FAIL);
    EXPECT_EQ(message, nullptr);

    ASSERT_EQ(worker.BuildPhoneGetRequest(message, "/info.htm", 7, 1), K_VYRES_OK);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetKind(), K_VYMSG_KIND_INFO);
    EXPECT_EQ(message->GetCommand(), 1);
    EXPECT_EQ(message->GetSubCommand(), 5);
    // The record is reached through the message, so all checks on it come before the release at
    // the end.
    const CVySocketData* record = VySocketDataOfMessage(message);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetRemote().GetAddressText(), "127.0.0.2");
    EXPECT_EQ(record->GetRemotePort(), 8080u);
    // The port 8080 is found in the record's remote end but not in the Host line.
    EXPECT_EQ(record->GetTextPayload(), ExpectedInfoGet("127.0.0.2", ""));
    EXPECT_EQ(record->GetMilliseconds(), 2000);
    EXPECT_EQ(record->GetOperation(), K_VYSOCKOP_SEND);
    EXPECT_EQ(record->GetOwnerId(), kWorkerId);
    EXPECT_EQ(record->GetOwnerCookie(), 7);
    // Only the two lowest bits are required; other flags may be set or not.
    EXPECT_EQ(record->GetFlags() & 3u, 3u);
    EXPECT_EQ(record->GetConnectWhenMissing(), 1);
    CVyMessage::ReleaseMessage(message);
}

}  // namespace
