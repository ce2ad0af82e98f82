#include "phone/page_readers.h"

#include <vector>

#include "foundation/cstring.h"
#include "foundation/string_list.h"
#include "foundation/text.h"
#include "phone/html/html_document.h"

namespace {

constexpr std::uint32_t kMaxVersionPart = 255;
constexpr int kVersionParts = 4;

// Strips the names from a copy of the body and loads it, closing tags passed over.
void LoadPage(const std::string& body, std::initializer_list<const char*> strip, CVyHTMLDocument& document) {
    document.SetSkipClosingTags(1);
    CVyStringList names;
    for (const char* name : strip) names.AddTail(name);
    std::string text = body;
    document.StripTags(text, names);
    document.LoadFromString(text);
}

// An attribute's value, entity-decoded: TRUE when the attribute exists.
bool Value(const CVyHTMLData* node, const char* name, std::string& value) {
    const CVyHTMLAttributeList* list = node->GetAttributeList();
    if (list == nullptr || !list->GetAttributeValue(name, value)) return false;
    CVyHTMLData::DecodeEntities(value);
    return true;
}

bool Has(const CVyHTMLData* node, const char* name) {
    const CVyHTMLAttributeList* list = node->GetAttributeList();
    return list != nullptr && list->HasAttribute(name);
}

std::vector<CVyHTMLData*> Inputs(const CVyHTMLDocument& document) {
    std::vector<CVyHTMLData*> inputs;
    document.FindNodesByName(inputs, "input", K_VYHTML_ELEMENT);
    return inputs;
}

// An input's name, value and type, all present: TRUE.
bool ReadInput(const CVyHTMLData* input, std::string& name, std::string& value, std::string& type) {
    return Value(input, "name", name) && Value(input, "value", value) && Value(input, "type", type);
}

// Loads a page stripped of "tbody" and "td" and hands visit each input with a name, a value
// and a type of the types, in page order.
template <typename Visit>
void VisitInputs(const std::string& body, std::initializer_list<const char*> types, Visit visit) {
    CVyHTMLDocument document;
    LoadPage(body, {"tbody", "td"}, document);
    for (const CVyHTMLData* input : Inputs(document)) {
        std::string name;
        std::string value;
        std::string type;
        if (!ReadInput(input, name, value, type)) continue;
        for (const char* wanted : types) {
            if (type == wanted) {
                visit(name, value);
                break;
            }
        }
    }
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while ((pos = text.find_first_not_of(" \t", pos)) != std::string::npos) {
        const std::size_t end = text.find_first_of(" \t", pos);
        words.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end;
    }
    return words;
}

// The value of a select: its last option element with both "selected" and "value".
bool SelectedOption(const CVyHTMLDataNode& select, std::string& value) {
    std::vector<CVyHTMLData*> options;
    select.FindChildrenByName(options, "option");
    bool found = false;
    for (const CVyHTMLData* option : options) {
        std::string optionValue;
        if (option->GetKind() == K_VYHTML_ELEMENT && Has(option, "selected") && Value(option, "value", optionValue)) {
            value = optionValue;
            found = true;
        }
    }
    return found;
}

void ReadPrefsInput(const CVyHTMLData* input, CVyPhonePageValues& values) {
    std::string name;
    std::string value;
    std::string type;
    if (!ReadInput(input, name, value, type)) return;
    if (type == "radio") {
        if (Has(input, "checked")) values.prefs.Set(name, value);
    } else if (type == "hidden") {
        if (name == "hidden_tag") values.hiddenTag = value;
    } else {
        values.prefs.Set(name, value);
    }
}

}  // namespace

std::uint32_t VyFoldFirmwareVersion(const std::string& dotted) {
    std::uint32_t version = 0;
    std::size_t start = 0;
    for (int part = 0; part < kVersionParts; ++part) {
        std::uint32_t number = 0;
        if (start <= dotted.size()) {
            const std::size_t dot = dotted.find('.', start);
            VyStringToUnsigned(number, dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start),
                               10);
            start = dot == std::string::npos ? dotted.size() + 1 : dot + 1;
        }
        version |= (number > kMaxVersionPart ? kMaxVersionPart : number) << (8 * (kVersionParts - 1 - part));
    }
    return version;
}

bool VyReadInfoPage(const std::string& body, CVyPhonePageValues& values) {
    CVyHTMLDocument document;
    LoadPage(body, {"tbody"}, document);
    std::vector<CVyHTMLData*> cells;
    document.FindNodesByName(cells, "td", K_VYHTML_ELEMENT);
    for (const CVyHTMLData* cell : cells) {
        std::string cellClass;
        if (!Value(cell, "class", cellClass) || cellClass != "normalText") continue;
        std::string text = static_cast<const CVyHTMLDataElement*>(cell)->GetInnerText();
        CVyHTMLData::DecodeEntities(text);
        VyToLower(VyTrim(text));
        const std::size_t sip = text.find("sip");
        if (sip == std::string::npos || sip == 0) continue;
        if (sip + 3 == text.size()) {
            // Only the separator before "sip" goes: "snom370-sip" and "snom370sip" name snom370.
            const bool separated = text[sip - 1] == '-' || text[sip - 1] == ' ' || text[sip - 1] == '\t';
            values.model = text.substr(0, separated ? sip - 1 : sip);
            continue;
        }
        const std::vector<std::string> words = Words(text);
        if (words.size() >= 2) values.firmwareVersion = VyFoldFirmwareVersion(words[1]);
        return true;
    }
    return false;
}

void VyReadSettingsLines(const std::string& text, CVyPageValues& settings) {
    settings.RemoveAll();
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // Values hold URLs: the first ":" ends the name.
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = VyTrimCopy(line.substr(colon + 1));
        settings.Set(VyTrimCopy(line.substr(0, colon)), CVyHTMLData::DecodeEntities(value));
    }
}

bool VyReadSettingsPage(const std::string& body, CVyPhonePageValues& values) {
    CVyHTMLDocument document;
    LoadPage(body, {"tbody", "td"}, document);
    CVyHTMLData* pre = nullptr;
    if (VyFailed(document.FindNodeByName(pre, "pre", K_VYHTML_ELEMENT))) return false;
    VyReadSettingsLines(static_cast<const CVyHTMLDataElement*>(pre)->GetInnerText(), values.settings);
    return true;
}

bool VyReadPrefsPage(const std::string& body, CVyPhonePageValues& values) {
    CVyHTMLDocument document;
    LoadPage(body, {"tbody", "td"}, document);
    std::vector<CVyHTMLData*> selects;
    document.FindNodesByName(selects, "select", K_VYHTML_NODE);
    bool recognised = false;
    for (const CVyHTMLData* select : selects) {
        std::string name;
        recognised = recognised || (Value(select, "name", name) && name == "auto_connect_type");
    }
    if (!recognised) return false;
    values.prefs.RemoveAll();
    // Selects and inputs in page order, so that a form posted back keeps the phone's order.
    for (const auto& node : document.GetNodes()) {
        if (node->GetKind() == K_VYHTML_NODE && node->GetName() == "select") {
            std::string name;
            std::string value;
            if (Value(node.get(), "name", name) && !name.empty() &&
                SelectedOption(*static_cast<const CVyHTMLDataNode*>(node.get()), value) && !value.empty()) {
                values.prefs.Set(name, value);
            }
        } else if (node->GetKind() == K_VYHTML_ELEMENT && node->GetName() == "input") {
            ReadPrefsInput(node.get(), values);
        }
    }
    return true;
}

void VyReadFormFields(const CVyHTMLDocument& document, CVyPageValues& form) {
    form.RemoveAll();
    for (const CVyHTMLData* input : Inputs(document)) {
        std::string name;
        std::string value;
        std::string type;
        if (!ReadInput(input, name, value, type)) continue;
        if (type == "submit" && name != "Settings") continue;
        if (type == "radio" && !Has(input, "checked")) continue;
        form.Set(name, value);
    }
}

bool VyReadAdvancedPage(const std::string& body, CVyPhonePageValues& values) {
    CVyHTMLDocument document;
    LoadPage(body, {"tbody", "td"}, document);
    bool password = false;
    bool login = false;
    bool submitFound = false;
    std::string submit;
    for (const CVyHTMLData* input : Inputs(document)) {
        std::string name;
        if (!Value(input, "name", name)) continue;
        password = password || name == "admin_mode_password";
        login = login || name == "admin_mode_login";
        std::string type;
        std::string value;
        if (name == "Settings" && Value(input, "type", type) && type == "submit" && Value(input, "value", value)) {
            submit = value;
            submitFound = true;
        }
    }
    if (!password && !login) return false;
    if (login) values.adminLoginShown = 1;
    if (submitFound) values.settingsSubmit = submit;
    if (password) {
        VyReadFormFields(document, values.form);
        std::string value;
        if (values.form.Lookup("use_hidden_tags", value)) values.useHiddenTags = VyToLowerCopy(value) != "off" ? 1 : 0;
        if (values.form.Lookup("hidden_tag", value)) values.hiddenTag = value;
    } else {
        values.form.RemoveAll();
    }
    return true;
}

bool VyReadIndexPage(const std::string& body, CVyPhonePageValues& values) {
    bool read = false;
    VisitInputs(body, {"submit", "hidden"}, [&](std::string name, const std::string& value) {
        VyToLower(name);
        std::string* target = name == "dial"         ? &values.dialButton
                              : name == "hangup"     ? &values.hangUpButton
                              : name == "settings"   ? &values.settingsButton
                              : name == "hidden_tag" ? &values.hiddenTag
                                                     : nullptr;
        if (target == nullptr) return;
        *target = value;
        read = true;
    });
    return read;
}

bool VyReadTracePage(const std::string& body, CVyPhonePageValues& values) {
    bool read = false;
    VisitInputs(body, {"submit"}, [&](std::string name, const std::string& value) {
        VyToLower(name);
        std::string* target = name == "cleartrace"    ? &values.clearTrace
                              : name == "reloadtrace" ? &values.reloadTrace
                                                      : nullptr;
        if (target == nullptr) return;
        *target = value;
        read = true;
    });
    return read;
}

bool VyReadActionPage(const std::string& body, CVyPhonePageValues& values) {
    CVyHTMLDocument document;
    LoadPage(body, {"tbody", "td"}, document);
    bool read = false;
    for (const CVyHTMLData* input : Inputs(document)) {
        std::string name;
        if (!Value(input, "name", name)) continue;
        if (name == "action_incoming_url") {
            read = true;
            continue;
        }
        std::string value;
        if (name != "hidden_tag" || !Value(input, "value", value)) continue;
        values.hiddenTag = value;
        if (read) break;
    }
    return read;
}
