#include <string>

#include <gtest/gtest.h>

#include "data/user_group.h"
#include "dom_record_win32.h"

namespace {

using UserGroupDom = DomRecordFixture;

TEST_F(UserGroupDom, RoundTripWritesNameCountListAndTheListsCountStands) {
    CVyDataUserGroup sent;
    sent.SetIdNumber(6);
    sent.SetName("team");
    sent.SetIdentifierList("anna;201,bert");
    sent.SetCount(9, 10);
    CVyComPtr<IXMLDOMNode> written = Write(sent);
    ASSERT_TRUE(written);
    EXPECT_EQ(Describe(written.Get()), "DATAUSERGROUP id=6 name=team count=9 identifierlist=anna;201,bert");

    CVyDataUserGroup received;
    ASSERT_EQ(received.ReadFromDOM(written.Get()), K_VYRES_OK);
    EXPECT_EQ(received.GetName(), "team");
    EXPECT_EQ(received.GetIdentifierList(), "anna;201,bert");
    // The list comes after the count in this form, so the count of the list stands.
    EXPECT_EQ(received.GetCount(), 2);

    EXPECT_EQ(received.ReadFromDOM(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(received.WriteToDOM(nullptr, written.Get()), K_VYRES_POINTER);
}

TEST_F(UserGroupDom, GroupAllReadFromTheDomTakes1024Members) {
    std::string list;
    for (int i = 1; i <= 1030; ++i) list += (i > 1 ? ",u" : "u") + std::to_string(i);
    ASSERT_TRUE(Load("<DATAUSERGROUP id=\"1\"><name>ALL</name><identifierlist>" + list +
                     "</identifierlist></DATAUSERGROUP>"));
    CVyComPtr<IXMLDOMElement> element = DocumentElement();
    ASSERT_TRUE(element);
    CVyDataUserGroup group;
    ASSERT_EQ(group.ReadFromDOM(element.Get()), K_VYRES_OK);
    EXPECT_EQ(group.GetMaximum(), 1024u);
    EXPECT_EQ(group.GetMemberCount(), 1024u);
    EXPECT_EQ(group.GetCount(), 1024);
}

}  // namespace
