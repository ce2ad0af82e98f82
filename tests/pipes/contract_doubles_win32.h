// Stand-ins of the two users of the notify pipe, as far as the pipe layer is concerned, for
// tests of the layers above it:
//
//   CFakeServerThread  the provider server thread (2165, "WThrdSNOMtspSERVER "): at its start
//                      it asks its pipe manager for a client connection to the notify pipe
//                      with the module name "QuellTAPIvox_%p", and starts its keep-alive
//                      prober against 2048 (60 s interval, 35 s reply time-out, 10 s overdue
//                      limit); its notifications go out as PIPEDATA INFO messages until it is
//                      told that the provider stops, after which they are refused.
//   CFakeDialogThread  the configuration dialog thread (2093, "WThrdDialogConfig_g"): it runs
//                      a pipe manager of its own (the dialog lives in another process than the
//                      provider) and is a client of the notify pipe too.
//
// Windows-only.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "pipe_doubles_win32.h"
#include "pipes/ping_data.h"

constexpr const char* kServerThreadName = "WThrdSNOMtspSERVER ";
constexpr std::uint16_t kDialogThreadId = K_VYTHREAD_CONFIG_DIALOG_ID;
constexpr const char* kDialogThreadName = "WThrdDialogConfig_g";
constexpr std::uint16_t kPingPeerId = K_VYTHREAD_DATA_SERVER_ID;

class CFakeServerThread : public CFakePipeUser {
public:
    explicit CFakeServerThread(CVyMsgDistributor* distributor, const std::string& notifyPipe = K_VYPIPE_NOTIFY_NAME)
        : CFakePipeUser(distributor, kFakeServerThreadId, false), m_notifyPipe(notifyPipe) {
        SetName(kServerThreadName);
    }

    // A notification to every client application: 0 when posted; K_VYRES_FAIL once the
    // provider stops.
    VyResult Notify(const std::string& fields) {
        if (m_stopping) return K_VYRES_FAIL;
        return Send(m_notifyPipe, fields);
    }
    // What the shutdown notice of the TSP manager does.
    void SetStopping() { m_stopping = true; }
    const CVyPing& GetPing() const { return m_ping; }
    const std::string& GetModuleName() const { return m_moduleName; }

    BOOL VyInitInstance() override {
        m_moduleName = ModuleName("QuellTAPIvox");
        RequestClient(m_notifyPipe, m_moduleName);
        m_ping.Init(GetDistributor(), &m_pingSequence, GetMessageId(), kPingPeerId, 0, 0, 60, 35, 10);
        return CFakePipeUser::VyInitInstance();
    }
    // The periodic step: the prober without a message (its result is ignored, as the real
    // thread does).
    BOOL RunDoSomething() override {
        m_ping.Step(nullptr, nullptr);
        return FALSE;
    }

private:
    const std::string m_notifyPipe;
    std::string m_moduleName;
    std::atomic<bool> m_stopping{false};
    CVyPing m_ping;
    std::int32_t m_pingSequence = 0;
};

class CFakeDialogThread : public CFakePipeUser {
public:
    explicit CFakeDialogThread(CVyMsgDistributor* distributor, const std::string& notifyPipe = K_VYPIPE_NOTIFY_NAME)
        : CFakePipeUser(distributor, kDialogThreadId, false), m_notifyPipe(notifyPipe) {
        SetName(kDialogThreadName);
    }
    // Its thread ends before its manager goes.
    ~CFakeDialogThread() override {
        if (GetThreadHandle() != nullptr && !HasEnded()) {
            PostQuit(0);
            ::WaitForSingleObject(GetThreadHandle(), 10000);
        }
    }

    BOOL VyInitInstance() override {
        m_manager = std::make_unique<CVyWThrdPIPEManager>(GetDistributor());
        if (!m_manager->CreateThread() || !WaitRegistered(*GetDistributor(), K_VYTHREAD_PIPE_MANAGER_ID, 10000)) {
            return FALSE;
        }
        RequestClient(m_notifyPipe, ModuleName("QuellTAPIvox_Dialog"));
        return CFakePipeUser::VyInitInstance();
    }
    // The dialog's manager ends with the dialog.
    void VyExitInstance() override {
        if (m_manager) m_manager->StopThread(m_manager->GetStopWaitMs());
    }

private:
    const std::string m_notifyPipe;
    std::unique_ptr<CVyWThrdPIPEManager> m_manager;
};
