// TAPI call requests at the provider server thread carried out by a real phone worker on the
// simulated phone: make call and drop through the phone's start page and its CSTA resource,
// forwarding through its preferences page, each answered back to the TSP manager.
#include "tests/server/phones_fixture_win32.h"

#include <algorithm>

#include "foundation/phone_number.h"

namespace {

std::string StartLine(const CSimRequest& request) {
    const std::size_t first = request.head.find(' ');
    const std::size_t second = request.head.find(' ', first + 1);
    return request.head.substr(0, second);
}

std::string Field(const CSimRequest& request, const std::string& name) {
    for (const auto& field : request.form) {
        if (field.first == name) return field.second;
    }
    return "<none>";
}

// The server answers a make call once the worker has, at the latest when its dial wait ends.
constexpr int kDialAnswerWaitMs = static_cast<int>(K_VYSERVER_DIAL_WAIT_MS) + kPeerWaitMs;

class ServerPhoneCallsTest : public CServerPhonesFixture {
protected:
    void SetUp() override {
        CServerPhonesFixture::SetUp();
        StartWorker("P1", first, KeepsNumbers());
        ASSERT_TRUE(WaitLineSet({"P1: Front_Desk", "P1: Office"}));
        // Once a call of the phone has come through, the worker is idle and takes requests;
        // the call ends again.
        ASSERT_TRUE(RingUntilAnnounced(first, "setup1"));
        ASSERT_EQ(first.Command("callback DisConnectedCall setup1 sip:200@pbx.local"), "OK");
    }
    virtual bool KeepsNumbers() const { return false; }

    // A call request of the TSP core: its handle in hcall, the server's in foreignhandle.
    void Request(std::uint32_t function, std::uint32_t tspHandle, std::uint32_t serverHandle,
                 const std::string& number = "", const std::string& lineName = "") {
        CVyMessage* message = NewTapiCallRequest(function, tspHandle, serverHandle, number, lineName);
        ASSERT_NE(message, nullptr);
        ASSERT_EQ(tsp.Send(message, K_VYTHREAD_TSP_SERVER_ID), K_VYRES_OK);
    }
    // The confirmation of the request with the TSP handle and function, once it has come.
    bool WaitAnswer(std::uint32_t tspHandle, std::uint32_t function, CSeen& answer, int milliseconds) {
        const auto find = [&](const std::vector<CSeen>& seen) {
            for (const CSeen& one : seen) {
                if (one.kind == K_VYMSG_KIND_CONFIRMATION && one.type == K_VYDT_TAPI_CALL &&
                    one.call.hCall == tspHandle && one.call.function == function) {
                    answer = one;
                    return true;
                }
            }
            return false;
        };
        return tsp.WaitSeen(find, milliseconds);
    }
    // Makes a call to number on P1: Office; the worker refuses make calls until it is idle,
    // so the TSP core tries again: the server's handle of the made call, 0 when none went.
    std::uint32_t MakeCall(const std::string& number, std::uint32_t& tspHandle,
                           const std::string& lineName = "P1: Office") {
        const ULONGLONG deadline = ::GetTickCount64() + kPhoneSetupWaitMs;
        for (tspHandle = m_nextHandle; ::GetTickCount64() < deadline; tspHandle = ++m_nextHandle) {
            Request(3, tspHandle, 0, number, lineName);
            CSeen answer;
            if (!WaitAnswer(tspHandle, 3, answer, kDialAnswerWaitMs)) return 0;
            if (answer.code == K_VYMSG_CODE_SUCCEEDED) {
                ++m_nextHandle;
                return answer.call.foreignHandle;
            }
            ::Sleep(200);
        }
        return 0;
    }
    // The bodies of the phone's dial posts, in order.
    std::vector<std::string> DialPosts() {
        std::vector<std::string> bodies;
        for (const CSimRequest& request : first.Log()) {
            if (StartLine(request) == "POST /index.htm" && request.body.find("DIAL=") != std::string::npos) {
                bodies.push_back(request.body);
            }
        }
        return bodies;
    }
    std::uint32_t m_nextHandle = 0x7001;
    // Waits until the TSP manager has had the state reported for the call of the server's handle.
    bool WaitState(std::uint32_t serverHandle, std::uint32_t state) {
        return tsp.WaitSeen(
            [&](const std::vector<CSeen>& seen) {
                for (const CSeen& one : seen) {
                    if (one.kind == K_VYMSG_KIND_INFO && one.type == K_VYDT_TAPI_CALL &&
                        one.call.foreignHandle == serverHandle && one.call.state == state) {
                        return true;
                    }
                }
                return false;
            },
            kPeerWaitMs);
    }
    // The phone's requests of the start line, once one has come.
    std::vector<CSimRequest> WaitRequests(CSimPhone& phone, const std::string& startLine, std::size_t count = 1) {
        const ULONGLONG deadline = ::GetTickCount64() + kPeerWaitMs;
        for (;;) {
            std::vector<CSimRequest> found;
            for (const CSimRequest& request : phone.Log()) {
                if (StartLine(request) == startLine) found.push_back(request);
            }
            if (found.size() >= count || ::GetTickCount64() >= deadline) return found;
            ::Sleep(20);
        }
    }
};

TEST_F(ServerPhoneCallsTest, MakeCallIsDialledOnThePhoneAndDroppedByItsCstaHandle) {
    EXPECT_EQ(first.Command("connect-delay 300"), "OK");
    std::uint32_t tspHandle = 0;
    const std::uint32_t call = MakeCall("0301234", tspHandle);
    ASSERT_NE(call, 0u);

    // The phone's start page is read for its hidden tag, then posted with the number.
    const std::vector<CSimRequest> log = first.Log();
    const auto dial = std::find_if(log.rbegin(), log.rend(), [](const CSimRequest& request) {
        return StartLine(request) == "POST /index.htm" && request.body.find("DIAL=") != std::string::npos;
    });
    ASSERT_NE(dial, log.rend());
    const auto read = std::find_if(dial + 1, log.rend(), [](const CSimRequest& r) { return StartLine(r) == "GET /"; });
    ASSERT_NE(read, log.rend());
    const std::string tag = Field(*dial, "hidden_tag");
    EXPECT_EQ(tag.compare(0, 3, "HT-"), 0) << tag;
    EXPECT_EQ(dial->body, "hidden_tag=" + tag + "&NUMBER=0301234&DIAL=Dial\n");

    // The far end answers; the call's state reaches the TSP manager on the TSP's handle.
    ASSERT_TRUE(WaitState(call, K_VYLINECALLSTATE_CONNECTED));

    // Drop: the phone gave the call a CSTA handle, so the connection is cleared by CSTA.
    Request(5, tspHandle, call);
    const std::vector<CSimRequest> csta = WaitRequests(first, "POST /csta");
    ASSERT_EQ(csta.size(), 1u);
    EXPECT_NE(csta[0].body.find("<csta:ClearConnection><csta:connectionToBeCleared>"), std::string::npos)
        << csta[0].body;
    CSeen dropped;
    ASSERT_TRUE(WaitAnswer(tspHandle, 5, dropped, kPeerWaitMs));
    EXPECT_EQ(dropped.code, K_VYMSG_CODE_SUCCEEDED);
    EXPECT_TRUE(WaitState(call, K_VYSERVER_STATE_IDLE));
}

// A profile that keeps TAPI's numbers: the worker trims and encodes them, the line's identity
// picks the phone's line.
class ServerPhoneNumbersTest : public ServerPhoneCallsTest {
protected:
    bool KeepsNumbers() const override { return true; }
};

TEST_F(ServerPhoneNumbersTest, NumbersReachThePhoneFormEncodedOnTheLinesIdentity) {
    struct Case {
        const char* why;
        std::string number;
        std::string line;
        std::string body;
    };
    const Case cases[] = {
        {"blanks around the number go", " 0301234 ", "P1: Office", "NUMBER=0301234&DIAL=Dial\n"},
        {"the second identity dials on line 2", "0301234", "P1: Front_Desk",
         "NUMBER=0301234&DIAL=Dial&active_line=2\n"},
        {"signs are encoded", "+49 30&1", "P1: Office", "NUMBER=%2b49%2030%261&DIAL=Dial\n"},
    };
    std::uint32_t tspHandle = 0x7101;
    for (const Case& c : cases) {
        const std::size_t dials = DialPosts().size();
        Request(3, ++tspHandle, 0, c.number, c.line);
        std::vector<std::string> posts = DialPosts();
        for (const ULONGLONG deadline = ::GetTickCount64() + kPeerWaitMs;
             posts.size() <= dials && ::GetTickCount64() < deadline; posts = DialPosts()) {
            ::Sleep(20);
        }
        ASSERT_GT(posts.size(), dials) << c.why;
        const std::string& body = posts.back();
        EXPECT_EQ(body.substr(std::min(body.size(), body.find("NUMBER="))), c.body) << c.why;
        // The answer: made (then dropped again), or failed once the server stops waiting.
        CSeen answer;
        ASSERT_TRUE(WaitAnswer(tspHandle, 3, answer, kDialAnswerWaitMs)) << c.why;
        if (answer.code != K_VYMSG_CODE_SUCCEEDED) continue;
        Request(5, tspHandle, answer.call.foreignHandle);
        CSeen dropped;
        EXPECT_TRUE(WaitAnswer(tspHandle, 5, dropped, kPeerWaitMs)) << c.why;
        EXPECT_EQ(dropped.code, K_VYMSG_CODE_SUCCEEDED) << c.why;
    }
}

TEST_F(ServerPhoneCallsTest, ForwardingIsWrittenToThePhoneAndItsReportReachesTheManager) {
    const auto request = [&] {
        CVyMessage* message = nullptr;
        EXPECT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_CTI_PHONENUMBER_HANDLER));
        CVyCTIPhoneNumberHandler* list = VyRecordAs<CVyCTIPhoneNumberHandler>(message->GetData());
        list->SetIdentifier("P1");
        CVyCTIPhoneNumber* number = nullptr;
        EXPECT_EQ(list->CreateAndAdd(number, "1"), K_VYRES_OK);
        number->SetNumber("555");
        number->SetDialCount(1);
        message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_CTI_PHONENUMBER_HANDLER, 1, 5, 0);
        EXPECT_EQ(tsp.Send(message, K_VYTHREAD_TSP_SERVER_ID), K_VYRES_OK);
    };
    // Before the worker is idle it answers FAILED: the TSP core asks again.
    bool written = false;
    const ULONGLONG deadline = ::GetTickCount64() + kPhoneSetupWaitMs;
    for (std::size_t answers = 1; !written && ::GetTickCount64() < deadline; ++answers) {
        request();
        ASSERT_TRUE(tsp.WaitFor(K_VYDT_CTI_PHONENUMBER_HANDLER, answers, K_VYMSG_KIND_CONFIRMATION));
        written = tsp.SeenOf(K_VYDT_CTI_PHONENUMBER_HANDLER, K_VYMSG_KIND_CONFIRMATION).back().code ==
                  K_VYMSG_CODE_SUCCEEDED;
        if (!written) ::Sleep(200);
    }
    ASSERT_TRUE(written);
    const std::vector<CSimRequest> posts = WaitRequests(first, "POST /prefs.htm");
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(Field(posts.back(), "redirect_event"), "all");
    EXPECT_EQ(Field(posts.back(), "redirect_number"), "555");
    // The phone's forwarding callback: the worker's list goes on to the TSP manager. The
    // worker takes the callback only while idle (it may still read the answered page), so
    // the phone calls back again until the list is there.
    const auto reported = [](const std::vector<CSeen>& seen) {
        for (const CSeen& one : seen) {
            if (one.kind == K_VYMSG_KIND_INFO && one.type == K_VYDT_CTI_PHONENUMBER_HANDLER &&
                std::find(one.numbers.begin(), one.numbers.end(), "555") != one.numbers.end()) {
                return true;
            }
        }
        return false;
    };
    bool relayed = tsp.WaitSeen(reported, 2000);
    for (int i = 0; i < 30 && !relayed; ++i) {
        first.Command("callback ForwardOn 0 sip:0@pbx.local");
        relayed = tsp.WaitSeen(reported, 2000);
    }
    EXPECT_TRUE(relayed) << ::testing::PrintToString(first.Lines("events"));
    for (const CSeen& one : tsp.SeenOf(K_VYDT_CTI_PHONENUMBER_HANDLER, K_VYMSG_KIND_INFO)) {
        EXPECT_EQ(one.sender, 0x4000) << "the worker's report, passed on as it came";
    }
}

}  // namespace
