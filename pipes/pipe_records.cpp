#include "pipes/pipe_records.h"

#include <new>

#include "data/record_factory.h"
#include "pipes/chat_data.h"
#include "pipes/pipe_data.h"
#include "threads/data_types.h"

namespace {

// The data-type slot operations of a record class whose CopyTo copies by assignment.
template <typename T>
CVyDataTypeOps SlotOpsOf() {
    CVyDataTypeOps ops;
    ops.create = []() -> CVyData* { return new (std::nothrow) T(); };
    ops.copy = [](const CVyData& source, CVyData& destination) { return source.CopyTo(&destination) != 0; };
    ops.destroy = [](CVyData* record) { delete record; };
    return ops;
}

}  // namespace

void VyRegisterPipeRecords() {
    VyRegisterDataType(K_VYDT_PIPEDATA, SlotOpsOf<CVyPIPEData>());
    VyRegisterDataType(K_VYDT_IMSG_MESSAGE, SlotOpsOf<CVyIMSGMessage>());
    VyRegisterRecordType(K_VYDT_PIPEDATA, VyCreateRecordOf<CVyPIPEData>);
    VyRegisterRecordType(K_VYDT_IMSG_MESSAGE, VyCreateRecordOf<CVyIMSGMessage>);
}
