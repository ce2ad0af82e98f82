#include "foundation/critical_section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(CVyCriticalSection, KeepsItsNumber) {
    EXPECT_EQ(CVyCriticalSection().GetNumber(), 0u);
    EXPECT_EQ(CVyCriticalSection(17).GetNumber(), 17u);
}

// The owner enters again freely; another thread waits until every entry is left.
TEST(CVyCriticalSection, ReentrantForItsOwnerOnly) {
    CVyCriticalSection section(1);
    section.Enter();
    section.Enter();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        section.Enter();
        entered = true;
        section.Leave();
    });
    section.Leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());  // still held once
    section.Leave();
    other.join();
    EXPECT_TRUE(entered.load());
}

}  // namespace
