// CVyUIImageButton: the image button of the configuration windows (the language flags),
// described by a kind-3 object of the catalog: a picture stretched into an image area over
// the parent's background, an optional caption, rounded window corners, a hover enlargement
// and a constant alpha.
//
// The creator sets the catalog and identifier (constructor), gives it the parent's
// background context (SetBackgroundSource) when the parent paints off-screen, calls
// CreateFromObject with binding, hides it and sets the picture (SetImage). The first paint
// copies the background under the button (from the background source, else from the
// parent) and then shows the window when it is meant to be visible. Hovering enlarges the
// picture by one twenty-second of its size on each side; "flagbuttonasstatic" keeps the
// picture as it is, draws no focus or pressed frames and disables the window.
//
// Rectangles are inclusive (right and bottom on the last pixel).
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls/owner_draw_button_win32.h"
#include "ui/objects/button_objects.h"
#include "ui/objects/catalog.h"

class CVyUIImageButton : public CVyOwnerDrawButton {
public:
    // The button of the description identifier in catalog.
    CVyUIImageButton(CVyUIObjectCatalog* catalog, const std::string& identifier);
    // Destroys the window while the object's own procedure can still answer it.
    ~CVyUIImageButton() override;

    // Binds (when bind is set), then creates the button window as a child of parent with
    // the control id (when given and not 0) or the description's. K_VYRES_OK or the binding's
    // result; K_VYRES_POINTER without a parent; K_VYRES_FAIL when the window cannot be made.
    VyResult CreateFromObject(HWND parent, bool bind, UINT controlId = 0);
    // Copies the catalog's description into the button: geometry and window region, image
    // area, caption rectangle and font, localised texts. K_VYRES_OK; K_VYRES_POINTER without
    // a catalog; K_VYRES_FAIL for an empty identifier, a missing description (nothing else
    // changes), an empty geometry or uiid 0 (the geometry is not taken), or an image or
    // caption rectangle that had to be cut or lay outside the client area.
    VyResult BindToObject();
    // Gives the button the picture (the next paint copies it); the picture it had before.
    HBITMAP SetImage(HBITMAP bitmap);
    // The picture's constant alpha (255 opaque); repaints.
    void SetAlpha(std::uint32_t alpha);
    // Shows or hides the window once its background is taken; remembers the wish.
    virtual void SetVisible(bool visible);
    // The parent's off-screen context whose pixels lie under the button (null: the parent's
    // own client context).
    void SetBackgroundSource(HDC source) { m_backgroundSource = source; }
    HDC GetBackgroundSource() const { return m_backgroundSource; }

    void Paint(HDC dc, UINT itemState) override;

    VyResult GetStatus() const { return m_status; }
    const CVyUIObjectImageButton& GetObject() const { return m_object; }
    const RECT& GetCreateRect() const { return m_createRect; }
    const RECT& GetClientRectangle() const { return m_clientRect; }
    const RECT& GetImageRect() const { return m_imageRect; }
    POINT GetImagePosition() const { return m_imagePosition; }
    // The region the last paint clipped to (the window got a copy of it).
    HRGN GetClipRegion() const { return m_clipRegion.Get(); }
    bool HasBackground() const { return m_background.IsValid(); }

    UINT m_textFormat = DT_SINGLELINE | DT_CENTER;
    float m_textMagnify = 1.1f;
    std::uint32_t m_fontStyle = 0;
    std::int32_t m_imageBorder = 0;
    std::int32_t m_showText = 1;
    COLORREF m_textColor = 0;
    // Background behind the caption; top byte 0xFF: transparent.
    std::uint32_t m_textBackgroundColor = 0xFF000000;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    VyResult ClipToClient(RECT& rect, POINT& position, bool cut);
    void RebuildRegion(CVyRegion& region, const RECT& box, std::int32_t ellipseX, std::int32_t ellipseY) const;
    void EnsureClientRect();
    void CopyPicture(HDC dc);
    void DrawPicture(HDC dc);
    void DrawFrames(HDC dc, UINT itemState);
    void DrawImageBorder(HDC dc);
    void DrawCaption(HDC dc);
    bool EnsureFont();
    bool IsAsStatic() const { return m_object.GetImageTextGroup().flagButtonAsStatic != 0; }

    CVyUIObjectImageButton m_object;
    VyResult m_status = K_VYRES_OK;
    std::string m_windowText;
    RECT m_createRect{};
    DWORD m_style = 0x4000808B;
    DWORD m_exStyle = WS_EX_TRANSPARENT;
    UINT m_controlId = 0;
    std::int32_t m_visible = 1;
    CVyRegion m_clipRegion;
    CVyRegion m_windowRegion;
    CVyRegion m_imageRegion;
    SIZE m_windowCorners{};
    SIZE m_imageCorners{};
    RECT m_clientRect{};
    RECT m_imageRect{};
    RECT m_textRect{};
    POINT m_imagePosition{};
    POINT m_textPosition{};
    std::uint32_t m_alpha = 255;
    CVyGdiBitmap m_background;
    CVyGdiBitmap m_picture;
    SIZE m_pictureSize{};
    HBITMAP m_lastPicture = nullptr;
    CVyFont m_font;
    LOGFONTA m_fontDescription{};
    std::int32_t m_fontHeight = 0;
    bool m_fontTried = false;
    std::int32_t m_fontWeight = 400;
    std::int32_t m_escapement = 0;
    HWND m_parent = nullptr;
    HDC m_backgroundSource = nullptr;
};

// The lines of a caption of several lines: split at each "\n", a "\r" next to it dropped.
std::vector<std::string> VySplitCaptionLines(const std::string& text);
