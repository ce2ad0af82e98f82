// A test dialog holding a child property sheet of owner-drawn pages, all bound from a
// description.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/testbed/test_dialog_win32.h"
#include "tests/ui/controls/ui_fixture_win32.h"
#include "ui/controls/ui_property_page_win32.h"
#include "ui/controls/ui_property_sheet_win32.h"

// A page that counts what reaches its forwarding hook.
class CVyTestPage : public CVyUIPropertyPage {
public:
    CVyTestPage() : CVyUIPropertyPage(PageTemplate(), 0) {}
    static CVyDialogTemplate PageTemplate() {
        return CVyDialogTemplate(WS_CHILD | DS_CONTROL, 0, 0, 0, 160, 90, "Page", 8, "Tahoma");
    }
    int m_forwarded = 0;
    LRESULT m_lastForwardResult = -1;

protected:
    LRESULT OnForwardedMessage(WPARAM wParam, LPARAM lParam) override {
        ++m_forwarded;
        m_lastForwardResult = CVyUIPropertyPage::OnForwardedMessage(wParam, lParam);
        return m_lastForwardResult;
    }
};

// A sheet whose initialisation a test can run once more.
class CVyTestSheet : public CVyUIPropertySheet {
public:
    using CVyUIPropertySheet::CVyUIPropertySheet;
    BOOL InitialiseAgain() { return OnInitDialog(); }
};

struct CVySheetScene {
    // The sheet of description sheetId with one page per identifier of pageIds.
    CVySheetScene(CVyTestUICatalog& catalog, const char* sheetId, const std::vector<std::string>& pageIds)
        : dialog(420, 260) {
        for (const std::string& identifier : pageIds) {
            pages.push_back(std::make_unique<CVyTestPage>());
            pages.back()->SetCatalog(&catalog.Get());
            pages.back()->SetIdentifier(identifier);
            bindResults.push_back(pages.back()->BindToObject());
        }
        sheet = std::make_unique<CVyTestSheet>(&catalog.Get(), sheetId, 0, nullptr, 0);
        for (auto& page : pages) sheet->AddPage(page.get());
        dialog.OnSetUp([this](CVyTestDialog& d) { result = sheet->CreateAsChild(d.GetSafeHwnd()); });
        shown = dialog.Show() && sheet->GetSafeHwnd() != nullptr;
        Capture();
    }
    void Capture() { image = dialog.Capture(); }
    // Where page i's client area lies in the picture.
    RECT PageArea(std::size_t i) const {
        RECT client{};
        HWND window = pages[i]->GetSafeHwnd();
        ::GetClientRect(window, &client);
        ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        RECT frame{};
        ::GetWindowRect(dialog.GetSafeHwnd(), &frame);
        ::OffsetRect(&client, -frame.left, -frame.top);
        return client;
    }
    // The inside of page i's client area that shows in the picture: the part within the
    // sheet's client area (the system does not shrink the pages of a sheet placed smaller than
    // they are), less the 2-pixel margin where the sheet's own tab frame may lie over it.
    RECT VisiblePageArea(std::size_t i) const {
        RECT sheetArea{};
        ::GetClientRect(sheet->GetSafeHwnd(), &sheetArea);
        ::MapWindowPoints(sheet->GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&sheetArea), 2);
        RECT frame{};
        ::GetWindowRect(dialog.GetSafeHwnd(), &frame);
        ::OffsetRect(&sheetArea, -frame.left, -frame.top);
        const RECT page = PageArea(i);
        RECT visible{};
        ::IntersectRect(&visible, &page, &sheetArea);
        ::InflateRect(&visible, -2, -2);
        return visible;
    }
    // The pixel at x, y of page i's client area.
    COLORREF PageAt(std::size_t i, int x, int y) const {
        const RECT area = PageArea(i);
        return image.At(area.left + x, area.top + y);
    }

    std::vector<std::unique_ptr<CVyTestPage>> pages;
    std::vector<VyResult> bindResults;
    std::unique_ptr<CVyTestSheet> sheet;
    CVyTestDialog dialog;
    VyResult result = 0xFFFFFFFF;
    bool shown = false;
    CVyImage image;
};

// A sheet description at (10, 20), 300 x 200, with the properties first.
inline VyTestUIObject VyTestSheetObject(const std::string& identifier,
                                        std::vector<std::pair<std::string, std::string>> properties = {}) {
    properties.insert(properties.end(),
                      {{"width", "300"}, {"height", "200"}, {"positionx", "10"}, {"positiony", "20"}});
    return VyTestUIObject{"UIOBJECTPROPERTYSHEET", identifier, properties};
}

// A page description with the properties first.
inline VyTestUIObject VyTestPageObject(const std::string& identifier,
                                       std::vector<std::pair<std::string, std::string>> properties = {}) {
    properties.insert(properties.end(), {{"width", "250"}, {"height", "150"}});
    return VyTestUIObject{"UIOBJECTDIALOG", identifier, properties};
}
