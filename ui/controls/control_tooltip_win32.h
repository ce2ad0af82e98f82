// The tooltip of an owner-drawn field (check box, edit, IP address): made for the control
// with the description's "tooltiptext" as its one tool, activated, and wrapped at
// "tooltipwidth". The control relays its mouse moves to it while it has a tooltip, that is
// while the text is not empty and the width is not 0.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/tooltip_win32.h"

class CVyUIControlTooltip {
public:
    // At the end of the control's creation: decides whether the control has a tooltip, makes
    // the tooltip when there is none, then SetWidth with the width.
    void SetUp(HWND control, const std::string& text, std::int32_t& width);
    // Gives the tooltip (made when missing) the text anew and the maximum width; the width the
    // tooltip had before. Only when that was 0 is width kept (and 0 returned). Nothing (0)
    // without a control window.
    int SetWidth(HWND control, const std::string& text, std::int32_t& width, int newWidth);
    // Hands a mouse message at point (client coordinates) with its key flags to the tooltip.
    void Relay(HWND control, UINT message, WPARAM flags, POINT point);
    // Passes a message the control's thread walks to the tooltip, when there is one.
    void RelayMessage(MSG* message);

    bool HasTooltip() const { return m_hasTooltip; }
    HWND GetSafeHwnd() const { return m_tooltip.GetSafeHwnd(); }
    void Destroy() { m_tooltip.DestroyWindow(); }

private:
    void Make(HWND control, const std::string& text);

    bool m_hasTooltip = false;
    CVyToolTip m_tooltip;
};

// The point of a mouse message's lParam.
inline POINT VyMousePoint(LPARAM lParam) {
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}
