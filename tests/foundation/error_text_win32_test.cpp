#include "foundation/error_text_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(ErrorText, KnownCodeGivesTheSystemMessage) {
    std::string text = "old";
    EXPECT_EQ(VyGetErrorText(text, ERROR_FILE_NOT_FOUND), K_VYRES_OK);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, "old");
}

TEST(ErrorText, UnknownCodeGivesAnEmptyText) {
    std::string text = "old";
    EXPECT_EQ(VyGetErrorText(text, 0x2FFFFFFFu), K_VYRES_OK);
    EXPECT_EQ(text, "");
}
