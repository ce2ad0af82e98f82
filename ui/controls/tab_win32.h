// CVyTab: the owner-drawn tab strip of the property sheets: the strip's background and every
// tab filled with solid colours, the tab texts centred, the current tab's text in its own
// colour.
//
// The control takes over a tab control window created with TCS_OWNERDRAWFIXED (its parent
// must be a window object of this layer, which reflects WM_DRAWITEM to it). A colour whose
// top byte is 0xFF is no colour: as background it leaves the strip behind the tabs
// unpainted.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include "platform/gdi_win32.h"
#include "platform/window_win32.h"

class CVyTab : public CVyWnd {
public:
    // The brushes of the default colours.
    CVyTab();
    // Destroys the window while the object's own procedure can still answer it.
    ~CVyTab() override;

    // The colour of the strip behind the tabs; its brush is replaced.
    void SetBackgroundColor(COLORREF colour);
    // The fill and text background of every tab; its brush is replaced.
    void SetItemColor(COLORREF colour);
    COLORREF GetBackgroundColor() const { return m_backgroundColor; }
    COLORREF GetItemColor() const { return m_itemColor; }

    // Paints one tab: filled with the item colour inside the system's edges, its text (the
    // first 63 characters) centred on one line, in the text colour when it is the current
    // tab, else in the context's text colour. Nothing without a device context.
    virtual void DrawItem(const DRAWITEMSTRUCT& item);

    // The current tab's text colour (dark blue).
    COLORREF m_textColor = 0x00460000;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The brush that paints the strip: none for no colour.
    HBRUSH BackgroundBrush() const;

    COLORREF m_backgroundColor = 0x00D8E9EC;
    CVyBrush m_backgroundBrush;
    COLORREF m_itemColor = 0x00FFFFFF;
    CVyBrush m_itemBrush;
};
