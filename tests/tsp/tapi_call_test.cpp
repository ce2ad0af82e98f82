// The call record, the calls manager and the list of calls managers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tsp/tapi_calls_manager.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

std::string WriteCall(const CVyTAPICall& call) {
    std::string text;
    EXPECT_EQ(call.WriteToText(text), K_VYRES_OK);
    return text;
}

CVyTAPICall FilledCall() {
    CVyTAPICall call;
    call.hCall = 17;
    call.calledNumber = "0301234";
    call.callingNumber = "100";
    call.requestId = 9;
    call.state = 0x100;
    call.previousState = 0x2;
    call.notifyMessageId = 2165;
    call.notifyTargetId = 4;
    call.function = 3;
    call.parentFunction = 1;
    call.stateTime = CVyNTPTime(3912345678u, 250);
    call.statesReached = 0x102;
    call.origin.SetStyleValue(0x1);
    call.features.SetStyleValue(0x880);
    call.identifier = "c<1>";
    call.hLine = 3;
    call.lineName = "Desk & 1";
    call.foreignHandle = 99;
    call.createdTime = CVyNTPTime(3912345670u, 5);
    call.connectedTime = CVyNTPTime(3912345678u, 250);
    call.disconnectedTime = CVyNTPTime(3912345690u, 999);
    call.cstaHandle = "x12";
    call.phoneLineIndex = -1;
    return call;
}

}  // namespace

TEST(TapiCall, NewCallHasTheDefaults) {
    const CVyTAPICall call;
    EXPECT_EQ(call.state, 0x8000u);
    EXPECT_EQ(call.previousState, 0x8000u);
    EXPECT_EQ(call.origin.GetStyleValue(), 0x10u);
    EXPECT_EQ(call.features.GetStyleValue(), 0u);
    EXPECT_EQ(call.phoneLineIndex, -1);
    EXPECT_FALSE(call.createdTime.IsZero());
    EXPECT_TRUE(call.stateTime.IsEqual(call.createdTime));
    EXPECT_TRUE(call.connectedTime.IsZero());
    EXPECT_TRUE(call.disconnectedTime.IsZero());
}

TEST(TapiCall, SetStateKeepsTheTimesOfTheRule) {
    struct Case {
        const char* name;
        std::uint32_t states[3];
        bool connected;
        bool disconnected;
    };
    const Case cases[] = {
        {"offering, connected, disconnected", {0x2, 0x100, 0x4000}, true, true},
        {"offering, disconnected", {0x2, 0x4000, 0x4000}, false, false},
        {"connected only", {0x100, 0x100, 0x100}, true, false},
    };
    for (const Case& c : cases) {
        CVyTAPICall call;
        for (std::uint32_t state : c.states) call.SetState(state);
        EXPECT_EQ(!call.connectedTime.IsZero(), c.connected) << c.name;
        EXPECT_EQ(!call.disconnectedTime.IsZero(), c.disconnected) << c.name;
    }
}

TEST(TapiCall, SetStateToTheSameStateChangesOnlyThePreviousState) {
    CVyTAPICall call;
    call.SetState(0x100);
    call.SetState(0x2);
    CVyTAPICall before = call;
    before.stateTime = CVyNTPTime(1, 1);
    call.stateTime = CVyNTPTime(1, 1);
    call.SetState(0x2);
    EXPECT_EQ(call.previousState, 0x2u);
    EXPECT_EQ(call.state, 0x2u);
    EXPECT_TRUE(call.stateTime.IsEqual(CVyNTPTime(1, 1)));
    EXPECT_EQ(call.statesReached, before.statesReached);
    EXPECT_EQ(before.previousState, 0x100u);
}

TEST(TapiCall, RoundTripKeepsEveryWrittenField) {
    const CVyTAPICall call = FilledCall();
    const std::string text = WriteCall(call);
    EXPECT_NE(text.find("<phonenewlineindex>4294967295</phonenewlineindex>"), std::string::npos) << text;
    CVyTAPICall read;
    read.relatedHandle = 5;
    ASSERT_EQ(read.ReadFromText(text), K_VYRES_OK);
    EXPECT_EQ(WriteCall(read), text);
    EXPECT_EQ(read.phoneLineIndex, -1);
    EXPECT_EQ(read.identifier, "c<1>");
    EXPECT_EQ(read.lineName, "Desk & 1");
    EXPECT_EQ(read.notifyMessageId, 2165);
    EXPECT_EQ(read.features.GetStyleValue(), 0x880u);
    EXPECT_TRUE(read.disconnectedTime.IsEqual(CVyNTPTime(3912345690u, 999)));
    // Never read: it keeps what it had.
    EXPECT_EQ(read.relatedHandle, 5u);
}

TEST(TapiCall, EmptyTextFieldsAreLeftOut) {
    CVyTAPICall call = FilledCall();
    call.calledNumber.clear();
    call.cstaHandle.clear();
    const std::string text = WriteCall(call);
    EXPECT_EQ(text.find("callednumber"), std::string::npos);
    EXPECT_EQ(text.find("cstahandle"), std::string::npos);
    EXPECT_NE(text.find("<callingnumber>100</callingnumber>"), std::string::npos);
    CVyTAPICall read;
    ASSERT_EQ(read.ReadFromText(text), K_VYRES_OK);
    EXPECT_TRUE(read.calledNumber.empty());
}

TEST(TapiCall, ReadingRefusesOrSkipsWhatIsNotACall) {
    struct Case {
        const char* text;
        VyResult result;
    };
    const Case cases[] = {
        {"<VYTAPICALL><hcall>5</hcall></VYTAPICALL>", K_VYRES_NOTFOUND},
        {"<OTHERCALL identifier=\"x\"><hcall>5</hcall></OTHERCALL>", K_VYRES_OK},
    };
    for (const Case& c : cases) {
        CVyXMLDocument document;
        ASSERT_EQ(document.Parse(c.text), K_VYRES_OK);
        const CVyXMLData* node = document.GetRoot()->GetChildList()->front();
        CVyTAPICall call;
        call.identifier = "untouched";
        EXPECT_EQ(call.ReadFromXML(node), c.result) << c.text;
        EXPECT_EQ(call.hCall, 0u) << c.text;
        EXPECT_EQ(call.identifier, "untouched") << c.text;
    }
    CVyTAPICall call;
    EXPECT_EQ(call.ReadFromXML(nullptr), K_VYRES_POINTER);
}

TEST(TapiCall, WritingNeedsAParentOfTheDocument) {
    const CVyTAPICall call;
    CVyXMLDocument document;
    EXPECT_EQ(call.WriteToXML(&document, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(call.WriteToXML(nullptr, document.GetOrCreateRoot()), K_VYRES_POINTER);
}

TEST(TapiCallsManager, HoldsAtMost32CallsAndEachHandleOnce) {
    CVyTAPICallsManager manager;
    for (std::uint32_t handle = 1; handle <= 32; ++handle) {
        CVyTAPICall* call = nullptr;
        ASSERT_EQ(manager.CreateCall(call, handle), K_VYRES_OK);
    }
    std::unique_ptr<CVyTAPICall> extra(new CVyTAPICall());
    extra->hCall = 33;
    EXPECT_EQ(manager.AddCall(extra), K_VYRES_FULL);
    EXPECT_NE(extra, nullptr);  // still the caller's

    CVyTAPICallsManager small;
    CVyTAPICall* first = nullptr;
    ASSERT_EQ(small.CreateCall(first, 7), K_VYRES_OK);
    first->calledNumber = "first";
    std::unique_ptr<CVyTAPICall> second(new CVyTAPICall());
    second->hCall = 7;
    second->calledNumber = "second";
    EXPECT_EQ(small.AddCall(second), K_VYRES_DUPLICATE);
    CVyTAPICall* found = nullptr;
    ASSERT_EQ(small.FindCall(found, 7), K_VYRES_OK);
    EXPECT_EQ(found->calledNumber, "first");
}

TEST(TapiCallsManager, CreateCallWithHandleZeroCreatesNothing) {
    CVyTAPICallsManager manager;
    CVyTAPICall dummy;
    CVyTAPICall* call = &dummy;
    EXPECT_EQ(manager.CreateCall(call, 0), K_VYRES_FAIL);
    EXPECT_EQ(call, nullptr);
    EXPECT_EQ(manager.GetCallCount(), 0u);
}

TEST(TapiCallsManager, LookUpsGiveTheirCodes) {
    CVyTAPICallsManager manager;
    CVyTAPICall* call = nullptr;
    ASSERT_EQ(manager.CreateCall(call, 4), K_VYRES_OK);
    call->foreignHandle = 40;
    call->calledNumber = "12";
    CVyTAPICall* found = call;
    EXPECT_EQ(manager.FindCall(found, 0), K_VYRES_FAIL);
    EXPECT_EQ(manager.FindCall(found, 5), K_VYRES_NOTINLIST);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(manager.FindCallByForeignHandle(found, 40), K_VYRES_OK);
    EXPECT_EQ(found, call);
    EXPECT_EQ(manager.FindCallByCalledNumber(found, "12 "), K_VYRES_FAIL);
    std::unique_ptr<CVyTAPICall> taken;
    EXPECT_EQ(manager.RemoveCall(taken, 5), K_VYRES_FAIL);
    EXPECT_EQ(manager.DeleteCall(5), K_VYRES_NOTINLIST);
    EXPECT_EQ(manager.RemoveCall(taken, 4), K_VYRES_OK);
    EXPECT_EQ(taken.get(), call);
}

TEST(TapiCallsManager, ReadingDropsCallsItCannotHold) {
    // The second call repeats a handle and the third has no identifier: both go, the
    // fourth is still read.
    const char* text =
        "<VYTAPICALLSMANAGER identifier=\"line1\" hline=\"5\">"
        "<VYTAPICALL identifier=\"a\"><hcall>1</hcall><callednumber>first</callednumber></VYTAPICALL>"
        "<VYTAPICALL identifier=\"b\"><hcall>1</hcall><callednumber>second</callednumber></VYTAPICALL>"
        "<VYTAPICALL><hcall>2</hcall></VYTAPICALL>"
        "<VYTAPICALL identifier=\"c\"><hcall>3</hcall></VYTAPICALL>"
        "</VYTAPICALLSMANAGER>";
    CVyXMLDocument document;
    ASSERT_EQ(document.Parse(text), K_VYRES_OK);
    CVyTAPICallsManager manager;
    EXPECT_EQ(manager.ReadFromXML(document.GetRoot()->GetChildList()->front()), K_VYRES_OK);
    EXPECT_EQ(manager.identifier, "line1");
    EXPECT_EQ(manager.hLine, 5u);
    EXPECT_EQ(manager.GetCallCount(), 2u);
    CVyTAPICall* call = nullptr;
    ASSERT_EQ(manager.FindCall(call, 1), K_VYRES_OK);
    EXPECT_EQ(call->calledNumber, "first");
    EXPECT_TRUE(manager.HasCall(3));
}

TEST(TapiCallsManager, WritesAndReadsItsCalls) {
    CVyTAPICallsManager manager;
    manager.identifier = "line2";
    manager.hLine = 8;
    CVyTAPICall* call = nullptr;
    ASSERT_EQ(manager.CreateCall(call, 11), K_VYRES_OK);
    call->identifier = "k";
    CVyXMLDocument document;
    ASSERT_EQ(manager.WriteToXML(&document, document.GetOrCreateRoot()), K_VYRES_OK);
    CVyTAPICallsManager copy;
    ASSERT_EQ(copy.ReadFromXML(document.GetRoot()->GetChildList()->front()), K_VYRES_OK);
    EXPECT_EQ(copy.hLine, 8u);
    EXPECT_TRUE(copy.HasCall(11));
}

TEST(TapiCallsManagerList, ADuplicateManagerLeavesTheListAndIsNotLost) {
    CVyTAPICallsManagerList list;
    CVyTAPICallsManager* first = nullptr;
    ASSERT_EQ(list.CreateManager(first, "line1", 0), K_VYRES_OK);
    ASSERT_NE(first, nullptr);
    CVyTAPICallsManager* again = nullptr;
    // Same identifier; then another identifier but the same line handle as a third one.
    EXPECT_EQ(list.CreateManager(again, "line1", 0), K_VYRES_OK);
    EXPECT_EQ(again, first);
    EXPECT_EQ(list.GetCount(), 1u);
    CVyTAPICallsManager* byHandle = nullptr;
    ASSERT_EQ(list.CreateManager(byHandle, "line2", 9), K_VYRES_OK);
    CVyTAPICallsManager* sameHandle = nullptr;
    EXPECT_EQ(list.CreateManager(sameHandle, "line3", 9), K_VYRES_OK);
    EXPECT_EQ(sameHandle, byHandle);
    EXPECT_EQ(list.GetCount(), 2u);

    std::unique_ptr<CVyTAPICallsManager> given(new CVyTAPICallsManager());
    given->identifier = "line2";
    CVyTAPICallsManager* listed = nullptr;
    EXPECT_EQ(list.AddManager(given, &listed), K_VYRES_OK);
    EXPECT_NE(given, nullptr);  // not taken: still the caller's
    EXPECT_EQ(listed, byHandle);
}

TEST(TapiCallsManagerList, FindsCallsAcrossManagers) {
    CVyTAPICallsManagerList list;
    CVyTAPICallsManager* one = nullptr;
    CVyTAPICallsManager* two = nullptr;
    ASSERT_EQ(list.CreateManager(one, "a", 1), K_VYRES_OK);
    ASSERT_EQ(list.CreateManager(two, "b", 2), K_VYRES_OK);
    CVyTAPICall* call = nullptr;
    ASSERT_EQ(two->CreateCall(call, 30), K_VYRES_OK);
    call->foreignHandle = 300;
    CVyTAPICall* found = nullptr;
    CVyTAPICallsManager* manager = nullptr;
    EXPECT_EQ(list.FindCallByHandle(found, 30), K_VYRES_OK);
    EXPECT_EQ(found, call);
    EXPECT_EQ(list.FindCallByForeignHandle(found, manager, 300), K_VYRES_OK);
    EXPECT_EQ(manager, two);
    EXPECT_EQ(list.FindCallByForeignHandle(found, manager, 301), K_VYRES_FAIL);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(manager, nullptr);
}
