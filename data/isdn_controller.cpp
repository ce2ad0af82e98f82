#include "data/isdn_controller.h"

#include <utility>

#include "data/record_copy.h"
#include "data/record_decimal.h"
#include "data/record_fields.h"
#include "data/record_xml.h"
#include "foundation/cstring.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_SOURCENUMBER = "sourcenumber";
constexpr const char* K_FLAGSOURCEAUTOMATICLINE = "flagsourceautomaticline";
constexpr const char* K_CONTROLLERNUMBER = "controllernumber";
constexpr const char* K_BCHANNELSCOUNT = "bchannelscount";
constexpr const char* K_MANUFACTURER = "manufacturer";
constexpr const char* K_FLAGUSE = "flaguse";
constexpr const char* K_FUNCTIONS = "functions";

constexpr const char* K_ITEM_ORDER[] = {
    K_SOURCENUMBER, K_FLAGSOURCEAUTOMATICLINE, K_CONTROLLERNUMBER, K_BCHANNELSCOUNT,
    K_MANUFACTURER, K_FLAGUSE,                 K_FUNCTIONS,
};

const char* TrueFalse(bool on) { return on ? "TRUE" : "FALSE"; }

}  // namespace

CVyDataISDNController::CVyDataISDNController(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER, owner, idNumber) {
    Reset();
    // Reset clears the identifier number; the one the creator asked for stays.
    if (idNumber != 0) SetIdNumber(idNumber);
}

CVyDataISDNController::~CVyDataISDNController() = default;

VyResult CVyDataISDNController::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER);
    m_sourceAutomaticLine = false;
    m_sourceNumber.Reset();
    m_controllerNumber = 0;
    m_bChannelsCount = 0;
    m_manufacturer.clear();
    m_use = false;
    m_identifier.clear();
    m_functions.SetStyleValue(K_VYISDNFUNCTION_DIAL);
    return GetResult();
}

std::string CVyDataISDNController::GetIdentifier() const {
    VyUIntToString(m_controllerNumber, m_identifier);
    return m_identifier;
}

int CVyDataISDNController::IsSameIdentifier(const CVyData* other) const {
    // Only a controller has a controller number to compare.
    const auto* controller = other && other->GetDataType() == K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER
                                 ? dynamic_cast<const CVyDataISDNController*>(other)
                                 : nullptr;
    return controller && controller->m_controllerNumber == m_controllerNumber ? 1 : 0;
}

const char* const* CVyDataISDNController::ItemNames(std::size_t& count) {
    count = sizeof(K_ITEM_ORDER) / sizeof(K_ITEM_ORDER[0]);
    return K_ITEM_ORDER;
}

std::string CVyDataISDNController::ItemText(const std::string& name) const {
    std::string text;
    if (name == K_SOURCENUMBER) return m_sourceNumber.GetNumber();
    if (name == K_FLAGSOURCEAUTOMATICLINE) return TrueFalse(m_sourceAutomaticLine);
    if (name == K_CONTROLLERNUMBER) return VyUIntToString(m_controllerNumber, text);
    if (name == K_BCHANNELSCOUNT) return VyUIntToString(m_bChannelsCount, text);
    if (name == K_MANUFACTURER) return m_manufacturer;
    if (name == K_FLAGUSE) return TrueFalse(m_use);
    if (name == K_FUNCTIONS) return m_functions.GetStyleText();
    return text;
}

void CVyDataISDNController::ApplyItem(const std::string& name, const std::string& value) {
    if (name == K_SOURCENUMBER) {
        m_sourceNumber.SetNumber(value);
    } else if (name == K_FLAGSOURCEAUTOMATICLINE) {
        m_sourceAutomaticLine = value == "TRUE";
    } else if (name == K_CONTROLLERNUMBER) {
        m_controllerNumber = VyDataUnsignedDecimal(value);
    } else if (name == K_BCHANNELSCOUNT) {
        m_bChannelsCount = VyDataUnsignedDecimal(value);
    } else if (name == K_MANUFACTURER) {
        m_manufacturer = value;
    } else if (name == K_FLAGUSE) {
        m_use = value == "TRUE";
    } else if (name == K_FUNCTIONS) {
        // Unknown names are dropped; the known ones still apply.
        m_functions.SetStyleText(value);
    }
}

VyResult CVyDataISDNController::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, K_VYDATAISDNCONTROLLER_ELEMENT, nullptr);
    if (!node) return SetResult(result);
    outNode = node;
    std::size_t count = 0;
    const char* const* names = ItemNames(count);
    for (std::size_t i = 0; i < count && result == K_VYRES_OK; ++i) {
        result = VyDataAddField(*document, node, names[i], ItemText(names[i]));
    }
    return SetResult(result);
}

VyResult CVyDataISDNController::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    return SetResult(
        VyDataReadFields(node, [this](const std::string& name, const std::string& value) { ApplyItem(name, value); }));
}

void CVyDataISDNController::CopyMembersTo(CVyDataISDNController& target) const {
    // The owner is the target's own.
    void* const owner = target.GetOwner();
    CopyBaseTo(target);
    target.SetOwner(owner);
    target.SetDataType(K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER);
    target.m_sourceAutomaticLine = m_sourceAutomaticLine;
    target.m_sourceNumber = m_sourceNumber;
    target.m_controllerNumber = m_controllerNumber;
    target.m_bChannelsCount = m_bChannelsCount;
    target.m_manufacturer = m_manufacturer;
    target.m_use = m_use;
    target.m_functions = m_functions;
}

int CVyDataISDNController::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, nullptr, &CVyDataISDNController::CopyMembersTo);
}

int CVyDataISDNController::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataISDNController::CopyMembersTo);
}
