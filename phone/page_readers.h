// The readers of the phone's pages: each takes a reply body, recognises its page or not, and
// fills the worker's page values from it.
//
// A reader strips the tags the page's layout wraps its values in ("tbody", and "td" except
// on the info page), loads the body into a fresh document that passes over closing tags, and
// looks its elements up by name. Every value taken from a page (attribute values, settings
// lines, the info cell) is entity-decoded, so that a value the worker posts back is the one
// the phone shows. Names are compared byte for byte unless a reader says it lower-cases them.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "phone/page_values.h"

class CVyHTMLDocument;

// The "read" flags of the pages and the reply-complete flag.
struct CVyPhonePageFlags {
    int info = 0;
    int advanced = 0;
    int settings = 0;
    int prefs = 0;
    int index = 0;
    int trace = 0;
    int action = 0;
    int replyComplete = 0;
};

// What the worker learns from its phone's pages.
struct CVyPhonePageValues {
    std::string hiddenTag;
    int useHiddenTags = 1;
    std::string model;
    std::uint32_t firmwareVersion = 0;
    CVyPageValues prefs;
    CVyPageValues form;
    CVyPageValues settings;
    std::string dialButton;
    std::string hangUpButton;
    std::string settingsButton;
    std::string clearTrace;
    std::string reloadTrace;
    std::string settingsSubmit;
    int adminLoginShown = 0;
};

// The firmware version of a dotted text: (p1 << 24) | (p2 << 16) | (p3 << 8) | p4, each part
// read as an unsigned decimal number and clamped to 255, missing parts 0, parts past the
// fourth ignored ("8.4.35" gives 0x08042300).
std::uint32_t VyFoldFirmwareVersion(const std::string& dotted);

// The info page: the "td" cells of class "normalText". A cell ending in "sip" names the model
// (lower-cased, without the separator before "sip"); the first cell holding "sip" elsewhere
// gives the firmware version from its second word and makes the page read (TRUE; a cell with
// one word leaves the version as it was).
bool VyReadInfoPage(const std::string& body, CVyPhonePageValues& values);
// The settings lines "name: value" of text into the settings map (emptied first): each
// non-empty line split at its first ":", name and value trimmed, the value entity-decoded;
// a line without ":" is passed over.
void VyReadSettingsLines(const std::string& text, CVyPageValues& settings);
// The settings page: the first "pre" element's lines; TRUE when there is one.
bool VyReadSettingsPage(const std::string& body, CVyPhonePageValues& values);
// The prefs page, recognised by its select "auto_connect_type" (TRUE): the prefs map emptied
// and filled with each named select's last selected option, each checked radio input and
// every other input but hidden ones; the hidden "hidden_tag" gives the hidden tag.
bool VyReadPrefsPage(const std::string& body, CVyPhonePageValues& values);
// The form fields of a page into the map (emptied first), for every input with a name, a
// value and a type: a "submit" only when named "Settings", a "radio" only when checked,
// every other one as it stands.
void VyReadFormFields(const CVyHTMLDocument& document, CVyPageValues& form);
// The advanced page, recognised by its "admin_mode_password" or "admin_mode_login" input
// (TRUE): the Settings submit value; with the password input the form map and, from it, the
// use of hidden tags and the hidden tag; with only the login input an empty form map and the
// admin login shown.
bool VyReadAdvancedPage(const std::string& body, CVyPhonePageValues& values);
// The index page: submit and hidden inputs with name and value, names lower-cased; "dial",
// "hangup", "settings" and "hidden_tag" give their values and make the page read (TRUE).
bool VyReadIndexPage(const std::string& body, CVyPhonePageValues& values);
// The trace page: submit inputs with name and value, names lower-cased; "cleartrace" and
// "reloadtrace" give their values and make the page read (TRUE).
bool VyReadTracePage(const std::string& body, CVyPhonePageValues& values);
// The action page: inputs in page order; "action_incoming_url" makes the page read (TRUE);
// each "hidden_tag" with a value gives the hidden tag, and the first one after the page was
// found ends the search.
bool VyReadActionPage(const std::string& body, CVyPhonePageValues& values);
