#include "config/dialog_config_thread_win32.h"

#include <cstdio>

#include "config/dialog_configuration_win32.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/thread_ids.h"
#include "threads/thread_stop.h"
#include "tsp/user_rights_win32.h"

namespace {

constexpr std::int32_t kPipeCommand = 1;
// How long the thread waits for a pipe manager of its own to take its id.
constexpr DWORD kPipeManagerStartMs = 5000;

// The dialog's actions: the system's, with each command also written to the notify pipe.
class CPipeActions : public IVyConfigActions {
public:
    CPipeActions(IVyConfigSystem& system, CVyWThrdDialogConfig& thread) : m_system(system), m_thread(thread) {}
    void ShowMessage(const std::string& text, bool error) override { m_system.ShowMessage(text, error); }
    bool OpenFirewallPort(std::int32_t port, std::int32_t protocol, const std::string& name) override {
        return m_system.OpenFirewallPort(port, protocol, name);
    }
    void NotifyProvider() override { m_system.NotifyProvider(); }
    void SendNotifyCommand(const std::string& command) override {
        m_system.SendNotifyCommand(command);
        m_thread.SendPipeText(command);
    }

private:
    IVyConfigSystem& m_system;
    CVyWThrdDialogConfig& m_thread;
};

}  // namespace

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
    m_dialogActions = std::make_unique<CPipeActions>(*m_system, *this);
    const BOOL opened = OpenDialog();
    if (!opened) {
        ::SetEvent(m_shown.Get());
    } else {
        ConnectNotifyPipe();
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
    auto dialog = std::make_unique<CVyDialogConfiguration>(m_owner, &catalog, settings, m_configFolder,
                                                           *m_dialogActions);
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
    m_pipeThreadId = 0;
    if (m_ownPipeManager) {
        VyStopAndDeleteThread(m_ownPipeManager, m_ownPipeManager->GetStopWaitMs());
    }
}

// ---- notify pipe

void CVyWThrdDialogConfig::ConnectNotifyPipe() {
    CVyMsgDistributor* distributor = GetDistributor();
    if (distributor == nullptr || m_pipeName.empty()) {
        return;
    }
    if (!distributor->IsRegistered(K_VYTHREAD_PIPE_MANAGER_ID)) {
        m_ownPipeManager = std::make_unique<CVyWThrdPIPEManager>(distributor);
        if (!m_ownPipeManager->CreateThread()) {
            m_ownPipeManager.reset();
            return;
        }
        const ULONGLONG deadline = ::GetTickCount64() + kPipeManagerStartMs;
        while (!distributor->IsRegistered(K_VYTHREAD_PIPE_MANAGER_ID) && ::GetTickCount64() < deadline) {
            ::Sleep(5);
        }
    }
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_PIPEDATA)) {
        return;
    }
    CVyPIPEData* record = static_cast<CVyPIPEData*>(message->GetData());
    record->SetDirection(K_VYPIPE_DIRECTION_OPEN_CLIENT);
    record->GetPipeName() = m_pipeName;
    char module[128];
    std::snprintf(module, sizeof module, "%s_%p", K_VYCONFIG_THREAD_NAME, static_cast<void*>(this));
    record->GetPipeClientModuleName() = module;
    message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_PIPEDATA, kPipeCommand, 0, 0);
    message->Post(K_VYTHREAD_PIPE_MANAGER_ID, GetMessageId(), distributor, static_cast<std::uint32_t>(IncrementSequenceCounter()), true,
                  false);
}

VyResult CVyWThrdDialogConfig::OnVyMsgConf(CVyMessage* message) {
    const CVyPIPEData* record =
        message->GetDataType() == K_VYDT_PIPEDATA ? static_cast<const CVyPIPEData*>(message->GetData()) : nullptr;
    if (record != nullptr && record->GetDirection() == K_VYPIPE_DIRECTION_OPEN_CLIENT) {
        const bool connected = message->GetCode() == K_VYMSG_CODE_SUCCEEDED;
        m_pipeThreadId = connected ? message->GetSenderId() : 0;
        CVyMessage::ReleaseMessage(message);
        if (connected) {
            SendPipeText(K_VYCONFIG_APP_NAMES_GET);
        }
        return K_VYRES_OK;
    }
    CVyMessage::ReleaseMessage(message);
    return K_VYRES_NOTHANDLED;
}

VyResult CVyWThrdDialogConfig::OnVyMsgInfo(CVyMessage* message) {
    const CVyPIPEData* record =
        message->GetDataType() == K_VYDT_PIPEDATA ? static_cast<const CVyPIPEData*>(message->GetData()) : nullptr;
    if (record != nullptr && record->GetMessageDataType() == K_VYDT_CSTRING) {
        const std::string text = record->GetXMLData();
        CVyMessage::ReleaseMessage(message);
        if (m_dialog) m_dialog->TakeAppNames(text);
        return K_VYRES_OK;
    }
    CVyMessage::ReleaseMessage(message);
    return K_VYRES_NOTHANDLED;
}

VyResult CVyWThrdDialogConfig::SendPipeText(const std::string& text) {
    const std::uint16_t pipeThread = m_pipeThreadId.load();
    CVyMsgDistributor* distributor = GetDistributor();
    if (pipeThread == 0 || distributor == nullptr) {
        return K_VYRES_FAIL;
    }
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_PIPEDATA)) {
        return K_VYRES_NOMEMORY;
    }
    CVyPIPEData* record = static_cast<CVyPIPEData*>(message->GetData());
    record->SetDirection(K_VYPIPE_DIRECTION_SEND);
    record->GetPipeName() = m_pipeName;
    record->SetMessageDataType(K_VYDT_CSTRING);
    record->SetXMLData(text);
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_PIPEDATA, kPipeCommand, 0, 0);
    return message->Post(pipeThread, GetMessageId(), distributor, static_cast<std::uint32_t>(IncrementSequenceCounter()), true, false);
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
