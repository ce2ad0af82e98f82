// Property pages and a modeless property sheet on the system's property sheet control, our
// thin stand-in for a class library's sheet and page wrappers.
//
// CVyPropertyPage is the window object of one page: a dialog (CVyDialog) made by the sheet
// from the page's template (a dialog resource of this module, or an in-memory template). Its
// page record (PROPSHEETPAGEA) names the page object, so that OnInitDialog runs with the
// page's WM_INITDIALOG and every later message reaches WindowProc.
//
// CVyPropertySheet holds the pages (not owned) and creates the sheet window modeless
// (PSH_MODELESS). The window style and extended style the owner asks for are written into
// the sheet's dialog template before the system creates it (PSCB_PRECREATE), in either
// template form (DLGTEMPLATE or DLGTEMPLATEEX), so the sheet can be a child window; the
// template's own DS_SETFONT stays, since it says that a font record follows the title. Once the
// sheet has made its first page (PSCB_INITIALIZED) the object takes the window over and
// OnInitDialog runs. The owner destroys the window (DestroyWindow, the object's destructor,
// or with its parent).
//
// Windows-only header.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <memory>
#include <vector>

#include "platform/dialog_win32.h"

class CVyPropertyPage : public CVyDialog {
public:
    // A page of the dialog template resource templateId of this module; captionId (not 0)
    // names the string resource of the tab text, 0 keeps the template's caption.
    CVyPropertyPage(UINT templateId, UINT captionId);
    // A page of an in-memory template (the page keeps a copy).
    CVyPropertyPage(const CVyDialogTemplate& dialogTemplate, UINT captionId);
    // The record the sheet creates the page from; an owner may change its flags and title
    // before the sheet is created.
    PROPSHEETPAGEA& GetPageRecord() { return m_record; }
    const PROPSHEETPAGEA& GetPageRecord() const { return m_record; }

private:
    void InitRecord(UINT captionId);
    static INT_PTR CALLBACK PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::unique_ptr<CVyDialogTemplate> m_template;
    PROPSHEETPAGEA m_record{};
};

class CVyPropertySheet : public CVyWnd {
public:
    // A sheet captioned by the string resource captionId (0: none), owned by parent, that
    // shows the page of index firstPage first.
    CVyPropertySheet(UINT captionId, HWND parent, UINT firstPage);
    // Destroys the sheet window while the object's own procedure can still answer it.
    ~CVyPropertySheet() override;

    // Adds a page (not owned; it must outlive the sheet window). Before Create only.
    void AddPage(CVyPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // The page of index, or null outside 0 .. GetPageCount() - 1.
    CVyPropertyPage* GetPage(int index) const;
    // The header the sheet is created from; an owner may change its flags and icon first.
    PROPSHEETHEADERA& GetHeader() { return m_header; }

    // Creates the sheet window modeless with style and exStyle as a window of parent (null:
    // the parent given to the constructor); OnInitDialog has run when this returns. FALSE
    // when the object has a window already or the system refuses.
    BOOL Create(HWND parent, DWORD style, DWORD exStyle);
    // The sheet's tab control (PSM_GETTABCONTROL); null without a window.
    HWND GetTabControl() const;

protected:
    // Once the sheet window has its first page. Default: TRUE.
    virtual BOOL OnInitDialog();

private:
    static int CALLBACK SheetCallback(HWND window, UINT message, LPARAM lParam);

    PROPSHEETHEADERA m_header{};
    std::vector<CVyPropertyPage*> m_pages;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
};
