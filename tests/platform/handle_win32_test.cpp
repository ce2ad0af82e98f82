#include "platform/handle.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// A value no handle table of this test process reaches: CloseHandle refuses it.
const HANDLE kNoOpenHandle = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x00FFFFF0));

HANDLE NewEvent() { return ::CreateEventA(nullptr, TRUE, FALSE, nullptr); }

bool IsOpen(HANDLE handle) {
    DWORD flags = 0;
    return ::GetHandleInformation(handle, &flags) != FALSE;
}

// Both owners behave alike; they differ in the value they hold while empty.
template <typename Owner>
class HandleOwner : public ::testing::Test {};

struct KernelOwner {
    using Type = CVyHandle;
    static HANDLE Empty() { return nullptr; }
};
struct FileOwner {
    using Type = CVyFileHandle;
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
};
using Owners = ::testing::Types<KernelOwner, FileOwner>;
TYPED_TEST_SUITE(HandleOwner, Owners);

TYPED_TEST(HandleOwner, EmptyOwnerHoldsItsEmptyValueAndClosesNothing) {
    typename TypeParam::Type owner;
    EXPECT_EQ(owner.Get(), TypeParam::Empty());
    EXPECT_FALSE(owner.IsValid());
    EXPECT_TRUE(owner.Close());
    // Neither failure value of the Create... calls counts as a handle.
    for (HANDLE none : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        typename TypeParam::Type failed(none);
        EXPECT_FALSE(failed.IsValid());
        EXPECT_TRUE(failed.Close());
        EXPECT_EQ(failed.Get(), TypeParam::Empty());
    }
}

TYPED_TEST(HandleOwner, DestructorClosesAndMovedFromOwnerDoesNot) {
    const HANDLE raw = NewEvent();
    ASSERT_NE(raw, nullptr);
    {
        typename TypeParam::Type owner(raw);
        typename TypeParam::Type moved(std::move(owner));
        EXPECT_FALSE(owner.IsValid());
        EXPECT_EQ(owner.Get(), TypeParam::Empty());
        EXPECT_EQ(moved.Get(), raw);
        EXPECT_TRUE(IsOpen(raw));
    }
    EXPECT_FALSE(IsOpen(raw));
}

TYPED_TEST(HandleOwner, CloseClosesOnce) {
    const HANDLE raw = NewEvent();
    ASSERT_NE(raw, nullptr);
    typename TypeParam::Type owner(raw);
    EXPECT_TRUE(owner.Close());
    EXPECT_FALSE(IsOpen(raw));
    EXPECT_EQ(owner.Get(), TypeParam::Empty());
    // A second CloseHandle of the same value would fail: the owner must not try one.
    ::SetLastError(ERROR_SUCCESS);
    EXPECT_TRUE(owner.Close());
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

TYPED_TEST(HandleOwner, CloseReportsAFailedCloseAndEmptiesTheOwner) {
    typename TypeParam::Type owner(kNoOpenHandle);
    ASSERT_TRUE(owner.IsValid());
    ::SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(owner.Close());
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(owner.Get(), TypeParam::Empty());
    EXPECT_TRUE(owner.Close());
}

TYPED_TEST(HandleOwner, ReplacingTheHeldHandleClosesItAndReleaseDoesNot) {
    const HANDLE first = NewEvent();
    const HANDLE second = NewEvent();
    const HANDLE third = NewEvent();
    ASSERT_TRUE(first && second && third);
    typename TypeParam::Type owner(first);
    owner.Reset(second);
    EXPECT_FALSE(IsOpen(first));
    typename TypeParam::Type other(third);
    owner = std::move(other);
    EXPECT_FALSE(IsOpen(second));
    EXPECT_EQ(other.Get(), TypeParam::Empty());
    EXPECT_EQ(owner.Release(), third);
    EXPECT_EQ(owner.Get(), TypeParam::Empty());
    owner.Close();
    EXPECT_TRUE(IsOpen(third));
    ::CloseHandle(third);
}

TEST(FileHandle, HoldsWhatCreateFileGives) {
    char folder[MAX_PATH] = {};
    ASSERT_NE(::GetTempPathA(sizeof folder, folder), 0u);
    const std::string path =
        std::string(folder) + "vy_file_handle_test_" + std::to_string(::GetCurrentProcessId()) + ".tmp";
    {
        CVyFileHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.IsValid());
        EXPECT_TRUE(file.Close());
    }
    // Closed, so nothing shares the file any more: it can be opened exclusively again.
    CVyFileHandle again(::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(again.IsValid());
    again.Close();
    EXPECT_TRUE(::DeleteFileA(path.c_str()));

    CVyFileHandle missing(::CreateFileA((path + "\\no such folder\\file").c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.Get(), INVALID_HANDLE_VALUE);
}

}  // namespace
