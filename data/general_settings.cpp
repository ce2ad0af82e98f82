#include "data/general_settings.h"

#include <cstdint>
#include <utility>

#include "data/record_children.h"
#include "data/record_copy.h"
#include "data/record_decimal.h"
#include "data/record_xml.h"
#include "foundation/telephony_location.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_CAPIPROVIDER = "capiprovider";
constexpr const char* K_FILEPATHNAME = "filepathname";
constexpr const char* K_PORTNUMBER = "portnumber";
constexpr const char* K_INTERNPREFIXDIGIT = "internprefixdigit";
constexpr const char* K_INTERNSUFFIXDIGIT = "internsuffixdigit";
constexpr const char* K_EXTERNPREFIXDIGIT = "externprefixdigit";
constexpr const char* K_EXTERNSUFFIXDIGIT = "externsuffixdigit";
constexpr const char* K_FLAGAUTOMATICLINE = "flagautomaticline";
constexpr const char* K_INTERNDIGITSCOUNT = "interndigitscount";
constexpr const char* K_ISDNCARDNUMBER = "isdncardnumber";
constexpr const char* K_FLAGSTARTDURINGSYSTEMSTART = "flagstartduringsystemstart";
constexpr const char* K_FLAGUSETAPI = "flagusetapi";
constexpr const char* K_RESTARTWEEKDAYS = "restartweekdays";
constexpr const char* K_RESTARTTIMEINSECONDS = "restarttimeinseconds";
constexpr const char* K_CALLHISTORYMONTHCOUNT = "callhistorymonthcount";
constexpr const char* K_FLAGCALLHISTORYBACKUP = "flagcallhistorybackup";

constexpr const char* K_ITEM_ORDER[] = {
    K_CAPIPROVIDER,      K_FILEPATHNAME,      K_PORTNUMBER,           K_INTERNPREFIXDIGIT,
    K_INTERNSUFFIXDIGIT, K_EXTERNPREFIXDIGIT, K_EXTERNSUFFIXDIGIT,    K_FLAGAUTOMATICLINE,
    K_INTERNDIGITSCOUNT, K_ISDNCARDNUMBER,    K_FLAGSTARTDURINGSYSTEMSTART, K_FLAGUSETAPI,
    K_RESTARTWEEKDAYS,   K_RESTARTTIMEINSECONDS, K_CALLHISTORYMONTHCOUNT, K_FLAGCALLHISTORYBACKUP,
};

const char* TrueFalse(bool on) { return on ? "TRUE" : "FALSE"; }

}  // namespace

CVyDataGeneral::CVyDataGeneral(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_TP_DTHDLR_DATAGENERAL, owner, idNumber) {
    Reset();
}

CVyDataGeneral::~CVyDataGeneral() = default;

VyResult CVyDataGeneral::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATAGENERAL);
    m_f = Fields();
    m_f.tapiLines.SetElementName(K_VYDATAGENERAL_TAPILINES);
    return GetResult();
}

const char* const* CVyDataGeneral::ItemNames(std::size_t& count) {
    count = sizeof(K_ITEM_ORDER) / sizeof(K_ITEM_ORDER[0]);
    return K_ITEM_ORDER;
}

std::string CVyDataGeneral::ItemText(const std::string& name) const {
    std::string text;
    if (name == K_CAPIPROVIDER) return m_f.capiProvider;
    if (name == K_FILEPATHNAME) return m_f.filePathName;
    if (name == K_PORTNUMBER) return std::to_string(m_f.portNumber);
    if (name == K_INTERNPREFIXDIGIT) return m_f.internPrefixDigit;
    if (name == K_INTERNSUFFIXDIGIT) return m_f.internSuffixDigit;
    if (name == K_EXTERNPREFIXDIGIT) return m_f.externPrefixDigit;
    if (name == K_EXTERNSUFFIXDIGIT) return m_f.externSuffixDigit;
    if (name == K_FLAGAUTOMATICLINE) return m_f.automaticLine ? "1" : "0";
    if (name == K_INTERNDIGITSCOUNT) return std::to_string(m_f.internDigitsCount);
    if (name == K_ISDNCARDNUMBER) return m_f.isdnCardNumber;
    if (name == K_FLAGSTARTDURINGSYSTEMSTART) return TrueFalse(m_f.startDuringSystemStart);
    if (name == K_FLAGUSETAPI) return TrueFalse(m_f.useTapi);
    if (name == K_RESTARTWEEKDAYS) return m_f.restartWeekDays.GetCommaText(text);
    if (name == K_RESTARTTIMEINSECONDS) return VyUIntToString(m_f.restartTimeInSeconds, text);
    if (name == K_CALLHISTORYMONTHCOUNT) return VyUIntToString(m_f.callHistoryMonthCount, text);
    if (name == K_FLAGCALLHISTORYBACKUP) return TrueFalse(m_f.callHistoryBackup);
    return text;
}

void CVyDataGeneral::ApplyItem(const std::string& name, const std::string& value) {
    const std::pair<const char*, std::string*> texts[] = {
        {K_CAPIPROVIDER, &m_f.capiProvider},           {K_FILEPATHNAME, &m_f.filePathName},
        {K_INTERNPREFIXDIGIT, &m_f.internPrefixDigit}, {K_INTERNSUFFIXDIGIT, &m_f.internSuffixDigit},
        {K_EXTERNPREFIXDIGIT, &m_f.externPrefixDigit}, {K_EXTERNSUFFIXDIGIT, &m_f.externSuffixDigit},
        {K_ISDNCARDNUMBER, &m_f.isdnCardNumber},
    };
    for (const auto& text : texts) {
        if (name != text.first) continue;
        *text.second = value;
        return;
    }
    if (name == K_PORTNUMBER) {
        m_f.portNumber = VyDataSignedDecimal(value);
    } else if (name == K_FLAGAUTOMATICLINE) {
        m_f.automaticLine = VyDataSignedDecimal(value) > 0;
    } else if (name == K_INTERNDIGITSCOUNT) {
        m_f.internDigitsCount = VyDataSignedDecimal(value);
    } else if (name == K_FLAGSTARTDURINGSYSTEMSTART) {
        m_f.startDuringSystemStart = value == "TRUE";
    } else if (name == K_FLAGUSETAPI) {
        m_f.useTapi = value == "TRUE";
    } else if (name == K_RESTARTWEEKDAYS) {
        // The item is the whole list: a second read replaces it instead of appending.
        m_f.restartWeekDays.RemoveAll();
        m_f.restartWeekDays.SetFromCommaText(value);
    } else if (name == K_RESTARTTIMEINSECONDS) {
        m_f.restartTimeInSeconds = VyDataUnsignedDecimal(value);
    } else if (name == K_CALLHISTORYMONTHCOUNT) {
        m_f.callHistoryMonthCount = VyDataUnsignedDecimal(value);
    } else if (name == K_FLAGCALLHISTORYBACKUP) {
        m_f.callHistoryBackup = value == "TRUE";
    }
}

void CVyDataGeneral::TakeLocation() {
    std::string country, city;
    if (VyGetLocationSource().GetLocationInfo(country, city) != K_VYRES_OK) {
        country.clear();
        city.clear();
    }
    m_f.countryCode = country;
    m_f.cityCode = city;
}

VyResult CVyDataGeneral::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, K_VYDATAGENERAL_ELEMENT, nullptr);
    if (!node) return SetResult(result);
    outNode = node;
    std::size_t count = 0;
    const char* const* names = ItemNames(count);
    for (std::size_t i = 0; i < count && result == K_VYRES_OK; ++i) {
        result = VyDataAddField(*document, node, names[i], ItemText(names[i]));
    }
    if (result == K_VYRES_OK) {
        // The line names are written as an empty list; the record keeps its own.
        CVyCStringHandler noLines;
        noLines.SetElementName(m_f.tapiLines.GetElementName());
        noLines.SetIdentifier(m_f.tapiLines.GetIdentifier());
        result = noLines.WriteToXML(document, node);
    }
    return SetResult(result);
}

VyResult CVyDataGeneral::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    if (!node) return SetResult(K_VYRES_POINTER);
    VyResult lines = K_VYRES_OK;
    const VyResult walked = VyDataForEachElement(*node, [&](const CVyXMLData& child) {
        if (child.GetName() == m_f.tapiLines.GetElementName()) {
            VyKeepFirstFailure(lines, m_f.tapiLines.ReadFromXML(&child));
        } else if (child.GetKind() == K_VYXML_ELEMENT) {
            std::string value;
            ApplyItem(child.GetName(), child.GetDecodedContent(value));
        }
    });
    TakeLocation();
    return SetResult(walked != K_VYRES_OK ? walked : lines);
}

void CVyDataGeneral::CopyMembersTo(CVyDataGeneral& target) const {
    CopyBaseTo(target);
    target.SetDataType(K_VYDT_TP_DTHDLR_DATAGENERAL);
    target.m_f = m_f;
}

int CVyDataGeneral::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, GetOwner(), &CVyDataGeneral::CopyMembersTo);
}

int CVyDataGeneral::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataGeneral::CopyMembersTo);
}
