// Fuzz target of the style texts of the GUI description: one attribute value ("WS_CHILD,
// WS_VISIBLE", "FW_BOLD") as the file gives it, read by every style table and the font weight.
//
// Any text is read without harm. The text a style writes reads back, without failure, as the
// same value and the same text, and writing that value again gives that text: the written
// form is a fixed point.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ui/style/style_tables.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& input, const std::string& text) {
    std::fprintf(stderr, "%s\n--- input:\n%s\n--- written:\n%s\n", what, input.c_str(), text.c_str());
    std::abort();
}

template <typename Style>
void CheckStyle(const std::string& input) {
    Style first;
    first.SetStyleText(input);
    const std::string text = first.GetStyleText();
    Style second;
    if (second.SetStyleText(text) != K_VYRES_OK) Fail("the written text does not read back", input, text);
    if (second.GetStyleValue() != first.GetStyleValue() || second.GetStyleText() != text) {
        Fail("the written text reads back differently", input, text);
    }
    Style third;
    if (third.SetStyleValue(first.GetStyleValue()) != K_VYRES_OK || third.GetStyleText() != text) {
        Fail("the value writes another text", input, text);
    }
}

void CheckFontWeight(const std::string& input) {
    CVyGDIFontWeight first;
    first.SetWeightText(input);
    CVyGDIFontWeight second;
    second.SetWeightValue(first.GetWeightValue());
    CVyGDIFontWeight third;
    third.SetWeightText(second.GetWeightText());
    if (third.GetWeightValue() != first.GetWeightValue()) {
        Fail("the weight's text reads back as another weight", input, second.GetWeightText());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckStyle<CVyGDIWindowStyle>(input);
    CheckStyle<CVyGDIWindowStyleEx>(input);
    CheckStyle<CVyGDIDialogStyle>(input);
    CheckStyle<CVyGDIVyUIDialogStyle>(input);
    CheckStyle<CVyGDIButtonLineStyle>(input);
    CheckStyle<CVyGDIEditStyle>(input);
    CheckStyle<CVyGDIListBoxStyle>(input);
    CheckStyle<CVyGDIComboBoxStyle>(input);
    CheckStyle<CVyGDIListCtrlStyle>(input);
    CheckStyle<CVyGDIListCtrlExStyle>(input);
    CheckStyle<CVyGDITreeCtrlStyle>(input);
    CheckStyle<CVyGDITextStyle>(input);
    CheckStyle<CVyGDIFontStyle>(input);
    CheckFontWeight(input);
    return 0;
}
