// The pages the simulated phone serves, and the settings that shape them. Standard library
// only.
//
// Pages are written the way the phone writes them: names in lower case (the form field names
// as the phone spells them), "<input>" as a void tag, "<", ">" and "&" as entities in texts
// and attribute values, values in double quotes unless the unquoted variant is set (then
// only values with blanks, quotes or nothing in them keep their quotes).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace simphone {

// How a reply goes out.
enum class Framing {
    Length,   // Content-Length, the whole reply in one write
    Split,    // Content-Length; the head cut inside a header line, the body in pieces 20-50 ms apart
    HtmlEnd,  // no Content-Length: the page ends with "</html>" and blanks, then the connection closes
    Chunked,  // Transfer-Encoding: chunked
    None,     // no reply: the connection closes 3 s after the request
};

struct Identity {
    std::string user;
    std::string host;
    std::string realName;
    bool active = true;
};

struct Settings {
    std::string phoneType = "snom370-SIP";
    std::string firmware = "snom370-SIP 8.4.35 1.1.3-s";
    std::string user;  // empty: no authorisation asked for
    std::string password;
    Framing framing = Framing::Length;
    bool closeAfterReply = true;
    bool advancedLogin = false;  // the advanced pages show the admin login form
    bool hiddenTags = true;
    std::vector<Identity> identities = {{"100", "127.0.0.2", "Office", true}, {"101", "127.0.0.2", "Front Desk", true}};
    // The action settings the settings page offers (names without "!").
    std::vector<std::string> actions = {"action_incoming_url",     "action_outgoing_url",        "action_connected_url",
                                        "action_disconnected_url", "action_hold",                "action_unhold",
                                        "action_redirection_on_url", "action_redirection_off_url", "action_dnd_on_url",
                                        "action_dnd_off_url"};
    bool joinTransfer = true;
    bool newPrefsForm = false;
    bool unquoted = false;
    bool script = false;  // a script holding "a < b" after each page's form
    std::string displayText = "Reception & Desk";
    // The admin password that ends the login form (set over the control channel), and
    // whether a login with it has arrived.
    std::string adminPassword;
    bool adminLoggedIn = false;
    // Values posted to the action and advanced pages, by name, as decoded.
    std::vector<std::pair<std::string, std::string>> actionValues;
    std::vector<std::pair<std::string, std::string>> advancedValues;
    // Values posted to the prefs page, in the order they first came; the page shows them.
    std::vector<std::pair<std::string, std::string>> prefsValues;
    // The delay between a dialled call's outgoing and connected callbacks (negative: never).
    long long connectDelayMs = 300;
};

// The value stored under name in a posted list, or fallback.
std::string StoredValue(const std::vector<std::pair<std::string, std::string>>& values, const std::string& name,
                        const std::string& fallback);

// The page of a GET target, and TRUE; FALSE for a target the phone does not serve. tag is
// the hidden tag the page hands out.
bool MakePage(const std::string& target, const Settings& settings, const std::string& tag, std::string& page);

}  // namespace simphone
