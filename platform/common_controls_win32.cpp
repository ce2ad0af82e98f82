#include "platform/common_controls_win32.h"

#include <commctrl.h>

BOOL VyInitCommonControls() {
    static const BOOL registered = [] {
        INITCOMMONCONTROLSEX classes{};
        classes.dwSize = sizeof(classes);
        classes.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES |
                        ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_USEREX_CLASSES | ICC_INTERNET_CLASSES;
        return ::InitCommonControlsEx(&classes);
    }();
    return registered;
}
