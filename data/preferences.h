// CVyDataPreferences: the user and telephony behaviour settings of one installation (data
// type 7): the user's name and numbers, the prefixes and suffixes of outgoing, external and
// internal numbers, start state, sound notifications, the dial hot key, the TSP port, the
// server endpoint and client ports, the TAPI provider choice, yes/no switches and three
// named text lists (devices, dial history, table column widths).
//
// Both XML forms are the element "DATAPREFERENCES" with one child element per setting,
// named after it, whose text is the value. The own-tree form adds the nested server
// endpoint ("COMPUTER_IDENT") and the three lists (under their list names "DEVICES",
// "DIALHISTORY", "TABLESCOLUMNSWIDTH"); the DOM form carries only the settings, without
// "maindlgposx" and "maindlgposy", and the attribute "id" on the record element.
//
// Country and city code follow the current telephony location: every read ends by asking
// the location seam (foundation/telephony_location.h) and takes its codes when it answers.
//
// Kinds of settings:
//   trimmed text   the setter trims the given text;
//   raw text       stored as given;
//   number         unsigned 32-bit, read as strtoul reads base 10, written "%u";
//   kept flag      value 1 only for exactly "TRUE"; the text is kept as given and written
//                  back unchanged;
//   switch         value 1 when the trimmed text is exactly "TRUE"; written "TRUE"/"FALSE".
//
// Platform-free: no Windows header (the DOM form is in preferences_dom_win32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/data.h"
#include "foundation/computer_ident.h"
#include "foundation/cstring.h"
#include "foundation/ntp_time.h"
#include "foundation/port_set.h"

constexpr const char* K_VYDATAPREFERENCES_ELEMENT = "DATAPREFERENCES";
constexpr const char* K_VYDATAPREFERENCES_NAME = "PREFERENCES";
constexpr const char* K_VYDATAPREFERENCES_DEVICES = "DEVICES";
constexpr const char* K_VYDATAPREFERENCES_DIALHISTORY = "DIALHISTORY";
constexpr const char* K_VYDATAPREFERENCES_COLUMNWIDTHS = "TABLESCOLUMNSWIDTH";
// "clientports" of the own-tree form when the port list has no text.
constexpr const char* K_VYDATAPREFERENCES_DEFAULT_CLIENTPORTS = "24024-24124";

// Start states.
constexpr std::uint32_t K_VYSTARTSTATE_OFFLINE = 0;
constexpr std::uint32_t K_VYSTARTSTATE_PAUSED = 1;
constexpr std::uint32_t K_VYSTARTSTATE_ONLINE = 2;

// Time-out after a disconnection, in milliseconds.
constexpr std::uint32_t K_VYDATAPREFERENCES_TIMEOUT_DEFAULT_MS = 1500;
constexpr std::uint32_t K_VYDATAPREFERENCES_TIMEOUT_MIN_MS = 500;
constexpr std::uint32_t K_VYDATAPREFERENCES_TIMEOUT_MAX_MS = 10000;

// A yes/no value that keeps the text it was read from.
struct VYKEPTFLAG {
    std::uint32_t value = 0;
    std::string text = "FALSE";
    // Stores text unchanged; value 1 only for exactly "TRUE".
    void SetText(const std::string& newText);
};

class CVyDataPreferences : public CVyData {
public:
    explicit CVyDataPreferences(void* owner = nullptr, std::uint32_t idNumber = 0);
    ~CVyDataPreferences() override;

    // Always data type 7. Identifier number 0, source name empty, every setting to its
    // default, the lists emptied and named.
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATAPREFERENCES) override;
    // "PREFERENCES".
    std::string GetIdentifier() const override { return m_recordName; }
    int IsSameIdentifier(const CVyData* other) const override { return HasSameIdentifier(other); }
#ifdef _WIN32
    // DOM form: the settings (not the window position, endpoint and lists), then the
    // telephony location. A text the DOM cannot take: 0x80000006.
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    // Reads the settings by exact name (values entity-decoded) and the nested nodes into
    // endpoint and lists; the record is not reset first. An empty "phonenumberin" then
    // takes "phonenumberout", and the telephony location gives country and city code (a
    // failed query keeps them). A null node 0x8000000D (the last two steps still run).
    // The result is the last failure among a null child, "startstate" and nested reads.
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // Writes every setting, then endpoint and lists; the first failure ends the writing.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    int Clone(std::unique_ptr<CVyData>& out) const override;
    int CopyTo(CVyData* target) const override;
    // 1 when every setting, the source name, endpoint, ports, time and lists are equal (the
    // kept flags by value only), else 0; another data type 0.
    int IsEqual(const CVyData* other) const override;

    // ---- settings.
    const std::string& GetScreenName() const { return m_f.screenName; }
    void SetScreenName(const std::string& text);
    const std::string& GetFirstName() const { return m_f.firstName; }
    void SetFirstName(const std::string& text);
    const std::string& GetLastName() const { return m_f.lastName; }
    void SetLastName(const std::string& text);
    const std::string& GetCompany() const { return m_f.company; }
    void SetCompany(const std::string& text);
    const std::string& GetPhoneNumberCtiSource() const { return m_f.phoneNumberCtiSource; }
    void SetPhoneNumberCtiSource(const std::string& text);
    const std::string& GetPhoneNumberOut() const { return m_f.phoneNumberOut; }
    void SetPhoneNumberOut(const std::string& text);
    const std::string& GetPhoneNumberOutPrefix() const { return m_f.phoneNumberOutPrefix; }
    void SetPhoneNumberOutPrefix(const std::string& text);
    const std::string& GetPhoneNumberOutSuffix() const { return m_f.phoneNumberOutSuffix; }
    void SetPhoneNumberOutSuffix(const std::string& text);
    const std::string& GetPhoneNumberExternPrefix() const { return m_f.phoneNumberExternPrefix; }
    void SetPhoneNumberExternPrefix(const std::string& text);
    const std::string& GetPhoneNumberExternSuffix() const { return m_f.phoneNumberExternSuffix; }
    void SetPhoneNumberExternSuffix(const std::string& text);
    const std::string& GetPhoneNumberInternPrefix() const { return m_f.phoneNumberInternPrefix; }
    void SetPhoneNumberInternPrefix(const std::string& text);
    const std::string& GetPhoneNumberInternSuffix() const { return m_f.phoneNumberInternSuffix; }
    void SetPhoneNumberInternSuffix(const std::string& text);
    const std::string& GetPhoneNumberIn() const { return m_f.phoneNumberIn; }
    void SetPhoneNumberIn(const std::string& text);

    // Image id: empty text 0 and "0"; digits only: that number ("007" is 7, "7"); any other
    // text: 0 with the trimmed text kept.
    std::uint32_t GetIdImage() const { return m_f.idImage; }
    const std::string& GetIdImageText() const { return m_f.idImageText; }
    void SetIdImageText(const std::string& text);
    void SetIdImage(std::uint32_t number);

    const VYKEPTFLAG& GetFlagAnonymous() const { return m_f.flagAnonymous; }
    void SetFlagAnonymous(const std::string& text) { m_f.flagAnonymous.SetText(text); }
    const VYKEPTFLAG& GetFlagChangeDataAutomatically() const { return m_f.flagChangeDataAutomatically; }
    void SetFlagChangeDataAutomatically(const std::string& text) { m_f.flagChangeDataAutomatically.SetText(text); }
    const VYKEPTFLAG& GetFlagUnknownDenyAll() const { return m_f.flagUnknownDenyAll; }
    void SetFlagUnknownDenyAll(const std::string& text) { m_f.flagUnknownDenyAll.SetText(text); }
    const VYKEPTFLAG& GetFlagStartDuringSystemStart() const { return m_f.flagStartDuringSystemStart; }
    void SetFlagStartDuringSystemStart(const std::string& text) { m_f.flagStartDuringSystemStart.SetText(text); }
    const VYKEPTFLAG& GetFlagStartMinimized() const { return m_f.flagStartMinimized; }
    void SetFlagStartMinimized(const std::string& text) { m_f.flagStartMinimized.SetText(text); }
    const VYKEPTFLAG& GetFlagSoundNotifsIfNotHide() const { return m_f.flagSoundNotifsIfNotHide; }
    void SetFlagSoundNotifsIfNotHide(const std::string& text) { m_f.flagSoundNotifsIfNotHide.SetText(text); }

    const std::string& GetStartGroup() const { return m_f.startGroup; }
    void SetStartGroup(const std::string& text);
    // Start state by name: the trimmed text matched exactly against "OFFLINE", "PAUSED",
    // "ONLINE"; any other text gives OFFLINE and 0x80000000 (also the record's result).
    std::uint32_t GetStartState() const { return m_f.startState; }
    const std::string& GetStartStateText() const { return m_f.startStateText; }
    VyResult SetStartStateText(const std::string& text);
    // Any value other than 1 and 2 is named "OFFLINE".
    void SetStartState(std::uint32_t value);
    const std::string& GetSoundNotifBuddy() const { return m_f.soundNotifBuddy; }
    void SetSoundNotifBuddy(const std::string& text);
    const std::string& GetSoundNotifText() const { return m_f.soundNotifText; }
    void SetSoundNotifText(const std::string& text);

    // Time-out: kept within 500 to 10000 compared as unsigned (a negative value is 10000).
    // The text is read as a signed decimal number. Base 10 writes the text in decimal,
    // base 16 as eight lower-case hexadecimal digits; another base leaves the text.
    std::uint32_t GetTimeoutDisconnected() const { return m_f.timeoutDisconnected; }
    const std::string& GetTimeoutDisconnectedText() const { return m_f.timeoutDisconnectedText; }
    void SetTimeoutDisconnectedText(const std::string& text);
    void SetTimeoutDisconnected(std::uint32_t milliseconds, int base);

    const std::string& GetTheme() const { return m_f.theme; }
    void SetTheme(const std::string& text);
    CVyBoolString& FlagCtiTargetAutomaticLine() { return m_f.flagCtiTargetAutomaticLine; }
    const CVyBoolString& FlagCtiTargetAutomaticLine() const { return m_f.flagCtiTargetAutomaticLine; }
    CVyBoolString& FlagSourceAutomaticLine() { return m_f.flagSourceAutomaticLine; }
    const CVyBoolString& FlagSourceAutomaticLine() const { return m_f.flagSourceAutomaticLine; }
    std::uint32_t GetNumberInternDigitsCount() const { return m_f.numberInternDigitsCount; }
    void SetNumberInternDigitsCount(std::uint32_t count) { m_f.numberInternDigitsCount = count; }
    const std::string& GetCityAreaCode() const { return m_f.cityAreaCode; }
    void SetCityAreaCode(const std::string& text);
    std::uint32_t GetCallDataMonthCount() const { return m_f.callDataMonthCount; }
    void SetCallDataMonthCount(std::uint32_t count) { m_f.callDataMonthCount = count; }
    CVyBoolString& FlagSecondCallSwapInternExtern() { return m_f.flagSecondCallSwapInternExtern; }
    const CVyBoolString& FlagSecondCallSwapInternExtern() const { return m_f.flagSecondCallSwapInternExtern; }
    // Windows virtual-key code and modifier bits of the dial hot key.
    std::uint32_t GetHotkeyDialVirtualKeyCode() const { return m_f.hotkeyDialVirtualKeyCode; }
    void SetHotkeyDialVirtualKeyCode(std::uint32_t code) { m_f.hotkeyDialVirtualKeyCode = code; }
    std::uint32_t GetHotkeyDialModifiers() const { return m_f.hotkeyDialModifiers; }
    void SetHotkeyDialModifiers(std::uint32_t modifiers) { m_f.hotkeyDialModifiers = modifiers; }
    std::uint32_t GetTspPort() const { return m_f.tspPort; }
    void SetTspPort(std::uint32_t port) { m_f.tspPort = port; }
    CVyBoolString& FlagCallNoDialog() { return m_f.flagCallNoDialog; }
    const CVyBoolString& FlagCallNoDialog() const { return m_f.flagCallNoDialog; }
    const std::string& GetFastCallStyle() const { return m_f.fastCallStyle; }
    void SetFastCallStyle(const std::string& text);
    const std::string& GetPreselectionCity() const { return m_f.preselectionCity; }
    void SetPreselectionCity(const std::string& text) { m_f.preselectionCity = text; }
    const std::string& GetPreselectionInnerCountry() const { return m_f.preselectionInnerCountry; }
    void SetPreselectionInnerCountry(const std::string& text) { m_f.preselectionInnerCountry = text; }
    const std::string& GetCountryCode() const { return m_f.countryCode; }
    void SetCountryCode(const std::string& text);
    CVyComputerIdent& ServerEndpoint() { return m_f.serverEndpoint; }
    const CVyComputerIdent& ServerEndpoint() const { return m_f.serverEndpoint; }
    CVyMapPort& ClientPorts() { return m_f.clientPorts; }
    const CVyMapPort& ClientPorts() const { return m_f.clientPorts; }
    // Empties the port list and reads text into it.
    void SetClientPortsText(const std::string& text);
    CVyBoolString& FlagServerUse() { return m_f.flagServerUse; }
    const CVyBoolString& FlagServerUse() const { return m_f.flagServerUse; }
    CVyNTPTime& DateTimeLastCallIn() { return m_f.dateTimeLastCallIn; }
    const CVyNTPTime& DateTimeLastCallIn() const { return m_f.dateTimeLastCallIn; }
    const std::string& GetTapiProvider() const { return m_f.tapiProvider; }
    void SetTapiProvider(const std::string& text) { m_f.tapiProvider = text; }
    CVyBoolString& FlagTapiUse() { return m_f.flagTapiUse; }
    const CVyBoolString& FlagTapiUse() const { return m_f.flagTapiUse; }
    CVyCStringHandler& Devices() { return m_f.devices; }
    const CVyCStringHandler& Devices() const { return m_f.devices; }
    std::uint32_t GetMainDlgPosX() const { return m_f.mainDlgPosX; }
    void SetMainDlgPosX(std::uint32_t x) { m_f.mainDlgPosX = x; }
    std::uint32_t GetMainDlgPosY() const { return m_f.mainDlgPosY; }
    void SetMainDlgPosY(std::uint32_t y) { m_f.mainDlgPosY = y; }
    CVyBoolString& FlagCallInExternMarkedExtern() { return m_f.flagCallInExternMarkedExtern; }
    const CVyBoolString& FlagCallInExternMarkedExtern() const { return m_f.flagCallInExternMarkedExtern; }
    CVyCStringHandler& DialHistory() { return m_f.dialHistory; }
    const CVyCStringHandler& DialHistory() const { return m_f.dialHistory; }
    CVyBoolString& FlagNotifyEnable() { return m_f.flagNotifyEnable; }
    const CVyBoolString& FlagNotifyEnable() const { return m_f.flagNotifyEnable; }
    CVyCStringHandler& ColumnWidths() { return m_f.columnWidths; }
    const CVyCStringHandler& ColumnWidths() const { return m_f.columnWidths; }

private:
    friend struct CVyDataPreferencesTables;

    // Every member, copyable as a whole.
    struct Fields {
        std::string screenName, firstName, lastName, company, phoneNumberCtiSource;
        std::string phoneNumberOut, phoneNumberOutPrefix, phoneNumberOutSuffix;
        std::string phoneNumberExternPrefix, phoneNumberExternSuffix;
        std::string phoneNumberInternPrefix, phoneNumberInternSuffix, phoneNumberIn;
        std::uint32_t idImage = 0;
        std::string idImageText = "0";
        VYKEPTFLAG flagAnonymous, flagChangeDataAutomatically, flagUnknownDenyAll;
        VYKEPTFLAG flagStartDuringSystemStart, flagStartMinimized, flagSoundNotifsIfNotHide;
        std::string startGroup;
        std::uint32_t startState = K_VYSTARTSTATE_OFFLINE;
        std::string startStateText = "OFFLINE";
        std::string soundNotifBuddy, soundNotifText;
        std::uint32_t timeoutDisconnected = K_VYDATAPREFERENCES_TIMEOUT_DEFAULT_MS;
        std::string timeoutDisconnectedText = "1500";
        std::string theme;
        CVyBoolString flagCtiTargetAutomaticLine, flagSourceAutomaticLine;
        std::uint32_t numberInternDigitsCount = 2;
        std::string cityAreaCode;
        std::uint32_t callDataMonthCount = 2;
        CVyBoolString flagSecondCallSwapInternExtern;
        std::uint32_t hotkeyDialVirtualKeyCode = 0;
        std::uint32_t hotkeyDialModifiers = 0;
        std::uint32_t tspPort = 21021;
        CVyBoolString flagCallNoDialog;
        std::string fastCallStyle, preselectionCity, preselectionInnerCountry, countryCode;
        CVyComputerIdent serverEndpoint;
        CVyMapPort clientPorts;
        CVyBoolString flagServerUse;
        CVyNTPTime dateTimeLastCallIn;
        std::string tapiProvider;
        CVyBoolString flagTapiUse;
        CVyCStringHandler devices;
        std::uint32_t mainDlgPosX = 0;
        std::uint32_t mainDlgPosY = 0;
        CVyBoolString flagCallInExternMarkedExtern;
        CVyCStringHandler dialHistory;
        CVyBoolString flagNotifyEnable;
        CVyCStringHandler columnWidths;
    };

    // The settings in writing order, the window position among them.
    static const char* const* SettingNames(std::size_t& count);
    // The window position, which only the own-tree form carries.
    static bool IsOwnTreeOnly(const std::string& name);
    // The text a setting is written as; false for an unknown name. ownTree gives the
    // default port range for an empty port list.
    bool SettingText(const char* name, bool ownTree, std::string& text) const;
    // Applies the read rule of the setting; false for an unknown name. A DOM read passes
    // fromDom, which leaves the window position alone.
    bool ApplySetting(const std::string& name, const std::string& value, bool fromDom);
    // Country and city code from the telephony location when it answers.
    void TakeLocation();
    void CopyMembersTo(CVyDataPreferences& target) const;

    std::string m_recordName = K_VYDATAPREFERENCES_NAME;
    Fields m_f;
};
