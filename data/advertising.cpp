#include "data/advertising.h"

#include <initializer_list>
#include <new>
#include <utility>

#include "data/record_copy.h"
#include "data/record_decimal.h"
#include "data/record_fields.h"
#include "data/record_xml.h"
#include "foundation/record_element.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_TIMEPERCENTAGE = "advertizetimepercentage";
constexpr const char* K_URLSOURCE = "urlsource";
constexpr const char* K_TIMETOSHOWMINIMAL = "timetoshowminimal";
constexpr const char* K_TIMETOSHOWMAXIMAL = "timetoshowmaximal";
constexpr const char* K_FLAGSHOWONCE = "flagshowonce";
constexpr const char* K_FLAGALLOWUNHIDE = "flagallowunhide";
constexpr const char* K_FLAGRANDOMIZETIME = "flagrandomizetime";
constexpr const char* K_GROUPID = "groupid";
constexpr const char* K_PRESENTATIONTYPE = "presentationtype";
constexpr const char* K_FLAGRANDOMIZESEQUENCE = "flagrandomizesequence";

void ReadSwitch(CVyBoolString& flag, const std::string& text) {
    flag.SetText(text);
    flag.FromText();
}

void SetSwitch(CVyBoolString& flag, std::int32_t value) {
    flag.SetValue(value);
    flag.ToText();
}

std::string NumberText(std::uint32_t number) {
    std::string text;
    return VyUIntToString(number, text);
}

// The reading both records share: the identifier when the node has one (a record sent
// without it keeps its own), then apply(name, decoded value) for each leaf element.
VyResult ReadSettings(const CVyXMLData* node, std::string& identifier, const VyDataFieldVisitor& apply) {
    if (node) VyReadRecordIdentifier(identifier, node);
    return VyDataReadFields(node, apply);
}

// Writes the node with its identifier and the settings in order; every setting is tried
// and the first failure is returned.
VyResult WriteSettings(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent, const char* elementName,
                       const std::string& identifier,
                       std::initializer_list<std::pair<const char*, std::string>> settings) {
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, elementName, &identifier);
    if (!node) return result;
    outNode = node;
    for (const auto& setting : settings) {
        VyKeepFirstFailure(result, VyDataAddField(*document, node, setting.first, setting.second));
    }
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Presentation type.

CVyDataAdvertizePresentationType::CVyDataAdvertizePresentationType() {
    m_value.AddName("UNSPECIFIED", K_VYADVERTIZE_PRESENTATION_UNSPECIFIED);
    m_value.AddName("BLOCK", K_VYADVERTIZE_PRESENTATION_BLOCK);
    m_value.AddName("SHUFFLE", K_VYADVERTIZE_PRESENTATION_SHUFFLE);
    m_value.SetDefault(K_VYADVERTIZE_PRESENTATION_UNSPECIFIED);
}

std::string CVyDataAdvertizePresentationType::ToText() const {
    std::string name = m_value.GetName();
    // A number read as digits has no name; written empty it would come back as 0.
    if (name.empty() && m_value.GetValue() != 0) VyUIntToString(m_value.GetValue(), name);
    return name;
}

// ---------------------------------------------------------------------------------------
// Entry.

CVyDataAdvertizeEntry::CVyDataAdvertizeEntry(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_TP_DTHDLR_DATAADVERTIZEENTRY, owner, idNumber) {
    Reset();
    // Reset clears the identifier number; the one the creator asked for stays.
    if (idNumber != 0) SetIdNumber(idNumber);
}

VyResult CVyDataAdvertizeEntry::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATAADVERTIZEENTRY);
    m_identifier.clear();
    m_timePercentage = 0;
    m_urlSource.clear();
    m_timeToShowMinimal.clear();
    m_timeToShowMaximal.clear();
    SetSwitch(m_showOnce, 0);
    SetSwitch(m_allowUnhide, 0);
    SetSwitch(m_randomizeTime, 0);
    m_groupId = 0;
    return GetResult();
}

void CVyDataAdvertizeEntry::SetShowOnce(std::int32_t flag) { SetSwitch(m_showOnce, flag); }
void CVyDataAdvertizeEntry::SetAllowUnhide(std::int32_t flag) { SetSwitch(m_allowUnhide, flag); }
void CVyDataAdvertizeEntry::SetRandomizeTime(std::int32_t flag) { SetSwitch(m_randomizeTime, flag); }

VyResult CVyDataAdvertizeEntry::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    return SetResult(ReadSettings(node, m_identifier, [this](const std::string& name, const std::string& value) {
        if (name == K_TIMEPERCENTAGE) {
            m_timePercentage = VyDataUnsignedDecimal(value);
        } else if (name == K_URLSOURCE) {
            m_urlSource = value;
        } else if (name == K_TIMETOSHOWMINIMAL) {
            m_timeToShowMinimal = value;
        } else if (name == K_TIMETOSHOWMAXIMAL) {
            m_timeToShowMaximal = value;
        } else if (name == K_FLAGSHOWONCE) {
            ReadSwitch(m_showOnce, value);
        } else if (name == K_FLAGALLOWUNHIDE) {
            ReadSwitch(m_allowUnhide, value);
        } else if (name == K_FLAGRANDOMIZETIME) {
            ReadSwitch(m_randomizeTime, value);
        } else if (name == K_GROUPID) {
            m_groupId = VyDataUnsignedDecimal(value);
        }
    }));
}

VyResult CVyDataAdvertizeEntry::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    return SetResult(WriteSettings(outNode, document, parent, K_VYDATAADVERTIZEENTRY_ELEMENT, m_identifier,
                                   {
                                       {K_TIMEPERCENTAGE, NumberText(m_timePercentage)},
                                       {K_URLSOURCE, m_urlSource},
                                       {K_TIMETOSHOWMINIMAL, m_timeToShowMinimal},
                                       {K_FLAGSHOWONCE, m_showOnce.ToText()},
                                       {K_FLAGALLOWUNHIDE, m_allowUnhide.ToText()},
                                       {K_TIMETOSHOWMAXIMAL, m_timeToShowMaximal},
                                       {K_FLAGRANDOMIZETIME, m_randomizeTime.ToText()},
                                       {K_GROUPID, NumberText(m_groupId)},
                                   }));
}

void CVyDataAdvertizeEntry::CopyMembersTo(CVyDataAdvertizeEntry& target) const {
    CopyBaseTo(target);
    target.m_identifier = m_identifier;
    target.m_timePercentage = m_timePercentage;
    target.m_urlSource = m_urlSource;
    target.m_timeToShowMinimal = m_timeToShowMinimal;
    target.m_timeToShowMaximal = m_timeToShowMaximal;
    target.m_showOnce = m_showOnce;
    target.m_allowUnhide = m_allowUnhide;
    target.m_randomizeTime = m_randomizeTime;
    target.m_groupId = m_groupId;
}

int CVyDataAdvertizeEntry::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, GetOwner(), &CVyDataAdvertizeEntry::CopyMembersTo);
}

int CVyDataAdvertizeEntry::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataAdvertizeEntry::CopyMembersTo);
}

// ---------------------------------------------------------------------------------------
// Preferences.

CVyDataAdvertizePreferences::CVyDataAdvertizePreferences(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_TP_DTHDLR_DATAADVERTIZEPREFERENCES, owner, idNumber) {
    Reset();
    // Reset clears the identifier number; the one the creator asked for stays.
    if (idNumber != 0) SetIdNumber(idNumber);
}

VyResult CVyDataAdvertizePreferences::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATAADVERTIZEPREFERENCES);
    m_identifier.clear();
    m_timePercentage = 0;
    m_urlSource.clear();
    m_timeToShowMinimal.clear();
    SetSwitch(m_randomizeSequence, 0);
    return GetResult();
}

void CVyDataAdvertizePreferences::SetRandomizeSequence(std::int32_t flag) { SetSwitch(m_randomizeSequence, flag); }

VyResult CVyDataAdvertizePreferences::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    return SetResult(ReadSettings(node, m_identifier, [this](const std::string& name, const std::string& value) {
        if (name == K_TIMEPERCENTAGE) {
            m_timePercentage = VyDataUnsignedDecimal(value);
        } else if (name == K_URLSOURCE) {
            m_urlSource = value;
        } else if (name == K_PRESENTATIONTYPE) {
            m_presentationType.SetByName(value);
        } else if (name == K_TIMETOSHOWMINIMAL) {
            m_timeToShowMinimal = value;
        } else if (name == K_FLAGRANDOMIZESEQUENCE) {
            ReadSwitch(m_randomizeSequence, value);
        }
    }));
}

VyResult CVyDataAdvertizePreferences::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    return SetResult(WriteSettings(outNode, document, parent, K_VYDATAADVERTIZEPREFERENCES_ELEMENT, m_identifier,
                                   {
                                       {K_TIMEPERCENTAGE, NumberText(m_timePercentage)},
                                       {K_URLSOURCE, m_urlSource},
                                       {K_PRESENTATIONTYPE, m_presentationType.ToText()},
                                       {K_TIMETOSHOWMINIMAL, m_timeToShowMinimal},
                                       {K_FLAGRANDOMIZESEQUENCE, m_randomizeSequence.ToText()},
                                   }));
}

void CVyDataAdvertizePreferences::CopyMembersTo(CVyDataAdvertizePreferences& target) const {
    CopyBaseTo(target);
    target.m_identifier = m_identifier;
    target.m_timePercentage = m_timePercentage;
    target.m_urlSource = m_urlSource;
    target.m_presentationType = m_presentationType;
    target.m_timeToShowMinimal = m_timeToShowMinimal;
    target.m_randomizeSequence = m_randomizeSequence;
}

int CVyDataAdvertizePreferences::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, GetOwner(), &CVyDataAdvertizePreferences::CopyMembersTo);
}

int CVyDataAdvertizePreferences::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataAdvertizePreferences::CopyMembersTo);
}
