#include "pipes/pipe_threads.h"

#include <cstring>
#include <utility>

#include "foundation/error_text_win32.h"
#include "pipes/pipe_security.h"
#include "threads/trace.h"
#include "threads/distributor.h"
#include "threads/message.h"

namespace {

// Most reads one step takes while they complete at once.
constexpr int kReadsPerStep = 64;

// The PIPEDATA record of a message, or null when it carries none.
CVyPIPEData* PipeRecordOf(CVyMessage* message) {
    if (message->GetDataType() != K_VYDT_PIPEDATA || message->GetData() == nullptr) return nullptr;
    return static_cast<CVyPIPEData*>(message->GetData());
}

}  // namespace

// ---------------------------------------------------------------------------------------

CVyWThrdPIPE::CVyWThrdPIPE(std::int32_t role, const std::string& pipeName)
    : CVyWinThread(FALSE), m_role(role), m_pipeName(pipeName) {
    SetName(pipeName.c_str());
    SetIdRouting(TRUE);
}

CVyWThrdPIPE::~CVyWThrdPIPE() {
    if (m_pendingRequest != nullptr) CVyMessage::ReleaseMessage(m_pendingRequest);
}

void CVyWThrdPIPE::SetPipeName(const std::string& pipeName) {
    m_pipeName = pipeName;
    SetName(pipeName.c_str());
}

std::string CVyWThrdPIPE::GetModuleName() const {
    std::lock_guard<std::mutex> guard(m_moduleNameLock);
    return m_moduleName;
}

void CVyWThrdPIPE::SetModuleName(const std::string& name) {
    std::lock_guard<std::mutex> guard(m_moduleNameLock);
    m_moduleName = name;
}

void CVyWThrdPIPE::SetPendingRequest(CVyMessage* request) {
    if (m_pendingRequest != nullptr) CVyMessage::ReleaseMessage(m_pendingRequest);
    m_pendingRequest = request;
}

CVyMessage* CVyWThrdPIPE::TakePendingRequest() {
    CVyMessage* request = m_pendingRequest;
    m_pendingRequest = nullptr;
    return request;
}

BOOL CVyWThrdPIPE::StartRegistered() {
    if (!CreateThread()) return FALSE;
    if (GetDistributor() == nullptr || GetMessageId() == 0) return TRUE;
    const ULONGLONG end = ::GetTickCount64() + K_VYPIPE_REGISTER_WAIT_MS;
    // The thread registers at the start of its own initialisation, right after its queue
    // exists; until then the distributor does not know the id.
    while (!GetDistributor()->IsRegistered(GetMessageId()) && !HasEnded() && ::GetTickCount64() < end) ::Sleep(1);
    return TRUE;
}

void CVyWThrdPIPE::ConfirmPending(std::int32_t code, bool keep) {
    if (m_pendingRequest == nullptr) return;
    if (m_pendingRequest->GetKind() == K_VYMSG_KIND_REQUEST && GetDistributor() != nullptr) {
        CVyMessage* answer = nullptr;
        if (VySucceeded(m_pendingRequest->Clone(answer))) {
            answer->SetCode(code);
            answer->Confirm(GetMessageId(), GetDistributor(), true);
        }
        if (keep) return;
    }
    CVyMessage::ReleaseMessage(m_pendingRequest);
    m_pendingRequest = nullptr;
}

void CVyWThrdPIPE::TraceFailure(const char* method, const char* what, DWORD error) {
    if (!VyTraceWanted(GetLogThreadId())) return;
    std::string systemText;
    VyGetErrorText(systemText, error);
    TraceLine(method, VyTraceFormat("<%s> %s: (%lu) %s", m_pipeName.c_str(), what, static_cast<unsigned long>(error),
                                    systemText.c_str()));
}

void CVyWThrdPIPE::StartStepTimer() {
    if (GetTimerId() == 0) SetTimerId(::SetTimer(nullptr, 0, K_VYPIPE_STEP_MS, nullptr));
}

void CVyWThrdPIPE::StopStepTimer() {
    if (GetTimerId() != 0) ::KillTimer(nullptr, GetTimerId());
    SetTimerId(0);
}

// ---------------------------------------------------------------------------------------

CVyWThrdPIPEConnection::CVyWThrdPIPEConnection(std::int32_t role, const std::string& pipeName)
    : CVyWThrdPIPE(role, pipeName),
      m_readEvent(K_VYPIPE_SIGNAL_READ, K_VYEVENT_MANUALRESET, false),
      m_writeEvent(K_VYPIPE_SIGNAL_WRITE, K_VYEVENT_MANUALRESET, false),
      m_readBuffer(K_VYPIPE_BUFFER_BYTES, 0) {
    m_readOverlapped.hEvent = m_readEvent.GetHandle();
    m_writeOverlapped.hEvent = m_writeEvent.GetHandle();
}

CVyWThrdPIPEConnection::~CVyWThrdPIPEConnection() {
    // The thread has ended (or never ran): nothing of it runs on any more.
    ClosePipe();
}

VyResult CVyWThrdPIPEConnection::OnVyMsgInfo(CVyMessage* message) {
    CVyPIPEData* record = PipeRecordOf(message);
    if (record == nullptr || record->GetDirection() != K_VYPIPE_DIRECTION_SEND) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    std::unique_ptr<CVyPIPEData> queued(record);
    const VyResult result = m_queue.AddTail(queued);
    if (VySucceeded(result)) {
        // The queue owns the record now; the message goes without it.
        CVyMessage::ReleaseMessageKeepData(message);
    } else {
        // The full queue refused it: it goes with its message.
        queued.release();
        CVyMessage::ReleaseMessage(message);
    }
    return SetLastResult(result);
}

VyResult CVyWThrdPIPEConnection::OnVyMsgInfoKillThread(CVyMessage* message) {
    if (message != nullptr) CVyMessage::ReleaseMessage(message);
    if (GetRunState() != K_VYRUNSTATE_QUITTING) SetRunState(K_VYRUNSTATE_PIPE_CLIENT);
    return SetLastResult(K_VYRES_OK);
}

BOOL CVyWThrdPIPEConnection::RunDoSomething() {
    if (!m_pipe.IsValid()) return FALSE;
    if (m_readPending || m_writePending) {
        HANDLE events[2];
        DWORD count = 0;
        if (m_readPending) events[count++] = m_readEvent.GetHandle();
        if (m_writePending) events[count++] = m_writeEvent.GetHandle();
        ::WaitForMultipleObjects(count, events, FALSE, K_VYPIPE_STEP_MS);
        // Whichever woke the wait, the write is looked at here and the read in the loop below.
        if (m_writePending) FinishWrite();
    }
    // Reads that complete at once are taken in the same step, so a long message or a run of
    // messages does not wait a timer period per read.
    for (int read = 0; read < kReadsPerStep && GetRunState() != K_VYRUNSTATE_PIPE_CLIENT; ++read) {
        if (m_readPending) FinishRead();
        if (m_readPending || GetRunState() == K_VYRUNSTATE_PIPE_CLIENT) break;
        StartRead();
    }
    if (GetRunState() != K_VYRUNSTATE_PIPE_CLIENT) StartWrites();
    if (GetRunState() == K_VYRUNSTATE_PIPE_CLIENT) EndConnection();
    return FALSE;
}

void CVyWThrdPIPEConnection::FinishWrite() {
    DWORD written = 0;
    if (::GetOverlappedResult(m_pipe.Get(), &m_writeOverlapped, &written, FALSE)) {
        m_writePending = false;
        m_writeBytes.clear();
        return;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_IO_INCOMPLETE) return;
    m_writePending = false;
    m_writeBytes.clear();
    TraceFailure("CVyWThrdPIPEConnection::RunDoSomething()", "write failed", error);
    SetRunState(K_VYRUNSTATE_PIPE_CLIENT);
}

void CVyWThrdPIPEConnection::FinishRead() {
    DWORD bytes = 0;
    if (::GetOverlappedResult(m_pipe.Get(), &m_readOverlapped, &bytes, FALSE)) {
        m_readPending = false;
        TakeChunk(bytes);
        if (!m_discarding) HandleMessage();
        m_message.clear();
        m_discarding = false;
        return;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_IO_INCOMPLETE) return;
    m_readPending = false;
    if (error == ERROR_MORE_DATA) {
        // A part of a longer message: the next read goes on with the same message.
        TakeChunk(bytes);
        return;
    }
    m_message.clear();
    TraceFailure("CVyWThrdPIPEConnection::RunDoSomething()", "read failed", error);
    SetRunState(K_VYRUNSTATE_PIPE_CLIENT);
}

void CVyWThrdPIPEConnection::TakeChunk(DWORD bytes) {
    if (bytes > K_VYPIPE_READ_BYTES) bytes = K_VYPIPE_READ_BYTES;
    if (m_discarding) return;
    if (m_message.size() + bytes > K_VYPIPEDATA_MAX_TEXT_BYTES) {
        // Too long to be taken: the rest of it is read and dropped.
        TraceLine("CVyWThrdPIPEConnection::RunDoSomething()",
                  VyTraceFormat("<%s> message above %u bytes dropped", GetPipeName().c_str(),
                                static_cast<unsigned>(K_VYPIPEDATA_MAX_TEXT_BYTES)));
        m_discarding = true;
        m_message.clear();
        return;
    }
    m_message.append(m_readBuffer.data(), bytes);
}

void CVyWThrdPIPEConnection::HandleMessage() {
    // The text ends at its terminating zero (or at the end of what arrived).
    const std::size_t end = m_message.find('\0');
    if (end != std::string::npos) m_message.resize(end);
    if (GetTargetId() == 0 || GetRunState() == K_VYRUNSTATE_PIPE_CLIENT || GetDistributor() == nullptr) return;

    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_PIPEDATA)) {
        SetLastResult(K_VYRES_NOMEMORY);
        return;
    }
    CVyPIPEData* record = static_cast<CVyPIPEData*>(message->GetData());
    if (VyFailed(record->ReadFromText(m_message))) {
        // Not a PIPEDATA text: dropped, the connection stays.
        TraceLine("CVyWThrdPIPEConnection::RunDoSomething()",
                  VyTraceFormat("<%s> received text is no PIPEDATA, dropped", GetPipeName().c_str()));
        CVyMessage::ReleaseMessage(message);
        SetLastResult(K_VYRES_FAIL);
        return;
    }
    record->SetDirection(K_VYPIPE_DIRECTION_RECEIVED);
    record->GetPipeName() = GetPipeName();
    if (GetModuleName().empty()) SetModuleName(record->GetPipeClientModuleName());
    message->SetKindCommand(K_VYMSG_KIND_INFO, K_VYPIPE_MSG_COMMAND, K_VYPIPE_MSG_SUBCOMMAND);
    message->Post(GetTargetId(), 0, GetDistributor(), static_cast<std::uint32_t>(IncrementSequenceCounter()), true,
                  false);
}

void CVyWThrdPIPEConnection::StartRead() {
    if (m_readPending) return;
    ::ResetEvent(m_readEvent.GetHandle());
    std::memset(&m_readOverlapped, 0, sizeof(m_readOverlapped));
    m_readOverlapped.hEvent = m_readEvent.GetHandle();
    if (::ReadFile(m_pipe.Get(), m_readBuffer.data(), K_VYPIPE_READ_BYTES, nullptr, &m_readOverlapped)) {
        // Completed at once; the next step takes it.
        m_readPending = true;
        return;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_IO_PENDING || error == ERROR_MORE_DATA) {
        m_readPending = true;
        return;
    }
    TraceFailure("CVyWThrdPIPEConnection::RunDoSomething()", "read failed", error);
    SetRunState(K_VYRUNSTATE_PIPE_CLIENT);
}

void CVyWThrdPIPEConnection::StartWrites() {
    // Writes that complete at once are followed by the next one in the same step, so queued
    // records go out back to back.
    while (!m_writePending && !m_queue.IsEmpty()) {
        std::unique_ptr<CVyPIPEData> record;
        if (VyFailed(m_queue.RemoveHead(record))) return;
        if (record->GetId() == 0) record->GetId() = ++m_idCounter;
        if (FillsModuleName() && record->GetPipeClientModuleName().empty()) {
            record->GetPipeClientModuleName() = GetModuleName();
        }
        std::string text;
        if (VyFailed(record->WriteToText(text))) {
            // A record without a text form (a name the writer refuses) cannot go out.
            TraceLine("CVyWThrdPIPEConnection::RunDoSomething()",
                      VyTraceFormat("<%s> record %u has no text form, dropped", GetPipeName().c_str(),
                                    static_cast<unsigned>(record->GetId())));
            continue;
        }
        m_writeBytes = text;
        m_writeBytes.push_back('\0');

        ::ResetEvent(m_writeEvent.GetHandle());
        std::memset(&m_writeOverlapped, 0, sizeof(m_writeOverlapped));
        m_writeOverlapped.hEvent = m_writeEvent.GetHandle();
        m_writePending = true;
        if (::WriteFile(m_pipe.Get(), m_writeBytes.data(), static_cast<DWORD>(m_writeBytes.size()), nullptr,
                        &m_writeOverlapped)) {
            FinishWrite();
            continue;
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_IO_PENDING) return;
        TraceFailure("CVyWThrdPIPEConnection::RunDoSomething()", "write failed", error);
        m_writePending = false;
        m_writeBytes.clear();
        m_queue.AddHead(record);
        SetRunState(K_VYRUNSTATE_PIPE_CLIENT);
        return;
    }
}

void CVyWThrdPIPEConnection::ClosePipe() {
    if (!m_pipe.IsValid()) return;
    if (m_readPending || m_writePending) {
        ::CancelIo(m_pipe.Get());
        // The cancelled operations still own the buffers until they have completed.
        DWORD bytes = 0;
        if (m_readPending) ::GetOverlappedResult(m_pipe.Get(), &m_readOverlapped, &bytes, TRUE);
        if (m_writePending) ::GetOverlappedResult(m_pipe.Get(), &m_writeOverlapped, &bytes, TRUE);
        m_readPending = false;
        m_writePending = false;
    }
    m_writeBytes.clear();
    m_message.clear();
    if (GetRole() == K_VYPIPE_ROLE_ACCEPTED) ::DisconnectNamedPipe(m_pipe.Get());
    m_pipe.Close();
}

void CVyWThrdPIPEConnection::EndConnection() {
    ClosePipe();
    MarkClosing();
    SetRunState(K_VYRUNSTATE_QUITTING);
    StopStepTimer();
    OnEnded();
    ::PostQuitMessage(0);
}

// ---------------------------------------------------------------------------------------

CVyWThrdPIPEClient::CVyWThrdPIPEClient(const std::string& pipeName, const std::string& moduleName)
    : CVyWThrdPIPEConnection(K_VYPIPE_ROLE_CLIENT, pipeName) {
    SetModuleName(moduleName);
}

BOOL CVyWThrdPIPEClient::VyInitInstance() {
    bool connected = false;
    CVyHandle pipe(VyOpenPipeClient(GetPipeName()));
    if (!pipe.IsValid() && ::GetLastError() == ERROR_PIPE_BUSY &&
        ::WaitNamedPipeA(GetPipeName().c_str(), K_VYPIPE_BUSY_WAIT_MS)) {
        // Every instance was taken for a moment (a server makes the next one after each
        // connection): one more try once an instance is free.
        pipe.Reset(VyOpenPipeClient(GetPipeName()));
    }
    if (!pipe.IsValid()) {
        TraceFailure("CVyWThrdPIPEClient::VyInitInstance()", "cannot open the pipe", ::GetLastError());
    } else {
        DWORD mode = PIPE_READMODE_MESSAGE;
        if (::SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr)) {
            m_pipe = std::move(pipe);
            connected = true;
            StartStepTimer();
        } else {
            TraceFailure("CVyWThrdPIPEClient::VyInitInstance()", "cannot set message mode", ::GetLastError());
        }
    }
    if (!connected) MarkClosing();
    // Connected: the request stays pending for the ENDED at the end.
    ConfirmPending(connected ? K_VYMSG_CODE_SUCCEEDED : K_VYMSG_CODE_FAILED, connected);
    return connected ? TRUE : FALSE;
}

void CVyWThrdPIPEClient::VyExitInstance() {
    StopStepTimer();
    ClosePipe();
    MarkClosing();
    // A connection made to quit without its step (its owner gave up waiting) still tells the
    // requester that it has ended.
    ConfirmPending(K_VYMSG_CODE_ENDED, false);
}

void CVyWThrdPIPEClient::OnEnded() { ConfirmPending(K_VYMSG_CODE_ENDED, false); }

// ---------------------------------------------------------------------------------------

CVyWThrdPIPEServerClient::CVyWThrdPIPEServerClient(CVyHandle pipe, const std::string& pipeName)
    : CVyWThrdPIPEConnection(K_VYPIPE_ROLE_ACCEPTED, pipeName) {
    m_pipe = std::move(pipe);
}

CVyWThrdPIPEServerClient::~CVyWThrdPIPEServerClient() = default;

BOOL CVyWThrdPIPEServerClient::VyInitInstance() {
    StartStepTimer();
    return TRUE;
}

void CVyWThrdPIPEServerClient::VyExitInstance() {
    StopStepTimer();
    ClosePipe();
}
