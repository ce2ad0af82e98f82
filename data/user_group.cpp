#include "data/user_group.h"

#include <algorithm>
#include <new>
#include <utility>

#include "data/data_type_handler.h"
#include "data/owner_context.h"
#include "data/record_copy.h"
#include "data/record_fields.h"
#include "data/record_number.h"
#include "data/record_xml.h"
#include "foundation/cstring.h"
#include "foundation/text.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_NAME = "name";
constexpr const char* K_IDENTIFIERLIST = "identifierlist";
constexpr const char* K_COUNT = "count";

// The record of the handler whose identifier is the text: looked up by key in a handler
// keyed by identifier (a group of every user asks for many), else found by walking it.
const CVyData* FindRecord(CVyDataTypeHandler& handler, const std::string& identifier) {
    CVyData* found = nullptr;
    if (handler.IsKeyedByIdentifier()) return handler.LookupByIdentifier(found, identifier) ? found : nullptr;
    CVyDataTypeHandler::Position position;
    handler.GetFirstPosition(&position);
    while (const CVyData* record = handler.GetNext(&position)) {
        if (record->GetIdentifier() == identifier) return record;
    }
    return nullptr;
}

}  // namespace

CVyDataUserGroup::CVyDataUserGroup(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_TP_DTHDLR_DATAUSERGROUP, owner, idNumber) {
    Reset();
    // Reset clears the identifier number; the one the creator asked for stays.
    if (idNumber != 0) SetIdNumber(idNumber);
}

CVyDataUserGroup::~CVyDataUserGroup() { Reset(); }

VyResult CVyDataUserGroup::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATAUSERGROUP);
    m_name.clear();
    SetCount(0, 10);
    ReleaseMembers();
    m_members.clear();
    m_jobValue = 0;
    m_maximum = K_VYDATAUSERGROUP_DEFAULT_MAXIMUM;
    return GetResult();
}

// ---------------------------------------------------------------------------------------
// Fields.

void CVyDataUserGroup::SetName(const std::string& text) { m_name = VyTrimCopy(text); }

void CVyDataUserGroup::SetNameFromReader(const std::string& text) {
    if (text == K_VYDATAUSERGROUP_ALL) m_maximum = K_VYDATAUSERGROUP_LIMIT;
    SetName(text);
}

void CVyDataUserGroup::SetCount(std::int32_t count, int base) {
    m_count = count;
    VyDataFormatInt32(m_countText, count, base);
}

void CVyDataUserGroup::SetCountText(const std::string& text, int base) {
    m_countText = text;
    m_count = VyDataParseInt32(text, base);
}

void CVyDataUserGroup::SetMaximum(std::uint32_t maximum) { m_maximum = std::min(maximum, K_VYDATAUSERGROUP_LIMIT); }

// ---------------------------------------------------------------------------------------
// Members.

VyResult CVyDataUserGroup::AddMember(const std::string& identifier) {
    const auto found = m_members.find(identifier);
    if (found != m_members.end()) {
        found->second.reset();
        return K_VYRES_OK;
    }
    if (m_members.size() >= m_maximum) return K_VYRES_FULL;
    m_members.emplace(identifier, nullptr);
    SetCount(m_count + 1, 10);
    return K_VYRES_OK;
}

VyResult CVyDataUserGroup::RemoveMember(const std::string& identifier, int deleteRecord,
                                        std::unique_ptr<CVyDataUser>* taken) {
    const auto found = m_members.find(identifier);
    if (found == m_members.end()) return K_VYRES_NOTINLIST;
    // The group owns the record: without deletion it goes to the caller, never nowhere.
    if (!deleteRecord && taken) *taken = std::move(found->second);
    m_members.erase(found);
    if (m_count > 0) SetCount(m_count - 1, 10);
    return K_VYRES_OK;
}

VyResult CVyDataUserGroup::SetIdentifierList(const std::string& text) {
    ReleaseMembers();
    m_members.clear();
    if (text.empty()) return K_VYRES_OK;
    CVyDelimitedString tokens;
    tokens.SetText(text, ",");
    VyResult result = K_VYRES_OK;
    std::string token;
    int position = 0;
    for (std::uint32_t taken = 0; taken < m_maximum; ++taken) {
        if (tokens.GetNextToken(token, position, true) != K_VYRES_OK) break;
        const VyResult added = AddMember(token);
        if (added != K_VYRES_OK) result = added;
    }
    return result;
}

std::string CVyDataUserGroup::GetIdentifierList() const {
    std::string list;
    bool first = true;
    for (const auto& member : m_members) {
        if (!first) list += ',';
        list += member.first;
        first = false;
    }
    return list;
}

void CVyDataUserGroup::ReleaseMembers() {
    for (auto& member : m_members) member.second.reset();
    SetCount(0, 10);
    m_resolved = 0;
}

VyResult CVyDataUserGroup::ResolveMembers() {
    ReleaseMembers();
    CVyDataOwnerContext* context = CVyDataOwnerContext::FromOwner(GetOwner());
    CVyDataTypeHandler* users = nullptr;
    if (!context || context->GetDataTypeHandler(K_VYDT_TP_DTHDLR_DATAUSER, users) != K_VYRES_OK) return K_VYRES_FAIL;

    // The owner's handler is shared between threads and guards each call only, so the
    // records are looked up in a copy made under its lock, never in the shared ones.
    // The copies keep the owner the users' handler gives its records.
    CVyDataTypeHandler snapshot;
    snapshot.Init(K_VYDT_TP_DTHDLR_DATAUSER, users->IsKeyedByIdentifier(), users->GetMaxCount(), nullptr,
                  users->GetOwner());
    VyResult result = K_VYRES_OK;
    // Users that could not be copied count as copies that failed.
    if (snapshot.CopyFrom(*users) != K_VYRES_OK) result = K_VYRES_FAIL;

    std::uint32_t looked = 0;
    for (auto& member : m_members) {
        if (looked++ >= m_maximum) break;
        const std::string identifier = VyTrimCopy(member.first);
        const CVyData* found = FindRecord(snapshot, identifier);
        if (!found) {
            result = K_VYRES_POINTER;
            continue;
        }
        std::unique_ptr<CVyData> clone;
        CVyDataUser* user = nullptr;
        if (found->Clone(clone) && (user = dynamic_cast<CVyDataUser*>(clone.get())) != nullptr) {
            clone.release();
            member.second.reset(user);
            SetCount(m_count + 1, 10);
        } else {
            result = K_VYRES_FAIL;
        }
    }
    m_resolved = 1;
    return result;
}

CVyDataUser* CVyDataUserGroup::FindMemberRecord(const std::string& identifier) const {
    const auto found = m_members.find(identifier);
    return found == m_members.end() ? nullptr : found->second.get();
}

// ---------------------------------------------------------------------------------------
// Own-tree form.

bool CVyDataUserGroup::ApplyField(const std::string& name, const std::string& value) {
    if (name == K_NAME) {
        SetNameFromReader(value);
    } else if (name == K_IDENTIFIERLIST) {
        std::string filtered = value;
        FilterText(filtered);
        SetIdentifierList(filtered);
    } else if (name == K_COUNT) {
        SetCountText(value, 10);
    } else {
        return false;
    }
    return true;
}

VyResult CVyDataUserGroup::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    // The writer encodes every value, so the reader decodes it before the filter.
    return SetResult(
        VyDataReadFields(node, [this](const std::string& name, const std::string& value) { ApplyField(name, value); }));
}

VyResult CVyDataUserGroup::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, K_VYDATAUSERGROUP_ELEMENT, nullptr);
    if (!node) return SetResult(result);
    outNode = node;
    if (result == K_VYRES_OK) result = VyDataAddField(*document, node, K_NAME, m_name);
    if (result == K_VYRES_OK) result = VyDataAddField(*document, node, K_IDENTIFIERLIST, GetIdentifierList());
    if (result == K_VYRES_OK) result = VyDataAddField(*document, node, K_COUNT, m_countText);
    return SetResult(result);
}

// ---------------------------------------------------------------------------------------
// Copies.

void CVyDataUserGroup::CopyMembersTo(CVyDataUserGroup& target) const {
    CopyBaseTo(target);
    // The base gives no const access to its timer; it is only read here.
    target.GetTimer() = const_cast<CVyDataUserGroup*>(this)->GetTimer();
    target.m_name = m_name;
    target.m_count = m_count;
    target.m_countText = m_countText;
    target.m_maximum = m_maximum;
    // The target counts its members again as they are entered.
    target.ReleaseMembers();
    target.m_members.clear();
    std::uint32_t added = 0;
    for (const auto& member : m_members) {
        if (added++ >= m_maximum) break;
        target.AddMember(member.first);
    }
    if (m_resolved) target.ResolveMembers();
}

int CVyDataUserGroup::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, GetOwner(), &CVyDataUserGroup::CopyMembersTo);
}

int CVyDataUserGroup::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataUserGroup::CopyMembersTo);
}
