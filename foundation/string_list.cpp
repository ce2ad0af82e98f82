#include "foundation/string_list.h"

#include "foundation/cstring.h"

CVyStringList::CVyStringList(const CVyStringList& other) { *this = other; }

CVyStringList& CVyStringList::operator=(const CVyStringList& other) {
    if (this == &other) return *this;
    RemoveAll();
    m_list = other.m_list;
    return *this;
}

VyResult CVyStringList::AddTail(const std::string& text) {
    if (m_list.size() > m_limit) return SetResult(K_VYRES_FULL);
    m_list.push_back(text);
    return SetResult(K_VYRES_OK);
}

VyResult CVyStringList::AddTail(const char* text) {
    if (!text) return SetResult(K_VYRES_POINTER);
    return AddTail(std::string(text));
}

VyResult CVyStringList::SetFromCommaText(const std::string& text) {
    if (text.empty() || m_limit == 0) return SetResult(K_VYRES_OK);
    CVyDelimitedString tokens;
    tokens.SetText(text, ",");
    VyResult result = K_VYRES_OK;
    std::string token;
    int position = 0;
    for (std::size_t taken = 0; taken < K_VYSTRINGLIST_MAX_COMMA_TOKENS; ++taken) {
        if (tokens.GetNextToken(token, position, true) != K_VYRES_OK) break;
        result = AddTail(token);
    }
    return SetResult(result);
}

std::string& CVyStringList::GetCommaText(std::string& text_out) const {
    text_out.clear();
    for (auto it = m_list.begin(); it != m_list.end(); ++it) {
        if (it != m_list.begin()) text_out += ',';
        text_out += *it;
    }
    return text_out;
}

int CVyStringList::Find(const std::string& text) const {
    for (const std::string& entry : m_list) {
        if (entry == text) return 1;
    }
    return 0;
}

int CVyStringList::GetHeadPosition(Position& position) const {
    position = Position(m_list.begin(), m_list.end());
    return m_list.empty() ? 0 : 1;
}

int CVyStringList::GetNext(std::string& text_out, Position& position) const {
    if (position.IsEnd()) return 0;
    text_out = *position.Advance();
    return 1;
}

int CVyStringList::GetFirst(std::string& text_out) const {
    if (m_list.empty()) return 0;
    text_out = m_list.front();
    return 1;
}

VyResult CVyStringList::RemoveAll() {
    m_list.clear();
    return SetResult(K_VYRES_OK);
}
