#include "capi/capi_job_records.h"

#include <new>

#include "capi/capi_dial_job.h"
#include "capi/capi_record_types.h"
#include "capi/capi_root_job.h"
#include "capi/capi_server_job.h"
#include "capi/chat_job.h"
#include "capi/job_capi_server.h"
#include "capi/job_dial.h"
#include "data/record_factory.h"
#include "jobs/job_records.h"

namespace {

template <typename Job>
CVyDataTypeOps CapiJobOps() {
    CVyDataTypeOps ops;
    ops.create = []() -> CVyData* { return VyCapiJobAsData(new (std::nothrow) Job()); };
    ops.copy = [](const CVyData& source, CVyData& destination) {
        return VyCapiJobOf(&destination)->CopyFrom(*VyCapiJobOf(&source));
    };
    ops.destroy = [](CVyData* record) { delete VyCapiJobOf(record); };
    return ops;
}

template <typename Job>
CVyDataTypeOps FrameworkJobOps() {
    CVyDataTypeOps ops;
    ops.create = []() -> CVyData* { return VyJobAsData(new (std::nothrow) Job()); };
    ops.copy = [](const CVyData& source, CVyData& destination) {
        return VyJobOf(&destination)->CopyFrom(*VyJobOf(&source));
    };
    ops.destroy = [](CVyData* record) { delete VyJobOf(record); };
    return ops;
}

}  // namespace

void VyRegisterCapiJobRecords() {
    VyRegisterCapiLayerTypes();
    VyRegisterDataType(K_VYDT_CAPI_JOBDATA_DIAL, CapiJobOps<CVyCAPIJobDataDial>());
    VyRegisterDataType(K_VYDT_CAPI_JOBDATA_CAPISERVER, CapiJobOps<CVyCAPIJobDataCAPIServer>());
    VyRegisterDataType(K_VYDT_CAPI_JOBDATA_ROOT, CapiJobOps<CVyCAPIJobDataRoot>());
    VyRegisterDataType(K_VYJBDT_TP_DIAL, FrameworkJobOps<CVyIMSGJobDataDial>());
    VyRegisterDataType(K_VYJBDT_TP_CAPISERVER, FrameworkJobOps<CVyIMSGJobDataCAPIServer>());
    VyRegisterDataType(K_VYJBDT_TP_CHAT, FrameworkJobOps<CVyIMSGJobDataChat>());
}
