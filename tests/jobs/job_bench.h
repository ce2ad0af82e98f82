// The in-process bench of the job tests: a distributor whose posts go into one queue instead
// of Windows message queues, receiver cores registered under their ids, and Pump, which
// hands every queued message to the core of its id on the test's own thread until nothing
// is left. Runs the same in the native and the Windows build; no traffic leaves the process.
// The bench also installs a manual clock for the timers and records the direct sends instead
// of making them.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/clock.h"
#include "foundation/lock_table.h"
#include "jobs/direct_sender.h"
#include "job_fakes.h"
#include "threads/distributor.h"

class CBenchPoster : public IVyMessagePoster {
public:
    ~CBenchPoster() override;
    bool Post(const CVyMsgDistributeData& target, std::uint32_t messageNumber, std::uintptr_t wParam,
              std::intptr_t lParam) override;
    // The next queued message and its receiver id; false when the queue is empty.
    bool Take(std::uint16_t& receiverId, CVyMessage*& message);

private:
    std::deque<std::pair<std::uint16_t, CVyMessage*>> m_queue;
};

// One direct send the jobs asked for.
struct CDirectSend {
    std::string host;
    std::uint32_t port = 0;
    std::string payload;
};

// Records the direct sends; a send to a routed port is also carried to that owner as the job
// its text makes (CarryJobText), as if the peer had read it from its socket.
class CRecordingDirectSender : public IVyDirectSender {
public:
    VyResult Send(const std::string& host, std::uint32_t port, const std::string& payload,
                  std::uint32_t connectTimeoutMs) override {
        sends.push_back({host, port, payload});
        lastTimeoutMs = connectTimeoutMs;
        const auto route = routes.find(port);
        if (result == K_VYRES_OK && route != routes.end()) {
            CarryJobText(distributor, payload, route->second);
        }
        return result;
    }
    std::vector<CDirectSend> sends;
    std::uint32_t lastTimeoutMs = 0;
    VyResult result = K_VYRES_OK;
    std::map<std::uint32_t, std::uint16_t> routes;  // port to owner id
    CVyMsgDistributor* distributor = nullptr;
};

class CJobBench {
public:
    // Registers the job records (and the layers below), starts the distributor and installs
    // the clock and the direct sender.
    CJobBench();
    // Releases what is still queued, restores clock and sender.
    ~CJobBench();

    CVyMsgDistributor* Distributor() { return &m_distributor; }
    CVyManualClock& Clock() { return m_clock; }
    CRecordingDirectSender& DirectSends() { return m_directSender; }

    // Registers the core under the id (the bench does not own it).
    void Attach(std::uint16_t id, IReceiverCore& core);
    // A recorder of the bench, registered under the id.
    CRecorder& Recorder(std::uint16_t id);
    // A scripted fake of the bench under the id (2048, 2061).
    CAnsweringFake& Answering(std::uint16_t id);
    // The connection manager's stand-in of the bench (2062).
    CWireFake& Wire();
    // An owner of a job table of the mode, registered under the id.
    CJobOwnerStandIn& Owner(std::uint16_t id, std::int32_t mode);

    // Delivers queued messages until none is left; a message for an id without a core is
    // released. The number delivered.
    std::size_t Pump();

private:
    CVyLockTable m_lockTable;
    CBenchPoster m_poster;
    CVyMsgDistributor m_distributor{&m_poster};
    CVyManualClock m_clock{1000};
    CVyScopedClock m_clockInstalled{m_clock};
    CRecordingDirectSender m_directSender;
    std::map<std::uint16_t, IReceiverCore*> m_cores;
    std::vector<std::unique_ptr<IReceiverCore>> m_ownedCores;
};
