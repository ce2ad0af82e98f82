#include "phone/html/http_header.h"

#include <algorithm>
#include <vector>

#include "foundation/cstring.h"
#include "foundation/text.h"

namespace {

// The names every header knows, so that a field a message lacks reads as an empty value.
// "connection" and "server" appear twice; the capitalised "Transfer-Encoding" is a name of
// its own that reading never fills (names are lower-cased when read).
const char* const kFieldTable[] = {
    "accept", "accept-charset", "accept-encoding", "accept-language", "accept-ranges", "allow", "authorization",
    "cache-control", "connection", "connection-token", "content-encoding", "content-language", "content-length",
    "content-md5", "content-range", "content-type", "date", "etag", "expect", "expires", "from", "host", "if-match",
    "if-modified-since", "if-none-match", "if-range", "if-unmodified-since", "last-modified", "location",
    "max-forwards", "pragma", "proxy-authenticate", "proxy-authorization", "range", "referer", "retry-after",
    "server", "trailer", "Transfer-Encoding", "upgrade", "user-agent", "vary", "via", "warning", "www-authenticate",
    "keep-alive", "transfer-encoding", "cookie", "set-cookie", "content-disposition", "connection", "server",
};

constexpr const char kHtmlEnd[] = "</html>";
constexpr std::size_t kHtmlEndLength = sizeof(kHtmlEnd) - 1;

// The pieces of line between single blanks; consecutive blanks give empty pieces.
std::vector<std::string> SplitAtBlanks(const std::string& line) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = line.find(' ', start);
        tokens.push_back(line.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) return tokens;
        start = blank + 1;
    }
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A plain decimal number of at most limit: TRUE and the value.
bool ReadDecimal(const std::string& text, std::size_t limit, std::size_t& value, bool& tooLarge) {
    tooLarge = false;
    if (text.empty()) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        if (!tooLarge) {
            value = value * 10 + static_cast<std::size_t>(c - '0');
            tooLarge = value > limit;
        }
    }
    return true;
}

// The hexadecimal chunk size of a size line (extensions after ";" ignored): TRUE and the
// value, with tooLarge set above limit.
bool ReadChunkSize(std::string line, std::size_t limit, std::size_t& value, bool& tooLarge) {
    const std::size_t extension = line.find(';');
    if (extension != std::string::npos) line.erase(extension);
    VyTrim(line);
    tooLarge = false;
    if (line.empty()) return false;
    value = 0;
    for (char c : line) {
        const int digit = HexDigit(c);
        if (digit < 0) return false;
        if (!tooLarge) {
            value = value * 16 + static_cast<std::size_t>(digit);
            tooLarge = value > limit;
        }
    }
    return true;
}

bool HasNoBody(std::uint32_t status) { return (status >= 100 && status < 200) || status == 204 || status == 304; }

}  // namespace

// ---- CVyHTMLHeader

CVyHTMLHeader::CVyHTMLHeader() { Reset(); }

void CVyHTMLHeader::Reset() {
    m_lines.RemoveAll();
    // Names met in earlier messages go, so the map never grows beyond one message's fields.
    m_fields.clear();
    for (const char* name : kFieldTable) m_fields[name];
    m_complete = 0;
    m_totalLength = 0;
    m_statusCode = K_VYHTTP_DEFAULT_STATUS;
    m_reason.clear();
    m_isRequest = false;
}

VyResult CVyHTMLHeader::ParseHeader(std::string& buffer) {
    std::size_t start = 0;
    VyResult result = K_VYRES_OK;
    while (m_complete == 0) {
        const std::size_t end = buffer.find('\n', start);
        if (end == std::string::npos) break;
        const std::string line = VyTrimCopy(buffer.substr(start, end - start));
        // Empty lines before the start line are passed over (a peer may send a line end
        // after its previous message).
        const bool leading = line.empty() && m_totalLength == 0;
        if (!leading && !ParseLine(line) && m_complete == 0) {
            result = K_VYRES_FAIL;
            break;
        }
        start = end + 1;
    }
    buffer.erase(0, start);
    return result;
}

bool CVyHTMLHeader::ParseLine(const std::string& line) {
    if (line.empty()) {
        m_complete = 1;
        return false;
    }
    const std::vector<std::string> tokens = SplitAtBlanks(line);
    const std::string first = VyTrimCopy(tokens[0]);
    const std::string second = tokens.size() > 1 ? tokens[1] : std::string();
    const std::string third = tokens.size() > 2 ? tokens[2] : std::string();
    if (StartsWith(first, "HTTP")) {
        ReadStatusLine(first, second, tokens.size() > 2 ? &third : nullptr);
    } else if (StartsWith(first, "POST") || StartsWith(first, "GET")) {
        ReadRequestLine(first, second, third);
    } else {
        return ReadFieldLine(line, first);
    }
    KeepLine(line);
    return true;
}

void CVyHTMLHeader::ReadStatusLine(const std::string& first, const std::string& second, const std::string* third) {
    m_method = "HTTP";
    m_version = first.size() > 5 ? first.substr(5) : std::string();
    m_isRequest = false;
    if (second.empty()) return;
    VyStringToUnsigned(m_statusCode, second, 10);
    if (third != nullptr) m_reason = *third;
}

void CVyHTMLHeader::ReadRequestLine(const std::string& first, const std::string& second, const std::string& third) {
    m_method = StartsWith(first, "POST") ? "POST" : "GET";
    m_rawTarget = second;
    m_uri = second;
    if (m_method == "GET") DecodeURI(m_uri);
    m_version = third;
    m_isRequest = true;
}

bool CVyHTMLHeader::ReadFieldLine(const std::string& line, const std::string& first) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    // The name is cut at a blank before the colon ("Content-Type : x").
    const std::string name = VyToLowerCopy(VyTrimCopy(first.substr(0, colon)));
    const std::string value = VyTrimCopy(line.substr(colon + 1));
    if (!name.empty()) {
        std::string& stored = m_fields[name];
        // A repeated field keeps its last value; an empty one leaves the entry as it was.
        if (!value.empty()) stored = value;
    }
    KeepLine(line);
    return true;
}

void CVyHTMLHeader::KeepLine(const std::string& line) {
    // A line the full list refuses is still read.
    m_lines.AddTail(line);
    m_totalLength += static_cast<std::uint32_t>(line.size());
}

void CVyHTMLHeader::DecodeURI(std::string& text) {
    if (text.empty()) return;
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t percent = text.find('%', pos);
        if (percent == std::string::npos) break;
        out.append(text, pos, percent - pos);
        pos = percent + 1;
        const std::size_t digits = std::min<std::size_t>(2, text.size() - pos);
        if (digits == 0) break;
        unsigned value = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            const int digit = HexDigit(text[pos + i]);
            if (digit < 0) break;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        if ((value & 0xFF) != 0) out.push_back(static_cast<char>(value & 0xFF));
        pos += digits;
    }
    if (pos < text.size()) out.append(text, pos, std::string::npos);
    text = out;
}

int CVyHTMLHeader::GetValue(const std::string& name, std::string& value) const {
    const auto field = m_fields.find(name);
    if (field == m_fields.end()) return 0;
    value = field->second;
    return 1;
}

// ---- CVyHTMLGetHeaderAndBody

CVyHTMLGetHeaderAndBody::CVyHTMLGetHeaderAndBody(std::size_t maxMessageBytes) : m_maxMessageBytes(maxMessageBytes) {
    Reset();
}

void CVyHTMLGetHeaderAndBody::Reset() {
    m_complete = 0;
    m_expectedLength = 0;
    m_body.clear();
    m_body.shrink_to_fit();
    m_framing = K_VYHTTP_FRAMING_NONE;
    m_headerBytes = 0;
    m_dropCode = K_VYRES_OK;
    m_chunkLine.clear();
    m_chunkLine.shrink_to_fit();
    m_chunkStep = ChunkStep::Size;
    m_chunkLeft = 0;
    m_chunkTaken = 0;
    m_header.Reset();
}

VyResult CVyHTMLGetHeaderAndBody::Drop(VyResult code) {
    Reset();
    m_dropCode = code;
    return code;
}

VyResult CVyHTMLGetHeaderAndBody::AddData(const std::string& data) {
    if (m_dropCode != K_VYRES_OK) return m_dropCode;
    if (m_complete != 0) return K_VYRES_OK;
    if (m_framing != K_VYHTTP_FRAMING_NONE) return TakeBodyBytes(data);
    return TakeHeaderBytes(data);
}

VyResult CVyHTMLGetHeaderAndBody::TakeHeaderBytes(const std::string& data) {
    // Line by line, so that the size limit is met at the same line however the message was
    // cut; the body buffer holds the unfinished line.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = data.find('\n', start);
        const std::size_t piece = (end == std::string::npos ? data.size() : end + 1) - start;
        if (m_headerBytes + m_body.size() + piece > m_maxMessageBytes) return Drop(K_VYRES_FULL);
        m_body.append(data, start, piece);
        if (end == std::string::npos) return K_VYRES_OK;
        start = end + 1;
        const std::size_t lineBytes = m_body.size();
        if (VyFailed(m_header.ParseHeader(m_body))) return Drop(K_VYRES_FAIL);
        m_headerBytes += lineBytes - m_body.size();
        if (m_header.IsComplete() != 0) {
            const VyResult begun = BeginBody();
            if (VyFailed(begun)) return begun;
            return start < data.size() ? TakeBodyBytes(data.substr(start)) : K_VYRES_OK;
        }
    }
}

VyResult CVyHTMLGetHeaderAndBody::BeginBody() {
    std::string encoding;
    std::string length;
    m_header.GetValue("transfer-encoding", encoding);
    m_header.GetValue("content-length", length);
    if (VyToLowerCopy(encoding).find("chunked") != std::string::npos) {
        m_framing = K_VYHTTP_FRAMING_CHUNKED;
        m_expectedLength = -1;
        return K_VYRES_OK;
    }
    if (!length.empty()) {
        const std::size_t room = m_maxMessageBytes - m_headerBytes;
        std::size_t value = 0;
        bool tooLarge = false;
        if (!ReadDecimal(length, room, value, tooLarge)) return Drop(K_VYRES_FAIL);
        if (tooLarge) return Drop(K_VYRES_FULL);
        m_framing = K_VYHTTP_FRAMING_LENGTH;
        m_expectedLength = static_cast<std::int32_t>(value);
        m_complete = value == 0 ? 1 : 0;
        return K_VYRES_OK;
    }
    if (m_header.IsRequest() || HasNoBody(m_header.GetStatusCode())) {
        m_framing = K_VYHTTP_FRAMING_EMPTY;
        m_complete = 1;
        return K_VYRES_OK;
    }
    m_framing = K_VYHTTP_FRAMING_HTML_END;
    m_expectedLength = -1;
    return K_VYRES_OK;
}

VyResult CVyHTMLGetHeaderAndBody::TakeBodyBytes(const std::string& data) {
    switch (m_framing) {
        case K_VYHTTP_FRAMING_LENGTH:
            return TakeLengthBytes(data);
        case K_VYHTTP_FRAMING_CHUNKED:
            return TakeChunkedBytes(data);
        case K_VYHTTP_FRAMING_HTML_END:
            return TakeHtmlBytes(data);
        default:
            return K_VYRES_OK;
    }
}

VyResult CVyHTMLGetHeaderAndBody::TakeLengthBytes(const std::string& data) {
    // Bytes beyond the Content-Length are no part of this message.
    const std::size_t wanted = static_cast<std::size_t>(m_expectedLength) - m_body.size();
    m_body.append(data, 0, std::min(wanted, data.size()));
    m_complete = m_body.size() == static_cast<std::size_t>(m_expectedLength) ? 1 : 0;
    return K_VYRES_OK;
}

VyResult CVyHTMLGetHeaderAndBody::TakeHtmlBytes(const std::string& data) {
    // The body ends with its first "</html>" in any case; bytes after it are not the page's.
    const std::size_t searchFrom = m_body.size() >= kHtmlEndLength - 1 ? m_body.size() - (kHtmlEndLength - 1) : 0;
    m_body += data;
    std::string tail = m_body.substr(searchFrom);
    VyToLower(tail);
    const std::size_t found = tail.find(kHtmlEnd);
    if (found != std::string::npos) m_body.erase(searchFrom + found + kHtmlEndLength);
    if (m_headerBytes + m_body.size() > m_maxMessageBytes) return Drop(K_VYRES_FULL);
    m_complete = found != std::string::npos ? 1 : 0;
    return K_VYRES_OK;
}

VyResult CVyHTMLGetHeaderAndBody::TakeChunkedBytes(const std::string& data) {
    // Byte by byte (data runs in one step), each byte counted against the limit before it
    // is read, so that the outcome does not depend on where the pieces were cut.
    std::size_t pos = 0;
    while (pos < data.size() && m_complete == 0) {
        if (m_chunkStep == ChunkStep::Data) {
            const std::size_t count = std::min(m_chunkLeft, data.size() - pos);
            if (!CountChunkBytes(count)) return Drop(K_VYRES_FULL);
            m_body.append(data, pos, count);
            pos += count;
            m_chunkLeft -= count;
            if (m_chunkLeft == 0) m_chunkStep = ChunkStep::DataEnd;
            continue;
        }
        if (!CountChunkBytes(1)) return Drop(K_VYRES_FULL);
        const VyResult result = TakeChunkByte(data[pos++]);
        if (VyFailed(result)) return Drop(result);
    }
    return K_VYRES_OK;
}

bool CVyHTMLGetHeaderAndBody::CountChunkBytes(std::size_t count) {
    m_chunkTaken += count;
    return m_headerBytes + m_chunkTaken <= m_maxMessageBytes;
}

VyResult CVyHTMLGetHeaderAndBody::TakeChunkByte(char c) {
    switch (m_chunkStep) {
        case ChunkStep::DataEnd:
            // CR LF, or a bare LF, after the chunk's data.
            if (c != '\r' && c != '\n') return K_VYRES_FAIL;
            m_chunkStep = c == '\r' ? ChunkStep::DataEndLf : ChunkStep::Size;
            return K_VYRES_OK;
        case ChunkStep::DataEndLf:
            if (c != '\n') return K_VYRES_FAIL;
            m_chunkStep = ChunkStep::Size;
            return K_VYRES_OK;
        default:
            break;
    }
    if (c != '\n') {
        m_chunkLine += c;
        return m_chunkLine.size() > K_VYHTTP_MAX_CHUNK_LINE ? K_VYRES_FULL : K_VYRES_OK;
    }
    const std::string line = m_chunkLine;
    m_chunkLine.clear();
    if (m_chunkStep == ChunkStep::Trailer) {
        if (VyTrimCopy(line).empty()) m_complete = 1;
        return K_VYRES_OK;
    }
    std::size_t size = 0;
    bool tooLarge = false;
    if (!ReadChunkSize(line, m_maxMessageBytes, size, tooLarge)) return K_VYRES_FAIL;
    if (tooLarge) return K_VYRES_FULL;
    m_chunkLeft = size;
    m_chunkStep = size == 0 ? ChunkStep::Trailer : ChunkStep::Data;
    return K_VYRES_OK;
}

VyResult CVyHTMLGetHeaderAndBody::EndOfData() {
    if (m_dropCode != K_VYRES_OK) return m_dropCode;
    if (m_framing == K_VYHTTP_FRAMING_HTML_END) m_complete = 1;
    return K_VYRES_OK;
}

bool CVyHTMLGetHeaderAndBody::IsBodyReadable() const {
    std::string coding;
    m_header.GetValue("content-encoding", coding);
    if (!coding.empty() && VyToLowerCopy(coding) != "identity") return false;
    std::string transfer;
    m_header.GetValue("transfer-encoding", transfer);
    std::size_t start = 0;
    while (start <= transfer.size()) {
        const std::size_t comma = std::min(transfer.find(',', start), transfer.size());
        const std::string name = VyToLowerCopy(VyTrimCopy(transfer.substr(start, comma - start)));
        if (!name.empty() && name != "chunked" && name != "identity") return false;
        start = comma + 1;
    }
    return true;
}
