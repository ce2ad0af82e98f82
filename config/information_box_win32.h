// CVyInformationBox: the configuration dialog's information box: a modeless window owned by
// the dialog, holding the product's name and version in a CVyStatic (magnified 1.3, weight
// 600) and a CVyXPButton that closes it (as Escape and the close box do).
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <string>

#include "platform/dialog_win32.h"
#include "ui/controls/static_win32.h"
#include "ui/controls/xp_button_win32.h"

constexpr WORD K_VYCONFIG_INFO_TEXT_ID = 100;

class CVyInformationBox : public CVyDialog {
public:
    CVyInformationBox() = default;
    ~CVyInformationBox() override;

    // Shows the box with the text and the button's caption, owned by owner (made on the first
    // call, shown again later). FALSE when the window cannot be made.
    BOOL Open(HWND owner, const std::string& title, const std::string& text, const std::string& button);
    CVyStatic& GetText() { return m_text; }
    CVyXPButton& GetButton() { return m_button; }

protected:
    BOOL OnInitDialog() override;

private:
    std::string m_textValue;
    std::string m_buttonValue;
    CVyStatic m_text;
    CVyXPButton m_button;
};
