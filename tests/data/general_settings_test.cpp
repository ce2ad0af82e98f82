#include "data/general_settings.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/call.h"
#include "tests/foundation/telephony_fakes.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

void FillGeneral(CVyDataGeneral& g) {
    g.SetCapiProvider("capi2032 <M\xFCller>");
    g.SetFilePathName("C:\\Daten\\Anrufe \xA7 1.xml");
    g.SetPortNumber(-21022);
    g.SetInternPrefixDigit("0");
    g.SetInternSuffixDigit("");
    g.SetExternPrefixDigit("*");
    g.SetExternSuffixDigit("#");
    g.SetAutomaticLine(false);
    g.SetInternDigitsCount(3);
    g.SetIsdnCardNumber("2");
    g.SetStartDuringSystemStart(true);
    g.SetUseTapi(true);
    g.RestartWeekDays().SetFromCommaText("MO,WE,FR");
    g.SetRestartTimeInSeconds(7200);
    g.SetCallHistoryMonthCount(12);
    g.SetCallHistoryBackup(true);
    g.SetIdNumber(5);
}

std::string WriteText(CVyDataGeneral& g) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(g.WriteToXML(node, &tree, tree.GetOrCreateRoot()), K_VYRES_OK);
    return TreeText(tree);
}

VyResult ReadText(CVyDataGeneral& g, const std::string& text) {
    CVyXMLDocument tree;
    return g.ReadFromXML(ParseFirst(tree, text));
}

class General : public ::testing::Test {
protected:
    CVyFakeLocationSource m_location{"49", "89"};
    CVyScopedTelephony m_telephony{&m_location};
};

TEST_F(General, FreshRecordWritesItsDefaultsInOrder) {
    CVyDataGeneral g;
    EXPECT_EQ(g.GetDataType(), K_VYDT_TP_DTHDLR_DATAGENERAL);
    EXPECT_EQ(WriteText(g),
              "<DATAGENERAL><capiprovider /><filepathname /><portnumber>21021</portnumber><internprefixdigit />"
              "<internsuffixdigit /><externprefixdigit /><externsuffixdigit /><flagautomaticline>1"
              "</flagautomaticline><interndigitscount>2</interndigitscount><isdncardnumber />"
              "<flagstartduringsystemstart>FALSE</flagstartduringsystemstart><flagusetapi>FALSE</flagusetapi>"
              "<restartweekdays /><restarttimeinseconds>0</restarttimeinseconds><callhistorymonthcount>2"
              "</callhistorymonthcount><flagcallhistorybackup>FALSE</flagcallhistorybackup>"
              "<STRINGHANDLER_TAPILINES identifier=\"\" /></DATAGENERAL>");
}

TEST_F(General, RoundTripKeepsTheFieldsAndTakesTheLocation) {
    CVyDataGeneral g;
    FillGeneral(g);
    g.SetCountryCode("41");
    g.SetCityCode("44");
    const std::string text = WriteText(g);
    EXPECT_EQ(text.find("41"), std::string::npos) << "no dialling code is written: " << text;

    CVyDataGeneral back;
    EXPECT_EQ(ReadText(back, text), K_VYRES_OK);
    EXPECT_EQ(m_location.calls, 1);
    EXPECT_EQ(back.GetCountryCode(), "49");
    EXPECT_EQ(back.GetCityCode(), "89");
    EXPECT_EQ(back.GetCapiProvider(), "capi2032 <M\xFCller>");
    EXPECT_EQ(back.GetFilePathName(), "C:\\Daten\\Anrufe \xA7 1.xml");
    EXPECT_EQ(back.GetPortNumber(), -21022);
    EXPECT_FALSE(back.GetAutomaticLine());
    EXPECT_EQ(back.RestartWeekDays().GetCount(), 3u);
    EXPECT_EQ(back.GetCallHistoryMonthCount(), 12u);
    EXPECT_TRUE(back.GetCallHistoryBackup());
    EXPECT_EQ(WriteText(back), text);
    // A second read replaces the week days rather than adding to them.
    EXPECT_EQ(ReadText(back, text), K_VYRES_OK);
    EXPECT_EQ(back.RestartWeekDays().GetCount(), 3u);
}

TEST_F(General, FailedLocationEmptiesBothCodes) {
    m_location.result = K_VYRES_FAIL;
    CVyDataGeneral g;
    g.SetCountryCode("41");
    g.SetCityCode("44");
    EXPECT_EQ(ReadText(g, "<DATAGENERAL><portnumber>1</portnumber></DATAGENERAL>"), K_VYRES_OK);
    EXPECT_EQ(g.GetCountryCode(), "");
    EXPECT_EQ(g.GetCityCode(), "");
}

TEST_F(General, FlagsAndNumbers) {
    struct Case {
        const char* automaticLine;
        bool on;
    };
    for (const Case c : {Case{"-3", false}, Case{"0", false}, Case{"2", true}, Case{" 1x", true}, Case{"x", false}}) {
        CVyDataGeneral g;
        ReadText(g, std::string("<DATAGENERAL><flagautomaticline>") + c.automaticLine +
                        "</flagautomaticline></DATAGENERAL>");
        EXPECT_EQ(g.GetAutomaticLine(), c.on) << c.automaticLine;
    }
    CVyDataGeneral g;
    ReadText(g, "<DATAGENERAL><flagusetapi>true</flagusetapi><flagcallhistorybackup> TRUE</flagcallhistorybackup>"
                "<flagstartduringsystemstart>TRUE</flagstartduringsystemstart><interndigitscount>4x</interndigitscount>"
                "<callhistorymonthcount>abc</callhistorymonthcount><PORTNUMBER>7</PORTNUMBER></DATAGENERAL>");
    EXPECT_FALSE(g.GetUseTapi());
    EXPECT_FALSE(g.GetCallHistoryBackup());
    EXPECT_TRUE(g.GetStartDuringSystemStart());
    EXPECT_EQ(g.GetInternDigitsCount(), 4);
    EXPECT_EQ(g.GetCallHistoryMonthCount(), 0u);
    EXPECT_EQ(g.GetPortNumber(), 21021);
}

TEST_F(General, WritingKeepsTheLineNamesButWritesNone) {
    CVyDataGeneral g;
    CVyCString* line = nullptr;
    ASSERT_EQ(g.TapiLines().Create(line, std::string("snom 370 Line 1")), K_VYRES_OK);
    const std::string text = WriteText(g);
    EXPECT_NE(text.find("<STRINGHANDLER_TAPILINES identifier=\"\" />"), std::string::npos) << text;
    EXPECT_EQ(text.find("snom 370"), std::string::npos) << text;
    EXPECT_EQ(g.TapiLines().GetCount(), 1u);
    // Line names that do come in are read.
    CVyDataGeneral back;
    EXPECT_EQ(ReadText(back, "<DATAGENERAL><STRINGHANDLER_TAPILINES identifier=\"\"><VYSTRING identifier=\"L1\">"
                             "<data /></VYSTRING></STRINGHANDLER_TAPILINES></DATAGENERAL>"),
              K_VYRES_OK);
    EXPECT_EQ(back.TapiLines().GetCount(), 1u);
}

TEST_F(General, IdentifierCopyAndNullArguments) {
    CVyDataGeneral g;
    FillGeneral(g);
    g.SetCountryCode("41");
    g.SetSourceName("pipe");
    EXPECT_EQ(g.GetIdentifier(), "5");
    CVyDataGeneral other;
    EXPECT_EQ(g.IsSameIdentifier(&other), 1);
    EXPECT_EQ(g.IsEqual(&g), 0);

    std::unique_ptr<CVyData> clone;
    ASSERT_EQ(g.Clone(clone), 1);
    auto* copy = dynamic_cast<CVyDataGeneral*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetIdNumber(), 5u);
    EXPECT_EQ(copy->GetCountryCode(), "41");
    EXPECT_EQ(copy->GetSourceName(), "pipe");
    EXPECT_EQ(WriteText(*copy), WriteText(g));
    CVyDataCall call;
    EXPECT_EQ(g.CopyTo(&call), 0);
    EXPECT_EQ(g.CopyTo(nullptr), 0);
    EXPECT_EQ(g.CopyTo(&other), 1);
    EXPECT_EQ(other.GetCapiProvider(), g.GetCapiProvider());

    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(g.WriteToXML(node, &tree, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(g.ReadFromXML(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(g.GetResult(), K_VYRES_POINTER);
}

}  // namespace
