// The texts of the provider server thread: the notify-pipe messages to the client
// application, the call notification, the splitting of the application's answers, the
// mapping of a phone's call state to a TAPI call state, and the path of the GUI description
// file that holds the balloon texts.
//
// Pipe messages are fields joined by the separator "\xA7" (the section sign in the ANSI code
// page). A field taken from outside (a caller's name or number, a contact) that held the
// separator would shift every later field, so each such field has it replaced by a blank.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/contact.h"
#include "tsp/tapi_call.h"

constexpr char K_VYSERVER_FIELD_MARK = '\xA7';
constexpr const char* K_VYSERVER_PRODUCT_NAME = "QuellTAPIvox";
constexpr const char* K_VYSERVER_BALLOON_OUT_DEFAULT = "to call";
constexpr const char* K_VYSERVER_BALLOON_IN_DEFAULT = "is calling";
constexpr const char* K_VYSERVER_BALLOON_OUT_ID = "UIObjString_QuellTAPIvox_GUI_NOTIFY_BALLON_Call_Out";
constexpr const char* K_VYSERVER_BALLOON_IN_ID = "UIObjString_QuellTAPIvox_GUI_NOTIFY_BALLON_Call_In";
// A title with a company part this long or longer moves the company to the text.
constexpr std::size_t K_VYSERVER_TITLE_LIMIT = 64;

// TAPI call states the server reports.
constexpr std::uint32_t K_VYSERVER_STATE_IDLE = 0x1;
constexpr std::uint32_t K_VYSERVER_STATE_DIALTONE = 0x8;
constexpr std::uint32_t K_VYSERVER_STATE_RINGBACK = 0x20;
constexpr std::uint32_t K_VYSERVER_STATE_ONHOLD = 0x400;

// text with every field separator replaced by a blank.
std::string VyServerField(const std::string& text);
// "TRUE" or "FALSE".
const char* VyServerFlagText(bool on);
// The fields of a pipe text, split at every separator (an empty text gives one empty field).
std::vector<std::string> VyServerSplitFields(const std::string& text);

// "APP_LOAD" + sep + application identifier.
std::string VyServerAppLoadText(const std::string& appIdentifier);
// "APP_CONTACT_GET" + sep + identifier + sep + outgoing flag + sep + number.
std::string VyServerContactQueryText(const std::string& appIdentifier, bool outgoing, const std::string& number);
// "APP_CONTACT_ADD" + sep + identifier + sep + flag + sep + call time + sep + number + sep +
// last name + sep + first name + sep + company, then sep + extra when extra is not empty. The
// number is the contact's last outgoing number for an outgoing call, else its last incoming;
// the caller gives it, since a contact keeps a last number only among its own numbers.
std::string VyServerContactAddText(const std::string& appIdentifier, bool outgoing, const std::string& callTime,
                                   const std::string& number, const CVyDataContact& contact,
                                   const std::string& extra);

// The call notification: title and text as the client application shows them, and the
// message "NOTIFY" + sep + "10000" + sep + title + sep + text.
struct CVyServerNotify {
    std::string title;
    std::string text;
    std::string Message() const;
};
CVyServerNotify VyServerBuildNotify(const std::string& number, const CVyDataContact* contact,
                                    const std::string& address, bool outgoing, const std::string& outBalloon,
                                    const std::string& inBalloon);

// The TAPI state a phone's call state moves a call in present state to: TRUE and newState;
// FALSE when the phone's state changes nothing (see the table in the source).
bool VyServerMapPhoneState(std::uint32_t phoneState, std::uint32_t present, std::uint32_t& newState);
// Sets the date-time fields of call for its move to newState at now, as the mapping demands.
void VyServerStampState(CVyTAPICall& call, std::uint32_t newState, const CVyNTPTime& now);

// What a caller's number is normalised with: the preferences' prefixes and suffixes, the
// internal digit count (the phone profile's when it has one), and the TAPI location's city
// code and the digits of the country's international dialling rule (empty when unknown).
struct CVyServerNumberRules {
    std::string internPrefix;
    std::string internSuffix;
    std::string externPrefix;
    std::string externSuffix;
    std::uint32_t internalDigits = 0;
    std::string cityCode;
    std::string internationalDigits;
};
// Whether number is internal: of the non-empty ones among prefix and suffix, the prefix begins
// it and the suffix ends it; FALSE when both are empty.
bool VyServerIsInternalNumber(const std::string& number, const std::string& prefix, const std::string& suffix);
// The caller's number of a new call as the TSP core shows it: without blanks and tabs; a
// number with other characters than digits stays as it came; an internal number loses its
// internal prefix and suffix; a longer number loses the external prefix before the
// international digits or the city code, and the external suffix.
std::string VyServerNormaliseCallerNumber(const std::string& number, const CVyServerNumberRules& rules);

// dataFolder + "\" + product + "_GUI" + "_en" (empty or unusable tag) or "_" + tag + ".xml".
// A tag that is not letters, digits, "_" and "-" would change the path: "_en" then.
std::string VyServerBalloonFilePath(const std::string& dataFolder, const std::string& languageTag);
