// The simulated phone itself: its call pages, keys, CSTA reader, prefs and SIP port, driven
// over plain sockets as the provider drives a phone, its callbacks caught on a port of the
// test's own.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "phone/action_urls.h"
#include "sim_phone_win32.h"

namespace {

// The longest any wait here lasts: for callbacks, for a SIP answer, for the phone's port, for the
// script's end, for the trace. The loops return as soon as their condition holds, so a passing
// test seldom comes near it.
constexpr DWORD kWaitMs = 15000;
// The limit for one silent read of an exchange. Exchange may run two attempts, so two silent ones
// take about 14 s, still under kWaitMs.
constexpr DWORD kExchangeWaitMs = 7000;

// One HTTP exchange with the phone: the whole reply, up to the close; empty when none came.
std::string ExchangeOnce(const std::string& address, std::uint32_t port, const std::string& request) {
    // Winsock must be started before this call. In the fixture tests the CallbackSink member has
    // done it; the script test calls WSAStartup itself.
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<u_short>(port));
    ::inet_pton(AF_INET, address.c_str(), &remote.sin_addr);
    // A refused connection gives the same empty string as a silent one, so Exchange tries again in
    // both cases.
    if (::connect(s, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) != 0) {
        ::closesocket(s);
        return std::string();
    }
    // On Windows SO_RCVTIMEO takes a DWORD of milliseconds. The limit holds for each recv, not for
    // the reply as a whole, so a long page that keeps coming is not cut off.
    DWORD timeout = kExchangeWaitMs;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    ::send(s, request.data(), static_cast<int>(request.size()), 0);
    // The read loop ends at 0, when the phone closes the connection, or at a negative result, a
    // timeout or an error. What had come by then is returned in either case, so a partial reply is
    // not empty.
    std::string reply;
    char buffer[4096];
    int n;
    while ((n = ::recv(s, buffer, sizeof(buffer), 0)) > 0) reply.append(buffer, static_cast<std::size_t>(n));
    ::closesocket(s);
    return reply;
}

// Under heavy load wine's loopback now and then leaves a connection unanswered for good (the
// phone never reads it): such an exchange is tried once more on a new connection.
std::string Exchange(const std::string& address, std::uint32_t port, const std::string& request) {
    // Only a wholly empty reply leads to a second attempt. A partial one is returned as it is, so
    // a request the phone has begun to answer is not sent twice.
    const std::string reply = ExchangeOnce(address, port, request);
    return reply.empty() ? ExchangeOnce(address, port, request) : reply;
}

// The head uses bare line feeds and ends at the empty line. Content-Length counts the bytes of the
// body with the line feed that many callers append: "key=ENTER" and its line feed give 10.
std::string Post(CSimPhone& phone, const std::string& target, const std::string& type, const std::string& body) {
    return Exchange(phone.GetAddress(), phone.GetHttpPort(),
                    "POST " + target + " HTTP/1.1\nHost: " + phone.GetAddress() + "\nContent-Type: " + type +
                        "\nContent-Length: " + std::to_string(body.size()) + "\n\n" + body);
}

// The body goes out as given, so the caller encodes it: "+49 30" has to be written %2b49%2030,
// because a plain "+" stands for a blank in this content type.
std::string Form(CSimPhone& phone, const std::string& target, const std::string& body) {
    return Post(phone, target, "application/x-www-form-urlencoded", body);
}

// The value of the hidden_tag input of a page.
std::string HiddenTag(const std::string& page) {
    // The page must write name and value in just this order and quoting to be found. A page
    // without the input gives an empty string, which the dial test asserts against before it
    // posts.
    const std::string marker = "name=\"hidden_tag\" value=\"";
    const std::size_t at = page.find(marker);
    if (at == std::string::npos) return std::string();
    const std::size_t from = at + marker.size();
    return page.substr(from, page.find('"', from) - from);
}

// The action URLs' far end: keeps the path and query of every GET that arrives.
class CallbackSink {
public:
    // The listener is bound, listening and its port known before the thread starts, so Base() is
    // right as soon as the constructor returns and no callback can come too early.
    CallbackSink() {
        WSADATA wsa;
        // Winsock counts its startups per process, and this one also serves the plain sockets that
        // the fixture tests open. The destructor gives it back only if it succeeded.
        m_winsock = ::WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
        m_listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // The port stays 0, so the system picks a free one, and getsockname reads it back below.
        // Test programs running side by side therefore do not collide.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&local), sizeof(local));
        ::listen(m_listener, SOMAXCONN);
        int length = sizeof(local);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&local), &length);
        m_port = ntohs(local.sin_port);
        // Started in the constructor's body and not in the initializer list: m_lock and m_seen are
        // declared after m_thread, and the thread uses both.
        m_thread = std::thread([this] { Accept(); });
    }
    // The order matters. Closing the listener makes the blocked accept fail, which ends Accept;
    // without it the join would wait for good. Winsock goes last, when the thread no longer uses a
    // socket.
    ~CallbackSink() {
        ::closesocket(m_listener);
        m_thread.join();
        if (m_winsock) ::WSACleanup();
    }

    // The sink's URL with the trailing slash.
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

    // Points every event of the phone at this sink.
    void Program(CSimPhone& phone) {
        // The $ names in the URLs below are sent to the phone literally; it puts the values in
        // when it calls back. The ASSERT macros need a method that returns void, and a failed one
        // leaves this method only.
        const std::string base = Base();
        for (const auto& action : {std::make_pair("action_incoming_url", "IncomingCall"),
                                   std::make_pair("action_outgoing_url", "OutgoingCall"),
                                   std::make_pair("action_connected_url", "ConnectedCall"),
                                   std::make_pair("action_disconnected_url", "DisConnectedCall"),
                                   std::make_pair("action_hold", "HoldCall"), std::make_pair("action_unhold", "UnholdCall")}) {
            ASSERT_EQ("OK", phone.Command(std::string("action-value ") + action.first + " " + base + action.second +
                                          "?callid=$call-id&cstaid=$csta_id"));
        }
        // The forwarding events belong to no call, so they carry the number and the event of the
        // redirection instead of call identifiers, as in
        // "/ForwardOn?redirect_number=555&redirect_event=all".
        for (const auto& action : {std::make_pair("action_redirection_on_url", "ForwardOn"),
                                   std::make_pair("action_redirection_off_url", "ForwardOff")}) {
            ASSERT_EQ("OK", phone.Command(std::string("action-value ") + action.first + " " + base + action.second +
                                          "?redirect_number=$redirect_number&redirect_event=$redirect_event"));
        }
    }

    // Waits until count callbacks have come: the paths and queries so far.
    std::vector<std::string> Wait(std::size_t count) {
        // The list may be shorter than count after a timeout and longer when more had already
        // come, so callers check the size or use at(), whose exception gtest reports as a failure.
        // Wait(0) returns at once with what there is.
        const ULONGLONG deadline = ::GetTickCount64() + kWaitMs;
        for (;;) {
            {
                // The lock covers the check and the copy that is returned. It is released before
                // the sleep, or Accept could hardly add anything meanwhile.
                std::lock_guard<std::mutex> lock(m_lock);
                if (m_seen.size() >= count || ::GetTickCount64() > deadline) return m_seen;
            }
            ::Sleep(10);
        }
    }

private:
    // Runs on the sink's thread and takes one connection after another, so m_seen keeps the order
    // in which they were accepted. The phone gets no HTTP answer, just the close.
    void Accept() {
        for (;;) {
            const SOCKET peer = ::accept(m_listener, nullptr, nullptr);
            if (peer == INVALID_SOCKET) return;
            std::string data;
            char buffer[2048];
            int n;
            // A request may come in several pieces, so reading goes on until the empty line that
            // ends the head, or until the phone closes or the read fails. A GET has no body to
            // wait for.
            while (data.find("\r\n\r\n") == std::string::npos && (n = ::recv(peer, buffer, sizeof(buffer), 0)) > 0) {
                data.append(buffer, static_cast<std::size_t>(n));
            }
            ::closesocket(peer);
            // Cuts the target out of the request line: in "GET /HoldCall?callid=a HTTP/1.1" the
            // first blank is at 3, so start is 4 and the text up to the next blank is
            // "/HoldCall?callid=a". Without any blank npos + 1 wraps to 0 and the data is kept
            // whole.
            const std::size_t start = data.find(' ') + 1;
            std::lock_guard<std::mutex> lock(m_lock);
            m_seen.push_back(data.substr(start, data.find(' ', start) - start));
        }
    }

    bool m_winsock = false;
    SOCKET m_listener = INVALID_SOCKET;
    std::uint32_t m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<std::string> m_seen;
};

// The path of each callback, without its query.
std::vector<std::string> Paths(const std::vector<std::string>& callbacks) {
    std::vector<std::string> paths;
    // Without a "?" find gives npos and substr takes the whole callback, so a bare path passes
    // unchanged.
    for (const std::string& callback : callbacks) paths.push_back(callback.substr(0, callback.find('?')));
    return paths;
}

// Reads one "name=value" field of a control line. The blank before the name keeps it from matching
// the tail of a longer name, so a field at the very start of a line is not found. The value ends
// at the next blank or at the end of the line; a missing field gives an empty string.
std::string Field(const std::string& line, const std::string& name) {
    const std::size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return std::string();
    const std::size_t from = at + name.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
}

// gtest makes a new fixture object for every test, so each one has its own phone process and its
// own sink, and no calls, prefs or events carry over from one test to the next.
class SimPhoneCalls : public ::testing::Test {
protected:
    // gtest constructs the fixture without arguments, which the default allows; a derived fixture
    // can pass another loopback address. CallbackValuesAreEncodedAndReadBackWhole expects this
    // default in the callbacks' local URI.
    explicit SimPhoneCalls(const char* address = "127.0.0.40") : m_phone(address) {}
    // What the phone did, to read beside a failure.
    void TearDown() override {
        if (!HasFailure()) return;
        for (const std::string& line : m_phone.Lines("events")) std::printf("%s\n", line.c_str());
    }
    // With a connect delay of 0 a dial is followed by its ConnectedCall callback without further
    // help. Tests that need a call to stay in dialling set the delay to "never" afterwards.
    void SetUp() override {
        ASSERT_TRUE(m_phone.IsReady());
        m_sink.Program(m_phone);
        ASSERT_EQ("OK", m_phone.Command("connect-delay 0"));
    }
    // Posts one key and returns once the phone has replied, so a row of Key calls reaches the
    // phone in order. A find result of 0 means that the reply begins with the status line.
    void Key(const std::string& key) {
        const std::string reply = Form(m_phone, "/command.htm", "key=" + key + "\n");
        EXPECT_EQ(0u, reply.find("HTTP/1.1 200 OK")) << key << ": [" << reply << "] " << ::WSAGetLastError();
    }
    // The csta identifier of a call.
    std::string Csta(const std::string& id) {
        // The control channel's own id ("a") is not the identifier that CSTA requests carry, hence
        // this lookup. The compared prefix is "CALL ", the id and a blank, 5 + size + 1
        // characters; the closing blank keeps "a" from matching a call named "ab".
        for (const std::string& line : m_phone.Lines("calls")) {
            if (line.compare(0, 6 + id.size(), "CALL " + id + " ") == 0) return Field(line, "csta");
        }
        return std::string();
    }
    // Cuts each line down to "<id> <state> <remote>": the 5 characters of "CALL " go, and so does
    // everything from " line=" on. "CALL a ringing sip:200@pbx line=1" becomes "a ringing
    // sip:200@pbx".
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (const std::string& line : m_phone.Lines("calls")) calls.push_back(line.substr(5, line.find(" line=") - 5));
        return calls;
    }

    // Keep the sink before the phone. Members are built in this order and destroyed in reverse, so
    // the sink and its Winsock startup outlive the phone, which may call back until it ends.
    CallbackSink m_sink;
    CSimPhone m_phone;
};

TEST_F(SimPhoneCalls, DialAndHangUpOnTheIndexPageWithHiddenTags) {
    // This tag is used only after the stale post below, so the test also relies on a refused tag
    // leaving the current one valid.
    const std::string tag = HiddenTag(Exchange(m_phone.GetAddress(), m_phone.GetHttpPort(), "GET / HTTP/1.1\n\n"));
    ASSERT_FALSE(tag.empty());

    // A stale tag: the phone shows another page and dials nothing.
    const std::string stale = Form(m_phone, "/index.htm", "hidden_tag=HT-1&NUMBER=0301234&DIAL=Dial\n");
    // The refusal is no HTTP error: the status is still 200, and only the missing index form tells
    // it from a dial that was accepted.
    EXPECT_NE(std::string::npos, stale.find("200 OK"));
    EXPECT_EQ(std::string::npos, stale.find("action=\"/index.htm\""));
    EXPECT_TRUE(Calls().empty());

    const std::string page =
        Form(m_phone, "/index.htm", "hidden_tag=" + tag + "&NUMBER=0301234&DIAL=Dial&active_line=2\n");
    EXPECT_NE(std::string::npos, page.find("action=\"/index.htm\""));
    // Waiting for both callbacks first makes sure that the call has reached its connected state
    // before the call list is read.
    EXPECT_EQ((std::vector<std::string>{"/OutgoingCall", "/ConnectedCall"}), Paths(m_sink.Wait(2)));
    const std::vector<std::string> calls = m_phone.Lines("calls");
    ASSERT_EQ(1u, calls.size());
    EXPECT_NE(std::string::npos, calls[0].find(" connected 0301234 line=2 ")) << calls[0];

    // A hang-up on another line ends nothing; on the call's line it ends the call.
    const std::string next = HiddenTag(page);
    Form(m_phone, "/index.htm", "hidden_tag=" + next + "&NUMBER=0301234&HANGUP=Hang+up\n");
    EXPECT_EQ(1u, Calls().size());
    Form(m_phone, "/index.htm", "hidden_tag=" + next + "&NUMBER=0301234&HANGUP=Hang+up&active_line=2\n");
    EXPECT_EQ("/DisConnectedCall", Paths(m_sink.Wait(3)).at(2));
    EXPECT_TRUE(Calls().empty());
}

// Setting the delay to "never" replaces the 0 from SetUp and freezes the call in dialling, so that
// the far end's answer can be given by hand through far-answer.
TEST_F(SimPhoneCalls, WithoutHiddenTagsADialNeedsNoTagAndConnectsAfterTheDelay) {
    ASSERT_EQ("OK", m_phone.Command("hidden-tags off"));
    ASSERT_EQ("OK", m_phone.Command("connect-delay never"));
    Form(m_phone, "/index.htm", "NUMBER=%2b49%2030&DIAL=Dial\n");
    EXPECT_EQ(1u, m_sink.Wait(1).size());
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(1u, calls.size());
    // The number shows that the form was decoded: %2b became "+" and %20 a blank. Only the first
    // word of this text, the call's id, goes to far-answer.
    EXPECT_NE(std::string::npos, calls[0].find(" dialling +49 30")) << calls[0];
    // The far end answers when told.
    ASSERT_EQ("OK", m_phone.Command("far-answer " + calls[0].substr(0, calls[0].find(' '))));
    EXPECT_EQ("/ConnectedCall", Paths(m_sink.Wait(2)).at(1));
}

// Keys and their callbacks, each case from a fresh phone.
struct KeyCase {
    // Becomes part of the gtest name, so it must be unique within the suite and made of letters
    // and digits.
    const char* name;
    // Each id rings from a number built out of it: "a" calls from sip:2a@pbx, which is the remote
    // to expect in calls.
    std::vector<std::string> ringing;  // incoming calls, oldest first
    std::vector<std::string> keys;
    std::vector<std::string> calls;     // "<id> <state> <remote>" afterwards
    std::vector<std::string> passed;    // transfer and redirect events
    std::vector<std::string> callbacks; // after the IncomingCall callbacks
};

// SimPhoneCalls already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SimPhoneKeys : public SimPhoneCalls, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SimPhoneKeys, ActAsThePhoneMenusDo) {
    const KeyCase& c = GetParam();
    for (const std::string& id : c.ringing) ASSERT_EQ("OK", m_phone.Command("ring " + id + " sip:2" + id + "@pbx"));
    // The keys wait until every ring has called back. Otherwise an IncomingCall could arrive among
    // the keys' callbacks and the expected order below would not hold.
    m_sink.Wait(c.ringing.size());
    for (const std::string& key : c.keys) Key(key);
    std::vector<std::string> expected(c.ringing.size(), "/IncomingCall");
    expected.insert(expected.end(), c.callbacks.begin(), c.callbacks.end());
    // Callbacks are compared with their order. Wait returns as soon as the expected number is
    // there, and any surplus that has arrived by then fails the comparison too.
    EXPECT_EQ(expected, Paths(m_sink.Wait(expected.size())));
    EXPECT_EQ(c.calls, Calls());
    std::vector<std::string> keys;
    std::vector<std::string> passed;
    // Sorts the phone's event log into two lists. Dropping the 10 characters of "EVENT key "
    // leaves the key's name; dropping the 6 of "EVENT " leaves "transfer a 0301234" or "redirect c
    // 55".
    for (const std::string& event : m_phone.Lines("events")) {
        if (event.compare(0, 10, "EVENT key ") == 0) keys.push_back(event.substr(10));
        if (event.compare(0, 15, "EVENT transfer ") == 0 || event.compare(0, 15, "EVENT redirect ") == 0) {
            passed.push_back(event.substr(6));
        }
    }
    // Shows that each key arrived once and in order. A key that was lost, or doubled by a repeated
    // exchange, is thus seen as such and not just as a puzzling call state.
    EXPECT_EQ(c.keys, keys);
    EXPECT_EQ(c.passed, passed);
}

// The cases turn on what ENTER means at the time. With a, b and c ringing, the ENTER after 5 5
// redirects nothing yet: RIGHT twice moves from a to c, and the second ENTER redirects c while a
// and b ring on. After CANCEL the menu is gone, so ENTER answers the call instead of redirecting
// it to 5. HOLD has no effect while a second call is ringing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimPhoneKeys,
    ::testing::Values(
        KeyCase{"EnterAnswersTheOldestRingingCall", {"a", "b"}, {"ENTER"},
                {"a connected sip:2a@pbx", "b ringing sip:2b@pbx"}, {}, {"/ConnectedCall"}},
        KeyCase{"EnterAgainHoldsTheFirstAndAnswersTheNext", {"a", "b"}, {"ENTER", "ENTER"},
                {"a held sip:2a@pbx", "b connected sip:2b@pbx"}, {}, {"/ConnectedCall", "/HoldCall", "/ConnectedCall"}},
        KeyCase{"HoldThenEnterRetrieves", {"a"}, {"ENTER", "HOLD", "ENTER"}, {"a connected sip:2a@pbx"}, {},
                {"/ConnectedCall", "/HoldCall", "/UnholdCall"}},
        KeyCase{"HoldOnlyForTheOnlyCall", {"a", "b"}, {"ENTER", "HOLD"},
                {"a connected sip:2a@pbx", "b ringing sip:2b@pbx"}, {}, {"/ConnectedCall"}},
        KeyCase{"TransferDigitsEnterTransfersTheConnectedCallBlind", {"a"},
                {"ENTER", "TRANSFER", "0", "3", "0", "1", "2", "3", "4", "ENTER"}, {}, {"transfer a 0301234"},
                {"/ConnectedCall", "/DisConnectedCall"}},
        KeyCase{"TransferRedirectsTheOnlyRingingCall", {"a"}, {"TRANSFER", "5", "5", "ENTER"}, {}, {"redirect a 55"},
                {"/DisConnectedCall"}},
        KeyCase{"RightRightEnterRedirectsTheThirdRingingCall", {"a", "b", "c"},
                {"TRANSFER", "5", "5", "ENTER", "RIGHT", "RIGHT", "ENTER"},
                {"a ringing sip:2a@pbx", "b ringing sip:2b@pbx"}, {"redirect c 55"}, {"/DisConnectedCall"}},
        KeyCase{"AKeyOutsideTheMenuEndsIt", {"a"}, {"TRANSFER", "5", "CANCEL", "ENTER"}, {"a connected sip:2a@pbx"}, {},
                {"/ConnectedCall"}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Wraps the element as it stands; escaping "<" and "&" in its values is left to the caller, which
// the malformed-body test makes use of. The envelope declares the csta prefix that the elements
// use.
std::string Soap(const std::string& element) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
           "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:csta=\"http://www.ecma-international.org/standards/ecma-323/csta/ed4\"><SOAP-ENV:Body>" +
           element + "</SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
}

TEST_F(SimPhoneCalls, CstaRequestsActOnTheCallTheyName) {
    ASSERT_EQ("OK", m_phone.Command("ring a sip:200@pbx"));
    ASSERT_EQ("OK", m_phone.Command("ring b sip:201@pbx"));
    m_sink.Wait(2);
    // The call is answered by its CSTA identifier although it is the younger one. The ENTER key
    // would take the oldest, so a mix-up of the two ways would show in the call list.
    const std::string b = Csta("b");
    ASSERT_FALSE(b.empty());

    // The younger call is answered by its identifier; the reply is a small SOAP document.
    const std::string reply = Post(m_phone, "/csta", "text/xml",
                                   Soap("<csta:AnswerCall><csta:callToBeAnswered>" + b +
                                        "</csta:callToBeAnswered></csta:AnswerCall>"));
    EXPECT_NE(std::string::npos, reply.find("HTTP/1.1 200 OK"));
    EXPECT_NE(std::string::npos, reply.find("AnswerCallResponse"));
    // Index 2, because the two IncomingCall callbacks come first. The transfer's callback is then
    // the fourth, at index 3.
    EXPECT_EQ("/ConnectedCall", Paths(m_sink.Wait(3)).at(2));
    EXPECT_EQ((std::vector<std::string>{"a ringing sip:200@pbx", "b connected sip:201@pbx"}), Calls());

    Post(m_phone, "/csta", "text/xml",
         Soap("<csta:SingleStepTransferCall><csta:activeCall>" + b +
              "</csta:activeCall><csta:transferredTo>0301234</csta:transferredTo></csta:SingleStepTransferCall>"));
    EXPECT_EQ("/DisConnectedCall", Paths(m_sink.Wait(4)).at(3));
    EXPECT_EQ((std::vector<std::string>{"a ringing sip:200@pbx"}), Calls());
}

TEST_F(SimPhoneCalls, CstaBodiesAreReadAsXmlSoAnUnescapedLessThanOrAmpersandFails) {
    // Escaped, an identifier with "<" and "&" arrives whole.
    Post(m_phone, "/csta", "text/xml",
         Soap("<csta:HoldCall><csta:callToBeHeld>1&lt;2&amp;3</csta:callToBeHeld></csta:HoldCall>"));
    // In XML "<" opens markup and "&" a reference, and neither can go on with "2", so both bodies
    // are malformed and get a 400 before any request is read from them.
    for (const char* id : {"1<2", "1&2"}) {
        const std::string reply = Post(m_phone, "/csta", "text/xml",
                                       Soap(std::string("<csta:HoldCall><csta:callToBeHeld>") + id +
                                            "</csta:callToBeHeld></csta:HoldCall>"));
        EXPECT_NE(std::string::npos, reply.find("400 Bad Request")) << id;
    }
    const std::vector<std::string> events = m_phone.Lines("events");
    // Two events come from the escaped request, which is read and then refused because no call has
    // that identifier, and one from each malformed body: 2 + 1 + 1 = 4. The control lines of SetUp
    // leave none.
    ASSERT_EQ(4u, events.size());
    EXPECT_EQ("EVENT csta HoldCall callToBeHeld=1<2&3", events[0]);
    EXPECT_EQ("EVENT csta-refused invalidCallID", events[1]);
    // Only the beginning is compared; the rest of the line is the parser's own text and is printed
    // on failure.
    EXPECT_EQ(0u, events[2].find("EVENT csta-error parse error")) << events[2];
    EXPECT_EQ(0u, events[3].find("EVENT csta-error parse error")) << events[3];
}

TEST_F(SimPhoneCalls, PrefsPostsAreStoredInOrderShownAndFollowedByTheForwardingCallback) {
    const std::string tag =
        HiddenTag(Exchange(m_phone.GetAddress(), m_phone.GetHttpPort(), "GET /prefs.htm HTTP/1.1\n\n"));
    // The display text makes a round trip: "Reception+%26+Desk" is decoded to "Reception & Desk"
    // and must come back in the page with "&" escaped for HTML. The body has no closing line feed
    // here.
    const std::string page =
        Form(m_phone, "/prefs.htm",
             "hidden_tag=" + tag + "&redirect_event=all&redirect_number=555&display_text=Reception+%26+Desk&Settings=Save");
    EXPECT_NE(std::string::npos, page.find("<option value=\"all\" selected>"));
    EXPECT_NE(std::string::npos, page.find("name=\"redirect_number\" value=\"555\""));
    EXPECT_NE(std::string::npos, page.find("value=\"Reception &amp; Desk\""));
    EXPECT_EQ("/ForwardOn?redirect_number=555&redirect_event=all", m_sink.Wait(1).at(0));

    // This form sends no redirect_number, yet the callback still reports 555: fields missing from
    // a post keep their stored value. The tag is taken from the page that answered the first post.
    Form(m_phone, "/prefs.htm", "hidden_tag=" + HiddenTag(page) + "&redirect_event=none&Settings=Save");
    EXPECT_EQ("/ForwardOff?redirect_number=555&redirect_event=none", m_sink.Wait(2).at(1));
}

TEST_F(SimPhoneCalls, NewerPrefsFormForwardsByItsRadiosAndHasNoRedirectEvent) {
    ASSERT_EQ("OK", m_phone.Command("prefs new"));
    ASSERT_EQ("OK", m_phone.Command("hidden-tags off"));
    Form(m_phone, "/prefs.htm", "redirect_on_busy=on&redirect_busy_number=556&Settings=Save");
    // With this form both placeholders are filled with nothing, even though 556 was posted as the
    // busy number. The path alone tells that forwarding is on.
    EXPECT_EQ("/ForwardOn?redirect_number=&redirect_event=", m_sink.Wait(1).at(0));
    // Turns all three kinds of forwarding off in one post, after which ForwardOff is expected.
    Form(m_phone, "/prefs.htm", "redirect_allways=off&redirect_on_busy=off&redirect_on_timeout=off&Settings=Save");
    EXPECT_EQ("/ForwardOff", Paths(m_sink.Wait(2)).at(1));
}

std::string Message(const std::string& address, const std::string& callId, const std::string& branch,
                    const std::string& text) {
    // The port in Via is not the one the test sends from; rport asks for the answer to go to the
    // datagram's real source port. CSeq is the same in every message, so a test tells messages
    // apart by Call-ID and branch alone.
    return "MESSAGE sip:100@" + address + " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:40000;branch=" + branch +
           ";rport;alias\r\nTo: sip:100@" + address + "\r\nCall-ID: " + callId +
           "\r\nCSeq: 1 MESSAGE\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) +
           "\r\n\r\n" + text;
}

TEST(SimPhoneSip, MessagesAreLoggedOnceAndRetransmissionsDropped) {
    CSimPhone phone("127.0.0.41");
    ASSERT_TRUE(phone.IsReady());
    // The port must be open before the first datagram, and getting it can take a while when
    // another test's phone has the turn.
    ASSERT_TRUE(phone.OpenSipPort());
    const std::string address = phone.GetAddress();
    const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    DWORD timeout = kWaitMs;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(5060);
    ::inet_pton(AF_INET, address.c_str(), &remote.sin_addr);
    // The second datagram repeats the first one's Call-ID and branch and counts as a
    // retransmission. The third shares only the Call-ID and the fourth only the branch, so both
    // are new messages: neither value is enough by itself.
    const std::vector<std::string> datagrams = {
        Message(address, "c1", "z9hG4bK1", "one"), Message(address, "c1", "z9hG4bK1", "one"),
        Message(address, "c1", "z9hG4bK2", "two"), Message(address, "c2", "z9hG4bK1", "three")};
    // Each answer is awaited before the next datagram goes out, which keeps the order fixed and
    // ties every answer to its own message.
    for (const std::string& datagram : datagrams) {
        ::sendto(s, datagram.data(), static_cast<int>(datagram.size()), 0, reinterpret_cast<sockaddr*>(&remote),
                 sizeof(remote));
        // Every datagram is answered, a retransmission too.
        char buffer[2048];
        const int n = ::recv(s, buffer, sizeof(buffer), 0);
        ASSERT_GT(n, 0);
        EXPECT_EQ(0u, std::string(buffer, static_cast<std::size_t>(n)).find("SIP/2.0 200 OK\r\n"));
    }
    ::closesocket(s);
    const std::vector<std::string> messages = phone.Lines("messages");
    // Four datagrams less one retransmission leave three messages; the counter read next accounts
    // for the fourth.
    ASSERT_EQ(3u, messages.size());
    EXPECT_EQ("OK 1", phone.Command("retransmissions"));
}

}  // namespace

namespace {

// Tries a bare TCP connect and closes again without a request. It tells whether something listens
// on the port, not whether pages are served.
bool Reachable(const std::string& address, std::uint32_t port) {
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<u_short>(port));
    ::inet_pton(AF_INET, address.c_str(), &remote.sin_addr);
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) == 0;
    ::closesocket(s);
    return connected;
}

// Tests the port before looking at the clock, so at least one attempt is made, then tries again
// with 20 ms pauses until the deadline has passed.
bool WaitReachable(const std::string& address, std::uint32_t port) {
    const ULONGLONG deadline = ::GetTickCount64() + kWaitMs;
    while (!Reachable(address, port)) {
        if (::GetTickCount64() > deadline) return false;
        ::Sleep(20);
    }
    return true;
}

// Takes over the whole fixture on another address. SetUp has therefore programmed the action URLs
// before the power goes off, which the test needs for the callbacks it expects afterwards.
class SimPhoneReboot : public SimPhoneCalls {
protected:
    SimPhoneReboot() : SimPhoneCalls("127.0.0.42") {}
};

TEST_F(SimPhoneReboot, ThePhoneComesBackOnItsAddressWithWhatItStoredAndWithoutItsCalls) {
    ASSERT_EQ("OK", m_phone.Command("hidden-tags off"));
    Form(m_phone, "/prefs.htm", "redirect_event=busy&redirect_busy_number=777&Settings=Save");
    ASSERT_EQ("OK", m_phone.Command("ring a sip:200@pbx"));
    // Waits for the callbacks of the prefs post and of the ring before the power goes. If one came
    // later, it would shift the indices 2 and 3 that are checked for the dial.
    m_sink.Wait(2);

    ASSERT_EQ("OK", m_phone.Command("power off"));
    EXPECT_EQ("OK off", m_phone.Command("power"));
    EXPECT_FALSE(Reachable(m_phone.GetAddress(), m_phone.GetHttpPort()));
    EXPECT_EQ(0u, m_phone.Command("ring b sip:201@pbx").find("ERR"));  // a phone that is off rings not
    ASSERT_EQ("OK", m_phone.Command("power on"));

    // Fetched without waiting for the port, so the test counts on "power on" being answered when
    // the phone can serve again. The reboot further down is answered earlier and needs
    // WaitReachable.
    const std::string prefs =
        Exchange(m_phone.GetAddress(), m_phone.GetHttpPort(), "GET /prefs.htm HTTP/1.1\n\n");
    EXPECT_NE(std::string::npos, prefs.find("<option value=\"busy\" selected>"));
    EXPECT_NE(std::string::npos, prefs.find("value=\"777\""));
    // The call that rang before the reboot is gone; the action URLs still call back.
    Form(m_phone, "/index.htm", "NUMBER=0301234&DIAL=Dial\n");
    // The dial carried no hidden tag, so its callbacks also show that "hidden-tags off" outlived
    // the power cycle.
    const std::vector<std::string> paths = Paths(m_sink.Wait(4));
    ASSERT_EQ(4u, paths.size());
    EXPECT_EQ("/OutgoingCall", paths[2]);
    EXPECT_EQ("/ConnectedCall", paths[3]);
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_NE(std::string::npos, calls[0].find(" connected 0301234"));

    // A reboot is answered at once and the phone returns by itself.
    ASSERT_EQ("OK", m_phone.Command("reboot 300"));
    EXPECT_TRUE(WaitReachable(m_phone.GetAddress(), m_phone.GetHttpPort()));
    EXPECT_TRUE(Calls().empty());
}

// simphone.exe in script mode: its standard output and exit code.
struct ScriptRun {
    // Standard output and standard error in one text, with carriage returns removed.
    std::string output;
    // Stays 99 when the script file could not be written or the process did not start. RunScript
    // uses 98 for a process it had to end, so the two cases can be told apart.
    DWORD exitCode = 99;
};

// Starts the script; once it stands at its first wait, poke gets the phone's HTTP port.
template <typename Poke>
ScriptRun RunScript(const std::string& address, const std::string& script, Poke poke) {
    // Runs on the test's thread in three steps: read the output up to the first wait, call poke,
    // read the rest until the process closes its output.
    ScriptRun run;
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    // The process id keeps test programs that run at the same time from writing each other's
    // script file.
    const std::string file = std::string(folder) + "simphone_script_" + std::to_string(::GetCurrentProcessId()) + ".txt";
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) return run;
    std::fputs(script.c_str(), out);
    std::fclose(out);
    // Handles made with this can be inherited, which the child needs for its output. The read end
    // is taken out again right after the pipe is created, as it belongs to this process alone.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ::CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // Port 0 leaves the choice to simphone.exe, and the port is read from its output later. The
    // quotes keep paths with blanks in one piece.
    std::string commandLine = "\"" + CSimPhone::ProgramPath() + "\" " + address + " 0 --script \"" + file + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    // Without this flag the two output handles set next would be ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION info{};
    const BOOL started =
        ::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    ::CloseHandle(writeEnd);
    // The write end had to be closed here first. As long as this process held a copy, the pipe
    // would not end with the child and the last read loop would never finish.
    if (started) {
        ::CloseHandle(info.hThread);
        // The marker is looked for in all the text gathered so far, because a pipe may deliver a
        // line in several pieces. The loop also ends when the child closes its output without ever
        // reaching a wait.
        char buffer[4096];
        DWORD read = 0;
        // The script has set the phone up once it stands at its first wait.
        while (run.output.find("SCRIPT wait ") == std::string::npos &&
               ::ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
            run.output.append(buffer, read);
        }
        // The number follows the 5 characters of "http=", and strtoul stops at the first character
        // that is no digit. If the text is missing, poke is not called.
        const std::size_t at = run.output.find("http=");
        if (at != std::string::npos) poke(static_cast<std::uint32_t>(std::strtoul(run.output.c_str() + at + 5, nullptr, 10)));
        while (::ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read > 0) run.output.append(buffer, read);
        // With the carriage returns gone, tests can look for whole lines such as "\ndone\n".
        run.output.erase(std::remove(run.output.begin(), run.output.end(), '\r'), run.output.end());
        // The end of the output need not be the end of the process, so its exit is awaited before
        // the exit code is read.
        if (::WaitForSingleObject(info.hProcess, kWaitMs) != WAIT_OBJECT_0) ::TerminateProcess(info.hProcess, 98);
        ::GetExitCodeProcess(info.hProcess, &run.exitCode);
        ::CloseHandle(info.hProcess);
    }
    ::CloseHandle(readEnd);
    ::DeleteFileA(file.c_str());
    return run;
}

TEST(SimPhoneScript, RunsItsLinesWaitingForWhatThePhoneSees) {
    WSADATA wsa;
    // There is no fixture and so no sink here, but Exchange opens sockets in this process and
    // needs Winsock.
    ASSERT_EQ(0, ::WSAStartup(MAKEWORD(2, 2), &wsa));
    const std::string address = "127.0.0.43";
    // The script stops at its wait, poke dials, and the dial lets the script go on: far-answer
    // connects the call, so the following "calls" lists it as connected. Since the delay is
    // "never", nothing but far-answer can have connected it.
    const ScriptRun run = RunScript(address,
                                    "# answer the first dial by the far end\n"
                                    "hidden-tags off\nconnect-delay never\n\n"
                                    "wait 20000 dial\nfar-answer $call\ncalls\necho done\n",
                                    [&](std::uint32_t port) {
                                        // This request is written out by hand, so its length must
                                        // follow the body: 14 for the number field, 1 for "&", 9
                                        // for the dial field and 1 for the line feed make 25.
                                        Exchange(address, port,
                                                 "POST /index.htm HTTP/1.1\nContent-Type: "
                                                 "application/x-www-form-urlencoded\nContent-Length: 25\n\n"
                                                 "NUMBER=0301234&DIAL=Dial\n");
                                    });
    EXPECT_EQ(0u, run.exitCode) << run.output;
    // The script's echo shows the line after $call was replaced, so an id beginning with "out1-"
    // proves the substitution.
    EXPECT_NE(std::string::npos, run.output.find("SCRIPT far-answer out1-")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" connected 0301234 line=1 ")) << run.output;
    // The line feed in front demands a line of its own, so the word inside an echoed script line
    // would not do.
    EXPECT_NE(std::string::npos, run.output.find("\ndone\n")) << run.output;

    const ScriptRun timedOut = RunScript(address, "wait 200 key\necho never\n", [](std::uint32_t) {});
    // No key ever comes, so the wait ends after 200 ms. The script stops there with its own exit
    // code, and the echo after it must not run.
    EXPECT_EQ(6u, timedOut.exitCode) << timedOut.output;
    EXPECT_NE(std::string::npos, timedOut.output.find("TIMEOUT key"));
    EXPECT_EQ(std::string::npos, timedOut.output.find("never\n"));
    ::WSACleanup();
}

}  // namespace

namespace {

// The phone's callbacks carry their values %-encoded, as a phone fills them into its action
// URLs: blanks, "+", "&" and "=" inside a number reach the provider's reader whole.
TEST_F(SimPhoneCalls, CallbackValuesAreEncodedAndReadBackWhole) {
    // Replaces the URLs SetUp programmed for these two events with the query from
    // phone/action_urls.h, so that VyReadActionCallback is given the parameters it is meant for.
    for (const char* event : {"incoming", "outgoing"}) {
        const std::string name = std::string("action_") + event + "_url";
        const std::string path = event == std::string("incoming") ? "IncomingCall" : "OutgoingCall";
        ASSERT_EQ("OK", m_phone.Command("action-value " + name + " " + m_sink.Base() + path + K_VYPHONE_CALL_QUERY));
    }
    ASSERT_EQ("OK", m_phone.Command("hidden-tags off"));
    ASSERT_EQ("OK", m_phone.Command("connect-delay never"));
    // Both the id and the address contain "&x=1". Sent unencoded, that would read as a further
    // parameter and cut the value short.
    ASSERT_EQ("OK", m_phone.Command("ring in&x=1 sip:0301&x=1@pbx"));
    ASSERT_EQ(1u, m_sink.Wait(1).size());
    Form(m_phone, "/index.htm", "NUMBER=%2b49%2030%261&DIAL=Dial\n");
    const std::vector<std::string> seen = m_sink.Wait(2);
    ASSERT_EQ(2u, seen.size());
    // In the order of arrival: the ring, then the dial. The phone makes up the id of a dialled
    // call itself, so there is none to compare.
    const struct {
        const char* remote;
        const char* callId;
    } expected[] = {{"sip:0301&x=1@pbx", "in&x=1"}, {"+49 30&1", nullptr}};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(seen[i]);
        // None of these characters may stand in the raw callback, so the values must have been
        // encoded. "&" and "=" cannot be tested this way, since they also separate the parameters;
        // reading the values back covers them.
        EXPECT_EQ(std::string::npos, seen[i].find_first_of(" +@:"));
        CVyActionCallback callback;
        VyReadActionCallback(seen[i], callback);
        EXPECT_EQ(expected[i].remote, callback.remoteUri);
        if (expected[i].callId != nullptr) {
            EXPECT_EQ(expected[i].callId, callback.callId);
        }
        EXPECT_EQ("sip:100@127.0.0.40", callback.localUri);
    }
}

// The phone's SIP trace in trace mode: one message a line, "> " sent and "< " received, the
// start line and the SDP direction of a body.
std::vector<std::string> TraceLines(CSimPhone& phone) {
    const std::string page = Exchange(phone.GetAddress(), phone.GetHttpPort(), "GET /trace.htm HTTP/1.1\n\n");
    std::vector<std::string> lines;
    // A plain "<p>" opens each entry's heading; the message's own paragraph has a class attribute
    // and so does not match this search.
    for (std::size_t at = page.find("<p>"); at != std::string::npos; at = page.find("<p>", at + 1)) {
        const bool sent = page.compare(at + 3, 7, "Sent to") == 0;
        const std::size_t text = page.find("<p class=\"text4\">", at);
        if (text == std::string::npos) break;
        // 17 is the length of the opening tag just found, so from stands at the first character of
        // the message.
        const std::size_t from = text + 17;
        const std::size_t end = page.find("</p>", from);
        const std::string message = page.substr(from, end - from);
        std::string line = (sent ? "> " : "< ") + message.substr(0, message.find("<br>"));
        for (const char* direction : {"sendonly", "recvonly", "sendrecv"}) {
            if (message.find(std::string("a=") + direction) != std::string::npos) line += std::string(" (") + direction + ")";
        }
        lines.push_back(line);
        // Goes on behind this message, so nothing inside it can be taken for the next entry.
        at = end;
    }
    return lines;
}

// A step of a trace case: a control line ("$call" is the newest call's id), a key ("key X")
// a dial or a hang-up on the index page ("dial <number>", "hangup [<line>]"); and the
// messages it adds to the trace.
struct TraceStep {
    std::string step;
    // Only the messages this step brings; the test appends them to those of the steps before.
    std::vector<std::string> added;
};

struct TraceCase {
    const char* name;
    std::vector<TraceStep> steps;
};

class SimPhoneTrace : public SimPhoneCalls, public ::testing::WithParamInterface<TraceCase> {
protected:
    // Carries out one step by its first word; whatever is no key, hang-up or dial goes to the
    // control channel unchanged but for $call.
    void Do(const std::string& step) {
        if (step.compare(0, 4, "key ") == 0) {
            for (std::size_t at = 4; at < step.size();) {
                // At the last key find gives npos, which min turns into the step's length; at then
                // lies past the end and the loop stops. "key TRANSFER 5 5 ENTER" gives four Key
                // calls.
                const std::size_t end = std::min(step.find(' ', at), step.size());
                Key(step.substr(at, end - at));
                at = end + 1;
            }
        } else if (step.compare(0, 6, "hangup") == 0) {
            const std::string line = step.size() > 7 ? step.substr(7) : "1";
            Form(m_phone, "/index.htm", "NUMBER=&HANGUP=Hang+up&active_line=" + line + "\n");
        } else if (step.compare(0, 5, "dial ") == 0) {
            // The number goes into the form without encoding, so a step should hold digits only.
            Form(m_phone, "/index.htm", "NUMBER=" + step.substr(5) + "&DIAL=Dial\n");
        } else {
            std::string line = step;
            // The call list has the newest call last, and its first word is the id. With no call
            // present the text "$call" is sent as it is.
            const std::size_t mark = line.find("$call");
            const std::vector<std::string> calls = Calls();
            if (mark != std::string::npos && !calls.empty()) {
                line.replace(mark, 5, calls.back().substr(0, calls.back().find(' ')));
            }
            ASSERT_EQ("OK", m_phone.Command(line)) << line;
        }
    }
};

TEST_P(SimPhoneTrace, EachEventWritesItsMessagesWhenItHappens) {
    ASSERT_EQ("OK", m_phone.Command("hidden-tags off"));
    ASSERT_EQ("OK", m_phone.Command("connect-delay never"));
    ASSERT_EQ("OK", m_phone.Command("trace on"));
    // Holds the whole trace so far, not just the last step's part, so a step that alters or
    // reorders earlier messages fails as well.
    std::vector<std::string> expected;
    for (const TraceStep& s : GetParam().steps) {
        SCOPED_TRACE(s.step);
        Do(s.step);
        expected.insert(expected.end(), s.added.begin(), s.added.end());
        // The messages go in when the event is due: wait for their number, then for no more.
        const ULONGLONG deadline = ::GetTickCount64() + kWaitMs;
        // Polls the count because it is cheaper than fetching the page. If the number is never
        // met, the loop gives up at the deadline and the comparison below shows what is there.
        while (m_phone.Command("trace count") != "OK " + std::to_string(expected.size()) &&
               ::GetTickCount64() < deadline) {
            ::Sleep(20);
        }
        EXPECT_EQ(expected, TraceLines(m_phone));
    }
    // Each event's trace comes in place of its callback.
    EXPECT_TRUE(m_sink.Wait(0).empty());
}

// The two messages every incoming call starts with. The INVITE carries a session description and
// so has a direction behind it; the 180 has none.
const char* const kRingIn = "< INVITE sip:101@pbx.local SIP/2.0 (sendrecv)";
const char* const kRinging = "> SIP/2.0 180 Ringing";

// A dial adds six messages, because the first INVITE is turned down with 407 and has to be
// acknowledged and sent again. When a call is cancelled there are two answers: the 200 belongs to
// the CANCEL, the 487 to the INVITE, and only the latter gets an ACK. A hold offers sendonly and
// is answered recvonly. The first case ends with 2 + 2 + 2 + 2 + 6 = 14 messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimPhoneTrace,
    ::testing::Values(
        // Rung on line 2: the INVITE names that line's user.
        TraceCase{"RingAnswerHoldRetrieveTransfer",
                  {{"ring a sip:0307654@127.0.0.40 2", {kRingIn, kRinging}},
                   {"key ENTER", {"> SIP/2.0 200 OK (sendrecv)", "< ACK sip:101@pbx.local SIP/2.0"}},
                   {"key HOLD", {"> INVITE sip:0307654@pbx.local SIP/2.0 (sendonly)", "< SIP/2.0 200 OK (recvonly)"}},
                   {"key ENTER", {"> INVITE sip:0307654@pbx.local SIP/2.0 (sendrecv)", "< SIP/2.0 200 OK (sendrecv)"}},
                   {"key TRANSFER 0 3 0 9 ENTER",
                    {"> REFER sip:0307654@pbx.local SIP/2.0", "< SIP/2.0 202 Accepted", "< NOTIFY sip:101@pbx.local SIP/2.0",
                     "> SIP/2.0 200 OK", "> BYE sip:0307654@pbx.local SIP/2.0", "< SIP/2.0 200 OK"}}}},
        TraceCase{"TheCallerGivesUp",
                  {{"ring a sip:0307654@127.0.0.40 2", {kRingIn, kRinging}},
                   {"far-hangup a",
                    {"< CANCEL sip:101@pbx.local SIP/2.0", "> SIP/2.0 200 OK", "> SIP/2.0 487 Request Terminated",
                     "< ACK sip:101@pbx.local SIP/2.0"}}}},
        TraceCase{"ThePhoneRejects",
                  {{"ring a sip:0307654@127.0.0.40 2", {kRingIn, kRinging}},
                   {"hangup 2", {"> SIP/2.0 486 Busy Here", "< ACK sip:101@pbx.local SIP/2.0"}}}},
        TraceCase{"ARingingCallRedirected",
                  {{"ring a sip:0307654@127.0.0.40 2", {kRingIn, kRinging}},
                   {"key TRANSFER 5 5 ENTER", {"> SIP/2.0 302 Moved Temporarily", "< ACK sip:101@pbx.local SIP/2.0"}}}},
        TraceCase{"ADialAnsweredAndEndedByTheFarEnd",
                  {{"dial 0301234",
                    {"> INVITE sip:0301234@pbx.local SIP/2.0 (sendrecv)", "< SIP/2.0 407 Proxy Authentication Required",
                     "> ACK sip:0301234@pbx.local SIP/2.0", "> INVITE sip:0301234@pbx.local SIP/2.0 (sendrecv)",
                     "< SIP/2.0 100 Trying", "< SIP/2.0 180 Ringing"}},
                   {"far-answer $call", {"< SIP/2.0 200 OK (sendrecv)", "> ACK sip:0301234@pbx.local SIP/2.0"}},
                   {"far-hangup $call", {"< BYE sip:100@pbx.local SIP/2.0", "> SIP/2.0 200 OK"}}}},
        TraceCase{"ADialThePhoneGivesUp",
                  {{"dial 0301234",
                    {"> INVITE sip:0301234@pbx.local SIP/2.0 (sendrecv)", "< SIP/2.0 407 Proxy Authentication Required",
                     "> ACK sip:0301234@pbx.local SIP/2.0", "> INVITE sip:0301234@pbx.local SIP/2.0 (sendrecv)",
                     "< SIP/2.0 100 Trying", "< SIP/2.0 180 Ringing"}},
                   {"hangup",
                    {"> CANCEL sip:0301234@pbx.local SIP/2.0", "< SIP/2.0 200 OK", "< SIP/2.0 487 Request Terminated",
                     "> ACK sip:0301234@pbx.local SIP/2.0"}}}}),
    [](const ::testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

}  // namespace
