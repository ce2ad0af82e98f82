// The texts of the call-control requests a phone worker sends to its phone: the dial and
// hang-up forms of the start page, the key presses of "/command.htm", the CSTA XML requests
// of "/csta" and the SIP MESSAGE that puts a text on the phone's screen; and the names of the
// string commands the provider server thread drives a worker with.
//
// Form values go through the form encoder (phone/phone_forms.h), so a number such as
// "+49 30&1" reaches the phone as one field. Every text inserted into the CSTA XML is
// escaped, so an identifier taken from a callback cannot change the request's structure. A
// text-screen target becomes part of the SIP start line and the To line: a target that could
// end a line or leave the URI is refused.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "result/result_codes.h"

// The string commands (the record's identifier; its data is the payload).
constexpr const char* K_VYPHONE_CMD_KEY = "PHONE_POST_KEY_TAG";
constexpr const char* K_VYPHONE_CMD_CSTA = "PHONE_POST_CSTA_MESSAGE";
constexpr const char* K_VYPHONE_CMD_TEXTSCREEN = "PHONE_POST_TEXTSCREEN";
// The field separator of the payloads (the section sign in the ANSI code page).
constexpr char K_VYPHONE_FIELD_MARK = '\xA7';

// The published namespace names of the SOAP 1.1 envelope and of the CSTA XML protocol,
// edition 4.
constexpr const char* K_VYPHONE_SOAP_ENVELOPE_NS = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* K_VYPHONE_CSTA_NS = "http://www.ecma-international.org/standards/ecma-323/csta/ed4";

// The UDP port of the phone's SIP stack, which the text-screen message goes to.
constexpr std::uint32_t K_VYPHONE_SIP_PORT = 5060;

// The payload split at every separator (an empty payload gives one empty field).
std::vector<std::string> VySplitCommandPayload(const std::string& payload);

// The dial form of the start page: "hidden_tag=<tag>&" with hidden tags, "NUMBER=" and the
// number trimmed of blanks at both ends, "&DIAL=" and the dial button's value, "&active_line="
// and the line when it is not 0, then "\n"; every value form-encoded. K_VYRES_FAIL (body
// empty) for an empty number or an empty button value.
VyResult VyBuildDialBody(const std::string& number, const std::string& dialButton, std::uint32_t line,
                         const std::string& hiddenTag, int useHiddenTags, std::string& body);
// The hang-up form: as the dial form with "&HANGUP=" and the hang-up button's value, which
// must be known (an empty "HANGUP=" hangs nothing up).
VyResult VyBuildHangupBody(const std::string& number, const std::string& hangUpButton, std::uint32_t line,
                           const std::string& hiddenTag, int useHiddenTags, std::string& body);

// The key press: "key=" and the key's name, form-encoded, then "\n". K_VYRES_FAIL for an
// empty name.
VyResult VyBuildKeyBody(const std::string& key, std::string& body);

// text with "&", "<", ">", '"' and "'" written as the XML entities.
std::string VyXmlEscape(const std::string& text);
// The CSTA request of a payload "<request name>§<identifier>[§<identifier>...]": the request
// name is compared lower-cased (answercall, holdcall, retrievecall, transfercall,
// singlesteptransfercall, clearcall, clearconnection, deflectcall); the body is the XML
// declaration, the SOAP envelope with the two namespaces, the body element and the request's
// element with its identifiers escaped, and "\n". K_VYRES_FAIL (body empty) with fewer than
// two fields, an unknown name or too few identifiers for the request.
VyResult VyBuildCstaBody(const std::string& payload, std::string& body);

// Whether a target may stand in the text-screen message's start line: not empty, and no
// blank, tab, other control byte, "<" or ">".
bool VyIsTextScreenTarget(const std::string& target);
// The ids that make a text-screen message new to the phone's SIP stack.
struct CVyTextScreenIds {
    std::string callId;
    std::string branch;
};
// Ids from a unique number (the worker's counter and clock): Call-ID "<hex>." + the
// identity's address, branch "z9hG4bK" + "<hex>".
CVyTextScreenIds VyMakeTextScreenIds(std::uint64_t unique, const std::string& identityAddress);
// The SIP MESSAGE of a text for the phone's screen, every line ended by CR LF: start line
// to "sip:<target>", Via from the local host and port with the branch, "rport" and "alias",
// To, Call-ID, "CSeq: 1 MESSAGE", the text type, "Max-Forwards: 70", the User-Agent, a fixed
// From with its tag, the Content-Length, the empty line and the text.
std::string VyBuildTextScreenMessage(const std::string& target, const std::string& text,
                                     const std::string& localHost, std::uint32_t localPort,
                                     const CVyTextScreenIds& ids);
