// Fuzz target of the CAPI messages that a controller hands to GET_MESSAGE (and, through it,
// a remote peer): every parser of CVyCAPIMessage reads the same bytes, the DATA_B3_IND
// parser also takes them as the data its owner hands in, and the data land in a B3 list
// that is read as a byte stream.
//
// No parser reads outside the bytes (the sanitizers watch). Every parameter struct that a
// CONNECT_IND parse accepted is written again and re-read: the decoded values must stay the
// same. The requests built from the parsed values either fit the wire buffer or are refused
// with nothing to send.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "capi/b3_data.h"
#include "capi/capi_message.h"

namespace {

// Aborting is what makes the fuzzer keep the current input as a failing case. It does not return,
// so the checks below can go on without an error path.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Writes with write, reads the bytes back with read.
template <typename Write, typename Read>
void WriteAndRead(const Write& write, const Read& read) {
    // The scratch buffer has the size of a whole wire message, so a struct taken from a parsed
    // message is expected to fit, and a writer failure counts as an error.
    std::uint8_t buffer[K_CAPI_MESSAGE_BYTES];
    CVyCAPIWriter writer(buffer, 0, sizeof buffer);
    write(writer);
    if (writer.HasFailed()) Fail("a struct that was read cannot be written");
    // The reader ends exactly where the writer stopped. Reading too much therefore shows as
    // HasFailed, and leaving bytes over shows as not AtEnd.
    CVyCAPIReader reader(buffer, 0, writer.GetPosition());
    read(reader);
    if (reader.HasFailed() || !reader.AtEnd()) Fail("a written struct does not read back whole");
}

// The second object is built with the identifier of the first, so both treat the bytes as the same
// kind of party number. Digits are compared first because they must survive in every case, even
// when the octets are not compared.
void CheckParty(const CAPIPartyNumber& number) {
    CAPIPartyNumber again(number.GetIdentifier());
    WriteAndRead([&](CVyCAPIWriter& w) { number.Write(w, true); }, [&](CVyCAPIReader& r) { again.Read(r); });
    if (again.GetDigits() != number.GetDigits()) Fail("party number digits changed");
    // A called number without digits is written as an absent one.
    if (!number.IsCallingForm() && number.GetDigits().empty()) return;
    if (again.GetTypeOfNumber() != number.GetTypeOfNumber() || again.GetNumberingPlan() != number.GetNumberingPlan())
        Fail("party number octet 3 changed");
    // Presentation and screening are compared for the calling form only; for other numbers a
    // difference in them is accepted.
    if (number.IsCallingForm() &&
        (again.GetPresentation() != number.GetPresentation() || again.GetScreening() != number.GetScreening()))
        Fail("party number octet 3a changed");
}

void CheckSubaddress(const CAPISubaddress& subaddress) {
    CAPISubaddress again(subaddress.GetIdentifier());
    WriteAndRead([&](CVyCAPIWriter& w) { subaddress.Write(w); }, [&](CVyCAPIReader& r) { again.Read(r); });
    if (again.GetInformation() != subaddress.GetInformation()) Fail("subaddress information changed");
    // Type and odd/even flag are compared only when there is information; an empty subaddress need
    // not keep them.
    if (!subaddress.GetInformation().empty() &&
        (again.GetType() != subaddress.GetType() || again.GetOddEven() != subaddress.GetOddEven()))
        Fail("subaddress octet 3 changed");
}

void CheckCallStructs(CVyCAPIMessage& message) {
    CheckParty(message.calledPartyNumber);
    CheckParty(message.callingPartyNumber);
    CheckParty(message.secondCallingPartyNumber);
    CheckSubaddress(message.calledPartySubaddress);
    CheckSubaddress(message.callingPartySubaddress);

    // Work is done on a copy, so clearing the flag leaves the message as parsed for the Build
    // calls that follow in the entry point.
    CAPIBearerCapability bc = message.bc;
    bc.DefaultFlag() = 0;
    CAPIBearerCapability bcAgain;
    WriteAndRead([&](CVyCAPIWriter& w) { bc.Write(w); }, [&](CVyCAPIReader& r) { bcAgain.Read(r); });
    if (bcAgain.codingStandard != bc.codingStandard || bcAgain.transferCapability != bc.transferCapability ||
        bcAgain.transferMode != bc.transferMode || bcAgain.transferRate != bc.transferRate ||
        bcAgain.layer1Protocol != bc.layer1Protocol)
        Fail("bearer capability changed");

    CAPIHighLayerCompatibility hlc = message.hlc;
    hlc.DefaultFlag() = 0;
    CAPIHighLayerCompatibility hlcAgain;
    WriteAndRead([&](CVyCAPIWriter& w) { hlc.Write(w, true); }, [&](CVyCAPIReader& r) { hlcAgain.Read(r); });
    if (hlcAgain.codingStandard != hlc.codingStandard || hlcAgain.identification != hlc.identification ||
        hlcAgain.extendedIdentification != hlc.extendedIdentification)
        Fail("high layer compatibility changed");

    CAPIAdditionalInfo info = message.additionalInfo;
    CAPIAdditionalInfo infoAgain;
    WriteAndRead([&](CVyCAPIWriter& w) { info.Write(w); }, [&](CVyCAPIReader& r) { infoAgain.Read(r); });
    if (infoAgain.bChannelInformation.GetBytes() != info.bChannelInformation.GetBytes() ||
        infoAgain.keypadFacility.GetBytes() != info.keypadFacility.GetBytes() ||
        infoAgain.userUserData.GetBytes() != info.userUserData.GetBytes() ||
        infoAgain.facilityDataArray.GetBytes() != info.facilityDataArray.GetBytes() ||
        infoAgain.sendingComplete.GetBytes() != info.sendingComplete.GetBytes())
        Fail("Additional Info changed");
}

// The message comes by reference and the Build call is an argument, so the build has finished
// before the length is read here. Both outcomes are accepted, as long as result and length agree.
void CheckBuilt(CVyCAPIMessage& message, VyResult result) {
    const std::size_t length = message.GetTotalLength();
    if (result == K_VYRES_OK && (length < K_CAPI_HEADER_BYTES || length > K_CAPI_MESSAGE_BYTES))
        Fail("a built message has an impossible length");
    if (result != K_VYRES_OK && length != 0) Fail("a refused build left a message to send");
}

void CheckStream(const std::uint8_t* data, std::size_t size) {
    CLChB3DataList list;
    // At most 8 blocks are filled, and the last may be short: 300 bytes give blocks of 128, 128
    // and 44. Input beyond the eighth block is not stored.
    for (std::size_t at = 0; at < size && list.Count() < 8; at += K_CLCHB3DATA_BYTES) {
        CLChB3Data* block = nullptr;
        if (list.NewBlock(block) != K_VYRES_OK) return;
        const std::size_t left = size - at;
        block->SetData(data + at, left < K_CLCHB3DATA_BYTES ? left : K_CLCHB3DATA_BYTES, 0);
    }
    if (size < 4) return;
    // The first byte is signed, so positions run from -1024 (-128 * 8 + 0) to 1271 (127 * 8 +
    // 255). This reaches before the start of the stream and past its end.
    const std::int64_t position = static_cast<std::int8_t>(data[0]) * 8 + data[1];
    // The remainder is at most 199, so a read of count bytes fits the 200-byte buffer.
    const std::size_t count = data[2] % 200;
    std::uint8_t bytes[200];
    std::uint16_t word = 0;
    std::int64_t found = 0;
    std::uint8_t byte = 0;
    list.ReadByte(position, byte);
    list.ReadBytes(position, count, bytes);
    list.ReadWord(position, word);
    // The pattern is input from the fourth byte on, cut to what is there: with size 10 and count
    // 50 it is 7 bytes long.
    list.FindBytes(position, data + 3, (size - 3) < count ? size - 3 : count, found);
    if (list.GetResult() == K_VYRES_OK && (found < position || found + 1 > static_cast<std::int64_t>(size) + 1024))
        Fail("a pattern found outside the stream");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CVyCAPIMessage message;
    // The structs are checked before the other parsers reuse the same message object.
    if (message.ParseConnectInd(data, size) == K_VYRES_OK) CheckCallStructs(message);
    message.ParseConnectActiveInd(data, size);
    message.ParseConnectB3Ind(data, size);
    message.ParseNcciAndNcpi(data, size);
    message.ParseDisconnectB3Ind(data, size);
    message.ParseInfoInd(data, size);
    message.ParseFacilityInd(data, size);
    message.ParseIdentifierAndInfo(data, size);
    CLChB3Data block;
    message.ParseDataB3Ind(data, size, &block, data, size);
    if (block.GetDataLength() > K_CLCHB3DATA_BYTES) Fail("a block holds more than 128 bytes");

    // The builds run whatever the parsers returned, on the fields they left behind, so a refusal
    // is a normal result here.
    CheckBuilt(message, message.BuildConnectReq(1));
    CheckBuilt(message, message.BuildConnectResp(2));
    CheckBuilt(message, message.BuildFacilityReq(3));
    CheckBuilt(message, message.BuildDisconnectReq(4));
    CheckBuilt(message, message.BuildConnectB3Resp(5));
    CheckStream(data, size);
    return 0;
}
