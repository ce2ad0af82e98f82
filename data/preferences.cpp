#include "data/preferences.h"

#include <cstdint>

#include "data/record_children.h"
#include "data/record_copy.h"
#include "data/record_decimal.h"
#include "data/record_xml.h"
#include "foundation/named_value.h"
#include "foundation/telephony_location.h"
#include "foundation/text.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_TRUE = "TRUE";
constexpr const char* K_STARTSTATE = "startstate";
constexpr const char* K_IDIMAGE = "idimage";
constexpr const char* K_TIMEOUTDISCONNECTED = "timeoutdisconnected_ms";
constexpr const char* K_CLIENTPORTS = "clientports";
constexpr const char* K_DATETIMELASTCALLIN = "datetimelastcallin";
constexpr const char* K_MAINDLGPOSX = "maindlgposx";
constexpr const char* K_MAINDLGPOSY = "maindlgposy";
constexpr const char* K_PHONENUMBERIN = "phonenumberin";

constexpr const char* K_START_STATE_NAMES[] = {"OFFLINE", "PAUSED", "ONLINE"};

// Writing order of both forms; the DOM form leaves out the window position.
constexpr const char* K_SETTING_ORDER[] = {
    "screenname", "firstname", "lastname", "phonenumberout", "phonenumberoutprefix", "phonenumberoutsuffix",
    K_PHONENUMBERIN, "startgroup", K_STARTSTATE, "soundnotifbuddy", "soundnotiftext", K_IDIMAGE,
    "flagstartduringsystemstart", "flagchangedataautomaticaly", "flaganonymous", "flagunknowndenyall",
    "flagstartminimized", "flagsoundnotifsifnothide", K_TIMEOUTDISCONNECTED, "theme", "phonenumberctisource",
    "phonenumberexternprefix", "phonenumberexternsuffix", "phonenumberinternprefix", "phonenumberinternsuffix",
    "flagctitargetautomaticline", "flagsourceautomaticline", "numberinterndigitscount", "cityareacode",
    "calldatamonthcount", "flagsecondcallswapinternextern", "hotkeydialvirtualkeycode", "hotkeydialmodifiers",
    "tspport", "flagcallnodialog", "fastcallstyle", "company", "preselectioncity", "preselectioninnercountry",
    "countrycode", K_CLIENTPORTS, "flagserveruse", "flagtapiuse", "tapiprovider", K_DATETIMELASTCALLIN,
    K_MAINDLGPOSX, K_MAINDLGPOSY, "flagcallinexternmarkedextern", "flagnotifyenable",
};

template <typename Fields>
struct TextSetting {
    const char* name;
    std::string Fields::*member;
    bool trimmed;
};
template <typename Fields>
struct NumberSetting {
    const char* name;
    std::uint32_t Fields::*member;
};
template <typename Fields>
struct KeptFlagSetting {
    const char* name;
    VYKEPTFLAG Fields::*member;
};
template <typename Fields>
struct SwitchSetting {
    const char* name;
    CVyBoolString Fields::*member;
};

void SetSwitchValue(CVyBoolString& flag, std::int32_t value) {
    flag.SetValue(value);
    flag.SetText("");
}

std::int32_t SwitchValueOf(const std::string& text) { return VyTrimCopy(text) == K_TRUE ? 1 : 0; }

}  // namespace

void VYKEPTFLAG::SetText(const std::string& newText) {
    text = newText;
    value = newText == K_TRUE ? 1 : 0;
}

// The tables of the plain settings, by kind; the special ones are handled by name.
struct CVyDataPreferencesTables {
    using F = CVyDataPreferences::Fields;
    static constexpr TextSetting<F> texts[] = {
        {"screenname", &F::screenName, true},
        {"firstname", &F::firstName, true},
        {"lastname", &F::lastName, true},
        {"company", &F::company, true},
        {"phonenumberctisource", &F::phoneNumberCtiSource, true},
        {"phonenumberout", &F::phoneNumberOut, true},
        {"phonenumberoutprefix", &F::phoneNumberOutPrefix, true},
        {"phonenumberoutsuffix", &F::phoneNumberOutSuffix, true},
        {"phonenumberexternprefix", &F::phoneNumberExternPrefix, true},
        {"phonenumberexternsuffix", &F::phoneNumberExternSuffix, true},
        {"phonenumberinternprefix", &F::phoneNumberInternPrefix, true},
        {"phonenumberinternsuffix", &F::phoneNumberInternSuffix, true},
        {K_PHONENUMBERIN, &F::phoneNumberIn, true},
        {"startgroup", &F::startGroup, true},
        {"soundnotifbuddy", &F::soundNotifBuddy, true},
        {"soundnotiftext", &F::soundNotifText, true},
        {"theme", &F::theme, true},
        {"cityareacode", &F::cityAreaCode, true},
        {"fastcallstyle", &F::fastCallStyle, true},
        {"preselectioncity", &F::preselectionCity, false},
        {"preselectioninnercountry", &F::preselectionInnerCountry, false},
        {"countrycode", &F::countryCode, true},
        {"tapiprovider", &F::tapiProvider, false},
    };
    static constexpr NumberSetting<F> numbers[] = {
        {"numberinterndigitscount", &F::numberInternDigitsCount},
        {"calldatamonthcount", &F::callDataMonthCount},
        {"hotkeydialvirtualkeycode", &F::hotkeyDialVirtualKeyCode},
        {"hotkeydialmodifiers", &F::hotkeyDialModifiers},
        {"tspport", &F::tspPort},
        {K_MAINDLGPOSX, &F::mainDlgPosX},
        {K_MAINDLGPOSY, &F::mainDlgPosY},
    };
    static constexpr KeptFlagSetting<F> keptFlags[] = {
        {"flaganonymous", &F::flagAnonymous},
        {"flagchangedataautomaticaly", &F::flagChangeDataAutomatically},
        {"flagunknowndenyall", &F::flagUnknownDenyAll},
        {"flagstartduringsystemstart", &F::flagStartDuringSystemStart},
        {"flagstartminimized", &F::flagStartMinimized},
        {"flagsoundnotifsifnothide", &F::flagSoundNotifsIfNotHide},
    };
    static constexpr SwitchSetting<F> switches[] = {
        {"flagctitargetautomaticline", &F::flagCtiTargetAutomaticLine},
        {"flagsourceautomaticline", &F::flagSourceAutomaticLine},
        {"flagsecondcallswapinternextern", &F::flagSecondCallSwapInternExtern},
        {"flagcallnodialog", &F::flagCallNoDialog},
        {"flagserveruse", &F::flagServerUse},
        {"flagtapiuse", &F::flagTapiUse},
        {"flagcallinexternmarkedextern", &F::flagCallInExternMarkedExtern},
        {"flagnotifyenable", &F::flagNotifyEnable},
    };
};

using Tables = CVyDataPreferencesTables;

CVyDataPreferences::CVyDataPreferences(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_TP_DTHDLR_DATAPREFERENCES, owner, idNumber) {
    Reset();
}

CVyDataPreferences::~CVyDataPreferences() = default;

VyResult CVyDataPreferences::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATAPREFERENCES);
    m_recordName = K_VYDATAPREFERENCES_NAME;
    m_f = Fields();
    // Assigning an endpoint keeps the target's identifier; the reset must clear it too.
    m_f.serverEndpoint.Reset();
    SetSwitchValue(m_f.flagTapiUse, 1);
    SetSwitchValue(m_f.flagCallInExternMarkedExtern, 1);
    m_f.devices.SetElementName(K_VYDATAPREFERENCES_DEVICES);
    m_f.dialHistory.SetElementName(K_VYDATAPREFERENCES_DIALHISTORY);
    m_f.columnWidths.SetElementName(K_VYDATAPREFERENCES_COLUMNWIDTHS);
    return GetResult();
}

// ---------------------------------------------------------------------------------------
// Setters.

void CVyDataPreferences::SetScreenName(const std::string& text) { m_f.screenName = VyTrimCopy(text); }
void CVyDataPreferences::SetFirstName(const std::string& text) { m_f.firstName = VyTrimCopy(text); }
void CVyDataPreferences::SetLastName(const std::string& text) { m_f.lastName = VyTrimCopy(text); }
void CVyDataPreferences::SetCompany(const std::string& text) { m_f.company = VyTrimCopy(text); }
void CVyDataPreferences::SetPhoneNumberCtiSource(const std::string& text) {
    m_f.phoneNumberCtiSource = VyTrimCopy(text);
}
void CVyDataPreferences::SetPhoneNumberOut(const std::string& text) { m_f.phoneNumberOut = VyTrimCopy(text); }
void CVyDataPreferences::SetPhoneNumberOutPrefix(const std::string& text) {
    m_f.phoneNumberOutPrefix = VyTrimCopy(text);
}
void CVyDataPreferences::SetPhoneNumberOutSuffix(const std::string& text) {
    m_f.phoneNumberOutSuffix = VyTrimCopy(text);
}
void CVyDataPreferences::SetPhoneNumberExternPrefix(const std::string& text) {
    m_f.phoneNumberExternPrefix = VyTrimCopy(text);
}
void CVyDataPreferences::SetPhoneNumberExternSuffix(const std::string& text) {
    m_f.phoneNumberExternSuffix = VyTrimCopy(text);
}
void CVyDataPreferences::SetPhoneNumberInternPrefix(const std::string& text) {
    m_f.phoneNumberInternPrefix = VyTrimCopy(text);
}
void CVyDataPreferences::SetPhoneNumberInternSuffix(const std::string& text) {
    m_f.phoneNumberInternSuffix = VyTrimCopy(text);
}
void CVyDataPreferences::SetPhoneNumberIn(const std::string& text) { m_f.phoneNumberIn = VyTrimCopy(text); }
void CVyDataPreferences::SetStartGroup(const std::string& text) { m_f.startGroup = VyTrimCopy(text); }
void CVyDataPreferences::SetSoundNotifBuddy(const std::string& text) { m_f.soundNotifBuddy = VyTrimCopy(text); }
void CVyDataPreferences::SetSoundNotifText(const std::string& text) { m_f.soundNotifText = VyTrimCopy(text); }
void CVyDataPreferences::SetTheme(const std::string& text) { m_f.theme = VyTrimCopy(text); }
void CVyDataPreferences::SetCityAreaCode(const std::string& text) { m_f.cityAreaCode = VyTrimCopy(text); }
void CVyDataPreferences::SetFastCallStyle(const std::string& text) { m_f.fastCallStyle = VyTrimCopy(text); }
void CVyDataPreferences::SetCountryCode(const std::string& text) { m_f.countryCode = VyTrimCopy(text); }

void CVyDataPreferences::SetIdImageText(const std::string& text) {
    const std::string trimmed = VyTrimCopy(text);
    if (trimmed.empty()) {
        SetIdImage(0);
    } else if (VyIsDecimalDigits(trimmed)) {
        SetIdImage(VyDataUnsignedDecimal(trimmed));
    } else {
        m_f.idImage = 0;
        m_f.idImageText = trimmed;
    }
}

void CVyDataPreferences::SetIdImage(std::uint32_t number) {
    m_f.idImage = number;
    VyUIntToString(number, m_f.idImageText);
}

VyResult CVyDataPreferences::SetStartStateText(const std::string& text) {
    SetResult(K_VYRES_OK);
    const std::string trimmed = VyTrimCopy(text);
    for (std::uint32_t value = 0; value < 3; ++value) {
        if (trimmed == K_START_STATE_NAMES[value]) {
            SetStartState(value);
            return GetResult();
        }
    }
    SetStartState(K_VYSTARTSTATE_OFFLINE);
    return SetResult(K_VYRES_FAIL);
}

void CVyDataPreferences::SetStartState(std::uint32_t value) {
    m_f.startState = value;
    m_f.startStateText = value < 3 ? K_START_STATE_NAMES[value] : K_START_STATE_NAMES[K_VYSTARTSTATE_OFFLINE];
}

void CVyDataPreferences::SetTimeoutDisconnectedText(const std::string& text) {
    m_f.timeoutDisconnectedText = VyTrimCopy(text);
    // A negative number compares as a large unsigned one and is clamped to the maximum.
    SetTimeoutDisconnected(static_cast<std::uint32_t>(VyDataSignedDecimal(m_f.timeoutDisconnectedText)), 10);
}

void CVyDataPreferences::SetTimeoutDisconnected(std::uint32_t milliseconds, int base) {
    if (milliseconds < K_VYDATAPREFERENCES_TIMEOUT_MIN_MS) milliseconds = K_VYDATAPREFERENCES_TIMEOUT_MIN_MS;
    if (milliseconds > K_VYDATAPREFERENCES_TIMEOUT_MAX_MS) milliseconds = K_VYDATAPREFERENCES_TIMEOUT_MAX_MS;
    m_f.timeoutDisconnected = milliseconds;
    if (base == 10) {
        VyUIntToString(milliseconds, m_f.timeoutDisconnectedText);
    } else if (base == 16) {
        static const char digits[] = "0123456789abcdef";
        std::string hex(8, '0');
        for (int i = 7; i >= 0; --i, milliseconds >>= 4) hex[i] = digits[milliseconds & 0xF];
        m_f.timeoutDisconnectedText = hex;
    }
}

void CVyDataPreferences::SetClientPortsText(const std::string& text) {
    m_f.clientPorts.Clear();
    m_f.clientPorts.SetFromText(text);
}

// ---------------------------------------------------------------------------------------
// Settings by name.

const char* const* CVyDataPreferences::SettingNames(std::size_t& count) {
    count = sizeof(K_SETTING_ORDER) / sizeof(K_SETTING_ORDER[0]);
    return K_SETTING_ORDER;
}

bool CVyDataPreferences::IsOwnTreeOnly(const std::string& name) {
    return name == K_MAINDLGPOSX || name == K_MAINDLGPOSY;
}

bool CVyDataPreferences::SettingText(const char* name, bool ownTree, std::string& text) const {
    const std::string key = name;
    for (const auto& setting : Tables::texts) {
        if (key != setting.name) continue;
        text = m_f.*setting.member;
        return true;
    }
    for (const auto& setting : Tables::numbers) {
        if (key != setting.name) continue;
        VyUIntToString(m_f.*setting.member, text);
        return true;
    }
    for (const auto& setting : Tables::keptFlags) {
        if (key != setting.name) continue;
        text = (m_f.*setting.member).text;
        return true;
    }
    for (const auto& setting : Tables::switches) {
        if (key != setting.name) continue;
        text = (m_f.*setting.member).GetValue() ? K_TRUE : "FALSE";
        return true;
    }
    if (key == K_IDIMAGE) {
        text = m_f.idImageText;
    } else if (key == K_STARTSTATE) {
        text = m_f.startStateText;
    } else if (key == K_TIMEOUTDISCONNECTED) {
        text = m_f.timeoutDisconnectedText;
    } else if (key == K_DATETIMELASTCALLIN) {
        m_f.dateTimeLastCallIn.GetText(text);
    } else if (key == K_CLIENTPORTS) {
        m_f.clientPorts.GetText(text);
        if (ownTree && text.empty()) text = K_VYDATAPREFERENCES_DEFAULT_CLIENTPORTS;
    } else {
        return false;
    }
    return true;
}

bool CVyDataPreferences::ApplySetting(const std::string& name, const std::string& value, bool fromDom) {
    if (fromDom && IsOwnTreeOnly(name)) return false;
    for (const auto& setting : Tables::texts) {
        if (name != setting.name) continue;
        m_f.*setting.member = setting.trimmed ? VyTrimCopy(value) : value;
        return true;
    }
    for (const auto& setting : Tables::numbers) {
        if (name != setting.name) continue;
        m_f.*setting.member = VyDataUnsignedDecimal(value);
        return true;
    }
    for (const auto& setting : Tables::keptFlags) {
        if (name != setting.name) continue;
        (m_f.*setting.member).SetText(value);
        return true;
    }
    for (const auto& setting : Tables::switches) {
        if (name != setting.name) continue;
        SetSwitchValue(m_f.*setting.member, SwitchValueOf(value));
        return true;
    }
    if (name == K_IDIMAGE) {
        SetIdImageText(value);
    } else if (name == K_STARTSTATE) {
        SetStartStateText(value);
    } else if (name == K_TIMEOUTDISCONNECTED) {
        SetTimeoutDisconnectedText(value);
    } else if (name == K_DATETIMELASTCALLIN) {
        m_f.dateTimeLastCallIn.SetText(value);
    } else if (name == K_CLIENTPORTS) {
        SetClientPortsText(value);
    } else {
        return false;
    }
    return true;
}

void CVyDataPreferences::TakeLocation() {
    std::string country, city;
    if (VyGetLocationSource().GetLocationInfo(country, city) != K_VYRES_OK) return;
    SetCountryCode(country);
    SetCityAreaCode(city);
}

// ---------------------------------------------------------------------------------------
// Own-tree form.

VyResult CVyDataPreferences::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, K_VYDATAPREFERENCES_ELEMENT, nullptr);
    if (!node) return SetResult(result);
    outNode = node;

    std::size_t count = 0;
    const char* const* names = SettingNames(count);
    std::string text;
    for (std::size_t i = 0; i < count && result == K_VYRES_OK; ++i) {
        SettingText(names[i], true, text);
        result = VyDataAddField(*document, node, names[i], text);
    }
    if (result == K_VYRES_OK) result = m_f.serverEndpoint.WriteToXML(document, node);
    if (result == K_VYRES_OK) result = m_f.devices.WriteToXML(document, node);
    if (result == K_VYRES_OK) result = m_f.dialHistory.WriteToXML(document, node);
    if (result == K_VYRES_OK) result = m_f.columnWidths.WriteToXML(document, node);
    return SetResult(result);
}

VyResult CVyDataPreferences::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    // The start state and the nested reads each report their own outcome; the first failure
    // stands.
    VyResult outcome = K_VYRES_OK;
    const VyResult walked = !node ? K_VYRES_POINTER : VyDataForEachElement(*node, [&](const CVyXMLData& child) {
        const std::string& name = child.GetName();
        if (name == m_f.serverEndpoint.GetElementName()) {
            VyKeepFirstFailure(outcome, m_f.serverEndpoint.ReadFromXML(&child));
        } else if (name == m_f.devices.GetElementName()) {
            VyKeepFirstFailure(outcome, m_f.devices.ReadFromXML(&child));
        } else if (name == m_f.dialHistory.GetElementName()) {
            VyKeepFirstFailure(outcome, m_f.dialHistory.ReadFromXML(&child));
        } else if (name == m_f.columnWidths.GetElementName()) {
            VyKeepFirstFailure(outcome, m_f.columnWidths.ReadFromXML(&child));
        } else if (child.GetKind() == K_VYXML_ELEMENT) {
            std::string value;
            const bool applied = ApplySetting(name, child.GetDecodedContent(value), false);
            if (applied && name == K_STARTSTATE) VyKeepFirstFailure(outcome, GetResult());
        }
    });
    if (m_f.phoneNumberIn.empty()) SetPhoneNumberIn(m_f.phoneNumberOut);
    TakeLocation();
    return SetResult(outcome != K_VYRES_OK ? outcome : walked);
}

// ---------------------------------------------------------------------------------------
// Copy and compare.

void CVyDataPreferences::CopyMembersTo(CVyDataPreferences& target) const {
    CopyBaseTo(target);
    target.SetDataType(K_VYDT_TP_DTHDLR_DATAPREFERENCES);
    target.m_recordName = K_VYDATAPREFERENCES_NAME;
    target.m_f = m_f;
    target.SetStartState(m_f.startState);
    target.SetTimeoutDisconnected(m_f.timeoutDisconnected, 10);
}

int CVyDataPreferences::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, GetOwner(), &CVyDataPreferences::CopyMembersTo);
}

int CVyDataPreferences::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataPreferences::CopyMembersTo);
}

int CVyDataPreferences::IsEqual(const CVyData* other) const {
    auto* that = other && other->GetDataType() == K_VYDT_TP_DTHDLR_DATAPREFERENCES
                     ? dynamic_cast<const CVyDataPreferences*>(other)
                     : nullptr;
    if (!that) return 0;
    const Fields& a = m_f;
    const Fields& b = that->m_f;
    for (const auto& setting : Tables::texts) {
        if (a.*setting.member != b.*setting.member) return 0;
    }
    for (const auto& setting : Tables::numbers) {
        if (a.*setting.member != b.*setting.member) return 0;
    }
    for (const auto& setting : Tables::keptFlags) {
        if ((a.*setting.member).value != (b.*setting.member).value) return 0;
    }
    for (const auto& setting : Tables::switches) {
        if (!(a.*setting.member).IsEqual(b.*setting.member)) return 0;
    }
    const bool same = GetSourceName() == that->GetSourceName() && a.idImage == b.idImage &&
                      a.idImageText == b.idImageText && a.startState == b.startState &&
                      a.timeoutDisconnected == b.timeoutDisconnected &&
                      a.dateTimeLastCallIn.IsEqual(b.dateTimeLastCallIn) && a.clientPorts.IsEqual(b.clientPorts) &&
                      a.serverEndpoint.IsEqual(b.serverEndpoint) && a.devices.IsEqual(b.devices) &&
                      a.dialHistory.IsEqual(b.dialHistory) && a.columnWidths.IsEqual(b.columnWidths);
    return same ? 1 : 0;
}
