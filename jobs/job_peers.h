// Whom a job may serve, by the logged-on client jobs of its table.
//
// The job protocol has no authentication: a peer is whoever logged on through a client job
// (type 17, which carries the log-on exchange) that is in RUN. So a server-side job serves a peer
// only while a client job in RUN has the job's login name and the job's peer address (the
// real remote address of a job from the network), and a client-side job that came from the
// network is taken only from the server a client job in RUN is logged on to.
//
// Platform-free: no Windows header.
#pragma once

class CVyIMSGJobData;

// Server side: the client job in RUN of job's table with job's login name and peer address;
// null when there is none, or job has no table, no login name or no peer address.
const CVyIMSGJobData* VyFindLoggedOnClient(const CVyIMSGJobData& job);

// Client side: true for a job that did not come from the network. A job from the network
// needs a client job in RUN of its table whose server endpoint has the job's remote address;
// it then takes that server endpoint as its own (its answers go back to that server) and
// true. False otherwise.
bool VyAcceptFromServer(CVyIMSGJobData& job);
