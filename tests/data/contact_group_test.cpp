#include "data/contact_group.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/contact.h"
#include "data/data_type_handler.h"
#include "data/record_factory.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

std::string WriteText(CVyDataContactGroup& group) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(group.WriteToXML(node, &tree, tree.GetOrCreateRoot()), K_VYRES_OK);
    EXPECT_NE(node, nullptr);
    return TreeText(tree);
}

VyResult ReadText(CVyDataContactGroup& group, const std::string& text) {
    CVyXMLDocument tree;
    return group.ReadFromXML(ParseFirst(tree, text));
}

void FillGroup(CVyDataContactGroup& group) {
    group.SetName("Vertrieb <S\xFC" "d>");
    group.SetOwnerIdentifier("anna;201");
    group.SetComment("Gro\xDFkunden \xA7 4");
    group.SetCategoryBits(0x80000005u);
    CVyDataContact& contact = group.PresentationContact();
    contact.SetLastName("Vertrieb");
    contact.SetCompanyName("ACME");
    contact.LastCall().Set(3900000000u, 1);
    CVyCTIPhoneNumber* number = nullptr;
    ASSERT_EQ(contact.PhoneNumbers().CreateAndAdd(number, std::string("hotline")), K_VYRES_OK);
    number->SetNumber("0800 123");
    CVyCString* member = nullptr;
    ASSERT_EQ(group.MemberIdentifiers().Create(member, std::string("Meier,Jo,ACME")), K_VYRES_OK);
    ASSERT_EQ(group.MemberIdentifiers().Create(member, std::string("M\xFCller,,")), K_VYRES_OK);
}

TEST(ContactGroup, RoundTripKeepsTheNestedPresentationContact) {
    CVyDataContactGroup group;
    FillGroup(group);
    const std::string text = WriteText(group);
    // The presentation contact is a DATACONTACT inside the group's DATACONTACT.
    EXPECT_EQ(text.rfind("<DATACONTACT><name>", 0), 0u) << text;
    EXPECT_NE(text.find("<bitfieldcategory>2147483653</bitfieldcategory><DATACONTACT><lastname>Vertrieb"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<name>Vertrieb &lt;S&uuml;d&gt;</name>"), std::string::npos) << text;

    CVyDataContactGroup back;
    EXPECT_EQ(ReadText(back, text), K_VYRES_OK);
    EXPECT_EQ(back.GetName(), "Vertrieb <S\xFC" "d>");
    EXPECT_EQ(back.GetOwnerIdentifier(), "anna;201");
    EXPECT_EQ(back.GetComment(), "Gro\xDFkunden \xA7 4");
    EXPECT_EQ(back.GetCategoryBits(), 0x80000005u);
    EXPECT_EQ(back.GetIdentifier(), "Vertrieb <S\xFC" "d>|anna;201");
    EXPECT_EQ(back.PresentationContact().GetIdentifier(), "Vertrieb,,ACME");
    EXPECT_EQ(back.PresentationContact().PhoneNumbers().GetCount(), 1u);
    EXPECT_EQ(back.PresentationContact().LastCall().GetSeconds(), 3900000000u);
    EXPECT_EQ(back.MemberIdentifiers().GetCount(), 2u);
    CVyCString* member = nullptr;
    EXPECT_EQ(back.MemberIdentifiers().Lookup(member, std::string("M\xFCller,,")), K_VYRES_OK);
    EXPECT_EQ(WriteText(back), text);
}

TEST(ContactGroup, EmptyGroupWritesOwnerAndCategoryAndReadsBack) {
    CVyDataContactGroup group;
    EXPECT_EQ(group.GetIdentifier(), "|");
    const std::string text = WriteText(group);
    EXPECT_EQ(text.rfind("<DATACONTACT><owneridentifier /><bitfieldcategory>0</bitfieldcategory><DATACONTACT>", 0),
              0u)
        << text;
    EXPECT_EQ(text.find("<name"), std::string::npos) << text;
    EXPECT_EQ(text.find("<comment"), std::string::npos) << text;
    EXPECT_NE(text.find("<CONTACT_IDENTIFIER identifier=\"\""), std::string::npos) << text;
    CVyDataContactGroup back;
    back.SetCategoryBits(9);
    EXPECT_EQ(ReadText(back, text), K_VYRES_OK);
    EXPECT_EQ(back.GetCategoryBits(), 0u);
    // A contact read without a last call takes 1970.
    EXPECT_EQ(back.PresentationContact().LastCall().GetSeconds(), K_VYNTP_UNIX_OFFSET);
}

TEST(ContactGroup, FirstFailedNestedReadReportsThoughTheMembersRead) {
    // The presentation contact fails (its number list lacks "identifier"); the members read.
    CVyDataContactGroup group;
    EXPECT_EQ(ReadText(group, "<DATACONTACTGROUP><DATACONTACT><PHONE_NUMBER_LIST></PHONE_NUMBER_LIST></DATACONTACT>"
                              "<CONTACT_IDENTIFIER identifier=\"m\"></CONTACT_IDENTIFIER></DATACONTACTGROUP>"),
              K_VYRES_NOTFOUND);
    EXPECT_EQ(group.GetResult(), K_VYRES_NOTFOUND);
}

TEST(ContactGroup, CategoryReadsLeadingDigits) {
    struct Case {
        const char* text;
        std::uint32_t bits;
    };
    for (const Case c : {Case{"12x", 12}, Case{"abc", 0}, Case{"", 0}, Case{"4294967295", 0xFFFFFFFFu}}) {
        CVyDataContactGroup group;
        ReadText(group, std::string("<DATACONTACT><bitfieldcategory>") + c.text + "</bitfieldcategory></DATACONTACT>");
        EXPECT_EQ(group.GetCategoryBits(), c.bits) << c.text;
    }
}

TEST(ContactGroup, SameIdentifierOnlyForGroups) {
    CVyDataContactGroup a, b;
    a.SetName("x");
    b.SetName("x");
    EXPECT_EQ(a.IsSameIdentifier(&b), 1);
    b.SetOwnerIdentifier("o");
    EXPECT_EQ(a.IsSameIdentifier(&b), 0);
    // A contact whose identifier text happens to be the same is no group.
    CVyDataContact contact;
    CVyDataContactGroup empty;
    EXPECT_EQ(empty.IsSameIdentifier(&contact), 0);
    EXPECT_EQ(empty.IsSameIdentifier(nullptr), 0);
}

TEST(ContactGroup, CopyTakesFieldsContactAndMembersNotTheBase) {
    CVyDataContactGroup group;
    FillGroup(group);
    group.SetIdNumber(7);
    group.SetSourceName("pipe");
    CVyDataContactGroup target;
    target.SetIdNumber(3);
    EXPECT_EQ(group.CopyTo(&target), 1);
    EXPECT_EQ(target.GetIdNumber(), 3u);
    EXPECT_EQ(target.GetSourceName(), "");
    EXPECT_EQ(WriteText(target), WriteText(group));

    std::unique_ptr<CVyData> clone;
    ASSERT_EQ(group.Clone(clone), 1);
    EXPECT_EQ(clone->GetDataType(), K_VYDT_TP_DTHDLR_DATACONTACTGROUP);
    EXPECT_EQ(clone->GetIdentifier(), group.GetIdentifier());
    EXPECT_EQ(clone->GetIdNumber(), 0u);
    CVyDataContact contact;
    EXPECT_EQ(group.CopyTo(&contact), 0);
    EXPECT_EQ(group.CopyTo(nullptr), 0);

    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(group.WriteToXML(node, &tree, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(group.ReadFromXML(nullptr), K_VYRES_POINTER);
}

// Groups in a handler that shares their element name: three levels of "DATACONTACT".
TEST(ContactGroup, HandlerOfGroupsSurvivesText) {
    VyRegisterDataRecords();
    CVyDataTypeHandler sent;
    sent.Init(K_VYDT_TP_DTHDLR_DATACONTACTGROUP, 1, 10, K_VYDATACONTACT_ELEMENT);
    sent.SetIdentifier("anna;201");
    for (const char* name : {"Vertrieb", "Technik"}) {
        std::unique_ptr<CVyData> group(new CVyDataContactGroup);
        auto& typed = static_cast<CVyDataContactGroup&>(*group);
        typed.SetName(name);
        typed.SetOwnerIdentifier("anna;201");
        typed.PresentationContact().SetLastName(name);
        CVyCString* member = nullptr;
        typed.MemberIdentifiers().Create(member, std::string("Meier,Jo,") + name);
        ASSERT_EQ(sent.Add(std::move(group)), K_VYRES_OK);
    }
    CVyXMLDocument written;
    CVyXMLData* node = nullptr;
    ASSERT_EQ(sent.WriteToXML(node, &written, written.GetOrCreateRoot()), K_VYRES_OK);
    const std::string text = TreeText(written);

    CVyDataTypeHandler received;
    received.Init(K_VYDT_TP_DTHDLR_DATACONTACTGROUP, 1, 10, K_VYDATACONTACT_ELEMENT);
    CVyXMLDocument tree;
    ASSERT_EQ(received.ReadFromXML(ParseFirst(tree, text)), K_VYRES_OK) << text;
    ASSERT_EQ(received.GetCount(), 2u) << text;
    for (const char* name : {"Vertrieb", "Technik"}) {
        CVyData* record = nullptr;
        ASSERT_EQ(received.LookupByIdentifier(record, std::string(name) + "|anna;201"), 1) << name;
        auto& group = static_cast<CVyDataContactGroup&>(*record);
        EXPECT_EQ(group.PresentationContact().GetLastName(), name);
        CVyCString* member = nullptr;
        EXPECT_EQ(group.MemberIdentifiers().Lookup(member, std::string("Meier,Jo,") + name), K_VYRES_OK);
    }
}

}  // namespace
