// The line data record and the list of lines read from the provider server thread's text.
#include <gtest/gtest.h>

#include <string>

#include "tsp/tapi_line_data.h"

TEST(TapiLineDataManager, ReadsLinesAndKeepsTheFirstOfAnIdentifier) {
    // The second child has no identifier and the third an empty one: both are dropped; the
    // ones after them are still read.
    const std::string text =
        "<VYTAPILINEDATAMANAGER identifier=\"lines\">"
        "<VYTAPILINEDATA identifier=\"p1\"><linename>Phone 1</linename><hline>11</hline>"
        "<deviceid>2147483649</deviceid></VYTAPILINEDATA>"
        "<VYTAPILINEDATA><linename>no id</linename></VYTAPILINEDATA>"
        "<VYTAPILINEDATA identifier=\"\"><linename>empty id</linename></VYTAPILINEDATA>"
        "<VYTAPILINEDATA identifier=\"p1\"><linename>again</linename></VYTAPILINEDATA>"
        "<VYTAPILINEDATA identifier=\"p2\"><deviceid>3</deviceid></VYTAPILINEDATA>"
        "</VYTAPILINEDATAMANAGER>";
    CVyTAPILineDataManager lines;
    ASSERT_EQ(lines.ReadFromText(text), K_VYRES_OK);
    EXPECT_EQ(lines.identifier, "lines");
    EXPECT_EQ(lines.GetCount(), 2u);
    CVyTAPILineData* line = nullptr;
    ASSERT_EQ(lines.FindLine(line, "p1"), K_VYRES_OK);
    EXPECT_EQ(line->lineName, "Phone 1");
    EXPECT_EQ(line->hLine, 11u);
    EXPECT_EQ(line->deviceId, static_cast<std::int32_t>(0x80000001u));
    EXPECT_EQ(lines.FindLine(line, "p2"), K_VYRES_OK);
}

TEST(TapiLineDataManager, Holds32Lines) {
    CVyTAPILineDataManager lines;
    for (int i = 0; i < 32; ++i) {
        CVyTAPILineData* line = nullptr;
        ASSERT_EQ(lines.CreateLine(line, "l" + std::to_string(i)), K_VYRES_OK);
    }
    CVyTAPILineData dummy;
    CVyTAPILineData* line = &dummy;
    EXPECT_EQ(lines.CreateLine(line, "l32"), K_VYRES_FULL);
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(lines.GetCount(), 32u);
}

TEST(TapiLineDataManager, CountsOnlyPositiveDeviceIds) {
    CVyTAPILineDataManager lines;
    const std::int32_t ids[] = {0, -1, static_cast<std::int32_t>(0x80000002u), 1, 7};
    int n = 0;
    for (std::int32_t id : ids) {
        CVyTAPILineData* line = nullptr;
        ASSERT_EQ(lines.CreateLine(line, "x" + std::to_string(n++)), K_VYRES_OK);
        line->deviceId = id;
    }
    std::uint32_t count = 99;
    EXPECT_EQ(lines.CountLinesWithDeviceId(count), K_VYRES_OK);
    EXPECT_EQ(count, 2u);
}

TEST(TapiLineDataManager, CodesOfTheListOperations) {
    CVyTAPILineDataManager lines;
    CVyTAPILineData* line = nullptr;
    EXPECT_EQ(lines.CreateLine(line, ""), K_VYRES_FAIL);
    ASSERT_EQ(lines.CreateLine(line, "a"), K_VYRES_OK);
    EXPECT_EQ(lines.CreateLine(line, "a"), K_VYRES_DUPLICATE);
    EXPECT_EQ(lines.FindLine(line, ""), K_VYRES_FAIL);
    EXPECT_EQ(lines.FindLine(line, "b"), K_VYRES_NOTINLIST);
    EXPECT_EQ(lines.FindLineByDeviceId(line, 4), K_VYRES_FAIL);
    EXPECT_EQ(lines.DeleteLine("b"), K_VYRES_NOTINLIST);
    std::unique_ptr<CVyTAPILineData> taken;
    EXPECT_EQ(lines.RemoveLine(taken, "b"), K_VYRES_FAIL);
    EXPECT_EQ(lines.DeleteLine("a"), K_VYRES_OK);
    EXPECT_EQ(lines.ReadFromText("<OTHER identifier=\"x\"/>"), K_VYRES_NOTFOUND);
    EXPECT_EQ(lines.ReadFromXML(nullptr), K_VYRES_POINTER);
}

TEST(TapiLineDataManager, CopyKeepsTheLinesAndTheirCopiedOnlyMembers) {
    CVyTAPILineDataManager lines;
    CVyTAPILineData* line = nullptr;
    ASSERT_EQ(lines.CreateLine(line, "p"), K_VYRES_OK);
    line->addressText = "100@127.0.0.1:80";
    line->status = K_VYTAPILINEDATA_STATUS_STOPPING;
    const CVyTAPILineDataManager copy = lines;
    CVyTAPILineData* copied = nullptr;
    ASSERT_EQ(const_cast<CVyTAPILineDataManager&>(copy).FindLine(copied, "p"), K_VYRES_OK);
    EXPECT_NE(copied, line);
    EXPECT_EQ(copied->addressText, "100@127.0.0.1:80");
    EXPECT_EQ(copied->status, 15u);
}
