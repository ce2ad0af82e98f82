#include "tsp/tapi_line_message.h"

#include <new>

VyResult CVyTAPIRequestMap::AddRequest(std::unique_ptr<CVyTAPIRequest> request) {
    if (!request) {
        return SetLastResult(K_VYRES_POINTER);
    }
    if (m_requests.size() >= K_MAX_REQUESTS) {
        return SetLastResult(K_VYRES_FULL);
    }
    if (m_requests.count(request->requestId) != 0) {
        return SetLastResult(K_VYRES_DUPLICATE);
    }
    const std::uint32_t key = request->requestId;
    m_requests.emplace(key, std::move(request));
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyTAPIRequestMap::CreateRequest(CVyTAPIRequest*& out, std::uint32_t requestId) {
    out = nullptr;
    if (requestId == 0) {
        return SetLastResult(K_VYRES_FAIL);
    }
    std::unique_ptr<CVyTAPIRequest> request(new (std::nothrow) CVyTAPIRequest());
    if (!request) {
        return SetLastResult(K_VYRES_NOMEMORY);
    }
    request->requestId = requestId;
    CVyTAPIRequest* made = request.get();
    // A refused request goes with its unique_ptr.
    if (VyFailed(AddRequest(std::move(request)))) {
        return m_lastResult;
    }
    out = made;
    return SetLastResult(K_VYRES_OK);
}

bool CVyTAPIRequestMap::HasRequestForCall(std::uint32_t callHandle) {
    for (const auto& entry : m_requests) {
        if (entry.second->callHandle == callHandle) {
            return true;
        }
    }
    return false;
}

void CVyTAPIRequestMap::DeleteAnsweredRequests() {
    for (auto entry = m_requests.begin(); entry != m_requests.end();) {
        entry = entry->second->answered != 0 ? m_requests.erase(entry) : std::next(entry);
    }
}

VyResult CVyTAPIRequestMap::FindRequestByOperation(CVyTAPIRequest*& out, std::uint32_t operation) {
    out = nullptr;
    for (const auto& entry : m_requests) {
        if (entry.second->operation == operation) {
            out = entry.second.get();
            return SetLastResult(K_VYRES_OK);
        }
    }
    return SetLastResult(K_VYRES_FAIL);
}

VyResult CVyTAPIRequestMap::FindRequest(CVyTAPIRequest*& out, std::uint32_t requestId) {
    out = nullptr;
    if (requestId == 0) {
        return SetLastResult(K_VYRES_FAIL);
    }
    const auto found = m_requests.find(requestId);
    if (found == m_requests.end()) {
        return SetLastResult(K_VYRES_NOTINLIST);
    }
    out = found->second.get();
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyTAPIRequestMap::DeleteRequestsForCall(std::uint32_t callHandle) {
    if (callHandle == 0) {
        return SetLastResult(K_VYRES_FAIL);
    }
    for (auto entry = m_requests.begin(); entry != m_requests.end();) {
        entry = entry->second->callHandle == callHandle ? m_requests.erase(entry) : std::next(entry);
    }
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyTAPIRequestMap::DeleteAllRequests() {
    m_requests.clear();
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyTAPIRequestMap::TakeReply(const CVyTAPILineMessage& reply) {
    CVyTAPIRequest* request = nullptr;
    if (VyFailed(FindRequest(request, reply.param1))) {
        return m_lastResult;
    }
    request->answered = 1;
    request->result = reply.param3;
    request->reply = reply.param2;
    return SetLastResult(K_VYRES_OK);
}

bool CVyTAPIRequestMap::AllAnswered() {
    for (const auto& entry : m_requests) {
        if (entry.second->answered == 0) {
            return false;
        }
    }
    return true;
}
