// The provider's makers of the threads that live in layers above the application object: the
// phone-worker pool and the provider server thread.
#include <memory>
#include <new>

#include "phone/phone_pool_win32.h"
#include "provider/provider_entry.h"
#include "server/server_thread_win32.h"
#include "tsp/provider_app_win32.h"

namespace {

std::unique_ptr<CVyWinThread> MakePhonePool(CVyCTItspSNOM_00App& app) {
    return std::unique_ptr<CVyWinThread>(new (std::nothrow) CVyWThrdPoolAPPsnomVOXphone(&app.GetDistributor()));
}

std::unique_ptr<CVyWinThread> MakeServer(CVyCTItspSNOM_00App& app) {
    std::unique_ptr<CVyWThrdSNOMtspSERVER> server(new (std::nothrow)
                                                      CVyWThrdSNOMtspSERVER(&app.GetDistributor(), FALSE));
    if (!server) return nullptr;
    VyConfigureProductServer(app, *server);
    return std::unique_ptr<CVyWinThread>(server.release());
}

}  // namespace

// The server gets the provider's files and a copy of the settings it works from: the phones,
// the client application, the notification switch and the language of its texts.
void VyConfigureProductServer(CVyCTItspSNOM_00App& app, CVyWThrdSNOMtspSERVER& server) {
    const CVyProviderFolders& folders = app.GetFolders();
    const CVyAPPsnomDefault& defaults = app.GetSettings();
    CVyServerSettings settings;
    settings.settingsPath = folders.settingsFile;
    settings.secondPath = folders.applicationFile;
    settings.appIdentifier = defaults.GetAppIdentifier();
    settings.notifyEnabled = defaults.GetFlagEnableNotify() != 0;
    settings.languageTag = defaults.GetLanguageTag();
    settings.dataFolder = folders.productFolder;
    server.Configure(settings, defaults.PhoneProfiles());
}

void VyRegisterProductThreadCreators() {
    // Only the two slots of these threads: a creator another part registered stays.
    CVyProviderThreadCreators creators = VyProviderThreadCreatorsInUse();
    creators.phonePool = &MakePhonePool;
    creators.server = &MakeServer;
    VySetProviderThreadCreators(creators);
}
