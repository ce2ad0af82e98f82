#include "ui/controls/ui_property_sheet_win32.h"

#include "platform/module_win32.h"
#include "ui/controls/image_path.h"
#include "ui/controls/ui_property_page_win32.h"
#include "ui/objects/catalog.h"

CVyUIPropertySheet::CVyUIPropertySheet(CVyUIObjectCatalog* catalog, const char* identifier, UINT captionId,
                                       HWND parent, UINT firstPage)
    : CVyPropertySheet(captionId, parent, firstPage) {
    SetCatalog(catalog);
    SetIdentifier(identifier != nullptr ? identifier : "");
    PROPSHEETHEADERA& header = GetHeader();
    header.dwFlags |= PSH_USEHICON | PSH_NOAPPLYNOW;
    header.dwFlags &= ~static_cast<DWORD>(PSH_HASHELP);
    header.hIcon = ::LoadIconA(VyCurrentModule(), MAKEINTRESOURCEA(K_VY_SHEET_ICON_ID));
}

CVyUIPropertySheet::~CVyUIPropertySheet() { DestroyWindow(); }

VyResult CVyUIPropertySheet::BindToObject() {
    SetStatus(K_VYRES_OK);
    CVyUIObjectCatalog* catalog = GetCatalog();
    if (catalog == nullptr) return SetStatus(K_VYRES_POINTER);
    if (GetIdentifier().empty()) return SetStatus(K_VYRES_FAIL);
    CVyUIObjectTypeHandler* handler = nullptr;
    if (catalog->GetTypeHandler(handler, K_VYUIOBJ_PROPERTYSHEET) != K_VYRES_OK || handler == nullptr) {
        return SetStatus(K_VYRES_FAIL);
    }
    CVyUIObject* found = nullptr;
    if (!handler->LookupObject(found, GetIdentifier())) return SetStatus(K_VYRES_FAIL);
    const auto* description = dynamic_cast<const CVyUIObjectPropertySheet*>(found);
    if (description == nullptr) return SetStatus(K_VYRES_FAIL);
    CopyFrom(*description);
    SetCatalog(catalog);

    std::int32_t x = 0;
    std::int32_t y = 0;
    catalog->GetAbsolutePosition(x, y, found);
    SetPosition(x, y);
    const VyControlRect rect = VyControlRectOf(m_positionX, m_positionY, m_width, m_height);
    m_windowRect = RECT{rect.left, rect.top, rect.right, rect.bottom};
    m_sheetBackgroundColor = m_backgroundColor;
    m_backgroundBrush.CreateSolid(m_sheetBackgroundColor);  // the brush held before is deleted
    m_tabItemColor = m_textBackgroundColor;
    return SetStatus(K_VYRES_OK);
}

VyResult CVyUIPropertySheet::CreateAsChild(HWND parent) {
    SetStatus(K_VYRES_OK);
    if (parent == nullptr) return SetStatus(K_VYRES_POINTER);
    BindToObject();
    const VyResult bound = GetStatus();
    if (!Create(parent, K_VY_CHILD_SHEET_STYLE, 0)) return SetStatus(K_VYRES_FAIL);
    ModifyStyle(0, WS_VISIBLE);
    ::SetWindowPos(GetSafeHwnd(), nullptr, m_windowRect.left, m_windowRect.top, m_windowRect.right - m_windowRect.left,
                   m_windowRect.bottom - m_windowRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return SetStatus(bound);
}

VyResult CVyUIPropertySheet::SetTabText(int index, const char* text) {
    SetStatus(K_VYRES_OK);
    if (m_tab.GetSafeHwnd() == nullptr || index < 0 || index >= GetPageCount()) return SetStatus(K_VYRES_FAIL);
    auto* page = dynamic_cast<CVyUIPropertyPage*>(GetPage(index));
    if (page == nullptr) return SetStatus(K_VYRES_FAIL);
    page->SetPageTitle(text != nullptr ? std::string(text) : page->GetText());
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(page->GetTitleBuffer());
    item.cchTextMax = static_cast<int>(page->GetText().size());
    if (::SendMessageA(GetTabControl(), TCM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) ==
        0) {
        SetStatus(K_VYRES_FAIL);
    }
    ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
    return GetStatus();
}

BOOL CVyUIPropertySheet::OnInitDialog() {
    HICON icon = GetHeader().hIcon;
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    const BOOL result = CVyPropertySheet::OnInitDialog();
    if (m_tab.GetSafeHwnd() != nullptr) return result;
    if (!m_tab.SubclassWindow(GetTabControl())) return result;
    m_tab.SetBackgroundColor(m_sheetBackgroundColor);
    m_tab.SetItemColor(m_tabItemColor);
    m_tab.ModifyStyle(0, TCS_OWNERDRAWFIXED);
    return result;
}

LRESULT CVyUIPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) return OnCtlColor(reinterpret_cast<HDC>(wParam));
    return CVyPropertySheet::WindowProc(message, wParam, lParam);
}

LRESULT CVyUIPropertySheet::OnCtlColor(HDC dc) {
    ::SetTextColor(dc, VyGdiColorRef(m_sheetTextColor));
    ::SetBkColor(dc, VyGdiColorRef(m_sheetBackgroundColor));
    if ((m_sheetBackgroundColor >> 24) == 0xFF) return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
    return reinterpret_cast<LRESULT>(m_backgroundBrush.Get());
}
