#include "jobs/job_types.h"

#include <array>
#include <utility>

namespace {

constexpr const char* kUnspecifiedName = "K_VYJBDT_TP_UNSPECIFIED";

// The named types; the notification job (16) is deliberately absent.
constexpr std::array<std::pair<std::int32_t, const char*>, 14> kTypeNames = {{
    {K_VYJBDT_TP_DIAL, "K_VYJBDT_TP_DIAL"},
    {K_VYJBDT_TP_LISTEN, "K_VYJBDT_TP_LISTEN"},
    {K_VYJBDT_TP_ROOT, "K_VYJBDT_TP_ROOT"},
    {K_VYJBDT_TP_CLIENT, "K_VYJBDT_TP_CLIENT"},
    {K_VYJBDT_TP_CAPISERVER, "K_VYJBDT_TP_CAPISERVER"},
    {K_VYJBDT_TP_CHAT, "K_VYJBDT_TP_CHAT"},
    {K_VYJBDT_TP_CHAT2, "K_VYJBDT_TP_CHAT2"},
    {K_VYJBDT_TP_CLIENT2, "K_VYJBDT_TP_CLIENT2"},
    {K_VYJBDT_TP_DIAL2, "K_VYJBDT_TP_DIAL2"},
    {K_VYJBDT_TP_LISTEN2, "K_VYJBDT_TP_LISTEN2"},
    {K_VYJBDT_TP_TSPDIAL, "K_VYJBDT_TP_TSPDIAL"},
    {K_VYJBDT_TP_SYNCHRONIZE, "K_VYJBDT_TP_SYNCHRONIZE"},
    {K_VYJBDT_TP_TAPI_DIAL, "K_VYJBDT_TP_TAPI_DIAL"},
    {K_VYJBDT_TP_TAPI_LISTEN, "K_VYJBDT_TP_TAPI_LISTEN"},
}};

constexpr std::array<const char*, 24> kStateNames = {
    "PENDING",
    "WAITFORDATAGENERAL",
    "WAITFORDATAUSER",
    "WAITFORDATAUSER_2",
    "WAITFORDATACOMPUTER",
    "WAITFORDATACLIENTGENERAL",
    "WAITFORDATAPREFERENCES",
    "INITIATE",
    "CLEANUP",
    "ENDED",
    "RUN",
    "SHUTDOWN",
    "SHUTDOWN_WAITFORCONFIRMATION",
    "WAITFORCONFIRMATION",
    "WAITFORCONFIRMATION_2",
    "REFUSED",
    "GETGROUP",
    "CAPI_CHATSEND_START",
    "CAPI_CHATLISTEN_START",
    "CHAT2HANDLER_START",
    "GET_DATAPREFERENCES",
    "TIMEDOUT",
    "WAITFORDATA",
    "WAITFORDATADEVICE",
};

constexpr std::array<const char*, 3> kSubStateNames = {"UNSPECIFIED", "WAITFORCONFIRMATION", "WAITFORDATA"};

}  // namespace

const char* VyJobTypeName(std::int32_t type) {
    for (const auto& [code, name] : kTypeNames) {
        if (code == type) {
            return name;
        }
    }
    return kUnspecifiedName;
}

bool VyParseJobTypeName(const std::string& text, std::int32_t& type) {
    type = K_VYJBDT_TP_UNSPECIFIED;
    for (const auto& [code, name] : kTypeNames) {
        if (text == name) {
            type = code;
            return true;
        }
    }
    return false;
}

bool VyIsJobType(std::int32_t code) {
    if (code == K_VYJBDT_TP_NOTIFICATION) {
        return true;
    }
    for (const auto& entry : kTypeNames) {
        if (entry.first == code) {
            return true;
        }
    }
    return false;
}

const char* VyJobStateName(std::int32_t state) {
    if (state < 0 || state >= static_cast<std::int32_t>(kStateNames.size())) {
        return "ERROR: STATE UNKNOWN";
    }
    return kStateNames[state];
}

const char* VyJobSubStateName(std::int32_t subState) {
    if (subState < 0 || subState >= static_cast<std::int32_t>(kSubStateNames.size())) {
        return "ERROR: SUBSTATE UNKNOWN";
    }
    return kSubStateNames[subState];
}
