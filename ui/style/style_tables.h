// The style-flag tables of the GUI description and its controls: one CVyGDIStyle per style
// attribute, each with its own name table (foundation/gdi_style.h holds the text and value
// rules they share). The table order is the order of the names in every text a style writes.
//
//   CVyGDIWindowStyle       "windowstyle"       23 names (WS_)
//   CVyGDIWindowStyleEx     "windowstyleex"     22 names (WS_EX_)
//   CVyGDIDialogStyle       "dialogstyle"       14 names (DS_)
//   CVyGDIVyUIDialogStyle   "style"              7 names (VDS_), the owner-drawn dialog's flags
//   CVyGDIButtonLineStyle   "style"              3 names (BLS_) of the button lines
//   CVyGDIEditStyle         "editstyle"         14 names (ES_)
//   CVyGDIListBoxStyle      "listboxstyle"      16 names (LBS_)
//   CVyGDIComboBoxStyle     "comboboxstyle"     13 names (CBS_)
//   CVyGDIListCtrlStyle     "listctrlstyle"     22 names (LVS_)
//   CVyGDIListCtrlExStyle   "listctrlexstyle"   14 names (LVS_EX_)
//   CVyGDITreeCtrlStyle     "treectrlstyle"     15 names (TVS_)
//   CVyGDITextStyle         "textstyle"         15 names (DT_, the text-drawing format)
//   CVyGDIFontStyle         "fontstyle"          3 names (FS_)
//
// Several names share a value (WS_TABSTOP and WS_MAXIMIZEBOX; VDS_GRADIENT, _HORIZONTAL and
// _VERTICAL are all 0x01) or are 0 (DT_TOP, ES_LEFT): the text of a value names all of them.
//
// Platform-free: no Windows header.
#pragma once

#include "foundation/gdi_style.h"

// Flags of the owner-drawn dialog's "style" attribute.
constexpr std::uint32_t K_VDS_GRADIENT = 0x01;
constexpr std::uint32_t K_VDS_GRADIENT_ISVERTICAL = 0x02;
constexpr std::uint32_t K_VDS_SIZE_FOR_CLIENTAREA = 0x04;
constexpr std::uint32_t K_VDS_USE_PARENT_BACKGROUND = 0x08;
constexpr std::uint32_t K_VDS_DOCKABLE = 0x10;

// Flags of the button lines' "style" attribute.
constexpr std::uint32_t K_BLS_VERTICAL = 0x1;
constexpr std::uint32_t K_BLS_SCROLLBAR = 0x2;
constexpr std::uint32_t K_BLS_BUTTON_SELECTABLE = 0x4;

// Flags of the "fontstyle" attribute.
constexpr std::uint32_t K_FS_ITALIC = 0x1;
constexpr std::uint32_t K_FS_UNDERLINE = 0x2;
constexpr std::uint32_t K_FS_STRIKE_OUT = 0x4;

#define VY_DECLARE_GDI_STYLE(ClassName) \
    class ClassName : public CVyGDIStyle { \
    public: \
        ClassName(); \
    }

VY_DECLARE_GDI_STYLE(CVyGDIWindowStyle);
VY_DECLARE_GDI_STYLE(CVyGDIWindowStyleEx);
VY_DECLARE_GDI_STYLE(CVyGDIDialogStyle);
VY_DECLARE_GDI_STYLE(CVyGDIVyUIDialogStyle);
VY_DECLARE_GDI_STYLE(CVyGDIButtonLineStyle);
VY_DECLARE_GDI_STYLE(CVyGDIEditStyle);
VY_DECLARE_GDI_STYLE(CVyGDIListBoxStyle);
VY_DECLARE_GDI_STYLE(CVyGDIComboBoxStyle);
VY_DECLARE_GDI_STYLE(CVyGDIListCtrlStyle);
VY_DECLARE_GDI_STYLE(CVyGDIListCtrlExStyle);
VY_DECLARE_GDI_STYLE(CVyGDITreeCtrlStyle);
VY_DECLARE_GDI_STYLE(CVyGDITextStyle);
VY_DECLARE_GDI_STYLE(CVyGDIFontStyle);

#undef VY_DECLARE_GDI_STYLE
