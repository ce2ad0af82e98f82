#include "capi/capi_message.h"

#include <algorithm>
#include <cstring>

namespace {

// A struct reader's refusal that left the cursor sound (a subaddress over its limit) still
// fails the parse.
void Require(CVyCAPIReader& reader, VyResult result, const char* reason) {
    if (result != K_VYRES_OK) reader.Fail(reason);
}

std::uint16_t ReadWordValue(CVyCAPIReader& reader) {
    std::uint16_t value = 0;
    reader.ReadWord(value);
    return value;
}

std::uint32_t ReadDwordValue(CVyCAPIReader& reader) {
    std::uint32_t value = 0;
    reader.ReadDword(value);
    return value;
}

}  // namespace

CVyCAPIMessage::CVyCAPIMessage() {
    Clear();
}

void CVyCAPIMessage::Clear() {
    receiveNumber = 0;
    handled = 0;
    applId = 0;
    plci = 0;
    infoOrReason = 0;
    ncci = 0;
    controller = 0;
    cipValue = 0;
    infoMask = 0;
    infoNumber = 0;
    reject = 0;
    dataHandle = 0;
    dataLength = 0;
    dataB3Flags = 0;
    data64 = 0;
    calledPartyNumber.Clear();
    callingPartyNumber.Clear();
    secondCallingPartyNumber.Clear();
    connectedNumber.Clear();
    bProtocol.Clear(0);
    facility.Clear();
    hlc.Clear(1);
    bc.Clear(1);
    calledPartySubaddress.Clear();
    callingPartySubaddress.Clear();
    additionalInfo.Clear();
    llc.Clear();
    connectedSubaddress.Clear();
    infoElement.Clear();
    ncpi.Clear();
    // A reset connection object must not match a lookup by the number of its old message.
    std::fill(m_wire.begin(), m_wire.begin() + K_CAPI_HEADER_BYTES, 0);
    m_errorText.clear();
}

void CVyCAPIMessage::SetWord(std::size_t at, std::uint16_t value) {
    m_wire[at] = static_cast<std::uint8_t>(value & 0xFF);
    m_wire[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void CVyCAPIMessage::SetMessageNumber(std::uint16_t number) {
    SetWord(6, number);
}

// ---- builders

VyResult CVyCAPIMessage::Build(std::uint8_t command, std::uint8_t subcommand, std::uint16_t messageNumber,
                               const std::function<void(CVyCAPIWriter&)>& writeParameters) {
    CVyCAPIWriter writer(m_wire.data(), K_CAPI_HEADER_BYTES, m_wire.size());
    writeParameters(writer);
    if (writer.HasFailed()) {
        std::fill(m_wire.begin(), m_wire.begin() + K_CAPI_HEADER_BYTES, 0);
        m_errorText = "command " + std::to_string(command) + ": a parameter does not fit its length or the buffer";
        return K_VYRES_FAIL;
    }
    SetWord(0, static_cast<std::uint16_t>(writer.GetPosition()));
    SetWord(2, static_cast<std::uint16_t>(applId));
    m_wire[4] = command;
    m_wire[5] = subcommand;
    SetWord(6, messageNumber);
    m_errorText.clear();
    return K_VYRES_OK;
}

VyResult CVyCAPIMessage::BuildWithAddress(std::uint8_t command, std::uint8_t subcommand, std::uint16_t messageNumber,
                                          std::uint32_t address) {
    return Build(command, subcommand, messageNumber, [address](CVyCAPIWriter& writer) { writer.WriteDword(address); });
}

VyResult CVyCAPIMessage::BuildListenReq(std::uint16_t messageNumber) {
    return Build(K_CAPI_CMD_LISTEN, K_CAPI_SUB_REQ, messageNumber, [this](CVyCAPIWriter& writer) {
        writer.WriteDword(controller);
        writer.WriteDword(infoMask);
        writer.WriteDword(cipValue);
        writer.WriteDword(0);
        writer.WriteEmptyStruct();
        writer.WriteEmptyStruct();
    });
}

VyResult CVyCAPIMessage::BuildConnectReq(std::uint16_t messageNumber) {
    bProtocol.DefaultFlag() = 0;
    bc.DefaultFlag() = 0;
    hlc.DefaultFlag() = 0;
    return Build(K_CAPI_CMD_CONNECT, K_CAPI_SUB_REQ, messageNumber, [this](CVyCAPIWriter& writer) {
        writer.WriteDword(controller);
        writer.WriteWord(static_cast<std::uint16_t>(cipValue));
        calledPartyNumber.Write(writer);
        callingPartyNumber.Write(writer, true);
        calledPartySubaddress.Write(writer);
        callingPartySubaddress.Write(writer);
        bProtocol.Write(writer);
        bc.Write(writer);
        llc.Write(writer);
        hlc.Write(writer, false);
        additionalInfo.Write(writer);
    });
}

VyResult CVyCAPIMessage::BuildConnectResp(std::uint16_t messageNumber) {
    return Build(K_CAPI_CMD_CONNECT, K_CAPI_SUB_RESP, messageNumber, [this](CVyCAPIWriter& writer) {
        writer.WriteDword(plci);
        writer.WriteWord(static_cast<std::uint16_t>(reject));
        bProtocol.Write(writer);
        connectedNumber.Write(writer, true);
        connectedSubaddress.Write(writer);
        llc.Write(writer);
        additionalInfo.Write(writer);
    });
}

VyResult CVyCAPIMessage::BuildConnectActiveResp(std::uint16_t messageNumber) {
    return BuildWithAddress(K_CAPI_CMD_CONNECT_ACTIVE, K_CAPI_SUB_RESP, messageNumber, plci);
}

VyResult CVyCAPIMessage::BuildDisconnectResp(std::uint16_t messageNumber) {
    return BuildWithAddress(K_CAPI_CMD_DISCONNECT, K_CAPI_SUB_RESP, messageNumber, plci);
}

VyResult CVyCAPIMessage::BuildInfoResp(std::uint16_t messageNumber) {
    return BuildWithAddress(K_CAPI_CMD_INFO, K_CAPI_SUB_RESP, messageNumber, plci);
}

VyResult CVyCAPIMessage::BuildDisconnectReq(std::uint16_t messageNumber) {
    return Build(K_CAPI_CMD_DISCONNECT, K_CAPI_SUB_REQ, messageNumber, [this](CVyCAPIWriter& writer) {
        writer.WriteDword(plci);
        additionalInfo.Write(writer);
    });
}

VyResult CVyCAPIMessage::BuildConnectB3Resp(std::uint16_t messageNumber) {
    return Build(K_CAPI_CMD_CONNECT_B3, K_CAPI_SUB_RESP, messageNumber, [this](CVyCAPIWriter& writer) {
        writer.WriteDword(ncci);
        writer.WriteWord(static_cast<std::uint16_t>(reject));
        ncpi.Write(writer);
    });
}

VyResult CVyCAPIMessage::BuildConnectB3ActiveResp(std::uint16_t messageNumber) {
    return BuildWithAddress(K_CAPI_CMD_CONNECT_B3_ACTIVE, K_CAPI_SUB_RESP, messageNumber, ncci);
}

VyResult CVyCAPIMessage::BuildDisconnectB3Resp(std::uint16_t messageNumber) {
    return BuildWithAddress(K_CAPI_CMD_DISCONNECT_B3, K_CAPI_SUB_RESP, messageNumber, ncci);
}

VyResult CVyCAPIMessage::BuildDataB3Resp(std::uint16_t messageNumber) {
    return Build(K_CAPI_CMD_DATA_B3, K_CAPI_SUB_RESP, messageNumber, [this](CVyCAPIWriter& writer) {
        writer.WriteDword(ncci);
        writer.WriteWord(static_cast<std::uint16_t>(dataHandle));
    });
}

VyResult CVyCAPIMessage::BuildFacilityReq(std::uint16_t messageNumber) {
    return Build(K_CAPI_CMD_FACILITY, K_CAPI_SUB_REQ, messageNumber, [this](CVyCAPIWriter& writer) {
        writer.WriteDword(facility.address);
        writer.WriteWord(static_cast<std::uint16_t>(facility.selector));
        facility.WriteRequest(writer);
    });
}

VyResult CVyCAPIMessage::BuildFacilityResp(std::uint16_t messageNumber) {
    return Build(K_CAPI_CMD_FACILITY, K_CAPI_SUB_RESP, messageNumber, [this](CVyCAPIWriter& writer) {
        writer.WriteDword(facility.address);
        writer.WriteWord(static_cast<std::uint16_t>(facility.selector));
        std::size_t lengthAt = 0;
        writer.BeginStruct(lengthAt);
        writer.WriteWord(static_cast<std::uint16_t>(facility.function));
        if (facility.function == K_CAPI_SS_RESPONSE_WITH_VALUE) {
            writer.WriteByte(2);
            writer.WriteWord(facility.responseValue);
        } else {
            writer.WriteEmptyStruct();
        }
        writer.EndStruct(lengthAt);
    });
}

// ---- parsers

VyResult CVyCAPIMessage::Parse(const std::uint8_t* message, std::size_t size,
                               const std::function<void(CVyCAPIReader&)>& readParameters) {
    const std::size_t copied = message == nullptr ? 0 : std::min(size, m_wire.size());
    if (copied > 0) std::memcpy(m_wire.data(), message, copied);
    if (copied < K_CAPI_HEADER_BYTES || GetTotalLength() < K_CAPI_HEADER_BYTES) {
        std::fill(m_wire.begin(), m_wire.begin() + K_CAPI_HEADER_BYTES, 0);
        m_errorText = "byte 0: no whole message header";
        return K_VYRES_FAIL;
    }
    // The end is the header's total length, bounded by the bytes received and the buffer.
    const std::size_t end = std::min<std::size_t>(GetTotalLength(), copied);
    CVyCAPIReader reader(m_wire.data(), K_CAPI_HEADER_BYTES, end);
    readParameters(reader);
    m_errorText = reader.GetErrorText();
    return reader.HasFailed() ? K_VYRES_FAIL : K_VYRES_OK;
}

VyResult CVyCAPIMessage::ParseConnectInd(const std::uint8_t* message, std::size_t size) {
    return Parse(message, size, [this](CVyCAPIReader& reader) {
        plci = ReadDwordValue(reader);
        cipValue = ReadWordValue(reader);
        calledPartyNumber.Read(reader);
        callingPartyNumber.Read(reader);
        Require(reader, calledPartySubaddress.Read(reader), "called party subaddress breaks its limit");
        Require(reader, callingPartySubaddress.Read(reader), "calling party subaddress breaks its limit");
        bc.Read(reader);
        llc.Read(reader);
        hlc.Read(reader);
        additionalInfo.Read(reader);
        secondCallingPartyNumber.Read(reader);
    });
}

VyResult CVyCAPIMessage::ParseConnectActiveInd(const std::uint8_t* message, std::size_t size) {
    return Parse(message, size, [this](CVyCAPIReader& reader) {
        plci = ReadDwordValue(reader);
        connectedNumber.Read(reader);
        connectedSubaddress.Read(reader);
        llc.Read(reader);
    });
}

VyResult CVyCAPIMessage::ParseConnectB3Ind(const std::uint8_t* message, std::size_t size) {
    return Parse(message, size, [this](CVyCAPIReader& reader) {
        ncci = ReadDwordValue(reader);
        ncpi.Read(reader);
        plci = ncci & 0xFFFF;
    });
}

VyResult CVyCAPIMessage::ParseNcciAndNcpi(const std::uint8_t* message, std::size_t size) {
    return Parse(message, size, [this](CVyCAPIReader& reader) {
        ncci = ReadDwordValue(reader);
        ncpi.Read(reader);
    });
}

VyResult CVyCAPIMessage::ParseDisconnectB3Ind(const std::uint8_t* message, std::size_t size) {
    return Parse(message, size, [this](CVyCAPIReader& reader) {
        ncci = ReadDwordValue(reader);
        infoOrReason = ReadWordValue(reader);
        ncpi.Read(reader);
    });
}

VyResult CVyCAPIMessage::ParseInfoInd(const std::uint8_t* message, std::size_t size) {
    return Parse(message, size, [this](CVyCAPIReader& reader) {
        plci = ReadDwordValue(reader);
        infoNumber = ReadWordValue(reader);
        infoElement.Read(reader);
    });
}

VyResult CVyCAPIMessage::ParseFacilityInd(const std::uint8_t* message, std::size_t size) {
    return Parse(message, size, [this](CVyCAPIReader& reader) {
        facility.address = ReadDwordValue(reader);
        plci = facility.address;
        facility.selector = ReadWordValue(reader);
        facility.ReadIndication(reader);
    });
}

VyResult CVyCAPIMessage::ParseIdentifierAndInfo(const std::uint8_t* message, std::size_t size) {
    return Parse(message, size, [this](CVyCAPIReader& reader) {
        plci = ReadDwordValue(reader);
        infoOrReason = ReadWordValue(reader);
    });
}

VyResult CVyCAPIMessage::ParseDataB3Ind(const std::uint8_t* message, std::size_t size, CLChB3Data* block,
                                        const std::uint8_t* data, std::size_t dataSize) {
    const VyResult parsed = Parse(message, size, [this](CVyCAPIReader& reader) {
        ncci = ReadDwordValue(reader);
        ReadDwordValue(reader);  // the 32-bit Data field cannot hold an address of a 64-bit process
        dataLength = ReadWordValue(reader);
        dataHandle = ReadWordValue(reader);
        dataB3Flags = ReadWordValue(reader);
        data64 = 0;
        if (reader.GetRemaining() >= 8) reader.ReadQword(data64);
    });
    if (parsed != K_VYRES_OK) return parsed;
    if (block == nullptr) return K_VYRES_POINTER;
    block->SetNcciAndHandle(ncci, dataHandle, 0);
    return block->SetData(data, std::min<std::size_t>(dataLength, dataSize), dataB3Flags);
}

void CVyCAPIMessage::SetReceivedData(const std::uint8_t* data, std::size_t size) {
    m_receivedSize = data != nullptr ? std::min(size, K_CAPI_RECEIVED_DATA_BYTES) : 0;
    if (m_receivedSize > 0) std::memcpy(m_receivedData.data(), data, m_receivedSize);
}
