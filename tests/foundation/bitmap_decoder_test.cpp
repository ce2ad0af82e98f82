#include "foundation/bitmap_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bitmap_test_data.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using vytest::BitmapToken;

void ExpectCleared(const CVyBitmapHeader& header) {
    EXPECT_EQ(header.width, 0);
    EXPECT_EQ(header.height, 0);
    EXPECT_EQ(header.bitCount, 0);
    EXPECT_EQ(header.headerSize, 0u);
    EXPECT_EQ(header.stride, 0u);
}

TEST(VyBitmapDecoder, CompressedBitmapDecodesToKnownPixels) {
    for (bool asFile : {true, false}) {
        const Bytes data = vytest::TestImageCompressed(asFile);
        CVyBitmapHeader header;
        Bytes pixels;
        ASSERT_EQ(VyDecodeCompressedBitmap(data.data(), data.size(),
                                           asFile ? K_VYBITMAP_FROMFILE : K_VYBITMAP_FROMRESOURCE, header, pixels),
                  K_VYRES_OK);
        EXPECT_EQ(header.width, 7);
        EXPECT_EQ(header.height, 3);
        EXPECT_EQ(header.bitCount, 24);
        EXPECT_EQ(header.stride, 24u);
        ASSERT_EQ(pixels.size(), 72u);
        for (std::size_t row = 0; row < 3; ++row) {
            for (std::size_t column = 0; column < 7; ++column) {
                const std::uint32_t expected = vytest::TestImagePixel(row * 7 + column);
                const std::uint8_t* pixel = &pixels[row * 24 + column * 3];
                EXPECT_EQ(pixel[0], expected & 0xFF) << row << "," << column;
                EXPECT_EQ(pixel[1], (expected >> 8) & 0xFF) << row << "," << column;
                EXPECT_EQ(pixel[2], expected >> 16) << row << "," << column;
            }
            for (std::size_t pad = 21; pad < 24; ++pad) EXPECT_EQ(pixels[row * 24 + pad], 0) << row;
        }
    }
}

// The padding of a row is width mod 4 bytes for every width.
TEST(VyBitmapDecoder, RowsSkipTheirPadding) {
    for (std::int32_t width = 1; width <= 5; ++width) {
        const std::uint32_t count = static_cast<std::uint32_t>(width) * 2;
        const Bytes data = vytest::CompressedBitmap(
            false, width, 2, 24, vytest::StreamBlock({{{{count, 0xA1}}, {{count, 0xB2}}, {{count, 0xC3}}}}));
        CVyBitmapHeader header;
        Bytes pixels;
        ASSERT_EQ(VyDecodeCompressedBitmap(data.data(), data.size(), K_VYBITMAP_FROMRESOURCE, header, pixels),
                  K_VYRES_OK);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const std::size_t inRow = i % header.stride;
            const std::uint8_t expected =
                inRow >= static_cast<std::size_t>(width) * 3 ? 0 : std::uint8_t(0xA1 + 0x11 * (inRow % 3));
            EXPECT_EQ(pixels[i], expected) << width << " " << i;
        }
    }
}

TEST(VyBitmapDecoder, PixelsNoTokenReachesStayZero) {
    const Bytes data = vytest::CompressedBitmap(false, 2, 2, 24, vytest::StreamBlock({{{{1, 9}}, {}, {{3, 7}}}}));
    CVyBitmapHeader header;
    Bytes pixels(3, 0xEE);
    ASSERT_EQ(VyDecodeCompressedBitmap(data.data(), data.size(), K_VYBITMAP_FROMRESOURCE, header, pixels),
              K_VYRES_OK);
    EXPECT_EQ(pixels, (Bytes{9, 0, 7, 0, 0, 7, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0}));
}

TEST(VyBitmapDecoder, HeaderChecksSizesSignsAndBitDepth) {
    struct Case {
        std::int32_t width;
        std::int32_t height;
        std::uint16_t bitCount;
        VyResult result;
        std::uint32_t stride;
    };
    const Case cases[] = {
        {1, 1, 24, K_VYRES_OK, 4},          {3, 2, 24, K_VYRES_OK, 12},
        {5, 1, 16, K_VYRES_OK, 12},         {7, 1, 32, K_VYRES_OK, 28},
        {1000, 1000, 32, K_VYRES_OK, 4000}, {1001, 1, 24, K_VYRES_FAIL, 0},
        {1, 1001, 24, K_VYRES_FAIL, 0},     {0, 1, 24, K_VYRES_FAIL, 0},
        {1, 0, 24, K_VYRES_FAIL, 0},        {1, -1, 24, K_VYRES_FAIL, 0},  // top-down
        {-5, 1, 24, K_VYRES_FAIL, 0},       {1, INT32_MIN, 24, K_VYRES_FAIL, 0},
        {1, 1, 8, K_VYRES_FAIL, 0},         {1, 1, 1, K_VYRES_FAIL, 0},
        {1, 1, 0, K_VYRES_FAIL, 0},         {1, 1, 15, K_VYRES_FAIL, 0},
    };
    for (const Case& c : cases) {
        const Bytes data = vytest::ImageHeader(c.width, c.height, c.bitCount, 0);
        CVyBitmapHeader header;
        header.width = 99;
        EXPECT_EQ(VyReadBitmapHeader(data.data(), data.size(), 0, header), c.result) << c.width << "x" << c.height;
        EXPECT_EQ(header.stride, c.stride) << c.width << "x" << c.height << "x" << c.bitCount;
        if (c.result == K_VYRES_OK) {
            EXPECT_EQ(header.width, c.width);
            EXPECT_EQ(header.height, c.height);
            EXPECT_EQ(header.bitCount, c.bitCount);
            EXPECT_EQ(header.headerSize, 40u);
        } else {
            ExpectCleared(header);
        }
    }
    CVyBitmapHeader header;
    const Bytes data = vytest::ImageHeader(1, 1, 24, 0);
    EXPECT_EQ(VyReadBitmapHeader(data.data(), 39, 0, header), K_VYRES_FAIL);
    EXPECT_EQ(VyReadBitmapHeader(data.data(), data.size(), 1, header), K_VYRES_FAIL);
    EXPECT_EQ(VyReadBitmapHeader(nullptr, 0, 0, header), K_VYRES_FAIL);
}

TEST(VyBitmapDecoder, PlainBitmapRowsLieAfterTheHeader) {
    const Bytes rows(12 * 2, 0x5A);  // 3 × 2 at 24 bits: stride 12
    for (bool asFile : {true, false}) {
        const Bytes data = vytest::PlainBitmap(asFile, 3, 2, 24, rows);
        CVyBitmapHeader header;
        const std::uint8_t* found = nullptr;
        ASSERT_EQ(VyLocatePlainBitmap(data.data(), data.size(), asFile ? K_VYBITMAP_FROMFILE : K_VYBITMAP_FROMRESOURCE,
                                      header, found),
                  K_VYRES_OK);
        EXPECT_EQ(found, data.data() + (asFile ? 54 : 40));
        EXPECT_EQ(header.GetImageSize(), 24u);
    }
}

// Every shorter copy of a valid bitmap is refused, and none is read past its end (the
// copies are exactly sized, so the address sanitizer sees any over-read).
TEST(VyBitmapDecoder, TruncatedBitmapsAreRefused) {
    struct Case {
        bool compressed;
        teVyBitmapSource source;
    };
    const Case cases[] = {
        {false, K_VYBITMAP_FROMFILE},
        {false, K_VYBITMAP_FROMRESOURCE},
        {true, K_VYBITMAP_FROMFILE},
        {true, K_VYBITMAP_FROMRESOURCE},
    };
    for (const Case& c : cases) {
        const bool asFile = c.source == K_VYBITMAP_FROMFILE;
        const Bytes full = c.compressed ? vytest::TestImageCompressed(asFile)
                                        : vytest::PlainBitmap(asFile, 5, 3, 24, Bytes(16 * 3, 0x42));
        for (std::size_t length = 0; length < full.size(); ++length) {
            const Bytes cut(full.begin(), full.begin() + length);
            CVyBitmapHeader header;
            Bytes pixels;
            const std::uint8_t* rows = reinterpret_cast<const std::uint8_t*>(1);
            const VyResult result = c.compressed
                                        ? VyDecodeCompressedBitmap(cut.data(), cut.size(), c.source, header, pixels)
                                        : VyLocatePlainBitmap(cut.data(), cut.size(), c.source, header, rows);
            EXPECT_EQ(result, K_VYRES_FAIL) << c.compressed << " " << asFile << " " << length;
            ExpectCleared(header);
            if (!c.compressed) {
                EXPECT_EQ(rows, nullptr);
            }
        }
    }
}

Bytes WithBlockWord(Bytes data, int word, std::uint32_t value) {
    vytest::PutU32(data, 80 + 4 * word, value);
    return data;
}

TEST(VyBitmapDecoder, MalformedCompressedBitmapsAreRefused) {
    const auto testStreams = vytest::TestImageStreams();
    const Bytes valid = vytest::TestImageCompressed(false);
    const std::uint32_t length0 = static_cast<std::uint32_t>(vytest::EncodeStream(testStreams[0]).size());
    struct Case {
        const char* what;
        Bytes data;
    };
    const Case cases[] = {
        {"16-bit inner image", vytest::CompressedBitmap(false, 7, 3, 16, vytest::StreamBlock(testStreams))},
        {"32-bit inner image", vytest::CompressedBitmap(false, 7, 3, 32, vytest::StreamBlock(testStreams))},
        {"inner width 1001", vytest::CompressedBitmap(false, 1001, 1, 24, vytest::StreamBlock(testStreams))},
        {"inner height 0", vytest::CompressedBitmap(false, 7, 0, 24, vytest::StreamBlock(testStreams))},
        {"inner height -3", vytest::CompressedBitmap(false, 7, -3, 24, vytest::StreamBlock(testStreams))},
        {"stream 0 longer than the data", WithBlockWord(valid, 0, 0x10000)},
        {"stream 1 longer than the data", WithBlockWord(valid, 2, 0x10000)},
        {"lengths that wrap around", WithBlockWord(WithBlockWord(valid, 0, 0xFFFFFFFF), 2, 2)},
        {"stream 0 claims more tokens", WithBlockWord(valid, 1, 4)},
        {"stream 0 claims 2^32-1 tokens", WithBlockWord(valid, 1, 0xFFFFFFFF)},
        {"stream 0 cut short", WithBlockWord(valid, 0, length0 - 1)},
        {"stream 2 claims more tokens", WithBlockWord(valid, 5, 6)},
        {"run past the last pixel",
         vytest::CompressedBitmap(false, 7, 3, 24, vytest::StreamBlock({{{{20, 1}, {2, 1}}, {}, {}}}))},
        {"long run past the last pixel",
         vytest::CompressedBitmap(false, 2, 2, 24, vytest::StreamBlock({{{{145, 1}}, {}, {}}}))},
    };
    for (const Case& c : cases) {
        CVyBitmapHeader header;
        Bytes pixels;
        EXPECT_EQ(VyDecodeCompressedBitmap(c.data.data(), c.data.size(), K_VYBITMAP_FROMRESOURCE, header, pixels),
                  K_VYRES_FAIL)
            << c.what;
        ExpectCleared(header);
    }
}

// Runs that end exactly on the last pixel are whole images, also in the long form.
TEST(VyBitmapDecoder, RunsUpToTheLastPixelAreAccepted) {
    const Bytes data =
        vytest::CompressedBitmap(false, 145, 1, 24, vytest::StreamBlock({{{{145, 1}}, {{144, 2}, {1, 3}}, {{17, 4}}}}));
    CVyBitmapHeader header;
    Bytes pixels;
    ASSERT_EQ(VyDecodeCompressedBitmap(data.data(), data.size(), K_VYBITMAP_FROMRESOURCE, header, pixels), K_VYRES_OK);
    EXPECT_EQ(pixels[144 * 3], 1);
    EXPECT_EQ(pixels[143 * 3 + 1], 2);
    EXPECT_EQ(pixels[144 * 3 + 1], 3);
    EXPECT_EQ(pixels[16 * 3 + 2], 4);
    EXPECT_EQ(pixels[17 * 3 + 2], 0);
}

}  // namespace
