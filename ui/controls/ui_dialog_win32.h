// CVyUIDialog: the base of the custom-drawn dialogs of the configuration windows, described
// by a kind-1 object ("UIOBJECTDIALOG") of the UI object catalog; its second base is the
// dialog's own dialog object.
//
// The dialog takes its whole look from the description: size, place, window and dialog
// styles, title, a fill or gradient, a background picture (once or tiled, "Themes" folder),
// a window region (rectangle, rounded rectangle, or the picture's shape without its
// transparent colour), up to ten border rings from a colour strip, and the statics and group
// boxes its child list names (ui/controls/child_controls_win32.h); the statics get the
// dialog's composed background as theirs. Region and background are made at the first erase
// and again only when the window's place or size changed.
//
// Without a caption the dialog can be dragged by its client area. With "VDS_DOCKABLE" it
// docks at a screen edge when dropped less than 30 pixels from it (ui/controls/dock_rules.h),
// hides when the mouse leaves it and comes back when the cursor touches that edge, looked at
// on the owner's timer ticks at most every 200 ms.
//
// UI events (ui/controls/ui_event.h) reach OnUIEvent: a window message for the dialog's
// window whose number is the dialog's own id, while events are enabled. Only a message whose
// lParam is a live thread message (threads/message.h) is handed on; any other post of that
// number to the dialog is dropped without its lParam being read, and a live one is released
// while events are off. The same number posted to a child window is left alone.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/bitmap_win32.h"
#include "foundation/clock.h"
#include "foundation/timer.h"
#include "platform/dialog_win32.h"
#include "platform/gdi_win32.h"
#include "result/result_codes.h"
#include "ui/controls/child_controls_win32.h"
#include "ui/controls/dock_rules.h"
#include "ui/objects/dialog_object.h"

class CVyMsgDistributor;

// The rhythm of the docked dialog's edge check.
constexpr std::uint32_t K_VY_DIALOG_POLL_MS = 200;

class CVyUIDialog : public CVyDialog, public CVyUIObjectDialog {
public:
    // A dialog owned by parent (null: top-level); clock null: the process-wide clock for the
    // edge check's rhythm.
    explicit CVyUIDialog(HWND parent, const IVyClock* clock = nullptr);
    // Deletes the children and destroys the window while the object's own procedure can
    // still answer it.
    ~CVyUIDialog() override;

    // Binds (once) to the catalog's kind-1 object of the identifier, builds the template and
    // creates the dialog modeless. K_VYRES_OK; K_VYRES_FAIL when the window cannot be made.
    // A failed binding is kept in the status and the window is made all the same.
    VyResult CreateFromObject();
    // Copies the description (not "uiid") once; later calls return the first result.
    // K_VYRES_OK; K_VYRES_POINTER without a catalog; K_VYRES_FAIL without a kind-1 handler
    // or an object of the identifier.
    VyResult BindToObject();

    // Where the dialog receives its events: the distributor (kept for derived dialogs) and
    // its own message id.
    void SetEventTarget(CVyMsgDistributor* endpoint, std::uint16_t ownId) {
        m_endpoint = endpoint;
        m_ownId = ownId;
    }
    CVyMsgDistributor* GetEventEndpoint() const { return m_endpoint; }
    std::uint16_t GetOwnId() const { return m_ownId; }
    // Events reach OnUIEvent only while this is not 0; a derived dialog sets it.
    std::int32_t& EventsEnabled() { return m_eventsEnabled; }
    // A running number kept for the owner.
    std::int32_t& EventSequence() { return m_eventSequence; }
    // The composed background (null before the first erase).
    HDC GetOffscreenDC() const { return m_offscreenDc.Get(); }
    // The icon sent as big and small icon at initialisation (not owned).
    void SetIcon(HICON icon) { m_icon = icon; }

    // Hands the dialog's own events to OnUIEvent (see above): TRUE when the message was
    // taken or dropped.
    BOOL PreTranslateMessage(MSG* message) override;

    VyResult GetDialogStatus() const { return m_dialogStatus; }
    bool IsBound() const { return m_bound != 0; }
    bool IsDockable() const { return m_dockable != 0; }
    bool IsInitialised() const { return m_initialised != 0; }
    const VyDockEdges& GetDockedEdges() const { return m_docked; }
    // The template size in pixels (description plus frame) and in dialog units.
    SIZE GetTemplatePixels() const { return SIZE{m_templateWidth, m_templateHeight}; }
    VyDialogUnits GetTemplateUnits() const { return m_templateUnits; }
    CVyWnd* GetChildControl(const std::string& identifier) const { return m_children.Get(identifier); }
    std::size_t GetChildControlCount() const { return m_children.GetCount(); }
    // The region the dialog keeps (the window has a copy); null before the first erase.
    HRGN GetDialogRegion() const { return m_region.Get(); }
    bool HasBackgroundPicture() const { return m_picture.GetHandle() != nullptr; }

protected:
    // An event (wParam the message kind, lParam the message). Default: the message is
    // released. An override owns the message and releases it.
    virtual LRESULT OnUIEvent(WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Where the cursor is and how large the primary screen is (tests give their own).
    virtual POINT GetCursorPosition() const;
    virtual SIZE GetScreenSize() const;

private:
    void LoadImages();
    BOOL OnEraseBkgnd(HDC dc);
    void ApplyWindowRegion(const RECT& windowSize);
    void PaintBackground(HDC dc);
    void DrawBorder(HDC dc);
    bool HasCaption() const;
    void RequestLeaveTracking();
    void MoveTo(int x, int y);
    void OnLButtonDown(LPARAM lParam);
    void OnMouseMove(LPARAM lParam);
    void OnLButtonUp(LPARAM lParam);
    void OnMouseLeave();
    void OnTimerTick();
    void OnShowWindow(bool shown);
    void ApplyEdgeRule();
    VyScreenRect WindowPlace() const;

    HWND m_parent;
    std::int32_t m_bound = 0;
    VyResult m_bindResult = K_VYRES_OK;
    std::int32_t m_applyStyles = 1;
    CVyUIChildControls m_children;
    LONG m_templateWidth = 0;
    LONG m_templateHeight = 0;
    VyDialogUnits m_templateUnits;
    std::int32_t m_dragging = 0;
    POINT m_dragOrigin{};
    CVyBitmap m_picture;
    CVyBitmap m_border;
    HICON m_icon = nullptr;
    VyResult m_dialogStatus = K_VYRES_OK;
    std::uint32_t m_dialogBackgroundColor = 0x00FFFFFF;
    std::uint32_t m_dialogGradientStart = 0x00FFFFFF;
    std::uint32_t m_customStyle = 0;
    CVyRegion m_region;
    std::int32_t m_cornerWidth = 0;
    std::int32_t m_cornerHeight = 0;
    // The composed background; the guard (declared after both) puts the context's own bitmap
    // back before the bitmap is deleted.
    CVyMemoryDC m_offscreenDc;
    CVyGdiBitmap m_offscreenBitmap;
    std::unique_ptr<CVySelectGuard> m_offscreenSelected;
    CVyMsgDistributor* m_endpoint = nullptr;
    std::uint16_t m_ownId = 0;
    std::int32_t m_eventSequence = 0;
    std::int32_t m_eventsEnabled = 0;
    std::int32_t m_rebuild = 0;
    bool m_placeSeen = false;
    RECT m_lastWindowRect{};
    RECT m_windowSizeRect{};
    RECT m_clientRect{};
    std::int32_t m_dockable = 0;
    VyDockEdges m_docked;
    std::int32_t m_shown = 0;
    CVyTimer m_pollTimer;
    std::int32_t m_leaveTracking = 0;
    std::int32_t m_initialised = 0;
};
