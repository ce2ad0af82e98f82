// The traced form of the provider DLL for the road's secrets test: the product's entry points,
// threads and settings, with the framework's trace lines on and the service program's
// log-to-file thread taking them. The log thread runs beside the server thread, from its start
// to its end, and writes every line into the product folder of the data folder, where the test
// reads it after the shutdown. Never shipped.
#include <windows.h>

#include <memory>
#include <new>

#include "provider/provider_entry.h"
#include "server/server_thread_win32.h"
#include "service/log_thread_win32.h"
#include "threads/thread_ids.h"
#include "threads/thread_stop.h"
#include "threads/trace.h"
#include "tsp/provider_app_win32.h"

namespace {

constexpr DWORD kLogStopWaitMs = 20000;

// The base name of the trace file (".dlg" follows).
constexpr const char* kTraceFileBase = "QuellTAPIvoxTrace";

class CTracedServer : public CVyWThrdSNOMtspSERVER {
public:
    CTracedServer(CVyMsgDistributor* distributor, const std::string& folder)
        : CVyWThrdSNOMtspSERVER(distributor, FALSE), m_folder(folder) {}

protected:
    // Lines posted before the log thread registers are parked for it by the distributor.
    BOOL VyInitInstance() override {
        m_log.reset(new (std::nothrow) CVyWThrdLOGtoFILE(GetDistributor(), K_VYTHREAD_LOG_ID, K_VYLOG_THREAD_NAME));
        if (m_log) {
            m_log->SetFolder(m_folder);
            m_log->SetBaseName(kTraceFileBase);
            if (!m_log->CreateThread()) m_log.reset();
        }
        return CVyWThrdSNOMtspSERVER::VyInitInstance();
    }
    // The server ends last of the provider's threads: its own lines of the stop are written too.
    void VyExitInstance() override {
        CVyWThrdSNOMtspSERVER::VyExitInstance();
        VyStopAndDeleteThread(m_log, kLogStopWaitMs);
    }

private:
    std::string m_folder;
    std::unique_ptr<CVyWThrdLOGtoFILE> m_log;
};

std::unique_ptr<CVyWinThread> MakeTracedServer(CVyCTItspSNOM_00App& app) {
    std::unique_ptr<CTracedServer> server(new (std::nothrow)
                                              CTracedServer(&app.GetDistributor(), app.GetFolders().productFolder));
    if (!server) return nullptr;
    VyConfigureProductServer(app, *server);
    return std::unique_ptr<CVyWinThread>(server.release());
}

}  // namespace

std::unique_ptr<CVyApplicationObject> VyCreateProviderApplication() {
    CVyProviderThreadCreators creators;
    creators.configDialog = &VyCreateConfigDialog;
    VySetProviderThreadCreators(creators);
    VyRegisterProductThreadCreators();
    creators = VyProviderThreadCreatorsInUse();
    creators.server = &MakeTracedServer;
    VySetProviderThreadCreators(creators);
    VySetFrameworkTrace(true);
    return std::unique_ptr<CVyApplicationObject>(new CVyCTItspSNOM_00App());
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
