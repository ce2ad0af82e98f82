#include "data/server_user.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/call.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

void FillServerUser(CVyDataServerUser& user) {
    user.SetLoginName(" Anna ");
    user.SetFirstName("J\xF6rg");
    user.SetLastName("M\xFCller <&>");
    user.SetHostNameIp("192.168.1.20");
    user.SetDeviceNmb("201");
    user.SetState(3);
    user.DeviceNmbs().SetFromCommaText("202,203");
    CVyComputerIdent* ident = nullptr;
    ASSERT_EQ(user.ComputerIdents().Add(ident, "pc-anna", 0xC0A80114u, 5060), K_VYRES_OK);
    ASSERT_EQ(user.LoggedOnIdents().Add(ident, "pc-now", 0xC0A80115u, 5061), K_VYRES_OK);
}

std::string FirstIdentName(const CVyComputerIdentList& list) {
    CVyComputerIdentList::Position position;
    CVyComputerIdent* ident = nullptr;
    if (!list.GetHeadPosition(position) || !list.GetNext(ident, position) || !ident) return std::string();
    return ident->GetName();
}

TEST(DataServerUser, RoundTripThroughTextCarriesTextsDeviceNumbersAndComputers) {
    CVyDataServerUser sent;
    FillServerUser(sent);
    CVyXMLDocument out;
    CVyXMLData* written = nullptr;
    ASSERT_EQ(sent.WriteToXML(written, &out, out.GetOrCreateRoot()), K_VYRES_OK);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->GetName(), "DATASERVERUSER");
    EXPECT_TRUE(!written->GetAttributeList() || written->GetAttributeList()->empty());
    const std::string text = TreeText(out);

    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, text);
    ASSERT_NE(node, nullptr);
    CVyDataServerUser received;
    ASSERT_EQ(received.ReadFromXML(node), K_VYRES_OK) << text;
    // Texts come back decoded and otherwise as they were: not trimmed, not filtered.
    EXPECT_EQ(received.GetIdentifier(), " Anna ");
    EXPECT_EQ(received.GetFirstName(), "J\xF6rg");
    EXPECT_EQ(received.GetLastName(), "M\xFCller <&>");
    EXPECT_EQ(received.GetHostNameIp(), "192.168.1.20");
    EXPECT_EQ(received.GetDeviceNmb(), "201");
    std::string devices;
    EXPECT_EQ(received.DeviceNmbs().GetCommaText(devices), "202,203");
    ASSERT_EQ(received.ComputerIdents().GetCount(), 1u);
    EXPECT_EQ(FirstIdentName(received.ComputerIdents()), "pc-anna");
    // The state and the logged-on computers live only inside the process.
    EXPECT_EQ(received.GetState(), 1);
    EXPECT_EQ(received.LoggedOnIdents().GetCount(), 0u);
}

TEST(DataServerUser, FreshUserWritesEveryFieldInOrder) {
    CVyDataServerUser user;
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    ASSERT_EQ(user.WriteToXML(node, &tree, tree.GetOrCreateRoot()), K_VYRES_OK);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->GetChildList(), nullptr);
    std::string names;
    for (const CVyXMLData* child : *node->GetChildList()) names += child->GetName() + " ";
    EXPECT_EQ(names, "loginname firstname lastname hostnameip devicenmb devicenmbs COMPUTER_IDENT_LIST ");

    CVyXMLData* out = nullptr;
    EXPECT_EQ(user.WriteToXML(out, &tree, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(user.ReadFromXML(nullptr), K_VYRES_POINTER);
}

TEST(DataServerUser, ReadWithoutComputerListLeavesTheListAndReplacesDeviceNumbers) {
    CVyDataServerUser user;
    FillServerUser(user);
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree,
                                  "<DATASERVERUSER><loginname>bert</loginname><devicenmbs>301</devicenmbs>"
                                  "<other>x</other></DATASERVERUSER>");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(user.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(user.GetLoginName(), "bert");
    EXPECT_EQ(user.GetDeviceNmb(), "201");
    std::string devices;
    EXPECT_EQ(user.DeviceNmbs().GetCommaText(devices), "301");
    EXPECT_EQ(user.ComputerIdents().GetCount(), 1u);

    // A computer list without its identifier is refused by the list's reader.
    CVyXMLData* broken = ParseFirst(tree,
                                    "<DATASERVERUSER><loginname>carl</loginname>"
                                    "<COMPUTER_IDENT_LIST><x>1</x></COMPUTER_IDENT_LIST></DATASERVERUSER>");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(user.ReadFromXML(broken), K_VYRES_NOTFOUND);
    EXPECT_EQ(user.GetLoginName(), "carl");
}

TEST(DataServerUser, IdentifiersDifferingInCaseAreNotTheSame) {
    CVyDataServerUser anna;
    anna.SetLoginName("anna");
    CVyDataServerUser other;
    other.SetLoginName("Anna");
    EXPECT_EQ(anna.IsSameIdentifier(&other), 0);
    other.SetLoginName("anna");
    EXPECT_EQ(anna.IsSameIdentifier(&other), 1);
    CVyDataCall call;
    EXPECT_EQ(anna.IsSameIdentifier(&call), 0);
}

TEST(DataServerUser, CopiesCarryEverythingButTheOwner) {
    int ownerA = 0;
    int ownerB = 0;
    CVyDataServerUser source(&ownerA, 0);
    FillServerUser(source);
    source.SetIdNumber(0xab);
    CVyDataServerUser target(&ownerB, 0);
    ASSERT_EQ(source.CopyTo(&target), 1);
    EXPECT_EQ(target.GetOwner(), &ownerB);
    EXPECT_EQ(target.GetIdNumberText(), "ab");
    EXPECT_EQ(target.GetLoginName(), " Anna ");
    EXPECT_EQ(target.GetState(), 3);
    EXPECT_EQ(FirstIdentName(target.ComputerIdents()), "pc-anna");
    EXPECT_EQ(FirstIdentName(target.LoggedOnIdents()), "pc-now");
    EXPECT_EQ(target.DeviceNmbs().GetCount(), 2u);
    // A deep copy: the source's lists stay its own.
    source.ComputerIdents().RemoveAll();
    EXPECT_EQ(target.ComputerIdents().GetCount(), 1u);

    std::unique_ptr<CVyData> clone;
    ASSERT_EQ(target.Clone(clone), 1);
    CVyDataServerUser* copy = dynamic_cast<CVyDataServerUser*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetOwner(), nullptr);
    EXPECT_EQ(copy->GetLastName(), "M\xFCller <&>");

    CVyDataCall call;
    EXPECT_EQ(source.CopyTo(&call), 0);
    EXPECT_EQ(source.CopyTo(nullptr), 0);

    target.Reset();
    EXPECT_EQ(target.GetLoginName(), "");
    EXPECT_EQ(target.GetState(), 1);
    EXPECT_EQ(target.ComputerIdents().GetCount(), 0u);
    EXPECT_EQ(target.LoggedOnIdents().GetCount(), 0u);
    EXPECT_EQ(target.DeviceNmbs().GetCount(), 0u);
}

}  // namespace
