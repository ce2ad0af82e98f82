#include "platform/tooltip_win32.h"

#include <commctrl.h>

#include <vector>

#include "platform/common_controls_win32.h"

namespace {

// The tool record of a window tool. The size is that of the oldest common controls that
// know lParam: newer ones take it, older ones refuse a larger record.
TTTOOLINFOA ToolRecord(HWND tool, char* text) {
    TTTOOLINFOA record{};
    record.cbSize = TTTOOLINFOA_V2_SIZE;
    record.uFlags = TTF_IDISHWND;
    HWND parent = ::GetParent(tool);
    record.hwnd = parent != nullptr ? parent : tool;
    record.uId = reinterpret_cast<UINT_PTR>(tool);
    record.lpszText = text;
    return record;
}

// A writable copy of text: the tool record's text field is not const, the tooltip copies it.
std::vector<char> TextBuffer(const std::string& text) { return std::vector<char>(text.c_str(), text.c_str() + text.size() + 1); }

}  // namespace

BOOL CVyToolTip::Create(HWND owner) {
    if (GetSafeHwnd() != nullptr || !VyInitCommonControls()) return FALSE;
    const RECT none{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    if (!CVyWnd::Create(TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, WS_EX_TOPMOST, none,
                        owner, 0)) {
        return FALSE;
    }
    ::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CVyToolTip::AddTool(HWND tool, const std::string& text) {
    if (GetSafeHwnd() == nullptr || tool == nullptr) return FALSE;
    std::vector<char> buffer = TextBuffer(text);
    TTTOOLINFOA record = ToolRecord(tool, buffer.data());
    return SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&record)) != 0 ? TRUE : FALSE;
}

void CVyToolTip::UpdateTipText(const std::string& text, HWND tool) {
    if (GetSafeHwnd() == nullptr || tool == nullptr) return;
    std::vector<char> buffer = TextBuffer(text);
    TTTOOLINFOA record = ToolRecord(tool, buffer.data());
    SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&record));
}

void CVyToolTip::Activate(BOOL active) { SendMessage(TTM_ACTIVATE, active ? TRUE : FALSE); }

int CVyToolTip::SetMaxTipWidth(int width) {
    return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, static_cast<LPARAM>(width)));
}

void CVyToolTip::RelayEvent(MSG* message) {
    if (message != nullptr) SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message));
}
