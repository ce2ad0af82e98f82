#include "tests/testbed/canvas_win32.h"

#include <gtest/gtest.h>

CVyTestCanvas::CVyTestCanvas(int width, int height, COLORREF background) : m_width(width), m_height(height) {
    if (!m_dc.CreateCompatible(nullptr) || !m_bitmap.CreateDib32(width, height, &m_bits)) return;
    m_previousBitmap = ::SelectObject(m_dc, m_bitmap);
    CVyBrush brush;
    brush.CreateSolid(background);
    const RECT all{0, 0, width, height};
    ::FillRect(m_dc, &all, brush);
}

CVyTestCanvas::~CVyTestCanvas() {
    if (m_previousBitmap != nullptr) ::SelectObject(m_dc, m_previousBitmap);
}

CVyImage CVyTestCanvas::Image() const {
    if (!IsValid()) return CVyImage();
    ::GdiFlush();
    return VyImageFromDib(m_bits, m_width, m_height);
}

CVyImage CVyTestCanvas::Save(const std::string& name) const {
    CVyImage image = Image();
    image.SaveBmp(VyCaptureFolder() + "/" + name + ".bmp");
    return image;
}

void VyExpectCyclesGiveBackGdi(const std::function<void()>& cycle, int cycles) {
    cycle();
    const long start = VyGdiLiveHandles();
    for (int i = 0; i < cycles; ++i) {
        cycle();
        const long now = VyGdiLiveHandles();
        if (now != start) {
            ADD_FAILURE() << "cycle " << i << ": " << now << " GDI objects held, " << start << " before";
            return;
        }
    }
}
