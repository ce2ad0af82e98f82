// CVyUIStaticGroupBox: the owner-drawn group box of the configuration windows, described by
// a kind-4 object of the UI object catalog (its second base is its own copy of that
// description).
//
// It draws a frame of 1-pixel lines in "pencolor" with corners rounded by ("roundedgex",
// "roundedgey") and, at the top left, its caption in the parent's font (magnified by
// "textmagnify"), shortened with ".." when it does not fit. The top line runs through the
// middle of the caption's height and leaves the caption out. No background is painted; the
// control takes no input (created disabled).
//
// Binding: as CVyUIStatic (ui/controls/ui_static_win32.h), with a kind-4 object.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/gdi_win32.h"
#include "platform/window_win32.h"
#include "result/result_codes.h"
#include "ui/objects/static_objects.h"

class CVyUIStaticGroupBox : public CVyWnd, public CVyUIObjectStaticGroupBox {
public:
    CVyUIStaticGroupBox();
    // Destroys the window while the object's own procedure can still answer it.
    ~CVyUIStaticGroupBox() override;

    // Binds (when bind is set) and creates the window, hidden and disabled, as a child of
    // parent at the control rectangle. K_VYRES_POINTER without a parent (nothing made);
    // K_VYRES_FAIL when the window cannot be made; else the binding's result (a failed
    // binding still makes the window).
    VyResult CreateFromObject(HWND parent, bool bind);
    // Copies the catalog's kind-4 object of the identifier into the object base (position
    // along the anchor chain, text localised). K_VYRES_OK; K_VYRES_POINTER without a catalog;
    // K_VYRES_FAIL for an empty identifier, no kind-4 handler or no object of the identifier.
    VyResult BindToObject();
    // Keeps text as the caption and, when the window exists, makes it the window text.
    void SetCaption(const std::string& text);
    // The caption: the window text when there is a window.
    const std::string& GetCaption();

    VyResult GetControlStatus() const { return m_controlStatus; }
    const RECT& GetControlRect() const { return m_controlRect; }
    // Where the caption was drawn at the last paint, 2 pixels wider to the left; empty when
    // none was drawn.
    const RECT& GetCaptionRectangle() const { return m_captionRectangle; }

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void OnPaint();
    void CreateCaptionFont();
    void DrawGroupCaption(HDC dc);
    void DrawGroupFrame(HDC dc);

    VyResult m_controlStatus = K_VYRES_OK;
    RECT m_controlRect{};
    RECT m_windowRect{};
    SIZE m_cornerRounding{8, 8};
    std::uint32_t m_controlId = 0;
    std::string m_caption;
    std::uint32_t m_drawTextColor = 0x00D54600;
    std::uint32_t m_textBackground = 0xFF000000;  // transparent text cells
    float m_magnify = 1.0f;
    RECT m_captionRectangle{};
    CVyFont m_font;
    LOGFONTA m_fontDescription{};
    std::int32_t m_captionFontHeight = 0;
    std::uint32_t m_windowStyleBits = 0x4000000F;  // WS_CHILD with every button-type bit
};
