// Building blocks of the XML form of the foundation's small records (phone numbers, postal
// addresses and their lists).
//
// A record is a kind-1 node named with its element name, carrying the attribute
// "identifier" (value as it stands) and one leaf element per field, whose value is
// entity-encoded on writing and decoded on reading. Writers keep writing after a failed
// step, so the tree holds all that could be written, and report the first failure.
//
// Platform-free: no Windows header.
#pragma once

#include <string>

#include "foundation/named_value.h"
#include "result/result_codes.h"

class CVyXMLData;
class CVyXMLDocument;

constexpr const char* K_VYRECORD_IDENTIFIER_ATTRIBUTE = "identifier";

// Writes one record element and its fields into a document, keeping the first failure.
class CVyRecordElementWriter {
public:
    explicit CVyRecordElementWriter(CVyXMLDocument& document) : m_document(document) {}

    // Creates the element named name under parent with its "identifier" attribute. element
    // is the new node, or null when none could be made (then nothing further can be
    // written). Returns the first failure so far, or 0.
    VyResult Begin(CVyXMLData*& element, CVyXMLData* parent, const char* name, const std::string& identifier);

    // Appends the leaf element name with value entity-encoded under the element of Begin.
    void AddField(const char* name, const std::string& value);

    // Takes the result of a step done elsewhere (a nested record's writer, say).
    void Keep(VyResult step) {
        if (m_first == K_VYRES_OK) m_first = step;
    }

    VyResult GetResult() const { return m_first; }

private:
    CVyXMLDocument& m_document;
    CVyXMLData* m_element = nullptr;
    VyResult m_first = K_VYRES_OK;
};

// The "identifier" attribute of node as it stands, whether node is a kind-1 node or, having
// no children, came back from the parser as a kind-2 leaf. Null node: 0x8000000D; no
// attribute: 0x80000024 with identifier unchanged.
VyResult VyReadRecordIdentifier(std::string& identifier, const CVyXMLData* node);

// The entity-decoded value of a leaf element.
std::string VyDecodedValue(const CVyXMLData& node);

// The text a named value is written as: its name, or its decimal number when it has none,
// so a value this build has no name for reads back as the same number.
std::string VyNamedValueText(const CVyNamedValue& value);
