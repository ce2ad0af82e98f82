#include "config/dialog_config_thread_win32.h"

#include "config/dialog_configuration_win32.h"
#include "threads/thread_ids.h"
#include "tsp/user_rights_win32.h"

void CVyConfigSystem::ShowMessage(const std::string& text, bool error) {
    ::MessageBoxA(m_owner, text.c_str(), "QuellTAPIvox", MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

bool CVyConfigSystem::OpenFirewallPort(std::int32_t port, std::int32_t protocol, const std::string& name) {
    return m_firewall.OpenFirewallPort(port, protocol, name);
}

void CVyConfigSystem::NotifyProvider() {
    if (m_callback == nullptr) {
        return;
    }
    char data[sizeof(K_VYCONFIG_RELOAD_TEXT)];
    ::memcpy(data, K_VYCONFIG_RELOAD_TEXT, sizeof(data));
    m_callback(m_providerId, K_VYCONFIG_UIDLL_OBJECT_PROVIDERID, data, sizeof(data));
}

void CVyConfigSystem::SendNotifyCommand(const std::string& command) {
    if (m_notifySender) {
        m_notifySender(command);
    }
}

bool CVyConfigSystem::IsUserAdmin() {
    return VyIsUserAdmin();
}

CVyWThrdDialogConfig::CVyWThrdDialogConfig()
    : CVyWinThread(FALSE), m_shown(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

CVyWThrdDialogConfig::~CVyWThrdDialogConfig() = default;

BOOL CVyWThrdDialogConfig::WaitDialogShown(DWORD milliseconds) const {
    return m_shown.Get() != nullptr && ::WaitForSingleObject(m_shown.Get(), milliseconds) == WAIT_OBJECT_0;
}

BOOL CVyWThrdDialogConfig::VyInitInstance() {
    if (m_system == nullptr) {
        m_ownSystem = std::make_unique<CVyConfigSystem>(m_owner, m_callback, m_providerId);
        m_system = m_ownSystem.get();
    }
    const BOOL opened = OpenDialog();
    if (!opened) {
        ::SetEvent(m_shown.Get());
    }
    return opened;
}

BOOL CVyWThrdDialogConfig::OpenDialog() {
    CVyAPPsnomDefault noSettings;
    const CVyAPPsnomDefault& settings = m_providerSettings != nullptr ? *m_providerSettings : noSettings;
    return ShowDialog(settings, false);
}

BOOL CVyWThrdDialogConfig::ShowDialog(const CVyAPPsnomDefault& settings, bool profilesChanged) {
    CVyUIObjectCatalog& catalog = GetCatalog();
    std::string path;
    if (VyFailed(VyLoadConfigGui(catalog, m_configFolder, settings.GetLanguageTag(), path))) {
        m_system->ShowMessage(K_VYCONFIG_MISSING_GUI + path, true);
        return FALSE;
    }
    if (!m_system->IsUserAdmin()) {
        m_system->ShowMessage(VyConfigText(&catalog, K_VYCONFIG_TEXT_NO_ADMIN, K_VYCONFIG_DEFAULT_NO_ADMIN), false);
        return FALSE;
    }
    auto dialog = std::make_unique<CVyDialogConfiguration>(m_owner, &catalog, settings, m_configFolder, *m_system);
    dialog->SetCloseHook([this] { PostQuit(0); });
    dialog->SetEventTarget(GetDistributor(), K_VYTHREAD_CONFIG_DIALOG_ID);
    dialog->SetLanguageHook([this] { PostThreadMessage(K_VYCONFIG_REBUILD_MESSAGE, 0, 0); });
    if (profilesChanged) {
        dialog->MarkProfilesChanged();
    }
    if (VyFailed(dialog->CreateFromObject()) || dialog->GetSafeHwnd() == nullptr) {
        return FALSE;
    }
    ::ShowWindow(dialog->GetSafeHwnd(), SW_SHOW);
    m_dialog = std::move(dialog);
    m_dialogWindow = m_dialog->GetSafeHwnd();
    ++m_builds;
    ::SetEvent(m_shown.Get());
    return TRUE;
}

BOOL CVyWThrdDialogConfig::OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == K_VYCONFIG_REBUILD_MESSAGE) {
        Rebuild();
        return TRUE;
    }
    if (message == K_VYCONFIG_NOTIFY_TEXT_MESSAGE) {
        TakeNotifyTexts();
        return TRUE;
    }
    return RouteOwnId(message, wParam, lParam);
}

void CVyWThrdDialogConfig::ReceiveNotifyText(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(m_textsLock);
        m_notifyTexts.push_back(text);
    }
    PostThreadMessage(K_VYCONFIG_NOTIFY_TEXT_MESSAGE, 0, 0);
}

void CVyWThrdDialogConfig::TakeNotifyTexts() {
    std::vector<std::string> texts;
    {
        std::lock_guard<std::mutex> lock(m_textsLock);
        texts.swap(m_notifyTexts);
    }
    for (const std::string& text : texts) {
        if (m_dialog) m_dialog->TakeAppNames(text);
    }
}

void CVyWThrdDialogConfig::Rebuild() {
    if (!m_dialog || m_dialog->HasClosed()) {
        return;
    }
    // The old dialog goes before the catalog it was built from is loaded anew.
    CVyAPPsnomDefault edited;
    edited.AssignDefaults(m_dialog->TakeOverSettings());
    const bool profilesChanged = m_dialog->HaveProfilesChanged();
    m_dialogWindow = nullptr;
    m_dialog.reset();
    if (!ShowDialog(edited, profilesChanged)) {
        PostQuit(0);
    }
}

void CVyWThrdDialogConfig::VyExitInstance() {
    m_dialogWindow = nullptr;
    m_dialog.reset();
}

std::unique_ptr<CVyWThrdDialogConfig> VyMakeConfigDialogThread(CVyMsgDistributor* distributor,
                                                               const CVyAPPsnomDefault* settings,
                                                               const std::string& configFolder, HWND owner,
                                                               VyUIDLLCallback callback, DWORD providerId) {
    auto thread = std::make_unique<CVyWThrdDialogConfig>();
    thread->SetDistributor(distributor, K_VYTHREAD_CONFIG_DIALOG_ID);
    thread->SetName(K_VYCONFIG_THREAD_NAME);
    thread->SetSettings(settings);
    thread->SetConfigFolder(configFolder);
    thread->SetOwnerWindow(owner);
    thread->SetUICallback(callback);
    thread->SetProviderId(providerId);
    return thread;
}
