// The nodes of an HTML page as the phone worker reads it: CVyHTMLData and its six kinds.
//
// A page becomes a tree of nodes (elements with content that holds tags), elements (tags
// without child nodes: void, self-closing, or holding only text), attributes, processing
// instructions, texts and comments. The document (phone/html/html_document.h) creates and
// owns every node; the lists of a node hold references only.
//
// Text is 8-bit text in the ANSI code page exactly as received; names keep their case and are
// compared byte for byte. The entity decoder also serves plain strings (DecodeEntities is
// static).
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "result/result_codes.h"

enum teHTMLDataType : std::int32_t {
    K_VYHTML_NONE = 0,
    K_VYHTML_NODE = 1,         // an element whose content holds tags; the root has no name
    K_VYHTML_ELEMENT = 2,      // an element without child nodes (its content is inner text)
    K_VYHTML_ATTRIBUTE = 3,
    K_VYHTML_PROCINSTR = 4,    // <?name ...?>
    K_VYHTML_TEXT = 5,         // text between tags, as written
    K_VYHTML_COMMENT = 6,
};

class CVyHTMLDataAttribute;

// The attribute list of the kinds that carry attributes (node, element, processing
// instruction). References only: the document owns the attributes.
class CVyHTMLAttributeList {
public:
    // 0 and the first attribute of the name (byte for byte); K_VYRES_NOTFOUND and null.
    VyResult FindAttribute(const std::string& name, CVyHTMLDataAttribute*& attribute) const;
    // TRUE and the attribute's value when the attribute exists; value untouched otherwise.
    bool GetAttributeValue(const std::string& name, std::string& value) const;
    bool HasAttribute(const std::string& name) const;
    const std::vector<CVyHTMLDataAttribute*>& GetAttributes() const { return m_attributes; }
    // Appends without checking for doubles.
    void AppendAttribute(CVyHTMLDataAttribute* attribute) { m_attributes.push_back(attribute); }

protected:
    // Each attribute written, preceded by one blank; K_VYRES_FAIL when the list holds an
    // empty entry (the others are still written).
    VyResult WriteAttributes(std::string& out) const;

private:
    std::vector<CVyHTMLDataAttribute*> m_attributes;
};

class CVyHTMLData {
public:
    virtual ~CVyHTMLData() = default;
    CVyHTMLData(const CVyHTMLData&) = delete;
    CVyHTMLData& operator=(const CVyHTMLData&) = delete;

    teHTMLDataType GetKind() const { return m_kind; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // A text node's text; for every other kind what Write produced (empty before).
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }

    // The attribute list of a node, element or processing instruction; null for the others.
    virtual CVyHTMLAttributeList* GetAttributeList() { return nullptr; }
    const CVyHTMLAttributeList* GetAttributeList() const {
        return const_cast<CVyHTMLData*>(this)->GetAttributeList();
    }

    // Writes the item as HTML into its text (children and attributes write themselves
    // first; entities are not encoded): K_VYRES_OK, or K_VYRES_FAIL when a list holds an empty
    // entry.
    virtual VyResult Write() = 0;

    // Decodes the entities of text in place and returns it: the named entities of the table
    // ("&uuml;" "&Uuml;" "&auml;" "&Auml;" "&ouml;" "&Ouml;" "&szlig;" "&sect;" "&gt;" "&lt;"
    // "&nbsp;" (an ordinary blank) "&amp;") and decimal numeric entities "&#n;" of 1 to 255
    // as that byte. Everything else, other numbers included, stays as written.
    static std::string& DecodeEntities(std::string& text);

protected:
    explicit CVyHTMLData(teHTMLDataType kind) : m_kind(kind) {}

private:
    teHTMLDataType m_kind;
    std::string m_text;
    std::string m_name;
};

class CVyHTMLDataNode : public CVyHTMLData, public CVyHTMLAttributeList {
public:
    CVyHTMLDataNode() : CVyHTMLData(K_VYHTML_NODE) {}

    CVyHTMLAttributeList* GetAttributeList() override { return this; }
    const std::vector<CVyHTMLData*>& GetChildren() const { return m_children; }
    bool HasChild(const CVyHTMLData* child) const;
    void AppendChildNode(CVyHTMLData* child) { m_children.push_back(child); }
    // Empties out, then appends every child of the name (byte for byte), in child order: 0.
    VyResult FindChildrenByName(std::vector<CVyHTMLData*>& out, const std::string& name) const;
    int GetRootMark() const { return m_rootMark; }
    void SetRootMark(int mark) { m_rootMark = mark; }

    // The root: its children; a node whose children write nothing: "<name attrs />"; else
    // "<name attrs>children</name>".
    VyResult Write() override;

private:
    std::vector<CVyHTMLData*> m_children;
    int m_rootMark = 0;
};

class CVyHTMLDataElement : public CVyHTMLData, public CVyHTMLAttributeList {
public:
    CVyHTMLDataElement() : CVyHTMLData(K_VYHTML_ELEMENT) {}

    CVyHTMLAttributeList* GetAttributeList() override { return this; }
    // The raw content between the opening and the closing tag.
    const std::string& GetInnerText() const { return m_innerText; }
    void SetInnerText(const std::string& text) { m_innerText = text; }

    // "<name attrs />" without inner text, else "<name attrs>inner text</name>".
    VyResult Write() override;

private:
    std::string m_innerText;
};

class CVyHTMLDataAttribute : public CVyHTMLData {
public:
    CVyHTMLDataAttribute() : CVyHTMLData(K_VYHTML_ATTRIBUTE) {}

    const std::string& GetValue() const { return m_value; }
    // 1 when the value was given in quotes, set as text or is absent; 0 when it was given
    // without quotes.
    int GetQuoted() const { return m_quoted; }
    // The value, quoted 1.
    void SetValue(const std::string& value);
    // The value as written without quotes: kept as text, quoted 0.
    void SetUnquotedValue(const std::string& value);
    // The text read as an unsigned decimal number (as strtoul reads it: no digit gives 0, a
    // minus sign the two's complement), stored in decimal, quoted 0. TRUE when the stored
    // value equals the text.
    bool SetNumber(const std::string& text);

    // name="value" when quoted, name=value when not.
    VyResult Write() override;

private:
    std::string m_value;
    int m_quoted = 1;
};

class CVyHTMLDataProcInstr : public CVyHTMLData, public CVyHTMLAttributeList {
public:
    CVyHTMLDataProcInstr() : CVyHTMLData(K_VYHTML_PROCINSTR) {}

    CVyHTMLAttributeList* GetAttributeList() override { return this; }
    // "<?name attrs?>".
    VyResult Write() override;
};

class CVyHTMLDataText : public CVyHTMLData {
public:
    CVyHTMLDataText() : CVyHTMLData(K_VYHTML_TEXT) {}
    // The text stays as it is.
    VyResult Write() override { return K_VYRES_OK; }
};

class CVyHTMLDataComment : public CVyHTMLData {
public:
    CVyHTMLDataComment() : CVyHTMLData(K_VYHTML_COMMENT) {}

    const std::string& GetComment() const { return m_comment; }
    void SetComment(const std::string& comment) { m_comment = comment; }
    // "<--comment-->".
    VyResult Write() override;

private:
    std::string m_comment;
};
