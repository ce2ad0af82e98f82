// A stand-in for the TSP line of the call threads under test: a thread on the line's id
// that takes the calls' LINE_CALLSTATE and LINE_NEWCALL requests, records them and answers
// them (LINE_NEWCALL with the htCall the test chose, as TAPI writes it; a LINE_CALLSTATE
// confirmed, or sent back as lost when the test says), and the line's side of the call
// interface: the calls' table entries and, when the test asks for it, the call features.
#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <vector>

#include "threads/message.h"
#include "tools/stand_in_thread_win32.h"
#include "tsp/call_handles.h"
#include "tsp/call_line_win32.h"
#include "tsp/tsp_line_event.h"
#include "tsp/tsp_record_types.h"

struct CLineEventSeen {
    DWORD lineMessage = 0;
    HTAPICALL htCall = nullptr;
    std::uint32_t handle = 0;  // the call's HDRVCALL value
    DWORD callState = 0;
    DWORD callStateMode = 0;
    DWORD_PTR mediaMode = 0;
};

struct CCallInfoSeen {
    std::uint32_t kind = 0;
    std::uint32_t callState = 0;
    std::uint32_t features = 0;
    std::uint32_t features2 = 0;
};

class CCallLineStandIn : public CVyStandInThread, public IVyTSPCallLine {
public:
    static constexpr std::uint16_t kServerId = 2165;

    CCallLineStandIn(CVyMsgDistributor* distributor, std::uint16_t id)
        : CVyStandInThread(distributor, id, "LINE_STAND_IN") {}
    ~CCallLineStandIn() override {
        for (CVyMessage* message : m_heldNewCalls) CVyMessage::ReleaseMessage(message);
    }

    // Settings.
    void SetNewCallHandle(HTAPICALL htCall) {
        // Null is a useful value too: it plays a TAPI that took no handle for the new call.
        Change([&] { m_newHtCall = htCall; });
    }
    // The next count LINE_CALLSTATE requests come back as lost (SIGNAL).
    void LoseNextReports(int count) {
        // The count replaces what is left of an earlier one. LINE_NEWCALL requests do not use it
        // up.
        Change([&] { m_toLose = count; });
    }
    // TRUE: LINE_NEWCALL requests wait for ReleaseNewCalls before they are answered.
    void HoldNewCalls(bool hold) {
        // Setting this back to false does not answer what is already held; that takes
        // ReleaseNewCalls.
        Change([&] { m_holdNewCalls = hold; });
    }
    void ReleaseNewCalls() {
        std::vector<CVyMessage*> held;
        // The swap empties the list in one step and the confirmations run after it. A request that
        // arrives meanwhile goes into the emptied list and waits for the next release.
        Change([&] { held.swap(m_heldNewCalls); });
        for (CVyMessage* message : held) {
            message->SetCode(K_VYMSG_CODE_SUCCEEDED);
            message->Confirm(GetMessageId(), GetDistributor(), true);
        }
    }
    // FALSE: LINE_CALLSTATE requests are taken but never answered.
    void SetAnswering(bool answering) {
        // A pending loss comes first: while LoseNextReports has a count left, a report is sent
        // back even with answering off.
        Change([&] { m_answering = answering; });
    }
    // The features the line computes; without them the call computes its own.
    void SetComputedFeatures(std::uint32_t features, std::uint32_t features2, std::uint32_t turnConnectedInto) {
        // A turnConnectedInto of 0 leaves the state alone. Nothing sets m_computes back, so the
        // line keeps computing for the rest of the test.
        Change([&] {
            m_computes = true;
            m_features = features;
            m_features2 = features2;
            m_connectedBecomes = turnConnectedInto;
        });
    }

    std::vector<CLineEventSeen> Events() {
        // The caller gets a copy, which it can walk while the thread goes on appending.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // The call states reported so far, in order.
    std::vector<DWORD> States() {
        std::vector<DWORD> states;
        for (const CLineEventSeen& event : Events()) {
            // LINE_NEWCALL events are left out, so positions here differ from those in Events: an
            // incoming call that has reported once gives two events but one state.
            if (event.lineMessage == K_VYLINE_CALLSTATE) states.push_back(event.callState);
        }
        return states;
    }
    bool WaitEvents(std::size_t count) {
        // Counts LINE_NEWCALL requests as well, unlike a wait on States.
        return WaitFor([&] { return m_events.size() >= count; }, K_WAIT_MS);
    }
    bool IsRegistered(std::uint32_t handle) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_registered.count(handle) != 0;
    }
    bool HasInfo(std::uint32_t handle, CCallInfoSeen& info) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto entry = m_info.find(handle);
        // A call that has left has no entry any more; info then stays as the caller passed it.
        if (entry == m_info.end()) return false;
        info = entry->second;
        return true;
    }
    bool WaitLeft(std::uint32_t handle) {
        // The second condition tells a call that has left from one that was not registered at all.
        return WaitFor([&] { return m_registered.count(handle) == 0 && m_left.count(handle) != 0; }, K_WAIT_MS);
    }

    // ---- the call interface
    VyResult RegisterCall(HDRVCALL hdCall, std::uint32_t kind) override {
        VyResult result = K_VYRES_OK;
        Change([&] {
            const std::uint32_t handle = VyCallHandleOf(hdCall);
            // A second registration of a live handle fails and leaves the stored kind as it was.
            // After LeaveCall the same handle is accepted again.
            if (!m_registered.insert(handle).second) {
                result = K_VYRES_FAIL;
                return;
            }
            m_info[handle].kind = kind;
        });
        return result;
    }
    void LeaveCall(HDRVCALL hdCall) override {
        Change([&] {
            const std::uint32_t handle = VyCallHandleOf(hdCall);
            m_registered.erase(handle);
            m_info.erase(handle);
            m_left.insert(handle);
        });
    }
    VyResult SetCallInfo(HDRVCALL hdCall, std::uint32_t kind, std::uint32_t callState, std::uint32_t features,
                         std::uint32_t features2) override {
        VyResult result = K_VYRES_OK;
        Change([&] {
            const auto entry = m_info.find(VyCallHandleOf(hdCall));
            // Registration must come first. Info that arrives after LeaveCall fails instead of
            // bringing the entry back.
            if (entry == m_info.end()) {
                result = K_VYRES_FAIL;
                return;
            }
            entry->second = CCallInfoSeen{kind, callState, features, features2};
        });
        return result;
    }
    VyResult ComputeCallFeatures(std::uint32_t& features, std::uint32_t& features2, std::uint32_t& callState,
                                 std::uint32_t, HDRVCALL) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // This failure makes the call compute its own features; the output values are not touched.
        if (!m_computes) return K_VYRES_FAIL;
        features = m_features;
        features2 = m_features2;
        // The state is input and output at once: 0x100 is replaced by the configured state, any
        // other value passes through.
        if (callState == 0x100 && m_connectedBecomes != 0) callState = m_connectedBecomes;
        return K_VYRES_OK;
    }
    DWORD GetDeviceId() const override { return 7; }
    std::string GetLineName() const override { return "line 1"; }
    // This text comes back as the calling number in the commands that a start request dials.
    std::string GetAddressPart() const override { return "201"; }
    std::uint16_t GetServerId() const override { return kServerId; }
    std::uint16_t GetLineMessageId() const override { return GetMessageId(); }
    HTAPILINE GetHtLine() const override { return reinterpret_cast<HTAPILINE>(static_cast<std::uintptr_t>(0x1100)); }

protected:
    // The message leaves by one way on each path: handed on as not handled, kept in the held list,
    // released, posted back or confirmed.
    VyResult OnVyMsgRequest(CVyMessage* message) override {
        if (message->GetDataType() != K_VYDT_TSP_LINE_EVENT || message->GetData() == nullptr) {
            return ReleaseNotHandled(message);
        }
        auto* event = VyRecordAs<CVyTSPLineEvent>(message->GetData());
        bool lose = false;
        bool answer = true;
        bool hold = false;
        // Recording the event and choosing its treatment happen in one step before any reply goes
        // out, so a test that sees the reply's effect also finds the event in the list.
        Change([&] {
            CLineEventSeen seen;
            seen.lineMessage = event->lineMessage;
            // Copied before the new handle is written below, so a LINE_NEWCALL event shows the
            // htCall the call sent, not the one it received.
            seen.htCall = event->htCall;
            seen.handle = VyCallHandleOf(event->hdCall);
            seen.callState = event->callState;
            seen.callStateMode = event->callStateMode;
            seen.mediaMode = event->mediaMode;
            m_events.push_back(seen);
            if (event->lineMessage == K_VYLINE_NEWCALL) {
                // TAPI writes its handle of the new call through the pointer it is given.
                event->htCall = m_newHtCall;
                hold = m_holdNewCalls;
                // From here on the test's thread may confirm the message through ReleaseNewCalls
                // at any moment, so the held path returns without touching it again.
                if (hold) m_heldNewCalls.push_back(message);
            } else if (m_toLose > 0) {
                --m_toLose;
                lose = true;
            } else {
                answer = m_answering;
            }
        });
        if (hold) {
            return SetLastResult(K_VYRES_OK);
        }
        if (!answer) {
            // Released without a confirmation, which leaves the sender to run into its own time
            // limit.
            CVyMessage::ReleaseMessage(message);
            return SetLastResult(K_VYRES_OK);
        }
        if (lose) {
            // The changed kind tells the sender that its report came back undelivered. The event
            // has been recorded all the same and counts in States.
            message->SetKind(K_VYMSG_KIND_SIGNAL);
            return SetLastResult(message->Post(message->GetSenderId(), GetMessageId(), GetDistributor(),
                                               NextSequence(), true, false));
        }
        message->SetCode(K_VYMSG_CODE_SUCCEEDED);
        return SetLastResult(message->Confirm(GetMessageId(), GetDistributor(), true));
    }

private:
    HTAPICALL m_newHtCall = reinterpret_cast<HTAPICALL>(static_cast<std::uintptr_t>(0x7001));
    int m_toLose = 0;
    bool m_holdNewCalls = false;
    std::vector<CVyMessage*> m_heldNewCalls;
    bool m_answering = true;
    bool m_computes = false;
    std::uint32_t m_features = 0;
    std::uint32_t m_features2 = 0;
    std::uint32_t m_connectedBecomes = 0;
    std::vector<CLineEventSeen> m_events;
    std::set<std::uint32_t> m_registered;
    std::set<std::uint32_t> m_left;
    std::map<std::uint32_t, CCallInfoSeen> m_info;
};
