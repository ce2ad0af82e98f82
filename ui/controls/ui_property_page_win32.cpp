#include "ui/controls/ui_property_page_win32.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "threads/message.h"
#include "ui/controls/background_win32.h"
#include "ui/controls/image_path.h"
#include "ui/objects/catalog.h"
#include "ui/style/region_win32.h"
#include "ui/style/style_tables.h"

namespace {

// The display properties a page takes from its description, in this order.
const char* const kBoundProperties[] = {
    "backgroundcolor", "textcolor", "transparentcolor", "backgroundimageridorfile",
    "flagsizefollowbackgroundimage", "flagbackgroundimagehastransparent", "flagbackgroundimageispacked",
    "flagbackgroundwallpaper", "height", "width", "positionx", "positiony", "roundedgex", "roundedgey",
    "childidentifierlist", "backgroundcolorrangestart", "style", "borderimageridorfile", "text",
};

}  // namespace

CVyUIPropertyPage::CVyUIPropertyPage(UINT templateId, UINT captionId) : CVyPropertyPage(templateId, captionId) {
    InitPage();
}

CVyUIPropertyPage::CVyUIPropertyPage(const CVyDialogTemplate& dialogTemplate, UINT captionId)
    : CVyPropertyPage(dialogTemplate, captionId) {
    InitPage();
}

CVyUIPropertyPage::~CVyUIPropertyPage() {
    DestroyWindow();
    DestroyChildControls();
}

void CVyUIPropertyPage::InitPage() {
    SetCatalog(nullptr);
    SetIdentifier("");
    Reset();
}

void CVyUIPropertyPage::Reset() {
    m_regionResourceName = "IDR_VY_RGN";
    m_pageBackgroundColor = 0x00FFFFFF;
    m_pageGradientStart = 0x00FFFFFF;
    m_styleValue = 0;
    m_cornerWidth = 0;
    m_cornerHeight = 0;
    m_messageTarget = nullptr;
    m_forwardedMessageId = 0;
    m_forwarding = 0;
    GetPageRecord().dwFlags &= ~static_cast<DWORD>(PSP_HASHELP);
}

VyResult CVyUIPropertyPage::BindToObject() {
    m_pageStatus = K_VYRES_OK;
    CVyUIObjectCatalog* catalog = GetCatalog();
    if (catalog == nullptr) return m_pageStatus = K_VYRES_POINTER;
    CVyUIObjectTypeHandler* handler = nullptr;
    if (catalog->GetTypeHandler(handler, K_VYUIOBJ_DIALOG) != K_VYRES_OK || handler == nullptr) {
        return m_pageStatus = K_VYRES_FAIL;
    }
    CVyUIObject* found = nullptr;
    if (!handler->LookupObject(found, GetIdentifier()) || found == nullptr) return m_pageStatus = K_VYRES_FAIL;

    // Property by property through the value forms, so the resource ids are derived again.
    std::string text;
    for (const char* name : kBoundProperties) {
        if (found->GetPropertyText(name, text)) SetPropertyText(name, text);
    }
    if (catalog->GetLocalizedText(text, m_text)) m_text = text;

    m_styleValue = GetStyle().GetStyleValue();
    m_pageBackgroundColor = m_backgroundColor;
    m_pageGradientStart = m_backgroundColorRangeStart;
    ExpandChildIdentifierList(m_childIdentifierListText);
    m_cornerWidth = static_cast<std::int32_t>(std::min<std::uint32_t>(m_roundEdgeX, 0x7FFF));
    m_cornerHeight = static_cast<std::int32_t>(std::min<std::uint32_t>(m_roundEdgeY, 0x7FFF));

    LoadPictures();
    if (m_picture.GetHandle() != nullptr && m_flagSizeFollowBackgroundImage != 0) {
        m_width = m_picture.GetWidth();
        m_height = m_picture.GetHeight();
    }
    return m_pageStatus = K_VYRES_OK;
}

void CVyUIPropertyPage::LoadPictures() {
    // The page window's context, or the screen's while there is no window yet.
    CVyWindowDCGuard dc(GetSafeHwnd());
    const bool packed = m_flagBackgroundImageIsPacked != 0;
    if (!m_backgroundImage.text.empty()) {
        VyLoadPicture(m_picture, m_backgroundImage, packed, GetCatalog(), K_VY_IMAGES_FOLDER, "", dc);
    }
    // Borders come from resources only.
    const VyUIResource& border = GetBorderImage();
    if (!border.text.empty() && border.id != 0) {
        LPCSTR name = MAKEINTRESOURCEA(static_cast<WORD>(border.id));
        if (packed) {
            m_border.LoadCompressedFromResource(RT_BITMAP, name, dc);
        } else {
            m_border.LoadFromResource(RT_BITMAP, name, dc);
        }
    }
}

void CVyUIPropertyPage::SetPageTitle(const std::string& title) {
    const std::string shown = title.substr(0, K_VY_PAGE_TITLE_MAX);
    m_text = shown;
    std::memset(m_titleBuffer, 0, sizeof(m_titleBuffer));
    std::memcpy(m_titleBuffer, shown.data(), shown.size());
}

BOOL CVyUIPropertyPage::PreTranslateMessage(MSG* message) {
    if (message != nullptr && m_forwarding != 0 && m_forwardedMessageId != 0 &&
        message->message == m_forwardedMessageId) {
        // A post from anywhere on the desktop can carry this number: only a live thread
        // message addressed to this page is taken.
        const auto* carried = reinterpret_cast<const CVyMessage*>(message->lParam);
        if (message->hwnd == GetSafeHwnd() && GetSafeHwnd() != nullptr && CVyMessage::IsLive(carried)) {
            OnForwardedMessage(message->wParam, message->lParam);
            return TRUE;
        }
    }
    return CVyPropertyPage::PreTranslateMessage(message);
}

LRESULT CVyUIPropertyPage::OnForwardedMessage(WPARAM, LPARAM lParam) {
    if (lParam == 0) return 0;
    return CVyMessage::ReleaseMessage(reinterpret_cast<CVyMessage*>(lParam)) == K_VYRES_OK ? 1 : 0;
}

BOOL CVyUIPropertyPage::OnInitDialog() {
    ModifyStyle(WS_CAPTION, 0);
    CVyPropertyPage::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    CreateChildControls();
    return TRUE;
}

void CVyUIPropertyPage::PostNcDestroy() {
    DestroyChildControls();
    CVyPropertyPage::PostNcDestroy();
}

LRESULT CVyUIPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    if (message == WM_DRAWITEM) {
        // The background must exist before a child draws on it.
        CVyWindowDCGuard dc(GetSafeHwnd());
        ComposeBackground(dc);
    }
    return CVyPropertyPage::WindowProc(message, wParam, lParam);
}

BOOL CVyUIPropertyPage::OnEraseBkgnd(HDC dc) {
    RECT client{};
    ::GetClientRect(GetSafeHwnd(), &client);
    UpdateWindowRegion(client);
    ComposeBackground(dc);
    if (dc == nullptr || m_memoryDc.Get() == nullptr) return TRUE;
    CVySavedDCState saved(dc);
    if (m_region.IsValid()) ::SelectClipRgn(dc, m_region);
    ::BitBlt(dc, client.left, client.top, client.right - client.left, client.bottom - client.top, m_memoryDc, 0, 0,
             SRCCOPY);
    return TRUE;
}

void CVyUIPropertyPage::UpdateWindowRegion(const RECT& client) {
    if (m_region.IsValid()) return;
    if (m_flagBackgroundImageHasTransparent != 0 && m_picture.GetHandle() != nullptr) {
        CreateRegionFromBitmap(m_region, m_picture.GetHandle(), CVyGDIColorRange(m_transparentColor, m_transparentColor),
                               1.0f, 1.0f);
    }
    CVyRegion rounded;
    rounded.Attach(::CreateRoundRectRgn(client.left, client.top, client.right, client.bottom, m_cornerWidth,
                                        m_cornerHeight));
    if (!m_region.IsValid()) m_region.CreateRect(0, 0, 0, 0);
    if (!m_region.IsValid()) return;
    // Stored descriptions rely on the union: the rounded rectangle holds every picture pixel.
    if (rounded.IsValid()) ::CombineRgn(m_region, m_region, rounded, RGN_OR);
    // The window owns the region it is given: it gets a copy, the page keeps its own.
    CVyRegion copy;
    if (!copy.CreateRect(0, 0, 0, 0) || ::CombineRgn(copy, m_region, nullptr, RGN_COPY) == ERROR) return;
    if (::SetWindowRgn(GetSafeHwnd(), copy.Get(), TRUE) != 0) copy.Detach();
}

void CVyUIPropertyPage::ComposeBackground(HDC dc) {
    if (m_memoryDc.Get() != nullptr || dc == nullptr) return;
    m_pageStatus = K_VYRES_OK;
    RECT client{};
    ::GetClientRect(GetSafeHwnd(), &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (!m_memoryDc.CreateCompatible(dc) || !m_memoryBitmap.CreateCompatible(dc, width, height)) {
        m_memoryBitmap.DeleteObject();
        m_memoryDc.Delete();
        return;
    }
    m_memorySelected = std::make_unique<CVySelectGuard>(m_memoryDc, m_memoryBitmap);
    VyFillBackground(m_memoryDc, client, m_pageGradientStart, m_pageBackgroundColor,
                     (m_styleValue & K_VDS_GRADIENT) != 0, (m_styleValue & K_VDS_GRADIENT_ISVERTICAL) != 0);
    VyBlendPicture(m_memoryDc, width, height, m_picture.GetHandle(), m_flagBackgroundWallpaper != 0,
                   VyPictureAlpha(m_pageBackgroundColor));
    DrawBorder(m_memoryDc, client);
}

void CVyUIPropertyPage::DrawBorder(HDC dc, const RECT& client) {
    if (m_border.GetHandle() == nullptr) return;
    m_pageStatus = VyDrawBorderRings(dc, m_border, client, m_cornerWidth, m_cornerHeight);
}

void CVyUIPropertyPage::CreateChildControls() {
    std::string list;
    GetChildIdentifierListText(list);
    // The page hands its statics no composed background of its own.
    m_pageStatus = m_children.Create(GetCatalog(), list, GetSafeHwnd(), nullptr);
}
