#include "threads/data_types.h"

#include <array>

#include "data/data.h"
#include "threads/message.h"
#include "threads/record_types.h"

namespace {

constexpr const char* kUnknownName = "ERROR_TP_UNKNOWN";

// Indexed by code; null where a code has no name.
constexpr std::array<const char*, K_VYDT_LAST_CODE + 1> kNames = {
    "TP_UNSPECIFIED",                   // 0
    "DTHDLR_DATAUSER",                  // 1
    "DTHDLR_DATAGENERAL",               // 2
    "DTHDLR_DATACOMPUTER",              // 3
    "DTHDLR_DATADEVICE",                // 4
    "DTHDLR_DATACLIENTGENERAL",         // 5
    "DTHDLR_DATAUSERGROUP",             // 6
    "DTHDLR_DATAPREFERENCES",           // 7
    "DTHDLR_DATACONTACT",               // 8
    "DTHDLR_DATACALL",                  // 9
    "DTHDLR_DATAAPPLICATION",           // 10
    "DTHDLR_DATASERVERUSER",            // 11
    "DTHDLR_DATAISDNCONTROLLER",        // 12
    "JOBDATA_DIAL",                     // 13
    "JOBDATA_LISTEN",                   // 14
    "JOBDATA_ROOT",                     // 15
    "JOBDATA_NOTIFICATION",             // 16
    "JOBDATA_CLIENT",                   // 17
    "JOBDATA_CAPI",                     // 18
    "JOBDATA_CHAT",                     // 19
    "JOBDATA_CHAT2",                    // 20
    "DTHDLR_DATAUSER_LIST",             // 21
    "DTHDLR_DATATYPEHANDLER",           // 22
    "CSTRING",                          // 23
    "MCTADAT",                          // 24
    "LOGDATA",                          // 25
    "INFODATA",                         // 26
    "CAPI_JOBDATA_DIAL",                // 27
    "CAPI_JOBDATA_CHAT_LISTEN",         // 28
    "CAPI_JOBDATA_CAPISERVER",          // 29
    "CAPI_FUNCDATA",                    // 30
    "CAPI_JOBDATA_CHAT_LISTEN",         // 31, the same name as 28
    "CAPI_JOBDATA_CHAT_SEND",           // 32
    "CAPI_JOBDATA_CHAT2_SEND",          // 33
    "CAPI_JOBDATA_CHAT2_HANDLER",       // 34
    "IMSG_MESSAGE",                     // 35
    nullptr,                            // 36
    nullptr,                            // 37
    "JOBDATA_CLIENT2",                  // 38
    "JOBDATA_DIAL2",                    // 39
    "JOBDATA_LISTEN2",                  // 40
    "DATA_POINTER_AND_TYPE",            // 41
    "CONMGR_SOCKETDATA",                // 42
    "JOBDATA_TSPDIAL",                  // 43
    "TSPMGR_CALL",                      // 44
    "TSP_CALL",                         // 45
    "TSP_FUNCDATA",                     // 46
    "JOBDATA_SYNCHRONIZE",              // 47
    "TAPI_LINE",                        // 48
    "TAPI_LINE_MESSAGE",                // 49
    "TAPI_CALLS_MANAGER",               // 50
    "JOBDATA_TAPI_DIAL",                // 51
    "TAPI_CALL",                        // 52
    "JOBDATA_TAPI_LISTEN",              // 53
    "CAPI_JOBDATA_ROOT",                // 54
    "COMPUTERIDENT",                    // 55
    nullptr,                            // 56
    "CSTRING_HANDLER",                  // 57
    "PIPEDATA",                         // 58
    "TSP_LINE_EVENT",                   // 59
    "TSP_ASYNC_COMPLETION",             // 60
    "TAPI_LINEDATA_MANAGER",            // 61
    "TAPI_LINEDATA",                    // 62
    "DTHDLR_DATAVOIPPROFILE",           // 63
    "NAT_MAPPING",                      // 64
    "DTHDLR_DATAADVERTIZEPREFERENCES",  // 65
    "DTHDLR_DATAADVERTIZEENTRY",        // 66
    "STUN_PORT_MAPPING_HANDLER",        // 67
    "BUFF_1024",                        // 68
    "SNOM_PHONE_PROFILE",               // 69
    "VYCSTRING",                        // 70
    "CTI_PHONENUMBER_HANDLER",          // 71
    "COMPUTERIDENT_HANDLER",            // 72
};

bool InRange(int code) { return code >= 0 && code <= K_VYDT_LAST_CODE; }

}  // namespace

const char* VyDataTypeName(int code) {
    if (!InRange(code) || kNames[code] == nullptr) {
        return kUnknownName;
    }
    return kNames[code];
}

bool VyParseDataTypeName(const std::string& text, int& code) {
    code = 0;
    for (int candidate = 1; candidate <= K_VYDT_LAST_CODE; ++candidate) {
        if (kNames[candidate] != nullptr && text == kNames[candidate]) {
            code = candidate;
            return true;
        }
    }
    return false;
}

bool CreateDataByType(CVyData*& record, int type) {
    record = nullptr;
    CVyDataTypeOps ops;
    if (!VyFindDataType(type, ops)) {
        return false;
    }
    record = ops.create();
    return record != nullptr;
}

bool CopyDataByType(const CVyData* source, CVyData* destination, int type) {
    if (source == nullptr || destination == nullptr) {
        return false;
    }
    // The user list and the data-type handler have no assignment.
    if (type == K_VYDT_DTHDLR_DATAUSER_LIST || type == K_VYDT_DTHDLR_DATATYPEHANDLER) {
        return false;
    }
    CVyDataTypeOps ops;
    return VyFindDataType(type, ops) && ops.copy != nullptr && ops.copy(*source, *destination);
}

VyResult DeleteDataByType(CVyMessage* message) {
    if (message == nullptr || message->GetData() == nullptr) {
        return K_VYRES_POINTER;
    }
    const int type = message->GetDataType();
    if (type == 0) {
        message->SetData(nullptr);
        return K_VYRES_OK;
    }
    CVyDataTypeOps ops;
    if (!VyFindDataType(type, ops) || ops.destroy == nullptr) {
        return K_VYRES_UNKNOWNTYPE;
    }
    ops.destroy(message->GetData());
    message->SetData(nullptr);
    return K_VYRES_OK;
}
