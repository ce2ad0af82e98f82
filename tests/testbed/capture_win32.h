// Pictures of windows and memory canvases for the tests: captured with BitBlt from the
// window's whole device context (GetWindowDC) into a 32-bpp top-down DIB, and saved as a
// .bmp file in the build tree's captures folder so that a person can look at them.
//
// Tests look at pixels, never at glyphs: text counts only as "ink", pixels that differ from
// the background inside a rectangle.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// A picture: width x height COLORREF values (red in the low byte, top byte 0), rows from the
// top.
class CVyImage {
public:
    CVyImage() = default;
    CVyImage(int width, int height, std::vector<COLORREF> pixels)
        : m_width(width), m_height(height), m_pixels(std::move(pixels)) {}

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsEmpty() const { return m_pixels.empty(); }
    // The pixel at x, y; 0xFFFFFFFF outside the picture.
    COLORREF At(int x, int y) const;

    // The smallest rectangle holding every pixel of area for which isInk holds; an empty
    // rectangle (all 0) when there is none.
    RECT InkBox(const RECT& area, const std::function<bool(COLORREF)>& isInk) const;
    // InkBox of the pixels that differ from background.
    RECT InkBox(const RECT& area, COLORREF background) const;
    // How many pixels of area have exactly the colour.
    int Count(const RECT& area, COLORREF colour) const;

    // Writes the picture as a 32-bpp .bmp file; false when the file cannot be written.
    bool SaveBmp(const std::string& path) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<COLORREF> m_pixels;
};

// The folder of the saved pictures (created on first use).
std::string VyCaptureFolder();

// The picture of a window as it is on screen, borders included, saved as
// <captures>/<name>.bmp; empty when the window cannot be read.
CVyImage VyCaptureWindow(HWND window, const std::string& name);

// The picture of the pixels of a 32-bpp top-down DIB (alpha ignored).
CVyImage VyImageFromDib(const void* bits, int width, int height);

// "(left,top,right,bottom)", for test messages and comparisons.
std::string VyRectText(const RECT& rect);

// The name the running test's pictures are saved under: "<suite>.<test>" plus suffix, with
// characters that a file name cannot hold replaced.
std::string VyCaptureName(const std::string& suffix = "");
