// Data-type codes of the records that messages carry: their names, and the create, copy and
// delete operations by code that a message uses.
//
// A message knows its record only by a code 0..72. The operations behind the codes live in
// the one record registry of data/ (data/record_factory.h), which every layer fills at
// start-up with its own records; this layer adds the message's own rules: the codes that
// never have a record, the two holders that are never copied (21, 22) and the message's
// data pointer.
//
// Platform-free: no Windows header.
#pragma once

#include <string>

#include "data/record_factory.h"
#include "result/result_codes.h"

class CVyData;
class CVyMessage;

// The name of a code; "ERROR_TP_UNKNOWN" for a code without one (36, 37, 56, negative, > 72).
const char* VyDataTypeName(int code);
// The code whose name equals text exactly (the first such code: "CAPI_JOBDATA_CHAT_LISTEN"
// gives 28); FALSE and 0 for "TP_UNSPECIFIED" and unknown texts.
bool VyParseDataTypeName(const std::string& text, int& code);

// A new empty record of the type through its registered create: TRUE with it; FALSE with
// null for 0, 20, 31, 33, 44, 45, codes outside 0..72, unregistered codes and when
// memory is short.
bool CreateDataByType(CVyData*& record, int type);
// Copies source into destination with the copy registered for the type: TRUE; FALSE when a
// pointer is null, the type is 21 or 22 (never copied), has no record or no registered copy,
// or the copy refuses (a CVyData destination of another class).
bool CopyDataByType(const CVyData* source, CVyData* destination, int type);
// Frees the message's record with the free operation registered for its data type and
// clears the message's data pointer: K_VYRES_OK. K_VYRES_POINTER when the message or its
// record is missing. Data type 0: the pointer is cleared, nothing is destroyed, K_VYRES_OK.
// A type without a registered free operation: K_VYRES_UNKNOWNTYPE, record and pointer left
// as they are.
VyResult DeleteDataByType(CVyMessage* message);
