// The text of the log file: entry lines, name padding, line-feed splits, long pieces cut with
// growing indents, and the 300000-character cap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/log_text.h"

namespace {

// A fixed time, so that an entry formatted by the code under test and one formatted for the
// expectation carry the same stamp.
CVyTimeStamp Stamp() {
    CVyTimeStamp stamp;
    stamp.SetTime(0, 7);
    return stamp;
}

// Splits at CR LF and keeps what follows the last one as a line of its own, even when it is empty.
// Text with n breaks therefore gives n + 1 lines, and a lone CR or LF stays inside its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

// Six characters, so the tag below pads it with 54 blanks and is 1 + 60 + 2 = 63 characters long.
const std::string kName = "M::F()";
// "[" + name padded to 60 + "] "
const std::string kTag = "[" + kName + std::string(60 - kName.size(), ' ') + "] ";
// As wide as a stamp such as "<01:00:00.007>", so that the tags of further lines stand under that
// of the first.
const std::string kIndent14(14, ' ');

std::string StampText() {
    const CVyTimeStamp stamp = Stamp();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "<%02d:%02d:%02d.%03d>", stamp.GetHour(), stamp.GetMinute(), stamp.GetSecond(),
                  stamp.GetMilliseconds());
    return buffer;
}

TEST(LogEntry, FirstLineCarriesTheStampFurtherLinesFourteenBlanks) {
    const std::vector<std::string> lines = Lines(VyFormatLogEntry(kName, "one\ntwo", Stamp()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(StampText().size(), 14u);
    EXPECT_EQ(lines[0], StampText() + kTag + "one");
    EXPECT_EQ(lines[1], kIndent14 + kTag + "two");
}

TEST(LogEntry, AFinalLineFeedGivesAnEmptyLastLineAndCarriageReturnsStay) {
    // Entries are split at the line feed alone. The CR before it remains part of the text and is
    // followed by the CR LF that ends the output line, which is why the first line still ends in a
    // CR after splitting.
    const std::vector<std::string> lines = Lines(VyFormatLogEntry(kName, "a\r\nb\n", Stamp()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], StampText() + kTag + "a\r");
    EXPECT_EQ(lines[2], kIndent14 + kTag);
}

TEST(LogEntry, NamesArePaddedToSixtyOrWrittenWhole) {
    // The lengths lie around the padding width: 59 gets one blank, 60 gets none, and 75 is neither
    // padded nor cut, so its text starts further to the right.
    for (std::size_t length : {1u, 59u, 60u, 75u}) {
        const std::string name(length, 'n');
        const std::string line = Lines(VyFormatLogEntry(name, "x", Stamp()))[0];
        const std::string expectedTag = "[" + name + std::string(length < 60 ? 60 - length : 0, ' ') + "] ";
        EXPECT_EQ(line, StampText() + expectedTag + "x") << length;
    }
}

// Lengths of the text parts of the lines and their indents, for one piece of n characters.
struct CCutCase {
    std::size_t length;
    std::vector<std::size_t> parts;    // characters of each line after the indent
    std::vector<std::size_t> indents;  // blanks after the tag
};

TEST(LogEntry, LongPiecesAreCutWithGrowingIndents) {
    // A cut line holds 100 characters less its indent, and the indent grows by 4 with each cut.
    // For 250 that is 100 at indent 0, 96 at indent 4 and the remaining 54, which are written
    // without an indent.
    const std::vector<CCutCase> cases = {
        {100, {100}, {0}},
        {101, {100, 1}, {0, 0}},
        {197, {100, 96, 1}, {0, 4, 0}},
        {250, {100, 96, 54}, {0, 4, 0}},
    };
    for (const CCutCase& c : cases) {
        const std::string piece(c.length, 'x');
        const std::vector<std::string> lines = Lines(VyFormatLogEntry(kName, piece, Stamp()));
        ASSERT_EQ(lines.size(), c.parts.size()) << c.length;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The same for first and further lines, 14 + 63 = 77, because the stamp and the blanks
            // that replace it are equally wide.
            const std::size_t prefix = 14 + kTag.size();
            EXPECT_EQ(lines[i].size(), prefix + c.indents[i] + c.parts[i]) << c.length << " line " << i;
            EXPECT_EQ(lines[i].substr(prefix, c.indents[i]), std::string(c.indents[i], ' '));
        }
    }
}

TEST(LogEntry, APieceOverThirteenHundredReachesIndentHundredThenKeepsTheRestWhole) {
    // The cut lines take 100 + 96 + ... + 4 = 1300 characters. At indent 100 there is no room for
    // text, so cutting ends there and the other 700 characters go out as one line.
    const std::string piece(2000, 'x');
    const std::vector<std::string> lines = Lines(VyFormatLogEntry(kName, piece, Stamp()));
    // 25 cut lines of 100 down to 4, one empty cut line at indent 100 (80 blanks), the rest.
    ASSERT_EQ(lines.size(), 27u);
    const std::size_t prefix = 14 + kTag.size();
    EXPECT_EQ(lines[25], kIndent14 + kTag + std::string(80, ' '));
    EXPECT_EQ(lines[26].size(), prefix + 700);
}

TEST(LogTextCap, OldestLinesAreCutAtALineBoundary) {
    CVyLogText log;
    const std::string line(998, 'a');  // with CR LF: 1000 characters
    std::string old;
    // 300 lines of 1000 characters fill the cap of 300000 exactly, so any further entry forces a
    // cut.
    for (int i = 0; i < 300; ++i) old += line + "\r\n";
    log.Assign(old);
    log.Append(kName, "new", Stamp());
    const std::string& text = log.Get();
    EXPECT_LE(text.size(), K_VYLOG_TEXT_MAX);
    EXPECT_EQ(text.substr(0, 1000), line + "\r\n");
    // Old lines count 1000 each, so whole lines removed do not change the remainder. It must be
    // that of the new entry alone: 14 + 63 + 3 characters and CR LF, 82. A cut inside a line would
    // give another value.
    EXPECT_EQ(text.size() % 1000, (VyFormatLogEntry(kName, "new", Stamp()).size() + 2) % 1000);
    EXPECT_NE(text.find(kTag + "new\r\n"), std::string::npos);
}

TEST(LogTextCap, OneHugeLineWithoutLineFeedIsReplacedByTheNewEntry) {
    CVyLogText log;
    // The old text fills the cap and has no line feed to cut behind, so all of it has to go to
    // make room.
    log.Assign(std::string(K_VYLOG_TEXT_MAX, 'h'));
    log.Append(kName, "new", Stamp());
    EXPECT_EQ(log.Get(), VyFormatLogEntry(kName, "new", Stamp()) + "\r\n");
}

TEST(LogTextCap, ALargeFirstLineGoesAndTheGoodLinesBehindItStay) {
    // The one cut line leaves less than 150000 characters: they stay, not only the new entry.
    CVyLogText log;
    // 200002 characters here and 1000 lines of 100 below make 300002, over the cap even before the
    // new entry. Removing the first line alone leaves 100000, and those lines must all be kept.
    std::string old = std::string(200000, 'b') + "\r\n";
    const std::string good = std::string(98, 'g') + "\r\n";
    for (int i = 0; i < 1000; ++i) old += good;
    log.Assign(old);
    log.Append(kName, "new", Stamp());
    const std::string expected = std::string(old.substr(200002)) + VyFormatLogEntry(kName, "new", Stamp()) + "\r\n";
    EXPECT_EQ(log.Get(), expected);
}

}  // namespace
