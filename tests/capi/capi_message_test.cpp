// The CAPI message: requests and responses built into the wire buffer, received messages
// parsed, and both kept inside the buffer and the received bytes.
#include "capi/capi_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Wire(const CVyCAPIMessage& message) {
    return Bytes(message.GetWire(), message.GetWire() + message.GetTotalLength());
}

// A received message: header (total length filled in) and parameters.
Bytes Received(std::uint8_t command, std::uint8_t subcommand, std::uint16_t number, const Bytes& parameters) {
    Bytes wire = {0, 0, 3, 0, command, subcommand, static_cast<std::uint8_t>(number & 0xFF),
                  static_cast<std::uint8_t>(number >> 8)};
    wire.insert(wire.end(), parameters.begin(), parameters.end());
    wire[0] = static_cast<std::uint8_t>(wire.size() & 0xFF);
    wire[1] = static_cast<std::uint8_t>(wire.size() >> 8);
    return wire;
}

Bytes Join(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace

TEST(CapiMessage, ListenRequestIsThe26BytesOfTheStandard) {
    CVyCAPIMessage message;
    message.controller = 1;
    message.infoMask = 0x30;
    message.cipValue = 0x11;
    message.applId = 3;
    ASSERT_EQ(message.BuildListenReq(7), K_VYRES_OK);
    EXPECT_EQ(Wire(message), (Bytes{26, 0, 3, 0, 0x05, 0x80, 7, 0, 1, 0, 0, 0, 0x30, 0, 0, 0, 0x11, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0}));
    EXPECT_EQ(message.GetMessageNumber(), 7);
}

TEST(CapiMessage, LengthsOfTheFixedResponses) {
    struct Case {
        const char* name;
        VyResult (CVyCAPIMessage::*build)(std::uint16_t);
        std::uint8_t command;
        std::size_t length;
    };
    const Case cases[] = {
        {"CONNECT_ACTIVE_RESP", &CVyCAPIMessage::BuildConnectActiveResp, K_CAPI_CMD_CONNECT_ACTIVE, 12},
        {"DISCONNECT_RESP", &CVyCAPIMessage::BuildDisconnectResp, K_CAPI_CMD_DISCONNECT, 12},
        {"INFO_RESP", &CVyCAPIMessage::BuildInfoResp, K_CAPI_CMD_INFO, 12},
        {"CONNECT_B3_ACTIVE_RESP", &CVyCAPIMessage::BuildConnectB3ActiveResp, K_CAPI_CMD_CONNECT_B3_ACTIVE, 12},
        {"DISCONNECT_B3_RESP", &CVyCAPIMessage::BuildDisconnectB3Resp, K_CAPI_CMD_DISCONNECT_B3, 12},
        {"DATA_B3_RESP", &CVyCAPIMessage::BuildDataB3Resp, K_CAPI_CMD_DATA_B3, 14},
    };
    for (const Case& c : cases) {
        CVyCAPIMessage message;
        message.plci = 0x0101;
        message.ncci = 0x00010101;
        message.dataHandle = 0x2A;
        ASSERT_EQ((message.*c.build)(9), K_VYRES_OK) << c.name;
        EXPECT_EQ(message.GetTotalLength(), c.length) << c.name;
        EXPECT_EQ(message.GetCommand(), c.command) << c.name;
        EXPECT_EQ(message.GetSubcommand(), K_CAPI_SUB_RESP) << c.name;
    }
    CVyCAPIMessage data;
    data.ncci = 0x00010101;
    data.dataHandle = 0x2A;
    data.BuildDataB3Resp(4);
    EXPECT_EQ(Wire(data), (Bytes{14, 0, 0, 0, 0x86, 0x83, 4, 0, 0x01, 0x01, 0x01, 0x00, 0x2A, 0}));
}

TEST(CapiMessage, ClearedConnectRequestWritesEveryCallStruct) {
    CVyCAPIMessage message;
    message.controller = 1;
    message.cipValue = 16;
    ASSERT_EQ(message.BuildConnectReq(1), K_VYRES_OK);
    const Bytes expected = Join({0, 0, 0, 0, 0x02, 0x80, 1, 0, 1, 0, 0, 0, 16, 0},
                                {0,                              // called party number: none
                                 2, 0x00, 0x80,                  // calling party number, octets 3 and 3a
                                 0, 0,                           // subaddresses
                                 9, 1, 0, 1, 0, 0, 0, 0, 0, 0,   // B protocol 1, 1, 0
                                 3, 0x80, 0x90, 0xA3,            // BC
                                 0,                              // LLC
                                 2, 0x91, 0x81,                  // HLC
                                 5, 0, 0, 0, 0, 0});             // Additional Info
    Bytes wire = Wire(message);
    ASSERT_EQ(wire.size(), expected.size());
    wire[0] = wire[1] = 0;
    EXPECT_EQ(wire, expected);
}

TEST(CapiMessage, AnOversizedConnectRequestIsRefusedAndLeavesNothingToSend) {
    CVyCAPIMessage message;
    message.applId = 1;
    ASSERT_EQ(message.BuildConnectActiveResp(1), K_VYRES_OK);
    const Bytes big(K_CAPI_STRUCT_MAX, 0x44);
    message.additionalInfo.userUserData.Set(big.data(), big.size());
    message.additionalInfo.facilityDataArray.Set(big.data(), big.size());
    EXPECT_EQ(message.BuildConnectReq(2), K_VYRES_FAIL);
    EXPECT_EQ(message.GetTotalLength(), 0);
    EXPECT_NE(message.GetErrorText(), "");
}

TEST(CapiMessage, FacilityResponseLengthDependsOnTheFunction) {
    CVyCAPIMessage message;
    message.facility.address = 0x0101;
    message.facility.function = K_CAPI_SS_RESPONSE_WITH_VALUE;
    message.facility.responseValue = 0x0005;
    ASSERT_EQ(message.BuildFacilityResp(3), K_VYRES_OK);
    EXPECT_EQ(Wire(message),
              (Bytes{20, 0, 0, 0, 0x80, 0x83, 3, 0, 0x01, 0x01, 0, 0, 3, 0, 5, 0x0E, 0x80, 2, 5, 0}));
    message.facility.function = K_CAPI_SS_HOLD;
    ASSERT_EQ(message.BuildFacilityResp(3), K_VYRES_OK);
    EXPECT_EQ(message.GetTotalLength(), 18);

    message.facility.function = K_CAPI_SS_ECT;
    message.facility.otherPlci = 0x0201;
    ASSERT_EQ(message.BuildFacilityReq(4), K_VYRES_OK);
    EXPECT_EQ(Wire(message),
              (Bytes{22, 0, 0, 0, 0x80, 0x80, 4, 0, 0x01, 0x01, 0, 0, 3, 0, 7, 6, 0, 4, 0x01, 0x02, 0, 0}));
}

TEST(CapiMessage, ConnectB3IndicationGivesThePlciOfItsNcci) {
    const Bytes wire = Received(K_CAPI_CMD_CONNECT_B3, K_CAPI_SUB_IND, 0x4001, {0x01, 0x01, 0x01, 0x00, 0});
    CVyCAPIMessage message;
    ASSERT_EQ(message.ParseConnectB3Ind(wire.data(), wire.size()), K_VYRES_OK);
    EXPECT_EQ(message.ncci, 0x00010101u);
    EXPECT_EQ(message.plci, 0x0101u);
    EXPECT_EQ(message.GetMessageNumber(), 0x4001);
}

TEST(CapiMessage, ConnectIndicationFillsTheCallStructs) {
    const Bytes parameters = {
        0x01, 0x01, 0, 0,         // PLCI
        16, 0,                    // CIP
        4, 0x81, '7', '0', '1',   // called
        4, 0x01, 0x80, '4', '2',  // calling, with octet 3a
        0,                        // called subaddress
        3, 0xA0, 'h', 'i',        // calling subaddress, user specified
        3, 0x80, 0x90, 0xA3,      // BC
        0,                        // LLC
        2, 0x91, 0x81,            // HLC
        0,                        // Additional Info
        3, 0x81, '9', '9',        // second calling number
    };
    const Bytes wire = Received(K_CAPI_CMD_CONNECT, K_CAPI_SUB_IND, 0x4002, parameters);
    CVyCAPIMessage message;
    ASSERT_EQ(message.ParseConnectInd(wire.data(), wire.size()), K_VYRES_OK) << message.GetErrorText();
    EXPECT_EQ(message.plci, 0x0101u);
    EXPECT_EQ(message.cipValue, 16u);
    EXPECT_EQ(message.calledPartyNumber.GetDigits(), "701");
    EXPECT_EQ(message.callingPartyNumber.GetDigits(), "42");
    EXPECT_EQ(message.callingPartySubaddress.GetInformation(), (Bytes{'h', 'i'}));
    EXPECT_EQ(message.bc.transferRate, 16u);
    EXPECT_EQ(message.hlc.identification, 1u);
    EXPECT_EQ(message.secondCallingPartyNumber.GetDigits(), "99");
}

TEST(CapiMessage, ATruncatedMessageIsNotReadPastItsEnd) {
    // The header claims the whole CONNECT_IND, but only 20 bytes arrived: the calling
    // number crosses the end and is refused; the values before it stay.
    const Bytes whole = Received(K_CAPI_CMD_CONNECT, K_CAPI_SUB_IND, 1,
                                 {0x01, 0x01, 0, 0, 16, 0, 4, 0x81, '7', '0', '1', 4, 0x01, 0x80, '4', '2', 0, 0});
    CVyCAPIMessage message;
    message.callingPartyNumber.Set("555", 0, 1, 0, 0);
    ASSERT_EQ(message.ParseConnectInd(whole.data(), 20), K_VYRES_FAIL);
    EXPECT_EQ(message.calledPartyNumber.GetDigits(), "701");
    EXPECT_EQ(message.callingPartyNumber.GetDigits(), "");
    EXPECT_EQ(message.GetErrorText(), "byte 19: struct runs past the message end");

    // A total length that says less than the bytes received ends the message there.
    Bytes claimedShort = whole;
    claimedShort[0] = 14;
    EXPECT_EQ(message.ParseConnectInd(claimedShort.data(), claimedShort.size()), K_VYRES_FAIL);
    EXPECT_EQ(message.plci, 0x0101u);
    EXPECT_EQ(message.calledPartyNumber.GetDigits(), "");

    const Bytes header = {4, 0, 3, 0, 0x02, 0x82};
    EXPECT_EQ(message.ParseConnectInd(header.data(), header.size()), K_VYRES_FAIL);
    EXPECT_EQ(message.GetErrorText(), "byte 0: no whole message header");
}

TEST(CapiMessage, ConfirmationsInfoFacilityAndDisconnectB3) {
    CVyCAPIMessage message;
    const Bytes conf = Received(K_CAPI_CMD_CONNECT, K_CAPI_SUB_CONF, 5, {0x01, 0x01, 0, 0, 0x03, 0x20});
    ASSERT_EQ(message.ParseIdentifierAndInfo(conf.data(), conf.size()), K_VYRES_OK);
    EXPECT_EQ(message.plci, 0x0101u);
    EXPECT_EQ(message.infoOrReason, 0x2003u);

    const Bytes info = Received(K_CAPI_CMD_INFO, K_CAPI_SUB_IND, 6, {0x01, 0x01, 0, 0, 0x01, 0x80, 1, 0x89});
    ASSERT_EQ(message.ParseInfoInd(info.data(), info.size()), K_VYRES_OK);
    EXPECT_EQ(message.infoNumber, 0x8001u);
    EXPECT_EQ(message.infoElement.GetBytes(), (Bytes{0x89}));

    const Bytes facility =
        Received(K_CAPI_CMD_FACILITY, K_CAPI_SUB_IND, 7, {0x01, 0x02, 0, 0, 3, 0, 5, 6, 0, 2, 0, 0});
    ASSERT_EQ(message.ParseFacilityInd(facility.data(), facility.size()), K_VYRES_OK);
    EXPECT_EQ(message.plci, 0x0201u);
    EXPECT_EQ(message.facility.address, 0x0201u);
    EXPECT_EQ(message.facility.selector, 3u);
    EXPECT_EQ(message.facility.function, 6u);
    EXPECT_EQ(message.facility.reason, 0);

    const Bytes b3 = Received(K_CAPI_CMD_DISCONNECT_B3, K_CAPI_SUB_IND, 8, {0x01, 0x01, 0x01, 0, 0x01, 0x33, 0});
    ASSERT_EQ(message.ParseDisconnectB3Ind(b3.data(), b3.size()), K_VYRES_OK);
    EXPECT_EQ(message.infoOrReason, 0x3301u);
}

TEST(CapiMessage, DataB3IndicationTakesTheBytesItsOwnerHandsIn) {
    // NCCI, Data (unused), length 5, handle 9, flags 4, Data64 (never followed).
    const Bytes wire = Received(K_CAPI_CMD_DATA_B3, K_CAPI_SUB_IND, 9,
                                {0x01, 0x01, 0x01, 0, 0xDE, 0xAD, 0xBE, 0xEF, 5, 0, 9, 0, 4, 0, 0x10, 0x32, 0x54,
                                 0x76, 0x98, 0xBA, 0xDC, 0xFE});
    const Bytes data = {'h', 'e', 'l', 'l', 'o', '!'};
    CVyCAPIMessage message;
    CLChB3Data block;
    ASSERT_EQ(message.ParseDataB3Ind(wire.data(), wire.size(), &block, data.data(), data.size()), K_VYRES_OK);
    EXPECT_EQ(message.data64, 0xFEDCBA9876543210ull);
    EXPECT_EQ(message.dataHandle, 9u);
    EXPECT_EQ(block.GetDataLength(), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.GetData()), 5), "hello");
    EXPECT_EQ(block.GetDataB3Flags(), 4u);
    EXPECT_EQ(block.GetNcci(), 0x00010101u);
    EXPECT_EQ(block.GetHandle(), 9u);

    // Fewer bytes than the message claims: only those are taken.
    ASSERT_EQ(message.ParseDataB3Ind(wire.data(), wire.size(), &block, data.data(), 2), K_VYRES_OK);
    EXPECT_EQ(block.GetDataLength(), 2u);
    EXPECT_EQ(message.ParseDataB3Ind(wire.data(), wire.size(), &block, nullptr, 0), K_VYRES_FAIL);
    EXPECT_EQ(block.GetDataLength(), 0u);
    EXPECT_EQ(message.ParseDataB3Ind(wire.data(), wire.size(), nullptr, data.data(), data.size()), K_VYRES_POINTER);
    // Cut inside the fixed words: refused before the block is touched.
    block.SetData(data.data(), 1, 0);
    EXPECT_EQ(message.ParseDataB3Ind(wire.data(), 16, &block, data.data(), data.size()), K_VYRES_FAIL);
    EXPECT_EQ(block.GetDataLength(), 1u);
}

TEST(CapiMessage, ClearKeepsTheDefaultsTheBuildersRelyOn) {
    CVyCAPIMessage message;
    message.BuildConnectReq(1);
    message.plci = 5;
    message.Clear();
    EXPECT_EQ(message.plci, 0u);
    EXPECT_EQ(message.bProtocol.GetDefaultFlag(), 0u);
    EXPECT_EQ(message.GetMessageNumber(), 0);
    message.applId = 0;
    ASSERT_EQ(message.BuildConnectResp(2), K_VYRES_OK);
    // The B protocol is written out after a clear (default flag 0); BC and HLC are not in it.
    const Bytes wire = Wire(message);
    EXPECT_EQ(Bytes(wire.begin() + 14, wire.begin() + 24), (Bytes{9, 1, 0, 1, 0, 0, 0, 0, 0, 0}));
}
