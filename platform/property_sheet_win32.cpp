#include "platform/property_sheet_win32.h"

#include "platform/common_controls_win32.h"
#include "platform/module_win32.h"

namespace {

// The sheet being created on this thread: the system's sheet callback has no argument of
// its own, and a sheet is created by one call on one thread.
thread_local CVyPropertySheet* t_creatingSheet = nullptr;

// The two template forms: DLGTEMPLATEEX starts with version 1 and the signature 0xFFFF.
struct DialogTemplateEx {
    WORD version;
    WORD signature;
    DWORD helpId;
    DWORD exStyle;
    DWORD style;
};

// DS_SETFONT says that the template carries a font record behind its title: it describes the
// template's layout, not the window, so the template keeps it whatever style is asked for.
DWORD TemplateStyle(DWORD current, DWORD style) { return (current & DS_SETFONT) | style; }

void SetTemplateStyle(void* dialogTemplate, DWORD style, DWORD exStyle) {
    if (dialogTemplate == nullptr) return;
    auto* extended = static_cast<DialogTemplateEx*>(dialogTemplate);
    if (extended->version == 1 && extended->signature == 0xFFFF) {
        extended->style = TemplateStyle(extended->style, style);
        extended->exStyle = exStyle;
        return;
    }
    auto* plain = static_cast<DLGTEMPLATE*>(dialogTemplate);
    plain->style = TemplateStyle(plain->style, style);
    plain->dwExtendedStyle = exStyle;
}

}  // namespace

CVyPropertyPage::CVyPropertyPage(UINT templateId, UINT captionId) {
    InitRecord(captionId);
    m_record.hInstance = VyCurrentModule();
    m_record.pszTemplate = MAKEINTRESOURCEA(templateId);
}

CVyPropertyPage::CVyPropertyPage(const CVyDialogTemplate& dialogTemplate, UINT captionId)
    : m_template(std::make_unique<CVyDialogTemplate>(dialogTemplate)) {
    InitRecord(captionId);
    m_record.dwFlags |= PSP_DLGINDIRECT;
    m_record.pResource = m_template->Get();
}

void CVyPropertyPage::InitRecord(UINT captionId) {
    m_record.dwSize = sizeof(PROPSHEETPAGEA);
    m_record.dwFlags = PSP_DEFAULT;
    m_record.hInstance = VyCurrentModule();
    if (captionId != 0) {
        m_record.dwFlags |= PSP_USETITLE;
        m_record.pszTitle = MAKEINTRESOURCEA(captionId);
    }
    m_record.pfnDlgProc = &CVyPropertyPage::PageDialogProc;
    m_record.lParam = reinterpret_cast<LPARAM>(this);
}

INT_PTR CALLBACK CVyPropertyPage::PageDialogProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;  // the dialog manager's default handling
    // The page's WM_INITDIALOG carries the sheet's copy of the page record.
    const auto* record = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
    auto* page = record != nullptr ? reinterpret_cast<CVyPropertyPage*>(record->lParam) : nullptr;
    if (page == nullptr || !page->AttachSubclass(window)) return TRUE;
    return page->OnInitDialog();
}

CVyPropertySheet::CVyPropertySheet(UINT captionId, HWND parent, UINT firstPage) {
    m_header.dwSize = sizeof(PROPSHEETHEADERA);
    m_header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_USECALLBACK;
    m_header.hwndParent = parent;
    m_header.hInstance = VyCurrentModule();
    if (captionId != 0) m_header.pszCaption = MAKEINTRESOURCEA(captionId);
    m_header.nStartPage = firstPage;
    m_header.pfnCallback = &CVyPropertySheet::SheetCallback;
}

CVyPropertySheet::~CVyPropertySheet() { DestroyWindow(); }

void CVyPropertySheet::AddPage(CVyPropertyPage* page) {
    if (page != nullptr && GetSafeHwnd() == nullptr) m_pages.push_back(page);
}

CVyPropertyPage* CVyPropertySheet::GetPage(int index) const {
    if (index < 0 || index >= GetPageCount()) return nullptr;
    return m_pages[static_cast<size_t>(index)];
}

BOOL CVyPropertySheet::Create(HWND parent, DWORD style, DWORD exStyle) {
    if (GetSafeHwnd() != nullptr || t_creatingSheet != nullptr) return FALSE;
    VyInitCommonControls();
    // The system copies the page records during the call.
    std::vector<PROPSHEETPAGEA> records;
    records.reserve(m_pages.size());
    for (const CVyPropertyPage* page : m_pages) records.push_back(page->GetPageRecord());
    PROPSHEETHEADERA header = m_header;
    header.dwFlags |= PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_USECALLBACK;
    header.dwFlags &= ~static_cast<DWORD>(PSH_WIZARD);
    header.pfnCallback = &CVyPropertySheet::SheetCallback;
    if (parent != nullptr) header.hwndParent = parent;
    header.nPages = static_cast<UINT>(records.size());
    header.ppsp = records.empty() ? nullptr : records.data();
    if (header.nStartPage >= header.nPages) header.nStartPage = 0;

    m_style = style;
    m_exStyle = exStyle;
    t_creatingSheet = this;
    const INT_PTR created = ::PropertySheetA(&header);
    t_creatingSheet = nullptr;
    HWND window = created > 0 ? reinterpret_cast<HWND>(created) : nullptr;
    if (window == nullptr || !::IsWindow(window)) return FALSE;
    // A system that did not report the first page: take the window over now.
    if (GetSafeHwnd() == nullptr) {
        if (!AttachSubclass(window)) return FALSE;
        OnInitDialog();
    }
    return GetSafeHwnd() == window ? TRUE : FALSE;
}

HWND CVyPropertySheet::GetTabControl() const {
    if (GetSafeHwnd() == nullptr) return nullptr;
    return reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
}

BOOL CVyPropertySheet::OnInitDialog() { return TRUE; }

int CALLBACK CVyPropertySheet::SheetCallback(HWND window, UINT message, LPARAM lParam) {
    CVyPropertySheet* sheet = t_creatingSheet;
    if (sheet == nullptr) return 0;
    if (message == PSCB_PRECREATE) {
        SetTemplateStyle(reinterpret_cast<void*>(lParam), sheet->m_style, sheet->m_exStyle);
    } else if (message == PSCB_INITIALIZED && sheet->GetSafeHwnd() == nullptr) {
        if (sheet->AttachSubclass(window)) sheet->OnInitDialog();
    }
    return 0;
}
