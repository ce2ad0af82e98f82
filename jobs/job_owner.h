// The thread that owns a job table and its jobs, as the jobs see it.
//
// A job posts its messages through the distributor of its owner thread, under the owner's
// message id (given with the owner, see CVyIMSGJobData::SetOwnerThread). The framework
// thread of the Windows build is one such owner; the jobs need no more of it than this, so
// they stay free of Windows headers and the owner can be stood in for in tests.
//
// Platform-free: no Windows header.
#pragma once

class CVyMsgDistributor;

class IVyJobOwner {
public:
    virtual ~IVyJobOwner() = default;
    // The distributor the owner's messages go through; null when the owner has none (then
    // nothing can be posted).
    virtual CVyMsgDistributor* GetJobDistributor() const = 0;
};
