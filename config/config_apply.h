// What the configuration dialog does with its edited settings when the user confirms them,
// and the GUI description it loads; both without a window, so that the rules can be tried
// on their own.
//
// The apply, in this order:
//   1. flagusetsp becomes TRUE when the phone profiles were edited;
//   2. the settings file is written (data/app_defaults.h: one-step replacement). A failure is
//      shown and ends the apply: nothing else happens, the caller keeps the dialog open;
//   3. for every phone profile with an address (not 0.0.0.0), the firewall is opened for its
//      callback port (TCP, rule "QuellTAPIvox_TCP_<port>"); a refusal is shown with the port
//      and the next profile is still asked;
//   4. the running provider is told once to read the settings again.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "result/result_codes.h"

class CVyAPPsnomDefault;
class CVyUIObjectCatalog;

// The program name in the firewall rules: "QuellTAPIvox_TCP_<port>".
constexpr const char* K_VYCONFIG_FIREWALL_RULE_PREFIX = "QuellTAPIvox_TCP_";
constexpr std::int32_t K_VYCONFIG_FIREWALL_PROTOCOL_TCP = 6;
// The settings file inside the configuration folder.
constexpr const char* K_VYCONFIG_SETTINGS_FILE = "QuellTAPIvox.xml";

// The localised texts of the message boxes, and the built-in text used when the description
// has none.
constexpr const char* K_VYCONFIG_TEXT_NO_ADMIN = "UIObjString_QuellTAPIvox_GUI_MSGBX_NO_ADMIN_RIGHTS";
constexpr const char* K_VYCONFIG_DEFAULT_NO_ADMIN = "HINT: You haven't administrator rights !";
constexpr const char* K_VYCONFIG_TEXT_FIREWALL = "UIObjString_QuellTAPIvox_GUI_MSGBX_FIREWALL_FAILED";
constexpr const char* K_VYCONFIG_DEFAULT_FIREWALL = "ERROR: Can't open the firewall port";
constexpr const char* K_VYCONFIG_TEXT_SAVE_FAILED = "UIObjString_QuellTAPIvox_GUI_MSGBX_SAVE_FAILED";
constexpr const char* K_VYCONFIG_DEFAULT_SAVE_FAILED = "ERROR: Can't write the settings file: ";
constexpr const char* K_VYCONFIG_MISSING_GUI = "ERROR: Can't find GUI CONFIG file: ";

// What the dialog does to the world outside: the seam of the tests.
class IVyConfigActions {
public:
    virtual ~IVyConfigActions() = default;
    // A message box with an OK button; error selects the error icon.
    virtual void ShowMessage(const std::string& text, bool error) = 0;
    virtual bool OpenFirewallPort(std::int32_t port, std::int32_t protocol, const std::string& name) = 0;
    // Tells the running provider to read its settings again.
    virtual void NotifyProvider() = 0;
    // Writes a command to the client application's notify pipe.
    virtual void SendNotifyCommand(const std::string& command) = 0;
};

// The client applications' answer to "APP_NAMES_GET": "APP_NAMES_GET\xA7key;name\xA7key;name..."
// (an entry without ";" is its own name). False for another text; entries with an empty key
// are left out.
constexpr const char* K_VYCONFIG_APP_NAMES_GET = "APP_NAMES_GET";
bool VyParseAppNames(const std::string& answer, std::vector<std::pair<std::string, std::string>>& names);

// Sends command followed by identifier on the notify pipe; an identifier holding the field
// separator "\xA7" would add fields to the command: nothing is sent, K_VYRES_FAIL.
VyResult VySendAppCommand(IVyConfigActions& actions, const char* command, const std::string& identifier);

// The texts of the apply's boxes (the catalog's, else the built-in ones).
struct VyConfigApplyTexts {
    std::string firewallFailed = K_VYCONFIG_DEFAULT_FIREWALL;
    std::string saveFailed = K_VYCONFIG_DEFAULT_SAVE_FAILED;
};

// The apply above: 0 once the file is written (firewall refusals do not count); the write's
// failure otherwise.
VyResult VyApplyConfiguration(CVyAPPsnomDefault& record, const std::string& settingsPath, bool profilesChanged,
                              const VyConfigApplyTexts& texts, IVyConfigActions& actions);

// The text of a localised string of the catalog, else fallback.
std::string VyConfigText(CVyUIObjectCatalog* catalog, const char* identifier, const char* fallback);

// "en" for the tag "en", else "de".
std::string VyConfigGuiLanguage(const std::string& languageTag);
// <folder>\QuellTAPIvox_GUI_<language>.xml
std::string VyConfigGuiPath(const std::string& folder, const std::string& language);

// Loads the description of the settings' language from the configuration folder into the
// catalog: when the file is missing, path names it and the result is K_VYRES_FILEOPEN
// (the catalog is left alone); else the catalog is emptied, its folder set and the
// description loaded (the loader's own result is not looked at: a damaged file shows what it
// can), 0.
VyResult VyLoadConfigGui(CVyUIObjectCatalog& catalog, const std::string& folder, const std::string& languageTag,
                         std::string& path);
