#include "jobs/job_tsp_dial.h"

#include "data/call.h"
#include "foundation/small_records.h"
#include "foundation/text.h"
#include "jobs/job_peers.h"
#include "jobs/job_xml.h"
#include "threads/record_types.h"
#include "threads/thread_ids.h"

namespace {

constexpr const char* kTargetNumber = "targetnumber";
constexpr const char* kIdentifierPrefix = " , , ,";

constexpr std::int32_t kInfoSubtype = 1;
constexpr std::int32_t kSecondWord = 5;
constexpr std::int32_t kDialRequestWord = 1;

}  // namespace

void CVyIMSGJobDataTSPDial::SetTargetNumber(const std::string& number) { m_targetNumber = VyTrimCopy(number); }

bool CVyIMSGJobDataTSPDial::CopyFrom(const CVyIMSGJobData& source) {
    if (source.GetJobType() != GetJobType()) {
        return false;
    }
    CopyBaseFrom(source);
    m_targetNumber = static_cast<const CVyIMSGJobDataTSPDial&>(source).m_targetNumber;
    TimerSet1().SetTimeout(K_VYJOB_TIMER_REPLY, K_VYJOB_TIMER_REPLY_DEFAULT_S, 0);
    return true;
}

VyResult CVyIMSGJobDataTSPDial::ReadFromXML(const CVyXMLDataList& nodes) {
    std::string number = m_targetNumber;
    const VyResult result = VyJobReadNode(nodes, K_VYJOBTSPDIAL_ELEMENT, *this, kTargetNumber, number);
    SetTargetNumber(number);
    return result;
}

VyResult CVyIMSGJobDataTSPDial::WriteToXML(CVyXMLData* parent) {
    return VyJobWriteNode(Document(), parent, K_VYJOBTSPDIAL_ELEMENT, *this, kTargetNumber, m_targetNumber);
}

VyResult CVyIMSGJobDataTSPDial::StateMachineClient() {
    if (GetState() != K_VYJOBSTATE_PENDING) {
        return StepEnding();
    }
    SetState(K_VYJOBSTATE_CLEANUP);
    if (!VyAcceptFromServer(*this)) {
        return K_VYRES_FAIL;
    }
    if (m_targetNumber.empty() || GetOwnerThread() == nullptr) {
        return K_VYRES_OK;
    }
    CVyMessagePtr message =
        NewJobMessage(K_VYMSG_KIND_INFO, K_VYDT_INFODATA, kInfoSubtype, kSecondWord, K_VYMSG_CODE_CLICKED, 0, 0);
    if (message != nullptr) {
        VyRecordAs<INFODATA>(message->GetData())
            ->Set(K_VYJOBTSPDIAL_IDENTIFIER, kIdentifierPrefix + m_targetNumber + ",");
        PostFrom(std::move(message), K_VYTHREAD_SERVICE_DIALOG_ID, K_VYTHREAD_TSPDIAL_SENDER_ID);
    }
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataTSPDial::StateMachineServer() {
    if (GetState() != K_VYJOBSTATE_PENDING) {
        return StepEnding();
    }
    SetState(K_VYJOBSTATE_CLEANUP);
    if (VyFindLoggedOnClient(*this) == nullptr) {
        return K_VYRES_FAIL;
    }
    if (GetOwnerThread() == nullptr) {
        return K_VYRES_OK;
    }
    CVyMessagePtr message =
        NewJobMessage(K_VYMSG_KIND_INFO, K_VYDT_TP_DTHDLR_DATACALL, kInfoSubtype, kSecondWord, 0, 0, 0);
    if (message != nullptr) {
        CVyDataCall* call = VyRecordAs<CVyDataCall>(message->GetData());
        call->RemoteNumber().SetNumber(m_targetNumber);
        call->RemoteNumber().SetState(0);
        call->SetWord(kDialRequestWord);
        Post(std::move(message), K_VYTHREAD_CALL_RECEIVER_ID);
    }
    return K_VYRES_OK;
}
