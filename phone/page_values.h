// CVyPageValues: the name/value pairs a phone worker reads from one of its phone's pages
// (form fields, settings lines, preferences), in page order. A name set again keeps its
// place and takes the new value, so that a form posted back from these values carries its
// fields in the order the phone's own form does.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CVyPageValues {
public:
    using Entry = std::pair<std::string, std::string>;

    // Enters the value under the name (byte for byte), at the end when the name is new.
    void Set(const std::string& name, const std::string& value);
    // TRUE and the value when the name is present; FALSE with value untouched.
    bool Lookup(const std::string& name, std::string& value) const;
    bool Has(const std::string& name) const { return m_index.count(name) != 0; }
    std::size_t GetCount() const { return m_entries.size(); }
    void RemoveAll();
    // The pairs in page order.
    const std::vector<Entry>& GetEntries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
    std::map<std::string, std::size_t> m_index;
};
