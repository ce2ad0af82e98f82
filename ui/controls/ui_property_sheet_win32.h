// CVyUIPropertySheet: the property sheet of the configuration windows, a child window inside
// another window, described by a kind-9 object ("UIOBJECTPROPERTYSHEET") of the UI object
// catalog; its second base is the sheet's own object.
//
// The sheet takes its place, size and colours from the description: its colour messages
// answer with the text colour (dark blue) and a brush of "backgroundcolor" (none, the stock
// NULL_BRUSH, for a colour whose top byte is FF), and its tab strip is drawn by CVyTab in
// "backgroundcolor" and "textbackgroundcolor". It has no Apply and no Help button. Its pages
// are CVyUIPropertyPage objects that the owner constructs, binds and adds (not owned).
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/gdi_win32.h"
#include "platform/property_sheet_win32.h"
#include "result/result_codes.h"
#include "ui/controls/tab_win32.h"
#include "ui/objects/list_objects.h"

class CVyUIObjectCatalog;

// The module's icon resource of the sheet.
constexpr WORD K_VY_SHEET_ICON_ID = 130;
// The window style of a child sheet: WS_CHILD, WS_TABSTOP, DS_CONTROL, DS_3DLOOK.
constexpr DWORD K_VY_CHILD_SHEET_STYLE = 0x40010404;

class CVyUIPropertySheet : public CVyPropertySheet, public CVyUIObjectPropertySheet {
public:
    // A sheet of the description identifier in catalog (either may be missing), captioned by
    // the string resource captionId, owned by parent, first showing page firstPage.
    CVyUIPropertySheet(CVyUIObjectCatalog* catalog, const char* identifier, UINT captionId, HWND parent,
                       UINT firstPage);
    // Destroys the window while the object's own procedure can still answer it.
    ~CVyUIPropertySheet() override;

    // Copies the catalog's kind-9 object of the identifier into the sheet's object (position
    // along the anchor chain) and takes rectangle and colours from it. K_VYRES_OK;
    // K_VYRES_POINTER without a catalog; K_VYRES_FAIL for an empty identifier, no kind-9
    // handler or no object of the identifier. The object's status says the same.
    VyResult BindToObject();
    // Binds, creates the sheet as a visible child of parent and places it at the window
    // rectangle. K_VYRES_POINTER without a parent; K_VYRES_FAIL when the window cannot be
    // made; else the binding's result (a failed binding still makes the window, at the
    // rectangle left from before).
    VyResult CreateAsChild(HWND parent);
    // Gives page index the title text (null: the page's "text") and makes it its tab's text.
    // K_VYRES_OK; K_VYRES_FAIL without a tab strip, for an index outside the pages or when
    // the tab strip refuses the text.
    VyResult SetTabText(int index, const char* text);

    const RECT& GetWindowRectangle() const { return m_windowRect; }
    const CVyTab& GetTab() const { return m_tab; }
    COLORREF GetSheetTextColor() const { return m_sheetTextColor; }

protected:
    // Gives the window its icon and, once, lets CVyTab draw the sheet's tab strip.
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnCtlColor(HDC dc);

    RECT m_windowRect{};
    CVyTab m_tab;
    COLORREF m_sheetTextColor = 0x00460000;
    COLORREF m_sheetBackgroundColor = 0x00D8E9EC;
    COLORREF m_tabItemColor = 0x00FFFFFF;
    CVyBrush m_backgroundBrush;
};
