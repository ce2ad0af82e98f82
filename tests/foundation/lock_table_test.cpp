/*
 * Checks the table that hands out critical sections by integer key, and the owner object that
 * holds one key and gives it back. Keys come from a counter that goes on through deletions, so an
 * old key can't reach a newer lock. The owner tests watch the table's count to see when a key is
 * returned: on destruction, on move assignment, and not twice after a move. One test uses a second
 * thread to show real blocking.
 */
#include "foundation/lock_table.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(LockTable, KeysCountOnAndAreNotReused) {
    CVyLockTable table;
    std::int32_t key = -7;
    ASSERT_EQ(table.CreateLock(key), K_VYRES_OK);
    EXPECT_EQ(key, 1);
    ASSERT_EQ(table.CreateLock(key), K_VYRES_OK);
    EXPECT_EQ(key, 2);
    ASSERT_EQ(table.DeleteLock(1), K_VYRES_OK);
    ASSERT_EQ(table.CreateLock(key), K_VYRES_OK);
    EXPECT_EQ(key, 3);
    EXPECT_EQ(table.GetLastKey(), 3);
    // The count covers live locks, here 2 and 3, and so differs from the last key.
    EXPECT_EQ(table.GetCount(), 2u);
}

TEST(LockTable, UnknownKeysAreRefused) {
    CVyLockTable table;
    std::int32_t key = 0;
    ASSERT_EQ(table.CreateLock(key), K_VYRES_OK);
    ASSERT_EQ(table.DeleteLock(key), K_VYRES_OK);
    // The four keys are one never handed out, the deleted 1, the next one not yet created, and a
    // negative one.
    for (const std::int32_t unknown : {0, key, 2, -1}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(table.Lock(unknown), K_VYRES_NOTFOUND);
        EXPECT_EQ(table.Unlock(unknown), K_VYRES_NOTFOUND);
        EXPECT_EQ(table.DeleteLock(unknown), K_VYRES_NOTFOUND);
        // A non-null dummy that is never dereferenced. It shows that a failed Find sets the output
        // to null.
        CVyCriticalSection* section = reinterpret_cast<CVyCriticalSection*>(1);
        EXPECT_EQ(table.Find(section, unknown), 0);
        EXPECT_EQ(section, nullptr);
    }
}

TEST(LockTable, CapacityIsMaximumPlusOne) {
    struct Case {
        std::int32_t maximum;
        std::int32_t allowed;
    };
    // The number of locks allowed is one more than the maximum: 1 allows 2, and 255 allows 256.
    // The maximums 0, -4 and 300 all behave like 255.
    for (const Case c : {Case{0, 256}, Case{300, 256}, Case{-4, 256}, Case{255, 256}, Case{1, 2}, Case{3, 4}}) {
        SCOPED_TRACE(c.maximum);
        CVyLockTable table(c.maximum);
        std::int32_t key = 0;
        for (std::int32_t i = 0; i < c.allowed; ++i) ASSERT_EQ(table.CreateLock(key), K_VYRES_OK);
        const std::int32_t lastKey = key;
        // A refused creation leaves the caller's key alone and uses up no number, so the next
        // success gives lastKey + 1.
        EXPECT_EQ(table.CreateLock(key), K_VYRES_FULL);
        EXPECT_EQ(key, lastKey);
        EXPECT_EQ(table.GetLastKey(), lastKey);
        // Deleting one lock makes room again, though its key 1 does not come back.
        ASSERT_EQ(table.DeleteLock(1), K_VYRES_OK);
        EXPECT_EQ(table.CreateLock(key), K_VYRES_OK);
        EXPECT_EQ(key, lastKey + 1);
    }
}

TEST(LockTable, DeleteAllEmptiesButKeysGoOn) {
    CVyLockTable table;
    std::int32_t key = 0;
    for (int i = 0; i < 5; ++i) ASSERT_EQ(table.CreateLock(key), K_VYRES_OK);
    EXPECT_EQ(table.DeleteAll(), K_VYRES_OK);
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.Lock(3), K_VYRES_NOTFOUND);
    ASSERT_EQ(table.CreateLock(key), K_VYRES_OK);
    EXPECT_EQ(key, 6);
}

TEST(LockTable, SectionIsReentrantForItsOwner) {
    CVyLockTable table;
    std::int32_t key = 0;
    ASSERT_EQ(table.CreateLock(key), K_VYRES_OK);
    // The section is entered twice on purpose, so the first Unlock below still leaves this thread
    // as owner.
    ASSERT_EQ(table.Lock(key), K_VYRES_OK);
    ASSERT_EQ(table.Lock(key), K_VYRES_OK);

    // Another thread blocks until the owner has left as often as it entered.
    std::atomic<bool> entered{false};
    std::thread other([&] {
        table.Lock(key);
        entered = true;
        table.Unlock(key);
    });
    EXPECT_EQ(table.Unlock(key), K_VYRES_OK);
    // Gives the other thread time to get in if one Unlock were enough to free the section.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    EXPECT_EQ(table.Unlock(key), K_VYRES_OK);
    // Joining must wait until the second Unlock; before it the other thread would still be blocked
    // and the join would never return.
    other.join();
    EXPECT_TRUE(entered.load());
}

TEST(KeyedLock, OwnerDeletesItsKey) {
    // A maximum of 2 gives room for three locks, so the loop would soon be refused if the owners
    // did not return their keys.
    CVyLockTable table(2);
    // Far more locks than the table holds come and go: the table ends as it began.
    for (int i = 0; i < 1000; ++i) {
        CVyKeyedLock lock;
        ASSERT_EQ(lock.Create(&table), K_VYRES_OK);
        ASSERT_EQ(lock.GetKey(), i + 1);
        ASSERT_NE(lock.GetSection(), nullptr);
        lock.Enter();
        lock.Leave();
    }
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.GetLastKey(), 1000);
}

TEST(KeyedLock, MoveHandsTheKeyOn) {
    CVyLockTable table;
    // Declared after the table so that it is destroyed first; an owner returns its key to the
    // table, which must still exist then.
    CVyKeyedLock first;
    ASSERT_EQ(first.Create(&table), K_VYRES_OK);
    {
        // The move empties first and leaves the count at 1: the key changes hands and no new lock
        // is made.
        CVyKeyedLock second(std::move(first));
        EXPECT_FALSE(first.IsValid());
        EXPECT_EQ(second.GetKey(), 1);
        EXPECT_EQ(table.GetCount(), 1u);
        CVyKeyedLock third;
        ASSERT_EQ(third.Create(&table), K_VYRES_OK);
        third = std::move(second);  // third gives its own key 2 back first
        EXPECT_EQ(third.GetKey(), 1);
        EXPECT_EQ(table.GetCount(), 1u);
        EXPECT_EQ(table.Lock(2), K_VYRES_NOTFOUND);
    }
    // Just third still held a key when the block ended. The emptied second gave nothing back, so
    // key 1 was deleted once.
    EXPECT_EQ(table.GetCount(), 0u);
}

TEST(KeyedLock, RefusedCreationHoldsNothing) {
    CVyLockTable table(1);
    CVyKeyedLock a, b, c;
    EXPECT_EQ(c.Create(nullptr), K_VYRES_POINTER);
    ASSERT_EQ(a.Create(&table), K_VYRES_OK);
    // A maximum of 1 allows two locks, so a and b fill the table and c is refused.
    ASSERT_EQ(b.Create(&table), K_VYRES_OK);
    EXPECT_EQ(c.Create(&table), K_VYRES_FULL);
    EXPECT_FALSE(c.IsValid());
    EXPECT_EQ(c.GetKey(), K_VYLOCK_NONE);
    // Releasing an owner without a key does nothing; the locks of a and b stay.
    c.Release();
    EXPECT_EQ(table.GetCount(), 2u);
}

}  // namespace
