// CVyCAPIMessage: one CAPI 2.0 message in its wire form with the decoded values of its
// parameters.
//
// The CAPI jobs fill the values and let the object build a request or a response in its
// wire buffer, which goes to PUT_MESSAGE; a confirmation or an indication that GET_MESSAGE
// returned is copied in and parsed into the same values. Layouts, command codes and
// parameter meanings are those of the CAPI 2.0 standard; numbers are little-endian.
//
// Bounds: a builder never writes past the 1288-byte buffer nor a struct past its one-byte
// length; one that would is refused (K_VYRES_FAIL) and leaves a header of total length 0,
// so nothing is sent. A parser reads only within the received bytes, the header's total
// length and the buffer; a parameter that would cross that end is refused (cleared) and the
// parse answers K_VYRES_FAIL, with the values read before it kept. GetErrorText says where.
//
// DATA_B3_IND: in a 64-bit process the 32-bit Data field cannot hold an address; the
// message's Data64 field is handed out, and the owner, which alone knows whether that is an
// address of its own process, copies the data bytes into the listed message
// (SetReceivedData), from where the jobs hand them to the parser. The parser never follows
// an address taken from the message.
//
// No lock: the thread that runs the owning job or connection object uses it.
//
// Platform-free: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "capi/b3_data.h"
#include "capi/capi_cursor.h"
#include "capi/capi_structs.h"
#include "result/result_codes.h"

constexpr std::size_t K_CAPI_MESSAGE_BYTES = 1288;
constexpr std::size_t K_CAPI_HEADER_BYTES = 8;
// The most data bytes of a DATA_B3_IND a listed message keeps (a B3 block's size).
constexpr std::size_t K_CAPI_RECEIVED_DATA_BYTES = 128;
// Where the Data64 field of a DATA_B3_IND lies, and the message length that includes it.
constexpr std::size_t K_CAPI_DATA_B3_IND_DATA64_AT = 22;
constexpr std::size_t K_CAPI_DATA_B3_IND_LENGTH64 = 30;

// Commands and subcommands of the CAPI 2.0 messages that are built or parsed here.
constexpr std::uint8_t K_CAPI_CMD_CONNECT = 0x02;
constexpr std::uint8_t K_CAPI_CMD_CONNECT_ACTIVE = 0x03;
constexpr std::uint8_t K_CAPI_CMD_DISCONNECT = 0x04;
constexpr std::uint8_t K_CAPI_CMD_LISTEN = 0x05;
constexpr std::uint8_t K_CAPI_CMD_INFO = 0x08;
constexpr std::uint8_t K_CAPI_CMD_FACILITY = 0x80;
constexpr std::uint8_t K_CAPI_CMD_CONNECT_B3 = 0x82;
constexpr std::uint8_t K_CAPI_CMD_CONNECT_B3_ACTIVE = 0x83;
constexpr std::uint8_t K_CAPI_CMD_DISCONNECT_B3 = 0x84;
constexpr std::uint8_t K_CAPI_CMD_DATA_B3 = 0x86;
constexpr std::uint8_t K_CAPI_SUB_REQ = 0x80;
constexpr std::uint8_t K_CAPI_SUB_CONF = 0x81;
constexpr std::uint8_t K_CAPI_SUB_IND = 0x82;
constexpr std::uint8_t K_CAPI_SUB_RESP = 0x83;

class CVyCAPIMessage {
public:
    // Every structure constructed, then Clear.
    CVyCAPIMessage();

    // Every value 0; every structure cleared (the B protocol with its default flag 0, BC and
    // HLC with theirs 1); the raw structs empty; the header zeroed.
    void Clear();

    // ---- header of the wire buffer.
    std::uint16_t GetTotalLength() const { return Word(0); }
    std::uint16_t GetHeaderApplId() const { return Word(2); }
    std::uint8_t GetCommand() const { return m_wire[4]; }
    std::uint8_t GetSubcommand() const { return m_wire[5]; }
    std::uint16_t GetMessageNumber() const { return Word(6); }
    void SetMessageNumber(std::uint16_t number);
    // The wire buffer; the message in it is GetTotalLength() bytes long.
    const std::uint8_t* GetWire() const { return m_wire.data(); }
    // Where the last build or parse went wrong; empty after one that succeeded.
    const std::string& GetErrorText() const { return m_errorText; }

    // ---- builders. Each writes the parameters from byte 8 on, then the header (total
    // length, ApplID from applId, command, subcommand, messageNumber): K_VYRES_OK, or
    // K_VYRES_FAIL when a struct does not fit (total length 0, nothing to send).

    // Controller; Info mask; CIP mask (cipValue); CIP mask 2 = 0; empty calling party number
    // and subaddress. 26 bytes.
    VyResult BuildListenReq(std::uint16_t messageNumber);
    // Controller; CIP value; called and calling (with octet 3a) party numbers; called and
    // calling subaddresses; B protocol, BC and HLC (without octet 4a), each with its default
    // flag cleared first, so always written; LLC; Additional Info.
    VyResult BuildConnectReq(std::uint16_t messageNumber);
    // PLCI; Reject; B protocol (empty while its default flag is set); connected number with
    // octet 3a; connected subaddress; LLC; Additional Info.
    VyResult BuildConnectResp(std::uint16_t messageNumber);
    // PLCI. 12 bytes each.
    VyResult BuildConnectActiveResp(std::uint16_t messageNumber);
    VyResult BuildDisconnectResp(std::uint16_t messageNumber);
    VyResult BuildInfoResp(std::uint16_t messageNumber);
    // PLCI; Additional Info.
    VyResult BuildDisconnectReq(std::uint16_t messageNumber);
    // NCCI; Reject; NCPI.
    VyResult BuildConnectB3Resp(std::uint16_t messageNumber);
    // NCCI. 12 bytes each.
    VyResult BuildConnectB3ActiveResp(std::uint16_t messageNumber);
    VyResult BuildDisconnectB3Resp(std::uint16_t messageNumber);
    // NCCI; data handle. 14 bytes.
    VyResult BuildDataB3Resp(std::uint16_t messageNumber);
    // The facility parameter's address and selector, and its request parameter.
    VyResult BuildFacilityReq(std::uint16_t messageNumber);
    // The facility parameter's address and selector, and the response parameter: the
    // function and, for K_CAPI_SS_RESPONSE_WITH_VALUE, the response value (20 bytes), else an
    // empty struct (18 bytes).
    VyResult BuildFacilityResp(std::uint16_t messageNumber);

    // ---- parsers. Each copies the received message (size bytes at message, at most 1288)
    // into the wire buffer and reads its parameters from byte 8 on: K_VYRES_OK; K_VYRES_FAIL
    // for a message without a whole header or with a parameter that crosses its end (the
    // values read before it are kept; that parameter is cleared).

    // PLCI; CIP value; called and calling party numbers; called and calling subaddresses;
    // BC; LLC; HLC; Additional Info; second calling party number.
    VyResult ParseConnectInd(const std::uint8_t* message, std::size_t size);
    // PLCI; connected number; connected subaddress; LLC.
    VyResult ParseConnectActiveInd(const std::uint8_t* message, std::size_t size);
    // NCCI; NCPI; plci := the NCCI's low 16 bits (controller and PLCI).
    VyResult ParseConnectB3Ind(const std::uint8_t* message, std::size_t size);
    // NCCI; NCPI: CONNECT_B3_ACTIVE_IND and the other messages of that shape.
    VyResult ParseNcciAndNcpi(const std::uint8_t* message, std::size_t size);
    // NCCI; Reason_B3 into infoOrReason; NCPI.
    VyResult ParseDisconnectB3Ind(const std::uint8_t* message, std::size_t size);
    // PLCI; Info number; info element.
    VyResult ParseInfoInd(const std::uint8_t* message, std::size_t size);
    // The address into the facility parameter and into plci; the selector; the facility
    // indication parameter.
    VyResult ParseFacilityInd(const std::uint8_t* message, std::size_t size);
    // A 32-bit identifier into plci and a 16-bit word into infoOrReason: CONNECT_CONF,
    // DISCONNECT_IND and the other messages of that shape.
    VyResult ParseIdentifierAndInfo(const std::uint8_t* message, std::size_t size);
    // NCCI; the 32-bit Data field (unused); data length, data handle and flags; Data64 when
    // the message holds it. Then block takes min(dataLength, dataSize) bytes of data (its
    // data setter keeps at most 128), the flags, the NCCI and the handle. Answers the
    // parse's K_VYRES_FAIL first (block untouched); then K_VYRES_POINTER without a block;
    // else the result of the block's data setter (K_VYRES_FAIL for null data or above 128
    // bytes).
    VyResult ParseDataB3Ind(const std::uint8_t* message, std::size_t size, CLChB3Data* block,
                            const std::uint8_t* data, std::size_t dataSize);

    // ---- values, cleared together.
    // The running receive number of a received message (set by whoever lists it).
    std::uint64_t receiveNumber = 0;
    // 1 once a job has dealt with the received message, so that the other jobs skip it.
    std::uint32_t handled = 0;
    std::uint32_t applId = 0;
    std::uint32_t plci = 0;
    // Info or Reason (16-bit) of the last parsed message.
    std::uint32_t infoOrReason = 0;
    std::uint32_t ncci = 0;
    std::uint32_t controller = 0;
    // CIP value of CONNECT messages, CIP mask of LISTEN_REQ.
    std::uint32_t cipValue = 0;
    std::uint32_t infoMask = 0;
    std::uint32_t infoNumber = 0;
    std::uint32_t reject = 0;
    std::uint32_t dataHandle = 0;
    // DATA_B3_IND: data length, flags and the Data64 field.
    std::uint32_t dataLength = 0;
    std::uint32_t dataB3Flags = 0;
    std::uint64_t data64 = 0;

    // ---- the data bytes of a received DATA_B3_IND: whoever lists the message copies them
    // in while they are still valid (at most K_CAPI_RECEIVED_DATA_BYTES), since the data of
    // a DATA_B3_IND lives only until the next GET_MESSAGE of the application.
    // Kept apart from the values: Clear and the parsers leave them alone.
    void SetReceivedData(const std::uint8_t* data, std::size_t size);
    const std::uint8_t* GetReceivedData() const { return m_receivedSize > 0 ? m_receivedData.data() : nullptr; }
    std::size_t GetReceivedDataSize() const { return m_receivedSize; }

    // ---- parameter structures.
    CAPIPartyNumber calledPartyNumber{K_CAPI_IE_CALLED_PARTY_NUMBER};
    CAPIPartyNumber callingPartyNumber{K_CAPI_IE_CALLING_PARTY_NUMBER};
    CAPIPartyNumber secondCallingPartyNumber{K_CAPI_IE_CALLING_PARTY_NUMBER};
    CAPIPartyNumber connectedNumber{K_CAPI_IE_CONNECTED_NUMBER};
    CAPIBProtocol bProtocol;
    CAPIFacilityParameter facility;
    CAPIHighLayerCompatibility hlc;
    CAPIBearerCapability bc;
    CAPISubaddress calledPartySubaddress{K_CAPI_IE_CALLED_PARTY_SUBADDRESS};
    CAPISubaddress callingPartySubaddress{K_CAPI_IE_CALLING_PARTY_SUBADDRESS};
    CAPIAdditionalInfo additionalInfo;
    CAPIRawStruct llc;
    CAPIRawStruct connectedSubaddress;
    CAPIRawStruct infoElement;
    CAPIRawStruct ncpi;

private:
    std::uint16_t Word(std::size_t at) const {
        return static_cast<std::uint16_t>(m_wire[at] | (m_wire[at + 1] << 8));
    }
    void SetWord(std::size_t at, std::uint16_t value);
    // Runs writeParameters on a writer behind the header, then sets the header or, when a
    // write was refused, total length 0.
    VyResult Build(std::uint8_t command, std::uint8_t subcommand, std::uint16_t messageNumber,
                   const std::function<void(CVyCAPIWriter&)>& writeParameters);
    VyResult BuildWithAddress(std::uint8_t command, std::uint8_t subcommand, std::uint16_t messageNumber,
                              std::uint32_t address);
    // Copies the received message in and runs readParameters on a reader of its parameters;
    // the parse's result.
    VyResult Parse(const std::uint8_t* message, std::size_t size,
                   const std::function<void(CVyCAPIReader&)>& readParameters);

    std::array<std::uint8_t, K_CAPI_MESSAGE_BYTES> m_wire{};
    std::string m_errorText;
    std::array<std::uint8_t, K_CAPI_RECEIVED_DATA_BYTES> m_receivedData{};
    std::size_t m_receivedSize = 0;
};
