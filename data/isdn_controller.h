// CVyDataISDNController: one ISDN controller (data type 12): its number, B-channel count,
// maker, use flags, the source number of outgoing calls and the functions it serves.
//
// Both XML forms are the element "DATAISDNCONTROLLER" with seven items, always written, in
// this order: "sourcenumber" (the number text of the source number), "flagsourceautomaticline",
// "controllernumber", "bchannelscount", "manufacturer", "flaguse", "functions" (names of
// the functions table joined by ",", e.g. "DIAL,FAX"). Yes/no items are "TRUE" or "FALSE"
// and read as yes only for exactly "TRUE". The own-tree form has no identifier attribute and
// entity-encodes its values; the DOM form carries the attribute "id".
//
// Platform-free: no Windows header (the DOM form is in isdn_controller_dom_win32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/data.h"
#include "foundation/phone_number.h"

constexpr const char* K_VYDATAISDNCONTROLLER_ELEMENT = "DATAISDNCONTROLLER";
// Function bits of the functions table.
constexpr std::uint32_t K_VYISDNFUNCTION_DIAL = 1;
constexpr std::uint32_t K_VYISDNFUNCTION_TSP = 2;
constexpr std::uint32_t K_VYISDNFUNCTION_FAX = 4;

class CVyDataISDNController : public CVyData {
public:
    explicit CVyDataISDNController(void* owner = nullptr, std::uint32_t idNumber = 0);
    ~CVyDataISDNController() override;

    // Always data type 12. Identifier number 0, flags false, numbers 0, texts empty, the
    // source number reset, functions "DIAL".
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER) override;
    // The controller number in decimal.
    std::string GetIdentifier() const override;
    // 1 for another controller record with the same controller number, else 0.
    int IsSameIdentifier(const CVyData* other) const override;
#ifdef _WIN32
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    // Reads the items by exact name, values entity-decoded; nested nodes are ignored and the
    // record is not reset first. A null node 0x8000000D; a null child 0x8000000D while the
    // others are still read.
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // Writes the seven items; the first failure ends the writing.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    // The copies take every field and the base fields but the owner.
    int Clone(std::unique_ptr<CVyData>& out) const override;
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

    bool GetSourceAutomaticLine() const { return m_sourceAutomaticLine; }
    void SetSourceAutomaticLine(bool on) { m_sourceAutomaticLine = on; }
    // Only its number text travels in the XML forms.
    CVyCTIPhoneNumber& SourceNumber() { return m_sourceNumber; }
    const CVyCTIPhoneNumber& SourceNumber() const { return m_sourceNumber; }
    std::uint32_t GetControllerNumber() const { return m_controllerNumber; }
    void SetControllerNumber(std::uint32_t number) { m_controllerNumber = number; }
    std::uint32_t GetBChannelsCount() const { return m_bChannelsCount; }
    void SetBChannelsCount(std::uint32_t count) { m_bChannelsCount = count; }
    const std::string& GetManufacturer() const { return m_manufacturer; }
    void SetManufacturer(const std::string& text) { m_manufacturer = text; }
    bool GetUse() const { return m_use; }
    void SetUse(bool on) { m_use = on; }
    // The functions as flag word and names (see CVyGDIStyle: SetStyleValue, SetStyleText).
    CVyISDNCntrlFunctions& Functions() { return m_functions; }
    const CVyISDNCntrlFunctions& Functions() const { return m_functions; }

    // The items in writing order, and the text of one of them.
    static const char* const* ItemNames(std::size_t& count);
    std::string ItemText(const std::string& name) const;

private:
    // Applies the read rule of the item; unknown names are ignored.
    void ApplyItem(const std::string& name, const std::string& value);
    void CopyMembersTo(CVyDataISDNController& target) const;

    bool m_sourceAutomaticLine = false;
    CVyCTIPhoneNumber m_sourceNumber;
    std::uint32_t m_controllerNumber = 0;
    std::uint32_t m_bChannelsCount = 0;
    std::string m_manufacturer;
    bool m_use = false;
    mutable std::string m_identifier;
    CVyISDNCntrlFunctions m_functions;
};
