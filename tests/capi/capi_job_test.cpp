// The CAPI job base and the handling of received messages: numbering, framework answers,
// the connection time-out check, and what the indication and confirmation handling take,
// leave to other jobs, and answer.
#include "capi/capi_job.h"

#include <gtest/gtest.h>

#include "capi/capi_manager.h"
#include "capi/capi_results.h"
#include "capi_job_bench.h"

namespace {

// A job that only reads what it received; the state is the test's.
class CProbeJob : public CVyCAPIJobData {
public:
    // The fixed DIAL type files the probes of one test under the same job type. Data type and job
    // type share this constant, as the request message test shows by passing it to Init.
    CProbeJob() : CVyCAPIJobData(K_VYDT_CAPI_JOBDATA_DIAL) {}
    // A driver pass handles what was received and then hands back the last result. StateMachine
    // moves nothing, so a state set by a test changes only through the message handling under
    // test.
    VyResult Step() override {
        ReadReceived();
        return StateMachine();
    }
    VyResult StateMachine() override { return GetResult(); }
};

// Builds a message in CAPI wire form: an 8-byte header of total length, application, command,
// subcommand and message number, words low byte first, then the parameters. Only the low 16 bits
// of applId fit the header.
std::vector<std::uint8_t> Message(std::uint8_t command, std::uint8_t subcommand, std::uint16_t number,
                                  std::uint32_t applId, const std::vector<std::uint8_t>& parameters) {
    std::vector<std::uint8_t> m;
    // The length counts the header too: a Dword and three more bytes make 8 + 7 = 15, written as
    // 0F 00.
    const std::size_t length = 8 + parameters.size();
    m = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(applId),
         static_cast<std::uint8_t>(applId >> 8), command, subcommand, static_cast<std::uint8_t>(number),
         static_cast<std::uint8_t>(number >> 8)};
    m.insert(m.end(), parameters.begin(), parameters.end());
    return m;
}

// Low byte first, as CAPI expects: 0x00010101 becomes 01 01 01 00.
std::vector<std::uint8_t> Dword(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Takes the left side by value, so the caller's vector stays as it was. It lets a case write its
// parameters as a Dword followed by loose bytes.
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Reads the number from bytes 6 and 7, where Message puts it: 34 12 gives 0x1234.
std::uint16_t NumberOf(const CVyCAPIControllerFake::PutRecord& put) {
    return static_cast<std::uint16_t>(put.bytes[6] | (put.bytes[7] << 8));
}

class CapiJobBase : public CapiJobBench {
protected:
    // The driver takes ownership of the job, so the pointer returned is only borrowed and a test
    // must not delete it. The cast down holds because the job filed is a CProbeJob.
    CProbeJob* FileProbe() {
        auto* job = static_cast<CProbeJob*>(driver.File(std::make_unique<CProbeJob>()));
        job->SetApplId(ApplId());
        return job;
    }
    // A connection of job in use, with plci as its PLCI.
    CLChPLCI* Connect(CProbeJob& job, std::uint32_t plci) {
        // Borrow brings one PLCI object from the manager's pool into the job's, and Take puts it
        // in use, in that order. EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_EQ(job.Connections().Borrow(Manager().PlciPool(), 1, false), K_VYRES_OK);
        CLChConnection* taken = nullptr;
        EXPECT_EQ(job.Connections().Take(taken), K_VYRES_OK);
        taken->Message().plci = plci;
        return taken->AsPlci();
    }
    // Runs after the bench constructor, which has registered the application, so ApplId is already
    // set when the PLCI objects are made. Connect has nothing to borrow without them.
    void SetUp() override { MakePlcis(4); }
};

}  // namespace

// The counter is kept in the manager: a value set there decides the next number of a filed job.
// After 65535 comes 0, so 0 is a number a message can carry.
TEST_F(CapiJobBase, JobsOfOneParentShareTheCounterWhichWrapsToZero) {
    CProbeJob* first = FileProbe();
    CProbeJob* second = FileProbe();
    const std::uint16_t a = first->NextMessageNumber();
    const std::uint16_t b = second->NextMessageNumber();
    EXPECT_NE(a, b);
    EXPECT_EQ(second->GetMessageNumber(), b);
    Manager().SetMessageNumber(65535);
    EXPECT_EQ(first->NextMessageNumber(), 0);
    // Without a parent the job counts on its own, wrapping the same way.
    CProbeJob alone;
    alone.SetMessageNumber(65535);
    EXPECT_EQ(alone.NextMessageNumber(), 0);
}

// An info expects no answer, so the call fails, yet it still consumes the message. Callers must
// not touch the message afterwards, whatever the result.
TEST_F(CapiJobBase, AnswerRequestOfAnInfoPostsNothingAndFreesIt) {
    CProbeJob* job = FileProbe();
    CVyMessage* info = nullptr;
    CVyMessage::NewMessage(info);
    info->SetKind(K_VYMSG_KIND_INFO);
    EXPECT_EQ(job->AnswerRequest(info, K_VYMSG_CODE_ACCEPTED, false), K_VYRES_FAIL);
    EXPECT_FALSE(CVyMessage::IsLive(info));
    // Delivers anything that was posted, so the count of zero shows that nothing was sent and not
    // that it is still waiting.
    bench.Pump();
    EXPECT_EQ(jobReceiver.Count(), 0u);
}

TEST_F(CapiJobBase, ARequestMessageNeverOwnsItsJob) {
    // The request carries the job itself; deleting the job must not delete it twice.
    auto job = std::make_unique<CProbeJob>();
    CVyMessage* request = nullptr;
    CVyMessage::NewMessage(request);
    request->Init(K_VYMSG_KIND_REQUEST, VyCapiJobAsData(job.get()), K_VYDT_CAPI_JOBDATA_DIAL, 1, 5, 0);
    job->SetRequestMessage(request);
    // SetRequestMessage takes the job pointer out of the message but leaves the data type.
    // Otherwise job and message would each hold the other, and freeing one would free the other
    // again.
    EXPECT_EQ(request->GetData(), nullptr);
    EXPECT_EQ(request->GetDataType(), K_VYDT_CAPI_JOBDATA_DIAL);
    // Ownership runs one way: the job holds its request and frees it when it is destroyed.
    job.reset();
    EXPECT_FALSE(CVyMessage::IsLive(request));
}

// The result is 1 when no connection is left to wait for. The next test gets 0, because its
// connection is still clearing.
TEST_F(CapiJobBase, CheckConnectionsOfAnEmptyPoolAnswersOneAndSendsNothing) {
    CProbeJob* job = FileProbe();
    EXPECT_EQ(job->CheckConnections(), 1);
    EXPECT_TRUE(fake.GetPutLog().empty());
}

// The time-out is handled in two steps within one check: TRANSFERRED becomes ACTIVE, then ACTIVE
// becomes CLEARING with a DISCONNECT_REQ. That is why the previous state reads ACTIVE and not
// TRANSFERRED.
TEST_F(CapiJobBase, TransferredCallWhoseTimerRanOutIsForcedActiveThenCleared) {
    CProbeJob* job = FileProbe();
    CLChPLCI* connection = Connect(*job, 0x0101);
    connection->SetState(K_CLCH_TRANSFERRED);
    connection->HasStateChanged(true);
    Advance(61000);
    EXPECT_EQ(job->CheckConnections(), 0);
    EXPECT_EQ(connection->GetPreviousState(), K_CLCH_ACTIVE);
    EXPECT_EQ(connection->GetState(), K_CLCH_CLEARING);
    ASSERT_EQ(fake.PutsOf(K_CAPI_CMD_DISCONNECT, K_CAPI_SUB_REQ).size(), 1u);
    // A second check without a change asks for nothing more.
    job->CheckConnections();
    EXPECT_EQ(fake.PutsOf(K_CAPI_CMD_DISCONNECT, K_CAPI_SUB_REQ).size(), 1u);
}

// The response must repeat the indication's number, 0x1234, and not draw a new one from the
// counter. The low word of NCCI 0x00010101 is its PLCI, 0x0101.
TEST_F(CapiJobBase, DisconnectB3RespCarriesTheNumberOfItsIndication) {
    CProbeJob* job = FileProbe();
    CLChPLCI* connection = Connect(*job, 0x0101);
    CLChConnection* b3 = nullptr;
    ASSERT_EQ(connection->GetNcciPool().Take(b3), K_VYRES_OK);
    b3->Message().ncci = 0x00010101;
    fake.Deliver(ApplId(), Message(K_CAPI_CMD_DISCONNECT_B3, K_CAPI_SUB_IND, 0x1234, ApplId(),
                                   Dword(0x00010101) + std::vector<std::uint8_t>{0x01, 0x33, 0}));
    Run(1);
    const auto responses = fake.PutsOf(K_CAPI_CMD_DISCONNECT_B3, K_CAPI_SUB_RESP);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(NumberOf(responses[0]), 0x1234);
    EXPECT_EQ(b3->AsNcci()->stateWords[0], K_CLCH_B3_IDLE);
    // The indication carried reason 0x3301 (bytes 01 33), which does not end up as the job's last
    // info.
    EXPECT_EQ(job->GetLastInfo(), 0u);
}

// Both jobs see the message in the same pass, but only the one whose connection has PLCI 0x0201
// handles it. Exactly one response goes out, so the other job must neither answer nor take a
// connection.
TEST_F(CapiJobBase, AnIndicationForAnotherJobsConnectionIsLeftToIt) {
    CProbeJob* first = FileProbe();
    CProbeJob* second = FileProbe();
    CLChPLCI* held = Connect(*second, 0x0201);
    fake.Deliver(ApplId(), Message(K_CAPI_CMD_CONNECT_ACTIVE, K_CAPI_SUB_IND, 0x2222, ApplId(),
                                   Dword(0x0201) + std::vector<std::uint8_t>{0, 0, 0}));
    Run(1);
    EXPECT_EQ(held->GetState(), K_CLCH_ACTIVE);
    ASSERT_EQ(fake.PutsOf(K_CAPI_CMD_CONNECT_ACTIVE, K_CAPI_SUB_RESP).size(), 1u);
    EXPECT_EQ(NumberOf(fake.PutsOf(K_CAPI_CMD_CONNECT_ACTIVE, K_CAPI_SUB_RESP)[0]), 0x2222);
    EXPECT_EQ(first->Connections().GetBusyCount(), 0u);
}

TEST_F(CapiJobBase, IncomingCallOutsideTakingStateIsLeftAndTheDriverRejectsIt) {
    CProbeJob* job = FileProbe();
    // The called number does match, so the state alone is what keeps the job from taking the call.
    job->SetOwnNumber("493012345");
    fake.OfferCall(ApplId(), "493012345", "301");
    Run(1);
    EXPECT_EQ(job->Connections().GetBusyCount(), 0u);
    const auto responses = fake.PutsOf(K_CAPI_CMD_CONNECT, K_CAPI_SUB_RESP);
    ASSERT_EQ(responses.size(), 1u);
    // PLCI, then Reject 1 (ignore the call).
    EXPECT_EQ(responses[0].bytes[12], 1);
    EXPECT_TRUE(fake.Unanswered().empty());
}

// Numbers are compared by their digits: "+49 (30) 123-45" gives 493012345. The caller's number
// keeps its leading zero.
TEST_F(CapiJobBase, IncomingCallToTheOwnDigitsIsAcceptedInTakingState) {
    CProbeJob* job = FileProbe();
    job->SetOwnNumber("493012345");
    job->SetState(K_CAPIJOB_STATE_TAKING_CALLS);
    fake.OfferCall(ApplId(), "+49 (30) 123-45", "0301");
    Run(1);
    // Nothing was borrowed beforehand, so the connection counted here was obtained by the call
    // handling itself.
    ASSERT_EQ(job->Connections().GetBusyCount(), 1u);
    CLChConnection* taken = nullptr;
    ASSERT_EQ(job->Connections().FindByTag(0, taken), K_VYRES_OK);
    EXPECT_EQ(taken->AsPlci()->GetState(), K_CLCH_CONNECT_RESP_SENT);
    EXPECT_EQ(job->GetCallerNumber(), "0301");
    const auto responses = fake.PutsOf(K_CAPI_CMD_CONNECT, K_CAPI_SUB_RESP);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].bytes[12], 0);
    EXPECT_TRUE(driver.AnsweredForNoJob().empty());
}

// 0x8001 has the top bit set and marks a message type; 0x0018 does not. The second case expects
// the 0x8001 left by the first, so the order of the cases matters. Both indications are answered,
// stored or not.
TEST_F(CapiJobBase, InfoIndicationStoresOnlyMessageTypes) {
    CProbeJob* job = FileProbe();
    CLChPLCI* connection = Connect(*job, 0x0101);
    const struct {
        std::uint16_t infoNumber;
        std::uint32_t stored;
    } cases[] = {{0x8001, 0x8001}, {0x0018, 0x8001}};
    std::uint16_t number = 0x3000;
    for (const auto& c : cases) {
        fake.Deliver(ApplId(), Message(K_CAPI_CMD_INFO, K_CAPI_SUB_IND, number++, ApplId(),
                                       Dword(0x0101) + std::vector<std::uint8_t>{static_cast<std::uint8_t>(c.infoNumber),
                                                                                 static_cast<std::uint8_t>(c.infoNumber >> 8), 0}));
        Run(1);
        EXPECT_EQ(connection->Message().infoNumber, c.stored) << std::hex << c.infoNumber;
    }
    EXPECT_EQ(fake.PutsOf(K_CAPI_CMD_INFO, K_CAPI_SUB_RESP).size(), 2u);
}

TEST_F(CapiJobBase, OnlyAListenConfOfTheLastNumberWithInfoZeroConfirmsListening) {
    const struct {
        const char* name;
        std::uint16_t numberOffset;
        std::uint16_t info;
        std::uint32_t confirmed;
    } cases[] = {
        {"another number", 5, 0, 0},
        {"error Info", 0, 0x2002, 0},
        {"the job's own, Info 0", 0, 0, 1},
    };
    for (const auto& c : cases) {
        // The flag lives in the manager and outlasts a case, so it is cleared before each one.
        Manager().SetListenConfirmed(0);
        CProbeJob* job = FileProbe();
        ASSERT_EQ(job->SendListenReq(1, 0x30, 0x11), K_VYRES_OK);
        // The fake's own LISTEN_CONF is replaced by the case's.
        void* drop = nullptr;
        // Taken off the queue and dropped; otherwise the job would read this confirmation too, and
        // it could set the flag in the cases that expect 0.
        Manager().entryPoints.getMessage(ApplId(), &drop);
        // The job's last number is that of the LISTEN_REQ just sent, so offset 0 matches it and
        // offset 5 does not.
        const auto number = static_cast<std::uint16_t>(job->GetMessageNumber() + c.numberOffset);
        fake.Deliver(ApplId(), Message(K_CAPI_CMD_LISTEN, K_CAPI_SUB_CONF, number, ApplId(),
                                       Dword(1) + std::vector<std::uint8_t>{static_cast<std::uint8_t>(c.info),
                                                                            static_cast<std::uint8_t>(c.info >> 8)}));
        Run(1);
        EXPECT_EQ(Manager().GetListenConfirmed(), c.confirmed) << c.name;
        // Ends this case's job and gives the driver a pass to act on it before the next case files
        // its own.
        job->SetState(K_CAPIJOB_STATE_ENDED);
        Run(1);
    }
}
