#include "threads/data_types.h"

#include <array>

#include "data/data.h"
#include "data/record_factory.h"
#include "threads/message.h"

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

std::array<CVyDataTypeOps, K_VYDT_LAST_CODE + 1> g_slots{};

bool InRange(int code) { return code >= 0 && code <= K_VYDT_LAST_CODE; }

// Codes that name a record nobody makes: no create, copy or delete, and no registration.
bool HasNoRecord(int code) {
    switch (code) {
        case 0:
        case 20:
        case 31:
        case 33:
        case 34:
        case 44:
        case 45:
            return true;
        default:
            return !InRange(code);
    }
}

// The records of data/ come from its record factory for every code without a slot of its own.
bool FindFactoryType(int code, CVyRecordType& entry) {
    return VyFindRecordType(static_cast<std::int32_t>(code), entry);
}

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

VyResult VyRegisterDataType(int code, const CVyDataTypeOps& ops) {
    if (HasNoRecord(code)) {
        return K_VYRES_UNKNOWNTYPE;
    }
    g_slots[code] = ops;
    return K_VYRES_OK;
}

bool CreateDataByType(CVyData*& record, int type) {
    record = nullptr;
    if (HasNoRecord(type)) {
        return false;
    }
    if (g_slots[type].create != nullptr) {
        record = g_slots[type].create();
        return record != nullptr;
    }
    std::unique_ptr<CVyData> made;
    if (VyFailed(VyCreateRecord(made, type, nullptr, 0))) {
        return false;
    }
    record = made.release();
    return true;
}

bool CopyDataByType(const CVyData* source, CVyData* destination, int type) {
    if (source == nullptr || destination == nullptr || HasNoRecord(type)) {
        return false;
    }
    // The user list and the data-type handler have no assignment.
    if (type == 21 || type == 22) {
        return false;
    }
    if (g_slots[type].create != nullptr) {
        return g_slots[type].copy != nullptr && g_slots[type].copy(*source, *destination);
    }
    CVyRecordType entry;
    // The factory's copy refuses a destination of another record type.
    return FindFactoryType(type, entry) && entry.copy(destination, source) != 0;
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
    if (HasNoRecord(type)) {
        return K_VYRES_UNKNOWNTYPE;
    }
    CVyRecordType entry;
    if (g_slots[type].destroy != nullptr) {
        g_slots[type].destroy(message->GetData());
    } else if (FindFactoryType(type, entry)) {
        delete message->GetData();  // a record of data/: its virtual destructor
    } else {
        return K_VYRES_UNKNOWNTYPE;
    }
    message->SetData(nullptr);
    return K_VYRES_OK;
}
