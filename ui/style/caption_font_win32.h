// The font of an owner-drawn caption: the parent window's font with the control's weight,
// magnification, style bits and escapement.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "platform/gdi_win32.h"
#include "result/result_codes.h"

// What a caption changes of its parent's font. Style bits and escapement left empty keep the
// parent's italic, underline, strike-out and escapement.
struct VyCaptionFontSpec {
    std::int32_t weight = 400;
    // Factor on the height (exactly 1.0 keeps it; see VyMagnifiedFontHeight).
    double magnify = 1.0;
    // FS_ITALIC 0x1, FS_UNDERLINE 0x2, FS_STRIKE_OUT 0x4 (ui/style/style_tables.h): each bit
    // turns its effect on, a clear bit off.
    std::optional<std::uint32_t> fontStyle;
    // Tenths of a degree, anticlockwise.
    std::optional<std::int32_t> escapement;
};

// Creates into font the description of parentFont changed by spec; description (when given)
// receives what was created. K_VYRES_OK; K_VYRES_FAIL without a parent font or when GDI
// refuses (font and description are then left as they were).
VyResult VyCreateCaptionFont(HFONT parentFont, const VyCaptionFontSpec& spec, CVyFont& font,
                             LOGFONTA* description = nullptr);

// VyCreateCaptionFont of the font that control's parent window draws with (WM_GETFONT);
// K_VYRES_FAIL without a parent or when the parent has no font of its own.
VyResult VyCreateParentCaptionFont(HWND control, const VyCaptionFontSpec& spec, CVyFont& font,
                                   LOGFONTA* description = nullptr);
