// The UI objects' document object model (ui/objects/dom.h) on an MSXML document: a caller
// that works with MSXML wraps its document and nodes in these and hands them to
// ReadFromDOMNode and WriteToDOMDocument. Texts cross as Windows-1252.
//
// Windows-only header.
#pragma once

#include <windows.h>
#include <msxml2.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/com_win32.h"
#include "ui/objects/dom.h"

class CVyUIDomNodeMsxml final : public IVyUIDomNode {
public:
    // Holds node with a reference of its own; a null node answers every call with
    // K_VYRES_E_POINTER.
    explicit CVyUIDomNodeMsxml(IXMLDOMNode* node);

    VyResult GetChildren(std::vector<std::unique_ptr<IVyUIDomNode>>& children) override;
    VyResult GetName(std::string& name) override;
    VyResult GetText(std::string& text) override;
    VyResult SetAttribute(const std::string& name, const std::string& value) override;
    VyResult SetText(const std::string& text) override;
    VyResult AppendChild(IVyUIDomNode& child) override;

    IXMLDOMNode* Get() const { return m_node.Get(); }

private:
    CVyComPtr<IXMLDOMNode> m_node;
};

class CVyUIDomDocumentMsxml final : public IVyUIDomDocument {
public:
    // Holds document with a reference of its own.
    explicit CVyUIDomDocumentMsxml(IXMLDOMDocument* document);

    VyResult CreateElement(const std::string& name, std::unique_ptr<IVyUIDomNode>& element) override;

private:
    CVyComPtr<IXMLDOMDocument> m_document;
};
