// The XP-style push button face: a pale face, four one-pixel rings graded by the button's
// look, and a dark outline; the colours of both XP buttons (with or without a catalog).
//
// Rectangles are inclusive: R0 is the client rectangle with right and bottom on the last
// pixel; R1 .. R4 lie 1 .. 4 pixels inside it. Rings are drawn on R0, R2, R3 and R4, the
// outline on R1, each with the corner cut.
//
// Windows-only header.
#pragma once

#include <windows.h>

// The look of rings 2 and 3.
enum class VyXPButtonLook { Normal, AsStatic, Hover, Focus };

// One ring's colours, COLORREF, per side.
struct VyXPRingColors {
    COLORREF top;
    COLORREF bottom;
    COLORREF left;
    COLORREF right;
};

constexpr COLORREF K_VYXP_FACE = 0x00EEF2F2;
constexpr COLORREF K_VYXP_FACE_PEN = 0x00EFF3F3;
constexpr COLORREF K_VYXP_FACE_DISABLED = 0x00EAF4FE;
constexpr COLORREF K_VYXP_OUTLINE = 0x00743C00;
constexpr COLORREF K_VYXP_OUTLINE_DISABLED = 0x00BAC7C9;
constexpr COLORREF K_VYXP_TEXT_DISABLED = 0x0092A1A1;
constexpr int K_VYXP_CORNER_CUT = 2;

// The colours of ring (0, 2, 3 or 4) in the look; rings 0 and 4 are the same in every look.
// Another ring number gives ring 4's.
VyXPRingColors VyXPButtonRing(int ring, VyXPButtonLook look);

// How one frame is drawn.
struct VyXPFrame {
    VyXPButtonLook look = VyXPButtonLook::Normal;
    bool disabled = false;  // no rings, pale face and outline
    int cornerCut = K_VYXP_CORNER_CUT;
    // Round ends; top and bottom count only while neither left nor right is round.
    bool roundLeft = false;
    bool roundRight = false;
    bool roundTop = false;
    bool roundBottom = false;
};

// Draws face, rings and outline of the frame in client (inclusive) into dc, and puts back the
// context's pen and brush.
void VyDrawXPButtonFrame(HDC dc, const RECT& client, const VyXPFrame& frame);
