// The document object model that the UI objects' DOM forms work on: the few operations they
// need of a caller's DOM (an MSXML document under Windows: ui/objects/dom_msxml_win32.h).
//
// Every operation returns K_VYRES_OK, or K_VYRES_E_POINTER when the model yields no
// interface (no child list, no element): the UI object then ends its DOM operation with that
// status. Nothing is thrown.
//
// Platform-free: no Windows header.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "result/result_codes.h"

class IVyUIDomNode {
public:
    virtual ~IVyUIDomNode() = default;

    // The node's child nodes, in order, appended to children.
    virtual VyResult GetChildren(std::vector<std::unique_ptr<IVyUIDomNode>>& children) = 0;
    // The node's name (an element's tag name).
    virtual VyResult GetName(std::string& name) = 0;
    // The node's text (for an element: the text of everything inside it).
    virtual VyResult GetText(std::string& text) = 0;
    // Sets an attribute of an element node.
    virtual VyResult SetAttribute(const std::string& name, const std::string& value) = 0;
    // Sets the text of an element node.
    virtual VyResult SetText(const std::string& text) = 0;
    // Appends child (a node of the same document) as the last child of this node.
    virtual VyResult AppendChild(IVyUIDomNode& child) = 0;
};

class IVyUIDomDocument {
public:
    virtual ~IVyUIDomDocument() = default;

    // A new element named name, linked nowhere yet.
    virtual VyResult CreateElement(const std::string& name, std::unique_ptr<IVyUIDomNode>& element) = 0;
};
