#include "config/information_box_win32.h"

CVyInformationBox::~CVyInformationBox() {
    m_text.UnsubclassWindow();
    m_button.UnsubclassWindow();
}

BOOL CVyInformationBox::Open(HWND owner, const std::string& title, const std::string& text,
                             const std::string& button) {
    m_textValue = text;
    m_buttonValue = button;
    if (GetSafeHwnd() == nullptr) {
        CVyDialogTemplate layout(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 40, 40, 200, 90,
                                 title, 8, "Tahoma");
        layout.AddItem("STATIC", K_VYCONFIG_INFO_TEXT_ID, text, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 10, 10, 180, 46);
        layout.AddItem("BUTTON", IDOK, button, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 70, 64, 60, 16);
        if (!CreateIndirect(layout, owner)) {
            return FALSE;
        }
    }
    ::ShowWindow(GetSafeHwnd(), SW_SHOW);
    return TRUE;
}

BOOL CVyInformationBox::OnInitDialog() {
    const BOOL result = CVyDialog::OnInitDialog();
    m_text.m_magnify = 1.3f;
    m_text.m_weight = 600;
    m_text.m_textFormat = DT_LEFT | DT_WORDBREAK;
    m_text.SubclassDlgItem(K_VYCONFIG_INFO_TEXT_ID, GetSafeHwnd());
    m_button.SubclassDlgItem(IDOK, GetSafeHwnd());
    return result;
}
