/*
 * Builds the HTML of the phone's pages from the settings and a hidden tag. MakePage picks a body
 * function by target and wraps its result in the common page frame; the forms are put together by
 * PageWriter, so the unquoted variant is decided in one place. Nothing here changes the settings:
 * values posted earlier come back through StoredValue, which supplies a default for those never
 * posted.
 */
#include "sim_pages.h"

#include "sim_text.h"

namespace simphone {

namespace {

class PageWriter {
public:
    explicit PageWriter(const Settings& settings) : m_settings(settings) {}

    std::string Attribute(const std::string& name, const std::string& value) const {
        // Quotes go only when the value holds nothing that would end or change a bare one: with
        // unquoted set, 80 is written as value=80, while an empty value or one with a blank keeps
        // its quotes.
        const bool bare =
            m_settings.unquoted && !value.empty() && value.find_first_of(" \t\"'<>&=") == std::string::npos;
        return " " + name + "=" + (bare ? value : "\"" + EscapeHtml(value) + "\"");
    }
    std::string Input(const std::string& type, const std::string& name, const std::string& value,
                      bool checked = false) const {
        return "<input" + Attribute("type", type) + Attribute("name", name) + Attribute("value", value) +
               (checked ? " checked" : "") + ">\n";
    }
    // A checked value other than "on" or "off" leaves both buttons unmarked.
    std::string Radios(const std::string& name, const std::string& checked) const {
        return Input("radio", name, "on", checked == "on") + Input("radio", name, "off", checked == "off");
    }
    // When selected is not among the values, no option is marked.
    std::string Select(const std::string& name, const std::vector<std::string>& values,
                       const std::string& selected) const {
        std::string text = "<select" + Attribute("name", name) + ">";
        for (const std::string& value : values) {
            text += "<option" + Attribute("value", value) + (value == selected ? " selected" : "") + ">" +
                    EscapeHtml(value) + "</option>";
        }
        return text + "</select>\n";
    }
    std::string Form(const std::string& action, const std::string& fields) const {
        return "<form" + Attribute("action", action) + Attribute("method", "post") + ">\n" + fields + "</form>\n";
    }
    // The whole page: a title, the body, the script when asked for.
    std::string Page(const std::string& title, const std::string& body) const {
        // Only the title is escaped here; the body goes in as it is, so the body functions escape
        // their own texts.
        return "<html><head><title>" + EscapeHtml(title) + "</title></head><body>\n" + body +
               (m_settings.script ? "<script>if (a < b) { show(); }</script>\n" : "") + "</body></html>";
    }

private:
    // A reference, so the settings must outlive the writer; MakePage keeps one only for the length
    // of its call.
    const Settings& m_settings;
};

std::string InfoBody(const PageWriter& w, const Settings& s) {
    const auto row = [&](const char* name, const std::string& value) {
        return "<tr><td" + w.Attribute("class", "normalText") + ">" + name + "</td><td" +
               w.Attribute("class", "normalText") + ">" + EscapeHtml(value) + "</td></tr>\n";
    };
    return "<table><tbody>\n" + row("Phone type:", s.phoneType) + row("Firmware:", s.firmware) + "</tbody></table>\n";
}

std::string AdvancedBody(const PageWriter& w, const Settings& s, const std::string& tag) {
    std::string fields = w.Input("hidden", "hidden_tag", tag);
    // The login form stands in for the settings until an admin login has arrived. The password
    // field's name tells the two apart: admin_mode_login here, admin_mode_password in the real
    // form. Both carry the hidden tag.
    if (s.advancedLogin && !s.adminLoggedIn) {
        fields += w.Input("password", "admin_mode_login", "") + w.Input("submit", "Settings", "Login");
    } else {
        fields += w.Input("hidden", "use_hidden_tags", s.hiddenTags ? "on" : "off") +
                  w.Input("password", "admin_mode_password", "") +
                  w.Radios("admin_mode", StoredValue(s.advancedValues, "admin_mode", "on")) +
                  w.Radios("csta_control", StoredValue(s.advancedValues, "csta_control", "off")) +
                  w.Input("text", "http_port", StoredValue(s.advancedValues, "http_port", "80")) +
                  w.Input("submit", "Settings", "Save");
    }
    return "<table><tbody><tr><td>\n" + w.Form("/advanced.htm", fields) + "</td></tr></tbody></table>\n";
}

// The first two words of the firmware text ("snom370-SIP 8.4.35").
std::string FirmwareVersionLine(const std::string& firmware) {
    const std::size_t first = firmware.find(' ');
    // The test for npos is needed: npos + 1 wraps to 0, and the search would find a blank from the
    // start again.
    const std::size_t second = first == std::string::npos ? std::string::npos : firmware.find(' ', first + 1);
    // With fewer than two blanks second is npos, and the whole text is returned.
    return firmware.substr(0, second);
}

// Values are added raw and the whole list is escaped once at the end; escaping one earlier would
// escape it twice.
std::string SettingsBody(const Settings& s) {
    std::string lines = "firmware_version!: " + FirmwareVersionLine(s.firmware) + "\n";
    for (std::size_t i = 0; i < s.identities.size(); ++i) {
        const Identity& id = s.identities[i];
        // The page numbers identities from 1, the vector from 0: the first identity gives
        // user_active1, user_name1 and so on.
        const std::string n = std::to_string(i + 1);
        lines += "user_active" + n + "!: " + (id.active ? "on" : "off") + "\n" + "user_name" + n + "!: " + id.user +
                 "\n" + "user_host" + n + "!: " + id.host + "\n" + "user_realname" + n + "!: " + id.realName + "\n";
    }
    lines += std::string("call_join_xfer!: ") + (s.joinTransfer ? "on" : "off") + "\n";
    for (const std::string& action : s.actions) {
        // An action without a posted value is still listed, with an empty value, so the list shows
        // which actions the phone offers.
        lines += action + "!: " + StoredValue(s.actionValues, action, "") + "\n";
    }
    return "<pre>\n" + EscapeHtml(lines) + "</pre>\n";
}

std::string PrefsBody(const PageWriter& w, const Settings& s, const std::string& tag) {
    const auto stored = [&](const char* name, const std::string& fallback) {
        return StoredValue(s.prefsValues, name, fallback);
    };
    std::string fields = w.Input("hidden", "hidden_tag", tag) +
                         w.Select("auto_connect_type", {"auto_connect_type_handsfree", "auto_connect_type_handset"},
                                  stored("auto_connect_type", "auto_connect_type_handsfree"));
    // Forwarding is either three independent on/off pairs or one choice among four events.
    // Phone::HandleCallPost reads the same fields under the same setting, so a field renamed here
    // has to be renamed there too.
    if (s.newPrefsForm) {
        fields += w.Radios("redirect_allways", stored("redirect_allways", "off")) +
                  w.Radios("redirect_on_busy", stored("redirect_on_busy", "off")) +
                  w.Radios("redirect_on_timeout", stored("redirect_on_timeout", "off"));
    } else {
        fields += w.Select("redirect_event", {"none", "all", "busy", "time"}, stored("redirect_event", "none"));
    }
    // The numbers and the time belong to both variants. The display text shows the configured one
    // until another is posted.
    fields += w.Input("text", "redirect_number", stored("redirect_number", "")) +
              w.Input("text", "redirect_busy_number", stored("redirect_busy_number", "")) +
              w.Input("text", "redirect_time_number", stored("redirect_time_number", "")) +
              w.Input("text", "redirect_time", stored("redirect_time", "20")) +
              w.Input("text", "display_text", stored("display_text", s.displayText)) +
              w.Input("submit", "Settings", "Save");
    return w.Form("/prefs.htm", fields);
}

// The name of the pressed button tells the post handler what to do. The form posts to /index.htm,
// although the page itself is served as "/".
std::string IndexBody(const PageWriter& w, const std::string& tag) {
    return w.Form("/index.htm", w.Input("hidden", "hidden_tag", tag) + w.Input("text", "number", "") +
                                    w.Input("submit", "dial", "Dial") + w.Input("submit", "hangup", "Hang up") +
                                    w.Input("submit", "settings", "Settings"));
}

std::string TraceBody(const PageWriter& w, const std::string& tag) {
    return w.Form("/trace.htm", w.Input("hidden", "hidden_tag", tag) + w.Input("submit", "reloadtrace", "Reload") +
                                    w.Input("submit", "cleartrace", "Clear"));
}

// The fields are empty whatever was posted before; the stored action values are shown by the
// settings page.
std::string ActionBody(const PageWriter& w, const std::string& tag) {
    std::string fields = w.Input("hidden", "hidden_tag", tag);
    for (const char* name : {"action_incoming_url", "action_outgoing_url", "action_connected_url",
                             "action_disconnected_url"}) {
        fields += w.Input("text", name, "");
    }
    return w.Form("/action.htm", fields + w.Input("submit", "Settings", "Save"));
}

}  // namespace

// The first entry with exactly this name wins. An entry stored with an empty value returns that
// empty value, not the fallback.
std::string StoredValue(const std::vector<std::pair<std::string, std::string>>& values, const std::string& name,
                        const std::string& fallback) {
    for (const auto& value : values) {
        if (value.first == name) return value.second;
    }
    return fallback;
}

// The target is compared whole. For an unknown one page is left untouched, so the caller can go on
// to another answer.
bool MakePage(const std::string& target, const Settings& settings, const std::string& tag, std::string& page) {
    const PageWriter w(settings);
    if (target == "/info.htm") {
        page = w.Page("Phone information", InfoBody(w, settings));
    } else if (target == "/advanced.htm" || target == "/advanced_network.htm" ||
               target == "/advanced_qos_security.htm") {
        // Three targets share this page, and its form posts to /advanced.htm from each of them.
        page = w.Page("Advanced", AdvancedBody(w, settings, tag));
    } else if (target == "/settings.htm") {
        page = w.Page("Settings", SettingsBody(settings));
    } else if (target == "/prefs.htm") {
        page = w.Page("Preferences", PrefsBody(w, settings, tag));
    } else if (target == "/") {
        page = w.Page("Phone", IndexBody(w, tag));
    } else if (target == "/trace.htm") {
        page = w.Page("SIP trace", TraceBody(w, tag));
    } else if (target == "/action.htm") {
        page = w.Page("Action URLs", ActionBody(w, tag));
    } else if (target == "/command.htm") {
        page = w.Page("Command", "<p>OK</p>\n");
    } else if (target == "/expired") {
        // What the phone shows for a form whose hidden tag is no longer valid.
        page = w.Page("Error", "<p>The page has expired. Please reload the page.</p>\n");
    } else {
        return false;
    }
    return true;
}

}  // namespace simphone
