/*
 * Builds the pipe messages, splits the answers, maps phone call states and trims caller numbers
 * for the server thread. The builders pass names, numbers and identifiers through VyServerField
 * and join them with kMark, and VyServerSplitFields takes such a text apart again.
 * VyServerMapPhoneState decides whether a call moves, and VyServerStampState then records the time
 * of the move. No function here keeps anything between calls, so a result depends on the arguments
 * alone.
 */
#include "server/server_texts.h"

#include "data/app_defaults.h"
#include "foundation/text.h"

namespace {

// A string and not the bare char: a literal plus a char would be pointer arithmetic, while a
// literal plus a std::string joins the texts.
const std::string kMark(1, K_VYSERVER_FIELD_MARK);


}  // namespace

std::string VyServerField(const std::string& text) {
    std::string field = text;
    for (char& c : field) {
        if (c == K_VYSERVER_FIELD_MARK) c = ' ';
    }
    return field;
}

const char* VyServerFlagText(bool on) { return on ? "TRUE" : "FALSE"; }

// Empty fields are kept: "A", mark, mark, "B" gives three fields, and a mark at the end gives an
// empty last one. OnPipeText relies on there being a first field.
std::vector<std::string> VyServerSplitFields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t mark = text.find(K_VYSERVER_FIELD_MARK, start);
        fields.push_back(text.substr(start, mark == std::string::npos ? std::string::npos : mark - start));
        if (mark == std::string::npos) return fields;
        start = mark + 1;
    }
}

std::string VyServerAppLoadText(const std::string& appIdentifier) {
    return "APP_LOAD" + kMark + VyServerField(appIdentifier);
}

std::string VyServerContactQueryText(const std::string& appIdentifier, bool outgoing, const std::string& number) {
    return "APP_CONTACT_GET" + kMark + VyServerField(appIdentifier) + kMark + VyServerFlagText(outgoing) + kMark +
           VyServerField(number);
}

std::string VyServerContactAddText(const std::string& appIdentifier, bool outgoing, const std::string& callTime,
                                   const std::string& number, const CVyDataContact& contact,
                                   const std::string& extra) {
    std::string text = "APP_CONTACT_ADD" + kMark + VyServerField(appIdentifier) + kMark + VyServerFlagText(outgoing) +
                       kMark + callTime + kMark + VyServerField(number) + kMark +
                       VyServerField(contact.GetLastName()) + kMark + VyServerField(contact.GetFirstName()) + kMark +
                       VyServerField(contact.GetCompanyName());
    // Without extra the mark is left out too, so the message has eight fields instead of nine.
    if (!extra.empty()) text += kMark + VyServerField(extra);
    return text;
}

std::string CVyServerNotify::Message() const {
    return "NOTIFY" + kMark + "10000" + kMark + VyServerField(title) + kMark + VyServerField(text);
}

CVyServerNotify VyServerBuildNotify(const std::string& number, const CVyDataContact* contact,
                                    const std::string& address, bool outgoing, const std::string& outBalloon,
                                    const std::string& inBalloon) {
    CVyServerNotify notify;
    std::string name;
    if (contact != nullptr) {
        name = contact->GetLastName();
        if (!contact->GetFirstName().empty()) {
            if (!name.empty()) name += ",";
            name += contact->GetFirstName();
        }
        const std::string& company = contact->GetCompanyName();
        if (!company.empty()) {
            const std::string part = " [" + company + "]";
            // The 3 counts the blank and the two brackets. A name of 40 and a company of 20
            // characters make 63 and stay in the title; a company of 21 makes 64 and becomes the
            // first line of the text.
            if (name.size() + company.size() + 3 < K_VYSERVER_TITLE_LIMIT) {
                name += part;
            } else {
                notify.text = part + "\r\n";
            }
        }
    }
    const char* arrow = outgoing ? "<<< " : ">>> ";
    const std::string& balloon = outgoing ? outBalloon : inBalloon;
    // Reached with no contact, an empty one, or one that has just a company too long for the
    // title. The text is appended so that such a company line survives.
    if (name.empty()) {
        notify.title = number;
        notify.text += arrow + balloon;
    } else {
        notify.title = name;
        notify.text += arrow + number + "  " + balloon;
    }
    const std::string trimmed = VyTrimCopy(address);
    if (!trimmed.empty()) notify.text += "\r\n\t[" + trimmed + "]";
    return notify;
}

// Phone states: 1 idle, 2 alerting out, 6 connected, 7 disconnected, 8 hold; the others move
// nothing.
bool VyServerMapPhoneState(std::uint32_t phoneState, std::uint32_t present, std::uint32_t& newState) {
    // newState is also written on some FALSE results, so callers must look at the return value
    // first. Phone state 8 gives TRUE for a connected call and FALSE for an offering one.
    switch (phoneState) {
        case 1:
            newState = K_VYSERVER_STATE_IDLE;
            return true;
        case 2:
            newState = K_VYSERVER_STATE_RINGBACK;
            return present != K_VYSERVER_STATE_RINGBACK && present != K_VYLINECALLSTATE_CONNECTED &&
                   present != K_VYLINECALLSTATE_DISCONNECTED;
        case 6:
            newState = K_VYLINECALLSTATE_CONNECTED;
            return present != K_VYLINECALLSTATE_CONNECTED;
        case 7:
            newState = K_VYLINECALLSTATE_DISCONNECTED;
            return present != K_VYLINECALLSTATE_DISCONNECTED && present != K_VYSERVER_STATE_IDLE;
        case 8:
            newState = K_VYSERVER_STATE_ONHOLD;
            return present == K_VYLINECALLSTATE_CONNECTED;
        default:
            return false;
    }
}

void VyServerStampState(CVyTAPICall& call, std::uint32_t newState, const CVyNTPTime& now) {
    call.stateTime = now;
    switch (newState) {
        case K_VYSERVER_STATE_IDLE:
            // A disconnect time already later than the creation time moves on to the idle time;
            // otherwise the field stays as it is.
            if (call.createdTime.TotalMilliseconds() < call.disconnectedTime.TotalMilliseconds()) {
                call.disconnectedTime = call.stateTime;
            }
            break;
        case K_VYLINECALLSTATE_CONNECTED:
        case K_VYSERVER_STATE_ONHOLD:
            call.connectedTime = call.stateTime;
            break;
        case K_VYLINECALLSTATE_DISCONNECTED:
            call.disconnectedTime = call.stateTime;
            break;
        default:
            break;
    }
}

std::string VyServerBalloonFilePath(const std::string& dataFolder, const std::string& languageTag) {
    const bool usable = !languageTag.empty() && VyIsValidLanguageTag(languageTag);
    return dataFolder + "\\" + K_VYSERVER_PRODUCT_NAME + "_GUI" + (usable ? "_" + languageTag : std::string("_en")) +
           ".xml";
}

bool VyServerIsInternalNumber(const std::string& number, const std::string& prefix, const std::string& suffix) {
    if (prefix.empty() && suffix.empty()) return false;
    if (!prefix.empty() && number.compare(0, prefix.size(), prefix) != 0) return false;
    if (!suffix.empty() &&
        (number.size() < suffix.size() || number.compare(number.size() - suffix.size(), suffix.size(), suffix) != 0)) {
        return false;
    }
    return true;
}

std::string VyServerNormaliseCallerNumber(const std::string& number, const CVyServerNumberRules& rules) {
    std::string compact;
    for (char c : number) {
        if (c != ' ' && c != '\t') compact += c;
    }
    std::string out;
    for (char c : compact) {
        if (c >= '0' && c <= '9') out += c;
    }
    // Compared after blanks and tabs are gone, so "030 12" counts as digits, while "+49 30" comes
    // back with its blanks.
    if (out != compact) return number;
    if (VyServerIsInternalNumber(out, rules.internPrefix, rules.internSuffix)) {
        const std::size_t cut = rules.internPrefix.size();
        // Prefix "8" and suffix "9" turn "81239" into "123": cut is 1 and keep is 5 - 1 - 1. Where
        // the two overlap, as "12" and "2" do in "12", nothing is left and the result is empty.
        const std::size_t keep = out.size() >= cut + rules.internSuffix.size()
                                     ? out.size() - cut - rules.internSuffix.size() : 0;
        return keep == 0 ? std::string() : out.substr(cut, keep);
    }
    // A number this short is an extension, so the rules for outside numbers below must not cut it.
    if (out.size() <= rules.internalDigits) return out;
    const std::size_t city = rules.cityCode.empty() ? std::string::npos : out.find(rules.cityCode);
    if (city == std::string::npos) {
        const std::size_t at = rules.externPrefix.size();
        if (!rules.internationalDigits.empty() && out.compare(at, rules.internationalDigits.size(),
                                                              rules.internationalDigits) == 0) {
            // With prefix "0" and international digits "00", "000491234" becomes "00491234".
            out.erase(0, at);
        }
    } else if (rules.externPrefix.size() >= city) {
        // The city code starts no later than the prefix ends, so both go: with prefix "0" and city
        // code "30", "0301234567" has the code at 1 and becomes "1234567".
        out.erase(0, city + rules.cityCode.size());
    }
    const std::string& suffix = rules.externSuffix;
    if (!suffix.empty() && out.size() >= suffix.size() &&
        out.compare(out.size() - suffix.size(), suffix.size(), suffix) == 0) {
        out.erase(out.size() - suffix.size());
    }
    return out;
}
