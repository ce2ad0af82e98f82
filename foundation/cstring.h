// Named strings, their handler and the text helpers every record uses.
//
// CVyCString is the system's small named string: an identifier and a data text. It
// travels between threads as the message data type VYCSTRING (70), written as the element
// "VYSTRING"; the strings collected by identifier in a CVyCStringHandler travel as
// CSTRING_HANDLER (57), written as "VYSTRING_LIST".
//
// Beside them: a tokenizer over a set of separator characters (CVyDelimitedString), a
// character filter, a yes/no value with its text (CVyBoolString) and number/text
// conversions. Comparisons are byte-exact (case-sensitive). Results are VyResult codes.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/position.h"
#include "result/result_codes.h"

class CVyXMLData;
class CVyXMLDocument;

// Data-type numbers under which the two records travel between threads.
constexpr std::uint32_t K_VYDATATYPE_VYCSTRING = 70;
constexpr std::uint32_t K_VYDATATYPE_CSTRING_HANDLER = 57;

// Element names of the XML forms.
constexpr const char* K_VYSTRING_ELEMENT = "VYSTRING";
constexpr const char* K_VYSTRING_LIST_ELEMENT = "VYSTRING_LIST";

// Most strings one handler holds.
constexpr std::size_t K_VYCSTRING_HANDLER_CAPACITY = 200;

// ---------------------------------------------------------------------------------------
// CVyCString: identifier and data text.
class CVyCString {
public:
    CVyCString() = default;
    virtual ~CVyCString() = default;
    CVyCString(const CVyCString&) = default;
    CVyCString& operator=(const CVyCString&) = default;

    // 1 when identifier and data are both byte-equal, else 0.
    int IsEqual(const CVyCString& other) const;

    // Sets both texts; a null character pointer leaves its field unchanged. Result 0.
    VyResult Set(const std::string& identifier, const std::string& data);
    VyResult Set(const char* identifier, const std::string& data);
    VyResult Set(const char* identifier, const char* data);

    const std::string& GetIdentifier() const { return m_identifier; }
    const std::string& GetData() const { return m_data; }
    void SetIdentifier(const std::string& identifier) { m_identifier = identifier; }
    void SetData(const std::string& data) { m_data = data; }

    // Reads the next word of data separated by blanks or tabs, starting at position.
    // Result 1 with the word; position is left just behind the word (on the blank or tab
    // that ends it, or at the end of the text after the last word), so a loop
    // `while (s.GetNextWord(word, pos))` visits every word once and ends. Result 0 when
    // only blanks remain, or position is negative or at or past the end.
    int GetNextWord(std::string& word, int& position) const;

    // XML form: element "VYSTRING" with attribute "identifier" and value element "data",
    // both entity-encoded when written and decoded when read.
    // Reading an element of another name gives 0 and changes nothing; a missing
    // "identifier" gives 0x80000024. A null node, tree or parent gives 0x8000000D.
    VyResult ReadFromXML(const CVyXMLData* node);
    VyResult WriteToXML(CVyXMLDocument* tree, CVyXMLData* parent) const;

private:
    std::string m_identifier;
    std::string m_data;
};

// ---------------------------------------------------------------------------------------
// CVyCStringHandler: up to 200 strings, owned, keyed by identifier.
//
// The entries are walked in ascending byte order of their trimmed identifiers, so the XML
// form is written in that order too. Every operation keeps its result as the last result
// and returns it.
class CVyCStringHandler {
    using Map = std::map<std::string, std::unique_ptr<CVyCString>>;

public:
    // Walk position (see foundation/position.h).
    using Position = CVyPosition<Map::const_iterator>;

    CVyCStringHandler() = default;
    virtual ~CVyCStringHandler() = default;
    // Copies as the assignment does.
    CVyCStringHandler(const CVyCStringHandler& other);
    // RemoveAll, then a new entry for every entry of other (through Create) with its
    // identifier and data copied; last the handler's own identifier.
    CVyCStringHandler& operator=(const CVyCStringHandler& other);

    const std::string& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(const std::string& identifier) { m_identifier = identifier; }
    const std::string& GetElementName() const { return m_elementName; }
    // The element name of the XML form; records that embed several lists give each its own.
    void SetElementName(const std::string& elementName) { m_elementName = elementName; }
    VyResult GetResult() const { return m_result; }
    std::size_t GetCount() const { return m_entries.size(); }

    // Takes the string under its identifier trimmed of white space (the string keeps its
    // identifier as it is). string is moved from only on success (0); on failure the caller
    // keeps it: null K_VYRES_POINTER, handler full K_VYRES_FULL, trimmed identifier already
    // present K_VYRES_DUPLICATE.
    VyResult Add(std::unique_ptr<CVyCString>&& string);

    // Creates and adds a string with the identifier trimmed of white space (a non-const
    // identifier is trimmed in place). Empty identifier 0x80000000; else Add's result.
    // string_out points to the new entry, or is null on failure.
    VyResult Create(CVyCString*& string_out, std::string& identifier);
    VyResult Create(CVyCString*& string_out, const std::string& identifier);

    // Finds the entry of the identifier trimmed of white space (a non-const identifier is
    // trimmed in place): 0 with the entry; empty identifier 0x80000000; absent 0x80000028.
    VyResult Lookup(CVyCString*& string_out, std::string& identifier);
    VyResult Lookup(CVyCString*& string_out, const std::string& identifier);

    // Deletes every entry. Result 0.
    VyResult RemoveAll();

    // Walk: GetStartPosition returns 1 when the handler is not empty; GetNext hands out
    // the entry at position, moves position on and returns 1, or returns 0 with a null
    // string at the end. The entries stay owned by the handler; do not change an entry's
    // identifier, it is the key it is stored under.
    int GetStartPosition(Position& position) const;
    int GetNext(Position& position, CVyCString*& string_out) const;

    // 1 when both hold the same number of entries and every entry here has one of the same
    // trimmed identifier in other with byte-equal identifier and data, else 0.
    int IsEqual(const CVyCStringHandler& other) const;

    // XML form: element "VYSTRING_LIST" with attribute "identifier" (stored as is) and one
    // "VYSTRING" child per entry. Reading does not empty the handler first; an element of
    // another name gives 0 and reads nothing; a missing "identifier" gives 0x80000024.
    // A child that cannot be read or added is dropped and its code becomes the result; the
    // other children are still read. Children of another name than "VYSTRING" are skipped.
    // A null node, tree or parent gives 0x8000000D.
    VyResult ReadFromXML(const CVyXMLData* node);
    VyResult WriteToXML(CVyXMLDocument* tree, CVyXMLData* parent);

private:
    VyResult SetResult(VyResult result) { return m_result = result; }
    const CVyCString* Find(const std::string& trimmedIdentifier) const;

    std::string m_identifier;
    std::string m_elementName = K_VYSTRING_LIST_ELEMENT;
    VyResult m_result = K_VYRES_OK;
    Map m_entries;
};

// ---------------------------------------------------------------------------------------
// CVyDelimitedString: a text cut into fields; every character of the separators ends a
// field.
//
// Walk:  int pos = 0; while (d.GetNextToken(token, pos, true) == 0) { use(token); }
// "a|b" gives "a", "b"; "a|" gives "a", ""; "" gives one ""; "a||b" gives "a", "", "b".
class CVyDelimitedString {
public:
    CVyDelimitedString() = default;

    const std::string& GetText() const { return m_text; }
    const std::string& GetSeparators() const { return m_separators; }
    void SetSeparators(const std::string& separators) { m_separators = separators; }
    void SetTextOnly(const std::string& text) { m_text = text; }

    // Sets text and separators: 0, or 0x80000000 when either is empty (nothing changes).
    // The character-pointer form gives 0x8000000D for a null separators pointer.
    VyResult SetText(const std::string& text, const std::string& separators);
    VyResult SetText(const std::string& text, const char* separators);

    // The field starting at position. position moves just past the separator that ended
    // it, or becomes -1 when the field ran to the end of the text (or position was at or
    // past the end: the token is then empty). With trim, white space is removed at both
    // ends of the token. Result 0; a negative position gives 0x80000000 and an empty token.
    VyResult GetNextToken(std::string& token, int& position, bool trim) const;
    // As GetNextToken; separator_found is 1 when a separator ended the field, else 0.
    VyResult GetNextTokenEx(std::string& token, int& separator_found, int& position, bool trim) const;

private:
    std::string m_text;
    std::string m_separators = "|";
};

// ---------------------------------------------------------------------------------------
// CVyBoolString: a 32-bit yes/no value and its text "TRUE" or "FALSE".
class CVyBoolString {
public:
    CVyBoolString() = default;
    virtual ~CVyBoolString() = default;

    std::int32_t GetValue() const { return m_value; }
    void SetValue(std::int32_t value) { m_value = value; }
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }

    // value := 1 when the text trimmed of white space is exactly "TRUE" (case-sensitive),
    // else 0. Returns the value.
    std::int32_t FromText();
    // text := "TRUE" for a non-zero value, else "FALSE". Returns the text.
    const std::string& ToText();
    // 1 when the trimmed texts and the values are equal, else 0.
    int IsEqual(const CVyBoolString& other) const;

private:
    std::int32_t m_value = 0;
    std::string m_text;
};

// ---------------------------------------------------------------------------------------
// Free helpers.

// Keeps, of text trimmed of white space, only the characters that occur in allowed.
// allowed empty after trimming: 0x80000000 and text unchanged; an empty output:
// 0x80000000 (text is then empty); else 0.
VyResult VyFilterChars(std::string& text, const std::string& allowed);

// text := the value in decimal ("%u"). Returns text.
std::string& VyUIntToString(std::uint32_t value, std::string& text);

// value_out := the text read as the C library's strtoul reads it on a 32-bit unsigned long:
// leading white space and one sign accepted, reading stops at the first character that is
// no digit of the base, no digit gives 0, a minus sign gives the two's complement, a value
// beyond 32 bits gives 0xFFFFFFFF. No error is detected; result 0.
VyResult VyStringToUnsigned(std::uint32_t& value_out, const std::string& text, int base);
