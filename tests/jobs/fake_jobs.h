// Stand-in jobs and records of the layers that come later: a client job (17) standing for a
// logged-on peer, a root (15), and the ISDN layer's chat-listen record (28) with the listen
// job's access to it; the local identity with fixed facts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/record_factory.h"
#include "jobs/chat_listen_record.h"
#include "jobs/local_identity.h"
#include "jobs/passive_job.h"

// This computer as the jobs see it: the user "SYSTEM" on "pc-1" with the addresses of table.
class CFixedIdentity : public IVyLocalIdentitySource {
public:
    bool GetUserName(std::string& name) override {
        name = "SYSTEM";
        return true;
    }
    bool GetHostName(std::string& name) override {
        name = "pc-1";
        return true;
    }
    VyResult GetAddressTable(std::vector<std::uint32_t>& addresses) override {
        addresses = table;
        return K_VYRES_OK;
    }
    std::vector<std::uint32_t> table;
};

// A job of any type that only ends; the client job and the root stand-ins.
class CFakeJob : public CVyIMSGJobDataPassive {
public:
    explicit CFakeJob(eVyJobDataType type) : CVyIMSGJobDataPassive(type) {}
    bool CopyFrom(const CVyIMSGJobData&) override { return false; }
};

// A client job in RUN: login and endpoint of the peer; remote is the address its log-on came
// from (0: a job not from the network).
inline std::unique_ptr<CFakeJob> LoggedOnClient(const std::string& login, const std::string& hostIp,
                                                std::uint32_t port, std::uint32_t remote) {
    auto client = std::make_unique<CFakeJob>(K_VYJBDT_TP_CLIENT);
    client->SetLoginName(login);
    client->AddClientAddress(hostIp);
    client->ClientEndpoint().SetPort(port);
    client->SetRemoteAddress(remote);
    client->SetState(K_VYJOBSTATE_RUN);
    return client;
}

// The chat-listen record as the ISDN layer would have it.
struct CFakeChatListenRecord {
    std::string first;
    std::string second;
    std::string calling;
};

inline CFakeChatListenRecord* AsChatListen(CVyData* record) { return VyRecordAs<CFakeChatListenRecord>(record); }

// Registers the record under 28 and the listen job's access for the life of the object.
class CFakeChatListenType {
public:
    CFakeChatListenType() {
        VyRegisterDataType(K_VYDT_CAPI_JOBDATA_CHAT_LISTEN, VyDataTypeOpsOf<CFakeChatListenRecord>());
        CVyChatListenRecordOps ops;
        ops.setListenNumbers = [](CVyData* record, const std::string& first, const std::string& second) {
            AsChatListen(record)->first = first;
            AsChatListen(record)->second = second;
        };
        ops.getCallingNumber = [](const CVyData* record) {
            return VyRecordAs<CFakeChatListenRecord>(record)->calling;
        };
        VyRegisterChatListenRecordOps(ops);
    }
    ~CFakeChatListenType() {
        VyRegisterChatListenRecordOps(CVyChatListenRecordOps{});
        VyRegisterDataType(K_VYDT_CAPI_JOBDATA_CHAT_LISTEN, CVyDataTypeOps{});
    }
    CFakeChatListenType(const CFakeChatListenType&) = delete;
    CFakeChatListenType& operator=(const CFakeChatListenType&) = delete;
};
