#include "phone/phone_commands.h"

#include <cstdio>

#include "foundation/text.h"
#include "phone/phone_forms.h"

namespace {

// The fixed parts of the text-screen message.
constexpr const char* kTextScreenUserAgent = "QuellTAPIvox";
constexpr const char* kTextScreenFrom = "<sip:quelltapivox@localhost>;tag=vy0textscreen";

std::string TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

VyResult BuildIndexBody(const std::string& number, const char* buttonName, const std::string& buttonValue,
                        std::uint32_t line, const std::string& hiddenTag, int useHiddenTags, std::string& body) {
    body.clear();
    const std::string trimmed = TrimBlanks(number);
    if (trimmed.empty() || buttonValue.empty()) return K_VYRES_FAIL;
    if (useHiddenTags == 1) body += "hidden_tag=" + VyFormEncode(hiddenTag) + "&";
    body += "NUMBER=" + VyFormEncode(trimmed) + "&" + buttonName + "=" + VyFormEncode(buttonValue);
    if (line != 0) body += "&active_line=" + std::to_string(line);
    body += "\n";
    return K_VYRES_OK;
}

// One element with one child per value: <csta:outer><csta:child>value</csta:child>...</csta:outer>.
std::string Element(const std::string& outer, const std::vector<std::pair<const char*, std::string>>& children) {
    std::string text = "<csta:" + outer + ">";
    for (const auto& child : children) {
        text += std::string("<csta:") + child.first + ">" + VyXmlEscape(child.second) + "</csta:" + child.first + ">";
    }
    return text + "</csta:" + outer + ">";
}

std::string Hex(std::uint64_t value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(value));
    return buffer;
}

}  // namespace

std::vector<std::string> VySplitCommandPayload(const std::string& payload) {
    return VySplitFields(payload, K_VYPHONE_FIELD_MARK);
}

VyResult VyBuildDialBody(const std::string& number, const std::string& dialButton, std::uint32_t line,
                         const std::string& hiddenTag, int useHiddenTags, std::string& body) {
    return BuildIndexBody(number, "DIAL", dialButton, line, hiddenTag, useHiddenTags, body);
}

VyResult VyBuildHangupBody(const std::string& number, const std::string& hangUpButton, std::uint32_t line,
                           const std::string& hiddenTag, int useHiddenTags, std::string& body) {
    return BuildIndexBody(number, "HANGUP", hangUpButton, line, hiddenTag, useHiddenTags, body);
}

VyResult VyBuildKeyBody(const std::string& key, std::string& body) {
    body.clear();
    if (key.empty()) return K_VYRES_FAIL;
    body = "key=" + VyFormEncode(key) + "\n";
    return K_VYRES_OK;
}

std::string VyXmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c; break;
        }
    }
    return out;
}

VyResult VyBuildCstaBody(const std::string& payload, std::string& body) {
    body.clear();
    const std::vector<std::string> fields = VySplitCommandPayload(payload);
    if (fields.size() < 2) return K_VYRES_FAIL;
    const std::string name = VyToLowerCopy(fields[0]);
    const auto field = [&](std::size_t n) { return n < fields.size() ? fields[n] : std::string(); };
    const std::size_t count = fields.size() - 1;
    std::string element;
    if (name == "answercall") {
        element = Element("AnswerCall", {{"callToBeAnswered", field(1)}});
    } else if (name == "holdcall") {
        element = Element("HoldCall", {{"callToBeHeld", field(1)}});
    } else if (name == "retrievecall") {
        element = Element("RetrieveCall", {{"callToBeRetrieved", field(1)}});
    } else if (name == "transfercall" && count >= 2) {
        element = Element("TransferCall", {{"heldCall", field(1)}, {"activeCall", field(2)}});
    } else if (name == "singlesteptransfercall" && count >= 2) {
        element = Element("SingleStepTransferCall", {{"activeCall", field(1)}, {"transferredTo", field(2)}});
    } else if (name == "clearcall") {
        element = Element("ClearCall", {{"callToBeCleared", field(1)}});
    } else if (name == "clearconnection") {
        element = Element("ClearConnection", {{"connectionToBeCleared", field(1)}});
    } else if (name == "deflectcall" && count >= 3) {
        element = "<csta:DeflectCall><callToBeDiverted><csta:callID>" + VyXmlEscape(field(1)) +
                  "</csta:callID><csta:deviceID>" + VyXmlEscape(field(2)) +
                  "</csta:deviceID></callToBeDiverted><csta:newDestination>" + VyXmlEscape(field(3)) +
                  "</csta:newDestination></csta:DeflectCall>";
    } else {
        return K_VYRES_FAIL;
    }
    body = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" +
           K_VYPHONE_SOAP_ENVELOPE_NS + "\" xmlns:csta=\"" + K_VYPHONE_CSTA_NS + "\">" + "<SOAP-ENV:Body>" + element +
           "</SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
    return K_VYRES_OK;
}

bool VyIsTextScreenTarget(const std::string& target) {
    if (target.empty()) return false;
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '<' || c == '>') return false;
    }
    return true;
}

CVyTextScreenIds VyMakeTextScreenIds(std::uint64_t unique, const std::string& identityAddress) {
    CVyTextScreenIds ids;
    ids.callId = Hex(unique) + "." + identityAddress;
    ids.branch = "z9hG4bK" + Hex(unique);
    return ids;
}

std::string VyBuildTextScreenMessage(const std::string& target, const std::string& text,
                                     const std::string& localHost, std::uint32_t localPort,
                                     const CVyTextScreenIds& ids) {
    std::string message;
    const auto line = [&](const std::string& content) { message += content + "\r\n"; };
    line("MESSAGE sip:" + target + " SIP/2.0");
    line("Via: SIP/2.0/UDP " + localHost + ":" + std::to_string(localPort) + ";branch=" + ids.branch +
         ";rport;alias");
    line("To: sip:" + target);
    line("Call-ID: " + ids.callId);
    line("CSeq: 1 MESSAGE");
    line("Content-Type: text/plain");
    line("Max-Forwards: 70");
    line(std::string("User-Agent: ") + kTextScreenUserAgent);
    line(std::string("From: ") + kTextScreenFrom);
    line("Content-Length: " + std::to_string(text.size()));
    line("");
    return message + text;
}
