// The CAPI server job against the controller fake: operations carried out for a peer, one per
// step, each answered once.
#include "capi/capi_server_job.h"

#include <gtest/gtest.h>

#include <cstring>

#include "capi/capi_func_data.h"
#include "capi/capi_manager.h"
#include "capi/capi_record_types.h"
#include "capi/capi_results.h"
#include "capi_job_bench.h"
#include "data/record_factory.h"

namespace {

struct CAnswerSeen {
    std::uint32_t id = 0;
    std::uint32_t type = 0;
    std::uint32_t returnValue = 0;
    std::uint32_t flagReturn = 0;
    std::uint32_t applicationId = 0;
    std::vector<std::uint8_t> message;
};

class CapiServerJob : public CapiJobBench {
protected:
    void SetUp() override {
        MakePlcis(2);
        job = Request(std::make_unique<CVyCAPIJobDataCAPIServer>());
        Run(1);
    }
    // An operation from the peer (2063) to the job.
    void Put(std::uint32_t id, std::uint32_t type, const std::function<void(CVyCAPIFuncData&)>& fill = {}) {
        CVyMessage* message = nullptr;
        CVyMessage::NewMessageWithData(message, K_VYDT_CAPI_FUNCDATA);
        auto* record = VyRecordAs<CVyCAPIFuncData>(message->GetData());
        record->SetId(id);
        record->SetType(type);
        record->SetApplicationId(applId);
        if (fill) fill(*record);
        message->SetKindCommand(K_VYMSG_KIND_REQUEST, 1, 5);
        message->SetReferences(job->GetOwnId(), 77, 0);
        message->Post(K_VYTHREAD_CAPI_JOB_RECEIVER_ID, K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, bench.Distributor(), 1,
                      true, false);
        bench.Pump();
    }
    std::vector<CAnswerSeen> Answers() {
        std::vector<CAnswerSeen> answers;
        jobReceiver.WithKept([&](const std::vector<CVyMessagePtr>& kept) {
            for (const auto& message : kept) {
                if (message->GetDataType() != K_VYDT_CAPI_FUNCDATA || message->GetData() == nullptr) continue;
                const auto* record = VyRecordAs<CVyCAPIFuncData>(message->GetData());
                CAnswerSeen seen{record->GetId(), record->GetType(), record->GetReturnValue(),
                                 record->GetFlagReturn(), record->GetApplicationId()};
                seen.message.assign(record->MessageBytes(), record->MessageBytes() + 16);
                answers.push_back(seen);
            }
        });
        return answers;
    }
    void Register() {
        Put(1, K_CAPIFUNC_REGISTER, [](CVyCAPIFuncData& r) {
            r.SetMessageBufferSize(1024 * 1024);
            r.SetMaxLogicalConnection(500);
            r.SetMaxBDataBlocks(40);
            r.SetMaxBDataLen(100000);
        });
        Run(1);
        applId = Answers().back().applicationId;
    }

    CVyCAPIJobDataCAPIServer* job = nullptr;
    std::uint32_t applId = 0;
};

std::vector<std::uint8_t> ListenReq(std::uint32_t applId) {
    CVyCAPIMessage message;
    message.applId = applId;
    message.controller = 1;
    message.BuildListenReq(9);
    return {message.GetWire(), message.GetWire() + message.GetTotalLength()};
}

}  // namespace

TEST_F(CapiServerJob, AcceptsItsRequestAndServesInOrder) {
    EXPECT_EQ(job->GetState(), K_CAPISERVER_STATE_SERVING);
    ASSERT_EQ(jobReceiver.Count(), 1u);
    EXPECT_EQ(jobReceiver.Received()[0].code, K_VYMSG_CODE_ACCEPTED);

    Register();
    ASSERT_NE(applId, 0u);
    // A remote peer's parameters are capped.
    EXPECT_EQ(fake.LastRegister(), (std::array<std::uint32_t, 4>{K_CAPISERVER_MAX_MESSAGE_BUFFER,
                                                                 K_CAPISERVER_MAX_LOGICAL_CONNECTIONS,
                                                                 K_CAPISERVER_MAX_BDATA_BLOCKS,
                                                                 K_CAPISERVER_MAX_BDATA_LEN}));
    Put(2, K_CAPIFUNC_PUT_MESSAGE, [&](CVyCAPIFuncData& r) {
        const auto bytes = ListenReq(applId);
        std::memcpy(r.MessageBytes(), bytes.data(), bytes.size());
    });
    Run(1);
    Put(3, K_CAPIFUNC_GET_MESSAGE);
    Run(1);
    Put(4, K_CAPIFUNC_REGISTER);
    Run(1);
    Put(5, K_CAPIFUNC_RELEASE);
    Run(1);
    const auto answers = Answers();
    ASSERT_EQ(answers.size(), 5u);
    for (const auto& a : answers) EXPECT_EQ(a.flagReturn, 1u) << a.id;
    EXPECT_EQ(answers[1].returnValue, 0u);
    // GET_MESSAGE hands out the LISTEN_CONF the fake queued for the LISTEN_REQ.
    EXPECT_EQ(answers[2].returnValue, 0u);
    EXPECT_EQ(answers[2].message[4], K_CAPI_CMD_LISTEN);
    EXPECT_EQ(answers[2].message[5], K_CAPI_SUB_CONF);
    // A second REGISTER while registered is refused with the abort value.
    EXPECT_EQ(answers[3].returnValue, K_CAPI_REGOSRESOURCEERR);
    EXPECT_EQ(answers[4].returnValue, 0u);
    EXPECT_EQ(job->GetApplId(), 0u);
    EXPECT_EQ(Manager().PlciPool().GetIdleCount(), 2u);
}

TEST_F(CapiServerJob, GetMessageWithNothingQueuedGivesTheControllersCode) {
    Register();
    Put(2, K_CAPIFUNC_GET_MESSAGE, [](CVyCAPIFuncData& r) { std::memset(r.MessageBytes(), 0xAB, 16); });
    Run(1);
    const auto answer = Answers().back();
    EXPECT_EQ(answer.returnValue, K_CAPI_RECEIVEQUEUEEMPTY);
    EXPECT_EQ(answer.message, std::vector<std::uint8_t>(16, 0xAB));
}

TEST_F(CapiServerJob, WaitForSignalIsAnsweredOnceAMessageArrived) {
    Register();
    Put(2, K_CAPIFUNC_WAIT_FOR_SIGNAL);
    Run(3);
    EXPECT_EQ(Answers().size(), 1u);
    EXPECT_TRUE(job->HasPendingReply());
    // A second wait meanwhile is answered at once, with the abort value.
    Put(3, K_CAPIFUNC_WAIT_FOR_SIGNAL);
    Run(1);
    ASSERT_EQ(Answers().size(), 2u);
    EXPECT_EQ(Answers().back().id, 3u);
    EXPECT_EQ(Answers().back().returnValue, K_CAPI_MSGOSRESOURCEERR);

    fake.OfferCall(applId, "1234", "301");
    Run(1);
    ASSERT_EQ(Answers().size(), 3u);
    EXPECT_EQ(Answers().back().id, 2u);
    EXPECT_EQ(Answers().back().returnValue, 0u);
    Put(4, K_CAPIFUNC_GET_MESSAGE);
    Run(1);
    const auto got = Answers().back();
    EXPECT_EQ(got.id, 4u);
    EXPECT_EQ(got.returnValue, 0u);
    EXPECT_EQ(got.message[4], K_CAPI_CMD_CONNECT);
    EXPECT_EQ(got.message[5], K_CAPI_SUB_IND);
}

TEST_F(CapiServerJob, AFailedRegisterGivesItsConnectionBack) {
    fake.InjectError(CVyCAPIControllerFake::kRegister, 0x1001);
    Put(1, K_CAPIFUNC_REGISTER);
    Run(1);
    EXPECT_EQ(Answers().back().returnValue, 0x1001u);
    EXPECT_EQ(job->GetApplId(), 0u);
    EXPECT_EQ(Manager().PlciPool().GetIdleCount(), 2u);
}

TEST_F(CapiServerJob, OtherMessagesDoNotStallItAndShutdownReleases) {
    Register();
    CVyMessage* other = nullptr;
    CVyMessage::NewMessage(other);
    other->Init(K_VYMSG_KIND_INFO, nullptr, K_VYDT_CAPI_JOBDATA_CAPISERVER, 1, 5, K_VYMSG_CODE_ALIVE);
    job->MessageQueue().Add(other, false);
    Put(2, K_CAPIFUNC_INSTALLED);
    Run(2);
    EXPECT_EQ(Answers().back().id, 2u);
    CVyMessage* shutdown = nullptr;
    CVyMessage::NewMessage(shutdown);
    shutdown->Init(K_VYMSG_KIND_INFO, nullptr, K_VYDT_CAPI_JOBDATA_CAPISERVER, 1, 5, K_VYMSG_CODE_SHUTDOWN);
    job->MessageQueue().Add(shutdown, false);
    const std::uint32_t registered = applId;
    Run(1);
    EXPECT_EQ(job->GetState(), K_CAPIJOB_STATE_ENDING);
    Run(2);
    EXPECT_FALSE(driver.IsFiled(job));
    // Released: the fake no longer knows the application.
    EXPECT_EQ(Manager().entryPoints.release(registered), K_CAPI_ILLAPPNR);
}
