// Connection objects and pools: making, taking and giving back, lending between pools, and
// the lookups of received messages' connections.
#include "capi/connection_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "capi/capi_results.h"

namespace {

class PoolTest : public ::testing::Test {
protected:
    // A pool of count PLCIs for controller 1.
    void MakePlcis(CLChPool& pool, std::uint32_t count) {
        for (std::uint32_t index = 0; index < count; ++index) ASSERT_EQ(pool.MakePlci(3, index, &entry), K_VYRES_OK);
    }
    CLChPLCI* TakePlci(CLChPool& pool) {
        CLChConnection* object = nullptr;
        EXPECT_EQ(pool.Take(object), K_VYRES_OK);
        return object ? object->AsPlci() : nullptr;
    }

    CVyCAPIControllerEntry entry{1};
};

}  // namespace

TEST_F(PoolTest, ANewPlciHasThreeIdleNccisCountingDown) {
    CLChPool pool;
    MakePlcis(pool, 1);
    CLChPLCI* plci = TakePlci(pool);
    ASSERT_NE(plci, nullptr);
    EXPECT_EQ(plci->GetController(), 1u);
    EXPECT_EQ(plci->GetTimers().IsRunning(K_CLCH_TIMER_LIFE), 1);
    CLChPool& nccis = plci->GetNcciPool();
    EXPECT_EQ(nccis.GetIdleCount(), 3u);
    std::vector<std::uint32_t> indexes;
    std::vector<std::uint32_t> sequences;
    CLChConnection* ncci = nullptr;
    while (nccis.Take(ncci) == K_VYRES_OK) {
        indexes.push_back(ncci->GetIndex());
        sequences.push_back(ncci->GetSequence());
    }
    EXPECT_EQ(indexes, (std::vector<std::uint32_t>{3, 2, 1}));
    EXPECT_EQ(sequences, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST_F(PoolTest, TakeFromAnAllBusyPoolAndGiveBackAForeignObject) {
    CLChPool pool;
    MakePlcis(pool, 2);
    CLChPLCI* first = TakePlci(pool);
    TakePlci(pool);
    CLChConnection* none = first;
    EXPECT_EQ(pool.Take(none), K_VYRES_NONEFOUND);
    EXPECT_EQ(none, nullptr);

    CLChPool other;
    MakePlcis(other, 1);
    CLChPLCI* foreign = TakePlci(other);
    EXPECT_EQ(pool.GiveBack(foreign), K_VYRES_NONEFOUND);
    EXPECT_EQ(pool.GetIdleCount(), 0u);
    EXPECT_EQ(pool.GetBusyCount(), 2u);
    EXPECT_EQ(pool.GiveBack(nullptr), K_VYRES_NONEFOUND);

    // A given-back object is reset and idle again; giving it back twice is refused.
    first->SetTag(77);
    first->SetState(5);
    EXPECT_EQ(pool.GiveBack(first), K_VYRES_OK);
    EXPECT_EQ(first->GetTag(), 0u);
    EXPECT_EQ(first->GetState(), 0u);
    EXPECT_EQ(first->GetPreviousState(), 0u);
    EXPECT_EQ(pool.GiveBack(first), K_VYRES_NONEFOUND);
    EXPECT_EQ(pool.GetIdleCount(), 1u);
}

TEST_F(PoolTest, BorrowingMoreThanTheLenderHasIdleBorrowsNothing) {
    CLChPool lender;
    MakePlcis(lender, 2);
    TakePlci(lender);
    CLChPool borrower;
    EXPECT_EQ(borrower.Borrow(lender, 2, true), K_VYRES_NONEFOUND);
    EXPECT_EQ(borrower.GetTotalCount(), 0u);
    EXPECT_EQ(lender.GetIdleCount(), 1u);
    EXPECT_EQ(borrower.Borrow(borrower, 0, false), K_VYRES_NONEFOUND);
}

TEST_F(PoolTest, BorrowedObjectsGoHomeOnReturnClearAndDestruction) {
    CLChPool lender;
    MakePlcis(lender, 3);
    {
        CLChPool borrower;
        ASSERT_EQ(borrower.Borrow(lender, 2, false), K_VYRES_OK);
        EXPECT_EQ(lender.GetBusyCount(), 2u);
        EXPECT_EQ(borrower.GetIdleCount(), 2u);
        CLChPLCI* inUse = TakePlci(borrower);
        ASSERT_NE(inUse, nullptr);
        EXPECT_EQ(inUse->GetOwnerPool(), &lender);
        EXPECT_EQ(inUse->GetBorrowerPool(), &borrower);
        inUse->SetTag(9);
        // A borrowed object may not be lent on.
        CLChPool third;
        EXPECT_EQ(third.Borrow(borrower, 1, false), K_VYRES_NONEFOUND);
        EXPECT_EQ(borrower.GetIdleCount(), 1u);
    }
    // The borrower's end freed nothing of the lender's and gave both back, reset.
    EXPECT_EQ(lender.GetIdleCount(), 3u);
    EXPECT_EQ(lender.GetBusyCount(), 0u);
    CLChConnection* found = nullptr;
    EXPECT_EQ(lender.FindByTag(9, found), K_VYRES_NONEFOUND);

    CLChPool borrower;
    ASSERT_EQ(borrower.Borrow(lender, 1, true), K_VYRES_OK);
    borrower.Clear();
    EXPECT_EQ(borrower.GetTotalCount(), 0u);
    EXPECT_EQ(lender.GetIdleCount(), 3u);
    ASSERT_EQ(borrower.Borrow(lender, 3, true), K_VYRES_OK);
    EXPECT_EQ(borrower.ReturnAllBorrowed(), K_VYRES_OK);
    EXPECT_EQ(borrower.GetTotalCount(), 0u);
    EXPECT_EQ(lender.GetIdleCount(), 3u);
}

TEST_F(PoolTest, ALenderThatEndsFirstTakesItsObjectsFromTheBorrower) {
    CLChPool borrower;
    {
        CLChPool lender;
        MakePlcis(lender, 2);
        ASSERT_EQ(borrower.Borrow(lender, 2, false), K_VYRES_OK);
        TakePlci(borrower);
    }
    EXPECT_EQ(borrower.GetTotalCount(), 0u);
    EXPECT_EQ(borrower.GetIdleCount(), 0u);
    EXPECT_EQ(borrower.GetBusyCount(), 0u);
}

TEST_F(PoolTest, LookupsAmongTheBusyObjects) {
    CLChPool pool;
    MakePlcis(pool, 2);
    CLChPLCI* owner = nullptr;
    CLChPLCI* busy = TakePlci(pool);
    busy->Message().plci = 0x0201;
    busy->Message().SetMessageNumber(12);
    busy->SetTag(5);
    CLChConnection* ncciObject = nullptr;
    ASSERT_EQ(busy->GetNcciPool().Take(ncciObject), K_VYRES_OK);
    const std::uint8_t connectB3[] = {13, 0, 3, 0, 0x82, 0x82, 0x21, 0x40, 0x01, 0x02, 0x01, 0x00, 0};
    ASSERT_EQ(ncciObject->Message().ParseConnectB3Ind(connectB3, sizeof connectB3), K_VYRES_OK);
    ncciObject->SetTag(8);

    CLChConnection* found = nullptr;
    EXPECT_EQ(pool.FindByPlci(0x0201, found), K_VYRES_OK);
    EXPECT_EQ(found, busy);
    EXPECT_EQ(pool.FindByMessageNumber(12, found), K_VYRES_OK);
    EXPECT_EQ(pool.FindByTag(5, found), K_VYRES_OK);
    // The idle PLCI is never found, even by a value it holds.
    EXPECT_EQ(pool.FindByTag(0, found), K_VYRES_NONEFOUND);
    EXPECT_EQ(found, nullptr);

    CLChNCCI* ncci = nullptr;
    EXPECT_EQ(pool.FindNcciByNcci(0x00010201, &owner, ncci), K_VYRES_OK);
    EXPECT_EQ(ncci, ncciObject);
    EXPECT_EQ(owner, busy);
    EXPECT_EQ(pool.FindNcciByNcci(0x00010201, nullptr, ncci), K_VYRES_OK);
    EXPECT_EQ(pool.FindNcciByMessageNumber(0x4021, &owner, ncci), K_VYRES_OK);
    EXPECT_EQ(pool.FindNcciByTag(8, &owner, ncci), K_VYRES_OK);
    EXPECT_EQ(pool.FindNcciByNcci(0x00020201, &owner, ncci), K_VYRES_NONEFOUND);
    EXPECT_EQ(ncci, nullptr);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(busy->GetNcciPool().FindByNcci(0x00010201, found), K_VYRES_OK);
}

TEST_F(PoolTest, StatesOfBusyPlcis) {
    CLChPool pool;
    MakePlcis(pool, 2);
    CLChPLCI* first = TakePlci(pool);
    CLChPLCI* second = TakePlci(pool);
    first->SetState(4);
    second->SetState(4);
    CLChPLCI* other = first;
    EXPECT_TRUE(pool.AllInState(4, other));
    EXPECT_EQ(other, nullptr);
    second->SetState(6);
    EXPECT_FALSE(pool.AllInState(4, other));
    EXPECT_EQ(other, second);

    EXPECT_TRUE(second->HasStateChanged(false));
    EXPECT_TRUE(second->HasStateChanged(true));
    EXPECT_FALSE(second->HasStateChanged(false));

    pool.ResetAll();
    EXPECT_EQ(pool.GetIdleCount(), 2u);
    EXPECT_TRUE(pool.AllInState(99, other));
}

TEST_F(PoolTest, ResettingAnNcciEmptiesItsB3Lists) {
    CLChNCCI ncci(1, 0, &entry);
    CLChB3Data* block = nullptr;
    ASSERT_EQ(ncci.GetListOne().NewBlock(block), K_VYRES_OK);
    ASSERT_EQ(ncci.GetListTwo().NewBlock(block), K_VYRES_OK);
    ncci.stateWords[1] = 4;
    ncci.Reset();
    EXPECT_EQ(ncci.GetListOne().Count(), 0u);
    EXPECT_EQ(ncci.GetListTwo().Count(), 0u);
    EXPECT_EQ(ncci.stateWords[1], 0u);
}
