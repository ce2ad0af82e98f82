// The provider DLL's load and its application object. The load only constructs: the static
// globals make the application object, whose initialisation waits for the first export.
#include <windows.h>

#include <memory>

#include "provider/provider_entry.h"
#include "tsp/provider_app_win32.h"

std::unique_ptr<CVyApplicationObject> VyCreateProviderApplication() {
    CVyProviderThreadCreators creators;
    creators.configDialog = &VyCreateConfigDialog;
    VySetProviderThreadCreators(creators);
    // The threads of the layers above the application object: the phone-worker pool and the
    // provider server thread.
    VyRegisterProductThreadCreators();
    return std::unique_ptr<CVyApplicationObject>(new CVyCTItspSNOM_00App());
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
