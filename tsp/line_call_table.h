// The table a TSP line keeps on its calls (TSPCALLBASEINFO per call handle): each call's
// kind, last state and call features, and for a conference call (kind 14) the calls joined
// in it. From it the line computes the call features of its calls, knowing which calls are
// conference members.
//
// The table does not lock: its line guards it (the calls use it from their own threads).
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "result/result_codes.h"

struct CVyTSPCallBaseInfo {
    std::uint32_t value1 = 0;
    std::uint32_t callState = 0;  // the state last set by the call
    std::uint32_t kind = 0;
    std::uint32_t features = 0;
    std::uint32_t features2 = 0;
    std::int32_t value = -1;
    std::vector<std::uint32_t> members;  // handles of the calls joined in a conference
};

class CVyLineCallTable {
public:
    // Calls and conference members looked at.
    static constexpr std::size_t K_MAX_CALLS = 8;
    static constexpr std::size_t K_MAX_MEMBERS = 8;

    // An empty entry of the kind for a new call: 0; K_VYRES_FAIL when the call has one.
    VyResult Add(std::uint32_t handle, std::uint32_t kind);
    // Replaces kind, state and features of the call's entry: 0; K_VYRES_FAIL for an unknown call.
    VyResult Set(std::uint32_t handle, std::uint32_t kind, std::uint32_t callState, std::uint32_t features,
                 std::uint32_t features2);
    // The calls joined in the conference call (at most 8 are kept): 0; K_VYRES_FAIL for an
    // unknown call.
    VyResult SetMembers(std::uint32_t handle, const std::vector<std::uint32_t>& members);
    void Remove(std::uint32_t handle);
    void RemoveAll();
    std::size_t GetCount() const { return m_calls.size(); }
    // TRUE and the entry when the call has one.
    bool Find(std::uint32_t handle, CVyTSPCallBaseInfo& info) const;

    // TRUE when another call of kind 14 lists the call among its members (at most 8 calls
    // and 8 members of each are looked at).
    bool IsConferenceMember(std::uint32_t handle) const;

    // The call features of the call of the kind in callState (both sets cleared first):
    //   conference call (14): DROP in every state but IDLE;
    //   otherwise, m = IsConferenceMember:
    //     OFFERING ANSWER|DROP, DIALTONE DROP|DIAL, ACCEPTED, DIALING, RINGBACK, BUSY,
    //     SPECIALINFO, PROCEEDING, ONHOLDPENDCONF, DISCONNECTED, UNKNOWN DROP, each unless m;
    //     CONNECTED: m: the state becomes CONFERENCED, no features; else
    //       DROP|COMPLETETRANSF|BLINDTRANSFER and features 2 TRANSFERNORM|TRANSFERCONF;
    //     ONHOLD, ONHOLDPENDTRANSFER unless m: UNHOLD|COMPLETETRANSF, features 2 as above;
    //     CONFERENCED: no features; the state becomes CONNECTED when the call is no member;
    //     IDLE and any other value: none.
    void ComputeFeatures(std::uint32_t& features, std::uint32_t& features2, std::uint32_t& callState,
                         std::uint32_t kind, std::uint32_t handle) const;

private:
    std::map<std::uint32_t, CVyTSPCallBaseInfo> m_calls;
};
