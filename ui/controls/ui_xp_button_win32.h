// CVyUIXPButton: the XP-style push button of the configuration windows, described by a
// kind-2 object of the catalog: size and place (along the anchor chain), caption, font,
// caption rectangle, round ends (left and right, or else top and bottom), a fixed pale look
// ("flagbuttonasstatic") and a tooltip.
//
// The creator constructs it with the catalog and the identifier and calls CreateFromObject
// with binding. The button draws from its own copy of the description (GetObject): face,
// four rings graded by state (as-static, else hover, else focus, else normal; disabled: none)
// and the caption in the parent's font with the description's weight, style bits,
// magnification and escapement. Each paint gives the window a new copy of the shape region.
//
// Rectangles are inclusive: the client rectangle of a button of width w and height h, whose
// window is w - 1 by h - 1 pixels, is (0, 0, w - 2, h - 2).
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/tooltip_win32.h"
#include "ui/controls/owner_draw_button_win32.h"
#include "ui/objects/button_objects.h"
#include "ui/objects/catalog.h"

class CVyUIXPButton : public CVyOwnerDrawButton {
public:
    // The button of the description identifier in catalog.
    CVyUIXPButton(CVyUIObjectCatalog* catalog, const std::string& identifier);
    // Destroys the window while the object's own procedure can still answer it.
    ~CVyUIXPButton() override;

    // Binds (when bind is set; its result stays but does not stop the creation), creates the
    // button window as a child of parent and its tooltip. K_VYRES_OK or the binding's result;
    // K_VYRES_POINTER without a parent; K_VYRES_FAIL when the window cannot be created.
    VyResult CreateFromObject(HWND parent, bool bind);
    // Copies the catalog's description into the button: geometry, localised texts, caption
    // rectangle, shape region, colours and font. K_VYRES_OK; K_VYRES_POINTER without a
    // catalog; K_VYRES_FAIL for an empty identifier or when the catalog has no such object
    // (nothing changes).
    VyResult BindToObject();
    // Shows or hides the window and remembers it.
    virtual void ShowButton(BOOL show);
    // Sets the tooltip's wrapping width (creating the tooltip when the window has none) and
    // gives the tooltip's reply, the width set before; only a reply of 0 stores the width.
    int SetTooltipWidth(int width);

    void SetCaption(const std::string& caption) { m_caption = caption; }
    const std::string& GetCaption() const { return m_caption; }
    void SetText2(const std::string& text) { m_text2 = text; }
    const std::string& GetText2() const { return m_text2; }
    const std::string& GetToolTipText() const { return m_toolTipText; }
    bool IsToolTipActive() const { return m_toolTipActive != 0; }

    void Paint(HDC dc, UINT itemState) override;

    VyResult GetStatus() const { return m_status; }
    const CVyUIObjectXPButton& GetObject() const { return m_object; }
    const RECT& GetControlRect() const { return m_controlRect; }
    const RECT& GetClientRectangle() const { return m_clientRect; }
    // The caption rectangle at the origin, and where it is placed.
    const RECT& GetCaptionRect() const { return m_captionRect; }
    POINT GetCaptionPosition() const { return m_captionPosition; }
    UINT GetControlId() const { return m_controlId; }
    SIZE GetRoundingEllipse() const { return m_roundingEllipse; }

protected:
    // Relays to the tooltip while it is active (a text and a width).
    void OnRelayMouse(WPARAM flags, LPARAM point) override;
    // Hands one mouse message to the tooltip window (TTM_RELAYEVENT).
    virtual void RelayToTooltip(WPARAM flags, LPARAM point);

private:
    VyResult SetCaptionRect(const RECT& size, POINT position);
    void EnsureClientRect();
    void BuildShapeRegion(std::int32_t ellipseX, std::int32_t ellipseY, bool left, bool right, bool top, bool bottom);
    void CreateToolTip();
    void DrawCaption(HDC dc, UINT itemState);

    CVyUIObjectXPButton m_object;
    VyResult m_status = K_VYRES_OK;
    std::string m_caption;
    std::string m_text2;
    std::string m_toolTipText;
    std::int32_t m_toolTipActive = 0;
    std::int32_t m_drawCaption = 1;
    std::int32_t m_asStatic = 0;
    RECT m_controlRect{};
    DWORD m_windowStyle = 0x4000808B;
    UINT m_controlId = 0;
    std::int32_t m_visible = 1;
    CVyRegion m_shapeRegion;
    // The corner ellipse as bound (roundedgex, roundedgey).
    SIZE m_roundingEllipse{};
    bool m_roundLeft = false;
    bool m_roundRight = false;
    bool m_roundTop = false;
    bool m_roundBottom = false;
    std::int32_t m_cornerCut = 2;
    RECT m_clientRect{};
    RECT m_captionRect{};
    POINT m_captionPosition{};
    CVyGdiBitmap m_background;
    CVyFont m_font;
    LOGFONTA m_fontDescription{};
    bool m_fontTried = false;
    COLORREF m_textColor = 0;
    std::uint32_t m_textBackgroundColor = 0xFF000000;
    COLORREF m_disabledTextColor = 0x0092A1A1;
    UINT m_textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    float m_magnify = 1.0f;
    std::int32_t m_fontWeight = 400;
    std::uint32_t m_fontStyle = 0;
    std::int32_t m_escapement = 0;
    CVyToolTip m_tooltip;
};
