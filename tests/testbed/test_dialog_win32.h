// A modeless test dialog with a fixed font, for window tests headless (wine's null driver).
//
// The test names its controls by system class, id, text, style and an exact client
// rectangle in pixels; Show creates the dialog, gives every control the test font (Tahoma,
// height -11, without antialiasing, so that text pixels have exactly the text colour),
// moves the controls to their rectangles, runs the test's set-up (where control objects
// subclass their windows), shows the dialog, lets it paint and saves its picture in the
// build tree (Capture saves another).
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_win32.h"
#include "platform/gdi_win32.h"
#include "tests/testbed/capture_win32.h"

// The height of the test font.
constexpr LONG K_VYTEST_FONT_HEIGHT = -11;

class CVyTestDialog : public CVyDialog {
public:
    // A dialog of width x height client pixels.
    CVyTestDialog(int width, int height);
    ~CVyTestDialog() override;

    // A control of a system class ("STATIC", "BUTTON", WC_TABCONTROLA) at rect (client pixels).
    void AddControl(const std::string& className, WORD id, const std::string& text, DWORD style, const RECT& rect);
    // Runs after the controls got their font and place, before the dialog is shown.
    void OnSetUp(std::function<void(CVyTestDialog&)> setUp) { m_setUp = std::move(setUp); }

    // Creates, shows and paints the dialog, and saves its picture under the test's name;
    // false when it cannot be created.
    bool Show();
    // Lets the thread handle what is queued (painting among it).
    static void PumpMessages();
    // Repaints everything now.
    void Repaint();

    HWND Item(WORD id) const { return ::GetDlgItem(GetSafeHwnd(), id); }
    HFONT GetTestFont() const { return m_font.Get(); }
    // The picture of the whole dialog window, saved under the test's name plus suffix.
    CVyImage Capture(const std::string& suffix = "");
    // Where a control (or the client area, for null) lies in Capture's picture.
    RECT RectInCapture(HWND control) const;

protected:
    BOOL OnInitDialog() override;

private:
    struct Placement {
        WORD id;
        RECT rect;
    };
    int m_width;
    int m_height;
    CVyFont m_font;
    CVyDialogTemplate m_template;
    std::vector<Placement> m_placements;
    std::function<void(CVyTestDialog&)> m_setUp;
};

// The text extent of text in font, in pixels.
SIZE VyTextExtent(HFONT font, const std::string& text);
