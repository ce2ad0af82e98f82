// CVyXPButton: an XP-style push button that needs no description: fixed colours, square
// ends, graded rings by state (hover beats keyboard focus; disabled: no rings), and its
// window text centred in the client area less 2 pixels, shortened with ".." when it does
// not fit.
//
// The owner creates or subclasses the button window with it (SubclassWindow,
// SubclassDlgItem). The client rectangle is taken at the first paint and kept: a button made
// larger later draws in its first rectangle. The parent's pixels under the button are copied
// once, at the first paint after attaching, and show around the drawn shape. The caption
// font is the button's own (WM_GETFONT; without one DEFAULT_GUI_FONT) at weight 400, its
// height times the magnification.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/tooltip_win32.h"
#include "ui/controls/owner_draw_button_win32.h"

class CVyXPButton : public CVyOwnerDrawButton {
public:
    CVyXPButton() = default;
    // Destroys the window while the object's own procedure can still answer it.
    ~CVyXPButton() override;

    // Shows (SW_SHOW) or hides the window and enables or disables it likewise.
    virtual void ShowAndEnable(BOOL on);

    // Draws into dc (steps: client geometry once, background, frame, text, region).
    void Paint(HDC dc, UINT itemState) override;

    // The result of the last paint: K_VYRES_OK; K_VYRES_POINTER without a parent window or
    // its context (no background, tried again at the next paint); K_VYRES_NOMEMORY when the
    // background copy could not be made.
    VyResult GetStatus() const { return m_status; }
    // The client rectangle in use (right and bottom on the last pixel); empty before the
    // first paint.
    const RECT& GetClientRectangle() const { return m_clientRect; }
    const RECT& GetTextRectangle() const { return m_textRect; }
    // A tooltip the owner may create; mouse messages are relayed to it while it has a window.
    CVyToolTip& GetToolTip() { return m_tooltip; }

    std::int32_t m_drawText = 1;
    COLORREF m_textColor = 0x00000000;
    // Background behind the text; top byte 0xFF: transparent.
    std::uint32_t m_textBackgroundColor = 0xFF000000;
    COLORREF m_disabledTextColor = RGB(161, 161, 146);
    // Factor on the font height; exactly 1.0 keeps it.
    float m_textMagnify = 1.0f;
    UINT m_textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    std::int32_t m_cornerCut = 2;

protected:
    void OnRelayMouse(WPARAM flags, LPARAM point) override;

private:
    void TakeClientGeometry();
    void DrawText(HDC dc, UINT itemState);

    VyResult m_status = K_VYRES_OK;
    std::int32_t m_shown = 1;
    RECT m_clientRect{};
    RECT m_textRect{};
    CVyRegion m_clientRegion;
    CVyGdiBitmap m_snapshot;
    CVyToolTip m_tooltip;
};

// Hands a mouse message of button to tooltip as WM_MOUSEMOVE (TTM_RELAYEVENT), when the
// tooltip has a window.
void VyRelayToTooltip(CVyToolTip& tooltip, HWND button, WPARAM flags, LPARAM point);
