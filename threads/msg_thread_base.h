// What the framework's threads (CVyWinThread) and its application object (CVyWinApp) share:
// a 16-bit message id and a name under which they register with the distributor while they
// run, the run state, the signal and exit events, the sequence counter and the last result;
// and the routing of framework messages by kind to one handler per kind, with the default
// handlers.
//
// Routing (OnThreadMessage; the kind comes from wParam, the message from lParam):
//   null message                          K_VYRES_POINTER
//   not routable (IsRoutable)             K_VYRES_FAIL, the message is left alone
//   REQUEST command 6 (kill)              OnKillRequest
//   REQUEST command 7 (ping) without a destination reference: answered here, confirmed back to
//                                         its sender (released when there is no distributor)
//   other REQUEST                         OnVyMsgRequest
//   CONFIRMATION                          OnVyMsgConf
//   LOG                                   OnVyMsgLog
//   INFO command 6                        OnVyMsgInfoKillThread
//   other INFO                            OnVyMsgInfo
//   SIGNAL                                RouteSignal
//   any other kind                        released, K_VYRES_UNKNOWNKIND
// A handler that receives a message owns it: it releases it, keeps it or posts it on.
//
// A thread message whose number is the message id reaches OnThreadMessageEntry when id routing
// is set (PreTranslateMessage), or through a message map that calls RouteOwnId.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/event_win32.h"
#include "result/result_codes.h"
#include "platform/ui_thread.h"

class CVyMessage;
class CVyMsgDistributor;

enum teVyRunState : std::uint32_t {
    K_VYRUNSTATE_CREATED = 0,
    K_VYRUNSTATE_SIGNALLED = 1,
    K_VYRUNSTATE_RUNNING = 2,
    K_VYRUNSTATE_QUITTING = 3,
    K_VYRUNSTATE_EXITED = 4,
    K_VYRUNSTATE_PIPE_CLIENT = 5,  // used by the pipe client thread
};

class CVyMsgThreadBase : public CVyUIThread {
public:
    ~CVyMsgThreadBase() override = default;

    // Routes a framework message by kind (see the header comment); returns the last result.
    // The message pointer is checked against the live messages before it is read.
    virtual VyResult OnThreadMessage(std::int32_t kind, CVyMessage* message);
    // Message-map entry: OnThreadMessage with the low 32 bits of wParam as kind and lParam as
    // the message.
    virtual void OnThreadMessageEntry(WPARAM wParam, LPARAM lParam);
    // Kind handlers. Defaults release the message and leave K_VYRES_NOTHANDLED.
    virtual VyResult OnVyMsgRequest(CVyMessage* message);
    virtual VyResult OnVyMsgConf(CVyMessage* message);
    virtual VyResult OnVyMsgInfo(CVyMessage* message);
    virtual VyResult OnVyMsgLog(CVyMessage* message);
    // Default: releases the message (if any) and, unless quitting already, posts WM_QUIT to
    // the calling thread (run state 3): 0.
    virtual VyResult OnVyMsgInfoKillThread(CVyMessage* message);
    // Hooks of derived classes: start-up on the thread (FALSE ends it) and clean-up.
    virtual BOOL VyInitInstance();
    virtual void VyExitInstance();
    // Not called by the framework (socket threads use them).
    virtual BOOL VyCanStart();
    virtual void VyStep();
    // Called on every idle pass; TRUE asks for another pass.
    virtual BOOL RunDoSomething();

    // Id routing: a message numbered with the id goes to OnThreadMessageEntry and is consumed.
    BOOL PreTranslateMessage(MSG* message) override;
    // The base's idle answer OR RunDoSomething.
    BOOL OnIdle(LONG count) override;

    // Replaces the name (null gives an empty one); before the start, since registration copies it.
    void SetName(const char* name);
    const std::string& GetName() const { return m_name; }
    std::uint16_t GetMessageId() const { return m_messageId; }
    VyResult GetLastResult() const { return m_lastResult.load(); }
    std::uint32_t GetRunState() const { return m_runState.load(); }
    BOOL IsIdRouting() const { return m_idRouting; }
    void SetIdRouting(BOOL idRouting) { m_idRouting = idRouting; }
    UINT_PTR GetTimerId() const { return m_timerId; }
    void SetTimerId(UINT_PTR timerId) { m_timerId = timerId; }
    // The framework sequence counter: incremented before each message the object originates.
    std::int32_t GetSequenceCounter() const { return m_sequenceCounter.load(); }
    std::int32_t IncrementSequenceCounter() { return ++m_sequenceCounter; }
    HANDLE GetSignalEvent() const { return m_signalEvent.GetHandle(); }
    HANDLE GetExitEvent() const { return m_exitEvent.GetHandle(); }

    // Takes every thread message numbered id out of the calling thread's queue and releases
    // the live framework messages among them (messages that came too late own records). With
    // a distributor, a kill request among them is confirmed from id instead.
    static void ReleaseQueuedMessages(std::uint16_t id, CVyMsgDistributor* confirmKillsThrough = nullptr);

protected:
    CVyMsgThreadBase(BOOL autoDelete, CVyMsgDistributor* distributor, std::uint16_t messageId, const char* name);

    // A REQUEST with command 6 (kill): the derived class decides how it ends.
    virtual VyResult OnKillRequest(CVyMessage* message) = 0;
    // A SIGNAL. Default: released, K_VYRES_UNKNOWNKIND.
    virtual VyResult RouteSignal(CVyMessage* message);
    // Whether a live message is routed at all. Default: TRUE.
    virtual bool IsRoutable(const CVyMessage& message) const;

    VyResult SetLastResult(VyResult result) {
        m_lastResult.store(result);
        return result;
    }
    void SetRunState(std::uint32_t state) { m_runState.store(state); }
    // Default handling of a message kind the object does not serve.
    VyResult ReleaseNotHandled(CVyMessage* message);

    CVyMsgDistributor* RoutingDistributor() const { return m_distributor; }
    void SetRoutingDistributor(CVyMsgDistributor* distributor, std::uint16_t messageId) {
        m_distributor = distributor;
        m_messageId = messageId;
    }
    // On the object's own thread: registers the calling thread under the id (with a
    // distributor and an id not 0). A refused registration (the id is taken) leaves the object
    // unregistered. TRUE when registered.
    bool RegisterOwnId();
    // Removes the object's own registration only (never one that another thread holds under
    // the same id). TRUE when there was one.
    bool UnregisterOwnId();
    bool IsRegistered() const { return m_registered.load(); }
    // The operating-system thread the object runs on (registered from), else its started thread.
    DWORD GetOwnThreadId() const;
    // Posts an INFO kill message (command 6) with the next sequence number to the object
    // itself: through the distributor when it holds its id, else straight into its own queue
    // under its id number, so that a thread that runs unregistered never stops the thread
    // that holds its id. Released when the post fails. K_VYRES_POINTER without a distributor;
    // K_VYRES_NOMEMORY; K_VYRES_FAIL when the direct post fails; else the post's result.
    VyResult PostKillToSelf();
    // For message maps: a thread message numbered with the id goes to OnThreadMessageEntry
    // (TRUE); any other number is left (FALSE).
    BOOL RouteOwnId(UINT message, WPARAM wParam, LPARAM lParam);
    // TRUE when the exit event is set within the time (0: no wait); any thread may ask.
    bool IsExitEventSet(DWORD milliseconds) const;
    bool IsSignalEventSet(DWORD milliseconds) const;
    bool EventsExist() const { return m_signalEvent.GetHandle() != nullptr && m_exitEvent.GetHandle() != nullptr; }
    void SetExitEvent() { m_exitEvent.Set(); }
    void SetSignalEvent() { m_signalEvent.Set(); }
    // Run state 0 becomes 1 (a signal before the start).
    void MarkSignalledBeforeStart();

private:
    CVyMsgDistributor* m_distributor = nullptr;
    std::atomic<std::int32_t> m_sequenceCounter{0};
    std::atomic<VyResult> m_lastResult{K_VYRES_OK};
    CVyEvent m_signalEvent;
    CVyEvent m_exitEvent;
    std::uint16_t m_messageId = 0;
    std::string m_name;
    std::atomic<std::uint32_t> m_runState{K_VYRUNSTATE_CREATED};
    BOOL m_idRouting = FALSE;
    UINT_PTR m_timerId = 0;
    // Set on the object's own thread, read by StopThread on others.
    std::atomic<bool> m_registered{false};
    std::atomic<DWORD> m_ownThreadId{0};
};
