#include "ui/style/style_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

struct TextCase {
    const char* what;
    std::unique_ptr<CVyGDIStyle> (*make)();
    std::string text;
    std::uint32_t value;
    const char* canonical;
    VyResult status;
};

template <typename Style>
std::unique_ptr<CVyGDIStyle> Make() {
    return std::make_unique<Style>();
}

std::string TwentyFourWindowNames() {
    // 23 pieces that name nothing new (WS_CHILD repeated), then WS_VISIBLE as the 24th.
    std::string text;
    for (int i = 0; i < 23; ++i) text += "WS_CHILD,";
    return text + "WS_VISIBLE";
}

TEST(StyleTables, TextToValue) {
    const TextCase cases[] = {
        {"names in any case, blanks around", &Make<CVyGDIWindowStyle>, " ws_visible , WS_CHILD ", 0x50000000,
         "WS_CHILD,WS_VISIBLE", K_VYRES_OK},
        {"an unknown name still applies the rest", &Make<CVyGDIWindowStyle>, "WS_CHILD,WS_NOSUCHNAME", 0x40000000,
         "WS_CHILD", K_VYRES_FAIL},
        {"a trailing comma is an empty piece", &Make<CVyGDIWindowStyle>, "WS_CHILD,", 0x40000000, "WS_CHILD",
         K_VYRES_FAIL},
        {"24 pieces: only the first 23 are examined", &Make<CVyGDIWindowStyle>, TwentyFourWindowNames(), 0x40000000,
         "WS_CHILD", K_VYRES_OK},
        {"the vertical gradient shares the horizontal value", &Make<CVyGDIVyUIDialogStyle>, "VDS_GRADIENT_VERTICAL",
         0x01, "VDS_GRADIENT,VDS_GRADIENT_HORIZONTAL,VDS_GRADIENT_VERTICAL", K_VYRES_OK},
        {"edit styles, zero-valued ES_LEFT named", &Make<CVyGDIEditStyle>, "es_password, ES_READONLY", 0x820,
         "ES_LEFT,ES_PASSWORD,ES_READONLY", K_VYRES_OK},
        {"grid lines in the list style table", &Make<CVyGDIListCtrlStyle>, "LVS_EX_GRIDLINES", 0x0001,
         "LVS_ICON,LVS_REPORT,LVS_ALIGNTOP,LVS_EX_GRIDLINES", K_VYRES_OK},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CVyGDIStyle> style = c.make();
        EXPECT_EQ(style->SetStyleText(c.text), c.status);
        EXPECT_EQ(style->GetStyleValue(), c.value);
        EXPECT_EQ(style->GetStyleText(), c.canonical);
        EXPECT_EQ(style->GetStatus(), c.status);
    }
}

struct ValueCase {
    const char* what;
    std::unique_ptr<CVyGDIStyle> (*make)();
    std::uint32_t value;
    std::uint32_t stored;
    const char* text;
    VyResult status;
};

TEST(StyleTables, ValueToText) {
    const ValueCase cases[] = {
        {"zero-valued names precede", &Make<CVyGDITextStyle>, 0x00000001, 0x00000001, "DT_TOP,DT_LEFT,DT_CENTER",
         K_VYRES_OK},
        {"zero is the empty text", &Make<CVyGDITextStyle>, 0, 0, "", K_VYRES_OK},
        {"a combined entry beside its bits", &Make<CVyGDIComboBoxStyle>, 0x00000003, 0x00000003,
         "CBS_SIMPLE,CBS_DROPDOWN,CBS_DROPDOWNLIST", K_VYRES_OK},
        {"two names of one value", &Make<CVyGDIWindowStyle>, 0x00010000, 0x00010000, "WS_MAXIMIZEBOX,WS_TABSTOP",
         K_VYRES_OK},
        {"bits without a name are dropped", &Make<CVyGDIFontStyle>, 0x00000400, 0, "", K_VYRES_FAIL},
        {"a popup window names its parts", &Make<CVyGDIWindowStyle>, 0x80880000, 0x80880000,
         "WS_BORDER,WS_POPUP,WS_POPUPWINDOW,WS_SYSMENU", K_VYRES_OK},
        {"the standard list box", &Make<CVyGDIListBoxStyle>, 0x00A00003, 0x00A00003,
         "LBS_NOTIFY,LBS_SORT,LBS_STANDARD", K_VYRES_OK},
        {"a layered tool window", &Make<CVyGDIWindowStyleEx>, 0x00080080, 0x00080080,
         "WS_EX_LEFT,WS_EX_LTRREADING,WS_EX_RIGHTSCROLLBAR,WS_EX_TOOLWINDOW,WS_EX_LAYERED", K_VYRES_OK},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CVyGDIStyle> style = c.make();
        EXPECT_EQ(style->SetStyleValue(c.value), c.status);
        EXPECT_EQ(style->GetStyleValue(), c.stored);
        EXPECT_EQ(style->GetStyleText(), c.text);
        // The text a style writes reads back as the same value.
        std::unique_ptr<CVyGDIStyle> reader = c.make();
        reader->SetStyleText(style->GetStyleText());
        EXPECT_EQ(reader->GetStyleValue(), c.stored);
    }
}

// Every table holds its names in the GUI description's order: the text of all bits set names
// each entry once, starting with the table's first, and each name is found on its own.
TEST(StyleTables, TablesHaveTheirNames) {
    struct TableCase {
        const char* what;
        std::unique_ptr<CVyGDIStyle> (*make)();
        int names;
        const char* first;
    };
    const TableCase tables[] = {
        {"window", &Make<CVyGDIWindowStyle>, 23, "WS_BORDER"},
        {"extended window", &Make<CVyGDIWindowStyleEx>, 22, "WS_EX_ACCEPTFILES"},
        {"dialog", &Make<CVyGDIDialogStyle>, 14, "DS_ABSALIGN"},
        {"owner-drawn dialog", &Make<CVyGDIVyUIDialogStyle>, 7, "VDS_GRADIENT"},
        {"button line", &Make<CVyGDIButtonLineStyle>, 3, "BLS_VERTICAL"},
        {"edit", &Make<CVyGDIEditStyle>, 14, "ES_AUTOHSCROLL"},
        {"list box", &Make<CVyGDIListBoxStyle>, 16, "LBS_NOTIFY"},
        {"combo box", &Make<CVyGDIComboBoxStyle>, 13, "CBS_SIMPLE"},
        {"list control", &Make<CVyGDIListCtrlStyle>, 22, "LVS_ICON"},
        {"extended list control", &Make<CVyGDIListCtrlExStyle>, 14, "LVS_EX_GRIDLINES"},
        {"tree control", &Make<CVyGDITreeCtrlStyle>, 15, "TVS_DISABLEDRAGDROP"},
        {"text", &Make<CVyGDITextStyle>, 15, "DT_TOP"},
        {"font", &Make<CVyGDIFontStyle>, 3, "FS_ITALIC"},
    };
    for (const TableCase& table : tables) {
        SCOPED_TRACE(table.what);
        std::unique_ptr<CVyGDIStyle> style = table.make();
        style->SetStyleValue(0xFFFFFFFF);
        const std::string text = style->GetStyleText();
        int names = 1;
        for (char c : text) names += c == ',' ? 1 : 0;
        EXPECT_EQ(names, table.names) << text;
        EXPECT_EQ(text.substr(0, text.find(',')), table.first);
        // Each name on its own is found.
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t comma = text.find(',', start);
            const std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            std::uint32_t value = 0;
            EXPECT_EQ(style->FindStyleValue(name, value), K_VYRES_OK) << name;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
}

}  // namespace
