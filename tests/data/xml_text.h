// Text form helpers of the data tests: a record tree written to text and read back.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "xml/document.h"
#include "xml/node.h"

// The text of the whole tree.
inline std::string TreeText(CVyXMLDocument& tree) {
    CVyXMLDataNode* root = tree.GetRoot();
    EXPECT_NE(root, nullptr);
    if (!root) return std::string();
    EXPECT_EQ(root->BuildText(), K_VYRES_OK);
    std::string text = root->GetText();
    root->ClearText();
    return text;
}

// Parses text into tree; the first child of the root (the record's node), or null.
inline CVyXMLData* ParseFirst(CVyXMLDocument& tree, const std::string& text) {
    EXPECT_EQ(tree.Parse(text), K_VYRES_OK) << text;
    CVyXMLDataNode* root = tree.GetRoot();
    if (!root || root->Children().empty()) {
        ADD_FAILURE() << "nothing parsed from " << text;
        return nullptr;
    }
    return root->Children().front();
}
