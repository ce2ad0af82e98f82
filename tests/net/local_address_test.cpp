#include "net/local_address.h"

#include <gtest/gtest.h>

#include "foundation/computer_ident.h"
#include "local_address_fake.h"
#include "threads/data_types.h"
#include "threads/message.h"
#include "threads/record_types.h"

namespace {

TEST(LocalAddressTest, ChoiceSkipsLoopbackAndLinkLocalWhileAnotherExists) {
    struct CCase {
        const char* what;
        std::vector<std::uint32_t> table;
        std::uint32_t expected;
    };
    const std::vector<CCase> cases = {
        {"loopback listed first", {Ip(127, 0, 0, 1), Ip(192, 168, 1, 20)}, Ip(192, 168, 1, 20)},
        {"link-local before the real one", {Ip(169, 254, 3, 4), Ip(10, 0, 0, 7), Ip(192, 168, 1, 20)}, Ip(10, 0, 0, 7)},
        {"zero entries are skipped", {0, Ip(127, 0, 0, 1), 0, Ip(172, 16, 0, 9)}, Ip(172, 16, 0, 9)},
        {"only link-local and loopback", {Ip(127, 0, 0, 1), Ip(169, 254, 9, 9), Ip(169, 254, 1, 1)}, Ip(169, 254, 9, 9)},
        {"only loopback", {Ip(127, 0, 1, 1), Ip(127, 0, 0, 1)}, Ip(127, 0, 1, 1)},
        {"nothing but zeros", {0, 0}, 0},
        {"empty table", {}, 0},
        {"169.253 and 128 are ordinary", {Ip(127, 9, 9, 9), Ip(169, 253, 1, 1)}, Ip(169, 253, 1, 1)},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(VyChooseLocalAddress(c.table), c.expected) << c.what;
    }
}

TEST(LocalAddressTest, IdentWithoutNameGetsHostNameAndChosenAddress) {
    CFakeLocalAddressSource source;
    source.table = {Ip(127, 0, 0, 1), Ip(192, 168, 1, 20)};
    CVyComputerIdent ident;
    ident.SetPort(8080);

    EXPECT_EQ(VyFillLocalIdent(ident, source), K_VYRES_OK);
    EXPECT_EQ(ident.GetName(), "deskhost");
    EXPECT_EQ(ident.GetAddressText(), "192.168.1.20");
    EXPECT_EQ(ident.GetPort(), 8080u);

    // No nonzero entry: the address stays 0.0.0.0.
    source.table = {0};
    CVyComputerIdent empty;
    EXPECT_EQ(VyFillLocalIdent(empty, source), K_VYRES_OK);
    EXPECT_EQ(empty.GetAddressText(), "0.0.0.0");
    EXPECT_EQ(empty.GetName(), "deskhost");
}

TEST(LocalAddressTest, UnreadableTableFailsAndChangesNothing) {
    CFakeLocalAddressSource source;
    source.tableResult = K_VYRES_FAIL;
    CVyComputerIdent ident;
    EXPECT_EQ(VyFillLocalIdent(ident, source), K_VYRES_FAIL);
    EXPECT_EQ(ident.GetName(), "");
    EXPECT_EQ(ident.GetAddress(), 0u);
}

TEST(LocalAddressTest, NamedIdentIsResolvedAndAddressedIdentLeftAlone) {
    CFakeLocalAddressSource source;
    source.names["phone7"] = {Ip(10, 1, 2, 3), Ip(10, 1, 2, 4)};

    CVyComputerIdent named;
    named.SetName("phone7");
    EXPECT_EQ(VyFillLocalIdent(named, source), K_VYRES_OK);
    EXPECT_EQ(named.GetAddressText(), "10.1.2.3");

    CVyComputerIdent unknown;
    unknown.SetName("nowhere");
    EXPECT_EQ(VyFillLocalIdent(unknown, source), K_VYRES_POINTER);
    EXPECT_EQ(unknown.GetAddress(), 0u);

    CVyComputerIdent addressed;
    addressed.Set("phone7", Ip(192, 168, 5, 5), 80);
    EXPECT_EQ(VyFillLocalIdent(addressed, source), K_VYRES_OK);
    EXPECT_EQ(addressed.GetAddressText(), "192.168.5.5");
}

TEST(LocalAddressTest, ListTakesTheFirstTenAddressesOfTheHostName) {
    CFakeLocalAddressSource source;
    for (std::uint32_t n = 1; n <= 12; ++n) {
        source.names["deskhost"].push_back(Ip(10, 0, 0, n));
    }
    CVyComputerIdentList list;
    CVyComputerIdent* stale = nullptr;
    list.Add(stale, "old", Ip(1, 1, 1, 1), 5);

    EXPECT_EQ(VyFillLocalIdentList(list, source), K_VYRES_OK);
    ASSERT_EQ(list.GetCount(), 10u);
    CVyComputerIdentList::Position position;
    list.GetHeadPosition(position);
    CVyComputerIdent* entry = nullptr;
    std::uint32_t n = 1;
    while (list.GetNext(entry, position)) {
        EXPECT_EQ(entry->GetName(), "deskhost");
        EXPECT_EQ(entry->GetAddress(), Ip(10, 0, 0, n));
        EXPECT_EQ(entry->GetPort(), 0u);
        ++n;
    }

    source.names.clear();
    EXPECT_EQ(VyFillLocalIdentList(list, source), K_VYRES_POINTER);
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(LocalAddressTest, RequestIsFilledByItsDataType) {
    VyRegisterThreadLayerTypes();
    CFakeLocalAddressSource source;
    source.table = {Ip(192, 168, 1, 20)};
    source.names["deskhost"] = {Ip(192, 168, 1, 20)};

    CVyMessage* ident = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(ident, K_VYDATATYPE_COMPUTERIDENT));
    EXPECT_EQ(VyFillLocalAddressRequest(ident, source, false), K_VYRES_OK);
    EXPECT_EQ(reinterpret_cast<CVyComputerIdent*>(ident->GetData())->GetAddressText(), "192.168.1.20");
    CVyMessage::ReleaseMessage(ident);

    CVyMessage* list = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(list, K_VYDATATYPE_COMPUTERIDENT_HANDLER));
    EXPECT_EQ(VyFillLocalAddressRequest(list, source, false), K_VYRES_FAIL);
    EXPECT_EQ(VyFillLocalAddressRequest(list, source, true), K_VYRES_OK);
    EXPECT_EQ(reinterpret_cast<CVyComputerIdentList*>(list->GetData())->GetCount(), 1u);
    CVyMessage::ReleaseMessage(list);

    CVyMessage* bare = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessage(bare));
    EXPECT_EQ(VyFillLocalAddressRequest(bare, source, true), K_VYRES_POINTER);
    EXPECT_EQ(VyFillLocalAddressRequest(nullptr, source, true), K_VYRES_POINTER);
    CVyMessage::ReleaseMessage(bare);
}

}  // namespace
