#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/dom_win32.h"
#include "data/isdn_controller.h"
#include "dom_fixture_win32.h"

namespace {

using ISDNControllerDom = DomFixture;

TEST_F(ISDNControllerDom, RoundTripCarriesTheItemsInOrder) {
    ASSERT_TRUE(Load("<ROOT />"));
    CVyComPtr<IXMLDOMElement> root = DocumentElement();
    CVyDataISDNController controller;
    controller.SetIdNumber(4);
    controller.SourceNumber().SetNumber("0301234");
    controller.SetControllerNumber(2);
    controller.SetBChannelsCount(2);
    controller.SetManufacturer("M\xFCller <&>");
    controller.SetUse(true);
    controller.Functions().SetStyleValue(K_VYISDNFUNCTION_TSP | K_VYISDNFUNCTION_FAX);
    ASSERT_EQ(controller.WriteToDOM(Document(), root.Get()), K_VYRES_OK);
    CVyComPtr<IXMLDOMNode> record;
    ASSERT_TRUE(SUCCEEDED(root->get_firstChild(record.Out())) && record);

    std::vector<std::string> names, texts;
    ASSERT_EQ(VyDOMForEachChild(record.Get(),
                                [&](const std::string& name, std::string& text) {
                                    names.push_back(name);
                                    texts.push_back(text);
                                }),
              K_VYRES_OK);
    EXPECT_EQ(names, (std::vector<std::string>{"sourcenumber", "flagsourceautomaticline", "controllernumber",
                                               "bchannelscount", "manufacturer", "flaguse", "functions"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"0301234", "FALSE", "2", "2", "M\xFCller <&>", "TRUE", "TSP,FAX"}));

    CVyDataISDNController back;
    EXPECT_EQ(back.ReadFromDOM(record.Get()), K_VYRES_OK);
    EXPECT_EQ(back.GetIdNumber(), 0u);
    for (const std::string& name : names) EXPECT_EQ(back.ItemText(name), controller.ItemText(name)) << name;
    EXPECT_EQ(controller.WriteToDOM(nullptr, root.Get()), K_VYRES_POINTER);
    EXPECT_EQ(back.ReadFromDOM(nullptr), K_VYRES_POINTER);
}

}  // namespace
