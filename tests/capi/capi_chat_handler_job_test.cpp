// The CAPI chat handler job against the controller fake: LISTEN on controller 1, an
// incoming call accepted with its B3 connection, chat packets read from the B3 data and
// reported, the call held and cleared, a stop that waits for the call to end.
#include "capi/capi_chat_handler_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capi/capi_manager.h"
#include "capi/capi_results.h"
#include "capi_job_bench.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A packet: sync pattern, length (low byte first), payload; padded to 32 bytes.
Bytes Packet(const Bytes& payload, std::uint16_t length) {
    Bytes out(K_CAPICHAT_SYNC, K_CAPICHAT_SYNC + K_CAPICHAT_SYNC_BYTES);
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.insert(out.end(), payload.begin(), payload.end());
    out.resize(32, 0);
    return out;
}
Bytes Packet(const Bytes& payload) { return Packet(payload, static_cast<std::uint16_t>(payload.size())); }
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class CapiChatHandler : public CapiJobBench {
protected:
    void SetUp() override {
        CVyCAPIControllerEntry* entry = nullptr;
        ASSERT_EQ(Manager().ControllerTable().MakeAndAdd(1, entry), K_VYRES_OK);
        MakePlcis(2);
        auto job = std::make_unique<CVyCAPIJobDataChat2Handler>();
        job->SetOwnNumber("301");
        handler = Request(std::move(job));
        Run(3);
    }
    // An incoming call to the own number, answered, its B3 connection up: the NCCI.
    std::uint32_t CallUp() {
        const std::uint32_t plci = fake.OfferCall(ApplId(), "301", "4711", true);
        Run(3);
        return plci | CVyCAPIControllerFake::K_FAKE_NCCI_BIT;
    }
    // The payloads of the notifications that reached the requester (2063).
    std::vector<Bytes> Notified() {
        std::vector<Bytes> out;
        jobReceiver.WithKept([&out](const std::vector<CVyMessagePtr>& kept) {
            for (const auto& message : kept) {
                if (message->GetCode() != K_VYMSG_CODE_NOTIFICATION) continue;
                const auto* job = static_cast<const CVyCAPIJobDataChat2Handler*>(VyCapiJobOf(message->GetData()));
                if (job == nullptr) continue;
                out.emplace_back(job->GetPayload(), job->GetPayload() + job->GetPayloadLength());
            }
        });
        return out;
    }

    CVyCAPIJobDataChat2Handler* handler = nullptr;
};

}  // namespace

TEST_F(CapiChatHandler, ListensOnControllerOneAndTakesACallWithItsB3Connection) {
    const auto listens = fake.PutsOf(K_CAPI_CMD_LISTEN, K_CAPI_SUB_REQ);
    ASSERT_EQ(listens.size(), 1u);
    const Bytes& listen = listens[0].bytes;
    EXPECT_EQ(listen[8], 1);                                              // controller 1
    EXPECT_EQ(Bytes(listen.begin() + 12, listen.begin() + 16), Bytes(4, 0));  // Info mask 0
    EXPECT_EQ(listen[16], 0x11);                                          // CIP mask
    EXPECT_EQ(handler->GetState(), K_CAPICHAT_STATE_RUNNING);
    EXPECT_EQ(handler->GetSubState(), K_CAPICHAT_SUB_IDLE);
    EXPECT_EQ(JobReceiverCodes(), (std::vector<std::int32_t>{K_VYMSG_CODE_ACCEPTED}));

    const std::uint32_t ncci = CallUp();
    EXPECT_EQ(handler->GetSubState(), K_CAPICHAT_SUB_RECEIVING);
    EXPECT_EQ(handler->GetCallerNumber(), "4711");
    EXPECT_TRUE(fake.Unanswered().empty());
    EXPECT_EQ(fake.PutsOf(K_CAPI_CMD_CONNECT, K_CAPI_SUB_RESP)[0].bytes[12], 0);  // accepted

    fake.DeliverB3Data(ApplId(), ncci, Packet({'h', 'e', 'l', 'l', 'o'}));
    Run(1);
    EXPECT_EQ(Notified(), (std::vector<Bytes>{{'h', 'e', 'l', 'l', 'o'}}));
    jobReceiver.WithKept([](const std::vector<CVyMessagePtr>& kept) {
        const auto* job = static_cast<const CVyCAPIJobDataChat2Handler*>(VyCapiJobOf(kept.back()->GetData()));
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->GetCallerNumber(), "4711");
    });
    const auto seen = jobReceiver.Received();
    EXPECT_EQ(seen.back().kind, K_VYMSG_KIND_INFO);
    EXPECT_EQ(seen.back().dataType, K_VYDT_CAPI_JOBDATA_CHAT2_HANDLER);
    EXPECT_EQ(fake.PutsOf(K_CAPI_CMD_DATA_B3, K_CAPI_SUB_RESP).size(), 1u);
}

TEST_F(CapiChatHandler, APacketSplitOverTwoBlocksIsReadOnceComplete) {
    const std::uint32_t ncci = CallUp();
    const Bytes packet = Packet({1, 2, 3, 4, 5, 6});
    // The first block ends with the sync pattern; length and payload come in the second.
    fake.DeliverB3Data(ApplId(), ncci, Bytes(120, 0) + Bytes(packet.begin(), packet.begin() + 8));
    Run(2);
    EXPECT_TRUE(Notified().empty());
    fake.DeliverB3Data(ApplId(), ncci, Bytes(packet.begin() + 8, packet.end()));
    Run(1);
    EXPECT_EQ(Notified(), (std::vector<Bytes>{{1, 2, 3, 4, 5, 6}}));
}

TEST_F(CapiChatHandler, TwoPacketsInOneBlockAreReportedInTwoSteps) {
    const std::uint32_t ncci = CallUp();
    fake.DeliverB3Data(ApplId(), ncci, Packet({1, 1, 1, 1}) + Packet({2, 2, 2, 2, 2}));
    Run(1);
    EXPECT_EQ(Notified().size(), 1u);
    Run(1);
    EXPECT_EQ(Notified(), (std::vector<Bytes>{{1, 1, 1, 1}, {2, 2, 2, 2, 2}}));
    Run(2);
    EXPECT_EQ(Notified().size(), 2u);
}

TEST_F(CapiChatHandler, ALengthAbove18IsNoPacketAndTheSearchGoesOn) {
    const std::uint32_t ncci = CallUp();
    // Length 19 would run past the 20-byte payload field; 65535 far past the data.
    fake.DeliverB3Data(ApplId(), ncci, Packet(Bytes(19, 0xEE), 19) + Packet({}, 0xFFFF) + Packet({7, 7, 7, 7}));
    Run(1);
    EXPECT_EQ(Notified(), (std::vector<Bytes>{{7, 7, 7, 7}}));
}

TEST_F(CapiChatHandler, TheHoldTimeClearsTheCallAndTheHandlerWaitsForTheNext) {
    CallUp();
    Advance(K_CAPICHAT_HOLD_DEFAULT_MS);
    Run(3);
    EXPECT_EQ(fake.PutsOf(K_CAPI_CMD_DISCONNECT, K_CAPI_SUB_REQ).size(), 1u);
    EXPECT_EQ(handler->GetSubState(), K_CAPICHAT_SUB_IDLE);
    EXPECT_EQ(Manager().PlciPool().GetIdleCount(), 2u);
    EXPECT_TRUE(fake.Unanswered().empty());
    // The next call is served from the start of its own data.
    const std::uint32_t ncci = CallUp();
    EXPECT_EQ(handler->GetSubState(), K_CAPICHAT_SUB_RECEIVING);
    fake.DeliverB3Data(ApplId(), ncci, Packet({9, 9, 9, 9}));
    Run(1);
    EXPECT_EQ(Notified(), (std::vector<Bytes>{{9, 9, 9, 9}}));
}

TEST_F(CapiChatHandler, AShutdownDuringACallActsOnceTheCallIsOver) {
    CallUp();
    CVyMessage* message = nullptr;
    CVyMessage::NewMessage(message);
    message->Init(K_VYMSG_KIND_REQUEST, nullptr, 23, 1, 5, 0);
    message->SetCode(K_VYMSG_CODE_SHUTDOWN);
    message->SetReferences(handler->GetOwnId(), 77, 0);
    message->Post(K_VYTHREAD_CAPI_JOB_RECEIVER_ID, K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, bench.Distributor(), 1, true,
                  false);
    bench.Pump();
    Run(2);
    EXPECT_EQ(handler->GetState(), K_CAPICHAT_STATE_RUNNING);
    EXPECT_EQ(handler->GetSubState(), K_CAPICHAT_SUB_RECEIVING);
    EXPECT_EQ(JobReceiverCodes(), (std::vector<std::int32_t>{K_VYMSG_CODE_ACCEPTED}));
    Advance(K_CAPICHAT_HOLD_DEFAULT_MS);
    Run(6);
    EXPECT_EQ(JobReceiverCodes(), (std::vector<std::int32_t>{K_VYMSG_CODE_ACCEPTED, K_VYMSG_CODE_ENDED}));
    EXPECT_FALSE(driver.IsFiled(handler));
    EXPECT_EQ(Manager().PlciPool().GetIdleCount(), 2u);
}

TEST_F(CapiChatHandler, ADataB3ConfMarksTheSentBlock) {
    const std::uint32_t ncci = CallUp();
    CLChNCCI* b3 = nullptr;
    ASSERT_EQ(handler->Connections().FindNcciByNcci(ncci, nullptr, b3), K_VYRES_OK);
    CLChB3Data* block = nullptr;
    ASSERT_EQ(b3->GetListTwo().NewBlock(block), K_VYRES_OK);
    block->SetNcciAndHandle(ncci, 7, 0);
    fake.ConfirmB3Data(ApplId(), ncci, 7, 0x300D);
    Run(1);
    EXPECT_EQ(block->GetFlags() & K_B3DT_FLAG_GOT_CONFIRMATION, K_B3DT_FLAG_GOT_CONFIRMATION);
    EXPECT_EQ(block->GetSpare(), 0x300Du);
    EXPECT_EQ(handler->GetLastInfo(), 0x300Du);
}

using CapiChatHandlerListen = CapiJobBench;

TEST_F(CapiChatHandlerListen, ARefusedListenEndsInRefusalAfterTheListenTime) {
    fake.SetListenInfo(0x2002);  // refused: the confirmation never comes
    CVyCAPIJobDataChat2Handler* handler = Request(std::make_unique<CVyCAPIJobDataChat2Handler>());
    Run(3);
    ASSERT_EQ(handler->GetState(), K_CAPICHAT_STATE_CONFIRM);
    EXPECT_EQ(handler->GetLastInfo(), 0x2002u);
    Advance(10999);
    Run(1);
    EXPECT_EQ(handler->GetState(), K_CAPICHAT_STATE_CONFIRM);
    Advance(1);
    Run(3);
    EXPECT_FALSE(driver.IsFiled(handler));
    EXPECT_EQ(JobReceiverCodes(), (std::vector<std::int32_t>{K_VYMSG_CODE_REFUSED}));
}
