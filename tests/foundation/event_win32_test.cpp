#include "foundation/event_win32.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Event, ManualResetStaysSignalledUntilReset) {
    CVyEvent event(3, K_VYEVENT_MANUALRESET, true);
    ASSERT_NE(event.GetHandle(), nullptr);
    EXPECT_EQ(event.GetType(), K_VYEVENT_MANUALRESET);
    EXPECT_EQ(event.GetId(), 3u);
    EXPECT_EQ(event.Wait(0), 1);
    EXPECT_EQ(event.Wait(0), 1);
    EXPECT_EQ(event.GetLastWaitResult(), 1);
    EXPECT_TRUE(event.Reset());
    EXPECT_EQ(event.Wait(10), 0);
    EXPECT_EQ(event.GetLastWaitResult(), 0);
}

TEST(Event, AutoResetReleasesOneWait) {
    CVyEvent event(4, K_VYEVENT_AUTORESET, false);
    ASSERT_NE(event.GetHandle(), nullptr);
    EXPECT_EQ(event.Wait(0), 0);
    EXPECT_TRUE(event.Set());
    EXPECT_EQ(event.Wait(0), 1);
    EXPECT_EQ(event.Wait(0), 0);
}

TEST(Event, UnknownTypeCreatesNothing) {
    for (std::uint32_t type : {0u, 3u}) {
        CVyEvent event(5, type, true);
        EXPECT_EQ(event.GetHandle(), nullptr);
        EXPECT_EQ(event.GetType(), K_VYEVENT_NONE);
        EXPECT_EQ(event.GetId(), 0u);
        EXPECT_EQ(event.Wait(0), 0);
        EXPECT_FALSE(event.Set());
        EXPECT_FALSE(event.Reset());
    }
}

TEST(Event, CloseClearsTheEvent) {
    CVyEvent event(6, K_VYEVENT_MANUALRESET, false);
    event.Close();
    EXPECT_EQ(event.GetHandle(), nullptr);
    EXPECT_EQ(event.GetType(), K_VYEVENT_NONE);
    EXPECT_EQ(event.GetId(), 0u);
    event.Close();
    EXPECT_EQ(event.Wait(0), 0);
}

TEST(Event, SetFromAnotherThreadWakesTheWaiter) {
    CVyEvent event(7, K_VYEVENT_AUTORESET, false);
    std::thread setter([&event] {
        Sleep(50);
        event.Set();
    });
    EXPECT_EQ(event.Wait(10000), 1);
    setter.join();
}

TEST(EventMap, EventsByIdCreateSetResetWaitDelete) {
    CVyEventMap map;
    EXPECT_EQ(map.Create(10, K_VYEVENT_MANUALRESET, false), K_VYRES_OK);
    EXPECT_EQ(map.Create(11, K_VYEVENT_AUTORESET, true), K_VYRES_OK);
    EXPECT_EQ(map.GetCount(), 2u);

    EXPECT_EQ(map.Wait(10, 0), 0);
    EXPECT_EQ(map.SetEvent(10), 1);
    EXPECT_EQ(map.Wait(10, 0), 1);
    EXPECT_EQ(map.Wait(10, 0), 1);
    EXPECT_EQ(map.ResetEvent(10), 1);
    EXPECT_EQ(map.Wait(10, 0), 0);

    EXPECT_EQ(map.Wait(11, 0), 1);
    EXPECT_EQ(map.Wait(11, 0), 0);

    HANDLE handle = nullptr;
    EXPECT_EQ(map.GetHandle(handle, 11), K_VYRES_OK);
    ASSERT_NE(handle, nullptr);
    // The handle is the event's own: setting it through Windows is seen through the map.
    ::SetEvent(handle);
    EXPECT_EQ(map.Wait(11, 0), 1);

    EXPECT_EQ(map.Delete(10), K_VYRES_OK);
    EXPECT_EQ(map.GetCount(), 1u);
    EXPECT_EQ(map.Delete(10), K_VYRES_FAIL);
    EXPECT_EQ(map.GetResult(), K_VYRES_FAIL);
}

TEST(EventMap, UnknownIdsAreRefused) {
    CVyEventMap map;
    HANDLE handle = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(map.GetHandle(handle, 99), K_VYRES_FAIL);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(map.Delete(99), K_VYRES_FAIL);
    EXPECT_EQ(map.SetEvent(99), 0);
    EXPECT_EQ(map.ResetEvent(99), 0);
    EXPECT_EQ(map.Wait(99, 0), 0);
}

TEST(EventMap, DuplicateIdKeepsTheFirstEvent) {
    CVyEventMap map;
    ASSERT_EQ(map.Create(1, K_VYEVENT_MANUALRESET, true), K_VYRES_OK);
    HANDLE first = nullptr;
    map.GetHandle(first, 1);
    EXPECT_EQ(map.Create(1, K_VYEVENT_AUTORESET, false), K_VYRES_FAIL);
    HANDLE after = nullptr;
    EXPECT_EQ(map.GetHandle(after, 1), K_VYRES_OK);
    EXPECT_EQ(after, first);
    EXPECT_EQ(map.Wait(1, 0), 1);  // still the signalled manual-reset event
    EXPECT_EQ(map.GetCount(), 1u);
}

// An event that could not be created must not be reported as created.
TEST(EventMap, EventThatCannotBeCreatedIsNotStored) {
    CVyEventMap map;
    EXPECT_EQ(map.Create(2, 0, false), K_VYRES_FAIL);
    EXPECT_EQ(map.GetCount(), 0u);
    HANDLE handle = nullptr;
    EXPECT_EQ(map.GetHandle(handle, 2), K_VYRES_FAIL);
    EXPECT_EQ(map.Create(2, K_VYEVENT_AUTORESET, false), K_VYRES_OK);
}

TEST(EventMap, DeleteAllClosesEveryEvent) {
    CVyEventMap map;
    for (std::uint32_t id = 1; id <= 5; ++id) {
        ASSERT_EQ(map.Create(id, K_VYEVENT_MANUALRESET, false), K_VYRES_OK);
    }
    HANDLE handle = nullptr;
    map.GetHandle(handle, 3);
    HANDLE duplicate = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &duplicate, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    map.DeleteAll();
    EXPECT_EQ(map.GetCount(), 0u);
    EXPECT_EQ(map.SetEvent(3), 0);
    CloseHandle(duplicate);
}
