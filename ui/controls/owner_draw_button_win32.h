// CVyOwnerDrawButton: what the owner-drawn push buttons share: the mouse state (hover while
// the mouse rests on the button, tracking of hover and leave, pressed between button down and
// up), the paint entry reached by the parent's reflected WM_DRAWITEM, an erase that erases
// nothing, and the copy of the parent's pixels under the button.
//
// The button works on a window of the system class "BUTTON" (its own Create, or a window it
// subclasses); attaching adds BS_OWNERDRAW. A click reaches the parent as the button class's
// own WM_COMMAND / BN_CLICKED: the control sends nothing of its own.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/gdi_win32.h"
#include "platform/window_win32.h"
#include "result/result_codes.h"

class CVyOwnerDrawButton : public CVyWnd {
public:
    // Draws the button into dc as the item state (ODS_FOCUS, ODS_DISABLED, ...) says. The
    // reflected WM_DRAWITEM calls it with the item's context; tests may call it directly.
    virtual void Paint(HDC dc, UINT itemState) = 0;

    bool IsHovering() const { return m_hover != 0; }
    bool IsPressed() const { return m_pressed != 0; }

protected:
    // Adds BS_OWNERDRAW and marks the button attached (the background may be taken from now).
    void PreSubclassWindow() override;
    // The mouse messages, WM_ERASEBKGND and WM_SETCURSOR; the rest to the button class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // WM_DRAWITEM from the parent: Paint with the item's context and state.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Hands a mouse message to a tooltip, before the button handles it. Default: nothing.
    virtual void OnRelayMouse(WPARAM flags, LPARAM point);

    // Copies the parent's pixels under the button (width x height, from the button's client
    // origin) into a new bitmap compatible with the button's context: from source when given,
    // else from the parent's client context. The capture goes through a temporary memory DC,
    // deselected and deleted before the return. K_VYRES_OK; K_VYRES_POINTER without a parent
    // or a context; K_VYRES_NOMEMORY when the bitmap or memory DC cannot be made.
    VyResult CaptureParentBackground(CVyGdiBitmap& background, int width, int height, HDC source = nullptr);

    // Gives the window the region as its shape (SetWindowRgn, no redraw): the system owns it
    // from then on, so the owner is emptied; a region the system refuses is deleted.
    void GiveWindowRegion(CVyRegion& region);

    std::int32_t m_hover = 0;
    std::int32_t m_tracking = 0;
    std::int32_t m_pressed = 0;
    std::int32_t m_attached = 0;
    // Shown over the button when set (WM_SETCURSOR).
    HCURSOR m_cursor = nullptr;

private:
    void OnMouseMove(WPARAM flags, LPARAM point);
    void CancelTracking();
};

// Draws text into rect of dc with the format: with fit, a single-line text wider than the
// rectangle is shortened with ".." (VyFitWithDots); text colour colour, background colour
// background (top byte cleared), transparent when the background's top byte is 0xFF.
void VyDrawButtonText(HDC dc, const std::string& text, RECT rect, UINT format, COLORREF colour,
                      std::uint32_t background, bool fit = true);

// The width of text in the font selected into dc.
std::int32_t VyTextWidth(HDC dc, const std::string& text);
