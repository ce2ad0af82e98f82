#include "server/server_commands.h"

#include "data/phone_profile.h"
#include "server/server_texts.h"

namespace {

std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t') out += c;
    }
    return out;
}

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::string VyServerCstaText(const std::string& word, const std::string& handle, const std::string& second) {
    std::string text = word + K_VYSERVER_FIELD_MARK + handle;
    if (!second.empty()) text += K_VYSERVER_FIELD_MARK + second;
    return text;
}

std::vector<std::string> VyServerBlindTransferKeys(const std::string& number) {
    std::vector<std::string> keys{K_VYSERVER_KEY_TRANSFER};
    for (char c : number) keys.emplace_back(1, c);
    keys.emplace_back(K_VYSERVER_KEY_ENTER);
    return keys;
}

bool VyServerRedirectKeys(std::vector<std::string>& keys, const std::string& destination, const CVyTAPICall& call,
                          const std::vector<CVyTAPICall>& offering) {
    keys.clear();
    const std::string digits = WithoutBlanks(destination);
    if (!AllDigits(digits) || offering.empty()) return false;
    std::size_t earlier = 0;
    for (const CVyTAPICall& other : offering) {
        if (other.hCall != call.hCall && other.createdTime.IsLess(call.createdTime)) ++earlier;
    }
    keys.emplace_back(K_VYSERVER_KEY_TRANSFER);
    for (char c : digits) keys.emplace_back(1, c);
    keys.emplace_back(K_VYSERVER_KEY_ENTER);
    keys.insert(keys.end(), earlier, K_VYSERVER_KEY_RIGHT);
    if (offering.size() > 1) keys.emplace_back(K_VYSERVER_KEY_ENTER);
    return true;
}

bool VyServerKeyAnswersCall(const CVyTAPICall& call, const std::vector<CVyTAPICall>& phoneCalls) {
    if (call.state != K_VYLINECALLSTATE_OFFERING) return false;
    for (const CVyTAPICall& other : phoneCalls) {
        if (other.hCall == call.hCall) continue;
        switch (other.state) {
            case K_VYLINECALLSTATE_OFFERING:
            case K_VYSERVER_STATE_ONHOLD:
                if (!call.stateTime.IsLess(other.stateTime)) return false;
                break;
            case K_VYLINECALLSTATE_CONNECTED:
                if (!other.stateTime.IsLess(call.stateTime)) return false;
                break;
            default:
                break;
        }
    }
    return true;
}

std::string VyServerPrepareDialNumber(const std::string& number, const CVySnomPhoneProfile* profile,
                                      const CVyDiallingRules& formatter) {
    if (profile == nullptr || profile->GetOutgoingNumbersSuppressModification() != 0) return number;
    CVyDiallingRules copy = formatter;
    if (profile->GetNumberInternDigitsCount() != 0) {
        copy.SetExternPair(copy.GetExternPrefix(), copy.GetExternSuffix(),
                           static_cast<std::int32_t>(profile->GetNumberInternDigitsCount()));
    }
    std::string digits;
    CVyDiallingRules::DigitsOnly(digits, number);
    const bool longer = !copy.IsShortNumber(digits);
    std::string out;
    if (VyFailed(copy.ToCallable(out, number, longer && profile->GetForceCityPrefix() != 0))) return number;
    return out;
}
