// The TSP manager against the server stand-in, driven through the TSP base's request methods
// with the callback recorder as TAPI: enumeration and device ids, device capabilities and
// device ids of lines and calls, opening and closing lines, the line set at run time, the
// routing of call records and phone-number lists, transfers, and the manager's end.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/cstring.h"
#include "tests/tsp/caller_buffer.h"
#include "tsp/line_caps_writer.h"
#include "tsp/line_thread_win32.h"
#include "tsp/stop_notice.h"
#include "tsp_manager_fixture_win32.h"

namespace {

constexpr LONG kResourceUnavail = static_cast<LONG>(K_VYLINEERR_RESOURCEUNAVAIL);
constexpr LONG kTooSmall = static_cast<LONG>(K_VYLINEERR_STRUCTURETOOSMALL);
constexpr LONG kInvalCallState = static_cast<LONG>(K_VYLINEERR_INVALCALLSTATE);
constexpr LONG kInvalCallHandle = static_cast<LONG>(K_VYLINEERR_INVALCALLHANDLE);

class TspManagerTest : public TspManagerFixture {};

// The ASCII line name of a filled LINEDEVCAPS, without its terminator.
std::string LineNameOf(const CallerBuffer& caps) {
    // The size counts bytes and includes the terminator, so a name of 10 characters is reported as
    // 22. The narrowing below keeps one char per UTF-16 unit, which is enough for the ASCII names
    // used here.
    const std::u16string text = caps.Text(caps.Word(K_VYDEVCAPS_LINENAMEOFFSET), caps.Word(K_VYDEVCAPS_LINENAMESIZE));
    std::string name(text.begin(), text.end());
    if (!name.empty() && name.back() == '\0') name.pop_back();
    return name;
}

// ---- enumeration and device ids

TEST_F(TspManagerTest, EnumerationWithoutALineSetAnswersNoLinesAfterSixSeconds) {
    // Both start at 0xFFFF so that the zeros expected at the end can only come from the answer.
    DWORD lines = 0xFFFF, phones = 0xFFFF;
    std::atomic<bool> done{false};
    // The request blocks until the test clock has moved far enough, so it needs a thread of its
    // own; this thread is the one that moves the clock.
    std::future<LONG> answer = std::async(std::launch::async, [&] {
        LONG result = 0;
        base.ProviderEnumDevices(&result, 7, &lines, &phones, Provider(), &CVyCallbackRecorder::LineEvent, nullptr);
        done = true;
        return result;
    });
    // The wait starts with the manager's first pass over the pending enumeration.
    ::Sleep(100);
    // Stops 100 ms short of the six seconds. The real sleep that follows gives a wrongly early
    // answer time to show before done is read.
    clock.Advance(5900);
    ::Sleep(150);
    EXPECT_FALSE(done.load());
    // Small steps instead of one jump: the answer is due after two steps if the wait began before
    // the first advance, and further steps cover a wait that began later.
    EXPECT_TRUE(ManagerEventually([&] {
        clock.Advance(50);
        return done.load();
    }));
    // get() waits for the request thread to finish, so the plain variables it wrote can be read
    // here without a lock.
    EXPECT_EQ(answer.get(), 0);
    EXPECT_EQ(lines, 0u);
    EXPECT_EQ(phones, 0u);
}

TEST_F(TspManagerTest, LinesOfTheSetAreEnumeratedAndNumberedFromTheBase) {
    struct BaseCase {
        DWORD base;
    };
    for (const BaseCase c : {BaseCase{0}, BaseCase{10}}) {
        SCOPED_TRACE(c.base);
        // Each pass needs a manager that has not enumerated yet. The running one, from SetUp or
        // from the pass before, has to end before its replacement is started under the same thread
        // id.
        StopManager();
        manager = std::make_unique<CVyTSPManagerSNOM>(&distributor);
        manager->SetServerPortKey(HKEY_CURRENT_USER, TestPortKey());
        ASSERT_TRUE(manager->Start());
        EXPECT_EQ(Announce(kTwoLines), 2u);
        DWORD options = 0xFFFF;
        ASSERT_EQ(Init(c.base, 2, &options), 0);
        EXPECT_EQ(options, 0u);
        // Both ids are the manager's own: the server's numbers 1 and 2 are not taken.
        std::set<std::string> names;
        // With base 10 the ids are 10 and 11. The names go into a set, so this test checks that
        // both lines are reachable without fixing which has which id.
        for (DWORD id : {c.base, c.base + 1}) {
            CallerBuffer caps(396);
            LONG result = 0;
            base.LineGetDevCaps(&result, id, 0x20002, 0, caps.As<LINEDEVCAPS>());
            ASSERT_EQ(result, 0) << id;
            names.insert(LineNameOf(caps));
        }
        EXPECT_EQ(names, (std::set<std::string>{"P1: Office", "P1: Front_Desk"}));
        DWORD count = 0, phones = 0;
        EXPECT_EQ(Enumerate(count, phones), 0);
        EXPECT_EQ(count, 2u);
        // The recorder lives through both passes, so this also shows that no line of an earlier
        // pass was announced as new; init had numbered them all.
        EXPECT_TRUE(recorder.LineEvents(K_VYLINE_CREATE).empty());
    }
}

TEST_F(TspManagerTest, InitNumbersOnlyAsManyLinesAsTapiWasToldTheRestGetLineCreate) {
    ASSERT_EQ(Announce(kTwoLines), 2u);
    // Two lines were announced but TAPI asks for one from base 40, so one line gets id 40 and the
    // other is left without a final number.
    ASSERT_EQ(Init(40, 1), 0);
    ASSERT_TRUE(recorder.WaitFor([](const std::vector<CVyCallbackSeen>& seen) { return !seen.empty(); }));
    const std::vector<CVyCallbackSeen> creates = recorder.LineEvents(K_VYLINE_CREATE);
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0].param1, reinterpret_cast<DWORD_PTR>(Provider()));
    // The line without a number is reported under a temporary id above 0x80000000, which keeps it
    // apart from the small ids TAPI gives out.
    EXPECT_GT(creates[0].param2, 0x80000000u);
    // The numbered line counts; the one with a temporary id does not, until TAPI numbers it.
    DWORD count = 0, phones = 0;
    EXPECT_EQ(Enumerate(count, phones), 0);
    EXPECT_EQ(count, 1u);
    LONG result = 0;
    // Exchanges the temporary id for 41, after which the enumeration below counts both lines.
    base.ProviderCreateLineDevice(&result, creates[0].param2, 41);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Enumerate(count, phones), 0);
    EXPECT_EQ(count, 2u);
}

// ---- capabilities and device ids

TEST_F(TspManagerTest, DeviceCapabilitiesBySize) {
    const std::string longName(70, 'L');
    Ready({{"P1: Office", "201@127.0.0.1:5060", 1}, {longName.c_str(), "203@127.0.0.1:5060", 2}});
    struct CapsCase {
        const char* name;
        DWORD deviceId;
        std::uint32_t total;
        LONG result;
        std::uint32_t needed;  // 0: not written
        std::uint32_t used;
        bool withName;
    };
    // Identifiers order the set: "LLL..." comes before "P1: Office", so it has device id 0.
    const std::uint32_t longNeeded = 268 + 2 * 71;
    // A name is written whole or not at all. "P1: Office" needs 22 bytes and would end at 290, yet
    // a buffer of 300 gets only the fixed part, because the needed size is reported as 396. Such a
    // call still succeeds, and the caller learns from the needed size that it should ask again
    // with more room.
    const CapsCase cases[] = {
        {"below the fixed part", 1, 100, kTooSmall, 0, 0, false},
        {"the fixed part only", 1, 268, 0, 396, 268, false},
        {"room for a short name but not 396", 1, 300, 0, 396, 268, false},
        {"396 bytes", 1, 396, 0, 396, 396, true},
        {"a 70-character name in 396 bytes", 0, 396, 0, longNeeded, 268, false},
        {"a 70-character name in its full size", 0, longNeeded, 0, longNeeded, longNeeded, true},
        {"an unknown device", 9, 396, kResourceUnavail, 0, 0, false},
    };
    for (const CapsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer is 64 bytes longer than the size the manager is told, so a write past the
        // stated end lands in bytes that can be checked.
        CallerBuffer caps(c.total, c.total + 64);
        LONG result = 1;
        base.LineGetDevCaps(&result, c.deviceId, 0x20002, 0, caps.As<LINEDEVCAPS>());
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(caps.UnchangedFrom(c.total));
        if (c.needed == 0) {
            // On failure only the first word, the total size set by the caller, may differ from
            // the untouched pattern: needed and used sizes are not written either.
            EXPECT_TRUE(caps.UnchangedFrom(4));
            continue;
        }
        // Words 4 and 8 are the needed and the used size of the structure.
        EXPECT_EQ(caps.Word(4), c.needed);
        EXPECT_EQ(caps.Word(8), c.used);
        EXPECT_EQ(caps.Word(K_VYDEVCAPS_MAXRATE), 9600u);
        EXPECT_EQ(caps.Word(K_VYDEVCAPS_MEDIAMODES), 20u);
        EXPECT_EQ(caps.Word(K_VYDEVCAPS_DEVCAPFLAGS), 320u);
        EXPECT_EQ(caps.Word(K_VYDEVCAPS_LINEFEATURES), 8u);
        EXPECT_EQ(caps.Word(K_VYDEVCAPS_LINENAMEOFFSET), c.withName ? 268u : 0u);
        if (c.withName) {
            const std::string expected = c.deviceId == 0 ? longName : "P1: Office";
            EXPECT_EQ(LineNameOf(caps), expected);
        } else {
            // Without a name the bytes after the fixed part stay as they were, even where there
            // was room for part of it.
            EXPECT_TRUE(caps.UnchangedFrom(268));
        }
    }
}

TEST_F(TspManagerTest, DeviceIdOfLineAndCallBySize) {
    // From base 5 the two lines get ids 5 and 6. The line opened below is 6, the value expected in
    // the table, which a server number or a list index could not produce.
    Ready(kTwoLines, 5);
    HDRVLINE hdLine = nullptr;
    ASSERT_EQ(Open(6, hdLine), 0);
    HDRVCALL hdCall = nullptr;
    // An accepted asynchronous request returns its own request id, here 31; its completion comes
    // later through the callback.
    ASSERT_EQ(MakeCall(hdLine, 31, L"0301", hdCall), 31);
    struct IdCase {
        const char* name;
        DWORD select;
        const wchar_t* deviceClass;
        std::uint32_t total;
        LONG result;
        std::uint32_t used;     // 0: nothing written
        std::uint32_t value;    // at offset 24 when used is 28
    };
    // The fixed part of VARSTRING is 24 bytes and the device id adds 4, so 28 is needed. With
    // exactly 24 the call succeeds, reports 28 as needed and leaves the value out. The class name
    // is compared with regard to letter case.
    const IdCase cases[] = {
        {"below the fixed part", 1, L"tapi/line", 20, kTooSmall, 0, 0},
        {"the fixed part: no room for the value", 1, L"tapi/line", 24, 0, 24, 0},
        {"the line's device id", 1, L"tapi/line", 28, 0, 28, 6},
        {"the device id of the call's line", 4, L"tapi/line", 28, 0, 28, 6},
        {"an address select gives the spare answer", 2, L"tapi/line", 28, 0, 28, 0},
        {"another class", 1, L"tapi/phone", 28, kFailed, 0, 0},
        {"the class in other letter case", 1, L"TAPI/LINE", 28, kFailed, 0, 0},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.name);
        CallerBuffer id(c.total, c.total + 16);
        LONG result = 1;
        // Line and call handle are both passed in every case, so the select value alone decides
        // which one is used.
        base.LineGetID(&result, hdLine, 0, hdCall, c.select, id.As<VARSTRING>(), c.deviceClass, nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(id.UnchangedFrom(c.total));
        if (c.used == 0) {
            EXPECT_TRUE(id.UnchangedFrom(4));
            continue;
        }
        EXPECT_EQ(id.Word(4), 28u);
        EXPECT_EQ(id.Word(8), c.used);
        if (c.used == 28) {
            EXPECT_EQ(id.Word(K_VYVARSTRING_STRINGFORMAT), K_VYSTRINGFORMAT_BINARY);
            EXPECT_EQ(id.Word(K_VYVARSTRING_STRINGSIZE), 4u);
            EXPECT_EQ(id.Word(K_VYVARSTRING_STRINGOFFSET), 24u);
            EXPECT_EQ(id.Word(24), c.value);
        }
    }
}

// ---- lines open and close

TEST_F(TspManagerTest, LineOpenStartsALineNamedByItsHandleUpToEight) {
    Ready(kTwoLines);
    std::vector<HDRVLINE> open;
    std::set<std::uint32_t> handles;
    // Alternates between the two devices, so each is opened four times. One device may be open
    // more than once, and every open gets a handle of its own.
    for (int i = 0; i < 8; ++i) {
        HDRVLINE hdLine = nullptr;
        ASSERT_EQ(Open(static_cast<DWORD>(i % 2), hdLine), 0) << i;
        ASSERT_NE(VyLineHandleOf(hdLine), 0u);
        EXPECT_TRUE(handles.insert(VyLineHandleOf(hdLine)).second);
        DWORD deviceId = 0xFFFF;
        EXPECT_EQ(manager->GetLineDeviceId(hdLine, deviceId), K_VYRES_OK);
        EXPECT_EQ(deviceId, static_cast<DWORD>(i % 2));
        open.push_back(hdLine);
    }
    DWORD numAddresses = 0;
    LONG result = 1;
    base.LineGetNumAddressIDs(&result, open[0], &numAddresses);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(numAddresses, 1u);

    HDRVLINE ninth = nullptr;
    // The ninth open goes to the manager as a record because the base returns only the general
    // failure; the reason is in the record's status. Adopt takes over the reference from new, and
    // AskManager adds one for the message.
    CVyTSPFuncDataRef record = CVyTSPFuncDataRef::Adopt(new CVyTSPFuncData());
    record->SetFunctionId(K_VYTSPFN_LINEOPEN);
    record->dwDeviceID = 0;
    record->lphdLine = &ninth;
    record->lpfnEventProc = &CVyCallbackRecorder::LineEvent;
    EXPECT_EQ(AskManager(record), kFailed);
    EXPECT_EQ(record->GetStatus(), K_VYRES_DUPLICATE);
    EXPECT_EQ(ninth, nullptr);
    // The refused open leaves the eight lines as they were and writes no handle to the caller.
    EXPECT_EQ(manager->GetOpenLineCount(), 8u);
    // A handle that is no open line's is never one.
    DWORD deviceId = 0;
    EXPECT_EQ(manager->GetLineDeviceId(VyHdLineOf(VyNextCallHandle()), deviceId), K_VYRES_NOTINLIST);
}

TEST_F(TspManagerTest, LineOpenForAnUnknownDeviceCostsNoLine) {
    Ready(kTwoLines);
    // Eight failures, as many as there are places for open lines. If a failed open kept its place,
    // the eight valid opens at the end would no longer all succeed.
    for (int i = 0; i < 8; ++i) {
        HDRVLINE hdLine = nullptr;
        CVyTSPFuncDataRef record = CVyTSPFuncDataRef::Adopt(new CVyTSPFuncData());
        record->SetFunctionId(K_VYTSPFN_LINEOPEN);
        record->dwDeviceID = 77;
        record->lphdLine = &hdLine;
        ASSERT_EQ(AskManager(record), kFailed) << i;
        EXPECT_EQ(record->GetStatus(), K_VYRES_NOTFOUND);
        EXPECT_EQ(hdLine, nullptr);
    }
    EXPECT_EQ(manager->GetOpenLineCount(), 0u);
    for (int i = 0; i < 8; ++i) {
        HDRVLINE hdLine = nullptr;
        EXPECT_EQ(Open(0, hdLine), 0) << i;
    }
}

TEST_F(TspManagerTest, LineCloseAnswersOnceTheLineHasEnded) {
    Ready(kTwoLines);
    HDRVLINE hdLine = nullptr;
    ASSERT_EQ(Open(0, hdLine), 0);
    LONG result = 1;
    base.LineClose(&result, hdLine);
    EXPECT_EQ(result, 0);
    DWORD deviceId = 0;
    // Checked at once and without polling: when LineClose returns, the line is already out of the
    // manager's list.
    EXPECT_EQ(manager->GetLineDeviceId(hdLine, deviceId), K_VYRES_NOTINLIST);
    // A second close of the same handle finds nothing to wait for.
    base.LineClose(&result, hdLine);
    EXPECT_EQ(result, 0);
    DWORD numAddresses = 0;
    base.LineGetNumAddressIDs(&result, hdLine, &numAddresses);
    EXPECT_EQ(result, kFailed);
}

// ---- the line set at run time

TEST_F(TspManagerTest, ALineBeforeTheFirstEnumerationIsNotTaken) {
    // Sent before any enumeration, the set is dropped and not kept for later, so the first
    // enumeration finds no lines.
    ASSERT_EQ(server.SendLineSet(K_VYTHREAD_TSP_MANAGER_ID, LineSet(kTwoLines)), K_VYRES_OK);
    DWORD count = 0xFFFF, phones = 0xFFFF;
    ASSERT_EQ(Enumerate(count, phones), 0);
    EXPECT_EQ(count, 0u);
}

TEST_F(TspManagerTest, NewAndDroppedLinesAfterInitRaiseCreateAndRemove) {
    Ready(kTwoLines);
    HDRVLINE frontDesk = nullptr;
    ASSERT_EQ(Open(0, frontDesk), 0);  // "P1: Front_Desk" comes first by identifier
    // The next report holds a new line, and no longer the front desk.
    ASSERT_EQ(server.SendLineSet(K_VYTHREAD_TSP_MANAGER_ID,
                                 LineSet({{"P1: Office", "201@127.0.0.1:5060", 7}, {"P2: Lab", "301@127.0.0.1:5060", 8}})),
              K_VYRES_OK);
    // Waits for two callbacks, the remove and the create, without relying on which comes first.
    ASSERT_TRUE(recorder.WaitFor([](const std::vector<CVyCallbackSeen>& seen) { return seen.size() >= 2; }));
    const std::vector<CVyCallbackSeen> removes = recorder.LineEvents(K_VYLINE_REMOVE);
    ASSERT_EQ(removes.size(), 1u);
    // A remove names the device id TAPI knows, 0 for the front desk. The new line has no such id
    // yet and is announced with a temporary one.
    EXPECT_EQ(removes[0].param1, 0u);
    const std::vector<CVyCallbackSeen> creates = recorder.LineEvents(K_VYLINE_CREATE);
    ASSERT_EQ(creates.size(), 1u);
    const DWORD_PTR temporaryId = creates[0].param2;
    EXPECT_GT(temporaryId, 0x80000000u);
    // The open line of the dropped device stops.
    EXPECT_TRUE(ManagerEventually([&] {
        DWORD deviceId = 0;
        return manager->GetLineDeviceId(frontDesk, deviceId) == K_VYRES_NOTINLIST;
    }));
    // TAPI numbers the new line later, from a thread of its own.
    LONG result = 1;
    base.ProviderCreateLineDevice(&result, temporaryId, 2);
    EXPECT_EQ(result, 0);
    CallerBuffer caps(396);
    base.LineGetDevCaps(&result, 2, 0x20002, 0, caps.As<LINEDEVCAPS>());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(LineNameOf(caps), "P2: Lab");
    // A temporary id is good for one numbering. It was used up by device id 2, so a second attempt
    // fails.
    base.ProviderCreateLineDevice(&result, temporaryId, 3);
    EXPECT_EQ(result, kFailed);
    // The same set again changes nothing.
    ASSERT_EQ(server.SendLineSet(K_VYTHREAD_TSP_MANAGER_ID,
                                 LineSet({{"P1: Office", "201@127.0.0.1:5060", 9}, {"P2: Lab", "301@127.0.0.1:5060", 10}})),
              K_VYRES_OK);
    // The repeated set carries other server numbers, 9 and 10 instead of 7 and 8. Lines are
    // matched by identifier, so the count stays at two and no further create is raised.
    DWORD count = 0, phones = 0;
    EXPECT_EQ(Enumerate(count, phones), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(recorder.LineEvents(K_VYLINE_CREATE).size(), 1u);
}

// ---- routing

class TspManagerLineTest : public TspManagerFixture {
protected:
    // Opens every line with 0x5100 plus its device id as TAPI's handle, so the htLine of a
    // callback tells which line raised it.
    void SetUp() override {
        TspManagerFixture::SetUp();
        Ready({{"P1: Office", "201@127.0.0.1:5060", 1},
               {"P1: Front_Desk", "202@127.0.0.1:5060", 2},
               {"P2: Lab", "301@127.0.0.1:5060", 3}});
        // By identifier: 0 "P1: Front_Desk", 1 "P1: Office", 2 "P2: Lab".
        for (DWORD id = 0; id < 3; ++id) {
            ASSERT_EQ(Open(id, lines[id], 0x5100 + id), 0);
        }
    }
    static HTAPILINE HtLine(DWORD id) { return reinterpret_cast<HTAPILINE>(static_cast<std::uintptr_t>(0x5100 + id)); }

    HDRVLINE lines[3] = {};
};

TEST_F(TspManagerLineTest, CallRecordsReachTheirCallByHandleByForeignHandleOrTheLineByName) {
    // By hcall: a state of a call the provider made.
    HDRVCALL made = nullptr;
    ASSERT_EQ(MakeCall(lines[1], 41, L"0301", made), 41);
    ASSERT_EQ(CompletionOf(41), 0);
    ASSERT_EQ(server.SendState(K_VYTHREAD_TSP_MANAGER_ID, VyCallHandleOf(made), K_VYLINECALLSTATE_CONNECTED),
              K_VYRES_OK);
    EXPECT_TRUE(WaitCallState(HtCall(41), K_VYLINECALLSTATE_CONNECTED));

    // By line name: a new call from the phone reaches its line, which announces it.
    ASSERT_EQ(server.SendIncomingCall(K_VYTHREAD_TSP_MANAGER_ID, 777, "0301999", "P2: Lab"), K_VYRES_OK);
    // The incoming call has no handle of the provider's yet, so the line name decides where it
    // goes: "P2: Lab" is device 2, whose handle is 0x5102.
    ASSERT_TRUE(recorder.WaitFor([](const std::vector<CVyCallbackSeen>& seen) {
        for (const CVyCallbackSeen& s : seen) {
            if (s.message == K_VYLINE_NEWCALL) return true;
        }
        return false;
    }));
    const CVyCallbackSeen newCall = recorder.LineEvents(K_VYLINE_NEWCALL).at(0);
    EXPECT_EQ(newCall.htLine, HtLine(2));

    // By foreign handle: the server names the new call by its own handle only.
    CVyTAPICall state;
    state.foreignHandle = 777;
    state.lineName = "P2: Lab";
    state.SetState(K_VYLINECALLSTATE_CONNECTED);
    ASSERT_EQ(server.SendState(K_VYTHREAD_TSP_MANAGER_ID, state), K_VYRES_OK);
    EXPECT_TRUE(WaitCallState(newCall.newHtCall, K_VYLINECALLSTATE_CONNECTED));
    // Only one call came of the incoming record (the line did not take the report for a new one).
    EXPECT_EQ(recorder.LineEvents(K_VYLINE_NEWCALL).size(), 1u);
}

TEST_F(TspManagerLineTest, ARequestNobodyServesGoesBackRefused) {
    // Fails every way of finding a target: the call handle is fresh, no call has foreign handle
    // 4242 and no line has this name.
    CVyTAPICall record;
    record.hCall = VyNextCallHandle();
    record.foreignHandle = 4242;
    record.lineName = "P9: Nowhere";
    record.function = 5;
    ASSERT_EQ(server.SendCallRequest(K_VYTHREAD_TSP_MANAGER_ID, record), K_VYRES_OK);
    ASSERT_TRUE(server.WaitConfirmations(1));
    const CVyServerConfirmation back = server.Confirmations().at(0);
    EXPECT_EQ(back.code, K_VYMSG_CODE_REFUSED);
    EXPECT_EQ(back.sender, K_VYTHREAD_TSP_MANAGER_ID);
    EXPECT_EQ(back.record.foreignHandle, 4242u);
}

TEST_F(TspManagerLineTest, APhoneNumberListReachesEveryLineOfItsPhone) {
    CVyCTIPhoneNumberHandler numbers;
    numbers.SetIdentifier("P1");
    ASSERT_EQ(server.SendPhoneNumbers(K_VYTHREAD_TSP_MANAGER_ID, numbers), K_VYRES_OK);
    // Collects the lines that reported an address state. As a set it counts a line once, however
    // many reports it sends.
    const auto told = [](const std::vector<CVyCallbackSeen>& seen) {
        std::set<HTAPILINE> lines;
        for (const CVyCallbackSeen& s : seen) {
            if (s.kind == K_VYCALLBACK_LINEEVENT && s.message == K_VYLINE_ADDRESSSTATE) lines.insert(s.htLine);
        }
        return lines;
    };
    ASSERT_TRUE(recorder.WaitFor([&](const std::vector<CVyCallbackSeen>& seen) { return told(seen).size() >= 2; }));
    ::Sleep(100);
    // The list is for "P1", so devices 0 and 1 are told and "P2: Lab" is not. The pause before
    // gives a wrong third report time to arrive.
    EXPECT_EQ(told(recorder.Seen()), (std::set<HTAPILINE>{HtLine(0), HtLine(1)}));
}

TEST_F(TspManagerLineTest, CompleteTransferTakesHeldAndActiveInEitherOrder) {
    HDRVCALL first = nullptr;
    HDRVCALL second = nullptr;
    ASSERT_EQ(MakeCall(lines[1], 51, L"0301", first), 51);
    ASSERT_EQ(MakeCall(lines[1], 52, L"0302", second), 52);
    ASSERT_EQ(CompletionOf(51), 0);
    ASSERT_EQ(CompletionOf(52), 0);
    // Sends the state as the server would and waits until TAPI has been told, so the transfer
    // request meets a line that already knows it.
    const auto setState = [&](HDRVCALL hdCall, DRV_REQUESTID id, DWORD state) {
        ASSERT_EQ(server.SendState(K_VYTHREAD_TSP_MANAGER_ID, VyCallHandleOf(hdCall), state), K_VYRES_OK);
        ASSERT_TRUE(WaitCallState(HtCall(id), state));
    };
    struct TransferCase {
        const char* name;
        DWORD firstState;
        DWORD secondState;
        bool firstAsHdCall;   // hdCall = first, hdConsultCall = second (else the other way)
        bool missingConsult;  // hdConsultCall names no call
        LONG result;          // 0: accepted (the request id comes back)
        HDRVCALL* active;     // the call that carries it out
    };
    // In both accepted cases the first call is held and the second connected; only the argument
    // order changes, and the second call carries out the transfer each time. Two connected calls
    // are refused for their state, an unknown consultation call for its handle.
    const TransferCase cases[] = {
        {"held call first", K_VYLINECALLSTATE_ONHOLD, K_VYLINECALLSTATE_CONNECTED, true, false, 0, &second},
        {"active call first", K_VYLINECALLSTATE_ONHOLD, K_VYLINECALLSTATE_CONNECTED, false, false, 0, &second},
        {"both connected", K_VYLINECALLSTATE_CONNECTED, K_VYLINECALLSTATE_CONNECTED, true, false, kInvalCallState,
         nullptr},
        {"a missing call", K_VYLINECALLSTATE_ONHOLD, K_VYLINECALLSTATE_CONNECTED, true, true, kInvalCallHandle,
         nullptr},
    };
    DRV_REQUESTID requestId = 60;
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(c.name);
        setState(first, 51, c.firstState);
        setState(second, 52, c.secondState);
        // The earlier calls have sent commands already. With n commands so far, the one caused by
        // this transfer is at index n.
        const std::size_t commandsBefore = server.Commands().size();
        HDRVCALL hdCall = c.firstAsHdCall ? first : second;
        HDRVCALL hdConsult = c.missingConsult ? VyHdCallOf(VyNextCallHandle()) : (c.firstAsHdCall ? second : first);
        const DRV_REQUESTID id = ++requestId;
        LONG result = 1;
        base.LineCompleteTransfer(&result, id, hdCall, hdConsult, nullptr, nullptr, 1 /* LINETRANSFERMODE_TRANSFER */);
        // A refusal comes back directly as the result, so there is no completion or command to
        // wait for.
        if (c.result != 0) {
            EXPECT_EQ(result, c.result);
            continue;
        }
        EXPECT_EQ(result, static_cast<LONG>(id));
        EXPECT_EQ(CompletionOf(id), 0);
        ASSERT_TRUE(server.WaitCommands(commandsBefore + 1));
        const CVyServerCommand command = server.Commands().at(commandsBefore);
        EXPECT_EQ(command.record.function, 6u);
        EXPECT_EQ(command.record.hCall, VyCallHandleOf(*c.active));
    }
}

TEST_F(TspManagerLineTest, SwapHoldGoesToTheHeldCall) {
    // Both calls are on the same line, and the names give the state each is put into below.
    HDRVCALL active = nullptr;
    HDRVCALL held = nullptr;
    ASSERT_EQ(MakeCall(lines[1], 71, L"0301", active), 71);
    ASSERT_EQ(MakeCall(lines[1], 72, L"0302", held), 72);
    ASSERT_EQ(CompletionOf(71), 0);
    ASSERT_EQ(CompletionOf(72), 0);
    ASSERT_EQ(server.SendState(K_VYTHREAD_TSP_MANAGER_ID, VyCallHandleOf(active), K_VYLINECALLSTATE_CONNECTED),
              K_VYRES_OK);
    ASSERT_EQ(server.SendState(K_VYTHREAD_TSP_MANAGER_ID, VyCallHandleOf(held), K_VYLINECALLSTATE_ONHOLD), K_VYRES_OK);
    ASSERT_TRUE(WaitCallState(HtCall(72), K_VYLINECALLSTATE_ONHOLD));
    const std::size_t commandsBefore = server.Commands().size();
    LONG result = 1;
    base.LineSwapHold(&result, 73, active, held);
    EXPECT_EQ(result, 73);
    EXPECT_EQ(CompletionOf(73), 0);
    ASSERT_TRUE(server.WaitCommands(commandsBefore + 1));
    // The active call is passed first, but the command to the server carries the handle of the
    // held one.
    EXPECT_EQ(server.Commands().at(commandsBefore).record.hCall, VyCallHandleOf(held));
}

}  // namespace
