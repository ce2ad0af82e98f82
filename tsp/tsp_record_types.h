// The records of the TSP core, joined to their data-type codes at start-up.
//
// VyRegisterTspLayerTypes is the TSP core's start-up registration: the provider calls it
// once before its first thread starts. It runs the message layer's registration first
// (threads/record_types.h) and then fills the slots of 46 (request record), 50 (calls
// manager), 52 (call), 59 (line event), 60 (completion), 61 (line data manager), 62 (line
// data) and 49 (TAPI line message, tsp/tapi_line_message.h). A request record in a slot is
// reference-counted: deleting it by its data type (a message released) drops the message's
// reference only.
//
// Platform-free apart from the TSPI types.
#pragma once

#include "threads/record_types.h"

class CVyTSPFuncData;

constexpr int K_VYDT_TSP_FUNCDATA = 46;
constexpr int K_VYDT_TAPI_CALLS_MANAGER = 50;
constexpr int K_VYDT_TAPI_CALL = 52;
constexpr int K_VYDT_TSP_LINE_EVENT = 59;
constexpr int K_VYDT_TSP_ASYNC_COMPLETION = 60;
constexpr int K_VYDT_TAPI_LINEDATA_MANAGER = 61;
constexpr int K_VYDT_TAPI_LINEDATA = 62;

// The message's record pointer for a request record, and back.
CVyData* VyTSPFuncDataAsRecord(CVyTSPFuncData* record);
CVyTSPFuncData* VyRecordAsTSPFuncData(CVyData* record);

// The TSP core's start-up registration (see above). Calling it again changes nothing.
void VyRegisterTspLayerTypes();
