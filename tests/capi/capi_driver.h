// CCapiDriver: the owner of a CAPI manager for the tests, as receiver 2061.
//
// It binds the manager to the controller fake, files the CAPI jobs that arrive as REQUESTs
// (parent, owner, request message), and routes other messages to the job named by their
// destination reference. Each Pass reads GET_MESSAGE of the manager's ApplID into the
// received list (a DATA_B3_IND with its data bytes, which the fake keeps in this process),
// steps every job once, answers every indication that all jobs passed
// unhandled (CONNECT_IND with CONNECT_RESP Reject 1, DISCONNECT_IND with DISCONNECT_RESP:
// CAPI wants every indication answered), removes the jobs in state 33 and drops the
// messages every job passed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "capi/capi_job.h"
#include "capi/capi_manager.h"
#include "capi_controller_fake.h"
#include "job_fakes.h"
#include "jobs/job_owner.h"

class CCapiDriver : public IReceiverCore, public IVyJobOwner {
public:
    CCapiDriver(CVyMsgDistributor* distributor, CVyCAPIControllerFake& fake);
    ~CCapiDriver() override;

    CVyMsgDistributor* GetJobDistributor() const override { return m_distributor; }
    CVyCAPIManager& Manager() { return m_manager; }

    // Registers the manager's application at the fake (manager.applId) with its list.
    void RegisterApplication();
    // Files job with the request (may be null); the driver owns the job.
    CVyCAPIJobData* File(std::unique_ptr<CVyCAPIJobData> job, CVyMessage* request = nullptr);
    void Receive(CVyMessage* message) override;
    void Pass();
    // The filed jobs still there.
    std::size_t JobCount() const { return m_jobs.size(); }
    bool IsFiled(const CVyCAPIJobData* job) const;
    // Indications the driver answered for no job, by command.
    const std::vector<std::uint8_t>& AnsweredForNoJob() const { return m_fallbacks; }
    std::size_t ReceivedCount();

private:
    void FetchReceived();
    void AnswerUnhandled();

    CVyMsgDistributor* m_distributor;
    CVyCAPIControllerFake& m_fake;
    CVyCAPIManager m_manager;
    std::vector<std::unique_ptr<CVyCAPIJobData>> m_jobs;
    std::uint32_t m_nextId = 500;
    std::uint64_t m_receiveNumber = 0;
    std::vector<std::uint8_t> m_fallbacks;
};
