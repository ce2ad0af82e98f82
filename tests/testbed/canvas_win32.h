// A memory device context with a 32-bpp top-down DIB selected, for drawing tests: draw into
// Dc(), then read the pixels with Image().
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/gdi_win32.h"
#include "tests/testbed/capture_win32.h"

class CVyTestCanvas {
public:
    // A canvas of width x height filled with background.
    CVyTestCanvas(int width, int height, COLORREF background = 0x00FFFFFF);
    // Deselects the bitmap before the owners delete it and the context.
    ~CVyTestCanvas();
    CVyTestCanvas(const CVyTestCanvas&) = delete;
    CVyTestCanvas& operator=(const CVyTestCanvas&) = delete;

    HDC Dc() const { return m_dc.Get(); }
    bool IsValid() const { return m_dc.Get() != nullptr && m_bits != nullptr; }
    // The pixels drawn so far.
    CVyImage Image() const;
    // Image(), saved as <captures>/<name>.bmp.
    CVyImage Save(const std::string& name) const;

private:
    int m_width;
    int m_height;
    CVyGdiBitmap m_bitmap;
    CVyMemoryDC m_dc;
    void* m_bits = nullptr;
    HGDIOBJ m_previousBitmap = nullptr;
};

// Runs cycle once (the system's first-use allocations out of the way), then cycles times,
// and fails the test at the first cycle after which the owners of platform/gdi_win32.h hold
// another number of objects than after the first run.
void VyExpectCyclesGiveBackGdi(const std::function<void()>& cycle, int cycles = 100);
