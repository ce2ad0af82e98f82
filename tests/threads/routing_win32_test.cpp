// Message routing between real framework threads.
#include <gtest/gtest.h>

#include "test_thread_win32.h"

namespace {

// Starts real threads on one distributor, posts messages to their ids and compares what each
// thread recorded on arrival. It covers a request with its confirmation, a message posted before
// its receiver exists, copies for a monitor, and a broadcast. Arrival is awaited with WaitSeen;
// that nothing more arrived is shown by Flush, whose marker must be the very next entry.
class RoutingTest : public ::testing::Test {
protected:
    // Posts a marker to the thread and waits until it is handled: whatever reached the thread
    // before it has been handled too.
    bool Flush(CTestThread& thread, std::size_t seenBefore) {
        CVyMessage* marker = NewTestMessage(K_VYMSG_KIND_INFO, 9);
        // With seenBefore 2 the marker has to be the third entry, Seen()[2]. An unexpected earlier
        // message would take that place and its command would not be 9. The wait comes before the
        // index, since the entry may not exist yet.
        return VySucceeded(marker->Post(thread.GetMessageId(), 2049, &distributor, 999, true, false)) &&
               thread.WaitSeen(seenBefore + 1) && thread.Seen()[seenBefore].command == 9;
    }

    void SetUp() override { ASSERT_EQ(distributor.Init(&lockTable), K_VYRES_OK); }

    // Declared first and so destroyed last, after the distributor and the lock table. 42 is the
    // code the tests give to messages that carry a record.
    CFakeRecordTypes types{42};
    CVyLockTable lockTable;  // outlives the distributor  // outlives the threads and their messages
    CVyMsgDistributor distributor;
};

TEST_F(RoutingTest, RequestAndConfirmationBetweenTwoThreads) {
    CTestThread a(&distributor, 2100);
    CTestThread b(&distributor, 2200);
    b.confirmRequests = true;
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());

    CVyMessage* request = NewTestMessage(K_VYMSG_KIND_REQUEST, 1, 42);
    AsFake(request->GetData())->value = 12;
    // The confirmation swaps the two references: 5 and 6 go out as destination and source, and
    // come back as source 5 and destination 6.
    request->SetReferences(5, 6, 0);
    ASSERT_EQ(request->Post(2200, 2100, &distributor, 77, true, false), K_VYRES_OK);

    ASSERT_TRUE(a.WaitSeen(1));
    const CSeen confirmation = a.Seen()[0];
    EXPECT_EQ(confirmation.kind, K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(confirmation.routedKind, K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(confirmation.sender, 2200);
    EXPECT_EQ(confirmation.receiver, 2100);
    EXPECT_EQ(confirmation.sequence, 77u);
    EXPECT_EQ(confirmation.destinationRef, 6u);
    EXPECT_EQ(confirmation.sourceRef, 5u);
    EXPECT_EQ(confirmation.recordValue, 12);

    // Read without a wait of its own: the confirmation has already reached a, so b has been given
    // the request before.
    const CSeen seenByB = b.Seen()[0];
    EXPECT_EQ(seenByB.kind, K_VYMSG_KIND_REQUEST);
    EXPECT_EQ(seenByB.sender, 2100);
    EXPECT_EQ(seenByB.destinationRef, 5u);
}

TEST_F(RoutingTest, MessageForAnIdThatRegistersLaterIsParkedAndDelivered) {
    CVyMessage* request = NewTestMessage(K_VYMSG_KIND_REQUEST, 1);
    // The last argument is true only here, and the post succeeds although no thread has the id
    // 2300 yet; the message counts as pending until one registers.
    ASSERT_EQ(request->Post(2300, 2049, &distributor, 3, true, true), K_VYRES_OK);
    EXPECT_EQ(distributor.GetPendingCount(), 1u);

    CTestThread late(&distributor, 2300);
    ASSERT_TRUE(late.Start());
    ASSERT_TRUE(late.WaitSeen(1));
    EXPECT_EQ(late.Seen()[0].sequence, 3u);
    EXPECT_EQ(late.Seen()[0].sender, 2049);
    EXPECT_EQ(distributor.GetPendingCount(), 0u);
}

TEST_F(RoutingTest, MonitorReceivesSignalCopiesOfOtherThreadsMessages) {
    CTestThread monitor(&distributor, 2400);
    CTestThread sender(&distributor, 2401);
    CTestThread receiver(&distributor, 2402);
    ASSERT_TRUE(monitor.Start());
    ASSERT_TRUE(sender.Start());
    ASSERT_TRUE(receiver.Start());
    // Kind 0 and command 0 do not narrow the filter, as an INFO with command 1 is mirrored below;
    // the data type 42 decides.
    CVyMessage* filter = NewTestMessage(0, 0);
    filter->SetDataType(42);
    ASSERT_EQ(distributor.AddMonitor(filter, 2400), K_VYRES_OK);

    // Not mirrored: a message to the monitor itself, a SIGNAL, another data type.
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_INFO, 1, 42)->Post(2400, 2401, &distributor, 1, true, false), K_VYRES_OK);
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_SIGNAL, 1, 42)->Post(2402, 2401, &distributor, 2, true, false), K_VYRES_OK);
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_INFO, 1)->Post(2402, 2401, &distributor, 3, true, false), K_VYRES_OK);
    // Mirrored.
    CVyMessage* watched = NewTestMessage(K_VYMSG_KIND_INFO, 1, 42);
    AsFake(watched->GetData())->value = 33;
    ASSERT_EQ(watched->Post(2402, 2401, &distributor, 4, true, false), K_VYRES_OK);

    ASSERT_TRUE(receiver.WaitSeen(3));
    // Two entries: message 1, addressed to the monitor itself, and the copy of message 4.
    ASSERT_TRUE(monitor.WaitSeen(2));
    ASSERT_TRUE(Flush(monitor, 2));  // no further copy came before the marker
    const std::vector<CSeen> seen = monitor.Seen();
    EXPECT_EQ(seen[0].kind, K_VYMSG_KIND_INFO);  // the one addressed to it
    EXPECT_EQ(seen[0].sequence, 1u);
    const CSeen& copy = seen[1];
    // Only the kind turns into SIGNAL; the sender, the sequence and the record's value are those
    // of the watched message.
    EXPECT_EQ(copy.kind, K_VYMSG_KIND_SIGNAL);
    EXPECT_EQ(copy.routedKind, K_VYMSG_KIND_SIGNAL);
    EXPECT_EQ(copy.sender, 2401);
    EXPECT_EQ(copy.sequence, 4u);
    EXPECT_EQ(copy.recordValue, 33);
}

TEST_F(RoutingTest, BroadcastReachesEveryRegisteredThread) {
    CTestThread threads[] = {{&distributor, 2501}, {&distributor, 2502}, {&distributor, 2503}};
    for (CTestThread& thread : threads) {
        ASSERT_TRUE(thread.Start());
    }
    CVyMessage* message = NewTestMessage(K_VYMSG_KIND_INFO, 2);
    // The broadcast leaves out the thread named as sender, so of three registered threads two are
    // counted.
    message->SetSenderId(2501);
    std::int32_t counter = 0;
    ASSERT_EQ(distributor.Broadcast(message, counter, true), K_VYRES_OK);
    EXPECT_EQ(counter, 2);
    ASSERT_TRUE(threads[1].WaitSeen(1));
    ASSERT_TRUE(threads[2].WaitSeen(1));
    EXPECT_EQ(threads[1].Seen()[0].command, 2);
    // Each receiver finds its own id in the message, not a common one.
    EXPECT_EQ(threads[1].Seen()[0].receiver, 2502);
    EXPECT_EQ(threads[2].Seen()[0].receiver, 2503);
    EXPECT_TRUE(Flush(threads[0], 0));  // nothing reached the sender before the marker
}

}  // namespace
