// The system's common controls (tab strip, tooltip, list view, tree, extended combo box, IP
// address) are registered once per process before the first window or dialog template uses
// one of their classes.
//
// Windows-only header.
#pragma once

#include <windows.h>

// Registers every common-control class this system uses; later calls do nothing. FALSE when
// the system refuses (a window of such a class then cannot be created).
BOOL VyInitCommonControls();
