#include "net/socket_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/lock_table.h"
#include "threads/data_types.h"
#include "threads/message.h"

namespace {

class SocketDataTest : public ::testing::Test {
protected:
    void SetUp() override { VyRegisterSocketDataType(); }

    CVyManualClock clock{1000000};
    CVyScopedClock scopedClock{clock};
};

// A request message that carries its own new socket-data record.
CVyMessage* NewSocketMessage() {
    CVyMessage* message = nullptr;
    EXPECT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_CONMGR_SOCKETDATA));
    message->SetKind(K_VYMSG_KIND_REQUEST);
    return message;
}

TEST_F(SocketDataTest, NewRecordHasTheDefaultsAndItsTimerExpiresAfter180Seconds) {
    CVySocketData record;
    EXPECT_EQ(record.GetOperation(), 0);
    EXPECT_EQ(record.GetPayloadForm(), 0);
    EXPECT_EQ(record.GetMilliseconds(), 2000);
    EXPECT_EQ(record.GetOwnerId(), 0);
    EXPECT_EQ(record.GetUdpTimerSwitch(), 1);
    EXPECT_EQ(record.GetUdpTimerPeriod(), 10000);
    EXPECT_EQ(record.IsDatagram(), 0);
    EXPECT_EQ(record.GetConnectWhenMissing(), 1);
    EXPECT_EQ(record.GetRemote().GetAddressText(), "0.0.0.0");
    EXPECT_EQ(record.GetRemotePort(), 0u);
    EXPECT_EQ(record.GetBinaryPayload(), nullptr);
    EXPECT_EQ(record.GetRequestMessage(), nullptr);

    clock.Advance(179999);
    EXPECT_FALSE(record.HasTimerExpired(K_VYSOCKETDATA_TIMER_ID));
    clock.Advance(1);
    EXPECT_TRUE(record.HasTimerExpired(K_VYSOCKETDATA_TIMER_ID));
    EXPECT_TRUE(record.HasTimerExpired(0));
}

TEST_F(SocketDataTest, SetRequestAndTextPayloadKeepEveryByte) {
    CVySocketData record;
    record.SetRequest("192.168.1.20", 80, "GET / HTTP/1.0\r\n\r\n", 2000);
    EXPECT_EQ(record.GetRemote().GetAddress(), 0xC0A80114u);
    EXPECT_EQ(record.GetRemotePort(), 80u);
    EXPECT_EQ(record.GetPayloadForm(), K_VYPAYLOAD_TEXT);

    const char bytes[] = {'a', '\0', 'b'};
    record.SetTextPayload(bytes, sizeof bytes);
    EXPECT_EQ(record.GetTextPayload(), std::string(bytes, sizeof bytes));
    record.SetTextPayload(static_cast<const char*>(nullptr));
    EXPECT_EQ(record.GetTextPayload(), "");
    EXPECT_EQ(record.GetPayloadForm(), K_VYPAYLOAD_TEXT);
}

TEST_F(SocketDataTest, BinaryPayloadRefusesNullEmptyAndOversizedInput) {
    CVySocketData record;
    const std::vector<unsigned char> big(K_VYSOCKETDATA_MAX_BINARY_BYTES + 1, 7);
    EXPECT_EQ(record.SetBinaryPayload(nullptr, 4), K_VYRES_FAIL);
    EXPECT_EQ(record.SetBinaryPayload(big.data(), 0), K_VYRES_FAIL);
    EXPECT_EQ(record.SetBinaryPayload(big.data(), static_cast<std::uint32_t>(big.size())), K_VYRES_FAIL);
    EXPECT_EQ(record.GetPayloadForm(), K_VYPAYLOAD_NONE);
    EXPECT_EQ(record.GetBinaryLength(), 0u);

    EXPECT_EQ(record.SetBinaryPayload(big.data(), 5), K_VYRES_OK);
    EXPECT_EQ(record.GetPayloadForm(), K_VYPAYLOAD_BINARY);
    EXPECT_EQ(record.GetBinaryLength(), 5u);
}

// A copy once lost every payload above 8192 bytes while keeping the binary form.
TEST_F(SocketDataTest, CopyTakesBinaryPayloadsOfEveryLength) {
    for (std::uint32_t length : {1u, 8192u, 9000u, 16383u, K_VYSOCKETDATA_MAX_BINARY_BYTES}) {
        std::vector<unsigned char> bytes(length);
        for (std::uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(i * 7);
        CVySocketData source;
        ASSERT_EQ(source.SetBinaryPayload(bytes.data(), length), K_VYRES_OK);
        CVySocketData copy;
        copy = source;
        ASSERT_EQ(copy.GetBinaryLength(), length) << length;
        EXPECT_EQ(copy.GetPayloadForm(), K_VYPAYLOAD_BINARY);
        EXPECT_EQ(std::vector<unsigned char>(copy.GetBinaryPayload(), copy.GetBinaryPayload() + length), bytes);
        EXPECT_NE(copy.GetBinaryPayload(), source.GetBinaryPayload());
    }
}

TEST_F(SocketDataTest, CopyTakesEveryFieldTimersAndACloneOfTheRequest) {
    CVySocketData source;
    source.SetRequest("10.0.0.1", 8080, "hello", 1500);
    source.GetLocal().SetAddressText("10.0.0.2");
    source.GetLocal().SetPort(28001);
    source.SetOperation(K_VYSOCKOP_SEND);
    source.AddFlags(0x10);
    source.AddFlags(0x01);
    source.SetOwnerId(3000);
    source.SetOwnerCookie(-5);
    source.SetUdpTimerSwitch(0);
    source.SetUdpTimerPeriod(42);
    source.SetDatagram(1);
    source.SetConnectWhenMissing(0);
    CVyMessage* request = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(request, K_VYDT_CONMGR_SOCKETDATA));
    request->SetSequenceNumber(77);
    VySocketDataOf(request->GetData())->SetTextPayload("inner");
    source.SetRequestMessage(request);
    clock.Advance(100000);

    CVySocketData copy;
    copy = source;
    EXPECT_EQ(copy.GetRemote().GetAddressText(), "10.0.0.1");
    EXPECT_EQ(copy.GetRemotePort(), 8080u);
    EXPECT_EQ(copy.GetLocalPort(), 28001u);
    EXPECT_EQ(copy.GetTextPayload(), "hello");
    EXPECT_EQ(copy.GetMilliseconds(), 1500);
    EXPECT_EQ(copy.GetOperation(), K_VYSOCKOP_SEND);
    EXPECT_EQ(copy.GetFlags(), 0x11u);
    EXPECT_EQ(copy.GetOwnerId(), 3000);
    EXPECT_EQ(copy.GetOwnerCookie(), -5);
    EXPECT_EQ(copy.GetUdpTimerSwitch(), 0);
    EXPECT_EQ(copy.GetUdpTimerPeriod(), 42);
    EXPECT_EQ(copy.IsDatagram(), 1);
    EXPECT_EQ(copy.GetConnectWhenMissing(), 0);
    ASSERT_NE(copy.GetRequestMessage(), nullptr);
    EXPECT_NE(copy.GetRequestMessage(), request);
    EXPECT_EQ(copy.GetRequestMessage()->GetSequenceNumber(), 77u);
    EXPECT_EQ(VySocketDataOf(copy.GetRequestMessage()->GetData())->GetTextPayload(), "inner");
    // The copied timer keeps the source's start: 80 s are left of its 180.
    clock.Advance(80000);
    EXPECT_TRUE(copy.HasTimerExpired(K_VYSOCKETDATA_TIMER_ID));
}

TEST_F(SocketDataTest, DestroyingARecordWhoseRequestCarriesItFreesTheMessageOnce) {
    const std::size_t before = CVyMessage::LiveCount();
    CVyMessage* message = NewSocketMessage();
    CVySocketData* record = VySocketDataOfMessage(message);
    ASSERT_NE(record, nullptr);
    record->SetRequestMessage(message);

    // Copying such a record must not recurse: the copy's request carries the copy.
    CVySocketData* copy = new CVySocketData();
    *copy = *record;
    ASSERT_NE(copy->GetRequestMessage(), nullptr);
    EXPECT_EQ(copy->GetRequestMessage()->GetData(), VySocketDataAsData(copy));

    delete record;
    delete copy;
    EXPECT_FALSE(CVyMessage::IsLive(message));
    EXPECT_EQ(CVyMessage::LiveCount(), before);
}

TEST_F(SocketDataTest, TimersStartRestartAndStopById) {
    CVySocketData record;
    EXPECT_EQ(record.RestartTimer(0, 1, 0), 0);
    EXPECT_EQ(record.RestartTimer(9, 1, 0), 0);
    EXPECT_EQ(record.StopTimer(0), 0);
    record.StartTimer(2, 0, 500);
    clock.Advance(499);
    EXPECT_FALSE(record.HasTimerExpired(2));
    EXPECT_EQ(record.RestartTimer(2, 0, 0), 1);  // same time-out, from now
    clock.Advance(499);
    EXPECT_FALSE(record.HasTimerExpired(2));
    clock.Advance(1);
    EXPECT_TRUE(record.HasTimerExpired(2));
    EXPECT_EQ(record.RestartTimer(2, 1, 0), 1);
    EXPECT_EQ(record.StopTimer(2), 1);
    EXPECT_EQ(record.StopTimer(2), 0);
}

TEST_F(SocketDataTest, MessagesCreateCopyAndFreeTheRecordByType) {
    CVyMessage* message = NewSocketMessage();
    VySocketDataOfMessage(message)->SetTextPayload("payload");
    CVyMessage* clone = nullptr;
    ASSERT_EQ(message->Clone(clone), K_VYRES_OK);
    EXPECT_EQ(VySocketDataOfMessage(clone)->GetTextPayload(), "payload");
    EXPECT_EQ(CVyMessage::ReleaseMessage(message), K_VYRES_OK);
    EXPECT_EQ(CVyMessage::ReleaseMessage(clone), K_VYRES_OK);
    EXPECT_STREQ(VyDataTypeName(K_VYDT_CONMGR_SOCKETDATA), "CONMGR_SOCKETDATA");
}

class SocketDataQueueTest : public SocketDataTest {
protected:
    void SetUp() override {
        SocketDataTest::SetUp();
        ASSERT_EQ(queue.AttachLock(&locks), K_VYRES_OK);
    }

    CVyLockTable locks;
    CVySocketDataHandler queue;
};

TEST_F(SocketDataTest, QueueWithoutLockRefusesEverything) {
    CVySocketDataHandler queue;
    CVySocketData* record = new CVySocketData();
    EXPECT_EQ(queue.Add(record), K_VYRES_FAIL);
    ASSERT_NE(record, nullptr);
    CVySocketData* out = record;
    EXPECT_EQ(queue.TakeFirst(out), K_VYRES_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(queue.DeleteAll(), K_VYRES_FAIL);
    EXPECT_EQ(queue.AttachLock(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(queue.ReleaseLock(), K_VYRES_POINTER);
    delete record;
}

TEST_F(SocketDataQueueTest, Accepts256RecordsAndRefusesThe257th) {
    for (int i = 0; i < 256; ++i) {
        CVySocketData* record = new CVySocketData();
        ASSERT_EQ(queue.Add(record), K_VYRES_OK) << i;
        EXPECT_EQ(record, nullptr);
    }
    CVySocketData* refused = new CVySocketData();
    EXPECT_EQ(queue.Add(refused), K_VYRES_FULL);
    ASSERT_NE(refused, nullptr);
    delete refused;
    EXPECT_EQ(queue.GetCount(), 256);
    CVySocketData* none = nullptr;
    EXPECT_EQ(queue.Add(none), K_VYRES_POINTER);
}

TEST_F(SocketDataQueueTest, TakeFirstHandsOutInOrderAndReportsAnEmptyQueue) {
    for (int i = 1; i <= 3; ++i) {
        CVySocketData* record = new CVySocketData();
        record->SetOwnerCookie(i);
        ASSERT_EQ(queue.Add(record), K_VYRES_OK);
    }
    CVySocketDataHandler::Position position;
    ASSERT_EQ(queue.GetFirstPosition(position), K_VYRES_OK);
    std::vector<int> walked;
    while (CVySocketData* record = queue.GetNextRecord(position)) walked.push_back(record->GetOwnerCookie());
    EXPECT_EQ(walked, (std::vector<int>{1, 2, 3}));

    for (int i = 1; i <= 3; ++i) {
        CVySocketData* record = nullptr;
        ASSERT_EQ(queue.TakeFirst(record), K_VYRES_OK);
        EXPECT_EQ(record->GetOwnerCookie(), i);
        delete record;
    }
    CVySocketData* record = nullptr;
    EXPECT_EQ(queue.TakeFirst(record), K_VYRES_NOTFOUND);
    EXPECT_EQ(record, nullptr);
}

TEST_F(SocketDataQueueTest, AddGivesTheRecord600SecondsAndTakeFirstExpiredPicksTheExpiredOne) {
    std::vector<CVySocketData*> records;
    for (int i = 1; i <= 3; ++i) {
        CVySocketData* record = new CVySocketData();
        record->SetOwnerCookie(i);
        records.push_back(record);
        ASSERT_EQ(queue.Add(record), K_VYRES_OK);
    }
    // Past the 180 s of construction the queued records are still alive.
    clock.Advance(181000);
    CVySocketData* out = nullptr;
    EXPECT_EQ(queue.TakeFirstExpired(1, out), K_VYRES_OK);
    EXPECT_EQ(out, nullptr);

    records[2]->FindTimer(1)->Expire();
    EXPECT_EQ(queue.TakeFirstExpired(1, out), K_VYRES_OK);
    ASSERT_EQ(out, records[2]);
    delete out;
    EXPECT_EQ(queue.GetCount(), 2);

    clock.Advance(419000);  // 600 s after the Add
    EXPECT_EQ(queue.TakeFirstExpired(1, out), K_VYRES_OK);
    ASSERT_EQ(out, records[0]);
    delete out;
    ASSERT_EQ(queue.TakeFirst(out), K_VYRES_OK);
    EXPECT_EQ(out, records[1]);
    delete out;
}

TEST_F(SocketDataQueueTest, RemoveLeavesTheRecordWithTheCallerAndLocksAreGivenBack) {
    const std::size_t locksBefore = locks.GetCount();
    {
        CVySocketDataHandler second;
        ASSERT_EQ(second.AttachLock(&locks), K_VYRES_OK);
        EXPECT_EQ(locks.GetCount(), locksBefore + 1);
        CVySocketData* record = new CVySocketData();
        CVySocketData* kept = record;
        ASSERT_EQ(second.Add(record), K_VYRES_OK);
        CVySocketData stranger;
        EXPECT_EQ(second.Remove(&stranger), K_VYRES_OK);
        EXPECT_EQ(second.GetCount(), 1);
        EXPECT_EQ(second.Remove(kept), K_VYRES_OK);
        EXPECT_EQ(second.GetCount(), 0);
        EXPECT_EQ(second.Remove(nullptr), K_VYRES_POINTER);
        delete kept;
        CVySocketData* left = new CVySocketData();
        ASSERT_EQ(second.Add(left), K_VYRES_OK);  // deleted with the queue
    }
    EXPECT_EQ(locks.GetCount(), locksBefore);
}

}  // namespace
