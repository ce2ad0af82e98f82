#include "data/contact.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/call.h"
#include "foundation/named_member_list.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

constexpr std::uint32_t K_DAY = 86400;
// A moment in 2023, in seconds since 1900.
constexpr std::uint32_t K_LAST_CALL = 3900000000u;

CVyCTIPhoneNumber* AddNumber(CVyDataContact& contact, const char* identifier, const char* number,
                             std::uint32_t dialCount) {
    CVyCTIPhoneNumber* entry = nullptr;
    EXPECT_EQ(contact.PhoneNumbers().CreateAndAdd(entry, std::string(identifier)), K_VYRES_OK);
    if (!entry) return nullptr;
    entry->SetNumber(number);
    entry->SetDialCount(dialCount);
    return entry;
}

std::uint32_t DialCountOf(const CVyDataContact& contact, const char* identifier) {
    CVyCTIPhoneNumber* entry = nullptr;
    CVyCTIPhoneNumberHandler numbers = contact.PhoneNumbers();
    EXPECT_EQ(numbers.Find(identifier, entry), K_VYRES_OK) << identifier;
    return entry ? entry->GetDialCount() : 0xDEAD;
}

// A contact with every part filled, texts that need entity encoding among them.
void FillContact(CVyDataContact& contact) {
    contact.SetLastName("M\xFCller <Zentrale>");
    contact.SetFirstName("J\xF6rg");
    contact.SetCompanyName("S\xF6hne \xA7 Co");
    contact.SetComment("ruft oft an");
    contact.SetSalutation("Herr");
    contact.SetProfession("Ingenieur");
    contact.SetDataPool("crm:4711");
    contact.LastCall().Set(K_LAST_CALL, 250);
    CVyCTIPhoneNumber* office = AddNumber(contact, "office", "+49 (30) 1234567", 0);
    office->SetCategory(K_VYPHONECAT_OFFICE);
    AddNumber(contact, "mobile", "0170 7654321", 0)->SetCategory(K_VYPHONECAT_PRIVAT_MOBILE);
    CVyAddress* address = nullptr;
    ASSERT_EQ(contact.Addresses().CreateAndAdd(address, std::string("office")), K_VYRES_OK);
    address->SetStreetAndNumber("Stra\xDF" "e 1");
    address->SetZipCode("10115");
    address->SetCity("Berlin");
    address->SetCountry("Deutschland");
    CVyCString* entry = nullptr;
    ASSERT_EQ(contact.EmailAddresses().Create(entry, std::string("work")), K_VYRES_OK);
    entry->SetData("j.mueller@example.com");
    ASSERT_EQ(contact.EmailAddresses().Create(entry, std::string("home")), K_VYRES_OK);
    entry->SetData("joerg@example.org");
    ASSERT_EQ(contact.WebAddresses().Create(entry, std::string("site")), K_VYRES_OK);
    entry->SetData("http://example.com/?a=1&b=<2>");
    EXPECT_EQ(contact.SetLastOutgoingNumber("0170 7654321"), K_VYRES_OK);
    EXPECT_EQ(contact.SetLastIncomingNumber("+49 (30) 1234567"), K_VYRES_OK);
}

std::string WriteText(CVyDataContact& contact) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(contact.WriteToXML(node, &tree, tree.GetOrCreateRoot()), K_VYRES_OK);
    EXPECT_NE(node, nullptr);
    return TreeText(tree);
}

VyResult ReadText(CVyDataContact& contact, const std::string& text) {
    CVyXMLDocument tree;
    return contact.ReadFromXML(ParseFirst(tree, text));
}

TEST(Contact, IdentifierJoinsTheNames) {
    struct Case {
        const char* last;
        const char* first;
        const char* company;
        const char* identifier;
    };
    for (const Case c : {Case{"", "", "", ""}, Case{"Meier", "", "", "Meier,,"}, Case{"", "Jo", "", ",Jo,"},
                         Case{"Meier", "Jo", "ACME", "Meier,Jo,ACME"}}) {
        CVyDataContact contact;
        contact.SetLastName(c.last);
        contact.SetFirstName(c.first);
        contact.SetCompanyName(c.company);
        EXPECT_EQ(contact.GetIdentifier(), c.identifier);
    }
    CVyDataContact a, b;
    a.SetLastName("Meier");
    b.SetLastName("Meier");
    EXPECT_EQ(a.IsSameIdentifier(&b), 1);
    b.SetFirstName("x");
    EXPECT_EQ(a.IsSameIdentifier(&b), 0);
}

TEST(Contact, RoundTripKeepsNumbersAddressesAndLists) {
    CVyDataContact contact;
    FillContact(contact);
    const std::string text = WriteText(contact);
    EXPECT_EQ(text.find("identifier=\"M"), std::string::npos) << "no identifier attribute: " << text;
    EXPECT_NE(text.find("<lastname>M&uuml;ller &lt;Zentrale&gt;</lastname>"), std::string::npos) << text;
    EXPECT_NE(text.find("<datetimelastcall>3900000000.250</datetimelastcall>"), std::string::npos) << text;

    CVyDataContact back;
    EXPECT_EQ(ReadText(back, text), K_VYRES_OK);
    EXPECT_EQ(back.GetIdentifier(), "M\xFCller <Zentrale>,J\xF6rg,S\xF6hne \xA7 Co");
    EXPECT_EQ(back.GetComment(), "ruft oft an");
    EXPECT_EQ(back.GetSalutation(), "Herr");
    EXPECT_EQ(back.GetProfession(), "Ingenieur");
    EXPECT_EQ(back.GetDataPool(), "crm:4711");
    EXPECT_EQ(back.LastCall().GetSeconds(), K_LAST_CALL);
    EXPECT_EQ(back.LastCall().GetMilliseconds(), 250u);
    EXPECT_EQ(back.PhoneNumbers().GetCount(), 2u);
    EXPECT_EQ(back.Addresses().GetCount(), 1u);
    CVyAddress* address = nullptr;
    CVyAddressHandler::Position position;
    ASSERT_EQ(back.Addresses().GetStartPosition(position), 1);
    ASSERT_EQ(back.Addresses().GetNext(position, address), 1);
    EXPECT_EQ(address->GetStreetAndNumber(), "Stra\xDF" "e 1");
    EXPECT_EQ(back.EmailAddresses().GetCount(), 2u);
    CVyCString* url = nullptr;
    ASSERT_EQ(back.WebAddresses().Lookup(url, std::string("site")), K_VYRES_OK);
    EXPECT_EQ(url->GetData(), "http://example.com/?a=1&b=<2>");
    // The last numbers are not part of the text form.
    EXPECT_EQ(back.GetLastOutgoingNumber(), "");
    EXPECT_EQ(WriteText(back), text);
}

TEST(Contact, EmptyListsAreNotWrittenAndEmptyNumberListsComeBack) {
    CVyDataContact contact;
    contact.SetLastName("Meier");
    const std::string text = WriteText(contact);
    EXPECT_EQ(text.find("VYSTRING_LIST_EMAIL"), std::string::npos) << text;
    EXPECT_EQ(text.find("VYSTRING_LIST_URL"), std::string::npos) << text;
    EXPECT_NE(text.find("<PHONE_NUMBER_LIST"), std::string::npos) << text;
    EXPECT_NE(text.find("<ADDRESS_LIST"), std::string::npos) << text;
    CVyDataContact back;
    EXPECT_EQ(ReadText(back, text), K_VYRES_OK);
    EXPECT_EQ(back.GetLastName(), "Meier");
}

TEST(Contact, FirstFailedListReportsThoughLaterListsRead) {
    // The number list lacks its "identifier"; the address list after it reads well.
    CVyDataContact contact;
    EXPECT_EQ(ReadText(contact, "<DATACONTACT><lastname>A</lastname><PHONE_NUMBER_LIST></PHONE_NUMBER_LIST>"
                                "<ADDRESS_LIST identifier=\"a\"></ADDRESS_LIST></DATACONTACT>"),
              K_VYRES_NOTFOUND);
    EXPECT_EQ(contact.GetResult(), K_VYRES_NOTFOUND);
    EXPECT_EQ(contact.GetLastName(), "A");
}

TEST(Contact, MissingLastCallReadsAs1970) {
    for (const char* text : {"<DATACONTACT><lastname>Meier</lastname></DATACONTACT>",
                             "<DATACONTACT><datetimelastcall>12.5</datetimelastcall></DATACONTACT>"}) {
        CVyDataContact contact;
        EXPECT_EQ(ReadText(contact, text), K_VYRES_OK);
        EXPECT_EQ(contact.LastCall().GetSeconds(), K_VYNTP_UNIX_OFFSET) << text;
        EXPECT_EQ(contact.LastCall().GetMilliseconds(), 0u) << text;
    }
}

TEST(Contact, LastNumbersMustBeAmongThePhoneNumbers) {
    CVyDataContact contact;
    AddNumber(contact, "office", "0301234", 0);
    EXPECT_EQ(contact.SetLastOutgoingNumber("0301234"), K_VYRES_OK);
    EXPECT_EQ(contact.GetLastOutgoingNumber(), "0301234");
    EXPECT_EQ(contact.SetLastOutgoingNumber("030 1234"), K_VYRES_FAIL);
    EXPECT_EQ(contact.GetLastOutgoingNumber(), "");
    EXPECT_EQ(contact.GetResult(), K_VYRES_FAIL);
    EXPECT_EQ(contact.SetLastIncomingNumber(""), K_VYRES_FAIL);

    // A read drops a last number that the numbers read do not hold.
    EXPECT_EQ(contact.SetLastIncomingNumber("0301234"), K_VYRES_OK);
    EXPECT_EQ(contact.SetLastOutgoingNumber("0301234"), K_VYRES_OK);
    contact.PhoneNumbers().RemoveAll();
    AddNumber(contact, "mobile", "0170", 0);
    EXPECT_EQ(ReadText(contact, "<DATACONTACT><lastname>Meier</lastname></DATACONTACT>"), K_VYRES_OK);
    EXPECT_EQ(contact.GetLastIncomingNumber(), "");
    EXPECT_EQ(contact.GetLastOutgoingNumber(), "");
    EXPECT_EQ(contact.GetResult(), K_VYRES_OK);
}

TEST(Contact, DialCountDecrementGrowsWithTheDays) {
    struct Case {
        std::uint32_t days;
        std::uint32_t decrement;
    };
    for (const Case c : {Case{0, 10}, Case{1, 11}, Case{2, 13}, Case{3, 15}, Case{10, 46}, Case{200, UINT32_MAX}}) {
        EXPECT_EQ(CVyDataContact::DialCountDecrement(c.days), c.decrement) << c.days;
    }
}

TEST(Contact, AgeDialCountsByTheDaysSinceTheLastCall) {
    struct Case {
        std::uint32_t secondsAfterLastCall;
        std::uint32_t count;
        std::uint32_t aged;
    };
    // D counts whole days after the last call, plus one: 0 s is not after it (D = 0), 1 s
    // gives D = 1 (11 off), one day D = 2 (13 off), three days less 1 s D = 3 (15 off).
    for (const Case c : {Case{0, 40, 30}, Case{1, 40, 29}, Case{K_DAY, 40, 27}, Case{3 * K_DAY - 1, 40, 25},
                         Case{0, 5, 0}, Case{0, 0, 0}, Case{0, 10, 0}}) {
        CVyDataContact contact;
        contact.LastCall().Set(K_LAST_CALL, 0);
        AddNumber(contact, "n", "1", c.count);
        EXPECT_EQ(contact.AgeDialCounts(CVyNTPTime(K_LAST_CALL + c.secondsAfterLastCall, 0)), K_VYRES_OK);
        EXPECT_EQ(DialCountOf(contact, "n"), c.aged) << c.secondsAfterLastCall << " " << c.count;
    }
    // A last call in the future ages as D = 0.
    CVyDataContact contact;
    contact.LastCall().Set(K_LAST_CALL, 0);
    AddNumber(contact, "n", "1", 40);
    contact.AgeDialCounts(CVyNTPTime(K_LAST_CALL - K_DAY, 0));
    EXPECT_EQ(DialCountOf(contact, "n"), 30u);
}

// Every save or pipe send writes the contact; the counts must age once per last call,
// not once per write.
TEST(Contact, WritingAgesTheDialCountsOncePerLastCall) {
    CVyDataContact contact;
    CVyNTPTime now;
    now.SetNow();
    contact.LastCall() = now;
    AddNumber(contact, "a", "1", 5);
    AddNumber(contact, "b", "2", 100);
    EXPECT_FALSE(contact.AreDialCountsAged());
    const std::string first = WriteText(contact);
    // Less than a day since the last call: 10 off, a count of 5 goes to 0.
    EXPECT_EQ(DialCountOf(contact, "a"), 0u);
    EXPECT_EQ(DialCountOf(contact, "b"), 90u);
    EXPECT_TRUE(contact.AreDialCountsAged());
    EXPECT_EQ(WriteText(contact), first);
    EXPECT_EQ(DialCountOf(contact, "b"), 90u);

    // Read back and written again (a pipe hop, a load and save): the counts stay.
    CVyDataContact received;
    EXPECT_EQ(ReadText(received, first), K_VYRES_OK);
    EXPECT_TRUE(received.AreDialCountsAged());
    EXPECT_EQ(WriteText(received), first);
    EXPECT_EQ(DialCountOf(received, "b"), 90u);
    std::unique_ptr<CVyData> clone;
    ASSERT_EQ(received.Clone(clone), 1);
    auto& copy = static_cast<CVyDataContact&>(*clone);
    EXPECT_EQ(WriteText(copy), first);

    // A new call: the next write ages once more.
    received.LastCall().Set(now.GetSeconds() + 1, 0);
    EXPECT_FALSE(received.AreDialCountsAged());
    WriteText(received);
    EXPECT_EQ(DialCountOf(received, "b"), 80u);
    WriteText(received);
    EXPECT_EQ(DialCountOf(received, "b"), 80u);
}

TEST(Contact, NamedMembersPointIntoTheRecord) {
    CVyDataContact contact;
    const CVyNamedPtrList& names = contact.GetNameList();
    struct Member {
        const char* name;
        const void* target;
        std::uint32_t kind;
    };
    const Member members[] = {
        {"CTI_PHONENUMBER_HANDLER", &contact.PhoneNumbers(), K_VYMEMBER_PHONENUMBER_HANDLER},
        {"CSTRING_LASTNAME", &contact.GetLastName(), K_VYMEMBER_CSTRING},
        {"CSTRING_FIRSTNAME", &contact.GetFirstName(), K_VYMEMBER_CSTRING},
        {"CSTRING_COMPANYNAME", &contact.GetCompanyName(), K_VYMEMBER_CSTRING},
        {"CSTRING_COMMENT", &contact.GetComment(), K_VYMEMBER_CSTRING},
        {"TIME_DATE_LASTCALL", &contact.LastCall(), K_VYMEMBER_TIMESTAMP},
        {"ADDRESS_HANDLER", &contact.Addresses(), K_VYMEMBER_ADDRESS_HANDLER},
        {"CSTRING_NUMBER_LAST_OUT", &contact.GetLastOutgoingNumber(), K_VYMEMBER_CSTRING},
        {"CSTRING_NUMBER_LAST_IN", &contact.GetLastIncomingNumber(), K_VYMEMBER_CSTRING},
    };
    EXPECT_EQ(names.GetCount(), 9u);
    for (const Member& member : members) {
        const CVyNamedPtrListEntry* entry = names.Find(member.name);
        ASSERT_NE(entry, nullptr) << member.name;
        EXPECT_EQ(entry->target, member.target) << member.name;
        EXPECT_EQ(entry->kind, member.kind) << member.name;
        EXPECT_EQ(entry->owned, 0u) << member.name;
    }
}

TEST(Contact, CopyResetAndNullArguments) {
    CVyDataContact contact;
    FillContact(contact);
    contact.SetIdNumber(0x11);
    int owner = 0;
    contact.SetOwner(&owner);
    CVyDataContact target;
    EXPECT_EQ(contact.CopyTo(&target), 1);
    EXPECT_EQ(target.GetIdNumber(), 0x11u);
    EXPECT_EQ(target.GetOwner(), &owner);
    EXPECT_EQ(target.GetLastOutgoingNumber(), "0170 7654321");
    EXPECT_EQ(WriteText(target), WriteText(contact));
    CVyDataCall call;
    EXPECT_EQ(contact.CopyTo(&call), 0);
    EXPECT_EQ(contact.CopyTo(nullptr), 0);

    contact.PhoneNumbers().SetIdentifier("numbers");
    contact.EmailAddresses().SetIdentifier("mail");
    contact.Reset();
    EXPECT_EQ(contact.GetIdentifier(), "");
    EXPECT_EQ(contact.PhoneNumbers().GetIdentifier(), "");
    EXPECT_EQ(contact.EmailAddresses().GetIdentifier(), "");
    EXPECT_EQ(contact.PhoneNumbers().GetCount(), 0u);
    EXPECT_EQ(contact.EmailAddresses().GetElementName(), "VYSTRING_LIST_EMAIL");
    EXPECT_EQ(contact.WebAddresses().GetElementName(), "VYSTRING_LIST_URL");
    EXPECT_EQ(contact.GetNameList().GetCount(), 9u);

    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(contact.WriteToXML(node, &tree, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(contact.ReadFromXML(nullptr), K_VYRES_POINTER);
}

}  // namespace
