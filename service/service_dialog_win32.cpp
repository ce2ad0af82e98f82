#include "service/service_dialog_win32.h"

#include <iphlpapi.h>

#include "data/record_factory.h"
#include "foundation/clock.h"
#include "foundation/small_records.h"
#include "foundation/static_globals.h"
#include "platform/handle.h"
#include "platform/module_win32.h"
#include "service/dialog_text.h"
#include "service/service_resources.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/trace.h"

namespace {

constexpr std::int32_t kSubtypeOne = 1;
constexpr std::uint32_t kSecondValue = 5;
const char kNotificationName[] = "SERVICE_NOTIFICATION";
const char kCountAnnouncementName[] = "CVyIMSGJobDataHandler";
constexpr DWORD kProfileChars = 250;

std::string ControlText(HWND dialog, int id) {
    HWND control = ::GetDlgItem(dialog, id);
    if (control == nullptr) return "";
    const int length = ::GetWindowTextLengthA(control);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = ::GetWindowTextA(control, &text[0], length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

}  // namespace

bool VyReadSystemAddressTable(std::vector<std::uint32_t>& addresses) {
    ULONG size = 0;
    if (::GetIpAddrTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER || size == 0) return false;
    std::vector<unsigned char> buffer(size);
    auto* table = reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data());
    if (::GetIpAddrTable(table, &size, FALSE) != NO_ERROR) return false;
    addresses.clear();
    for (DWORD i = 0; i < table->dwNumEntries; ++i) addresses.push_back(table->table[i].dwAddr);
    return true;
}

CVyCIDserviceDlg::CVyCIDserviceDlg() = default;

CVyCIDserviceDlg::~CVyCIDserviceDlg() { DestroyWindow(); }

void CVyCIDserviceDlg::SetMessageManager(CVyMsgDistributor* manager, std::uint16_t ownId) {
    m_manager = manager;
    m_ownId = ownId;
}

const std::string& CVyCIDserviceDlg::GetCount(int jobType) const {
    static const std::string none;
    switch (jobType) {
    case K_VYJOBTYPE_DIAL: return m_dialCount;
    case K_VYJOBTYPE_LISTEN:
    case K_VYJOBTYPE_LISTEN2: return m_listenCount;
    case K_VYJOBTYPE_ROOT: return m_rootCount;
    case K_VYJOBTYPE_CLIENT: return m_clientCount;
    default: return none;
    }
}

INT_PTR CVyCIDserviceDlg::DoModal(std::uint16_t threadMessageId) {
    if (!CreateFromResource(IDD_VY_SERVICE_DIALOG, nullptr)) return -1;
    MSG message{};
    while (!m_ended && ::GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && threadMessageId != 0 && message.message == threadMessageId) {
            // Framework messages for the thread itself (the heartbeat broadcast reaches it
            // too): nobody else takes them out of this loop.
            auto* framework = reinterpret_cast<CVyMessage*>(message.lParam);
            if (CVyMessage::IsLive(framework)) CVyMessage::ReleaseMessage(framework);
            continue;
        }
        if (::IsDialogMessageA(GetSafeHwnd(), &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    DestroyWindow();
    return m_ended ? IDOK : -1;
}

BOOL CVyCIDserviceDlg::OnInitDialog() {
    HMENU systemMenu = ::GetSystemMenu(GetSafeHwnd(), FALSE);
    char about[128] = {};
    if (systemMenu != nullptr && ::LoadStringA(VyCurrentModule(), IDS_VY_ABOUTBOX, about, sizeof about) > 0) {
        ::AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuA(systemMenu, MF_STRING, IDM_VY_ABOUTBOX, about);
    }
    m_icon = ::LoadIconA(VyCurrentModule(), MAKEINTRESOURCEA(IDR_VY_MAINFRAME));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    // The log box holds up to 65536 characters, more than an edit control's default.
    ::SendDlgItemMessageA(GetSafeHwnd(), IDC_VY_LOGBOX, EM_SETLIMITTEXT, 0, 0);
    UpdateData(false);
    if (m_manager != nullptr && m_ownId != 0) m_manager->RegisterWindow(m_ownId, GetSafeHwnd(), "CVyCIDserviceDlg");
    AppendLogText("> LOG:Started --------------------------------------------------------", true);
    AppendLogText("> CAPI: not used", false);
    SendTraceLine("CVyCIDserviceDlg::OnInitDialog()", "reached");
    SetTimerPeriod(K_VYDLG_HEARTBEAT_MS);
    return TRUE;
}

void CVyCIDserviceDlg::SetTimerPeriod(UINT milliseconds) {
    m_timerSet = ::SetTimer(GetSafeHwnd(), K_VYDLG_TIMER_ID, milliseconds, nullptr) != 0;
}

void CVyCIDserviceDlg::UpdateData(bool fromControls) {
    struct Field {
        int id;
        std::string* text;
    };
    const Field fields[] = {{IDC_VY_LOGBOX, &m_logText},        {IDC_VY_TARGETNMB, &m_targetNumber},
                            {IDC_VY_OFFERINGNMB, &m_offeringNumber}, {IDC_VY_LISTEN_COUNT, &m_listenCount},
                            {IDC_VY_DIAL_COUNT, &m_dialCount},   {IDC_VY_ROOT_COUNT, &m_rootCount},
                            {IDC_VY_CLIENT_COUNT, &m_clientCount}, {IDC_VY_IPADDRESS, &m_serverAddress}};
    if (GetSafeHwnd() == nullptr) return;
    // Setting a text raises EN_CHANGE, whose handler must not read the fields not yet set.
    m_updating = true;
    for (const Field& field : fields) {
        if (fromControls) {
            *field.text = ControlText(GetSafeHwnd(), field.id);
        } else {
            ::SetDlgItemTextA(GetSafeHwnd(), field.id, field.text->c_str());
        }
    }
    m_updating = false;
}

void CVyCIDserviceDlg::AppendLogText(const std::string& text, bool replace) {
    UpdateData(true);
    VyAppendLogBoxText(m_logText, text, replace);
    UpdateData(false);
}

VyResult CVyCIDserviceDlg::OnVyMessage(std::int32_t kind, CVyMessage* message) {
    if (!CVyMessage::IsLive(message)) return m_lastError = K_VYRES_POINTER;
    m_lastError = K_VYRES_OK;
    switch (kind) {
    case K_VYMSG_KIND_REQUEST: {
        const std::int32_t subtype = message->GetCommand();
        if (subtype != 1 && subtype != 2 && subtype != 3 && subtype != 5) m_lastError = K_VYRES_BADCOMMAND;
        break;
    }
    case K_VYMSG_KIND_CONFIRMATION: OnVyMsgConf(message); break;
    case K_VYMSG_KIND_LOG: ShowLogRecord(message); break;
    case K_VYMSG_KIND_INFO: OnInformation(message); break;
    default: m_lastError = K_VYRES_UNKNOWNKIND; break;
    }
    // The one release of every message, the confirmation included.
    CVyMessage::ReleaseMessage(message);
    return m_lastError;
}

void CVyCIDserviceDlg::ShowLogRecord(CVyMessage* message) {
    if (message->GetDataType() != K_VYDT_LOGDATA) {
        m_lastError = K_VYRES_WRONGTYPE;
        return;
    }
    const auto* record = VyRecordAs<LOGDATA>(message->GetData());
    if (record == nullptr) {
        m_lastError = K_VYRES_POINTER;
        return;
    }
    AppendLogText(VyFormatLogRecordText(*record), record->replace != 0);
}

void CVyCIDserviceDlg::OnInformation(CVyMessage* message) {
    if (message->GetData() == nullptr) return;
    if (message->GetDataType() == K_VYDT_CSTRING) {
        UpdateData(true);
        m_offeringNumber = *VyRecordAs<std::string>(message->GetData());
        UpdateData(false);
        return;
    }
    if (message->GetDataType() != K_VYDT_INFODATA) return;
    const auto* info = VyRecordAs<INFODATA>(message->GetData());
    if (info->name == kCountAnnouncementName) {
        int jobType = 0;
        std::string count;
        if (!VyParseCountAnnouncement(info->value, jobType, count)) return;
        UpdateData(true);
        switch (jobType) {
        case K_VYJOBTYPE_DIAL: m_dialCount = count; break;
        case K_VYJOBTYPE_LISTEN:
        case K_VYJOBTYPE_LISTEN2: m_listenCount = count; break;
        case K_VYJOBTYPE_ROOT: m_rootCount = count; break;
        case K_VYJOBTYPE_CLIENT: m_clientCount = count; break;
        default: break;
        }
        UpdateData(false);
        return;
    }
    if (info->name == kNotificationName && info->number == K_SERVICE_NOTIF_STOP) {
        SendTraceLine("CVyCIDserviceDlg::OnVyMessage()", "Got SERVICE_NOTIFICATION:K_SERVICE_NOTIF_STOP !");
        OnOK();
    }
}

void CVyCIDserviceDlg::OnOK() {
    SendTraceLine("CVyCIDserviceDlg::OnOK()", "reached");
    if (m_shutdownSent) return;
    ShutdownIMSGMgr();
    m_shutdownSent = true;
    m_shutdownSentMs = VyNowMs();
}

void CVyCIDserviceDlg::OnCancel() {
    SendTraceLine("CVyCIDserviceDlg::OnCancel()", "reached");
    OnOK();
}

void CVyCIDserviceDlg::ShutdownIMSGMgr() {
    if (m_manager == nullptr) {
        m_lastError = K_VYRES_POINTER;
        ConfirmShutdown();
        return;
    }
    CVyMessage* request = nullptr;
    if (!CVyMessage::NewMessage(request)) {
        m_lastError = K_VYRES_NOMEMORY;
        ConfirmShutdown();
        return;
    }
    request->SetKindCommand(K_VYMSG_KIND_REQUEST, K_VYMSG_CMD_KILLTHREAD, 0);
    m_lastError = request->Post(K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, m_ownId, m_manager,
                                static_cast<std::uint32_t>(++m_sequenceCounter), true, false);
    if (m_lastError != K_VYRES_OK) {
        // Nobody will confirm a request that never arrived.
        ConfirmShutdown();
        return;
    }
    SendTraceLine("CVyCIDserviceDlg::ShutdownIMSGMgr()", "Message sended");
}

void CVyCIDserviceDlg::ConfirmShutdown() {
    if (m_shutdownConfirmed) return;
    m_shutdownConfirmed = true;
    m_confirmedMs = VyNowMs();
    SetTimerPeriod(K_VYDLG_ENDING_TICK_MS);
    SendTraceLine("CVyCIDserviceDlg::OnVyMsgConf()", "Got Confirmation K_VYMSG_CMD_KILLTHREAD");
}

void CVyCIDserviceDlg::OnVyMsgConf(CVyMessage* message) {
    if (message->GetCommand() == K_VYMSG_CMD_KILLTHREAD) ConfirmShutdown();
}

void CVyCIDserviceDlg::OnTimer() {
    SendTraceLine("CVyCIDserviceDlg::OnTimer()", "###");
    if (!m_shutdownSent && m_stopping && m_stopping()) {
        SendTraceLine("CVyCIDserviceDlg::OnTimer()", "the service is stopping");
        OnOK();
    }
    if (!m_shutdownSent) {
        PostTimerTick();
        return;
    }
    const std::uint64_t now = VyNowMs();
    if (!m_shutdownConfirmed && now - m_shutdownSentMs >= K_VYDLG_CONFIRM_TIMEOUT_MS) ConfirmShutdown();
    if (m_shutdownConfirmed && now - m_confirmedMs >= K_VYDLG_CONFIRM_DELAY_MS) {
        SendTraceLine("CVyCIDserviceDlg::OnTimer()", "CDialog::OnOK");
        EndDialog();
    }
}

void CVyCIDserviceDlg::EndDialog() {
    if (m_timerSet) ::KillTimer(GetSafeHwnd(), K_VYDLG_TIMER_ID);
    m_timerSet = false;
    SetResult(IDOK);
    m_ended = true;
    // Wakes the loop of DoModal, which then sees the end.
    ::PostMessageA(GetSafeHwnd(), WM_NULL, 0, 0);
}

void CVyCIDserviceDlg::PostTimerTick() {
    if (m_manager == nullptr) return;
    CVyMessage* tick = nullptr;
    if (!CVyMessage::NewMessage(tick)) return;
    tick->SetKindCommand(K_VYMSG_KIND_INFO, K_VYMSG_CMD_HEARTBEAT, static_cast<std::int32_t>(kSecondValue));
    tick->SetSenderId(m_ownId);
    m_manager->Broadcast(tick, m_sequenceCounter, true);
}

void CVyCIDserviceDlg::SendTraceLine(const char* method, const std::string& text) {
    if (m_manager == nullptr) return;
    VyPostTraceLine(m_manager, m_ownId, K_VYTHREAD_LOG_ID, static_cast<std::uint32_t>(++m_sequenceCounter), method,
                    text);
}

void CVyCIDserviceDlg::ShowLocalAddress() {
    std::vector<std::uint32_t> addresses;
    std::string dotted;
    if (m_readAddresses == nullptr || !m_readAddresses(addresses) || !VyPickShownAddress(addresses, dotted)) return;
    UpdateData(true);
    m_serverAddress = dotted;
    UpdateData(false);
}

std::string CVyCIDserviceDlg::LogFilePath() {
    char folder[kProfileChars] = {};
    const DWORD length = ::ExpandEnvironmentStringsA("%USERPROFILE%", folder, kProfileChars);
    if (length == 0 || length > kProfileChars) return "";
    CVyServerPathTable& names = VyGetStaticGlobals().ServerPath();
    return std::string(folder) + "\\" + names.Get(CVyServerPathTable::K_PRODUCT) + "_" +
           names.Get(CVyServerPathTable::K_SERVER) + ".dlg";
}

void CVyCIDserviceDlg::WriteLogFile() {
    UpdateData(true);
    HWND button = ::GetDlgItem(GetSafeHwnd(), IDC_VY_LOGTOFILE);
    if (button != nullptr) ::EnableWindow(button, FALSE);
    const std::string path = LogFilePath();
    if (!path.empty()) {
        CVyFileHandle file(
            ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) {
            m_lastError = K_VYRES_FILEOPEN;
        } else {
            DWORD written = 0;
            ::WriteFile(file.Get(), m_logText.data(), static_cast<DWORD>(m_logText.size()), &written, nullptr);
            LARGE_INTEGER size{};
            if (!::GetFileSizeEx(file.Get(), &size) || static_cast<std::size_t>(size.QuadPart) != m_logText.size()) {
                m_lastError = K_VYRES_FAIL;
            }
        }
    }
    if (button != nullptr) ::EnableWindow(button, TRUE);
}

void CVyCIDserviceDlg::PostTestJob(CVyData* job, int dataType) {
    if (job == nullptr) return;
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessage(message)) {
        CVyDataTypeOps ops;
        if (VyFindDataType(dataType, ops) && ops.destroy != nullptr) ops.destroy(job);
        m_lastError = K_VYRES_NOMEMORY;
        return;
    }
    message->Init(K_VYMSG_KIND_REQUEST, job, dataType, kSubtypeOne, static_cast<std::int32_t>(kSecondValue), 0);
    m_lastError = message->Post(K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, m_ownId, m_manager,
                                static_cast<std::uint32_t>(++m_sequenceCounter), true, false);
}

void CVyCIDserviceDlg::SendTestDialJob() {
    UpdateData(true);
    PostTestJob(m_jobFactory != nullptr ? m_jobFactory->NewDialJob(m_targetNumber, m_identity) : nullptr,
                K_VYDT_JOBDATA_DIAL);
}

void CVyCIDserviceDlg::SendTestListenJob() {
    PostTestJob(m_jobFactory != nullptr ? m_jobFactory->NewListenJob(m_identity) : nullptr, K_VYDT_JOBDATA_LISTEN);
}

LRESULT CVyCIDserviceDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_ownId != 0 && message == m_ownId) {
        OnVyMessage(static_cast<std::int32_t>(wParam), reinterpret_cast<CVyMessage*>(lParam));
        return 0;
    }
    switch (message) {
    case WM_TIMER:
        if (wParam == K_VYDLG_TIMER_ID) {
            OnTimer();
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == IDM_VY_ABOUTBOX) {
            ::DialogBoxParamA(VyCurrentModule(), MAKEINTRESOURCEA(IDD_VY_ABOUTBOX), GetSafeHwnd(), nullptr, 0);
            return 0;
        }
        break;
    case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(m_icon);
    case WM_PAINT:
        if (::IsIconic(GetSafeHwnd())) {
            PaintIcon();
            return 0;
        }
        break;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case IDC_VY_DIAL: SendTestDialJob(); return 0;
            case IDC_VY_TEST: ShowLocalAddress(); return 0;
            case IDC_VY_LISTEN: SendTestListenJob(); return 0;
            case IDC_VY_LOGTOFILE: WriteLogFile(); return 0;
            default: break;
            }
        }
        if (HIWORD(wParam) == EN_CHANGE && !m_updating && (LOWORD(wParam) == IDC_VY_TARGETNMB || LOWORD(wParam) == IDC_VY_OFFERINGNMB)) {
            m_targetNumber = ControlText(GetSafeHwnd(), IDC_VY_TARGETNMB);
            m_offeringNumber = ControlText(GetSafeHwnd(), IDC_VY_OFFERINGNMB);
            return 0;
        }
        break;
    default: break;
    }
    return CVyDialog::WindowProc(message, wParam, lParam);
}

void CVyCIDserviceDlg::PaintIcon() {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(GetSafeHwnd(), &paint);
    RECT client{};
    ::GetClientRect(GetSafeHwnd(), &client);
    const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    if (m_icon != nullptr) ::DrawIcon(dc, x, y, m_icon);
    ::EndPaint(GetSafeHwnd(), &paint);
}

void CVyCIDserviceDlg::PostNcDestroy() {
    if (m_manager != nullptr && m_ownId != 0) m_manager->Unregister(m_ownId);
    m_timerSet = false;
    CVyDialog::PostNcDestroy();
}
