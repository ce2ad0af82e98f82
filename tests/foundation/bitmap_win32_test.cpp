#include "foundation/bitmap_win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap_test_data.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int K_PLAIN_RESOURCE = 9101;
constexpr int K_COMPRESSED_RESOURCE = 9102;

// The screen's device context, as the windows' drawing code passes theirs.
class ScreenDC {
public:
    ScreenDC() : m_dc(GetDC(nullptr)) {}
    ~ScreenDC() { ReleaseDC(nullptr, m_dc); }
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
};

class CVyBitmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
        m_folder = std::string(folder) + "vy_bitmap_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_folder.c_str(), nullptr);
        ASSERT_NE(m_dc.Get(), nullptr);
    }
    void TearDown() override {
        for (const std::string& path : m_files) DeleteFileA(path.c_str());
        RemoveDirectoryA(m_folder.c_str());
    }

    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = m_folder + "\\" + name;
        HANDLE file =
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
        DWORD written = 0;
        if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        m_files.push_back(path);
        return path;
    }

    // The bitmap's pixels read back as 0xFFRRGGBB, bottom row first. 32-bit DIBs come back
    // with alpha 0, so alpha is set to 0xFF.
    std::vector<std::uint32_t> ReadBack(const CVyBitmap& bitmap) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = bitmap.GetWidth();
        info.bmiHeader.biHeight = bitmap.GetHeight();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(bitmap.GetWidth()) * bitmap.GetHeight());
        EXPECT_EQ(GetDIBits(m_dc.Get(), bitmap.GetHandle(), 0, static_cast<UINT>(bitmap.GetHeight()), pixels.data(),
                            &info, DIB_RGB_COLORS),
                  bitmap.GetHeight());
        for (std::uint32_t& pixel : pixels) pixel |= 0xFF000000u;
        return pixels;
    }

    static std::vector<std::uint32_t> TestImagePixels() {
        std::vector<std::uint32_t> pixels;
        for (std::size_t i = 0; i < 21; ++i) pixels.push_back(0xFF000000u | vytest::TestImagePixel(i));
        return pixels;
    }

    static std::vector<std::uint32_t> PlainResourcePixels() {
        std::vector<std::uint32_t> pixels;
        for (std::uint32_t i = 0; i < 6; ++i) {
            pixels.push_back(0xFF000000u | (0x80 + i) << 16 | (0x20 + i) << 8 | (0x10 * i + 1));
        }
        return pixels;
    }

    ScreenDC m_dc;
    std::string m_folder;
    std::vector<std::string> m_files;
};

TEST_F(CVyBitmapTest, CompressedFileDecodesToKnownPixels) {
    const std::string path = Write("compressed.bmp", vytest::TestImageCompressed(true));
    CVyBitmap bitmap;
    ASSERT_EQ(bitmap.LoadCompressedFromFile(path, m_dc.Get()), K_VYRES_OK);
    EXPECT_EQ(bitmap.GetResult(), K_VYRES_OK);
    ASSERT_NE(bitmap.GetHandle(), nullptr);
    EXPECT_EQ(bitmap.GetWidth(), 7);
    EXPECT_EQ(bitmap.GetHeight(), 3);
    EXPECT_EQ(ReadBack(bitmap), TestImagePixels());
}

TEST_F(CVyBitmapTest, PlainFilesOfEveryDepthLoad) {
    struct Case {
        std::uint16_t bitCount;
        Bytes rows;  // 2 × 2
        std::vector<std::uint32_t> pixels;
    };
    const Case cases[] = {
        {24, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0, 0, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0, 0},
         {0xFF030201u, 0xFF060504u, 0xFF090807u, 0xFF0C0B0Au}},
        {32, {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0, 0x07, 0x08, 0x09, 0, 0x0A, 0x0B, 0x0C, 0},
         {0xFF030201u, 0xFF060504u, 0xFF090807u, 0xFF0C0B0Au}},
        {16, {0x00, 0x00, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00},  // 5-5-5: black, white
         {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u}},
    };
    for (const Case& c : cases) {
        const std::string path =
            Write("plain" + std::to_string(c.bitCount) + ".bmp", vytest::PlainBitmap(true, 2, 2, c.bitCount, c.rows));
        CVyBitmap bitmap;
        ASSERT_EQ(bitmap.LoadFromFile(path, m_dc.Get()), K_VYRES_OK) << c.bitCount;
        EXPECT_EQ(bitmap.GetBitCount(), c.bitCount);
        std::vector<std::uint32_t> pixels = ReadBack(bitmap);
        if (c.bitCount == 16) {
            // 5-bit channels widen as 31 -> 0xF8 or 0xFF depending on the driver.
            for (std::uint32_t& pixel : pixels) pixel = pixel == 0xFFF8F8F8u ? 0xFFFFFFFFu : pixel;
        }
        EXPECT_EQ(pixels, c.pixels) << c.bitCount;
    }
}

TEST_F(CVyBitmapTest, ResourcesLoadPlainAndCompressed) {
    CVyBitmap plain;
    ASSERT_EQ(plain.LoadFromResource(RT_BITMAP, MAKEINTRESOURCEA(K_PLAIN_RESOURCE), m_dc.Get()), K_VYRES_OK);
    EXPECT_EQ(plain.GetWidth(), 3);
    EXPECT_EQ(plain.GetHeight(), 2);
    EXPECT_EQ(ReadBack(plain), PlainResourcePixels());

    CVyBitmap compressed;
    ASSERT_EQ(compressed.LoadCompressedFromResource(RT_BITMAP, MAKEINTRESOURCEA(K_COMPRESSED_RESOURCE), m_dc.Get()),
              K_VYRES_OK);
    EXPECT_EQ(ReadBack(compressed), TestImagePixels());

    CVyBitmap missing;
    EXPECT_EQ(missing.LoadFromResource(RT_BITMAP, MAKEINTRESOURCEA(9199), m_dc.Get()), K_VYRES_FAIL);
    EXPECT_EQ(missing.LoadCompressedFromResource(RT_BITMAP, MAKEINTRESOURCEA(9199), m_dc.Get()), K_VYRES_FAIL);
    // The plain resource is no compressed one: its "inner header" is pixel bytes.
    EXPECT_EQ(missing.LoadCompressedFromResource(RT_BITMAP, MAKEINTRESOURCEA(K_PLAIN_RESOURCE), m_dc.Get()),
              K_VYRES_FAIL);
    EXPECT_EQ(missing.GetHandle(), nullptr);
}

TEST_F(CVyBitmapTest, BadFilesAreRefusedWithTheirCodes) {
    const Bytes rows(8 * 2, 0);
    const Bytes compressed = vytest::TestImageCompressed(true);
    struct Case {
        const char* what;
        std::string path;
        bool compressed;
        VyResult result;
    };
    const Case cases[] = {
        {"empty path", "", false, K_VYRES_FAIL},
        {"missing file", m_folder + "\\missing.bmp", false, K_VYRES_FILEREAD},
        {"missing compressed file", m_folder + "\\missing.bmp", true, K_VYRES_FILEREAD},
        {"empty file", Write("empty.bmp", {}), false, K_VYRES_FAIL},
        {"width 1001", Write("wide.bmp", vytest::PlainBitmap(true, 1001, 1, 24, Bytes(3004, 0))), false,
         K_VYRES_FAIL},
        {"height 0", Write("flat.bmp", vytest::PlainBitmap(true, 2, 0, 24, rows)), false, K_VYRES_FAIL},
        {"height -2", Write("topdown.bmp", vytest::PlainBitmap(true, 2, -2, 24, rows)), false, K_VYRES_FAIL},
        {"8 bits", Write("eight.bmp", vytest::PlainBitmap(true, 2, 2, 8, rows)), false, K_VYRES_FAIL},
        {"truncated rows", Write("short.bmp", vytest::PlainBitmap(true, 2, 2, 24, Bytes(15, 0))), false,
         K_VYRES_FAIL},
        {"truncated streams", Write("cut.bmp", Bytes(compressed.begin(), compressed.end() - 1)), true,
         K_VYRES_FAIL},
        {"compressed 32 bits",
         Write("c32.bmp", vytest::CompressedBitmap(true, 7, 3, 32, vytest::StreamBlock(vytest::TestImageStreams()))),
         true, K_VYRES_FAIL},
    };
    for (const Case& c : cases) {
        CVyBitmap bitmap;
        const VyResult result = c.compressed ? bitmap.LoadCompressedFromFile(c.path, m_dc.Get())
                                             : bitmap.LoadFromFile(c.path, m_dc.Get());
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(bitmap.GetResult(), c.result) << c.what;
        EXPECT_EQ(bitmap.GetHandle(), nullptr) << c.what;
        EXPECT_EQ(bitmap.GetWidth(), 0) << c.what;
        EXPECT_EQ(bitmap.GetHeight(), 0) << c.what;
    }
}

// A load lets go of the bitmap held before: a second image replaces it, a failed load
// leaves none.
TEST_F(CVyBitmapTest, ALoadReplacesTheHeldBitmap) {
    const std::string compressedPath = Write("first.bmp", vytest::TestImageCompressed(true));
    const std::string plainPath = Write("second.bmp", vytest::PlainBitmap(true, 1, 1, 24, Bytes{1, 2, 3, 0}));
    CVyBitmap bitmap;
    ASSERT_EQ(bitmap.LoadCompressedFromFile(compressedPath, m_dc.Get()), K_VYRES_OK);
    ASSERT_EQ(bitmap.LoadFromFile(plainPath, m_dc.Get()), K_VYRES_OK);
    EXPECT_EQ(bitmap.GetWidth(), 1);
    EXPECT_EQ(ReadBack(bitmap), (std::vector<std::uint32_t>{0xFF030201u}));
    EXPECT_EQ(bitmap.LoadFromFile(m_folder + "\\missing.bmp", m_dc.Get()), K_VYRES_FILEREAD);
    EXPECT_EQ(bitmap.GetHandle(), nullptr);
    EXPECT_EQ(bitmap.GetWidth(), 0);
}

}  // namespace
