/*
 * Joins the type codes of this layer's two records to operations derived from their C++ classes,
 * after the message layer's registration.
 */
#include "capi/capi_record_types.h"

#include "capi/capi_func_data.h"
#include "capi/mcta_data.h"
#include "data/record_factory.h"
#include "threads/record_types.h"

void VyRegisterCapiLayerTypes() {
    VyRegisterThreadLayerTypes();
    VyRegisterDataType(K_VYDT_MCTADAT, VyDataTypeOpsOf<MCTADAT>());
    VyRegisterDataType(K_VYDT_CAPI_FUNCDATA, VyDataTypeOpsOf<CVyCAPIFuncData>());
}
