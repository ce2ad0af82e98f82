// The line thread against the stand-ins of the server and the TSP manager and the callback
// recorder: making, dialling and receiving calls, transfer and conference, forwarding, the
// address status and the line's end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "line_fixture_win32.h"
#include "tsp/address_status_writer.h"
#include "tsp/forward_list.h"

namespace {

constexpr LONG kCallUnavail = static_cast<LONG>(K_VYLINEERR_CALLUNAVAIL);
constexpr LONG kInvalAddress = static_cast<LONG>(K_VYLINEERR_INVALADDRESS);
constexpr LONG kFailed = static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED);
constexpr LONG kResourceUnavail = static_cast<LONG>(K_VYLINEERR_RESOURCEUNAVAIL);
constexpr DWORD kLineCallState = 2;
constexpr DWORD kLineNewCall = 500;
constexpr DWORD kLineAddressState = 0;

class LineThreadTest : public LineFixture {
protected:
    void SetUp() override {
        LineFixture::SetUp();
        line = StartLine();
        ASSERT_NE(line, nullptr);
    }
    // The completions the recorder saw.
    std::size_t CompletionCount() {
        std::size_t count = 0;
        for (const CVyCallbackSeen& seen : recorder.Seen()) count += seen.kind == K_VYCALLBACK_COMPLETION ? 1 : 0;
        return count;
    }
    static void LetTicksPass() { ::Sleep(150); }

    CVyTSPLineSNOM* line = nullptr;
};

TEST_F(LineThreadTest, MakeCallWritesTheHandleReturnsTheRequestIdAndCompletesOnTheConfirmation) {
    EXPECT_EQ(line->GetName(), VyCallThreadName(line->GetHandle()));
    HDRVCALL hdCall = nullptr;
    EXPECT_EQ(MakeCall(line, 11, L"T0301234", hdCall), 11);
    ASSERT_NE(hdCall, nullptr);
    CVyTSPCallSNOM* call = CallOf(line, hdCall);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->GetName(), VyCallThreadName(VyCallHandleOf(hdCall)));
    EXPECT_EQ(call->GetMessageId(), line->GetMessageId() + 1);
    EXPECT_EQ(call->GetKind(), K_VYCALLKIND_OUTGOING);
    // The TSP manager finds the call by the name of its handle, from its own thread.
    std::uint16_t callId = 0;
    EXPECT_EQ(line->GetCallMessageId(VyCallThreadName(VyCallHandleOf(hdCall)), callId), K_VYRES_OK);
    EXPECT_EQ(callId, call->GetMessageId());
    EXPECT_EQ(line->GetCallMessageId("FFFFFFFF", callId), K_VYRES_FAIL);
    EXPECT_EQ(callId, 0);

    EXPECT_EQ(CompletionOf(11), 0);
    const CVyServerCommand command = server.Commands().at(0);
    EXPECT_EQ(command.record.function, 3u);
    EXPECT_EQ(command.record.calledNumber, "0301234");
    EXPECT_EQ(command.record.callingNumber, "201");
    EXPECT_EQ(command.record.lineName, "phone1:201");
    EXPECT_EQ(command.record.hCall, VyCallHandleOf(hdCall));
    LetTicksPass();
    EXPECT_EQ(recorder.CompletionsOf(11).size(), 1u);
}

TEST_F(LineThreadTest, DestinationsTheLineRefuses) {
    HDRVCALL existing = nullptr;
    ASSERT_EQ(MakeCall(line, 20, L"22", existing), 20);
    ASSERT_EQ(CompletionOf(20), 0);
    struct RefusalCase {
        const char* name;
        TSPFunctionId function;
        const wchar_t* destination;
        LONG result;
    };
    const RefusalCase cases[] = {
        {"empty destination", K_VYTSPFN_LINEMAKECALL, L"", kCallUnavail},
        {"a lone tone mark", K_VYTSPFN_LINEMAKECALL, L"T", kCallUnavail},
        {"a number that has a call", K_VYTSPFN_LINEMAKECALL, L"22", kCallUnavail},
        {"the line's own address part", K_VYTSPFN_LINEMAKECALL, L"201", kCallUnavail},
        {"dial: empty destination", K_VYTSPFN_LINEDIAL, L"", kInvalAddress},
        {"dial: the line's own address part", K_VYTSPFN_LINEDIAL, L"T201", kInvalAddress},
    };
    DRV_REQUESTID requestId = 21;
    for (const RefusalCase& c : cases) {
        HDRVCALL hdCall = nullptr;
        EXPECT_EQ(Ask(line, c.function, ++requestId,
                      [&](CVyTSPFuncData& r) {
                          r.lpszDestAddress = c.destination;
                          r.lphdCall = &hdCall;
                          r.hdCall = existing;
                      }),
                  c.result)
            << c.name;
    }
    LetTicksPass();
    EXPECT_EQ(CompletionCount(), 1u);
    EXPECT_EQ(server.Commands().size(), 1u);
    EXPECT_EQ(line->GetCallManager()->GetWorkerCount(), 1u);
}

TEST_F(LineThreadTest, ANinthCallIsRefusedByThePool) {
    const wchar_t* numbers[] = {L"31", L"32", L"33", L"34", L"35", L"36", L"37", L"38", L"39"};
    DRV_REQUESTID requestId = 30;
    for (int i = 0; i < 8; ++i) {
        HDRVCALL hdCall = nullptr;
        const DRV_REQUESTID id = ++requestId;
        ASSERT_EQ(MakeCall(line, id, numbers[i], hdCall), static_cast<LONG>(id));
    }
    HDRVCALL ninth = nullptr;
    EXPECT_EQ(MakeCall(line, 39, numbers[8], ninth), kFailed);
    ASSERT_TRUE(recorder.WaitFor([](const std::vector<CVyCallbackSeen>& seen) { return seen.size() >= 8; }));
    LetTicksPass();
    EXPECT_EQ(CompletionCount(), 8u);
    EXPECT_EQ(recorder.CompletionsOf(39).size(), 0u);
    EXPECT_EQ(line->GetCallManager()->GetWorkerCount(), 8u);
}

TEST_F(LineThreadTest, LineDialReachesItsCall) {
    HDRVCALL hdCall = nullptr;
    CVyTSPFuncDataRef setup = NewRequest(K_VYTSPFN_LINESETUPTRANSFER, 40, [&](CVyTSPFuncData& r) {
        r.htCall = reinterpret_cast<HTAPICALL>(0x6040);
        r.lphdCall = &hdCall;
    });
    EXPECT_EQ(Ask(line, setup), 40);
    EXPECT_EQ(CompletionOf(40), 0);
    ASSERT_NE(hdCall, nullptr);
    CVyTSPCallSNOM* consultation = CallOf(line, hdCall);
    ASSERT_NE(consultation, nullptr);
    EXPECT_EQ(consultation->GetKind(), K_VYCALLKIND_CONSULTATION);
    ASSERT_TRUE(LineEventually([&] { return consultation->GetTapiState() == K_VYLINECALLSTATE_DIALTONE; }));
    EXPECT_EQ(server.Commands().at(0).record.origin.GetStyleValue(), 20u);

    EXPECT_EQ(Ask(line, K_VYTSPFN_LINEDIAL, 41,
                  [&](CVyTSPFuncData& r) {
                      r.hdCall = hdCall;
                      r.lpszDestAddress = L"44";
                  }),
              41);
    EXPECT_EQ(CompletionOf(41), 0);
    EXPECT_EQ(server.Commands().at(1).record.function, 3u);
    EXPECT_EQ(server.Commands().at(1).record.calledNumber, "44");
    // A dial for a call the line does not have fails at once.
    EXPECT_EQ(Ask(line, K_VYTSPFN_LINEDIAL, 42,
                  [](CVyTSPFuncData& r) {
                      r.hdCall = VyHdCallOf(0xFFFFFFF2u);
                      r.lpszDestAddress = L"45";
                  }),
              kFailed);
}

TEST_F(LineThreadTest, AConferenceCallJoinsTwoCallsAndTheirStatesBecomeConferenced) {
    HDRVCALL first = nullptr;
    HDRVCALL second = nullptr;
    ASSERT_EQ(MakeCall(line, 50, L"22", first), 50);
    ASSERT_EQ(MakeCall(line, 51, L"33", second), 51);
    HDRVCALL conference = nullptr;
    EXPECT_EQ(Ask(line, K_VYTSPFN_LINECOMPLETETRANSFER, 52,
                  [&](CVyTSPFuncData& r) {
                      r.hdCall = first;
                      r.hdConsultCall = second;
                      r.htConfCall = reinterpret_cast<HTAPICALL>(0x6052);
                      r.lphdConfCall = &conference;
                      r.dwTransferMode = 2;  // LINETRANSFERMODE_CONFERENCE
                  }),
              52);
    EXPECT_EQ(CompletionOf(52), 0);
    ASSERT_NE(conference, nullptr);
    CVyTSPCallSNOM* call = CallOf(line, conference);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->GetKind(), K_VYCALLKIND_CONFERENCE);
    EXPECT_EQ(call->GetKeyText(), "CONF +22 +33");
    EXPECT_EQ(server.Commands().at(2).record.calledNumber, "CONF +22 +33");
    EXPECT_TRUE(line->IsConferenceMember(first));
    EXPECT_TRUE(line->IsConferenceMember(second));
    EXPECT_FALSE(line->IsConferenceMember(conference));

    // A member the server reports connected is conferenced for TAPI.
    ASSERT_EQ(server.SendState(CallOf(line, first)->GetMessageId(), VyCallHandleOf(first), K_VYLINECALLSTATE_CONNECTED),
              K_VYRES_OK);
    ASSERT_TRUE(recorder.WaitFor([&](const std::vector<CVyCallbackSeen>& seen) {
        for (const CVyCallbackSeen& s : seen) {
            if (s.message == kLineCallState && s.htCall == reinterpret_cast<HTAPICALL>(0x6000 + 50)) return true;
        }
        return false;
    }));
    for (const CVyCallbackSeen& seen : recorder.LineEvents(kLineCallState)) {
        if (seen.htCall == reinterpret_cast<HTAPICALL>(0x6000 + 50)) {
            EXPECT_EQ(seen.param1, K_VYLINECALLSTATE_CONFERENCED);
            EXPECT_EQ(seen.htLine, HtLine());
        }
    }
    // Conference needs both calls.
    HDRVCALL none = nullptr;
    EXPECT_EQ(Ask(line, K_VYTSPFN_LINECOMPLETETRANSFER, 53,
                  [&](CVyTSPFuncData& r) {
                      r.hdCall = first;
                      r.hdConsultCall = VyHdCallOf(0xFFFFFFF3u);
                      r.lphdConfCall = &none;
                      r.dwTransferMode = 2;
                  }),
              kCallUnavail);
}

TEST_F(LineThreadTest, AnIncomingCallIsAnnouncedBeforeItsFirstState) {
    ASSERT_EQ(server.SendIncomingCall(line->GetMessageId(), 0x7701, "0301234", "phone1:201"), K_VYRES_OK);
    ASSERT_TRUE(recorder.WaitCount(2));
    const std::vector<CVyCallbackSeen> seen = recorder.Seen();
    ASSERT_EQ(seen[0].message, kLineNewCall);
    EXPECT_EQ(seen[0].htLine, HtLine());
    EXPECT_EQ(seen[0].htCall, nullptr);
    ASSERT_NE(seen[0].newHtCall, nullptr);
    const auto hdCall = reinterpret_cast<HDRVCALL>(seen[0].param1);
    CVyTSPCallSNOM* call = CallOf(line, hdCall);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->GetKind(), K_VYCALLKIND_INCOMING);
    EXPECT_EQ(call->GetCallId(), 0x7701u);
    EXPECT_EQ(seen[1].message, kLineCallState);
    EXPECT_EQ(seen[1].htCall, seen[0].newHtCall);
    EXPECT_EQ(seen[1].param1, K_VYLINECALLSTATE_OFFERING);
    EXPECT_EQ(seen[1].param3, 4u);
    EXPECT_EQ(seen[0].threadId, seen[1].threadId);  // both from the line's thread

    // The same call again, and a record of another function, start nothing.
    ASSERT_EQ(server.SendIncomingCall(line->GetMessageId(), 0x7701, "0301234", "phone1:201"), K_VYRES_OK);
    ASSERT_EQ(server.SendIncomingCall(line->GetMessageId(), 0x7702, "0301235", "phone1:201", 3), K_VYRES_OK);
    LetTicksPass();
    EXPECT_EQ(recorder.Count(), 2u);
    EXPECT_EQ(line->GetCallManager()->GetWorkerCount(), 1u);
}

TEST_F(LineThreadTest, AnIncomingCallTapiTakesNoHandleForEndsUnheard) {
    recorder.SetRefuseNewCalls(true);
    ASSERT_EQ(server.SendIncomingCall(line->GetMessageId(), 0x7703, "0301234", "phone1:201"), K_VYRES_OK);
    ASSERT_TRUE(recorder.WaitCount(1));
    ASSERT_TRUE(LineEventually([&] {
        line->GetCallManager()->KillAllEnded();
        return line->GetCallManager()->GetWorkerCount() == 0;
    }));
    EXPECT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(line->GetCallInfoCount(), 0u);
}

// ---- forwarding

// A LINEFORWARDLIST with one unconditional forward to the number.
struct ForwardList {
    explicit ForwardList(const char16_t* number) {
        const std::uint32_t size = static_cast<std::uint32_t>((std::char_traits<char16_t>::length(number) + 1) * 2);
        const std::uint32_t total = 8 + 24 + size;
        bytes.assign(total, 0);
        const std::uint32_t words[] = {total, 1, 0x1, 0, 0, 0, size, 32};
        std::memcpy(bytes.data(), words, sizeof(words));
        std::memcpy(bytes.data() + 32, number, size);
    }
    LPLINEFORWARDLIST Get() { return reinterpret_cast<LPLINEFORWARDLIST>(bytes.data()); }
    std::vector<unsigned char> bytes;
};

TEST_F(LineThreadTest, ForwardCompletesOnceByTheServersAnswer) {
    struct ForwardCase {
        const char* name;
        std::int32_t reply;
        bool runOut;  // the server stays silent and timer 2 runs out
        LONG completion;
    };
    const ForwardCase cases[] = {
        {"confirmed", K_VYMSG_CODE_SUCCEEDED, false, 0},
        {"refused", K_VYMSG_CODE_FAILED, false, kFailed},
        {"no answer", CVyServerStandIn::K_SILENT, true, kFailed},
    };
    DRV_REQUESTID requestId = 60;
    std::size_t forwards = 0;
    for (const ForwardCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetForwardReply(c.reply);
        ForwardList list(u"0301234");
        const DRV_REQUESTID id = ++requestId;
        EXPECT_EQ(Ask(line, K_VYTSPFN_LINEFORWARD, id,
                      [&](CVyTSPFuncData& r) {
                          r.lpForwardList = list.Get();
                          r.dwNumRingsNoAnswer = 4;
                      }),
                  static_cast<LONG>(id));
        ASSERT_TRUE(server.WaitForwards(++forwards));
        const CVyServerForward forward = server.Forwards().back();
        EXPECT_EQ(forward.numbers.GetIdentifier(), "phone1");
        EXPECT_EQ(forward.numbers.GetData(), "4");
        EXPECT_EQ(forward.code, 0);
        CVyCTIPhoneNumber* number = nullptr;
        ASSERT_EQ(const_cast<CVyCTIPhoneNumberHandler&>(forward.numbers).Find("01", number), K_VYRES_OK);
        EXPECT_EQ(number->GetNumber(), "0301234");
        EXPECT_EQ(number->GetDialCount(), 1u);
        if (c.runOut) {
            ::Sleep(100);
            EXPECT_EQ(recorder.CompletionsOf(id).size(), 0u);
            clock.Advance(CVyTSPLineSNOM::K_FORWARD_WAIT_MS);
        }
        EXPECT_EQ(CompletionOf(id), c.completion);
        LetTicksPass();
        EXPECT_EQ(recorder.CompletionsOf(id).size(), 1u);
    }
}

TEST_F(LineThreadTest, ASecondForwardWhileOneRunsIsRefusedWithoutCompletion) {
    server.SetForwardReply(CVyServerStandIn::K_SILENT);
    ForwardList list(u"55");
    const FillLineRequest fill = [&](CVyTSPFuncData& r) { r.lpForwardList = list.Get(); };
    EXPECT_EQ(Ask(line, K_VYTSPFN_LINEFORWARD, 70, fill), 70);
    EXPECT_EQ(Ask(line, K_VYTSPFN_LINEFORWARD, 71, fill), kResourceUnavail);
    clock.Advance(CVyTSPLineSNOM::K_FORWARD_WAIT_MS);
    EXPECT_EQ(CompletionOf(70), kFailed);
    // A list that claims more entries than it holds is refused before anything goes out.
    ForwardList broken(u"66");
    broken.bytes[4] = 9;
    EXPECT_EQ(Ask(line, K_VYTSPFN_LINEFORWARD, 72, [&](CVyTSPFuncData& r) { r.lpForwardList = broken.Get(); }),
              static_cast<LONG>(K_VYLINEERR_INVALPARAM));
    LetTicksPass();
    EXPECT_EQ(recorder.CompletionsOf(71).size(), 0u);
    EXPECT_EQ(recorder.CompletionsOf(72).size(), 0u);
    EXPECT_EQ(server.Forwards().size(), 1u);
    // Cancelling forwarding (no list) goes as a LOCK request.
    server.SetForwardReply(K_VYMSG_CODE_SUCCEEDED);
    EXPECT_EQ(Ask(line, K_VYTSPFN_LINEFORWARD, 73), 73);
    EXPECT_EQ(CompletionOf(73), 0);
    EXPECT_EQ(server.Forwards().back().code, K_VYMSG_CODE_LOCK);
    EXPECT_EQ(server.Forwards().back().numbers.GetCount(), 0u);
}

TEST_F(LineThreadTest, AForwardThatCannotBeSentFailsAtOnce) {
    // A line whose server thread is not there.
    CVyTSPLineSNOM* lonely = StartLine(2999);
    ASSERT_NE(lonely, nullptr);
    ForwardList list(u"55");
    EXPECT_EQ(Ask(lonely, K_VYTSPFN_LINEFORWARD, 75, [&](CVyTSPFuncData& r) { r.lpForwardList = list.Get(); }),
              kFailed);
    LetTicksPass();
    EXPECT_EQ(recorder.CompletionsOf(75).size(), 0u);
    EXPECT_EQ(server.Forwards().size(), 0u);
}

TEST_F(LineThreadTest, ThePhonesForwardingBecomesTheLinesWithAnAddressState) {
    CVyCTIPhoneNumberHandler numbers;
    numbers.SetIdentifier("phone1");
    CVyCTIPhoneNumber* number = nullptr;
    ASSERT_EQ(numbers.CreateAndAdd(number, std::string("1")), K_VYRES_OK);
    number->SetNumber("0301234");
    number->SetDialCount(0x10);  // LINEFORWARDMODE_BUSY
    ASSERT_EQ(server.SendPhoneNumbers(line->GetMessageId(), numbers), K_VYRES_OK);
    ASSERT_TRUE(recorder.WaitCount(1));
    const CVyCallbackSeen seen = recorder.Seen()[0];
    EXPECT_EQ(seen.message, kLineAddressState);
    EXPECT_EQ(seen.htLine, HtLine());
    EXPECT_EQ(seen.param1, 0u);     // the line's one address
    EXPECT_EQ(seen.param2, 0x40u);  // LINEADDRESSSTATE_FORWARD

    std::vector<unsigned char> status(200, 0xA5);
    const std::uint32_t total = 200;
    std::memcpy(status.data(), &total, 4);
    EXPECT_EQ(Ask(line, K_VYTSPFN_LINEGETADDRESSSTATUS, 0,
                  [&](CVyTSPFuncData& r) { r.lpAddressStatus = reinterpret_cast<LPLINEADDRESSSTATUS>(status.data()); }),
              0);
    std::uint32_t entries = 0;
    std::uint32_t mode = 0;
    std::memcpy(&entries, status.data() + K_VYADDRSTATUS_FORWARDNUMENTRIES, 4);
    std::memcpy(&mode, status.data() + 64, 4);
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(mode, 0x10u);
    EXPECT_EQ(std::memcmp(status.data() + 64 + 24, u"0301234", 16), 0);
}

// ---- address status

TEST_F(LineThreadTest, AddressStatusBySizeWithTheCountsOfTheCalls) {
    struct StateCall {
        const wchar_t* number;
        std::uint32_t state;
    };
    const StateCall states[] = {{L"41", K_VYLINECALLSTATE_CONNECTED},
                                {L"42", K_VYLINECALLSTATE_ONHOLD},
                                {L"43", K_VYLINECALLSTATE_ONHOLDPENDCONF},
                                {L"44", K_VYLINECALLSTATE_RINGBACK}};
    DRV_REQUESTID requestId = 80;
    for (const StateCall& s : states) {
        HDRVCALL hdCall = nullptr;
        const DRV_REQUESTID id = ++requestId;
        ASSERT_EQ(MakeCall(line, id, s.number, hdCall), static_cast<LONG>(id));
        CVyTSPCallSNOM* call = CallOf(line, hdCall);
        ASSERT_NE(call, nullptr);
        ASSERT_EQ(server.SendState(call->GetMessageId(), VyCallHandleOf(hdCall), s.state), K_VYRES_OK);
        ASSERT_TRUE(LineEventually([&] { return call->GetTapiState() == s.state; }));
    }
    ForwardList list(u"0301234");
    ASSERT_EQ(Ask(line, K_VYTSPFN_LINEFORWARD, 90, [&](CVyTSPFuncData& r) { r.lpForwardList = list.Get(); }), 90);
    ASSERT_EQ(CompletionOf(90), 0);

    const std::uint32_t full = 64 + 24 + 16;
    for (std::uint32_t total : {40u, 64u, full}) {
        SCOPED_TRACE(total);
        std::vector<unsigned char> buffer(full + 16, 0xA5);
        std::memcpy(buffer.data(), &total, 4);
        const LONG result = Ask(line, K_VYTSPFN_LINEGETADDRESSSTATUS, 0, [&](CVyTSPFuncData& r) {
            r.lpAddressStatus = reinterpret_cast<LPLINEADDRESSSTATUS>(buffer.data());
        });
        for (std::size_t at = total < 64 ? 4 : total; at < buffer.size(); ++at) {
            ASSERT_EQ(buffer[at], 0xA5) << at;
        }
        if (total < 64) {
            EXPECT_EQ(result, static_cast<LONG>(K_VYLINEERR_STRUCTURETOOSMALL));
            continue;
        }
        EXPECT_EQ(result, 0);
        std::uint32_t words[16] = {};
        std::memcpy(words, buffer.data(), 64);
        EXPECT_EQ(words[1], full);                   // dwNeededSize counts the forward entry
        EXPECT_EQ(words[2], total == full ? full : 64u);
        EXPECT_EQ(words[3], 4u);                     // calls in use
        EXPECT_EQ(words[4], 1u);                     // connected
        EXPECT_EQ(words[5], 1u);                     // held
        EXPECT_EQ(words[6], 1u);                     // held pending conference
        EXPECT_EQ(words[9], total == full ? 1u : 0u);
        if (total == full) {
            EXPECT_EQ(words[11], 64u);
            EXPECT_EQ(std::memcmp(buffer.data() + 64 + 24, u"0301234", 16), 0);
        }
    }
}

// ---- the line's end

TEST_F(LineThreadTest, AStoppedLineEndsOnceItsCallsHaveGoneAndNothingFollows) {
    const std::size_t locksBefore = locks.GetCount();
    server.SetReply(3, CVyServerStandIn::K_SILENT);
    server.SetForwardReply(CVyServerStandIn::K_SILENT);
    HDRVCALL dialling = nullptr;
    ASSERT_EQ(MakeCall(line, 100, L"22", dialling), 100);
    ASSERT_EQ(server.SendIncomingCall(line->GetMessageId(), 0x7710, "0301234", "phone1:201"), K_VYRES_OK);
    ASSERT_TRUE(recorder.WaitCount(2));  // the new call and its OFFERING
    ForwardList list(u"55");
    ASSERT_EQ(Ask(line, K_VYTSPFN_LINEFORWARD, 101, [&](CVyTSPFuncData& r) { r.lpForwardList = list.Get(); }), 101);
    ASSERT_TRUE(server.WaitForwards(1));
    // The TSP manager holds the completions back, so the calls and the line wait for them.
    manager.SetConfirming(false);

    ASSERT_EQ(line->StopThread(0), K_VYRES_OK);
    ASSERT_TRUE(LineEventually([&] { return line->GetRunState() == K_VYRUNSTATE_STOPPING; }));
    EXPECT_EQ(CompletionOf(100), kFailed);
    EXPECT_EQ(CompletionOf(101), kFailed);
    ::Sleep(100);
    EXPECT_EQ(line->GetRunState(), K_VYRUNSTATE_STOPPING);  // the calls still wait for their confirmations
    ASSERT_TRUE(LineEventually([&] {
        clock.Advance(1000);
        return line->GetRunState() == K_VYRUNSTATE_EXITED && line->HasEnded();
    }));
    const std::size_t seenAtEnd = recorder.Count();
    // Each call reported its end: IDLE for both (neither was talking).
    std::size_t idle = 0;
    for (const CVyCallbackSeen& seen : recorder.LineEvents(kLineCallState)) {
        idle += seen.param1 == K_VYLINECALLSTATE_IDLE ? 1 : 0;
    }
    EXPECT_EQ(idle, 2u);
    EXPECT_EQ(line->GetCallInfoCount(), 0u);
    ::Sleep(200);
    EXPECT_EQ(recorder.Count(), seenAtEnd);
    lines.KillAllEnded();
    EXPECT_EQ(lines.GetWorkerCount(), 0u);
    EXPECT_EQ(locks.GetCount(), locksBefore - 1);  // the line's lock went back
}

}  // namespace
