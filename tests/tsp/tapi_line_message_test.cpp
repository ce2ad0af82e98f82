// The line client's records: a line message record's defaults and its copies, and the map of
// open TAPI requests with its limits and its replies.
#include <gtest/gtest.h>

#include <memory>

#include "tsp/tapi_line_message.h"
#include "tsp/tsp_record_types.h"
#include "threads/message.h"

namespace {

TEST(TapiLineMessage, AnUnfilledRecordHasUnknownStateAndOriginAndASuccessFlag) {
    const CVyTAPILineMessage message;
    EXPECT_EQ(message.state, 0x8000u);
    EXPECT_EQ(message.origin, 0x10u);
    EXPECT_EQ(message.param3, 1u);
    EXPECT_EQ(message.message, 0u);
    EXPECT_TRUE(message.callInfo.empty());
}

TEST(TapiLineMessage, ACopyOwnsItsOwnBuffers) {
    CVyTAPILineMessage message;
    message.callInfo.assign(324, 0x11);
    message.callStatus.assign(36, 0x22);
    message.callerNumber = "201";
    CVyTAPILineMessage copy = message;
    EXPECT_NE(copy.callInfo.data(), message.callInfo.data());
    EXPECT_EQ(copy.callInfo, message.callInfo);
    EXPECT_EQ(copy.callStatus.size(), 36u);
    message.callInfo[0] = 0x33;
    EXPECT_EQ(copy.callInfo[0], 0x11);
    EXPECT_EQ(copy.callerNumber, "201");
}

TEST(TapiLineMessage, TheRecordTravelsInAMessageByItsDataType) {
    VyRegisterTspLayerTypes();
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_TAPI_LINE_MESSAGE));
    CVyTAPILineMessage* record = VyRecordAs<CVyTAPILineMessage>(message->GetData());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->state, 0x8000u);
    record->callInfo.assign(8, 0x44);
    CVyMessage* clone = nullptr;
    ASSERT_EQ(message->Clone(clone), K_VYRES_OK);
    EXPECT_EQ(VyRecordAs<CVyTAPILineMessage>(clone->GetData())->callInfo.size(), 8u);
    CVyMessage::ReleaseMessage(clone);
    CVyMessage::ReleaseMessage(message);
}

TEST(TapiRequestMap, LimitsAndKeys) {
    CVyTAPIRequestMap map;
    EXPECT_TRUE(map.AllAnswered());
    CVyTAPIRequest* request = nullptr;
    EXPECT_EQ(map.CreateRequest(request, 0), K_VYRES_FAIL);
    EXPECT_EQ(request, nullptr);
    ASSERT_EQ(map.CreateRequest(request, 5), K_VYRES_OK);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->answered, 0u);
    EXPECT_FALSE(map.AllAnswered());
    EXPECT_EQ(map.CreateRequest(request, 5), K_VYRES_DUPLICATE);
    EXPECT_EQ(request, nullptr);
    EXPECT_EQ(map.AddRequest(nullptr), K_VYRES_POINTER);
    for (std::uint32_t id = 6; id < 6 + 31; ++id) {
        ASSERT_EQ(map.CreateRequest(request, id), K_VYRES_OK) << id;
    }
    EXPECT_EQ(map.GetCount(), 32u);
    EXPECT_EQ(map.CreateRequest(request, 99), K_VYRES_FULL);
    EXPECT_EQ(map.GetCount(), 32u);
    EXPECT_EQ(map.FindRequest(request, 0), K_VYRES_FAIL);
    EXPECT_EQ(map.FindRequest(request, 99), K_VYRES_NOTINLIST);
    EXPECT_EQ(map.FindRequest(request, 7), K_VYRES_OK);
    EXPECT_EQ(request->requestId, 7u);
}

TEST(TapiRequestMap, RepliesCallsAndOperations) {
    CVyTAPIRequestMap map;
    CVyTAPIRequest* hold = nullptr;
    CVyTAPIRequest* dial = nullptr;
    ASSERT_EQ(map.CreateRequest(hold, 10), K_VYRES_OK);
    hold->callHandle = 0x111;
    hold->operation = K_VYTAPIOP_HOLD;
    ASSERT_EQ(map.CreateRequest(dial, 11), K_VYRES_OK);
    dial->callHandle = 0x222;
    dial->operation = K_VYTAPIOP_MAKECALL;

    CVyTAPILineMessage reply;
    reply.message = K_VYLINE_MSG_REPLY;
    reply.param1 = 77;  // no such request
    EXPECT_EQ(map.TakeReply(reply), K_VYRES_NOTINLIST);
    EXPECT_EQ(hold->answered + dial->answered, 0u);

    reply.param1 = 10;
    reply.param2 = 0x80000048;
    reply.param3 = 0;
    EXPECT_EQ(map.TakeReply(reply), K_VYRES_OK);
    EXPECT_EQ(hold->answered, 1u);
    EXPECT_EQ(hold->result, 0u);
    EXPECT_EQ(hold->reply, 0x80000048u);
    EXPECT_FALSE(map.AllAnswered());

    CVyTAPIRequest* found = nullptr;
    EXPECT_EQ(map.FindRequestByOperation(found, K_VYTAPIOP_MAKECALL), K_VYRES_OK);
    EXPECT_EQ(found, dial);
    EXPECT_EQ(map.FindRequestByOperation(found, K_VYTAPIOP_ANSWER), K_VYRES_FAIL);
    // Answered requests can be cleared while the others wait on.
    map.DeleteAnsweredRequests();
    EXPECT_EQ(map.FindRequest(found, 10), K_VYRES_NOTINLIST);
    EXPECT_TRUE(map.HasRequestForCall(0x222));
    EXPECT_EQ(map.DeleteRequestsForCall(0), K_VYRES_FAIL);
    EXPECT_EQ(map.DeleteRequestsForCall(0x222), K_VYRES_OK);
    EXPECT_FALSE(map.HasRequestForCall(0x222));
    EXPECT_TRUE(map.AllAnswered());
    EXPECT_EQ(map.DeleteAllRequests(), K_VYRES_OK);
    EXPECT_EQ(map.GetCount(), 0u);
}

}  // namespace
