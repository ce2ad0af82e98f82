/*
 * Holds one phone's settings in memory, moves them to and from an XML tree, and keeps a map of
 * such profiles by identifier. Reading walks the child elements and asks SwitchField, NumberField
 * and SecretField in turn which member a name belongs to; writing uses the same name constants.
 * The handler's reader creates a profile, lets it read its own node and then adds it, and its
 * writer calls the writer of each profile. Readers and writers carry on after a failed member and
 * return the first failure.
 */
#include "data/phone_profile.h"

#include <new>
#include <utility>

#include "data/record_xml.h"
#include "foundation/record_element.h"
#include "data/secret_store.h"
#include "foundation/text.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_HOSTPORT = "hostport";
constexpr const char* K_MACADDRESS = "macaddress";
constexpr const char* K_FORCECITYPREFIX = "flagnumberforcecityprefix";
constexpr const char* K_USEACTIONURLDATA = "flaguseactionurldata";
constexpr const char* K_USECALLSTATECONNECT = "flagusecallstateconnect";
constexpr const char* K_USEHOSTNAMEINACTIONURLS = "flagusehostnameinactionurls";
constexpr const char* K_SUPPRESSAUTOCONFIG = "flagsuppressautoconfig";
constexpr const char* K_OUTGOINGNUMBERSSUPPRESSMODIFICATION = "flagoutgoingnumberssuppressmodification";
constexpr const char* K_ENABLEPHONENOTIFY = "flagenablephonenotify";
constexpr const char* K_PHONENOTIFYTIMEOUT = "phonenotifytimeout";
constexpr const char* K_ADMINPASSWORD = "adminpassword";
constexpr const char* K_USERLOGIN = "userlogin";
constexpr const char* K_USERPASSWORD = "userpassword";
constexpr const char* K_NUMBERINTERNDIGITSCOUNT = "numberinterndigitscount";

// A TCP port has 16 bits; a larger value would be cut to another port when it is used.
constexpr std::uint32_t K_HIGHEST_PORT = 0xFFFFu;

bool IsRecordKind(const CVyXMLData* node) {
    return node->GetKind() == K_VYXML_NODE || node->GetKind() == K_VYXML_ELEMENT;
}

std::string NumberText(std::uint32_t value) {
    std::string text;
    return VyUIntToString(value, text);
}

// Adds the login under node in its stored form; one that cannot be protected is left out.
VyResult AddSecretField(CVyXMLDocument& document, CVyXMLData* node, const char* name, const std::string& plain) {
    std::string stored;
    const VyResult result = VyProtectSecret(plain, stored);
    if (result != K_VYRES_OK) return result;
    return VyDataAddField(document, node, name, stored);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CVySnomPhoneProfile

CVySnomPhoneProfile::CVySnomPhoneProfile() {
    // Init comes first because Reset already works on this handler through RemoveAll.
    m_voipProfiles.Init(K_VYDT_TP_DTHDLR_DATAVOIPPROFILE, 1, K_VYSNOM_PHONE_PROFILE_MAX_VOIP_PROFILES, nullptr);
    Reset();
}

// Brings any non-zero argument to 1: SetSwitch(flag, 5) stores 1, so switches set here hold only 0
// or 1.
void CVySnomPhoneProfile::SetSwitch(CVyBoolString& flag, std::int32_t on) {
    flag.SetValue(on ? 1 : 0);
    flag.ToText();
}

VyResult CVySnomPhoneProfile::Reset() {
    m_identifier.clear();
    m_endpoint.Reset();
    m_endpoint.SetPort(K_VYSNOM_PHONE_PROFILE_HTTP_PORT);
    m_macAddress.SetValue(0);
    m_hostPort = K_VYSNOM_PHONE_PROFILE_HOST_PORT;
    SetSwitch(m_forceCityPrefix, 1);
    SetSwitch(m_useActionUrlData, 1);
    SetSwitch(m_useCallStateConnect, 1);
    SetSwitch(m_useHostNameInActionUrls, 0);
    SetSwitch(m_suppressAutoConfig, 0);
    SetSwitch(m_outgoingNumbersSuppressModification, 0);
    m_adminPassword.clear();
    m_userLogin.clear();
    m_userPassword.clear();
    m_internDigitsCount = K_VYSNOM_PHONE_PROFILE_INTERN_DIGITS;
    SetSwitch(m_enablePhoneNotify, 1);
    m_phoneNotifyTimeout = K_VYSNOM_PHONE_PROFILE_NOTIFY_TIMEOUT;
    // Init is not called again here, so the type and the limit of 16 set in the constructor have
    // to last through RemoveAll.
    m_voipProfiles.RemoveAll();
    m_extraTexts.clear();
    return SetResult(K_VYRES_OK);
}

// Maps an element name to the switch it fills. The table holds addresses of this object's own
// members and is built anew on each call, so the returned pointer writes straight into the
// profile. A new switch needs an entry here as well as lines in Reset, WriteToXML and CopyFrom.
CVyBoolString* CVySnomPhoneProfile::SwitchField(const std::string& name) {
    const std::pair<const char*, CVyBoolString*> fields[] = {
        {K_FORCECITYPREFIX, &m_forceCityPrefix},
        {K_USEACTIONURLDATA, &m_useActionUrlData},
        {K_USECALLSTATECONNECT, &m_useCallStateConnect},
        {K_USEHOSTNAMEINACTIONURLS, &m_useHostNameInActionUrls},
        {K_SUPPRESSAUTOCONFIG, &m_suppressAutoConfig},
        {K_OUTGOINGNUMBERSSUPPRESSMODIFICATION, &m_outgoingNumbersSuppressModification},
        {K_ENABLEPHONENOTIFY, &m_enablePhoneNotify},
    };
    for (const auto& field : fields) {
        if (name == field.first) return field.second;
    }
    return nullptr;
}

std::uint32_t* CVySnomPhoneProfile::NumberField(const std::string& name) {
    if (name == K_PHONENOTIFYTIMEOUT) return &m_phoneNotifyTimeout;
    if (name == K_NUMBERINTERNDIGITSCOUNT) return &m_internDigitsCount;
    return nullptr;
}

std::string* CVySnomPhoneProfile::SecretField(const std::string& name) {
    if (name == K_ADMINPASSWORD) return &m_adminPassword;
    if (name == K_USERLOGIN) return &m_userLogin;
    if (name == K_USERPASSWORD) return &m_userPassword;
    return nullptr;
}

// Works as an update, not as a fresh load: a used profile needs a Reset first if old values must
// not remain. An element that occurs twice is applied twice, so the later usable value wins.
VyResult CVySnomPhoneProfile::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    if (!node) return SetResult(K_VYRES_POINTER);
    if (node->GetName() != K_VYSNOM_PHONE_PROFILE_ELEMENT) return SetResult(K_VYRES_OK);
    std::string identifier;
    VyResult result = VyReadRecordIdentifier(identifier, node);
    if (result != K_VYRES_OK) return SetResult(result);
    m_identifier = VyXMLDecodeEntities(identifier);

    const CVyXMLDataList* children = node->GetChildList();
    if (!children) return SetResult(result);
    for (const CVyXMLData* child : *children) {
        if (!child) {
            VyKeepFirstFailure(result, K_VYRES_POINTER);
            continue;
        }
        const std::string& name = child->GetName();
        // An endpoint without children comes back as a leaf element.
        if (name == m_endpoint.GetElementName() && IsRecordKind(child)) {
            VyKeepFirstFailure(result, m_endpoint.ReadFromXML(child));
            continue;
        }
        // This test has to follow the endpoint branch: an endpoint with children is a K_VYXML_NODE
        // and would be dropped here. Other members are taken from leaf elements only.
        if (child->GetKind() != K_VYXML_ELEMENT) continue;
        std::string value;
        child->GetDecodedContent(value);
        // The three look-ups cover disjoint names, and a null pointer passes the name on to the
        // next one. A name that none of the branches knows is ignored without a failure.
        if (CVyBoolString* flag = SwitchField(name)) {
            flag->SetText(value);
            flag->FromText();
        } else if (std::uint32_t* number = NumberField(name)) {
            VyStringToUnsigned(*number, value, 10);
        } else if (std::string* secret = SecretField(name)) {
            // Revealed into a local first, so a failure leaves the login that the profile already
            // has.
            std::string plain;
            const VyResult revealed = VyRevealSecret(value, plain);
            VyKeepFirstFailure(result, revealed);
            if (revealed == K_VYRES_OK) *secret = std::move(plain);
        } else if (name == K_HOSTPORT) {
            // Parsed into a local so that a value out of range never reaches m_hostPort: 65535 is
            // taken, while 65536 is refused and a fresh profile stays at 59995.
            std::uint32_t port = 0;
            VyStringToUnsigned(port, value, 10);
            if (port > K_HIGHEST_PORT) {
                VyKeepFirstFailure(result, K_VYRES_FAIL);
            } else {
                m_hostPort = port;
            }
        } else if (name == K_MACADDRESS) {
            m_macAddress.SetText(value);
        }
    }
    return SetResult(result);
}

// Fills the node member by member and reports the first failure only at the end, so one field that
// fails does not cost the others. VoIP profiles and extra texts get no element, so a profile read
// back from this form lacks them; CopyFrom carries them.
VyResult CVySnomPhoneProfile::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    // The reader decodes the identifier, so it is written encoded: "a&lt;b" keeps its key.
    const std::string identifier = VyXMLEncodeEntities(m_identifier);
    VyResult result = VyDataCreateRecordNode(node, document, parent, K_VYSNOM_PHONE_PROFILE_ELEMENT, &identifier);
    // Without a node there is nothing to fill. A null document also ends here, which is why
    // *document can be used below.
    if (!node) return SetResult(result);
    outNode = node;

    auto addSwitch = [&](const char* name, CVyBoolString& flag) {
        VyKeepFirstFailure(result, VyDataAddField(*document, node, name, flag.ToText()));
    };
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_HOSTPORT, NumberText(m_hostPort)));
    VyKeepFirstFailure(result, m_macAddress.WriteElement(document, node, K_MACADDRESS));
    addSwitch(K_FORCECITYPREFIX, m_forceCityPrefix);
    addSwitch(K_USEACTIONURLDATA, m_useActionUrlData);
    addSwitch(K_USECALLSTATECONNECT, m_useCallStateConnect);
    addSwitch(K_USEHOSTNAMEINACTIONURLS, m_useHostNameInActionUrls);
    addSwitch(K_SUPPRESSAUTOCONFIG, m_suppressAutoConfig);
    addSwitch(K_OUTGOINGNUMBERSSUPPRESSMODIFICATION, m_outgoingNumbersSuppressModification);
    addSwitch(K_ENABLEPHONENOTIFY, m_enablePhoneNotify);
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_PHONENOTIFYTIMEOUT, NumberText(m_phoneNotifyTimeout)));
    VyKeepFirstFailure(result, AddSecretField(*document, node, K_ADMINPASSWORD, m_adminPassword));
    VyKeepFirstFailure(result, AddSecretField(*document, node, K_USERLOGIN, m_userLogin));
    VyKeepFirstFailure(result, AddSecretField(*document, node, K_USERPASSWORD, m_userPassword));
    VyKeepFirstFailure(result,
                       VyDataAddField(*document, node, K_NUMBERINTERNDIGITSCOUNT, NumberText(m_internDigitsCount)));
    VyKeepFirstFailure(result, m_endpoint.WriteToXML(document, node));
    return SetResult(result);
}

// Copies member by member, so a new member has to be added here too, or clones lose it. m_result
// stays as it is, since it belongs to this object's own last operation.
CVySnomPhoneProfile& CVySnomPhoneProfile::CopyFrom(const CVySnomPhoneProfile& other) {
    if (&other == this) return *this;
    m_identifier = other.m_identifier;
    m_endpoint = other.m_endpoint;
    // Copied by its own call, so the identifier arrives whether or not the endpoint's assignment
    // carries it.
    m_endpoint.SetIdentifier(other.m_endpoint.GetIdentifier());
    m_macAddress = other.m_macAddress;
    m_hostPort = other.m_hostPort;
    m_forceCityPrefix = other.m_forceCityPrefix;
    m_useActionUrlData = other.m_useActionUrlData;
    m_useCallStateConnect = other.m_useCallStateConnect;
    m_useHostNameInActionUrls = other.m_useHostNameInActionUrls;
    m_suppressAutoConfig = other.m_suppressAutoConfig;
    m_outgoingNumbersSuppressModification = other.m_outgoingNumbersSuppressModification;
    m_adminPassword = other.m_adminPassword;
    m_userLogin = other.m_userLogin;
    m_userPassword = other.m_userPassword;
    m_internDigitsCount = other.m_internDigitsCount;
    m_enablePhoneNotify = other.m_enablePhoneNotify;
    m_phoneNotifyTimeout = other.m_phoneNotifyTimeout;
    m_voipProfiles.CopyFrom(other.m_voipProfiles);
    m_extraTexts = other.m_extraTexts;
    return *this;
}

// Destroys whatever out held before. It is not const because the outcome is also kept in this
// profile's m_result, so cloning writes to the source.
VyResult CVySnomPhoneProfile::Clone(std::unique_ptr<CVySnomPhoneProfile>& out) {
    out.reset(new (std::nothrow) CVySnomPhoneProfile);
    if (!out) return SetResult(K_VYRES_NOMEMORY);
    out->CopyFrom(*this);
    return SetResult(K_VYRES_OK);
}

// Walks the profiles once and stops at the first match, so the handler's order decides between
// several candidates. Each profile is tried with the host first and then by the user part alone.
// That second test disregards the host: the URI "anna@home" also finds a profile with the voipid
// "anna@office".
VyResult CVySnomPhoneProfile::FindVoIPProfileByUri(const std::string& uri, CVyDataVoIPprofile*& out) {
    // The failure is set up front and stays the result unless a match overwrites it, so the end of
    // the walk needs only GetResult.
    SetResult(K_VYRES_FAIL);
    out = nullptr;
    const std::string lowered = VyToLowerCopy(uri);
    const std::size_t at = lowered.find('@');
    // An "@" in first place does not count as a separator: "Anna@Home" gives the user "anna",
    // while "@home" is kept whole as the user.
    const bool hasHost = at != std::string::npos && at > 0;
    const std::string user = hasHost ? lowered.substr(0, at) : lowered;

    CVyDataTypeHandler::Position position;
    m_voipProfiles.GetFirstPosition(&position);
    while (CVyData* record = m_voipProfiles.GetNext(&position)) {
        CVyDataVoIPprofile* profile = dynamic_cast<CVyDataVoIPprofile*>(record);
        if (!profile) continue;
        const std::string& voipId = profile->GetVoIPId();
        const std::size_t voipAt = voipId.find('@');
        const std::string sipUser = voipAt == std::string::npos || voipAt == 0 ? voipId : voipId.substr(0, voipAt);
        bool matches = false;
        if (hasHost) {
            const std::string full = sipUser + "@" + profile->SIPServer().GetAddressText();
            matches = lowered == VyToLowerCopy(full) || lowered == VyToLowerCopy(voipId);
        }
        if (!matches) matches = user == sipUser || lowered == sipUser;
        if (matches) {
            out = profile;
            return SetResult(K_VYRES_OK);
        }
    }
    return GetResult();
}

int CVySnomPhoneProfile::HasExtraTexts(ExtraTextPosition& position) const {
    position = ExtraTextPosition(m_extraTexts.begin(), m_extraTexts.end());
    return m_extraTexts.empty() ? 0 : 1;
}

int CVySnomPhoneProfile::GetNextExtraText(std::uint32_t& key, std::string& name, std::string& value,
                                          ExtraTextPosition& position) const {
    if (position.IsEnd()) return 0;
    const auto entry = position.Advance();
    key = entry->first;
    name = entry->second.GetIdentifier();
    value = entry->second.GetData();
    return 1;
}

void CVySnomPhoneProfile::SetExtraText(std::uint32_t key, const std::string& name, const std::string& value) {
    m_extraTexts[key].Set(name, value);
}

// ---------------------------------------------------------------------------------------
// CVySnomPhoneProfileHandler

void CVySnomPhoneProfileHandler::RemoveAll() { m_profiles.clear(); }

// The pointer is valid only until RemoveAll, CopyFrom or the handler's destruction frees the
// profile.
int CVySnomPhoneProfileHandler::Lookup(const std::string& identifier, CVySnomPhoneProfile*& out) const {
    const auto found = m_profiles.find(identifier);
    out = found == m_profiles.end() ? nullptr : found->second.get();
    return out ? 1 : 0;
}

VyResult CVySnomPhoneProfileHandler::CreateProfile(std::unique_ptr<CVySnomPhoneProfile>& out) {
    out.reset(new (std::nothrow) CVySnomPhoneProfile);
    return SetResult(out ? K_VYRES_OK : K_VYRES_NOMEMORY);
}

// The map key is a copy of the identifier at this moment. A later SetIdentifier on the profile
// does not move it, so Lookup goes on finding the profile under the old text.
VyResult CVySnomPhoneProfileHandler::AddProfile(std::unique_ptr<CVySnomPhoneProfile>&& profile) {
    if (!profile) return SetResult(K_VYRES_POINTER);
    const std::string& identifier = profile->GetIdentifier();
    // Tested before emplace, because std::map::emplace may move from its argument even when the
    // key exists, and the caller would then lose the profile it is to keep.
    if (m_profiles.count(identifier) != 0) return SetResult(K_VYRES_DUPLICATE);
    m_profiles.emplace(identifier, std::move(profile));
    return SetResult(K_VYRES_OK);
}

// Clones enter through AddProfile under their own identifier. Clone also sets the result code of
// the source profile, although other is const, so the source must not be in use on another thread
// meanwhile.
CVySnomPhoneProfileHandler& CVySnomPhoneProfileHandler::CopyFrom(const CVySnomPhoneProfileHandler& other) {
    if (&other == this) return *this;
    RemoveAll();
    for (const auto& entry : other.m_profiles) {
        std::unique_ptr<CVySnomPhoneProfile> clone;
        if (!entry.second || entry.second->Clone(clone) != K_VYRES_OK) continue;
        AddProfile(std::move(clone));
    }
    return *this;
}

int CVySnomPhoneProfileHandler::GetFirst(Position& position, CVySnomPhoneProfile*& out) const {
    position = Position(m_profiles.begin(), m_profiles.end());
    return GetNext(position, out);
}

int CVySnomPhoneProfileHandler::GetNext(Position& position, CVySnomPhoneProfile*& out) const {
    out = nullptr;
    if (position.IsEnd()) return 0;
    out = position.Advance()->second.get();
    return out ? 1 : 0;
}

VyResult CVySnomPhoneProfileHandler::ReadFromXML(const CVyXMLData* node) {
    if (!node) return SetResult(K_VYRES_POINTER);
    if (node->GetName() != m_name) return SetResult(K_VYRES_OK);
    std::string identifier;
    VyResult result = VyReadRecordIdentifier(identifier, node);
    if (result != K_VYRES_OK) return SetResult(result);
    // Kept as read, without entity decoding, and handed back by WriteToXML without encoding,
    // unlike the identifier of a profile.
    m_identifier = identifier;

    const CVyXMLDataList* children = node->GetChildList();
    if (!children) return SetResult(result);
    for (const CVyXMLData* child : *children) {
        if (!child) {
            VyKeepFirstFailure(result, K_VYRES_POINTER);
            continue;
        }
        // Only profiles are entries: any other child would become an empty phantom phone.
        if (!IsRecordKind(child) || child->GetName() != K_VYSNOM_PHONE_PROFILE_ELEMENT) continue;
        // Without its identifier a profile cannot be told apart: dropped.
        std::string profileIdentifier;
        // Checked here although the profile reads it again: its ReadFromXML would only return the
        // failure, and the profile would then be added under an empty key.
        const VyResult identified = VyReadRecordIdentifier(profileIdentifier, child);
        if (identified != K_VYRES_OK) {
            VyKeepFirstFailure(result, identified);
            continue;
        }
        std::unique_ptr<CVySnomPhoneProfile> profile;
        if (CreateProfile(profile) != K_VYRES_OK) {
            VyKeepFirstFailure(result, K_VYRES_NOMEMORY);
            continue;
        }
        // A member that could not be taken is reported, but the phone stays configured.
        VyKeepFirstFailure(result, profile->ReadFromXML(child));
        // A second profile of the same identifier goes with profile; the first one stays.
        AddProfile(std::move(profile));
    }
    // CreateProfile and AddProfile have set m_result on the way; this puts back the first failure.
    // The result of AddProfile is not merged, which is why a duplicate does not count as one.
    return SetResult(result);
}

VyResult CVySnomPhoneProfileHandler::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, m_name.c_str(), &m_identifier);
    if (!node) return SetResult(result);
    outNode = node;
    for (const auto& entry : m_profiles) {
        CVyXMLData* profileNode = nullptr;
        // entry.second needs no null test, since AddProfile refuses null and is the one place that
        // fills the map.
        VyKeepFirstFailure(result, entry.second->WriteToXML(profileNode, document, node));
    }
    return SetResult(result);
}
