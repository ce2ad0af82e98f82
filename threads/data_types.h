// Data-type codes of the records that messages carry: their names and the create, copy and
// delete operations by code.
//
// A message knows its record only by a code 0..72. The records themselves live in higher
// layers (data records, jobs, sockets, TSP), so this layer keeps a slot per code that those
// layers fill at start-up by explicit calls to VyRegisterDataType (static initialisers in a
// static library may be dropped by the linker). A code whose slot is empty is served by the
// record factory of data/ (data/record_factory.h) when that knows the code, so the records of
// data/ are made, copied and deleted the same way through both; a code neither knows behaves
// like a code without a record: nothing is created, copy and delete refuse.
//
// Register every type before the first thread starts: the slots are read without a lock.
//
// Platform-free: no Windows header.
#pragma once

#include <string>

#include "result/result_codes.h"

class CVyData;
class CVyMessage;

constexpr int K_VYDT_LAST_CODE = 72;

// The name of a code; "ERROR_TP_UNKNOWN" for a code without one (36, 37, 56, negative, > 72).
const char* VyDataTypeName(int code);
// The code whose name equals text exactly (the first such code: "CAPI_JOBDATA_CHAT_LISTEN"
// gives 28); FALSE and 0 for "TP_UNSPECIFIED" and unknown texts.
bool VyParseDataTypeName(const std::string& text, int& code);

// The operations of one record type. create returns a new empty record (null when memory is
// short, no exception); copy copies source into destination with the record's assignment;
// destroy frees a record the way its type requires.
using VyCreateRecordFn = CVyData* (*)();
using VyCopyRecordFn = bool (*)(const CVyData& source, CVyData& destination);
using VyDeleteRecordFn = void (*)(CVyData* record);

struct CVyDataTypeOps {
    VyCreateRecordFn create = nullptr;
    VyCopyRecordFn copy = nullptr;
    VyDeleteRecordFn destroy = nullptr;
};

// Fills (or, with empty operations, empties) the slot of a code. K_VYRES_UNKNOWNTYPE for the
// codes that never have a record: 0, 20, 31, 33, 34, 44, 45 and codes outside 0..72.
VyResult VyRegisterDataType(int code, const CVyDataTypeOps& ops);

// A new empty record of the type: TRUE with it; FALSE with null for 0, 20, 31, 33, 34, 44, 45,
// codes outside 0..72, unregistered codes and when memory is short.
bool CreateDataByType(CVyData*& record, int type);
// Copies source into destination with the type's assignment; FALSE when a pointer is null, the
// type is 0, 20, 21, 22, 31, 33, 34, 44, 45 or has no copy registered.
bool CopyDataByType(const CVyData* source, CVyData* destination, int type);
// Frees the message's record by its data type and clears the message's data pointer: 0.
// K_VYRES_POINTER when the message has no record. Data type 0: the pointer is cleared, nothing is
// destroyed, 0. A type without a deleter: K_VYRES_UNKNOWNTYPE, record and pointer left as
// they are.
VyResult DeleteDataByType(CVyMessage* message);
