#include "tests/testbed/test_dialog_win32.h"

#include <cstring>

namespace {

LOGFONTA TestFontDescription() {
    LOGFONTA font{};
    font.lfHeight = K_VYTEST_FONT_HEIGHT;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = NONANTIALIASED_QUALITY;
    std::strcpy(font.lfFaceName, "Tahoma");
    return font;
}

}  // namespace

CVyTestDialog::CVyTestDialog(int width, int height)
    : m_width(width),
      m_height(height),
      m_template(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 10, 10, "Test", 8, "Tahoma") {
    m_font.CreateIndirect(TestFontDescription());
}

CVyTestDialog::~CVyTestDialog() { DestroyWindow(); }

void CVyTestDialog::AddControl(const std::string& className, WORD id, const std::string& text, DWORD style,
                               const RECT& rect) {
    m_template.AddItem(className, id, text, style | WS_VISIBLE, 0, 0, 0, 10, 10);
    m_placements.push_back({id, rect});
}

BOOL CVyTestDialog::OnInitDialog() {
    RECT frame{0, 0, m_width, m_height};
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(GetSafeHwnd(), GWL_STYLE));
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
    ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
    for (const Placement& placement : m_placements) {
        HWND control = Item(placement.id);
        ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
        ::MoveWindow(control, placement.rect.left, placement.rect.top, placement.rect.right - placement.rect.left,
                     placement.rect.bottom - placement.rect.top, FALSE);
    }
    if (m_setUp) m_setUp(*this);
    return TRUE;
}

bool CVyTestDialog::Show() {
    if (!CreateIndirect(m_template, nullptr)) return false;
    ::ShowWindow(GetSafeHwnd(), SW_SHOWNOACTIVATE);
    Repaint();
    // Every test dialog leaves its picture for a person to look at.
    Capture();
    return true;
}

void CVyTestDialog::PumpMessages() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

void CVyTestDialog::Repaint() {
    ::RedrawWindow(GetSafeHwnd(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages();
}

CVyImage CVyTestDialog::Capture(const std::string& suffix) {
    return VyCaptureWindow(GetSafeHwnd(), VyCaptureName(suffix));
}

RECT CVyTestDialog::RectInCapture(HWND control) const {
    RECT dialog;
    ::GetWindowRect(GetSafeHwnd(), &dialog);
    RECT area;
    if (control != nullptr) {
        ::GetWindowRect(control, &area);
    } else {
        ::GetClientRect(GetSafeHwnd(), &area);
        ::MapWindowPoints(GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&area), 2);
    }
    ::OffsetRect(&area, -dialog.left, -dialog.top);
    return area;
}

SIZE VyTextExtent(HFONT font, const std::string& text) {
    SIZE size{};
    CVyWindowDCGuard screen(nullptr);
    CVySelectGuard selected(screen, font);
    ::GetTextExtentPoint32A(screen, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}
