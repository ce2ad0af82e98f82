#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/dom_win32.h"
#include "data/general_settings.h"
#include "dom_fixture_win32.h"
#include "tests/foundation/telephony_fakes.h"

namespace {

class GeneralDom : public DomFixture {
protected:
    CVyFakeLocationSource m_location{"43", "1"};
    CVyScopedTelephony m_telephony{&m_location};
};

TEST_F(GeneralDom, RoundTripCarriesTheItemsAndTakesTheLocation) {
    CVyDataGeneral g;
    g.SetIdNumber(3);
    g.SetCapiProvider("capi <\xFC>");
    g.SetPortNumber(21030);
    g.SetAutomaticLine(false);
    g.SetUseTapi(true);
    g.RestartWeekDays().SetFromCommaText("MO,FR");
    g.SetRestartTimeInSeconds(3600);
    CVyCString* line = nullptr;
    g.TapiLines().Create(line, std::string("Line 1"));
    ASSERT_TRUE(Load("<ROOT />"));
    CVyComPtr<IXMLDOMElement> root = DocumentElement();
    ASSERT_EQ(g.WriteToDOM(Document(), root.Get()), K_VYRES_OK);
    CVyComPtr<IXMLDOMNode> record;
    ASSERT_TRUE(SUCCEEDED(root->get_firstChild(record.Out())) && record);

    std::vector<std::string> names;
    std::map<std::string, std::string> texts;
    ASSERT_EQ(VyDOMForEachChild(record.Get(),
                                [&](const std::string& name, std::string& text) {
                                    names.push_back(name);
                                    texts[name] = text;
                                }),
              K_VYRES_OK);
    const std::vector<std::string> order = {
        "capiprovider",      "filepathname",      "portnumber",        "internprefixdigit",
        "internsuffixdigit", "externprefixdigit", "externsuffixdigit", "flagautomaticline",
        "interndigitscount", "isdncardnumber",    "flagstartduringsystemstart", "flagusetapi",
        "restartweekdays",   "restarttimeinseconds", "callhistorymonthcount", "flagcallhistorybackup"};
    EXPECT_EQ(names, order);
    EXPECT_EQ(texts["flagautomaticline"], "0");
    EXPECT_EQ(texts["restartweekdays"], "MO,FR");
    EXPECT_EQ(texts["capiprovider"], "capi <\xFC>");

    CVyDataGeneral back;
    EXPECT_EQ(back.ReadFromDOM(record.Get()), K_VYRES_OK);
    EXPECT_EQ(back.GetCapiProvider(), "capi <\xFC>");
    EXPECT_EQ(back.GetPortNumber(), 21030);
    EXPECT_FALSE(back.GetAutomaticLine());
    EXPECT_TRUE(back.GetUseTapi());
    EXPECT_EQ(back.RestartWeekDays().GetCount(), 2u);
    EXPECT_EQ(back.GetRestartTimeInSeconds(), 3600u);
    EXPECT_EQ(back.TapiLines().GetCount(), 0u);
    EXPECT_EQ(back.GetCountryCode(), "43");
    EXPECT_EQ(back.GetCityCode(), "1");
    EXPECT_EQ(back.GetIdNumber(), 0u);
}

TEST_F(GeneralDom, NullArgumentsAreRefused) {
    ASSERT_TRUE(Load("<ROOT />"));
    CVyComPtr<IXMLDOMElement> root = DocumentElement();
    CVyDataGeneral g;
    EXPECT_EQ(g.WriteToDOM(nullptr, root.Get()), K_VYRES_POINTER);
    EXPECT_EQ(g.WriteToDOM(Document(), nullptr), K_VYRES_POINTER);
    EXPECT_EQ(g.ReadFromDOM(nullptr), K_VYRES_POINTER);
}

}  // namespace
