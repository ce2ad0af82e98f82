// The test form of the provider DLL (QuellTAPIvoxTest.tsp): the product's entry points with
// the server stand-in as the provider server thread. The stand-in announces two lines as
// soon as it runs (the line set waits for the TSP manager's id) and answers every command.
// Built for the TSPI host only; never installed or shipped.
#include <windows.h>

#include <atomic>
#include <memory>

#include "threads/thread_ids.h"
#include "tools/server_stand_in_win32.h"
#include "tsp/provider_app_win32.h"

namespace {

class CVyAnnouncingServer : public CVyServerStandIn {
public:
    explicit CVyAnnouncingServer(CVyMsgDistributor* distributor) : CVyServerStandIn(distributor) {}

protected:
    BOOL VyInitInstance() override {
        // The timer's messages bring the idle passes that send the set.
        m_timer = ::SetTimer(nullptr, 0, static_cast<UINT>(kReportMs), nullptr);
        return CVyServerStandIn::VyInitInstance();
    }
    void VyExitInstance() override {
        if (m_timer != 0) {
            ::KillTimer(nullptr, m_timer);
        }
        CVyServerStandIn::VyExitInstance();
    }
    // The server reports its lines again and again (on every phone's report): the set is
    // sent every 300 ms, so that the TSP manager takes it once TAPI has enumerated.
    BOOL RunDoSomething() override {
        const ULONGLONG now = ::GetTickCount64();
        if (now - m_lastSent >= kReportMs) {
            m_lastSent = now;
            Announce();
        }
        return CVyServerStandIn::RunDoSomething();
    }

private:
    static constexpr ULONGLONG kReportMs = 300;

    void Announce() {
        CVyTAPILineDataManager lines;
        const char* names[][2] = {{"P1: Office", "201@127.0.0.1:5060"}, {"P1: Front_Desk", "202@127.0.0.1:5060"}};
        std::int32_t number = 0;
        for (const auto& name : names) {
            CVyTAPILineData* line = nullptr;
            if (lines.CreateLine(line, name[0]) == K_VYRES_OK) {
                line->lineName = name[0];
                line->addressText = name[1];
                line->deviceId = ++number;
            }
        }
        SendLineSet(K_VYTHREAD_TSP_MANAGER_ID, lines);
    }

    ULONGLONG m_lastSent = 0;
    UINT_PTR m_timer = 0;
};

// The server of the running provider, for the host's hook.
std::atomic<CVyAnnouncingServer*> g_server{nullptr};

std::unique_ptr<CVyWinThread> MakeServer(CVyCTItspSNOM_00App& app) {
    auto* server = new CVyAnnouncingServer(&app.GetDistributor());
    g_server = server;
    return std::unique_ptr<CVyWinThread>(server);
}

}  // namespace

// The host's hook: how the server answers a command from now on (code, or -1 for no answer).
extern "C" __declspec(dllexport) void WINAPI VyTestServerSetReply(DWORD command, LONG code) {
    if (CVyAnnouncingServer* server = g_server.load()) {
        server->SetReply(command, code);
    }
}

std::unique_ptr<CVyApplicationObject> VyCreateProviderApplication() {
    CVyProviderThreadCreators creators;
    creators.server = &MakeServer;
    VySetProviderThreadCreators(creators);
    return std::unique_ptr<CVyApplicationObject>(new CVyCTItspSNOM_00App());
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
