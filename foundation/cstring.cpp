#include "foundation/cstring.h"

#include <cerrno>
#include <cstdlib>

#include "foundation/text.h"

namespace {

bool IsWordBreak(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// ---------------------------------------------------------------------------------------
// CVyCString

int CVyCString::IsEqual(const CVyCString& other) const {
    return m_identifier == other.m_identifier && m_data == other.m_data ? 1 : 0;
}

VyResult CVyCString::Set(const std::string& identifier, const std::string& data) {
    m_identifier = identifier;
    m_data = data;
    return K_VYRES_OK;
}

VyResult CVyCString::Set(const char* identifier, const std::string& data) {
    if (identifier) m_identifier = identifier;
    m_data = data;
    return K_VYRES_OK;
}

VyResult CVyCString::Set(const char* identifier, const char* data) {
    if (identifier) m_identifier = identifier;
    if (data) m_data = data;
    return K_VYRES_OK;
}

int CVyCString::GetNextWord(std::string& word, int& position) const {
    const std::size_t length = m_data.size();
    if (position < 0 || static_cast<std::size_t>(position) >= length) return 0;
    std::size_t begin = static_cast<std::size_t>(position);
    while (begin < length && IsWordBreak(m_data[begin])) ++begin;
    if (begin >= length) return 0;
    std::size_t end = begin;
    while (end < length && !IsWordBreak(m_data[end])) ++end;
    word = m_data.substr(begin, end - begin);
    // After the last word the position goes to the end, so the next call reports 0
    // instead of handing out the last word again.
    position = static_cast<int>(end);
    return 1;
}

// ---------------------------------------------------------------------------------------
// CVyCStringHandler

CVyCStringHandler::CVyCStringHandler(const CVyCStringHandler& other) { *this = other; }

CVyCStringHandler& CVyCStringHandler::operator=(const CVyCStringHandler& other) {
    if (this == &other) return *this;
    RemoveAll();
    for (const auto& entry : other.m_entries) {
        CVyCString* copy = nullptr;
        if (Create(copy, entry.first) == K_VYRES_OK) *copy = *entry.second;
    }
    m_identifier = other.m_identifier;
    return *this;
}

VyResult CVyCStringHandler::Add(std::unique_ptr<CVyCString>&& string) {
    if (!string) return SetResult(K_VYRES_POINTER);
    if (m_entries.size() >= K_VYCSTRING_HANDLER_CAPACITY) return SetResult(K_VYRES_FULL);
    // Keyed by what Lookup and IsEqual compare, so an identifier read with blanks around it
    // is found again; the entry keeps its identifier as given.
    std::string key = VyTrimCopy(string->GetIdentifier());
    if (m_entries.count(key) != 0) return SetResult(K_VYRES_DUPLICATE);
    m_entries.emplace(std::move(key), std::move(string));
    return SetResult(K_VYRES_OK);
}

VyResult CVyCStringHandler::Create(CVyCString*& string_out, std::string& identifier) {
    string_out = nullptr;
    VyTrim(identifier);
    if (identifier.empty()) return SetResult(K_VYRES_FAIL);
    auto string = std::make_unique<CVyCString>();
    string->SetIdentifier(identifier);
    CVyCString* created = string.get();
    if (Add(std::move(string)) != K_VYRES_OK) return m_result;
    string_out = created;
    return m_result;
}

VyResult CVyCStringHandler::Create(CVyCString*& string_out, const std::string& identifier) {
    std::string trimmed(identifier);
    return Create(string_out, trimmed);
}

VyResult CVyCStringHandler::Lookup(CVyCString*& string_out, std::string& identifier) {
    string_out = nullptr;
    VyTrim(identifier);
    if (identifier.empty()) return SetResult(K_VYRES_FAIL);
    const auto found = m_entries.find(identifier);
    if (found == m_entries.end()) return SetResult(K_VYRES_NOTINLIST);
    string_out = found->second.get();
    return SetResult(K_VYRES_OK);
}

VyResult CVyCStringHandler::Lookup(CVyCString*& string_out, const std::string& identifier) {
    std::string trimmed(identifier);
    return Lookup(string_out, trimmed);
}

VyResult CVyCStringHandler::RemoveAll() {
    m_entries.clear();
    return SetResult(K_VYRES_OK);
}

int CVyCStringHandler::GetStartPosition(Position& position) const {
    position = Position(m_entries.begin(), m_entries.end());
    return m_entries.empty() ? 0 : 1;
}

int CVyCStringHandler::GetNext(Position& position, CVyCString*& string_out) const {
    if (position.IsEnd()) {
        string_out = nullptr;
        return 0;
    }
    string_out = position.Advance()->second.get();
    return 1;
}

const CVyCString* CVyCStringHandler::Find(const std::string& trimmedIdentifier) const {
    const auto found = m_entries.find(trimmedIdentifier);
    return found == m_entries.end() ? nullptr : found->second.get();
}

int CVyCStringHandler::IsEqual(const CVyCStringHandler& other) const {
    if (m_entries.size() != other.m_entries.size()) return 0;
    for (const auto& entry : m_entries) {
        const CVyCString* match = other.Find(VyTrimCopy(entry.second->GetIdentifier()));
        if (!match || !match->IsEqual(*entry.second)) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// CVyDelimitedString

VyResult CVyDelimitedString::SetText(const std::string& text, const std::string& separators) {
    if (text.empty() || separators.empty()) return K_VYRES_FAIL;
    m_text = text;
    m_separators = separators;
    return K_VYRES_OK;
}

VyResult CVyDelimitedString::SetText(const std::string& text, const char* separators) {
    if (!separators) return K_VYRES_POINTER;
    return SetText(text, std::string(separators));
}

VyResult CVyDelimitedString::GetNextToken(std::string& token, int& position, bool trim) const {
    int found = 0;
    return GetNextTokenEx(token, found, position, trim);
}

VyResult CVyDelimitedString::GetNextTokenEx(std::string& token, int& separator_found, int& position,
                                            bool trim) const {
    token.clear();
    separator_found = 0;
    if (position < 0) return K_VYRES_FAIL;
    const std::size_t begin = static_cast<std::size_t>(position);
    if (begin >= m_text.size()) {
        position = -1;
        return K_VYRES_OK;
    }
    const std::size_t separator = m_text.find_first_of(m_separators, begin);
    if (separator == std::string::npos) {
        token = m_text.substr(begin);
        position = -1;
    } else {
        token = m_text.substr(begin, separator - begin);
        position = static_cast<int>(separator + 1);
        separator_found = 1;
    }
    if (trim) VyTrim(token);
    return K_VYRES_OK;
}

// ---------------------------------------------------------------------------------------
// CVyBoolString

std::int32_t CVyBoolString::FromText() {
    m_value = VyTrimCopy(m_text) == "TRUE" ? 1 : 0;
    return m_value;
}

const std::string& CVyBoolString::ToText() {
    m_text = m_value != 0 ? "TRUE" : "FALSE";
    return m_text;
}

int CVyBoolString::IsEqual(const CVyBoolString& other) const {
    return m_value == other.m_value && VyTrimCopy(m_text) == VyTrimCopy(other.m_text) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Free helpers

VyResult VyFilterChars(std::string& text, const std::string& allowed) {
    if (VyTrimCopy(allowed).empty()) return K_VYRES_FAIL;
    VyTrim(text);
    std::string output;
    for (char c : text) {
        if (allowed.find(c) != std::string::npos) output += c;
    }
    text = output;
    return text.empty() ? K_VYRES_FAIL : K_VYRES_OK;
}

std::string& VyUIntToString(std::uint32_t value, std::string& text) {
    text = std::to_string(value);
    return text;
}

VyResult VyStringToUnsigned(std::uint32_t& value_out, const std::string& text, int base) {
    // strtoul is 32-bit on Windows and 64-bit elsewhere; read the magnitude with the
    // 64-bit form and fold it the way the 32-bit one does, so both builds agree.
    std::size_t at = 0;
    while (at < text.size() && VyIsWhitespace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    value_out = 0;
    if (at >= text.size() || text[at] == '+' || text[at] == '-' || VyIsWhitespace(text[at])) {
        return K_VYRES_OK;
    }
    errno = 0;
    const unsigned long long magnitude = std::strtoull(text.c_str() + at, nullptr, base);
    if (errno == ERANGE || magnitude > 0xFFFFFFFFull) {
        value_out = 0xFFFFFFFFu;
    } else {
        const auto low = static_cast<std::uint32_t>(magnitude);
        value_out = negative ? static_cast<std::uint32_t>(0u - low) : low;
    }
    return K_VYRES_OK;
}
