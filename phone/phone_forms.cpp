#include "phone/phone_forms.h"

#include "foundation/text.h"

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '*';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AddField(std::string& body, const std::string& name, const std::string& value) {
    body.append(VyFormEncode(name)).append("=").append(VyFormEncode(value));
}

}  // namespace

std::string VyFormEncode(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

std::string VyPercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string VyFormBody(const CVyFormFields& fields) {
    std::string body;
    for (const auto& field : fields) {
        if (!body.empty()) body.push_back('&');
        AddField(body, field.first, field.second);
    }
    return body;
}

const char* VyAdvancedPagePath(std::uint32_t firmwareVersion) {
    return firmwareVersion < K_VYPHONE_FIRMWARE_QOS_PAGE ? "/advanced.htm" : "/advanced_qos_security.htm";
}

std::string VyBuildAdminLoginBody(const std::string& hiddenTag, int useHiddenTags, const std::string& password,
                                  const std::string& settingsSubmit) {
    CVyFormFields fields;
    if (useHiddenTags == 1) fields.emplace_back("hidden_tag", hiddenTag);
    fields.emplace_back("admin_mode_login", password);
    fields.emplace_back("Settings", settingsSubmit);
    return VyFormBody(fields) + "\n\n";
}

bool VyForceAdvancedValues(CVyPageValues& form, int suppressAutoConfig, int adminLoginShown) {
    bool changed = false;
    std::string value;
    if (suppressAutoConfig == 0 && form.Lookup("csta_control", value) && VyToLowerCopy(value) != "on") {
        form.Set("csta_control", "on");
        changed = true;
    }
    if (adminLoginShown == 1 && form.Lookup("admin_mode", value) && value != "off") {
        form.Set("admin_mode", "off");
        changed = true;
    }
    return changed;
}

std::string VyBuildAdvancedBody(const CVyPageValues& form, const std::set<std::string>& passwords,
                                const std::string& hiddenTag, int useHiddenTags) {
    CVyFormFields fields;
    std::string settings;
    for (const auto& entry : form.GetEntries()) {
        if (entry.first == "Settings") {
            settings = entry.second;
            continue;
        }
        if (passwords.count(entry.first) != 0) continue;
        const bool tag = useHiddenTags == 1 && entry.first == "hidden_tag";
        fields.emplace_back(entry.first, tag ? hiddenTag : entry.second);
    }
    fields.emplace_back("Settings", settings);
    return VyFormBody(fields);
}

std::string VyBuildActionBody(const CVyPageValues& actions, const std::string& hiddenTag, int useHiddenTags) {
    CVyFormFields fields;
    if (useHiddenTags == 1 && actions.GetCount() != 0) fields.emplace_back("hidden_tag", hiddenTag);
    for (const auto& entry : actions.GetEntries()) fields.push_back(entry);
    fields.emplace_back("Settings", "Save");
    return VyFormBody(fields);
}

void VySplitCallbackTarget(const std::string& rawTarget, std::string& path, CVyFormFields& query) {
    query.clear();
    const std::size_t mark = rawTarget.find('?');
    path = VyPercentDecode(rawTarget.substr(0, mark));
    if (mark == std::string::npos) return;
    const std::string text = rawTarget.substr(mark + 1);
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('&', pos);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(pos, end - pos);
        pos = end + 1;
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        query.emplace_back(VyPercentDecode(pair.substr(0, equals)),
                           equals == std::string::npos ? std::string() : VyPercentDecode(pair.substr(equals + 1)));
    }
}
