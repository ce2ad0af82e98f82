// The parser of the text form.
//
// Every step works on positions in the one text it was given: an element's content is the
// range between its start and end tag, parsed again one level deeper, and nothing is copied
// but the names and values that are stored. A first walk (IndexTags) keeps every tag and
// pairs start with end tags, so the parse takes tags and element ends from it; where that
// walk had to stop, the parse reads the tags and scans for the end tag itself.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "xml/document.h"

// One tag found by FindNextTag/ReadTag. Positions index the parsed text.
struct CVyXMLDocument::TagInfo {
    bool found = false;                             // false: no "<" left in the range
    std::size_t lt = 0;                             // the "<"
    teXMLDataType kind = K_VYXML_ELEMENT;           // element, processing instruction or comment
    std::size_t nameBegin = 0, nameEnd = 0;         // element or instruction name
    std::size_t attributeBegin = 0, attributeEnd = 0;  // attribute text; for a comment its text
    bool selfClosed = false;
    std::size_t headEnd = 0;                        // after the start tag's ">"
    std::size_t contentBegin = 0, contentEnd = 0;   // between start and end tag
    std::size_t itemEnd = 0;                        // after the item's last ">"
    bool noTagInside = false;                       // known: the content holds no "<"
    std::size_t items = 0;                          // known: the content's items and texts, or 0
    std::size_t quotes = 0;                         // double quotes in the attribute text
};

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::size_t FindByte(const std::string& text, char c, std::size_t from, std::size_t end) {
    if (from >= end) return kNone;
    const void* hit = std::memchr(text.data() + from, c, end - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : kNone;
}

// First ">" at or after from that lies outside a double-quoted value; counts the double
// quotes before it.
std::size_t FindTagEnd(const std::string& text, std::size_t from, std::size_t end, std::size_t& quotes) {
    bool quoted = false;
    quotes = 0;
    for (std::size_t i = from; i < end; ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
            ++quotes;
        } else if (text[i] == '>' && !quoted) {
            return i;
        }
    }
    return kNone;
}

// The "-->" that ends a comment opened at lt; returns the position of its ">".
std::size_t FindCommentEnd(const std::string& text, std::size_t lt, std::size_t end) {
    for (std::size_t gt = FindByte(text, '>', lt + 5, end); gt != kNone; gt = FindByte(text, '>', gt + 1, end)) {
        if (text[gt - 1] == '-' && text[gt - 2] == '-') return gt;
    }
    return kNone;
}

// Is there an end tag "</name" at lt, followed by a blank, tab, line break or ">", and then
// a ">"? Hands out the position of that ">".
bool IsEndTag(const std::string& text, std::size_t lt, std::size_t end, const char* name, std::size_t nameLength,
              std::size_t& gt) {
    const std::size_t after = lt + 2 + nameLength;
    if (after >= end || text[lt + 1] != '/' || std::memcmp(text.data() + lt + 2, name, nameLength) != 0) return false;
    const char next = text[after];
    if (next == '>') {
        gt = after;
        return true;
    }
    if (next != ' ' && next != '\t' && next != '\r' && next != '\n') return false;
    gt = FindByte(text, '>', after, end);
    return gt != kNone;
}

}  // namespace

long CVyXMLDocument::FindFirstOf(const std::string& text, const char* chars, std::size_t from) {
    if (!chars) return -1;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] != '\0' && std::strchr(chars, text[i])) return static_cast<long>(i);
    }
    return -1;
}

void CVyXMLDocument::SetParseNodeLimit(std::size_t maxNodes) { m_maxParseNodes = maxNodes; }

CVyXMLData* CVyXMLDocument::CreateParsedNode(teXMLDataType kind) {
    if (m_parseNodeBudget == 0) {
        SetResult(K_VYRES_NOMEMORY);
        return nullptr;
    }
    CVyXMLData* node = nullptr;
    if (VyFailed(CreateNode(node, kind))) return nullptr;
    --m_parseNodeBudget;
    return node;
}

VyResult CVyXMLDocument::Parse(const std::string& text) {
    if (text.size() > K_VYXML_MAX_TEXT_BYTES) return SetResult(K_VYRES_FAIL);
    m_parseNodeBudget = m_maxParseNodes;
    IndexTags(text);
    CVyXMLDataNode* container = ParseContent(text, 0, text.size(), 0);
    const VyResult parsed = m_result;
    std::vector<IndexedTag>().swap(m_tags);
    if (container) {
        // A later syntax error leaves the items accepted before it; the caller is told.
        SetRootElement(container);
        return SetResult(parsed);
    }
    if (parsed == K_VYRES_NOMEMORY) return m_result;
    // No tag was accepted: the whole text is character data under the root.
    CVyXMLDataNode* root = GetOrCreateRoot();
    if (!root) return SetResult(K_VYRES_POINTER);
    CVyXMLData* node = nullptr;
    if (VyFailed(CreateNode(node, K_VYXML_TEXT))) return SetResult(K_VYRES_FAIL);
    node->SetValue(text);
    return AppendChild(root, node);
}

CVyXMLDataNode* CVyXMLDocument::ParseContent(const std::string& text, std::size_t begin, std::size_t end, int depth,
                                             std::size_t items) {
    if (depth > K_VYXML_MAX_DEPTH) {
        SetResult(K_VYRES_FAIL);
        return nullptr;
    }
    CVyXMLDataNode* container = nullptr;
    std::size_t position = begin;
    VyResult result = K_VYRES_OK;
    TagInfo tag;
    for (;;) {
        result = FindNextTag(text, position, end, tag);
        if (!tag.found) {
            result = K_VYRES_OK;
            break;
        }
        if (VyFailed(result)) break;
        if (!container) {
            container = static_cast<CVyXMLDataNode*>(CreateParsedNode(K_VYXML_NODE));
            if (!container) {
                result = m_result;
                break;
            }
            try {
                container->GetChildList()->reserve(items);
            } catch (const std::bad_alloc&) {
                // Only a hint; the list grows as it is filled.
            }
        }
        if (tag.lt > position) {
            result = AppendParsedText(container, text, position, tag.lt);
            if (VyFailed(result)) break;
        }
        result = AppendParsedItem(container, text, tag, depth);
        if (VyFailed(result)) break;
        position = tag.itemEnd;
    }
    if (container && VySucceeded(result) && position < end) result = AppendParsedText(container, text, position, end);
    SetResult(result);
    return container;
}

VyResult CVyXMLDocument::AppendParsedText(CVyXMLDataNode* container, const std::string& text, std::size_t begin,
                                          std::size_t end) {
    CVyXMLData* node = CreateParsedNode(K_VYXML_TEXT);
    if (!node) return m_result;
    node->AssignValue(text.data() + begin, end - begin);
    container->GetChildList()->push_back(node);
    return SetResult(K_VYRES_OK);
}

VyResult CVyXMLDocument::AppendParsedItem(CVyXMLDataNode* container, const std::string& text, const TagInfo& tag,
                                          int depth) {
    CVyXMLData* node = nullptr;
    switch (tag.kind) {
        case K_VYXML_PROCINSTR:
        case K_VYXML_COMMENT:
            node = CreateParsedNode(tag.kind);
            if (!node) return m_result;
            if (tag.kind == K_VYXML_COMMENT) {
                node->AssignContent(text.data() + tag.attributeBegin, tag.attributeEnd - tag.attributeBegin);
            } else {
                node->AssignName(text.data() + tag.nameBegin, tag.nameEnd - tag.nameBegin);
            }
            break;
        default:
            // Content known to hold no tag would parse to nothing (unless too deep, which fails).
            if (!tag.selfClosed && tag.contentBegin < tag.contentEnd &&
                !(tag.noTagInside && depth + 1 <= K_VYXML_MAX_DEPTH)) {
                node = ParseContent(text, tag.contentBegin, tag.contentEnd, depth + 1, tag.items);
                if (VyFailed(m_result)) return m_result;
            }
            if (!node) {
                // No tag inside: a leaf element whose value is the content as it stands.
                node = CreateParsedNode(K_VYXML_ELEMENT);
                if (!node) return m_result;
                node->AssignContent(text.data() + tag.contentBegin, tag.contentEnd - tag.contentBegin);
            }
            node->AssignName(text.data() + tag.nameBegin, tag.nameEnd - tag.nameBegin);
            break;
    }
    if (tag.kind != K_VYXML_COMMENT) {
        // A malformed attribute only ends the attribute scan (the attributes before it stay);
        // running out of nodes ends the parse.
        // Each attribute takes two quotes and at least four bytes ('a=""').
        const std::size_t expected = std::min(tag.quotes / 2, (tag.attributeEnd - tag.attributeBegin) / 4);
        const VyResult attributes = ParseAttributes(node, text, tag.attributeBegin, tag.attributeEnd, expected);
        if (attributes == K_VYRES_NOMEMORY) return attributes;
    }
    container->GetChildList()->push_back(node);
    return SetResult(K_VYRES_OK);
}

VyResult CVyXMLDocument::FindNextTag(const std::string& text, std::size_t from, std::size_t end, TagInfo& tag) {
    // Every field is set again for a tag that is found; what a tag that is not found leaves
    // behind is never read.
    tag.found = false;
    const std::size_t lt = FindByte(text, '<', from, end);
    if (lt == kNone) return SetResult(K_VYRES_FAIL);
    tag.found = true;
    const IndexedTag* indexed = LookUpTag(lt, end);
    if (indexed) {
        tag.lt = lt;
        tag.kind = static_cast<teXMLDataType>(indexed->kind);
        tag.nameBegin = indexed->nameBegin;
        tag.nameEnd = indexed->nameEnd;
        tag.attributeBegin = indexed->attributeBegin;
        tag.attributeEnd = indexed->attributeEnd;
        tag.selfClosed = indexed->selfClosed;
        tag.headEnd = indexed->headEnd;
        tag.quotes = indexed->quotes;
    } else if (VyFailed(ReadTag(text, lt, end, tag))) {
        return m_result;
    }
    tag.itemEnd = tag.headEnd;
    tag.contentBegin = tag.contentEnd = tag.headEnd;
    tag.noTagInside = false;
    tag.items = 0;
    if (tag.kind != K_VYXML_ELEMENT || tag.selfClosed) return SetResult(K_VYRES_OK);
    std::size_t closeStart = 0;
    std::size_t closeEnd = 0;
    if (indexed && indexed->closeStart != kNoPosition && indexed->closeEnd <= end) {
        closeStart = indexed->closeStart;
        closeEnd = indexed->closeEnd;
        // The index walked all of the content without stopping, so a "<" in it would be the
        // start of a tag it kept: when the next tag kept lies beyond, the content is plain text.
        tag.noTagInside = m_tagCursor == m_tags.size() || m_tags[m_tagCursor].lt >= closeStart;
        tag.items = indexed->items;
    } else if (VyFailed(ScanClosingTag(text, text.data() + tag.nameBegin, tag.nameEnd - tag.nameBegin, tag.headEnd,
                                       end, closeStart, closeEnd))) {
        return m_result;
    }
    tag.contentEnd = closeStart;
    tag.itemEnd = closeEnd;
    return SetResult(K_VYRES_OK);
}

VyResult CVyXMLDocument::ReadTag(const std::string& text, std::size_t lt, std::size_t end, TagInfo& tag) {
    tag.lt = lt;
    tag.selfClosed = false;
    tag.quotes = 0;
    const std::size_t first = lt + 1;
    if (first + 1 < end && text[first] == '-' && text[first + 1] == '-') {
        // A comment runs from "<--" to the first "-->"; its text is everything between.
        const std::size_t gt = FindCommentEnd(text, lt, end);
        if (gt == kNone) return SetResult(K_VYRES_FAIL);
        tag.kind = K_VYXML_COMMENT;
        tag.nameBegin = tag.nameEnd = lt + 2;
        tag.attributeBegin = lt + 3;
        tag.attributeEnd = gt - 2;
        tag.headEnd = gt + 1;
        return SetResult(K_VYRES_OK);
    }
    const bool instruction = first < end && text[first] == '?';
    tag.kind = instruction ? K_VYXML_PROCINSTR : K_VYXML_ELEMENT;
    // Line breaks do not end a name.
    std::size_t nameEnd = first;
    while (nameEnd < end && text[nameEnd] != '>' && text[nameEnd] != ' ' && text[nameEnd] != '\t') ++nameEnd;
    if (nameEnd >= end || nameEnd == first) return SetResult(K_VYRES_FAIL);
    tag.nameBegin = instruction ? first + 1 : first;
    tag.nameEnd = nameEnd;
    if (text[nameEnd] == '>') {
        // No attributes. "<a/>" is a start tag named "a/"; an instruction ends in "?>".
        if (instruction) {
            if (nameEnd < first + 2 || text[nameEnd - 1] != '?') return SetResult(K_VYRES_FAIL);
            tag.nameEnd = nameEnd - 1;
        }
        tag.attributeBegin = tag.attributeEnd = nameEnd;
        tag.headEnd = nameEnd + 1;
        return SetResult(K_VYRES_OK);
    }
    const std::size_t gt = FindTagEnd(text, nameEnd, end, tag.quotes);
    if (gt == kNone) return SetResult(K_VYRES_FAIL);
    std::size_t attributeEnd = gt;
    if (instruction) {
        if (text[gt - 1] != '?') return SetResult(K_VYRES_FAIL);
        attributeEnd = gt - 1;
    } else if (text[gt - 1] == '/') {
        tag.selfClosed = true;
        attributeEnd = gt - 1;
    }
    tag.attributeBegin = nameEnd;
    tag.attributeEnd = attributeEnd;
    tag.headEnd = gt + 1;
    return SetResult(K_VYRES_OK);
}

void CVyXMLDocument::IndexTags(const std::string& text) {
    // Walks the tags once, as ScanClosingTag walks an element's content, keeps every tag it
    // reads and pairs every start tag with its end tag. While the text nests properly the open
    // start tags form a stack and an end tag closes the top one. At the first sign of anything
    // else (an end tag closing a start tag further down, a tag that cannot be read, a name that
    // does not fit, nesting far beyond the depth limit) the walk stops: the start tags left
    // open, and all tags after them, are answered by the parse pass itself.
    constexpr std::size_t kMostOpen = K_VYXML_MAX_DEPTH + 14;
    static_assert(K_VYXML_MAX_TEXT_BYTES < kNoPosition, "a position of the text must fit an IndexedTag");
    m_tags.clear();
    m_tagCursor = 0;
    std::vector<std::size_t> open;  // indexes into m_tags
    const std::size_t end = text.size();
    std::size_t position = 0;
    TagInfo tag;
    for (;;) {
        const std::size_t lt = FindByte(text, '<', position, end);
        if (lt == kNone) return;
        std::size_t gt = 0;
        if (!open.empty()) {
            IndexedTag& top = m_tags[open.back()];
            // Text before the "<" becomes an item of the open element's content.
            if (lt > position) ++top.items;
            if (IsEndTag(text, lt, end, text.data() + top.nameBegin, top.nameEnd - top.nameBegin, gt)) {
                top.closeStart = static_cast<std::uint32_t>(lt);
                top.closeEnd = static_cast<std::uint32_t>(gt + 1);
                open.pop_back();
                position = gt + 1;
                continue;
            }
            if (text[lt + 1] == '/') {  // only then can it be an end tag
                for (std::size_t below : open) {
                    const IndexedTag& entry = m_tags[below];
                    if (IsEndTag(text, lt, end, text.data() + entry.nameBegin, entry.nameEnd - entry.nameBegin, gt)) {
                        return;
                    }
                }
            }
        }
        if (VyFailed(ReadTag(text, lt, end, tag))) return;
        const bool start = tag.kind == K_VYXML_ELEMENT && !tag.selfClosed;
        if (start) {
            // A name beginning with "/" makes an end tag a start tag as well, a line break in a
            // name makes one end tag close two names: neither fits a stack.
            const char* name = text.data() + tag.nameBegin;
            const std::size_t length = tag.nameEnd - tag.nameBegin;
            bool lineBreak = false;
            for (std::size_t i = 0; i < length; ++i) lineBreak |= name[i] == '\r' || name[i] == '\n';
            if (open.size() == kMostOpen || name[0] == '/' || lineBreak) return;
        }
        m_tags.push_back({static_cast<std::uint32_t>(lt), static_cast<std::uint32_t>(tag.nameBegin),
                          static_cast<std::uint32_t>(tag.nameEnd), static_cast<std::uint32_t>(tag.attributeBegin),
                          static_cast<std::uint32_t>(tag.attributeEnd), static_cast<std::uint32_t>(tag.headEnd),
                          kNoPosition, kNoPosition, 0, static_cast<std::uint8_t>(tag.kind), tag.selfClosed,
                          static_cast<std::uint16_t>(std::min<std::size_t>(tag.quotes, 0xFFFE))});
        if (!open.empty()) ++m_tags[open.back()].items;
        if (start) open.push_back(m_tags.size() - 1);
        position = tag.headEnd;
    }
}

const CVyXMLDocument::IndexedTag* CVyXMLDocument::LookUpTag(std::size_t lt, std::size_t end) {
    // The parser reads tags in text order, so the cursor only moves forward. A tag read to
    // the end of the text is the same when read to the end of a range that holds all of it
    // (a shorter range cuts it off and fails), so it answers only within such a range.
    if (m_tagCursor > 0 && m_tagCursor <= m_tags.size() && m_tags[m_tagCursor - 1].lt >= lt) m_tagCursor = 0;
    while (m_tagCursor < m_tags.size() && m_tags[m_tagCursor].lt < lt) ++m_tagCursor;
    if (m_tagCursor == m_tags.size()) return nullptr;
    const IndexedTag& entry = m_tags[m_tagCursor];
    if (entry.lt != lt || entry.headEnd > end) return nullptr;
    ++m_tagCursor;
    return &entry;
}

VyResult CVyXMLDocument::ScanClosingTag(const std::string& text, const char* name, std::size_t nameLength,
                                        std::size_t from, std::size_t end, std::size_t& closeStart,
                                        std::size_t& closeEnd) {
    std::size_t gt = 0;
    // Start tags of the same name that are not self-closed open a nesting level that their
    // own end tag closes; comments, instructions and the inside of other tags are skipped
    // whole, so a "</name>" in a comment or a quoted value closes nothing.
    std::size_t nesting = 0;
    std::size_t position = from;
    TagInfo inner;
    for (;;) {
        const std::size_t lt = FindByte(text, '<', position, end);
        if (lt == kNone) break;
        if (IsEndTag(text, lt, end, name, nameLength, gt)) {
            if (nesting == 0) {
                closeStart = lt;
                closeEnd = gt + 1;
                return SetResult(K_VYRES_OK);
            }
            --nesting;
            position = gt + 1;
            continue;
        }
        if (VyFailed(ReadTag(text, lt, end, inner))) break;
        if (inner.kind == K_VYXML_ELEMENT && !inner.selfClosed && inner.nameEnd - inner.nameBegin == nameLength &&
            std::memcmp(text.data() + inner.nameBegin, name, nameLength) == 0) {
            ++nesting;
        }
        position = inner.headEnd;
    }
    // The content does not balance (an unreadable tag or a missing end tag). The first end
    // tag of the name still delimits the element, so that its content then fails to parse
    // and the error is reported, instead of the element vanishing unnoticed.
    for (std::size_t lt = FindByte(text, '<', from, end); lt != kNone; lt = FindByte(text, '<', lt + 1, end)) {
        if (IsEndTag(text, lt, end, name, nameLength, gt)) {
            closeStart = lt;
            closeEnd = gt + 1;
            return SetResult(K_VYRES_OK);
        }
    }
    return SetResult(K_VYRES_FAIL);
}

VyResult CVyXMLDocument::ParseAttributes(CVyXMLData* node, const std::string& text, std::size_t begin,
                                         std::size_t end, std::size_t expected) {
    CVyXMLDataList* list = node ? node->GetAttributeList() : nullptr;
    if (!list) return SetResult(K_VYRES_FAIL);
    list->clear();
    if (expected > 1) {
        try {
            list->reserve(expected);
        } catch (const std::bad_alloc&) {
            // Only a hint; the list grows as it is filled.
        }
    }
    while (begin < end && IsWhiteSpace(text[begin])) ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1])) --end;
    std::size_t position = begin;
    auto skipWhiteSpace = [&] {
        while (position < end && IsWhiteSpace(text[position])) ++position;
    };
    while (position < end) {
        const std::size_t nameBegin = position;
        std::size_t nameEnd = position;
        while (nameEnd < end && text[nameEnd] != ' ' && text[nameEnd] != '\t' && text[nameEnd] != '=') ++nameEnd;
        // A trailing word without "=" is ignored.
        if (nameEnd >= end || nameEnd == nameBegin) break;
        position = nameEnd;
        skipWhiteSpace();
        if (position >= end || text[position] != '=') return SetResult(K_VYRES_FAIL);
        ++position;
        skipWhiteSpace();
        if (position >= end || text[position] != '"') return SetResult(K_VYRES_FAIL);
        const std::size_t valueBegin = position + 1;
        const std::size_t valueEnd = FindByte(text, '"', valueBegin, end);
        if (valueEnd == kNone) return SetResult(K_VYRES_FAIL);
        CVyXMLData* attribute = CreateParsedNode(K_VYXML_ATTRIBUTE);
        if (!attribute) return m_result;
        attribute->AssignName(text.data() + nameBegin, nameEnd - nameBegin);
        attribute->AssignContent(text.data() + valueBegin, valueEnd - valueBegin);
        list->push_back(attribute);
        position = valueEnd + 1;
        skipWhiteSpace();
    }
    return SetResult(K_VYRES_OK);
}
