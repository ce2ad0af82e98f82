// CVyUIStatic: the owner-drawn static of the configuration windows, described by a kind-5
// object of the UI object catalog (its second base is its own copy of that description).
//
// It paints a background of its own, composed once at the first paint into a memory device
// context and then only copied: the parent's composed background under it (when the
// description asks for it and the creator handed one in), else a gradient or a plain fill,
// with the background picture blended over it ("backgroundcolor"'s top byte is the picture's
// transparency: 7F half, FF none). Over it one text, transparent, in the parent's font
// changed by weight, magnification, style bits and escapement. It takes no input (created
// disabled).
//
// Binding: the creator gives the object base the catalog (SetCatalog) and the identifier
// (SetIdentifier), then CreateFromObject with the bind switch; it deletes the control when
// that returns a non-zero status.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/bitmap_win32.h"
#include "platform/gdi_win32.h"
#include "platform/window_win32.h"
#include "result/result_codes.h"
#include "ui/objects/static_objects.h"

class CVyUIStatic : public CVyWnd, public CVyUIObjectStatic {
public:
    CVyUIStatic();
    // Destroys the window while the object's own procedure can still answer it.
    ~CVyUIStatic() override;

    // Binds (when bind is set) and creates the window, hidden and disabled, as a child of
    // parent at the control rectangle. K_VYRES_POINTER without a parent (nothing made);
    // K_VYRES_FAIL when the window cannot be made; else the binding's result (a failed
    // binding still makes the window).
    VyResult CreateFromObject(HWND parent, bool bind);
    // Copies the catalog's kind-5 object of the identifier into the object base (position
    // along the anchor chain, texts localised) and takes the drawing values from it.
    // K_VYRES_OK; K_VYRES_POINTER without a catalog; K_VYRES_FAIL for an empty identifier, no
    // kind-5 handler or no object of the identifier.
    VyResult BindToObject();
    // Keeps text as the caption and repaints; the window text is not changed.
    void SetCaption(const std::string& text);
    // The text the static shows: SetCaption, then a repaint. The composed background stays.
    virtual void SetStaticText(const std::string& text);
    // The device context that holds the parent's composed background in the parent's client
    // coordinates (not owned; it must outlive the static). Set before the first paint.
    void SetParentBackground(HDC background) { m_parentBackground = background; }
    // The same from a memory device context of the parent that may get its picture only
    // later (not owned; it must outlive the static): whatever it holds at the first paint.
    void SetParentBackground(const CVyMemoryDC* background) { m_parentBackgroundSource = background; }

    // The result of the last CreateFromObject, BindToObject, font, picture or composition step.
    VyResult GetControlStatus() const { return m_controlStatus; }
    const RECT& GetControlRect() const { return m_controlRect; }
    const RECT& GetWindowRectangle() const { return m_windowRect; }
    const std::string& GetCaption() const { return m_caption; }
    bool HasPicture() const { return m_picture.GetHandle() != nullptr; }

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void TakeRectangles();
    void OnPaint();
    void PaintBackground(HDC dc);
    void LoadBackgroundImage(HDC dc);
    void ComposeBackground(HDC dc);
    void CreateCaptionFont();
    void DrawStaticText(HDC dc);

    VyResult m_controlStatus = K_VYRES_OK;
    std::uint32_t m_backgroundFlags = 0;
    std::uint32_t m_fontStyleBits = 0;
    std::int32_t m_escapement = 0;
    RECT m_controlRect{};
    RECT m_windowRect{};
    SIZE m_cornerRounding{8, 8};
    RECT m_textRect{};
    std::uint32_t m_controlId = 0;
    std::uint32_t m_windowStyleBits = 0x4000000D;  // WS_CHILD | SS_OWNERDRAW
    std::uint32_t m_drawTextColor = 0;
    std::uint32_t m_drawBackgroundColor = 0x00FFFEFD;
    std::uint32_t m_gradientStart = 0x00FFFFFF;
    std::uint32_t m_textBackground = 0xFF000000;  // transparent text cells
    float m_magnify = 1.0f;
    std::uint32_t m_textLayout = DT_VCENTER | DT_SINGLELINE;
    std::string m_caption;
    CVyFont m_font;
    LOGFONTA m_fontDescription{};
    std::int32_t m_weight = 400;
    // The composed background: the bitmap is selected into the context for the control's
    // life; the guard (declared last) puts the context's own bitmap back first.
    CVyMemoryDC m_memoryDc;
    CVyGdiBitmap m_memoryBitmap;
    std::unique_ptr<CVySelectGuard> m_memorySelected;
    CVyBitmap m_picture;
    HDC m_parentBackground = nullptr;
    const CVyMemoryDC* m_parentBackgroundSource = nullptr;
};
