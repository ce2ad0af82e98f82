// Building blocks of the records' own-tree XML form.
//
// A record is a kind-1 node named with its element name, with the attribute "identifier"
// (value as it stands) and one leaf element per field whose value is entity-encoded.
// Writers keep writing after a failed step, so the tree holds all that could be written,
// and report the first failure.
//
// Platform-free: no Windows header.
#pragma once

#include <string>

#include "result/result_codes.h"

class CVyXMLData;
class CVyXMLDocument;

// result keeps the first failure of a sequence of steps.
inline void VyKeepFirstFailure(VyResult& result, VyResult step) {
    if (result == K_VYRES_OK) result = step;
}

// Creates a kind-1 node named elementName under parent and, when identifier is not null,
// its "identifier" attribute with the value as it stands. A null document, or a parent
// that is not one of the document's nodes: K_VYRES_POINTER. node is the new node, null when it
// could not be made.
VyResult VyDataCreateRecordNode(CVyXMLData*& node, CVyXMLDocument* document, CVyXMLData* parent,
                                const char* elementName, const std::string* identifier);

// Adds the attribute name="value" (value as it stands) to node.
VyResult VyDataAddAttribute(CVyXMLDocument& document, CVyXMLData* node, const char* name, const std::string& value);

// Adds the leaf element name with value entity-encoded under node. With skipEmpty an empty
// value writes nothing and gives 0.
VyResult VyDataAddField(CVyXMLDocument& document, CVyXMLData* node, const char* name, const std::string& value,
                        bool skipEmpty = false);

// How deeply elements nest in node: 1 for a leaf element, one more than its deepest child
// for a node; 0 for a null node and for kinds without a name. The nameless root only holds
// its items and adds no level.
int VyDataElementDepth(const CVyXMLData* node);

// The text form of what node holds: the markup of a node's children as this system's writer
// writes them, the value of a leaf element as it stands. The tree does not change. A null
// child: K_VYRES_POINTER (the others are still rendered); else 0.
VyResult VyDataContentText(const CVyXMLData* node, std::string& text);

// Whether text can be written raw as the content of an element named elementName and come
// back unchanged: 0 when it is empty, or when this system's parser reads it completely on
// its own, it nests at most maxDepth elements deep, the writer gives it back byte for byte
// (so nothing is dropped or rewritten, such as an attribute in single quotes), and enclosed
// in that element it reads back as that one element with the same content (so it cannot
// end the element early or add siblings to it). Else K_VYRES_FAIL.
VyResult VyDataCheckRawContent(const std::string& text, const char* elementName, int maxDepth);
