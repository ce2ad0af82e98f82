#include "platform/module_win32.h"

#include <gtest/gtest.h>

namespace {

void CodeOfThisTest() {}

TEST(CurrentModule, IsTheModuleThatHoldsTheCaller) {
    // The test program links the platform library statically: its own module is the answer,
    // the same one that holds this file's code.
    const HMODULE module = VyCurrentModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module, ::GetModuleHandleA(nullptr));
    HMODULE caller = nullptr;
    ASSERT_TRUE(::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                     reinterpret_cast<LPCSTR>(&CodeOfThisTest), &caller));
    EXPECT_EQ(module, caller);
}

}  // namespace
