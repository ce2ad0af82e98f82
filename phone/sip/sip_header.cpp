#include "phone/sip/sip_header.h"

#include "foundation/cstring.h"
#include "foundation/text.h"

namespace {

struct CMethodName {
    std::uint32_t value;
    const char* name;
};

constexpr CMethodName kMethods[] = {
    {K_VYSIP_METHOD_ACK, "ACK"},          {K_VYSIP_METHOD_INVITE, "INVITE"},
    {K_VYSIP_METHOD_BYE, "BYE"},          {K_VYSIP_METHOD_CANCEL, "CANCEL"},
    {K_VYSIP_METHOD_SUBSCRIBE, "SUBSCRIBE"}, {K_VYSIP_METHOD_NOTIFY, "NOTIFY"},
    {K_VYSIP_METHOD_REGISTER, "REGISTER"}, {K_VYSIP_METHOD_MESSAGE, "MESSAGE"},
    {K_VYSIP_METHOD_REFER, "REFER"},
};

// Request lines whose URI names the request user, and those whose URI is passed over.
constexpr std::uint32_t kMethodsWithUser =
    K_VYSIP_METHOD_ACK | K_VYSIP_METHOD_INVITE | K_VYSIP_METHOD_MESSAGE | K_VYSIP_METHOD_REFER;
constexpr std::uint32_t kMethodsWithoutUser =
    K_VYSIP_METHOD_BYE | K_VYSIP_METHOD_CANCEL | K_VYSIP_METHOD_NOTIFY | K_VYSIP_METHOD_REGISTER;

constexpr std::uint32_t kLowestStatus = 100;
constexpr std::uint32_t kHighestStatus = 699;

// The text before the first separator, and the rest behind it (npos: none).
std::string Before(const std::string& text, std::size_t at) { return at == std::string::npos ? text : text.substr(0, at); }
std::string After(const std::string& text, std::size_t at) {
    return at == std::string::npos ? std::string() : text.substr(at + 1);
}

// Start-line tokens: cut at every blank and semicolon, as the phone's lines are read; two
// separators in a row give an empty token.
std::string NextStartToken(const std::string& line, std::size_t& position) {
    if (position == std::string::npos || position > line.size()) {
        position = std::string::npos;
        return std::string();
    }
    const std::size_t end = line.find_first_of(" ;", position);
    std::string token = line.substr(position, end == std::string::npos ? std::string::npos : end - position);
    position = end == std::string::npos ? std::string::npos : end + 1;
    return VyTrimCopy(token);
}

// Whether text begins with the lower-case prefix, in any case.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::string lower = VyToLowerCopy(text.substr(0, std::char_traits<char>::length(prefix)));
    return lower == prefix;
}

}  // namespace

const char* VySIPMethodName(std::uint32_t method) {
    for (const CMethodName& entry : kMethods) {
        if (entry.value == method) return entry.name;
    }
    return "";
}

int VySIPIsKnownStatus(std::uint32_t code) {
    struct CRange {
        std::uint32_t low, high;
    };
    static constexpr CRange kKnown[] = {{100, 100}, {180, 183}, {200, 200}, {202, 202}, {300, 302}, {305, 305},
                                        {380, 380}, {400, 408}, {410, 410}, {413, 416}, {420, 421}, {423, 423},
                                        {480, 489}, {491, 491}, {493, 493}, {500, 505}, {513, 513}, {600, 600},
                                        {603, 604}, {606, 606}};
    for (const CRange& range : kKnown) {
        if (code >= range.low && code <= range.high) return 1;
    }
    return 0;
}

// ---- CVySIPAddress

void CVySIPAddress::Reset() {
    m_displayName.clear();
    m_user.clear();
    m_endpoint.Reset();
    m_uriParameters.clear();
    m_headerParameters.clear();
    m_scheme = K_VYSIP_SCHEME_OTHER;
}

int CVySIPAddress::GetHeaderParameter(const std::string& name, std::string& value) const {
    const auto found = m_headerParameters.find(name);
    if (found == m_headerParameters.end()) return 0;
    value = found->second;
    return 1;
}

void CVySIPAddress::SetScheme(const std::string& schemeText) {
    const std::string lower = VyToLowerCopy(VyTrimCopy(schemeText));
    m_scheme = lower == "sip" ? K_VYSIP_SCHEME_SIP : lower == "tel" ? K_VYSIP_SCHEME_TEL : K_VYSIP_SCHEME_OTHER;
}

VyResult CVySIPAddress::Parse(const std::string& text) {
    Reset();
    std::string work = VyTrimCopy(text);
    if (work.empty()) return K_VYRES_FAIL;
    if (work[0] == '"') {
        work = VyTrimCopy(work.substr(1));
        const std::size_t quote = work.find('"');
        m_displayName = Before(work, quote);
        work = VyTrimCopy(After(work, quote));
    }
    std::string uri;
    std::string uriParameters;
    std::string headerParameters;
    if (!work.empty() && work[0] == '<') {
        work = VyTrimCopy(work.substr(1));
        const std::size_t close = work.find('>');
        if (close != std::string::npos) {
            uri = work.substr(0, close);
            const std::size_t semicolon = uri.find(';');
            if (semicolon != std::string::npos) {
                uriParameters = VyTrimCopy(uri.substr(semicolon + 1));
                uri.resize(semicolon);
            }
            const std::string rest = work.substr(close + 1);
            const std::size_t restSemicolon = rest.find(';');
            if (restSemicolon != std::string::npos) headerParameters = VyTrimCopy(rest.substr(restSemicolon + 1));
        } else {
            const std::size_t semicolon = work.find(';');
            if (semicolon != std::string::npos) {
                uri = work.substr(0, semicolon);
                headerParameters = VyTrimCopy(work.substr(semicolon + 1));
            }
        }
    } else {
        const std::size_t semicolon = work.find(';');
        uri = Before(work, semicolon);
        if (semicolon != std::string::npos) headerParameters = VyTrimCopy(work.substr(semicolon + 1));
    }
    uri = VyTrimCopy(uri);
    if (uri.empty()) return K_VYRES_FAIL;
    const std::size_t at = uri.find('@');
    if (at != std::string::npos) {
        const std::string userPart = VyTrimCopy(uri.substr(0, at));
        const std::size_t colon = userPart.find(':');
        if (colon != std::string::npos) {
            SetScheme(userPart.substr(0, colon));
            m_user = userPart.substr(colon + 1);
        } else {
            m_user = userPart;
        }
        uri = VyTrimCopy(uri.substr(at + 1));
    } else {
        // Without a user the scheme still stands in front: it is no host.
        for (const char* scheme : {"sip:", "sips:", "tel:"}) {
            if (!StartsWithNoCase(uri, scheme)) continue;
            const std::size_t colon = uri.find(':');
            SetScheme(uri.substr(0, colon));
            uri = VyTrimCopy(uri.substr(colon + 1));
            break;
        }
    }
    const std::size_t colon = uri.find(':');
    m_endpoint.SetHost(VyTrimCopy(Before(uri, colon)), false);
    if (colon != std::string::npos) m_endpoint.SetPortText(uri.substr(colon + 1));
    ParseParameters(m_headerParameters, headerParameters);
    ParseParameters(m_uriParameters, uriParameters);
    return K_VYRES_OK;
}

void CVySIPAddress::ParseParameters(CVySIPParameterMap& map, const std::string& text) {
    map.clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t semicolon = text.find(';', start);
        const std::string token =
            VyTrimCopy(text.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start));
        if (!token.empty()) {
            const std::size_t equals = token.find('=');
            if (equals != std::string::npos && equals >= 1) {
                map[VyTrimCopy(token.substr(0, equals))] = VyTrimCopy(token.substr(equals + 1));
            } else {
                map[token] = std::string();
            }
        }
        if (semicolon == std::string::npos) break;
        start = semicolon + 1;
    }
}

// ---- CVySIPHeader

CVySIPHeader::CVySIPHeader() { Reset(); }

void CVySIPHeader::Reset() {
    m_result = K_VYRES_OK;
    m_version.clear();
    m_body.clear();
    m_lines.RemoveAll();
    for (auto& field : m_fields) field.second.clear();
    m_complete = 0;
    m_requestUser.clear();
    m_fromUser.clear();
    m_callId.clear();
    m_toTag.clear();
    m_fromTag.clear();
    m_kind = K_VYSIP_KIND_UNKNOWN;
    m_time.Clear();
    m_arrivalMs = 0;
    m_direction = 0;
    m_processed = 0;
    m_statusCode = K_VYSIP_STATUS_RESET;
    m_method = 0;
    m_contact.Reset();
    m_cseqNumber = 0;
    m_cseqMethod = 0;
}

VyResult CVySIPHeader::ParseHeader(std::string& text) {
    m_result = K_VYRES_OK;
    std::size_t position = 0;
    while (m_complete == 0) {
        const std::size_t lineEnd = text.find('\n', position);
        if (lineEnd == std::string::npos) break;
        int recognised = 0;
        ParseLine(VyTrimCopy(text.substr(position, lineEnd - position)), recognised);
        if (recognised == 0) break;
        position = lineEnd + 1;
    }
    // What was read goes; the body, the unread line or the unfinished tail stays.
    text.erase(0, position);
    return K_VYRES_OK;
}

VyResult CVySIPHeader::ParseLine(const std::string& line, int& recognised) {
    recognised = 0;
    if (line.empty()) {
        recognised = 1;
        m_complete = 1;
        TakeHeaderValues();
        return K_VYRES_OK;
    }
    std::size_t position = 0;
    const std::string first = VyToLowerCopy(NextStartToken(line, position));
    if (first == "sip/2.0") {
        m_kind = K_VYSIP_KIND_RESPONSE;
        SetStatusCode(NextStartToken(line, position));
        m_lines.AddTail(line);
        recognised = 1;
        return K_VYRES_OK;
    }
    const std::uint32_t method = MethodFromName(first);
    if ((method & (kMethodsWithUser | kMethodsWithoutUser)) != 0) {
        m_method = method;
        m_kind = K_VYSIP_KIND_REQUEST;
        const std::string uri = NextStartToken(line, position);
        if ((method & kMethodsWithUser) != 0) {
            CVySIPAddress address;
            address.Parse(uri);
            m_requestUser = address.GetUser();
        }
        m_version = NextStartToken(line, position);
        m_lines.AddTail(line);
        recognised = 1;
        return K_VYRES_OK;
    }
    const std::size_t tokenColon = first.find(':');
    if (tokenColon == std::string::npos) return K_VYRES_OK;
    // The first token starts the line, so its first colon is the line's first colon.
    const std::size_t colon = line.find(':');
    const std::string name = VyToLowerCopy(VyTrimCopy(line.substr(0, colon)));
    m_lines.AddTail(line);
    recognised = 1;
    const std::string value = VyTrimCopy(line.substr(colon + 1));
    if (!value.empty()) StoreField(name, value);
    return K_VYRES_OK;
}

void CVySIPHeader::StoreField(const std::string& name, const std::string& value) {
    std::string& stored = m_fields[name];
    stored = stored.empty() ? value : stored + "\n" + value;
}

std::string CVySIPHeader::FieldValue(const char* name) const {
    const auto found = m_fields.find(name);
    return found == m_fields.end() ? std::string() : found->second;
}

int CVySIPHeader::GetField(const std::string& name, std::string& value) const {
    const auto found = m_fields.find(VyToLowerCopy(name));
    if (found == m_fields.end()) return 0;
    value = found->second;
    return 1;
}

void CVySIPHeader::ReadCSeq() {
    const std::string cseq = VyTrimCopy(FieldValue("cseq"));
    const std::size_t blank = cseq.find(' ');
    SetCSeqNumber(VyTrimCopy(Before(cseq, blank)));
    m_cseqMethod = MethodFromName(After(cseq, blank));
}

void CVySIPHeader::TakeHeaderValues() {
    if (m_kind == K_VYSIP_KIND_REQUEST) {
        CVySIPAddress from;
        if (VySucceeded(from.Parse(FieldValue("from")))) {
            m_fromUser = from.GetUser();
            from.GetHeaderParameter("tag", m_fromTag);
        }
        m_contact.Parse(FieldValue("contact"));
        ReadCSeq();
    } else if (m_kind == K_VYSIP_KIND_RESPONSE) {
        ReadCSeq();
        m_method = m_cseqMethod;
        if (m_method == 0) m_result = K_VYRES_BADMETHOD;
        CVySIPAddress to;
        if (VySucceeded(to.Parse(FieldValue("to"))) && m_toTag.empty()) to.GetHeaderParameter("tag", m_toTag);
    } else {
        return;
    }
    m_callId = VyTrimCopy(FieldValue("call-id"));
}

void CVySIPHeader::CopyFrom(const CVySIPHeader& other) {
    m_version = other.m_version;
    m_lines = other.m_lines;
    m_complete = other.m_complete;
    m_requestUser = other.m_requestUser;
    m_fromUser = other.m_fromUser;
    m_kind = other.m_kind;
    m_callId = other.m_callId;
    m_toTag = other.m_toTag;
    m_fromTag = other.m_fromTag;
    m_time = other.m_time;
    m_arrivalMs = other.m_arrivalMs;
    m_direction = other.m_direction;
    m_processed = other.m_processed;
    m_statusCode = other.m_statusCode;
    m_method = other.m_method;
    m_contact = other.m_contact;
    m_cseqNumber = other.m_cseqNumber;
    m_cseqMethod = other.m_cseqMethod;
}

int CVySIPHeader::IsSameMessage(const CVySIPHeader& other) const {
    return m_kind == other.m_kind && m_method == other.m_method && m_statusCode == other.m_statusCode &&
                   m_version == other.m_version && m_requestUser == other.m_requestUser &&
                   m_fromUser == other.m_fromUser && m_callId == other.m_callId
               ? 1
               : 0;
}

std::uint32_t CVySIPHeader::MethodFromName(const std::string& name) {
    const std::string lower = VyToLowerCopy(VyTrimCopy(name));
    for (const CMethodName& entry : kMethods) {
        if (lower == VyToLowerCopy(entry.name)) return entry.value;
    }
    return 0;
}

VyResult CVySIPHeader::SetStatusCode(const std::string& text) {
    const std::string digits = VyTrimCopy(text);
    const bool decimal = digits.size() == 3 && digits.find_first_not_of("0123456789") == std::string::npos;
    std::uint32_t code = 0;
    if (decimal) VyStringToUnsigned(code, digits, 10);
    if (code < kLowestStatus || code > kHighestStatus) {
        m_statusCode = 0;
        return K_VYRES_BADSTATUS;
    }
    m_statusCode = code;
    return VySIPIsKnownStatus(code) != 0 ? K_VYRES_OK : K_VYRES_BADSTATUS;
}

void CVySIPHeader::SetCSeqNumber(const std::string& text) { VyStringToUnsigned(m_cseqNumber, text, 10); }

std::string& CVySIPHeader::GetCSeqText(std::string& text) const { return VyUIntToString(m_cseqNumber, text); }

// ---- CVySIPHeaderAndBody

void CVySIPHeaderAndBody::Reset() {
    m_result = K_VYRES_OK;
    m_complete = 0;
    m_expectedLength = 0;
    m_buffer.clear();
    m_header.Reset();
    m_totalBytes = 0;
    m_dropped = false;
}

VyResult CVySIPHeaderAndBody::Drop() {
    m_dropped = true;
    m_complete = 0;
    m_expectedLength = 0;
    m_header.Reset();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    return m_result = K_VYRES_FULL;
}

VyResult CVySIPHeaderAndBody::AddData(const std::string& text) {
    if (m_dropped) return m_result = K_VYRES_FULL;
    m_result = K_VYRES_OK;
    m_totalBytes += text.size();
    if (m_totalBytes > K_VYSIP_MAX_MESSAGE_BYTES) return Drop();
    m_buffer += text;
    if (m_header.IsComplete() != 0) {
        if (m_buffer.size() >= m_expectedLength) m_complete = 1;
        return m_result;
    }
    m_header.ParseHeader(m_buffer);
    if (m_header.IsComplete() == 0) return m_result;
    std::string length;
    m_header.GetField("content-length", length);
    VyStringToUnsigned(m_expectedLength, length, 10);
    // A length that does not fit the largest message ("-1" reads as 4294967295) never
    // completes: the message is dropped at once instead of waiting for ever.
    if (m_expectedLength > K_VYSIP_MAX_MESSAGE_BYTES) return Drop();
    if (m_expectedLength == 0 || m_buffer.size() >= m_expectedLength) m_complete = 1;
    return m_result;
}
