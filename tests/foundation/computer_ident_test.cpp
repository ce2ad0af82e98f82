#include "foundation/computer_ident.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/host_resolver.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

// Answers from tables and counts the questions, so no test touches the network.
class CFakeResolver : public IVyHostResolver {
public:
    std::map<std::string, std::uint32_t> names;
    std::map<std::uint32_t, std::string> addresses;
    int questions = 0;

    bool ResolveName(const std::string& name, std::uint32_t& address) override {
        ++questions;
        auto it = names.find(name);
        if (it == names.end()) return false;
        address = it->second;
        return true;
    }
    bool ResolveAddress(std::uint32_t address, std::string& name) override {
        ++questions;
        auto it = addresses.find(address);
        if (it == addresses.end()) return false;
        name = it->second;
        return true;
    }
};

CVyComputerIdent Ident(const std::string& name, const std::string& address, std::uint32_t port = 0) {
    CVyComputerIdent ident;
    ident.SetName(name);
    ident.SetAddressText(address);
    ident.SetPort(port);
    return ident;
}

// --- values ------------------------------------------------------------------------------

TEST(CVyComputerIdent, KeyFollowsAddressAndPort) {
    CVyComputerIdent ident;
    std::string text;
    EXPECT_EQ(ident.GetAddressText(), "0.0.0.0");
    EXPECT_EQ(ident.GetKey(), 0u);
    EXPECT_EQ(ident.GetElementName(), "COMPUTER_IDENT");

    ident.SetAddressText("192.168.1.20");
    ident.SetPort(80);
    EXPECT_EQ(ident.GetKey(), 0xC0A8011400000050ull);
    EXPECT_EQ(ident.GetKeyText(text), "C0A801140050");
    EXPECT_EQ(ident.GetPortText(text), "80");

    ident.Set("phone", 0x0A000001u, 5060);
    EXPECT_EQ(ident.GetKey(), 0x0A000001000013C4ull);
    EXPECT_EQ(ident.GetAddressText(), "10.0.0.1");
}

TEST(CVyComputerIdent, SetPortTextRefusesNumbersThatAreNoPort) {
    struct Case {
        const char* text;
        VyResult result;
        std::uint32_t port;
    };
    const Case cases[] = {
        {"8080", K_VYRES_OK, 8080}, {" 65535", K_VYRES_OK, 65535}, {"", K_VYRES_OK, 0},
        {"80x", K_VYRES_OK, 80},    {"65536", K_VYRES_FAIL, 7},    {"-1", K_VYRES_FAIL, 7},
        {"99999999999", K_VYRES_FAIL, 7},
    };
    for (const Case& c : cases) {
        CVyComputerIdent ident;
        ident.SetPort(7);
        EXPECT_EQ(ident.SetPortText(c.text), c.result) << c.text;
        EXPECT_EQ(ident.GetPort(), c.port) << c.text;
        EXPECT_EQ(ident.GetKey(), c.port) << c.text;
    }
}

TEST(CVyComputerIdent, ResetClearsEverythingAndRestoresTheElementName) {
    CVyComputerIdent ident = Ident("phone", "10.0.0.1", 80);
    ident.SetIdentifier("id");
    ident.SetElementName("SERVER");
    ident.Reset();
    EXPECT_EQ(ident.GetName(), "");
    EXPECT_EQ(ident.GetIdentifier(), "");
    EXPECT_EQ(ident.GetAddressText(), "0.0.0.0");
    EXPECT_EQ(ident.GetPort(), 0u);
    EXPECT_EQ(ident.GetKey(), 0u);
    EXPECT_EQ(ident.GetElementName(), "COMPUTER_IDENT");
}

TEST(CVyComputerIdent, AssignmentKeepsIdentifierAndElementNameCloneCopiesAll) {
    CVyComputerIdent source = Ident("phone", "10.0.0.1", 80);
    source.SetIdentifier("source");
    CVyComputerIdent target;
    target.SetIdentifier("target");
    target.SetElementName("SERVER");
    target = source;
    EXPECT_EQ(target.IsEqual(source), 1);
    EXPECT_EQ(target.GetAddressText(), "10.0.0.1");
    EXPECT_EQ(target.GetIdentifier(), "target");
    EXPECT_EQ(target.GetElementName(), "SERVER");

    std::unique_ptr<CVyComputerIdent> clone;
    ASSERT_EQ(target.Clone(clone), K_VYRES_OK);
    EXPECT_EQ(clone->IsEqual(target), 1);
    EXPECT_EQ(clone->GetIdentifier(), "target");
    EXPECT_EQ(clone->GetElementName(), "SERVER");

    CVyComputerIdent renamed = source;
    renamed.SetName("Phone");
    EXPECT_EQ(renamed.IsEqual(source), 0);  // names compare byte for byte
}

TEST(CVyComputerIdent, IsSamePeer) {
    struct Case {
        const char* nameA;
        const char* addressA;
        std::uint32_t portA;
        const char* nameB;
        const char* addressB;
        std::uint32_t portB;
        bool comparePort;
        std::uint32_t answer;
    };
    const Case cases[] = {
        // Names are compared trimmed and without case.
        {"Phone", "0.0.0.0", 0, "phone ", "0.0.0.0", 0, false, K_VYPEER_SAME},
        {"Phone", "10.0.0.1", 0, "phone ", "10.0.0.2", 0, false, K_VYRES_FAIL},
        {"Phone", "10.0.0.1", 0, "phone", "10.0.0.1", 0, false, K_VYPEER_SAME},
        {"Phone", "10.0.0.1", 0, "phone", "0.0.0.0", 0, false, K_VYPEER_SAME},
        {"phone1", "10.0.0.1", 0, "phone2", "10.0.0.1", 0, false, K_VYPEER_DIFFERENT},
        // Without a name the addresses decide; an unset side matches anything.
        {"", "10.0.0.1", 0, "", "10.0.0.1", 0, false, K_VYPEER_SAME},
        {"", "10.0.0.1", 0, "phone", "10.0.0.2", 0, false, K_VYPEER_DIFFERENT},
        {"", "0.0.0.0", 0, "phone", "10.0.0.2", 0, false, K_VYPEER_SAME},
        {"", "0.0.0.0", 0, "", "0.0.0.0", 0, false, K_VYPEER_SAME},
        // Ports only count when asked for, and only for a SAME answer.
        {"phone", "10.0.0.1", 80, "phone", "10.0.0.1", 81, false, K_VYPEER_SAME},
        {"phone", "10.0.0.1", 80, "phone", "10.0.0.1", 81, true, K_VYPEER_DIFFERENT},
        {"", "0.0.0.0", 80, "phone", "10.0.0.1", 81, true, K_VYPEER_DIFFERENT},
        {"Phone", "10.0.0.1", 80, "phone", "10.0.0.2", 81, true, K_VYRES_FAIL},
    };
    for (const Case& c : cases) {
        const CVyComputerIdent a = Ident(c.nameA, c.addressA, c.portA);
        const CVyComputerIdent b = Ident(c.nameB, c.addressB, c.portB);
        EXPECT_EQ(a.IsSamePeer(b, c.comparePort), c.answer)
            << c.nameA << "/" << c.addressA << " vs " << c.nameB << "/" << c.addressB;
    }
}

TEST(CVyComputerIdent, SetHostTakesADottedAddressAndReverseResolvesOnlyWhenAsked) {
    CFakeResolver resolver;
    resolver.addresses[0xC0A80114u] = "phone.local";
    CVyComputerIdent ident;
    EXPECT_EQ(ident.SetHost("192.168.1.20", false, &resolver), K_VYRES_OK);
    EXPECT_EQ(ident.GetAddress(), 0xC0A80114u);
    EXPECT_EQ(ident.GetName(), "");
    EXPECT_EQ(resolver.questions, 0);

    EXPECT_EQ(ident.SetHost("192.168.1.20", true, &resolver), K_VYRES_OK);
    EXPECT_EQ(ident.GetName(), "phone.local");

    // A failed reverse look-up keeps the name it had.
    EXPECT_EQ(ident.SetHost("10.0.0.9", true, &resolver), K_VYRES_OK);
    EXPECT_EQ(ident.GetAddressText(), "10.0.0.9");
    EXPECT_EQ(ident.GetName(), "phone.local");
}

TEST(CVyComputerIdent, SetHostTakesANameAndForwardResolvesOnlyWhenAsked) {
    CFakeResolver resolver;
    resolver.names["phone.local"] = 0x0A000005u;
    CVyComputerIdent ident;
    ident.SetPort(80);
    EXPECT_EQ(ident.SetHost("phone.local", false, &resolver), K_VYRES_OK);
    EXPECT_EQ(ident.GetName(), "phone.local");
    EXPECT_EQ(ident.GetAddress(), 0u);

    EXPECT_EQ(ident.SetHost("phone.local", true, &resolver), K_VYRES_OK);
    EXPECT_EQ(ident.GetAddressText(), "10.0.0.5");
    EXPECT_EQ(ident.GetKey(), 0x0A00000500000050ull);

    EXPECT_EQ(ident.SetHost("unknown", true, &resolver), K_VYRES_OK);
    EXPECT_EQ(ident.GetName(), "unknown");
    EXPECT_EQ(ident.GetAddressText(), "10.0.0.5");
}

// --- list --------------------------------------------------------------------------------

TEST(CVyComputerIdentList, AddRefusesTheSamePeerWhateverThePort) {
    CVyComputerIdentList list;
    CVyComputerIdent* first = nullptr;
    ASSERT_EQ(list.Add(first, "phone", 0x0A000001u, 80), K_VYRES_OK);
    ASSERT_NE(first, nullptr);
    CVyComputerIdent* second = first;
    EXPECT_EQ(list.Add(second, "phone", 0x0A000001u, 81), K_VYRES_FAIL);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(list.GetResult(), K_VYRES_FAIL);
    // One name with two addresses is a conflict, not the same peer: it is taken.
    EXPECT_EQ(list.Add(second, "phone", 0x0A000002u, 80), K_VYRES_OK);
    EXPECT_EQ(list.Add(second, "other", 0x0A000003u, 80), K_VYRES_OK);
    EXPECT_EQ(list.GetCount(), 3u);
}

TEST(CVyComputerIdentList, FindRemoveAndWalk) {
    CVyComputerIdentList list;
    CVyComputerIdent* a = nullptr;
    CVyComputerIdent* b = nullptr;
    list.Add(a, "a", 0x0A000001u, 80);
    list.Add(b, "b", 0x0A000002u, 80);

    CVyComputerIdent* found = nullptr;
    EXPECT_EQ(list.Find(found, Ident("B", "10.0.0.2", 81), false), 1);
    EXPECT_EQ(found, b);
    EXPECT_EQ(list.Find(found, Ident("B", "10.0.0.2", 81), true), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(list.Contains(Ident("a", "0.0.0.0"), false), 1);

    std::unique_ptr<CVyComputerIdent> taken = list.Remove(a);
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(list.Remove(a), nullptr);
    CVyComputerIdent outside;
    CVyComputerIdent* outsidePointer = &outside;
    EXPECT_EQ(list.RemoveAndDelete(outsidePointer), 0);
    EXPECT_EQ(outsidePointer, &outside);

    CVyComputerIdentList::Position position;
    CVyComputerIdent* walked = nullptr;
    ASSERT_EQ(list.GetHeadPosition(position), 1);
    EXPECT_EQ(list.GetNext(walked, position), 1);
    EXPECT_EQ(walked, b);
    EXPECT_EQ(list.GetNext(walked, position), 0);
    EXPECT_EQ(walked, nullptr);

    EXPECT_EQ(list.RemoveMatching(Ident("b", "0.0.0.0"), false), 1);
    EXPECT_EQ(list.GetHeadPosition(position), 0);
}

TEST(CVyComputerIdentList, AssignmentClonesEveryEntryInOrder) {
    CVyComputerIdentList source;
    source.SetIdentifier("local");
    CVyComputerIdent* entry = nullptr;
    source.Add(entry, "a", 0x0A000001u, 1);
    entry->SetIdentifier("first");
    source.Add(entry, "b", 0x0A000002u, 2);

    CVyComputerIdentList copy;
    copy.Add(entry, "old", 1, 1);
    copy = source;
    ASSERT_EQ(copy.GetCount(), 2u);
    EXPECT_EQ(copy.GetIdentifier(), "local");
    CVyComputerIdentList::Position position;
    copy.GetHeadPosition(position);
    copy.GetNext(entry, position);
    EXPECT_EQ(entry->GetName(), "a");
    EXPECT_EQ(entry->GetIdentifier(), "first");
    copy.GetNext(entry, position);
    EXPECT_EQ(entry->GetName(), "b");
}

// --- XML form ----------------------------------------------------------------------------

std::string TextOf(CVyXMLDocument& document) {
    CVyXMLDataNode* root = document.GetOrCreateRoot();
    EXPECT_EQ(root->BuildText(), K_VYRES_OK);
    std::string text = root->GetText();
    root->ClearText();
    return text;
}

std::string Write(const CVyComputerIdent& ident) {
    CVyXMLDocument document;
    EXPECT_EQ(ident.WriteToXML(&document, document.GetOrCreateRoot()), K_VYRES_OK);
    return TextOf(document);
}

const CVyXMLData* ParseAndFind(CVyXMLDocument& document, const std::string& text, const char* name) {
    EXPECT_EQ(document.Parse(text), K_VYRES_OK) << text;
    CVyXMLData* found = nullptr;
    document.FindNodeByName(found, name, K_VYXML_ANY);
    return found;
}

TEST(ComputerIdentXml, WritesOnlyTheFieldsThatAreSet) {
    CVyComputerIdent ident;
    ident.SetIdentifier("phone-1");
    ident.SetAddressText("10.0.0.1");
    EXPECT_EQ(Write(ident), "<COMPUTER_IDENT identifier=\"phone-1\"><ipaddr>10.0.0.1</ipaddr></COMPUTER_IDENT>");

    ident.SetName("snom");
    ident.SetPort(80);
    EXPECT_EQ(Write(ident),
              "<COMPUTER_IDENT identifier=\"phone-1\"><name>snom</name><ipaddr>10.0.0.1</ipaddr>"
              "<port>80</port></COMPUTER_IDENT>");

    CVyXMLDocument document;
    EXPECT_EQ(ident.WriteToXML(nullptr, document.GetOrCreateRoot()), K_VYRES_POINTER);
    EXPECT_EQ(ident.WriteToXML(&document, nullptr), K_VYRES_POINTER);
}

TEST(ComputerIdentXml, RoundTripsThroughTextWithAnEncodedName) {
    CVyComputerIdent ident;
    ident.SetIdentifier("phone-1");
    ident.SetName("B\xFCro <2> & Flur");
    ident.SetAddressText("192.168.1.20");
    ident.SetPort(8080);
    const std::string text = Write(ident);
    EXPECT_EQ(text.find("<2>"), std::string::npos) << text;

    CVyXMLDocument document;
    const CVyXMLData* node = ParseAndFind(document, text, K_VYCOMPUTER_IDENT_ELEMENT);
    ASSERT_NE(node, nullptr);
    CVyComputerIdent read;
    EXPECT_EQ(read.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(read.IsEqual(ident), 1) << read.GetName();
    EXPECT_EQ(read.GetIdentifier(), "phone-1");
}

TEST(ComputerIdentXml, ReadingChecksNameAndIdentifierAndKeepsMissingFields) {
    struct Case {
        const char* text;
        VyResult result;
        const char* name;
        const char* address;
        std::uint32_t port;
    };
    const Case cases[] = {
        {"<OTHER identifier=\"x\"><name>n</name></OTHER>", K_VYRES_OK, "old", "10.0.0.9", 9},
        {"<COMPUTER_IDENT><name>n</name></COMPUTER_IDENT>", K_VYRES_NOTFOUND, "old", "10.0.0.9", 9},
        {"<COMPUTER_IDENT identifier=\"x\"><name>n</name></COMPUTER_IDENT>", K_VYRES_OK, "n", "10.0.0.9", 9},
        {"<COMPUTER_IDENT identifier=\"x\" />", K_VYRES_OK, "old", "10.0.0.9", 9},
        {"<COMPUTER_IDENT identifier=\"x\"><port>70000</port><name>n</name></COMPUTER_IDENT>", K_VYRES_FAIL,
         "n", "10.0.0.9", 9},
        {"<COMPUTER_IDENT identifier=\"x\"><other>1</other><ipaddr>1.2.3.4</ipaddr></COMPUTER_IDENT>",
         K_VYRES_OK, "old", "1.2.3.4", 9},
    };
    for (const Case& c : cases) {
        CVyXMLDocument document;
        ASSERT_EQ(document.Parse(c.text), K_VYRES_OK) << c.text;
        const CVyXMLData* node = document.GetRoot()->Children().front();
        CVyComputerIdent ident = Ident("old", "10.0.0.9", 9);
        EXPECT_EQ(ident.ReadFromXML(node), c.result) << c.text;
        EXPECT_EQ(ident.GetName(), c.name) << c.text;
        EXPECT_EQ(ident.GetAddressText(), c.address) << c.text;
        EXPECT_EQ(ident.GetPort(), c.port) << c.text;
    }
    CVyComputerIdent ident;
    EXPECT_EQ(ident.ReadFromXML(nullptr), K_VYRES_POINTER);
}

TEST(ComputerIdentXml, AnIdentityUnderAnotherElementNameReadsOnlyThatName) {
    CVyComputerIdent server;
    server.SetElementName("SERVER");
    server.SetIdentifier("sip");
    server.SetAddressText("10.0.0.7");
    const std::string text = Write(server);
    EXPECT_EQ(text.rfind("<SERVER ", 0), 0u) << text;

    CVyXMLDocument document;
    const CVyXMLData* node = ParseAndFind(document, text, "SERVER");
    ASSERT_NE(node, nullptr);
    CVyComputerIdent plain;
    EXPECT_EQ(plain.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(plain.GetAddress(), 0u);
    CVyComputerIdent named;
    named.SetElementName("SERVER");
    EXPECT_EQ(named.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(named.GetAddressText(), "10.0.0.7");
}

TEST(ComputerIdentListXml, RoundTripsThroughText) {
    CVyComputerIdentList list;
    list.SetIdentifier("addresses");
    CVyComputerIdent* entry = nullptr;
    list.Add(entry, "", 0x7F000001u, 0);
    entry->SetIdentifier("loopback");
    list.Add(entry, "host & <lan>", 0xC0A80114u, 59995);
    entry->SetIdentifier("lan");

    CVyXMLDocument written;
    ASSERT_EQ(list.WriteToXML(&written, written.GetOrCreateRoot()), K_VYRES_OK);
    const std::string text = TextOf(written);

    CVyXMLDocument document;
    const CVyXMLData* node = ParseAndFind(document, text, K_VYCOMPUTER_IDENT_LIST_ELEMENT);
    ASSERT_NE(node, nullptr) << text;
    CVyComputerIdentList read;
    EXPECT_EQ(read.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(read.GetIdentifier(), "addresses");
    ASSERT_EQ(read.GetCount(), 2u);

    CVyComputerIdentList::Position expected;
    CVyComputerIdentList::Position actual;
    list.GetHeadPosition(expected);
    read.GetHeadPosition(actual);
    CVyComputerIdent* a = nullptr;
    CVyComputerIdent* b = nullptr;
    while (list.GetNext(a, expected) && read.GetNext(b, actual)) {
        EXPECT_EQ(b->IsEqual(*a), 1) << b->GetName();
        EXPECT_EQ(b->GetIdentifier(), a->GetIdentifier());
    }
}

TEST(ComputerIdentListXml, ReadingSkipsOtherChildrenAndDropsBrokenEntries) {
    const std::string text =
        "<COMPUTER_IDENT_LIST identifier=\"l\">"
        "<COMPUTER_IDENT identifier=\"a\"><ipaddr>10.0.0.1</ipaddr></COMPUTER_IDENT>"
        "<OTHER identifier=\"o\"><ipaddr>10.0.0.2</ipaddr></OTHER>"
        "<COMPUTER_IDENT><ipaddr>10.0.0.3</ipaddr></COMPUTER_IDENT>"
        "<COMPUTER_IDENT identifier=\"c\" />"
        "</COMPUTER_IDENT_LIST>";
    CVyXMLDocument document;
    const CVyXMLData* node = ParseAndFind(document, text, K_VYCOMPUTER_IDENT_LIST_ELEMENT);
    ASSERT_NE(node, nullptr);
    CVyComputerIdentList list;
    CVyComputerIdent* kept = nullptr;
    list.Add(kept, "kept", 1, 1);
    // The entry without identifier is dropped with its code; the rest is read.
    EXPECT_EQ(list.ReadFromXML(node), K_VYRES_NOTFOUND);
    ASSERT_EQ(list.GetCount(), 3u);
    CVyComputerIdentList::Position position;
    list.GetHeadPosition(position);
    std::vector<std::string> identifiers;
    for (CVyComputerIdent* entry = nullptr; list.GetNext(entry, position);) identifiers.push_back(entry->GetIdentifier());
    EXPECT_EQ(identifiers, (std::vector<std::string>{"", "a", "c"}));

    CVyXMLDocument missing;
    ASSERT_EQ(missing.Parse("<COMPUTER_IDENT_LIST><COMPUTER_IDENT identifier=\"a\" /></COMPUTER_IDENT_LIST>"),
              K_VYRES_OK);
    CVyComputerIdentList untouched;
    EXPECT_EQ(untouched.ReadFromXML(missing.GetRoot()->Children().front()), K_VYRES_NOTFOUND);
    EXPECT_EQ(untouched.GetCount(), 0u);
}

}  // namespace
