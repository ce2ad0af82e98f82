#include "foundation/named_member_list.h"

#include <cstdlib>
#include <new>

CVyNamedPtrList::~CVyNamedPtrList() {
    for (auto& entry : m_entries) {
        const CVyNamedPtrListEntry& member = *entry.second;
        if (member.owned != 0 && member.target && member.kind >= K_VYMEMBER_MEMORY &&
            member.kind <= K_VYMEMBER_BOOLSTRING && member.release) {
            member.release(member.target);
        }
    }
}

VyResult CVyNamedPtrList::AddMember(std::uint32_t kind, void* target, const char* name, int owned) {
    const bool typedKind = kind > K_VYMEMBER_MEMORY && kind <= K_VYMEMBER_BOOLSTRING;
    if (owned != 0 && target && typedKind) return m_status = K_VYRES_POINTER;
    return AddEntry(kind, target, name, owned, [](void* p) { std::free(p); });
}

VyResult CVyNamedPtrList::AddEntry(std::uint32_t kind, void* target, const char* name, int owned,
                                   void (*release)(void*)) {
    m_status = K_VYRES_OK;
    if (m_entries.size() >= K_VYNAMEDPTRLIST_CAPACITY) return m_status = K_VYRES_FULL;
    if (!target && !name) return m_status = K_VYRES_POINTER;
    if (kind == 0) return m_status = K_VYRES_FAIL;
    const std::string key = name ? name : "";
    if (m_entries.count(key) != 0) return m_status = K_VYRES_DUPLICATE;

    std::unique_ptr<CVyNamedPtrListEntry> entry(new (std::nothrow) CVyNamedPtrListEntry);
    if (!entry) return m_status = K_VYRES_NOMEMORY;
    entry->target = target;
    entry->kind = kind;
    entry->name = key;
    entry->owned = static_cast<std::uint32_t>(owned);
    entry->release = release;
    m_entries.emplace(key, std::move(entry));
    return m_status;
}

VyResult CVyNamedPtrList::AddName(const std::string& text) { return m_status = m_names.AddTail(text); }

const CVyNamedPtrListEntry* CVyNamedPtrList::Find(const std::string& name) const {
    const auto found = m_entries.find(name);
    return found == m_entries.end() ? nullptr : found->second.get();
}

int CVyNamedPtrList::GetStartPosition(Position& position) const {
    position = Position(m_entries.begin(), m_entries.end());
    return m_entries.empty() ? 0 : 1;
}

int CVyNamedPtrList::GetNext(Position& position, const CVyNamedPtrListEntry*& entry_out) const {
    if (position.IsEnd()) {
        entry_out = nullptr;
        return 0;
    }
    entry_out = position.Advance()->second.get();
    return 1;
}
