// The TSP manager's edges: the server port it reads, requests that no thread answers, its
// stop with lines still open, providerShutdown with completions still owed, the generic
// dialog notice, and PIPEDATA documents from a socket. The lines here are test lines that
// can keep a request unanswered, answer one with its request id and never complete it, or
// hold back their stop.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "net/socket_data.h"
#include "pipes/pipe_data.h"
#include "tsp/line_thread_win32.h"
#include "tsp/server_port.h"
#include "tsp/stop_notice.h"
#include "tsp_manager_fixture_win32.h"

namespace {

class CVyTestLine : public CVyTSPLineSNOM {
public:
    // Requests of this function are kept and never answered.
    std::atomic<int> swallow{0};
    // Requests of this function are answered with their request id and never completed.
    std::atomic<int> goesOn{0};
    // While set, a stop request waits.
    std::atomic<bool> holdStop{false};

protected:
    VyResult OnVyMsgInfo(CVyMessage* message) override {
        CVyTSPFuncData* record =
            message->GetDataType() == K_VYDT_TSP_FUNCDATA ? VyRecordAsTSPFuncData(message->GetData()) : nullptr;
        if (record != nullptr && record->GetFunctionId() == swallow.load()) {
            m_kept.push_back(message);
            return K_VYRES_OK;
        }
        if (record != nullptr && record->GetFunctionId() == goesOn.load()) {
            record->SetResult(static_cast<LONG>(record->dwRequestID));
            record->Complete();
            CVyMessage::ReleaseMessage(message);
            return K_VYRES_OK;
        }
        return CVyTSPLineSNOM::OnVyMsgInfo(message);
    }
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override {
        if (!holdStop.load()) {
            return CVyTSPLineSNOM::OnVyMsgInfoKillThread(message);
        }
        if (message != nullptr) CVyMessage::ReleaseMessage(message);
        m_stopAsked = true;
        return K_VYRES_OK;
    }
    BOOL RunDoSomething() override {
        if (m_stopAsked && !holdStop.load()) {
            m_stopAsked = false;
            CVyTSPLineSNOM::OnVyMsgInfoKillThread(nullptr);
        }
        return CVyTSPLineSNOM::RunDoSomething();
    }
    void VyExitInstance() override {
        for (CVyMessage* message : m_kept) CVyMessage::ReleaseMessage(message);
        m_kept.clear();
        CVyTSPLineSNOM::VyExitInstance();
    }

private:
    std::vector<CVyMessage*> m_kept;
    bool m_stopAsked = false;
};

class TspManagerEndTest : public TspManagerFixture {
protected:
    void Configure(CVyTSPManagerSNOM& m) override {
        m.SetLineFactory([this] {
            auto line = std::make_unique<CVyTestLine>();
            line->swallow = swallow;
            line->goesOn = goesOn;
            line->holdStop = holdStop;
            std::lock_guard<std::mutex> lock(linesMutex);
            testLines.push_back(line.get());
            return std::unique_ptr<CVyTSPLineSNOM>(std::move(line));
        });
    }
    void LetLinesStop() {
        std::lock_guard<std::mutex> lock(linesMutex);
        for (CVyTestLine* line : testLines) line->holdStop = false;
    }
    void TearDown() override {
        LetLinesStop();
        TspManagerFixture::TearDown();
    }

    int swallow = 0;
    int goesOn = 0;
    bool holdStop = false;
    std::mutex linesMutex;
    std::vector<CVyTestLine*> testLines;
};

// ---- the server port

class RegistryValue {
public:
    RegistryValue() { ::RegDeleteKeyA(HKEY_CURRENT_USER, TestPortKey().c_str()); }
    ~RegistryValue() { ::RegDeleteKeyA(HKEY_CURRENT_USER, TestPortKey().c_str()); }
    void SetText(const char* text) { Set(REG_SZ, text, static_cast<DWORD>(std::strlen(text) + 1)); }
    void SetNumber(DWORD number) { Set(REG_DWORD, &number, sizeof(number)); }

private:
    void Set(DWORD type, const void* value, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, TestPortKey().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                    nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExA(key, K_VYTSP_SERVER_PORT_VALUE, 0, type, static_cast<const BYTE*>(value), size);
        ::RegCloseKey(key);
    }
};

TEST_F(TspManagerEndTest, TheServerPortComesFromTheRegistry) {
    StopManager();
    struct PortCase {
        const char* name;
        const char* text;  // null: the number, or no value at all
        DWORD number;      // 0: no value
        std::uint32_t port;
    };
    const PortCase cases[] = {
        {"no value", nullptr, 0, 59895},         {"below 1000", "999", 0, 59895},
        {"a port as text", "60000", 0, 60000},   {"a port as a number", nullptr, 61000, 61000},
        {"beyond the ports", "70000", 0, 59895}, {"no digits", "port", 0, 59895},
    };
    for (const PortCase& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryValue value;
        if (c.text != nullptr) value.SetText(c.text);
        if (c.number != 0) value.SetNumber(c.number);
        manager = std::make_unique<CVyTSPManagerSNOM>(&distributor);
        manager->SetServerPortKey(HKEY_CURRENT_USER, TestPortKey());
        ASSERT_TRUE(manager->Start());
        EXPECT_EQ(manager->GetServerPort(), c.port);
        StopManager();
    }
}

// ---- requests nobody answers

TEST_F(TspManagerEndTest, ARequestNoThreadAnswersFailsAfterSixtySeconds) {
    swallow = K_VYTSPFN_LINESETSTATUSMESSAGES;
    Ready(kTwoLines);
    HDRVLINE hdLine = nullptr;
    ASSERT_EQ(Open(0, hdLine), 0);
    std::atomic<bool> done{false};
    std::future<LONG> answer = std::async(std::launch::async, [&] {
        LONG result = 0;
        base.LineSetStatusMessages(&result, hdLine, 0x3, 0);
        done = true;
        return result;
    });
    ::Sleep(100);  // the manager has handed it on
    const std::uint64_t start = clock.NowMs();
    for (int i = 0; i < 59; ++i) {
        clock.Advance(1000);
        ::Sleep(2);
    }
    ::Sleep(100);
    EXPECT_FALSE(done.load());
    EXPECT_TRUE(ManagerEventually([&] {
        clock.Advance(100);
        return done.load();
    }));
    EXPECT_GE(clock.NowMs() - start, 60000u);
    EXPECT_EQ(answer.get(), kFailed);
}

// ---- the end

TEST_F(TspManagerEndTest, StoppingWithOpenLinesWaitsInStateFiveForTheLastLine) {
    holdStop = true;
    Ready(kTwoLines);
    HDRVLINE first = nullptr, second = nullptr;
    ASSERT_EQ(Open(0, first), 0);
    ASSERT_EQ(Open(1, second), 0);
    ASSERT_EQ(manager->StopThread(0), K_VYRES_OK);
    EXPECT_TRUE(ManagerEventually([&] { return manager->GetRunState() == K_VYRUNSTATE_STOPPING; }));
    ::Sleep(200);
    EXPECT_EQ(manager->GetRunState(), K_VYRUNSTATE_STOPPING);
    EXPECT_FALSE(manager->HasEnded());
    // The kill tells the server thread, with the texts both sides share.
    ASSERT_TRUE(server.WaitInfos(1));
    const CVyServerInfo notice = server.Infos().at(0);
    EXPECT_EQ(notice.sender, K_VYTHREAD_TSP_MANAGER_ID);
    EXPECT_EQ(notice.dataType, K_VYDT_VYCSTRING);
    EXPECT_EQ(notice.command, 1);
    EXPECT_EQ(notice.identifier, K_VYTSP_STOP_NOTICE_IDENTIFIER);
    EXPECT_EQ(notice.data, K_VYTSP_STOP_NOTICE_DATA);
    LetLinesStop();
    EXPECT_TRUE(ManagerEventually([&] { return manager->HasEnded() == TRUE; }));
    EXPECT_EQ(manager->GetOpenLineCount(), 0u);
}

TEST_F(TspManagerEndTest, ShutdownCompletesWhatIsOwedAndSendsNoNotice) {
    goesOn = K_VYTSPFN_LINEMAKECALL;
    Ready(kTwoLines);
    HDRVLINE hdLine = nullptr;
    ASSERT_EQ(Open(0, hdLine), 0);
    HDRVCALL hdCall = nullptr;
    ASSERT_EQ(MakeCall(hdLine, 81, L"0301", hdCall), 81);
    ::Sleep(100);
    EXPECT_TRUE(recorder.CompletionsOf(81).empty());
    LONG result = 1;
    base.ProviderShutdown(&result, 0x20002, 7);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ManagerEventually([&] {
        clock.Advance(1000);
        return manager->HasEnded() == TRUE;
    }));
    const std::vector<CVyCallbackSeen> completions = recorder.CompletionsOf(81);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].result, kFailed);
    EXPECT_EQ(CVyTSPCallbackGate::Process().GetOpenRequestCount(), 0u);
    ::Sleep(100);
    for (const CVyServerInfo& info : server.Infos()) EXPECT_NE(info.dataType, K_VYDT_VYCSTRING);
}

TEST_F(TspManagerEndTest, GenericDialogDataTellsTheServer) {
    LONG result = 1;
    base.ProviderGenericDialogData(&result, 0, 0, nullptr, 0);
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(server.WaitInfos(1));
    const CVyServerInfo info = server.Infos().at(0);
    EXPECT_EQ(info.command, 8);
    EXPECT_EQ(info.dataType, 0);
    EXPECT_EQ(info.sender, K_VYTHREAD_TSP_MANAGER_ID);
}

// ---- PIPEDATA over a socket

std::string PipeText(std::int32_t kind, std::int32_t dataType, const std::string& xml, std::uint32_t id) {
    CVyPIPEData pipe;
    pipe.GetPipeName() = "\\\\.\\pipe\\VOSKARI_NOTIFY";
    pipe.GetId() = id;
    pipe.SetMessageType(kind);
    pipe.SetMessageDataType(dataType);
    pipe.SetXMLData(xml);
    std::string text;
    EXPECT_EQ(pipe.WriteToText(text), K_VYRES_OK);
    return text;
}

TEST_F(TspManagerEndTest, PipeDataFromASocketIsTakenFromThisComputerOnly) {
    VyRegisterSocketDataType();
    Ready(kTwoLines);
    HDRVLINE hdLine = nullptr;
    ASSERT_EQ(Open(1, hdLine), 0);  // "P1: Office"
    CVyTAPICall incoming;
    incoming.foreignHandle = 901;
    incoming.lineName = "P1: Office";
    incoming.callingNumber = "0301";
    incoming.function = 14;
    incoming.SetState(K_VYLINECALLSTATE_OFFERING);
    std::string callXml;
    ASSERT_EQ(incoming.WriteToText(callXml), K_VYRES_OK);
    // Two documents in one receive; the first names another receiver (the id), which counts
    // for nothing.
    const std::string payload = PipeText(K_VYMSG_KIND_INFO, K_VYDT_TAPI_CALL, callXml, K_VYTHREAD_CONMGR_ID) +
                                PipeText(K_VYMSG_KIND_INFO, 23, "<x/>", 0);
    struct PeerCase {
        const char* name;
        const char* address;
        std::size_t newCalls;
    };
    const PeerCase cases[] = {{"another computer", "10.1.2.3", 0}, {"this computer", "127.0.0.1", 1}};
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessage(message));
        auto* data = new CVySocketData();
        data->SetTextPayload(payload);
        data->SetOperation(K_VYSOCKOP_RECEIVED);
        data->GetRemote().SetAddressText(c.address);
        message->Init(K_VYMSG_KIND_INFO, VySocketDataAsData(data), K_VYDT_CONMGR_SOCKETDATA, 1, 5, 0);
        ASSERT_EQ(message->Post(K_VYTHREAD_TSP_MANAGER_ID, K_VYTHREAD_CONMGR_ID, &distributor, 1, true, false),
                  K_VYRES_OK);
        if (c.newCalls != 0) {
            EXPECT_TRUE(recorder.WaitFor([](const std::vector<CVyCallbackSeen>& seen) {
                for (const CVyCallbackSeen& s : seen) {
                    if (s.message == K_VYLINE_NEWCALL) return true;
                }
                return false;
            }));
        } else {
            ::Sleep(300);
        }
        EXPECT_EQ(recorder.LineEvents(K_VYLINE_NEWCALL).size(), c.newCalls);
    }
}

}  // namespace
