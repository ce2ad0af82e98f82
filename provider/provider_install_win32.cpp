#include <memory>
#include <mutex>
#include <vector>

#include "data/record_factory.h"
#include "jobs/job_records.h"
#include "capi/capi_record_types.h"
#include "net/socket_data.h"
#include "pipes/pipe_records.h"
#include "provider/provider_entry.h"
#include "threads/record_types.h"
#include "tsp/call_constants.h"
#include "tsp/provider_answers.h"
#include "tsp/provider_app_win32.h"
#include "tsp/tapi_line_client_win32.h"
#include "tsp/tapi_buffer.h"
#include "tsp/tsp_record_types.h"

namespace {

constexpr DWORD kListBytes = 24000;
constexpr DWORD kListMaxBytes = 1024 * 1024;
constexpr DWORD kListApiVersion = 0x20000;
constexpr DWORD kListNeededSize = 4;

using GetProviderList = LONG(WINAPI*)(DWORD, LPLINEPROVIDERLIST);

class CLibrary {
public:
    explicit CLibrary(const char* name) : m_module(::LoadLibraryA(name)) {}
    ~CLibrary() {
        if (m_module != nullptr) ::FreeLibrary(m_module);
    }
    CLibrary(const CLibrary&) = delete;
    CLibrary& operator=(const CLibrary&) = delete;
    HMODULE Get() const { return m_module; }

private:
    HMODULE m_module;
};

// Reads the list into a zeroed buffer of bytes bytes: lineGetProviderList's answer.
LONG ReadList(GetProviderList getList, std::vector<unsigned char>& list, DWORD bytes) {
    list.assign(bytes, 0);
    VyTapiWriteWord(list.data(), 0, bytes);
    return getList(kListApiVersion, reinterpret_cast<LPLINEPROVIDERLIST>(list.data()));
}

std::mutex g_dialogLock;
std::unique_ptr<CVyWinThread> g_dialog;

}  // namespace

void VyRegisterProviderLayers() {
    static std::once_flag once;
    std::call_once(once, [] {
        VyRegisterDataRecords();
        VyRegisterThreadLayerTypes();
        VyRegisterPipeRecords();
        VyRegisterSocketDataType();
        VyRegisterTspLayerTypes();
        VyRegisterTapiLineType();
        VyRegisterJobRecords();
        VyRegisterCapiLayerTypes();
    });
}

LONG VyIsProviderInstalled(const std::string& fileName) {
    const LONG failed = static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED);
    CLibrary tapi("tapi32.dll");
    if (tapi.Get() == nullptr) {
        return failed;
    }
    const auto getList = reinterpret_cast<GetProviderList>(
        reinterpret_cast<void*>(::GetProcAddress(tapi.Get(), "lineGetProviderList")));
    if (getList == nullptr) {
        return failed;
    }
    std::vector<unsigned char> list;
    LONG answer = ReadList(getList, list, kListBytes);
    // Too small comes as an error or as success with a larger dwNeededSize.
    const DWORD needed = VyTapiReadWord(list.data(), kListNeededSize);
    if (answer == static_cast<LONG>(K_VYLINEERR_STRUCTURETOOSMALL) || (answer == 0 && needed > kListBytes)) {
        if (needed <= kListBytes || needed > kListMaxBytes) {
            return answer == 0 ? failed : answer;
        }
        answer = ReadList(getList, list, needed);
    }
    if (answer != 0) {
        return answer;
    }
    bool found = false;
    const std::uint32_t walked = VyProviderListHasFile(list.data(), list.size(), fileName, found);
    if (walked != 0) {
        return static_cast<LONG>(walked);
    }
    return found ? 1 : 0;
}

long VyRunConfigDialog(CVyCTItspSNOM_00App& app, TUISPIDLLCALLBACK callback, HWND owner, DWORD permanentProviderId) {
    std::unique_lock<std::mutex> lock(g_dialogLock);
    if (g_dialog && g_dialog->HasEnded()) {
        g_dialog.reset();
    }
    if (g_dialog) {
        return static_cast<long>(K_VYRES_FAIL);
    }
    const VyProviderDialogCreator creator = VyProviderThreadCreatorsInUse().configDialog;
    if (creator == nullptr) {
        return static_cast<long>(K_VYRES_FAIL);
    }
    CVyProviderDialogRequest request;
    request.owner = owner;
    request.callback = callback;
    request.providerId = permanentProviderId;
    g_dialog = creator(app, request);
    if (!g_dialog || !g_dialog->CreateThread()) {
        g_dialog.reset();
        return static_cast<long>(K_VYRES_FAIL);
    }
    CVyWinThread* dialog = g_dialog.get();
    lock.unlock();
    // The dialog owns the caller's window: the caller's messages keep flowing while it waits.
    HANDLE thread = dialog->GetThreadHandle();
    for (;;) {
        const DWORD woke = ::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT);
        if (woke != WAIT_OBJECT_0 + 1) {
            break;
        }
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
    }
    lock.lock();
    if (g_dialog.get() == dialog && dialog->HasEnded()) {
        g_dialog.reset();
    }
    return static_cast<long>(K_VYRES_OK);
}
