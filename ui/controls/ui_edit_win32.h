// The text-entry fields of the configuration windows, both described by a kind-6 object of
// the UI object catalog (their second base is their own copy of that description):
//
// CVyUIEdit, an edit field in its own text and background colours ("backgroundcolorrangestart"
// while disabled), the parent's font in the description's weight and magnification, and two
// input modes: "flagonlyia5chars" lets only the characters of ui/controls/edit_filter.h
// through (a read-only field is left alone), "flagrestricted" makes the field append-only: a
// typed character goes to the end, the caret keys, Delete and Shift+Insert never reach the
// field, and cut, paste, clear and undo do nothing (copying still works). It raises no event.
// Its text is never traced, so a password field (ES_PASSWORD among the extra style bits)
// does not leak.
//
// CVyUIIPAddressCtrl, the system's IP address control placed and styled from the
// description; each character typed into one of its fields raises the UI event
// "FIELD_CHANGED" with the address in dotted form as it was before the character.
//
// Both show the description's tooltip (ui/controls/control_tooltip_win32.h). Binding: the
// creator gives the object base the catalog and the identifier, then CreateFromObject with
// the bind switch. The parent must be a window object of this layer (CVyWnd), so that the
// colour messages and commands come back to the control.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/gdi_win32.h"
#include "platform/window_win32.h"
#include "result/result_codes.h"
#include "ui/controls/control_tooltip_win32.h"
#include "ui/controls/ui_event.h"
#include "ui/objects/field_objects.h"

class CVyMsgDistributor;

// The style the fields have until bound: WS_CHILD, WS_VISIBLE, WS_BORDER, WS_TABSTOP.
constexpr DWORD K_VY_EDIT_CREATE_STYLE = 0x50810000;

class CVyUIEdit : public CVyWnd, public CVyUIObjectEdit {
public:
    CVyUIEdit();
    // Destroys the window while the object's own procedure can still answer it.
    ~CVyUIEdit() override;

    // Copies the catalog's kind-6 object of the identifier (edit style and disabled colour
    // included; position along the anchor chain; tooltip text localised) and takes the
    // field's values from it. K_VYRES_OK; K_VYRES_POINTER without a catalog; K_VYRES_FAIL for
    // an empty identifier, no kind-6 handler or no object of the identifier.
    VyResult BindToObject();
    // Binds (when bind is set), creates the field, gives it its font and text and sets up the
    // tooltip. K_VYRES_POINTER without a parent; K_VYRES_FAIL when the window cannot be made
    // or the font not; else the binding's result.
    VyResult CreateFromObject(HWND parent, bool bind);
    // Keeps text and shows it, when it differs from what the field holds.
    void SetText(const std::string& text);
    // The field's text (read from the window when there is one).
    const std::string& GetText();
    // Style bits added to the create style at binding (ES_PASSWORD for a password field);
    // set before binding.
    DWORD& ExtraStyleBits() { return m_extraStyle; }

    int SetTooltipWidth(int width) { return m_tooltip.SetWidth(GetSafeHwnd(), m_toolTipText, m_toolTipWidth, width); }
    void RelayTooltipEvent(UINT message, WPARAM flags, POINT point) {
        m_tooltip.Relay(GetSafeHwnd(), message, flags, point);
    }
    bool HasTooltip() const { return m_tooltip.HasTooltip(); }

    // In a restricted field: keeps Shift's state and consumes the caret keys, Delete and
    // Shift+Insert.
    BOOL PreTranslateMessage(MSG* message) override;

    VyResult GetControlStatus() const { return m_controlStatus; }
    DWORD GetCreateStyle() const { return m_createStyle; }
    const RECT& GetCreateRect() const { return m_createRect; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void CreateFieldFont();
    LRESULT OnChar(WPARAM wParam, LPARAM lParam);

    VyResult m_controlStatus = K_VYRES_OK;
    std::uint32_t m_controlId = 0;
    RECT m_createRect{};
    RECT m_clientRect{};
    bool m_ia5Only = false;
    bool m_shiftDown = false;
    bool m_restricted = false;
    std::uint32_t m_fieldTextColor = 0;
    std::uint32_t m_fieldBackgroundColor = 0x00FFFFFF;
    std::uint32_t m_disabledBackgroundColor = 0x00FFFFFF;
    DWORD m_createStyle = K_VY_EDIT_CREATE_STYLE;
    DWORD m_extraStyle = 0;
    std::string m_fieldText;
    CVyBrush m_backgroundBrush;
    float m_magnify = 1.0f;
    LOGFONTA m_fontDescription{};
    CVyFont m_font;
    std::int32_t m_weight = 400;
    CVyUIControlTooltip m_tooltip;
};

class CVyUIIPAddressCtrl : public CVyWnd, public CVyUIObjectEdit {
public:
    CVyUIIPAddressCtrl();
    // Destroys the window while the object's own procedure can still answer it.
    ~CVyUIIPAddressCtrl() override;

    // As CVyUIEdit::BindToObject, for the place, styles and tooltip.
    VyResult BindToObject();
    // Binds (when bind is set), creates the control and sets up the tooltip.
    // K_VYRES_POINTER without a parent; K_VYRES_FAIL when the window cannot be made; else the
    // binding's result.
    VyResult CreateFromObject(HWND parent, bool bind);

    // Where the events go (the receiver id is set apart, ReceiverId).
    void SetEventTarget(CVyMsgDistributor* endpoint, std::uint16_t senderId) {
        m_events.endpoint = endpoint;
        m_events.senderId = senderId;
    }
    // The owner dialog's own message id; 0 sends nothing.
    std::uint16_t& ReceiverId() { return m_events.receiverId; }

    int SetTooltipWidth(int width) { return m_tooltip.SetWidth(GetSafeHwnd(), m_toolTipText, m_toolTipWidth, width); }
    void RelayTooltipEvent(UINT message, WPARAM flags, POINT point) {
        m_tooltip.Relay(GetSafeHwnd(), message, flags, point);
    }
    bool HasTooltip() const { return m_tooltip.HasTooltip(); }

    // A character typed into a field: the event first, with the address before it; every
    // message then reaches the tooltip.
    BOOL PreTranslateMessage(MSG* message) override;

    VyResult GetControlStatus() const { return m_controlStatus; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnFieldChanged();

    VyResult m_controlStatus = K_VYRES_OK;
    std::uint32_t m_controlId = 0;
    RECT m_createRect{};
    RECT m_clientRect{};
    DWORD m_createStyle = K_VY_EDIT_CREATE_STYLE;
    CVyUIControlTooltip m_tooltip;
    VyUIEventTarget m_events;
};
