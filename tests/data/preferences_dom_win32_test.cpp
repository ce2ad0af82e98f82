/*
 * Checks how the preferences record is written to and read from an MSXML document: a full round
 * trip, a partial record with an unknown value, and null arguments. The fixture loads the
 * document, and its Write helper returns the element that the record made, which the tests then
 * inspect or read back. A fake location source stands in for the telephony settings of the
 * computer, because reading takes country and city code from there and not from the document.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/dom_win32.h"
#include "data/preferences.h"
#include "dom_fixture_win32.h"
#include "tests/foundation/telephony_fakes.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

// The own-tree text of p, to show which setting differs.
std::string DebugText(CVyDataPreferences& p) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    // The result is ignored because this text only serves failure messages. BuildText has to come
    // before GetText, which returns what was built.
    p.WriteToXML(node, &tree, tree.GetOrCreateRoot());
    tree.GetRoot()->BuildText();
    return tree.GetRoot()->GetText();
}

class PreferencesDom : public DomFixture {
protected:
    // Writes p under a ROOT element and hands back the record's element.
    CVyComPtr<IXMLDOMNode> Write(CVyDataPreferences& p) {
        CVyComPtr<IXMLDOMNode> record;
        // On a failed load the empty pointer goes back, and the caller's ASSERT stops the test.
        if (!Load("<ROOT />")) return record;
        CVyComPtr<IXMLDOMElement> root = DocumentElement();
        EXPECT_EQ(p.WriteToDOM(Document(), root.Get()), K_VYRES_OK);
        // ROOT was loaded empty, so its first child is the record just written.
        root->get_firstChild(record.Out());
        return record;
    }

    // Must stay declared before m_telephony, which holds its address: members are built in this
    // order and destroyed in reverse.
    CVyFakeLocationSource m_location{"43", "1"};
    CVyScopedTelephony m_telephony{&m_location};
};

TEST_F(PreferencesDom, RoundTripCarriesTheSettingsAndTakesTheLocation) {
    CVyDataPreferences p;
    p.SetIdNumber(7);
    p.SetLastName("M\xFCller <&>");
    // MSXML's text property trims its value, so no blanks at the ends here.
    p.SetPreselectionCity("01 0");
    p.SetFlagAnonymous("true");
    p.SetStartState(K_VYSTARTSTATE_PAUSED);
    p.SetTimeoutDisconnected(900, 10);
    p.SetIdImage(4);
    p.SetTspPort(21030);
    p.FlagCtiTargetAutomaticLine().SetValue(1);
    p.FlagSecondCallSwapInternExtern().SetValue(1);
    p.FlagTapiUse().SetValue(0);
    // The seconds exceed 2147483647 and so need an unsigned 32-bit number. The 5 is written with
    // three digits, giving 3900000000.005.
    p.DateTimeLastCallIn().Set(3900000000u, 5);
    // Both codes equal those of the fake source; with others the comparison at the end would fail,
    // since reading replaces them.
    p.SetCountryCode("43");
    p.SetCityAreaCode("1");
    CVyComPtr<IXMLDOMNode> record = Write(p);
    ASSERT_TRUE(record);

    // The children as the DOM holds them, names in order.
    std::vector<std::string> names;
    std::map<std::string, std::string> texts;
    ASSERT_EQ(VyDOMForEachChild(record.Get(),
                                [&](const std::string& name, std::string& text) {
                                    names.push_back(name);
                                    texts[name] = text;
                                }),
              K_VYRES_OK);
    ASSERT_EQ(names.size(), 47u);
    EXPECT_EQ(names.front(), "screenname");
    EXPECT_EQ(names[2], "lastname");
    EXPECT_EQ(names.back(), "flagnotifyenable");
    EXPECT_EQ(texts["lastname"], "M\xFCller <&>");
    EXPECT_EQ(texts["datetimelastcallin"], "3900000000.005");
    // The window position, the endpoint and the lists are not part of this form; an empty
    // port list is written empty.
    for (const char* absent : {"maindlgposx", "maindlgposy", "COMPUTER_IDENT", "DEVICES", "DIALHISTORY"}) {
        EXPECT_EQ(texts.count(absent), 0u) << absent;
    }
    // Counted first, because the index operator on the next line would itself add an empty entry
    // and hide a missing element.
    EXPECT_EQ(texts.count("clientports"), 1u);
    EXPECT_EQ(texts["clientports"], "");
    CVyComPtr<IXMLDOMElement> element;
    ASSERT_TRUE(SUCCEEDED(record->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.Out()))));
    CVyBstr idName;
    ASSERT_EQ(idName.FromText("id"), K_VYRES_OK);
    CVyVariant id;
    ASSERT_TRUE(SUCCEEDED(element->getAttribute(idName.Get(), id.Out())));
    // The type is checked before bstrVal is used, as a VARIANT keeps its values in a union.
    ASSERT_EQ(id.Get().vt, VT_BSTR);
    std::string idText;
    EXPECT_EQ(VyTextFromBstr(idText, id.Get().bstrVal), K_VYRES_OK);
    EXPECT_EQ(idText, "7");

    CVyDataPreferences back;
    back.SetMainDlgPosX(0);
    EXPECT_EQ(back.ReadFromDOM(record.Get()), K_VYRES_OK);
    EXPECT_EQ(m_location.calls, 1);
    EXPECT_EQ(back.GetLastName(), "M\xFCller <&>");
    EXPECT_EQ(back.GetFlagAnonymous().text, "true");
    EXPECT_EQ(back.FlagSecondCallSwapInternExtern().GetValue(), 1);
    EXPECT_EQ(back.IsEqual(&p), 1) << DebugText(back) << "\n" << DebugText(p);
}

TEST_F(PreferencesDom, ReadLeavesTheWindowPositionAndReportsAnUnknownStartState) {
    ASSERT_TRUE(Load("<DATAPREFERENCES id=\"1\"><maindlgposx>40</maindlgposx><startstate>paused</startstate>"
                     "<tspport>21040</tspport><countrycode>99</countrycode></DATAPREFERENCES>"));
    CVyComPtr<IXMLDOMElement> element = DocumentElement();
    CVyDataPreferences p;
    // The unknown start state makes the result K_VYRES_FAIL but stops nothing: the port behind it
    // is read, and the state stays OFFLINE.
    EXPECT_EQ(p.ReadFromDOM(element.Get()), K_VYRES_FAIL);
    EXPECT_EQ(p.GetMainDlgPosX(), 0u);
    EXPECT_EQ(p.GetTspPort(), 21040u);
    EXPECT_EQ(p.GetStartStateText(), "OFFLINE");
    // The 99 in the document is overruled by the 43 of the location source.
    EXPECT_EQ(p.GetCountryCode(), "43");
    EXPECT_EQ(p.GetIdNumber(), 0u);
}

TEST_F(PreferencesDom, NullArgumentsAreRefused) {
    ASSERT_TRUE(Load("<ROOT />"));
    CVyComPtr<IXMLDOMElement> root = DocumentElement();
    CVyDataPreferences p;
    EXPECT_EQ(p.WriteToDOM(nullptr, root.Get()), K_VYRES_POINTER);
    EXPECT_EQ(p.WriteToDOM(Document(), nullptr), K_VYRES_POINTER);
    EXPECT_EQ(p.ReadFromDOM(nullptr), K_VYRES_POINTER);
}

}  // namespace
