#include "foundation/computer_ident.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "foundation/cstring.h"
#include "foundation/host_resolver.h"
#include "foundation/text.h"

// ---------------------------------------------------------------------------------------
// CVyComputerIdent

CVyComputerIdent& CVyComputerIdent::operator=(const CVyComputerIdent& other) {
    if (this == &other) return *this;
    m_name = other.m_name;
    m_ipaddr = other.m_ipaddr;
    m_port = other.m_port;
    m_key = other.m_key;
    return *this;
}

void CVyComputerIdent::Reset() {
    m_name.clear();
    m_identifier.clear();
    m_port = 0;
    m_ipaddr.SetAddress(0);
    m_key = 0;
    m_elementName = K_VYCOMPUTER_IDENT_ELEMENT;
}

void CVyComputerIdent::UpdateKey() {
    m_key = (static_cast<std::uint64_t>(m_ipaddr.GetAddress()) << 32) | m_port;
}

void CVyComputerIdent::SetAddress(std::uint32_t address) {
    m_ipaddr.SetAddress(address);
    UpdateKey();
}

void CVyComputerIdent::SetAddressText(const std::string& text) {
    m_ipaddr.SetAddressText(text);
    UpdateKey();
}

void CVyComputerIdent::SetPort(std::uint32_t port) {
    m_port = port;
    UpdateKey();
}

VyResult CVyComputerIdent::SetPortText(const std::string& text) {
    std::uint32_t port = 0;
    VyStringToUnsigned(port, text, 10);
    // A port beyond 16 bits would be cut to another port when a socket uses it.
    if (port > 0xFFFFu) return K_VYRES_FAIL;
    SetPort(port);
    return K_VYRES_OK;
}

void CVyComputerIdent::Set(const std::string& name, std::uint32_t address, std::uint32_t port) {
    m_name = name;
    m_ipaddr.SetAddress(address);
    m_port = port;
    UpdateKey();
}

VyResult CVyComputerIdent::SetHost(const std::string& text, bool resolve, IVyHostResolver* resolver) {
    IVyHostResolver& lookup = resolver ? *resolver : VyDefaultHostResolver();
    if (IsDottedAddress(text)) {
        SetAddressText(text);
        std::string name;
        if (resolve && lookup.ResolveAddress(GetAddress(), name)) m_name = name;
        return K_VYRES_OK;
    }
    m_name = text;
    std::uint32_t address = 0;
    if (resolve && lookup.ResolveName(text, address)) SetAddress(address);
    return K_VYRES_OK;
}

std::string& CVyComputerIdent::GetPortText(std::string& text) const {
    return VyUIntToString(m_port, text);
}

std::string& CVyComputerIdent::GetKeyText(std::string& text) const {
    return VyEndpointKeyText(GetAddress(), m_port, text);
}

VyResult CVyComputerIdent::Clone(std::unique_ptr<CVyComputerIdent>& out) const {
    out.reset(new (std::nothrow) CVyComputerIdent(*this));
    return out ? K_VYRES_OK : K_VYRES_NOMEMORY;
}

int CVyComputerIdent::IsEqual(const CVyComputerIdent& other) const {
    return m_name == other.m_name && m_key == other.m_key ? 1 : 0;
}

std::uint32_t CVyComputerIdent::IsSamePeer(const CVyComputerIdent& other, bool compare_port) const {
    const std::uint32_t address = GetAddress();
    const std::uint32_t otherAddress = other.GetAddress();
    const bool bothAddresses = address != 0 && otherAddress != 0;

    std::uint32_t answer = K_VYPEER_SAME;
    if (m_name.empty() || other.m_name.empty()) {
        if (bothAddresses && address != otherAddress) answer = K_VYPEER_DIFFERENT;
    } else {
        std::string name = VyTrimCopy(m_name);
        std::string otherName = VyTrimCopy(other.m_name);
        if (VyToLower(name) != VyToLower(otherName)) return K_VYPEER_DIFFERENT;
        if (bothAddresses && address != otherAddress) return K_VYRES_FAIL;
    }
    if (answer == K_VYPEER_SAME && compare_port && m_port != other.m_port) answer = K_VYPEER_DIFFERENT;
    return answer;
}

// ---------------------------------------------------------------------------------------
// CVyComputerIdentList

CVyComputerIdentList::CVyComputerIdentList(const CVyComputerIdentList& other) {
    *this = other;
}

CVyComputerIdentList& CVyComputerIdentList::operator=(const CVyComputerIdentList& other) {
    if (this == &other) return *this;
    RemoveAll();
    for (const auto& entry : other.m_entries) {
        std::unique_ptr<CVyComputerIdent> clone;
        if (entry->Clone(clone) == K_VYRES_OK) m_entries.push_back(std::move(clone));
    }
    m_identifier = other.m_identifier;
    return *this;
}

VyResult CVyComputerIdentList::Add(CVyComputerIdent*& out, const std::string& name, std::uint32_t address,
                                   std::uint32_t port) {
    out = nullptr;
    std::unique_ptr<CVyComputerIdent> ident(new (std::nothrow) CVyComputerIdent);
    if (!ident) return SetResult(K_VYRES_NOMEMORY);
    ident->Set(name, address, port);
    if (Contains(*ident, false)) return SetResult(K_VYRES_FAIL);
    out = ident.get();
    m_entries.push_back(std::move(ident));
    return SetResult(K_VYRES_OK);
}

int CVyComputerIdentList::Find(CVyComputerIdent*& out, const CVyComputerIdent& ident, bool compare_port) const {
    out = nullptr;
    for (const auto& entry : m_entries) {
        if (entry->IsSamePeer(ident, compare_port) == K_VYPEER_SAME) {
            out = entry.get();
            return 1;
        }
    }
    return 0;
}

int CVyComputerIdentList::Contains(const CVyComputerIdent& ident, bool compare_port) const {
    CVyComputerIdent* found = nullptr;
    return Find(found, ident, compare_port);
}

std::unique_ptr<CVyComputerIdent> CVyComputerIdentList::Remove(const CVyComputerIdent* record) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [record](const std::unique_ptr<CVyComputerIdent>& entry) { return entry.get() == record; });
    if (record == nullptr || it == m_entries.end()) return nullptr;
    std::unique_ptr<CVyComputerIdent> taken = std::move(*it);
    m_entries.erase(it);
    return taken;
}

int CVyComputerIdentList::RemoveAndDelete(CVyComputerIdent*& record) {
    if (!Remove(record)) return 0;
    record = nullptr;
    return 1;
}

int CVyComputerIdentList::RemoveMatching(const CVyComputerIdent& ident, bool compare_port) {
    CVyComputerIdent* found = nullptr;
    if (!Find(found, ident, compare_port)) return 0;
    return RemoveAndDelete(found);
}

int CVyComputerIdentList::GetHeadPosition(Position& position) const {
    position = Position(m_entries.begin(), m_entries.end());
    return position.IsEnd() ? 0 : 1;
}

int CVyComputerIdentList::GetNext(CVyComputerIdent*& record_out, Position& position) const {
    record_out = nullptr;
    if (position.IsEnd()) return 0;
    record_out = position.Advance()->get();
    return 1;
}
