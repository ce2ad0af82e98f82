// The server's lines: names from profile reports, the set the TSP manager gets, pruning of
// lines a phone no longer lists, workers that take over their lines, and the look-ups.
#include "server/server_lines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/voip_profile.h"
#include "tsp/tsp_record_types.h"

namespace {

// Feeds phone profiles built in memory to a CVyServerLines object, as if a phone worker had
// reported them, and checks the lines, entries and calls it holds afterwards. Profile makes the
// input, Report passes it to UpdateFromProfile and hands back the filled set, and Names flattens
// such a set for comparison. AddCall needs an entry that an earlier Report created. What the
// reports leave behind builds up within a test, so the order of Report calls matters; gtest gives
// each fixture test a new object.
std::unique_ptr<CVySnomPhoneProfile> Profile(const std::string& identifier, const std::vector<std::string>& names) {
    auto profile = std::make_unique<CVySnomPhoneProfile>();
    profile->SetIdentifier(identifier);
    std::uint32_t number = 1;
    for (const std::string& name : names) {
        auto identity = std::make_unique<CVyDataVoIPprofile>(nullptr, number++);
        identity->SetDisplayName(name);
        identity->SetVoIPId(name + "@pbx");
        EXPECT_EQ(profile->VoIPProfiles().Add(std::move(identity)), K_VYRES_OK);
    }
    return profile;
}

// The names come in the set's own order, not the report's: "Office", "Front Desk" reads back with
// Front_Desk first. Expected lists must be written in that order.
std::vector<std::string> Names(const CVyTAPILineDataManager& set) {
    std::vector<std::string> names;
    // The loop has no end condition because GetNextLine advances the position and returns null
    // after the last line, so an empty set gives an empty vector.
    for (auto position = set.GetFirstPosition();;) {
        const CVyTAPILineData* line = set.GetNextLine(position);
        if (line == nullptr) break;
        names.push_back(line->lineName);
    }
    return names;
}

class ServerLinesTest : public ::testing::Test {
protected:
    // Runs before each fixture test, so the registration has to tolerate being repeated within one
    // process.
    void SetUp() override { VyRegisterTspLayerTypes(); }

    // The names are the phone's complete list: a line of that phone missing from them is dropped.
    // The worker and token defaults serve tests that don't look at them.
    CVyTAPILineDataManager Report(const std::string& identifier, const std::vector<std::string>& names,
                                  std::uint16_t worker = 0x4000, std::uint32_t token = 7) {
        CVyTAPILineDataManager set;
        EXPECT_EQ(lines.UpdateFromProfile(*Profile(identifier, names), worker, token, set), K_VYRES_OK);
        return set;
    }

    // The line must have been reported before, because the entry found for it is used at once. The
    // returned pointer is the record held by the entry, so a state or handle written through it is
    // seen by later look-ups.
    CVyTAPICall* AddCall(const std::string& lineName) {
        CVyTAPICallsManager* entry = lines.FindEntry(lineName);
        EXPECT_NE(entry, nullptr);
        CVyTAPICall* call = nullptr;
        EXPECT_EQ(entry->CreateCall(call, lines.NewCallHandle()), K_VYRES_OK);
        call->lineName = lineName;
        return call;
    }

    CVyServerLines lines;
};

TEST_F(ServerLinesTest, IdentitiesBecomeNamedLinesWithDistinctHandles) {
    const CVyTAPILineDataManager set = Report("P1", {"Office", "Front Desk"});
    EXPECT_EQ(Names(set), (std::vector<std::string>{"P1: Front_Desk", "P1: Office"}));
    CVyTAPILineData* office = lines.FindLineRecord("P1: Office");
    CVyTAPILineData* desk = lines.FindLineRecord("P1: Front_Desk");
    ASSERT_NE(office, nullptr);
    ASSERT_NE(desk, nullptr);
    EXPECT_NE(office->hLine, 0u);
    EXPECT_NE(office->hLine, desk->hLine);
    EXPECT_EQ(office->identifier, "P1: Office");
    // The address comes from the VoIP id, while the line name comes from the display name.
    EXPECT_EQ(office->addressText, "Office@pbx");
    EXPECT_EQ(office->text2, "P1");
    EXPECT_EQ(lines.GetEntries().size(), 2u);
    CVySnomPhoneProfile* stored = nullptr;
    EXPECT_EQ(lines.Profiles().Lookup("P1", stored), 1);
}

TEST_F(ServerLinesTest, SecondReportKeepsNamesAndHandlesAndRenumbersDevices) {
    Report("P1", {"Office", "Front Desk"});
    // Handle and device are copied out before the second report, since the record itself may be
    // updated by it and would then be compared with itself.
    const std::uint32_t handle = lines.FindLineRecord("P1: Office")->hLine;
    const std::int32_t device = lines.FindLineRecord("P1: Office")->deviceId;
    const CVyTAPILineDataManager set = Report("P1", {"Office", "Front Desk"});
    EXPECT_EQ(set.GetCount(), 2u);
    EXPECT_EQ(lines.FindLineRecord("P1: Office")->hLine, handle);
    EXPECT_GT(lines.FindLineRecord("P1: Office")->deviceId, device);
    EXPECT_EQ(lines.GetEntries().size(), 2u);
}

// A line the phone dropped must not come back with another phone's report.
TEST_F(ServerLinesTest, DroppedIdentityLeavesForGood) {
    Report("P1", {"Office", "Front Desk"});
    EXPECT_EQ(Names(Report("P1", {"Office"})), (std::vector<std::string>{"P1: Office"}));
    // The set returned for P2 also holds P1's lines. Had the previous report only trimmed its
    // returned set, Front_Desk would show up again here.
    EXPECT_EQ(Names(Report("P2", {"Office"})), (std::vector<std::string>{"P1: Office", "P2: Office"}));
    EXPECT_EQ(lines.FindEntry("P1: Front_Desk"), nullptr);
    EXPECT_EQ(lines.GetEntries().size(), 2u);
}

// An empty identity list is a valid report, not an error: the update still returns K_VYRES_OK and
// removes that phone's lines.
TEST_F(ServerLinesTest, ReportWithoutIdentitiesDropsOnlyThatPhone) {
    Report("P1", {"Office"});
    Report("P2", {"Office"});
    EXPECT_EQ(Names(Report("P1", {})), (std::vector<std::string>{"P2: Office"}));
}

// An entry that still carries a call stays until the call is closed.
TEST_F(ServerLinesTest, DroppedLineWithCallStaysUntilItsCallCloses) {
    Report("P1", {"Office", "Front Desk"});
    CVyTAPICall* call = AddCall("P1: Front_Desk");
    // The handle is kept by value because the call pointer must not be used once RemoveCall has
    // run.
    const std::uint32_t handle = call->hCall;
    // The line leaves the reported set at once; only its entry stays behind for the open call.
    EXPECT_EQ(Names(Report("P1", {"Office"})), (std::vector<std::string>{"P1: Office"}));
    ASSERT_NE(lines.FindEntry("P1: Front_Desk"), nullptr);
    // Closing the last call also removes the entry that was waiting for it, so a second removal of
    // the same handle finds nothing.
    EXPECT_EQ(lines.RemoveCall(handle), K_VYRES_OK);
    EXPECT_EQ(lines.FindEntry("P1: Front_Desk"), nullptr);
    EXPECT_EQ(lines.RemoveCall(handle), K_VYRES_NOTINLIST);
}

TEST_F(ServerLinesTest, SameDisplayNameOnTwoPhonesGivesTwoLines) {
    Report("P1", {"Office"}, 0x4000, 1);
    const CVyTAPILineDataManager set = Report("P2", {"Office"}, 0x4008, 2);
    EXPECT_EQ(Names(set), (std::vector<std::string>{"P1: Office", "P2: Office"}));
    EXPECT_NE(lines.FindLineRecord("P1: Office")->hLine, lines.FindLineRecord("P2: Office")->hLine);
}

// A restarted worker reports with a new id and token: its lines follow it.
TEST_F(ServerLinesTest, EntriesTakeTheReportingWorker) {
    Report("P1", {"Office"}, 0x4000, 11);
    Report("P1", {"Office"}, 0x4008, 12);
    std::uint16_t worker = 0;
    std::uint32_t token = 0;
    ASSERT_EQ(lines.FindWorkerOfPhone("P1", worker, token), K_VYRES_OK);
    EXPECT_EQ(worker, 0x4008);
    EXPECT_EQ(token, 12u);
    // A failed look-up clears both outputs: 0x4008 and 12 from the successful one above must not
    // survive as if they belonged to P9.
    EXPECT_EQ(lines.FindWorkerOfPhone("P9", worker, token), K_VYRES_FAIL);
    EXPECT_EQ(worker, 0);
    EXPECT_EQ(token, 0u);
}

// The phone name is read back from a line name up to the first colon. A phone called "P:1" would
// come back as "P", so identifiers that are empty or hold a colon are refused.
TEST_F(ServerLinesTest, ProfileIdentifiersThatCannotNameLinesAreRefused) {
    struct Case {
        const char* identifier;
    };
    for (const Case& c : {Case{""}, Case{"P:1"}, Case{":"}}) {
        CVyTAPILineDataManager set;
        // A marker value shows that a refused profile leaves the caller's set alone.
        set.identifier = "untouched";
        EXPECT_EQ(lines.UpdateFromProfile(*Profile(c.identifier, {"Office"}), 0x4000, 1, set), K_VYRES_FAIL)
            << c.identifier;
        EXPECT_EQ(set.identifier, "untouched");
    }
    EXPECT_EQ(lines.LineSet().GetCount(), 0u);
    EXPECT_TRUE(lines.GetEntries().empty());
}

TEST_F(ServerLinesTest, CollectPhoneCallsIgnoresCaseAndFiltersByState) {
    Report("P1", {"Office", "Front Desk"});
    Report("P2", {"Office"});
    AddCall("P1: Office")->state = K_VYLINECALLSTATE_CONNECTED;
    AddCall("P1: Front_Desk")->state = K_VYLINECALLSTATE_OFFERING;
    AddCall("P2: Office")->state = K_VYLINECALLSTATE_OFFERING;
    // State 0 means no filter, so both P1 calls count whatever their state, and P2's call stays
    // out.
    EXPECT_EQ(lines.CollectPhoneCalls("p1", 0).size(), 2u);
    const auto ringing = lines.CollectPhoneCalls("P1", K_VYLINECALLSTATE_OFFERING);
    ASSERT_EQ(ringing.size(), 1u);
    EXPECT_EQ(ringing[0].lineName, "P1: Front_Desk");
    // "P" begins both phone names, yet matches neither: the whole name must agree.
    EXPECT_TRUE(lines.CollectPhoneCalls("P", 0).empty());
    EXPECT_EQ(lines.CountCalls(), 3u);
}

TEST_F(ServerLinesTest, CallHandlesAreUniqueAndFoundByEitherSide) {
    Report("P1", {"Office"});
    CVyTAPICall* first = AddCall("P1: Office");
    CVyTAPICall* second = AddCall("P1: Office");
    EXPECT_NE(first->hCall, second->hCall);
    second->foreignHandle = 0x77;
    CVyTAPICall* found = nullptr;
    CVyTAPICallsManager* entry = nullptr;
    ASSERT_EQ(lines.FindCallByForeign(found, entry, 0x77), K_VYRES_OK);
    EXPECT_EQ(found, second);
    EXPECT_EQ(entry, lines.FindEntry("P1: Office"));
    // found still points at the second call here, so the null check below proves that a failed
    // look-up resets it.
    EXPECT_EQ(lines.FindCall(found, entry, 0), K_VYRES_FAIL);
    EXPECT_EQ(found, nullptr);
}

// Only the first colon counts, so "a:b:c" gives "a". Without a colon, or with nothing before it,
// the result is false and the output is emptied rather than left as it was.
TEST(ServerLineNames, PhoneNameOfLine) {
    struct Case {
        const char* line;
        const char* phone;
        bool found;
    };
    for (const Case& c : {Case{"P1: Office", "P1", true}, Case{"P1", "", false}, Case{": x", "", false},
                          Case{"a:b:c", "a", true}}) {
        std::string phone = "untouched";
        EXPECT_EQ(VyServerPhoneNameOfLine(phone, c.line), c.found) << c.line;
        EXPECT_EQ(phone, c.phone) << c.line;
    }
    // Blanks are replaced one by one, not merged: two blanks give two underscores.
    EXPECT_EQ(VyServerLineName("P1", "Front  Desk"), "P1: Front__Desk");
}

// The phone worker numbers its identities by their place on the phone beside the record.
TEST_F(ServerLinesTest, LinesKnowTheirIdentitysPlaceOnThePhone) {
    CVySnomPhoneProfile profile;
    profile.SetIdentifier("P1");
    const char* names[] = {"Office", "Front Desk"};
    for (std::uint32_t place = 1; place <= 2; ++place) {
        // Made without a number, so the place can only come from the carried value set below. The
        // ids 100 and 200 differ from the places 1 and 2 and can't be mistaken for them.
        auto identity = std::make_unique<CVyDataVoIPprofile>();
        identity->SetDisplayName(names[place - 1]);
        identity->SetVoIPId(std::to_string(100 * place) + "@127.0.0.2");
        identity->SetCarriedValue1(place);
        ASSERT_EQ(profile.VoIPProfiles().Add(std::move(identity)), K_VYRES_OK);
    }
    CVyTAPILineDataManager set;
    ASSERT_EQ(lines.UpdateFromProfile(profile, 0x4000, 7, set), K_VYRES_OK);
    EXPECT_EQ(lines.FindLineRecord("P1: Office")->value4, 1u);
    EXPECT_EQ(lines.FindLineRecord("P1: Front_Desk")->value4, 2u);
    // Records made with their number carry it there.
    Report("P2", {"Office", "Front Desk"});
    EXPECT_EQ(lines.FindLineRecord("P2: Front_Desk")->value4, 2u);
}

}  // namespace
