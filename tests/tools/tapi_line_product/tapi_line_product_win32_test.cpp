// The TAPI line client's product form (tapi32's own functions) against the tapi32 stand-in,
// which this program loads in place of wine's (tapi32=n, the stand-in lies beside it): the
// start by line name, a make call after the hold of the connected call, and the call-control
// functions each reaching tapi32 with the client's arguments. The test plays the owner of the
// TAPI application: it answers the stand-in's request ids with LINE_REPLY records.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/tapi_line_owner_win32.h"

namespace {

constexpr std::uint16_t kLineId = 2710;
constexpr std::uint16_t kOwnerId = 2711;
// LINEFEATURE_MAKECALL; the address's call features: answer, complete transfer, drop, hold,
// redirect, blind transfer, remove from conference, swap hold, unhold.
constexpr DWORD kLineFeatures = 0x8;
constexpr DWORD kCallFeatures = 0x4 | 0x20 | 0x100 | 0x200 | 0x800 | 0x8000 | 0x4000000 | 0x8000000 | 0x2000;

using AddLine = void(WINAPI*)(LPCSTR, DWORD, DWORD);
using Reset = void(WINAPI*)();
using ReadLog = DWORD(WINAPI*)(LPSTR, DWORD);

template <typename Function>
Function StandIn(const char* name) {
    HMODULE tapi = ::GetModuleHandleA("tapi32.dll");
    return tapi == nullptr ? nullptr : reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(tapi, name)));
}

class TapiLineProductTest : public CTapiLineOwnerTest {
protected:
    TapiLineProductTest() : CTapiLineOwnerTest(kLineId, kOwnerId, kCallFeatures) {}
    void SetUp() override {
        m_add = StandIn<AddLine>("VyTapiStandInAddLine");
        m_reset = StandIn<Reset>("VyTapiStandInResetLines");
        m_log = StandIn<ReadLog>("VyTapiStandInLineLog");
        // Without them tapi32 is wine's: the program did not run beside the stand-in.
        ASSERT_TRUE(m_add != nullptr && m_reset != nullptr && m_log != nullptr);
        m_reset();
        m_add("P2: Other", kLineFeatures, kCallFeatures);
        m_add("P1: Office", kLineFeatures, kCallFeatures);
        CTapiLineOwnerTest::SetUp();
    }

    std::vector<std::string> Log() {
        std::string text(m_log(nullptr, 0) + 1, '\0');
        text.resize(m_log(&text[0], static_cast<DWORD>(text.size())));
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string entry; std::getline(in, entry);) lines.push_back(entry);
        return lines;
    }
    // Waits for a log line that begins with prefix: its request id (after "="), 0 for a
    // function without one, or -1 when none came.
    LONG Saw(const std::string& prefix) {
        LONG id = -1;
        Eventually([&] {
            for (const std::string& entry : Log()) {
                if (entry.compare(0, prefix.size(), prefix) == 0) {
                    const std::size_t at = entry.rfind(" =");
                    id = at == std::string::npos ? 0 : std::strtol(entry.c_str() + at + 2, nullptr, 10);
                    return true;
                }
            }
            return false;
        });
        return id;
    }
    // The operation ends once its request is answered.
    void Answered(LONG requestId) {
        ASSERT_GT(requestId, 0);
        Reply(requestId);
        ASSERT_TRUE(Eventually([&] { return line->GetOperation() == K_VYLINEOP_IDLE; }));
    }

    AddLine m_add = nullptr;
    Reset m_reset = nullptr;
    ReadLog m_log = nullptr;
};

TEST_F(TapiLineProductTest, TheClientDrivesTapi32ThroughEveryLineFunctionItUses) {
    ASSERT_TRUE(StartLine("P1: Office", nullptr));
    EXPECT_EQ(StartConfirmation(), K_VYMSG_CODE_ACCEPTED);
    EXPECT_EQ(line->GetDeviceId(), 1u);
    EXPECT_EQ(line->GetLineHandle(), 0x101u);
    // The capabilities were read with the size the stand-in asked for, the line opened as
    // owner and monitor for interactive voice.
    EXPECT_GE(Saw("GetDevCaps 1 "), 0);
    EXPECT_GE(Saw("GetAddressCaps 1"), 0);
    EXPECT_GE(Saw("Open 1 20002 6 4 =101"), 0);

    // A make call holds the connected call first and dials once the hold is answered.
    CallState(0x501, K_VYLINECALLSTATE_CONNECTED, "301");
    MakeCallText("302");
    const LONG hold = Saw("Hold 501 ");
    ASSERT_GT(hold, 0);
    Reply(hold);
    const LONG dial = Saw("MakeCall 101 302 0 [302] 1200 901 ");
    ASSERT_GT(dial, 0);
    Reply(dial);
    EXPECT_EQ(KeptConfirmation(K_VYDT_INFODATA), K_VYMSG_CODE_ACCEPTED);
    ASSERT_TRUE(Eventually([&] { return line->GetOperation() == K_VYLINEOP_IDLE; }));

    // The call-control functions, each with its arguments.
    Later();
    CallState(0x501, K_VYLINECALLSTATE_ONHOLD);
    CallState(0x901, K_VYLINECALLSTATE_CONNECTED);
    CallState(0x601, K_VYLINECALLSTATE_OFFERING, "303");
    ASSERT_TRUE(Eventually([&] { return line->GetOperation() == K_VYLINEOP_IDLE; }));
    Command(0x501, 11);  // swap hold with the connected call
    Answered(Saw("SwapHold 901 501 "));
    Command(0x501, 6);   // complete transfer of the held call to the connected one
    Answered(Saw("CompleteTransfer 901 501 1 "));
    Command(0x501, 4);   // add to conference
    Answered(Saw("CompleteTransfer 901 501 2 "));
    Command(0x601, 10);  // answer: the connected call is held first
    Answered(Saw("Hold 901 "));
    EXPECT_GT(Saw("Answer 601 "), 0);
    ASSERT_TRUE(Eventually([&] { return line->GetOperation() == K_VYLINEOP_IDLE; }));
    Command(0x601, 7, "500");
    Answered(Saw("Redirect 601 500 0 "));
    Command(0x901, 8, "501");
    Answered(Saw("BlindTransfer 901 501 0 "));
    Command(0x901, 12);
    Answered(Saw("RemoveFromConference 901 "));
    Command(0x901, 5);
    EXPECT_GT(Saw("Drop 901 "), 0);
    Later();
    CallState(0x901, K_VYLINECALLSTATE_IDLE);
    EXPECT_EQ(Saw("Deallocate 901"), 0);
    ASSERT_TRUE(Eventually([&] { return line->GetOperation() == K_VYLINEOP_IDLE; }));
    Command(0x501, 11);  // no call connected now: the held call is unheld
    Answered(Saw("Unhold 501 "));

    line->StopThread(0);
    ASSERT_GT(Saw("Drop 501 "), 0);
    Later();
    CallState(0x501, K_VYLINECALLSTATE_IDLE);
    CallState(0x601, K_VYLINECALLSTATE_IDLE);
    ASSERT_TRUE(Eventually([&] { return line->HasEnded() == TRUE; }));
    EXPECT_EQ(Saw("Close 101"), 0);
}

}  // namespace
