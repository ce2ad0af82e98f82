// CVyStringList: a bounded list of texts in insertion order with a comma-separated text
// form; records use it for lists of names, numbers and hosts.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "foundation/position.h"
#include "result/result_codes.h"

// Limit of a new list. AddTail refuses only when the list holds more strings than the
// limit, so a list with limit 50 holds at most 51 strings.
constexpr std::uint32_t K_VYSTRINGLIST_DEFAULT_LIMIT = 50;
// Most tokens one SetFromCommaText takes from its text.
constexpr std::size_t K_VYSTRINGLIST_MAX_COMMA_TOKENS = 50;

class CVyStringList {
    using List = std::list<std::string>;

public:
    // Walk position (see foundation/position.h).
    using Position = CVyPosition<List::const_iterator>;

    CVyStringList() = default;
    virtual ~CVyStringList() = default;
    // Copies the strings as the assignment does; the limit is the default one.
    CVyStringList(const CVyStringList& other);
    // RemoveAll, then every string of other appended; the limit is not applied and not
    // copied.
    CVyStringList& operator=(const CVyStringList& other);

    VyResult GetResult() const { return m_result; }
    std::uint32_t GetLimit() const { return m_limit; }
    void SetLimit(std::uint32_t limit) { m_limit = limit; }
    std::size_t GetCount() const { return m_list.size(); }

    // Appends the text: 0, or 0x80000026 (nothing added) when the list holds more strings
    // than the limit. A null character pointer gives 0x8000000D.
    VyResult AddTail(const std::string& text);
    VyResult AddTail(const char* text);

    // Cuts text at "," and appends every token trimmed of white space, empty ones
    // included, at most 50 of them. Does nothing for an empty text or a limit of 0; the
    // list is not emptied first. Result: the last AddTail's code, 0 when none ran.
    VyResult SetFromCommaText(const std::string& text);
    // The strings joined with "," (empty for an empty list). Returns text_out.
    std::string& GetCommaText(std::string& text_out) const;

    // 1 when a string byte-equal to text is in the list, else 0.
    int Find(const std::string& text) const;

    // Walk from the head; each returns 1 when it delivered a position or a string, else 0.
    int GetHeadPosition(Position& position) const;
    int GetNext(std::string& text_out, Position& position) const;
    int GetFirst(std::string& text_out) const;

    // Empties the list. Result 0.
    VyResult RemoveAll();

private:
    VyResult SetResult(VyResult result) { return m_result = result; }

    VyResult m_result = K_VYRES_OK;
    List m_list;
    std::uint32_t m_limit = K_VYSTRINGLIST_DEFAULT_LIMIT;
};
