/*
 * Checks the reader that puts HTTP messages together from pieces as a connection delivers them.
 * The header object takes lines off the front of a buffer, and the reader around it frames the
 * body by length, by chunks, by the end of the page or by the end of the connection, all within a
 * byte limit. Most framings are run through every possible cut, since the result must not depend
 * on where the pieces end. A reader takes one message, then ignores or refuses data until it is
 * reset.
 */
#include "phone/html/http_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a reader shows after a message has been fed to it.
struct Outcome {
    int complete = 0;
    // Stays K_VYRES_OK while a message is merely unfinished; another value means it was given up.
    VyResult drop = K_VYRES_OK;
    std::string method;
    std::string uri;
    // The target as received, before any percent decoding.
    std::string rawTarget;
    std::string version;
    std::uint32_t status = 0;
    std::string reason;
    std::string body;

    // The comparison of cuts sees only what is listed here, so a new field has to be added here as
    // well as in the output below.
    bool operator==(const Outcome& o) const {
        return complete == o.complete && drop == o.drop && method == o.method && uri == o.uri &&
               rawTarget == o.rawTarget && version == o.version && status == o.status && reason == o.reason &&
               body == o.body;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    // Hex is for the drop code only; the stream has to go back to decimal, or the status would be
    // printed in hex too.
    return out << "complete=" << o.complete << " drop=" << std::hex << o.drop << std::dec << " method=" << o.method
               << " uri=" << o.uri << " raw=" << o.rawTarget << " version=" << o.version << " status=" << o.status
               << " reason=" << o.reason << " body=[" << o.body << "]";
}

Outcome Look(const CVyHTMLGetHeaderAndBody& reader) {
    Outcome o;
    // A dropped message and an unfinished one both give 0 here, and only the drop code below tells
    // them apart.
    o.complete = reader.IsComplete();
    o.drop = reader.GetDropCode();
    o.method = reader.GetHeader().GetMethod();
    o.uri = reader.GetHeader().GetURI();
    o.rawTarget = reader.GetHeader().GetRawTarget();
    o.version = reader.GetHeader().GetVersion();
    o.status = reader.GetHeader().GetStatusCode();
    o.reason = reader.GetHeader().GetReason();
    o.body = reader.GetBody();
    return o;
}

Outcome Feed(const std::vector<std::string>& pieces, std::size_t limit = K_VYHTTP_MAX_REPLY_BYTES) {
    CVyHTMLGetHeaderAndBody reader(limit);
    // The result of each call is not looked at: a drop is kept in the reader and read from there,
    // even when further pieces follow it.
    for (const std::string& piece : pieces) reader.AddData(piece);
    return Look(reader);
}

// The outcome of the message in one piece, after checking that every cut into two pieces
// and the cut into single bytes give the same.
Outcome FeedEverySplit(const std::string& message, std::size_t limit = K_VYHTTP_MAX_REPLY_BYTES) {
    const Outcome whole = Feed({message}, limit);
    // Both parts hold at least one byte. Some cuts fall between CR and LF, inside a field name,
    // inside a chunk size or inside "</html>", the places where a reader that expects whole lines
    // would go wrong.
    for (std::size_t cut = 1; cut < message.size(); ++cut) {
        EXPECT_EQ(Feed({message.substr(0, cut), message.substr(cut)}, limit), whole) << "cut at " << cut;
    }
    std::vector<std::string> bytes;
    // Single bytes reach states that two pieces do not, such as several waits within the same
    // line.
    for (char c : message) bytes.emplace_back(1, c);
    EXPECT_EQ(Feed(bytes, limit), whole) << "byte by byte";
    return whole;
}

std::string Field(const CVyHTMLHeader& header, const std::string& name) {
    // The preset text remains when the header does not know the name, which keeps that apart from
    // a known name with an empty value.
    std::string value = "untouched";
    header.GetValue(name, value);
    return value;
}

struct MessageCase {
    const char* why;
    std::string message;
    int complete;
    VyResult drop;
    // "HTTP" for a reply, since the method is the first word of its first line up to the slash.
    std::string method;
    // 200 is also the value when no status was read, as with requests, a status line without a
    // code or a dropped message. A code that is no number gives 0.
    std::uint32_t status;
    // Holds one word at most: "Not Found" is kept as "Not".
    std::string reason;
    // Empty in the rows that drop the message, because a drop clears what was read so far; the
    // reason is lost with it, while the method stays.
    std::string body;
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.why; }

class HttpMessageTable : public ::testing::TestWithParam<MessageCase> {};

TEST_P(HttpMessageTable, GivesTheSameOutcomeForEveryCut) {
    const MessageCase& c = GetParam();
    // Target and version are compared only between the cuts; the tests further down check their
    // values.
    const Outcome o = FeedEverySplit(c.message);
    EXPECT_EQ(o.complete, c.complete);
    EXPECT_EQ(o.drop, c.drop);
    EXPECT_EQ(o.method, c.method);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.reason, c.reason);
    EXPECT_EQ(o.body, c.body);
}

// Serves both as the sent page and as the expected body, which shows that the blanks sent after it
// are cut off.
const std::string kPage = "<html><body>x</body></html>";

// Chunk sizes are hex, so "a" announces 10 bytes, and anything after ";" is passed over: 5 bytes
// and then 7 give the 12 of "hello world!". Chunks decide over a Content-Length. With neither, a
// reply waits for "</html>" or the end of the connection, except for a status such as 204 that has
// no body. A GET is complete at its blank line. Sizes must be plain digits: "5x" and "+5" fail,
// and a number too large for the limit gives K_VYRES_FULL before its body arrives.
INSTANTIATE_TEST_SUITE_P(
    Framings, HttpMessageTable,
    ::testing::Values(
        MessageCase{"length, exact", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 1, K_VYRES_OK, "HTTP", 200,
                    "OK", "hello"},
        MessageCase{"length, bytes beyond it are no part of the body",
                    "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello world", 1, K_VYRES_OK, "HTTP", 200, "OK",
                    "hello"},
        MessageCase{"length, body short of it: not complete",
                    "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", 0, K_VYRES_OK, "HTTP", 200, "OK", "hel"},
        MessageCase{"length 0", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 1, K_VYRES_OK, "HTTP", 200, "OK", ""},
        MessageCase{"LF-only head", "HTTP/1.1 200 OK\nContent-Length: 2\n\nab", 1, K_VYRES_OK, "HTTP", 200, "OK",
                    "ab"},
        MessageCase{"mixed line ends", "HTTP/1.1 200 OK\nContent-Length: 2\r\n\nab", 1, K_VYRES_OK, "HTTP", 200,
                    "OK", "ab"},
        MessageCase{"line ends before the status line are passed over",
                    "\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nab", 1, K_VYRES_OK, "HTTP", 200, "OK", "ab"},
        MessageCase{"no length: the page ends with </html>, blanks after it are no part of it",
                    "HTTP/1.1 200 OK\r\n\r\n" + kPage + " \r\n ", 1, K_VYRES_OK, "HTTP", 200, "OK", kPage},
        MessageCase{"no length: </html> in any case", "HTTP/1.1 200 OK\r\n\r\n<HTML>y</HTML>", 1, K_VYRES_OK, "HTTP",
                    200, "OK", "<HTML>y</HTML>"},
        MessageCase{"no length, header only: waits for the page or the end of the connection",
                    "HTTP/1.1 200 OK\r\n\r\n", 0, K_VYRES_OK, "HTTP", 200, "OK", ""},
        MessageCase{"no length, a status without body", "HTTP/1.1 204 No Content\r\n\r\n", 1, K_VYRES_OK, "HTTP",
                    204, "No", ""},
        MessageCase{"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n7;x=y\r\n world!\r\n0\r\n\r\n",
                    1, K_VYRES_OK, "HTTP", 200, "OK", "hello world!"},
        MessageCase{"chunked with a trailer and LF-only lines",
                    "HTTP/1.1 200 OK\nTransfer-Encoding: Chunked\n\na\n0123456789\n0\nX-After: 1\n\n", 1, K_VYRES_OK,
                    "HTTP", 200, "OK", "0123456789"},
        MessageCase{"chunked wins over a length",
                    "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n",
                    1, K_VYRES_OK, "HTTP", 200, "OK", "ab"},
        MessageCase{"chunked, last chunk missing", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n",
                    0, K_VYRES_OK, "HTTP", 200, "OK", "ab"},
        MessageCase{"401", "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n\r\n",
                    1, K_VYRES_OK, "HTTP", 401, "Unauthorized", ""},
        MessageCase{"404 keeps one word of the reason", "HTTP/1.1 404 Not Found\r\nContent-Length: 1\r\n\r\n-", 1,
                    K_VYRES_OK, "HTTP", 404, "Not", "-"},
        MessageCase{"status that is no number", "HTTP/1.1 abc\r\nContent-Length: 0\r\n\r\n", 1, K_VYRES_OK, "HTTP", 0,
                    "", ""},
        MessageCase{"status line without code", "HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 1, K_VYRES_OK, "HTTP", 200,
                    "", ""},
        MessageCase{"callback request: complete at its blank line",
                    "GET /IncomingCall?callid=a%3Ab HTTP/1.1\r\nHost:127.0.0.1\r\n\r\nignored", 1, K_VYRES_OK, "GET",
                    200, "", ""},
        MessageCase{"POST with a body", "POST /x HTTP/1.1\nContent-Length: 3\n\na=b", 1, K_VYRES_OK, "POST", 200, "",
                    "a=b"},
        MessageCase{"length that is not plain decimal", "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nhello", 0,
                    K_VYRES_FAIL, "HTTP", 200, "", ""},
        MessageCase{"length with a sign", "HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\nhello", 0, K_VYRES_FAIL, "HTTP",
                    200, "", ""},
        MessageCase{"length above the limit", "HTTP/1.1 200 OK\r\nContent-Length: 2097153\r\n\r\nhello", 0,
                    K_VYRES_FULL, "HTTP", 200, "", ""},
        MessageCase{"length far above any number",
                    "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999999\r\n\r\nx", 0, K_VYRES_FULL, "HTTP",
                    200, "", ""},
        MessageCase{"a line that is no field", "HTTP/1.1 200 OK\r\nfolded line\r\n\r\n", 0, K_VYRES_FAIL, "HTTP", 200, "",
                    ""},
        MessageCase{"another method", "PUT /x HTTP/1.1\r\n\r\n", 0, K_VYRES_FAIL, "", 200, "", ""},
        MessageCase{"chunk size that is no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 0,
                    K_VYRES_FAIL, "HTTP", 200, "", ""},
        MessageCase{"chunk data not ended by a line end",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n", 0, K_VYRES_FAIL, "HTTP", 200, "",
                    ""},
        MessageCase{"chunk above the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7FFFFFFF\r\n", 0,
                    K_VYRES_FULL, "HTTP", 200, "", ""}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return "case" + std::to_string(info.index); });

TEST(HttpHeader, StatusReplyInOnePieceReadsEveryPartOfTheHeader) {
    CVyHTMLGetHeaderAndBody reader;
    ASSERT_EQ(reader.AddData("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"), K_VYRES_OK);
    const CVyHTMLHeader& header = reader.GetHeader();
    EXPECT_EQ(header.GetVersion(), "1.1");
    EXPECT_EQ(Field(header, "content-length"), "5");
    // The total counts the text of the lines without their line ends: 15 for the status line and
    // 17 for the length field.
    EXPECT_EQ(header.GetTotalLength(), 32u);
    // The blank line that ends the header is not listed.
    EXPECT_EQ(header.GetLines().GetCount(), 2u);
    EXPECT_EQ(reader.GetExpectedLength(), 5);
}

// Cut after "hel", the reply waits for the rest; a header split inside a line waits for its
// body as well.
TEST(HttpHeader, LengthCompletesOnlyWithTheLastBodyByte) {
    CVyHTMLGetHeaderAndBody reader;
    // The cut falls inside a field name, so the first part has to be kept until the rest of the
    // line comes.
    reader.AddData("HTTP/1.1 200 OK\r\nContent-Le");
    reader.AddData("ngth: 5\r\n\r\nhel");
    EXPECT_EQ(reader.IsComplete(), 0);
    EXPECT_EQ(Field(reader.GetHeader(), "content-length"), "5");
    reader.AddData("lo");
    EXPECT_EQ(reader.IsComplete(), 1);
    EXPECT_EQ(reader.GetBody(), "hello");
}

TEST(HttpHeader, PageWithoutLengthCompletesAtTheEndOfTheConnection) {
    CVyHTMLGetHeaderAndBody reader;
    reader.AddData("HTTP/1.1 200 OK\r\n\r\n<html>cut");
    EXPECT_EQ(reader.IsComplete(), 0);
    // -1 stands for a body whose length is not known, which is why only "</html>" or the end of
    // the connection can complete it.
    EXPECT_EQ(reader.GetExpectedLength(), -1);
    // The closing of the connection counts as a proper end here, although the page breaks off.
    EXPECT_EQ(reader.EndOfData(), K_VYRES_OK);
    EXPECT_EQ(reader.IsComplete(), 1);
    EXPECT_EQ(reader.GetBody(), "<html>cut");
}

TEST(HttpHeader, RequestLinesKeepTheRawTargetBesideTheDecodedOne) {
    // Only the target of a GET is decoded; a POST keeps "%3A" in both forms. "%zz" and "%00" leave
    // no character at all, a "+" stays a "+", and "%4" at the end gives the byte 4. A line that
    // ends after its target has an empty version. Unlike a reply, whose version reads "1.1", a
    // request keeps "HTTP/" in front of it.
    struct {
        std::string line;
        std::string uri;
        std::string raw;
        std::string version;
    } cases[] = {
        {"GET /IncomingCall?callid=a%3Ab HTTP/1.1", "/IncomingCall?callid=a:b", "/IncomingCall?callid=a%3Ab",
         "HTTP/1.1"},
        {"GET / HTTP/1.1", "/", "/", "HTTP/1.1"},
        {"GET /a%zzb HTTP/1.0", "/ab", "/a%zzb", "HTTP/1.0"},
        {"GET /a%00b+c%41%4", "/ab+cA\x04", "/a%00b+c%41%4", ""},
        {"POST /a%3Ab HTTP/1.1", "/a%3Ab", "/a%3Ab", "HTTP/1.1"},
    };
    for (const auto& c : cases) {
        CVyHTMLHeader header;
        EXPECT_TRUE(header.ParseLine(c.line)) << c.line;
        EXPECT_EQ(header.GetURI(), c.uri) << c.line;
        EXPECT_EQ(header.GetRawTarget(), c.raw) << c.line;
        EXPECT_EQ(header.GetVersion(), c.version) << c.line;
        EXPECT_TRUE(header.IsRequest());
    }
}

TEST(HttpHeader, DecodeUriTakesAtMostTwoCharactersAfterThePercent) {
    // Up to two characters after "%" are used up whether or not they are hex digits. In "%4z!" the
    // 4 gives the byte and the z is lost, leaving the byte 4 and "!". In "%%41" the first "%"
    // takes "%4" with it, gives nothing, and the "1" remains.
    struct {
        std::string in;
        std::string out;
    } cases[] = {{"a%3Ab", "a:b"}, {"%zz", ""}, {"%", ""}, {"ab%", "ab"}, {"%4", "\x04"}, {"%4z!", "\x04!"},
                 {"%41%42", "AB"}, {"+", "+"},      {"%%41", "1"}, {"", ""}};
    for (const auto& c : cases) {
        // Decoding changes the string in place, so it works on a copy.
        std::string text = c.in;
        CVyHTMLHeader::DecodeURI(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(HttpHeader, FieldLinesNameTheirValuesInLowerCase) {
    CVyHTMLHeader header;
    // A blank before the colon and a missing blank after it are both accepted. Of the three
    // Location lines the last with a value counts: "second" replaces the first, and the empty one
    // changes nothing.
    std::string buffer =
        "HTTP/1.1 200 OK\r\nContent-Type : text/html\r\nX-Custom: 1\r\nServer:\r\nHost:127.0.0.2\r\n"
        "Location: http://a:8/b\r\nLocation: second\r\nLocation:\r\n\r\nbody";
    ASSERT_EQ(header.ParseHeader(buffer), K_VYRES_OK);
    EXPECT_EQ(header.IsComplete(), 1);
    // Parsing takes the header off the front of the buffer, so what is left is the start of the
    // body.
    EXPECT_EQ(buffer, "body");
    EXPECT_EQ(Field(header, "content-type"), "text/html");
    EXPECT_EQ(Field(header, "x-custom"), "1");
    EXPECT_EQ(Field(header, "server"), "");
    EXPECT_EQ(Field(header, "host"), "127.0.0.2");
    EXPECT_EQ(Field(header, "location"), "second");
    // A name of the table reads as empty; a name nobody sent is not there.
    EXPECT_EQ(Field(header, "etag"), "");
    EXPECT_EQ(Field(header, "x-other"), "untouched");
    std::string value;
    // The return value tells the two cases apart without a marker text: 0 for an unknown name, 1
    // for a name of the table even if its value is empty.
    EXPECT_EQ(header.GetValue("x-other", value), 0);
    EXPECT_EQ(header.GetValue("etag", value), 1);
}

TEST(HttpHeader, ResetKeepsTheTableNamesAndForgetsTheOthers) {
    CVyHTMLHeader header;
    std::string buffer = "HTTP/1.1 404 Not Found\r\nX-Custom: 1\r\nServer: phone\r\n\r\n";
    header.ParseHeader(buffer);
    header.Reset();
    EXPECT_EQ(Field(header, "x-custom"), "untouched");
    EXPECT_EQ(Field(header, "server"), "");
    // The status returns to its starting value of 200, not to 0.
    EXPECT_EQ(header.GetStatusCode(), 200u);
    EXPECT_EQ(header.GetReason(), "");
    EXPECT_EQ(header.GetLines().GetCount(), 0u);
    EXPECT_EQ(header.IsComplete(), 0);
    // Method and version of the last message stay.
    EXPECT_EQ(header.GetMethod(), "HTTP");
    EXPECT_EQ(header.GetVersion(), "1.1");
}

TEST(HttpHeader, UnfinishedLineWaitsInTheBuffer) {
    CVyHTMLHeader header;
    std::string buffer = "HTTP/1.1 200 OK\r\nServ";
    ASSERT_EQ(header.ParseHeader(buffer), K_VYRES_OK);
    // Whole lines are taken off, and an unfinished one stays for the caller to add to. The same
    // buffer must therefore be passed again.
    EXPECT_EQ(buffer, "Serv");
    EXPECT_EQ(header.GetLines().GetCount(), 1u);
    buffer += "er: a\r\n";
    ASSERT_EQ(header.ParseHeader(buffer), K_VYRES_OK);
    EXPECT_EQ(buffer, "");
    EXPECT_EQ(Field(header, "server"), "a");
    // Whole lines alone do not complete a header; the blank line is still to come.
    EXPECT_EQ(header.IsComplete(), 0);
}

TEST(HttpHeader, LineThatIsNoFieldStopsTheReadingWhereItStands) {
    CVyHTMLHeader header;
    std::string buffer = "HTTP/1.1 200 OK\r\n continued\r\nServer: a\r\n\r\n";
    // The line starts with a blank and has no colon. It is left at the front of the buffer, and
    // the Server line behind it is not read either.
    EXPECT_EQ(header.ParseHeader(buffer), K_VYRES_FAIL);
    EXPECT_EQ(buffer, " continued\r\nServer: a\r\n\r\n");
    EXPECT_EQ(header.IsComplete(), 0);
}

// More lines than the line list takes are still read into the fields.
TEST(HttpHeader, FieldsBeyondTheLineListAreStillRead) {
    std::string message = "HTTP/1.1 200 OK\r\n";
    // With the status line and the length this makes 62 lines, more than the 51 the list holds.
    // The length comes last, so the message can be complete only if lines are still read once the
    // list is full.
    for (int i = 0; i < 60; ++i) message += "X-F" + std::to_string(i) + ": v" + std::to_string(i) + "\r\n";
    message += "Content-Length: 0\r\n\r\n";
    CVyHTMLGetHeaderAndBody reader;
    reader.AddData(message);
    EXPECT_EQ(reader.IsComplete(), 1);
    EXPECT_EQ(Field(reader.GetHeader(), "x-f59"), "v59");
    EXPECT_EQ(reader.GetHeader().GetLines().GetCount(), 51u);
}

TEST(HttpHeader, MessageAboveTheLimitIsDroppedAndStaysDroppedUntilReset) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n";
    // The header counts towards the limit: with 40 announced bytes the message would be one byte
    // above it. It is refused as soon as the header is read, before any of the body has come.
    CVyHTMLGetHeaderAndBody small(head.size() + 39);
    EXPECT_EQ(small.AddData(head), K_VYRES_FULL);
    // Later data gets the same code, so a caller that missed the first result still learns of the
    // drop.
    EXPECT_EQ(small.AddData("more"), K_VYRES_FULL);
    EXPECT_EQ(small.IsComplete(), 0);
    EXPECT_EQ(small.GetBody(), "");
    small.Reset();
    EXPECT_EQ(small.AddData("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"), K_VYRES_OK);
    EXPECT_EQ(small.IsComplete(), 1);

    // The same limit met by a page without length, by a chunked body and by a header that
    // never ends, whatever the cut.
    const std::size_t limit = 64;
    // With 92 bytes, this page passes the limit of 64 before its "</html>" is seen.
    const std::string longPage = "HTTP/1.1 200 OK\r\n\r\n<html>" + std::string(60, 'x') + "</html>";
    // The header has 47 bytes and the decoded body only 12, together 59 and within the limit. The
    // drop shows that the size lines and line ends of the chunks count as well.
    const std::string longChunks = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                   std::string("4\r\nabcd\r\n4\r\nabcd\r\n4\r\nabcd\r\n0\r\n\r\n");
    // This line never ends, so the limit must also hold for bytes that still wait in the buffer.
    const std::string endlessHead = "HTTP/1.1 200 OK\r\nX: " + std::string(80, 'y');
    for (const std::string& message : {longPage, longChunks, endlessHead}) {
        EXPECT_EQ(FeedEverySplit(message, limit).drop, K_VYRES_FULL) << message;
    }
    // The limit itself is allowed: a message of exactly that size completes.
    EXPECT_EQ(FeedEverySplit(longPage, longPage.size()).complete, 1);
}

TEST(HttpHeader, RequestsReachingAListeningPortHaveTheSmallerLimit) {
    CVyHTMLGetHeaderAndBody callbacks(K_VYHTTP_MAX_REQUEST_BYTES);
    // The target alone fills the limit, so the words around it take the request above it.
    const std::string target(K_VYHTTP_MAX_REQUEST_BYTES, 'a');
    EXPECT_EQ(callbacks.AddData("GET /" + target + " HTTP/1.1\r\n\r\n"), K_VYRES_FULL);
    callbacks.Reset();
    EXPECT_EQ(callbacks.AddData("GET /IncomingCall?x=1 HTTP/1.1\r\n\r\n"), K_VYRES_OK);
    EXPECT_EQ(callbacks.IsComplete(), 1);
}

TEST(HttpHeader, ContentCodingsMakeTheBodyUnreadable) {
    // Chunking only frames the body and is undone by the reader, so it leaves the body readable. A
    // coding such as gzip does not, even when chunked stands beside it.
    struct {
        std::string fields;
        bool readable;
    } cases[] = {{"", true},
                 {"Content-Encoding: identity\r\n", true},
                 {"Content-Encoding: gzip\r\n", false},
                 {"Transfer-Encoding: chunked\r\n", true},
                 {"Transfer-Encoding: gzip, chunked\r\n", false}};
    for (const auto& c : cases) {
        CVyHTMLGetHeaderAndBody reader;
        // The header alone is enough for this question; the message need not be complete.
        reader.AddData("HTTP/1.1 200 OK\r\n" + c.fields + "\r\n");
        EXPECT_EQ(reader.IsBodyReadable(), c.readable) << c.fields;
    }
}

TEST(HttpHeader, ResetReaderTakesTheNextMessage) {
    CVyHTMLGetHeaderAndBody reader;
    reader.AddData("HTTP/1.1 404 Not Found\r\nContent-Length: 1\r\nX-Old: 1\r\n\r\n-");
    ASSERT_EQ(reader.IsComplete(), 1);
    // Data after completion is not taken.
    EXPECT_EQ(reader.AddData("HTTP/1.1 200 OK\r\n"), K_VYRES_OK);
    EXPECT_EQ(reader.GetBody(), "-");
    reader.Reset();
    // 0 is the state before a header was read, different from the -1 of a body without a length.
    EXPECT_EQ(reader.GetExpectedLength(), 0);
    EXPECT_EQ(reader.GetBody(), "");
    reader.AddData("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    EXPECT_EQ(reader.IsComplete(), 1);
    EXPECT_EQ(reader.GetHeader().GetStatusCode(), 200u);
    EXPECT_EQ(reader.GetHeader().GetReason(), "OK");
    // A field of the earlier message must not show up in the next one.
    EXPECT_EQ(Field(reader.GetHeader(), "x-old"), "untouched");
}

}  // namespace
