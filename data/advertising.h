// The advertising records: one advertisement with its source, display times and switches
// (CVyDataAdvertizeEntry, data type 66) and the general display settings
// (CVyDataAdvertizePreferences, data type 65) with the way advertisements are presented
// (CVyDataAdvertizePresentationType). No part of the system interprets their fields; they
// carry them between peers and files.
//
// Own-tree forms, every setting written also when empty:
//
//   <ADVERTIZENTRY identifier="..">
//     <advertizetimepercentage>0</advertizetimepercentage> <urlsource>..</urlsource>
//     <timetoshowminimal>..</timetoshowminimal> <flagshowonce>FALSE</flagshowonce>
//     <flagallowunhide>FALSE</flagallowunhide> <timetoshowmaximal>..</timetoshowmaximal>
//     <flagrandomizetime>FALSE</flagrandomizetime> <groupid>0</groupid>
//   </ADVERTIZENTRY>
//
//   <ADVERTIZEPREFERENCES identifier="..">
//     <advertizetimepercentage>0</advertizetimepercentage> <urlsource>..</urlsource>
//     <presentationtype>SHUFFLE</presentationtype> <timetoshowminimal>..</timetoshowminimal>
//     <flagrandomizesequence>FALSE</flagrandomizesequence>
//   </ADVERTIZEPREFERENCES>
//
// Numbers are unsigned decimal; texts are kept as given; a switch reads as on only for
// "TRUE" (blanks around it allowed, case counts). The DOM form is the shared one of the
// record base: the element with the attribute "id" only.
//
// Platform-free: no Windows header (the DOM form is in advertising_dom_win32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/data.h"
#include "foundation/cstring.h"
#include "foundation/named_value.h"

constexpr const char* K_VYDATAADVERTIZEENTRY_ELEMENT = "ADVERTIZENTRY";
constexpr const char* K_VYDATAADVERTIZEPREFERENCES_ELEMENT = "ADVERTIZEPREFERENCES";

// Presentation kinds.
constexpr std::uint32_t K_VYADVERTIZE_PRESENTATION_UNSPECIFIED = 0;
constexpr std::uint32_t K_VYADVERTIZE_PRESENTATION_BLOCK = 1;
constexpr std::uint32_t K_VYADVERTIZE_PRESENTATION_SHUFFLE = 2;

// How advertisements are presented: "UNSPECIFIED" 0, "BLOCK" 1, "SHUFFLE" 2.
class CVyDataAdvertizePresentationType {
public:
    // Value 0 with an empty name.
    CVyDataAdvertizePresentationType();
    virtual ~CVyDataAdvertizePresentationType() = default;

    // Trimmed and upper-cased: a known name sets its value and name; digits only set that
    // number with an empty name; anything else (the empty text too) sets 0 "UNSPECIFIED"
    // and gives 0x80000000.
    VyResult SetByName(const std::string& text) { return m_value.SetByName(text); }
    std::uint32_t GetValue() const { return m_value.GetValue(); }
    std::string GetName() const { return m_value.GetName(); }
    // The written form: the name; for a value without a name, other than 0, its decimal text,
    // so that it reads back as the same value.
    std::string ToText() const;

private:
    CVyNamedValue m_value;
};

class CVyDataAdvertizeEntry : public CVyData {
public:
    explicit CVyDataAdvertizeEntry(void* owner = nullptr, std::uint32_t idNumber = 0);
    ~CVyDataAdvertizeEntry() override = default;

    // Always data type 66. Identifier number 0, the settings at 0, empty or FALSE.
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATAADVERTIZEENTRY) override;
    std::string GetIdentifier() const override { return m_identifier; }
    int IsSameIdentifier(const CVyData* other) const override { return HasSameIdentifier(other); }
#ifdef _WIN32
    // The shared DOM form: element "ADVERTIZENTRY" with the attribute "id"; the reader stores
    // nothing.
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    // Reads the attribute "identifier" when there is one (it is not required) and the leaf
    // elements by exact name, values entity-decoded; the node may be a node or a leaf element
    // and the record is not reset first. A null node 0x8000000D; a null child 0x8000000D,
    // the others still read; else 0.
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // Writes the form above; every setting is written even after a failed one, and the first
    // failure is returned.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    int Clone(std::unique_ptr<CVyData>& out) const override;
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

    void SetIdentifier(const std::string& identifier) { m_identifier = identifier; }
    std::uint32_t GetTimePercentage() const { return m_timePercentage; }
    void SetTimePercentage(std::uint32_t value) { m_timePercentage = value; }
    const std::string& GetUrlSource() const { return m_urlSource; }
    void SetUrlSource(const std::string& text) { m_urlSource = text; }
    const std::string& GetTimeToShowMinimal() const { return m_timeToShowMinimal; }
    void SetTimeToShowMinimal(const std::string& text) { m_timeToShowMinimal = text; }
    const std::string& GetTimeToShowMaximal() const { return m_timeToShowMaximal; }
    void SetTimeToShowMaximal(const std::string& text) { m_timeToShowMaximal = text; }
    std::int32_t GetShowOnce() const { return m_showOnce.GetValue(); }
    void SetShowOnce(std::int32_t flag);
    std::int32_t GetAllowUnhide() const { return m_allowUnhide.GetValue(); }
    void SetAllowUnhide(std::int32_t flag);
    std::int32_t GetRandomizeTime() const { return m_randomizeTime.GetValue(); }
    void SetRandomizeTime(std::int32_t flag);
    std::uint32_t GetGroupId() const { return m_groupId; }
    void SetGroupId(std::uint32_t value) { m_groupId = value; }

private:
    void CopyMembersTo(CVyDataAdvertizeEntry& target) const;

    std::string m_identifier;
    std::uint32_t m_timePercentage = 0;
    std::string m_urlSource;
    std::string m_timeToShowMinimal;
    std::string m_timeToShowMaximal;
    CVyBoolString m_showOnce;
    CVyBoolString m_allowUnhide;
    CVyBoolString m_randomizeTime;
    std::uint32_t m_groupId = 0;
};

class CVyDataAdvertizePreferences : public CVyData {
public:
    explicit CVyDataAdvertizePreferences(void* owner = nullptr, std::uint32_t idNumber = 0);
    ~CVyDataAdvertizePreferences() override = default;

    // Always data type 65. Identifier number 0, the settings at 0, empty or FALSE; the
    // presentation type stays.
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATAADVERTIZEPREFERENCES) override;
    std::string GetIdentifier() const override { return m_identifier; }
    int IsSameIdentifier(const CVyData* other) const override { return HasSameIdentifier(other); }
#ifdef _WIN32
    // The shared DOM form: element "ADVERTIZEPREFERENCES" with the attribute "id"; the reader
    // stores nothing.
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    // As the entry's reader; a "presentationtype" the type does not take sets it to 0
    // "UNSPECIFIED" without changing the result.
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // As the entry's writer.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    int Clone(std::unique_ptr<CVyData>& out) const override;
    // Copies every setting, the presentation type included.
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

    void SetIdentifier(const std::string& identifier) { m_identifier = identifier; }
    std::uint32_t GetTimePercentage() const { return m_timePercentage; }
    void SetTimePercentage(std::uint32_t value) { m_timePercentage = value; }
    const std::string& GetUrlSource() const { return m_urlSource; }
    void SetUrlSource(const std::string& text) { m_urlSource = text; }
    CVyDataAdvertizePresentationType& PresentationType() { return m_presentationType; }
    const CVyDataAdvertizePresentationType& PresentationType() const { return m_presentationType; }
    const std::string& GetTimeToShowMinimal() const { return m_timeToShowMinimal; }
    void SetTimeToShowMinimal(const std::string& text) { m_timeToShowMinimal = text; }
    std::int32_t GetRandomizeSequence() const { return m_randomizeSequence.GetValue(); }
    void SetRandomizeSequence(std::int32_t flag);

private:
    void CopyMembersTo(CVyDataAdvertizePreferences& target) const;

    std::string m_identifier;
    std::uint32_t m_timePercentage = 0;
    std::string m_urlSource;
    CVyDataAdvertizePresentationType m_presentationType;
    std::string m_timeToShowMinimal;
    CVyBoolString m_randomizeSequence;
};
