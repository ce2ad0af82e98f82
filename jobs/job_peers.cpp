/*
 * Decides whom a job may serve by searching its table for another client job in RUN. Both public
 * functions share FindRunningClient and differ in the match: login name and peer address on the
 * server side, server endpoint address on the client side.
 */
#include "jobs/job_peers.h"

#include "jobs/job_data.h"
#include "jobs/job_table.h"

namespace {

// The first client job in RUN of the table that satisfies matches; null when none.
template <typename Match>
const CVyIMSGJobData* FindRunningClient(const CVyIMSGJobData& job, Match matches) {
    const CVyIMSGJobDataHandler* table = job.GetJobTable();
    const CVyJobMap* clients = table != nullptr ? table->GetJobsOfType(K_VYJBDT_TP_CLIENT) : nullptr;
    if (clients == nullptr) {
        return nullptr;
    }
    for (const auto& [id, client] : *clients) {
        // The asking job is skipped, so a client job in RUN cannot vouch for itself.
        if (client != &job && client->GetState() == K_VYJOBSTATE_RUN && matches(*client)) {
            return client;
        }
    }
    return nullptr;
}

}  // namespace

const CVyIMSGJobData* VyFindLoggedOnClient(const CVyIMSGJobData& job) {
    const std::uint32_t address = job.GetPeerAddress();
    // Without this test an unset address or name would match a client job whose own is unset too.
    if (address == 0 || job.GetLoginName().empty()) {
        return nullptr;
    }
    return FindRunningClient(job, [&](const CVyIMSGJobData& client) {
        return client.GetLoginName() == job.GetLoginName() && client.GetPeerAddress() == address;
    });
}

bool VyAcceptFromServer(CVyIMSGJobData& job) {
    if (!job.IsFromNetwork()) {
        return true;
    }
    const CVyIMSGJobData* client = FindRunningClient(job, [&](const CVyIMSGJobData& candidate) {
        return candidate.ServerEndpoint().GetAddress() == job.GetRemoteAddress();
    });
    if (client == nullptr) {
        return false;
    }
    job.ServerEndpoint() = client->ServerEndpoint();
    return true;
}
