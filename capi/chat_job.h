// CVyIMSGJobDataChat (job type 19, data type JOBDATA_CHAT): the buddy chat of the job
// framework over ISDN.
//
// The job reads the user's chat identity from the preferences (2048), loads the start group
// of contacts, starts the ISDN chat sub-jobs at the CAPI job receiver (2061: a chat-send job,
// data type 32, and a chat handler, 34) and then runs one small registration protocol per
// contact over short chat frames (CVyIMSGMessage, pipes/chat_data.h): frames leave as the
// payload of chat-send records (capi/capi_chat_send_job.h), frames arrive in NOTIFICATIONs of
// the chat handler (capi/capi_chat_handler_job.h): its payload and length are the frame, its
// caller number the frame's calling number. A NOTIFICATION of a CTI client listener (28)
// carries no frame bytes; it is answered and its frame counts as unreadable.
//
//   0 PENDING -> (16 GETGROUP) -> 17 CAPI_CHATSEND_START -> 19 CHAT2HANDLER_START -> 10 RUN
//   -> 11 SHUTDOWN (a sub-job ended, or a SHUTDOWN came) -> 8 CLEANUP (no contact left) -> 9
//
// Any failure before RUN goes to CLEANUP. No step enters 18 CAPI_CHATLISTEN_START; set from
// outside, it starts a chat listener (28) and goes to RUN.
//
// Contacts are user records (CVyDataUser): the candidate list (start group, CONNECT and
// ACCEPTED notices), the active contacts (at most 16, by screen name) and the id table (16
// keys, the contacts' local ids). Their working state lives in the record's working members
// as VyChatContact below names them.
//
// The disconnect time T ("timeoutdisconnected_ms") is kept within 100..60000 ms: it times
// the sends and the contacts' delays and time-outs, whose unsigned arithmetic would
// overflow with larger values.
//
// The job has no XML form: ReadFromXML, WriteToXML and StateMachineClient give 0x80000000;
// StateMachineClientStandAlone returns 0x80000000 without keeping it.
//
// Platform-free: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "capi/capi_job.h"
#include "data/preferences.h"
#include "data/user.h"
#include "jobs/job_data.h"
#include "pipes/chat_data.h"

class CVyDataUserGroup;

// Status numbers of the job and of its contacts.
constexpr std::uint32_t K_VYCHAT_OFFLINE = 0;
constexpr std::uint32_t K_VYCHAT_PAUSED = 1;
constexpr std::uint32_t K_VYCHAT_ONLINE = 2;

// Results of the chat job beside the shared ones.
constexpr VyResult K_VYRES_CHAT_WRONGCODE = 0x8000001A;  // an answer with the wrong code
constexpr VyResult K_VYRES_CHAT_NOFREEKEY = 0x80000029;  // no free key in the id table

constexpr std::size_t K_VYCHAT_MAX_CONTACTS = 16;
constexpr std::size_t K_VYCHAT_MAX_TEXT = 340;
constexpr std::uint32_t K_VYCHAT_TEXT_FLUSH_S = 300;
constexpr std::uint32_t K_VYCHAT_DISCONNECT_MIN_MS = 100;
constexpr std::uint32_t K_VYCHAT_DISCONNECT_MAX_MS = 60000;
constexpr std::uint32_t K_VYCHAT_DISCONNECT_DEFAULT_MS = 1000;
// The tries of a taken screen name, each with one more "~".
constexpr int K_VYCHAT_NAME_TRIES = 16;

// The local hour and minute of the display lines' time stamp; false when the local time
// cannot be had. Null restores the system's.
using VyChatLocalTimeFn = bool (*)(int& hour, int& minute);
void VySetChatLocalTime(VyChatLocalTimeFn localTime);

// The working state of a contact, in the working members of its user record.
namespace VyChatContact {
// Protocol states of a contact being connected (OFFLINE) and of a connected one.
constexpr std::int32_t kIdle = 0;
std::uint32_t Status(const CVyDataUser& contact);
void SetContactStatus(CVyDataUser& contact, std::uint32_t status);
std::int32_t State(const CVyDataUser& contact);
void SetContactState(CVyDataUser& contact, std::int32_t state);
std::int32_t PeerId(const CVyDataUser& contact);
std::int32_t LocalId(const CVyDataUser& contact);
bool IsWaiting(const CVyDataUser& contact);
std::int32_t Attempts(const CVyDataUser& contact);
bool HasReconnectMark(const CVyDataUser& contact);
bool IsUnknown(const CVyDataUser& contact);
// The announced status and its mark (set outside the job).
void SetAnnouncedStatus(CVyDataUser& contact, std::uint32_t status);
CVyTimer& StepTimer(CVyDataUser& contact);
CVyTimer& DelayTimer(CVyDataUser& contact);
CVyTimer& DuplicateTimer(CVyDataUser& contact);
CVyTimer& TextTimer(CVyDataUser& contact);
}  // namespace VyChatContact

class CVyIMSGJobDataChat : public CVyIMSGJobData {
public:
    CVyIMSGJobDataChat();
    ~CVyIMSGJobDataChat() override;

    VyResult ReadFromXML(const CVyXMLDataList& nodes) override;
    VyResult WriteToXML(CVyXMLData* parent) override;
    VyResult StateMachineClient() override;
    VyResult StateMachineServer() override;
    VyResult StateMachineClientStandAlone() override { return K_VYRES_FAIL; }
    // Ids, counter value, login name, owner, mode, both endpoints; the own numbers, the
    // disconnect time, the chat-send job id, both flags, the status number, the sounds, the
    // picture id and a clone of the preferences record.
    bool CopyFrom(const CVyIMSGJobData& source) override;

    // ---- settings.

    std::uint32_t GetDisconnectTime() const { return m_disconnectMs; }
    // Kept within 100..60000 ms.
    void SetDisconnectTime(std::uint32_t milliseconds);
    std::uint32_t GetChatSendJobId() const { return m_chatSendId; }
    void SetChatSendJobId(std::uint32_t id) { m_chatSendId = id; }
    std::uint32_t GetListenerJobId() const { return m_listenerId; }
    void SetListenerJobId(std::uint32_t id) { m_listenerId = id; }
    const CVyDataPreferences* GetPreferences() const { return m_preferences.get(); }
    // Takes the record over (the kept one is deleted).
    void SetPreferences(std::unique_ptr<CVyDataPreferences> preferences) { m_preferences = std::move(preferences); }
    std::uint32_t GetStatus() const { return m_status; }
    const std::string& GetStatusText() const { return m_statusText; }
    // 1 and 2 name themselves, any other value is 0 "OFFLINE".
    void SetStatus(std::uint32_t status);
    // "ONLINE" 2, "PAUSED" 1, anything else 0 "OFFLINE".
    void SetStatusText(const std::string& text);
    const std::string& GetOwnNumberIn() const { return m_ownNumberIn; }
    void SetOwnNumberIn(const std::string& number) { m_ownNumberIn = number; }
    const std::string& GetOwnNumberOut() const { return m_ownNumberOut; }
    void SetOwnNumberOut(const std::string& number) { m_ownNumberOut = number; }
    const std::string& GetScreenName() const { return m_screenName; }
    void SetScreenName(const std::string& name) { m_screenName = name; }
    // Trimmed.
    void SetDialPrefix(const std::string& text);
    void SetDialSuffix(const std::string& text);
    void SetStartGroup(const std::string& text);
    void SetBuddySound(const std::string& text);
    void SetTextSound(const std::string& text);
    const std::string& GetStartGroup() const { return m_startGroup; }
    std::uint32_t& AnonymousFlag() { return m_anonymous; }
    std::uint32_t& DenyUnknownFlag() { return m_denyUnknown; }
    std::string& PictureId() { return m_pictureId; }

    // ---- contacts (for the owner's display and the tests).

    std::size_t GetActiveCount() const { return m_active.size(); }
    // The active contact of that screen name, or null.
    CVyDataUser* FindActive(const std::string& screenName) const;
    std::size_t GetCandidateCount() const { return m_candidates.size(); }
    // The candidate at index (list order), or null.
    CVyDataUser* CandidateAt(std::size_t index) const;
    std::size_t GetReceivedFrameCount() const { return m_frames.GetCount(); }
    // Screen names of the active contacts, in key order.
    std::vector<std::string> ActiveNames() const;

    // The contact time-out of N candidates, in whole seconds:
    // ((5 T + 10500) N + 500) / 1000 + 20, unsigned.
    std::uint32_t ContactTimeoutSeconds(std::uint32_t candidates) const;

private:
    using ContactPtr = std::unique_ptr<CVyDataUser>;

    void ResetMembers();
    VyResult Fail(VyResult result);
    void MoveTo(std::int32_t state) { SetStates(state, K_VYJOBSUBSTATE_UNSPECIFIED); }

    // Job states.
    VyResult StepPending();
    VyResult StepGetGroup();
    VyResult StepStartSubJob(std::int32_t dataType, std::int32_t next);
    VyResult StepRun();
    VyResult StepShutdown();
    VyResult StepCleanup();
    void TakeSettings(const CVyDataPreferences& preferences);
    void ShutdownSubJob(std::uint32_t& id);
    void AnswerCarryingRequest(std::int32_t code);

    // Queue processing and its messages.
    void ProcessQueue();
    void HandleUserRecord(CVyMessage* message);
    void HandleChatNotice(CVyMessage* message);
    void HandleReceivedFrame(CVyMessage* message);
    void HandleTextToSend(CVyMessage* message);
    void Drop(CVyMessage* message);
    // Takes the message out and answers it as a CONFIRMATION with code; the record freed
    // first when asked.
    void Confirm(CVyMessage* message, std::int32_t code, bool freeRecord);

    // Contacts.
    void ContactPass();
    VyResult StepConnecting(CVyDataUser& contact, bool& removed);
    VyResult StepNewCaller(CVyDataUser& contact, bool& removed);
    VyResult StepCallerLookup(CVyDataUser& contact, bool& removed);
    VyResult StepConnected(CVyDataUser& contact, bool& removed);
    // The connected contact's idle step: one received frame of his, then the text flush.
    VyResult UnregisterTimedOut(CVyDataUser& contact, bool& removed);
    VyResult StepConnectedIdle(CVyDataUser& contact, bool& removed);
    // A status frame (INFO or REQUEST) of a connected contact; true when its record was
    // requested.
    VyResult TakeStatusFrame(CVyDataUser& contact, const CVyIMSGMessage& frame, bool& requested);
    VyResult AddCandidate(ContactPtr& record);
    VyResult MoveFirstCandidate();
    void SweepCandidates();
    void LoadGroup(CVyDataUserGroup& group);
    VyResult NewCaller(CVyIMSGMessage& frame);
    bool IsDuplicate(const CVyIMSGMessage& frame);
    void AnnounceStatus();
    VyResult GoOffline();
    // Takes the contact out of the active contacts; null when not active. Its id-table key
    // stays while the record lives (as a candidate again).
    ContactPtr TakeActive(const CVyDataUser& contact);
    // Clears the id-table keys that hold the record, which is about to be deleted.
    void ForgetKeys(const CVyDataUser* record);
    void Drop(CVyDataUser& contact, bool withId, bool& removed);
    int FreeKey() const;
    VyResult FileActive(ContactPtr& contact);

    // Frames and records.
    VyResult SendFrame(CVyDataUser& contact, CVyIMSGMessage& frame, bool contactTime);
    VyResult SendRegister(CVyDataUser& contact, std::int32_t type, std::int32_t sub, const std::string& text);
    VyResult SendStatus(CVyDataUser& contact, bool request, std::int32_t sub, const std::string& text);
    VyResult SendUnregister(CVyDataUser& contact, std::int32_t type);
    void PrepareFrame(CVyDataUser& contact);
    CVyIMSGMessage* FindFrame(CVyDataUser& contact, std::int32_t command, std::int32_t type, const std::string& text,
                              bool byLocal, bool byPeer, bool byNumber);
    VyResult RequestRecord(CVyDataUser& contact);
    VyResult ReportRecord(const CVyDataUser& record);
    VyResult PostUserList();
    bool PendingFound(CVyDataUser& contact, CVyDataUser*& record);
    void ReleasePending(CVyDataUser& contact);
    void TakeOverNames(CVyDataUser& contact, const CVyDataUser& record, bool both);
    void TakeOverData(CVyDataUser& contact, const CVyDataUser& record);
    void ChatText(CVyDataUser& contact, CVyIMSGMessage& frame);
    void FlushText(CVyDataUser& contact);
    VyResult PostDisplay(const std::string& line);

    // Settings.
    std::string m_ownNumberIn, m_ownNumberOut, m_dialPrefix, m_dialSuffix;
    std::string m_screenName, m_firstName, m_lastName, m_startGroup;
    std::uint32_t m_status = K_VYCHAT_OFFLINE;
    std::string m_statusText = "OFFLINE";
    std::string m_buddySound, m_textSound;
    std::uint32_t m_anonymous = 0;
    std::uint32_t m_denyUnknown = 0;
    std::uint32_t m_disconnectMs = K_VYCHAT_DISCONNECT_DEFAULT_MS;
    std::string m_pictureId = "0";
    std::unique_ptr<CVyDataPreferences> m_preferences;
    // Run time.
    std::uint32_t m_chatSendId = 0;
    std::uint32_t m_listenerId = 0;
    std::array<CVyDataUser*, K_VYCHAT_MAX_CONTACTS> m_idTable{};
    std::map<std::string, ContactPtr> m_active;
    std::list<ContactPtr> m_candidates;
    CVyIMSGMessageList m_frames;
    CVyIMSGMessage m_frame;
    VyResult m_stepResult = K_VYRES_OK;
};
