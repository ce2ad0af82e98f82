#include "tsp/tsp_record_types.h"

#include <new>

#include "threads/data_types.h"
#include "tsp/tapi_calls_manager.h"
#include "tsp/tapi_line_data.h"
#include "tsp/tapi_line_message.h"
#include "tsp/tsp_func_data.h"
#include "tsp/tsp_line_event.h"

CVyData* VyTSPFuncDataAsRecord(CVyTSPFuncData* record) {
    return VyRecordAsData(record);
}

CVyTSPFuncData* VyRecordAsTSPFuncData(CVyData* record) {
    return VyRecordAs<CVyTSPFuncData>(record);
}

namespace {

// A new request record holds one reference, the slot's owner's; deleting drops it.
CVyDataTypeOps FuncDataOps() {
    CVyDataTypeOps ops;
    ops.create = []() -> CVyData* { return VyTSPFuncDataAsRecord(new (std::nothrow) CVyTSPFuncData()); };
    ops.copy = [](const CVyData& source, CVyData& destination) {
        *VyRecordAsTSPFuncData(&destination) = *VyRecordAsTSPFuncData(const_cast<CVyData*>(&source));
        return true;
    };
    ops.destroy = [](CVyData* record) { VyRecordAsTSPFuncData(record)->Release(); };
    return ops;
}

}  // namespace

void VyRegisterTspLayerTypes() {
    VyRegisterThreadLayerTypes();
    VyRegisterDataType(K_VYDT_TSP_FUNCDATA, FuncDataOps());
    VyRegisterDataType(K_VYDT_TAPI_CALLS_MANAGER, VyDataTypeOpsOf<CVyTAPICallsManager>());
    VyRegisterDataType(K_VYDT_TAPI_CALL, VyDataTypeOpsOf<CVyTAPICall>());
    VyRegisterDataType(K_VYDT_TSP_LINE_EVENT, VyDataTypeOpsOf<CVyTSPLineEvent>());
    VyRegisterDataType(K_VYDT_TSP_ASYNC_COMPLETION, VyDataTypeOpsOf<CVyTSPAsyncCompletion>());
    VyRegisterDataType(K_VYDT_TAPI_LINEDATA_MANAGER, VyDataTypeOpsOf<CVyTAPILineDataManager>());
    VyRegisterDataType(K_VYDT_TAPI_LINEDATA, VyDataTypeOpsOf<CVyTAPILineData>());
    VyRegisterDataType(K_VYDT_TAPI_LINE_MESSAGE, VyDataTypeOpsOf<CVyTAPILineMessage>());
}
