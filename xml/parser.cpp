// The parser of the text form.
//
// Every step works on positions in the one text it was given: an element's content is the
// range between its start and end tag, parsed again one level deeper, and nothing is copied
// but the names and values that are stored. A first walk (IndexTags) keeps every tag and
// pairs start with end tags, so the parse takes tags and element ends from it and reads the
// text once; a tag the walk did not keep, or an element it could not pair, the parse reads
// and scans for itself, with the same result.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "xml/document.h"
#include "xml/text_place.h"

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
    const char* problem = nullptr;                  // why ReadTag failed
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

// End of a tag's name: the first ">", blank or tab at or after from (line breaks do not end a
// name), or kNone.
std::size_t NameEnd(const std::string& text, std::size_t from, std::size_t end) {
    while (from < end && text[from] != '>' && text[from] != ' ' && text[from] != '\t') ++from;
    return from < end ? from : kNone;
}

// The ">" that ends an element tag whose name starts at nameBegin: the one that ends the name,
// else the first outside double quotes after it. End tags and start tags end alike, so one
// text read as either covers the same bytes.
std::size_t ElementTagEnd(const std::string& text, std::size_t nameBegin, std::size_t end, std::size_t& quotes) {
    quotes = 0;
    const std::size_t nameEnd = NameEnd(text, nameBegin, end);
    if (nameEnd == kNone || text[nameEnd] == '>') return nameEnd;
    return FindTagEnd(text, nameEnd, end, quotes);
}

// Does the text at lt begin "</name" followed by a blank, tab, line break or ">"?
bool StartsEndTag(const std::string& text, std::size_t lt, std::size_t end, const char* name, std::size_t nameLength) {
    const std::size_t after = lt + 2 + nameLength;
    if (after >= end || text[lt + 1] != '/' || std::memcmp(text.data() + lt + 2, name, nameLength) != 0) return false;
    const char next = text[after];
    return next == '>' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

// Is there an end tag of name at lt that a ">" ends? Hands out the position of that ">".
bool IsEndTag(const std::string& text, std::size_t lt, std::size_t end, const char* name, std::size_t nameLength,
              std::size_t& gt) {
    if (!StartsEndTag(text, lt, end, name, nameLength)) return false;
    std::size_t quotes = 0;
    gt = ElementTagEnd(text, lt + 1, end, quotes);
    return gt != kNone;
}

bool HasLineBreak(const char* name, std::size_t length) {
    return std::memchr(name, '\n', length) || std::memchr(name, '\r', length);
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
void CVyXMLDocument::SetTagIndexLimit(std::size_t maxTags) { m_maxIndexedTags = maxTags; }

void CVyXMLDocument::NoteParseError(std::size_t offset, const std::string& reason) {
    if (!m_errorReason.empty()) return;
    m_errorOffset = offset;
    m_errorReason = reason;
}

CVyXMLData* CVyXMLDocument::CreateParsedNode(teXMLDataType kind, std::size_t at) {
    if (m_parseNodeBudget == 0) {
        NoteParseError(at, "more than " + std::to_string(m_maxParseNodes) + " nodes");
        SetResult(K_VYRES_NOMEMORY);
        return nullptr;
    }
    CVyXMLData* node = nullptr;
    if (VyFailed(CreateNode(node, kind))) {
        NoteParseError(at, "no memory for a node");
        return nullptr;
    }
    --m_parseNodeBudget;
    return node;
}

VyResult CVyXMLDocument::Parse(const std::string& text) {
    m_errorText.clear();
    m_errorReason.clear();
    m_parseWork = 0;
    if (text.size() > K_VYXML_MAX_TEXT_BYTES) {
        m_errorText = "text of " + std::to_string(text.size()) + " bytes is larger than " +
                      std::to_string(K_VYXML_MAX_TEXT_BYTES);
        return SetResult(K_VYRES_FAIL);
    }
    m_parseNodeBudget = m_maxParseNodes;
    IndexTags(text);
    CVyXMLDataNode* container = ParseContent(text, 0, text.size(), 0);
    const VyResult parsed = m_result;
    std::vector<IndexedTag>().swap(m_tags);
    if (VyFailed(parsed) && (container || parsed == K_VYRES_NOMEMORY)) {
        m_errorText = DescribeParseError(text);
    }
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

std::string CVyXMLDocument::DescribeParseError(const std::string& text) const {
    return VyTextPlace(text, m_errorOffset) + ": " +
           (m_errorReason.empty() ? std::string("syntax error") : m_errorReason);
}

CVyXMLDataNode* CVyXMLDocument::ParseContent(const std::string& text, std::size_t begin, std::size_t end, int depth,
                                             std::size_t items) {
    if (depth > K_VYXML_MAX_DEPTH) {
        NoteParseError(begin, "element nested deeper than " + std::to_string(K_VYXML_MAX_DEPTH) + " levels");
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
            container = static_cast<CVyXMLDataNode*>(CreateParsedNode(K_VYXML_NODE, tag.lt));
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
    CVyXMLData* node = CreateParsedNode(K_VYXML_TEXT, begin);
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
            node = CreateParsedNode(tag.kind, tag.lt);
            if (!node) return m_result;
            if (tag.kind == K_VYXML_COMMENT) {
                node->AssignContent(text.data() + tag.attributeBegin, tag.attributeEnd - tag.attributeBegin);
            } else {
                node->AssignName(text.data() + tag.nameBegin, tag.nameEnd - tag.nameBegin);
            }
            break;
        default:
            // Content known to hold no tag would parse to nothing (unless too deep, which fails).
            if (!tag.selfClosed && tag.contentBegin < tag.contentEnd) {
                if (depth + 1 > K_VYXML_MAX_DEPTH) {
                    NoteParseError(tag.lt, "element nested deeper than " + std::to_string(K_VYXML_MAX_DEPTH) +
                                               " levels");
                    return SetResult(K_VYRES_FAIL);
                }
                if (!tag.noTagInside) {
                    node = ParseContent(text, tag.contentBegin, tag.contentEnd, depth + 1, tag.items);
                    if (VyFailed(m_result)) return m_result;
                }
            }
            if (!node) {
                // No tag inside: a leaf element whose value is the content as it stands.
                node = CreateParsedNode(K_VYXML_ELEMENT, tag.lt);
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
    m_parseWork += (lt == kNone ? end : lt) - std::min(from, end);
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
    } else {
        if (VyFailed(ReadTag(text, lt, end, tag))) {
            NoteParseError(lt, tag.problem);
            return m_result;
        }
        m_parseWork += tag.headEnd - lt;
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
        tag.noTagInside =
            !indexed->unkeptInside && (m_tagCursor == m_tags.size() || m_tags[m_tagCursor].lt >= closeStart);
        tag.items = indexed->items;
    } else if (VyFailed(ScanClosingTag(text, text.data() + tag.nameBegin, tag.nameEnd - tag.nameBegin, tag.headEnd,
                                       end, closeStart, closeEnd))) {
        // A name beginning with "/" is an end tag that no open element took.
        NoteParseError(lt, text[tag.nameBegin] == '/' ? "end tag closes nothing" : "element has no end tag");
        return m_result;
    }
    tag.contentEnd = closeStart;
    tag.itemEnd = closeEnd;
    return SetResult(K_VYRES_OK);
}

namespace {
constexpr const char* kInstructionEnd = "instruction does not end in \"?>\"";
}  // namespace

VyResult CVyXMLDocument::TagProblem(TagInfo& tag, const char* problem) {
    tag.problem = problem;
    return SetResult(K_VYRES_FAIL);
}

VyResult CVyXMLDocument::ReadTag(const std::string& text, std::size_t lt, std::size_t end, TagInfo& tag) {
    tag.lt = lt;
    tag.selfClosed = false;
    tag.quotes = 0;
    const std::size_t first = lt + 1;
    if (first + 1 < end && text[first] == '-' && text[first + 1] == '-') {
        // A comment runs from "<--" to the first "-->"; its text is everything between.
        const std::size_t gt = FindCommentEnd(text, lt, end);
        if (gt == kNone) return TagProblem(tag, "comment does not end in \"-->\"");
        tag.kind = K_VYXML_COMMENT;
        tag.nameBegin = tag.nameEnd = lt + 2;
        tag.attributeBegin = lt + 3;
        tag.attributeEnd = gt - 2;
        tag.headEnd = gt + 1;
        return SetResult(K_VYRES_OK);
    }
    const bool instruction = first < end && text[first] == '?';
    tag.kind = instruction ? K_VYXML_PROCINSTR : K_VYXML_ELEMENT;
    const std::size_t nameEnd = NameEnd(text, first, end);
    if (nameEnd == first) return TagProblem(tag, "tag has no name");
    if (nameEnd == kNone) return TagProblem(tag, "no \">\" ends the tag");
    tag.nameBegin = instruction ? first + 1 : first;
    tag.nameEnd = nameEnd;
    if (text[nameEnd] == '>') {
        // No attributes. "<a/>" is a start tag named "a/"; an instruction ends in "?>".
        if (instruction) {
            if (nameEnd < first + 2 || text[nameEnd - 1] != '?') return TagProblem(tag, kInstructionEnd);
            tag.nameEnd = nameEnd - 1;
        }
        tag.attributeBegin = tag.attributeEnd = nameEnd;
        tag.headEnd = nameEnd + 1;
        return SetResult(K_VYRES_OK);
    }
    const std::size_t gt = FindTagEnd(text, nameEnd, end, tag.quotes);
    if (gt == kNone) return TagProblem(tag, "no \">\" ends the tag");
    std::size_t attributeEnd = gt;
    if (instruction) {
        if (text[gt - 1] != '?') return TagProblem(tag, kInstructionEnd);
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
    // reads and pairs start tags with end tags through a stack of the open ones. A pairing
    // is kept only where it is the one ScanClosingTag finds: an element's end tag is the first
    // "</name" that no inner start tag of its name opened. So the walk gives up the elements
    // open when that cannot hold (an end tag that closes an element below the top, or that is
    // also another open element's end tag or a start tag of its name, which takes line breaks
    // in names or a name beginning with "/"): they lose their pairing, the stack starts empty
    // again, and the parse scans for their end tags itself.
    // Every tag kept becomes a node, so no more are kept than the parse may create; the walk
    // goes on pairing the open kept tags past that. A tag that cannot be read, where the parse
    // fails, and nesting far beyond the depth limit end the walk.
    constexpr std::size_t kMostOpen = K_VYXML_MAX_DEPTH + 14;
    static_assert(K_VYXML_MAX_TEXT_BYTES < kNoPosition, "a position of the text must fit an IndexedTag");
    struct OpenTag {
        std::size_t nameBegin, nameEnd;
        std::size_t entry;  // index into m_tags, or kNone when not kept
    };
    m_tags.clear();
    m_tagCursor = 0;
    std::size_t keep = std::min(m_maxIndexedTags, m_parseNodeBudget);
    const std::size_t end = text.size();
    std::vector<OpenTag> open;
    std::size_t unusualOpen = 0;  // open tags whose name holds a line break or begins with "/"
    std::size_t keptOpen = 0;     // open tags that are kept
    bool unkeptMarked = false;    // the open kept tags know that tags after them are not kept
    auto isUnusual = [&](std::size_t nameBegin, std::size_t nameEnd) {
        return text[nameBegin] == '/' || HasLineBreak(text.data() + nameBegin, nameEnd - nameBegin);
    };
    auto nameIs = [&](const OpenTag& entry, std::size_t nameBegin, std::size_t nameEnd) {
        return entry.nameEnd - entry.nameBegin == nameEnd - nameBegin &&
               std::memcmp(text.data() + entry.nameBegin, text.data() + nameBegin, nameEnd - nameBegin) == 0;
    };
    auto closeTop = [&](std::size_t lt, std::size_t closeEnd) {
        const OpenTag& top = open.back();
        if (top.entry != kNone) {
            m_tags[top.entry].closeStart = static_cast<std::uint32_t>(lt);
            m_tags[top.entry].closeEnd = static_cast<std::uint32_t>(closeEnd);
            --keptOpen;
        }
        open.pop_back();
    };
    auto isPlainEndTag = [&](std::size_t lt, const OpenTag& top) {
        const std::size_t length = top.nameEnd - top.nameBegin;
        return lt + 2 + length < end && text[lt + 2 + length] == '>' &&
               StartsEndTag(text, lt, end, text.data() + top.nameBegin, length);
    };
    auto giveUpOpen = [&] {
        open.clear();
        unusualOpen = 0;
        keptOpen = 0;
    };
    std::size_t position = 0;
    TagInfo tag;
    for (;;) {
        if (m_tags.size() >= keep && keptOpen == 0) break;
        const std::size_t lt = FindByte(text, '<', position, end);
        if (lt == kNone) {
            position = end;
            break;
        }
        if (!open.empty() && lt > position && open.back().entry != kNone) ++m_tags[open.back().entry].items;
        if (unusualOpen == 0 && !open.empty() && isPlainEndTag(lt, open.back())) {
            // The common end tag "</name>" of the top, which no other open name can take.
            position = lt + 3 + (open.back().nameEnd - open.back().nameBegin);
            closeTop(lt, position);
            continue;
        }
        // The parse fails at a tag that cannot be read; reading on from each "<" after it could
        // cost the whole rest of the text again and again.
        if (VyFailed(ReadTag(text, lt, end, tag))) {
            position = lt;
            break;
        }
        position = tag.headEnd;
        const bool start = tag.kind == K_VYXML_ELEMENT && !tag.selfClosed;
        if (text[lt + 1] == '/' && !open.empty()) {
            const OpenTag top = open.back();
            if (StartsEndTag(text, lt, end, text.data() + top.nameBegin, top.nameEnd - top.nameBegin)) {
                const bool topUnusual = isUnusual(top.nameBegin, top.nameEnd);
                unusualOpen -= topUnusual ? 1 : 0;
                closeTop(lt, tag.headEnd);
                // Only unusual names let one end tag mean something to two names.
                if (topUnusual || unusualOpen > 0) {
                    for (const OpenTag& below : open) {
                        if (nameIs(below, top.nameBegin, top.nameEnd)) continue;
                        if (StartsEndTag(text, lt, end, text.data() + below.nameBegin, below.nameEnd - below.nameBegin) ||
                            (start && nameIs(below, tag.nameBegin, tag.nameEnd))) {
                            giveUpOpen();
                            break;
                        }
                    }
                }
                continue;
            }
            for (const OpenTag& below : open) {
                if (StartsEndTag(text, lt, end, text.data() + below.nameBegin, below.nameEnd - below.nameBegin)) {
                    // Read from an empty stack, the end tag is a start tag of a name beginning "/".
                    giveUpOpen();
                    break;
                }
            }
        }
        if (start && open.size() == kMostOpen) break;
        std::size_t entry = kNone;
        if (m_tags.size() < keep) {
            try {
                m_tags.push_back({static_cast<std::uint32_t>(lt), static_cast<std::uint32_t>(tag.nameBegin),
                                  static_cast<std::uint32_t>(tag.nameEnd), static_cast<std::uint32_t>(tag.attributeBegin),
                                  static_cast<std::uint32_t>(tag.attributeEnd), static_cast<std::uint32_t>(tag.headEnd),
                                  kNoPosition, kNoPosition, 0, static_cast<std::uint8_t>(tag.kind), tag.selfClosed,
                                  false, static_cast<std::uint16_t>(std::min<std::size_t>(tag.quotes, 0xFFFE))});
                entry = m_tags.size() - 1;
            } catch (const std::bad_alloc&) {
                keep = m_tags.size();  // the parse reads the rest itself
            }
        }
        if (entry == kNone && !unkeptMarked) {
            // From here on no tag is kept, and only the tags open now are kept and still open.
            for (const OpenTag& outer : open) {
                if (outer.entry != kNone) m_tags[outer.entry].unkeptInside = true;
            }
            unkeptMarked = true;
        }
        if (!open.empty() && open.back().entry != kNone) ++m_tags[open.back().entry].items;
        if (start) {
            open.push_back({tag.nameBegin, tag.nameEnd, entry});
            unusualOpen += isUnusual(tag.nameBegin, tag.nameEnd) ? 1 : 0;
            keptOpen += entry != kNone ? 1 : 0;
        }
    }
    m_parseWork += position;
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
        m_parseWork += (lt == kNone ? end : lt) - position;
        if (lt == kNone) break;
        if (IsEndTag(text, lt, end, name, nameLength, gt)) {
            m_parseWork += gt + 1 - lt;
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
        m_parseWork += inner.headEnd - lt;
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
            m_parseWork += gt + 1 - from;
            closeStart = lt;
            closeEnd = gt + 1;
            return SetResult(K_VYRES_OK);
        }
    }
    m_parseWork += end - from;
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
        CVyXMLData* attribute = CreateParsedNode(K_VYXML_ATTRIBUTE, nameBegin);
        if (!attribute) return m_result;
        attribute->AssignName(text.data() + nameBegin, nameEnd - nameBegin);
        attribute->AssignContent(text.data() + valueBegin, valueEnd - valueBegin);
        list->push_back(attribute);
        position = valueEnd + 1;
        skipWhiteSpace();
    }
    return SetResult(K_VYRES_OK);
}
