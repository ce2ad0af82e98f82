#include "tsp/line_call_table.h"

#include "tsp/call_constants.h"

VyResult CVyLineCallTable::Add(std::uint32_t handle, std::uint32_t kind) {
    if (m_calls.count(handle) != 0) {
        return K_VYRES_FAIL;
    }
    m_calls[handle].kind = kind;
    return K_VYRES_OK;
}

VyResult CVyLineCallTable::Set(std::uint32_t handle, std::uint32_t kind, std::uint32_t callState,
                               std::uint32_t features, std::uint32_t features2) {
    const auto entry = m_calls.find(handle);
    if (entry == m_calls.end()) {
        return K_VYRES_FAIL;
    }
    entry->second.kind = kind;
    entry->second.callState = callState;
    entry->second.features = features;
    entry->second.features2 = features2;
    return K_VYRES_OK;
}

VyResult CVyLineCallTable::SetMembers(std::uint32_t handle, const std::vector<std::uint32_t>& members) {
    const auto entry = m_calls.find(handle);
    if (entry == m_calls.end()) {
        return K_VYRES_FAIL;
    }
    const std::size_t kept = members.size() < K_MAX_MEMBERS ? members.size() : K_MAX_MEMBERS;
    entry->second.members.assign(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(kept));
    return K_VYRES_OK;
}

void CVyLineCallTable::Remove(std::uint32_t handle) {
    m_calls.erase(handle);
}

void CVyLineCallTable::RemoveAll() {
    m_calls.clear();
}

bool CVyLineCallTable::Find(std::uint32_t handle, CVyTSPCallBaseInfo& info) const {
    const auto entry = m_calls.find(handle);
    if (entry == m_calls.end()) {
        return false;
    }
    info = entry->second;
    return true;
}

bool CVyLineCallTable::IsConferenceMember(std::uint32_t handle) const {
    std::size_t looked = 0;
    for (const auto& entry : m_calls) {
        if (++looked > K_MAX_CALLS) {
            break;
        }
        if (entry.first == handle || entry.second.kind != K_VYCALLKIND_CONFERENCE) {
            continue;
        }
        for (std::size_t i = 0; i < entry.second.members.size() && i < K_MAX_MEMBERS; ++i) {
            if (entry.second.members[i] == handle) {
                return true;
            }
        }
    }
    return false;
}

void CVyLineCallTable::ComputeFeatures(std::uint32_t& features, std::uint32_t& features2, std::uint32_t& callState,
                                       std::uint32_t kind, std::uint32_t handle) const {
    constexpr std::uint32_t kDrop = K_VYLINECALLFEATURE_DROP;
    constexpr std::uint32_t kTransfers2 = K_VYLINECALLFEATURE2_TRANSFERNORM | K_VYLINECALLFEATURE2_TRANSFERCONF;
    features = 0;
    features2 = 0;
    if (kind == K_VYCALLKIND_CONFERENCE) {
        features = callState == K_VYLINECALLSTATE_IDLE ? 0 : kDrop;
        return;
    }
    const bool member = IsConferenceMember(handle);
    switch (callState) {
        case K_VYLINECALLSTATE_OFFERING:
            features = member ? 0 : K_VYLINECALLFEATURE_ANSWER | kDrop;
            break;
        case K_VYLINECALLSTATE_DIALTONE:
            features = member ? 0 : kDrop | K_VYLINECALLFEATURE_DIAL;
            break;
        case K_VYLINECALLSTATE_ACCEPTED:
        case K_VYLINECALLSTATE_DIALING:
        case K_VYLINECALLSTATE_RINGBACK:
        case K_VYLINECALLSTATE_BUSY:
        case K_VYLINECALLSTATE_SPECIALINFO:
        case K_VYLINECALLSTATE_PROCEEDING:
        case K_VYLINECALLSTATE_ONHOLDPENDCONF:
        case K_VYLINECALLSTATE_DISCONNECTED:
        case K_VYLINECALLSTATE_UNKNOWN:
            features = member ? 0 : kDrop;
            break;
        case K_VYLINECALLSTATE_CONNECTED:
            if (member) {
                callState = K_VYLINECALLSTATE_CONFERENCED;
            } else {
                features = kDrop | K_VYLINECALLFEATURE_COMPLETETRANSF | K_VYLINECALLFEATURE_BLINDTRANSFER;
                features2 = kTransfers2;
            }
            break;
        case K_VYLINECALLSTATE_ONHOLD:
        case K_VYLINECALLSTATE_ONHOLDPENDTRANSFER:
            if (!member) {
                features = K_VYLINECALLFEATURE_UNHOLD | K_VYLINECALLFEATURE_COMPLETETRANSF;
                features2 = kTransfers2;
            }
            break;
        case K_VYLINECALLSTATE_CONFERENCED:
            if (!member) {
                callState = K_VYLINECALLSTATE_CONNECTED;
            }
            break;
        default:
            break;
    }
}
