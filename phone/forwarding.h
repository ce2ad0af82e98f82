// The phone's call forwarding: its redirection fields on the preferences page read into a
// number list, and a number list written back into those fields and posted.
//
// Two firmware generations show the fields apart: the older one a select "redirect_event"
// ("none", "all", "busy", "time"), the newer one the on/off radio groups "redirect_allways",
// "redirect_on_busy" and "redirect_on_timeout". Both carry "redirect_number",
// "redirect_busy_number", "redirect_time_number" and the no-answer delay "redirect_time" in
// seconds; the list counts that delay in rings of 7 seconds.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/phone_number.h"
#include "phone/page_values.h"

// The forwarding kinds (a number's dial count) and modes (the list's value).
constexpr std::uint32_t K_VYFORWARD_OFF = 0;
constexpr std::uint32_t K_VYFORWARD_ALL = 1;
constexpr std::uint32_t K_VYFORWARD_BUSY = 0x10;
constexpr std::uint32_t K_VYFORWARD_NO_ANSWER = 0x100;
// Seconds of one ring.
constexpr std::uint32_t K_VYFORWARD_RING_SECONDS = 7;
// Numbers a forwarding list holds at most.
constexpr std::size_t K_VYFORWARD_MAX_NUMBERS = 20;

// The leading decimal digits of text (blanks before them passed over) as an unsigned
// number; 0 without digits; a value past 32 bits stays at 0xFFFFFFFF.
std::uint32_t VyReadUnsignedDecimal(const std::string& text);

// The forwarding state of the prefs values into list (emptied first): for
// "redirect_number", "redirect_busy_number" and "redirect_time_number" that are present (an
// empty value too) a number with the identifier "1", "2", ... in that order, the value as its
// text and the kind 1, 16 or 256 as its dial count; the mode from "redirect_event" (trimmed,
// lower-cased; an unknown value is off), or without that field from the first on/off group
// that is "on"; the delay in rings (seconds / 7, at least 1 for a non-zero delay) as the
// list's data text.
void VyReadForwarding(const CVyPageValues& prefs, CVyCTIPhoneNumberHandler& list);

// Whether the prefs values are of the older form: "redirect_event" without any of the on/off
// groups (after a write both may be there; the groups tell the newer form).
bool VyIsOlderForwardingForm(const CVyPageValues& prefs);

// The list written into the prefs values: the mode from its numbers (unconditional wins,
// else the later of busy and no-answer), "redirect_event" and the number of the mode, the
// delay in seconds for no answer, and on the newer form the mode's group "on" and every
// other group "off" (present groups only; with forwarding off all of them "off").
void VyWriteForwarding(const CVyCTIPhoneNumberHandler& list, CVyPageValues& prefs);

// The prefs form: "hidden_tag" with hidden tags, every prefs value in page order, then
// "Settings" and the submit value; every name and value form-encoded.
std::string VyBuildPrefsBody(const CVyPageValues& prefs, const std::string& hiddenTag, int useHiddenTags,
                             const std::string& settingsSubmit);
