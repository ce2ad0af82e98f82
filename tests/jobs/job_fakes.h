// Stand-ins for the receivers the jobs post to, and the owner of a job table.
//
// Each is a receiver core: it is handed every framework message that reaches its id and owns
// it from then on. The in-process bench (job_bench.h) delivers to the cores on the test's
// thread; the Windows owner thread (owner_thread_win32.h) hosts a core on a thread of its
// own. The recorders lock, so a test may look at them while a thread delivers.
//
//   CRecorder        keeps every message (2050, 2054, 2055, 2063, 2089, 2110)
//   CAnsweringFake   a recorder that answers requests by data type from a script: the data
//                    server 2048 (records, DATA_FOUND, DATA_FOUND_LOCKED ...) and the CAPI
//                    job receiver 2061 (ACCEPTED, REFUSED)
//   CWireFake        the connection manager 2062: answers connection requests, and carries
//                    the job text of every send to the owner registered for the destination
//                    port, as a job made from that text with the loopback sender address
//   CJobOwnerStandIn the thread that owns a job table: steps each job with the machine of the
//                    table's mode, removes ended jobs, routes arriving messages
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "jobs/job_data.h"
#include "jobs/job_owner.h"
#include "jobs/job_table.h"
#include "jobs/message_owner.h"
#include "net/socket_data.h"

class CVyMsgDistributor;

constexpr std::uint32_t kLoopbackAddress = 0x7F000001;  // 127.0.0.1

class IReceiverCore {
public:
    virtual ~IReceiverCore() = default;
    // Takes the message over.
    virtual void Receive(CVyMessage* message) = 0;
};

// What a test looks at of a received message (copied, so the message may go meanwhile).
struct CReceived {
    std::int32_t kind = 0;
    std::int32_t command = 0;
    std::int32_t subcommand = 0;
    std::int32_t dataType = 0;
    std::int32_t code = 0;
    std::uint16_t sender = 0;
    std::uint32_t sequence = 0;
    std::uint32_t destinationRef = 0;
    std::uint32_t sourceRef = 0;
    std::uint32_t auxValue = 0;
    std::string text;   // CSTRING's text, INFODATA's and LOGDATA's value, a send's payload
    std::string name;   // INFODATA's name, a send's destination host
    std::uint32_t number = 0;  // a send's destination port, a call record's word
    std::string callNumber;    // a call record's number
    std::uint32_t callState = 0;
};

CReceived Describe(const CVyMessage& message);

// The header words a request should have: kind, subtype, second word and the references.
struct CRequestHeader {
    std::int32_t kind = 0;
    std::int32_t command = 0;
    std::int32_t subcommand = 0;
    std::uint32_t destinationRef = 0;
    std::uint32_t sourceRef = 0;
    std::uint32_t auxValue = 0;
};
// True when seen has exactly those header words (gtest prints the message's words otherwise).
bool HasHeader(const CReceived& seen, const CRequestHeader& header);

class CRecorder : public IReceiverCore {
public:
    void Receive(CVyMessage* message) override;
    std::vector<CReceived> Received() const;
    std::size_t Count() const;
    // The received messages still kept (the recorder owns them).
    void WithKept(const std::function<void(const std::vector<CVyMessagePtr>&)>& look) const;

protected:
    // Keeps the message; returns it for a further look (still owned by the recorder).
    CVyMessage* Keep(CVyMessage* message);

private:
    mutable std::mutex m_mutex;
    std::vector<CVyMessagePtr> m_kept;
    std::vector<CReceived> m_received;
};

// One scripted answer: the code and, when a maker is given, the record the answer carries
// (else the answer carries the request's own record back), of dataType when that is not 0
// (else of the request's type).
struct CAnswer {
    std::int32_t code = 0;
    std::function<CVyData*()> makeRecord;
    std::int32_t dataType = 0;
};

// The sequence number a job text travels under (the stand-ins carry it; nothing reads it).
constexpr std::uint32_t kCarriedSequence = 0;
// Makes a job of the text (the sender at the loopback address) and posts it to ownerId as the
// connection manager would hand it on: an INFO message whose destination reference is the
// job's idtarget. The read's result.
VyResult CarryJobText(CVyMsgDistributor* distributor, const std::string& text, std::uint16_t ownerId);

class CAnsweringFake : public CRecorder {
public:
    CAnsweringFake(CVyMsgDistributor* distributor, std::uint16_t id) : m_distributor(distributor), m_id(id) {}

    // Requests of the data type are answered in turn from the answers, the last one again
    // and again. A request of a type without answers is only recorded. With a second word
    // (the request's subcommand) the script holds only for requests of that word, and comes
    // before a script of the type alone.
    void Script(std::int32_t dataType, std::vector<CAnswer> answers, std::int32_t secondWord = -1);
    void Receive(CVyMessage* message) override;

private:
    CVyMsgDistributor* m_distributor;
    std::uint16_t m_id;
    std::mutex m_scriptMutex;
    using ScriptKey = std::pair<std::int32_t, std::int32_t>;  // data type, second word (-1: any)
    std::map<ScriptKey, std::vector<CAnswer>> m_scripts;
    std::map<ScriptKey, std::size_t> m_next;
};

class CWireFake : public CRecorder {
public:
    CWireFake(CVyMsgDistributor* distributor) : m_distributor(distributor) {}

    // The job text of a send to this port goes to the owner with the id.
    void Route(std::uint32_t port, std::uint16_t ownerId);
    // Connection requests are answered with this port in the record's remote end, as the
    // connection manager reports the connection's local port (0: the record as it came).
    void SetConnectLocalPort(std::uint32_t port) { m_connectLocalPort = port; }
    void Receive(CVyMessage* message) override;
    // Results of reading the texts that were sent, in order.
    std::vector<VyResult> ReadResults() const;

private:
    void Carry(const CVySocketData& record);

    CVyMsgDistributor* m_distributor;
    mutable std::mutex m_routeMutex;
    std::map<std::uint32_t, std::uint16_t> m_routes;
    std::vector<VyResult> m_readResults;
    std::uint32_t m_connectLocalPort = 0;
};

// One step the owner made: the job, the state after it and the result.
struct CStepRecord {
    std::uint32_t jobId = 0;
    std::int32_t state = 0;
    VyResult result = 0;
};

class CJobOwnerStandIn : public IReceiverCore, public IVyJobOwner {
public:
    // A table of the mode owned by id, announcing counts, with a signal event and signals 1
    // and 2.
    CJobOwnerStandIn(CVyMsgDistributor* distributor, std::uint16_t id, std::int32_t mode);
    // Removes and deletes every job left.
    ~CJobOwnerStandIn() override;

    CVyMsgDistributor* GetJobDistributor() const override { return m_distributor; }
    std::uint16_t GetId() const { return m_id; }
    CVyIMSGJobDataHandler& Table() { return m_table; }

    // Files the job (the owner owns it from now on) and returns it.
    template <typename Job>
    Job* File(std::unique_ptr<Job> job) {
        Job* filed = job.release();
        m_table.Add(filed);
        return filed;
    }
    // One step of the job with the table's machine; the result.
    VyResult Step(CVyIMSGJobData& job);
    // One step of every job, in id order; then every ENDED job is removed and deleted.
    void StepAll();
    // Every step made, in order (a copy: the owner's thread may step meanwhile).
    std::vector<CStepRecord> Steps() const;
    // The states the job went through, one per step.
    std::vector<std::int32_t> StatesOf(std::uint32_t jobId) const;
    // Ids of the jobs removed after they ended, in order.
    std::vector<std::uint32_t> Removed() const;

    // Routing: a message naming a filed job (its destination reference) goes to that job's
    // queue, except a job carried for another type; otherwise to the active root. A job
    // that comes with no such target is filed (the stand-in for the root's filing), unless
    // it is a CONFIRMATION, which answers nothing here; anything else is released.
    void Receive(CVyMessage* message) override;

private:
    CVyMsgDistributor* m_distributor;
    std::uint16_t m_id;
    CVyIMSGJobDataHandler m_table;
    mutable std::mutex m_recordMutex;  // guards what the steps recorded
    std::vector<CStepRecord> m_steps;
    std::vector<std::uint32_t> m_removed;
};
