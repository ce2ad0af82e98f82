// The XML document: creates and owns every node, parses text into a tree and writes a
// tree back as text.
//
// The model is flat: a node is listed in the document from the moment it is created,
// whether or not it is linked under another node, and goes only with Clear or the
// document's destruction. Every operation sets the document's result code and returns it.
// A document has no lock; it is used by one thread at a time.
//
// The text form is a small, strict dialect of XML: single-byte text, double-quoted attribute
// values, comments written "<--" ... "-->", no indentation added by the writer. Everything
// the system writes it reads back with this parser.
//
// Platform-free except LoadFromResource, which lives in a Win32 source of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/result_codes.h"
#include "xml/node.h"
#include "xml/node_store.h"

// Nesting deeper than this is refused by the parser; it bounds the recursion.
constexpr int K_VYXML_MAX_DEPTH = 50;
// Largest text one Parse accepts, and the most nodes one Parse may create; hostile input
// must not exhaust memory. Settings files and message bodies are a few kilobytes.
constexpr std::size_t K_VYXML_MAX_TEXT_BYTES = 64u * 1024u * 1024u;
constexpr std::size_t K_VYXML_MAX_PARSE_NODES = 2000000u;

class CVyXMLDocument {
public:
    CVyXMLDocument();
    ~CVyXMLDocument();
    CVyXMLDocument(const CVyXMLDocument&) = delete;
    CVyXMLDocument& operator=(const CVyXMLDocument&) = delete;

    VyResult GetResult() const { return m_result; }
    const std::string& GetErrorText() const { return m_errorText; }
    CVyXMLDataNode* GetRoot() const { return m_root; }
    // Every node the document created, in creation order.
    const CVyXMLDataList& GetNodes() const { return m_nodes; }
    // True when the pointer is one of this document's nodes; never dereferences it.
    bool IsListed(const CVyXMLData* node) const;

    // Tree building.
    VyResult CreateNode(CVyXMLData*& out, teXMLDataType kind);
    VyResult AppendChild(CVyXMLData* parent, CVyXMLData* child);
    VyResult AddChildElement(CVyXMLData*& out, CVyXMLData* parent, const char* name,
                             const std::string& value, bool convert);
    VyResult AddXmlDeclaration(CVyXMLData*& out, const char* version, CVyXMLData* parent = nullptr);
    CVyXMLDataNode* GetOrCreateRoot();
    VyResult SetRootElement(CVyXMLData* node);
    VyResult FindNodeByName(CVyXMLData*& out, const std::string& name, teXMLDataType kind);
    VyResult Clear();

    // Text form.
    VyResult Parse(const std::string& text);
    VyResult LoadFromFile(const std::string& path);
    VyResult LoadFromResource(const char* typeName, const char* resourceName);  // Win32 only
    // Serialises the node (default: the root) and writes exactly that text to the file,
    // through a temporary file beside it, so a failed save leaves the previous file.
    VyResult SaveToFile(const std::string& path, CVyXMLData* node = nullptr);
    // Lowers (or restores) the most nodes one Parse may create; K_VYXML_MAX_PARSE_NODES
    // unless set.
    void SetParseNodeLimit(std::size_t maxNodes);
    void SetTagIndexLimit(std::size_t maxTags);
    std::size_t GetParseWork() const { return m_parseWork; }

    // Index of the first byte at or after from that is one of chars, or -1.
    static long FindFirstOf(const std::string& text, const char* chars, std::size_t from);

private:
    struct TagInfo;  // one tag found by FindNextTag/ReadTag

    VyResult SetResult(VyResult result) { return m_result = result; }
    CVyXMLDataList& KindList(teXMLDataType kind);

    // Parser steps; positions index the one text being parsed, [begin, end) is a range of it.
    CVyXMLData* CreateParsedNode(teXMLDataType kind, std::size_t at);  // counts against the parse's node budget
    // items: how many nodes the content is known to hold, as a hint; 0 when not known.
    CVyXMLDataNode* ParseContent(const std::string& text, std::size_t begin, std::size_t end, int depth,
                                 std::size_t items = 0);
    VyResult AppendParsedText(CVyXMLDataNode* container, const std::string& text, std::size_t begin,
                              std::size_t end);
    VyResult AppendParsedItem(CVyXMLDataNode* container, const std::string& text, const TagInfo& tag, int depth);
    VyResult FindNextTag(const std::string& text, std::size_t from, std::size_t end, TagInfo& tag);
    VyResult ReadTag(const std::string& text, std::size_t lt, std::size_t end, TagInfo& tag);
    VyResult TagProblem(TagInfo& tag, const char* problem);
    std::string DescribeParseError(const std::string& text) const;
    VyResult ScanClosingTag(const std::string& text, const char* name, std::size_t nameLength, std::size_t from,
                            std::size_t end, std::size_t& closeStart, std::size_t& closeEnd);
    // expected: how many attributes the text seems to hold (a hint for the list's size).
    VyResult ParseAttributes(CVyXMLData* node, const std::string& text, std::size_t begin, std::size_t end,
                             std::size_t expected);
    // The tag index: built once per Parse, it keeps every tag the first walk read, with the
    // end tag paired to each start tag, so that the parse pass neither reads a tag again nor
    // scans the content on every level for its end tag.
    // Positions fit 32 bits: Parse takes no text above K_VYXML_MAX_TEXT_BYTES.
    struct IndexedTag {
        std::uint32_t lt;                    // the "<"
        std::uint32_t nameBegin, nameEnd;    // as TagInfo
        std::uint32_t attributeBegin, attributeEnd;
        std::uint32_t headEnd;               // after the tag's ">"
        std::uint32_t closeStart, closeEnd;  // the end tag of a start tag, when found; else kNoPosition
        std::uint32_t items;                 // tags and texts found directly inside a start tag
        std::uint8_t kind;                   // a teXMLDataType
        bool selfClosed;
        bool unkeptInside;                   // the content holds tags the index did not keep
        std::uint16_t quotes;                // as TagInfo, at most 0xFFFE
    };
    static constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;
    void IndexTags(const std::string& text);
    const IndexedTag* LookUpTag(std::size_t lt, std::size_t end);

    VyResult m_result = K_VYRES_OK;
    CVyXMLDataList m_nodes;  // owned; the nodes live in m_store
    CVyXMLNodeStore m_store;
    std::array<CVyXMLDataList, K_VYXML_COMMENT + 1> m_kindLists;  // by kind, in creation order
    CVyXMLDataNode* m_root = nullptr;
    std::string m_errorText;
    std::size_t m_maxParseNodes = K_VYXML_MAX_PARSE_NODES;
    std::size_t m_parseNodeBudget = 0;  // nodes the running Parse may still create
    std::vector<IndexedTag> m_tags;  // in text order; only during Parse
    std::size_t m_tagCursor = 0;      // LookUpTag's position in m_tags
    std::size_t m_maxIndexedTags = static_cast<std::size_t>(-1);
    std::size_t m_parseWork = 0;
    std::size_t m_errorOffset = 0;
    std::string m_errorReason;
    void NoteParseError(std::size_t offset, const std::string& reason);
};

// Entity conversion of the German letters, the section sign and the angle brackets
// (Windows-1252 bytes). The ampersand itself is neither encoded nor decoded.
std::string VyXMLEncodeEntities(const std::string& text);
std::string& VyXMLDecodeEntities(std::string& text);
