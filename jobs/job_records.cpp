/*
 * Lets jobs travel as message records. JobOps builds the create, copy and destroy functions for
 * one job class, VyRegisterJobRecords enters them under the job's type code, and VyJobOfMessage
 * finds the job again in a message. Conversions between job and record go through VyJobAsData and
 * VyJobOf on both ways.
 */
#include "jobs/job_records.h"

#include <new>

#include "data/record_factory.h"
#include "jobs/job_client.h"
#include "jobs/job_client2.h"
#include "jobs/job_dial2.h"
#include "jobs/job_listen.h"
#include "jobs/job_listen2.h"
#include "jobs/job_notification.h"
#include "jobs/job_synchronize.h"
#include "jobs/job_tapi_listen.h"
#include "jobs/job_tsp_dial.h"
#include "threads/message.h"

namespace {

// The lambdas capture nothing; the job class is needed only in create, as copy and destroy work
// through virtual functions.
template <typename Job>
CVyDataTypeOps JobOps() {
    CVyDataTypeOps ops;
    ops.create = []() -> CVyData* {
        CVyIMSGJobData* job = new (std::nothrow) Job();
        return VyJobAsData(job);
    };
    ops.copy = [](const CVyData& source, CVyData& destination) {
        return VyJobOf(&destination)->CopyFrom(*VyJobOf(&source));
    };
    ops.destroy = [](CVyData* record) { delete VyJobOf(record); };
    return ops;
}

}  // namespace

void VyRegisterJobRecords() {
    VyRegisterDataType(K_VYJBDT_TP_LISTEN, JobOps<CVyIMSGJobDataListen>());
    VyRegisterDataType(K_VYJBDT_TP_NOTIFICATION, JobOps<CVyIMSGJobDataNotification>());
    VyRegisterDataType(K_VYJBDT_TP_CLIENT, JobOps<CVyIMSGJobDataClient>());
    VyRegisterDataType(K_VYJBDT_TP_CLIENT2, JobOps<CVyIMSGJobDataClient2>());
    VyRegisterDataType(K_VYJBDT_TP_DIAL2, JobOps<CVyIMSGJobDataDial2>());
    VyRegisterDataType(K_VYJBDT_TP_LISTEN2, JobOps<CVyIMSGJobDataListen2>());
    VyRegisterDataType(K_VYJBDT_TP_TSPDIAL, JobOps<CVyIMSGJobDataTSPDial>());
    VyRegisterDataType(K_VYJBDT_TP_SYNCHRONIZE, JobOps<CVyIMSGJobDataSynchronize>());
    VyRegisterDataType(K_VYJBDT_TP_TAPI_LISTEN, JobOps<CVyIMSGJobDataTAPIListen>());
}

CVyIMSGJobData* VyJobOfMessage(const CVyMessage* message) {
    // The type is tested before VyJobOf is applied, because a record of another type is no job.
    if (message == nullptr || message->GetData() == nullptr || !VyIsJobType(message->GetDataType())) {
        return nullptr;
    }
    return VyJobOf(message->GetData());
}
