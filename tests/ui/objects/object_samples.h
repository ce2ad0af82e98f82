// Sample property texts for the UI object tests: two sets of values ("A" and "B") that differ
// from each other and from every kind's defaults, chosen by a property's form and name, and
// helpers that fill an object with one set and list what it holds.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ui/objects/object.h"

enum class SampleSet { A, B };

inline std::string SampleStyleText(const std::string& name, SampleSet set) {
    static const std::map<std::string, std::pair<const char*, const char*>> kStyles = {
        {"style", {"VDS_DOCKABLE", "VDS_SIZE_FOR_CLIENTAREA"}},
        {"windowstyle", {"WS_CHILD,WS_VISIBLE", "WS_POPUP"}},
        {"windowstyleex", {"WS_EX_TOPMOST", "WS_EX_APPWINDOW"}},
        {"dialogstyle", {"DS_SETFONT", "DS_CENTER"}},
        {"fontstyle", {"FS_ITALIC", "FS_UNDERLINE"}},
        {"textstyle", {"DT_CENTER", "DT_RIGHT"}},
        {"editstyle", {"ES_PASSWORD", "ES_NUMBER"}},
        {"comboboxstyle", {"CBS_SORT", "CBS_DROPDOWN"}},
    };
    const auto& texts = kStyles.at(name);
    return set == SampleSet::A ? texts.first : texts.second;
}

// A value text of the row's form; texts of rows read decoded carry characters that the
// writer must encode.
inline std::string SampleText(const VyUIProperty& row, SampleSet set) {
    const bool a = set == SampleSet::A;
    switch (row.form) {
    case teVyUIForm::Signed: return a ? "17" : "-4";
    case teVyUIForm::Unsigned: return a ? "23" : "5";
    case teVyUIForm::Colour:
    case teVyUIForm::KeptColour: return a ? "12ab34" : "c0c0c0";
    case teVyUIForm::Fraction: return a ? "1.250000" : "0.500000";
    case teVyUIForm::Flag:
    case teVyUIForm::ExactFlag: return a ? "TRUE" : "FALSE";
    case teVyUIForm::Text:
        return (a ? "A_" : "B_") + std::string(row.name) + (row.decoded ? "_<&\xFC>" : "");
    case teVyUIForm::Resource: return a ? "131" : "bg.bmp";
    case teVyUIForm::IdentifierList: return a ? "a,b" : "c";
    case teVyUIForm::Style: return SampleStyleText(row.name, set);
    case teVyUIForm::FontWeight: return a ? "FW_BOLD" : "550";
    case teVyUIForm::TextList: return a ? "A;Alpha,B;Beta" : "X";
    }
    return "";
}

// Sets every row of the object's table, hidden rows too.
inline void FillObject(CVyUIObject& object, SampleSet set) {
    for (const VyUIProperty& row : object.GetKindTable().properties) object.SetPropertyText(row.name, SampleText(row, set));
}

// Every row's text, by name.
inline std::map<std::string, std::string> PropertyTexts(CVyUIObject& object) {
    std::map<std::string, std::string> texts;
    for (const VyUIProperty& row : object.GetKindTable().properties) object.GetPropertyText(row.name, texts[row.name]);
    return texts;
}
