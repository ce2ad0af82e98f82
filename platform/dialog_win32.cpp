#include "platform/dialog_win32.h"

#include "platform/module_win32.h"

CVyDialogTemplate::CVyDialogTemplate(DWORD style, DWORD exStyle, short x, short y, short width, short height,
                                     const std::string& caption, WORD pointSize, const std::string& face) {
    if (!face.empty()) style |= DS_SETFONT;
    AddDword(style);
    AddDword(exStyle);
    m_words.push_back(0);  // the item count, kept up to date by AddItem
    m_words.push_back(static_cast<WORD>(x));
    m_words.push_back(static_cast<WORD>(y));
    m_words.push_back(static_cast<WORD>(width));
    m_words.push_back(static_cast<WORD>(height));
    m_words.push_back(0);  // no menu
    m_words.push_back(0);  // the dialog class
    AddText(caption);
    if ((style & DS_SETFONT) != 0) {
        m_words.push_back(pointSize);
        AddText(face);
    }
}

void CVyDialogTemplate::AddItem(const std::string& className, WORD id, const std::string& text, DWORD style,
                                DWORD exStyle, short x, short y, short width, short height) {
    AlignToDword();
    AddDword(style | WS_CHILD);
    AddDword(exStyle);
    m_words.push_back(static_cast<WORD>(x));
    m_words.push_back(static_cast<WORD>(y));
    m_words.push_back(static_cast<WORD>(width));
    m_words.push_back(static_cast<WORD>(height));
    m_words.push_back(id);
    AddText(className);
    AddText(text);
    m_words.push_back(0);  // no creation data
    m_words[4] = ++m_itemCount;
}

void CVyDialogTemplate::AddDword(DWORD value) {
    m_words.push_back(LOWORD(value));
    m_words.push_back(HIWORD(value));
}

void CVyDialogTemplate::AddText(const std::string& text) {
    if (!text.empty()) {
        const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        std::vector<wchar_t> wide(static_cast<size_t>(length));
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
        for (wchar_t c : wide) m_words.push_back(static_cast<WORD>(c));
    }
    m_words.push_back(0);
}

void CVyDialogTemplate::AlignToDword() {
    if (m_words.size() % 2 != 0) m_words.push_back(0);
}

CVyDialog::~CVyDialog() { DestroyWindow(); }

BOOL CVyDialog::CreateIndirect(const CVyDialogTemplate& dialogTemplate, HWND parent) {
    if (GetSafeHwnd() != nullptr) return FALSE;
    m_result = 0;
    HWND window = ::CreateDialogIndirectParamA(VyCurrentModule(), dialogTemplate.Get(), parent,
                                               &CVyDialog::StaticDialogProc, reinterpret_cast<LPARAM>(this));
    return window != nullptr && window == GetSafeHwnd() ? TRUE : FALSE;
}

BOOL CVyDialog::CreateFromResource(WORD resourceId, HWND parent) {
    if (GetSafeHwnd() != nullptr) return FALSE;
    m_result = 0;
    HWND window = ::CreateDialogParamA(VyCurrentModule(), MAKEINTRESOURCEA(resourceId), parent,
                                       &CVyDialog::StaticDialogProc, reinterpret_cast<LPARAM>(this));
    return window != nullptr && window == GetSafeHwnd() ? TRUE : FALSE;
}

INT_PTR CALLBACK CVyDialog::StaticDialogProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;  // the dialog manager's default handling
    auto* dialog = reinterpret_cast<CVyDialog*>(lParam);
    if (dialog == nullptr || !dialog->AttachSubclass(window)) return TRUE;
    return dialog->OnInitDialog();
}

BOOL CVyDialog::OnInitDialog() { return TRUE; }

void CVyDialog::OnOK() {
    m_result = IDOK;
    ::ShowWindow(GetSafeHwnd(), SW_HIDE);
}

void CVyDialog::OnCancel() {
    m_result = IDCANCEL;
    ::ShowWindow(GetSafeHwnd(), SW_HIDE);
}

LRESULT CVyDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (ReflectToChild(message, wParam, lParam, &result)) return result;
    // Enter, Escape and the close box arrive as these commands too (lParam null).
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const WORD id = LOWORD(wParam);
        if (id == IDOK) {
            OnOK();
            return 0;
        }
        if (id == IDCANCEL) {
            OnCancel();
            return 0;
        }
    }
    return DefWindowProc(message, wParam, lParam);
}
