// The program that wine's service manager starts for the service tests:
//   service_host <mode> <service name> <record file> [<log folder>]
// modes: "base" (a plain CNTService), "failinit" (its OnInit fails), "worker" (the service
// worker), "nopipe" (the worker whose pipe manager cannot start), "nosockets" (the worker
// whose socket start fails). Events and control codes go as lines to the record file.
#include <windows.h>

#include <memory>
#include <string>

#include "file_event_log_win32.h"
#include "foundation/static_globals.h"
#include "service/nt_service_win32.h"
#include "service/worker_win32.h"
#include "threads/win_thread.h"

namespace {

class CHostService : public CNTService {
public:
    CHostService(const char* name, std::string record, bool failInit)
        : CNTService(name), m_record(std::move(record)), m_failInit(failInit) {}
    BOOL OnInit() override {
        ::SetLastError(0);
        return m_failInit ? FALSE : TRUE;
    }
    BOOL OnUserControl(DWORD control) override {
        VyAppendRecordLine(m_record, "control " + std::to_string(control));
        return control == 128 ? TRUE : FALSE;
    }
    void OnPause() override { VyAppendRecordLine(m_record, "pause"); }

private:
    std::string m_record;
    bool m_failInit;
};

class CHostWorker : public CVyCIDserviceWORKER {
public:
    CHostWorker(const char* name, std::string record, bool noPipe, bool noSockets)
        : CVyCIDserviceWORKER(name), m_record(std::move(record)), m_noPipe(noPipe), m_noSockets(noSockets) {}

protected:
    bool InitSockets() override { return m_noSockets ? false : CVyCIDserviceWORKER::InitSockets(); }
    std::unique_ptr<CVyWinThread> StartPipeManager() override {
        VyAppendRecordLine(m_record, "logpath " + GetLogFilePath());
        return m_noPipe ? nullptr : CVyCIDserviceWORKER::StartPipeManager();
    }

private:
    std::string m_record;
    bool m_noPipe;
    bool m_noSockets;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string mode = argv[1];
    const std::string record = argv[3];
    CFileEventLog events(record);
    std::unique_ptr<CNTService> service;
    if (mode == "base" || mode == "failinit") {
        service = std::make_unique<CHostService>(argv[2], record, mode == "failinit");
    } else {
        auto worker = std::make_unique<CHostWorker>(argv[2], record, mode == "nopipe", mode == "nosockets");
        worker->SetThreadId(K_VYTHREAD_SERVICE_WORKER_ID);
        if (argc > 4) worker->SetLogFolder(argv[4]);
        service = std::move(worker);
    }
    service->SetEventLog(&events);
    const BOOL result = service->RunServiceDispatcher();
    VyAppendRecordLine(record, "dispatcher " + std::to_string(result));
    return 0;
}
