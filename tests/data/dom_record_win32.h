// DOM round trips of the data tests: a record written under the document element of a
// fresh document, the element it wrote, and the names of that element's children.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/data.h"
#include "data/dom_win32.h"
#include "dom_fixture_win32.h"

class DomRecordFixture : public DomFixture {
protected:
    // Writes record under a new "<ROOT />" and returns the element it appended (null when
    // none was written).
    CVyComPtr<IXMLDOMNode> Write(CVyData& record) {
        CVyComPtr<IXMLDOMNode> written;
        EXPECT_TRUE(Load("<ROOT />"));
        CVyComPtr<IXMLDOMElement> root = DocumentElement();
        EXPECT_TRUE(root);
        if (!root) return written;
        EXPECT_EQ(record.WriteToDOM(Document(), root.Get()), K_VYRES_OK);
        root->get_lastChild(written.Out());
        return written;
    }
    // The element's name, its "id" attribute and the child names with their texts.
    static std::string Describe(IXMLDOMNode* node) {
        if (!node) return "(none)";
        std::string text;
        CVyBstr name;
        node->get_nodeName(name.Out());
        VyTextFromBstr(text, name.Get());
        CVyComPtr<IXMLDOMElement> element;
        if (SUCCEEDED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.Out())))) {
            CVyBstr idName;
            idName.FromText("id");
            CVyVariant id;
            if (element->getAttribute(idName.Get(), id.Out()) == S_OK && id.Get().vt == VT_BSTR) {
                std::string idText;
                VyTextFromBstr(idText, id.Get().bstrVal);
                text += " id=" + idText;
            }
        }
        VyDOMForEachChild(node, [&](const std::string& child, std::string& value) {
            text += " " + child + "=" + value;
        });
        return text;
    }
};
