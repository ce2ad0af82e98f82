#include "data/data.h"

#include <cstdio>

#include "data/record_factory.h"

namespace {

struct DataTypeName {
    std::int32_t type;
    const char* name;
};

// In the order in which names are matched.
constexpr DataTypeName K_DATA_TYPE_NAMES[] = {
    {K_VYDT_TP_DTHDLR_DATAUSER, "K_VYDT_TP_DTHDLR_DATAUSER"},
    {K_VYDT_TP_DTHDLR_DATAUSERGROUP, "K_VYDT_TP_DTHDLR_DATAUSERGROUP"},
    {K_VYDT_TP_DTHDLR_DATAPREFERENCES, "K_VYDT_TP_DTHDLR_DATAPREFERENCES"},
    {K_VYDT_TP_DTHDLR_DATAGENERAL, "K_VYDT_TP_DTHDLR_DATAGENERAL"},
    {K_VYDT_TP_DTHDLR_DATACOMPUTER, "K_VYDT_TP_DTHDLR_DATACOMPUTER"},
    {K_VYDT_TP_DTHDLR_DATADEVICE, "K_VYDT_TP_DTHDLR_DATADEVICE"},
    {K_VYDT_TP_DTHDLR_DATACLIENTGENERAL, "K_VYDT_TP_DTHDLR_DATACLIENTGENERAL"},
    {K_VYDT_TP_DTHDLR_DATACONTACT, "K_VYDT_TP_DTHDLR_DATACONTACT"},
    {K_VYDT_TP_DTHDLR_DATACALL, "K_VYDT_TP_DTHDLR_DATACALL"},
    {K_VYDT_TP_DTHDLR_DATAAPPLICATION, "K_VYDT_TP_DTHDLR_DATAAPPLICATION"},
    {K_VYDT_TP_DTHDLR_DATASERVERUSER, "K_VYDT_TP_DTHDLR_DATASERVERUSER"},
    {K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER, "K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER"},
    {K_VYDT_TP_DTHDLR_DATACONTACTGROUP, "K_VYDT_TP_DTHDLR_DATACONTACTGROUP"},
    {K_VYDT_TP_DTHDLR_DATAVOIPPROFILE, "K_VYDT_TP_DTHDLR_DATAVOIPPROFILE"},
    {K_VYDT_TP_DTHDLR_DATAADVERTIZEPREFERENCES, "K_VYDT_TP_DTHDLR_DATAADVERTIZEPREFERENCES"},
    {K_VYDT_TP_DTHDLR_DATAADVERTIZEENTRY, "K_VYDT_TP_DTHDLR_DATAADVERTIZEENTRY"},
};

constexpr const char* K_UNSPECIFIED_NAME = "K_VYDT_TP_UNSPECIFIED";

bool IsKeptByFilter(unsigned char c) {
    if (c >= 0x20 && c <= 0x5A) return true;
    if (c >= 0x60 && c <= 0x7A) return true;
    switch (c) {
        case 0xDF:  // sharp s
        case 0xFC:  // u umlaut
        case 0xDC:
        case 0xF6:  // o umlaut
        case 0xD6:
        case 0xE4:  // a umlaut
        case 0xC4: return true;
        default: return false;
    }
}

constexpr CVyGDIStyleEntry K_ISDN_CONTROLLER_FUNCTIONS[] = {
    {"DIAL", 1},
    {"TSP", 2},
    {"FAX", 4},
};

constexpr CVyGDIStyleEntry K_APPLICATION_SKILLS[] = {
    {"OUTGOING_CALLS", 1},
    {"INCOMING_CALLS", 2},
    {"FILTER_OUTGOING_CALLS", 4},
    {"DIALOG_ACTION", 16},
    {"DIALOG_CONFIGURATION", 8},
    {"DIAL_VOIP_CALLS", 64},
    {"DIAL_CALLS", 32},
    {"OUTGOING_CALLS_UPDATE", 256},
    {"INCOMING_CALLS_UPDATE", 512},
};

}  // namespace

CVyData::CVyData(std::int32_t dataType, void* owner, std::uint32_t idNumber)
    : m_idNumber(idNumber), m_dataType(dataType), m_timer(0, 0), m_owner(owner) {
    m_timer.SetTimeout(1, 1);
}

void CVyData::SetIdNumber(std::uint32_t number) {
    m_idNumber = number;
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(number));
    m_idNumberText = text;
}

VyResult CVyData::FilterText(std::string& text) {
    std::string filtered;
    filtered.reserve(text.size());
    for (const char c : text) {
        if (IsKeptByFilter(static_cast<unsigned char>(c))) filtered.push_back(c);
    }
    text.swap(filtered);
    return SetResult(K_VYRES_OK);
}

CVyData* CVyData::CopyByType(CVyData* target, const CVyData* source) {
    if (!target || !source) return target;
    CVyDataTypeOps ops;
    if (VyFindDataType(source->GetDataType(), ops) && ops.isData && ops.copy) ops.copy(*source, *target);
    return target;
}

const char* CVyData::DataTypeToName(std::int32_t dataType) {
    for (const DataTypeName& entry : K_DATA_TYPE_NAMES) {
        if (entry.type == dataType) return entry.name;
    }
    return K_UNSPECIFIED_NAME;
}

std::int32_t CVyData::NameToDataType(const std::string& name) {
    for (const DataTypeName& entry : K_DATA_TYPE_NAMES) {
        if (name == entry.name) return entry.type;
    }
    return K_VYDT_TP_UNSPECIFIED;
}

VyResult CVyData::FlagWordToNames(CVyGDIStyle& table, std::uint32_t flagWord) {
    return table.SetStyleValue(flagWord);
}

void CVyData::ResetBase(std::int32_t dataType) {
    m_dataType = dataType;
    m_result = K_VYRES_OK;
    m_idNumber = 0;
    m_idNumberText.clear();
    m_word = 0;
    m_sourceName.clear();
}

void CVyData::CopyBaseTo(CVyData& target) const {
    target.m_idNumber = m_idNumber;
    target.m_idNumberText = m_idNumberText;
    target.m_word = m_word;
    target.m_owner = m_owner;
    target.m_sourceName = m_sourceName;
}

int CVyData::HasSameIdentifier(const CVyData* other) const {
    if (!other || other->GetDataType() != GetDataType()) return 0;
    return other->GetIdentifier() == GetIdentifier() ? 1 : 0;
}

std::uint32_t VyGetTypeId(const CVyData* record) { return record ? record->GetIdNumber() : 0; }

CVyISDNCntrlFunctions::CVyISDNCntrlFunctions() : CVyGDIStyle(K_ISDN_CONTROLLER_FUNCTIONS) {}

CVyDataApplicationSkills::CVyDataApplicationSkills() : CVyGDIStyle(K_APPLICATION_SKILLS) {}
