// Node kinds of the XML tree.
//
// Every XML text the system reads or writes (settings files, phone profiles, the GUI
// description, message bodies on pipes and sockets) is kept in this small object model.
// Nodes are created and owned by a CVyXMLDocument; linking a node under a parent only adds
// a pointer to one of the parent's lists, so a node may be linked under several parents or
// under none. Text is single-byte (Windows-1252), kept as std::string.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "result/result_codes.h"

// The node kind. 0 is used only as "any kind" by CVyXMLDocument::FindNodeByName.
enum teXMLDataType : std::uint32_t {
    K_VYXML_ANY = 0,
    K_VYXML_NODE = 1,        // named element with child nodes and attributes; also the nameless root
    K_VYXML_ELEMENT = 2,     // named leaf element with a text value and attributes
    K_VYXML_ATTRIBUTE = 3,   // name and value
    K_VYXML_PROCINSTR = 4,   // processing instruction: name and attributes
    K_VYXML_TEXT = 5,        // character data between tags
    K_VYXML_COMMENT = 6,
};

class CVyXMLData;
using CVyXMLDataList = std::vector<CVyXMLData*>;

// Base of all node kinds.
class CVyXMLData {
public:
    virtual ~CVyXMLData() = default;
    CVyXMLData(const CVyXMLData&) = delete;
    CVyXMLData& operator=(const CVyXMLData&) = delete;

    teXMLDataType GetKind() const { return m_kind; }
    bool IsRoot() const { return m_rootMark != 0; }
    void SetRootMark(bool isRoot) { m_rootMark = isRoot ? 1 : 0; }
    std::uint32_t GetSequenceNumber() const { return m_sequenceNumber; }

    // Name: tag, attribute or processing-instruction name; empty for text nodes and the root.
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    void SetTagName(const char* name) { m_name = name ? name : ""; }
    // Stores length bytes of text as the name; the parser takes names straight from its input.
    void AssignName(const char* text, std::size_t length) { m_name.assign(text, length); }

    // Text form: filled by BuildText with the node's serialised text and emptied again by
    // the parent that copied it. For a text node it is the text itself.
    const std::string& GetText() const { return m_text; }
    void SetValue(const std::string& text) { m_text = text; }
    void AssignValue(const char* text, std::size_t length) { m_text.assign(text, length); }
    void ClearText() { m_text.clear(); }

    // Content: value of an element or attribute, text of a comment, as stored (entities are
    // not converted). Kinds without content ignore the setters and return an empty text.
    virtual const std::string& GetContent() const;
    virtual void SetContent(const std::string& content);
    void SetContent(const char* content) { SetContent(std::string(content ? content : "")); }
    // As SetContent, from length bytes of text.
    virtual void AssignContent(const char* text, std::size_t length);
    void SetNameAndContent(const char* name, const char* content);

    // Stores the string entity-encoded as the value of an element or attribute.
    void SetConvertedText(const std::string& text);
    // Copies the value of an element or attribute into out, decodes entities and returns out.
    std::string& GetDecodedContent(std::string& out) const;

    // Child and attribute lists of the kinds that have them, else null.
    virtual CVyXMLDataList* GetChildList() { return nullptr; }
    virtual const CVyXMLDataList* GetChildList() const { return nullptr; }
    virtual CVyXMLDataList* GetAttributeList() { return nullptr; }
    virtual const CVyXMLDataList* GetAttributeList() const { return nullptr; }

    // Fills the text form with the node's serialised text; 0 or K_VYRES_FAIL.
    virtual VyResult BuildText() = 0;

protected:
    CVyXMLData(teXMLDataType kind, std::uint32_t sequenceNumber)
        : m_kind(kind), m_sequenceNumber(sequenceNumber) {}

    // Appends " name=\"value\"" of every attribute in list order to out; K_VYRES_FAIL when an
    // entry is null or an attribute cannot be written (the others are still written).
    VyResult AppendAttributeTexts(const CVyXMLDataList& attributes, std::string& out) const;
    // True (and nothing written) when an element at depth would be nested too deep.
    static bool TooDeep(int depth);

    // Appends the node's serialised text to out, the whole subtree into one buffer;
    // K_VYRES_FAIL as BuildText. BuildText puts what it writes into the text form. depth: the
    // named elements around the node within what is being written; an element that would be
    // nested deeper than the parser reads back is refused, which also ends a linked cycle.
    virtual VyResult WriteTo(std::string& out, int depth) const = 0;
    static VyResult WriteNode(const CVyXMLData& node, std::string& out, int depth) { return node.WriteTo(out, depth); }
    VyResult BuildTextByWriting();

    std::string m_text;

private:
    const teXMLDataType m_kind;
    std::uint32_t m_rootMark = 0;
    std::string m_name;
    const std::uint32_t m_sequenceNumber;
};

// First node of the list whose name equals name exactly (case-sensitive): 0 with the node;
// K_VYRES_NOTFOUND with a null pointer when none matches; K_VYRES_FAIL when a null entry was
// met before the match (the match, if any, is still handed out).
VyResult VyXMLFindByName(CVyXMLData*& out, const std::string& name, const CVyXMLDataList& list);

// Searches the attribute list of any kind that has one (node, element, processing
// instruction). Readers use it to accept a record whether it came back as a node or, having
// no children, as a leaf element. K_VYRES_POINTER for a null node.
VyResult VyXMLFindAttribute(CVyXMLData*& out, const CVyXMLData* node, const std::string& name);

// Kind 1: a named element with children and attributes, or the nameless document root.
class CVyXMLDataNode : public CVyXMLData {
public:
    explicit CVyXMLDataNode(std::uint32_t sequenceNumber) : CVyXMLData(K_VYXML_NODE, sequenceNumber) {}

    CVyXMLDataList* GetChildList() override { return &m_children; }
    const CVyXMLDataList* GetChildList() const override { return &m_children; }
    CVyXMLDataList* GetAttributeList() override { return &m_attributes; }
    const CVyXMLDataList* GetAttributeList() const override { return &m_attributes; }
    const CVyXMLDataList& Children() const { return m_children; }
    const CVyXMLDataList& Attributes() const { return m_attributes; }

    VyResult FindChildElement(CVyXMLData*& out, const std::string& name) const;
    VyResult FindAttribute(CVyXMLData*& out, const std::string& name) const;
    static VyResult FindByName(CVyXMLData*& out, const std::string& name, const CVyXMLDataList& list) {
        return VyXMLFindByName(out, name, list);
    }

    VyResult BuildText() override { return BuildTextByWriting(); }

protected:
    VyResult WriteTo(std::string& out, int depth) const override;

private:
    CVyXMLDataList m_children;    // kinds 1, 2, 4, 5, 6 in document order
    CVyXMLDataList m_attributes;  // kind 3, in order
};

// Kind 2: a named leaf element with a text value and attributes.
class CVyXMLDataElement : public CVyXMLData {
public:
    explicit CVyXMLDataElement(std::uint32_t sequenceNumber) : CVyXMLData(K_VYXML_ELEMENT, sequenceNumber) {}

    const std::string& GetContent() const override { return m_value; }
    void SetContent(const std::string& content) override { m_value = content; }
    void AssignContent(const char* text, std::size_t length) override { m_value.assign(text, length); }
    using CVyXMLData::SetContent;
    CVyXMLDataList* GetAttributeList() override { return &m_attributes; }
    const CVyXMLDataList* GetAttributeList() const override { return &m_attributes; }
    const CVyXMLDataList& Attributes() const { return m_attributes; }

    VyResult FindAttribute(CVyXMLData*& out, const std::string& name) const;
    VyResult BuildText() override { return BuildTextByWriting(); }

protected:
    VyResult WriteTo(std::string& out, int depth) const override;

private:
    std::string m_value;
    CVyXMLDataList m_attributes;
};

// Kind 3: attribute with name and value.
class CVyXMLDataAttribute : public CVyXMLData {
public:
    explicit CVyXMLDataAttribute(std::uint32_t sequenceNumber) : CVyXMLData(K_VYXML_ATTRIBUTE, sequenceNumber) {}

    const std::string& GetContent() const override { return m_value; }
    void SetContent(const std::string& content) override { m_value = content; }
    void AssignContent(const char* text, std::size_t length) override { m_value.assign(text, length); }
    using CVyXMLData::SetContent;
    // K_VYRES_FAIL when the value holds a double quote, or the name a double quote or a ">":
    // they cannot be written in the double-quoted form without breaking the document.
    VyResult BuildText() override { return BuildTextByWriting(); }

protected:
    VyResult WriteTo(std::string& out, int depth) const override;

private:
    std::string m_value;
};

// Kind 4: processing instruction with name and attributes, such as <?xml version="1.0"?>.
class CVyXMLDataProcInstr : public CVyXMLData {
public:
    explicit CVyXMLDataProcInstr(std::uint32_t sequenceNumber) : CVyXMLData(K_VYXML_PROCINSTR, sequenceNumber) {}

    CVyXMLDataList* GetAttributeList() override { return &m_attributes; }
    const CVyXMLDataList* GetAttributeList() const override { return &m_attributes; }
    const CVyXMLDataList& Attributes() const { return m_attributes; }

    VyResult BuildText() override { return BuildTextByWriting(); }

protected:
    VyResult WriteTo(std::string& out, int depth) const override;

private:
    CVyXMLDataList m_attributes;
};

// Kind 5: character data; its content is the text form itself.
class CVyXMLDataText : public CVyXMLData {
public:
    explicit CVyXMLDataText(std::uint32_t sequenceNumber) : CVyXMLData(K_VYXML_TEXT, sequenceNumber) {}
    VyResult BuildText() override { return K_VYRES_OK; }

protected:
    VyResult WriteTo(std::string& out, int) const override {
        out += m_text;
        return K_VYRES_OK;
    }
};

// Kind 6: comment, written "<--" text "-->".
class CVyXMLDataComment : public CVyXMLData {
public:
    explicit CVyXMLDataComment(std::uint32_t sequenceNumber) : CVyXMLData(K_VYXML_COMMENT, sequenceNumber) {}

    const std::string& GetContent() const override { return m_comment; }
    void SetContent(const std::string& content) override { m_comment = content; }
    void AssignContent(const char* text, std::size_t length) override { m_comment.assign(text, length); }
    using CVyXMLData::SetContent;
    VyResult BuildText() override { return BuildTextByWriting(); }

protected:
    VyResult WriteTo(std::string& out, int depth) const override;

private:
    std::string m_comment;
};
