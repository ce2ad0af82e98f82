#include "capi/capi_job_records.h"

#include <new>
#include <string>

#include "capi/capi_chat_handler_job.h"
#include "capi/capi_chat_send_job.h"
#include "capi/capi_cti_listen_job.h"
#include "capi/capi_dial_job.h"
#include "capi/capi_record_types.h"
#include "capi/capi_root_job.h"
#include "capi/capi_server_job.h"
#include "capi/chat_job.h"
#include "capi/job_capi_server.h"
#include "capi/job_dial.h"
#include "data/record_factory.h"
#include "jobs/chat_listen_record.h"
#include "jobs/job_records.h"
#include "jobs/job_root.h"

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

// The listen job's view of the CTI client listen record: the numbers it watches and the
// caller of a reported call.
void SetListenNumbers(CVyData* record, const std::string& first, const std::string& second) {
    if (record == nullptr) return;
    auto* listen = static_cast<CVyCAPIJobDataCTIClientListen*>(VyCapiJobOf(record));
    const std::string numbers[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        if (numbers[i].empty()) continue;
        CVyCTIPhoneNumber* number = nullptr;
        if (listen->WatchedNumbers().CreateAndAdd(number, std::to_string(i + 1)) == K_VYRES_OK) {
            number->SetNumber(numbers[i]);
        }
    }
}

std::string CallingNumberOf(const CVyData* record) {
    return record != nullptr ? VyCapiJobOf(record)->GetCallerNumber() : std::string();
}

}  // namespace

void VyRegisterCapiJobRecords() {
    VyRegisterCapiLayerTypes();
    VyRegisterDataType(K_VYDT_CAPI_JOBDATA_DIAL, CapiJobOps<CVyCAPIJobDataDial>());
    VyRegisterDataType(K_VYDT_CAPI_JOBDATA_CTI_LISTEN, CapiJobOps<CVyCAPIJobDataCTIClientListen>());
    VyRegisterDataType(K_VYDT_CAPI_JOBDATA_CAPISERVER, CapiJobOps<CVyCAPIJobDataCAPIServer>());
    VyRegisterDataType(K_VYDT_CAPI_JOBDATA_CHAT_SEND, CapiJobOps<CVyCAPIJobDataChatSend>());
    VyRegisterDataType(K_VYDT_CAPI_JOBDATA_CHAT2_HANDLER, CapiJobOps<CVyCAPIJobDataChat2Handler>());
    VyRegisterDataType(K_VYDT_CAPI_JOBDATA_ROOT, CapiJobOps<CVyCAPIJobDataRoot>());
    CVyChatListenRecordOps listenOps;
    listenOps.setListenNumbers = &SetListenNumbers;
    listenOps.getCallingNumber = &CallingNumberOf;
    VyRegisterChatListenRecordOps(listenOps);
    VyRegisterDataType(K_VYJBDT_TP_DIAL, FrameworkJobOps<CVyIMSGJobDataDial>());
    VyRegisterDataType(K_VYJBDT_TP_CAPISERVER, FrameworkJobOps<CVyIMSGJobDataCAPIServer>());
    VyRegisterDataType(K_VYJBDT_TP_CHAT, FrameworkJobOps<CVyIMSGJobDataChat>());
    // The dial request reads the number rules from the general settings of the table's root.
    VySetRootGeneralAccess(&VyRootGeneralOf);
}
