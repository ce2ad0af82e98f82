#include "tests/testbed/capture_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/gdi_win32.h"

namespace {

// A 32-bit DIB pixel (blue in the low byte) as a COLORREF (red in the low byte).
COLORREF FromDibPixel(std::uint32_t pixel) {
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

std::uint32_t ToDibPixel(COLORREF colour) {
    // Opaque: a DIB read back from GDI has alpha 0, which viewers show as transparent.
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

template <typename T>
void Append(std::vector<std::uint8_t>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(value));
}

}  // namespace

COLORREF CVyImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0xFFFFFFFF;
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

RECT CVyImage::InkBox(const RECT& area, const std::function<bool(COLORREF)>& isInk) const {
    RECT box{};
    bool found = false;
    for (int y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, m_height); ++y) {
        for (int x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, m_width); ++x) {
            if (!isInk(At(x, y))) continue;
            if (!found) {
                box = RECT{x, y, x + 1, y + 1};
                found = true;
            }
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    }
    return box;
}

RECT CVyImage::InkBox(const RECT& area, COLORREF background) const {
    return InkBox(area, [background](COLORREF pixel) { return pixel != background; });
}

int CVyImage::Count(const RECT& area, COLORREF colour) const {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (At(x, y) == colour) ++count;
        }
    }
    return count;
}

bool CVyImage::SaveBmp(const std::string& path) const {
    if (IsEmpty()) return false;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(m_pixels.size() * 4);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + pixelBytes;
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = m_width;
    info.biHeight = -m_height;  // top-down
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    info.biSizeImage = pixelBytes;
    std::vector<std::uint8_t> data;
    data.reserve(file.bfSize);
    Append(data, file);
    Append(data, info);
    for (COLORREF pixel : m_pixels) Append(data, ToDibPixel(pixel));
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(data.data(), 1, data.size(), out) == data.size();
    return std::fclose(out) == 0 && written;
}

std::string VyCaptureFolder() {
    static const std::string folder = [] {
        ::CreateDirectoryA(VY_CAPTURE_DIR, nullptr);
        return std::string(VY_CAPTURE_DIR);
    }();
    return folder;
}

CVyImage VyImageFromDib(const void* bits, int width, int height) {
    std::vector<COLORREF> pixels(static_cast<size_t>(width) * height);
    const auto* source = static_cast<const std::uint32_t*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = FromDibPixel(source[i]);
    return CVyImage(width, height, std::move(pixels));
}

CVyImage VyCaptureWindow(HWND window, const std::string& name) {
    RECT bounds;
    if (window == nullptr || !::GetWindowRect(window, &bounds)) return CVyImage();
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    CVyWindowDCGuard source(window, CVyWindowDCGuard::Area::Window);
    CVyMemoryDC memory;
    CVyGdiBitmap dib;
    void* bits = nullptr;
    if (source.Get() == nullptr || !memory.CreateCompatible(source) || !dib.CreateDib32(width, height, &bits)) {
        return CVyImage();
    }
    {
        CVySelectGuard selected(memory, dib);
        ::BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
        ::GdiFlush();
    }
    CVyImage image = VyImageFromDib(bits, width, height);
    image.SaveBmp(VyCaptureFolder() + "/" + name + ".bmp");
    return image;
}

std::string VyRectText(const RECT& rect) {
    return "(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom) + ")";
}

std::string VyCaptureName(const std::string& suffix) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "capture";
    name += suffix;
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') {
            c = '_';
        }
    }
    return name;
}
