/*
 * Checks a list of strings that can be filled string by string or from a comma-separated text, and
 * read back by a position walk or as one text. The add calls answer with a result code, the find
 * and read calls with 1 or 0. The limit is tested from both sides, because a single add and a
 * comma text treat it differently.
 */
#include "foundation/string_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::string> Strings(const CVyStringList& list) {
    std::vector<std::string> strings;
    CVyStringList::Position position;
    list.GetHeadPosition(position);
    std::string text;
    while (list.GetNext(text, position)) strings.push_back(text);
    // The walk ends at the first GetNext that answers 0; an empty string in the list does not end
    // it.
    return strings;
}

TEST(CVyStringList, CommaTextKeepsEmptyTokensAndTrimsTheOthers) {
    CVyStringList list;
    EXPECT_EQ(list.SetFromCommaText("a, b ,,c"), K_VYRES_OK);
    EXPECT_EQ(Strings(list), (std::vector<std::string>{"a", "b", "", "c"}));
    std::string text;
    EXPECT_EQ(list.GetCommaText(text), "a,b,,c");

    // Not emptied first; an empty text adds nothing.
    EXPECT_EQ(list.SetFromCommaText("d,"), K_VYRES_OK);
    EXPECT_EQ(list.SetFromCommaText(""), K_VYRES_OK);
    // "d," holds two tokens, "d" and an empty one, hence the comma at the end.
    EXPECT_EQ(list.GetCommaText(text), "a,b,,c,d,");
    EXPECT_EQ(CVyStringList().GetCommaText(text), "");
}

TEST(CVyStringList, LimitFiftyHoldsFiftyOneStrings) {
    CVyStringList list;
    for (int i = 0; i < 51; ++i) ASSERT_EQ(list.AddTail("s" + std::to_string(i)), K_VYRES_OK) << i;
    // This is the 52nd string: the add is still accepted with 50 held and refused with 51.
    EXPECT_EQ(list.AddTail("s51"), K_VYRES_FULL);
    EXPECT_EQ(list.GetResult(), K_VYRES_FULL);
    EXPECT_EQ(list.GetCount(), 51u);
    EXPECT_EQ(list.Find("s51"), 0);
}

TEST(CVyStringList, CommaTextTakesAtMostFiftyTokensAndReportsTheLastAdd) {
    std::string sixty;
    for (int i = 0; i < 60; ++i) sixty += std::to_string(i) + ",";
    CVyStringList list;
    // The ten numbers beyond the fiftieth are dropped without an error; the count tells, the
    // result does not.
    EXPECT_EQ(list.SetFromCommaText(sixty), K_VYRES_OK);
    EXPECT_EQ(list.GetCount(), 50u);
    // 50 held: two more fit, then the adds fail and the last failure is the result.
    EXPECT_EQ(list.SetFromCommaText("x,y,z"), K_VYRES_FULL);
    EXPECT_EQ(list.GetCount(), 51u);

    CVyStringList closed;
    closed.SetLimit(0);
    // Limit 0 stores nothing and still answers OK.
    EXPECT_EQ(closed.SetFromCommaText("a,b"), K_VYRES_OK);
    EXPECT_EQ(closed.GetCount(), 0u);
}

TEST(CVyStringList, FindFirstWalkAndAssignment) {
    CVyStringList list;
    std::string text("kept");
    CVyStringList::Position position;
    EXPECT_EQ(list.GetHeadPosition(position), 0);
    EXPECT_EQ(list.GetNext(text, position), 0);
    EXPECT_EQ(list.GetFirst(text), 0);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(list.AddTail(static_cast<const char*>(nullptr)), K_VYRES_POINTER);

    list.AddTail("Host");
    list.AddTail(std::string("10.0.0.1"));
    EXPECT_EQ(list.Find("Host"), 1);
    EXPECT_EQ(list.Find("host"), 0);
    EXPECT_EQ(list.GetFirst(text), 1);
    EXPECT_EQ(text, "Host");

    // Assignment copies every string and ignores the target's limit.
    CVyStringList small;
    small.SetLimit(0);
    small.AddTail("old");
    small = list;
    EXPECT_EQ(Strings(small), Strings(list));
    EXPECT_EQ(CVyStringList(list).GetCount(), 2u);

    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0u);
}

}  // namespace
