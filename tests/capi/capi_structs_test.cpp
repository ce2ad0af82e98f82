// The CAPI parameter structs: wire forms written, received forms read, and every read kept
// inside its struct and the received message.
#include "capi/capi_structs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capi/capi_results.h"
#include "case_name.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

template <typename WriteFn>
Bytes Written(WriteFn write) {
    Bytes buffer(512, 0xEE);
    CVyCAPIWriter writer(buffer.data(), 0, buffer.size());
    write(writer);
    EXPECT_FALSE(writer.HasFailed());
    buffer.resize(writer.GetPosition());
    return buffer;
}

Bytes Digits(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Join(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace

TEST(CapiPartyNumber, WiresOfTheCalledAndCallingForms) {
    CAPIPartyNumber called(K_CAPI_IE_CALLED_PARTY_NUMBER);
    called.Set("1234567", 0, 1);
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) { called.Write(w); }), Join({8, 0x81}, Digits("1234567")));

    // Without digits the called number is one length byte, and the next parameter follows.
    CAPIPartyNumber empty(K_CAPI_IE_CALLED_PARTY_NUMBER);
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) {
                  empty.Write(w);
                  w.WriteByte(0x55);
              }),
              (Bytes{0, 0x55}));

    CAPIPartyNumber calling(K_CAPI_IE_CALLING_PARTY_NUMBER);
    calling.Set("42", 0, 1, 1, 3);
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) { calling.Write(w, true); }), Join({4, 0x01, 0xA3}, Digits("42")));
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) { calling.Write(w, false); }), Join({3, 0x81}, Digits("42")));
    // The calling form writes octets 3 and 3a also without digits.
    CAPIPartyNumber anonymous(K_CAPI_IE_CALLING_PARTY_NUMBER);
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) { anonymous.Write(w, true); }), (Bytes{2, 0x00, 0x80}));
}

TEST(CapiPartyNumber, DigitsFromTextUpTo33Characters) {
    CAPIPartyNumber number(K_CAPI_IE_CALLED_PARTY_NUMBER);
    const std::string longest(33, '7');
    EXPECT_EQ(number.Set(longest, 0, 1), K_VYRES_OK);
    EXPECT_EQ(number.GetDigits(), longest);
    EXPECT_EQ(number.Set(std::string(34, '7'), 0, 1), K_VYRES_OK);
    EXPECT_EQ(number.GetDigits(), "");
}

struct PartyReadCase {
    const char* why;
    std::uint8_t identifier;
    Bytes wire;
    std::size_t end;  // received bytes; the struct may claim more
    VyResult result;
    std::uint32_t type, plan, presentation, screening;
    std::string digits;
    std::size_t cursorAfter;
};

class CapiPartyNumberRead : public ::testing::TestWithParam<PartyReadCase> {};

TEST_P(CapiPartyNumberRead, ReadsWithinTheStructAndTheMessage) {
    const PartyReadCase& c = GetParam();
    CAPIPartyNumber number(c.identifier);
    // A number from an earlier message, which must not survive a read.
    number.Set("999", 2, 2, 1, 3);
    CVyCAPIReader reader(c.wire.data(), 0, c.end);
    EXPECT_EQ(number.Read(reader), c.result) << c.why;
    EXPECT_EQ(number.GetTypeOfNumber(), c.type) << c.why;
    EXPECT_EQ(number.GetNumberingPlan(), c.plan) << c.why;
    EXPECT_EQ(number.GetPresentation(), c.presentation) << c.why;
    EXPECT_EQ(number.GetScreening(), c.screening) << c.why;
    EXPECT_EQ(number.GetDigits(), c.digits) << c.why;
    EXPECT_EQ(reader.GetPosition(), c.cursorAfter) << c.why;
    EXPECT_EQ(reader.HasFailed(), c.result != K_VYRES_OK) << c.why;
}

const std::string k32(32, '5');
const std::string k33(33, '5');

INSTANTIATE_TEST_SUITE_P(
    Cases, CapiPartyNumberRead,
    ::testing::Values(
        PartyReadCase{"called number", K_CAPI_IE_CALLED_PARTY_NUMBER, Join({4, 0xA1}, Digits("123")), 5, K_VYRES_OK, 2,
                      1, 1, 3, "123", 5},
        PartyReadCase{"calling number with octet 3a", K_CAPI_IE_CALLING_PARTY_NUMBER,
                      Join({4, 0x21, 0xA3}, Digits("77")), 5, K_VYRES_OK, 2, 1, 1, 3, "77", 5},
        PartyReadCase{"octet 3 with bit 8 has no 3a: indicators stay", K_CAPI_IE_CALLING_PARTY_NUMBER,
                      Join({3, 0x81}, Digits("56")), 4, K_VYRES_OK, 0, 1, 1, 3, "56", 4},
        PartyReadCase{"length 0 is an absent number", K_CAPI_IE_CALLING_PARTY_NUMBER, {0, 0x99}, 2, K_VYRES_OK, 0, 0,
                      0, 0, "", 1},
        PartyReadCase{"calling form of length 1 lacks octet 3a", K_CAPI_IE_CALLING_PARTY_NUMBER, {1, 0x01}, 2,
                      K_VYRES_FAIL, 0, 0, 0, 0, "", 2},
        PartyReadCase{"a struct past the message end is refused", K_CAPI_IE_CALLED_PARTY_NUMBER,
                      Join({9, 0x81}, Digits("12")), 4, K_VYRES_FAIL, 0, 0, 0, 0, "", 4},
        PartyReadCase{"32 digit bytes are kept", K_CAPI_IE_CALLED_PARTY_NUMBER, Join({33, 0x81}, Digits(k32)), 34,
                      K_VYRES_OK, 0, 1, 1, 3, k32, 34},
        PartyReadCase{"33 digit bytes leave no digits, not the old ones", K_CAPI_IE_CALLED_PARTY_NUMBER,
                      Join({34, 0x81}, Digits(k33)), 35, K_VYRES_OK, 0, 1, 1, 3, "", 35}), CaseName());

TEST(CapiReader, ARefusedStructSaysWhere) {
    const Bytes wire = {0x11, 0x22, 9, 0x81, '1'};
    CVyCAPIReader reader(wire.data(), 2, wire.size());
    CAPIPartyNumber number(K_CAPI_IE_CALLED_PARTY_NUMBER);
    EXPECT_EQ(number.Read(reader), K_VYRES_FAIL);
    EXPECT_EQ(reader.GetErrorText(), "byte 2: struct runs past the message end");
}

TEST(CapiReader, AnEscapedLongStructIsSkippedAndRefused) {
    Bytes wire = {0xFF, 3, 0, 1, 2, 3, 0x55};
    CVyCAPIReader reader(wire.data(), 0, wire.size());
    CAPIRawStruct raw;
    EXPECT_EQ(raw.Read(reader), K_VYRES_FAIL);
    EXPECT_TRUE(raw.IsEmpty());
    EXPECT_EQ(reader.GetPosition(), 6u);
}

struct SubaddressCase {
    const char* why;
    std::uint32_t type;
    std::size_t count;
    VyResult result;
};

class CapiSubaddressLimits : public ::testing::TestWithParam<SubaddressCase> {};

TEST_P(CapiSubaddressLimits, SetAndReadKeepTheLimitOfTheType) {
    const SubaddressCase& c = GetParam();
    const Bytes information(c.count, 0x42);
    CAPISubaddress set(K_CAPI_IE_CALLING_PARTY_SUBADDRESS);
    EXPECT_EQ(set.Set(c.type, 1, information.data(), information.size()), c.result) << c.why;
    EXPECT_EQ(set.GetInformation().size(), c.result == K_VYRES_OK ? c.count : 0u) << c.why;

    // The same on the wire: octet 3 with the type, then the information.
    Bytes wire = Join({static_cast<std::uint8_t>(c.count + 1), static_cast<std::uint8_t>(0x80 | (c.type << 4))},
                      information);
    wire.push_back(0x55);
    CAPISubaddress read(K_CAPI_IE_CALLING_PARTY_SUBADDRESS);
    CVyCAPIReader reader(wire.data(), 0, wire.size());
    EXPECT_EQ(read.Read(reader), c.result) << c.why;
    EXPECT_EQ(read.GetInformation().size(), c.result == K_VYRES_OK ? c.count : 0u) << c.why;
    EXPECT_EQ(reader.GetPosition(), wire.size() - 1) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Cases, CapiSubaddressLimits,
                         ::testing::Values(SubaddressCase{"user, 64 bytes", K_CAPI_SUBADDRESS_USER, 64, K_VYRES_OK},
                                           SubaddressCase{"user, 65 bytes", K_CAPI_SUBADDRESS_USER, 65, K_VYRES_FAIL},
                                           SubaddressCase{"NSAP, 20 bytes", K_CAPI_SUBADDRESS_NSAP, 20, K_VYRES_OK},
                                           SubaddressCase{"NSAP, 21 bytes", K_CAPI_SUBADDRESS_NSAP, 21, K_VYRES_FAIL},
                                           SubaddressCase{"other type, 1 byte", 4, 1, K_VYRES_FAIL}), CaseName());

TEST(CapiSubaddress, WritesOctet3WithTypeAndIndicator) {
    const Bytes information = {0x10, 0x20};
    CAPISubaddress subaddress(K_CAPI_IE_CALLED_PARTY_SUBADDRESS);
    ASSERT_EQ(subaddress.Set(K_CAPI_SUBADDRESS_USER, 1, information.data(), information.size()), K_VYRES_OK);
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) { subaddress.Write(w); }), (Bytes{3, 0xA8, 0x10, 0x20}));
    subaddress.Clear();
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) { subaddress.Write(w); }), (Bytes{0}));
}

TEST(CapiCallStructs, ClearedWiresOfBProtocolBearerCapabilityAndHighLayer) {
    CAPIBProtocol protocol;
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) { protocol.Write(w); }), (Bytes{0}));
    protocol.Clear(0);
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) { protocol.Write(w); }), (Bytes{9, 1, 0, 1, 0, 0, 0, 0, 0, 0}));

    CAPIBearerCapability bc;
    bc.Clear(0);
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) { bc.Write(w); }), (Bytes{3, 0x80, 0x90, 0xA3}));

    CAPIHighLayerCompatibility hlc;
    hlc.Clear(0);
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) { hlc.Write(w, false); }), (Bytes{2, 0x91, 0x81}));
    hlc.extendedIdentification = 0x5E;
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) { hlc.Write(w, true); }), (Bytes{3, 0x91, 0x01, 0xDE}));
}

TEST(CapiBProtocol, ConfigurationsBeyondTheOneByteLengthAreRefused) {
    CAPIBProtocol protocol;
    protocol.Clear(0);
    const Bytes big(124, 0x33);
    ASSERT_EQ(protocol.b1Configuration.Set(big.data(), big.size()), K_VYRES_OK);
    ASSERT_EQ(protocol.b2Configuration.Set(big.data(), big.size()), K_VYRES_OK);
    Bytes buffer(600);
    CVyCAPIWriter writer(buffer.data(), 0, buffer.size());
    EXPECT_EQ(protocol.Write(writer), K_VYRES_FAIL);
    EXPECT_TRUE(writer.HasFailed());
}

TEST(CapiBearerCapability, ReadsOnlyTheOctetsItsStructHolds) {
    // A two-octet BC (no layer 1 octet) is followed by an HLC, which must stay intact.
    const Bytes wire = {2, 0x88, 0x90, 2, 0x91, 0x81};
    CVyCAPIReader reader(wire.data(), 0, wire.size());
    CAPIBearerCapability bc;
    EXPECT_EQ(bc.Read(reader), K_VYRES_OK);
    EXPECT_EQ(bc.transferCapability, 8u);
    EXPECT_EQ(bc.transferRate, 16u);
    EXPECT_EQ(bc.layer1Protocol, 0u);
    CAPIHighLayerCompatibility hlc;
    EXPECT_EQ(hlc.Read(reader), K_VYRES_OK);
    EXPECT_EQ(hlc.identification, 1u);
    EXPECT_EQ(hlc.extendedIdentification, 0u);
}

TEST(CapiAdditionalInfo, EmptyPartialAndOverrunningStructs) {
    CAPIAdditionalInfo info;
    const Bytes empty = {0};
    CVyCAPIReader emptyReader(empty.data(), 0, empty.size());
    EXPECT_EQ(info.Read(emptyReader), K_VYRES_OK);
    EXPECT_TRUE(info.bChannelInformation.IsEmpty());
    EXPECT_TRUE(info.sendingComplete.IsEmpty());
    EXPECT_EQ(info.GetCount(), 0u);

    // Two parts given; the others stay empty.
    const Bytes partial = {5, 1, 0x07, 2, '4', '2'};
    CVyCAPIReader partialReader(partial.data(), 0, partial.size());
    EXPECT_EQ(info.Read(partialReader), K_VYRES_OK);
    EXPECT_EQ(info.bChannelInformation.GetBytes(), (Bytes{0x07}));
    EXPECT_EQ(info.keypadFacility.GetBytes(), Digits("42"));
    EXPECT_TRUE(info.userUserData.IsEmpty());
    EXPECT_EQ(info.GetCount(), 0u);

    // A part that claims more than its Additional Info holds is refused with the whole.
    const Bytes overrun = {3, 1, 0x07, 9, 0x55, 0x55, 0x55};
    CVyCAPIReader overrunReader(overrun.data(), 0, overrun.size());
    EXPECT_EQ(info.Read(overrunReader), K_VYRES_FAIL);
    EXPECT_TRUE(info.bChannelInformation.IsEmpty());
    EXPECT_EQ(overrunReader.GetPosition(), 4u);

    CAPIAdditionalInfo written;
    const Bytes keypad = {'1'};
    written.keypadFacility.Set(keypad.data(), keypad.size());
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) { written.Write(w); }), (Bytes{6, 0, 1, '1', 0, 0, 0}));
    EXPECT_EQ(written.GetCount(), 6u);
}

TEST(CapiFacilityParameter, RequestsAndIndications) {
    CAPIFacilityParameter facility;
    facility.function = K_CAPI_SS_HOLD;
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) { facility.WriteRequest(w); }), (Bytes{3, 2, 0, 0}));
    facility.function = K_CAPI_SS_ECT;
    facility.otherPlci = 0x00000201;
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) { facility.WriteRequest(w); }), (Bytes{7, 6, 0, 4, 0x01, 0x02, 0, 0}));
    facility.function = 0x0007;
    EXPECT_EQ(Written([&](CVyCAPIWriter& w) { facility.WriteRequest(w); }), (Bytes{2, 7, 0}));

    const Bytes hold = {5, 2, 0, 2, 0x11, 0x36};
    CVyCAPIReader holdReader(hold.data(), 0, hold.size());
    EXPECT_EQ(facility.ReadIndication(holdReader), K_VYRES_OK);
    EXPECT_EQ(facility.function, 2u);
    EXPECT_EQ(facility.reason, 0x3611);

    // Hold without its service-specific struct: no reason to read.
    const Bytes bare = {2, 2, 0};
    CVyCAPIReader bareReader(bare.data(), 0, bare.size());
    EXPECT_EQ(facility.ReadIndication(bareReader), K_VYRES_FAIL);
    EXPECT_EQ(facility.reason, 0);
}
