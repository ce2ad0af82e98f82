#include "data/isdn_controller.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/call.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

std::string WriteText(CVyDataISDNController& controller) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(controller.WriteToXML(node, &tree, tree.GetOrCreateRoot()), K_VYRES_OK);
    EXPECT_NE(node, nullptr);
    return TreeText(tree);
}

VyResult ReadText(CVyDataISDNController& controller, const std::string& text) {
    CVyXMLDocument tree;
    return controller.ReadFromXML(ParseFirst(tree, text));
}

TEST(ISDNController, FreshRecordWritesEveryItemInOrder) {
    CVyDataISDNController controller;
    EXPECT_EQ(controller.GetDataType(), K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER);
    EXPECT_EQ(controller.GetIdentifier(), "0");
    EXPECT_EQ(WriteText(controller),
              "<DATAISDNCONTROLLER><sourcenumber /><flagsourceautomaticline>FALSE</flagsourceautomaticline>"
              "<controllernumber>0</controllernumber><bchannelscount>0</bchannelscount><manufacturer />"
              "<flaguse>FALSE</flaguse><functions>DIAL</functions></DATAISDNCONTROLLER>");
}

TEST(ISDNController, RoundTripKeepsTheFieldsAndTheFunctionsTable) {
    CVyDataISDNController controller;
    controller.SourceNumber().SetNumber("030 <1234>");
    controller.SetSourceAutomaticLine(true);
    controller.SetControllerNumber(2);
    controller.SetBChannelsCount(30);
    controller.SetManufacturer("AVM \xA7 M\xFCnchen");
    controller.SetUse(true);
    EXPECT_EQ(controller.Functions().SetStyleValue(K_VYISDNFUNCTION_DIAL | K_VYISDNFUNCTION_FAX), K_VYRES_OK);
    const std::string text = WriteText(controller);
    EXPECT_NE(text.find("<functions>DIAL,FAX</functions>"), std::string::npos) << text;
    EXPECT_NE(text.find("<sourcenumber>030 &lt;1234&gt;</sourcenumber>"), std::string::npos) << text;

    CVyDataISDNController back;
    EXPECT_EQ(ReadText(back, text), K_VYRES_OK);
    EXPECT_EQ(back.SourceNumber().GetNumber(), "030 <1234>");
    EXPECT_TRUE(back.GetSourceAutomaticLine());
    EXPECT_EQ(back.GetControllerNumber(), 2u);
    EXPECT_EQ(back.GetIdentifier(), "2");
    EXPECT_EQ(back.GetBChannelsCount(), 30u);
    EXPECT_EQ(back.GetManufacturer(), "AVM \xA7 M\xFCnchen");
    EXPECT_TRUE(back.GetUse());
    EXPECT_EQ(back.Functions().GetStyleValue(), K_VYISDNFUNCTION_DIAL | K_VYISDNFUNCTION_FAX);
    EXPECT_EQ(WriteText(back), text);
}

TEST(ISDNController, FunctionsTableReadsNamesAndDropsUnknownOnes) {
    struct Case {
        const char* text;
        std::uint32_t value;
        const char* written;
    };
    for (const Case c : {Case{"TSP", 2, "TSP"}, Case{" fax , dial ", 5, "DIAL,FAX"},
                         Case{"DIAL,MODEM,TSP", 3, "DIAL,TSP"}, Case{"", 0, ""}}) {
        CVyDataISDNController controller;
        ReadText(controller,
                 std::string("<DATAISDNCONTROLLER><functions>") + c.text + "</functions></DATAISDNCONTROLLER>");
        EXPECT_EQ(controller.Functions().GetStyleValue(), c.value) << c.text;
        EXPECT_EQ(controller.ItemText("functions"), c.written) << c.text;
    }
}

TEST(ISDNController, FlagsReadTrueOnlyForExactTrue) {
    CVyDataISDNController controller;
    EXPECT_EQ(ReadText(controller, "<DATAISDNCONTROLLER><flaguse>true</flaguse><flagsourceautomaticline> TRUE"
                                   "</flagsourceautomaticline><controllernumber>7x</controllernumber>"
                                   "<FLAGUSE>TRUE</FLAGUSE><nested><flaguse>TRUE</flaguse></nested>"
                                   "</DATAISDNCONTROLLER>"),
              K_VYRES_OK);
    EXPECT_FALSE(controller.GetUse());
    EXPECT_FALSE(controller.GetSourceAutomaticLine());
    EXPECT_EQ(controller.GetControllerNumber(), 7u);
}

TEST(ISDNController, SameIdentifierIsTheControllerNumber) {
    CVyDataISDNController a, b;
    a.SetControllerNumber(3);
    b.SetControllerNumber(3);
    b.SetManufacturer("other");
    b.SetBChannelsCount(2);
    EXPECT_EQ(a.IsSameIdentifier(&b), 1);
    b.SetControllerNumber(4);
    EXPECT_EQ(a.IsSameIdentifier(&b), 0);
    // A record of another type is never the same controller.
    CVyDataCall call;
    CVyDataISDNController zero;
    EXPECT_EQ(zero.IsSameIdentifier(&call), 0);
    EXPECT_EQ(zero.IsSameIdentifier(nullptr), 0);
}

TEST(ISDNController, CopyKeepsTheTargetsOwner) {
    int owner = 0, targetOwner = 0;
    CVyDataISDNController controller(&owner, 9);
    EXPECT_EQ(controller.GetIdNumber(), 9u);
    controller.SetControllerNumber(1);
    controller.SetManufacturer("x");
    controller.Functions().SetStyleValue(K_VYISDNFUNCTION_TSP);
    CVyDataISDNController target(&targetOwner, 0);
    EXPECT_EQ(controller.CopyTo(&target), 1);
    EXPECT_EQ(target.GetOwner(), &targetOwner);
    EXPECT_EQ(target.GetIdNumber(), 9u);
    EXPECT_EQ(WriteText(target), WriteText(controller));
    std::unique_ptr<CVyData> clone;
    ASSERT_EQ(controller.Clone(clone), 1);
    EXPECT_EQ(clone->GetOwner(), nullptr);
    EXPECT_EQ(clone->GetIdentifier(), "1");
    CVyDataCall call;
    EXPECT_EQ(controller.CopyTo(&call), 0);

    controller.Reset();
    EXPECT_EQ(controller.Functions().GetStyleValue(), K_VYISDNFUNCTION_DIAL);
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(controller.WriteToXML(node, &tree, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(controller.ReadFromXML(nullptr), K_VYRES_POINTER);
}

}  // namespace
