// Make call, drop and forwarding of a worker brought to idle against the simulated phone:
// the posts the phone receives and the answers the requester gets.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/call.h"
#include "foundation/cstring.h"
#include "phone/phone_commands.h"
#include "foundation/phone_number.h"
#include "phone/forwarding.h"
#include "setup_fixture_win32.h"

namespace {

class CallControlTest : public PhoneSetupTest {
protected:
    // A worker idle against the phone (hidden tags as given).
    void StartIdle(bool hiddenTags = true) {
        Phone(std::string("hidden-tags ") + (hiddenTags ? "on" : "off"));
        StartSetup();
        ASSERT_TRUE(WaitForState(K_VYPHONE_STATE_IDLE));
        // The posts at the end of the set-up are through before the test's own.
        LogWith("POST /advanced_qos_security.htm");
        ::Sleep(300);
        phone.Command("clear");
    }

    // A call record from the server thread's recorder to the worker.
    void SendCall(std::uint32_t state, const std::string& number, std::uint32_t line, std::uint32_t hcall,
                  std::int32_t kind = K_VYMSG_KIND_REQUEST) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_TP_DTHDLR_DATACALL));
        message->Init(kind, message->GetData(), K_VYDT_TP_DTHDLR_DATACALL, 1, 5, 0);
        auto* call = VyRecordAs<CVyDataCall>(message->GetData());
        call->SetIdNumber(line);
        call->SetLinkNumber(hcall);
        call->SetCallOut(1);
        call->RemoteNumber().SetState(state);
        call->RemoteNumber().SetNumber(number);
        ASSERT_EQ(message->Post(kWorkerId, K_VYTHREAD_TSP_SERVER_ID, &distributor, ++sequence, true, false),
                  K_VYRES_OK);
    }

    // The answer to the call record of hcall, once it came.
    CVyMessage* AnswerOf(std::uint32_t hcall) {
        return server.WaitForMessage([&](CVyMessage* m) {
            return m->GetKind() == K_VYMSG_KIND_CONFIRMATION && IsCall(m) && CallOf(m)->GetLinkNumber() == hcall;
        });
    }

    // The answer to the call record of hcall with the code (null, and a failure, when none).
    CVyMessage* ExpectAnswer(std::uint32_t hcall, std::int32_t code) {
        CVyMessage* answer = AnswerOf(hcall);
        EXPECT_NE(answer, nullptr) << hcall;
        if (answer != nullptr) {
            EXPECT_EQ(answer->GetCode(), code) << hcall;
        }
        return answer;
    }

    // The index posts the phone has seen (waiting for count of them).
    std::vector<CSimRequest> IndexPosts(std::size_t count) {
        LogWith("POST /index.htm", count - 1);
        std::vector<CSimRequest> posts;
        for (const CSimRequest& request : phone.Log()) {
            if (StartLine(request) == "POST /index.htm") posts.push_back(request);
        }
        return posts;
    }

    std::uint32_t sequence = 100;
};

TEST_F(CallControlTest, MakeCallReadsTheIndexPagePostsTheDialAndIsAnsweredByTheOutgoingCall) {
    StartIdle();
    SendCall(K_VYPHONESTATE_ALERTING_OUT, " 0301234 ", 2, 0x51);
    const std::vector<CSimRequest> posts = IndexPosts(1);
    ASSERT_EQ(posts.size(), 1u);
    // The form carries the tag of the index page read just before it.
    const std::vector<std::string> lines = StartLinesBesideRereads(phone.Log());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "GET /");
    const std::string tag = Field(posts[0], "hidden_tag");
    EXPECT_EQ(tag.compare(0, 3, "HT-"), 0);
    EXPECT_EQ(posts[0].body, "hidden_tag=" + tag + "&NUMBER=0301234&DIAL=Dial&active_line=2\n");

    // The phone's outgoing call answers the make call with its call id and CSTA id.
    CVyMessage* answer = ExpectAnswer(0x51, K_VYMSG_CODE_ACCEPTED);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetSenderId(), kWorkerId);
    const std::vector<std::string> calls = phone.Lines("calls");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("CALL " + CallOf(answer)->GetComment() + " ", 0), 0u) << calls[0];
    EXPECT_NE(calls[0].find(" csta=" + CallOf(answer)->GetCompanyName()), std::string::npos) << calls[0];
    EXPECT_FALSE(CallOf(answer)->GetCompanyName().empty());
    EXPECT_EQ(CallOf(answer)->RemoteNumber().GetFlagData(), 1);
    EXPECT_EQ(CallOf(answer)->GetIdNumber(), 2u);
    // The call the make call placed is not reported as a new one.
    ::Sleep(300);
    for (CVyMessage* m : server.Kept()) {
        if (m->GetKind() == K_VYMSG_KIND_INFO && IsCall(m) && CallOf(m)->GetNewCallMark() != 0) {
            ADD_FAILURE() << "new call reported";
        }
    }
}

TEST_F(CallControlTest, WithoutHiddenTagsTheDialGoesAtOnce) {
    StartIdle(false);
    SendCall(K_VYPHONESTATE_ALERTING_OUT, "+49 30&1", 0, 1);
    const std::vector<CSimRequest> posts = IndexPosts(1);
    ASSERT_EQ(posts.size(), 1u);
    // One field with the number's own bytes.
    EXPECT_EQ(posts[0].body, "NUMBER=%2b49%2030%261&DIAL=Dial\n");
    EXPECT_EQ(Field(posts[0], "NUMBER"), "+49 30&1");
    for (const CSimRequest& request : phone.Log()) EXPECT_NE(StartLine(request), "GET /");
}

TEST_F(CallControlTest, DropIsAnsweredOncePostedAndAHangUpNoticeGoesAtOnce) {
    StartIdle();
    SendCall(K_VYPHONESTATE_DISCONNECTED, "0301234", 1, 7);
    CVyMessage* answer = ExpectAnswer(7, K_VYMSG_CODE_SUCCEEDED);
    ASSERT_NE(answer, nullptr);
    std::vector<CSimRequest> posts = IndexPosts(1);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, "hidden_tag=" + Field(posts[0], "hidden_tag") +
                                 "&NUMBER=0301234&HANGUP=Hang%20up&active_line=1\n");
    // The server's hang-up notice (an INFO) is posted with the hidden tag last read, at once.
    phone.Command("clear");
    SendCall(K_VYPHONESTATE_DISCONNECTED, "0301234", 0, 8, K_VYMSG_KIND_INFO);
    posts = IndexPosts(1);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_NE(posts[0].body.find("&NUMBER=0301234&HANGUP=Hang%20up\n"), std::string::npos);
    EXPECT_EQ(StartLinesBesideRereads(phone.Log()).front(), "POST /index.htm");
}

TEST_F(CallControlTest, MakeCallBeforeTheSetupEndedIsRefusedAtOnce) {
    StartWorker();
    SendCall(K_VYPHONESTATE_ALERTING_OUT, "0301234", 0, 3);
    CVyMessage* answer = ExpectAnswer(3, K_VYMSG_CODE_REFUSED);
    ASSERT_NE(answer, nullptr);
}

TEST_F(CallControlTest, ForwardingIsPostedWithThePrefsPageAndLockIsOnlyAnswered) {
    Phone("display-text Reception & Desk");
    StartIdle();
    const auto send = [&](std::int32_t code, std::uint32_t reference) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_CTI_PHONENUMBER_HANDLER));
        message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_CTI_PHONENUMBER_HANDLER, 1, 5, 0);
        message->SetCode(code);
        message->SetReferences(reference, 0, 0);
        auto* list = VyRecordAs<CVyCTIPhoneNumberHandler>(message->GetData());
        list->SetIdentifier("P1");
        CVyCTIPhoneNumber* number = nullptr;
        list->CreateAndAdd(number, "1");
        number->SetNumber("555");
        number->SetDialCount(K_VYFORWARD_ALL);
        ASSERT_EQ(message->Post(kWorkerId, K_VYTHREAD_TSP_SERVER_ID, &distributor, ++sequence, true, false),
                  K_VYRES_OK);
    };
    // The nth answer to a forwarding request (in the order of the requests).
    const auto answerOf = [&](std::size_t nth) -> CVyMessage* {
        CVyMessage* found = nullptr;
        server.WaitForKept([&](const std::vector<CVyMessage*>& kept) {
            std::size_t seen = 0;
            for (CVyMessage* m : kept) {
                if (m->GetKind() != K_VYMSG_KIND_CONFIRMATION || m->GetDataType() != K_VYDT_CTI_PHONENUMBER_HANDLER) {
                    continue;
                }
                if (seen++ == nth) found = m;
            }
            return found != nullptr;
        });
        return found;
    };
    send(K_VYMSG_CODE_LOCK, 41);
    CVyMessage* locked = answerOf(0);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->GetCode(), K_VYMSG_CODE_SUCCEEDED);
    ::Sleep(200);
    EXPECT_EQ(FindRequest(phone.Log(), "POST /prefs.htm"), nullptr);

    send(0, 42);
    const std::vector<CSimRequest> log = LogWith("POST /prefs.htm");
    const CSimRequest* post = FindRequest(log, "POST /prefs.htm");
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(StartLinesBesideRereads(log).front(), "GET /prefs.htm");
    EXPECT_EQ(Field(*post, "hidden_tag").compare(0, 3, "HT-"), 0);
    EXPECT_EQ(Field(*post, "redirect_event"), "all");
    EXPECT_EQ(Field(*post, "redirect_number"), "555");
    EXPECT_EQ(Field(*post, "display_text"), "Reception & Desk");
    EXPECT_EQ(post->form.back(), (std::pair<std::string, std::string>("Settings", "Save")));
    EXPECT_NE(post->head.find("Content-Length: " + std::to_string(post->body.size()) + "\r\n"), std::string::npos);
    CVyMessage* answer = answerOf(1);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetCode(), K_VYMSG_CODE_SUCCEEDED);
    // The phone stored the values and called ForwardOn: its list reaches the server thread.
    CVyMessage* report = server.WaitForMessage([](CVyMessage* m) {
        return m->GetKind() == K_VYMSG_KIND_INFO && m->GetDataType() == K_VYDT_CTI_PHONENUMBER_HANDLER;
    });
    ASSERT_NE(report, nullptr);
    const auto* list = VyRecordAs<CVyCTIPhoneNumberHandler>(report->GetData());
    EXPECT_EQ(list->GetIdentifier(), "P1");
    EXPECT_EQ(list->GetValue(), K_VYFORWARD_ALL);
    CVyCTIPhoneNumber* first = nullptr;
    ASSERT_EQ(const_cast<CVyCTIPhoneNumberHandler*>(list)->Find("1", first), K_VYRES_OK);
    EXPECT_EQ(first->GetNumber(), "555");
    // A read of the prefs page shows what the phone stored.
    phone.Command("clear");
    ASSERT_EQ(SendGet("/prefs.htm"), K_VYRES_OK);
    const std::vector<CSimRequest> again = LogWith("GET /prefs.htm");
    ASSERT_FALSE(again.empty());
}

TEST_F(CallControlTest, KeysCstaAndTextScreenReachThePhone) {
    // The text screen goes to the phone's UDP port 5060, which tests take in turns.
    ASSERT_TRUE(phone.OpenSipPort());
    StartIdle();
    const auto command = [&](const std::string& name, const std::string& payload) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_VYCSTRING));
        message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_VYCSTRING, 1, 5, 0);
        VyRecordAs<CVyCString>(message->GetData())->Set(name, payload);
        ASSERT_EQ(message->Post(kWorkerId, K_VYTHREAD_TSP_SERVER_ID, &distributor, ++sequence, true, false),
                  K_VYRES_OK);
    };
    const std::string mark(1, K_VYPHONE_FIELD_MARK);
    for (const char* key : {"HOLD", "RIGHT", "ENTER"}) command(K_VYPHONE_CMD_KEY, key);
    command(K_VYPHONE_CMD_CSTA, "AnswerCall" + mark + "1<2");
    command(K_VYPHONE_CMD_TEXTSCREEN, "200@" + phone.GetAddress() + mark + "First");
    command(K_VYPHONE_CMD_TEXTSCREEN, "200@" + phone.GetAddress() + mark + "Second");
    std::vector<std::string> events;
    const ULONGLONG deadline = ::GetTickCount64() + kSetupWaitMs;
    while (::GetTickCount64() < deadline) {
        events.clear();
        for (std::string event : phone.Lines("events")) {
            if (event.rfind("EVENT ", 0) == 0) event.erase(0, 6);
            if (event.rfind("key ", 0) == 0 || event.rfind("csta", 0) == 0) events.push_back(event);
        }
        if (events.size() >= 4 && phone.Lines("messages").size() >= 2) break;
        ::Sleep(50);
    }
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], "key HOLD");
    EXPECT_EQ(events[1], "key RIGHT");
    EXPECT_EQ(events[2], "key ENTER");
    // The identifier arrives escaped: the phone's XML parser reads it back as it was.
    EXPECT_EQ(events[3], "csta AnswerCall callToBeAnswered=1<2");
    // Both texts reach the screen: neither is taken for a repetition of the other.
    const std::vector<std::string> messages = phone.Lines("messages");
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(phone.Command("retransmissions"), "OK 0");
}

}  // namespace
