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

#include "result/result_codes.h"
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
    // An empty document: no nodes, no root, result 0, empty error text.
    CVyXMLDocument();
    // Destroys every node the document created (Clear).
    ~CVyXMLDocument();
    CVyXMLDocument(const CVyXMLDocument&) = delete;
    CVyXMLDocument& operator=(const CVyXMLDocument&) = delete;

    // The result of the last operation; every operation below sets it.
    VyResult GetResult() const { return m_result; }
    // Why the last failed Parse (and so LoadFromFile or LoadFromResource) or SaveToFile failed:
    // for a parse "line L, column C: reason" at the first byte that could not be read, for a
    // save the operating system's message. Empty after a Parse that succeeded.
    const std::string& GetErrorText() const { return m_errorText; }
    // The root node, or null before GetOrCreateRoot, SetRootElement or Parse set one.
    CVyXMLDataNode* GetRoot() const { return m_root; }
    // Every node the document created, in creation order.
    const CVyXMLDataList& GetNodes() const { return m_nodes; }
    // True when the pointer is one of this document's nodes; never dereferences it.
    bool IsListed(const CVyXMLData* node) const;

    // Creates a node of kind (K_VYXML_NODE to K_VYXML_COMMENT), listed in the document and
    // linked nowhere; its sequence number is the count of nodes before it plus 1. 0 with the
    // node in out; K_VYRES_NOMEMORY with null for another kind or when memory is short;
    // K_VYRES_FAIL when the node is listed but its kind's list could not take it.
    VyResult CreateNode(CVyXMLData*& out, teXMLDataType kind);
    // Links child under parent: an attribute into the attribute list of a kind-1 node or a
    // processing instruction, a node of kind 1, 2, 4, 5 or 6 into a kind-1 node's child list.
    // 0 when linked; K_VYRES_POINTER for a null pointer; K_VYRES_FAIL, linking nothing, when
    // either node is not this document's, the parent takes no child of that kind, or the link
    // would make a cycle (child is parent, or parent is linked below child).
    VyResult AppendChild(CVyXMLData* parent, CVyXMLData* child);
    // Creates a leaf element named name with value and appends it under parent; with convert
    // the value is stored entity-encoded (CVyXMLData::SetConvertedText), else as given. 0 with
    // the element in out; K_VYRES_POINTER, creating nothing, when parent is null or not this
    // document's; else the result of CreateNode or AppendChild (K_VYRES_FAIL under a parent
    // that takes no children, the element then stays unlinked).
    VyResult AddChildElement(CVyXMLData*& out, CVyXMLData* parent, const char* name,
                             const std::string& value, bool convert);
    // Creates the instruction <?xml version="version"?> and appends it under parent, or under
    // the root (created if needed) when parent is null. 0 with the instruction in out;
    // K_VYRES_POINTER for a null version or when no root can be had; else the result of
    // CreateNode or AppendChild.
    VyResult AddXmlDeclaration(CVyXMLData*& out, const char* version, CVyXMLData* parent = nullptr);
    // The root, created (nameless, kind 1, root mark set) when there is none; null when it
    // cannot be created (the result is then CreateNode's).
    CVyXMLDataNode* GetOrCreateRoot();
    // Makes a listed kind-1 node the root and moves the root mark to it. 0; K_VYRES_POINTER
    // for null; K_VYRES_FAIL, keeping the old root, for a node of another kind or document.
    VyResult SetRootElement(CVyXMLData* node);
    // First node in creation order whose name equals name exactly, among all nodes (kind
    // K_VYXML_ANY) or those of one kind. 0 with the node in out; K_VYRES_NOTFOUND with null.
    VyResult FindNodeByName(CVyXMLData*& out, const std::string& name, teXMLDataType kind);
    // Destroys every node, empties the kind lists and forgets the root; sequence numbers
    // start at 1 again. Always 0.
    VyResult Clear();

    // Parses text into the document without clearing it: the top-level items go under a new
    // root, or, when no tag can be read at all, the whole text becomes one text node under the
    // existing root. 0; K_VYRES_FAIL for a syntax error (the items before it stay under the
    // root, the error text says where and why) or a text above K_VYXML_MAX_TEXT_BYTES;
    // K_VYRES_NOMEMORY when the parse would create more nodes than its limit; K_VYRES_POINTER
    // when no root can be had.
    VyResult Parse(const std::string& text);
    // Reads the file and parses its bytes up to the first zero byte, without clearing the
    // document. Parse's result; K_VYRES_FILEOPEN when the file cannot be opened or read;
    // K_VYRES_FILEEMPTY for an empty file (the document stays as it was); K_VYRES_FAIL for a
    // file above K_VYXML_MAX_TEXT_BYTES; K_VYRES_POINTER when memory is short.
    VyResult LoadFromFile(const std::string& path);
    // Parses the resource of that type and name of the module holding this code (Win32 only;
    // a native build finds none). Parse's result; K_VYRES_POINTER for a null name;
    // K_VYRES_FILEOPEN when there is no such resource; K_VYRES_FILEEMPTY when it cannot be
    // loaded.
    VyResult LoadFromResource(const char* typeName, const char* resourceName);
    // Serialises the node (default: the root) and writes exactly that text to the file,
    // through a temporary file beside it, so a failed save leaves the previous file. 0;
    // K_VYRES_POINTER when there is no node or it is not this document's; K_VYRES_FAIL, writing
    // nothing, when the tree cannot be written (an attribute holding a double quote, nesting
    // deeper than K_VYXML_MAX_DEPTH, a null entry), or when not every byte reached the file;
    // K_VYRES_FILEOPEN when the file cannot be created or replaced. The error text says why.
    VyResult SaveToFile(const std::string& path, CVyXMLData* node = nullptr);
    // Lowers (or restores) the most nodes one Parse may create; K_VYXML_MAX_PARSE_NODES
    // unless set.
    void SetParseNodeLimit(std::size_t maxNodes);
    // Lowers the most tags the parser's first walk keeps for the parse (never more than the
    // node limit); 0 makes the parse read every tag and scan for every end tag itself, with the
    // same result. For tests that compare both ways.
    void SetTagIndexLimit(std::size_t maxTags);
    // Bytes the last Parse passed over in all its searches for tags and end tags, counted
    // again each time a byte is scanned again: a measure of its work.
    std::size_t GetParseWork() const { return m_parseWork; }

    // Index of the first byte at or after from that is one of chars, or -1 (also for null
    // chars).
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

// Returns text with the German letters, the section sign (Windows-1252 bytes) and the angle
// brackets written as their entities ("&uuml;", "&lt;"). An ampersand stays bare unless what
// follows it would read as an entity ("&#65;", "&lt;"): then it is written "&#38;", so that
// VyXMLDecodeEntities gives back exactly text.
std::string VyXMLEncodeEntities(const std::string& text);
// Decodes in place, and returns text: the entities of the table, and "&#N;" with one to three
// digits and a value 1 to 255 as that byte. Any other "&" ("&amp;", "&quot;", "&#0;") stays as
// it stands.
std::string& VyXMLDecodeEntities(std::string& text);
