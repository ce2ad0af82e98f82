// The test as the owner of the TAPI application that runs a TAPI line client: it makes and
// starts the client with a start request of its own, posts it TAPI's line messages
// (LINE_CALLSTATE, LINE_REPLY), commands and subscriptions, and records what comes back.
// Timers run on the test clock; waits are on conditions.
//
// Windows-only header.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "foundation/clock.h"
#include "foundation/lock_table.h"
#include "foundation/small_records.h"
#include "tests/net/recording_thread_win32.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "tsp/call_constants.h"
#include "tsp/tapi_line_client_win32.h"
#include "tsp/tsp_record_types.h"

constexpr DWORD kLineOwnerWaitMs = 15000;

template <typename Condition>
bool Eventually(Condition condition) {
    const ULONGLONG deadline = ::GetTickCount64() + kLineOwnerWaitMs;
    while (!condition()) {
        if (::GetTickCount64() >= deadline) return condition();
        ::Sleep(2);
    }
    return true;
}

class CTapiLineOwnerTest : public ::testing::Test {
protected:
    // The client's and the owner's ids; the call features the call states carry.
    CTapiLineOwnerTest(std::uint16_t lineId, std::uint16_t ownerId, std::uint32_t callFeatures)
        : m_lineId(lineId), m_ownerId(ownerId), m_callFeatures(callFeatures), owner(&distributor, ownerId) {}

    void SetUp() override {
        VyRegisterTspLayerTypes();
        ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
        ASSERT_TRUE(owner.Start());
        context.app = 0x11;
        context.deviceCount = 2;
    }
    void TearDown() override {
        if (line) line->StopThread(0);
        clock.Advance(20000);
        line.reset();
    }
    // Starts the client for the name with a start request of the owner's: TRUE when it runs.
    // api null: the product form, tapi32's functions.
    bool StartLine(const std::string& name, IVyTapiLineApi* api) {
        line = std::make_unique<CVyTAPILine>(&distributor, m_lineId, name, &context, api);
        CVyMessage* request = nullptr;
        CVyMessage::NewMessage(request);
        request->Init(K_VYMSG_KIND_REQUEST, nullptr, 0, 1, 5, 0);
        request->SetSenderId(m_ownerId);
        line->SetStartRequest(request);
        if (!line->CreateThread()) return false;
        return Eventually([&] { return line->GetRunState() >= K_VYRUNSTATE_RUNNING || line->HasEnded(); }) &&
               line->GetRunState() == K_VYRUNSTATE_RUNNING;
    }
    std::int32_t StartConfirmation() {
        CVyMessage* confirmation = owner.WaitForMessage(
            [](CVyMessage* m) { return m->GetKind() == K_VYMSG_KIND_CONFIRMATION && m->GetDataType() == 0; });
        return confirmation != nullptr ? confirmation->GetCode() : -1;
    }
    void Post(CVyMessage* message, std::int32_t kind = K_VYMSG_KIND_INFO) {
        message->Init(kind, message->GetData(), message->GetDataType(), 1, 5, 0);
        ASSERT_EQ(message->Post(m_lineId, m_ownerId, &distributor, ++sequence, true, false), K_VYRES_OK);
    }
    void CallState(std::uint32_t hCall, std::uint32_t state, const std::string& caller = "") {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_TAPI_LINE_MESSAGE));
        auto* record = VyRecordAs<CVyTAPILineMessage>(message->GetData());
        record->message = K_VYLINE_MSG_CALLSTATE;
        record->deviceHandle = hCall;
        record->state = state;
        record->callerNumber = caller;
        record->features = m_callFeatures;
        Post(message);
    }
    void Reply(LONG requestId, std::uint32_t succeeded = 1) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_TAPI_LINE_MESSAGE));
        auto* record = VyRecordAs<CVyTAPILineMessage>(message->GetData());
        record->message = K_VYLINE_MSG_REPLY;
        record->param1 = static_cast<std::uint32_t>(requestId);
        record->param3 = succeeded;
        Post(message);
    }
    void MakeCallText(const std::string& number) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_INFODATA));
        VyRecordAs<INFODATA>(message->GetData())->Set("TAPI_MAKE_CALL", number);
        Post(message, K_VYMSG_KIND_REQUEST);
    }
    void Command(std::uint32_t hCall, std::uint32_t function, const std::string& called = "") {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_TAPI_CALL));
        auto* record = VyRecordAs<CVyTAPICall>(message->GetData());
        record->hCall = hCall;
        record->function = function;
        record->calledNumber = called;
        Post(message);
    }
    void Subscribe(std::int32_t dataType, std::uint32_t target, std::uint32_t hCall = 0) {
        CVyMessage* message = nullptr;
        if (dataType == K_VYDT_TAPI_CALL) {
            ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_TAPI_CALL));
            VyRecordAs<CVyTAPICall>(message->GetData())->hCall = hCall;
        } else {
            ASSERT_TRUE(CVyMessage::NewMessage(message));
        }
        message->Init(K_VYMSG_KIND_SIGNAL, message->GetData(), dataType, 1, 0, 0);
        message->SetDestinationRef(target);
        ASSERT_EQ(message->Post(m_lineId, m_ownerId, &distributor, ++sequence, true, false), K_VYRES_OK);
    }
    std::int32_t KeptConfirmation(std::int32_t dataType) {
        CVyMessage* confirmation = owner.WaitForMessage([dataType](CVyMessage* m) {
            return m->GetKind() == K_VYMSG_KIND_CONFIRMATION && m->GetDataType() == dataType;
        });
        return confirmation != nullptr ? confirmation->GetCode() : -1;
    }
    // Lets the client's 200 ms spacing pass.
    void Later() { clock.Advance(CVyTAPILine::K_STATE_SPACING_MS); }

    const std::uint16_t m_lineId;
    const std::uint16_t m_ownerId;
    const std::uint32_t m_callFeatures;
    CVyManualClock clock{1000};
    CVyScopedClock scopedClock{clock};
    CVyLockTable locks;
    CVyMsgDistributor distributor;
    CRecordingThread owner;
    CVyTapiAppContext context;
    std::unique_ptr<CVyTAPILine> line;
    std::uint32_t sequence = 0;
};
