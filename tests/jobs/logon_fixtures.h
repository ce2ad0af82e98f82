// Small fixtures of the log-on tests: the records the scripted data server answers with, and
// readers of what the jobs sent and wrote back.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "data/general_settings.h"
#include "data/host.h"
#include "data/server_user.h"
#include "job_bench.h"
#include "job_fakes.h"
#include "jobs/job_text.h"
#include "threads/message.h"
#include "threads/record_types.h"

constexpr const char* kLogin = "alice";

// An address and port of an identity list.
using CAddressPort = std::pair<std::uint32_t, std::uint32_t>;

inline CVyData* GeneralRecord(bool useTapi) {
    auto* general = new CVyDataGeneral();
    general->SetUseTapi(useTapi);
    return general;
}

inline CVyData* ComputerRecord(bool acceptAll) {
    auto* computer = new CVyDataComputer();
    computer->SetAcceptAllUsers(acceptAll ? 1 : 0);
    return computer;
}

// The user kLogin, allowed from allowed, already logged on from loggedOn.
inline CVyData* UserRecord(std::uint32_t allowed, std::vector<CAddressPort> loggedOn = {},
                           const std::string& login = kLogin) {
    auto* user = new CVyDataServerUser();
    user->SetLoginName(login);
    user->SetNotifyCalls(0);
    CVyComputerIdent* added = nullptr;
    user->ComputerIdents().Add(added, "pc-allowed", allowed, 0);
    int n = 0;
    for (const auto& [address, port] : loggedOn) {
        user->LoggedOnIdents().Add(added, "pc-" + std::to_string(n++), address, port);
    }
    return user;
}

inline std::vector<CAddressPort> IdentsOf(const CVyComputerIdentList& list) {
    std::vector<CAddressPort> idents;
    CVyComputerIdentList::Position position;
    CVyComputerIdent* ident = nullptr;
    if (list.GetHeadPosition(position) != 0) {
        while (list.GetNext(ident, position) != 0) idents.emplace_back(ident->GetAddress(), ident->GetPort());
    }
    return idents;
}

// The logged-on lists of the user records that came back to the data server as INFO.
inline std::vector<std::vector<CAddressPort>> WrittenBack(const CRecorder& dataServer) {
    std::vector<std::vector<CAddressPort>> lists;
    dataServer.WithKept([&](const std::vector<CVyMessagePtr>& kept) {
        for (const CVyMessagePtr& message : kept) {
            if (message->GetKind() == K_VYMSG_KIND_INFO && message->GetDataType() == K_VYDT_TP_DTHDLR_DATASERVERUSER &&
                message->GetData() != nullptr) {
                lists.push_back(IdentsOf(VyRecordAs<CVyDataServerUser>(message->GetData())->LoggedOnIdents()));
            }
        }
    });
    return lists;
}

// The requests of the data type the data server got (of the second word, unless -1).
inline std::size_t RequestsOf(const CRecorder& dataServer, std::int32_t dataType, std::int32_t secondWord = -1) {
    std::size_t count = 0;
    for (const CReceived& seen : dataServer.Received()) {
        if (seen.kind == K_VYMSG_KIND_REQUEST && seen.dataType == dataType &&
            (secondWord < 0 || seen.subcommand == secondWord)) {
            ++count;
        }
    }
    return count;
}

// What a job text said: its kind and code, and the job for a closer look.
struct CSentJob {
    std::int32_t messageType = -1;
    std::int32_t attribute = -1;
    std::uint32_t idTarget = 0;
    std::uint32_t idSource = 0;
    CVyJobPtr job;
};

inline CSentJob ReadSent(const std::string& text) {
    CSentJob sent;
    if (VySucceeded(VyJobFromText(text, kLoopbackAddress, sent.job)) && sent.job != nullptr) {
        sent.messageType = sent.job->GetMessageType();
        sent.attribute = sent.job->GetAttribute();
        sent.idTarget = sent.job->GetIdTarget();
        sent.idSource = sent.job->GetIdSource();
    }
    return sent;
}

// The job texts the connection manager's stand-in was asked to send to the port.
inline std::vector<CSentJob> SentTo(const CRecorder& wire, std::uint32_t port) {
    std::vector<CSentJob> sent;
    for (const CReceived& seen : wire.Received()) {
        if (seen.dataType == K_VYDT_CONMGR_SOCKETDATA && seen.kind == K_VYMSG_KIND_INFO && seen.number == port) {
            sent.push_back(ReadSent(seen.text));
        }
    }
    return sent;
}

inline std::size_t CountSent(const std::vector<CSentJob>& sent, std::int32_t messageType, std::int32_t attribute) {
    std::size_t count = 0;
    for (const CSentJob& job : sent) {
        if (job.messageType == messageType && job.attribute == attribute) ++count;
    }
    return count;
}

inline std::vector<std::string> StatusTexts(const CRecorder& status) {
    std::vector<std::string> texts;
    for (const CReceived& seen : status.Received()) {
        if (seen.dataType == K_VYDT_LOGDATA) texts.push_back(seen.text);
    }
    return texts;
}

// A connecting job's identity: login kLogin at 127.0.0.1:clientPort, its server at
// 127.0.0.1:serverPort.
inline void SetConnecting(CVyIMSGJobData& job, std::uint32_t clientPort, std::uint32_t serverPort) {
    job.SetLoginName(kLogin);
    job.AddClientAddress("127.0.0.1");
    job.ClientEndpoint().SetPort(clientPort);
    job.ServerEndpoint().SetAddressText("127.0.0.1");
    job.ServerEndpoint().SetPort(serverPort);
}

// Steps every job of each owner in turn and delivers what they sent, rounds times.
inline void SettleOwners(CJobBench& bench, std::initializer_list<CJobOwnerStandIn*> owners, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        for (CJobOwnerStandIn* owner : owners) owner->StepAll();
        bench.Pump();
    }
}
