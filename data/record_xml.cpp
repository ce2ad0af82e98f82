#include "data/record_xml.h"
#include "foundation/record_element.h"

#include <algorithm>

#include "data/data.h"
#include "foundation/record_element.h"
#include "xml/document.h"
#include "xml/node.h"

VyResult VyDataCreateRecordNode(CVyXMLData*& node, CVyXMLDocument* document, CVyXMLData* parent,
                                const char* elementName, const std::string* identifier) {
    node = nullptr;
    // IsListed never reads through the pointer, so a stale parent is refused safely.
    if (!document || !document->IsListed(parent)) return K_VYRES_POINTER;
    CVyXMLData* created = nullptr;
    VyResult result = document->CreateNode(created, K_VYXML_NODE);
    if (result != K_VYRES_OK) return result;
    created->SetTagName(elementName);
    result = document->AppendChild(parent, created);
    if (result != K_VYRES_OK) return result;
    node = created;
    if (!identifier) return K_VYRES_OK;
    return VyDataAddAttribute(*document, created, K_VYRECORD_IDENTIFIER_ATTRIBUTE, *identifier);
}

VyResult VyDataAddAttribute(CVyXMLDocument& document, CVyXMLData* node, const char* name, const std::string& value) {
    CVyXMLData* attribute = nullptr;
    const VyResult result = document.CreateNode(attribute, K_VYXML_ATTRIBUTE);
    if (result != K_VYRES_OK) return result;
    attribute->SetTagName(name);
    attribute->SetContent(value);
    return document.AppendChild(node, attribute);
}

VyResult VyDataAddField(CVyXMLDocument& document, CVyXMLData* node, const char* name, const std::string& value,
                        bool skipEmpty) {
    if (skipEmpty && value.empty()) return K_VYRES_OK;
    CVyXMLData* element = nullptr;
    return document.AddChildElement(element, node, name, value, true);
}

int VyDataElementDepth(const CVyXMLData* node) {
    if (!node) return 0;
    if (node->GetKind() == K_VYXML_ELEMENT) return 1;
    if (node->GetKind() != K_VYXML_NODE) return 0;
    int deepest = 0;
    if (const CVyXMLDataList* children = node->GetChildList()) {
        for (const CVyXMLData* child : *children) deepest = std::max(deepest, VyDataElementDepth(child));
    }
    return node->GetName().empty() ? deepest : deepest + 1;
}

VyResult VyDataContentText(const CVyXMLData* node, std::string& text) {
    text.clear();
    if (node->GetKind() != K_VYXML_NODE) {
        text = node->GetContent();
        return K_VYRES_OK;
    }
    VyResult result = K_VYRES_OK;
    const CVyXMLDataList* children = node->GetChildList();
    if (!children) return result;
    for (const CVyXMLData* child : *children) {
        if (!child) {
            VyKeepFirstFailure(result, K_VYRES_POINTER);
            continue;
        }
        // BuildText only fills the item's text cache, which gets its old value back below
        // (a text node's cache is its content and BuildText leaves it); the tree itself does
        // not change.
        CVyXMLData* item = const_cast<CVyXMLData*>(child);
        const std::string cached = item->GetText();
        VyKeepFirstFailure(result, item->BuildText());
        text += item->GetText();
        item->SetValue(cached);
    }
    return result;
}

VyResult VyDataCheckRawContent(const std::string& text, const char* elementName, int maxDepth) {
    if (text.empty()) return K_VYRES_OK;
    CVyXMLDocument alone;
    if (alone.Parse(text) != K_VYRES_OK || !alone.GetRoot()) return K_VYRES_FAIL;
    // Text that parses on its own may still nest so deep that the document around the record
    // passes the parser's depth limit and cannot be read at all.
    if (VyDataElementDepth(alone.GetRoot()) > maxDepth) return K_VYRES_FAIL;
    std::string rendered;
    if (VyDataContentText(alone.GetRoot(), rendered) != K_VYRES_OK || rendered != text) return K_VYRES_FAIL;

    // A stray end tag or an unclosed start tag would end the element early or swallow what
    // follows it in the document.
    const std::string open = std::string("<") + elementName + ">";
    const std::string close = std::string("</") + elementName + ">";
    CVyXMLDocument enclosed;
    if (enclosed.Parse(open + text + close) != K_VYRES_OK || !enclosed.GetRoot()) return K_VYRES_FAIL;
    const CVyXMLDataList& items = enclosed.GetRoot()->Children();
    if (items.size() != 1 || !items.front() || items.front()->GetName() != elementName) return K_VYRES_FAIL;
    std::string reread;
    if (VyDataContentText(items.front(), reread) != K_VYRES_OK || reread != text) return K_VYRES_FAIL;
    return K_VYRES_OK;
}
