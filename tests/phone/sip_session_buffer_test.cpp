/*
 * Feeds hand-built trace pages and single messages to a session buffer and checks which dialog
 * they land in, in what order, and when they leave again. Most tests go through Read, which parses
 * a page into the buffer and gives the number of messages that were new, and then through Dialog,
 * which turns the stored list into short text. The central case is a page read again after it has
 * grown, been emptied or gone back in time. A manual clock supplies the arrival times, so ageing
 * needs no waiting. The parameterised test at the end checks the head-line parser alone, without a
 * buffer.
 */
#include "phone/sip/sip_session_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sip_trace_text.h"

namespace {

using siptext::Ntp;
using siptext::Page;
using siptext::Paragraph;
using siptext::Sip;

constexpr long long kT0 = 1301321638;  // 28 March 2011 14:13:58 UTC

class SipSessionBufferTest : public ::testing::Test {
protected:
    // Times on the page are taken as UTC, so the results do not depend on the time zone of the
    // machine.
    std::size_t Read(const std::string& paragraphs) {
        return VyParseTracePage(Page(paragraphs), buffer, siptext::Utc());
    }
    // The method or status of each message of the dialog, in order.
    std::vector<std::string> Dialog(const std::string& callId) {
        std::vector<std::string> out;
        CVySIPMessageList* list = nullptr;
        // An unknown Call-ID gives an empty vector, just as an empty list would; tests that must
        // tell the two apart ask the buffer itself.
        if (VyFailed(buffer.GetDialog(callId, list))) return out;
        for (const auto& m : *list) {
            out.push_back(m->GetKind() == K_VYSIP_KIND_RESPONSE ? std::to_string(m->GetStatusCode())
                                                                : VySIPMethodName(m->GetMethod()));
        }
        return out;
    }
    void ConsumeAll() {
        auto position = buffer.GetStartPosition();
        std::string callId;
        CVySIPMessageList* list = nullptr;
        while (buffer.GetNextDialog(position, callId, list) != 0) {
            for (auto& m : *list) m->SetProcessed(1);
        }
        // Purging waits until the walk is over, so that no list goes away while position still
        // steps through the dialogs.
        buffer.PurgeProcessed();
    }

    // Must stand before buffer, which takes its address: members are built in this order and
    // destroyed in reverse.
    CVyManualClock clock{5000};
    CVySIPSessionBufferMngr buffer{&clock};
};

const std::string kInvite = Sip("INVITE sip:200@pbx SIP/2.0", "c1", "1 INVITE");
const std::string kRinging = Sip("SIP/2.0 180 Ringing", "c1", "1 INVITE");
const std::string kOk = Sip("SIP/2.0 200 OK", "c1", "1 INVITE");

TEST_F(SipSessionBufferTest, APageReadTwiceAddsItsMessagesOnce) {
    const std::string page = Paragraph(true, kT0, 1, kInvite) + Paragraph(false, kT0, 2, kRinging) +
                             Paragraph(false, kT0 + 1, 0, kOk);
    EXPECT_EQ(Read(page), 3u);
    // Nothing is new the second time, not even the 200, whose time equals the last time the buffer
    // holds.
    EXPECT_EQ(Read(page), 0u);
    EXPECT_EQ(Dialog("c1"), (std::vector<std::string>{"INVITE", "180", "200"}));
    EXPECT_TRUE(buffer.GetLastTime().IsEqual(Ntp(kT0 + 1, 0)));
    const CVySIPHeader* first = nullptr;
    CVySIPMessageList* list = nullptr;
    ASSERT_EQ(buffer.GetDialog("c1", list), K_VYRES_OK);
    first = list->front().get();
    EXPECT_EQ(first->GetDirection(), K_VYSIP_SENT_BY_PHONE);
    EXPECT_EQ(list->at(1)->GetDirection(), K_VYSIP_RECEIVED_BY_PHONE);
    // The arrival is the manual clock's 5000, not a time from the page.
    EXPECT_EQ(first->GetArrivalMs(), 5000u);
}

TEST_F(SipSessionBufferTest, AtTheSameTimeADifferentMessageIsKeptAndACopyDropped) {
    CVySIPHeader* stored = nullptr;
    ASSERT_EQ(buffer.AddMessage(stored, kInvite, Ntp(kT0, 5), 0), K_VYRES_OK);
    EXPECT_EQ(buffer.AddMessage(stored, kRinging, Ntp(kT0, 5), 1), K_VYRES_OK);
    EXPECT_EQ(buffer.AddMessage(stored, kRinging, Ntp(kT0, 5), 1), K_VYRES_NOTINLIST);
    // A refusal leaves the output null, so a caller cannot go on with the message of an earlier
    // success.
    EXPECT_EQ(stored, nullptr);
    // A dialog without a list gets nothing at the last time.
    EXPECT_EQ(buffer.AddMessage(stored, Sip("INVITE sip:3@pbx SIP/2.0", "c2", "1 INVITE"), Ntp(kT0, 5), 1),
              K_VYRES_NOTINLIST);
    // One millisecond before the last time (4 against 5) is enough to be refused, although this
    // text has not been stored yet.
    EXPECT_EQ(buffer.AddMessage(stored, kOk, Ntp(kT0, 4), 1), K_VYRES_NOTINLIST);
    EXPECT_EQ(Dialog("c1"), (std::vector<std::string>{"INVITE", "180"}));
}

TEST_F(SipSessionBufferTest, MessagesWithoutCallIdOrTooLargeAreNotStored) {
    CVySIPHeader* stored = nullptr;
    EXPECT_EQ(buffer.AddMessage(stored, Sip("SUBSCRIBE sip:1@pbx SIP/2.0", "s", "1 SUBSCRIBE"), Ntp(kT0, 1), 0),
              K_VYRES_NOCALLID);
    EXPECT_EQ(buffer.AddMessage(stored, std::string(K_VYSIP_MAX_MESSAGE_BYTES + 10, 'a'), Ntp(kT0, 2), 0),
              K_VYRES_FULL);
    // Refused messages must not move the last time on, or good messages with an earlier time would
    // be dropped after them.
    EXPECT_TRUE(buffer.GetLastTime().IsZero());
    CVySIPMessageList* list = nullptr;
    EXPECT_EQ(buffer.GetDialog("", list), K_VYRES_NOCALLID);
    EXPECT_EQ(buffer.GetDialog("none", list), K_VYRES_NODIALOG);
    EXPECT_EQ(list, nullptr);
}

TEST_F(SipSessionBufferTest, OrderIsKeptAcrossMidnight) {
    const long long midnight = 1301356800;  // 29 March 2011 00:00:00 UTC
    // The times are 23:59:59.999, 0:00:00.000 and 0:00:00.001. By the time of day alone the second
    // would lie almost a day before the first and be refused, so the date has to count.
    EXPECT_EQ(Read(Paragraph(true, midnight - 1, 999, kInvite) + Paragraph(false, midnight, 0, kRinging) +
                   Paragraph(false, midnight, 1, kOk)),
              3u);
    EXPECT_EQ(Dialog("c1"), (std::vector<std::string>{"INVITE", "180", "200"}));
}

TEST_F(SipSessionBufferTest, AgeCountsFromArrivalNotFromThePhonesClock) {
    // The phone's clock is an hour behind: its messages are still kept for 30 s after arrival.
    Read(Paragraph(true, kT0 - 3600, 0, kInvite));
    buffer.PurgeOlderThan(K_VYSIP_MESSAGE_MAX_AGE_MS);
    EXPECT_EQ(Dialog("c1").size(), 1u);
    clock.Advance(K_VYSIP_MESSAGE_MAX_AGE_MS);
    buffer.PurgeOlderThan(K_VYSIP_MESSAGE_MAX_AGE_MS);
    // An age equal to the limit is still kept; the one millisecond added next removes the message,
    // and its emptied dialog with it.
    EXPECT_EQ(Dialog("c1").size(), 1u);
    clock.Advance(1);
    buffer.PurgeOlderThan(K_VYSIP_MESSAGE_MAX_AGE_MS);
    EXPECT_EQ(buffer.GetDialogCount(), 0u);
}

TEST_F(SipSessionBufferTest, AConsumedListGoesAndANewMessageStartsANewOne) {
    Read(Paragraph(true, kT0, 0, kInvite));
    ConsumeAll();
    EXPECT_EQ(buffer.GetDialogCount(), 0u);
    Read(Paragraph(true, kT0, 0, kInvite) + Paragraph(false, kT0, 1, kRinging));
    // The INVITE is still on the page but stays away: the last time read has to outlive the purged
    // messages, or each poll would bring a finished call back.
    EXPECT_EQ(Dialog("c1"), (std::vector<std::string>{"180"}));
}

TEST_F(SipSessionBufferTest, AfterTheClockStepsBackNewMessagesStillArrive) {
    const std::string before = Paragraph(true, kT0, 0, kInvite) + Paragraph(false, kT0, 1, kRinging);
    Read(before);
    ConsumeAll();
    // The phone's clock goes back two minutes: the old messages stay on the page above.
    const std::string bye = Sip("BYE sip:200@pbx SIP/2.0", "c1", "2 BYE");
    const std::string after = before + Paragraph(true, kT0 - 120, 0, bye);
    // The BYE is 120 s older than the last time read, so comparing times alone would lose it. It
    // counts as new because it stands below the messages already known.
    EXPECT_EQ(Read(after), 1u);
    EXPECT_EQ(Dialog("c1"), (std::vector<std::string>{"BYE"}));
    ConsumeAll();
    // The next read brings the new message below; the old ones above are never read again.
    const std::string more = after + Paragraph(false, kT0 - 119, 0, Sip("SIP/2.0 200 OK", "c1", "2 BYE"));
    EXPECT_EQ(Read(more), 1u);
    EXPECT_EQ(Read(more), 0u);
    EXPECT_EQ(Dialog("c1"), (std::vector<std::string>{"200"}));
}

// No message known from before is left on the page, so there is no place to go on from. The INVITE
// is taken although it is 30 s older than the last time read.
TEST_F(SipSessionBufferTest, AClearedOrRestartedTraceIsReadAgain) {
    Read(Paragraph(true, kT0, 0, kInvite) + Paragraph(false, kT0, 1, kRinging));
    ConsumeAll();
    // The phone restarted with its clock 30 s back and an almost empty trace.
    EXPECT_EQ(Read(Paragraph(true, kT0 - 30, 0, Sip("INVITE sip:300@pbx SIP/2.0", "c9", "1 INVITE"))), 1u);
    EXPECT_EQ(Dialog("c9"), (std::vector<std::string>{"INVITE"}));
}

// Each message opens a dialog of its own, d0 to d699, so a limit below 700 on paragraphs or
// dialogs would show in the count or in the missing last one.
TEST_F(SipSessionBufferTest, EveryMessageOfALongPageIsReached) {
    std::string page;
    for (int i = 0; i < 700; ++i) {
        page += Paragraph(i % 2 == 0, kT0 + i, 0, Sip("INVITE sip:2@pbx SIP/2.0", "d" + std::to_string(i), "1 INVITE"));
    }
    EXPECT_EQ(Read(page), 700u);
    EXPECT_EQ(Dialog("d699"), (std::vector<std::string>{"INVITE"}));
}

TEST_F(SipSessionBufferTest, MarkupIsMatchedAsThePhoneWritesIt) {
    std::string upper = Paragraph(true, kT0, 0, kInvite);
    // Should the builder's markup change, find gives npos and replace throws, so the test fails
    // rather than passing with an unaltered paragraph.
    upper.replace(upper.find("<p>"), 3, "<P>");
    std::string other = Paragraph(true, kT0, 1, kRinging);
    other.replace(other.find("class=\"text4\""), 13, "class=\"text3\"");
    EXPECT_EQ(Read(upper + other + Paragraph(false, kT0, 2, kOk)), 1u);
    EXPECT_EQ(Dialog("c1"), (std::vector<std::string>{"200"}));
}

struct CHeadCase {
    const char* head;
    VyResult result;
    std::int32_t direction;
    long long unixSeconds;  // -1: zero time
    std::uint32_t milliseconds;
};

class TraceHeadLineTest : public ::testing::TestWithParam<CHeadCase> {};

TEST_P(TraceHeadLineTest, GivesDirectionAndTime) {
    const CHeadCase& c = GetParam();
    // Neither start value is expected by a case, so the parser has to write both outputs, also
    // when it fails.
    CVyNTPTime time(7, 7);
    std::int32_t direction = 9;
    EXPECT_EQ(VyParseTraceHeadLine(c.head, time, direction, siptext::Utc()), c.result) << c.head;
    EXPECT_EQ(direction, c.direction) << c.head;
    const CVyNTPTime expected = c.unixSeconds < 0 ? CVyNTPTime() : Ntp(c.unixSeconds, static_cast<int>(c.milliseconds));
    EXPECT_TRUE(time.IsEqual(expected)) << c.head << ": " << time.GetSeconds() << "." << time.GetMilliseconds();
}

// Upper case and outer blanks are accepted, and missing time fields count as zero: "28/3/2011 14"
// is 14:00:00, which is kT0 less 13 minutes and 58 seconds. The last field is a plain number, so
// ":7" means 7 ms, not 700. A line without a time still succeeds and gives its direction, while an
// unknown first word fails even with a readable date after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceHeadLineTest,
    ::testing::Values(CHeadCase{"Received from udp:10.0.0.1:5060 at 28/3/2011 14:13:58:456", 0, 1, kT0, 456},
                      CHeadCase{" SENT to udp:10.0.0.1:5060 at 28/3/2011 14:13:58:456 ", 0, 0, kT0, 456},
                      // An "at" inside the host name is no mark.
                      CHeadCase{"Sent to udp:gateway.atlas.example:5060 at 28/3/2011 14:13:58:7", 0, 0, kT0, 7},
                      CHeadCase{"Sent to udp:10.0.0.1:5060", 0, 0, -1, 0},
                      // No date part for 1970 and before: the time of day alone.
                      CHeadCase{"Sent at 1/1/1970 0:1:2:3", 0, 0, 62 - K_VYNTP_UNIX_OFFSET, 3},
                      CHeadCase{"Sent at 28/3/2011 14", 0, 0, kT0 - 13 * 60 - 58, 0},
                      CHeadCase{"Dropped at 28/3/2011 14:13:58:456", K_VYRES_FAIL, 0, -1, 0},
                      CHeadCase{"   ", K_VYRES_FAIL, 0, -1, 0}));

}  // namespace
