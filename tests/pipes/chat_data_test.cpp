#include "pipes/chat_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/clock.h"

namespace {

std::vector<std::uint8_t> Packed(CVyIMSGMessage& message) {
    std::uint8_t buffer[K_VYIMSG_BUFFER_BYTES] = {};
    std::size_t length = 0;
    // A frame that was packed copies out whatever its building left in the last result.
    EXPECT_EQ(message.GetPacked(length, buffer, sizeof(buffer)), K_VYRES_OK);
    return std::vector<std::uint8_t>(buffer, buffer + length);
}

// Received bytes in a buffer that ends exactly behind them, so a read past them is caught.
VyResult ReadExact(CVyIMSGMessage& message, const std::vector<std::uint8_t>& bytes) {
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return message.ReadPacked(exact.get(), bytes.size(), "station");
}

TEST(ChatMessageTest, GermanLettersPackAsTheirSevenBitCodesAndComeBack) {
    CVyIMSGMessage built;
    ASSERT_EQ(built.BuildStatusInfo(3, 1, "Gr\xFC\xDF" "e", K_VYIMSG_SUB_PHONENUMBER), K_VYRES_OK);
    const std::vector<std::uint8_t> expected = {0x50, 0x7C, 0x23, 0x11, 0x47, 0x72, 0x7E, 0x5D, 0x65};
    EXPECT_EQ(Packed(built), expected);
    EXPECT_EQ(built.GetPackedLength(), 9);

    CVyIMSGMessage read;
    ASSERT_EQ(ReadExact(read, expected), K_VYRES_OK);
    EXPECT_EQ(read.GetPackedText(), "Gr\xFC\xDF" "e");
    EXPECT_EQ(read.GetCommand(), K_VYIMSG_CMD_NOTIFICATION_STATUS);
    EXPECT_EQ(read.GetType(), K_VYIMSG_TYPE_INFO);
    EXPECT_EQ(read.GetTargetId(), 3);
    EXPECT_EQ(read.GetSourceId(), 1);
    EXPECT_EQ(read.GetStatusSub(), K_VYIMSG_SUB_PHONENUMBER);
    EXPECT_EQ(read.GetDataSub(), K_VYIMSG_SUB_NONE);
    EXPECT_EQ(read.GetRegisterSub(), K_VYIMSG_SUB_NONE);
    EXPECT_EQ(read.GetSenderName(), "station");
}

TEST(ChatMessageTest, EveryMappedCharacterRoundTripsAndOthersAreDropped) {
    CVyIMSGMessage built;
    // Umlauts, sharp s, CR, LF and BS travel; "[", "~", "{" and 0x80 cannot and are dropped.
    ASSERT_EQ(built.BuildRegister(K_VYIMSG_TYPE_REQUEST, 2, 1, "\xC4\xD6\xDC\xE4\xF6\r\n\b[~{\x80z !", K_VYIMSG_SUB_SCREENNAME),
              K_VYRES_FAIL);  // 14 characters are taken of 15
    const std::vector<std::uint8_t> packed = Packed(built);
    const std::vector<std::uint8_t> text(packed.begin() + 4, packed.end());
    EXPECT_EQ(text, (std::vector<std::uint8_t>{91, 92, 94, 123, 124, 127, 125, 95, 'z', ' '}));
    EXPECT_EQ(packed[1], 0x24);  // REGISTER, REQUEST, message number 0
    EXPECT_EQ(packed[2], 0x72);  // SCREENNAME, target 2
    CVyIMSGMessage read;
    ASSERT_EQ(ReadExact(read, packed), K_VYRES_OK);
    EXPECT_EQ(read.GetPackedText(), "\xC4\xD6\xDC\xE4\xF6\r\n\bz ");
    EXPECT_EQ(read.GetRegisterSub(), K_VYIMSG_SUB_SCREENNAME);
    EXPECT_EQ(read.GetStatusSub(), K_VYIMSG_SUB_PHONENUMBER);
}

TEST(ChatMessageTest, LongTextPacksItsFirstFourteenCharacters) {
    CVyIMSGMessage built;
    EXPECT_EQ(built.BuildUnregister(K_VYIMSG_TYPE_INFO, 1, 2, "ABCDEFGHIJKLMNOPQRST"), K_VYRES_FAIL);
    EXPECT_EQ(built.GetPackedLength(), 18);
    EXPECT_EQ(built.GetPackedText(), "ABCDEFGHIJKLMN");
    EXPECT_EQ(built.GetPackedBytes()[2] >> 4, K_VYIMSG_SUB_NONE);  // UNREGISTER has no sub-command
}

TEST(ChatMessageTest, TypeZeroIsRefused) {
    CVyIMSGMessage message;
    EXPECT_EQ(message.BuildRegister(K_VYIMSG_TYPE_UNSPECIFIED, 1, 2, "x", K_VYIMSG_SUB_PHONENUMBER), K_VYRES_FAIL);
    EXPECT_EQ(message.GetPackedLength(), 0);
    EXPECT_EQ(message.GetPackedText(), "");
    EXPECT_EQ(message.BuildRegisterTo(1, 2, "x", K_VYIMSG_SUB_PHONENUMBER, K_VYIMSG_TYPE_UNSPECIFIED), K_VYRES_FAIL);
    EXPECT_EQ(message.GetPackedLength(), 0);
    EXPECT_EQ(message.SetHeaderAndPack(K_VYIMSG_CMD_REGISTER, K_VYIMSG_TYPE_INFO, 1, 2), K_VYRES_OK);
    EXPECT_EQ(message.SetHeaderAndPack(5, K_VYIMSG_TYPE_INFO, 1, 2), K_VYRES_FAIL);  // no such command
}

TEST(ChatMessageTest, BadFramesAreRefused) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* why;
    };
    const Case cases[] = {
        {{'Q', 0x7C, 0x23, 0x11}, "first byte not P"},
        {{'P', 0x7C, 0x23}, "length 3"},
        {std::vector<std::uint8_t>(19, 'P'), "length 19"},
        {{'P', 0x70, 0x23, 0x11}, "type 0"},
        {{'P', 0x1C, 0x23, 0x11}, "command 1"},
    };
    for (const Case& c : cases) {
        CVyIMSGMessage read;
        EXPECT_EQ(ReadExact(read, c.bytes), K_VYRES_FAIL) << c.why;
    }
    CVyIMSGMessage message;
    EXPECT_EQ(message.ReadPacked(nullptr, 4, nullptr), K_VYRES_FAIL);
}

TEST(ChatMessageTest, GetPackedChecksTheDestinationSize) {
    CVyIMSGMessage message;
    std::uint8_t buffer[K_VYIMSG_BUFFER_BYTES];
    std::size_t length = 99;
    EXPECT_EQ(message.GetPacked(length, buffer, sizeof(buffer)), K_VYRES_FAIL);  // never packed
    EXPECT_EQ(length, 0u);
    ASSERT_EQ(message.BuildStatusRequest(1, 2, "ab", K_VYIMSG_SUB_LASTNAME), K_VYRES_OK);
    length = 99;
    EXPECT_EQ(message.GetPacked(length, buffer, 7), K_VYRES_FAIL);  // 6 bytes and two zeros do not fit
    EXPECT_EQ(length, 0u);
    std::uint8_t exact[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(message.GetPacked(length, exact, sizeof(exact)), K_VYRES_OK);
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(exact[6], 0);
    EXPECT_EQ(exact[7], 0);
}

TEST(ChatMessageTest, NamesAndTraceForm) {
    EXPECT_STREQ(CVyIMSGMessage::TypeName(4), "ERROR: Unknown Type");
    EXPECT_STREQ(CVyIMSGMessage::CommandName(1), "ERROR: Unknown Command");
    EXPECT_STREQ(CVyIMSGMessage::RegisterSubName(7), "SCREENNAME");
    EXPECT_STREQ(CVyIMSGMessage::StatusSubName(7), "IDPICTURE");
    EXPECT_STREQ(CVyIMSGMessage::DataSubName(7), "ERROR: Unknown Sub-Command Data");
    EXPECT_STREQ(CVyIMSGMessage::RegisterSubName(0), "ERROR: Unknown Sub-Command Register");
    EXPECT_STREQ(CVyIMSGMessage::StatusSubName(1), "ERROR: Unknown Sub-Command Status");

    CVyIMSGMessage message;
    message.SetMessageNumber(2);
    ASSERT_EQ(message.BuildStatusInfo(10, 1, "Hi", K_VYIMSG_SUB_FIRSTNAME), K_VYRES_OK);
    std::string dump;
    EXPECT_EQ(message.Dump(dump), "idt[A] ids[1] mn(2) NOTIFICATION_STATUS (INFO):\tFIRSTNAME\t[Hi]");
    ASSERT_EQ(message.BuildUnregister(K_VYIMSG_TYPE_CONFIRMATION, 1, 2, ""), K_VYRES_OK);
    EXPECT_EQ(message.Dump(dump), "idt[1] ids[2] mn(2) UNREGISTER (CONFIRMATION):\t[]");
    EXPECT_EQ(message.ReplyId(), 1);
}

TEST(ChatMessageTest, MatchesNeedsAtLeastOneTestAndAllOfThoseAsked) {
    CVyIMSGMessage message;
    ASSERT_EQ(message.BuildStatusInfo(3, 1, "abc", K_VYIMSG_SUB_PHONENUMBER), K_VYRES_OK);
    struct Case {
        const char* text;
        std::int32_t target;
        bool useTarget;
        std::int32_t source;
        bool useSource;
        bool matches;
    };
    const Case cases[] = {
        {"", 3, false, 1, false, false}, {"abc", 0, false, 0, false, true}, {"ab", 0, false, 0, false, false},
        {"", 3, true, 9, false, true},   {"", 4, true, 1, true, false},     {"abc", 3, true, 1, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message.Matches(c.text, c.target, c.useTarget, c.source, c.useSource), c.matches)
            << c.text << " " << c.target << c.useTarget << " " << c.source << c.useSource;
    }
}

TEST(ChatMessageTest, FlagIsZeroForZeroAndOneAndOneOtherwise) {
    CVyIMSGMessage message;
    EXPECT_EQ(message.GetFlag(), 1);
    message.SetFlag(1);
    EXPECT_EQ(message.GetFlag(), 0);
    message.SetFlag(5);
    EXPECT_EQ(message.GetFlag(), 1);
    EXPECT_EQ(message.ReplyId(), 1);
}

TEST(ChatMessageListTest, HoldsTwoHundredAndExpiresAfterTwentySeconds) {
    CVyManualClock clock(50000);
    CVyScopedClock installed(clock);
    CVyIMSGMessageList list;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(list.Add(new CVyIMSGMessage()), K_VYRES_OK) << i;
    }
    std::unique_ptr<CVyIMSGMessage> extra(new CVyIMSGMessage());
    EXPECT_EQ(list.Add(extra.get()), K_VYRES_FULL);
    EXPECT_EQ(list.Add(nullptr), K_VYRES_POINTER);
    ASSERT_EQ(list.DeleteAll(), K_VYRES_OK);

    auto* early = new CVyIMSGMessage();
    ASSERT_EQ(list.Add(early), K_VYRES_OK);
    EXPECT_EQ(list.Add(early), K_VYRES_NOTFOUND);  // listed already
    clock.Advance(10000);
    ASSERT_EQ(list.Add(new CVyIMSGMessage()), K_VYRES_OK);
    clock.Advance(9999);
    list.DeleteExpired();
    EXPECT_EQ(list.GetCount(), 2u);
    clock.Advance(1);
    list.DeleteExpired();
    EXPECT_EQ(list.GetCount(), 1u);
    clock.Advance(10000);
    list.DeleteExpired();
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(ChatMessageListTest, FindByCommandTypePatternAndSender) {
    CVyIMSGMessageList list;
    CVyIMSGMessage built;
    ASSERT_EQ(built.BuildStatusRequest(2, 1, "0171", K_VYIMSG_SUB_PHONENUMBER), K_VYRES_OK);
    std::uint8_t bytes[K_VYIMSG_BUFFER_BYTES];
    std::size_t length = 0;
    ASSERT_EQ(built.GetPacked(length, bytes, sizeof(bytes)), K_VYRES_OK);

    CVyIMSGMessage* received = nullptr;
    ASSERT_EQ(list.Create(received, bytes, length, "ISDN1"), K_VYRES_OK);
    ASSERT_EQ(list.Add(received), K_VYRES_OK);
    CVyIMSGMessage* bad = reinterpret_cast<CVyIMSGMessage*>(1);
    EXPECT_EQ(list.Create(bad, bytes, 3, nullptr), K_VYRES_FAIL);
    EXPECT_EQ(bad, nullptr);

    CVyIMSGMessage* found = nullptr;
    EXPECT_EQ(list.Find(found, K_VYIMSG_CMD_NOTIFICATION_STATUS, K_VYIMSG_TYPE_REQUEST, "0171", 0, false, 0, false,
                        "ISDN2"),
              K_VYRES_NOTFOUND);
    EXPECT_EQ(list.Find(found, K_VYIMSG_CMD_NOTIFICATION_STATUS, K_VYIMSG_TYPE_INFO, "0171", 0, false, 0, false,
                        nullptr),
              K_VYRES_NOTFOUND);
    ASSERT_EQ(list.FindAndRemove(found, K_VYIMSG_CMD_NOTIFICATION_STATUS, K_VYIMSG_TYPE_REQUEST, "", 2, true, 1, true,
                                 "ISDN1"),
              K_VYRES_OK);
    EXPECT_EQ(found, received);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.Remove(found), K_VYRES_NOTFOUND);
    delete found;

    ASSERT_EQ(list.Add(new CVyIMSGMessage()), K_VYRES_OK);
    auto* targeted = new CVyIMSGMessage();
    ASSERT_EQ(targeted->BuildStatusInfo(5, 1, "", K_VYIMSG_SUB_PHONENUMBER), K_VYRES_OK);
    ASSERT_EQ(list.Add(targeted), K_VYRES_OK);
    EXPECT_EQ(list.DeleteByTarget(5), K_VYRES_OK);
    EXPECT_EQ(list.GetCount(), 1u);
}

}  // namespace
