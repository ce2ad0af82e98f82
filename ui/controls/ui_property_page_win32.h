// CVyUIPropertyPage: the owner-drawn property page of the configuration windows, described
// by a kind-1 object ("UIOBJECTDIALOG") of the UI object catalog; its second base is the
// page's own dialog object.
//
// The page paints its whole background itself, once composed into a memory device context
// at the first erase and then only copied: a fill or gradient, the background picture
// ("Images" folder) blended over it, and up to ten coloured border rings from a colour strip
// ("borderimageridorfile", a resource). At that first erase the window gets its region: the
// client rectangle with rounded corners, united with the picture's pixels outside the
// transparent colour when the description asks for it. When its window is initialised it
// creates a static (CVyUIStatic) or group box (CVyUIStaticGroupBox) for each child
// identifier of its description whose catalog object is of kind 5 or 4, and deletes them
// with its window.
//
// A derived page may have one posted window message forwarded to OnForwardedMessage: the
// message id given with SetMessageTarget, while the forwarding switch is on. Only a message
// for the page's own window whose lParam is a live thread message (threads/message.h) is
// forwarded; any other is left to the default handling and its lParam is never read.
//
// Binding: the owner gives the object base the catalog (SetCatalog) and the identifier, calls
// BindToObject, then adds the page to the sheet, all before the page window exists.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/bitmap_win32.h"
#include "platform/gdi_win32.h"
#include "platform/property_sheet_win32.h"
#include "result/result_codes.h"
#include "ui/controls/child_controls_win32.h"
#include "ui/objects/dialog_object.h"

class CVyMsgDistributor;

// The longest page title the tab shows.
constexpr std::size_t K_VY_PAGE_TITLE_MAX = 128;

class CVyUIPropertyPage : public CVyPropertyPage, public CVyUIObjectDialog {
public:
    // A page of the dialog template resource templateId; captionId as CVyPropertyPage.
    CVyUIPropertyPage(UINT templateId, UINT captionId);
    // A page of an in-memory template.
    CVyUIPropertyPage(const CVyDialogTemplate& dialogTemplate, UINT captionId);
    // Destroys the children and the window while the object's own procedure can answer it.
    ~CVyUIPropertyPage() override;

    // The page's own defaults (colours white, no style, square corners, no message target)
    // and no help button for the page; the description's properties are not touched.
    void Reset() override;
    // Copies the display properties of the catalog's kind-1 object of the identifier into the
    // page (not "windowstyle", "dialogstyle", "windowstyleex", "diverseflags" or "uiid") and
    // loads its pictures. K_VYRES_OK once the object is found (a picture that cannot be
    // loaded is not reported); K_VYRES_POINTER without a catalog; K_VYRES_FAIL without a
    // kind-1 handler or an object of the identifier.
    VyResult BindToObject();
    // Sets "text" to the first 128 characters of title and keeps them in the title buffer,
    // which the sheet shows as the tab text.
    void SetPageTitle(const std::string& title);
    // The title buffer: the title and two NULs.
    const char* GetTitleBuffer() const { return m_titleBuffer; }
    // The window message to forward and the distributor a derived page registers with.
    void SetMessageTarget(CVyMsgDistributor* target, std::uint16_t messageId) {
        m_messageTarget = target;
        m_forwardedMessageId = messageId;
    }
    CVyMsgDistributor* GetMessageTarget() const { return m_messageTarget; }
    // The forwarding switch (0 off); a derived page turns it on.
    std::int32_t& ForwardingSwitch() { return m_forwarding; }
    // The icon the page gives its window when it is initialised (not owned).
    void SetIcon(HICON icon) { m_icon = icon; }

    // Forwards the page's message (see above): TRUE when it was forwarded.
    BOOL PreTranslateMessage(MSG* message) override;

    VyResult GetPageStatus() const { return m_pageStatus; }
    // The child control filed under identifier, or null.
    CVyWnd* GetChildControl(const std::string& identifier) const { return m_children.Get(identifier); }
    std::size_t GetChildControlCount() const { return m_children.GetCount(); }
    // The window region the page keeps (the window has a copy); null before the first erase.
    HRGN GetPageRegion() const { return m_region.Get(); }
    bool HasBackgroundPicture() const { return m_picture.GetHandle() != nullptr; }
    bool HasBorderStrip() const { return m_border.GetHandle() != nullptr; }

protected:
    // A forwarded message. Default: lParam is a thread message, released; non-zero when it
    // was released, 0 for null.
    virtual LRESULT OnForwardedMessage(WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void InitPage();
    void LoadPictures();
    BOOL OnEraseBkgnd(HDC dc);
    void UpdateWindowRegion(const RECT& client);
    void ComposeBackground(HDC dc);
    void DrawBorder(HDC dc, const RECT& client);
    void CreateChildControls();
    void DestroyChildControls() { m_children.DestroyAll(); }

    VyResult m_pageStatus = K_VYRES_OK;
    char m_titleBuffer[260] = {};
    CVyUIChildControls m_children;
    std::string m_regionResourceName;
    CVyBitmap m_picture;
    HICON m_icon = nullptr;
    std::uint32_t m_pageBackgroundColor = 0x00FFFFFF;
    std::uint32_t m_pageGradientStart = 0x00FFFFFF;
    std::uint32_t m_styleValue = 0;
    CVyRegion m_region;
    std::int32_t m_cornerWidth = 0;
    std::int32_t m_cornerHeight = 0;
    // The composed background; the guard (declared after both) puts the context's own bitmap
    // back before the bitmap is deleted.
    CVyMemoryDC m_memoryDc;
    CVyGdiBitmap m_memoryBitmap;
    std::unique_ptr<CVySelectGuard> m_memorySelected;
    CVyBitmap m_border;
    CVyMsgDistributor* m_messageTarget = nullptr;
    std::uint16_t m_forwardedMessageId = 0;
    std::int32_t m_forwarding = 0;
};
