// CVyWThrdAPPsnomVOXphone: the worker thread of one snom phone.
//
// The phone-worker pool (phone/phone_pool_win32.h) makes one worker per phone profile: it
// names the worker after the profile's identifier, copies the profile into it, gives it an
// id of its range and starts it. The worker never touches a socket: every request to its
// phone is a socket-data record posted to the connection manager (2062) as an INFO message,
// and the phone's replies come back to the worker's id as INFO messages carrying the pieces
// the connection manager received. Only one page request is outstanding at a time, so the
// reply reader collects the pieces without matching them to a request; it is reset before
// each request.
//
// Request texts hold the phone's authorisation value and pages may hold passwords: neither
// they, the value nor any received text is ever written to a trace line.
//
// Life: init takes the profile's logins and switches, starts the 100 ms thread timer and
// places the first settings refresh on the pool's grid; the idle step runs the phone state
// machine; the framework's quit moves the machine to its stop state, which ends the thread
// once nothing is left to wait for; the pool then deletes the worker.
//
// Everything but the set-up calls before the start runs on the worker's own thread.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/phone_profile.h"
#include "foundation/computer_ident.h"
#include "foundation/phone_number.h"
#include "foundation/timer.h"
#include "phone/html/http_header.h"
#include "phone/page_readers.h"
#include "phone/page_values.h"
#include "result/result_codes.h"
#include "threads/message_list.h"
#include "threads/win_thread.h"

class CVyMessage;
class CVySocketData;

// States of the phone state machine: the start, the waits for each page, the states a
// refused login sends the page reads back to, idle, stop and ended.
constexpr std::int32_t K_VYPHONE_STATE_START = 0;
constexpr std::int32_t K_VYPHONE_STATE_SETTINGS_AGAIN = 5;
constexpr std::int32_t K_VYPHONE_STATE_INDEX_AGAIN = 6;
constexpr std::int32_t K_VYPHONE_STATE_PREFS_AGAIN = 8;
constexpr std::int32_t K_VYPHONE_STATE_IDLE = 10;
constexpr std::int32_t K_VYPHONE_STATE_INDEX_WAIT = 17;
constexpr std::int32_t K_VYPHONE_STATE_SETTINGS_WAIT = 21;
constexpr std::int32_t K_VYPHONE_STATE_TRACE_WAIT = 22;
constexpr std::int32_t K_VYPHONE_STATE_ADVANCED_AGAIN = 24;
constexpr std::int32_t K_VYPHONE_STATE_ADVANCED_WAIT = 25;
constexpr std::int32_t K_VYPHONE_STATE_PREFS_WAIT = 26;
constexpr std::int32_t K_VYPHONE_STATE_STOP = 27;
constexpr std::int32_t K_VYPHONE_STATE_SETTINGS_REREAD = 28;
constexpr std::int32_t K_VYPHONE_STATE_INFO_AGAIN = 32;
constexpr std::int32_t K_VYPHONE_STATE_INFO_WAIT = 33;
constexpr std::int32_t K_VYPHONE_STATE_ACTION_POSTED = 34;
constexpr std::int32_t K_VYPHONE_STATE_ACTION_WAIT = 36;
constexpr std::int32_t K_VYPHONE_STATE_ADVANCED_REREAD = 38;
constexpr std::int32_t K_VYPHONE_STATE_ENDED = 44;

// The status of a reply that refuses the login.
constexpr std::uint32_t K_VYPHONE_STATUS_UNAUTHORIZED = 401;

// Reply tags of the page requests (the owner cookie the connection manager gives back).
constexpr std::int32_t K_VYPHONE_TAG_SETUP_PAGE = 3;
constexpr std::int32_t K_VYPHONE_TAG_INFO_PAGE = 7;
constexpr std::int32_t K_VYPHONE_TAG_POST = 0;
// Bits every request record carries in its flags word.
constexpr std::uint32_t K_VYPHONE_REQUEST_FLAGS = 3;
// Milliseconds given with every request record.
constexpr std::int32_t K_VYPHONE_REQUEST_MS = 2000;
// Period of the worker's thread timer.
constexpr UINT K_VYPHONE_TIMER_MS = 100;
// Wait of the stop state for the sub-threads and the listener's close.
constexpr std::uint32_t K_VYPHONE_STOP_WAIT_S = 5;
// Pacing of the state machine's steps.
constexpr std::uint32_t K_VYPHONE_TICK_MS = 10;

class CVyWThrdAPPsnomVOXphone : public CVyWinThread {
public:
    // An unnamed worker without distributor and id (the pool gives both), not auto-delete;
    // state 0; the callback reader limited to the size of one request.
    CVyWThrdAPPsnomVOXphone();
    // Releases a pending or prepared request still held.
    ~CVyWThrdAPPsnomVOXphone() override;

    // ---- set-up by the pool, before the thread starts.
    // Copies the whole profile.
    void SetProfile(const CVySnomPhoneProfile& profile) { m_profile.CopyFrom(profile); }
    // The request message the worker owns from now on (init releases it).
    void SetPendingRequest(CVyMessage* message) { m_pendingRequest = message; }
    // The message held, which the caller owns again; null when none.
    CVyMessage* TakePendingRequest();
    void SetStartDelayFactor(float factor) { m_startDelayFactor = factor; }
    void SetPoolStartTime(std::uint64_t milliseconds) { m_poolStartTime = milliseconds; }

    // ---- requests to the phone (the worker's thread, or before the start).
    // The phone endpoint and the first listening port taken from the profile.
    void TakeProfileEndpoints();
    // A new INFO message (command 1, subcommand 5) carrying the GET of path to the phone,
    // sent from localEndpoint, with the reply tag as the record's owner cookie; the reply
    // reader is reset, and with closeAfterReply the connection of the reply is closed once
    // it is complete. 0 and the message; K_VYRES_FAIL (message null) when the phone's IP
    // address is not known yet, path is empty, no distributor is set or no message can be
    // made.
    VyResult BuildPhoneGetRequest(CVyMessage*& message, const std::string& path, std::int32_t replyTag,
                                  int closeAfterReply);
    // Builds the GET and posts it to the connection manager with the worker's next sequence
    // number; a message that cannot be posted is released. The build's or the post's result.
    VyResult SendPhoneGet(const std::string& path, std::int32_t replyTag, int closeAfterReply);
    // The page requests (each closing its connection after the reply).
    VyResult GetTracePage() { return SendPhoneGet("/trace.htm", K_VYPHONE_TAG_SETUP_PAGE, 1); }
    VyResult GetIndexPage() { return SendPhoneGet("/", K_VYPHONE_TAG_SETUP_PAGE, 1); }
    // "/advanced_network.htm" once the settings page named "firmware_version!", else
    // "/advanced.htm".
    VyResult GetAdvancedPage();
    VyResult GetSettingsPage() { return SendPhoneGet("/settings.htm", K_VYPHONE_TAG_SETUP_PAGE, 1); }
    VyResult GetPrefsPage() { return SendPhoneGet("/prefs.htm", K_VYPHONE_TAG_INFO_PAGE, 1); }
    VyResult GetQosPage() { return SendPhoneGet("/advanced_qos_security.htm", K_VYPHONE_TAG_INFO_PAGE, 1); }
    VyResult GetInfoPage() { return SendPhoneGet("/info.htm", K_VYPHONE_TAG_INFO_PAGE, 1); }
    VyResult GetActionPage() { return SendPhoneGet("/action.htm", K_VYPHONE_TAG_INFO_PAGE, 1); }
    // The GETs of "/" and "/prefs.htm" built for later, not posted (BuildPhoneGetRequest's
    // results).
    VyResult BuildIndexGet(CVyMessage*& message) {
        return BuildPhoneGetRequest(message, "/", K_VYPHONE_TAG_SETUP_PAGE, 1);
    }
    VyResult BuildPrefsGet(CVyMessage*& message) {
        return BuildPhoneGetRequest(message, "/prefs.htm", K_VYPHONE_TAG_SETUP_PAGE, 1);
    }
    // A new INFO message carrying the POST of the form body to path (reply tag 0), sent
    // from the local endpoint given; the reply reader is reset. The results of
    // BuildPhoneGetRequest.
    VyResult BuildPhonePostRequest(CVyMessage*& message, const std::string& path, const std::string& body,
                                   const CVyComputerIdent& localEnd);

    // ---- what the worker holds (its own thread, or after it ended).
    const CVySnomPhoneProfile& GetProfile() const { return m_profile; }
    std::int32_t GetState() const { return m_state; }
    const std::string& GetAuthValue() const { return m_authValue; }
    std::uint64_t GetNextRefresh() const { return m_nextRefresh; }
    float GetStartDelayFactor() const { return m_startDelayFactor; }
    const CVyComputerIdent& GetPhoneEndpoint() const { return m_phoneEndpoint; }
    const CVyPhonePageFlags& GetPageFlags() const { return m_pageFlags; }
    const CVyPhonePageValues& GetPageValues() const { return m_pageValues; }
    bool HasPreparedRequest() const { return m_preparedRequest != nullptr; }
    const CVyHTMLGetHeaderAndBody& GetReplyReader() const { return m_replyReader; }

protected:
    BOOL VyInitInstance() override;
    void VyExitInstance() override;
    // The framework's quit: the machine goes to its stop state (once).
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override;
    // Socket data goes to the reply road; other information is released. Nothing is read
    // while the worker stops or has stopped, nor for a command other than 1.
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    // One step of the phone state machine; no further idle work.
    BOOL RunDoSomething() override;

    // The reply road of one received piece: data that reached the listening port is a
    // callback, anything else a piece of the reply to the request in flight; a complete
    // reply is read by the page readers of the worker's state (ReadPageReply), then the
    // reader is reset.
    virtual void ParsePhoneReply(const CVySocketData& piece);
    // A complete reply has been read (the reply reader still holds it).
    virtual void OnReplyComplete() {}

    // The page readers of the state, in their order; a reader runs while its page is not
    // read yet. A 401 sends a page read back to the state that asks again, unread; in the
    // idle state a reply no reader took frees the prepared request, after sending it once
    // more on a 401.
    void ReadPageReply();
    // The state that a page read goes to, the state timer stopped.
    void RetryPageRead(std::int32_t state);
    // Sends the prepared request (it is consumed): the post's result.
    VyResult SendPreparedRequest();

    // For the state machine and the request handling: the state and the prepared request
    // (owned from here; one held before is released).
    void EnterState(std::int32_t state) { m_state = state; }
    // The page flags, which a new request for a page clears.
    CVyPhonePageFlags& MutablePageFlags() { return m_pageFlags; }
    void KeepPreparedRequest(CVyMessage* message);

    // The paced step of the state machine.
    void RunPhoneStateMachine();
    void RunStopStep();

private:
    // Fills a request record for the phone: remote end, local end, text, operation, owner,
    // reply tag and flags; the message is made by the caller.
    VyResult NewRequestMessage(CVyMessage*& message, const std::string& text, std::int32_t replyTag,
                               const CVyComputerIdent& localEnd);
    // Asks the connection manager to close the connection the piece came on.
    void CloseReplyConnection(const CVySocketData& piece);
    // Sub-threads that have not ended yet.
    int CountLiveSubThreads() const;

    // Members in the order of the design.
    CVyHTMLGetHeaderAndBody m_replyReader;
    CVyHTMLGetHeaderAndBody m_callbackReader;
    CVySnomPhoneProfile m_profile;
    CVyMessage* m_pendingRequest = nullptr;
    std::int32_t m_state = K_VYPHONE_STATE_START;
    CVyComputerIdent m_phoneEndpoint;
    CVyComputerIdent m_advertisedEndpoint;
    CVyComputerIdent m_localEndpoint;
    std::uint32_t m_listenPort = 0;
    CVyTimer m_tickTimer;
    CVyTimer m_stateTimer;
    CVyPhonePageFlags m_pageFlags;
    CVyPhonePageValues m_pageValues;
    CVyPageValues m_actionSettings;
    int m_useActionUrlData = 0;
    int m_useHostName = 0;
    int m_listenConfirmed = 0;
    int m_probeConfirmed = 0;
    int m_addressListReceived = 0;
    std::string m_actionUrlHost;
    std::uint16_t m_connMgrId;
    float m_startDelayFactor = 0.0f;
    std::uint64_t m_poolStartTime = 0;
    std::uint64_t m_nextRefresh = 0;
    CVyMessageList m_requestQueue;
    CVyMessageList m_callbackQueue;
    std::uint32_t m_specialBools = 0;
    CVyCTIPhoneNumberHandler m_forwarding;
    std::string m_authValue;
    std::string m_adminPassword;
    std::vector<CVyComputerIdent> m_localAddresses;

    // A request built for later (the index or prefs GET), owned.
    CVyMessage* m_preparedRequest = nullptr;
    // Whether a listener for the phone's callbacks is open (its close must be awaited).
    bool m_listenerOpen = false;
    // Whether the connection of the reply in flight is to be closed once it is complete.
    int m_closeAfterReply = 0;
    bool m_sendPreparedAfterReply = false;  // the refused prepared request goes once more
    // A reply with a content coding was reported once already.
    bool m_codedReplyTraced = false;
    bool m_quitPosted = false;
};
