#include "data/message_slot.h"

#include <gtest/gtest.h>

#include "message_fake.h"

namespace {

TEST(MessageSlot, NothingIsTakenBeforeTheOperationsAreRegistered) {
    FakeMessageOps::Unregister();
    FakeMessage message;
    CVyOwnedMessage owned;
    EXPECT_EQ(owned.Reset(AsMessage(&message)), K_VYRES_UNKNOWNTYPE);
    EXPECT_EQ(owned.Get(), nullptr);
    EXPECT_EQ(owned.Reset(), K_VYRES_OK);
    CVyMessage* clone = nullptr;
    EXPECT_EQ(VyCloneMessage(AsMessage(&message), clone), K_VYRES_UNKNOWNTYPE);
    EXPECT_EQ(clone, nullptr);
    CVyMessageOps ops;
    EXPECT_FALSE(VyGetMessageOps(ops));
    // A clone operation without a release operation could not free what it makes.
    EXPECT_EQ(VyRegisterMessageOps(CVyMessageOps{nullptr, &FakeMessageOps::Clone}), K_VYRES_POINTER);
    EXPECT_FALSE(VyGetMessageOps(ops));
}

TEST(MessageSlot, OwnerFreesWhatItHoldsOnceAndHandsItOutOnDetach) {
    FakeMessageOps fake;
    FakeMessage first;
    FakeMessage second;
    {
        CVyOwnedMessage owned;
        ASSERT_EQ(owned.Reset(AsMessage(&first)), K_VYRES_OK);
        EXPECT_EQ(owned.Reset(AsMessage(&first)), K_VYRES_OK);  // the same one again
        EXPECT_EQ(fake.released, 0);
        ASSERT_EQ(owned.Reset(AsMessage(&second)), K_VYRES_OK);
        EXPECT_EQ(fake.released, 1);
        EXPECT_EQ(fake.lastReleased, &first);
        EXPECT_EQ(owned.Detach(), AsMessage(&second));
        EXPECT_FALSE(owned);
        ASSERT_EQ(owned.Reset(AsMessage(&first)), K_VYRES_OK);
    }
    EXPECT_EQ(fake.released, 2);
    EXPECT_EQ(fake.lastReleased, &first);
}

TEST(MessageSlot, CloneGoesThroughTheRegisteredOperation) {
    FakeMessageOps fake;
    FakeMessage message;
    message.id = 7;
    CVyMessage* clone = nullptr;
    ASSERT_EQ(VyCloneMessage(AsMessage(&message), clone), K_VYRES_OK);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(FromMessage(clone)->id, 7);
    EXPECT_EQ(FakeMessageOps::Release(clone), K_VYRES_OK);

    EXPECT_EQ(VyCloneMessage(nullptr, clone), K_VYRES_POINTER);
    fake.failClone = true;
    EXPECT_EQ(VyCloneMessage(AsMessage(&message), clone), K_VYRES_NOMEMORY);
    EXPECT_EQ(clone, nullptr);
    // The half-made clone the operation left was freed, not handed out.
    EXPECT_EQ(fake.released, 2);
}

}  // namespace
