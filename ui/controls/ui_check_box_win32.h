// CVyUICheckBox: the owner-drawn check box of the configuration windows, described by a
// kind-7 object of the UI object catalog (its second base is its own copy of that
// description).
//
// It draws a small rounded box at its left edge, a rounded mark inside it while checked, its
// caption to the right (from x = 20) and a rounded focus frame, over its background colour
// or, for a colour whose top byte is FF, over the parent's pixels captured at its first
// paint. It keeps its checked state itself: BM_SETCHECK and BM_GETCHECK answer from it, and
// it toggles once per click that began inside it (the click the button reports to its parent
// as BN_CLICKED) and once per press of Space (not again while the key repeats). It raises no
// event of its own: the parent gets the button's BN_CLICKED. A tooltip shows its
// "tooltiptext" when the text is not empty and "tooltipwidth" is not 0.
//
// Binding: the creator gives the object base the catalog (SetCatalog) and the identifier
// (SetIdentifier), then CreateFromObject with the bind switch. The parent must be a window
// object of this layer (CVyWnd) so that the button's WM_DRAWITEM comes back to the control.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi_win32.h"
#include "platform/window_win32.h"
#include "result/result_codes.h"
#include "ui/controls/control_tooltip_win32.h"
#include "ui/objects/field_objects.h"

// The window style the check box is created with: WS_CHILD and a button type, which
// subclassing replaces by BS_OWNERDRAW.
constexpr DWORD K_VY_CHECKBOX_CREATE_STYLE = 0x4000000A;

class CVyUICheckBox : public CVyWnd, public CVyUIObjectCheckBox {
public:
    CVyUICheckBox();
    // Destroys the window while the object's own procedure can still answer it.
    ~CVyUICheckBox() override;

    // Binds (when bind is set), creates the window as a child of parent at the create
    // rectangle and sets up the tooltip. K_VYRES_POINTER without a parent (nothing made);
    // K_VYRES_FAIL when the window cannot be made; else the binding's result.
    VyResult CreateFromObject(HWND parent, bool bind);
    // Copies the catalog's kind-7 object of the identifier into the object base (size, place
    // and colours included; position along the anchor chain; caption and tooltip text
    // localised) and takes the drawing values from it. K_VYRES_OK; K_VYRES_POINTER without a
    // catalog; K_VYRES_FAIL for an empty identifier, no kind-7 handler or no object of the
    // identifier.
    VyResult BindToObject();
    // 1 while checked, else 0.
    int IsChecked() const { return m_checked; }
    // Gives the tooltip (made when missing) the tooltip text anew and the maximum width; the
    // width the tooltip had before. Only when that was 0 is width kept as "tooltipwidth" (and
    // 0 returned).
    int SetTooltipWidth(int width) { return m_tooltip.SetWidth(GetSafeHwnd(), m_toolTipText, m_toolTipWidth, width); }
    // Hands a mouse message at point (client coordinates) with its key flags to the tooltip.
    void RelayTooltipEvent(UINT message, WPARAM flags, POINT point) {
        m_tooltip.Relay(GetSafeHwnd(), message, flags, point);
    }

    bool HasTooltip() const { return m_tooltip.HasTooltip(); }
    VyResult GetControlStatus() const { return m_controlStatus; }
    const RECT& GetCreateRect() const { return m_createRect; }
    // Where the caption was drawn at the last paint.
    const RECT& GetTextRect() const { return m_textRect; }
    // Where the box was drawn at the last paint.
    const RECT& GetBoxRect() const { return m_boxRect; }
    // The caption font's description; zeroed until the first caption is drawn.
    const LOGFONTA& GetFontDescription() const { return m_fontDescription; }

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void Toggle();
    // True when this button-up ends a press that began inside and ends inside: the click the
    // button reports as BN_CLICKED.
    bool IsClickRelease(LPARAM lParam);
    void DrawItem(const DRAWITEMSTRUCT& item);
    void PaintBackground(HDC dc);
    void CaptureParentBackground();
    void CreateCaptionFont();
    void DrawCaption(HDC dc);

    VyResult m_controlStatus = K_VYRES_OK;
    DWORD m_createStyle = K_VY_CHECKBOX_CREATE_STYLE;
    RECT m_createRect{};
    RECT m_drawRect{};
    RECT m_textRect{};
    RECT m_boxRect{};
    int m_checked = 0;
    int m_focused = 0;
    std::uint32_t m_drawTextColor = 0;
    std::uint32_t m_drawTextBackground = 0x00FFFFFF;
    std::uint32_t m_drawBackgroundColor = 0x00FFFFFF;
    float m_magnify = 1.0f;
    UINT m_textFormat = DT_LEFT | DT_TOP;
    std::string m_caption;
    std::uint32_t m_controlId = 0;
    int m_showCaption = 1;
    CVyFont m_font;
    LOGFONTA m_fontDescription{};
    std::int32_t m_weight = 400;
    int m_captureBackground = 0;
    // The parent's pixels under the control; the guard (declared last) puts the context's own
    // bitmap back before the bitmap is deleted.
    CVyMemoryDC m_parentBackgroundDc;
    CVyGdiBitmap m_parentBackgroundBitmap;
    std::unique_ptr<CVySelectGuard> m_parentBackgroundSelected;
    CVyUIControlTooltip m_tooltip;
};
