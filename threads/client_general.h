// CVyDataClientGeneral (data type 5): the general settings a client application hands over:
// two texts, a number, a third text, a second number and a set of ports.
//
// The record has no XML form: every read and write answers 0x80000000. It is cloned and
// copied whole (copying only into another client-settings record).
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/data.h"
#include "foundation/port_set.h"

class CVyDataClientGeneral : public CVyData {
public:
    explicit CVyDataClientGeneral(void* owner = nullptr, std::uint32_t idNumber = 0);

    // Empties the three texts and the ports, zeroes the two numbers and the base's word, stops
    // the base's timer and clears the identifier number.
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATACLIENTGENERAL) override;
    std::string GetIdentifier() const override { return GetIdNumberText(); }
    // Every client-settings record answers 1.
    int IsSameIdentifier(const CVyData*) const override { return 1; }
#ifdef _WIN32
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    VyResult ReadFromXML(const CVyXMLData* node) override;
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    int Clone(std::unique_ptr<CVyData>& out) const override;
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

    const std::string& GetFirstText() const { return m_firstText; }
    void SetFirstText(const std::string& text) { m_firstText = text; }
    const std::string& GetSecondText() const { return m_secondText; }
    void SetSecondText(const std::string& text) { m_secondText = text; }
    std::uint32_t GetFirstValue() const { return m_firstValue; }
    void SetFirstValue(std::uint32_t value) { m_firstValue = value; }
    const std::string& GetThirdText() const { return m_thirdText; }
    void SetThirdText(const std::string& text) { m_thirdText = text; }
    std::uint32_t GetSecondValue() const { return m_secondValue; }
    void SetSecondValue(std::uint32_t value) { m_secondValue = value; }
    CVyMapPort& GetPorts() { return m_ports; }
    const CVyMapPort& GetPorts() const { return m_ports; }

private:
    void CopyMembersTo(CVyDataClientGeneral& target) const;

    std::string m_firstText;
    std::string m_secondText;
    std::uint32_t m_firstValue = 0;
    std::string m_thirdText;
    std::uint32_t m_secondValue = 0;
    CVyMapPort m_ports;
};
