/*
 * Checks the conversions between style names and bit values, and the similar ones for font
 * weights. Small derived classes bind the style base to the tables below, so the tests can pick
 * tables that show one rule at a time: zero entries, combined bits, shared values or a short
 * table. Setting text looks the names up, ORs their values and then rebuilds the stored text from
 * the result, so the text read back can differ from the text given. Setters and look-ups report
 * through their return value, and the tests compare that with the stored status.
 */
#include "foundation/gdi_style.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Small tables in the shape of the UI's style tables: zero-valued entries, an entry that
// combines bits, and two names sharing one value.
const CVyGDIStyleEntry kWindowEntries[] = {
    {"WS_CAPTION", 0x00C00000},          {"WS_CHILD", 0x40000000},     {"WS_GROUP", 0x00020000},
    {"WS_MAXIMIZEBOX", 0x00010000},      {"WS_MINIMIZEBOX", 0x00020000},
    {"WS_OVERLAPPEDWINDOW", 0x00CF0000}, {"WS_SIZEBOX", 0x00040000},   {"WS_SYSMENU", 0x00080000},
    {"WS_TABSTOP", 0x00010000},          {"WS_VISIBLE", 0x10000000},
};
// DT_TOP and DT_LEFT are both 0, so no bit test can tell whether they were asked for. The
// expectations in ValueToText depend on that.
const CVyGDIStyleEntry kTextEntries[] = {
    {"DT_TOP", 0x0000}, {"DT_LEFT", 0x0000}, {"DT_CENTER", 0x0001}, {"DT_RIGHT", 0x0002}, {"DT_VCENTER", 0x0004},
};
// CBS_DROPDOWNLIST (3) is CBS_SIMPLE (1) and CBS_DROPDOWN (2) together, so a value of 3 matches
// three entries.
const CVyGDIStyleEntry kComboEntries[] = {
    {"CBS_SIMPLE", 0x0001}, {"CBS_DROPDOWN", 0x0002}, {"CBS_DROPDOWNLIST", 0x0003}, {"CBS_SORT", 0x0100},
};
const CVyGDIStyleEntry kFontEntries[] = {{"FS_ITALIC", 0x1}, {"FS_UNDERLINE", 0x2}, {"FS_STRIKE_OUT", 0x4}};

class WindowStyle : public CVyGDIStyle {
public:
    WindowStyle() : CVyGDIStyle(kWindowEntries) {}
};
class TextStyle : public CVyGDIStyle {
public:
    TextStyle() : CVyGDIStyle(kTextEntries) {}
};
class ComboStyle : public CVyGDIStyle {
public:
    ComboStyle() : CVyGDIStyle(kComboEntries) {}
};
class FontStyle : public CVyGDIStyle {
public:
    FontStyle() : CVyGDIStyle(kFontEntries) {}
};
// A derived class whose table pointer is unusable.
class BrokenStyle : public CVyGDIStyle {
public:
    // Passes pointer and count separately, so a test can pair a null table with a nonzero count,
    // or a real table with a count of 0.
    BrokenStyle(const CVyGDIStyleEntry* table, std::int32_t count) : CVyGDIStyle(table, count) {}
};

TEST(GdiStyle, StartsEmpty) {
    WindowStyle style;
    EXPECT_EQ(style.GetStyleValue(), 0u);
    EXPECT_EQ(style.GetStyleText(), "");
    EXPECT_EQ(style.GetStatus(), K_VYRES_OK);
}

struct TextCase {
    const char* text;
    std::uint32_t value;
    const char* canonical;
    VyResult status;
};

TEST(GdiStyle, TextToValue) {
    // Names are matched without regard to case or surrounding blanks. An unknown or empty piece
    // makes the call fail, but the names that were found still count. The canonical text follows
    // table order: WS_CHILD precedes WS_VISIBLE in the first row although it was given second.
    const TextCase cases[] = {
        {" ws_visible , WS_CHILD ", 0x50000000, "WS_CHILD,WS_VISIBLE", K_VYRES_OK},
        {"WS_CHILD,WS_NOSUCHSTYLE", 0x40000000, "WS_CHILD", K_VYRES_FAIL},
        // The empty piece after a trailing comma names nothing.
        {"WS_CHILD,", 0x40000000, "WS_CHILD", K_VYRES_FAIL},
        {",,WS_CHILD", 0x40000000, "WS_CHILD", K_VYRES_FAIL},
        {"   ", 0, "", K_VYRES_OK},
        {"", 0, "", K_VYRES_OK},
        {"nothing", 0, "", K_VYRES_FAIL},
        // A name shared with another entry brings its twin into the text.
        {"ws_tabstop", 0x00010000, "WS_MAXIMIZEBOX,WS_TABSTOP", K_VYRES_OK},
        {"WS_OVERLAPPEDWINDOW", 0x00CF0000,
         "WS_CAPTION,WS_GROUP,WS_MAXIMIZEBOX,WS_MINIMIZEBOX,WS_OVERLAPPEDWINDOW,WS_SIZEBOX,WS_SYSMENU,WS_TABSTOP",
         K_VYRES_OK},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new object per row keeps the value and status of one row from reaching the next.
        WindowStyle style;
        EXPECT_EQ(style.SetStyleText(c.text), c.status);
        EXPECT_EQ(style.GetStatus(), c.status);
        EXPECT_EQ(style.GetStyleValue(), c.value);
        EXPECT_EQ(style.GetStyleText(), c.canonical);
    }
}

TEST(GdiStyle, TextExaminesNoMorePiecesThanTheTableHasEntries) {
    FontStyle style;
    // Three entries: the fourth piece is never looked at.
    EXPECT_EQ(style.SetStyleText("FS_ITALIC,FS_ITALIC,FS_ITALIC,FS_STRIKE_OUT"), K_VYRES_OK);
    EXPECT_EQ(style.GetStyleValue(), 0x1u);
    // Here FS_STRIKE_OUT is the third piece and is still read, giving 0x1 | 0x4 = 0x5.
    // FS_UNDERLINE as the fourth piece is not.
    EXPECT_EQ(style.SetStyleText("FS_ITALIC,FS_ITALIC,FS_STRIKE_OUT,FS_UNDERLINE"), K_VYRES_OK);
    EXPECT_EQ(style.GetStyleValue(), 0x5u);
}

struct ValueCase {
    CVyGDIStyle* style;
    std::uint32_t value;
    std::uint32_t stored;
    const char* text;
    VyResult status;
};

TEST(GdiStyle, ValueToText) {
    TextStyle text;
    ComboStyle combo;
    WindowStyle window;
    FontStyle font;
    // Several rows share one object, so they also show that SetStyleValue replaces the old value:
    // combo goes from 0x3 to 0x2 and loses CBS_SIMPLE. For font, 0x403 keeps 0x3 and drops the
    // unnamed 0x400.
    const ValueCase cases[] = {
        // Zero-valued entries are named beside every nonzero value, never for 0 itself.
        {&text, 0x1, 0x1, "DT_TOP,DT_LEFT,DT_CENTER", K_VYRES_OK},
        {&text, 0x0, 0x0, "", K_VYRES_OK},
        // A combined entry is named beside its single-bit names.
        {&combo, 0x3, 0x3, "CBS_SIMPLE,CBS_DROPDOWN,CBS_DROPDOWNLIST", K_VYRES_OK},
        {&combo, 0x2, 0x2, "CBS_DROPDOWN", K_VYRES_OK},
        {&window, 0x00010000, 0x00010000, "WS_MAXIMIZEBOX,WS_TABSTOP", K_VYRES_OK},
        // Bits without a name are dropped and reported.
        {&font, 0x400, 0x0, "", K_VYRES_FAIL},
        {&font, 0x403, 0x3, "FS_ITALIC,FS_UNDERLINE", K_VYRES_FAIL},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.style->SetStyleValue(c.value), c.status);
        EXPECT_EQ(c.style->GetStatus(), c.status);
        EXPECT_EQ(c.style->GetStyleValue(), c.stored);
        EXPECT_EQ(c.style->GetStyleText(), c.text);
    }
}

TEST(GdiStyle, TextOfAValueReadsBackAsTheSameValue) {
    struct RoundTrip {
        CVyGDIStyle* writer;
        CVyGDIStyle* reader;
        std::uint32_t value;
    };
    // Separate writer and reader objects make sure the value travels through the text alone and is
    // not left over in the reader.
    TextStyle textWriter, textReader;
    ComboStyle comboWriter, comboReader;
    WindowStyle windowWriter, windowReader;
    // The text of a value may name no more pieces than its table has entries, or the reader would
    // stop early. 0x50CF0000 reaches that limit: it matches all ten window entries, and all ten
    // pieces are read back.
    const RoundTrip cases[] = {
        {&textWriter, &textReader, 0x1},         {&textWriter, &textReader, 0x7},
        {&comboWriter, &comboReader, 0x3},       {&comboWriter, &comboReader, 0x103},
        {&windowWriter, &windowReader, 0x00010000}, {&windowWriter, &windowReader, 0x50CF0000},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.value);
        // ASSERT stops here if the writer refuses the value, since comparing the reader with it
        // would then mean nothing.
        ASSERT_EQ(c.writer->SetStyleValue(c.value), K_VYRES_OK);
        EXPECT_EQ(c.reader->SetStyleText(c.writer->GetStyleText()), K_VYRES_OK);
        EXPECT_EQ(c.reader->GetStyleValue(), c.value);
        EXPECT_EQ(c.reader->GetStyleText(), c.writer->GetStyleText());
    }
}

TEST(GdiStyle, MissingTable) {
    CVyGDIStyle base;
    BrokenStyle nullTable(nullptr, 3);
    BrokenStyle noEntries(kFontEntries, 0);
    // The three objects have no table at all, a null table with a count of 3, and a real table
    // with a count of 0. They must behave alike, so neither a pointer nor a count is enough alone.
    for (CVyGDIStyle* style : {static_cast<CVyGDIStyle*>(&base), static_cast<CVyGDIStyle*>(&nullTable),
                               static_cast<CVyGDIStyle*>(&noEntries)}) {
        // Without a table the value setter reports a pointer error, while the text setter below
        // returns OK. A caller can't use the text setter to detect a missing table.
        EXPECT_EQ(style->SetStyleValue(0x1), K_VYRES_POINTER);
        EXPECT_EQ(style->GetStyleValue(), 0u);
        EXPECT_EQ(style->GetStyleText(), "");
        // Text without a table: nothing to look up, the stored text stays.
        EXPECT_EQ(style->SetStyleText("FS_ITALIC"), K_VYRES_OK);
        EXPECT_EQ(style->GetStyleValue(), 0u);
        // Starts at 7 so that the 0 expected below proves the failed look-up wrote to the output.
        std::uint32_t value = 7;
        EXPECT_EQ(style->FindStyleValue("FS_ITALIC", value), K_VYRES_FAIL);
        EXPECT_EQ(value, 0u);
    }
}

TEST(GdiStyle, FindStyleValue) {
    WindowStyle style;
    std::uint32_t value = 0;
    // Blanks and tabs around the name are ignored, as is its case.
    EXPECT_EQ(style.FindStyleValue(" ws_child\t", value), K_VYRES_OK);
    EXPECT_EQ(value, 0x40000000u);
    // The first entry of a shared value wins; the look-up leaves value and text alone.
    EXPECT_EQ(style.FindStyleValue("WS_GROUP", value), K_VYRES_OK);
    EXPECT_EQ(value, 0x00020000u);
    EXPECT_EQ(style.GetStyleValue(), 0u);
    // WS_CHILD is a prefix of this name, so the failure shows that whole names are compared.
    EXPECT_EQ(style.FindStyleValue("WS_CHILDREN", value), K_VYRES_FAIL);
    EXPECT_EQ(style.GetStatus(), K_VYRES_FAIL);
    // The output held 0x00020000 from the look-up before; a failure resets it to 0.
    EXPECT_EQ(value, 0u);
}

TEST(GdiStyle, IsStyleSet) {
    ComboStyle style;
    // Asking for no bits is answered with true even on a new object, so a zero-valued style always
    // counts as set.
    EXPECT_TRUE(style.IsStyleSet(0));
    style.SetStyleValue(0x103);
    EXPECT_TRUE(style.IsStyleSet(0));
    // All the bits asked for must be present. 0x103 contains 0x3 and 0x101, but 0x7 fails below
    // because its bit 0x4 is missing, although 0x3 of it is there.
    EXPECT_TRUE(style.IsStyleSet(0x3));
    EXPECT_TRUE(style.IsStyleSet(0x101));
    EXPECT_FALSE(style.IsStyleSet(0x4));
    EXPECT_FALSE(style.IsStyleSet(0x7));
}

TEST(GdiStyle, CopyKeepsTheTable) {
    WindowStyle original;
    original.SetStyleText("WS_CHILD");
    // Copying through the derived type must carry the table binding along; without it the
    // SetStyleText call below could not find ws_visible.
    WindowStyle copy = original;
    EXPECT_EQ(copy.GetStyleText(), "WS_CHILD");
    EXPECT_EQ(copy.SetStyleText("ws_visible"), K_VYRES_OK);
    EXPECT_EQ(copy.GetStyleValue(), 0x10000000u);
}

TEST(GdiFontWeight, Defaults) {
    CVyGDIFontWeight weight;
    // A new weight starts at 400 with its name, unlike a style, which starts at 0 with empty text.
    EXPECT_EQ(weight.GetWeightValue(), 400u);
    EXPECT_EQ(weight.GetWeightText(), "FW_NORMAL");
    EXPECT_EQ(weight.GetStatus(), K_VYRES_OK);
}

TEST(GdiFontWeight, WeightText) {
    // Three outcomes are covered: a known name sets value and text, a plain number is stored but
    // reported as a failure, and other text leaves the default 400. A failed status therefore
    // doesn't tell whether the weight changed. "700" keeps its digits as text and is not turned
    // into FW_BOLD.
    const TextCase cases[] = {
        {" fw_bold", 700, "FW_BOLD", K_VYRES_OK},
        {"FW_DONTCARE", 0, "FW_DONTCARE", K_VYRES_OK},
        {"Fw_Heavy\r\n", 900, "FW_HEAVY", K_VYRES_OK},
        // The names carry their prefix: "bold" alone names nothing.
        {"bold", 400, "FW_NORMAL", K_VYRES_FAIL},
        {"", 400, "FW_NORMAL", K_VYRES_FAIL},
        {"-5", 400, "FW_NORMAL", K_VYRES_FAIL},
        // A plain number is kept, but it is no name.
        {" 550 ", 550, "550", K_VYRES_FAIL},
        {"700", 700, "700", K_VYRES_FAIL},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        CVyGDIFontWeight weight;
        EXPECT_EQ(weight.SetWeightText(c.text), c.status);
        EXPECT_EQ(weight.GetStatus(), c.status);
        EXPECT_EQ(weight.GetWeightValue(), c.value);
        EXPECT_EQ(weight.GetWeightText(), c.canonical);
    }
}

TEST(GdiFontWeight, WeightValue) {
    // Set by number, 700 does get its name, unlike the text "700" above. A number without a name
    // is stored with its decimal digits as text and reported as a failure. The last row is the
    // largest 32-bit value, so there is no upper limit and no sign in the text.
    const TextCase cases[] = {
        {"", 700, "FW_BOLD", K_VYRES_OK},
        {"", 0, "FW_DONTCARE", K_VYRES_OK},
        {"", 550, "550", K_VYRES_FAIL},
        {"", 4294967295u, "4294967295", K_VYRES_FAIL},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.canonical);
        CVyGDIFontWeight weight;
        EXPECT_EQ(weight.SetWeightValue(c.value), c.status);
        EXPECT_EQ(weight.GetWeightValue(), c.value);
        EXPECT_EQ(weight.GetWeightText(), c.canonical);
    }
}

TEST(GdiFontWeight, LookUps) {
    CVyGDIFontWeight weight;
    std::uint32_t value = 1;
    // The look-up trims and ignores case like the setter, and it needs the FW_ prefix too:
    // "semibold" fails below and resets the output to 0.
    EXPECT_EQ(weight.FindWeightValue(" fw_semibold ", value), K_VYRES_OK);
    EXPECT_EQ(value, 600u);
    EXPECT_EQ(weight.FindWeightValue("semibold", value), K_VYRES_FAIL);
    EXPECT_EQ(value, 0u);
    std::string name = "x";
    EXPECT_EQ(weight.FindWeightName(900, name), K_VYRES_OK);
    EXPECT_EQ(name, "FW_HEAVY");
    // The match is exact: 901 is not rounded to 900. The failure empties the name left from the
    // call before and shows in the status.
    EXPECT_EQ(weight.FindWeightName(901, name), K_VYRES_FAIL);
    EXPECT_EQ(name, "");
    EXPECT_EQ(weight.GetStatus(), K_VYRES_FAIL);
}

}  // namespace
