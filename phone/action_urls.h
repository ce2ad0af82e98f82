// The phone's action URLs: the settings that make the phone call this computer back, the
// reading of the action settings the phone shows, the callbacks it makes, and the phone's
// identities on its settings page.
//
// Action URLs are kept decoded ("http://10.0.0.5:59995/IncomingCall?callurilocal=$local&..."):
// the form encoder of the action post (phone/phone_forms.h) writes them as the phone
// expects them ("http%3a%2f%2f10.0.0.5%3a59995%2fIncomingCall%3fcallurilocal%3d%24local...").
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "phone/page_values.h"
#include "phone/phone_forms.h"
#include "result/result_codes.h"

class CVyComputerIdent;
class CVySnomPhoneProfile;

// Bits of the special flags reported to the server thread.
constexpr std::uint32_t K_VYPHONE_SPECIAL_JOIN_TRANSFER = 0x1;
constexpr std::uint32_t K_VYPHONE_SPECIAL_HOLD_URLS = 0x100;
constexpr std::uint32_t K_VYPHONE_SPECIAL_FORWARD_URLS = 0x400;

// Listening ports tried: the profile's port and up to this many above it, then round again.
constexpr std::uint32_t K_VYPHONE_LISTEN_PORT_SPAN = 10;
// The next listening port after port: one up, back to first past first + span (11 ports).
std::uint32_t VyNextListenPort(std::uint32_t port, std::uint32_t first);

// The query of the call events and of the forwarding events, decoded.
constexpr const char* K_VYPHONE_CALL_QUERY =
    "?callurilocal=$local&calluriremote=$remote&callid=$call-id&cstaid=$csta_id";
constexpr const char* K_VYPHONE_FORWARD_QUERY =
    "?redirect_number=$redirect_number&redirect_busy_number=$redirect_busy_number"
    "&redirect_time_number=$redirect_time_number&redirect_event=$redirect_event&redirect_time=$redirect_time";

// The host text of the action URLs from an endpoint: with useHostName its name when not
// empty, else its address text when the address is known; without, the address text when
// known, else the name. Neither: FALSE and host unchanged.
bool VyChooseActionUrlHost(const CVyComputerIdent& endpoint, int useHostName, std::string& host);

// The action settings of the settings page: every setting whose name begins with "action",
// named without its last character (the page's trailing "!"), with its value, into actions
// (emptied first); a "call_join_xfer..." setting "on" sets K_VYPHONE_SPECIAL_JOIN_TRANSFER
// in specialBools.
void VyReadActionSettings(const CVyPageValues& settings, CVyPageValues& actions, std::uint32_t& specialBools);

// Puts the action URLs of endpoint over the action settings: always the incoming, outgoing,
// connected and disconnected URLs; the hold and unhold URLs (bit 0x100) and the forwarding
// URLs (bit 0x400) only where the phone offers the setting. A port of 0 gives URLs without
// one. K_VYRES_FAIL and nothing written when the endpoint gives no host.
VyResult VyBuildActionUrlSettings(CVyPageValues& actions, const CVyComputerIdent& endpoint, int useHostName,
                                  std::uint32_t& specialBools);

// One callback of the phone, read from its target.
struct CVyActionCallback {
    std::string path;  // "/IncomingCall", ...
    CVyFormFields query;
    bool hasCallId = false;
    std::string callId;
    std::string localUri;
    std::string remoteUri;
    std::string cstaId;
};
void VyReadActionCallback(const std::string& rawTarget, CVyActionCallback& callback);

// The number of a remote URI: a leading "sip:", "sips:" or "tel:" (any case) goes, then the
// text up to the first "@" (all of it without "@"); for an outgoing call whose text before
// the "@" is empty, the text after it.
std::string VyCallbackNumber(const std::string& remoteUri, bool outgoing);

// The identities of the settings lines into the profile's identity list (emptied first): for
// n = 1 to 16 the lines "user_active<n>!" (absent counts as on, else it must be "on"),
// "user_name<n>!" and "user_host<n>!", both not empty. Each becomes a VoIP profile whose id
// is the user name "@" phoneHost, whose SIP server is the user_host text, whose display name
// is "user_realname<n>!" when present (else the user name) and whose first carried value is
// n. The number of identities.
std::size_t VyReadIdentities(const CVyPageValues& settings, const std::string& phoneHost,
                             CVySnomPhoneProfile& profile);
constexpr int K_VYPHONE_MAX_IDENTITIES = 16;
