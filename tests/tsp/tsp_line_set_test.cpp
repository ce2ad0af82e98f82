// The TSP manager's line set: temporary ids, numbering from TAPI's base, what enumeration
// counts, and the device ids it never takes from a report.
#include <gtest/gtest.h>

#include "tsp/tsp_line_set.h"

namespace {

CVyTAPILineDataManager Report(std::initializer_list<const char*> names, std::int32_t deviceId = 1) {
    CVyTAPILineDataManager report;
    for (const char* name : names) {
        CVyTAPILineData* line = nullptr;
        report.CreateLine(line, name);
        line->lineName = name;
        line->deviceId = deviceId++;
    }
    return report;
}

void AddAll(CVyTSPLineSet& set, const CVyTAPILineDataManager& report) {
    for (const CVyTAPILineData* line : set.NewIn(report)) {
        ASSERT_EQ(set.Add(*line, set.NextTemporaryId()), K_VYRES_OK);
    }
}

TEST(TspLineSet, NewLinesTakeTheFirstFreeTemporaryIdNeverTheReportsNumber) {
    CVyTSPLineSet set;
    AddAll(set, Report({"A", "B", "C"}, 5));
    EXPECT_EQ(set.TemporaryIds(), (std::vector<std::uint32_t>{0x80000001, 0x80000002, 0x80000003}));
    std::uint32_t gone = 0;
    ASSERT_EQ(set.Remove("B", gone), K_VYRES_OK);
    EXPECT_EQ(gone, 0x80000002u);
    EXPECT_EQ(set.NextTemporaryId(), 0x80000002u);
    EXPECT_EQ(set.Remove("B", gone), K_VYRES_FAIL);
}

TEST(TspLineSet, TemporaryIdsRunOutAfter128Tries) {
    CVyTSPLineSet set;
    CVyTAPILineData line;
    for (std::uint32_t n = 0; n < 32; ++n) {
        line.identifier = "L" + std::to_string(n);
        ASSERT_EQ(set.Add(line, 0x80000001 + n * 4), K_VYRES_OK);
    }
    EXPECT_EQ(set.NextTemporaryId(), 0x80000002u);
    CVyTSPLineSet crowded;
    for (std::uint32_t n = 0; n < 32; ++n) {
        line.identifier = "L" + std::to_string(n);
        ASSERT_EQ(crowded.Add(line, 0x80000001 + n), K_VYRES_OK);
    }
    EXPECT_EQ(crowded.NextTemporaryId(), 0x80000021u);
}

TEST(TspLineSet, NumberingStopsAtTheLinesTapiWasToldAndIdZeroIsReal) {
    struct NumberCase {
        const char* name;
        std::uint32_t base;
        std::uint64_t maxLines;
        std::uint32_t numbered;
        std::uint32_t counted;  // by enumeration once numbered
    };
    const NumberCase cases[] = {
        {"base 0, all three", 0, 3, 3, 3},
        {"base 10, two of three", 10, 2, 2, 2},
        {"none told", 4, 0, 0, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVyTSPLineSet set;
        AddAll(set, Report({"A", "B", "C"}));
        EXPECT_EQ(set.CountForEnumeration(false), 3u);
        EXPECT_EQ(set.NumberLines(c.base, c.maxLines), c.numbered);
        EXPECT_EQ(set.CountForEnumeration(true), c.counted);
        EXPECT_EQ(set.TemporaryIds().size(), 3u - c.numbered);
        if (c.numbered != 0) {
            ASSERT_NE(set.FindByDeviceId(c.base), nullptr);
            EXPECT_EQ(set.FindByDeviceId(c.base)->identifier, "A");
        }
    }
}

TEST(TspLineSet, AReportIsComparedByIdentifier) {
    CVyTSPLineSet set;
    AddAll(set, Report({"A", "B"}));
    const CVyTAPILineDataManager next = Report({"B", "C"}, 9);
    EXPECT_EQ(set.MissingFrom(next), (std::vector<std::string>{"A"}));
    const std::vector<const CVyTAPILineData*> added = set.NewIn(next);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->identifier, "C");
    ASSERT_EQ(set.Renumber(0x80000002, 7), K_VYRES_OK);
    ASSERT_NE(set.FindByLineName("B"), nullptr);
    EXPECT_EQ(set.FindByLineName("B")->deviceId, 7);
    EXPECT_EQ(set.Renumber(0x80000002, 8), K_VYRES_FAIL);
}

}  // namespace
