#include "data/user.h"

#include <algorithm>
#include <new>
#include <utility>

#include "data/record_copy.h"
#include "data/record_fields.h"
#include "data/record_number.h"
#include "data/record_xml.h"
#include "foundation/named_value.h"
#include "foundation/text.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_SCREENNAME = "screenname";
constexpr const char* K_FIRSTNAME = "firstname";
constexpr const char* K_LASTNAME = "lastname";
constexpr const char* K_PHONENUMBEROUT = "phonenumberout";
constexpr const char* K_PHONENUMBEROUTPREFIX = "phonenumberoutprefix";
constexpr const char* K_PHONENUMBEROUTSUFFIX = "phonenumberoutsuffix";
constexpr const char* K_PHONENUMBERIN = "phonenumberin";
constexpr const char* K_IDIMAGE = "idimage";
constexpr const char* K_TIMEOUTDISCONNECTED = "timeoutdisconnected_ms";
constexpr const char* K_FLAGCHANGEDATA = "flagchangedataautomaticaly";
constexpr const char* K_FLAGUSEBUDDY = "flagusebuddyprefixsuffix";

constexpr const char* K_TRUE = "TRUE";
constexpr const char* K_DIGITS = "0123456789";
// Time-out of the timer that copies carry, after Reset.
constexpr std::uint32_t K_COPIED_TIMER_MS = 2000;

// The fields whose value passes the record filter before its setter.
bool IsFilteredField(const std::string& name) {
    return name == K_SCREENNAME || name == K_FIRSTNAME || name == K_LASTNAME || name == K_PHONENUMBEROUT ||
           name == K_IDIMAGE;
}

void SetSwitchText(CVyBoolString& flag, const std::string& text) {
    flag.SetText(text);
    flag.SetValue(text == K_TRUE ? 1 : 0);
}

void SetSwitch(CVyBoolString& flag, std::int32_t value) {
    flag.SetValue(value);
    flag.ToText();
}

}  // namespace

CVyDataUser::CVyDataUser(void* owner, std::uint32_t idNumber) : CVyData(K_VYDT_TP_DTHDLR_DATAUSER, owner, idNumber) {
    Reset();
    // Reset clears the identifier number; the one the creator asked for stays.
    if (idNumber != 0) SetIdNumber(idNumber);
}

CVyDataUser::~CVyDataUser() = default;

VyResult CVyDataUser::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATAUSER);
    m_identifier.clear();
    m_screenName.clear();
    m_firstName.clear();
    m_lastName.clear();
    m_phoneNumberOut.clear();
    m_phoneNumberOutPrefix.clear();
    m_phoneNumberOutSuffix.clear();
    SetSwitch(m_useBuddyPrefixSuffix, 0);
    m_phoneNumberIn.clear();
    SetIdImage(0);
    SetSwitch(m_changeDataAutomatically, 0);
    SetTimeoutDisconnected(K_VYDATAUSER_TIMEOUT_DEFAULT_MS, 10);
    m_stateValues.fill(0);
    m_pendingMessage.Reset();
    m_sessionValues.fill(0);
    m_jobValues.fill(0);
    m_copiedTimer.SetTimeout(0, K_COPIED_TIMER_MS);
    m_lastValue = 0;
    return GetResult();
}

std::string CVyDataUser::GetIdentifier() const {
    m_identifier = m_screenName;
    if (!m_phoneNumberOut.empty()) m_identifier += ";" + m_phoneNumberOut;
    return m_identifier;
}

// ---------------------------------------------------------------------------------------
// Setters.

void CVyDataUser::SetScreenName(const std::string& text) { m_screenName = VyTrimCopy(text); }
void CVyDataUser::SetFirstName(const std::string& text) { m_firstName = VyTrimCopy(text); }
void CVyDataUser::SetLastName(const std::string& text) { m_lastName = VyTrimCopy(text); }
void CVyDataUser::SetPhoneNumberOut(const std::string& text) { m_phoneNumberOut = VyTrimCopy(text); }
void CVyDataUser::SetPhoneNumberOutPrefix(const std::string& text) { m_phoneNumberOutPrefix = VyTrimCopy(text); }
void CVyDataUser::SetPhoneNumberOutSuffix(const std::string& text) { m_phoneNumberOutSuffix = VyTrimCopy(text); }
void CVyDataUser::SetPhoneNumberIn(const std::string& text) { m_phoneNumberIn = VyTrimCopy(text); }

void CVyDataUser::SetIdImageText(const std::string& text) {
    const std::string trimmed = VyTrimCopy(text);
    if (trimmed.empty()) {
        SetIdImage(0);
    } else if (VyIsDecimalDigits(trimmed)) {
        std::uint32_t number = 0;
        VyStringToUnsigned(number, trimmed, 10);
        SetIdImage(number);
    } else {
        m_idImage = 0;
        m_idImageText = trimmed;
    }
}

void CVyDataUser::SetIdImage(std::uint32_t number) {
    m_idImage = number;
    VyUIntToString(number, m_idImageText);
}

void CVyDataUser::SetTimeoutDisconnectedText(const std::string& text) {
    m_timeoutDisconnectedText = VyTrimCopy(text);
    SetTimeoutDisconnected(VyDataParseInt32(m_timeoutDisconnectedText, 10), 10);
}

void CVyDataUser::SetTimeoutDisconnected(std::int32_t milliseconds, int base) {
    m_timeoutDisconnected = std::min(std::max(milliseconds, K_VYDATAUSER_TIMEOUT_MIN_MS), K_VYDATAUSER_TIMEOUT_MAX_MS);
    VyDataFormatInt32(m_timeoutDisconnectedText, m_timeoutDisconnected, base);
}

void CVyDataUser::SetChangeDataAutomaticallyText(const std::string& text) {
    SetSwitchText(m_changeDataAutomatically, text);
}
void CVyDataUser::SetUseBuddyPrefixSuffixText(const std::string& text) { SetSwitchText(m_useBuddyPrefixSuffix, text); }
void CVyDataUser::SetChangeDataAutomatically(std::int32_t flag) { SetSwitch(m_changeDataAutomatically, flag); }
void CVyDataUser::SetUseBuddyPrefixSuffix(std::int32_t flag) { SetSwitch(m_useBuddyPrefixSuffix, flag); }

// ---------------------------------------------------------------------------------------
// Operations of the chat job.

void CVyDataUser::DerivePrefixSuffix() {
    if (m_phoneNumberIn == m_phoneNumberOut) return;
    const std::string& in = m_phoneNumberIn;
    const std::size_t firstDigit = in.find_first_of(K_DIGITS);
    const std::size_t lastDigit = in.find_last_of(K_DIGITS);
    // Without any digit both runs are the whole text, which cannot pass the check below
    // unless phonenumberout is empty and the text is empty too.
    SetPhoneNumberOutPrefix(firstDigit == std::string::npos ? in : in.substr(0, firstDigit));
    SetPhoneNumberOutSuffix(lastDigit == std::string::npos ? in : in.substr(lastDigit + 1));
    if (m_phoneNumberOutPrefix + m_phoneNumberOut + m_phoneNumberOutSuffix != in) {
        m_phoneNumberOutPrefix.clear();
        m_phoneNumberOutSuffix.clear();
    }
}

void CVyDataUser::ApplyBackspaces() {
    std::string result;
    result.reserve(m_inputText.size());
    for (const char c : m_inputText) {
        if (c != '\b') {
            result.push_back(c);
        } else if (!result.empty()) {
            result.pop_back();
        }
    }
    m_inputText.swap(result);
}

void CVyDataUser::CopyKeysTo(CVyDataUser& target) const {
    if (&target != this) target.m_keys = m_keys;
}

// ---------------------------------------------------------------------------------------
// Own-tree form.

bool CVyDataUser::ApplyField(const std::string& name, const std::string& value) {
    using Setter = void (CVyDataUser::*)(const std::string&);
    static const std::pair<const char*, Setter> K_SETTERS[] = {
        {K_SCREENNAME, &CVyDataUser::SetScreenName},
        {K_FIRSTNAME, &CVyDataUser::SetFirstName},
        {K_LASTNAME, &CVyDataUser::SetLastName},
        {K_PHONENUMBEROUT, &CVyDataUser::SetPhoneNumberOut},
        {K_PHONENUMBEROUTPREFIX, &CVyDataUser::SetPhoneNumberOutPrefix},
        {K_PHONENUMBEROUTSUFFIX, &CVyDataUser::SetPhoneNumberOutSuffix},
        {K_PHONENUMBERIN, &CVyDataUser::SetPhoneNumberIn},
        {K_IDIMAGE, &CVyDataUser::SetIdImageText},
        {K_TIMEOUTDISCONNECTED, &CVyDataUser::SetTimeoutDisconnectedText},
        {K_FLAGCHANGEDATA, &CVyDataUser::SetChangeDataAutomaticallyText},
        {K_FLAGUSEBUDDY, &CVyDataUser::SetUseBuddyPrefixSuffixText},
    };
    for (const auto& setter : K_SETTERS) {
        if (name != setter.first) continue;
        if (IsFilteredField(name)) {
            std::string filtered = value;
            FilterText(filtered);
            (this->*setter.second)(filtered);
        } else {
            (this->*setter.second)(value);
        }
        return true;
    }
    return false;
}

VyResult CVyDataUser::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    // The writer encodes every value, so the reader decodes it before the filter sees it:
    // "&uuml;" must arrive as the letter, not as its entity.
    return SetResult(
        VyDataReadFields(node, [this](const std::string& name, const std::string& value) { ApplyField(name, value); }));
}

std::array<CVyDataUser::FieldText, 11> CVyDataUser::WrittenFields() const {
    return {{
        {K_SCREENNAME, &m_screenName},
        {K_FIRSTNAME, &m_firstName},
        {K_LASTNAME, &m_lastName},
        {K_PHONENUMBEROUT, &m_phoneNumberOut},
        {K_PHONENUMBEROUTPREFIX, &m_phoneNumberOutPrefix},
        {K_PHONENUMBEROUTSUFFIX, &m_phoneNumberOutSuffix},
        {K_PHONENUMBERIN, &m_phoneNumberIn},
        {K_IDIMAGE, &m_idImageText},
        {K_TIMEOUTDISCONNECTED, &m_timeoutDisconnectedText},
        {K_FLAGCHANGEDATA, &m_changeDataAutomatically.GetText()},
        {K_FLAGUSEBUDDY, &m_useBuddyPrefixSuffix.GetText()},
    }};
}

VyResult CVyDataUser::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, K_VYDATAUSER_ELEMENT, nullptr);
    if (!node) return SetResult(result);
    outNode = node;
    for (const FieldText& field : WrittenFields()) {
        if (result != K_VYRES_OK) break;
        result = VyDataAddField(*document, node, field.first, *field.second);
    }
    return SetResult(result);
}

// ---------------------------------------------------------------------------------------
// Copies.

void CVyDataUser::CopyMembersTo(CVyDataUser& target) const {
    CopyBaseTo(target);
    // The base gives no const access to its timer; it is only read here.
    target.GetTimer() = const_cast<CVyDataUser*>(this)->GetTimer();
    target.m_identifier = m_identifier;
    target.m_screenName = m_screenName;
    target.m_firstName = m_firstName;
    target.m_lastName = m_lastName;
    target.m_phoneNumberOut = m_phoneNumberOut;
    target.m_phoneNumberOutPrefix = m_phoneNumberOutPrefix;
    target.m_phoneNumberOutSuffix = m_phoneNumberOutSuffix;
    target.m_phoneNumberIn = m_phoneNumberIn;
    target.m_idImage = m_idImage;
    target.m_idImageText = m_idImageText;
    target.m_changeDataAutomatically = m_changeDataAutomatically;
    target.m_keys = m_keys;
    target.m_stateValues = m_stateValues;
    target.m_timeoutDisconnected = m_timeoutDisconnected;
    target.m_timeoutDisconnectedText = m_timeoutDisconnectedText;
    target.m_jobValues = m_jobValues;
    target.m_copiedTimer = m_copiedTimer;
    target.m_lastValue = m_lastValue;
    target.m_useBuddyPrefixSuffix = m_useBuddyPrefixSuffix;
}

int CVyDataUser::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, GetOwner(), &CVyDataUser::CopyMembersTo);
}

int CVyDataUser::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataUser::CopyMembersTo);
}
