/*
 * Keeps the calls of a line in a map by handle and groups such managers in a list, with look-ups,
 * copying and XML transfer. Ownership passes through unique pointers: an add that takes the object
 * empties the caller's pointer, while the finds lend raw pointers that last until the call or its
 * manager is destroyed. The list asks its managers from newest to oldest through their own find
 * methods. Finds store their result in m_lastResult too, so they replace what GetLastResult gave
 * before.
 */
#include "tsp/tapi_calls_manager.h"

#include <cstdio>
#include <new>

#include "data/record_decimal.h"
#include "data/record_xml.h"
#include "foundation/record_element.h"
#include "tsp/owned_map.h"
#include "xml/document.h"
#include "xml/node.h"

CVyTAPICallsManager& CVyTAPICallsManager::operator=(const CVyTAPICallsManager& other) {
    // Without this test DeleteAllCalls would destroy the very calls that are about to be copied.
    if (this == &other) {
        return *this;
    }
    DeleteAllCalls();
    for (const auto& entry : other.m_calls) {
        CVyTAPICall* call = nullptr;
        // CreateCall files a fresh call under the source's key; the assignment then overwrites the
        // whole record, hCall included.
        if (entry.second && CreateCall(call, entry.first) == K_VYRES_OK) {
            *call = *entry.second;
        }
    }
    callFeatures = other.callFeatures;
    hLine = other.hLine;
    elementName = other.elementName;
    identifier = other.identifier;
    extraText = other.extraText;
    extraValue1 = other.extraValue1;
    extraValue2 = other.extraValue2;
    extraValue3 = other.extraValue3;
    return *this;
}

VyResult CVyTAPICallsManager::AddCall(std::unique_ptr<CVyTAPICall>& call) {
    // The key is taken from hCall at this moment; a later change of hCall does not move the entry.
    // For a null pointer 0 stands in, so that nothing is dereferenced.
    return SetResult(VyAddOwned(m_calls, K_VYTAPICALLSMANAGER_MAX_CALLS, call ? call->hCall : 0, call));
}

VyResult CVyTAPICallsManager::NewCall(std::unique_ptr<CVyTAPICall>& out) {
    out.reset(new (std::nothrow) CVyTAPICall());
    return SetResult(out ? K_VYRES_OK : K_VYRES_NOMEMORY);
}

VyResult CVyTAPICallsManager::CreateCall(CVyTAPICall*& out, std::uint32_t handle) {
    out = nullptr;
    if (handle == 0) {
        return SetResult(K_VYRES_FAIL);
    }
    return SetResult(VyCreateOwned(m_calls, K_VYTAPICALLSMANAGER_MAX_CALLS, handle, out,
                                   [handle](CVyTAPICall& call) { call.hCall = handle; }));
}

VyResult CVyTAPICallsManager::FindCall(CVyTAPICall*& out, std::uint32_t handle) {
    out = nullptr;
    SetResult(K_VYRES_OK);
    if (handle == 0) {
        return SetResult(K_VYRES_FAIL);
    }
    const auto found = m_calls.find(handle);
    if (found == m_calls.end()) {
        return SetResult(K_VYRES_NOTINLIST);
    }
    out = found->second.get();
    return K_VYRES_OK;
}

bool CVyTAPICallsManager::HasCall(std::uint32_t handle) {
    CVyTAPICall* call = nullptr;
    // The question leaves a trace: an absent handle sets the last result to K_VYRES_NOTINLIST.
    return FindCall(call, handle) == K_VYRES_OK;
}

// Walks the map in ascending handle order, so the first match is the lowest handle, not the oldest
// call: with handles 7 and 3 both in state 0x2, FindCallByState gives 3. Entries without a call
// are passed over, but one of them turns the result of a fruitless search from K_VYRES_FAIL into
// K_VYRES_POINTER.
template <typename Match>
VyResult CVyTAPICallsManager::FindFirst(CVyTAPICall*& out, Match match) {
    out = nullptr;
    SetResult(K_VYRES_FAIL);
    std::size_t visited = 0;
    for (const auto& entry : m_calls) {
        if (++visited > K_VYTAPICALLSMANAGER_MAX_CALLS) {
            break;
        }
        if (!entry.second) {
            SetResult(K_VYRES_POINTER);
            continue;
        }
        if (match(*entry.second)) {
            out = entry.second.get();
            return SetResult(K_VYRES_OK);
        }
    }
    return m_lastResult;
}

VyResult CVyTAPICallsManager::FindCallByCalledNumber(CVyTAPICall*& out, const std::string& number) {
    return FindFirst(out, [&](const CVyTAPICall& call) { return call.calledNumber == number; });
}

VyResult CVyTAPICallsManager::FindCallByForeignHandle(CVyTAPICall*& out, std::uint32_t handle) {
    // Unlike in FindCall, 0 is not refused here; it matches a call whose foreign handle is still
    // at its initial 0.
    return FindFirst(out, [&](const CVyTAPICall& call) { return call.foreignHandle == handle; });
}

VyResult CVyTAPICallsManager::FindCallByState(CVyTAPICall*& out, std::uint32_t state) {
    return FindFirst(out, [&](const CVyTAPICall& call) { return call.state == state; });
}

// On failure out keeps what it held, where the finds set theirs to null; on success its former
// content is destroyed.
VyResult CVyTAPICallsManager::RemoveCall(std::unique_ptr<CVyTAPICall>& out, std::uint32_t handle) {
    SetResult(K_VYRES_OK);
    const auto found = m_calls.find(handle);
    if (handle == 0 || found == m_calls.end()) {
        return SetResult(K_VYRES_FAIL);
    }
    out = std::move(found->second);
    m_calls.erase(found);
    return K_VYRES_OK;
}

VyResult CVyTAPICallsManager::DeleteCall(std::uint32_t handle) {
    SetResult(K_VYRES_OK);
    if (handle == 0) {
        return SetResult(K_VYRES_FAIL);
    }
    return SetResult(m_calls.erase(handle) == 0 ? K_VYRES_NOTINLIST : K_VYRES_OK);
}

void CVyTAPICallsManager::DeleteAllCalls() {
    SetResult(K_VYRES_OK);
    m_calls.clear();
}

CVyTAPICall* CVyTAPICallsManager::GetNextCall(Position& position) const {
    if (position == m_calls.end()) {
        return nullptr;
    }
    CVyTAPICall* call = position->second.get();
    // Moves on before the call is handed out, so the caller may delete that call and continue:
    // erasing from a std::map leaves iterators to other entries valid.
    ++position;
    return call;
}

VyResult CVyTAPICallsManager::Clone(std::unique_ptr<CVyTAPICallsManager>& out) const {
    out.reset(new (std::nothrow) CVyTAPICallsManager(*this));
    return out ? K_VYRES_OK : K_VYRES_NOMEMORY;
}

VyResult CVyTAPICallsManager::WriteToXML(CVyXMLDocument* document, CVyXMLData* parent) const {
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, elementName.c_str(), &identifier);
    if (result != K_VYRES_OK) {
        return result;
    }
    char handleText[16];
    std::snprintf(handleText, sizeof handleText, "%u", static_cast<unsigned>(hLine));
    result = VyDataAddAttribute(*document, node, "hline", handleText);
    if (result != K_VYRES_OK) {
        return result;
    }
    for (const auto& entry : m_calls) {
        if (entry.second) {
            entry.second->WriteToXML(document, node);
        }
    }
    return K_VYRES_OK;
}

// Adds to the calls already held instead of replacing them, and a handle that is present keeps its
// call. DeleteAllCalls beforehand leaves just the calls of the element.
VyResult CVyTAPICallsManager::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    if (node == nullptr) {
        return SetResult(K_VYRES_POINTER);
    }
    if (node->GetName() != elementName) {
        return K_VYRES_OK;
    }
    VyResult result = VyReadRecordIdentifier(identifier, node);
    if (result != K_VYRES_OK) {
        return SetResult(result);
    }
    CVyXMLData* handle = nullptr;
    // A missing "hline" keeps the present line handle and does not stop the reading, but the
    // look-up's code stays in result until a child call overwrites it.
    result = VyXMLFindAttribute(handle, node, "hline");
    if (result == K_VYRES_OK && handle != nullptr) {
        hLine = VyDataUnsignedDecimal(handle->GetContent());
    }
    const CVyXMLDataList* children = node->GetKind() == K_VYXML_NODE ? node->GetChildList() : nullptr;
    if (children != nullptr) {
        for (const CVyXMLData* child : *children) {
            // A child of another name reads as nothing: it would add a call of handle 0.
            if (child == nullptr || child->GetKind() != K_VYXML_NODE || child->GetName() != K_VYTAPICALL_ELEMENT) {
                continue;
            }
            std::unique_ptr<CVyTAPICall> call(new (std::nothrow) CVyTAPICall());
            if (!call) {
                result = K_VYRES_NOMEMORY;
                continue;
            }
            // Overwrites the result of earlier children: a bad call followed by a good one ends in
            // 0, the reverse order in the bad one's code.
            result = call->ReadFromXML(child);
            if (result == K_VYRES_OK) {
                // A call the manager refuses (a second one of a handle, the 33rd) goes with
                // the unique pointer.
                AddCall(call);
            }
        }
    }
    // Replaces what AddCall stored: with two readable children of handle 5 the first is kept, the
    // second is dropped and the result is still 0.
    return SetResult(result);
}

VyResult CVyTAPICallsManagerList::AddManager(std::unique_ptr<CVyTAPICallsManager>& manager,
                                             CVyTAPICallsManager** listed) {
    SetResult(K_VYRES_OK);
    if (listed != nullptr) {
        *listed = nullptr;
    }
    if (!manager) {
        return SetResult(K_VYRES_POINTER);
    }
    // Checked before the search for a match, so a full list answers K_VYRES_FAIL even for a line
    // it already holds.
    if (m_managers.size() >= K_VYTAPICALLSMANAGERLIST_MAX) {
        return SetResult(K_VYRES_FAIL);
    }
    for (const auto& present : m_managers) {
        // Two managers with line handle 0 are not taken for the same line; their identifiers alone
        // decide.
        const bool sameLine = present->hLine != 0 && present->hLine == manager->hLine;
        if (sameLine || present->identifier == manager->identifier) {
            if (listed != nullptr) {
                *listed = present.get();
            }
            // The caller can tell this from an add by its own pointer, which still holds the
            // manager.
            return K_VYRES_OK;
        }
    }
    // Read before the move empties manager; the object stays at its address, so the pointer
    // remains good in the list.
    if (listed != nullptr) {
        *listed = manager.get();
    }
    m_managers.push_back(std::move(manager));
    return K_VYRES_OK;
}

VyResult CVyTAPICallsManagerList::CreateManager(CVyTAPICallsManager*& out, const std::string& identifier,
                                                std::uint32_t hLine) {
    out = nullptr;
    std::unique_ptr<CVyTAPICallsManager> manager(new (std::nothrow) CVyTAPICallsManager());
    if (!manager) {
        return SetResult(K_VYRES_NOMEMORY);
    }
    // Both are set before AddManager, which compares them. When the match is by line handle, out
    // can be a manager with another identifier.
    manager->identifier = identifier;
    manager->hLine = hLine;
    // A manager the list does not take (one of the same line is listed) goes here.
    return AddManager(manager, &out);
}

VyResult CVyTAPICallsManagerList::FindManager(CVyTAPICallsManager*& out, const std::string& identifier) {
    out = nullptr;
    std::size_t visited = 0;
    for (auto it = m_managers.rbegin(); it != m_managers.rend() && visited < K_VYTAPICALLSMANAGERLIST_MAX;
         ++it, ++visited) {
        if ((*it)->identifier == identifier) {
            out = it->get();
            return SetResult(K_VYRES_OK);
        }
    }
    return SetResult(K_VYRES_FAIL);
}

VyResult CVyTAPICallsManagerList::FindCallByHandle(CVyTAPICall*& out, std::uint32_t handle) {
    out = nullptr;
    std::size_t visited = 0;
    for (auto it = m_managers.rbegin(); it != m_managers.rend() && visited < K_VYTAPICALLSMANAGERLIST_MAX;
         ++it, ++visited) {
        // FindCall clears out on a miss, so no pointer is left over after the loop. It also
        // refuses handle 0, which therefore ends in K_VYRES_FAIL.
        if ((*it)->FindCall(out, handle) == K_VYRES_OK) {
            return SetResult(K_VYRES_OK);
        }
    }
    return SetResult(K_VYRES_FAIL);
}

VyResult CVyTAPICallsManagerList::FindCallByForeignHandle(CVyTAPICall*& outCall, CVyTAPICallsManager*& outManager,
                                                          std::uint32_t handle) {
    outCall = nullptr;
    outManager = nullptr;
    std::size_t visited = 0;
    for (auto it = m_managers.rbegin(); it != m_managers.rend() && visited < K_VYTAPICALLSMANAGERLIST_MAX;
         ++it, ++visited) {
        // A match in a newer manager hides one in an older manager; within one manager the lowest
        // call handle wins.
        if ((*it)->FindCallByForeignHandle(outCall, handle) == K_VYRES_OK) {
            outManager = it->get();
            return SetResult(K_VYRES_OK);
        }
    }
    outCall = nullptr;
    return SetResult(K_VYRES_FAIL);
}
