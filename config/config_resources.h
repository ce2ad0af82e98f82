// Resource ids of the configuration dialog (config.rc): the property sheet's icon and
// caption. The two flag bitmaps are named resources (DE_H16, EN_H16). Included by config.rc,
// so it holds only #define lines.
#pragma once

#define IDI_VY_CONFIG_SHEET 130
#define IDS_VY_CONFIG_SHEET_CAPTION 131
