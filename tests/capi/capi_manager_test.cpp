// The controller table and received-message lists, and the manager's members against the
// controller stand-in: profile refresh, flags, versions and the job table.
#include "capi/capi_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "capi/capi_results.h"
#include "capi_controller_fake.h"

namespace {

// The table only keeps job pointers; these stand for jobs it never touches.
struct JobStandIn {
    char unused = 0;
};
// The result may be stored and compared but never dereferenced, since no job lies behind it. The
// type must therefore be passed to AddJob separately.
CVyCAPIJobData* AsJob(JobStandIn& job) {
    return reinterpret_cast<CVyCAPIJobData*>(&job);
}

// Takes a byte offset, not a word index, and reads low byte first. Offset 0 is the number of
// controllers, offset 2 the B channels of this one.
std::uint16_t ProfileWord(const CVyCAPIControllerEntry& entry, std::size_t at) {
    return static_cast<std::uint16_t>(entry.GetProfile()[at] | (entry.GetProfile()[at + 1] << 8));
}

class ManagerTest : public ::testing::Test {
protected:
    // Binds the entry points before each test body. A manager without them answers
    // K_VYRES_POINTER, as the unbound one below shows.
    void SetUp() override { CVyCAPIControllerFake::Bind(manager.entryPoints); }
    // Makes entries only for the ids given, so a test can leave a controller without one. A failed
    // ASSERT leaves this helper, not the calling test.
    void AddControllers(std::initializer_list<std::uint32_t> ids) {
        for (std::uint32_t id : ids) {
            CVyCAPIControllerEntry* entry = nullptr;
            ASSERT_EQ(manager.ControllerTable().MakeAndAdd(id, entry), K_VYRES_OK);
        }
    }

    // Controllers 1 to 3 in order. Only controller 2 has 30 B channels, so its profile would stand
    // out in another's entry. Declared before the manager, the fake is destroyed after it.
    CVyCAPIControllerFake controller{{{2}, {30}, {2}}};
    CVyCAPIManager manager;
};

}  // namespace

// The table holds nine entries and tells its refusals apart: full, id taken, and no entry given.
TEST(CapiIdMap, NineEntriesTakenIdsAndAbsentIds) {
    CVyCAPIControllerTable table;
    for (std::uint32_t id = 1; id <= 9; ++id) {
        auto entry = std::make_unique<CVyCAPIControllerEntry>(id);
        ASSERT_EQ(table.Add(entry), K_VYRES_OK) << id;
    }
    auto tenth = std::make_unique<CVyCAPIControllerEntry>(10);
    EXPECT_EQ(table.Add(tenth), K_VYRES_FULL);
    // A refused Add leaves the entry with the caller; only a successful one takes it over.
    EXPECT_NE(tenth, nullptr);
    // Makes room, so the next refusals come from id 4 being taken and not from a full table.
    ASSERT_EQ(table.RemoveAndDelete(9), K_VYRES_OK);
    auto taken = std::make_unique<CVyCAPIControllerEntry>(4);
    EXPECT_EQ(table.Add(taken), K_VYRES_DUPLICATE);
    // Starts as a non-null pointer that is never dereferenced, so the null seen afterwards must
    // have been written by MakeAndAdd.
    CVyCAPIControllerEntry* made = reinterpret_cast<CVyCAPIControllerEntry*>(&table);
    EXPECT_EQ(table.MakeAndAdd(4, made), K_VYRES_DUPLICATE);
    EXPECT_EQ(made, nullptr);
    std::unique_ptr<CVyCAPIControllerEntry> none;
    EXPECT_EQ(table.Add(none), K_VYRES_POINTER);

    CVyCAPIControllerEntry* found = made;
    EXPECT_EQ(table.FindEntry(9, found), K_VYRES_NOTINLIST);
    EXPECT_EQ(found, nullptr);
    // The same absent id gives K_VYRES_FAIL here but K_VYRES_NOTINLIST from FindEntry, so a caller
    // cannot swap the two and keep its check.
    EXPECT_EQ(table.FindList(9, found), K_VYRES_FAIL);
    EXPECT_EQ(table.RemoveAndDelete(9), K_VYRES_NOTINLIST);
    EXPECT_EQ(table.GetResult(), K_VYRES_NOTINLIST);

    CVyCAPIControllerTable::Position position;
    ASSERT_TRUE(table.StartIteration(position));
    std::vector<std::uint32_t> walked;
    while (CVyCAPIControllerEntry* entry = table.Next(position)) walked.push_back(entry->GetId());
    // The refused 10 and second 4 left no trace, and the removed 9 is gone.
    EXPECT_EQ(walked, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The list relies on rising receive numbers, which may have gaps. Append refuses a number that is
// not above the last, here a second 9, so a search for the first newer message can trust the
// order.
TEST(CapiReceivedList, FirstNewerMessageAndTheWalkOnFromIt) {
    CVyCAPIReceivedList list(3);
    CVyCAPIReceivedList::Position position = 0;
    EXPECT_EQ(list.FindFirstNewer(0, position), K_VYRES_FAIL);
    for (std::uint64_t number : {4u, 5u, 9u}) {
        auto message = std::make_unique<CVyCAPIMessage>();
        message->receiveNumber = number;
        ASSERT_EQ(list.Append(message), K_VYRES_OK);
    }
    auto stale = std::make_unique<CVyCAPIMessage>();
    stale->receiveNumber = 9;
    EXPECT_EQ(list.Append(stale), K_VYRES_FAIL);

    // Newer means strictly greater: nothing follows 9, and the position is set to K_NO_POSITION.
    // Asked with 4, the search stops at 5.
    EXPECT_EQ(list.FindFirstNewer(9, position), K_VYRES_FAIL);
    EXPECT_EQ(position, CVyCAPIReceivedList::K_NO_POSITION);
    ASSERT_EQ(list.FindFirstNewer(4, position), K_VYRES_OK);
    std::vector<std::uint64_t> walked;
    while (CVyCAPIMessage* message = list.GetNext(position)) walked.push_back(message->receiveNumber);
    EXPECT_EQ(walked, (std::vector<std::uint64_t>{5, 9}));

    // The limit is included: 4 and 5 go, 9 stays.
    list.DeleteUpTo(5);
    EXPECT_EQ(list.GetCount(), 1u);
    // The walk above has run to its end, so a new one has to fetch the head again.
    position = list.GetHeadPosition();
    EXPECT_EQ(list.GetNext(position)->receiveNumber, 9u);
    EXPECT_EQ(list.GetNext(position), nullptr);
}

// The query for controller 0 gives the count, 3. The loop then goes from 3 down to 1 and asks only
// for ids that have an entry, so 2 is skipped and the calls are 0, 3, 1.
TEST_F(ManagerTest, RefreshCountsFromControllerZeroAndFillsFromTheTopDown) {
    AddControllers({1, 3});
    ASSERT_EQ(manager.RefreshControllerProfiles(), K_VYRES_OK);
    // The count is the first 16-bit word only: the word after it is not part of it.
    EXPECT_EQ(manager.GetControllerCount(), 3u);
    EXPECT_EQ(controller.GetProfileCalls(), (std::vector<std::uint32_t>{0, 3, 1}));
    CVyCAPIControllerEntry* third = nullptr;
    ASSERT_EQ(manager.ControllerTable().FindEntry(3, third), K_VYRES_OK);
    // Each entry keeps the profile as received, so its first word repeats the number of
    // controllers.
    EXPECT_EQ(ProfileWord(*third, 0), 3);
    EXPECT_EQ(ProfileWord(*third, 2), 2);
    CVyCAPIControllerEntry* first = nullptr;
    ASSERT_EQ(manager.ControllerTable().FindEntry(1, first), K_VYRES_OK);
    EXPECT_EQ(ProfileWord(*first, 2), 2);
    EXPECT_EQ(manager.GetLastResult(), K_VYRES_OK);
}

TEST_F(ManagerTest, AFailingGetProfileEndsTheRefresh) {
    AddControllers({1, 2, 3});
    // The last argument lets one call through: the query for controller 0 succeeds and the one for
    // 3 fails. Controllers 2 and 1 are then not asked.
    controller.InjectError(CVyCAPIControllerFake::kGetProfile, K_CAPI_ILLCONTROLLER, 1);
    EXPECT_EQ(manager.RefreshControllerProfiles(), K_VYRES_CAPIFAILED);
    EXPECT_EQ(controller.GetProfileCalls(), (std::vector<std::uint32_t>{0, 3}));
    // The manager keeps the raw CAPI code beside its own result, which is the same for both
    // failures in this test.
    EXPECT_EQ(manager.GetLastCapiReturn(), K_CAPI_ILLCONTROLLER);
    EXPECT_EQ(manager.GetLastResult(), K_VYRES_CAPIFAILED);

    // Without that argument the next call fails, which is already the query for the count.
    controller.InjectError(CVyCAPIControllerFake::kGetProfile, K_CAPI_NOTINSTALLED);
    EXPECT_EQ(manager.RefreshControllerProfiles(), K_VYRES_CAPIFAILED);
    EXPECT_EQ(manager.GetLastCapiReturn(), K_CAPI_NOTINSTALLED);

    CVyCAPIManager unbound;
    EXPECT_EQ(unbound.RefreshControllerProfiles(), K_VYRES_POINTER);
}

// Checks the fake itself, since the other tests lean on its answers: an empty queue, an unknown
// application and a message that is too short each have their own code.
TEST_F(ManagerTest, TheStandInAnswersAsTheStandardSays) {
    std::uint32_t applId = 0;
    ASSERT_EQ(manager.entryPoints.registerApplication(1024, 2, 7, 2048, &applId), K_CAPI_NOERROR);
    void* received = nullptr;
    EXPECT_EQ(manager.entryPoints.getMessage(applId, &received), K_CAPI_RECEIVEQUEUEEMPTY);
    EXPECT_EQ(manager.entryPoints.getMessage(applId + 1, &received), K_CAPI_ILLAPPNR);
    // The first byte, 12, equals the number of bytes given. Byte 5 is the subcommand, 0x81 for a
    // confirmation.
    controller.Deliver(applId, {12, 0, 1, 0, 0x05, 0x81, 7, 0, 1, 0, 0, 0});
    ASSERT_EQ(manager.entryPoints.getMessage(applId, &received), K_CAPI_NOERROR);
    EXPECT_EQ(static_cast<std::uint8_t*>(received)[5], 0x81);

    CVyCAPIMessage listen;
    listen.applId = applId;
    listen.controller = 1;
    ASSERT_EQ(listen.BuildListenReq(7), K_VYRES_OK);
    // A copy of the built message serves both as the buffer to send and as the expected entry in
    // the put log.
    std::vector<std::uint8_t> wire(listen.GetWire(), listen.GetWire() + listen.GetTotalLength());
    EXPECT_EQ(manager.entryPoints.putMessage(applId, wire.data()), K_CAPI_NOERROR);
    ASSERT_EQ(controller.GetPutLog().size(), 1u);
    EXPECT_EQ(controller.GetPutLog()[0].bytes, wire);
    // The length of 8 is true to the buffer, but a header alone lacks the parameters of a
    // LISTEN_REQ.
    std::uint8_t tooShort[8] = {8, 0, 1, 0, 0x05, 0x80, 1, 0};
    EXPECT_EQ(manager.entryPoints.putMessage(applId, tooShort), K_CAPI_ILLCMDORSUBCMDORMSGTOSMALL);
    controller.InjectError(CVyCAPIControllerFake::kPutMessage, K_CAPI_SENDQUEUEFULL);
    EXPECT_EQ(manager.entryPoints.putMessage(applId, wire.data()), K_CAPI_SENDQUEUEFULL);
    // Still one entry: neither the short message nor the one met by a full queue was logged.
    EXPECT_EQ(controller.GetPutLog().size(), 1u);

    std::uint32_t versions[4] = {};
    ASSERT_EQ(manager.entryPoints.getVersion(&versions[0], &versions[1], &versions[2], &versions[3]), K_CAPI_NOERROR);
    manager.SetVersions(versions[0], versions[1], versions[2], versions[3]);
    EXPECT_EQ(manager.GetCapiVersionText(), "2.0");
    EXPECT_EQ(manager.GetManufacturerVersionText(), "1.0");
    std::uint8_t profile[64] = {};
    // One past the three controllers of the fixture.
    EXPECT_EQ(manager.entryPoints.getProfile(profile, 4), K_CAPI_ILLCONTROLLER);
    EXPECT_EQ(manager.entryPoints.release(applId), K_CAPI_NOERROR);
    EXPECT_EQ(manager.entryPoints.release(applId), K_CAPI_ILLAPPNR);
    EXPECT_EQ(manager.entryPoints.installed(), K_CAPI_NOERROR);
}

// Jobs are listed by type, and type 0 walks over all of them. That walk follows the order of
// filing, not the types: dial, server, chat, although dial and chat share type 27.
TEST_F(ManagerTest, JobEnumerationByTypeAndOverAll) {
    JobStandIn dialJob;
    JobStandIn serverJob;
    JobStandIn chatJob;
    CVyCAPIJobData* const dial = AsJob(dialJob);
    CVyCAPIJobData* const server = AsJob(serverJob);
    CVyCAPIJobData* const chat = AsJob(chatJob);
    ASSERT_EQ(manager.AddJob(27, dial), K_VYRES_OK);
    ASSERT_EQ(manager.AddJob(29, server), K_VYRES_OK);
    ASSERT_EQ(manager.AddJob(27, chat), K_VYRES_OK);
    // A job can be filed only once, even under another type: chat is already listed under 27.
    EXPECT_EQ(manager.AddJob(32, chat), K_VYRES_DUPLICATE);
    EXPECT_EQ(manager.AddJob(32, nullptr), K_VYRES_POINTER);

    // A type never used has no list, so the start returns null and NextJob has nothing to give.
    EXPECT_EQ(manager.StartJobEnumeration(54), nullptr);
    EXPECT_EQ(manager.NextJob(), nullptr);

    ASSERT_NE(manager.StartJobEnumeration(27), nullptr);
    // A caller's own walk runs beside the manager's.
    CVyCAPIJobEnumeration all;
    ASSERT_NE(manager.StartJobEnumeration(0, &all), nullptr);
    // From here the two walks alternate. Each keeps its own place, so stepping one does not move
    // the other.
    EXPECT_EQ(manager.NextJob(), dial);
    EXPECT_EQ(manager.NextJob(&all), dial);
    EXPECT_EQ(manager.NextJob(&all), server);
    EXPECT_EQ(manager.NextJob(), chat);
    EXPECT_EQ(manager.NextJob(), nullptr);
    EXPECT_EQ(manager.NextJob(&all), chat);
    EXPECT_EQ(manager.NextJob(&all), nullptr);

    ASSERT_EQ(manager.RemoveJob(server), K_VYRES_OK);
    EXPECT_EQ(manager.RemoveJob(server), K_VYRES_NOTINLIST);
    ASSERT_NE(manager.GetJobList(29), nullptr);
    // Removing the last job of a type empties its list but keeps it. Starting a walk then succeeds
    // and NextJob returns null at once, so a non-null start does not prove that a job exists.
    EXPECT_TRUE(manager.GetJobList(29)->empty());
    ASSERT_NE(manager.StartJobEnumeration(29), nullptr);
    EXPECT_EQ(manager.NextJob(), nullptr);
}

TEST_F(ManagerTest, FlagsAndTables) {
    manager.SetListenSent(1);
    manager.SetListenConfirmed(1);
    // These two accessors return references and are written through; the listen flags have
    // setters.
    manager.ControllersKnown() = 1;
    manager.ModeFlag() = 2;
    EXPECT_EQ(manager.GetListenSent(), 1u);
    EXPECT_EQ(manager.GetListenConfirmed(), 1u);
    EXPECT_EQ(manager.ControllersKnown(), 1u);
    EXPECT_EQ(manager.ModeFlag(), 2u);

    CVyCAPIReceivedList* queue = nullptr;
    ASSERT_EQ(manager.ReceivedQueues().MakeAndAdd(3, queue), K_VYRES_OK);
    EXPECT_EQ(manager.ReceivedQueues().FindList(3, queue), K_VYRES_OK);
    // The id given to MakeAndAdd becomes the list's own id.
    EXPECT_EQ(queue->GetId(), 3u);

    CVyCAPIControllerEntry* entry = nullptr;
    ASSERT_EQ(manager.ControllerTable().MakeAndAdd(1, entry), K_VYRES_OK);
    ASSERT_EQ(manager.PlciPool().MakePlci(3, 0, entry), K_VYRES_OK);
    // An empty pool gets its PLCI object from the manager's pool, which needs MakePlci to have run
    // first. Being local, it is destroyed before the manager it borrowed from.
    CLChPool jobPool;
    EXPECT_EQ(jobPool.Borrow(manager.PlciPool(), 1, true), K_VYRES_OK);
}
