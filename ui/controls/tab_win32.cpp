#include "ui/controls/tab_win32.h"

#include <commctrl.h>

#include "ui/style/draw_math.h"

namespace {

// The tab text is read into a buffer of this size: at most 63 characters are shown.
constexpr int kTextBufferSize = 64;

}  // namespace

CVyTab::CVyTab() {
    m_backgroundBrush.CreateSolid(m_backgroundColor);
    m_itemBrush.CreateSolid(m_itemColor);
}

CVyTab::~CVyTab() { DestroyWindow(); }

void CVyTab::SetBackgroundColor(COLORREF colour) {
    m_backgroundColor = colour;
    m_backgroundBrush.CreateSolid(colour);
}

void CVyTab::SetItemColor(COLORREF colour) {
    m_itemColor = colour;
    m_itemBrush.CreateSolid(colour);
}

HBRUSH CVyTab::BackgroundBrush() const {
    return VyIsNoColor(m_backgroundColor) ? static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH))
                                          : m_backgroundBrush.Get();
}

void CVyTab::DrawItem(const DRAWITEMSTRUCT& item) {
    RECT rect = item.rcItem;
    const int current = static_cast<int>(SendMessage(TCM_GETCURSEL));
    char text[kTextBufferSize] = {};
    TCITEMA tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = text;
    tab.cchTextMax = kTextBufferSize;
    SendMessage(TCM_GETITEMA, item.itemID, reinterpret_cast<LPARAM>(&tab));
    if (item.hDC == nullptr) return;

    CVySavedDCState saved(item.hDC);
    ::InflateRect(&rect, -::GetSystemMetrics(SM_CXEDGE), -::GetSystemMetrics(SM_CYEDGE));
    ::SetBkColor(item.hDC, VyGdiColorRef(m_itemColor));
    if (static_cast<int>(item.itemID) == current) ::SetTextColor(item.hDC, VyGdiColorRef(m_textColor));
    ::FillRect(item.hDC, &rect, m_itemBrush);
    ::DrawTextA(item.hDC, text, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

LRESULT CVyTab::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        RECT client;
        ::GetClientRect(GetSafeHwnd(), &client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, BackgroundBrush());
        return TRUE;
    }
    return CVyWnd::WindowProc(message, wParam, lParam);
}

BOOL CVyTab::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM) {
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        *result = TRUE;
        return TRUE;
    }
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, VyGdiColorRef(m_textColor));
        ::SetBkColor(dc, VyGdiColorRef(m_itemColor));
        *result = reinterpret_cast<LRESULT>(BackgroundBrush());
        return TRUE;
    }
    return FALSE;
}
