// The TSP core's records made, copied and deleted by their data-type codes.
#include <gtest/gtest.h>

#include "threads/data_types.h"
#include "threads/message.h"
#include "tsp/tapi_calls_manager.h"
#include "tsp/tsp_func_data.h"
#include "tsp/tsp_record_types.h"

TEST(TspRecordTypes, EveryCodeMakesItsRecord) {
    VyRegisterTspLayerTypes();
    for (int code : {46, 50, 52, 59, 60, 61, 62}) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, code)) << code;
        EXPECT_NE(message->GetData(), nullptr) << code;
        EXPECT_EQ(CVyMessage::ReleaseMessage(message), K_VYRES_OK) << code;
    }
}

TEST(TspRecordTypes, ARequestRecordInAMessageIsReleasedNotDeleted) {
    VyRegisterTspLayerTypes();
    CVyTSPFuncDataRef record = CVyTSPFuncDataRef::Adopt(new CVyTSPFuncData());
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessage(message));
    record->AddRef();
    message->Init(K_VYMSG_KIND_INFO, VyTSPFuncDataAsRecord(record.Get()), K_VYDT_TSP_FUNCDATA, 1, 5, 0);
    EXPECT_EQ(record->GetRefCount(), 2u);
    EXPECT_EQ(CVyMessage::ReleaseMessage(message), K_VYRES_OK);
    EXPECT_EQ(record->GetRefCount(), 1u);
}

TEST(TspRecordTypes, CopyByCodeCopiesTheCall) {
    VyRegisterTspLayerTypes();
    CVyTAPICall source;
    source.hCall = 5;
    source.relatedHandle = 6;
    CVyTAPICall target;
    EXPECT_TRUE(CopyDataByType(VyRecordAsData(&source), VyRecordAsData(&target), K_VYDT_TAPI_CALL));
    EXPECT_EQ(target.hCall, 5u);
    EXPECT_EQ(target.relatedHandle, 6u);
}
