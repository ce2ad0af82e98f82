// The MSXML DOM form of the records: the DOM building blocks the records' DOM operations use,
// on the COM owners and text conversions of the platform layer.
//
// The provider itself creates no DOM document: a caller that works with MSXML hands in a
// document and a parent node (WriteToDOM) or a node (ReadFromDOM). Every COM failure is
// returned as a result code; nothing is thrown.
//
// Text crosses between the system's single-byte texts and the DOM's wide strings with code
// page 1252 (K_VY_TEXT_CODE_PAGE), so a record reads the same on every machine.
//
// Windows-only header.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <msxml2.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/com_win32.h"
#include "result/result_codes.h"

// Class and interface identifiers that mingw-w64 declares but its uuid library does not
// define.
extern const CLSID K_VYCLSID_DOMDocument30;
extern const CLSID K_VYCLSID_DOMDocument60;
extern const IID K_VYIID_IXMLDOMDocument2;

// ---- building.

// A new element named name; a null document 0x8000000D.
VyResult VyDOMCreateElement(CVyComPtr<IXMLDOMElement>& out, IXMLDOMDocument* document, const char* name);
// Sets the attribute name to value as an unsigned 32-bit variant.
VyResult VyDOMSetAttributeUInt32(IXMLDOMElement* element, const char* name, std::uint32_t value);
// Appends child under parent; null pointers 0x8000000D.
VyResult VyDOMAppendChild(IXMLDOMNode* parent, IXMLDOMNode* child);
// A record's element: named elementName, attribute "id" = idNumber, appended to parent.
// out receives it (null on failure). Null document or parent: 0x8000000D.
VyResult VyDOMWriteRecordElement(CVyComPtr<IXMLDOMElement>& out, IXMLDOMDocument* document, IXMLDOMNode* parent,
                                 const char* elementName, std::uint32_t idNumber);
// A child element named name with text as its text, appended to parent.
VyResult VyDOMAppendTextElement(IXMLDOMDocument* document, IXMLDOMNode* parent, const char* name,
                                const std::string& text);

// ---- reading.

// Called with each child's node name and text (Windows-1252, as the DOM gives it); the
// visitor may change the text it is given.
using VyDOMChildVisitor = std::function<void(const std::string& name, std::string& text)>;
// Visits the children of node in order. A null node 0x8000000D; a child that cannot be
// read is skipped and its code reported; the others are still visited. Returns the first
// failure, else 0.
VyResult VyDOMForEachChild(IXMLDOMNode* node, const VyDOMChildVisitor& visit);
