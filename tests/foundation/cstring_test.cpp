#include "foundation/cstring.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// CVyCString

TEST(CVyCString, SetLeavesFieldsOfNullPointersUnchanged) {
    CVyCString s;
    EXPECT_EQ(s.Set("id", "data"), K_VYRES_OK);
    EXPECT_EQ(s.Set(nullptr, static_cast<const char*>(nullptr)), K_VYRES_OK);
    EXPECT_EQ(s.GetIdentifier(), "id");
    EXPECT_EQ(s.GetData(), "data");
    s.Set(nullptr, std::string("other"));
    EXPECT_EQ(s.GetIdentifier(), "id");
    EXPECT_EQ(s.GetData(), "other");

    CVyCString same;
    same.Set(std::string("id"), std::string("other"));
    EXPECT_EQ(s.IsEqual(same), 1);
    same.SetData("Other");
    EXPECT_EQ(s.IsEqual(same), 0);
}

std::vector<std::pair<std::string, int>> Words(const std::string& data) {
    CVyCString s;
    s.SetData(data);
    std::vector<std::pair<std::string, int>> words;
    std::string word;
    int position = 0;
    while (s.GetNextWord(word, position) == 1 && words.size() < 10) words.emplace_back(word, position);
    return words;
}

TEST(CVyCString, GetNextWordVisitsEveryWordOnceAndEnds) {
    // After the last word the position moves to the end, so the loop stops.
    using W = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(Words("GET  /a b"), (W{{"GET", 3}, {"/a", 7}, {"b", 9}}));
    EXPECT_EQ(Words("\tone\t"), (W{{"one", 4}}));
    EXPECT_EQ(Words("   "), W{});
    EXPECT_EQ(Words(""), W{});
}

TEST(CVyCString, GetNextWordRefusesPositionsOutsideTheText) {
    CVyCString s;
    s.SetData("ab");
    std::string word("kept");
    for (int position : {-1, 2, 100}) {
        EXPECT_EQ(s.GetNextWord(word, position), 0) << position;
    }
    EXPECT_EQ(word, "kept");
}

// ---------------------------------------------------------------------------------------
// CVyCStringHandler

TEST(CVyCStringHandler, The201stEntryIsRefused) {
    CVyCStringHandler handler;
    for (int i = 0; i < 200; ++i) {
        CVyCString* created = nullptr;
        ASSERT_EQ(handler.Create(created, "s" + std::to_string(i)), K_VYRES_OK);
    }
    CVyCString* created = nullptr;
    EXPECT_EQ(handler.Create(created, std::string("s200")), K_VYRES_FULL);
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(handler.GetResult(), K_VYRES_FULL);

    auto extra = std::make_unique<CVyCString>();
    extra->SetIdentifier("extra");
    EXPECT_EQ(handler.Add(std::move(extra)), K_VYRES_FULL);
    EXPECT_NE(extra, nullptr);  // refused strings stay with the caller
    EXPECT_EQ(handler.GetCount(), 200u);
}

TEST(CVyCStringHandler, CreateTrimsTheIdentifierInPlace) {
    CVyCStringHandler handler;
    std::string identifier("  x  ");
    CVyCString* created = nullptr;
    EXPECT_EQ(handler.Create(created, identifier), K_VYRES_OK);
    EXPECT_EQ(identifier, "x");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetIdentifier(), "x");

    CVyCString* found = nullptr;
    std::string lookup(" x\t");
    EXPECT_EQ(handler.Lookup(found, lookup), K_VYRES_OK);
    EXPECT_EQ(lookup, "x");
    EXPECT_EQ(found, created);

    std::string blanks("   ");
    EXPECT_EQ(handler.Create(created, blanks), K_VYRES_FAIL);
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(handler.GetCount(), 1u);
}

TEST(CVyCStringHandler, AddAndLookupFailures) {
    CVyCStringHandler handler;
    EXPECT_EQ(handler.Add(nullptr), K_VYRES_POINTER);

    CVyCString* created = nullptr;
    handler.Create(created, "a");
    created->SetData("first");
    auto duplicate = std::make_unique<CVyCString>();
    duplicate->Set("a", "second");
    EXPECT_EQ(handler.Add(std::move(duplicate)), K_VYRES_DUPLICATE);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(handler.Create(created, "a"), K_VYRES_DUPLICATE);

    CVyCString* found = nullptr;
    EXPECT_EQ(handler.Lookup(found, "a"), K_VYRES_OK);
    EXPECT_EQ(found->GetData(), "first");
    EXPECT_EQ(handler.Lookup(found, "b"), K_VYRES_NOTINLIST);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(handler.Lookup(found, " "), K_VYRES_FAIL);
    EXPECT_EQ(handler.GetResult(), K_VYRES_FAIL);
}

TEST(CVyCStringHandler, WalkAssignmentAndEquality) {
    CVyCStringHandler handler;
    handler.SetIdentifier("list");
    EXPECT_EQ(handler.GetElementName(), "VYSTRING_LIST");
    CVyCStringHandler::Position position;
    EXPECT_EQ(handler.GetStartPosition(position), 0);

    CVyCString* created = nullptr;
    for (const char* id : {"b", "a", "c"}) {
        handler.Create(created, id);
        created->SetData(std::string("data of ") + id);
    }
    std::vector<std::string> walked;
    CVyCString* entry = nullptr;
    ASSERT_EQ(handler.GetStartPosition(position), 1);
    while (handler.GetNext(position, entry)) walked.push_back(entry->GetIdentifier());
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(walked, (std::vector<std::string>{"a", "b", "c"}));

    CVyCStringHandler copy;
    copy.Create(created, "stale");
    copy = handler;
    EXPECT_EQ(copy.GetIdentifier(), "list");
    EXPECT_EQ(copy.GetCount(), 3u);
    EXPECT_EQ(copy.IsEqual(handler), 1);
    EXPECT_EQ(CVyCStringHandler(handler).IsEqual(handler), 1);

    copy.Lookup(created, "b");
    created->SetData("changed");
    EXPECT_EQ(copy.IsEqual(handler), 0);
    copy.RemoveAll();
    EXPECT_EQ(copy.GetCount(), 0u);
    EXPECT_EQ(copy.IsEqual(handler), 0);
}

// ---------------------------------------------------------------------------------------
// CVyDelimitedString

struct TokenWalk {
    std::vector<std::string> tokens;
    std::vector<int> found;
};

TokenWalk Walk(const std::string& text, const std::string& separators, bool trim) {
    CVyDelimitedString delimited;
    delimited.SetTextOnly(text);
    delimited.SetSeparators(separators);
    TokenWalk walk;
    std::string token;
    int found = 0;
    int position = 0;
    while (delimited.GetNextTokenEx(token, found, position, trim) == K_VYRES_OK && walk.tokens.size() < 20) {
        walk.tokens.push_back(token);
        walk.found.push_back(found);
    }
    EXPECT_TRUE(token.empty());
    EXPECT_EQ(position, -1);
    return walk;
}

TEST(CVyDelimitedString, CutsAtEverySeparatorCharacter) {
    using V = std::vector<std::string>;
    using F = std::vector<int>;
    struct Case {
        const char* text;
        const char* separators;
        bool trim;
        V tokens;
        F found;
    };
    const std::vector<Case> cases = {
        {"a|b", "|", false, {"a", "b"}, {1, 0}},
        {"a|", "|", false, {"a", ""}, {1, 0}},
        {"", "|", false, {""}, {0}},
        {"a||b", "|", false, {"a", "", "b"}, {1, 1, 0}},
        {"a,b;c", ",;", false, {"a", "b", "c"}, {1, 1, 0}},
        {" a | b\r\n", "|", true, {"a", "b"}, {1, 0}},
        {" a | b", "|", false, {" a ", " b"}, {1, 0}},
    };
    for (const Case& c : cases) {
        const TokenWalk walk = Walk(c.text, c.separators, c.trim);
        EXPECT_EQ(walk.tokens, c.tokens) << "text '" << c.text << "'";
        EXPECT_EQ(walk.found, c.found) << "text '" << c.text << "'";
    }
}

TEST(CVyDelimitedString, SetTextRefusesEmptyInputAndKeepsTheOldContents) {
    CVyDelimitedString delimited;
    EXPECT_EQ(delimited.GetSeparators(), "|");
    EXPECT_EQ(delimited.SetText("a;b", ";"), K_VYRES_OK);
    EXPECT_EQ(delimited.SetText("", ","), K_VYRES_FAIL);
    EXPECT_EQ(delimited.SetText("x", std::string()), K_VYRES_FAIL);
    EXPECT_EQ(delimited.SetText("x", static_cast<const char*>(nullptr)), K_VYRES_POINTER);
    EXPECT_EQ(delimited.GetText(), "a;b");
    EXPECT_EQ(delimited.GetSeparators(), ";");

    std::string token("x");
    int position = -1;
    EXPECT_EQ(delimited.GetNextToken(token, position, false), K_VYRES_FAIL);
    EXPECT_TRUE(token.empty());
}

// ---------------------------------------------------------------------------------------
// Free helpers

TEST(VyFilterChars, KeepsOnlyAllowedCharacters) {
    struct Case {
        const char* text;
        const char* allowed;
        VyResult result;
        const char* expected;
    };
    const Case cases[] = {
        {" 28000-28028 x", "1234567890,#;-", K_VYRES_OK, "28000-28028"},
        {"a1b2 c3", "0123456789", K_VYRES_OK, "123"},
        {"xyz", "1234567890,#;-", K_VYRES_FAIL, ""},
        {"  ", "1", K_VYRES_FAIL, ""},
        {"abc", " \t", K_VYRES_FAIL, "abc"},  // nothing allowed: text unchanged
        {"abc", "", K_VYRES_FAIL, "abc"},
    };
    for (const Case& c : cases) {
        std::string text(c.text);
        EXPECT_EQ(VyFilterChars(text, c.allowed), c.result) << "text '" << c.text << "'";
        EXPECT_EQ(text, c.expected) << "text '" << c.text << "'";
    }
}

TEST(VyStringToUnsigned, ReadsAsA32BitStrtoul) {
    struct Case {
        const char* text;
        int base;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"1234", 10, 1234},       {"  42xyz", 10, 42},        {"", 10, 0},
        {"abc", 10, 0},           {"+7", 10, 7},              {"-1", 10, 0xFFFFFFFFu},
        {"-5", 10, 0xFFFFFFFBu},  {"4294967295", 10, 0xFFFFFFFFu}, {"4294967296", 10, 0xFFFFFFFFu},
        {"99999999999999999999999", 10, 0xFFFFFFFFu}, {"ff", 16, 255}, {"0x1F", 16, 31},
        {"- 5", 10, 0},           {"--5", 10, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t value = 77;
        EXPECT_EQ(VyStringToUnsigned(value, c.text, c.base), K_VYRES_OK);
        EXPECT_EQ(value, c.expected) << "text '" << c.text << "'";
    }
}

TEST(VyUIntToString, WritesDecimal) {
    std::string text("old");
    EXPECT_EQ(VyUIntToString(0, text), "0");
    EXPECT_EQ(VyUIntToString(4294967295u, text), "4294967295");
    EXPECT_EQ(text, "4294967295");
}

TEST(CVyBoolString, OnlyTrimmedUpperCaseTrueReadsAsYes) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {{" TRUE ", 1}, {"TRUE", 1}, {"\tTRUE\r\n", 1}, {"true", 0},
                          {"True", 0},  {"1", 0},    {"", 0},             {"TRUEX", 0}};
    for (const Case& c : cases) {
        CVyBoolString flag;
        flag.SetValue(5);
        flag.SetText(c.text);
        EXPECT_EQ(flag.FromText(), c.value) << "text '" << c.text << "'";
        EXPECT_EQ(flag.GetValue(), c.value);
    }
}

TEST(CVyBoolString, ToTextAndIsEqual) {
    CVyBoolString flag;
    EXPECT_EQ(flag.GetValue(), 0);
    EXPECT_EQ(flag.GetText(), "");
    EXPECT_EQ(flag.ToText(), "FALSE");
    flag.SetValue(-3);
    EXPECT_EQ(flag.ToText(), "TRUE");

    CVyBoolString other;
    other.SetValue(-3);
    other.SetText(" TRUE ");
    EXPECT_EQ(flag.IsEqual(other), 1);
    other.SetValue(1);
    EXPECT_EQ(flag.IsEqual(other), 0);
}

}  // namespace
