// The form bodies a phone worker posts to its phone, and the reading of the query of the
// phone's action-URL callbacks.
//
// Every name and value of a form body is encoded as application/x-www-form-urlencoded:
// letters, digits, "-", ".", "_" and "*" stay, every other byte (a blank included) becomes
// "%xx" in lower-case hexadecimal. A value that holds "&", "=", "+", "%" or a blank thus
// reaches the phone as one field with its own bytes, and a value the worker read from a
// page and posts back is the value the phone showed. Values are kept decoded everywhere
// else (the action URLs too), so that this one encoder writes every byte on the wire.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "phone/page_values.h"

using CVyFormFields = std::vector<std::pair<std::string, std::string>>;

// text encoded as described above.
std::string VyFormEncode(const std::string& text);
// "%xx" (either case) decoded; "+" stays "+"; an escape that is none stays as written.
std::string VyPercentDecode(const std::string& text);
// The fields as name=value pairs, each side encoded, joined by "&".
std::string VyFormBody(const CVyFormFields& fields);

// The path of the advanced page for a firmware version: "/advanced.htm" below 0x07000000,
// "/advanced_qos_security.htm" from it on.
constexpr std::uint32_t K_VYPHONE_FIRMWARE_QOS_PAGE = 0x07000000;
const char* VyAdvancedPagePath(std::uint32_t firmwareVersion);

// The admin login: "hidden_tag=<tag>&" when hidden tags are used, "admin_mode_login=" and
// the password, "&Settings=" and the submit value, then "\n\n".
std::string VyBuildAdminLoginBody(const std::string& hiddenTag, int useHiddenTags, const std::string& password,
                                  const std::string& settingsSubmit);

// The forced advanced values: "csta_control" becomes "on" unless suppressAutoConfig or it
// is "on" already (in any case); with the admin login shown, "admin_mode" becomes "off".
// Only fields the form holds change. TRUE when a value changed.
bool VyForceAdvancedValues(CVyPageValues& form, int suppressAutoConfig, int adminLoginShown);

// The advanced settings post: every form field but "Settings" and the password inputs (their
// names in passwords), in form order, then "Settings=" and the form's "Settings" value
// (empty without one). With hidden tags the "hidden_tag" field carries hiddenTag.
std::string VyBuildAdvancedBody(const CVyPageValues& form, const std::set<std::string>& passwords,
                                const std::string& hiddenTag, int useHiddenTags);

// The action settings post: "hidden_tag=<tag>&" when hidden tags are used and there are
// settings, every setting, then "Settings=Save".
std::string VyBuildActionBody(const CVyPageValues& actions, const std::string& hiddenTag, int useHiddenTags);

// A callback's target split as received: the path (the text before "?") and the query's
// pairs, split at "&" and at the first "=" of each, then each name and value %-decoded; a
// pair without "=" has an empty value. Splitting comes first, so "%26" in a value stays in it.
void VySplitCallbackTarget(const std::string& rawTarget, std::string& path, CVyFormFields& query);
