// Stand-ins of the threads that use the pipe manager, for tests of the pipe layer and of the
// layers above it:
//
//   CFakePipeUser  a registered thread that talks to the pipe manager (id 2135) as the
//                  provider server thread (2165) and the configuration dialog do: it asks for
//                  a client connection to a pipe with its module name ("%s_%p"), or for a
//                  pipe server, sends PIPEDATA records as INFO messages, and records every
//                  confirmation and every received record. With echo set it writes each
//                  received record back to the connection it came from, as a client
//                  application serving the notify pipe would answer.
//
// The records are kept as plain values (CPipeSeen), since the messages are gone after the
// handler. Windows-only.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "pipes/pipe_data.h"
#include "pipes/pipe_manager.h"
#include "pipes/pipe_threads.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/win_thread.h"

// The provider server thread's id and its notify-pipe module name format.
constexpr std::uint16_t kFakeServerThreadId = K_VYTHREAD_TSP_SERVER_ID;
constexpr const char* kModuleNameFormat = "%s_%p";

// Waits until a thread has registered under the id (a started thread registers on its own
// thread, a little after CreateThread returned).
inline bool WaitRegistered(CVyMsgDistributor& distributor, std::uint16_t id, int milliseconds) {
    for (int waited = 0; waited <= milliseconds; waited += 5) {
        if (distributor.IsRegistered(id)) return true;
        ::Sleep(5);
    }
    return false;
}

struct CPipeSeen {
    std::int32_t kind = 0;
    std::int32_t code = 0;
    std::uint16_t sender = 0;
    std::uint32_t sequence = 0;
    bool hasRecord = false;
    std::int32_t direction = 0;
    std::string pipeName;
    std::string moduleName;
    std::string xmlData;
    std::uint32_t id = 0;
    std::int32_t messageType = 0;
    std::int32_t messageDataType = 0;
    std::int32_t messageAttribute = 0;
};

class CFakePipeUser : public CVyWinThread {
public:
    CFakePipeUser(CVyMsgDistributor* distributor, std::uint16_t id, bool echo)
        : CVyWinThread(distributor, id, "FAKE_PIPE_USER", FALSE), m_echo(echo) {
        // Its own id leads to the handlers, as the message map of the real threads does.
        SetIdRouting(TRUE);
    }

    ~CFakePipeUser() override {
        if (GetThreadHandle() != nullptr && !HasEnded()) {
            PostQuit(0);
            ::WaitForSingleObject(GetThreadHandle(), 10000);
        }
    }

    // Starts the thread and waits until it is registered.
    bool Start() {
        if (!CreateThread()) return false;
        return WaitFor([this] { return m_started; }, 10000);
    }

    // The module name the provider would send: a program name, "_" and a pointer.
    std::string ModuleName(const char* program) const {
        char text[128];
        std::snprintf(text, sizeof(text), kModuleNameFormat, program, static_cast<const void*>(this));
        return text;
    }

    // REQUEST, direction 3: open a client connection to the pipe.
    VyResult RequestClient(const std::string& pipeName, const std::string& moduleName) {
        return PostRecord(K_VYMSG_KIND_REQUEST, K_VYPIPE_DIRECTION_OPEN_CLIENT, pipeName, moduleName, "", 0);
    }
    // REQUEST, direction 4: open a pipe server of that name.
    VyResult RequestServer(const std::string& pipeName) {
        CVyMessage* message = NewRecordMessage(K_VYMSG_KIND_REQUEST, K_VYPIPE_DIRECTION_OPEN_SERVER, "", "", "", 0);
        if (message == nullptr) return K_VYRES_NOMEMORY;
        RecordOf(message)->GetPeerIdentity().SetName(pipeName);
        return Post(message);
    }
    // INFO, direction 1: write the payload to the pipe (an empty module name on a server: to
    // every connection).
    VyResult Send(const std::string& pipeName, const std::string& payload, const std::string& moduleName = "",
                  std::uint32_t id = 0) {
        return PostRecord(K_VYMSG_KIND_INFO, K_VYPIPE_DIRECTION_SEND, pipeName, moduleName, payload, id);
    }

    bool WaitConfirmations(std::size_t count, int milliseconds) {
        return WaitFor([&] { return m_confirmations.size() >= count; }, milliseconds);
    }
    bool WaitReceived(std::size_t count, int milliseconds) {
        return WaitFor([&] { return m_received.size() >= count; }, milliseconds);
    }
    std::vector<CPipeSeen> Confirmations() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_confirmations;
    }
    std::vector<CPipeSeen> Received() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received;
    }

    BOOL VyInitInstance() override {
        Record([this] { m_started = true; });
        return TRUE;
    }
    VyResult OnVyMsgConf(CVyMessage* message) override {
        const CPipeSeen seen = See(message);
        CVyMessage::ReleaseMessage(message);
        Record([&] { m_confirmations.push_back(seen); });
        return SetLastResult(K_VYRES_OK);
    }
    VyResult OnVyMsgInfo(CVyMessage* message) override {
        const CPipeSeen seen = See(message);
        CVyMessage::ReleaseMessage(message);
        if (m_echo && seen.direction == K_VYPIPE_DIRECTION_RECEIVED) {
            // The answer keeps the number the record came with, so the peer sees it again.
            PostRecord(K_VYMSG_KIND_INFO, K_VYPIPE_DIRECTION_SEND, seen.pipeName, seen.moduleName, seen.xmlData,
                       seen.id);
        }
        Record([&] { m_received.push_back(seen); });
        return SetLastResult(K_VYRES_OK);
    }

private:
    static CVyPIPEData* RecordOf(CVyMessage* message) { return static_cast<CVyPIPEData*>(message->GetData()); }

    CVyMessage* NewRecordMessage(std::int32_t kind, std::int32_t direction, const std::string& pipeName,
                                 const std::string& moduleName, const std::string& payload, std::uint32_t id) {
        CVyMessage* message = nullptr;
        if (!CVyMessage::NewMessageWithData(message, K_VYDT_PIPEDATA)) return nullptr;
        message->SetKindCommand(kind, K_VYPIPE_MSG_COMMAND, K_VYPIPE_MSG_SUBCOMMAND);
        CVyPIPEData* record = RecordOf(message);
        record->SetDirection(direction);
        record->GetPipeName() = pipeName;
        record->GetPipeClientModuleName() = moduleName;
        record->SetXMLData(payload);
        record->GetId() = id;
        record->SetMessageType(K_VYMSG_KIND_INFO);
        record->SetMessageDataType(K_VYDT_PIPEDATA);
        return message;
    }

    VyResult PostRecord(std::int32_t kind, std::int32_t direction, const std::string& pipeName,
                        const std::string& moduleName, const std::string& payload, std::uint32_t id) {
        CVyMessage* message = NewRecordMessage(kind, direction, pipeName, moduleName, payload, id);
        return message == nullptr ? K_VYRES_NOMEMORY : Post(message);
    }

    VyResult Post(CVyMessage* message) {
        return message->Post(K_VYTHREAD_PIPE_MANAGER_ID, GetMessageId(), GetDistributor(),
                             static_cast<std::uint32_t>(IncrementSequenceCounter()), true, false);
    }

    static CPipeSeen See(CVyMessage* message) {
        CPipeSeen seen;
        seen.kind = message->GetKind();
        seen.code = message->GetCode();
        seen.sender = message->GetSenderId();
        seen.sequence = message->GetSequenceNumber();
        if (message->GetDataType() == K_VYDT_PIPEDATA && message->GetData() != nullptr) {
            const CVyPIPEData* record = RecordOf(message);
            seen.hasRecord = true;
            seen.direction = record->GetDirection();
            seen.pipeName = record->GetPipeName();
            seen.moduleName = record->GetPipeClientModuleName();
            seen.xmlData = record->GetXMLData();
            seen.id = record->GetId();
            seen.messageType = record->GetMessageType();
            seen.messageDataType = record->GetMessageDataType();
            seen.messageAttribute = record->GetMessageAttribute();
        }
        return seen;
    }

    template <typename Change>
    void Record(Change change) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            change();
        }
        m_changed.notify_all();
    }

    template <typename Condition>
    bool WaitFor(Condition condition, int milliseconds) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(milliseconds), condition);
    }

    const bool m_echo;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_started = false;
    std::vector<CPipeSeen> m_confirmations;
    std::vector<CPipeSeen> m_received;
};
