// CVyHTMLDocument: one HTML page read into nodes, the lookups over them, and the tolerant
// parser and tag stripper that fill it (phone/html/html_parser.cpp).
//
// A document lives for one page: made, optionally told to skip closing tags, given a text to
// strip and load, queried, destroyed. It owns every node it created, in creation order, and
// files them by kind; references from lookups stay valid until Clear or destruction.
//
// The parser never refuses a page as a whole: what it cannot match stays text or is passed
// over, and a failure deep in a page ends the levels above it while every node built so far
// stays findable by the document-wide lookups. Its work on one load is bounded (a page of
// unclosed tags would otherwise rescan itself for each of them): once the budget is spent the
// load fails like a malformed level, keeping what it built. Nesting is limited to 50 levels.
//
// The report line of the last failing level is kept in the document only; it may quote page
// text (a page can hold a password input), so it never goes to a trace line.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/string_list.h"
#include "phone/html/html_data.h"
#include "result/result_codes.h"

// Deepest nesting of element contents the parser reads.
constexpr int K_VYHTML_MAX_DEPTH = 50;
// The parser's work budget of one load: this many byte steps per byte of the text, plus a
// fixed allowance.
constexpr std::size_t K_VYHTML_WORK_PER_BYTE = 64;
constexpr std::size_t K_VYHTML_WORK_BASE = 16u * 1024u * 1024u;

// What the tag search found.
struct CVyHTMLTag {
    std::string name;           // as written ("?xml" keeps its "?", a comment is "--" or "!--")
    std::int64_t start = -1;    // position of its "<"
    std::int64_t end = -1;      // position of its ">"
    std::string attributeText;  // from the blank after the name to the end (a comment's body)
    int closed = 0;             // void, self-closing, processing instruction or comment
};

class CVyHTMLDocument {
public:
    // Empty, no root, skip closing tags 0, the void tags "meta", "link", "br", "hr", "img",
    // "input", "!doctype".
    CVyHTMLDocument();
    ~CVyHTMLDocument() { Clear(); }
    CVyHTMLDocument(const CVyHTMLDocument&) = delete;
    CVyHTMLDocument& operator=(const CVyHTMLDocument&) = delete;

    // ---- nodes and lookups
    // A new node of kind 1 to 6, owned and filed: 0 and the node; K_VYRES_NOMEMORY and null
    // for another kind or when it cannot be made.
    VyResult CreateNode(std::int32_t kind, CVyHTMLData*& node);
    // Appends child to parent: a node takes attributes into its attribute list and nodes,
    // elements, processing instructions, texts and comments into its children (a child
    // already there: K_VYRES_FAIL); a processing instruction takes attributes it does not
    // hold yet. K_VYRES_POINTER for a null one; K_VYRES_FAIL when either is not this
    // document's, or the parent takes no such child.
    VyResult AppendChild(CVyHTMLData* parent, CVyHTMLData* child);
    // The root when set and still this document's; else a new nameless node with the root
    // mark becomes the root (null when it cannot be made).
    CVyHTMLDataNode* GetRoot();
    // K_VYRES_POINTER for null; K_VYRES_FAIL (root unchanged) when the node is not this
    // document's or not of kind 1; else it becomes the root with the mark: 0.
    VyResult SetRoot(CVyHTMLData* node);
    // Empties out, then every node of the name (byte for byte) in creation order: among all
    // nodes for kind 0, else among the nodes of the kind. 0, also when none matched;
    // K_VYRES_FAIL with out empty when the document has no node of the kind.
    VyResult FindNodesByName(std::vector<CVyHTMLData*>& out, const std::string& name, std::int32_t kind) const;
    // The first node the same search lists: 0 and the node; K_VYRES_NOTFOUND and null.
    VyResult FindNodeByName(CVyHTMLData*& node, const std::string& name, std::int32_t kind) const;
    // Frees every node; no root.
    void Clear();
    std::size_t GetNodeCount() const { return m_nodes.size(); }
    // Every node in creation order, which is the order of the tags in the page.
    const std::vector<std::unique_ptr<CVyHTMLData>>& GetNodes() const { return m_nodes; }
    bool Owns(const CVyHTMLData* node) const { return m_listed.count(node) != 0; }

    // ---- parsing (phone/html/html_parser.cpp)
    // Parses the text into the document and sets its root: the top level's result
    // (K_VYRES_FAIL for a level that failed, nesting deeper than 50 or the budget spent; the
    // nodes built stay and the root is set). A text whose first tag already fails becomes one
    // text node under an empty root: 0. Loading does not clear: use a fresh document per text.
    VyResult LoadFromString(const std::string& text);
    // Removes every opening, self-closing and closing tag of the names (lower case) from the
    // text: 0. Removing a tag never joins the text around it into a new tag.
    VyResult StripTags(std::string& text, const CVyStringList& names);

    // The steps of the parser, open for their tests.
    // The next tag at or after start: 0 and the tag; K_VYRES_FAIL (tag.start -1 when no "<"
    // follows) otherwise. Closing tags are passed over while skip closing tags is set.
    VyResult FindTag(const std::string& text, std::int64_t start, CVyHTMLTag& tag);
    // The closing tag of name (lower case) at or after position in lower (the text
    // lower-cased), nested tags of the name counted: 0 with its "<" and ">" positions;
    // K_VYRES_FAIL when there is none.
    VyResult FindClosingTag(const std::string& name, const std::string& lower, std::int64_t position,
                            std::int64_t& closingStart, std::int64_t& closingEnd);
    // Reads the attributes of the text into the owner's attribute list (kinds 1, 2, 4; others
    // K_VYRES_FAIL). A value in quotes is kept as text; one without quotes too, marked
    // unquoted.
    VyResult ParseAttributes(CVyHTMLData* owner, const std::string& attributeText);

    int GetSkipClosingTags() const { return m_skipClosingTags; }
    void SetSkipClosingTags(int skip) { m_skipClosingTags = skip; }
    // The last report line of the parser.
    const std::string& GetReport() const { return m_report; }

private:
    struct CLevelText;
    struct CElementFound;
    VyResult GetNextElement(const CLevelText& level, std::int64_t start, CElementFound& found);
    VyResult ParseLevel(const std::string& text, int depth, CVyHTMLDataNode*& levelNode);
    // Creates a node of the kind and appends it to parent: the node, or null with the code.
    CVyHTMLData* AddNode(CVyHTMLDataNode* parent, std::int32_t kind, VyResult& result);
    bool IsVoidTag(const std::string& name) const;
    // Counts steps against the budget: FALSE once it is spent.
    bool Spend(std::size_t steps);
    void ReportLevelFailure(const std::string& tagName, int errorPosition, int depth, const std::string& content);
    void ReportContentFailure(const std::string& content);

    std::vector<std::unique_ptr<CVyHTMLData>> m_nodes;
    std::unordered_set<const CVyHTMLData*> m_listed;
    std::map<std::int32_t, std::vector<CVyHTMLData*>> m_byKind;
    CVyHTMLDataNode* m_root = nullptr;
    std::set<std::string> m_voidTags;
    int m_skipClosingTags = 0;
    std::string m_report;
    std::size_t m_workLeft = K_VYHTML_WORK_BASE;
};
