#include "ui/controls/ui_edit_win32.h"

#include <commctrl.h>

#include "foundation/ip_text.h"
#include "ui/controls/edit_filter.h"
#include "ui/controls/image_path.h"
#include "ui/objects/catalog.h"
#include "ui/style/caption_font_win32.h"

namespace {

constexpr char kFieldChanged[] = "FIELD_CHANGED";
// The commands the IP address control's fields send it.
constexpr WORD kFieldCommandChange = 0x300;
constexpr WORD kFieldCommandChar = 0x102;

// The properties the edit kind's own copy leaves as they were; the fields need them.
const char* const kFieldProperties[] = {"editstyle", "backgroundcolorrangestart"};

RECT ToRect(const VyControlRect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

struct CFieldPlace {
    RECT createRect{};
    RECT clientRect{};
    std::uint32_t controlId = 0;
    DWORD createStyle = 0;
};

// The binding both fields share: the kind-6 object copied into field, its place and its
// create style (edit style, window style, WS_CHILD and extraStyle).
VyResult BindField(CVyUIObjectEdit& field, DWORD extraStyle, CFieldPlace& place) {
    CVyUIObjectCatalog* catalog = field.GetCatalog();
    if (catalog == nullptr) return K_VYRES_POINTER;
    if (field.GetIdentifier().empty()) return K_VYRES_FAIL;
    CVyUIObject* found = nullptr;
    if (!catalog->FindObject(found, K_VYUIOBJ_EDIT, field.GetIdentifier()) || found == nullptr) return K_VYRES_FAIL;
    const auto* description = dynamic_cast<const CVyUIObjectEdit*>(found);
    if (description == nullptr) return K_VYRES_FAIL;
    field.CopyFrom(*description);
    std::string text;
    for (const char* name : kFieldProperties) {
        if (found->GetPropertyText(name, text)) field.SetPropertyText(name, text);
    }
    std::int32_t x = 0;
    std::int32_t y = 0;
    catalog->GetAbsolutePosition(x, y, found);
    field.SetPosition(x, y);
    place.createRect = ToRect(VyControlRectOf(field.GetPositionX(), field.GetPositionY(), field.GetWidth(),
                                              field.GetHeight()));
    place.clientRect = ToRect(VyControlRectOf(0, 0, field.GetWidth(), field.GetHeight()));
    place.controlId = field.GetUiid();
    place.createStyle = field.GetEditStyleValue() | field.GetWindowStyle().GetStyleValue() | WS_CHILD | extraStyle;
    return K_VYRES_OK;
}

}  // namespace

// ---- the edit field

CVyUIEdit::CVyUIEdit() = default;

CVyUIEdit::~CVyUIEdit() {
    m_tooltip.Destroy();
    DestroyWindow();
}

VyResult CVyUIEdit::BindToObject() {
    CFieldPlace place;
    m_controlStatus = BindField(*this, m_extraStyle, place);
    if (m_controlStatus != K_VYRES_OK) return m_controlStatus;
    m_createRect = place.createRect;
    m_clientRect = place.clientRect;
    m_controlId = place.controlId;
    m_createStyle = place.createStyle;
    m_fieldText = m_text;
    m_magnify = m_textMagnify;
    std::string localised;
    if (GetCatalog()->GetLocalizedText(localised, m_toolTipText)) m_toolTipText = localised;
    m_fieldTextColor = m_textColor;
    m_fieldBackgroundColor = m_backgroundColor;
    m_disabledBackgroundColor = m_backgroundColorRangeStart;
    m_ia5Only = GetFlagOnlyIa5Chars() != 0;
    m_restricted = GetFlagRestricted() != 0;
    m_weight = static_cast<std::int32_t>(m_fontWeight.GetWeightValue());
    return m_controlStatus;
}

VyResult CVyUIEdit::CreateFromObject(HWND parent, bool bind) {
    m_controlStatus = K_VYRES_OK;
    if (parent == nullptr) return m_controlStatus = K_VYRES_POINTER;
    if (bind) BindToObject();
    VyResult status = m_controlStatus;
    if (!Create("EDIT", "", m_createStyle, m_windowStyleEx.GetStyleValue(), m_createRect, parent, m_controlId)) {
        return m_controlStatus = K_VYRES_FAIL;
    }
    CreateFieldFont();
    if (m_controlStatus != K_VYRES_OK) status = m_controlStatus;
    const std::string text = m_fieldText;
    m_fieldText.clear();
    SetText(text);
    m_tooltip.SetUp(GetSafeHwnd(), m_toolTipText, m_toolTipWidth);
    return m_controlStatus = status;
}

void CVyUIEdit::CreateFieldFont() {
    m_controlStatus = K_VYRES_OK;
    VyCaptionFontSpec spec;
    spec.weight = m_weight;
    spec.magnify = m_magnify;
    if (VyCreateParentCaptionFont(GetSafeHwnd(), spec, m_font, &m_fontDescription) != K_VYRES_OK) {
        m_controlStatus = K_VYRES_FAIL;
        return;
    }
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
}

void CVyUIEdit::SetText(const std::string& text) {
    if (text == GetText()) return;
    m_fieldText = text;
    if (GetSafeHwnd() != nullptr) SetWindowText(text);
}

const std::string& CVyUIEdit::GetText() {
    if (GetSafeHwnd() != nullptr) m_fieldText = GetWindowText();
    return m_fieldText;
}

BOOL CVyUIEdit::PreTranslateMessage(MSG* message) {
    if (!m_restricted || message == nullptr || (message->message != WM_KEYDOWN && message->message != WM_KEYUP)) {
        return CVyWnd::PreTranslateMessage(message);
    }
    const WPARAM key = message->wParam;
    if (key == VK_SHIFT) m_shiftDown = message->message == WM_KEYDOWN;
    const bool caretOrDelete = (key >= VK_LEFT && key <= VK_DOWN) || key == VK_DELETE;
    if (caretOrDelete || (key == VK_INSERT && m_shiftDown)) return TRUE;
    return CVyWnd::PreTranslateMessage(message);
}

LRESULT CVyUIEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_restricted) {
        switch (message) {
        case EM_UNDO:
        case WM_CUT:
        case WM_PASTE:
        case WM_CLEAR:
        case WM_UNDO:
            return 0;
        default:
            break;
        }
    }
    switch (message) {
    case WM_CHAR:
        return OnChar(wParam, lParam);
    case WM_MOUSEMOVE:
        if (HasTooltip()) RelayTooltipEvent(WM_MOUSEMOVE, wParam, VyMousePoint(lParam));
        return DefWindowProc(message, wParam, lParam);
    default:
        return CVyWnd::WindowProc(message, wParam, lParam);
    }
}

LRESULT CVyUIEdit::OnChar(WPARAM wParam, LPARAM lParam) {
    const bool readOnly = (::GetWindowLongA(GetSafeHwnd(), GWL_STYLE) & ES_READONLY) != 0;
    if (m_ia5Only && !readOnly) {
        if (!VyIsIa5EditChar(static_cast<std::uint32_t>(wParam & 0xFFFF))) return 0;
        if (m_restricted) {
            const int length = ::GetWindowTextLengthA(GetSafeHwnd());
            SendMessage(EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(-1));
            SendMessage(EM_SCROLLCARET);
        }
    }
    return DefWindowProc(WM_CHAR, wParam, lParam);
}

BOOL CVyUIEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (message < WM_CTLCOLORMSGBOX || message > WM_CTLCOLORSTATIC) return FALSE;
    auto* dc = reinterpret_cast<HDC>(wParam);
    const std::uint32_t colour =
        ::IsWindowEnabled(GetSafeHwnd()) ? m_fieldBackgroundColor : m_disabledBackgroundColor;
    ::SetTextColor(dc, VyGdiColorRef(m_fieldTextColor));
    ::SetBkColor(dc, VyGdiColorRef(colour));
    m_backgroundBrush.CreateSolid(colour);  // the brush held before is deleted
    *result = reinterpret_cast<LRESULT>(m_backgroundBrush.Get());
    return TRUE;
}

// ---- the IP address control

CVyUIIPAddressCtrl::CVyUIIPAddressCtrl() = default;

CVyUIIPAddressCtrl::~CVyUIIPAddressCtrl() {
    m_tooltip.Destroy();
    DestroyWindow();
}

VyResult CVyUIIPAddressCtrl::BindToObject() {
    CFieldPlace place;
    m_controlStatus = BindField(*this, 0, place);
    if (m_controlStatus != K_VYRES_OK) return m_controlStatus;
    m_createRect = place.createRect;
    m_clientRect = place.clientRect;
    m_controlId = place.controlId;
    m_createStyle = place.createStyle;
    std::string localised;
    if (GetCatalog()->GetLocalizedText(localised, m_toolTipText)) m_toolTipText = localised;
    return m_controlStatus;
}

VyResult CVyUIIPAddressCtrl::CreateFromObject(HWND parent, bool bind) {
    m_controlStatus = K_VYRES_OK;
    if (parent == nullptr) return m_controlStatus = K_VYRES_POINTER;
    if (bind) BindToObject();
    const VyResult status = m_controlStatus;
    if (!Create(WC_IPADDRESSA, "", m_createStyle, m_windowStyleEx.GetStyleValue(), m_createRect, parent,
                m_controlId)) {
        return m_controlStatus = K_VYRES_FAIL;
    }
    m_tooltip.SetUp(GetSafeHwnd(), m_toolTipText, m_toolTipWidth);
    return m_controlStatus = status;
}

BOOL CVyUIIPAddressCtrl::PreTranslateMessage(MSG* message) {
    if (message != nullptr && message->message == WM_CHAR) OnFieldChanged();
    m_tooltip.RelayMessage(message);
    return CVyWnd::PreTranslateMessage(message);
}

LRESULT CVyUIIPAddressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == 0 &&
        (LOWORD(wParam) == kFieldCommandChange || LOWORD(wParam) == kFieldCommandChar)) {
        OnFieldChanged();
    } else if (message == WM_MOUSEMOVE && HasTooltip()) {
        RelayTooltipEvent(WM_MOUSEMOVE, wParam, VyMousePoint(lParam));
    }
    return CVyWnd::WindowProc(message, wParam, lParam);
}

void CVyUIIPAddressCtrl::OnFieldChanged() {
    DWORD address = 0;
    SendMessage(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    CVyIPv4Address dotted;
    dotted.SetAddress(address);
    VyRaiseUIEvent(m_events, kFieldChanged, dotted.GetText());
}
