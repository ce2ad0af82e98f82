#include "threads/message_list.h"

#include <gtest/gtest.h>

#include "fake_record.h"
#include "foundation/clock.h"
#include "threads/message.h"

namespace {

CVyMessage* NewTestMessage(std::int32_t kind = K_VYMSG_KIND_INFO, std::uint16_t sender = 0, std::int32_t dataType = 0) {
    CVyMessage* message = nullptr;
    EXPECT_TRUE(CVyMessage::NewMessage(message));
    message->Init(kind, nullptr, dataType, 0, 0, 0);
    message->SetSenderId(sender);
    return message;
}

TEST(MessageList, AddRefusesNullDuplicatesAndOutOfRangeHeaders) {
    CVyMessageList list;
    EXPECT_EQ(list.Add(nullptr, false), K_VYRES_POINTER);
    CVyMessage* message = NewTestMessage();
    EXPECT_EQ(list.Add(message, false), K_VYRES_OK);
    EXPECT_EQ(list.Add(message, false), K_VYRES_DUPLICATE);
    EXPECT_EQ(list.GetResult(), K_VYRES_DUPLICATE);

    struct Case {
        const char* what;
        void (*change)(CVyMessage&);
    };
    const Case refused[] = {
        {"kind 6", [](CVyMessage& m) { m.SetKind(6); }},
        {"command 12", [](CVyMessage& m) { m.SetCommand(12); }},
        {"subcommand 12", [](CVyMessage& m) { m.SetSubCommand(12); }},
        {"code 32", [](CVyMessage& m) { m.SetCode(32); }},
    };
    for (const Case& c : refused) {
        CVyMessage* bad = NewTestMessage();
        c.change(*bad);
        EXPECT_EQ(list.Add(bad, false), K_VYRES_REFUSED) << c.what;
        bad->Init(K_VYMSG_KIND_INFO, nullptr, 0, 0, 0, 0);
        bad->SetCommand(0);
        bad->SetSubCommand(0);
        CVyMessage::ReleaseMessage(bad);
    }
    EXPECT_EQ(list.GetCount(), 1u);
}

TEST(MessageList, DestructionReleasesEveryMessage) {
    const std::size_t before = CVyMessage::LiveCount();
    {
        CVyMessageList list;
        for (int i = 0; i < 3; ++i) {
            list.Add(NewTestMessage(), false);
        }
        EXPECT_EQ(CVyMessage::LiveCount(), before + 3);
    }
    EXPECT_EQ(CVyMessage::LiveCount(), before);
}

TEST(MessageList, RemoveTakesOutWithoutReleasing) {
    CVyMessageList list;
    CVyMessage* message = NewTestMessage();
    list.Add(message, false);
    EXPECT_TRUE(list.Remove(message));
    EXPECT_TRUE(CVyMessage::IsLive(message));
    EXPECT_FALSE(list.Remove(message));
    EXPECT_EQ(list.GetResult(), K_VYRES_FAIL);
    EXPECT_FALSE(list.Remove(nullptr));
    EXPECT_EQ(list.GetResult(), K_VYRES_POINTER);

    list.Add(message, false);
    CVyMessage* reference = message;
    EXPECT_TRUE(list.RemoveAndRelease(reference));
    EXPECT_EQ(reference, nullptr);
    EXPECT_FALSE(CVyMessage::IsLive(message));
}

TEST(MessageList, ReleaseExpiredUsesTheMessageTimers) {
    CVyManualClock clock(1000);
    CVyScopedClock installed(clock);
    CVyMessageList list;
    CVyMessage* shortLived = NewTestMessage();
    shortLived->SetTimeout(0, 500);
    CVyMessage* longLived = NewTestMessage();
    longLived->SetTimeout(10, 0);
    list.Add(shortLived, true);
    list.Add(longLived, true);

    clock.Advance(499);
    list.ReleaseExpired();
    EXPECT_EQ(list.GetCount(), 2u);
    clock.Advance(1);
    list.ReleaseExpired();
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_FALSE(CVyMessage::IsLive(shortLived));
    EXPECT_EQ(list.GetHead(), longLived);
}

TEST(MessageList, ReleaseFromSenderAndFindByDataType) {
    CVyMessageList list;
    CVyMessage* signal = NewTestMessage(K_VYMSG_KIND_SIGNAL, 1, 42);
    CVyMessage* info = NewTestMessage(K_VYMSG_KIND_INFO, 2, 42);
    CVyMessage* other = NewTestMessage(K_VYMSG_KIND_INFO, 1, 58);
    list.Add(signal, false);
    list.Add(info, false);
    list.Add(other, false);

    EXPECT_EQ(list.FindByDataType(42, false), signal);
    EXPECT_EQ(list.FindByDataType(42, true), info);
    EXPECT_EQ(list.FindByDataType(7, false), nullptr);

    list.ReleaseFromSender(1);
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetHead(), info);
}

TEST(MessageList, CursorWalkAndRemoveAtPosition) {
    CVyMessageList list;
    CVyMessage* messages[3];
    for (CVyMessage*& message : messages) {
        message = NewTestMessage();
        list.Add(message, false);
    }
    CVyMessage* seen = nullptr;
    ASSERT_TRUE(list.First(seen));
    EXPECT_EQ(seen, messages[0]);
    ASSERT_TRUE(list.Next(seen));
    EXPECT_EQ(seen, messages[1]);
    // Taking out the current message keeps the walk going with the next one.
    EXPECT_EQ(list.RemoveAtPosition(), messages[1]);
    EXPECT_EQ(list.RemoveAtPosition(), nullptr);
    ASSERT_TRUE(list.Next(seen));
    EXPECT_EQ(seen, messages[2]);
    EXPECT_FALSE(list.Next(seen));
    EXPECT_EQ(seen, nullptr);

    EXPECT_EQ(list.GetFirst(), messages[0]);
    EXPECT_EQ(list.GetHead(), messages[0]);
    list.ResetCursor();
    EXPECT_FALSE(list.Next(seen));
    CVyMessage::ReleaseMessage(messages[1]);
}

TEST(MessageList, CopyFromClonesEveryMessageWithItsRecord) {
    CFakeRecordTypes types{42};
    CVyMessageList source;
    CVyMessage* withRecord = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(withRecord, 42));
    AsFake(withRecord->GetData())->value = 9;
    source.Add(withRecord, false);
    source.Add(NewTestMessage(), false);

    CVyMessageList copy;
    copy.Add(NewTestMessage(), false);  // released by the copy
    EXPECT_EQ(copy.CopyFrom(source), K_VYRES_OK);
    ASSERT_EQ(copy.GetCount(), 2u);
    CVyMessage* first = copy.GetHead();
    EXPECT_NE(first, withRecord);
    EXPECT_EQ(AsFake(first->GetData())->value, 9);
}

}  // namespace
