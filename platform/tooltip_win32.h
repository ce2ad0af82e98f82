// CVyToolTip: the tooltip control of a window and its children.
//
// The tooltip is a top-level window owned by the window it serves; its tools are child
// windows named by their handles, each showing its text when the mouse rests on it. The
// tooltip learns of mouse moves only through RelayEvent, so the owner relays the mouse
// messages of its tools (from PreTranslateMessage, or from the tool's own procedure).
// The tooltip window goes with its object (CVyWnd) or with its owner window.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <string>

#include "platform/window_win32.h"

class CVyToolTip : public CVyWnd {
public:
    // Creates the tooltip window for owner (shown also while the owner is inactive, texts
    // taken as they stand, without "&" prefixes). FALSE when the object has a window already
    // or the system refuses.
    BOOL Create(HWND owner);

    // Adds the window tool (a child of the owner, or the owner itself) with its text. FALSE
    // without a tooltip window, for a null tool, or when the tooltip refuses.
    BOOL AddTool(HWND tool, const std::string& text);
    // Replaces the text of a tool added before; nothing happens for another window.
    void UpdateTipText(const std::string& text, HWND tool);
    // Shows tips (TRUE) or keeps them hidden (FALSE).
    void Activate(BOOL active);
    // Wraps tip texts at width pixels (-1: no wrapping); the width set before.
    int SetMaxTipWidth(int width);
    // Hands one mouse message of a tool to the tooltip; other messages are ignored by it.
    void RelayEvent(MSG* message);
};
