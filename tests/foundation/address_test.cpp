#include "foundation/address.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xml/document.h"
#include "xml/node.h"

namespace {

// Serialises what the writer put under a fresh root.
std::string TextOf(CVyXMLDocument& document) {
    CVyXMLDataNode* root = document.GetOrCreateRoot();
    EXPECT_EQ(root->BuildText(), K_VYRES_OK);
    std::string text = root->GetText();
    root->ClearText();
    return text;
}

std::string WriteAddress(CVyAddress& address) {
    CVyXMLDocument document;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(address.WriteToXML(node, &document, document.GetOrCreateRoot()), K_VYRES_OK);
    EXPECT_NE(node, nullptr);
    return TextOf(document);
}

std::string WriteList(CVyAddressHandler& list) {
    CVyXMLDocument document;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(list.WriteToXML(node, &document, document.GetOrCreateRoot()), K_VYRES_OK);
    EXPECT_NE(node, nullptr);
    return TextOf(document);
}

// Parses text and hands out its first top-level node.
CVyXMLData* ParseFirst(CVyXMLDocument& document, const std::string& text) {
    EXPECT_EQ(document.Parse(text), K_VYRES_OK) << text;
    const CVyXMLDataList* top = document.GetRoot()->GetChildList();
    return top->empty() ? nullptr : top->front();
}

std::vector<const CVyAddress*> AddressesOf(const CVyAddressHandler& list) {
    std::vector<const CVyAddress*> addresses;
    CVyAddressHandler::Position position;
    CVyAddress* address = nullptr;
    list.GetStartPosition(position);
    while (list.GetNext(position, address)) addresses.push_back(address);
    return addresses;
}

void ExpectSameFields(const CVyAddress& actual, const CVyAddress& expected) {
    EXPECT_EQ(actual.GetIdentifier(), expected.GetIdentifier());
    EXPECT_EQ(actual.GetCategory(), expected.GetCategory());
    EXPECT_EQ(actual.Category().GetName(), expected.Category().GetName());
    EXPECT_EQ(actual.GetCity(), expected.GetCity());
    EXPECT_EQ(actual.GetStreetAndNumber(), expected.GetStreetAndNumber());
    EXPECT_EQ(actual.GetZipCode(), expected.GetZipCode());
    EXPECT_EQ(actual.GetRegion(), expected.GetRegion());
    EXPECT_EQ(actual.GetCountry(), expected.GetCountry());
    EXPECT_EQ(actual.GetComment(), expected.GetComment());
}

void FillEveryField(CVyAddress& address, const std::string& tag) {
    address.SetCity("M\xFCnchen " + tag);
    address.SetStreetAndNumber("Stra\xDF" "e <7> & Hof " + tag);
    address.SetZipCode("80331-" + tag);
    address.SetRegion("\xC4" "u\xDF" "eres & <Land>");
    address.SetCountry("\xD6sterreich");
    address.SetComment("\"Gr\xFC\xDF" "e\" \xA7 a&amp;b " + tag);
}

CVyAddress* AddAddress(CVyAddressHandler& list, const std::string& identifier) {
    CVyAddress* added = nullptr;
    EXPECT_EQ(list.CreateAndAdd(added, identifier), K_VYRES_OK);
    return added;
}

// --- address -----------------------------------------------------------------------------

TEST(Address, ResetRestoresTheDefaults) {
    CVyAddress address;
    EXPECT_EQ(address.Category().GetName(), "UNSPECIFIED");
    address.SetIdentifier("a");
    address.SetCategory(K_VYADDRCAT_PRIVAT);
    FillEveryField(address, "1");
    address.SetCategoryByName("nonsense");  // leaves a failure in the category's result
    address.Reset();
    ExpectSameFields(address, CVyAddress());
    EXPECT_EQ(address.GetCategory(), K_VYADDRCAT_UNSPECIFIED);
    EXPECT_EQ(address.GetResult(), K_VYRES_OK);
}

TEST(Address, CategoryByName) {
    const struct {
        const char* text;
        std::uint32_t value;
        const char* name;
        VyResult result;
    } cases[] = {
        {"diverse", 3, "DIVERSE", K_VYRES_OK},
        {" \tPrivat\r\n", 2, "PRIVAT", K_VYRES_OK},
        {"OFFICE ", 1, "OFFICE", K_VYRES_OK},
        {"unspecified", 0, "UNSPECIFIED", K_VYRES_OK},
        // Digits only are taken as the number, even past the table, without a name.
        {"12", 12, "", K_VYRES_OK},
        {" 3 ", 3, "", K_VYRES_OK},
        {"0007", 7, "", K_VYRES_OK},
        // Blanks inside a name, signs and unknown words fall back to UNSPECIFIED.
        {"PRI VAT", 0, "UNSPECIFIED", K_VYRES_FAIL},
        {"1 2", 0, "UNSPECIFIED", K_VYRES_FAIL},
        {"-1", 0, "UNSPECIFIED", K_VYRES_FAIL},
        {"home", 0, "UNSPECIFIED", K_VYRES_FAIL},
        {"   ", 0, "UNSPECIFIED", K_VYRES_FAIL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CVyAddress address;
        address.SetCategory(K_VYADDRCAT_OFFICE);
        EXPECT_EQ(address.SetCategoryByName(c.text), c.result);
        EXPECT_EQ(address.GetCategory(), c.value);
        EXPECT_EQ(address.Category().GetName(), c.name);
    }
    CVyAddress address;
    EXPECT_EQ(address.SetCategory(42), K_VYRES_OK);
    EXPECT_EQ(address.Category().GetName(), "42");
    address.SetCategory(K_VYADDRCAT_DIVERSE);
    EXPECT_EQ(address.Category().GetName(), "DIVERSE");
}

TEST(Address, CopyFromCopiesEveryFieldButTheResult) {
    CVyAddress source;
    source.SetIdentifier("home");
    source.SetCategory(K_VYADDRCAT_DIVERSE);
    FillEveryField(source, "1");
    CVyAddress copy;
    copy.SetCity("old");
    EXPECT_EQ(copy.ReadFromXML(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(copy.CopyFrom(source), K_VYRES_OK);
    ExpectSameFields(copy, source);
    EXPECT_EQ(copy.GetResult(), K_VYRES_OK);
}

// --- list operations ---------------------------------------------------------------------

TEST(AddressList, HoldsAtMostFourAddresses) {
    CVyAddressHandler list;
    for (const char* identifier : {"1", "2", "3", "4"}) AddAddress(list, identifier);
    ASSERT_EQ(list.GetCount(), 4u);

    CVyAddress* out = reinterpret_cast<CVyAddress*>(&list);
    EXPECT_EQ(list.CreateAndAdd(out, "5"), K_VYRES_FULL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(list.GetResult(), K_VYRES_FULL);
    auto fifth = std::make_unique<CVyAddress>();
    fifth->SetIdentifier("5");
    EXPECT_EQ(list.Add(std::move(fifth)), K_VYRES_FULL);
    ASSERT_NE(fifth, nullptr);  // the caller keeps what was refused
    EXPECT_EQ(list.GetCount(), 4u);
}

TEST(AddressList, AddAndCreateFailures) {
    CVyAddressHandler list;
    EXPECT_EQ(list.Add(nullptr), K_VYRES_POINTER);

    std::string identifier = " \toffice  ";
    CVyAddress* out = nullptr;
    EXPECT_EQ(list.CreateAndAdd(out, identifier), K_VYRES_OK);
    EXPECT_EQ(identifier, "office");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetIdentifier(), "office");

    EXPECT_EQ(list.CreateAndAdd(out, "office "), K_VYRES_DUPLICATE);
    EXPECT_EQ(out, nullptr);
    auto duplicate = std::make_unique<CVyAddress>();
    duplicate->SetIdentifier("office");
    EXPECT_EQ(list.Add(std::move(duplicate)), K_VYRES_DUPLICATE);
    EXPECT_NE(duplicate, nullptr);
    EXPECT_EQ(list.GetResult(), K_VYRES_DUPLICATE);

    EXPECT_EQ(list.CreateAndAdd(out, " \n "), K_VYRES_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(list.GetCount(), 1u);
}

TEST(AddressList, WalkOrderAndReset) {
    CVyAddressHandler list;
    list.SetIdentifier("L");
    CVyAddressHandler::Position position;
    EXPECT_EQ(list.GetStartPosition(position), 0);
    CVyAddress* out = nullptr;
    EXPECT_EQ(list.GetNext(position, out), 0);
    AddAddress(list, "b");
    AddAddress(list, "a");
    EXPECT_EQ(list.GetStartPosition(position), 1);
    std::vector<std::string> seen;
    while (list.GetNext(position, out)) seen.push_back(out->GetIdentifier());
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(out, nullptr);

    EXPECT_EQ(list.Reset(), K_VYRES_OK);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetIdentifier(), "L");
}

TEST(AddressList, CopyFromCopiesEveryField) {
    CVyAddressHandler source;
    source.SetIdentifier("contact 1");
    CVyAddress* office = AddAddress(source, "office");
    office->SetCategory(K_VYADDRCAT_OFFICE);
    FillEveryField(*office, "o");
    AddAddress(source, "other")->SetCategory(12);
    // An address added with an untrimmed identifier is copied under the trimmed one.
    auto padded = std::make_unique<CVyAddress>();
    padded->SetIdentifier(" x ");
    padded->SetCity("Kiel");
    ASSERT_EQ(source.Add(std::move(padded)), K_VYRES_OK);

    CVyAddressHandler copy;
    AddAddress(copy, "old");
    EXPECT_EQ(copy.CopyFrom(source), K_VYRES_OK);
    EXPECT_EQ(copy.GetIdentifier(), "contact 1");
    const auto copies = AddressesOf(copy);
    ASSERT_EQ(copies.size(), 3u);
    ExpectSameFields(*copies[0], *AddressesOf(source)[1]);
    ExpectSameFields(*copies[1], *AddressesOf(source)[2]);
    EXPECT_EQ(copies[1]->GetCategory(), 12u);
    EXPECT_EQ(copies[2]->GetIdentifier(), "x");
    EXPECT_EQ(copies[2]->GetCity(), "Kiel");

    // Copying a list into itself keeps its addresses.
    CVyAddressHandler& same = copy;
    EXPECT_EQ(copy.CopyFrom(same), K_VYRES_OK);
    EXPECT_EQ(copy.GetCount(), 3u);

    CVyAddressHandler assigned;
    assigned = source;
    EXPECT_EQ(assigned.GetCount(), 3u);
    CVyAddressHandler constructed(source);
    EXPECT_EQ(constructed.GetCount(), 3u);
}

// --- XML form ----------------------------------------------------------------------------

TEST(AddressXml, ListRoundTripsThroughTextWithEveryField) {
    CVyAddressHandler list;
    list.SetIdentifier("J\xFCrgen M\xFCller");
    const char* const identifiers[] = {"b\xFCro", "privat & <zwei>", "3", "\xDF"};
    // A category without a name keeps its number.
    const char* const categories[] = {"office", "PRIVAT", " Diverse", "12"};
    for (int i = 0; i < 4; ++i) {
        CVyAddress* address = AddAddress(list, identifiers[i]);
        address->SetCategoryByName(categories[i]);
        FillEveryField(*address, std::to_string(i));
    }

    const std::string text = WriteList(list);
    // Values travel entity-encoded; the ampersand stays as it is.
    EXPECT_NE(text.find("<city>M&uuml;nchen 0</city>"), std::string::npos) << text;
    EXPECT_NE(text.find("Stra&szlig;e &lt;7&gt; & Hof"), std::string::npos) << text;
    EXPECT_EQ(text.find("<7>"), std::string::npos) << text;

    CVyXMLDocument document;
    const CVyXMLData* node = ParseFirst(document, text);
    ASSERT_NE(node, nullptr);
    CVyAddressHandler read;
    EXPECT_EQ(read.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(read.GetIdentifier(), list.GetIdentifier());
    const auto written = AddressesOf(list);
    const auto readBack = AddressesOf(read);
    ASSERT_EQ(readBack.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(written[i]->GetIdentifier());
        ExpectSameFields(*readBack[i], *written[i]);
    }

    // Reading the same list again adds nothing: every address is already there, and the
    // list is full as well; the first failure is reported.
    EXPECT_EQ(read.ReadFromXML(node), K_VYRES_FULL);
    EXPECT_EQ(read.GetCount(), 4u);
    CVyAddressHandler partial;
    AddAddress(partial, "3");
    EXPECT_EQ(partial.ReadFromXML(node), K_VYRES_DUPLICATE);
    EXPECT_EQ(partial.GetCount(), 4u);
}

TEST(AddressXml, AddressElementForm) {
    const struct {
        const char* city;
        const char* categoryText;
        const char* expected;
    } cases[] = {
        {"", "", "<ADDRESS identifier=\"a\"><category>UNSPECIFIED</category></ADDRESS>"},
        {" \t\r\n ", "diverse", "<ADDRESS identifier=\"a\"><category>DIVERSE</category></ADDRESS>"},
        // A category without a name keeps its number.
        {" Kiel ", "12", "<ADDRESS identifier=\"a\"><category>12</category><city>Kiel</city></ADDRESS>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        CVyAddress address;
        address.SetIdentifier("a");
        address.SetCity(c.city);
        if (*c.categoryText) address.SetCategoryByName(c.categoryText);
        EXPECT_EQ(WriteAddress(address), c.expected);
        EXPECT_EQ(address.GetCity(), std::string(c.city).find('K') != std::string::npos ? "Kiel" : "");
    }

    // Every field is trimmed in place before it is written.
    CVyAddress address;
    address.SetIdentifier("b");
    address.SetZipCode(" 24103 ");
    address.SetComment("\t ");
    EXPECT_EQ(WriteAddress(address),
              "<ADDRESS identifier=\"b\"><category>UNSPECIFIED</category><zipcode>24103</zipcode></ADDRESS>");
    EXPECT_EQ(address.GetZipCode(), "24103");
    EXPECT_EQ(address.GetComment(), "");
}

TEST(AddressXml, ReadingAnAddress) {
    const struct {
        const char* text;
        VyResult result;
        const char* identifier;
        const char* city;
        std::uint32_t category;
    } cases[] = {
        {"<ADDRESS identifier=\"a\"><category> diverse </category><city>&lt;Kiel&gt; &uuml; &amp;</city></ADDRESS>",
         K_VYRES_OK, "a", "<Kiel> \xFC &amp;", 3},
        // An unknown category falls back to UNSPECIFIED; reading goes on.
        {"<ADDRESS identifier=\"a\"><category>home</category><city>Kiel</city></ADDRESS>", K_VYRES_OK, "a", "Kiel",
         0},
        // Unknown children and nested nodes are passed over.
        {"<ADDRESS identifier=\"b\"><x>1</x><city>Kiel</city><n><city>Bonn</city></n></ADDRESS>", K_VYRES_OK, "b",
         "Kiel", 1},
        // An address without fields comes back as a leaf element.
        {"<ADDRESS identifier=\"c\"></ADDRESS>", K_VYRES_OK, "c", "old", 1},
        // Nothing is read without the identifier, or from an element of another name.
        {"<ADDRESS><city>Kiel</city></ADDRESS>", K_VYRES_NOTFOUND, "old", "old", 1},
        {"<ADRESSE identifier=\"a\"><city>Kiel</city></ADRESSE>", K_VYRES_OK, "old", "old", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CVyXMLDocument document;
        const CVyXMLData* node = ParseFirst(document, c.text);
        ASSERT_NE(node, nullptr);
        CVyAddress address;
        address.SetIdentifier("old");
        address.SetCity("old");
        address.SetCategory(K_VYADDRCAT_OFFICE);
        EXPECT_EQ(address.ReadFromXML(node), c.result);
        EXPECT_EQ(address.GetResult(), c.result);
        EXPECT_EQ(address.GetIdentifier(), c.identifier);
        EXPECT_EQ(address.GetCity(), c.city);
        EXPECT_EQ(address.GetCategory(), c.category);
    }

    // A null child is reported; the fields around it are still read.
    CVyXMLDocument document;
    CVyXMLData* node = ParseFirst(document, "<ADDRESS identifier=\"a\"><city>Kiel</city><x>1</x></ADDRESS>");
    ASSERT_NE(node, nullptr);
    node->GetChildList()->insert(node->GetChildList()->begin(), nullptr);
    CVyAddress address;
    EXPECT_EQ(address.ReadFromXML(node), K_VYRES_POINTER);
    EXPECT_EQ(address.GetCity(), "Kiel");
}

TEST(AddressXml, ReadingAList) {
    CVyAddressHandler list;
    EXPECT_EQ(list.ReadFromXML(nullptr), K_VYRES_POINTER);

    const std::string five = "<ADDRESS_LIST identifier=\"x\">"
                             "<ADDRESS identifier=\"1\"><city>A</city></ADDRESS>"
                             "<ADDRESS identifier=\"2\"><city>B</city></ADDRESS>"
                             "<ADDRESS identifier=\"3\"><city>C</city></ADDRESS>"
                             "<ADDRESS identifier=\"4\"><city>D</city></ADDRESS>"
                             "<ADDRESS identifier=\"5\"><city>E</city></ADDRESS></ADDRESS_LIST>";
    const struct {
        std::string text;
        VyResult result;
        const char* identifier;
        std::vector<std::string> addresses;
    } cases[] = {
        {"<OTHER_LIST identifier=\"x\"><ADDRESS identifier=\"1\"><city>A</city></ADDRESS></OTHER_LIST>",
         K_VYRES_OK, "", {}},
        {"<ADDRESS_LIST><ADDRESS identifier=\"1\"><city>A</city></ADDRESS></ADDRESS_LIST>", K_VYRES_NOTFOUND, "",
         {}},
        // An empty list comes back as a leaf.
        {"<ADDRESS_LIST identifier=\"empty\" />", K_VYRES_OK, "empty", {}},
        // Children of other names are no addresses: no empty entries appear for them.
        {"<ADDRESS_LIST identifier=\"x\"><ADDRESS identifier=\"1\"><city>A</city></ADDRESS>"
         "<PHONE_NUMBER identifier=\"2\"><number>2</number></PHONE_NUMBER><note>n</note></ADDRESS_LIST>",
         K_VYRES_OK, "x", {"1"}},
        // An address without fields, leaf form, is still an address.
        {"<ADDRESS_LIST identifier=\"x\"><ADDRESS identifier=\"1\"></ADDRESS><ADDRESS identifier=\"2\">"
         "<city>B</city></ADDRESS></ADDRESS_LIST>",
         K_VYRES_OK, "x", {"1", "2"}},
        // An address that cannot be read or added is dropped and reported; the others stay.
        {"<ADDRESS_LIST identifier=\"x\"><ADDRESS><city>A</city></ADDRESS><ADDRESS identifier=\"2\">"
         "<city>B</city></ADDRESS></ADDRESS_LIST>",
         K_VYRES_NOTFOUND, "x", {"2"}},
        {"<ADDRESS_LIST identifier=\"x\"><ADDRESS identifier=\"1\"><city>A</city></ADDRESS>"
         "<ADDRESS identifier=\"1\"><city>B</city></ADDRESS></ADDRESS_LIST>",
         K_VYRES_DUPLICATE, "x", {"1"}},
        {five, K_VYRES_FULL, "x", {"1", "2", "3", "4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CVyXMLDocument document;
        const CVyXMLData* node = ParseFirst(document, c.text);
        ASSERT_NE(node, nullptr);
        CVyAddressHandler read;
        EXPECT_EQ(read.ReadFromXML(node), c.result);
        EXPECT_EQ(read.GetResult(), c.result);
        EXPECT_EQ(read.GetIdentifier(), c.identifier);
        std::vector<std::string> identifiers;
        for (const CVyAddress* address : AddressesOf(read)) identifiers.push_back(address->GetIdentifier());
        EXPECT_EQ(identifiers, c.addresses);
    }

    // The first of the duplicates keeps its fields.
    CVyXMLDocument document;
    CVyAddressHandler read;
    read.ReadFromXML(ParseFirst(document, cases[6].text));
    ASSERT_EQ(read.GetCount(), 1u);
    EXPECT_EQ(AddressesOf(read)[0]->GetCity(), "A");
}

TEST(AddressXml, WriterFailures) {
    CVyAddress address;
    CVyAddressHandler list;
    CVyXMLDocument document;
    CVyXMLData* node = reinterpret_cast<CVyXMLData*>(&document);
    EXPECT_EQ(address.WriteToXML(node, &document, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(address.WriteToXML(node, nullptr, document.GetOrCreateRoot()), K_VYRES_POINTER);
    EXPECT_EQ(address.GetResult(), K_VYRES_POINTER);
    EXPECT_EQ(list.WriteToXML(node, &document, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(list.WriteToXML(node, nullptr, document.GetOrCreateRoot()), K_VYRES_POINTER);
    EXPECT_EQ(list.GetResult(), K_VYRES_POINTER);

    // A parent of another document cannot take the element; the steps after that succeed,
    // but the writer still reports the failure.
    CVyXMLDocument other;
    address.SetIdentifier("1");
    address.SetCity("Kiel");
    EXPECT_EQ(address.WriteToXML(node, &document, other.GetOrCreateRoot()), K_VYRES_FAIL);
    EXPECT_NE(node, nullptr);
    AddAddress(list, "1");
    EXPECT_EQ(list.WriteToXML(node, &document, other.GetOrCreateRoot()), K_VYRES_FAIL);
    EXPECT_EQ(list.GetResult(), K_VYRES_FAIL);
}

}  // namespace
