#include "ui/controls/control_tooltip_win32.h"

void CVyUIControlTooltip::SetUp(HWND control, const std::string& text, std::int32_t& width) {
    m_hasTooltip = !text.empty() && width != 0;
    if (m_tooltip.GetSafeHwnd() == nullptr) Make(control, text);
    SetWidth(control, text, width, width);
}

void CVyUIControlTooltip::Make(HWND control, const std::string& text) {
    if (!m_tooltip.Create(control)) return;
    m_tooltip.AddTool(control, text);
    m_tooltip.Activate(TRUE);
}

int CVyUIControlTooltip::SetWidth(HWND control, const std::string& text, std::int32_t& width, int newWidth) {
    if (control == nullptr) return 0;
    if (m_tooltip.GetSafeHwnd() != nullptr) {
        m_tooltip.UpdateTipText(text, control);
    } else {
        Make(control, text);
    }
    const int previous = m_tooltip.SetMaxTipWidth(newWidth);
    if (previous != 0) return previous;
    width = newWidth;
    m_hasTooltip = !text.empty() && width != 0;
    return 0;
}

void CVyUIControlTooltip::Relay(HWND control, UINT message, WPARAM flags, POINT point) {
    if (m_tooltip.GetSafeHwnd() == nullptr) return;
    MSG relayed{control, message, flags, MAKELPARAM(point.x, point.y), 0, point};
    m_tooltip.RelayEvent(&relayed);
}

void CVyUIControlTooltip::RelayMessage(MSG* message) {
    if (m_tooltip.GetSafeHwnd() != nullptr && message != nullptr) m_tooltip.RelayEvent(message);
}
