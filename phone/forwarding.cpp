#include "phone/forwarding.h"

#include <algorithm>
#include <memory>

#include "foundation/text.h"
#include "phone/phone_forms.h"

namespace {

struct CNumberField {
    const char* name;
    std::uint32_t kind;
};
constexpr CNumberField kNumberFields[] = {
    {"redirect_number", K_VYFORWARD_ALL},
    {"redirect_busy_number", K_VYFORWARD_BUSY},
    {"redirect_time_number", K_VYFORWARD_NO_ANSWER},
};

struct CGroupField {
    const char* name;
    std::uint32_t mode;
};
constexpr CGroupField kGroups[] = {
    {"redirect_allways", K_VYFORWARD_ALL},
    {"redirect_on_busy", K_VYFORWARD_BUSY},
    {"redirect_on_timeout", K_VYFORWARD_NO_ANSWER},
};

bool IsOn(const CVyPageValues& prefs, const char* name) {
    std::string value;
    return prefs.Lookup(name, value) && VyToLowerCopy(VyTrimCopy(value)) == "on";
}

std::uint32_t ModeOfEvent(const std::string& event) {
    const std::string text = VyToLowerCopy(VyTrimCopy(event));
    if (text == "all") return K_VYFORWARD_ALL;
    if (text == "busy") return K_VYFORWARD_BUSY;
    if (text == "time") return K_VYFORWARD_NO_ANSWER;
    return K_VYFORWARD_OFF;
}

void SetWhenPresent(CVyPageValues& prefs, const char* name, const char* value) {
    if (prefs.Has(name)) prefs.Set(name, value);
}

// The newer form's groups: the mode's own "on", every other present one "off" (so that a
// change from one kind to another does not leave the old one on).
void SetGroups(CVyPageValues& prefs, std::uint32_t mode) {
    for (const CGroupField& group : kGroups) SetWhenPresent(prefs, group.name, group.mode == mode ? "on" : "off");
}

}  // namespace

std::uint32_t VyReadUnsignedDecimal(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t");
    std::uint64_t value = 0;
    for (; i != std::string::npos && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}

void VyReadForwarding(const CVyPageValues& prefs, CVyCTIPhoneNumberHandler& list) {
    list.RemoveAll();
    int counter = 0;
    for (const CNumberField& field : kNumberFields) {
        std::string value;
        if (!prefs.Lookup(field.name, value) || list.GetCount() >= K_VYFORWARD_MAX_NUMBERS) continue;
        CVyCTIPhoneNumber* number = nullptr;
        if (VyFailed(list.CreateAndAdd(number, std::to_string(++counter))) || number == nullptr) continue;
        number->SetNumber(value);
        number->SetDialCount(field.kind);
    }
    std::uint32_t mode = K_VYFORWARD_OFF;
    std::string event;
    if (prefs.Lookup("redirect_event", event)) {
        mode = ModeOfEvent(event);
    } else {
        // The newer form tells the mode only by its on/off groups.
        for (const CGroupField& group : kGroups) {
            if (IsOn(prefs, group.name)) {
                mode = group.mode;
                break;
            }
        }
    }
    list.SetValue(mode);
    std::string seconds;
    const std::uint32_t delay = prefs.Lookup("redirect_time", seconds) ? VyReadUnsignedDecimal(seconds) : 0;
    const std::uint32_t rings = delay == 0 ? 0 : std::max<std::uint32_t>(1, delay / K_VYFORWARD_RING_SECONDS);
    list.SetData(std::to_string(rings));
}

bool VyIsOlderForwardingForm(const CVyPageValues& prefs) {
    if (!prefs.Has("redirect_event")) return false;
    for (const CGroupField& group : kGroups) {
        if (prefs.Has(group.name)) return false;
    }
    return true;
}

void VyWriteForwarding(const CVyCTIPhoneNumberHandler& list, CVyPageValues& prefs) {
    const std::uint32_t delay = VyReadUnsignedDecimal(list.GetData());
    std::uint32_t mode = K_VYFORWARD_OFF;
    std::string unconditional, busy, noAnswer;
    CVyCTIPhoneNumberHandler::Position position;
    CVyCTIPhoneNumber* number = nullptr;
    if (list.GetStartPosition(position) != 0) {
        while (list.GetNext(position, number) != 0) {
            if (number == nullptr) continue;
            if (number->GetDialCount() == K_VYFORWARD_ALL) {
                unconditional = number->GetNumber();
                mode = K_VYFORWARD_ALL;
            } else if (number->GetDialCount() == K_VYFORWARD_BUSY) {
                busy = number->GetNumber();
                if (mode != K_VYFORWARD_ALL) mode = K_VYFORWARD_BUSY;
            } else if (number->GetDialCount() == K_VYFORWARD_NO_ANSWER) {
                noAnswer = number->GetNumber();
                if (mode != K_VYFORWARD_ALL) mode = K_VYFORWARD_NO_ANSWER;
            }
        }
    }
    const bool newer = !VyIsOlderForwardingForm(prefs);
    switch (mode) {
        case K_VYFORWARD_ALL:
            prefs.Set("redirect_event", "all");
            prefs.Set("redirect_number", unconditional);
            break;
        case K_VYFORWARD_BUSY:
            prefs.Set("redirect_event", "busy");
            prefs.Set("redirect_busy_number", busy);
            break;
        case K_VYFORWARD_NO_ANSWER:
            prefs.Set("redirect_event", "time");
            prefs.Set("redirect_time", std::to_string(static_cast<std::uint64_t>(delay) * K_VYFORWARD_RING_SECONDS));
            prefs.Set(prefs.Has("redirect_time_number") ? "redirect_time_number" : "redirect_number", noAnswer);
            break;
        default:
            prefs.Set("redirect_event", "none");
            break;
    }
    if (newer) SetGroups(prefs, mode);
}

std::string VyBuildPrefsBody(const CVyPageValues& prefs, const std::string& hiddenTag, int useHiddenTags,
                             const std::string& settingsSubmit) {
    CVyFormFields fields;
    if (useHiddenTags == 1) fields.emplace_back("hidden_tag", hiddenTag);
    for (const CVyPageValues::Entry& entry : prefs.GetEntries()) fields.push_back(entry);
    fields.emplace_back("Settings", settingsSubmit);
    return VyFormBody(fields);
}
