#include "foundation/flags.h"

CVyFlags& CVyFlags::operator=(const CVyFlags& other) {
    m_result = other.m_result;
    m_flags = other.m_flags;
    m_text = other.m_text;
    return *this;
}

VyResult CVyFlags::AddName(const std::string& name, std::uint32_t value) {
    m_names[name] = value;
    return SetResult(K_VYRES_OK);
}

VyResult CVyFlags::SetFlags(std::uint32_t value) {
    if (m_names.empty()) return SetResult(K_VYRES_OK);
    std::uint32_t taken = 0;
    std::string text;
    bool first = true;
    for (const auto& name : m_names) {
        if ((name.second & value) != name.second) continue;
        taken |= name.second;
        if (!first) text += ',';
        text += name.first;
        first = false;
    }
    m_flags = taken;
    m_text = text;
    return SetResult((value & ~taken) != 0 ? K_VYRES_FAIL : K_VYRES_OK);
}

VyResult CVyFlags::AddFlags(std::uint32_t bits) { return SetFlags(bits | m_flags); }

VyResult CVyFlags::RemoveFlags(std::uint32_t bits) {
    m_flags &= ~bits;
    return SetFlags(m_flags);
}

CVyFlagsNotify::CVyFlagsNotify() { AddName("NTF_FLAG_ALERTING", K_VYNTF_FLAG_ALERTING); }
