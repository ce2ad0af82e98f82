#include "phone/action_urls.h"

#include <memory>

#include "data/phone_profile.h"
#include "data/voip_profile.h"
#include "foundation/computer_ident.h"
#include "foundation/text.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::uint32_t VyNextListenPort(std::uint32_t port, std::uint32_t first) {
    return port + 1 > first + K_VYPHONE_LISTEN_PORT_SPAN ? first : port + 1;
}

bool VyChooseActionUrlHost(const CVyComputerIdent& endpoint, int useHostName, std::string& host) {
    const bool hasAddress = endpoint.GetAddress() != 0;
    const std::string& name = endpoint.GetName();
    if (useHostName != 0 && !name.empty()) {
        host = name;
    } else if (hasAddress) {
        host = endpoint.GetAddressText();
    } else if (!name.empty()) {
        host = name;
    } else {
        return false;
    }
    return true;
}

void VyReadActionSettings(const CVyPageValues& settings, CVyPageValues& actions, std::uint32_t& specialBools) {
    actions.RemoveAll();
    for (const auto& entry : settings.GetEntries()) {
        const std::string& name = entry.first;
        if (StartsWith(name, "action") && name.size() > 1) {
            actions.Set(name.substr(0, name.size() - 1), entry.second);
        } else if (StartsWith(name, "call_join_xfer") && entry.second == "on") {
            specialBools |= K_VYPHONE_SPECIAL_JOIN_TRANSFER;
        }
    }
}

VyResult VyBuildActionUrlSettings(CVyPageValues& actions, const CVyComputerIdent& endpoint, int useHostName,
                                  std::uint32_t& specialBools) {
    std::string host;
    if (!VyChooseActionUrlHost(endpoint, useHostName, host)) return K_VYRES_FAIL;
    if (endpoint.GetPort() != 0) host += ":" + std::to_string(endpoint.GetPort());
    const std::string base = "http://" + host + "/";
    const auto call = [&](const char* path) { return base + path + K_VYPHONE_CALL_QUERY; };
    const auto forward = [&](const char* path) { return base + path + K_VYPHONE_FORWARD_QUERY; };
    actions.Set("action_incoming_url", call("IncomingCall"));
    actions.Set("action_outgoing_url", call("OutgoingCall"));
    actions.Set("action_connected_url", call("ConnectedCall"));
    actions.Set("action_disconnected_url", call("DisConnectedCall"));
    const auto offered = [&](const char* name, const std::string& url, std::uint32_t bit) {
        if (!actions.Has(name)) return;
        actions.Set(name, url);
        specialBools |= bit;
    };
    offered("action_hold", call("HoldCall"), K_VYPHONE_SPECIAL_HOLD_URLS);
    offered("action_unhold", call("UnholdCall"), K_VYPHONE_SPECIAL_HOLD_URLS);
    offered("action_redirection_on_url", forward("ForwardOn"), K_VYPHONE_SPECIAL_FORWARD_URLS);
    offered("action_redirection_off_url", forward("ForwardOff"), K_VYPHONE_SPECIAL_FORWARD_URLS);
    return K_VYRES_OK;
}

void VyReadActionCallback(const std::string& rawTarget, CVyActionCallback& callback) {
    callback = CVyActionCallback();
    VySplitCallbackTarget(rawTarget, callback.path, callback.query);
    for (const auto& pair : callback.query) {
        if (pair.first == "callid") {
            callback.hasCallId = true;
            callback.callId = pair.second;
        } else if (pair.first == "callurilocal") {
            callback.localUri = pair.second;
        } else if (pair.first == "calluriremote") {
            callback.remoteUri = pair.second;
        } else if (pair.first == "cstaid") {
            callback.cstaId = pair.second;
        }
    }
}

std::string VyCallbackNumber(const std::string& remoteUri, bool outgoing) {
    std::string uri = remoteUri;
    const std::string lower = VyToLowerCopy(uri);
    for (const char* scheme : {"sip:", "sips:", "tel:"}) {
        if (StartsWith(lower, scheme)) {
            uri.erase(0, std::string(scheme).size());
            break;
        }
    }
    const std::size_t at = uri.find('@');
    if (at == std::string::npos) return uri;
    if (at == 0 && outgoing) return uri.substr(1);
    return uri.substr(0, at);
}

std::size_t VyReadIdentities(const CVyPageValues& settings, const std::string& phoneHost,
                             CVySnomPhoneProfile& profile) {
    CVyDataTypeHandler& list = profile.VoIPProfiles();
    list.RemoveAll();
    std::size_t count = 0;
    for (int n = 1; n <= K_VYPHONE_MAX_IDENTITIES; ++n) {
        const std::string number = std::to_string(n);
        std::string active;
        if (settings.Lookup("user_active" + number + "!", active) && active != "on") continue;
        std::string user;
        std::string host;
        if (!settings.Lookup("user_name" + number + "!", user) || !settings.Lookup("user_host" + number + "!", host) ||
            user.empty() || host.empty()) {
            continue;
        }
        std::unique_ptr<CVyDataVoIPprofile> identity(new CVyDataVoIPprofile());
        identity->SetVoIPId(user + "@" + phoneHost);
        identity->SIPServer().SetHost(host, false);
        std::string realName;
        identity->SetDisplayName(settings.Lookup("user_realname" + number + "!", realName) && !realName.empty()
                                     ? realName
                                     : user);
        identity->SetCarriedValue1(static_cast<std::uint32_t>(n));
        if (VySucceeded(list.Add(std::unique_ptr<CVyData>(identity.release())))) ++count;
    }
    return count;
}
