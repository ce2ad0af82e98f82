// CVyWThrdDialogConfig: the thread of the provider's configuration dialog (id 2093,
// "WThrdDialogConfig_g"), started by the provider's configuration entry point, which waits
// for its end.
//
// At its start the thread loads the GUI description of the settings' language from the
// configuration folder into the catalog (config/config_apply.h); a missing file is shown
// with its path in an error box and the thread ends. Without administrator rights it shows
// the description's hint (or the built-in one) and ends. Otherwise it shows the
// configuration dialog and ends when that closes. When the user chooses the other language,
// the thread loads that language's description and builds the dialog again, the edits made
// so far carried over. The thread object does not delete itself.
//
// What the dialog does outside (boxes, firewall, the provider's callback, the rights test)
// goes through IVyConfigSystem; the real form is CVyConfigSystem.
//
// With a distributor, the thread is a client of the notify pipe of the client program
// ("\\.\pipe\VOSKARI_NOTIFY") while the dialog shows: through the pipe manager (2135) that
// runs in the process, else through one of its own that it stops when it ends. Once the pipe
// is connected it asks for the client program's applications ("APP_NAMES_GET"), and the
// answer fills the dialog's application list; the dialog's commands ("APP_LOAD\xA7...",
// "APP_DIALOG_CONFIG\xA7...") go out on the same pipe. Without a client program the dialog
// works without the list, and its commands are dropped.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/config_apply.h"
#include "data/app_defaults.h"
#include "net/firewall.h"
#include "pipes/pipe_data.h"
#include "pipes/pipe_manager.h"
#include "platform/handle.h"
#include "threads/win_thread.h"
#include "tsp/provider_dialog_win32.h"
#include "ui/objects/catalog.h"

class CVyDialogConfiguration;
class CVyMsgDistributor;

constexpr const char* K_VYCONFIG_THREAD_NAME = "WThrdDialogConfig_g";
// The thread message that builds the dialog again in the language its record holds.
constexpr UINT K_VYCONFIG_REBUILD_MESSAGE = WM_APP + 0x34;
// The thread message that hands the client program's pipe texts to the dialog.
constexpr UINT K_VYCONFIG_NOTIFY_TEXT_MESSAGE = WM_APP + 0x35;

// The object type of the callback that names the provider.
constexpr DWORD K_VYCONFIG_UIDLL_OBJECT_PROVIDERID = 3;
// The data the callback carries to the provider: read the settings again.
constexpr const char K_VYCONFIG_RELOAD_TEXT[] = "SETTINGS_RELOAD";

class IVyConfigSystem : public IVyConfigActions {
public:
    virtual bool IsUserAdmin() = 0;
};

// The system's form: MessageBoxA owned by the owner window, the firewall opener, the UI
// callback with the provider id, and the caller's token (VyIsUserAdmin).
class CVyConfigSystem : public IVyConfigSystem {
public:
    CVyConfigSystem(HWND owner, VyUIDLLCallback callback, DWORD providerId)
        : m_owner(owner), m_callback(callback), m_providerId(providerId) {}
    void ShowMessage(const std::string& text, bool error) override;
    bool OpenFirewallPort(std::int32_t port, std::int32_t protocol, const std::string& name) override;
    void NotifyProvider() override;
    // Nothing more: the dialog thread writes the commands to the notify pipe itself.
    void SendNotifyCommand(const std::string&) override {}
    bool IsUserAdmin() override;

private:
    HWND m_owner;
    VyUIDLLCallback m_callback;
    DWORD m_providerId;
    CVyFirewall m_firewall;
};

class CVyWThrdDialogConfig : public CVyWinThread {
public:
    CVyWThrdDialogConfig();
    ~CVyWThrdDialogConfig() override;

    // Before the start. settings: the provider's loaded settings (not owned, read at the
    // start); catalog null: the thread's own.
    void SetSettings(const CVyAPPsnomDefault* settings) { m_providerSettings = settings; }
    void SetConfigFolder(const std::string& folder) { m_configFolder = folder; }
    void SetOwnerWindow(HWND owner) { m_owner = owner; }
    void SetUICallback(VyUIDLLCallback callback) { m_callback = callback; }
    void SetProviderId(DWORD providerId) { m_providerId = providerId; }
    void SetCatalog(CVyUIObjectCatalog* catalog) { m_catalog = catalog; }
    // system null: CVyConfigSystem of the owner, callback and provider id.
    void SetSystem(IVyConfigSystem* system) { m_system = system; }
    // The notify pipe's name; K_VYPIPE_NOTIFY_NAME unless set before the start.
    void SetNotifyPipeName(const std::string& name) { m_pipeName = name; }

    // The notify pipe's client thread once connected (0 before and after).
    std::uint16_t GetPipeThreadId() const { return m_pipeThreadId.load(); }
    // Sends the text on the notify pipe (the dialog's thread): K_VYRES_FAIL when not connected.
    VyResult SendPipeText(const std::string& text);

    // Set once the dialog shows (or the thread ends without one).
    BOOL WaitDialogShown(DWORD milliseconds) const;
    // A text the client program sent on the notify pipe (any thread may call it): the
    // dialog takes its application list from it (CVyDialogConfiguration::TakeAppNames).
    void ReceiveNotifyText(const std::string& text);
    // How many times the dialog was built (a language change builds it again).
    int GetDialogBuilds() const { return m_builds.load(); }
    // The dialog while the thread runs it (null before and after).
    CVyDialogConfiguration* GetDialog() const { return m_dialog.get(); }
    HWND GetDialogWindow() const { return m_dialogWindow.load(); }
    CVyUIObjectCatalog& GetCatalog() { return m_catalog != nullptr ? *m_catalog : m_ownCatalog; }

protected:
    BOOL VyInitInstance() override;
    void VyExitInstance() override;
    BOOL OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The pipe manager's answer to the connection request.
    VyResult OnVyMsgConf(CVyMessage* message) override;
    // A text the client program sent on the pipe.
    VyResult OnVyMsgInfo(CVyMessage* message) override;

private:
    BOOL OpenDialog();
    // Loads the description and shows a dialog editing settings; FALSE when there is none.
    BOOL ShowDialog(const CVyAPPsnomDefault& settings, bool profilesChanged);
    void Rebuild();
    void TakeNotifyTexts();
    // Asks the pipe manager (the process's, else a new one of the thread's) for the pipe.
    void ConnectNotifyPipe();

    const CVyAPPsnomDefault* m_providerSettings = nullptr;
    std::string m_configFolder;
    HWND m_owner = nullptr;
    VyUIDLLCallback m_callback = nullptr;
    DWORD m_providerId = 0;
    CVyUIObjectCatalog* m_catalog = nullptr;
    CVyUIObjectCatalog m_ownCatalog;
    IVyConfigSystem* m_system = nullptr;
    std::unique_ptr<CVyConfigSystem> m_ownSystem;
    std::unique_ptr<CVyDialogConfiguration> m_dialog;
    std::atomic<HWND> m_dialogWindow{nullptr};
    std::atomic<int> m_builds{0};
    std::mutex m_textsLock;
    std::vector<std::string> m_notifyTexts;
    CVyHandle m_shown;
    std::string m_pipeName = K_VYPIPE_NOTIFY_NAME;
    std::unique_ptr<IVyConfigActions> m_dialogActions;
    std::unique_ptr<CVyWThrdPIPEManager> m_ownPipeManager;
    std::atomic<std::uint16_t> m_pipeThreadId{0};
};

// The dialog thread as the provider's configuration entry point starts it: the distributor
// under id 2093, the name "WThrdDialogConfig_g", the provider's settings, the configuration
// folder, the owner window, the UI callback and the permanent provider id.
std::unique_ptr<CVyWThrdDialogConfig> VyMakeConfigDialogThread(CVyMsgDistributor* distributor,
                                                               const CVyAPPsnomDefault* settings,
                                                               const std::string& configFolder, HWND owner,
                                                               VyUIDLLCallback callback, DWORD providerId);
