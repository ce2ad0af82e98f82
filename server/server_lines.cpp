#include "server/server_lines.h"

#include <set>

#include "data/voip_profile.h"
#include "foundation/text.h"

namespace {


// The line names a profile's identities give, in the identities' order.
std::vector<std::pair<std::string, CVyDataVoIPprofile*>> LinesOf(CVySnomPhoneProfile& profile) {
    std::vector<std::pair<std::string, CVyDataVoIPprofile*>> lines;
    CVyDataTypeHandler& identities = profile.VoIPProfiles();
    CVyDataTypeHandler::Position position;
    if (identities.GetFirstPosition(&position) == 0) return lines;
    while (CVyData* record = identities.GetNext(&position)) {
        auto* identity = dynamic_cast<CVyDataVoIPprofile*>(record);
        if (identity == nullptr) continue;
        lines.emplace_back(VyServerLineName(profile.GetIdentifier(), identity->GetDisplayName()), identity);
    }
    return lines;
}

}  // namespace

std::string VyServerLineName(const std::string& profileIdentifier, const std::string& displayName) {
    std::string name = displayName;
    for (char& c : name) {
        if (c == ' ') c = '_';
    }
    return profileIdentifier + ": " + name;
}

bool VyServerPhoneNameOfLine(std::string& phone, const std::string& lineName) {
    const std::size_t colon = lineName.find(':');
    phone = colon == std::string::npos ? std::string() : lineName.substr(0, colon);
    return !phone.empty();
}

VyResult CVyServerLines::UpdateFromProfile(const CVySnomPhoneProfile& received, std::uint16_t workerId,
                                           std::uint32_t token, CVyTAPILineDataManager& set) {
    const std::string& identifier = received.GetIdentifier();
    if (identifier.empty() || identifier.find(':') != std::string::npos) return K_VYRES_FAIL;

    CVySnomPhoneProfile* stored = nullptr;
    if (m_profiles.Lookup(identifier, stored) != 0) {
        stored->CopyFrom(received);
    } else {
        std::unique_ptr<CVySnomPhoneProfile> added;
        if (VyFailed(m_profiles.CreateProfile(added))) return K_VYRES_NOMEMORY;
        added->CopyFrom(received);
        stored = added.get();
        if (VyFailed(m_profiles.AddProfile(std::move(added)))) return K_VYRES_NOMEMORY;
    }

    for (const auto& [lineName, identity] : LinesOf(*stored)) {
        CVyTAPILineData* record = nullptr;
        if (VyFailed(m_lineSet.FindLine(record, lineName))) {
            if (VyFailed(m_lineSet.CreateLine(record, lineName))) continue;
            record->hLine = NewLineHandle();
        }
        record->lineName = lineName;
        record->deviceId = static_cast<std::int32_t>(++m_deviceCounter);
        record->addressText = identity->GetVoIPId();
        record->text2 = identifier;
        // The identity's place among the phone's identities (its line on the phone): the
        // phone worker carries it beside the record; a record made elsewhere has it as its
        // number.
        record->value4 = identity->GetCarriedValue1() != 0 ? identity->GetCarriedValue1() : identity->GetIdNumber();
        BindEntry(lineName, record->hLine, workerId, token);
    }
    PruneLinesOf(*stored);
    // Entries of this phone that a previous worker bound take the reporting worker too.
    std::string phone;
    for (auto& entry : m_entries) {
        if (VyServerPhoneNameOfLine(phone, entry->identifier) && phone == identifier) {
            entry->extraValue1 = workerId;
            entry->extraValue2 = token;
        }
    }
    set = m_lineSet;
    return K_VYRES_OK;
}

void CVyServerLines::PruneLinesOf(CVySnomPhoneProfile& received) {
    std::set<std::string> listed;
    for (const auto& line : LinesOf(received)) listed.insert(line.first);
    const std::string prefix = received.GetIdentifier() + ": ";
    std::vector<std::string> dropped;
    for (auto position = m_lineSet.GetFirstPosition();;) {
        CVyTAPILineData* record = m_lineSet.GetNextLine(position);
        if (record == nullptr) break;
        if (record->identifier.compare(0, prefix.size(), prefix) == 0 && listed.count(record->identifier) == 0) {
            dropped.push_back(record->identifier);
        }
    }
    for (const std::string& name : dropped) {
        m_lineSet.DeleteLine(name);
        m_entries.remove_if([&name](const std::unique_ptr<CVyTAPICallsManager>& entry) {
            return entry->identifier == name && entry->GetCallCount() == 0;
        });
    }
}

void CVyServerLines::BindEntry(const std::string& lineName, std::uint32_t hLine, std::uint16_t workerId,
                               std::uint32_t token) {
    for (auto& entry : m_entries) {
        if (entry->identifier == lineName || (hLine != 0 && entry->hLine == hLine)) return;
    }
    if (m_entries.size() >= K_VYTAPICALLSMANAGERLIST_MAX) return;
    auto entry = std::make_unique<CVyTAPICallsManager>();
    entry->identifier = lineName;
    entry->hLine = hLine;
    entry->extraText = lineName;
    entry->extraValue1 = workerId;
    entry->extraValue2 = token;
    m_entries.push_back(std::move(entry));
}

std::uint32_t CVyServerLines::NewLineHandle() {
    for (;;) {
        if (++m_lastLineHandle == 0) continue;
        bool used = false;
        for (auto position = m_lineSet.GetFirstPosition();;) {
            const CVyTAPILineData* record = m_lineSet.GetNextLine(position);
            if (record == nullptr) break;
            if (record->hLine == m_lastLineHandle) used = true;
        }
        if (!used) return m_lastLineHandle;
    }
}

CVyTAPILineData* CVyServerLines::FindLineRecord(const std::string& lineName) {
    CVyTAPILineData* record = nullptr;
    return VySucceeded(m_lineSet.FindLine(record, lineName)) ? record : nullptr;
}

CVyTAPICallsManager* CVyServerLines::FindEntry(const std::string& lineName) const {
    for (const auto& entry : m_entries) {
        if (entry->identifier == lineName) return entry.get();
    }
    return nullptr;
}

VyResult CVyServerLines::FindCall(CVyTAPICall*& call, CVyTAPICallsManager*& entry, std::uint32_t hCall) const {
    call = nullptr;
    entry = nullptr;
    if (hCall == 0) return K_VYRES_FAIL;
    for (const auto& candidate : m_entries) {
        if (VySucceeded(candidate->FindCall(call, hCall))) {
            entry = candidate.get();
            return K_VYRES_OK;
        }
    }
    call = nullptr;
    return K_VYRES_FAIL;
}

VyResult CVyServerLines::FindCallByForeign(CVyTAPICall*& call, CVyTAPICallsManager*& entry,
                                           std::uint32_t handle) const {
    call = nullptr;
    entry = nullptr;
    if (handle == 0) return K_VYRES_FAIL;
    for (const auto& candidate : m_entries) {
        if (VySucceeded(candidate->FindCallByForeignHandle(call, handle))) {
            entry = candidate.get();
            return K_VYRES_OK;
        }
    }
    call = nullptr;
    return K_VYRES_FAIL;
}

VyResult CVyServerLines::FindWorkerOfPhone(const std::string& phone, std::uint16_t& workerId,
                                           std::uint32_t& token) const {
    workerId = 0;
    token = 0;
    std::string name;
    for (const auto& entry : m_entries) {
        if (VyServerPhoneNameOfLine(name, entry->identifier) && name == phone) {
            workerId = static_cast<std::uint16_t>(entry->extraValue1);
            token = entry->extraValue2;
            return K_VYRES_OK;
        }
    }
    return K_VYRES_FAIL;
}

std::vector<CVyTAPICall> CVyServerLines::CollectPhoneCalls(const std::string& phone, std::uint32_t state) const {
    std::vector<CVyTAPICall> calls;
    std::set<std::uint32_t> seen;
    const std::string wanted = VyToLowerCopy(phone);
    std::string name;
    for (const auto& entry : m_entries) {
        if (!VyServerPhoneNameOfLine(name, entry->identifier) || VyToLowerCopy(name) != wanted) continue;
        auto position = entry->GetFirstPosition();
        while (const CVyTAPICall* call = entry->GetNextCall(position)) {
            if (state != 0 && call->state != state) continue;
            if (!seen.insert(call->hCall).second) continue;
            calls.push_back(*call);
        }
    }
    return calls;
}

std::uint32_t CVyServerLines::NewCallHandle() {
    for (;;) {
        if (++m_lastCallHandle == 0) continue;
        CVyTAPICall* call = nullptr;
        CVyTAPICallsManager* entry = nullptr;
        if (VyFailed(FindCall(call, entry, m_lastCallHandle))) return m_lastCallHandle;
    }
}

VyResult CVyServerLines::RemoveCall(std::uint32_t hCall) {
    CVyTAPICall* call = nullptr;
    CVyTAPICallsManager* entry = nullptr;
    if (VyFailed(FindCall(call, entry, hCall))) return K_VYRES_NOTINLIST;
    const VyResult removed = entry->DeleteCall(hCall);
    if (VySucceeded(removed) && entry->GetCallCount() == 0 && FindLineRecord(entry->identifier) == nullptr) {
        m_entries.remove_if([entry](const std::unique_ptr<CVyTAPICallsManager>& held) { return held.get() == entry; });
    }
    return removed;
}

std::size_t CVyServerLines::CountCalls() const {
    std::size_t count = 0;
    for (const auto& entry : m_entries) count += entry->GetCallCount();
    return count;
}
