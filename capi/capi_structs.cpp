#include "capi/capi_structs.h"

#include "capi/capi_results.h"

namespace {

// Takes the struct at the cursor as a reader of its own contents.
bool TakeStruct(CVyCAPIReader& reader, CVyCAPIReader& contents) {
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
    if (!reader.ReadStruct(bytes, length)) return false;
    contents = CVyCAPIReader(bytes, 0, length);
    return true;
}

CVyCAPIReader EmptyReader() {
    return CVyCAPIReader(nullptr, 0, 0);
}

// Opens the struct at the cursor for reading its contents: true. A refused struct (result
// K_VYRES_FAIL) and an empty one (an absent parameter, result K_VYRES_OK) call clear and
// answer false.
template <typename ClearFn>
bool OpenStruct(CVyCAPIReader& reader, CVyCAPIReader& contents, VyResult& result, const ClearFn& clear) {
    contents = EmptyReader();
    if (!TakeStruct(reader, contents)) {
        clear();
        result = K_VYRES_FAIL;
        return false;
    }
    if (contents.AtEnd()) {
        clear();
        result = K_VYRES_OK;
        return false;
    }
    return true;
}

// The one length byte of a parameter left at its default.
VyResult WriteDefault(CVyCAPIWriter& writer) {
    writer.WriteEmptyStruct();
    return writer.HasFailed() ? K_VYRES_FAIL : K_VYRES_OK;
}

// A byte of the struct, or 0 when the struct is shorter.
std::uint8_t OctetOrZero(CVyCAPIReader& contents) {
    std::uint8_t octet = 0;
    if (!contents.AtEnd()) contents.ReadByte(octet);
    return octet;
}

VyResult Outcome(const CVyCAPIWriter& writer) {
    return writer.HasFailed() ? K_VYRES_FAIL : K_VYRES_OK;
}

}  // namespace

// ---- raw struct

VyResult CAPIRawStruct::Set(const std::uint8_t* bytes, std::size_t count) {
    m_bytes.clear();
    if (count > K_CAPI_STRUCT_MAX || (bytes == nullptr && count > 0)) return K_VYRES_FAIL;
    m_bytes.assign(bytes, bytes + count);
    return K_VYRES_OK;
}

VyResult CAPIRawStruct::Read(CVyCAPIReader& reader) {
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
    m_bytes.clear();
    if (!reader.ReadStruct(bytes, length)) return K_VYRES_FAIL;
    return Set(bytes, length);
}

VyResult CAPIRawStruct::Write(CVyCAPIWriter& writer) const {
    return writer.WriteStruct(m_bytes.data(), m_bytes.size()) ? K_VYRES_OK : K_VYRES_FAIL;
}

// ---- party number

CAPIPartyNumber::CAPIPartyNumber(std::uint8_t identifier) : m_identifier(identifier) {}

void CAPIPartyNumber::Clear() {
    m_typeOfNumber = 0;
    m_numberingPlan = 0;
    m_presentation = 0;
    m_screening = 0;
    m_digits.clear();
}

VyResult CAPIPartyNumber::SetDigits(const std::string& digits, std::size_t maxDigits) {
    if (digits.size() > maxDigits) {
        m_digits.clear();
        return K_VYRES_NONEFOUND;
    }
    m_digits = digits;
    return K_VYRES_OK;
}

VyResult CAPIPartyNumber::Set(const std::string& text, std::uint32_t typeOfNumber, std::uint32_t numberingPlan) {
    m_typeOfNumber = typeOfNumber;
    m_numberingPlan = numberingPlan;
    // The digits end at the first zero byte, as in the zero-terminated form.
    SetDigits(std::string(text.c_str()), K_CAPI_DIGITS_FROM_TEXT_MAX);
    return K_VYRES_OK;
}

VyResult CAPIPartyNumber::Set(const std::string& text, std::uint32_t typeOfNumber, std::uint32_t numberingPlan,
                              std::uint32_t presentation, std::uint32_t screening) {
    m_presentation = presentation;
    m_screening = screening;
    return Set(text, typeOfNumber, numberingPlan);
}

VyResult CAPIPartyNumber::Read(CVyCAPIReader& reader) {
    CVyCAPIReader contents = EmptyReader();
    VyResult result = K_VYRES_OK;
    if (!OpenStruct(reader, contents, result, [this] { Clear(); })) return result;
    std::uint8_t octet3 = 0;
    contents.ReadByte(octet3);
    if (IsCallingForm() && (octet3 & 0x80) == 0) {
        std::uint8_t octet3a = 0;
        if (!contents.ReadByte(octet3a)) {
            Clear();
            reader.Fail("calling party number lacks octet 3a");
            return K_VYRES_FAIL;
        }
        m_presentation = (octet3a >> 5) & 0x03;
        m_screening = octet3a & 0x03;
    }
    m_typeOfNumber = (octet3 >> 4) & 0x07;
    m_numberingPlan = octet3 & 0x0F;
    const std::size_t count = contents.GetRemaining();
    const std::uint8_t* digits = nullptr;
    contents.ReadBytes(count, digits);
    // Too many digits leave none: a number from an earlier message must not survive.
    const std::string text = count > 0 ? std::string(reinterpret_cast<const char*>(digits), count) : std::string();
    SetDigits(text, K_CAPI_DIGITS_FROM_BYTES_MAX);
    return K_VYRES_OK;
}

VyResult CAPIPartyNumber::Write(CVyCAPIWriter& writer, bool withOctet3a) const {
    const auto type = static_cast<std::uint8_t>((m_typeOfNumber & 0x07) << 4);
    const auto plan = static_cast<std::uint8_t>(m_numberingPlan & 0x0F);
    if (!IsCallingForm() && m_digits.empty()) {
        writer.WriteEmptyStruct();
        return Outcome(writer);
    }
    std::size_t lengthAt = 0;
    writer.BeginStruct(lengthAt);
    if (IsCallingForm() && withOctet3a) {
        writer.WriteByte(static_cast<std::uint8_t>(type | plan));
        writer.WriteByte(static_cast<std::uint8_t>(0x80 | ((m_presentation & 0x03) << 5) | (m_screening & 0x03)));
    } else {
        writer.WriteByte(static_cast<std::uint8_t>(0x80 | type | plan));
    }
    writer.WriteBytes(reinterpret_cast<const std::uint8_t*>(m_digits.data()), m_digits.size());
    writer.EndStruct(lengthAt);
    return Outcome(writer);
}

// ---- subaddress

namespace {

std::size_t SubaddressLimit(std::uint32_t type) {
    switch (type) {
        case K_CAPI_SUBADDRESS_NSAP: return K_CAPI_SUBADDRESS_NSAP_MAX;
        case K_CAPI_SUBADDRESS_USER: return K_CAPI_SUBADDRESS_USER_MAX;
        default: return 0;
    }
}

}  // namespace

CAPISubaddress::CAPISubaddress(std::uint8_t identifier) : m_identifier(identifier) {}

void CAPISubaddress::Clear() {
    m_type = K_CAPI_SUBADDRESS_USER;
    m_oddEven = 0;
    m_information.clear();
}

VyResult CAPISubaddress::Set(std::uint32_t type, std::uint32_t oddEven, const std::uint8_t* bytes, std::size_t count) {
    m_type = type;
    m_oddEven = oddEven;
    m_information.clear();
    if (count > SubaddressLimit(type) || (bytes == nullptr && count > 0)) return K_VYRES_FAIL;
    m_information.assign(bytes, bytes + count);
    return K_VYRES_OK;
}

VyResult CAPISubaddress::Read(CVyCAPIReader& reader) {
    CVyCAPIReader contents = EmptyReader();
    VyResult result = K_VYRES_OK;
    if (!OpenStruct(reader, contents, result, [this] { Clear(); })) return result;
    std::uint8_t octet3 = 0;
    contents.ReadByte(octet3);
    const std::size_t count = contents.GetRemaining();
    const std::uint8_t* bytes = nullptr;
    contents.ReadBytes(count, bytes);
    return Set((octet3 & 0x60) >> 4, (octet3 >> 3) & 0x01, bytes, count);
}

VyResult CAPISubaddress::Write(CVyCAPIWriter& writer) const {
    if (m_information.empty()) {
        writer.WriteEmptyStruct();
        return Outcome(writer);
    }
    std::size_t lengthAt = 0;
    writer.BeginStruct(lengthAt);
    writer.WriteByte(static_cast<std::uint8_t>(0x80 | ((m_type << 4) & 0x60) | ((m_oddEven & 0x01) << 3)));
    writer.WriteBytes(m_information.data(), m_information.size());
    writer.EndStruct(lengthAt);
    return Outcome(writer);
}

// ---- B protocol

void CAPIBProtocol::Clear(std::uint32_t defaultFlag) {
    b1 = 1;
    b2 = 1;
    b3 = 0;
    b1Configuration.Clear();
    b2Configuration.Clear();
    b3Configuration.Clear();
    globalConfiguration.Clear();
    m_defaultFlag = defaultFlag;
}

VyResult CAPIBProtocol::Write(CVyCAPIWriter& writer) const {
    if (m_defaultFlag != 0) return WriteDefault(writer);
    std::size_t lengthAt = 0;
    writer.BeginStruct(lengthAt);
    writer.WriteWord(static_cast<std::uint16_t>(b1));
    writer.WriteWord(static_cast<std::uint16_t>(b2));
    writer.WriteWord(static_cast<std::uint16_t>(b3));
    b1Configuration.Write(writer);
    b2Configuration.Write(writer);
    b3Configuration.Write(writer);
    writer.EndStruct(lengthAt);
    return Outcome(writer);
}

// ---- bearer capability

void CAPIBearerCapability::Clear(std::uint32_t defaultFlag) {
    codingStandard = 0;
    transferCapability = 0;
    transferMode = 0;
    transferRate = 16;
    layer1Protocol = 3;
    m_defaultFlag = defaultFlag;
}

VyResult CAPIBearerCapability::Read(CVyCAPIReader& reader) {
    CVyCAPIReader contents = EmptyReader();
    VyResult result = K_VYRES_OK;
    if (!OpenStruct(reader, contents, result, [this] { Clear(1); })) return result;
    const std::uint8_t octet3 = OctetOrZero(contents);
    const std::uint8_t octet4 = OctetOrZero(contents);
    const std::uint8_t octet5 = OctetOrZero(contents);
    codingStandard = (octet3 >> 5) & 0x03;
    transferCapability = octet3 & 0x1F;
    transferMode = (octet4 >> 5) & 0x03;
    transferRate = octet4 & 0x1F;
    layer1Protocol = octet5 & 0x1F;
    return K_VYRES_OK;
}

VyResult CAPIBearerCapability::Write(CVyCAPIWriter& writer) const {
    if (m_defaultFlag != 0) return WriteDefault(writer);
    const std::uint8_t octets[3] = {
        static_cast<std::uint8_t>(0x80 | ((codingStandard & 0x03) << 5) | (transferCapability & 0x1F)),
        static_cast<std::uint8_t>(0x80 | ((transferMode & 0x03) << 5) | (transferRate & 0x1F)),
        static_cast<std::uint8_t>(0xA0 | (layer1Protocol & 0x1F)),
    };
    writer.WriteStruct(octets, sizeof octets);
    return Outcome(writer);
}

// ---- high layer compatibility

void CAPIHighLayerCompatibility::Clear(std::uint32_t defaultFlag) {
    codingStandard = 0;
    identification = 1;
    m_defaultFlag = defaultFlag;
}

VyResult CAPIHighLayerCompatibility::Read(CVyCAPIReader& reader) {
    CVyCAPIReader contents = EmptyReader();
    VyResult result = K_VYRES_OK;
    if (!OpenStruct(reader, contents, result, [this] { Clear(1); })) return result;
    const bool hasOctet4a = contents.GetRemaining() >= 3;
    const std::uint8_t octet3 = OctetOrZero(contents);
    const std::uint8_t octet4 = OctetOrZero(contents);
    const std::uint8_t octet4a = OctetOrZero(contents);
    codingStandard = (octet3 >> 5) & 0x03;
    identification = octet4 & 0x7F;
    extendedIdentification = hasOctet4a ? (octet4a & 0x7F) : 0;
    return K_VYRES_OK;
}

VyResult CAPIHighLayerCompatibility::Write(CVyCAPIWriter& writer, bool withOctet4a) const {
    if (m_defaultFlag != 0) return WriteDefault(writer);
    const auto octet3 = static_cast<std::uint8_t>(0x91 | ((codingStandard & 0x03) << 5));
    if (withOctet4a) {
        const std::uint8_t octets[3] = {octet3, static_cast<std::uint8_t>(identification & 0x7F),
                                        static_cast<std::uint8_t>(0x80 | (extendedIdentification & 0x7F))};
        writer.WriteStruct(octets, sizeof octets);
    } else {
        const std::uint8_t octets[2] = {octet3, static_cast<std::uint8_t>(0x80 | (identification & 0x7F))};
        writer.WriteStruct(octets, sizeof octets);
    }
    return Outcome(writer);
}

// ---- Additional Info

void CAPIAdditionalInfo::Clear() {
    bChannelInformation.Clear();
    keypadFacility.Clear();
    userUserData.Clear();
    facilityDataArray.Clear();
    sendingComplete.Clear();
    m_count = 0;
}

VyResult CAPIAdditionalInfo::Read(CVyCAPIReader& reader) {
    Clear();
    CVyCAPIReader contents = EmptyReader();
    if (!TakeStruct(reader, contents)) return K_VYRES_FAIL;
    CAPIRawStruct* const parts[] = {&bChannelInformation, &keypadFacility, &userUserData, &facilityDataArray,
                                    &sendingComplete};
    for (CAPIRawStruct* part : parts) {
        if (contents.AtEnd()) break;
        if (part->Read(contents) != K_VYRES_OK) {
            Clear();
            reader.Fail("Additional Info part runs past its struct");
            return K_VYRES_FAIL;
        }
    }
    m_count = static_cast<std::uint32_t>(contents.GetRemaining());
    return K_VYRES_OK;
}

VyResult CAPIAdditionalInfo::Write(CVyCAPIWriter& writer) {
    std::size_t lengthAt = 0;
    writer.BeginStruct(lengthAt);
    const std::size_t start = writer.GetPosition();
    bChannelInformation.Write(writer);
    keypadFacility.Write(writer);
    userUserData.Write(writer);
    facilityDataArray.Write(writer);
    sendingComplete.Write(writer);
    m_count = static_cast<std::uint32_t>(writer.GetPosition() - start);
    writer.EndStruct(lengthAt);
    return Outcome(writer);
}

// ---- facility parameter

void CAPIFacilityParameter::Clear() {
    function = 0;
    selector = K_CAPI_FACILITY_SELECTOR_SUPPLEMENTARY;
    reason = 0;
    address = 0;
    jobValue = 0;
    otherPlci = 0;
    responseValue = 0;
}

VyResult CAPIFacilityParameter::WriteRequest(CVyCAPIWriter& writer) const {
    std::size_t lengthAt = 0;
    writer.BeginStruct(lengthAt);
    writer.WriteWord(static_cast<std::uint16_t>(function));
    switch (function) {
        case 0:
        case K_CAPI_SS_HOLD:
        case K_CAPI_SS_RETRIEVE: writer.WriteEmptyStruct(); break;
        case K_CAPI_SS_ECT: {
            std::size_t plciAt = 0;
            writer.BeginStruct(plciAt);
            writer.WriteDword(otherPlci);
            writer.EndStruct(plciAt);
            break;
        }
        default: break;
    }
    writer.EndStruct(lengthAt);
    return Outcome(writer);
}

VyResult CAPIFacilityParameter::ReadIndication(CVyCAPIReader& reader) {
    function = 0;
    reason = 0;
    CVyCAPIReader contents = EmptyReader();
    if (!TakeStruct(reader, contents)) return K_VYRES_FAIL;
    std::uint16_t word = 0;
    if (!contents.ReadWord(word)) {
        reader.Fail("facility indication parameter lacks its function");
        return K_VYRES_FAIL;
    }
    function = word;
    if (function != K_CAPI_SS_HOLD && function != K_CAPI_SS_RETRIEVE && function != K_CAPI_SS_ECT) return K_VYRES_OK;
    CVyCAPIReader specific = EmptyReader();
    if (!TakeStruct(contents, specific) || !specific.ReadWord(reason)) {
        reason = 0;
        reader.Fail("facility indication parameter lacks its reason");
        return K_VYRES_FAIL;
    }
    return K_VYRES_OK;
}
