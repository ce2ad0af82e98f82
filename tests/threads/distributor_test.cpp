#include "threads/distributor.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "fake_record.h"
#include "foundation/clock.h"
#include "threads/message.h"

namespace {

struct CPosted {
    CVyMsgDistributeData target;
    std::uint32_t number;
    std::uintptr_t wParam;
    CVyMessage* message;
};

// Stands in for the Windows queues: keeps what was posted and, like a receiving handler,
// releases it in the end.
class CFakePoster : public IVyMessagePoster {
public:
    ~CFakePoster() override {
        for (const CPosted& posted : posts) {
            CVyMessage::ReleaseMessage(posted.message);
        }
    }
    bool Post(const CVyMsgDistributeData& target, std::uint32_t number, std::uintptr_t wParam,
              std::intptr_t lParam) override {
        if (failing.count(target.target) != 0) {
            return false;
        }
        posts.push_back({target, number, wParam, reinterpret_cast<CVyMessage*>(lParam)});
        return true;
    }

    std::vector<CPosted> posts;
    std::set<std::uintptr_t> failing;  // targets whose queue refuses
};

// Each registered id N is "thread" 1000 + N.
class DistributorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(distributor.Init(&lockTable), K_VYRES_OK); }

    void RegisterIds(std::initializer_list<std::uint16_t> ids) {
        for (std::uint16_t id : ids) {
            ASSERT_EQ(distributor.RegisterThread(id, 1000u + id, "T" + std::to_string(id)), K_VYRES_OK);
        }
    }
    static CVyMessage* NewRequest(std::int32_t dataType = 0) {
        CVyMessage* message = nullptr;
        EXPECT_TRUE(CVyMessage::NewMessage(message));
        message->Init(K_VYMSG_KIND_REQUEST, nullptr, dataType, 1, 5, 0);
        return message;
    }

    CFakeRecordTypes types{42};  // outlives the posted messages
    CVyLockTable lockTable;      // outlives the distributor
    CFakePoster poster;          // outlives the distributor
    CVyMsgDistributor distributor{&poster};
};

TEST_F(DistributorTest, SecondRegistrationOfAnIdIsRefusedAndTheFirstStays) {
    RegisterIds({2062});
    EXPECT_EQ(distributor.RegisterThread(2062, 5, "OTHER"), K_VYRES_FAIL);
    CVyMsgDistributeData registration;
    ASSERT_TRUE(distributor.Lookup(2062, registration));
    EXPECT_EQ(registration.target, 3062u);
    EXPECT_EQ(registration.name, "T2062");
    EXPECT_EQ(registration.kind, K_VYDISTRIBUTE_THREAD);
    EXPECT_EQ(distributor.Unregister(2062), K_VYRES_OK);
    EXPECT_EQ(distributor.Unregister(2062), K_VYRES_FAIL);
    EXPECT_FALSE(distributor.IsRegistered(2062));
}

TEST_F(DistributorTest, PostDeliversAsMessageNumberIdWithKindAndPointer) {
    RegisterIds({2136});
    CVyMessage* message = NewRequest();
    ASSERT_EQ(message->Post(2136, 2165, &distributor, 41, true, false), K_VYRES_OK);
    ASSERT_EQ(poster.posts.size(), 1u);
    const CPosted& posted = poster.posts[0];
    EXPECT_EQ(posted.target.target, 3136u);
    EXPECT_EQ(posted.number, 2136u);
    EXPECT_EQ(posted.wParam, static_cast<std::uintptr_t>(K_VYMSG_KIND_REQUEST));
    EXPECT_EQ(posted.message, message);
    EXPECT_EQ(message->GetReceiverId(), 2136);
    EXPECT_EQ(message->GetReceiverName(), "T2136");
    EXPECT_EQ(message->GetSenderId(), 2165);
    EXPECT_EQ(message->GetSequenceNumber(), 41u);
}

TEST_F(DistributorTest, WindowRegistrationPostsToTheWindow) {
    int window = 0;
    ASSERT_EQ(distributor.RegisterWindow(2050, &window, "DIALOG"), K_VYRES_OK);
    ASSERT_EQ(NewRequest()->Post(2050, 2049, &distributor, 1, true, false), K_VYRES_OK);
    ASSERT_EQ(poster.posts.size(), 1u);
    EXPECT_EQ(poster.posts[0].target.kind, K_VYDISTRIBUTE_WINDOW);
    EXPECT_EQ(poster.posts[0].target.target, reinterpret_cast<std::uintptr_t>(&window));
}

TEST_F(DistributorTest, ConfirmationGoesBackWithSwappedReferencesAndTheRequestSequence) {
    RegisterIds({100, 200});
    CVyMessage* request = NewRequest();
    request->SetReferences(7, 9, 0);
    ASSERT_EQ(request->Post(200, 100, &distributor, 55, true, false), K_VYRES_OK);

    // The receiver confirms what it got.
    ASSERT_EQ(request->Confirm(200, &distributor, true), K_VYRES_OK);
    ASSERT_EQ(poster.posts.size(), 2u);
    const CPosted& confirmation = poster.posts[1];
    EXPECT_EQ(confirmation.number, 100u);
    EXPECT_EQ(confirmation.wParam, static_cast<std::uintptr_t>(K_VYMSG_KIND_CONFIRMATION));
    EXPECT_EQ(request->GetSenderId(), 200);
    EXPECT_EQ(request->GetReceiverId(), 100);
    EXPECT_EQ(request->GetSequenceNumber(), 55u);
    EXPECT_EQ(request->GetDestinationRef(), 9u);
    EXPECT_EQ(request->GetSourceRef(), 7u);
    poster.posts.pop_back();  // the same message, released once
}

TEST_F(DistributorTest, FailedPostReleasesOnlyWhenAsked) {
    CVyMessage* kept = NewRequest();
    EXPECT_EQ(kept->Post(999, 1, &distributor, 1, false, false), K_VYRES_FAIL);
    EXPECT_TRUE(CVyMessage::IsLive(kept));
    EXPECT_EQ(kept->Post(999, 1, &distributor, 1, true, false), K_VYRES_FAIL);
    EXPECT_FALSE(CVyMessage::IsLive(kept));

    RegisterIds({300});
    poster.failing.insert(1300);
    CVyMessage* refused = NewRequest();
    EXPECT_EQ(refused->Post(300, 1, &distributor, 1, true, false), K_VYRES_FAIL);
    EXPECT_FALSE(CVyMessage::IsLive(refused));
    EXPECT_EQ(NewRequest()->Post(300, 1, nullptr, 1, false, false), K_VYRES_POINTER);
}

TEST_F(DistributorTest, ParkedMessageIsDeliveredWhenItsIdRegisters) {
    CVyMessage* message = NewRequest();
    ASSERT_EQ(message->Post(2062, 2049, &distributor, 3, true, true), K_VYRES_OK);
    EXPECT_EQ(distributor.GetPendingCount(), 1u);
    EXPECT_TRUE(poster.posts.empty());

    RegisterIds({2062});
    EXPECT_EQ(distributor.GetPendingCount(), 0u);
    ASSERT_EQ(poster.posts.size(), 1u);
    EXPECT_EQ(poster.posts[0].message, message);
    EXPECT_EQ(poster.posts[0].number, 2062u);
}

TEST_F(DistributorTest, ParkedMessageIsReleasedAfterTwentySeconds) {
    CVyManualClock clock(5000);
    CVyScopedClock installed(clock);
    // Counted, not looked up: the heap may give a released message's address to the next one.
    const std::size_t before = CVyMessage::LiveCount();
    ASSERT_EQ(NewRequest()->Post(2062, 2049, &distributor, 3, true, true), K_VYRES_OK);

    clock.Advance(19999);
    distributor.RetryPending();
    EXPECT_EQ(CVyMessage::LiveCount(), before + 1);
    clock.Advance(1);
    // Any later post retries the pending list first.
    RegisterIds({100});
    EXPECT_EQ(NewRequest()->Post(100, 2049, &distributor, 4, true, false), K_VYRES_OK);
    EXPECT_EQ(CVyMessage::LiveCount(), before + 1);  // only the delivered one
    EXPECT_EQ(distributor.GetPendingCount(), 0u);
}

TEST_F(DistributorTest, InvalidMessageIsNotParked) {
    CVyMessage* message = NewRequest();
    message->SetCode(32);
    EXPECT_EQ(message->Post(2062, 2049, &distributor, 3, false, true), K_VYRES_REFUSED);
    message->SetCode(0);
    CVyMessage::ReleaseMessage(message);
}

TEST_F(DistributorTest, DropPendingFromReleasesOnlyThatSendersMessages) {
    CVyMessage* mine = NewRequest();
    CVyMessage* theirs = NewRequest();
    mine->Post(2062, 10, &distributor, 1, true, true);
    theirs->Post(2062, 11, &distributor, 1, true, true);
    distributor.DropPendingFrom(10);
    EXPECT_FALSE(CVyMessage::IsLive(mine));
    EXPECT_TRUE(CVyMessage::IsLive(theirs));
    EXPECT_EQ(distributor.GetPendingCount(), 1u);
}

TEST(DistributorInit, TakesTwoLocksFromTheTableAndGivesThemBack) {
    CVyLockTable table;
    {
        CVyMsgDistributor distributor;
        EXPECT_EQ(distributor.Init(nullptr), K_VYRES_POINTER);
        EXPECT_FALSE(distributor.IsInitialised());
        ASSERT_EQ(distributor.Init(&table), K_VYRES_OK);
        EXPECT_TRUE(distributor.IsInitialised());
        EXPECT_EQ(table.GetCount(), 2u);
        EXPECT_EQ(distributor.Init(&table), K_VYRES_OK);
        EXPECT_EQ(table.GetCount(), 2u);
    }
    EXPECT_EQ(table.GetCount(), 0u);
}

TEST(DistributorInit, FirstLockIsGivenBackWhenTheSecondCannotBeHad) {
    CVyLockTable table(1);  // holds at most two locks
    std::int32_t key = 0;
    ASSERT_EQ(table.CreateLock(key), K_VYRES_OK);
    CVyMsgDistributor distributor;
    EXPECT_EQ(distributor.Init(&table), K_VYRES_FULL);
    EXPECT_FALSE(distributor.IsInitialised());
    EXPECT_EQ(table.GetCount(), 1u);
}

TEST(DistributorSequence, CounterWrapsToTwoAndIsZeroBeforeInit) {
    CVyLockTable lockTable;
    CVyMsgDistributor distributor;
    EXPECT_EQ(distributor.NextSequenceNumber(), 0u);
    distributor.Init(&lockTable);
    EXPECT_EQ(distributor.NextSequenceNumber(), 2u);  // the counter starts at 1
    CVyMsgDistributor::SetSequenceCounter(0xFFFFFFFEu);
    EXPECT_EQ(distributor.NextSequenceNumber(), 0xFFFFFFFFu);
    EXPECT_EQ(distributor.NextSequenceNumber(), 2u);
    EXPECT_EQ(distributor.NextSequenceNumber(), 3u);
}

TEST_F(DistributorTest, MonitorGetsSignalCopiesOfMatchingMessagesToOthers) {
    RegisterIds({10, 20, 30});
    CVyMessage* filter = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessage(filter));
    filter->Init(0, nullptr, 42, 0, 0, 0);
    EXPECT_EQ(distributor.AddMonitor(filter, 99), K_VYRES_NOTINLIST);  // owner not registered
    ASSERT_TRUE(CVyMessage::IsLive(filter));
    ASSERT_EQ(distributor.AddMonitor(filter, 10), K_VYRES_OK);
    EXPECT_FALSE(CVyMessage::IsLive(filter));  // consumed

    CVyMessage* watched = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(watched, 42));
    watched->SetKind(K_VYMSG_KIND_REQUEST);
    AsFake(watched->GetData())->value = 4;
    ASSERT_EQ(watched->Post(30, 20, &distributor, 8, true, false), K_VYRES_OK);
    ASSERT_EQ(poster.posts.size(), 2u);
    const CPosted& copy = poster.posts[0];
    EXPECT_EQ(copy.number, 10u);
    EXPECT_EQ(copy.wParam, static_cast<std::uintptr_t>(K_VYMSG_KIND_SIGNAL));
    EXPECT_NE(copy.message, watched);
    EXPECT_EQ(copy.message->GetKind(), K_VYMSG_KIND_SIGNAL);
    EXPECT_EQ(copy.message->GetSenderId(), 20);
    EXPECT_EQ(copy.message->GetSequenceNumber(), 8u);
    EXPECT_EQ(AsFake(copy.message->GetData())->value, 4);
    EXPECT_EQ(poster.posts[1].message, watched);

    struct Case {
        const char* what;
        std::int32_t kind;
        std::int32_t dataType;
        std::uint16_t receiver;
    };
    const Case unmirrored[] = {
        {"addressed to the monitor itself", K_VYMSG_KIND_INFO, 42, 10},
        {"a SIGNAL", K_VYMSG_KIND_SIGNAL, 42, 30},
        {"another data type", K_VYMSG_KIND_INFO, 58, 30},
    };
    for (const Case& c : unmirrored) {
        const std::size_t before = poster.posts.size();
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessage(message));
        message->Init(c.kind, nullptr, c.dataType, 0, 0, 0);
        ASSERT_EQ(message->Post(c.receiver, 20, &distributor, 9, true, false), K_VYRES_OK) << c.what;
        EXPECT_EQ(poster.posts.size(), before + 1) << c.what;
    }

    // The owner's monitors go with its registration.
    ASSERT_EQ(distributor.Unregister(10), K_VYRES_OK);
    const std::size_t before = poster.posts.size();
    ASSERT_EQ(NewRequest(42)->Post(30, 20, &distributor, 10, true, false), K_VYRES_OK);
    EXPECT_EQ(poster.posts.size(), before + 1);
}

TEST_F(DistributorTest, EveryMonitorGetsItsCopyWhileAParkedMessageIsRetried) {
    RegisterIds({10, 11, 20, 30});
    for (std::uint16_t owner : {10, 11}) {
        CVyMessage* filter = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessage(filter));
        filter->Init(0, nullptr, 42, 0, 0, 0);
        ASSERT_EQ(distributor.AddMonitor(filter, owner), K_VYRES_OK);
    }
    // A parked message whose receiver has registered but whose queue refuses it for now:
    // every post, the monitors' copies included, tries it again.
    ASSERT_EQ(NewRequest()->Post(40, 20, &distributor, 1, true, true), K_VYRES_OK);
    poster.failing.insert(1040);
    RegisterIds({40});
    ASSERT_EQ(distributor.GetPendingCount(), 1u);

    CVyMessage* watched = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(watched, 42));
    watched->SetKind(K_VYMSG_KIND_INFO);
    ASSERT_EQ(watched->Post(30, 20, &distributor, 8, true, false), K_VYRES_OK);
    std::vector<std::uint32_t> copiesTo;
    for (const CPosted& posted : poster.posts) {
        if (posted.wParam == static_cast<std::uintptr_t>(K_VYMSG_KIND_SIGNAL)) {
            EXPECT_EQ(posted.message->GetSequenceNumber(), 8u);
            copiesTo.push_back(posted.number);
        }
    }
    EXPECT_EQ(copiesTo, (std::vector<std::uint32_t>{10, 11}));
    EXPECT_EQ(poster.posts.back().message, watched);
}

TEST_F(DistributorTest, MonitorFilterFieldsAllMustMatch) {
    RegisterIds({10, 20, 30});
    CVyMessage* filter = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessage(filter));
    filter->Init(K_VYMSG_KIND_INFO, nullptr, 0, 2, 0, 0);
    filter->SetSenderId(20);
    ASSERT_EQ(distributor.AddMonitor(filter, 10), K_VYRES_OK);

    struct Case {
        std::int32_t kind;
        std::int32_t command;
        std::uint16_t sender;
        bool mirrored;
    };
    const Case cases[] = {{K_VYMSG_KIND_INFO, 2, 20, true},
                          {K_VYMSG_KIND_REQUEST, 2, 20, false},
                          {K_VYMSG_KIND_INFO, 3, 20, false},
                          {K_VYMSG_KIND_INFO, 2, 30, false}};
    for (const Case& c : cases) {
        const std::size_t before = poster.posts.size();
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessage(message));
        message->Init(c.kind, nullptr, 0, c.command, 0, 0);
        ASSERT_EQ(message->Post(c.sender == 30 ? 20 : 30, c.sender, &distributor, 1, true, false), K_VYRES_OK);
        EXPECT_EQ(poster.posts.size(), before + (c.mirrored ? 2 : 1))
            << "kind " << c.kind << " command " << c.command << " sender " << c.sender;
    }
}

TEST_F(DistributorTest, BroadcastReachesEveryOtherIdWithFreshSequenceNumbers) {
    RegisterIds({1, 2, 3, 4});
    poster.failing.insert(1004);  // this copy cannot be delivered and is released
    const std::size_t liveBefore = CVyMessage::LiveCount();
    CVyMessage* message = NewRequest();
    message->SetSenderId(1);
    std::int32_t counter = 10;
    ASSERT_EQ(distributor.Broadcast(message, counter, true), K_VYRES_OK);
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(counter, 13);
    ASSERT_EQ(poster.posts.size(), 2u);
    EXPECT_EQ(poster.posts[0].number, 2u);
    EXPECT_EQ(poster.posts[0].message->GetSequenceNumber(), 11u);
    EXPECT_EQ(poster.posts[1].number, 3u);
    EXPECT_EQ(poster.posts[1].message->GetSequenceNumber(), 12u);
    EXPECT_EQ(CVyMessage::LiveCount(), liveBefore + 2);
}

TEST_F(DistributorTest, DestructionReleasesParkedMessagesAndFilters) {
    const std::size_t before = CVyMessage::LiveCount();
    {
        CVyMsgDistributor local(&poster);
        local.RegisterThread(10, 1, "T");
        CVyMessage* filter = NewRequest();
        local.AddMonitor(filter, 10);
        NewRequest()->Post(77, 10, &local, 1, true, true);
        EXPECT_EQ(CVyMessage::LiveCount(), before + 2);
    }
    EXPECT_EQ(CVyMessage::LiveCount(), before);
}

}  // namespace
