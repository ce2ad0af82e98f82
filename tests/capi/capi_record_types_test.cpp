// The CAPI layer's records behind their data-type codes once it has registered them.
#include "capi/capi_record_types.h"

#include <gtest/gtest.h>

#include "capi/capi_func_data.h"
#include "capi/mcta_data.h"
#include "data/record_factory.h"
#include "threads/data_types.h"
#include "threads/message.h"

namespace {

class CapiRecordTypesTest : public ::testing::Test {
protected:
    void SetUp() override { VyRegisterCapiLayerTypes(); }
};

}  // namespace

TEST_F(CapiRecordTypesTest, TheFunctionRecordCrossesAsAMessageCopy) {
    EXPECT_STREQ(VyDataTypeName(K_VYDT_CAPI_FUNCDATA), "CAPI_FUNCDATA");
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_CAPI_FUNCDATA));
    auto* record = VyRecordAs<CVyCAPIFuncData>(message->GetData());
    record->SetType(K_CAPIFUNC_PUT_MESSAGE);
    record->SetId(12);
    record->MessageBytes()[0] = 12;
    record->StartAnswerTimer();
    CVyMessage* clone = nullptr;
    ASSERT_EQ(message->Clone(clone), K_VYRES_OK);
    auto* copy = VyRecordAs<CVyCAPIFuncData>(clone->GetData());
    EXPECT_EQ(copy->GetTypeText(), "PUT_MESSAGE");
    EXPECT_EQ(copy->GetId(), 12u);
    EXPECT_EQ(copy->GetMessageLength(), 12);
    // The timer and the event stay the copy's own.
    EXPECT_FALSE(copy->GetAnswerTimer().IsRunning());
    EXPECT_EQ(CVyMessage::ReleaseMessage(clone), K_VYRES_OK);
    EXPECT_EQ(CVyMessage::ReleaseMessage(message), K_VYRES_OK);
}

TEST_F(CapiRecordTypesTest, MctadatCopiesItsTextsAndValuesOnly) {
    EXPECT_STREQ(VyDataTypeName(K_VYDT_MCTADAT), "MCTADAT");
    CVyData* made = nullptr;
    ASSERT_TRUE(CreateDataByType(made, K_VYDT_MCTADAT));
    auto* record = VyRecordAs<MCTADAT>(made);
    EXPECT_EQ(record->secondValue, 22u);
    EXPECT_EQ(record->GetTimers().IsRunning(K_MCTADAT_TIMER), 1);
    record->texts[5] = "six";
    record->firstValue = 4;
    CVyData* other = nullptr;
    ASSERT_TRUE(CreateDataByType(other, K_VYDT_MCTADAT));
    auto* copy = VyRecordAs<MCTADAT>(other);
    copy->GetPool().MakeNccis(nullptr, 1);
    ASSERT_TRUE(CopyDataByType(made, other, K_VYDT_MCTADAT));
    EXPECT_EQ(copy->texts[5], "six");
    EXPECT_EQ(copy->firstValue, 4u);
    EXPECT_EQ(copy->GetPool().GetTotalCount(), 1u);
    CVyDataTypeOps ops;
    ASSERT_TRUE(VyFindDataType(K_VYDT_MCTADAT, ops));
    ops.destroy(made);
    ops.destroy(other);
}
