#include "data/host.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/device.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

void FillHost(CVyDataComputer& host) {
    host.HostIdent().SetAddressText("192.168.1.20");
    host.HostIdent().SetName("pc-\xFC<17>");
    host.SetDeviceNumber("201 & 202");
    host.SetAcceptAllUsers(1);
    host.CtiDeviceNumbers().AddTail("201");
    host.CtiDeviceNumbers().AddTail("202");
    host.SetIdNumber(0x1F);
}

std::string WriteHost(CVyDataComputer& host) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(host.WriteToXML(node, &tree, tree.GetOrCreateRoot()), K_VYRES_OK);
    EXPECT_NE(node, nullptr);
    return TreeText(tree);
}

VyResult ReadHost(CVyDataComputer& host, const std::string& text) {
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, text);
    if (!node) return K_VYRES_POINTER;
    return host.ReadFromXML(node);
}

TEST(DataComputer, RoundTripThroughTextCarriesEveryField) {
    CVyDataComputer sent;
    FillHost(sent);
    const std::string text = WriteHost(sent);
    EXPECT_EQ(text,
              "<DATAHOST><ipaddress>192.168.1.20</ipaddress><name>pc-&uuml;&lt;17&gt;</name>"
              "<devicenumber>201 & 202</devicenumber><flagacceptalluser>1</flagacceptalluser>"
              "<ctidevicenmbs>201,202</ctidevicenmbs></DATAHOST>");
    CVyDataComputer received;
    ASSERT_EQ(ReadHost(received, text), K_VYRES_OK);
    EXPECT_EQ(received.HostIdent().GetAddress(), 0xC0A80114u);
    EXPECT_EQ(received.HostIdent().GetName(), "pc-\xFC<17>");
    EXPECT_EQ(received.GetDeviceNumber(), "201 & 202");
    EXPECT_EQ(received.GetAcceptAllUsers(), 1);
    std::string cti;
    EXPECT_EQ(received.CtiDeviceNumbers().GetCommaText(cti), "201,202");
    // Reading the same element again does not double the list.
    ASSERT_EQ(ReadHost(received, text), K_VYRES_OK);
    EXPECT_EQ(received.CtiDeviceNumbers().GetCount(), 2u);
}

TEST(DataComputer, EmptyRecordWritesEveryField) {
    CVyDataComputer host;
    const std::string text = WriteHost(host);
    EXPECT_EQ(text,
              "<DATAHOST><ipaddress>0.0.0.0</ipaddress><name /><devicenumber /><flagacceptalluser>0"
              "</flagacceptalluser><ctidevicenmbs /></DATAHOST>");
    // Empty elements read back as empty values.
    CVyDataComputer filled;
    FillHost(filled);
    ASSERT_EQ(ReadHost(filled, text), K_VYRES_OK);
    EXPECT_EQ(filled.HostIdent().GetName(), "");
    EXPECT_EQ(filled.HostIdent().GetAddress(), 0u);
    EXPECT_EQ(filled.GetDeviceNumber(), "");
    EXPECT_EQ(filled.GetAcceptAllUsers(), 0);
    EXPECT_EQ(filled.CtiDeviceNumbers().GetCount(), 0u);
}

TEST(DataComputer, AcceptFlagIsAPositiveNumber) {
    const std::pair<const char*, int> cases[] = {{"1", 1}, {"2", 1}, {"0", 0}, {"-1", 0}, {"abc", 0}, {" 7x", 1}};
    for (const auto& c : cases) {
        CVyDataComputer host;
        host.SetAcceptAllUsers(c.second ? 0 : 1);
        ASSERT_EQ(ReadHost(host, std::string("<DATAHOST><flagacceptalluser>") + c.first +
                                     "</flagacceptalluser></DATAHOST>"),
                  K_VYRES_OK);
        EXPECT_EQ(host.GetAcceptAllUsers(), c.second) << c.first;
    }
}

TEST(DataComputer, ReadsAnyNodeNameWithoutIdentifierAndKeepsMissingFields) {
    CVyDataComputer host;
    FillHost(host);
    ASSERT_EQ(ReadHost(host, "<OTHER><Name>x</Name><devicenumber>9</devicenumber><sub><name>y</name></sub></OTHER>"),
              K_VYRES_OK);
    EXPECT_EQ(host.GetDeviceNumber(), "9");
    EXPECT_EQ(host.HostIdent().GetName(), "pc-\xFC<17>");
    EXPECT_EQ(host.HostIdent().GetAddressText(), "192.168.1.20");
    EXPECT_EQ(host.ReadFromXML(nullptr), K_VYRES_POINTER);
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(host.WriteToXML(node, &tree, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(node, nullptr);
}

TEST(DataComputer, SameIdentifierFollowsTheComparisonOrder) {
    struct Case {
        const char* nameA;
        const char* addressA;
        const char* nameB;
        const char* addressB;
        int byName;     // order 0
        int byAddress;  // any other order
    };
    const Case cases[] = {
        {"pc", "10.0.0.1", "pc", "10.0.0.2", 1, 0},
        {"pc", "10.0.0.1", "PC", "10.0.0.1", 1, 1},
        {"pc", "0.0.0.0", "pc", "10.0.0.1", 1, 1},
        {"", "10.0.0.1", "other", "10.0.0.1", 1, 1},
        {"pc", "10.0.0.1", "other", "10.0.0.2", 0, 0},
        // An unset record is never the same as another.
        {"", "0.0.0.0", "", "0.0.0.0", 0, 0},
        {"", "0.0.0.0", "pc", "10.0.0.1", 0, 0},
    };
    for (const Case& c : cases) {
        CVyDataComputer a;
        CVyDataComputer b;
        a.HostIdent().SetName(c.nameA);
        a.HostIdent().SetAddressText(c.addressA);
        b.HostIdent().SetName(c.nameB);
        b.HostIdent().SetAddressText(c.addressB);
        EXPECT_EQ(a.IsSameIdentifier(&b), c.byName) << c.nameA << " " << c.addressA << " / " << c.nameB;
        a.SetComparisonOrder(1);
        EXPECT_EQ(a.IsSameIdentifier(&b), c.byAddress) << c.nameA << " " << c.addressA << " / " << c.nameB;
    }
    CVyDataComputer host;
    FillHost(host);
    CVyDataDevice device;
    EXPECT_EQ(host.IsSameIdentifier(&device), 0);
    EXPECT_EQ(host.IsSameIdentifier(nullptr), 0);
}

TEST(DataComputer, CloneAndCopyTo) {
    CVyDataComputer source;
    FillHost(source);
    source.SetComparisonOrder(3);
    int owner = 0;
    source.SetOwner(&owner);
    std::unique_ptr<CVyData> clone;
    ASSERT_EQ(source.Clone(clone), 1);
    CVyDataComputer target;
    ASSERT_EQ(source.CopyTo(&target), 1);
    for (const CVyDataComputer* copy :
         {static_cast<const CVyDataComputer*>(clone.get()), static_cast<const CVyDataComputer*>(&target)}) {
        EXPECT_EQ(copy->GetDataType(), K_VYDT_TP_DTHDLR_DATACOMPUTER);
        EXPECT_EQ(copy->GetIdentifier(), "1f");
        EXPECT_EQ(copy->GetOwner(), &owner);
        EXPECT_TRUE(copy->HostIdent().IsEqual(source.HostIdent()));
        EXPECT_EQ(copy->GetDeviceNumber(), "201 & 202");
        EXPECT_EQ(copy->GetAcceptAllUsers(), 1);
        EXPECT_EQ(copy->CtiDeviceNumbers().GetCount(), 2u);
    }
    // The comparison order is not part of the copy.
    EXPECT_EQ(target.GetComparisonOrder(), 0u);
    CVyDataDevice device;
    EXPECT_EQ(source.CopyTo(&device), 0);
    EXPECT_EQ(source.CopyTo(nullptr), 0);
    source.Reset();
    EXPECT_EQ(source.GetDataType(), K_VYDT_TP_DTHDLR_DATACOMPUTER);
    EXPECT_EQ(source.GetIdentifier(), "");
    EXPECT_EQ(source.CtiDeviceNumbers().GetCount(), 0u);
}

}  // namespace
