// CVyDataDevice: one telephony device (data type 4): its number, its device number,
// whether it is virtual, a comment, the TAPI line it stands for and an alias. Device lists
// travel in the listen jobs, kept in a data-type handler.
//
// Own-tree form, the element "DATADEVICE" without an "identifier" attribute:
//
//   <DATADEVICE>
//     <number>201</number> <devicenumber>..</devicenumber> <flagvirtual>FALSE</flagvirtual>
//     <comment>..</comment> <tapiline>..</tapiline> <alias>..</alias>
//   </DATADEVICE>
//
// Every field is written, empty texts too. The DOM form (device_dom_win32.cpp) is the
// element "DATADEVICE" with the attribute "id" and the same fields.
//
// Platform-free: no Windows header (the DOM form is in device_dom_win32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/data.h"

constexpr const char* K_VYDATADEVICE_ELEMENT = "DATADEVICE";
// The device record's type name among the message types.
constexpr const char* K_VYDATADEVICE_TYPE_NAME = "DTHDLR_DATADEVICE";

// Field names of both forms, in the order they are written.
constexpr const char* K_VYDATADEVICE_NUMBER = "number";
constexpr const char* K_VYDATADEVICE_DEVICENUMBER = "devicenumber";
constexpr const char* K_VYDATADEVICE_FLAGVIRTUAL = "flagvirtual";
constexpr const char* K_VYDATADEVICE_COMMENT = "comment";
constexpr const char* K_VYDATADEVICE_TAPILINE = "tapiline";
constexpr const char* K_VYDATADEVICE_ALIAS = "alias";

class CVyDataDevice : public CVyData {
public:
    // Reset; a non-zero idNumber is kept (with its text).
    explicit CVyDataDevice(void* owner = nullptr, std::uint32_t idNumber = 0);

    // Always data type 4. Identifier number 0, every member empty or 0.
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATADEVICE) override;
    // The number text.
    std::string GetIdentifier() const override { return m_number; }
    // 1 when other is a device record with a byte-equal number, else 0.
    int IsSameIdentifier(const CVyData* other) const override { return HasSameIdentifier(other); }
#ifdef _WIN32
    // DOM form: the six fields as child elements, matched by name.
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    // Reads the field elements by exact name, values entity-decoded; neither the node's name
    // nor an "identifier" attribute is looked at, and the record is not reset first.
    // "flagvirtual" is 1 when its value, lower-cased, is "true". A null node 0x8000000D; a
    // null child 0x8000000D and the others are still read.
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // Writes the form above; the first failed step's code, else 0.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    // A copy without the owner, as CopyTo.
    int Clone(std::unique_ptr<CVyData>& out) const override;
    // Copies the base state and the six members; the target keeps its owner.
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

    const std::string& GetNumber() const { return m_number; }
    void SetNumber(const std::string& text) { m_number = text; }
    const std::string& GetDeviceNumber() const { return m_deviceNumber; }
    void SetDeviceNumber(const std::string& text) { m_deviceNumber = text; }
    std::int32_t GetVirtual() const { return m_virtual; }
    void SetVirtual(std::int32_t isVirtual) { m_virtual = isVirtual ? 1 : 0; }
    const std::string& GetComment() const { return m_comment; }
    void SetComment(const std::string& text) { m_comment = text; }
    const std::string& GetTapiLine() const { return m_tapiLine; }
    void SetTapiLine(const std::string& text) { m_tapiLine = text; }
    const std::string& GetAlias() const { return m_alias; }
    void SetAlias(const std::string& text) { m_alias = text; }

private:
    void CopyMembersTo(CVyDataDevice& target) const;
    // The field of the name takes the value; false for another name. Shared by both forms.
    bool TakeField(const std::string& name, const std::string& value);
    const char* VirtualText() const { return m_virtual ? "TRUE" : "FALSE"; }

    std::string m_number;
    std::string m_deviceNumber;
    std::int32_t m_virtual = 0;
    std::string m_comment;
    std::string m_tapiLine;
    std::string m_alias;
};
