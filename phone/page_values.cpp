#include "phone/page_values.h"

void CVyPageValues::Set(const std::string& name, const std::string& value) {
    const auto found = m_index.find(name);
    if (found != m_index.end()) {
        m_entries[found->second].second = value;
        return;
    }
    m_index.emplace(name, m_entries.size());
    m_entries.emplace_back(name, value);
}

bool CVyPageValues::Lookup(const std::string& name, std::string& value) const {
    const auto found = m_index.find(name);
    if (found == m_index.end()) return false;
    value = m_entries[found->second].second;
    return true;
}

void CVyPageValues::RemoveAll() {
    m_entries.clear();
    m_index.clear();
}
