#include "foundation/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Base64Encode, KnownVectors) {
    struct Case {
        std::string input;
        const char* output;
    };
    const Case cases[] = {
        {"a", "YQ=="},         {"ab", "YWI="},        {"abc", "YWJj"},
        // RFC 4648, section 10.
        {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        // Bytes above 0x7F and zero bytes are encoded as bytes.
        {"\xFC", "/A=="},      {std::string("\0\xFF\xFE", 3), "AP/+"},
        {"admin:p\xE4ss&<1>", "YWRtaW46cORzcyY8MT4="},
    };
    for (const Case& c : cases) {
        std::string output = "old";
        EXPECT_EQ(Base64Encode(output, c.input), K_VYRES_OK) << c.input;
        EXPECT_EQ(output, c.output) << c.input;
        EXPECT_EQ(output.size(), Base64EncodedLength(c.input.size()));
    }
}

TEST(Base64Encode, EmptyAndOversizedInput) {
    std::string output = "old";
    EXPECT_EQ(Base64Encode(output, ""), K_VYRES_OK);
    EXPECT_EQ(output, "");

    output = "old";
    EXPECT_EQ(Base64Encode(output, std::string(K_VYBASE64_MAX_INPUT_BYTES + 1, 'x')), K_VYRES_FAIL);
    EXPECT_EQ(output, "");
    EXPECT_EQ(Base64Encode(output, std::string(K_VYBASE64_MAX_INPUT_BYTES, 'x')), K_VYRES_OK);
    EXPECT_EQ(output.size(), Base64EncodedLength(K_VYBASE64_MAX_INPUT_BYTES));
}

TEST(Base64Encode, SizeHelpers) {
    const std::size_t padded[][2] = {{0, 0}, {1, 3}, {2, 3}, {3, 3}, {4, 6}, {7, 9}};
    for (const auto& p : padded) EXPECT_EQ(Base64PaddedLength(p[0]), p[1]) << p[0];
    EXPECT_EQ(Base64EncodedLength(0), 0u);
    EXPECT_EQ(Base64EncodedLength(1), 4u);
    EXPECT_EQ(Base64EncodedLength(4), 8u);
}

}  // namespace
