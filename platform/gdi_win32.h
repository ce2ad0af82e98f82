// Owners of GDI objects and device contexts, and guards that select an object into a device
// context for one scope.
//
//   CVyPen, CVyBrush, CVyFont, CVyGdiBitmap, CVyRegion   DeleteObject when destroyed
//   CVyMemoryDC                                        a memory DC, DeleteDC when destroyed
//   CVySelectGuard                                     SelectObject now, the old object back later
//   CVyWindowDCGuard                                   GetDC / GetWindowDC, ReleaseDC later
//   CVySavedDCState                                    SaveDC now, RestoreDC later
//
// An object must be deselected before it is deleted: declare the owner before the guard that
// selects it, so that the guard (destroyed first) puts the old object back first.
//
// Colours reach GDI through VyGdiColorRef: the top byte is cleared, since GDI reads a top
// byte of 1 or 2 as a palette reference (the controls use a top byte of 0xFF for "no colour").
//
// The owners count the objects and device contexts they hold (one atomic add each), so that
// a test can see that a cycle of windows gives back everything it took: the system's own
// count (GetGuiResources) reads 0 under wine. Code that needs a GDI object takes it through
// an owner of this header, so that the count sees it.
//
// Windows-only header.
#pragma once

#include <windows.h>

// The colour as GDI must get it: top byte cleared.
inline COLORREF VyGdiColorRef(COLORREF colour) { return colour & 0x00FFFFFF; }

// Objects and device contexts held by the owners of this header right now.
long VyGdiLiveHandles();

namespace vy_gdi_detail {
void CountCreated();
void CountDeleted();
}  // namespace vy_gdi_detail

// One GDI object of handle type H, deleted with DeleteObject. Move-only.
template <typename H>
class CVyGdiObject {
public:
    CVyGdiObject() = default;
    // Takes ownership of handle (null makes an empty owner).
    explicit CVyGdiObject(H handle) { Attach(handle); }
    ~CVyGdiObject() { DeleteObject(); }
    CVyGdiObject(const CVyGdiObject&) = delete;
    CVyGdiObject& operator=(const CVyGdiObject&) = delete;
    CVyGdiObject(CVyGdiObject&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    CVyGdiObject& operator=(CVyGdiObject&& other) noexcept {
        if (this != &other) {
            DeleteObject();
            m_handle = other.m_handle;
            other.m_handle = nullptr;
        }
        return *this;
    }

    H Get() const { return m_handle; }
    operator H() const { return m_handle; }
    bool IsValid() const { return m_handle != nullptr; }

    // Deletes the held object and takes ownership of handle; FALSE (and empty) for null.
    BOOL Attach(H handle) {
        DeleteObject();
        m_handle = handle;
        if (m_handle == nullptr) return FALSE;
        vy_gdi_detail::CountCreated();
        return TRUE;
    }
    // Gives the object up without deleting it (to SetWindowRgn, which then owns a region).
    H Detach() {
        H handle = m_handle;
        if (handle != nullptr) vy_gdi_detail::CountDeleted();
        m_handle = nullptr;
        return handle;
    }
    // Deletes the held object, if any. FALSE when DeleteObject refuses (still selected).
    BOOL DeleteObject() {
        if (m_handle == nullptr) return TRUE;
        const BOOL deleted = ::DeleteObject(m_handle);
        vy_gdi_detail::CountDeleted();
        m_handle = nullptr;
        return deleted;
    }

private:
    H m_handle = nullptr;
};

class CVyPen : public CVyGdiObject<HPEN> {
public:
    // A solid pen of the width and colour (top byte cleared). FALSE when GDI refuses.
    BOOL CreateSolid(int width, COLORREF colour) { return Attach(::CreatePen(PS_SOLID, width, VyGdiColorRef(colour))); }
};

class CVyBrush : public CVyGdiObject<HBRUSH> {
public:
    // A solid brush of the colour (top byte cleared). FALSE when GDI refuses.
    BOOL CreateSolid(COLORREF colour) { return Attach(::CreateSolidBrush(VyGdiColorRef(colour))); }
};

class CVyFont : public CVyGdiObject<HFONT> {
public:
    // A font of the description. FALSE when GDI refuses.
    BOOL CreateIndirect(const LOGFONTA& font) { return Attach(::CreateFontIndirectA(&font)); }
};

class CVyGdiBitmap : public CVyGdiObject<HBITMAP> {
public:
    // A bitmap compatible with dc. FALSE when GDI refuses.
    BOOL CreateCompatible(HDC dc, int width, int height) {
        return Attach(::CreateCompatibleBitmap(dc, width, height));
    }
    // A 32-bpp top-down DIB section; *bits (when given) points at its first row. FALSE when
    // GDI refuses.
    BOOL CreateDib32(int width, int height, void** bits);
};

class CVyRegion : public CVyGdiObject<HRGN> {
public:
    // A rectangular region. FALSE when GDI refuses.
    BOOL CreateRect(int left, int top, int right, int bottom) {
        return Attach(::CreateRectRgn(left, top, right, bottom));
    }
    // A region of the rectangles in data (size bytes: header and rectangles), transformed by
    // transform when given. FALSE when GDI refuses.
    BOOL CreateFromData(const XFORM* transform, DWORD size, const RGNDATA* data) {
        return Attach(::ExtCreateRegion(transform, size, data));
    }
};

// A memory device context compatible with another one (null: the screen).
class CVyMemoryDC {
public:
    CVyMemoryDC() = default;
    ~CVyMemoryDC() { Delete(); }
    CVyMemoryDC(const CVyMemoryDC&) = delete;
    CVyMemoryDC& operator=(const CVyMemoryDC&) = delete;

    // FALSE when GDI refuses; a context held before is deleted first.
    BOOL CreateCompatible(HDC dc);
    void Delete();
    HDC Get() const { return m_dc; }
    operator HDC() const { return m_dc; }

private:
    HDC m_dc = nullptr;
};

// Selects an object into a device context for the guard's life; the object selected before
// goes back when the guard ends. A null object or context selects nothing.
class CVySelectGuard {
public:
    CVySelectGuard(HDC dc, HGDIOBJ object)
        : m_dc(dc), m_previous(dc != nullptr && object != nullptr ? ::SelectObject(dc, object) : nullptr) {}
    ~CVySelectGuard() {
        if (m_previous != nullptr && m_previous != HGDI_ERROR) ::SelectObject(m_dc, m_previous);
    }
    CVySelectGuard(const CVySelectGuard&) = delete;
    CVySelectGuard& operator=(const CVySelectGuard&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// The device context of a window (client area, or the whole window), released at the end.
class CVyWindowDCGuard {
public:
    enum class Area { Client, Window };
    CVyWindowDCGuard(HWND window, Area area = Area::Client);
    ~CVyWindowDCGuard();
    CVyWindowDCGuard(const CVyWindowDCGuard&) = delete;
    CVyWindowDCGuard& operator=(const CVyWindowDCGuard&) = delete;

    HDC Get() const { return m_dc; }
    operator HDC() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

// Saves a device context's state for the guard's life (SaveDC / RestoreDC).
class CVySavedDCState {
public:
    explicit CVySavedDCState(HDC dc) : m_dc(dc), m_saved(dc != nullptr ? ::SaveDC(dc) : 0) {}
    ~CVySavedDCState() {
        if (m_saved != 0) ::RestoreDC(m_dc, m_saved);
    }
    CVySavedDCState(const CVySavedDCState&) = delete;
    CVySavedDCState& operator=(const CVySavedDCState&) = delete;

private:
    HDC m_dc;
    int m_saved;
};
