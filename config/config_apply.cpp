#include "config/config_apply.h"

#include <fstream>

#include "data/app_defaults.h"
#include "data/phone_profile.h"
#include "ui/objects/catalog.h"

VyResult VyApplyConfiguration(CVyAPPsnomDefault& record, const std::string& settingsPath, bool profilesChanged,
                              const VyConfigApplyTexts& texts, IVyConfigActions& actions) {
    if (profilesChanged) {
        record.SetFlagUseTsp(1);
    }
    const VyResult written = WriteDefaultSettings(settingsPath, record);
    if (VyFailed(written)) {
        actions.ShowMessage(texts.saveFailed + settingsPath, true);
        return written;
    }
    CVySnomPhoneProfileHandler::Position position;
    CVySnomPhoneProfile* profile = nullptr;
    for (int more = record.PhoneProfiles().GetFirst(position, profile); more;
         more = record.PhoneProfiles().GetNext(position, profile)) {
        // The address is kept as dotted text: a phone without one holds 0.0.0.0.
        if (profile->PhoneEndpoint().GetAddress() != 0) {
            const std::int32_t port = static_cast<std::int32_t>(profile->GetHostPort());
            const std::string rule = K_VYCONFIG_FIREWALL_RULE_PREFIX + std::to_string(port);
            if (!actions.OpenFirewallPort(port, K_VYCONFIG_FIREWALL_PROTOCOL_TCP, rule)) {
                actions.ShowMessage(texts.firewallFailed + " (" + std::to_string(port) + ")", false);
            }
        }
    }
    actions.NotifyProvider();
    return K_VYRES_OK;
}

std::string VyConfigText(CVyUIObjectCatalog* catalog, const char* identifier, const char* fallback) {
    std::string text = fallback;
    if (catalog != nullptr) {
        catalog->GetLocalizedText(text, identifier);
    }
    return text;
}

std::string VyConfigGuiLanguage(const std::string& languageTag) { return languageTag == "en" ? "en" : "de"; }

std::string VyConfigGuiPath(const std::string& folder, const std::string& language) {
    return folder + "\\QuellTAPIvox_GUI_" + language + ".xml";
}

VyResult VyLoadConfigGui(CVyUIObjectCatalog& catalog, const std::string& folder, const std::string& languageTag,
                         std::string& path) {
    path = VyConfigGuiPath(folder, VyConfigGuiLanguage(languageTag));
    if (!std::ifstream(path, std::ios::binary).is_open()) {
        return K_VYRES_FILEOPEN;
    }
    catalog.RemoveAllObjects();
    catalog.SetFolder(folder);
    (void)catalog.LoadCatalog(path);
    return K_VYRES_OK;
}

bool VyParseAppNames(const std::string& answer, std::vector<std::pair<std::string, std::string>>& names) {
    names.clear();
    const std::string head = std::string(K_VYCONFIG_APP_NAMES_GET) + "\xA7";
    if (answer != K_VYCONFIG_APP_NAMES_GET && answer.compare(0, head.size(), head) != 0) {
        return false;
    }
    std::size_t begin = answer.size() > head.size() ? head.size() : answer.size();
    while (begin < answer.size()) {
        std::size_t end = answer.find('\xA7', begin);
        if (end == std::string::npos) end = answer.size();
        const std::string entry = answer.substr(begin, end - begin);
        const std::size_t split = entry.find(';');
        const std::string key = entry.substr(0, split);
        const std::string name = split == std::string::npos ? key : entry.substr(split + 1);
        if (!key.empty()) names.emplace_back(key, name);
        begin = end + 1;
    }
    return true;
}

VyResult VySendAppCommand(IVyConfigActions& actions, const char* command, const std::string& identifier) {
    std::string text;
    const VyResult formatted = VyFormatAppNotifyCommand(text, command, identifier);
    if (VyFailed(formatted)) {
        return formatted;
    }
    actions.SendNotifyCommand(text);
    return K_VYRES_OK;
}
