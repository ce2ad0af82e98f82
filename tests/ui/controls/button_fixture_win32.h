// What the button tests share: a catalog from a small inline description, a test dialog
// that records the commands it gets, and pixel look-ups in a capture relative to a control.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/testbed/canvas_win32.h"
#include "tests/testbed/test_dialog_win32.h"
#include "ui/objects/catalog.h"
#include "xml/document.h"

namespace vy_button_test {

// One object element of the kind's element name with the identifier and property children.
inline std::string Object(const std::string& element, const std::string& identifier, const std::string& properties) {
    return "<" + element + " identifier=\"" + identifier + "\">" + properties + "</" + element + ">";
}

inline std::string Property(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

// A catalog filled from the object elements of one kind (and localised strings).
class CTestCatalog {
public:
    CTestCatalog(const std::string& element, const std::string& objects, const std::string& strings = "") {
        const std::string text = "<?xml version=\"1.0\"?><gui><catalog_" + element + ">" + objects + "</catalog_" +
                                 element + "><catalog_UIOBJECTSTRING>" + strings +
                                 "</catalog_UIOBJECTSTRING><catalog_UIOBJECTBUTTONGROUPLINE>" +
                                 Object("UIOBJECTBUTTONGROUPLINE", "line", "<width>1</width>") +
                                 "</catalog_UIOBJECTBUTTONGROUPLINE></gui>";
        EXPECT_EQ(m_document.Parse(text), K_VYRES_OK);
        m_catalog.RegisterObjectKinds();
        m_catalog.FillFromDocument(m_document);
    }
    CVyUIObjectCatalog* Get() { return &m_catalog; }

private:
    CVyXMLDocument m_document;
    CVyUIObjectCatalog m_catalog;
};

// A test dialog that keeps every WM_COMMAND it gets.
class CCommandDialog : public CVyTestDialog {
public:
    using CVyTestDialog::CVyTestDialog;
    std::vector<WPARAM> m_commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) m_commands.push_back(wParam);
        return CVyTestDialog::WindowProc(message, wParam, lParam);
    }
};

// A capture of the dialog with the place of one control in it.
struct CControlPicture {
    CControlPicture(CVyTestDialog& dialog, HWND control, const std::string& suffix)
        : image(dialog.Capture(suffix)), area(dialog.RectInCapture(control)) {}
    // The pixel at x, y of the control's client area.
    COLORREF At(int x, int y) const { return image.At(area.left + x, area.top + y); }
    // The box (relative to the control) of the pixels of exactly colour.
    RECT Ink(COLORREF colour) const {
        return Ink([colour](COLORREF pixel) { return pixel == colour; });
    }
    // The box (relative to the control) of the pixels for which isInk holds, looked for
    // inset pixels inside the control (inside the frame).
    RECT Ink(const std::function<bool(COLORREF)>& isInk, int inset = 0) const {
        RECT inner = area;
        ::InflateRect(&inner, -inset, -inset);
        RECT box = image.InkBox(inner, isInk);
        if (!::IsRectEmpty(&box)) ::OffsetRect(&box, -area.left, -area.top);
        return box;
    }
    CVyImage image;
    RECT area;
};

// Sends a click (left button down and up at 5, 5) to a button.
inline void Click(HWND button) {
    ::SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    CVyTestDialog::PumpMessages();
}

// A dark pixel: text in black, antialiased or not.
inline bool IsDark(COLORREF pixel) { return GetRValue(pixel) < 0x80 && GetGValue(pixel) < 0x80 && GetBValue(pixel) < 0x80; }

// The box of the dark pixels of text drawn at 0, 0 in black in the font (for comparing widths).
inline RECT ReferenceInk(HFONT font, const std::string& text) {
    CVyTestCanvas canvas(400, 60);
    CVySelectGuard selected(canvas.Dc(), font);
    ::SetTextColor(canvas.Dc(), RGB(0, 0, 0));
    ::SetBkMode(canvas.Dc(), TRANSPARENT);
    RECT area{0, 0, 400, 60};
    ::DrawTextA(canvas.Dc(), text.c_str(), -1, &area, DT_SINGLELINE);
    return canvas.Image().InkBox(RECT{0, 0, 400, 60}, &IsDark);
}

}  // namespace vy_button_test
