#include "service/service_records.h"

#include "data/record_factory.h"
#include "service/dialog_text.h"

void VyRegisterServiceRecords() { VyRegisterDataType(K_VYDT_LOGDATA, VyDataTypeOpsOf<LOGDATA>()); }
