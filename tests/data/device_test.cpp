#include "data/device.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/data_type_handler.h"
#include "data/host.h"
#include "data/record_factory.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

void FillDevice(CVyDataDevice& device, const std::string& number) {
    device.SetNumber(number);
    device.SetDeviceNumber("dev-" + number);
    device.SetVirtual(1);
    device.SetComment("Empfang <\xC4> & Co");
    device.SetTapiLine("snom line " + number);
    device.SetAlias("alias-" + number);
}

std::string WriteDevice(CVyDataDevice& device) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(device.WriteToXML(node, &tree, tree.GetOrCreateRoot()), K_VYRES_OK);
    EXPECT_NE(node, nullptr);
    return TreeText(tree);
}

VyResult ReadDevice(CVyDataDevice& device, const std::string& text) {
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, text);
    if (!node) return K_VYRES_POINTER;
    return device.ReadFromXML(node);
}

void ExpectSameDevice(const CVyDataDevice& a, const CVyDataDevice& b) {
    EXPECT_EQ(a.GetNumber(), b.GetNumber());
    EXPECT_EQ(a.GetDeviceNumber(), b.GetDeviceNumber());
    EXPECT_EQ(a.GetVirtual(), b.GetVirtual());
    EXPECT_EQ(a.GetComment(), b.GetComment());
    EXPECT_EQ(a.GetTapiLine(), b.GetTapiLine());
    EXPECT_EQ(a.GetAlias(), b.GetAlias());
}

TEST(DataDevice, RoundTripThroughTextCarriesEveryField) {
    CVyDataDevice sent;
    FillDevice(sent, "201");
    const std::string text = WriteDevice(sent);
    EXPECT_EQ(text,
              "<DATADEVICE><number>201</number><devicenumber>dev-201</devicenumber><flagvirtual>TRUE</flagvirtual>"
              "<comment>Empfang &lt;&Auml;&gt; & Co</comment><tapiline>snom line 201</tapiline>"
              "<alias>alias-201</alias></DATADEVICE>");
    CVyDataDevice received;
    ASSERT_EQ(ReadDevice(received, text), K_VYRES_OK);
    ExpectSameDevice(sent, received);
    EXPECT_EQ(received.GetIdentifier(), "201");
}

TEST(DataDevice, VirtualFlagReadsTrueInAnyCase) {
    const std::pair<const char*, int> cases[] = {{"TRUE", 1}, {"True", 1}, {"true", 1}, {"FALSE", 0},
                                                 {"1", 0},    {" TRUE", 0}, {"", 0}};
    for (const auto& c : cases) {
        CVyDataDevice device;
        device.SetVirtual(c.second ? 0 : 1);
        ASSERT_EQ(ReadDevice(device, std::string("<DATADEVICE><flagvirtual>") + c.first +
                                         "</flagvirtual><number>1</number></DATADEVICE>"),
                  K_VYRES_OK);
        EXPECT_EQ(device.GetVirtual(), c.second) << c.first;
    }
    CVyDataDevice device;
    EXPECT_NE(WriteDevice(device).find("<flagvirtual>FALSE</flagvirtual>"), std::string::npos);
}

TEST(DataDevice, ReadsKnownFieldsInAnyOrderAndIgnoresTheRest) {
    CVyDataDevice device;
    FillDevice(device, "201");
    ASSERT_EQ(ReadDevice(device, "<ANY identifier=\"x\"><alias>a2</alias><unknown>u</unknown><Number>9</Number>"
                                 "<number>202</number><nested><comment>no</comment></nested></ANY>"),
              K_VYRES_OK);
    EXPECT_EQ(device.GetNumber(), "202");
    EXPECT_EQ(device.GetAlias(), "a2");
    EXPECT_EQ(device.GetComment(), "Empfang <\xC4> & Co");
    EXPECT_EQ(device.ReadFromXML(nullptr), K_VYRES_POINTER);
}

TEST(DataDevice, IdentifierIsTheNumber) {
    CVyDataDevice a;
    CVyDataDevice b;
    FillDevice(a, "201");
    FillDevice(b, "201");
    b.SetAlias("other alias");
    EXPECT_EQ(a.IsSameIdentifier(&b), 1);
    b.SetNumber("2010");
    EXPECT_EQ(a.IsSameIdentifier(&b), 0);
    CVyDataComputer host;
    EXPECT_EQ(a.IsSameIdentifier(&host), 0);
}

TEST(DataDevice, CopyToKeepsTheTargetsOwner) {
    CVyDataDevice source;
    FillDevice(source, "201");
    source.SetIdNumber(0xAB);
    int sourceOwner = 0;
    int targetOwner = 0;
    source.SetOwner(&sourceOwner);
    CVyDataDevice target(&targetOwner);
    ASSERT_EQ(source.CopyTo(&target), 1);
    ExpectSameDevice(source, target);
    EXPECT_EQ(target.GetIdNumberText(), "ab");
    EXPECT_EQ(target.GetOwner(), &targetOwner);
    std::unique_ptr<CVyData> clone;
    ASSERT_EQ(source.Clone(clone), 1);
    ExpectSameDevice(source, static_cast<CVyDataDevice&>(*clone));
    EXPECT_EQ(clone->GetOwner(), nullptr);
    CVyDataComputer host;
    EXPECT_EQ(source.CopyTo(&host), 0);
}

class DeviceHandler : public ::testing::Test {
protected:
    void SetUp() override { VyRegisterDataRecords(); }
};

// A device list in its handler, as the listen jobs carry it: the handler's element and
// its records share the name "DATADEVICE".
TEST_F(DeviceHandler, HandlerOfDevicesSurvivesText) {
    CVyDataTypeHandler sent;
    sent.Init(K_VYDT_TP_DTHDLR_DATADEVICE, 1, 20, K_VYDATADEVICE_ELEMENT);
    sent.SetIdentifier("listen");
    for (const char* number : {"201", "202", "203"}) {
        std::unique_ptr<CVyData> device(new CVyDataDevice);
        FillDevice(static_cast<CVyDataDevice&>(*device), number);
        ASSERT_EQ(sent.Add(std::move(device)), K_VYRES_OK);
    }
    CVyXMLDocument written;
    CVyXMLData* node = nullptr;
    ASSERT_EQ(sent.WriteToXML(node, &written, written.GetOrCreateRoot()), K_VYRES_OK);
    const std::string text = TreeText(written);
    EXPECT_EQ(text.find("<DATADEVICE identifier=\"listen\" datatype=\"K_VYDT_TP_DTHDLR_DATADEVICE\"><DATADEVICE>"),
              0u)
        << text;

    CVyDataTypeHandler received;
    received.Init(K_VYDT_TP_DTHDLR_DATADEVICE, 1, 20, K_VYDATADEVICE_ELEMENT);
    CVyXMLDocument tree;
    CVyXMLData* handlerNode = ParseFirst(tree, text);
    ASSERT_NE(handlerNode, nullptr);
    ASSERT_EQ(received.ReadFromXML(handlerNode), K_VYRES_OK) << text;
    EXPECT_EQ(received.GetIdentifier(), "listen");
    ASSERT_EQ(received.GetCount(), 3u) << text;
    for (const char* number : {"201", "202", "203"}) {
        CVyData* record = nullptr;
        ASSERT_EQ(received.LookupByIdentifier(record, number), 1) << number;
        CVyDataDevice expected;
        FillDevice(expected, number);
        ExpectSameDevice(expected, static_cast<CVyDataDevice&>(*record));
    }
}

}  // namespace
