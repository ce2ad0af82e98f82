// The tolerant parser and the tag stripper of CVyHTMLDocument.
#include <algorithm>
#include <cstdio>

#include "foundation/text.h"
#include "phone/html/html_document.h"

namespace {

constexpr const char* kBlanks = " \t\r\n\v\f";
// How many characters of a failed content the report line quotes at each end.
constexpr std::size_t kReportQuote = 20;
// Tries of the element search of one level before an unclosed tag makes it fail.
constexpr int kElementTries = 3;

char At(const std::string& text, std::int64_t pos) {
    return pos >= 0 && static_cast<std::size_t>(pos) < text.size() ? text[static_cast<std::size_t>(pos)] : '\0';
}

// The smallest position at or after start holding one of set's characters; -1 when none.
std::int64_t FirstOf(const std::string& text, const char* set, std::int64_t start) {
    if (start < 0 || static_cast<std::size_t>(start) >= text.size()) return -1;
    const std::size_t found = text.find_first_of(set, static_cast<std::size_t>(start));
    return found == std::string::npos ? -1 : static_cast<std::int64_t>(found);
}

std::string LeftTrimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    return first == std::string::npos ? std::string() : text.substr(first);
}

bool IsWordEnd(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>'; }

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

// The text of one level and its lower-cased copy for the closing-tag search.
struct CVyHTMLDocument::CLevelText {
    const std::string& text;
    std::string lower;
};

struct CVyHTMLDocument::CElementFound {
    CVyHTMLTag tag;
    // Where the search stands afterwards: -1 when no further "<" follows.
    std::int64_t start = 0;
    std::int64_t end = -1;
    std::string content;
};

bool CVyHTMLDocument::Spend(std::size_t steps) {
    if (steps > m_workLeft) {
        m_workLeft = 0;
        return false;
    }
    m_workLeft -= steps;
    return true;
}

// ---- tag search

VyResult CVyHTMLDocument::FindTag(const std::string& text, std::int64_t start, CVyHTMLTag& tag) {
    tag = CVyHTMLTag();
    if (start < 0) start = 0;
    std::int64_t lt = -1;
    // Closing tags skipped in a loop: a page of many of them must not deepen the stack.
    for (;;) {
        const std::size_t from = std::min(static_cast<std::size_t>(start), text.size());
        const std::size_t found = text.find('<', from);
        if (!Spend((found == std::string::npos ? text.size() : found) - from + 1)) {
            // A spent budget is no end of the text: the level fails where it stands.
            tag.start = static_cast<std::int64_t>(from);
            return K_VYRES_FAIL;
        }
        if (found == std::string::npos) return K_VYRES_FAIL;
        lt = static_cast<std::int64_t>(found);
        if (m_skipClosingTags == 0 || At(text, lt + 1) != '/') break;
        start = lt + 2;
    }
    tag.start = lt;
    const char c = At(text, lt + 1);
    const bool instruction = c == '?';
    if (instruction) tag.closed = 1;

    std::int64_t body = -1;
    if (c == '-' && text.compare(static_cast<std::size_t>(lt + 1), 2, "--") == 0) {
        body = lt + 3;
        tag.name = "--";
    } else if (c == '!' && text.compare(static_cast<std::size_t>(lt + 1), 3, "!--") == 0) {
        body = lt + 4;
        tag.name = "!--";
    }
    if (body >= 0) {
        tag.closed = 1;
        for (std::size_t from = static_cast<std::size_t>(body);;) {
            const std::size_t g = text.find('>', from);
            if (!Spend((g == std::string::npos ? text.size() : g) - from + 1)) return K_VYRES_FAIL;
            if (g == std::string::npos) return K_VYRES_FAIL;
            if (g >= 2 && text.compare(g - 2, 2, "--") == 0) {
                tag.end = static_cast<std::int64_t>(g);
                const std::int64_t length = static_cast<std::int64_t>(g) - 2 - body;
                if (length > 0) {
                    tag.attributeText = text.substr(static_cast<std::size_t>(body), static_cast<std::size_t>(length));
                }
                return K_VYRES_OK;
            }
            from = g + 1;
        }
    }

    const std::int64_t g = FirstOf(text, "> \t", lt + 1);
    if (g < 0) return K_VYRES_FAIL;
    tag.name = text.substr(static_cast<std::size_t>(lt + 1), static_cast<std::size_t>(g - lt - 1));
    if (tag.name.empty()) return K_VYRES_FAIL;
    if (At(text, g) != '>') {
        const std::size_t e = text.find('>', static_cast<std::size_t>(g));
        if (!Spend((e == std::string::npos ? text.size() : e) - static_cast<std::size_t>(g) + 1)) return K_VYRES_FAIL;
        if (e == std::string::npos) return K_VYRES_FAIL;
        tag.end = static_cast<std::int64_t>(e);
        std::int64_t attributeEnd = tag.end;
        if (instruction) {
            if (At(text, tag.end - 1) != '?') return K_VYRES_FAIL;
            attributeEnd = tag.end - 1;
        } else if (At(text, tag.end - 1) == '/') {
            attributeEnd = tag.end - 1;
            tag.closed = 1;
        }
        if (attributeEnd > g) {
            tag.attributeText = text.substr(static_cast<std::size_t>(g), static_cast<std::size_t>(attributeEnd - g));
        }
    } else {
        tag.end = g;
    }
    if (IsVoidTag(VyToLowerCopy(VyTrimCopy(tag.name)))) tag.closed = 1;
    return K_VYRES_OK;
}

VyResult CVyHTMLDocument::FindClosingTag(const std::string& name, const std::string& lower, std::int64_t position,
                                         std::int64_t& closingStart, std::int64_t& closingEnd) {
    if (name.empty()) return K_VYRES_FAIL;
    int nesting = 0;
    std::size_t pos = position < 0 ? 0 : static_cast<std::size_t>(position);
    for (;;) {
        const std::size_t from = std::min(pos, lower.size());
        const std::size_t i = lower.find(name, from);
        if (!Spend((i == std::string::npos ? lower.size() : i) - from + 1)) return K_VYRES_FAIL;
        if (i == std::string::npos) return K_VYRES_FAIL;
        const auto at = static_cast<std::int64_t>(i);
        if (!IsWordEnd(At(lower, at + static_cast<std::int64_t>(name.size())))) {
            pos = i + 1;
            continue;
        }
        if (i >= 2 && lower[i - 2] == '<' && lower[i - 1] == '/') {
            const std::size_t g = lower.find('>', i + 1);
            if (!Spend((g == std::string::npos ? lower.size() : g) - i)) return K_VYRES_FAIL;
            if (g == std::string::npos) return K_VYRES_FAIL;
            if (nesting == 0) {
                closingStart = at - 2;
                closingEnd = static_cast<std::int64_t>(g);
                return K_VYRES_OK;
            }
            --nesting;
            pos = g + 1;
            continue;
        }
        if (i >= 1 && lower[i - 1] == '<') ++nesting;
        pos = i + 1;
    }
}

VyResult CVyHTMLDocument::GetNextElement(const CLevelText& level, std::int64_t start, CElementFound& found) {
    found = CElementFound();
    found.start = start;
    for (int attempt = 0; attempt < kElementTries; ++attempt) {
        const VyResult result = FindTag(level.text, found.start, found.tag);
        found.start = found.tag.start;
        if (VyFailed(result)) return result;
        if (found.tag.closed != 0) {
            found.end = found.tag.end;
            return K_VYRES_OK;
        }
        std::int64_t closingStart = -1;
        std::int64_t closingEnd = -1;
        if (VySucceeded(FindClosingTag(VyToLowerCopy(found.tag.name), level.lower, found.tag.end + 1, closingStart,
                                       closingEnd))) {
            found.end = closingEnd;
            found.content = level.text.substr(static_cast<std::size_t>(found.tag.end + 1),
                                              static_cast<std::size_t>(closingStart - found.tag.end - 1));
            return K_VYRES_OK;
        }
        // Unclosed: passed over, it stays part of the level's text.
        found.start = found.tag.end;
    }
    return K_VYRES_FAIL;
}

// ---- level parser

CVyHTMLData* CVyHTMLDocument::AddNode(CVyHTMLDataNode* parent, std::int32_t kind, VyResult& result) {
    CVyHTMLData* node = nullptr;
    result = CreateNode(kind, node);
    if (VyFailed(result)) return nullptr;
    AppendChild(parent, node);
    return node;
}

VyResult CVyHTMLDocument::ParseLevel(const std::string& text, int depth, CVyHTMLDataNode*& levelNode) {
    levelNode = nullptr;
    if (depth > K_VYHTML_MAX_DEPTH || !Spend(text.size())) return K_VYRES_FAIL;
    CLevelText level{text, VyToLowerCopy(text)};
    std::int64_t tagStart = 0;
    std::int64_t textStart = 0;
    std::int64_t tagEnd = -1;
    int errorPosition = 0;
    CElementFound found;
    VyResult result = K_VYRES_OK;
    bool levelEnded = false;
    for (;;) {
        result = GetNextElement(level, tagStart, found);
        tagStart = found.start;
        if (VyFailed(result)) {
            levelEnded = tagStart < 0;
            break;
        }
        if (levelNode == nullptr) {
            CVyHTMLData* made = nullptr;
            result = CreateNode(K_VYHTML_NODE, made);
            if (VyFailed(result)) {
                errorPosition = 1;
                break;
            }
            levelNode = static_cast<CVyHTMLDataNode*>(made);
        }
        if (textStart < found.tag.start) {
            CVyHTMLData* before = AddNode(levelNode, K_VYHTML_TEXT, result);
            if (before == nullptr) {
                errorPosition = 3;
                break;
            }
            before->SetText(text.substr(static_cast<std::size_t>(textStart),
                                        static_cast<std::size_t>(found.tag.start - textStart)));
        }
        const std::string& name = found.tag.name;
        if (StartsWith(name, "?")) {
            CVyHTMLData* instruction = AddNode(levelNode, K_VYHTML_PROCINSTR, result);
            if (instruction == nullptr) {
                errorPosition = 5;
                break;
            }
            instruction->SetName(name.substr(1));
            ParseAttributes(instruction, found.tag.attributeText);
        } else if (StartsWith(name, "--") || StartsWith(name, "!--")) {
            CVyHTMLData* comment = AddNode(levelNode, K_VYHTML_COMMENT, result);
            if (comment == nullptr) {
                errorPosition = 7;
                break;
            }
            static_cast<CVyHTMLDataComment*>(comment)->SetComment(found.tag.attributeText);
        } else if (found.content.empty()) {
            CVyHTMLData* element = AddNode(levelNode, K_VYHTML_ELEMENT, result);
            if (element == nullptr) {
                errorPosition = 14;
                break;
            }
            element->SetName(name);
            ParseAttributes(element, found.tag.attributeText);
        } else {
            CVyHTMLDataNode* inner = nullptr;
            result = ParseLevel(found.content, depth + 1, inner);
            if (VyFailed(result)) {
                errorPosition = 12;
                ReportContentFailure(found.content);
                break;
            }
            CVyHTMLData* child = inner;
            if (child == nullptr) {
                child = AddNode(levelNode, K_VYHTML_ELEMENT, result);
                if (child == nullptr) {
                    errorPosition = 9;
                    break;
                }
                static_cast<CVyHTMLDataElement*>(child)->SetInnerText(found.content);
            } else {
                AppendChild(levelNode, child);
            }
            child->SetName(name);
            ParseAttributes(child, found.tag.attributeText);
        }
        tagEnd = found.end;
        tagStart = textStart = tagEnd + 1;
    }
    if (!levelEnded) {
        ReportLevelFailure(found.tag.name, errorPosition, depth + 1, found.content);
        return VyFailed(result) ? result : K_VYRES_FAIL;
    }
    if (levelNode != nullptr && tagEnd < static_cast<std::int64_t>(text.size()) - 1) {
        CVyHTMLData* after = AddNode(levelNode, K_VYHTML_TEXT, result);
        if (after == nullptr) return K_VYRES_FAIL;
        after->SetText(text.substr(static_cast<std::size_t>(tagEnd + 1)));
    }
    return K_VYRES_OK;
}

// ---- attributes

VyResult CVyHTMLDocument::ParseAttributes(CVyHTMLData* owner, const std::string& attributeText) {
    CVyHTMLAttributeList* list = owner != nullptr ? owner->GetAttributeList() : nullptr;
    if (list == nullptr) return K_VYRES_FAIL;
    std::string rest = VyTrimCopy(attributeText);
    VyResult result = K_VYRES_OK;
    const auto add = [&](const std::string& name, const std::string* value, bool quoted) {
        CVyHTMLData* made = nullptr;
        if (VyFailed(CreateNode(K_VYHTML_ATTRIBUTE, made))) {
            result = K_VYRES_FAIL;
            return;
        }
        auto* attribute = static_cast<CVyHTMLDataAttribute*>(made);
        attribute->SetName(name);
        if (value != nullptr && quoted) attribute->SetValue(*value);
        if (value != nullptr && !quoted) attribute->SetUnquotedValue(*value);
        list->AppendAttribute(attribute);
    };
    while (VySucceeded(result)) {
        const std::int64_t i = FirstOf(rest, " \t=>", 0);
        if (i <= 0) break;
        const std::string name = rest.substr(0, static_cast<std::size_t>(i));
        rest = LeftTrimmed(rest.substr(static_cast<std::size_t>(i)));
        if (rest.empty() || rest[0] != '=') {
            add(name, nullptr, true);
            continue;
        }
        rest = LeftTrimmed(rest.substr(1));
        const char quote = At(rest, 0);
        if (quote == '"' || quote == '\'') {
            const std::size_t close = rest.find(quote, 1);
            // No closing quote: the rest becomes one attribute without value below.
            if (close == std::string::npos) break;
            const std::string value = rest.substr(1, close - 1);
            rest = LeftTrimmed(rest.substr(close + 1));
            add(name, &value, true);
        } else {
            const std::int64_t end = FirstOf(rest, " \t\r\n", 0);
            const std::string value = end < 0 ? rest : rest.substr(0, static_cast<std::size_t>(end));
            rest = end < 0 ? std::string() : LeftTrimmed(rest.substr(static_cast<std::size_t>(end) + 1));
            add(name, &value, false);
        }
    }
    rest = VyTrimCopy(rest);
    if (VySucceeded(result) && !rest.empty()) add(rest, nullptr, true);
    return result;
}

// ---- loading and stripping

VyResult CVyHTMLDocument::LoadFromString(const std::string& text) {
    m_workLeft = text.size() * K_VYHTML_WORK_PER_BYTE + K_VYHTML_WORK_BASE;
    CVyHTMLDataNode* top = nullptr;
    const VyResult result = ParseLevel(text, 0, top);
    if (top != nullptr) {
        SetRoot(top);
        return result;
    }
    CVyHTMLDataNode* root = GetRoot();
    if (root == nullptr) return K_VYRES_POINTER;
    VyResult added = K_VYRES_OK;
    CVyHTMLData* whole = AddNode(root, K_VYHTML_TEXT, added);
    if (whole == nullptr) return K_VYRES_FAIL;
    whole->SetText(text);
    return K_VYRES_OK;
}

VyResult CVyHTMLDocument::StripTags(std::string& text, const CVyStringList& names) {
    m_workLeft = text.size() * K_VYHTML_WORK_PER_BYTE + K_VYHTML_WORK_BASE;
    // Opening and self-closing tags of the names.
    {
        const std::string lower = VyToLowerCopy(text);
        std::string kept;
        std::size_t copied = 0;
        std::int64_t pos = 0;
        CVyHTMLTag tag;
        while (VySucceeded(FindTag(lower, pos, tag))) {
            if (names.Find(VyToLowerCopy(tag.name)) != 0) {
                kept.append(text, copied, static_cast<std::size_t>(tag.start) - copied);
                copied = static_cast<std::size_t>(tag.end) + 1;
                pos = tag.end + 1;
            } else {
                pos = tag.end;
            }
        }
        kept.append(text, copied, std::string::npos);
        text.swap(kept);
    }
    // Then their closing tags, name by name.
    CVyStringList::Position position;
    std::string name;
    if (names.GetHeadPosition(position) == 0) return K_VYRES_OK;
    while (names.GetNext(name, position) != 0) {
        const std::string lower = VyToLowerCopy(text);
        std::string kept;
        std::size_t copied = 0;
        std::int64_t pos = 0;
        std::int64_t closingStart = -1;
        std::int64_t closingEnd = -1;
        while (VySucceeded(FindClosingTag(name, lower, pos, closingStart, closingEnd))) {
            kept.append(text, copied, static_cast<std::size_t>(closingStart) - copied);
            copied = static_cast<std::size_t>(closingEnd) + 1;
            pos = closingEnd + 1;
        }
        kept.append(text, copied, std::string::npos);
        text.swap(kept);
    }
    return K_VYRES_OK;
}

// ---- report lines

void CVyHTMLDocument::ReportLevelFailure(const std::string& tagName, int errorPosition, int depth,
                                         const std::string& content) {
    m_report = "[HTML] Err: Tag(" + tagName + ") ErrPos(" + std::to_string(errorPosition) + ") Level(" +
               std::to_string(depth) + ")\tText:[" + content + "]\n";
}

void CVyHTMLDocument::ReportContentFailure(const std::string& content) {
    const std::string trimmed = VyTrimCopy(content);
    const std::string left = trimmed.substr(0, kReportQuote);
    const std::string right = trimmed.size() > kReportQuote ? trimmed.substr(trimmed.size() - kReportQuote) : trimmed;
    m_report = "[HTML] TextLen(" + std::to_string(trimmed.size()) + ") TextLeft:[" + left + "] TextRight:[" + right +
               "]\tText:[" + trimmed + "]\n";
}
