// Modeless dialogs from an in-memory template.
//
// CVyDialogTemplate builds the template (DLGTEMPLATE with its items) in memory: no resource
// file is needed, and a test states its dialog in a few lines. CVyDialog is the window object
// of such a dialog: CreateIndirect makes the window, OnInitDialog runs with WM_INITDIALOG, the
// OK and Cancel commands reach OnOK and OnCancel. The owner destroys the window
// (DestroyWindow, or the object's destructor); PostNcDestroy runs after the last message.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/window_win32.h"

class CVyDialogTemplate {
public:
    // A dialog of the style (DS_SETFONT is added when a font face is given), position and size
    // in dialog units, caption, and font (point size and face name).
    CVyDialogTemplate(DWORD style, DWORD exStyle, short x, short y, short width, short height,
                      const std::string& caption, WORD pointSize = 0, const std::string& face = "");

    // One control of a system class given by name ("BUTTON", "STATIC", "SysTabControl32"),
    // its id, text, style (WS_CHILD is added), extended style, position and size in dialog units.
    void AddItem(const std::string& className, WORD id, const std::string& text, DWORD style, DWORD exStyle,
                 short x, short y, short width, short height);

    // The template, valid until the next AddItem.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }
    WORD GetItemCount() const { return m_itemCount; }

private:
    void AddDword(DWORD value);
    void AddText(const std::string& text);
    void AlignToDword();

    std::vector<WORD> m_words;
    WORD m_itemCount = 0;
};

class CVyDialog : public CVyWnd {
public:
    CVyDialog() = default;
    // Destroys the dialog window if there still is one.
    ~CVyDialog() override;

    // Creates the modeless dialog of the template as a child or owned window of parent (null:
    // top-level); OnInitDialog has run when this returns. FALSE when the object has a window
    // already or the system refuses.
    BOOL CreateIndirect(const CVyDialogTemplate& dialogTemplate, HWND parent);
    // The same with the dialog resource of the current module; FALSE also when the resource
    // is missing.
    BOOL CreateFromResource(WORD resourceId, HWND parent);

    // IDOK or IDCANCEL once OnOK or OnCancel has run by default; 0 before.
    INT_PTR GetResult() const { return m_result; }

protected:
    // With WM_INITDIALOG. TRUE lets the system put the focus on the first control. Default: TRUE.
    virtual BOOL OnInitDialog();
    // The OK command (Enter, or the IDOK button). Default: the result becomes IDOK and the
    // dialog is hidden; the owner decides when to destroy it.
    virtual void OnOK();
    // The Cancel command (Escape, the IDCANCEL button, the close box). Default: as OnOK, IDCANCEL.
    virtual void OnCancel();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetResult(INT_PTR result) { m_result = result; }

private:
    static INT_PTR CALLBACK StaticDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    INT_PTR m_result = 0;
};
