// CVySnomPhoneProfile: everything the system knows about one snom phone, and
// CVySnomPhoneProfileHandler: the profiles of all configured phones by identifier.
//
// A profile holds the phone's endpoint (host name, IP address, HTTP port), its MAC
// address, the local port on which this computer receives the phone's action-URL
// callbacks, the web-interface logins, the number-handling and action-URL switches and the
// notification settings, plus the phone's SIP identities (VoIP profiles, not part of the
// XML form) and a map of extra texts. Every phone worker owns one profile; the application
// defaults keep the handler in the settings file; the configuration dialog edits it. A
// profile travels between threads as the message data type 69, "SNOM_PHONE_PROFILE".
//
// Own-tree form:
//
//   <SNOM_PHONE_PROFILE_HANDLER identifier="">
//     <SNOM_PHONE_PROFILE identifier="office">
//       <hostport>59995</hostport> <macaddress>00:04:13:2A:0B:FF</macaddress>
//       <flagnumberforcecityprefix>TRUE</flagnumberforcecityprefix> ... (the switches)
//       <flagenablephonenotify>TRUE</flagenablephonenotify> <phonenotifytimeout>7</phonenotifytimeout>
//       <adminpassword>DPAPI:...</adminpassword> <userlogin>DPAPI:...</userlogin>
//       <userpassword>DPAPI:...</userpassword> <numberinterndigitscount>4</numberinterndigitscount>
//       <COMPUTER_IDENT identifier=""><name>..</name><ipaddr>..</ipaddr><port>80</port></COMPUTER_IDENT>
//     </SNOM_PHONE_PROFILE>
//   </SNOM_PHONE_PROFILE_HANDLER>
//
// "macaddress" only when the address is not 0. The admin password, the user login and the
// user password are stored protected (data/secret_store.h) in every XML form: the same
// form goes to the settings file and over the notify pipe, whose peers run on this
// computer and can read it. In memory they are plain; they never go to trace lines.
//
// Copying the VoIP profiles (CopyFrom, Clone) creates records by type number: the record
// types of data/ must be registered (VyRegisterDataRecords) before profiles are copied.
//
// Plain classes without virtual operations, used by one thread at a time; threads exchange
// copies. Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "data/data_type_handler.h"
#include "data/voip_profile.h"
#include "foundation/computer_ident.h"
#include "foundation/cstring.h"
#include "foundation/mac_address.h"
#include "foundation/position.h"
#include "result/result_codes.h"

class CVyXMLData;
class CVyXMLDocument;

// Data-type number and type name under which a profile travels between threads.
constexpr std::uint32_t K_VYDATATYPE_SNOM_PHONE_PROFILE = 69;
constexpr const char* K_VYSNOM_PHONE_PROFILE_TYPE_NAME = "SNOM_PHONE_PROFILE";

constexpr const char* K_VYSNOM_PHONE_PROFILE_ELEMENT = "SNOM_PHONE_PROFILE";
constexpr const char* K_VYSNOM_PHONE_PROFILE_HANDLER_ELEMENT = "SNOM_PHONE_PROFILE_HANDLER";

// Reset values.
constexpr std::uint32_t K_VYSNOM_PHONE_PROFILE_HTTP_PORT = 80;
constexpr std::uint32_t K_VYSNOM_PHONE_PROFILE_HOST_PORT = 59995;
constexpr std::uint32_t K_VYSNOM_PHONE_PROFILE_INTERN_DIGITS = 4;
constexpr std::uint32_t K_VYSNOM_PHONE_PROFILE_NOTIFY_TIMEOUT = 7;
// Most VoIP profiles one phone profile holds.
constexpr std::int32_t K_VYSNOM_PHONE_PROFILE_MAX_VOIP_PROFILES = 16;

class CVySnomPhoneProfile {
    using ExtraTexts = std::map<std::uint32_t, CVyCString>;

public:
    // Walk position over the extra texts (ascending keys).
    using ExtraTextPosition = CVyPosition<ExtraTexts::const_iterator>;

    // Every member built, the VoIP-profile handler set up for type 63, keyed by identifier,
    // at most 16 records, no element name; then Reset.
    CVySnomPhoneProfile();
    ~CVySnomPhoneProfile() = default;
    // Copies go through CopyFrom and Clone.
    CVySnomPhoneProfile(const CVySnomPhoneProfile&) = delete;
    CVySnomPhoneProfile& operator=(const CVySnomPhoneProfile&) = delete;

    VyResult GetResult() const { return m_result; }

    // Every member to its Reset value: identifier empty; endpoint cleared with port 80 and
    // element name "COMPUTER_IDENT"; MAC 0; host port 59995; force city prefix, use
    // action-URL data, use call state connect and enable phone notify TRUE, the other
    // switches FALSE; logins empty; intern digits 4; notify time-out 7; no VoIP profiles and
    // no extra texts. Result 0.
    VyResult Reset();

    // Reads a "SNOM_PHONE_PROFILE" node (another name: nothing read, 0). A null node
    // 0x8000000D; no "identifier" attribute 0x80000024 and nothing read; else the identifier
    // (entity-decoded) and every member whose element or node is present, by exact name;
    // members without one keep their values. A value that cannot be taken leaves its member
    // as it was and makes the result a failure, while the other members are still read: a
    // "hostport" above 65535 (K_VYRES_FAIL), an endpoint that fails to read (its code, e.g.
    // a port above 65535), a protected login that cannot be revealed (K_VYRES_FAIL); an
    // invalid child 0x8000000D. Returns the first failure, else 0.
    VyResult ReadFromXML(const CVyXMLData* node);
    // Writes the form above under parent; outNode is the profile's node. A null document or
    // a parent that is not one of its nodes 0x8000000D. Every member that can be written is;
    // a login that cannot be protected is left out, never written in clear. Returns the first
    // failure, else 0.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent);

    // Copies every member but the result code (the VoIP profiles by the data-type handler's
    // copy, the extra texts entry by entry). Returns this profile.
    CVySnomPhoneProfile& CopyFrom(const CVySnomPhoneProfile& other);
    // out := a new profile with a copy of this one: 0, or 0x80000006 with out null. The
    // result is also this profile's result code.
    VyResult Clone(std::unique_ptr<CVySnomPhoneProfile>& out);

    // The SIP identity of a call's URI among the VoIP profiles, in their handler's order.
    // The URI is lower-cased; its user part is the text before an "@" that is not the first
    // character (else all of it). A profile's user P is its voipid up to the first "@" (all
    // of it when "@" is absent or first). With a host in the URI, a profile matches when the
    // URI equals P + "@" + its SIP server's IP address text, or its voipid, both lower-cased;
    // else, or when that did not match, when the user part or the whole URI equals P
    // exactly. 0 and the profile (owned by this profile) when one matches, else K_VYRES_FAIL
    // and null; the result is also the result code.
    VyResult FindVoIPProfileByUri(const std::string& uri, CVyDataVoIPprofile*& out);

    // Extra texts: a map from a key to a name and a value text, copied with the profile.
    // HasExtraTexts: the start position, 1 when there are entries, else 0.
    int HasExtraTexts(ExtraTextPosition& position) const;
    // The entry at position, and the position moves on: 1; 0 at the end.
    int GetNextExtraText(std::uint32_t& key, std::string& name, std::string& value,
                         ExtraTextPosition& position) const;
    // Stores the two texts under the key, replacing an entry there.
    void SetExtraText(std::uint32_t key, const std::string& name, const std::string& value);

    // ---- members.
    const std::string& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(const std::string& identifier) { m_identifier = identifier; }
    // The phone's host name, IP address and HTTP port.
    CVyComputerIdent& PhoneEndpoint() { return m_endpoint; }
    const CVyComputerIdent& PhoneEndpoint() const { return m_endpoint; }
    CVyMACAddress& MACAddress() { return m_macAddress; }
    const CVyMACAddress& MACAddress() const { return m_macAddress; }
    // The local TCP port on which the phone worker listens for the phone's action URLs.
    std::uint32_t GetHostPort() const { return m_hostPort; }
    void SetHostPort(std::uint32_t port) { m_hostPort = port; }

    std::int32_t GetForceCityPrefix() const { return m_forceCityPrefix.GetValue(); }
    void SetForceCityPrefix(std::int32_t on) { SetSwitch(m_forceCityPrefix, on); }
    std::int32_t GetUseActionUrlData() const { return m_useActionUrlData.GetValue(); }
    void SetUseActionUrlData(std::int32_t on) { SetSwitch(m_useActionUrlData, on); }
    std::int32_t GetUseCallStateConnect() const { return m_useCallStateConnect.GetValue(); }
    void SetUseCallStateConnect(std::int32_t on) { SetSwitch(m_useCallStateConnect, on); }
    std::int32_t GetUseHostNameInActionUrls() const { return m_useHostNameInActionUrls.GetValue(); }
    void SetUseHostNameInActionUrls(std::int32_t on) { SetSwitch(m_useHostNameInActionUrls, on); }
    // TRUE: the phone worker leaves the phone's action-URL and CSTA settings as they are.
    std::int32_t GetSuppressAutoConfig() const { return m_suppressAutoConfig.GetValue(); }
    void SetSuppressAutoConfig(std::int32_t on) { SetSwitch(m_suppressAutoConfig, on); }
    std::int32_t GetOutgoingNumbersSuppressModification() const {
        return m_outgoingNumbersSuppressModification.GetValue();
    }
    void SetOutgoingNumbersSuppressModification(std::int32_t on) {
        SetSwitch(m_outgoingNumbersSuppressModification, on);
    }
    std::int32_t GetEnablePhoneNotify() const { return m_enablePhoneNotify.GetValue(); }
    void SetEnablePhoneNotify(std::int32_t on) { SetSwitch(m_enablePhoneNotify, on); }

    // The web-interface logins, plain. Never put them into a trace line.
    const std::string& GetAdminPassword() const { return m_adminPassword; }
    void SetAdminPassword(const std::string& text) { m_adminPassword = text; }
    const std::string& GetUserLogin() const { return m_userLogin; }
    void SetUserLogin(const std::string& text) { m_userLogin = text; }
    const std::string& GetUserPassword() const { return m_userPassword; }
    void SetUserPassword(const std::string& text) { m_userPassword = text; }

    std::uint32_t GetNumberInternDigitsCount() const { return m_internDigitsCount; }
    void SetNumberInternDigitsCount(std::uint32_t count) { m_internDigitsCount = count; }
    std::uint32_t GetPhoneNotifyTimeout() const { return m_phoneNotifyTimeout; }
    void SetPhoneNotifyTimeout(std::uint32_t timeout) { m_phoneNotifyTimeout = timeout; }

    // The phone's SIP identities: CVyDataVoIPprofile records keyed by display name.
    CVyDataTypeHandler& VoIPProfiles() { return m_voipProfiles; }
    const CVyDataTypeHandler& VoIPProfiles() const { return m_voipProfiles; }

private:
    VyResult SetResult(VyResult result) { return m_result = result; }
    static void SetSwitch(CVyBoolString& flag, std::int32_t on);
    // The switch read from the element of the name, or null.
    CVyBoolString* SwitchField(const std::string& name);
    // The number read from the element of the name, or null.
    std::uint32_t* NumberField(const std::string& name);
    // The login read from the element of the name, or null.
    std::string* SecretField(const std::string& name);

    VyResult m_result = K_VYRES_OK;
    std::string m_identifier;
    CVyComputerIdent m_endpoint;
    CVyMACAddress m_macAddress;
    std::uint32_t m_hostPort = K_VYSNOM_PHONE_PROFILE_HOST_PORT;
    CVyBoolString m_forceCityPrefix;
    CVyBoolString m_useActionUrlData;
    CVyBoolString m_useCallStateConnect;
    CVyBoolString m_useHostNameInActionUrls;
    CVyBoolString m_suppressAutoConfig;
    CVyBoolString m_outgoingNumbersSuppressModification;
    std::string m_adminPassword;
    std::string m_userLogin;
    std::string m_userPassword;
    std::uint32_t m_internDigitsCount = K_VYSNOM_PHONE_PROFILE_INTERN_DIGITS;
    CVyBoolString m_enablePhoneNotify;
    std::uint32_t m_phoneNotifyTimeout = K_VYSNOM_PHONE_PROFILE_NOTIFY_TIMEOUT;
    CVyDataTypeHandler m_voipProfiles;
    ExtraTexts m_extraTexts;
};

class CVySnomPhoneProfileHandler {
    using Profiles = std::map<std::string, std::unique_ptr<CVySnomPhoneProfile>>;

public:
    // Walk position (ascending identifiers). A position stays valid while the handler does
    // not change.
    using Position = CVyPosition<Profiles::const_iterator>;

    CVySnomPhoneProfileHandler() = default;
    // Destroys every profile.
    ~CVySnomPhoneProfileHandler() = default;
    CVySnomPhoneProfileHandler(const CVySnomPhoneProfileHandler&) = delete;
    CVySnomPhoneProfileHandler& operator=(const CVySnomPhoneProfileHandler&) = delete;

    VyResult GetResult() const { return m_result; }
    const std::string& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(const std::string& identifier) { m_identifier = identifier; }
    // "SNOM_PHONE_PROFILE_HANDLER": the name of the handler's XML node.
    const std::string& GetName() const { return m_name; }
    std::size_t GetCount() const { return m_profiles.size(); }

    // Destroys every profile.
    void RemoveAll();
    // 1 and the profile (still owned by the handler) when the identifier is a key, else 0
    // and null.
    int Lookup(const std::string& identifier, CVySnomPhoneProfile*& out) const;
    // out := a new profile with Reset values, not added: 0, or 0x80000006 with out null.
    VyResult CreateProfile(std::unique_ptr<CVySnomPhoneProfile>& out);
    // Takes the profile under its identifier: 0 and profile is empty. On failure the caller
    // keeps it: null 0x8000000D, identifier already a key 0x80000027.
    VyResult AddProfile(std::unique_ptr<CVySnomPhoneProfile>&& profile);
    // Empties this handler, then adds a clone of every profile of other (a failed clone is
    // skipped). The handler identifier is not copied. Returns this handler.
    CVySnomPhoneProfileHandler& CopyFrom(const CVySnomPhoneProfileHandler& other);

    // Walk: GetFirst fills the position and hands out the first profile; GetNext hands out
    // the profile at the position and moves on. 1 with a profile, 0 with null at the end.
    int GetFirst(Position& position, CVySnomPhoneProfile*& out) const;
    int GetNext(Position& position, CVySnomPhoneProfile*& out) const;

    // Reads a "SNOM_PHONE_PROFILE_HANDLER" node (another name: nothing read, 0). A null node
    // 0x8000000D; no "identifier" attribute 0x80000024 and nothing read. Each child named
    // "SNOM_PHONE_PROFILE" becomes a profile; children of other names are skipped, so no
    // empty phantom phone appears. A child without an "identifier" attribute is dropped
    // and reported (0x80000024). A profile whose identifier is read is kept even when one of
    // its members could not be taken (that member keeps its Reset value: a bad endpoint port
    // leaves port 80), and the failure is reported: a configured phone is not silently
    // lost. A profile whose identifier is already a key is dropped (the first one stays),
    // which is no failure. Profiles already in the handler stay. Returns the first failure,
    // else 0.
    VyResult ReadFromXML(const CVyXMLData* node);
    // Writes the handler's node with its "identifier" and every profile under it in walk
    // order; outNode is the handler's node. A null document or a parent that is not one of
    // its nodes 0x8000000D. Returns the first failure (the profiles' included), else 0.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent);

private:
    VyResult SetResult(VyResult result) { return m_result = result; }

    Profiles m_profiles;
    std::string m_identifier;
    const std::string m_name = K_VYSNOM_PHONE_PROFILE_HANDLER_ELEMENT;
    VyResult m_result = K_VYRES_OK;
};
