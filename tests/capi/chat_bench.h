// The bench of the chat job tests: chat jobs on the job tests' in-process bench, joined by
// a relay in the CAPI job receiver's place (2061) that turns each chat-send record one job
// posts into a chat handler NOTIFICATION for the job whose own number it dials (calling
// number: the sender's own), a data server (2048) with each job's preferences, the groups
// and the known users, and recorders for 2050, 2054 and 2055.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capi/capi_job.h"
#include "capi/chat_job.h"
#include "data/data_type_handler.h"
#include "data/owner_context.h"
#include "data/preferences.h"
#include "data/user.h"
#include "job_bench.h"
#include "pipes/chat_data.h"

// One frame the relay carried.
struct CRelayedFrame {
    std::uint32_t fromJob = 0;
    std::uint32_t toJob = 0;  // 0: nobody owns the dialled number
    std::string number;
    std::uint32_t holdMs = 0;
    std::uint64_t atMs = 0;  // the test clock when it was sent
    // The frame as read back.
    std::int32_t command = 0;
    std::int32_t type = 0;
    std::int32_t sub = 0;  // the sub-command of its command
    std::int32_t targetId = 0;
    std::int32_t sourceId = 0;
    std::int32_t messageNumber = 0;
    std::int32_t flag = 0;
    std::string text;
};

class CChatRelay : public IReceiverCore {
public:
    explicit CChatRelay(CVyMsgDistributor* distributor) : m_distributor(distributor) {}
    void Receive(CVyMessage* message) override;

    // Start requests of these data types are refused (REFUSED) instead of accepted.
    void Refuse(std::int32_t dataType) { m_refused.push_back(dataType); }
    // A filter that may stop a frame (false: not delivered).
    std::function<bool(const CRelayedFrame&)> deliver;
    // Posts an ENDED INFO from the chat-send sub-job of the job.
    void EndChatSend(std::uint32_t jobId);
    // Posts a frame NOTIFICATION to the job as if caller had sent it.
    void Inject(std::uint32_t jobId, const std::uint8_t* bytes, std::size_t length, const std::string& caller);

    std::vector<CRelayedFrame> Frames() const;
    // The frames carried to the job, in order.
    std::vector<CRelayedFrame> FramesTo(std::uint32_t jobId) const;
    std::vector<CReceived> Received() const;
    // The sub-job ids handed out for the job (chat send first).
    std::vector<std::uint32_t> SubJobsOf(std::uint32_t jobId) const;

private:
    struct CSubJob {
        std::uint32_t jobId = 0;
        std::uint16_t ownerId = 0;
        std::int32_t dataType = 0;
        std::string ownNumber;
    };
    CVyMsgDistributor* m_distributor;
    mutable std::mutex m_mutex;
    std::vector<std::int32_t> m_refused;
    std::map<std::uint32_t, CSubJob> m_subJobs;  // by sub-job id
    std::uint32_t m_nextSubJob = 500;
    std::vector<CRelayedFrame> m_frames;
    std::vector<CReceived> m_received;
};

// The data server: preferences per job id, groups by name, known users by screen name.
class CChatDataServer : public IReceiverCore {
public:
    explicit CChatDataServer(CVyMsgDistributor* distributor);
    void Receive(CVyMessage* message) override;

    void SetPreferences(std::uint32_t jobId, const CVyDataPreferences& preferences);
    // A group of the users (who must be known) under the name.
    void SetGroup(const std::string& name, const std::vector<std::string>& screenNames);
    // A user the server knows (DATA_FOUND for a record request of that screen name).
    void AddUser(const CVyDataUser& user);
    // Record requests of this screen name are not answered.
    void Silence(const std::string& screenName) { m_silenced.push_back(screenName); }

    struct CReport {
        std::string screenName;
        std::uint32_t status = 0;
        std::uint16_t sender = 0;
    };
    // Reports (route 1, sender 2055) in order.
    std::vector<CReport> Reports() const;
    // Record requests (route 2) by screen name, in order.
    std::vector<std::string> RecordRequests() const;
    // DATAUSER_LIST notices and their senders.
    std::vector<std::uint16_t> UserListSenders() const;
    std::vector<CReceived> Received() const;

private:
    CVyMsgDistributor* m_distributor;
    mutable std::mutex m_mutex;
    CVyDataOwnerContext m_context;
    CVyDataTypeHandler m_users;
    std::map<std::uint32_t, std::unique_ptr<CVyDataPreferences>> m_preferences;
    std::map<std::string, std::vector<std::string>> m_groups;
    std::vector<std::string> m_silenced;
    std::vector<CReport> m_reports;
    std::vector<std::string> m_recordRequests;
    std::vector<std::uint16_t> m_userLists;
    std::vector<CReceived> m_received;
};

// The packed bytes of a frame.
std::vector<std::uint8_t> PackedFrame(CVyIMSGMessage& frame);

// Preferences of a chat user: screen name, numbers, names, status, start group, T.
std::unique_ptr<CVyDataPreferences> ChatPreferences(const std::string& screenName, const std::string& number,
                                   const std::string& startState = "ONLINE", const std::string& startGroup = "",
                                   std::uint32_t disconnectMs = 1000);
// A user record as the data server keeps it.
std::unique_ptr<CVyDataUser> ChatUser(const std::string& screenName, const std::string& number);

class ChatBench : public ::testing::Test {
protected:
    ChatBench();
    ~ChatBench() override;

    // A chat job filed with the owner, its preferences at the data server.
    CVyIMSGJobDataChat* AddChatJob(CJobOwnerStandIn& owner, const CVyDataPreferences& preferences);
    // Steps every owner once and delivers what they posted, rounds times.
    void Run(int rounds);
    // Run in rounds of ms on the clock until done holds, at most maxRounds; done's value.
    bool RunUntil(const std::function<bool()>& done, int maxRounds = 400, std::uint64_t ms = 50);
    void Advance(std::uint64_t ms) { bench.Clock().Advance(ms); }
    // The display lines that reached 2054.
    std::vector<std::string> DisplayLines() const;
    // Posts a text frame (INFO NOTIFICATION_DATA with the sub-command) for the contact to the job.
    void PostText(CJobOwnerStandIn& owner, CVyIMSGJobDataChat& job, const std::string& contact,
                  std::int32_t dataSub, const std::string& text);
    // Posts a chat job record with the status as NOTIFICATION to the job.
    void PostStatus(CJobOwnerStandIn& owner, CVyIMSGJobDataChat& job, std::uint32_t status);
    // Posts a message of the code and data type (no record) to the job.
    void PostNotice(CJobOwnerStandIn& owner, CVyIMSGJobDataChat& job, std::int32_t kind, std::int32_t code,
                    std::int32_t dataType);

    CJobBench bench;
    CChatRelay relay{bench.Distributor()};
    CChatDataServer dataServer{bench.Distributor()};
    CRecorder& status = bench.Recorder(K_VYTHREAD_SERVICE_DIALOG_ID);
    CRecorder& display = bench.Recorder(K_VYTHREAD_CHAT_DISPLAY_ID);
    CRecorder& notices = bench.Recorder(K_VYTHREAD_RECORD_NOTICE_ID);
    std::vector<CJobOwnerStandIn*> owners;
};
