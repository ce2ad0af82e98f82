#include "platform/gdi_win32.h"

#include <atomic>

namespace {

std::atomic<long> g_liveHandles{0};

}  // namespace

long VyGdiLiveHandles() { return g_liveHandles.load(); }

namespace vy_gdi_detail {

void CountCreated() { ++g_liveHandles; }

void CountDeleted() { --g_liveHandles; }

}  // namespace vy_gdi_detail

BOOL CVyGdiBitmap::CreateDib32(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* first = nullptr;
    const BOOL created = Attach(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &first, nullptr, 0));
    if (bits != nullptr) *bits = created ? first : nullptr;
    return created;
}

BOOL CVyMemoryDC::CreateCompatible(HDC dc) {
    Delete();
    m_dc = ::CreateCompatibleDC(dc);
    if (m_dc == nullptr) return FALSE;
    vy_gdi_detail::CountCreated();
    return TRUE;
}

void CVyMemoryDC::Delete() {
    if (m_dc == nullptr) return;
    ::DeleteDC(m_dc);
    vy_gdi_detail::CountDeleted();
    m_dc = nullptr;
}

CVyWindowDCGuard::CVyWindowDCGuard(HWND window, Area area)
    : m_window(window), m_dc(area == Area::Window ? ::GetWindowDC(window) : ::GetDC(window)) {
    if (m_dc != nullptr) vy_gdi_detail::CountCreated();
}

CVyWindowDCGuard::~CVyWindowDCGuard() {
    if (m_dc == nullptr) return;
    ::ReleaseDC(m_window, m_dc);
    vy_gdi_detail::CountDeleted();
}
