// The TAPI line client against a scripted tapi32 (every call recorded, request ids handed
// out) with a recording thread as the owner and subscriber: the start by line name, call
// states with the 200 ms rule, make call after holding the connected call, refused numbers,
// commands by function code, subscriptions and the stop with open calls. Timers run on the
// test clock; waits are on conditions.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/lock_table.h"
#include "foundation/small_records.h"
#include "tests/net/recording_thread_win32.h"
#include "tests/tools/tapi_line_owner_win32.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/trace.h"
#include "tsp/call_constants.h"
#include "tsp/tapi_buffer.h"
#include "tsp/tapi_line_client_win32.h"
#include "tsp/tapi_line_data.h"
#include "tsp/tsp_record_types.h"

namespace {

// The distributor routes messages by thread id, so the line, its owner and the log thread of the
// trace tests (2702) each need a number of their own.
constexpr std::uint16_t kLineId = 2700;
constexpr std::uint16_t kOwnerId = 2701;

// Stands in for tapi32: each recorded function leaves one line of text, and asynchronous ones
// return a request id without completing. The test decides when the reply comes. The line's thread
// writes the record while the test's thread reads it, hence the mutex.
class FakeTapi : public IVyTapiLineApi {
public:
    // The position is the device id. The line under test sits at 1, so a client that simply took
    // the first device would be caught.
    std::vector<std::string> names{"P2: Other", "P1: Office"};
    std::uint32_t addressFeatures = 0x0C2200A4 | 0x800;  // ... and REMOVEFROMCONF
    // Counts how many of the next GetAddressCaps calls fail. Set it before the line starts,
    // because from then on the line's thread counts it down without the mutex.
    int addressFailures = 0;

    // Returns a copy made under the lock, so that callers can walk through it while the line's
    // thread goes on recording.
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Waits until the call appears, for things that are expected to happen. The whole text must
    // match, so "Drop 601" is not satisfied by a longer handle that begins the same way.
    bool Saw(const std::string& call) {
        return Eventually([&] {
            for (const std::string& c : Calls()) {
                if (c == call) return true;
            }
            return false;
        });
    }
    // Looks once and does not wait. It suits checks that something has not happened, which mean
    // something only after the line has had the time or the cause to do it.
    bool Has(const std::string& call) {
        for (const std::string& c : Calls()) {
            if (c == call) return true;
        }
        return false;
    }
    // The request id the last asynchronous function was given.
    LONG LastRequest() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nextRequest;
    }

    // Ids past the end of the list are refused, which keeps a scan away from names[deviceId] in
    // GetDevCaps. This function leaves no entry in the record.
    LONG NegotiateAPIVersion(HLINEAPP, DWORD deviceId, DWORD, DWORD, DWORD* version) override {
        if (deviceId >= names.size()) return static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED);
        *version = 0x20002;
        return 0;
    }
    // Plays TAPI's protocol for structures of variable size: the caller states its buffer size in
    // word 0, and gets the needed size at 4 and the used size at 8. The device id must be a
    // position in the list of names.
    LONG GetDevCaps(HLINEAPP, DWORD deviceId, DWORD, LINEDEVCAPS* caps) override {
        Record("GetDevCaps " + std::to_string(deviceId));
        auto* bytes = reinterpret_cast<unsigned char*>(caps);
        const std::string& name = names[deviceId];
        // For "P1: Office" this is 268 + 10 + 1 + 2000 = 2279 bytes. The 2000 spare bytes are
        // there to make the first buffer too small.
        const std::uint32_t needed = 268 + static_cast<std::uint32_t>(name.size()) + 1 + 2000;  // asks to grow once
        const std::uint32_t total = VyTapiReadWord(bytes, 0);
        VyTapiWriteWord(bytes, 4, needed);
        VyTapiWriteWord(bytes, 236, 0x8);  // LINEFEATURE_MAKECALL
        // A buffer that is too small is not an error: the call returns 0 without the name, and the
        // caller has to notice that the needed size exceeds the total and ask again.
        if (total < needed) {
            VyTapiWriteWord(bytes, 8, 268);
            return 0;
        }
        VyTapiWriteWord(bytes, 8, needed);
        // The size includes the terminating zero, 11 for "P1: Office", and the offset 268 puts the
        // text right behind the fixed part.
        VyTapiWriteWord(bytes, 32, static_cast<std::uint32_t>(name.size() + 1));
        VyTapiWriteWord(bytes, 36, 268);
        VyTapiWriteWord(bytes, 40, 1);  // STRINGFORMAT_ASCII
        std::memcpy(bytes + 268, name.c_str(), name.size() + 1);
        return 0;
    }
    LONG GetAddressCaps(HLINEAPP, DWORD, DWORD, DWORD, LINEADDRESSCAPS* caps) override {
        // Recorded before the failure is decided, so refused attempts count as well: three
        // failures and one success leave four entries.
        Record("GetAddressCaps");
        if (addressFailures > 0) {
            --addressFailures;
            return static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED);
        }
        auto* bytes = reinterpret_cast<unsigned char*>(caps);
        // No text follows the fixed part, so needed and used size are both 228 and the caller has
        // no reason to ask again.
        VyTapiWriteWord(bytes, 4, 228);
        VyTapiWriteWord(bytes, 8, 228);
        VyTapiWriteWord(bytes, 108, addressFeatures);
        return 0;
    }
    LONG Open(HLINEAPP, DWORD deviceId, std::uint32_t* line, DWORD, DWORD privileges, DWORD) override {
        // Both numbers are written in decimal. "Open 1 6" is device 1 with privileges 6, the sum
        // of monitor (2) and owner (4).
        Record("Open " + std::to_string(deviceId) + " " + std::to_string(privileges));
        *line = 0x77;
        return 0;
    }
    LONG Close(std::uint32_t) override { return Record("Close"), 0; }
    LONG MakeCall(std::uint32_t, std::uint32_t* call, const std::string& number, const LINECALLPARAMS* params) override {
        const auto* bytes = reinterpret_cast<const unsigned char*>(params);
        // The displayable address is found through its size at 56 and its offset at 60, counted
        // from the start of the parameters. It is taken by length, so no terminating zero is
        // needed.
        const std::string shown(reinterpret_cast<const char*>(bytes) + VyTapiReadWord(bytes, 60),
                                VyTapiReadWord(bytes, 56));
        *call = 0x900;
        // The entry holds the dialled number, the displayed number and the total size of the
        // parameters, as in "MakeCall 302 302 1200".
        return Async("MakeCall " + number + " " + shown + " " + std::to_string(VyTapiReadWord(bytes, 0)));
    }
    LONG Drop(std::uint32_t call) override { return Async("Drop " + Hex(call)); }
    LONG Hold(std::uint32_t call) override { return Async("Hold " + Hex(call)); }
    LONG Unhold(std::uint32_t call) override { return Async("Unhold " + Hex(call)); }
    LONG SwapHold(std::uint32_t a, std::uint32_t h) override { return Async("SwapHold " + Hex(a) + " " + Hex(h)); }
    LONG Answer(std::uint32_t call) override { return Async("Answer " + Hex(call)); }
    LONG CompleteTransfer(std::uint32_t c, std::uint32_t k, std::uint32_t* conf, DWORD mode) override {
        *conf = 0;
        return Async("CompleteTransfer " + Hex(c) + " " + Hex(k) + " " + std::to_string(mode));
    }
    LONG Redirect(std::uint32_t call, const std::string& to) override { return Async("Redirect " + Hex(call) + " " + to); }
    LONG BlindTransfer(std::uint32_t call, const std::string& to) override {
        return Async("BlindTransfer " + Hex(call) + " " + to);
    }
    LONG RemoveFromConference(std::uint32_t call) override { return Async("RemoveFromConference " + Hex(call)); }
    LONG Deallocate(std::uint32_t call) override { return Record("Deallocate " + Hex(call)), 0; }

private:
    // Upper case and no prefix, so handle 0xA01 appears as "A01" and has to be written that way in
    // the expected texts.
    static std::string Hex(std::uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof(text), "%X", value);
        return text;
    }
    void Record(const std::string& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }
    // Stores the text and draws the id under one lock. It must not go through Record(), which
    // would lock the same non-recursive mutex a second time.
    LONG Async(const std::string& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
        return ++m_nextRequest;
    }
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
    LONG m_nextRequest = 100;
};

class TapiLineClientTest : public CTapiLineOwnerTest {
protected:
    TapiLineClientTest() : CTapiLineOwnerTest(kLineId, kOwnerId, 0xA8 | 0x4) {}
    // Takes the place of the base's two-argument form, so that a test cannot start a line without
    // the scripted interface.
    bool StartLine(const std::string& name) { return CTapiLineOwnerTest::StartLine(name, &tapi); }

    FakeTapi tapi;
};

TEST_F(TapiLineClientTest, TheLineIsFoundByItsExactNameAndOpenedAsOwnerAndMonitor) {
    tapi.addressFailures = 3;  // read again every 50 ms
    ASSERT_TRUE(StartLine("P1: Office"));
    EXPECT_EQ(StartConfirmation(), K_VYMSG_CODE_ACCEPTED);
    EXPECT_EQ(line->GetDeviceId(), 1u);
    EXPECT_TRUE(tapi.Has("Open 1 6"));
    // The capabilities were read again with the size TAPI asked for.
    int devCapsReads = 0, addressReads = 0;
    // Only reads of device 1 are counted. The other device is looked at during the search too, and
    // its reads would blur the number.
    for (const std::string& c : tapi.Calls()) {
        devCapsReads += c == "GetDevCaps 1" ? 1 : 0;
        addressReads += c == "GetAddressCaps" ? 1 : 0;
    }
    // The first read comes back too small, and the second, with the needed size, brings the name.
    EXPECT_EQ(devCapsReads, 2);
    EXPECT_EQ(addressReads, 4);
}

TEST_F(TapiLineClientTest, ANameOfNoDeviceFailsTheStartWithARefusal) {
    // Differs from the existing "P1: Office" in one letter's case, so a comparison that ignored
    // case would start the line and fail the test.
    EXPECT_FALSE(StartLine("P1: office"));  // letter case counts
    EXPECT_EQ(StartConfirmation(), K_VYMSG_CODE_REFUSED);
    EXPECT_FALSE(tapi.Has("Open 1 6"));
}

TEST_F(TapiLineClientTest, AMakeCallHoldsTheConnectedCallFirstAndConfirmsWithTheReply) {
    ASSERT_TRUE(StartLine("P1: Office"));
    // A connected call has to exist first, since it is what makes the new call wait for a hold.
    CallState(0x501, K_VYLINECALLSTATE_CONNECTED, "301");
    MakeCallText("302");
    ASSERT_TRUE(tapi.Saw("Hold 501"));
    // The id is kept now, because LastRequest() moves on with the next asynchronous call and the
    // reply has to name the hold.
    const LONG hold = tapi.LastRequest();
    ::Sleep(200);  // several passes: nothing is dialled before the hold's reply
    EXPECT_FALSE(tapi.Has("MakeCall 302 302 1200"));
    Reply(hold);
    // Sent only after the hold was answered. From here on the newest request is the MakeCall, so
    // LastRequest() gives its id.
    ASSERT_TRUE(tapi.Saw("MakeCall 302 302 1200"));
    Reply(tapi.LastRequest());
    EXPECT_EQ(KeptConfirmation(K_VYDT_INFODATA), K_VYMSG_CODE_ACCEPTED);
    EXPECT_TRUE(Eventually([&] { return line->GetOperation() == K_VYLINEOP_IDLE; }));
}

TEST_F(TapiLineClientTest, RefusedNumbersEndTheMakeCallWithARefusal) {
    ASSERT_TRUE(StartLine("P1: Office"));
    // 61 digits are too many. The refusal comes from the client itself, as the last loop of the
    // test shows that no MakeCall reached TAPI.
    MakeCallText(std::string(61, '5'));
    EXPECT_EQ(KeptConfirmation(K_VYDT_INFODATA), K_VYMSG_CODE_REFUSED);
    EXPECT_TRUE(Eventually([&] { return line->GetOperation() == K_VYLINEOP_IDLE; }));
    // An empty number does nothing at all.
    MakeCallText("");
    // Gives 303 to a call that is already up, which is the reason the next request is turned down.
    CallState(0x502, K_VYLINECALLSTATE_CONNECTED, "303");
    // A number that a call has already places no call.
    MakeCallText("303");
    EXPECT_TRUE(Eventually([&] {
        int refusals = 0;
        for (CVyMessage* m : owner.Kept()) {
            refusals += m->GetKind() == K_VYMSG_KIND_CONFIRMATION && m->GetDataType() == K_VYDT_INFODATA &&
                                m->GetCode() == K_VYMSG_CODE_REFUSED
                            ? 1
                            : 0;
        }
        // One refusal belongs to the 61 digits and one to the number already in use. The empty
        // number is not expected to add any.
        return refusals == 2;
    }));
    // rfind() with position 0 can match at the very start only, so this asks whether an entry
    // begins with "MakeCall".
    for (const std::string& c : tapi.Calls()) EXPECT_EQ(c.rfind("MakeCall", 0), std::string::npos) << c;
}

TEST_F(TapiLineClientTest, CommandsByFunctionCode) {
    ASSERT_TRUE(StartLine("P1: Office"));
    CallState(0x601, K_VYLINECALLSTATE_CONNECTED, "401");
    Command(0x601, 7, "500");  // redirect at once
    ASSERT_TRUE(tapi.Saw("Redirect 601 500"));
    // Once the redirect's reply has come the call takes the next transfer.
    Reply(tapi.LastRequest());
    Command(0x601, 8, "501");  // blind transfer at once
    ASSERT_TRUE(tapi.Saw("BlindTransfer 601 501"));
    Command(0x601, 5);  // drop at once
    ASSERT_TRUE(tapi.Saw("Drop 601"));
    // The hold sent next follows this command through the same thread. Once "Hold 601" is seen,
    // the unknown call's command has been dealt with, so the last check needs no pause.
    Command(0x999, 5);  // an unknown call: dropped
    // The call is still known after its drop, because no IDLE state was reported for it.
    Command(0x601, 1);  // hold: an operation
    ASSERT_TRUE(tapi.Saw("Hold 601"));
    EXPECT_FALSE(tapi.Has("Drop 999"));
}

TEST_F(TapiLineClientTest, AnOperationWithoutItsReplyReturnsToIdleAfterThreeSeconds) {
    ASSERT_TRUE(StartLine("P1: Office"));
    CallState(0x701, K_VYLINECALLSTATE_CONNECTED, "401");
    Command(0x701, 1);
    ASSERT_TRUE(tapi.Saw("Hold 701"));
    // The clock may be moved only when the hold has reached step 1 and is waiting for its reply.
    // Moved earlier, the advance would not count towards the wait.
    ASSERT_TRUE(Eventually([&] { return line->GetOperation() == K_VYLINEOP_HOLD && line->GetStep() == 1; }));
    // Stops 100 ms short of the limit. The real pause afterwards lets the thread make several
    // passes, in which it must not give up yet.
    clock.Advance(CVyTAPILine::K_REPLY_WAIT_MS - 100);
    ::Sleep(150);
    EXPECT_EQ(line->GetOperation(), static_cast<std::uint32_t>(K_VYLINEOP_HOLD));
    // Another 200 ms bring the total to 100 ms past the limit. No reply was sent, so time alone
    // ends the operation.
    clock.Advance(200);
    EXPECT_TRUE(Eventually([&] { return line->GetOperation() == K_VYLINEOP_IDLE; }));
}

TEST_F(TapiLineClientTest, CallStatesWithin200MsAreAppliedLaterInOrderAndIdleEndsTheCall) {
    ASSERT_TRUE(StartLine("P1: Office"));
    Subscribe(K_VYDT_TAPI_CALL, 5);
    // The subscription must be in place before the first state arrives, or its notice would be
    // missing from the list.
    ASSERT_TRUE(Eventually([&] { return line->GetSubscriptionCount() == 1; }));
    // The test clock stands still, so all three changes fall into the same moment: the first is
    // applied at once and the other two have to wait.
    CallState(0x801, K_VYLINECALLSTATE_OFFERING, "402");
    CallState(0x801, K_VYLINECALLSTATE_CONNECTED, "402");
    CallState(0x801, K_VYLINECALLSTATE_IDLE, "402");
    // Collects the states from the owner's notices in the order of arrival. It is built anew on
    // each call, because messages keep coming in during the waits.
    const auto states = [&] {
        std::vector<std::uint32_t> seen;
        for (CVyMessage* m : owner.Kept()) {
            if (m->GetKind() == K_VYMSG_KIND_INFO && m->GetDataType() == K_VYDT_TAPI_CALL && m->GetData() != nullptr) {
                seen.push_back(VyRecordAs<CVyTAPICall>(m->GetData())->state);
            }
        }
        return seen;
    };
    ASSERT_TRUE(Eventually([&] { return states().size() == 1; }));
    ::Sleep(150);
    EXPECT_EQ(states().size(), 1u);  // the next change waits for the spacing
    // Each step of the clock lets exactly one further change through, so the notices go from one
    // to two to three and not from one straight to three.
    Later();
    ASSERT_TRUE(Eventually([&] { return states().size() == 2; }));
    Later();
    ASSERT_TRUE(Eventually([&] { return states().size() == 3; }));
    EXPECT_EQ(states(), (std::vector<std::uint32_t>{K_VYLINECALLSTATE_OFFERING, K_VYLINECALLSTATE_CONNECTED,
                                                    K_VYLINECALLSTATE_IDLE}));
    EXPECT_TRUE(tapi.Saw("Deallocate 801"));
    // The new call took the caller number as its called number.
    for (CVyMessage* m : owner.Kept()) {
        if (m->GetDataType() == K_VYDT_TAPI_CALL && m->GetData() != nullptr) {
            // Every notice is checked, so the number must have been filled in from the first one
            // on and kept until the call ended.
            EXPECT_EQ(VyRecordAs<CVyTAPICall>(m->GetData())->calledNumber, "402");
        }
    }
}

TEST_F(TapiLineClientTest, SubscriptionsAreKeptOnceAndACallSubscriptionNeedsAKnownCall) {
    ASSERT_TRUE(StartLine("P1: Office"));
    Subscribe(K_VYDT_TAPI_CALLS_MANAGER, 7);
    Subscribe(K_VYDT_TAPI_CALLS_MANAGER, 7);  // the same subscriber, type and target
    Subscribe(K_VYDT_TAPI_CALL, 8, 0x123);    // an unknown call
    Subscribe(K_VYDT_TAPI_LINEDATA, 9);
    // Of the four requests two remain: subscriber 7 once and subscriber 9. The repeated one and
    // the one for call 0x123 are not kept.
    ASSERT_TRUE(Eventually([&] { return line->GetSubscriptionCount() == 2; }));
    ::Sleep(100);
    // The count is read again after a pause, since two could also have been a passing value on the
    // way to three.
    EXPECT_EQ(line->GetSubscriptionCount(), 2u);
}

TEST_F(TapiLineClientTest, AStopWithTwoCallsDropsBothAndEndsWhenTheyHaveGone) {
    ASSERT_TRUE(StartLine("P1: Office"));
    // This subscription is what brings the owner the line data whose status is read at the end.
    Subscribe(K_VYDT_TAPI_LINEDATA, 9);
    CallState(0x901, K_VYLINECALLSTATE_CONNECTED, "410");
    CallState(0x902, K_VYLINECALLSTATE_CONNECTED, "411");
    ASSERT_TRUE(Eventually([&] { return line->GetSubscriptionCount() == 1; }));
    ::Sleep(150);  // both calls applied
    line->StopThread(0);
    ASSERT_TRUE(tapi.Saw("Drop 901"));
    ASSERT_TRUE(tapi.Saw("Drop 902"));
    // The drops have been requested but both calls still exist, and the line must stay alive until
    // they are reported idle.
    EXPECT_FALSE(line->HasEnded());
    // Moves past the spacing between state changes, so that the two IDLE states can be applied
    // instead of being held back.
    Later();
    CallState(0x901, K_VYLINECALLSTATE_IDLE);
    CallState(0x902, K_VYLINECALLSTATE_IDLE);
    ASSERT_TRUE(Eventually([&] { return line->HasEnded() == TRUE; }));
    CVyMessage* status = owner.WaitForMessage(
        [](CVyMessage* m) { return m->GetDataType() == K_VYDT_TAPI_LINEDATA && m->GetData() != nullptr; });
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(VyRecordAs<CVyTAPILineData>(status->GetData())->status, 15u);
}

TEST_F(TapiLineClientTest, AStopWhoseCallsStayEndsAfterTenSeconds) {
    ASSERT_TRUE(StartLine("P1: Office"));
    CallState(0xA01, K_VYLINECALLSTATE_CONNECTED, "420");
    ASSERT_TRUE(Eventually([&] { return tapi.Calls().size() >= 4; }));
    ::Sleep(100);
    line->StopThread(0);
    ASSERT_TRUE(tapi.Saw("Drop A01"));
    // 100 ms short of the limit the line must still be waiting, as no IDLE was ever reported for
    // the call.
    clock.Advance(CVyTAPILine::K_STOP_WAIT_MS - 100);
    ::Sleep(150);
    EXPECT_FALSE(line->HasEnded());
    // Now 100 ms past the limit, so the line ends although its call has not gone.
    clock.Advance(200);
    EXPECT_TRUE(Eventually([&] { return line->HasEnded() == TRUE; }));
}

TEST_F(TapiLineClientTest, ARingingCallHeldBackByTheSpacingIsTakenByTheOfferingWhichRefusesWaitingRequests) {
    ASSERT_TRUE(StartLine("P1: Office"));
    Subscribe(K_VYDT_TAPI_CALL, 5);
    ASSERT_TRUE(Eventually([&] { return line->GetSubscriptionCount() == 1; }));
    CallState(0xB01, K_VYLINECALLSTATE_OFFERING, "430");
    // Within the spacing: the ringing state is held back and taken by the offering, which
    // sets it at once, without notices, and answers the request behind it.
    CallState(0xB01, K_VYLINECALLSTATE_OFFERING, "430");
    MakeCallText("777");
    // The request arrived behind the held ringing state. It is answered with a refusal and is not
    // kept for later.
    EXPECT_EQ(KeptConfirmation(K_VYDT_INFODATA), K_VYMSG_CODE_REFUSED);
    EXPECT_TRUE(Eventually([&] { return line->GetOperation() == K_VYLINEOP_IDLE; }));
    for (const std::string& c : tapi.Calls()) EXPECT_EQ(c.rfind("MakeCall", 0), std::string::npos) << c;
    int notices = 0;
    for (CVyMessage* m : owner.Kept()) notices += m->GetDataType() == K_VYDT_TAPI_CALL ? 1 : 0;
    // The one notice is that of the first OFFERING. The second state was set without telling the
    // subscriber.
    EXPECT_EQ(notices, 1);
    // The call is known and takes commands.
    Command(0xB01, 5);
    EXPECT_TRUE(tapi.Saw("Drop B01"));
}

TEST_F(TapiLineClientTest, TheRecordFormIsCreatedAndCopiedByItsType) {
    // The type has to be registered before it can be looked up, and the operations found are the
    // ones that create, copy and destroy the record.
    VyRegisterTapiLineType();
    CVyDataTypeOps ops;
    ASSERT_TRUE(VyFindDataType(K_VYDT_TAPI_LINE, ops));
    ASSERT_TRUE(StartLine("P1: Office"));
    Subscribe(K_VYDT_TAPI_CALLS_MANAGER, 7);
    ASSERT_TRUE(Eventually([&] { return line->GetSubscriptionCount() == 1; }));
    CVyData* record = ops.create();
    ASSERT_NE(record, nullptr);
    // This is a view of the record and not a second owner, so it must not be used after the
    // destroy at the end.
    auto* copy = VyRecordAs<CVyTAPILine>(record);
    EXPECT_TRUE(copy->GetName().empty());
    EXPECT_EQ(copy->GetThreadHandle(), nullptr);  // made, never started
    // The source is the running line. Its name, device id, handle and number of subscriptions must
    // all arrive in a record that had no name before.
    ASSERT_TRUE(ops.copy(*VyRecordAsData(line.get()), *record));
    EXPECT_EQ(copy->GetName(), "P1: Office");
    EXPECT_EQ(copy->GetDeviceId(), 1u);
    EXPECT_EQ(copy->GetLineHandle(), 0x77u);
    EXPECT_EQ(copy->GetSubscriptionCount(), 1u);
    // What the type's create made is given back through the same type's destroy, not through a
    // plain delete.
    ops.destroy(record);
}

// The trace lines go to a log thread of the test's.
class TapiLineClientTraceTest : public TapiLineClientTest {
protected:
    static constexpr std::uint16_t kLogId = 2702;
    // The log thread runs before tracing is switched on, so there is a receiver from the first
    // trace line on.
    void SetUp() override {
        TapiLineClientTest::SetUp();
        ASSERT_TRUE(log.Start());
        VySetFrameworkTrace(true);
    }
    // The base is torn down with tracing still on. The switch applies to the whole process, so it
    // has to be turned off again or the following tests would trace too.
    void TearDown() override {
        TapiLineClientTest::TearDown();
        VySetFrameworkTrace(false);
    }
    // Joins the record's name, which is the tracing method, and its text with a bar, so that one
    // string comparison checks both.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (CVyMessage* m : log.Kept()) {
            if (m->GetDataType() == K_VYDT_BUFF_1024 && m->GetData() != nullptr) {
                const auto* record = VyRecordAs<BUFF_1024>(m->GetData());
                texts.push_back(std::string(record->GetName()) + "|" + record->GetText());
            }
        }
        return texts;
    }
    bool Traced(const std::string& line) {
        return Eventually([&] {
            for (const std::string& text : Texts()) {
                if (text == line) return true;
            }
            return false;
        });
    }
    // Uses the base fixture's distributor, which exists by then because base classes are
    // constructed before the members of a derived class.
    CRecordingThread log{&distributor, kLogId};
};

TEST_F(TapiLineClientTraceTest, TheStartTheCommandsAndTheCallStatesAreTraced) {
    // Built by hand instead of through StartLine(), because the log thread's id has to be set
    // before the thread is created. Set later, the line traced by VyInitInstance could be missed.
    line = std::make_unique<CVyTAPILine>(&distributor, kLineId, "P1: Office", &context, &tapi);
    line->SetLogThreadId(kLogId);
    ASSERT_TRUE(line->CreateThread());
    // The prefix contains the object's address, so it can be put together only once the line
    // exists and differs from run to run.
    const std::string who = VyTraceFormat("P1: Office\t[%p] : ", static_cast<void*>(line.get()));
    ASSERT_TRUE(Traced("CVyTAPILine::VyInitInstance|" + who + "OK"));
    CallState(0xC01, K_VYLINECALLSTATE_CONNECTED, "440");
    // The unknown call comes first and the known one second, so both outcomes of the lookup show
    // up in the trace.
    Command(0x999, 5);
    Command(0xC01, 1);
    const std::string method = "CVyTAPILine::RunDoSomething|";
    EXPECT_TRUE(Traced(method + who + "Handle Msg TAPI_CALL Func(HOLD) - Call known"));
    EXPECT_TRUE(Traced(method + who + "###  HOLD (440)"));
    EXPECT_TRUE(Traced(method + who + "Handle Msg TAPI_CALL Func(DROP) - Call not known"));
    EXPECT_TRUE(Traced("CVyTAPILine::ManageCalls|P1: Office\tLINE_CALLSTATE: ClldNmb[440] CllngNmb[]\n\rORG[LINECALLORIGIN_UNKNOWN]\tCH[C01]\n\rCllSt[LINECALLSTATE_CONNECTED]"))
        << [&] {
               // Evaluated only when the expectation fails; it then prints every trace line
               // received, which shows how the actual text differs.
               std::string all;
               for (const std::string& text : Texts()) all += text + "\n";
               return all;
           }();
}

}  // namespace
