// The texts of the service dialog: the 65536-character log box, LOGDATA lines, count
// announcements and the address TEST shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/dialog_text.h"

namespace {

// With true as the last argument the entry replaces the whole content. With false it goes in front
// of what is there, with CR LF between the two and none after the last line.
TEST(LogBox, NewestEntryFirstAndReplaceStartsAnew) {
    std::string log;
    VyAppendLogBoxText(log, "first", true);
    VyAppendLogBoxText(log, "second", false);
    EXPECT_EQ(log, "second\r\nfirst");
    VyAppendLogBoxText(log, "third", true);
    EXPECT_EQ(log, "third");
}

TEST(LogBox, ExactlyTheLimitStaysOneMoreDropsTheOldestLine) {
    const std::string oldest(100, 'o');
    // The newer entry has 65536 - 100 - 2 - 1 = 65433 characters. With its CR LF and the 100 old
    // ones the box holds 65535, one below the limit, so the next append of two characters is the
    // first that goes over.
    const std::string newer(K_VYLOGBOX_MAX - 100 - 2 - 1, 'n');
    std::string log;
    VyAppendLogBoxText(log, oldest, true);
    VyAppendLogBoxText(log, newer, false);
    ASSERT_EQ(log.size(), K_VYLOGBOX_MAX - 1);
    VyAppendLogBoxText(log, "", false);  // "" CR LF makes it 65537
    // Before: 65535 + 2 = 65537 > 65536, so the oldest line goes with its CR.
    EXPECT_EQ(log, "\r\n" + newer);

    std::string whole;
    VyAppendLogBoxText(whole, oldest, true);
    // Here 65434 + 2 + 100 is exactly 65536, which still fits, so the oldest line must survive in
    // full.
    VyAppendLogBoxText(whole, std::string(K_VYLOGBOX_MAX - 102, 'n'), false);
    EXPECT_EQ(whole.size(), K_VYLOGBOX_MAX);
    EXPECT_EQ(whole.substr(whole.size() - 100), oldest);
}

TEST(LogBox, AnEntryLongerThanTheBoxWithoutLineFeedIsCutNotLoopedOn) {
    std::string log = "old";
    // The entry has no line feed at which a line could be dropped, so it is cut by length to 65536
    // characters, and "old" goes too.
    VyAppendLogBoxText(log, std::string(70000, 'x'), false);
    EXPECT_EQ(log, std::string(K_VYLOGBOX_MAX, 'x'));
}

TEST(LogRecordText, StampSourceInBracketsOnlyWhenGiven) {
    LOGDATA record;
    record.timeStamp.SetTime(0, 42);
    record.text = "hello";
    char stamp[32];
    // The hour, minute and second are read back from the record, so the expected text holds
    // whatever local hour the stamp gives for time 0.
    std::snprintf(stamp, sizeof stamp, "<%02d:%02d:%02d.%03d>", record.timeStamp.GetHour(),
                  record.timeStamp.GetMinute(), record.timeStamp.GetSecond(), 42);
    EXPECT_EQ(VyFormatLogRecordText(record), std::string(stamp) + " hello");
    record.sourceName = "SRC";
    EXPECT_EQ(VyFormatLogRecordText(record), std::string(stamp) + "[SRC] hello");
}

TEST(CountAnnouncement, WellFormedAndMalformedTexts) {
    struct Case {
        const char* text;
        bool ok;
        int type;
        const char* count;
    } cases[] = {
        {"CJobDataType|13#Count|2", true, 13, "2"},
        {"CJobDataType|40#Count|0", true, 40, "0"},
        {"CJobDataType|15#Count|12", true, 15, "12"},
        {"#CJobDataType|13#Count|2", false, 0, ""},
        {"CJobDataType|13Count|2", false, 0, ""},
        {"CJobDataType|13#", false, 0, ""},
        {"JobDataType|13#Count|2", false, 0, ""},
        {"CJobDataType|13#Cnt|2", false, 0, ""},
        {"CJobDataType|#Count|2", false, 0, ""},
        {"CJobDataType|13#Count|", false, 0, ""},
        {"CJobDataType|-1#Count|2", false, 0, ""},
        {"CJobDataType|13#Count|-2", false, 0, ""},
        {"CJobDataType13#Count|2", false, 0, ""},
    };
    for (const Case& c : cases) {
        // Both outputs start with values that no good text yields, since negative types are
        // refused. A failed parse must leave them as they are, even when the type was readable and
        // only the count was bad.
        int type = -7;
        std::string count = "untouched";
        EXPECT_EQ(VyParseCountAnnouncement(c.text, type, count), c.ok) << c.text;
        EXPECT_EQ(type, c.ok ? c.type : -7) << c.text;
        EXPECT_EQ(count, c.ok ? std::string(c.count) : std::string("untouched")) << c.text;
    }
}

TEST(ShownAddress, FirstNonZeroElseTheLast) {
    std::string dotted = "untouched";
    EXPECT_FALSE(VyPickShownAddress({}, dotted));
    EXPECT_EQ(dotted, "untouched");
    // 127.0.0.1 in network byte order is 0x0100007F.
    EXPECT_TRUE(VyPickShownAddress({0, 0x0100007F, 0x0200007F}, dotted));
    EXPECT_EQ(dotted, "127.0.0.1");
    // With nothing but zeros the call still succeeds and shows the last one. Only an empty list
    // gives false.
    EXPECT_TRUE(VyPickShownAddress({0, 0}, dotted));
    EXPECT_EQ(dotted, "0.0.0.0");
}

}  // namespace
