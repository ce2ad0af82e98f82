// The chat-listen record (data type 28, CAPI_JOBDATA_CHAT_LISTEN) as the listen job uses it.
//
// The record is the ISDN layer's, which sits above the jobs; the listen job only sends one
// with two listen numbers to the CAPI job receiver (2061) and reads the calling number of the
// notifications that come back. The ISDN layer enters these two operations at start-up
// (the lower layer offers the table, the upper one registers), together with its record
// under code 28. Until it has, no chat listener can be registered: the listen job finds no
// record to create and gives K_VYRES_NOMEMORY.
//
// Platform-free: no Windows header.
#pragma once

#include <string>

class CVyData;

constexpr int K_VYDT_CAPI_JOBDATA_CHAT_LISTEN = 28;

struct CVyChatListenRecordOps {
    // Gives the record the two numbers to listen on.
    void (*setListenNumbers)(CVyData* record, const std::string& first, const std::string& second) = nullptr;
    // The number of the call a notification reports.
    std::string (*getCallingNumber)(const CVyData* record) = nullptr;
};

// Enters the operations (both must be set; else the entry is emptied).
void VyRegisterChatListenRecordOps(const CVyChatListenRecordOps& ops);
// True with the operations when both are entered.
bool VyGetChatListenRecordOps(CVyChatListenRecordOps& ops);
