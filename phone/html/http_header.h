// CVyHTMLHeader and CVyHTMLGetHeaderAndBody: the reader of one HTTP message that arrives in
// pieces, as the connection manager hands over socket data.
//
// The phone worker keeps one reader for the replies to its requests (status line, header,
// page) and one for the action-URL requests that reach its listening port; the SIP-trace
// manager keeps one for its replies. The owner adds each piece, looks at the complete flag,
// reads method, URI or status and the body once it is set, and resets the reader before the
// next message.
//
// A message is complete:
//   - with "Content-Length: n": once exactly n body bytes (the bytes after the blank line)
//     have arrived; the body is those n bytes;
//   - with "Transfer-Encoding: chunked": once the last chunk and its trailer have arrived;
//     the body is the decoded data;
//   - a request without either: at its blank line, with an empty body;
//   - a reply without either: once the body holds "</html>" in any case (the body ends
//     there; blanks after it are no part of it), or when the owner reports the end of the
//     connection (EndOfData); a reply whose status carries no body (1xx, 204, 304) at its
//     blank line.
// The outcome is the same however the message was cut into pieces.
//
// Input is bounded: a message above the reader's size limit (K_VYHTTP_MAX_REPLY_BYTES for
// replies, K_VYHTTP_MAX_REQUEST_BYTES for the requests that reach a listening port), or
// whose Content-Length would take it above that limit, is dropped with K_VYRES_FULL; a
// Content-Length that is not plain decimal, a chunk-size line that is not hexadecimal and a
// header line that is neither a start line nor a field is dropped with K_VYRES_FAIL. A
// dropped message frees what it held, and every further piece is answered with the same
// code and ignored until Reset.
//
// Text is 8-bit text as received; lengths count bytes. Header lines may end in LF or CR LF,
// mixed; empty lines before the start line are passed over. Content codings are not
// decoded: a reply with a Content-Encoding other than "identity", or a transfer coding
// other than "chunked", completes, but IsBodyReadable says that its body is no page.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "foundation/string_list.h"
#include "result/result_codes.h"

// Largest reply, header included, and largest request reaching a listening port.
constexpr std::size_t K_VYHTTP_MAX_REPLY_BYTES = 2u * 1024u * 1024u;
constexpr std::size_t K_VYHTTP_MAX_REQUEST_BYTES = 16u * 1024u;
// Longest chunk-size or trailer line of a chunked body (a longer one drops the message
// with K_VYRES_FULL).
constexpr std::size_t K_VYHTTP_MAX_CHUNK_LINE = 1024;
// Status code after a reset.
constexpr std::uint32_t K_VYHTTP_DEFAULT_STATUS = 200;

class CVyHTMLHeader {
public:
    // The field table entered (every name with an empty value), then Reset.
    CVyHTMLHeader();
    virtual ~CVyHTMLHeader() = default;

    // Lines emptied; the values of the field table emptied and every other name removed, so
    // that the map never holds more than the table and one message's fields; complete 0;
    // total length 0; status code 200; reason empty. Method, URI, raw target and version
    // stay.
    void Reset();

    // Reads the complete lines at the start of buffer (each ended by LF; a CR before it goes
    // with the trimming) until the header is complete or a line stops the reading; the
    // lines read are taken out of buffer, which keeps an unfinished line or, once complete,
    // the start of the body. Empty lines before the first line read are passed over.
    // K_VYRES_OK, or K_VYRES_FAIL when a line is neither a start line nor a field line (the
    // buffer then starts with that line).
    VyResult ParseHeader(std::string& buffer);
    // Reads one line without its line end: TRUE when reading goes on (a status line, a GET
    // or POST request line, a field line with ":"); FALSE for the empty line (complete is
    // set) and for a line that is none of these.
    bool ParseLine(const std::string& line);
    // Replaces each "%" and the (up to two) characters after it by the byte of their hex
    // digits: a character that is no hex digit ends the number and a byte 0 is left out, so
    // "%zz" vanishes, and so does a "%" at the end. "+" stays.
    static void DecodeURI(std::string& text);

    // 1 and the value when the lower-case name is in the field map (also with an empty
    // value), else 0 with value untouched.
    int GetValue(const std::string& name, std::string& value) const;

    // "HTTP" after a status line, "GET" or "POST" after a request line.
    const std::string& GetMethod() const { return m_method; }
    // The request target: %-decoded for a GET, as received for a POST.
    const std::string& GetURI() const { return m_uri; }
    // The request target exactly as received, so that a query is split before it is decoded.
    const std::string& GetRawTarget() const { return m_rawTarget; }
    // "1.1" after "HTTP/1.1 ..." (the first word from its sixth character on); the third
    // word of a request line ("HTTP/1.1").
    const std::string& GetVersion() const { return m_version; }
    // 200 after a reset; the number of the status line's second word (0 when it is none).
    std::uint32_t GetStatusCode() const { return m_statusCode; }
    // The word after the status code ("Not" of "404 Not Found").
    const std::string& GetReason() const { return m_reason; }
    int IsComplete() const { return m_complete; }
    // Characters of the lines read, without their line ends.
    std::uint32_t GetTotalLength() const { return m_totalLength; }
    // The lines read, trimmed, at most as many as the list takes.
    const CVyStringList& GetLines() const { return m_lines; }
    // TRUE once a request line (GET or POST) has been read since the last reset.
    bool IsRequest() const { return m_isRequest; }

private:
    // third: the third word, null when the line has none.
    void ReadStatusLine(const std::string& first, const std::string& second, const std::string* third);
    void ReadRequestLine(const std::string& first, const std::string& second, const std::string& third);
    bool ReadFieldLine(const std::string& line, const std::string& first);
    void KeepLine(const std::string& line);

    std::string m_method;
    std::string m_uri;
    std::string m_rawTarget;
    std::string m_version;
    CVyStringList m_lines;
    std::map<std::string, std::string> m_fields;
    int m_complete = 0;
    std::uint32_t m_totalLength = 0;
    std::uint32_t m_statusCode = K_VYHTTP_DEFAULT_STATUS;
    std::string m_reason;
    bool m_isRequest = false;
};

// How the body of a complete header is framed.
enum teVyHttpFraming : std::int32_t {
    K_VYHTTP_FRAMING_NONE = 0,      // header not complete yet
    K_VYHTTP_FRAMING_EMPTY = 1,     // no body
    K_VYHTTP_FRAMING_LENGTH = 2,    // Content-Length
    K_VYHTTP_FRAMING_CHUNKED = 3,   // Transfer-Encoding: chunked
    K_VYHTTP_FRAMING_HTML_END = 4,  // up to "</html>" or the end of the connection
};

class CVyHTMLGetHeaderAndBody {
public:
    // maxMessageBytes: the size limit of every message of this reader. Then Reset.
    explicit CVyHTMLGetHeaderAndBody(std::size_t maxMessageBytes = K_VYHTTP_MAX_REPLY_BYTES);
    virtual ~CVyHTMLGetHeaderAndBody() = default;

    // Ready for a new message: complete 0, expected length 0, body and buffers empty (their
    // memory freed), not dropped; the header's Reset.
    void Reset();

    // Takes the next piece of the message: K_VYRES_OK; K_VYRES_FULL or K_VYRES_FAIL when the
    // message is dropped, now or earlier (see the top of this file). A piece added to a
    // complete message is ignored (K_VYRES_OK).
    VyResult AddData(const std::string& data);
    // The connection has ended: a reply framed by "</html>" completes with the body it has.
    // K_VYRES_OK, or the code of a dropped message.
    VyResult EndOfData();

    int IsComplete() const { return m_complete; }
    const CVyHTMLHeader& GetHeader() const { return m_header; }
    // Before the header is complete: the bytes not yet read as header lines; afterwards the
    // body received so far (decoded, for a chunked body).
    const std::string& GetBody() const { return m_body; }
    // 0 before the header is complete and for a message without body, the Content-Length,
    // or -1 for a body framed otherwise.
    std::int32_t GetExpectedLength() const { return m_expectedLength; }
    teVyHttpFraming GetFraming() const { return m_framing; }
    // K_VYRES_OK, or the code with which the message was dropped.
    VyResult GetDropCode() const { return m_dropCode; }
    std::size_t GetLimit() const { return m_maxMessageBytes; }
    // FALSE when the message carries a Content-Encoding other than "identity" or a
    // Transfer-Encoding with a coding other than "chunked" and "identity": its body is no
    // page.
    bool IsBodyReadable() const;

private:
    VyResult Drop(VyResult code);
    // Chooses the framing once the header is complete.
    VyResult BeginBody();
    VyResult TakeHeaderBytes(const std::string& data);
    VyResult TakeBodyBytes(const std::string& data);
    VyResult TakeLengthBytes(const std::string& data);
    VyResult TakeHtmlBytes(const std::string& data);
    VyResult TakeChunkedBytes(const std::string& data);
    // Adds count bytes of the chunked body: FALSE once the message is above the limit.
    bool CountChunkBytes(std::size_t count);
    // One byte of a chunked body outside a chunk's data: K_VYRES_OK, or the drop code.
    VyResult TakeChunkByte(char c);

    CVyHTMLHeader m_header;
    int m_complete = 0;
    std::string m_body;
    std::int32_t m_expectedLength = 0;
    teVyHttpFraming m_framing = K_VYHTTP_FRAMING_NONE;
    std::size_t m_maxMessageBytes;
    // Bytes of the header lines read, line ends included.
    std::size_t m_headerBytes = 0;
    VyResult m_dropCode = K_VYRES_OK;
    // Chunked body: the bytes not decoded yet and where the decoder stands.
    enum class ChunkStep { Size, Data, DataEnd, DataEndLf, Trailer };
    // The size or trailer line read so far.
    std::string m_chunkLine;
    ChunkStep m_chunkStep = ChunkStep::Size;
    std::size_t m_chunkLeft = 0;
    // Bytes of the chunked body read so far.
    std::size_t m_chunkTaken = 0;
};
