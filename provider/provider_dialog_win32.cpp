#include <memory>

#include "config/dialog_config_thread_win32.h"
#include "provider/provider_entry.h"
#include "tsp/provider_app_win32.h"

std::unique_ptr<CVyWinThread> VyCreateConfigDialog(CVyCTItspSNOM_00App& app, const CVyProviderDialogRequest& request) {
    // The settings file lies in the product folder; the GUI descriptions lie beside it.
    return VyMakeConfigDialogThread(&app.GetDistributor(), &app.GetSettings(), app.GetFolders().productFolder,
                                    request.owner, request.callback, request.providerId);
}
