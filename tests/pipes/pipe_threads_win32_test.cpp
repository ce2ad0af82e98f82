// The pipe threads and the pipe manager: a client in this process, a server in another one
// (pipe_peer.exe) or in this one, the security of the pipes, and how connections end.
#include <windows.h>

#include <aclapi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/lock_table.h"
#include "contract_doubles_win32.h"
#include "pipe_doubles_win32.h"
#include "pipes/pipe_records.h"
#include "pipes/pipe_security.h"
#include "platform/handle.h"

namespace {

constexpr int kWaitMs = 20000;
constexpr std::uint16_t kSecondUserId = 2166;

std::string UniqueName(const char* what) {
    static int counter = 0;
    return std::string(what) + "_" + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(++counter);
}

std::string PipePath(const char* what) { return "\\\\.\\pipe\\VyPipeTest_" + UniqueName(what); }

// The peer program lies beside this test program.
std::string PeerPath() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    folder.resize(folder.find_last_of("\\/") + 1);
    return folder + "pipe_peer.exe";
}

// The other process, serving a pipe until it is told to quit.
class CPeerProcess {
public:
    explicit CPeerProcess(const std::string& pipeName)
        : m_readyName(UniqueName("VyPipePeerReady")),
          m_quitName(UniqueName("VyPipePeerQuit")),
          m_ready(::CreateEventA(nullptr, TRUE, FALSE, m_readyName.c_str())),
          m_quit(::CreateEventA(nullptr, TRUE, FALSE, m_quitName.c_str())) {
        std::string commandLine = "\"" + PeerPath() + "\" " + pipeName + " " + m_readyName + " " + m_quitName;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        if (::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &info)) {
            m_process.Reset(info.hProcess);
            ::CloseHandle(info.hThread);
        }
    }
    ~CPeerProcess() {
        if (m_process.IsValid() && !m_ended) {
            ::SetEvent(m_quit.Get());
            if (::WaitForSingleObject(m_process.Get(), kWaitMs) != WAIT_OBJECT_0) {
                ::TerminateProcess(m_process.Get(), 9);
            }
        }
    }
    bool WaitReady() {
        if (!m_process.IsValid()) return false;
        HANDLE handles[] = {m_ready.Get(), m_process.Get()};
        return ::WaitForMultipleObjects(2, handles, FALSE, kWaitMs) == WAIT_OBJECT_0;
    }
    // Tells the peer to stop; its exit code, or -1 when it did not end in time.
    int Stop() {
        ::SetEvent(m_quit.Get());
        if (::WaitForSingleObject(m_process.Get(), kWaitMs) != WAIT_OBJECT_0) return -1;
        m_ended = true;
        DWORD code = 0;
        ::GetExitCodeProcess(m_process.Get(), &code);
        return static_cast<int>(code);
    }

private:
    std::string m_readyName;
    std::string m_quitName;
    CVyHandle m_ready;
    CVyHandle m_quit;
    CVyHandle m_process;
    bool m_ended = false;
};

class PipeThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterPipeRecords();
        ASSERT_EQ(distributor.Init(&lockTable), K_VYRES_OK);
        ASSERT_TRUE(manager.CreateThread());
        ASSERT_TRUE(user.Start());
        ASSERT_TRUE(WaitRegistered(distributor, K_VYTHREAD_PIPE_MANAGER_ID, kWaitMs));
    }
    void TearDown() override {
        EXPECT_EQ(manager.StopThread(manager.GetStopWaitMs()), K_VYRES_OK);
        user.StopThread(5000);
    }

    // Waits until the manager holds count pipe threads.
    bool WaitWorkers(std::size_t count) {
        for (int i = 0; i < kWaitMs / 10; ++i) {
            if (manager.GetWorkerCount() == count) return true;
            ::Sleep(10);
        }
        return false;
    }

    CVyLockTable lockTable;  // outlives the distributor
    CVyMsgDistributor distributor;
    CVyWThrdPIPEManager manager{&distributor};
    CFakePipeUser user{&distributor, kFakeServerThreadId, false};
};

TEST_F(PipeThreadsTest, ClientExchangesRecordsWithAServerInAnotherProcess) {
    const std::string pipe = PipePath("exchange");
    CPeerProcess peer(pipe);
    ASSERT_TRUE(peer.WaitReady()) << "peer server did not come up: " << PeerPath();

    const std::string module = user.ModuleName("QuellTAPIvox");
    ASSERT_EQ(user.RequestClient(pipe, module), K_VYRES_OK);
    ASSERT_TRUE(user.WaitConfirmations(1, kWaitMs));
    const CPipeSeen connected = user.Confirmations()[0];
    EXPECT_EQ(connected.kind, K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(connected.code, K_VYMSG_CODE_SUCCEEDED);
    EXPECT_EQ(connected.sender, K_VYPIPE_WORKER_BASE_ID);

    // Many records back to back; one of them far larger than one read of the pipe, and
    // payloads with characters the XML text has to escape.
    std::vector<std::string> sent;
    for (int i = 0; i < 120; ++i) {
        std::string payload = "call\xA7" + std::to_string(i) + "\xA7<Gr\xFC\xDF" "e & \"M\xFCller\">";
        if (i == 60) payload += std::string(20000, 'x') + "end";
        sent.push_back(payload);
        ASSERT_EQ(user.Send(pipe, payload), K_VYRES_OK);
    }
    ASSERT_TRUE(user.WaitReceived(sent.size(), kWaitMs)) << user.Received().size() << " came back";
    const std::vector<CPipeSeen> received = user.Received();
    ASSERT_EQ(received.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received[i].kind, K_VYMSG_KIND_INFO);
        EXPECT_EQ(received[i].sender, 0);
        EXPECT_EQ(received[i].direction, K_VYPIPE_DIRECTION_RECEIVED);
        EXPECT_EQ(received[i].pipeName, pipe);
        EXPECT_EQ(received[i].moduleName, module);  // the client filled it in
        EXPECT_EQ(received[i].xmlData, sent[i]);
        EXPECT_EQ(received[i].id, i + 1);  // numbered on the connection, in order
        EXPECT_EQ(received[i].messageType, K_VYMSG_KIND_INFO);
        EXPECT_EQ(received[i].messageDataType, K_VYDT_PIPEDATA);
    }

    // Stopping the manager ends the connection, and the requester learns it.
    ASSERT_EQ(manager.StopThread(manager.GetStopWaitMs()), K_VYRES_OK);
    ASSERT_TRUE(user.WaitConfirmations(2, kWaitMs));
    EXPECT_EQ(user.Confirmations()[1].code, K_VYMSG_CODE_ENDED);
    EXPECT_EQ(manager.GetWorkerCount(), 0u);
    EXPECT_EQ(peer.Stop(), 0);
}

TEST_F(PipeThreadsTest, ClientOfAMissingPipeFailsAndIsGoneOnTheNextPass) {
    ASSERT_EQ(user.RequestClient(PipePath("missing"), "module"), K_VYRES_OK);
    ASSERT_TRUE(user.WaitConfirmations(1, kWaitMs));
    EXPECT_EQ(user.Confirmations()[0].code, K_VYMSG_CODE_FAILED);
    EXPECT_TRUE(WaitWorkers(0));
    ::Sleep(100);
    EXPECT_EQ(user.Confirmations().size(), 1u);  // no ENDED for a connection that never was
}

// The server side of in-process tests: a second distributor with its own pipe manager, as
// another process would have.
class CServerSide {
public:
    CServerSide() : manager(&distributor), user(&distributor, kSecondUserId, false) {}
    bool Start(const std::string& pipe) {
        VyRegisterPipeRecords();
        if (VyFailed(distributor.Init(&lockTable)) || !manager.CreateThread() || !user.Start()) return false;
        if (!WaitRegistered(distributor, K_VYTHREAD_PIPE_MANAGER_ID, kWaitMs)) return false;
        if (VyFailed(user.RequestServer(pipe)) || !user.WaitConfirmations(1, kWaitMs)) return false;
        return user.Confirmations()[0].code == K_VYMSG_CODE_SUCCEEDED;
    }
    ~CServerSide() {
        manager.StopThread(manager.GetStopWaitMs());
        user.StopThread(5000);
    }
    // Waits until the server of the pipe runs count accepted connections: a client end is
    // open as soon as it finds an instance, the server accepts it on its next step.
    bool WaitConnections(const std::string& pipe, std::size_t count) {
        const ULONGLONG deadline = ::GetTickCount64() + kWaitMs;
        for (;;) {
            {
                auto workers = manager.LockWorkers();
                CVyWinThread* worker = nullptr;
                if (VySucceeded(manager.FindWorker(pipe, worker)) && worker != nullptr &&
                    static_cast<CVyWThrdPIPEServer*>(worker)->GetConnectionCount() == count) {
                    return true;
                }
            }
            if (::GetTickCount64() >= deadline) return false;
            ::Sleep(10);
        }
    }

    CVyLockTable lockTable;
    CVyMsgDistributor distributor;
    CVyWThrdPIPEManager manager;
    CFakePipeUser user;
};

// A client end opened here, without a pipe thread. While every instance of the server is
// taken the pipe is busy: the open waits for a free instance, up to kWaitMs in all (a loaded
// machine may take its time to make the next one).
CVyHandle OpenClientEnd(const std::string& pipe) {
    const ULONGLONG deadline = ::GetTickCount64() + kWaitMs;
    CVyHandle end;
    for (;;) {
        end.Reset(VyOpenPipeClient(pipe));
        if (end.IsValid()) return end;
        const DWORD error = ::GetLastError();
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) return end;
        const DWORD rest = static_cast<DWORD>(deadline - now);
        if (error == ERROR_PIPE_BUSY) {
            ::WaitNamedPipeA(pipe.c_str(), rest < 500 ? rest : 500);
        } else {
            ::Sleep(10);
        }
    }
}

// The same in message mode.
CVyHandle OpenRawClient(const std::string& pipe) {
    CVyHandle raw = OpenClientEnd(pipe);
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (raw.IsValid() && !::SetNamedPipeHandleState(raw.Get(), &mode, nullptr, nullptr)) raw.Close();
    return raw;
}

TEST_F(PipeThreadsTest, ServerRoutesByModuleNameAndCopiesToEveryConnectionWithoutOne) {
    const std::string pipe = PipePath("routing");
    CServerSide server;
    ASSERT_TRUE(server.Start(pipe));
    CFakePipeUser& serverUser = server.user;

    ASSERT_EQ(user.RequestClient(pipe, "first"), K_VYRES_OK);
    // The same name again makes no second thread and gets no answer.
    ASSERT_EQ(user.RequestClient(pipe, "again"), K_VYRES_OK);
    ASSERT_TRUE(user.WaitConfirmations(1, kWaitMs));
    EXPECT_EQ(user.Confirmations()[0].code, K_VYMSG_CODE_SUCCEEDED);
    CVyHandle raw = OpenRawClient(pipe);
    ASSERT_TRUE(raw.IsValid());
    // Both ends are accepted before the copy for everyone goes out.
    ASSERT_TRUE(server.WaitConnections(pipe, 2));
    ::Sleep(100);
    EXPECT_EQ(user.Confirmations().size(), 1u);
    EXPECT_EQ(manager.GetWorkerCount(), 1u);

    // The managed client speaks first, so its connection learns the module name "first".
    ASSERT_EQ(user.Send(pipe, "hello"), K_VYRES_OK);
    ASSERT_TRUE(serverUser.WaitReceived(1, kWaitMs));
    EXPECT_EQ(serverUser.Received()[0].moduleName, "first");
    EXPECT_EQ(serverUser.Received()[0].id, 1u);

    ASSERT_EQ(serverUser.Send(pipe, "only first", "first"), K_VYRES_OK);
    ASSERT_EQ(serverUser.Send(pipe, "everyone"), K_VYRES_OK);
    ASSERT_TRUE(user.WaitReceived(2, kWaitMs));
    EXPECT_EQ(user.Received()[0].xmlData, "only first");
    EXPECT_EQ(user.Received()[1].xmlData, "everyone");
    EXPECT_EQ(user.Received()[1].messageType, K_VYMSG_KIND_INFO);  // the copy is still what it was

    // The raw end gets only the copy for everyone: one whole message with its zero byte.
    OVERLAPPED overlapped = {};
    CVyHandle event(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    overlapped.hEvent = event.Get();
    char buffer[4096] = {};
    DWORD bytes = 0;
    if (!::ReadFile(raw.Get(), buffer, sizeof(buffer), nullptr, &overlapped)) {
        ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    }
    ASSERT_EQ(::WaitForSingleObject(event.Get(), kWaitMs), WAIT_OBJECT_0);
    ASSERT_TRUE(::GetOverlappedResult(raw.Get(), &overlapped, &bytes, FALSE));
    ASSERT_GT(bytes, 0u);
    EXPECT_EQ(buffer[bytes - 1], '\0');
    CVyPIPEData record;
    ASSERT_EQ(record.ReadFromText(std::string(buffer)), K_VYRES_OK);
    EXPECT_EQ(record.GetXMLData(), "everyone");
    EXPECT_EQ(record.GetId(), 1u);  // numbered by its own connection

    raw.Close();
}

TEST(PipeServerTest, MessageTooLongToKeepIsDroppedAndTheNextArrivesWhole) {
    const std::string pipe = PipePath("toolong");
    CServerSide server;
    ASSERT_TRUE(server.Start(pipe));
    CFakePipeUser& serverUser = server.user;
    CVyHandle raw = OpenRawClient(pipe);
    ASSERT_TRUE(raw.IsValid());

    // A peer that writes without a terminating zero, a message above the limit, a text that is
    // no PIPEDATA, then a short one: only the two proper ones arrive, each whole, and the
    // connection stays.
    auto write = [&](const std::string& bytes) {
        OVERLAPPED overlapped = {};
        CVyHandle event(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
        overlapped.hEvent = event.Get();
        DWORD written = 0;
        if (!::WriteFile(raw.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &overlapped)) {
            ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
        }
        ASSERT_EQ(::WaitForSingleObject(event.Get(), kWaitMs), WAIT_OBJECT_0);
        ASSERT_TRUE(::GetOverlappedResult(raw.Get(), &overlapped, &written, FALSE));
        ASSERT_EQ(written, bytes.size());
    };
    auto text = [&](const std::string& payload) {
        CVyPIPEData record;
        record.GetPipeName() = pipe;
        record.GetPipeClientModuleName() = "raw";
        record.SetXMLData(payload);
        std::string out;
        EXPECT_EQ(record.WriteToText(out), K_VYRES_OK);
        return out;
    };
    write(text("no zero"));
    write(text(std::string(K_VYPIPEDATA_MAX_TEXT_BYTES, 'y')) + '\0');
    write(std::string("<PIPEDATA pipename=\"x\"><xmldata>not closed") + '\0');  // no PIPEDATA
    write(text("after") + '\0');
    ASSERT_TRUE(serverUser.WaitReceived(2, kWaitMs));
    ::Sleep(100);
    const std::vector<CPipeSeen> received = serverUser.Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].xmlData, "no zero");
    EXPECT_EQ(received[1].xmlData, "after");

    raw.Close();
}

TEST(PipeSecurityTest, ServerPipeGrantsSystemAdministratorsAndInteractiveUsersOnly) {
    const std::string pipe = PipePath("security");
    CVyHandle instance(VyCreatePipeInstance(pipe, true));
    ASSERT_TRUE(instance.IsValid()) << ::GetLastError();

    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(::GetSecurityInfo(instance.Get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr);  // a null access list would let everyone in

    // The rights as the system spells them, not the product's own constants.
    constexpr DWORD kClientRights = FILE_READ_DATA | FILE_READ_ATTRIBUTES | FILE_READ_EA | READ_CONTROL |
                                    SYNCHRONIZE | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES;
    struct Expected {
        WELL_KNOWN_SID_TYPE sid;
        DWORD access;
    };
    const Expected expected[] = {{WinLocalSystemSid, FILE_ALL_ACCESS},
                                 {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
                                 {WinInteractiveSid, kClientRights}};
    ASSERT_EQ(dacl->AceCount, 3u);
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        SCOPED_TRACE(i);
        void* ace = nullptr;
        ASSERT_TRUE(::GetAce(dacl, i, &ace));
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(allowed->Mask, expected[i].access);
        BYTE sid[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof(sid);
        ASSERT_TRUE(::CreateWellKnownSid(expected[i].sid, nullptr, sid, &size));
        EXPECT_TRUE(::EqualSid(&allowed->SidStart, sid));
        if (expected[i].sid == WinInteractiveSid) {
            // Neither more instances of the pipe nor a say over who has access.
            EXPECT_EQ(allowed->Mask & (FILE_CREATE_PIPE_INSTANCE | WRITE_DAC | WRITE_OWNER), 0u);
        }
    }
    ::LocalFree(descriptor);
    // A client asks for no right that interactive users lack.
    EXPECT_EQ(K_VYPIPE_CLIENT_ACCESS & (GENERIC_WRITE | FILE_CREATE_PIPE_INSTANCE), 0u);
}

TEST(PipeSecurityTest, FirstInstanceOfANameThatAnotherProcessHoldsFails) {
    const std::string pipe = PipePath("squatted");
    CVyHandle squatter(::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE,
                                          PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr));
    ASSERT_TRUE(squatter.IsValid()) << ::GetLastError();
    ::SetLastError(0);
    CVyHandle first(VyCreatePipeInstance(pipe, true));
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CVyHandle further(VyCreatePipeInstance(pipe, false));  // what joining would have been
    EXPECT_TRUE(further.IsValid()) << ::GetLastError();
}

}  // namespace

namespace {

TEST_F(PipeThreadsTest, ServerWhoseNameIsTakenFailsToStartInsteadOfJoiningThePipe) {
    const std::string pipe = PipePath("taken");
    CVyHandle squatter(::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE,
                                          PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr));
    ASSERT_TRUE(squatter.IsValid()) << ::GetLastError();
    ASSERT_EQ(user.RequestServer(pipe), K_VYRES_OK);
    ASSERT_TRUE(user.WaitConfirmations(1, kWaitMs));
    EXPECT_EQ(user.Confirmations()[0].code, K_VYMSG_CODE_FAILED);
    EXPECT_TRUE(WaitWorkers(0));  // the server thread has ended and is gone

    // Run on its own, the server thread says why.
    CVyWThrdPIPEServer server(pipe);
    server.SetDistributor(&distributor, 2300);
    ASSERT_TRUE(server.StartRegistered());
    ASSERT_TRUE(server.WaitExit(kWaitMs));
    EXPECT_EQ(server.GetLastResult(), K_VYRES_DUPLICATE);
    EXPECT_EQ(server.GetRunState(), K_VYRUNSTATE_EXITED);
}

// A pipe thread that ignores kill messages: only a direct quit ends it, so a manager that
// stops waits for it until its kill deadline.
class CStuckPipeThread : public CVyWThrdPIPE {
public:
    explicit CStuckPipeThread(const std::string& pipeName) : CVyWThrdPIPE(K_VYPIPE_ROLE_CLIENT, pipeName) {}
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
};

TEST_F(PipeThreadsTest, OpenRequestsWhileTheManagerStopsAreConfirmedFailed) {
    CVyManualClock clock(1000);
    CVyScopedClock installed(clock);  // the kill deadline stays ahead while the requests come
    auto* stuck = new CStuckPipeThread(PipePath("stuck"));
    ASSERT_EQ(manager.AddWorker(stuck), K_VYRES_OK);
    ASSERT_TRUE(stuck->StartRegistered());
    ASSERT_EQ(manager.StopThread(0), K_VYRES_OK);
    for (int i = 0; i < kWaitMs / 10 && !manager.IsKilling(); ++i) ::Sleep(10);
    ASSERT_TRUE(manager.IsKilling());

    ASSERT_EQ(user.RequestClient(PipePath("lateclient"), "module"), K_VYRES_OK);
    ASSERT_EQ(user.RequestServer(PipePath("lateserver")), K_VYRES_OK);
    ASSERT_TRUE(user.WaitConfirmations(2, kWaitMs));
    for (const CPipeSeen& answer : user.Confirmations()) {
        EXPECT_EQ(answer.kind, K_VYMSG_KIND_CONFIRMATION);
        EXPECT_EQ(answer.code, K_VYMSG_CODE_FAILED);
        EXPECT_EQ(answer.sender, K_VYTHREAD_PIPE_MANAGER_ID);
    }
    EXPECT_EQ(manager.GetWorkerCount(), 1u);  // no thread was made for them

    clock.Advance(manager.GetKillDeadlineMs(1) + 1);
    ASSERT_TRUE(manager.WaitExitRetry(10, 1000));
}

TEST_F(PipeThreadsTest, OwnersWaitForTheWholeKillDeadline) {
    // The deadline grows with the pipe threads; an owner that waited only the kill time-out
    // would give up on a manager that is still stopping as it should.
    EXPECT_GT(manager.GetStopWaitMs(), manager.GetKillDeadlineMs(K_VYPIPE_MAX_WORKERS));
    EXPECT_GT(manager.GetKillDeadlineMs(1), K_VYPIPE_MANAGER_KILL_MS);
}

TEST_F(PipeThreadsTest, RequestsThatNameNoPipeThreadAreReleasedUnanswered) {
    const std::size_t live = CVyMessage::LiveCount();
    EXPECT_EQ(user.Send(PipePath("nobody"), "lost"), K_VYRES_OK);  // no thread of that name
    CVyMessage* other = nullptr;                                    // no PIPEDATA record
    ASSERT_TRUE(CVyMessage::NewMessage(other));
    other->SetKindCommand(K_VYMSG_KIND_REQUEST, K_VYPIPE_MSG_COMMAND, K_VYPIPE_MSG_SUBCOMMAND);
    ASSERT_EQ(other->Post(K_VYTHREAD_PIPE_MANAGER_ID, kFakeServerThreadId, &distributor, 1, true, false), K_VYRES_OK);
    const ULONGLONG deadline = ::GetTickCount64() + kWaitMs;
    while (CVyMessage::LiveCount() != live && ::GetTickCount64() < deadline) ::Sleep(10);
    EXPECT_EQ(CVyMessage::LiveCount(), live);
    EXPECT_TRUE(user.Confirmations().empty());
    EXPECT_EQ(manager.GetWorkerCount(), 0u);
}

TEST_F(PipeThreadsTest, ServerThatStopsEndsTheConnectionAndTheClientReportsIt) {
    const std::string pipe = PipePath("serverstop");
    auto server = std::make_unique<CServerSide>();
    ASSERT_TRUE(server->Start(pipe));
    ASSERT_EQ(user.RequestClient(pipe, "module"), K_VYRES_OK);
    ASSERT_TRUE(user.WaitConfirmations(1, kWaitMs));
    ASSERT_EQ(user.Confirmations()[0].code, K_VYMSG_CODE_SUCCEEDED);

    ASSERT_EQ(server->manager.StopThread(server->manager.GetStopWaitMs()), K_VYRES_OK);
    ASSERT_TRUE(user.WaitConfirmations(2, kWaitMs));
    EXPECT_EQ(user.Confirmations()[1].code, K_VYMSG_CODE_ENDED);
    EXPECT_TRUE(WaitWorkers(0));
}

TEST(PipeServerTest, NineConnectionsAreAcceptedAndATenthIsSentAway) {
    const std::string pipe = PipePath("nine");
    CServerSide server;
    ASSERT_TRUE(server.Start(pipe));
    std::vector<CVyHandle> clients;
    for (int i = 0; i < 9; ++i) {
        clients.push_back(OpenRawClient(pipe));
        ASSERT_TRUE(clients.back().IsValid()) << i;
    }
    // The tenth end may be sent away before it could even set its read mode: it is opened
    // only.
    CVyHandle tenth = OpenClientEnd(pipe);
    ASSERT_TRUE(tenth.IsValid());

    // The tenth end is disconnected by the server: a read on it ends with an error, not with
    // a wait.
    OVERLAPPED overlapped = {};
    CVyHandle event(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    overlapped.hEvent = event.Get();
    char buffer[16];
    DWORD bytes = 0;
    BOOL read = ::ReadFile(tenth.Get(), buffer, sizeof(buffer), nullptr, &overlapped);
    if (!read && ::GetLastError() == ERROR_IO_PENDING) {
        ASSERT_EQ(::WaitForSingleObject(event.Get(), kWaitMs), WAIT_OBJECT_0);
        read = ::GetOverlappedResult(tenth.Get(), &overlapped, &bytes, FALSE);
    }
    EXPECT_FALSE(read);

    // The nine stay connected: one of them can still write to the server.
    CVyPIPEData record;
    record.GetPipeName() = pipe;
    record.GetPipeClientModuleName() = "ninth";
    record.SetXMLData("still here");
    std::string text;
    ASSERT_EQ(record.WriteToText(text), K_VYRES_OK);
    text.push_back('\0');
    OVERLAPPED writeOverlapped = {};
    CVyHandle writeEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    writeOverlapped.hEvent = writeEvent.Get();
    if (!::WriteFile(clients[8].Get(), text.data(), static_cast<DWORD>(text.size()), nullptr, &writeOverlapped)) {
        ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    }
    ASSERT_TRUE(server.user.WaitReceived(1, kWaitMs));
    EXPECT_EQ(server.user.Received()[0].xmlData, "still here");
    ::WaitForSingleObject(writeEvent.Get(), kWaitMs);
}

}  // namespace

namespace {

TEST(NotifyPipeTest, ServerThreadAndDialogAreClientsOfTheNotifyPipe) {
    VyRegisterPipeRecords();
    // A client application serving the notify pipe. The pipe gets a name of this test
    // program's own: a pipe name is one for the whole machine, and other test programs that
    // run at the same time (or a peer left behind by an earlier run) would share the real one.
    const std::string notifyPipe = PipePath("notify");
    CPeerProcess peer(notifyPipe);
    ASSERT_TRUE(peer.WaitReady());

    // The provider's side.
    CVyLockTable lockTable;
    CVyMsgDistributor distributor;
    ASSERT_EQ(distributor.Init(&lockTable), K_VYRES_OK);
    CVyWThrdPIPEManager manager(&distributor);
    ASSERT_TRUE(manager.CreateThread());
    ASSERT_TRUE(WaitRegistered(distributor, K_VYTHREAD_PIPE_MANAGER_ID, kWaitMs));
    CFakeServerThread server(&distributor, notifyPipe);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.WaitConfirmations(1, kWaitMs));
    EXPECT_EQ(server.Confirmations()[0].code, K_VYMSG_CODE_SUCCEEDED);
    EXPECT_FALSE(server.GetPing().IsAwaitingReply());  // the first ping waits its interval

    // The dialog's side, in a process of its own with its own pipe manager.
    CVyLockTable dialogLocks;
    CVyMsgDistributor dialogDistributor;
    ASSERT_EQ(dialogDistributor.Init(&dialogLocks), K_VYRES_OK);
    CFakeDialogThread dialog(&dialogDistributor, notifyPipe);
    ASSERT_TRUE(dialog.Start());
    ASSERT_TRUE(dialog.WaitConfirmations(1, kWaitMs));
    EXPECT_EQ(dialog.Confirmations()[0].code, K_VYMSG_CODE_SUCCEEDED);

    const std::string fields = "NOTIFY\xA7" "1\xA7" "0123456";
    ASSERT_EQ(server.Notify(fields), K_VYRES_OK);
    ASSERT_TRUE(server.WaitReceived(1, kWaitMs));
    EXPECT_EQ(server.Received()[0].xmlData, fields);
    EXPECT_EQ(server.Received()[0].moduleName, server.GetModuleName());
    EXPECT_TRUE(dialog.Received().empty());  // the answer went to the connection it came from

    server.SetStopping();
    EXPECT_EQ(server.Notify(fields), K_VYRES_FAIL);

    ASSERT_EQ(manager.StopThread(manager.GetStopWaitMs()), K_VYRES_OK);
    ASSERT_TRUE(server.WaitConfirmations(2, kWaitMs));
    EXPECT_EQ(server.Confirmations()[1].code, K_VYMSG_CODE_ENDED);
    EXPECT_EQ(dialog.StopThread(K_VYPIPE_MANAGER_KILL_MS), K_VYRES_OK);
    server.StopThread(5000);
    EXPECT_EQ(peer.Stop(), 0);
}

}  // namespace

namespace {

constexpr std::uint16_t kAskingUserId = 2167;

// A requester that asks for the same client connection again as soon as it learns that its
// connection failed or ended, from within its confirmation handler: the thread that gave
// that answer has not ended yet.
class CAskAgainUser : public CFakePipeUser {
public:
    CAskAgainUser(CVyMsgDistributor* distributor, const std::string& pipe, int times)
        : CFakePipeUser(distributor, kAskingUserId, false), m_pipe(pipe), m_times(times) {}

    VyResult OnVyMsgConf(CVyMessage* message) override {
        const std::int32_t code = message->GetCode();
        const VyResult result = CFakePipeUser::OnVyMsgConf(message);
        if ((code == K_VYMSG_CODE_FAILED || code == K_VYMSG_CODE_ENDED) && m_asked < m_times) {
            ++m_asked;
            RequestClient(m_pipe, "again");
        }
        return result;
    }

private:
    const std::string m_pipe;
    const int m_times;
    int m_asked = 0;
};

std::vector<std::int32_t> CodesOf(const std::vector<CPipeSeen>& seen) {
    std::vector<std::int32_t> codes;
    for (const CPipeSeen& one : seen) codes.push_back(one.code);
    return codes;
}

TEST_F(PipeThreadsTest, RequestRightAfterTheLastAnswerGetsANewConnection) {
    // A missing pipe: every new request is answered, none is taken for a running one.
    {
        const std::string missing = PipePath("askagain");
        CAskAgainUser asking(&distributor, missing, 3);
        ASSERT_TRUE(asking.Start());
        ASSERT_EQ(asking.RequestClient(missing, "first"), K_VYRES_OK);
        ASSERT_TRUE(asking.WaitConfirmations(4, kWaitMs)) << asking.Confirmations().size() << " answers";
        for (const CPipeSeen& answer : asking.Confirmations()) {
            EXPECT_EQ(answer.code, K_VYMSG_CODE_FAILED);
            EXPECT_NE(answer.sender, K_VYTHREAD_PIPE_MANAGER_ID);  // each from a client thread of its own
        }
        asking.StopThread(5000);
    }
    // A connection that ends: asked again at once, the new client tries the pipe. The
    // stopping server may still have its waiting instance (the new client connects and then
    // ends with the server) or none any more (it fails); either way it is answered.
    const std::string pipe = PipePath("reconnect");
    auto server = std::make_unique<CServerSide>();
    ASSERT_TRUE(server->Start(pipe));
    CAskAgainUser asking(&distributor, pipe, 1);
    ASSERT_TRUE(asking.Start());
    ASSERT_EQ(asking.RequestClient(pipe, "module"), K_VYRES_OK);
    ASSERT_TRUE(asking.WaitConfirmations(1, kWaitMs));
    ASSERT_EQ(server->manager.StopThread(server->manager.GetStopWaitMs()), K_VYRES_OK);
    ASSERT_TRUE(asking.WaitConfirmations(3, kWaitMs)) << asking.Confirmations().size() << " answers";
    const std::vector<CPipeSeen> answers = asking.Confirmations();
    std::vector<std::int32_t> expected{K_VYMSG_CODE_SUCCEEDED, K_VYMSG_CODE_ENDED, K_VYMSG_CODE_FAILED};
    if (answers[2].code == K_VYMSG_CODE_SUCCEEDED) {
        expected = {K_VYMSG_CODE_SUCCEEDED, K_VYMSG_CODE_ENDED, K_VYMSG_CODE_SUCCEEDED, K_VYMSG_CODE_ENDED};
        ASSERT_TRUE(asking.WaitConfirmations(4, kWaitMs));
    }
    EXPECT_EQ(CodesOf(asking.Confirmations()), expected);
    EXPECT_TRUE(WaitWorkers(0));
    asking.StopThread(5000);
}

TEST_F(PipeThreadsTest, RequestsBeyondTenPipeThreadsAreConfirmedFailed) {
    for (std::uint32_t i = 0; i < K_VYPIPE_MAX_WORKERS; ++i) {
        ASSERT_EQ(user.RequestServer(PipePath("full")), K_VYRES_OK);
    }
    ASSERT_TRUE(user.WaitConfirmations(K_VYPIPE_MAX_WORKERS, kWaitMs));
    for (const CPipeSeen& answer : user.Confirmations()) EXPECT_EQ(answer.code, K_VYMSG_CODE_SUCCEEDED);
    EXPECT_EQ(manager.GetWorkerCount(), static_cast<std::size_t>(K_VYPIPE_MAX_WORKERS));

    // No room for an eleventh pipe thread: the manager answers itself.
    ASSERT_EQ(user.RequestServer(PipePath("eleventh")), K_VYRES_OK);
    ASSERT_EQ(user.RequestClient(PipePath("eleventh_client"), "module"), K_VYRES_OK);
    ASSERT_TRUE(user.WaitConfirmations(K_VYPIPE_MAX_WORKERS + 2, kWaitMs));
    const std::vector<CPipeSeen> answers = user.Confirmations();
    for (std::size_t i = K_VYPIPE_MAX_WORKERS; i < answers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers[i].kind, K_VYMSG_KIND_CONFIRMATION);
        EXPECT_EQ(answers[i].code, K_VYMSG_CODE_FAILED);
        EXPECT_EQ(answers[i].sender, K_VYTHREAD_PIPE_MANAGER_ID);
    }
    EXPECT_EQ(answers[K_VYPIPE_MAX_WORKERS].direction, K_VYPIPE_DIRECTION_OPEN_SERVER);
    EXPECT_EQ(answers[K_VYPIPE_MAX_WORKERS + 1].direction, K_VYPIPE_DIRECTION_OPEN_CLIENT);
    EXPECT_EQ(manager.GetWorkerCount(), static_cast<std::size_t>(K_VYPIPE_MAX_WORKERS));
}

}  // namespace
