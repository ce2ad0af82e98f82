#include "data/user_group.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/call.h"
#include "data/data_type_handler.h"
#include "data/owner_context.h"
#include "data/record_factory.h"
#include "data/user.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

// "u1,u2,...,un".
std::string Identifiers(int count) {
    std::string list;
    for (int i = 1; i <= count; ++i) list += (i > 1 ? ",u" : "u") + std::to_string(i);
    return list;
}

CVyXMLData* ParseGroup(CVyXMLDocument& tree, const std::string& name, const std::string& list) {
    return ParseFirst(tree, "<DATAUSERGROUP><name>" + name + "</name><identifierlist>" + list +
                                "</identifierlist></DATAUSERGROUP>");
}

TEST(DataUserGroup, GroupAllReadFromTextTakes1024MembersOthers16) {
    struct Case {
        const char* name;
        std::uint32_t maximum;
        const char* storedName;
    };
    // "ALL" is compared before trimming and case counts.
    for (const Case& c : {Case{"ALL", 1024, "ALL"}, Case{"team", 16, "team"}, Case{" ALL ", 16, "ALL"},
                          Case{"all", 16, "all"}}) {
        CVyXMLDocument tree;
        CVyXMLData* node = ParseGroup(tree, c.name, Identifiers(1100));
        ASSERT_NE(node, nullptr);
        CVyDataUserGroup group;
        ASSERT_EQ(group.ReadFromXML(node), K_VYRES_OK);
        EXPECT_EQ(group.GetName(), c.storedName);
        EXPECT_EQ(group.GetMaximum(), c.maximum) << c.name;
        EXPECT_EQ(group.GetMemberCount(), c.maximum) << c.name;
        EXPECT_EQ(group.GetCount(), static_cast<std::int32_t>(c.maximum)) << c.name;
    }
    // Only a reader raises the maximum; the plain setter just stores the name.
    CVyDataUserGroup group;
    group.SetName("ALL");
    EXPECT_EQ(group.GetMaximum(), 16u);
    group.SetMaximum(5000);
    EXPECT_EQ(group.GetMaximum(), 1024u);
}

TEST(DataUserGroup, IdentifierListKeepsTheFirstMaximumInOrderWithEmptyOnes) {
    CVyDataUserGroup group;
    EXPECT_EQ(group.SetIdentifierList(Identifiers(20)), K_VYRES_OK);
    EXPECT_EQ(group.GetCount(), 16);
    EXPECT_EQ(group.GetCountText(), "16");
    EXPECT_NE(group.GetMembers().count("u16"), 0u);
    EXPECT_EQ(group.GetMembers().count("u17"), 0u);

    EXPECT_EQ(group.SetIdentifierList(" a , b,"), K_VYRES_OK);
    EXPECT_EQ(group.GetMemberCount(), 3u);
    EXPECT_EQ(group.GetIdentifierList(), ",a,b");  // the empty identifier walks first
    EXPECT_EQ(group.GetCount(), 3);

    EXPECT_EQ(group.SetIdentifierList(""), K_VYRES_OK);
    EXPECT_EQ(group.GetMemberCount(), 0u);
    EXPECT_EQ(group.GetIdentifierList(), "");
    EXPECT_EQ(group.GetCountText(), "0");
}

TEST(DataUserGroup, AddAndRemoveKeepTheCountWithinItsRules) {
    CVyDataUserGroup group;
    group.SetMaximum(2);
    EXPECT_EQ(group.AddMember("anna;201"), K_VYRES_OK);
    EXPECT_EQ(group.AddMember("anna;201"), K_VYRES_OK);
    EXPECT_EQ(group.GetCount(), 1);
    EXPECT_EQ(group.AddMember("bert"), K_VYRES_OK);
    EXPECT_EQ(group.AddMember("carl"), K_VYRES_FULL);
    EXPECT_EQ(group.GetMemberCount(), 2u);
    EXPECT_EQ(group.GetCount(), 2);
    // A member already in a full group is taken again without complaint.
    EXPECT_EQ(group.AddMember("bert"), K_VYRES_OK);

    EXPECT_EQ(group.RemoveMember("carl", 1), K_VYRES_NOTINLIST);
    EXPECT_EQ(group.RemoveMember("bert", 1), K_VYRES_OK);
    EXPECT_EQ(group.GetCount(), 1);
    EXPECT_EQ(group.GetCountText(), "1");

    // A count read as 0 does not fall below it.
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree,
                                  "<DATAUSERGROUP><name>team</name><identifierlist>a,b</identifierlist>"
                                  "<count>0</count></DATAUSERGROUP>");
    ASSERT_NE(node, nullptr);
    CVyDataUserGroup read;
    ASSERT_EQ(read.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(read.GetCount(), 0);
    EXPECT_EQ(read.RemoveMember("a", 1), K_VYRES_OK);
    EXPECT_EQ(read.GetCount(), 0);
    EXPECT_EQ(read.GetMemberCount(), 1u);
}

TEST(DataUserGroup, CountSettersFollowTheirBase) {
    CVyDataUserGroup group;
    group.SetCount(255, 16);
    EXPECT_EQ(group.GetCountText(), "000000ff");
    group.SetCount(3, 7);
    EXPECT_EQ(group.GetCount(), 3);
    EXPECT_EQ(group.GetCountText(), "000000ff");
    group.SetCountText("1f", 16);
    EXPECT_EQ(group.GetCount(), 31);
    EXPECT_EQ(group.GetCountText(), "1f");
    group.SetCountText(" 12x", 10);
    EXPECT_EQ(group.GetCount(), 12);
    EXPECT_EQ(group.GetCountText(), " 12x");
}

TEST(DataUserGroup, RoundTripThroughTextDecodesTheNameAndTheWrittenCountWins) {
    CVyDataUserGroup sent;
    sent.SetName("Gr\xFC\x6E <1>");
    sent.SetIdentifierList("anna;201,bert");
    sent.SetCount(7, 10);
    CVyXMLDocument out;
    CVyXMLData* written = nullptr;
    ASSERT_EQ(sent.WriteToXML(written, &out, out.GetOrCreateRoot()), K_VYRES_OK);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->GetName(), "DATAUSERGROUP");
    EXPECT_TRUE(!written->GetAttributeList() || written->GetAttributeList()->empty());
    const std::string text = TreeText(out);
    EXPECT_NE(text.find("&lt;1&gt;"), std::string::npos) << text;

    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, text);
    ASSERT_NE(node, nullptr);
    CVyDataUserGroup received;
    ASSERT_EQ(received.ReadFromXML(node), K_VYRES_OK) << text;
    EXPECT_EQ(received.GetIdentifier(), "Gr\xFCn <1>");
    EXPECT_EQ(received.GetIdentifierList(), "anna;201,bert");
    EXPECT_EQ(received.GetMemberCount(), 2u);
    EXPECT_EQ(received.GetCount(), 7);

    // The list passes the record filter: "_" is dropped from an identifier.
    CVyXMLData* filtered = ParseGroup(tree, "x", "an_na");
    ASSERT_NE(filtered, nullptr);
    ASSERT_EQ(received.ReadFromXML(filtered), K_VYRES_OK);
    EXPECT_EQ(received.GetIdentifierList(), "anna");

    EXPECT_EQ(received.ReadFromXML(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(received.WriteToXML(written, &tree, nullptr), K_VYRES_POINTER);
}

// An owner context with an identifier-keyed handler of user records.
class UserGroupResolve : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterDataRecords();
        m_users.Init(K_VYDT_TP_DTHDLR_DATAUSER, 1, 100, "USERS", m_context.AsOwner());
        AddUser("anna", "201");
        AddUser("bert", "");
        ASSERT_EQ(m_context.SetDataTypeHandler(K_VYDT_TP_DTHDLR_DATAUSER, &m_users), K_VYRES_OK);
    }
    void AddUser(const char* screenName, const char* numberOut) {
        std::unique_ptr<CVyData> user(new CVyDataUser);
        static_cast<CVyDataUser*>(user.get())->SetScreenName(screenName);
        static_cast<CVyDataUser*>(user.get())->SetPhoneNumberOut(numberOut);
        ASSERT_EQ(m_users.Add(std::move(user)), K_VYRES_OK);
    }

    CVyDataOwnerContext m_context;
    CVyDataTypeHandler m_users;
};

TEST_F(UserGroupResolve, MembersBecomeCopiesOfTheOwnersUsers) {
    CVyDataUserGroup group(m_context.AsOwner(), 0);
    group.SetIdentifierList("anna;201,bert");
    ASSERT_EQ(group.ResolveMembers(), K_VYRES_OK);
    EXPECT_EQ(group.IsResolved(), 1);
    EXPECT_EQ(group.GetCount(), 2);
    CVyDataUser* anna = group.FindMemberRecord("anna;201");
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(anna->GetPhoneNumberOut(), "201");
    EXPECT_EQ(anna->GetOwner(), m_context.AsOwner());
    CVyData* held = nullptr;
    ASSERT_EQ(m_users.LookupByIdentifier(held, "anna;201"), 1);
    EXPECT_NE(held, anna);  // a copy, not the handler's record

    // A copy of a resolved group resolves its own members.
    std::unique_ptr<CVyData> clone;
    ASSERT_EQ(group.Clone(clone), 1);
    CVyDataUserGroup* copy = dynamic_cast<CVyDataUserGroup*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->IsResolved(), 1);
    ASSERT_NE(copy->FindMemberRecord("bert"), nullptr);
    EXPECT_NE(copy->FindMemberRecord("bert"), group.FindMemberRecord("bert"));

    // Adding a member again drops its copy; releasing drops all and keeps the identifiers.
    EXPECT_EQ(group.AddMember("bert"), K_VYRES_OK);
    EXPECT_EQ(group.FindMemberRecord("bert"), nullptr);
    group.ReleaseMembers();
    EXPECT_EQ(group.FindMemberRecord("anna;201"), nullptr);
    EXPECT_EQ(group.GetMemberCount(), 2u);
    EXPECT_EQ(group.GetCount(), 0);
    EXPECT_EQ(group.IsResolved(), 0);
}

TEST_F(UserGroupResolve, UnknownMembersAndMissingHandlersAreReported) {
    CVyDataUserGroup group(m_context.AsOwner(), 0);
    group.SetIdentifierList("anna;201,nobody,bert");
    EXPECT_EQ(group.ResolveMembers(), K_VYRES_POINTER);
    // The others are still resolved.
    EXPECT_EQ(group.GetCount(), 2);
    EXPECT_EQ(group.IsResolved(), 1);
    EXPECT_NE(group.FindMemberRecord("bert"), nullptr);

    CVyDataUserGroup orphan;
    orphan.SetIdentifierList("anna;201");
    EXPECT_EQ(orphan.ResolveMembers(), K_VYRES_FAIL);
    EXPECT_EQ(orphan.IsResolved(), 0);
    // An owner that is no live context is never read.
    int foreign = 0;
    orphan.SetOwner(&foreign);
    EXPECT_EQ(orphan.ResolveMembers(), K_VYRES_FAIL);

    ASSERT_EQ(m_context.SetDataTypeHandler(K_VYDT_TP_DTHDLR_DATAUSER, nullptr), K_VYRES_OK);
    EXPECT_EQ(group.ResolveMembers(), K_VYRES_FAIL);
    EXPECT_EQ(group.GetCount(), 0);
}

TEST(DataUserGroup, MembersAreFoundInAHandlerKeyedByNumberToo) {
    VyRegisterDataRecords();
    CVyDataOwnerContext context;
    CVyDataTypeHandler users;
    users.Init(K_VYDT_TP_DTHDLR_DATAUSER, 0, 10, "USERS", context.AsOwner());
    std::uint32_t number = 1;
    for (const char* name : {"anna", "bert"}) {
        std::unique_ptr<CVyData> user(new CVyDataUser(nullptr, number++));
        static_cast<CVyDataUser*>(user.get())->SetScreenName(name);
        ASSERT_EQ(users.Add(std::move(user)), K_VYRES_OK);
    }
    ASSERT_EQ(context.SetDataTypeHandler(K_VYDT_TP_DTHDLR_DATAUSER, &users), K_VYRES_OK);
    CVyDataUserGroup group(context.AsOwner(), 0);
    group.SetIdentifierList("bert,carl");
    EXPECT_EQ(group.ResolveMembers(), K_VYRES_POINTER);
    ASSERT_NE(group.FindMemberRecord("bert"), nullptr);
    EXPECT_EQ(group.FindMemberRecord("bert")->GetIdNumber(), 2u);
    EXPECT_EQ(group.GetCount(), 1);
}

TEST(DataUserGroup, CopiesEnterTheIdentifiersAgainUpToTheMaximum) {
    CVyDataUserGroup source;
    source.SetMaximum(3);
    source.SetName("team");
    source.SetIdentifierList("a,b,c");
    source.SetIdNumber(0x10);
    CVyDataUserGroup target;
    target.SetIdentifierList("x,y");
    ASSERT_EQ(source.CopyTo(&target), 1);
    EXPECT_EQ(target.GetName(), "team");
    EXPECT_EQ(target.GetIdentifierList(), "a,b,c");
    EXPECT_EQ(target.GetCount(), 3);
    EXPECT_EQ(target.GetMaximum(), 3u);
    EXPECT_EQ(target.GetIdNumberText(), "10");
    EXPECT_EQ(target.IsResolved(), 0);

    CVyDataCall call;
    EXPECT_EQ(source.CopyTo(&call), 0);
    EXPECT_EQ(source.CopyTo(nullptr), 0);
    EXPECT_EQ(source.CopyTo(&source), 1);
    EXPECT_EQ(source.GetCount(), 3);

    source.Reset();
    EXPECT_EQ(source.GetMemberCount(), 0u);
    EXPECT_EQ(source.GetMaximum(), 16u);
    EXPECT_EQ(source.GetCountText(), "0");
    EXPECT_EQ(source.GetName(), "");
}

}  // namespace
