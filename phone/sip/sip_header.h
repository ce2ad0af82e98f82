// The SIP message parser of the trace reader: CVySIPAddress (one address: request URI,
// From, To, Contact), CVySIPHeader (one parsed message) and CVySIPHeaderAndBody (collects
// the text of one message, has its header parsed and keeps the rest as the body).
//
// The trace page of a phone lists the SIP messages it sent and received; the session
// buffer (phone/sip/sip_session_buffer.h) cuts it into message texts, and this parser gives
// the few values the dialog state machine works with: kind, method, status code, Call-ID,
// CSeq, the users of the request URI and of From, and the body.
//
// Text is 8-bit text as received; names are compared on lower-cased copies. The parser never
// stops on malformed input: a line it cannot read ends the header parse (the message then
// never completes), a field that does not parse leaves its members empty or 0.
//
// Input is bounded: a message above K_VYSIP_MAX_MESSAGE_BYTES, or whose Content-Length
// would take it above that size, is dropped (K_VYRES_FULL) and never completes.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "foundation/computer_ident.h"
#include "foundation/ntp_time.h"
#include "foundation/string_list.h"
#include "result/result_codes.h"

// Largest SIP message, header and body, that the collector takes.
constexpr std::size_t K_VYSIP_MAX_MESSAGE_BYTES = 64u * 1024u;

// Method values, one bit each.
constexpr std::uint32_t K_VYSIP_METHOD_ACK = 0x1;
constexpr std::uint32_t K_VYSIP_METHOD_INVITE = 0x2;
constexpr std::uint32_t K_VYSIP_METHOD_BYE = 0x4;
constexpr std::uint32_t K_VYSIP_METHOD_CANCEL = 0x8;
constexpr std::uint32_t K_VYSIP_METHOD_SUBSCRIBE = 0x10;
constexpr std::uint32_t K_VYSIP_METHOD_NOTIFY = 0x20;
constexpr std::uint32_t K_VYSIP_METHOD_REGISTER = 0x40;
constexpr std::uint32_t K_VYSIP_METHOD_MESSAGE = 0x80;
constexpr std::uint32_t K_VYSIP_METHOD_REFER = 0x100;

// Message kinds.
constexpr std::int32_t K_VYSIP_KIND_UNKNOWN = 0;
constexpr std::int32_t K_VYSIP_KIND_REQUEST = 1;
constexpr std::int32_t K_VYSIP_KIND_RESPONSE = 2;

// Directions of a stored message.
constexpr std::int32_t K_VYSIP_SENT_BY_PHONE = 0;
constexpr std::int32_t K_VYSIP_RECEIVED_BY_PHONE = 1;

// URI schemes.
constexpr std::int32_t K_VYSIP_SCHEME_OTHER = 0;
constexpr std::int32_t K_VYSIP_SCHEME_SIP = 1;
constexpr std::int32_t K_VYSIP_SCHEME_TEL = 2;

// The status code of a record after a reset.
constexpr std::uint32_t K_VYSIP_STATUS_RESET = 200;

// The name of a method value ("ACK" ... "REFER"); any other value gives an empty name.
const char* VySIPMethodName(std::uint32_t method);

// 1 when the code is one of the status codes of the known table (100, 180-183, 200, 202,
// 300-302, 305, 380, 400-408, 410, 413-416, 420, 421, 423, 480-489, 491, 493, 500-505, 513,
// 600, 603, 604, 606), else 0.
int VySIPIsKnownStatus(std::uint32_t code);

using CVySIPParameterMap = std::map<std::string, std::string>;

// ---------------------------------------------------------------------------------------
// One address: [ "display name" ] [<] scheme:user@host[:port][;uri parameters] [>]
// [;header parameters].
class CVySIPAddress {
public:
    CVySIPAddress() = default;
    virtual ~CVySIPAddress() = default;

    // Every member empty, scheme 0.
    void Reset();
    // Reads the address text. 0; K_VYRES_FAIL for an empty text or an empty URI (the record
    // then holds what was read before the failure). A display name without its closing
    // quote runs to the end of the text (and so leaves no URI). A URI without "@" is all host
    // (and port), after a leading "sip:", "sips:" or "tel:" which is its scheme.
    VyResult Parse(const std::string& text);
    // Empties map, then reads "name=value;name;..." into it: names and values trimmed and
    // kept in their case, a token without "=" (or starting with it) a name with an empty
    // value, empty tokens passed over, a later equal name replacing the value.
    static void ParseParameters(CVySIPParameterMap& map, const std::string& text);
    // scheme := 1 for "sip", 2 for "tel" (any case), else 0.
    void SetScheme(const std::string& schemeText);

    const std::string& GetDisplayName() const { return m_displayName; }
    const std::string& GetUser() const { return m_user; }
    const CVyComputerIdent& GetEndpoint() const { return m_endpoint; }
    const CVySIPParameterMap& GetUriParameters() const { return m_uriParameters; }
    const CVySIPParameterMap& GetHeaderParameters() const { return m_headerParameters; }
    std::int32_t GetScheme() const { return m_scheme; }
    // The header parameter's value: 1 and value when present, else 0.
    int GetHeaderParameter(const std::string& name, std::string& value) const;

private:
    std::string m_displayName;
    std::string m_user;
    CVyComputerIdent m_endpoint;
    CVySIPParameterMap m_uriParameters;
    CVySIPParameterMap m_headerParameters;
    std::int32_t m_scheme = K_VYSIP_SCHEME_OTHER;
};

// ---------------------------------------------------------------------------------------
// One SIP message. Request lines are recognised for ACK, INVITE, MESSAGE, REFER (with their
// request user) and BYE, CANCEL, NOTIFY, REGISTER (without); any other start line (SUBSCRIBE,
// OPTIONS, ...) ends the parse with kind 0.
class CVySIPHeader {
public:
    // Empty lists and maps, then Reset.
    CVySIPHeader();
    virtual ~CVySIPHeader() = default;
    CVySIPHeader(const CVySIPHeader&) = delete;
    CVySIPHeader& operator=(const CVySIPHeader&) = delete;

    // Result 0; texts and lines emptied; every field value emptied (the names stay); kind,
    // complete, direction, processed, method, CSeq 0; time and arrival zero; status 200;
    // contact reset.
    void Reset();
    // Reads the complete lines of text (ending in LF; a CR before it is trimmed off) until
    // the empty line that ends the header, or a line it does not recognise. On return text
    // holds what was not consumed: after the empty line, the body; else the line that was
    // not recognised or the unfinished last line, so that the parse goes on there once more
    // text has been appended. Always 0.
    VyResult ParseHeader(std::string& text);
    // One line, trimmed: recognised 1 for the empty line (complete := 1, then the values of
    // the header are taken), a status line, a known request line or a field line "name:
    // value"; else 0. Always 0.
    VyResult ParseLine(const std::string& line, int& recognised);
    // 1 and the value of the field of the name (any case), else 0 and value untouched.
    int GetField(const std::string& name, std::string& value) const;
    // Copies every member except the result, the body and the fields.
    void CopyFrom(const CVySIPHeader& other);
    // 1 when kind, method, status code, version, request user, from user and Call-ID are
    // equal, else 0.
    int IsSameMessage(const CVySIPHeader& other) const;

    // The method value of a name (any case, trimmed), the whole bit value (MESSAGE 0x80,
    // REFER 0x100); 0 for no known method.
    static std::uint32_t MethodFromName(const std::string& name);
    // Reads a decimal status code: a code of 100 to 699 is stored, and the result is 0 when
    // it is in the known table, else K_VYRES_BADSTATUS; a text that is no such code stores 0
    // (never a success) and gives K_VYRES_BADSTATUS.
    VyResult SetStatusCode(const std::string& text);
    // The CSeq number read as decimal text.
    void SetCSeqNumber(const std::string& text);
    // The CSeq number as decimal text; returns text.
    std::string& GetCSeqText(std::string& text) const;

    VyResult GetResult() const { return m_result; }
    const std::string& GetVersion() const { return m_version; }
    const std::string& GetBody() const { return m_body; }
    void SetBody(const std::string& body) { m_body = body; }
    const CVyStringList& GetLines() const { return m_lines; }
    int IsComplete() const { return m_complete; }
    const std::string& GetRequestUser() const { return m_requestUser; }
    const std::string& GetFromUser() const { return m_fromUser; }
    std::int32_t GetKind() const { return m_kind; }
    const std::string& GetCallId() const { return m_callId; }
    const std::string& GetToTag() const { return m_toTag; }
    const std::string& GetFromTag() const { return m_fromTag; }
    const CVyNTPTime& GetTime() const { return m_time; }
    void SetTime(const CVyNTPTime& time) { m_time = time; }
    // The monotonic milliseconds (foundation/clock.h) at which the session buffer stored the
    // message; its age is counted from here.
    std::uint64_t GetArrivalMs() const { return m_arrivalMs; }
    void SetArrivalMs(std::uint64_t ms) { m_arrivalMs = ms; }
    std::int32_t GetDirection() const { return m_direction; }
    void SetDirection(std::int32_t direction) { m_direction = direction; }
    std::int32_t GetProcessed() const { return m_processed; }
    void SetProcessed(std::int32_t processed) { m_processed = processed; }
    std::uint32_t GetStatusCode() const { return m_statusCode; }
    std::uint32_t GetMethod() const { return m_method; }
    const CVySIPAddress& GetContact() const { return m_contact; }
    std::uint32_t GetCSeqNumber() const { return m_cseqNumber; }
    std::uint32_t GetCSeqMethod() const { return m_cseqMethod; }

private:
    // The values taken once the empty line has been read.
    void TakeHeaderValues();
    void ReadCSeq();
    void StoreField(const std::string& name, const std::string& value);
    std::string FieldValue(const char* name) const;

    VyResult m_result = K_VYRES_OK;
    std::string m_version;
    std::string m_body;
    CVyStringList m_lines;
    std::map<std::string, std::string> m_fields;
    int m_complete = 0;
    std::string m_requestUser;
    std::string m_fromUser;
    std::int32_t m_kind = K_VYSIP_KIND_UNKNOWN;
    std::string m_callId;
    std::string m_toTag;
    std::string m_fromTag;
    CVyNTPTime m_time;
    std::uint64_t m_arrivalMs = 0;
    std::int32_t m_direction = 0;
    std::int32_t m_processed = 0;
    std::uint32_t m_statusCode = K_VYSIP_STATUS_RESET;
    std::uint32_t m_method = 0;
    CVySIPAddress m_contact;
    std::uint32_t m_cseqNumber = 0;
    std::uint32_t m_cseqMethod = 0;
};

// ---------------------------------------------------------------------------------------
// The text of one message, given in one or more pieces.
class CVySIPHeaderAndBody {
public:
    CVySIPHeaderAndBody() { Reset(); }
    virtual ~CVySIPHeaderAndBody() = default;

    // complete 0, expected length 0, buffer empty, header reset, nothing dropped.
    void Reset();
    // Appends the piece. While the header is incomplete it is parsed on the buffer; once its
    // empty line has been read the buffer holds the body, and the message is complete when
    // the body holds Content-Length bytes (at once without the field, or with 0). Lengths
    // count the bytes as given. 0; K_VYRES_FULL once the message has grown above
    // K_VYSIP_MAX_MESSAGE_BYTES or its Content-Length would take it there: the message is
    // dropped (header reset, buffer emptied, never complete) and every further piece gives
    // the same code until Reset.
    VyResult AddData(const std::string& text);

    VyResult GetResult() const { return m_result; }
    const CVySIPHeader& GetHeader() const { return m_header; }
    int IsComplete() const { return m_complete; }
    const std::string& GetBuffer() const { return m_buffer; }
    std::uint32_t GetExpectedLength() const { return m_expectedLength; }

private:
    VyResult Drop();

    VyResult m_result = K_VYRES_OK;
    CVySIPHeader m_header;
    int m_complete = 0;
    std::string m_buffer;
    std::uint32_t m_expectedLength = 0;
    std::size_t m_totalBytes = 0;
    bool m_dropped = false;
};
