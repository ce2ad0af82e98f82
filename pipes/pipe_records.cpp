#include "pipes/pipe_records.h"

#include "data/record_factory.h"
#include "pipes/chat_data.h"
#include "pipes/pipe_data.h"
#include "threads/data_types.h"

void VyRegisterPipeRecords() {
    VyRegisterDataType(K_VYDT_PIPEDATA, VyDataTypeOpsOf<CVyPIPEData>());
    VyRegisterDataType(K_VYDT_IMSG_MESSAGE, VyDataTypeOpsOf<CVyIMSGMessage>());
}
