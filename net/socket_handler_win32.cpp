#include "net/socket_handler_win32.h"

#include <algorithm>
#include <new>

#include "data/data.h"
#include "data/general_settings.h"
#include "foundation/socket_endpoints.h"
#include "net/socket_client_thread_win32.h"
#include "net/socket_listen_thread_win32.h"
#include "net/socket_udp_thread_win32.h"
#include "net/socket_thread_win32.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/trace.h"
#include "threads/win_thread.h"

namespace {

// Closing or ended threads beyond which a stop pass asks nobody new.
constexpr std::size_t kMaxClosingThreads = 10;
// How long the last clean-up waits for a thread that still runs.
constexpr DWORD kDestroyWaitMs = 2000;

bool IsActiveState(std::uint32_t state) { return state <= K_VYSOCKSTATE_READY; }

}  // namespace

std::uint32_t VyGeneralListenPort(const CVyData& general) {
    const auto* settings = dynamic_cast<const CVyDataGeneral*>(&general);
    if (settings == nullptr || settings->GetPortNumber() <= 0 || settings->GetPortNumber() > 65535) return 0;
    return static_cast<std::uint32_t>(settings->GetPortNumber());
}

std::string VyConnectionKey(const CVyComputerIdent& local, const CVyComputerIdent& remote) {
    CVySocketEndpoints ends;
    ends.First() = remote;
    ends.Second() = local;
    std::string key;
    return ends.GetKeyText(key);
}

CVyWThrdSocketHandler::CVyWThrdSocketHandler() {
    m_maps[K_VYTRANSPORT_UDP];
    m_maps[K_VYTRANSPORT_TCP];
}

CVyWThrdSocketHandler::~CVyWThrdSocketHandler() {
    DestroyAllThreads();
}

VyResult CVyWThrdSocketHandler::Bind(CVyMsgDistributor* distributor, std::uint16_t messageId, CVyWinThread* owner) {
    if (messageId == 0) return K_VYRES_FAIL;
    if (distributor == nullptr) return K_VYRES_POINTER;
    m_distributor = distributor;
    m_messageId = messageId;
    m_owner = owner;
    return K_VYRES_OK;
}

VyResult CVyWThrdSocketHandler::AttachLock(CVyLockTable* lockTable) {
    if (lockTable == nullptr) return K_VYRES_POINTER;
    m_lockTable = lockTable;
    return m_waiting.AttachLock(lockTable);
}

VyResult CVyWThrdSocketHandler::SetConfiguration(std::int32_t dataType, CVyData*& record) {
    std::unique_ptr<CVyData>* slot = nullptr;
    switch (dataType) {
        case K_VYDT_CONFIG_GENERAL: slot = &m_general; break;
        case K_VYDT_CONFIG_CLIENT_GENERAL: slot = &m_clientGeneral; break;
        case K_VYDT_CONFIG_PREFERENCES: slot = &m_preferences; break;
        default: return K_VYRES_WRONGTYPE;
    }
    slot->reset(record);
    record = nullptr;
    return K_VYRES_OK;
}

CVyData* CVyWThrdSocketHandler::GetConfiguration(std::int32_t dataType) const {
    switch (dataType) {
        case K_VYDT_CONFIG_GENERAL: return m_general.get();
        case K_VYDT_CONFIG_CLIENT_GENERAL: return m_clientGeneral.get();
        case K_VYDT_CONFIG_PREFERENCES: return m_preferences.get();
        default: return nullptr;
    }
}

// ---- the maps

std::int32_t CVyWThrdSocketHandler::TransportOf(const CVyWThrdSocket* thread) {
    return thread->GetKind() == K_VYSOCKETKIND_UDP ? K_VYTRANSPORT_UDP : K_VYTRANSPORT_TCP;
}

std::string CVyWThrdSocketHandler::KeyOf(const CVyWThrdSocket* thread) {
    return VyConnectionKey(thread->GetLocalEnd(), thread->GetRemoteEnd());
}

CVyWThrdSocketHandler::ThreadMap* CVyWThrdSocketHandler::MapOf(std::int32_t transport) {
    auto found = m_maps.find(transport);
    return found == m_maps.end() ? nullptr : &found->second;
}

const CVyWThrdSocketHandler::ThreadMap* CVyWThrdSocketHandler::MapOf(std::int32_t transport) const {
    auto found = m_maps.find(transport);
    return found == m_maps.end() ? nullptr : &found->second;
}

VyResult CVyWThrdSocketHandler::RegisterThread(CVyWThrdSocket* thread) {
    std::unique_ptr<CVyWThrdSocket> owned(thread);
    const VyResult result = FileThread(owned);
    // Not filed: the thread stays the caller's.
    owned.release();
    return result;
}

VyResult CVyWThrdSocketHandler::FileThread(std::unique_ptr<CVyWThrdSocket>& thread) {
    if (!thread) return K_VYRES_POINTER;
    ThreadMap* map = MapOf(TransportOf(thread.get()));
    if (map == nullptr) return K_VYRES_FAIL;
    // try_emplace leaves the owner as it is when the key is taken.
    return map->try_emplace(KeyOf(thread.get()), std::move(thread)).second ? K_VYRES_OK : K_VYRES_DUPLICATE;
}

VyResult CVyWThrdSocketHandler::FindThread(CVyWThrdSocket*& thread, const CVyComputerIdent& local,
                                           const CVyComputerIdent& remote, std::int32_t transport) const {
    thread = nullptr;
    const ThreadMap* map = MapOf(transport);
    if (map == nullptr) return K_VYRES_FAIL;
    auto found = map->find(VyConnectionKey(local, remote));
    if (found == map->end()) return K_VYRES_NOTINLIST;
    thread = found->second.get();
    return K_VYRES_OK;
}

VyResult CVyWThrdSocketHandler::FindThreadFor(CVyWThrdSocket*& thread, const CVySocketData& record) const {
    if (record.IsDatagram() == 0) return FindThread(thread, record.GetLocal(), record.GetRemote(), K_VYTRANSPORT_TCP);
    // A UDP port is filed under its local end alone and sends to whichever remote a record
    // names: a later datagram from the same port goes through it (opening the port again
    // would fail, the port is taken).
    const VyResult found = FindThread(thread, record.GetLocal(), record.GetRemote(), K_VYTRANSPORT_UDP);
    if (found == K_VYRES_OK) return found;
    return FindThread(thread, record.GetLocal(), CVyComputerIdent(), K_VYTRANSPORT_UDP);
}

int CVyWThrdSocketHandler::HasThread(const CVyComputerIdent& local, const CVyComputerIdent& remote,
                                     std::int32_t transport) const {
    CVyWThrdSocket* thread = nullptr;
    return FindThread(thread, local, remote, transport) == K_VYRES_OK ? 1 : 0;
}

std::size_t CVyWThrdSocketHandler::CountThreads() const {
    std::size_t count = 0;
    for (const auto& entry : m_maps) count += entry.second.size();
    return count;
}

std::size_t CVyWThrdSocketHandler::CountAllThreads() const { return CountThreads() + m_unfiled.size(); }

template <typename Visit>
void CVyWThrdSocketHandler::ForEachThread(Visit visit) const {
    for (std::int32_t transport : {K_VYTRANSPORT_UDP, K_VYTRANSPORT_TCP}) {
        const ThreadMap* map = MapOf(transport);
        if (map == nullptr) continue;
        for (const auto& entry : *map) visit(entry.second.get());
    }
    for (const auto& thread : m_unfiled) visit(thread.get());
}

// ---- making threads

bool CVyWThrdSocketHandler::StartThread(CVyWThrdSocket& thread) {
    thread.SetAutoDelete(FALSE);
    thread.SetDistributor(m_distributor, 0);
    return thread.CreateThread() != FALSE;
}

template <typename Thread>
VyResult CVyWThrdSocketHandler::StartKeepingRequest(std::unique_ptr<Thread> thread, CVyMessage*& request) {
    thread->SetPendingRequest(request);
    thread->SetDistributor(m_distributor, 0);
    if (!thread->CreateThread()) {
        // The request goes back to the caller, who answers it; the thread goes.
        request = thread->TakePendingRequest();
        return K_VYRES_FAIL;
    }
    request = nullptr;
    FileOrKeep(std::move(thread));
    return K_VYRES_OK;
}

void CVyWThrdSocketHandler::FileOrKeep(std::unique_ptr<CVyWThrdSocket> thread) {
    if (FileThread(thread) != K_VYRES_OK) {
        m_unfiled.push_back(std::move(thread));
    }
}

VyResult CVyWThrdSocketHandler::StartListener(std::uint32_t port, CVySocketData* record, CVyMessage*& request) {
    CVyComputerIdent local;
    local.SetPort(port);
    std::unique_ptr<CVyWThrdSocketServerListen> listener(new (std::nothrow) CVyWThrdSocketServerListen(local, this, FALSE));
    if (!listener) return K_VYRES_NOMEMORY;
    listener->SetKind(K_VYSOCKETKIND_LISTEN);
    listener->SetEndPoints(CVyComputerIdent(), local, 0);
    if (record != nullptr) {
        listener->SetFlags(record->GetFlags());
        listener->SetOwner(record->GetOwnerId(), record->GetOwnerCookie());
    }
    return StartKeepingRequest(std::move(listener), request);
}

std::unique_ptr<CVyWThrdSocketClient> CVyWThrdSocketHandler::NewClient(const CVySocketData& record) {
    std::unique_ptr<CVyWThrdSocketClient> client(new (std::nothrow) CVyWThrdSocketClient(record.GetRemote(), this, FALSE));
    if (!client) return nullptr;
    client->SetFlags(record.GetFlags());
    client->SetOwner(record.GetOwnerId(), record.GetOwnerCookie());
    client->SetEndPoints(record.GetRemote(), record.GetLocal(), 0);
    client->SetKind(K_VYSOCKETKIND_CLIENT);
    return client;
}

VyResult CVyWThrdSocketHandler::OpenClient(CVySocketDataPtr& record) {
    if (!record) return K_VYRES_POINTER;
    if (HasThread(record->GetLocal(), record->GetRemote(), K_VYTRANSPORT_TCP)) return K_VYRES_DUPLICATE;
    std::unique_ptr<CVyWThrdSocketClient> client = NewClient(*record);
    if (!client) return K_VYRES_POINTER;
    if (!StartThread(*client)) return K_VYRES_FAIL;
    CVyWThrdSocketClient* started = client.get();
    FileOrKeep(std::move(client));
    // Sent once connected. A record the queue refuses stays with the caller, who keeps it
    // waiting for this thread.
    started->QueueSocketData(record);
    return K_VYRES_OK;
}

VyResult CVyWThrdSocketHandler::OpenClientForRequest(CVyWThrdSocket*& thread, CVyMessage*& message) {
    thread = nullptr;
    CVySocketData* record = VySocketDataOfMessage(message);
    if (message == nullptr || record == nullptr) return K_VYRES_POINTER;
    if (HasThread(record->GetLocal(), record->GetRemote(), K_VYTRANSPORT_TCP)) return K_VYRES_DUPLICATE;
    std::unique_ptr<CVyWThrdSocketClient> client = NewClient(*record);
    if (!client) return K_VYRES_POINTER;
    CVyWThrdSocketClient* made = client.get();
    const VyResult result = StartKeepingRequest(std::move(client), message);
    if (result == K_VYRES_OK) thread = made;
    return result;
}

VyResult CVyWThrdSocketHandler::OpenUdp(CVyMessage*& message) {
    CVySocketData* record = VySocketDataOfMessage(message);
    if (message == nullptr || record == nullptr) return K_VYRES_POINTER;
    if (record->GetLocalPort() == 0) return K_VYRES_FAIL;
    std::unique_ptr<CVyWThrdSocketConnectionless> udp(new (std::nothrow) CVyWThrdSocketConnectionless(
        record->GetLocal(), this, record->GetUdpTimerSwitch(), record->GetUdpTimerPeriod(), FALSE));
    if (!udp) return K_VYRES_NOMEMORY;
    udp->SetFlags(record->GetFlags());
    // What the port receives goes to whoever asked for it.
    udp->SetOwner(message->GetSenderId(), static_cast<std::int32_t>(message->GetSourceRef()));
    udp->SetIdleClose(record->GetUdpTimerSwitch(), record->GetUdpTimerPeriod());
    udp->SetKind(K_VYSOCKETKIND_UDP);
    // Only a send has a record to go out; the message alone is answered.
    if (record->GetOperation() != K_VYSOCKOP_SEND) VyTakeSocketData(message).reset();
    return StartKeepingRequest(std::move(udp), message);
}

VyResult CVyWThrdSocketHandler::OpenListener(CVyMessage*& message) {
    CVySocketData* record = VySocketDataOfMessage(message);
    if (message == nullptr || record == nullptr) return K_VYRES_POINTER;
    const std::uint32_t port = record->GetRemotePort();
    if (port < 1 || port > 65535) return K_VYRES_FAIL;
    // The requested listener alone decides the answer: the default listener is the
    // configuration's business and is opened when the configuration arrives.
    return StartListener(port, record, message);
}

VyResult CVyWThrdSocketHandler::OpenDefaultListener() {
    if (m_preferences) return K_VYRES_OK;
    std::uint32_t port = 0;
    if (m_general) {
        port = VyGeneralListenPort(*m_general);
        if (port == 0) return K_VYRES_DUPLICATE;
    } else if (m_clientGeneral) {
        port = K_VYDEFAULT_CLIENT_LISTEN_PORT;
    } else {
        return K_VYRES_POINTER;
    }
    CVyMessage* none = nullptr;
    return StartListener(port, nullptr, none);
}

void CVyWThrdSocketHandler::SuspendAccepting(CVyWThrdSocket* listener) {
    if (auto* listening = dynamic_cast<CVyWThrdSocketServerListen*>(listener)) {
        listening->SetAcceptingSuspended(true);
    }
}

// ---- the idle pass and the wind-down

VyResult CVyWThrdSocketHandler::AdoptAcceptedThread(CVyWThrdSocket* thread) {
    if (thread == nullptr) return K_VYRES_POINTER;
    std::lock_guard<std::mutex> lock(m_adoptedLock);
    m_adopted.emplace_back(thread);
    return K_VYRES_OK;
}

void CVyWThrdSocketHandler::FileAdoptedThreads() {
    std::vector<std::unique_ptr<CVyWThrdSocket>> adopted;
    {
        std::lock_guard<std::mutex> lock(m_adoptedLock);
        adopted.swap(m_adopted);
    }
    for (auto& thread : adopted) {
        // A connection accepted while the wind-down runs goes down with the others.
        if (m_stopping && IsActiveState(thread->GetState())) thread->RequestShutdown();
        // Two live connections never share their ends: a thread filed under the ends of one
        // just accepted serves a connection that has ended (the peer opened the new one from
        // the same port), though that thread may not have wound down yet. The new connection
        // takes the ends, so that a send or close naming them reaches it; the old thread stays
        // unfiled until it is reaped.
        ThreadMap* map = MapOf(TransportOf(thread.get()));
        if (map != nullptr) {
            auto found = map->find(KeyOf(thread.get()));
            if (found != map->end()) {
                m_unfiled.push_back(std::move(found->second));
                found->second = std::move(thread);
                continue;
            }
        }
        FileOrKeep(std::move(thread));
    }
}

void CVyWThrdSocketHandler::RekeyConnectedThreads() {
    for (auto& entry : m_maps) {
        ThreadMap& map = entry.second;
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it->second->GetState() != K_VYSOCKSTATE_READY) continue;
            std::string key = KeyOf(it->second.get());
            if (key == it->first) continue;
            std::unique_ptr<CVyWThrdSocket> thread = std::move(it->second);
            map.erase(it);
            auto filed = map.try_emplace(key, std::move(thread));
            if (!filed.second) m_unfiled.push_back(std::move(thread));
            return;
        }
    }
}

void CVyWThrdSocketHandler::ReapEndedThreads(std::uint32_t& count) {
    count = 0;
    auto reapable = [&count](const std::unique_ptr<CVyWThrdSocket>& thread) {
        DWORD exitCode = 0;
        const BOOL readable = thread->GetExitCode(&exitCode);
        const bool ended = !readable || exitCode != STILL_ACTIVE;
        if (thread->GetState() == K_VYSOCKSTATE_ENDED) {
            if (ended) return true;
            ++count;
            return false;
        }
        // A thread whose operating-system thread is gone is reaped whatever its state said.
        return readable && ended;
    };
    for (auto& entry : m_maps) {
        ThreadMap& map = entry.second;
        for (auto it = map.begin(); it != map.end();) {
            it = reapable(it->second) ? map.erase(it) : std::next(it);
        }
    }
    m_unfiled.erase(std::remove_if(m_unfiled.begin(), m_unfiled.end(), reapable), m_unfiled.end());
    if (m_stopping && CountAllThreads() == 0 && !HasAdoptionsPending()) QuitOwnerLoop();
}

void CVyWThrdSocketHandler::QuitOwnerLoop() {
    if (m_windDownDone) return;
    m_windDownDone = true;
    // A bound owner ends its own loop (it keeps its run state); otherwise the calling thread's.
    if (m_owner == nullptr) ::PostQuitMessage(0);
}

void CVyWThrdSocketHandler::FailRecord(CVySocketDataPtr record) {
    if (!record) return;
    CVyMessage* request = record->GetRequestMessage();
    if (request != nullptr && request->GetKind() == K_VYMSG_KIND_REQUEST) {
        record->SetRequestMessage(nullptr);
        // The record is deleted here; the confirmation goes without it.
        if (request->GetData() == VySocketDataAsData(record.get())) {
            request->SetData(nullptr);
        }
        request->SetCode(K_VYMSG_CODE_FAILED);
        request->Confirm(K_VYTHREAD_CONMGR_ID, m_distributor, true);
    }
}

void CVyWThrdSocketHandler::BeginStop(CVyMessage* message) {
    ForEachThread([](CVyWThrdSocket* thread) {
        if (thread->GetKind() == K_VYSOCKETKIND_LISTEN && thread->HasSocket()) {
            SuspendAccepting(thread);
        }
    });
    // Nobody will take the waiting records any more: their requesters hear so now.
    while (CVySocketDataPtr record = m_waiting.TakeFirst()) FailRecord(std::move(record));
    if (!m_stopping) {
        StopThreads();
        m_stopping = true;
    }
    if (message != nullptr) CVyMessage::ReleaseMessage(message);
}

void CVyWThrdSocketHandler::StopThreads() {
    std::size_t all = 0;
    std::size_t listeners = 0;
    std::size_t closing = 0;
    ForEachThread([&](CVyWThrdSocket* thread) {
        ++all;
        if (thread->GetKind() == K_VYSOCKETKIND_LISTEN) ++listeners;
        if (!IsActiveState(thread->GetState())) ++closing;
    });
    if (all == listeners) {
        ForEachThread([](CVyWThrdSocket* thread) {
            if (IsActiveState(thread->GetState())) thread->RequestShutdown();
        });
        return;
    }
    if (closing > kMaxClosingThreads) return;
    // One unit of the allowance per map visited, UDP first; unfiled threads go with the last
    // map visited.
    std::size_t allowance = kMaxClosingThreads - closing;
    auto askConnections = [](CVyWThrdSocket* thread) {
        if (thread->GetKind() != K_VYSOCKETKIND_LISTEN && IsActiveState(thread->GetState())) {
            thread->RequestShutdown();
        }
    };
    for (std::int32_t transport : {K_VYTRANSPORT_UDP, K_VYTRANSPORT_TCP}) {
        if (allowance == 0) break;
        --allowance;
        const ThreadMap* map = MapOf(transport);
        if (map == nullptr) continue;
        for (const auto& entry : *map) askConnections(entry.second.get());
    }
    for (const auto& thread : m_unfiled) askConnections(thread.get());
}

void CVyWThrdSocketHandler::QuitRemainingThreads() {
    FileAdoptedThreads();
    ForEachThread([](CVyWThrdSocket* thread) {
        if (!thread->HasEnded()) thread->PostQuit(0);
    });
    QuitOwnerLoop();
}

void CVyWThrdSocketHandler::DestroyAllThreads() {
    // A listener may still hand over a connection while the others are deleted; once every
    // listener is gone or cut off from this handler, no new one comes.
    do {
        FileAdoptedThreads();
        for (auto& entry : m_maps) {
            for (auto& filed : entry.second) DeleteThread(std::move(filed.second));
            entry.second.clear();
        }
        for (auto& thread : m_unfiled) DeleteThread(std::move(thread));
        m_unfiled.clear();
    } while (HasAdoptionsPending());
}

bool CVyWThrdSocketHandler::HasAdoptionsPending() {
    std::lock_guard<std::mutex> lock(m_adoptedLock);
    return !m_adopted.empty();
}

void CVyWThrdSocketHandler::DeleteThread(std::unique_ptr<CVyWThrdSocket> thread) {
    // A thread object is never deleted under its running thread: it is told to quit first.
    DWORD exitCode = 0;
    if (thread->GetExitCode(&exitCode) && exitCode == STILL_ACTIVE) {
        thread->PostQuit(0);
        if (::WaitForSingleObject(thread->GetThreadHandle(), kDestroyWaitMs) != WAIT_OBJECT_0) {
            // Still running: freeing the object would pull it from under its own thread. It
            // is left allocated, and cut off from this handler, which may go away next.
            thread->DetachHost();
            TraceLeftRunning(thread.get());
            thread.release();
        }
    }
}

void CVyWThrdSocketHandler::TraceLeftRunning(const CVyWThrdSocket* thread) {
    if (m_distributor == nullptr || !VyTraceWanted(K_VYTHREAD_LOG_ID)) return;
    VyPostTraceLine(m_distributor, m_messageId, K_VYTHREAD_LOG_ID, NextSequenceNumber(),
                    "CVyWThrdSocketHandler::DestroyAllThreads()",
                    VyTraceFormat("Left running >%s< [%p]", thread->GetName().c_str(),
                                  static_cast<const void*>(thread)));
}

// ---- IVySocketThreadHost

std::uint32_t CVyWThrdSocketHandler::NextSequenceNumber() {
    const std::int32_t next = m_owner != nullptr ? m_owner->IncrementSequenceCounter() : ++m_ownSequence;
    return static_cast<std::uint32_t>(next);
}

VyResult CVyWThrdSocketHandler::PostToOwner(std::uint16_t receiverId, std::uint16_t senderId, CVyMessage* message) {
    if (message == nullptr) return K_VYRES_POINTER;
    return message->Post(receiverId, senderId, m_distributor, NextSequenceNumber(), true, false);
}

void CVyWThrdSocketHandler::GetClientPorts(CVyMapPort& ports) {
    std::string text;
    m_ports.GetText(text);
    ports.SetFromText(text);
}
