// An in-memory document object model for the UI objects' DOM forms: elements with a name,
// attributes, text and children. A node can be told to fail (no child list, or every call),
// as a DOM that yields no interface.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/objects/dom.h"

struct FakeDomData {
    std::string name;
    std::string text;
    std::map<std::string, std::string> attributes;
    std::vector<std::shared_ptr<FakeDomData>> children;
    bool failChildren = false;
    bool failAll = false;

    // The first child element of that name, or null.
    std::shared_ptr<FakeDomData> Child(const std::string& childName) const {
        for (const auto& child : children) {
            if (child->name == childName) return child;
        }
        return nullptr;
    }
};

class FakeDomNode : public IVyUIDomNode {
public:
    explicit FakeDomNode(std::shared_ptr<FakeDomData> data) : m_data(std::move(data)) {}

    VyResult GetChildren(std::vector<std::unique_ptr<IVyUIDomNode>>& children) override {
        if (m_data->failAll || m_data->failChildren) return K_VYRES_E_POINTER;
        for (const auto& child : m_data->children) children.push_back(std::make_unique<FakeDomNode>(child));
        return K_VYRES_OK;
    }
    VyResult GetName(std::string& name) override { return Answer([&] { name = m_data->name; }); }
    VyResult GetText(std::string& text) override {
        return Answer([&] {
            // An element's text is the text of everything inside it.
            text = m_data->text;
            for (const auto& child : m_data->children) text += child->text;
        });
    }
    VyResult SetAttribute(const std::string& name, const std::string& value) override {
        return Answer([&] { m_data->attributes[name] = value; });
    }
    VyResult SetText(const std::string& text) override { return Answer([&] { m_data->text = text; }); }
    VyResult AppendChild(IVyUIDomNode& child) override {
        return Answer([&] { m_data->children.push_back(static_cast<FakeDomNode&>(child).m_data); });
    }

    const std::shared_ptr<FakeDomData>& Data() const { return m_data; }

private:
    template <typename Action>
    VyResult Answer(Action action) {
        if (m_data->failAll) return K_VYRES_E_POINTER;
        action();
        return K_VYRES_OK;
    }

    std::shared_ptr<FakeDomData> m_data;
};

class FakeDomDocument : public IVyUIDomDocument {
public:
    bool failCreate = false;

    VyResult CreateElement(const std::string& name, std::unique_ptr<IVyUIDomNode>& element) override {
        if (failCreate) return K_VYRES_E_POINTER;
        auto data = std::make_shared<FakeDomData>();
        data->name = name;
        element = std::make_unique<FakeDomNode>(data);
        return K_VYRES_OK;
    }
};
