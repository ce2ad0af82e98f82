// CVyStatic: a static text control that paints its own text, in its own colour, weight and
// magnification, on a light horizontal gradient, and shortens a single-line text that does
// not fit with "..".
//
// The control takes over an existing static window (SubclassDlgItem or SubclassWindow):
// attaching adds SS_EDITCONTROL to the window and reads its text. The owner sets the public
// members before the control is shown (an information text: magnify 1.3, weight 600).
//
// Painting:
//   WM_ERASEBKGND   gradient from white to 0x00FFEDED over the client area
//   WM_PAINT        (and WM_NCPAINT) the window text in the window's font with the weight
//                   and magnification below, text colour and text background colour
//   colour messages the static's own: transparent text background, no brush; reflected
//                   from its parent: gradient from white to the background colour over the
//                   client area, transparent, no brush
// A colour whose top byte is 0xFF is no colour: as text background it leaves the gradient
// visible behind the text.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/window_win32.h"
#include "ui/style/gdi_draw_win32.h"

class CVyStatic : public CVyWnd {
public:
    CVyStatic() = default;
    // Destroys the window while the object's own procedure can still answer it.
    ~CVyStatic() override;

    // Sets the window text (the next paint shows it).
    virtual void SetText(const std::string& text);

    // The text as the window had it when the control was attached.
    const std::string& GetAttachedText() const { return m_text; }
    // Where the text was last drawn: the client rectangle of that paint.
    const RECT& GetTextRect() const { return m_textRect; }

    // The text is painted only while this is set.
    bool m_drawText = true;
    COLORREF m_textColor = 0x00000000;
    // End colour of the gradient painted for the reflected colour message.
    COLORREF m_backgroundColor = 0x00FEF8F8;
    // Background of the text cells; top byte 0xFF: transparent.
    std::uint32_t m_textBackgroundColor = 0xFF000000;
    // Factor on the font height; exactly 1.0 keeps the font's height.
    float m_magnify = 1.0f;
    // DrawText format; with DT_SINGLELINE a text wider than the control is shortened.
    UINT m_textFormat = DT_SINGLELINE;
    std::int32_t m_weight = 400;

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void PaintBackground();
    void PaintText();

    RECT m_clientRect{};
    RECT m_textRect{};
    std::string m_text;
    CVyGDIDraw m_draw;
};
