/*
 * Derives a caption font by reading the parent font's description, changing it as the spec asks
 * and having GDI create a new font from it. The window variant looks up the parent's font and
 * leaves the rest to the first function.
 */
#include "ui/style/caption_font_win32.h"

#include "ui/style/draw_math.h"
#include "ui/style/style_tables.h"

VyResult VyCreateCaptionFont(HFONT parentFont, const VyCaptionFontSpec& spec, CVyFont& font,
                             LOGFONTA* description) {
    LOGFONTA derived{};
    if (parentFont == nullptr || ::GetObjectA(parentFont, sizeof(derived), &derived) != sizeof(derived)) {
        return K_VYRES_FAIL;
    }
    derived.lfWeight = spec.weight;
    derived.lfHeight = VyMagnifiedFontHeight(derived.lfHeight, spec.magnify);
    if (spec.fontStyle) {
        derived.lfItalic = (*spec.fontStyle & K_FS_ITALIC) != 0 ? TRUE : FALSE;
        derived.lfUnderline = (*spec.fontStyle & K_FS_UNDERLINE) != 0 ? TRUE : FALSE;
        derived.lfStrikeOut = (*spec.fontStyle & K_FS_STRIKE_OUT) != 0 ? TRUE : FALSE;
    }
    if (spec.escapement) derived.lfEscapement = *spec.escapement;
    // Created in a local and moved out after success, so a refusal by GDI keeps the caller's old
    // font.
    CVyFont made;
    if (!made.CreateIndirect(derived)) return K_VYRES_FAIL;
    font = std::move(made);
    if (description != nullptr) *description = derived;
    return K_VYRES_OK;
}

VyResult VyCreateParentCaptionFont(HWND control, const VyCaptionFontSpec& spec, CVyFont& font,
                                   LOGFONTA* description) {
    HWND parent = control != nullptr ? ::GetParent(control) : nullptr;
    if (parent == nullptr) return K_VYRES_FAIL;
    // WM_GETFONT answers null when the parent uses the system font; the null check in
    // VyCreateCaptionFont turns that into K_VYRES_FAIL.
    return VyCreateCaptionFont(reinterpret_cast<HFONT>(::SendMessageA(parent, WM_GETFONT, 0, 0)), spec, font,
                               description);
}
