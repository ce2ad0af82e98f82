// The TSP manager's work on what the provider server thread sends: line sets (with LINE_CREATE
// and LINE_REMOVE), call records routed to their calls and lines, phone-number lists, and
// PIPEDATA documents that arrive over a socket.
#include "tsp/tsp_manager_win32.h"

#include "foundation/phone_number.h"
#include "net/socket_data.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "tsp/call_handles.h"
#include "tsp/call_thread_win32.h"
#include "tsp/line_thread_win32.h"
#include "tsp/socket_pipe_pieces.h"
#include "tsp/tapi_call.h"
#include "tsp/tsp_line_event.h"
#include "tsp/tsp_record_types.h"

namespace {

constexpr std::int32_t kCommand = 1;
constexpr std::int32_t kSubcommand = 5;

template <typename T>
T* RecordOf(CVyMessage* message) {
    return message != nullptr && message->GetData() != nullptr ? VyRecordAs<T>(message->GetData()) : nullptr;
}

}  // namespace

// ---- the line set

VyResult CVyTSPManagerSNOM::OnLineSet(CVyMessage* message) {
    if (auto* incoming = RecordOf<CVyTAPILineDataManager>(message)) {
        UpdateLineSet(*incoming);
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

void CVyTSPManagerSNOM::UpdateLineSet(const CVyTAPILineDataManager& incoming) {
    for (const std::string& identifier : m_set.MissingFrom(incoming)) {
        RemoveLine(identifier);
    }
    // Until TAPI has enumerated, it could not be told of a line: such lines are not taken.
    if (m_lineCreateProc != nullptr) {
        for (const CVyTAPILineData* line : m_set.NewIn(incoming)) {
            AddLine(*line);
        }
    }
    if (!m_set.IsEmpty()) {
        m_lineListArrived = true;
    }
}

void CVyTSPManagerSNOM::RemoveLine(const std::string& identifier) {
    std::uint32_t deviceId = 0;
    if (VyFailed(m_set.Remove(identifier, deviceId))) {
        return;
    }
    // A line TAPI never numbered is unknown to it: it just goes.
    if (!CVyTSPLineSet::IsTemporaryId(deviceId)) {
        SendLineRemove(deviceId);
    }
    WithLineOfDevice(deviceId, [](CVyTSPLineSNOM& line) { line.StopThread(0); });
}

void CVyTSPManagerSNOM::AddLine(const CVyTAPILineData& line) {
    const std::uint32_t temporaryId = m_set.NextTemporaryId();
    if (temporaryId == 0) {
        return;
    }
    if (m_devicesAssigned && !SendLineCreate(temporaryId)) {
        return;
    }
    m_set.Add(line, temporaryId);
}

bool CVyTSPManagerSNOM::SendLineCreate(std::uint32_t temporaryId) {
    CVyTSPLineEvent event(m_gate);
    event.lineMessage = K_VYLINE_CREATE;
    event.hProvider = m_hProvider;
    event.deviceId = temporaryId;
    return VySucceeded(event.SetEventProc(m_lineCreateProc)) && VySucceeded(event.Send());
}

bool CVyTSPManagerSNOM::SendLineRemove(std::uint32_t deviceId) {
    CVyTSPLineEvent event(m_gate);
    event.lineMessage = K_VYLINE_REMOVE;
    event.deviceId = deviceId;
    return VySucceeded(event.SetEventProc(m_lineCreateProc)) && VySucceeded(event.Send());
}

// ---- call records

VyResult CVyTSPManagerSNOM::OnCallRecord(CVyMessage* message) {
    auto* record = RecordOf<CVyTAPICall>(message);
    if (record == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_POINTER);
    }
    const CVyTAPICall copy = *record;
    if (RouteCallRecord(copy, message->GetKind(), message->GetCode(), message)) {
        if (message != nullptr) {
            CVyMessage::ReleaseMessage(message);
        }
        return SetLastResult(K_VYRES_OK);
    }
    if (message->GetKind() != K_VYMSG_KIND_REQUEST) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_NOTINLIST);
    }
    // Nobody serves the request: it goes back refused.
    message->SetCode(K_VYMSG_CODE_REFUSED);
    return SetLastResult(message->Confirm(GetMessageId(), GetDistributor(), true));
}

bool CVyTSPManagerSNOM::RouteCallRecord(const CVyTAPICall& record, std::int32_t kind, std::int32_t code,
                                        CVyMessage*& message) {
    VyResult posted = K_VYRES_NOTINLIST;
    if (WithCall(record.hCall, [&](CVyTSPLineSNOM&, CVyTSPCallSNOM& call) {
            posted = PostCallCopy(record, kind, code, call.GetMessageId());
        }) &&
        VySucceeded(posted)) {
        return true;
    }
    if (record.foreignHandle != 0) {
        bool found = false;
        ForEachLine([&](CVyTSPLineSNOM& line) {
            if (found) {
                return;
            }
            auto calls = line.LockCalls();
            CVyTSPCallSNOM* call = nullptr;
            if (VySucceeded(line.GetCallById(record.foreignHandle, call)) && call != nullptr) {
                found = true;
                posted = PostCallCopy(record, kind, code, call->GetMessageId());
            }
        });
        if (found && VySucceeded(posted)) {
            return true;
        }
    }
    const CVyTAPILineData* known = record.lineName.empty() ? nullptr : m_set.FindByLineName(record.lineName);
    if (known == nullptr) {
        return false;
    }
    posted = K_VYRES_NOTINLIST;
    WithLineOfDevice(static_cast<std::uint32_t>(known->deviceId), [&](CVyTSPLineSNOM& line) {
        if (message == nullptr) {
            posted = PostCallCopy(record, kind, code, line.GetMessageId());
            return;
        }
        if (kind == K_VYMSG_KIND_CONFIRMATION) {
            message->SetSenderId(line.GetMessageId());  // a confirmation goes to its "sender"
        }
        posted = message->Post(line.GetMessageId(), GetMessageId(), GetDistributor(),
                               static_cast<std::uint32_t>(IncrementSequenceCounter()), false, false);
        if (VySucceeded(posted)) {
            message = nullptr;  // the line's now
        }
    });
    return VySucceeded(posted);
}

VyResult CVyTSPManagerSNOM::PostCallCopy(const CVyTAPICall& record, std::int32_t kind, std::int32_t code,
                                         std::uint16_t targetId) {
    CVyMessage* copy = nullptr;
    if (!CVyMessage::NewMessageWithData(copy, K_VYDT_TAPI_CALL)) {
        return K_VYRES_NOMEMORY;
    }
    *VyRecordAs<CVyTAPICall>(copy->GetData()) = record;
    copy->Init(kind, copy->GetData(), K_VYDT_TAPI_CALL, kCommand, kSubcommand, code);
    if (kind == K_VYMSG_KIND_CONFIRMATION) {
        copy->SetSenderId(targetId);  // a confirmation goes to its "sender"
    }
    return copy->Post(targetId, GetMessageId(), GetDistributor(), static_cast<std::uint32_t>(IncrementSequenceCounter()),
                      true, false);
}

// ---- phone-number lists

VyResult CVyTSPManagerSNOM::OnPhoneNumbers(CVyMessage* message) {
    auto* numbers = RecordOf<CVyCTIPhoneNumberHandler>(message);
    const std::string phoneKey = numbers != nullptr ? numbers->GetIdentifier() : std::string();
    if (!phoneKey.empty()) {
        ForEachLine([&](CVyTSPLineSNOM& line) {
            CVyMessage* clone = nullptr;
            if (line.GetPhoneKey() != phoneKey || VyFailed(message->Clone(clone))) {
                return;
            }
            clone->Post(line.GetMessageId(), GetMessageId(), GetDistributor(),
                        static_cast<std::uint32_t>(IncrementSequenceCounter()), true, false);
        });
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

// ---- PIPEDATA over a socket

VyResult CVyTSPManagerSNOM::OnSocketData(CVyMessage* message) {
    CVySocketDataPtr data = VyTakeSocketData(message);
    CVyMessage::ReleaseMessage(message);
    if (!data || data->GetPayloadForm() != K_VYPAYLOAD_TEXT) {
        return SetLastResult(K_VYRES_WRONGTYPE);
    }
    // Line sets and call records steer TAPI's lines: only this computer may send them.
    if (!VyIsLoopbackPeer(data->GetRemote().GetAddress())) {
        return SetLastResult(K_VYRES_FAIL);
    }
    std::vector<std::string> pieces;
    const VyResult split = VySplitPipeDocuments(data->GetTextPayload(), pieces);
    if (VyFailed(split)) {
        return SetLastResult(split);
    }
    // Every piece goes through the manager's own handlers, whatever receiver it names.
    for (const std::string& piece : pieces) {
        CVySocketPipeItem item;
        if (VyFailed(VyReadSocketPipeItem(piece, item))) {
            continue;
        }
        if (item.kind == K_VYSOCKETPIPE_CALL) {
            CVyMessage* none = nullptr;
            RouteCallRecord(item.call, item.messageType, item.code, none);
        } else if (item.kind == K_VYSOCKETPIPE_LINE_SET) {
            UpdateLineSet(item.lines);
        }
    }
    return SetLastResult(K_VYRES_OK);
}
