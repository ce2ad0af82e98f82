// The DataPool form of CVyCAPIFuncData: encoder and decoder.
#include <algorithm>
#include <cstring>
#include <vector>

#include "capi/capi_func_data.h"

namespace {

constexpr char K_HEX_DIGITS[] = "0123456789ABCDEF";
constexpr std::size_t K_COUNT_DIGITS = 4;
constexpr std::size_t K_WORD_DIGITS = 8;

void AppendHex(std::string& out, std::uint32_t value, std::size_t digits) {
    for (std::size_t i = digits; i-- > 0;) out.push_back(K_HEX_DIGITS[(value >> (4 * i)) & 0xF]);
}

void AppendBytes(std::string& out, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) AppendHex(out, bytes[i], 2);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The number of the group of digits characters at from: a character that is no hex digit
// (or the end of the text) ends it, and the digits before it give its value.
std::uint32_t ReadHex(const std::string& text, std::size_t from, std::size_t digits) {
    std::uint32_t value = 0;
    for (std::size_t i = from; i < from + digits && i < text.size(); ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0) break;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::vector<std::uint8_t> ReadHexBytes(const std::string& text, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(ReadHex(text, 2 * i, 2));
    return bytes;
}

// The name buffer's bytes up to and with its first zero byte, at most limit.
std::size_t NameLength(const std::uint8_t* name, std::size_t limit) {
    const void* zero = std::memchr(name, 0, limit);
    return zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - name) + 1 : limit;
}

std::string WithCount(const std::string& digits) {
    std::string pool;
    AppendHex(pool, static_cast<std::uint32_t>(digits.size()), K_COUNT_DIGITS);
    return pool + digits;
}

}  // namespace

std::string CVyCAPIFuncData::EncodeDataPool() const {
    std::string digits;
    const std::size_t messageLength = GetMessageLength();
    const bool messageFits = messageLength >= K_CAPIFUNCDATA_MESSAGE_MIN && messageLength <= K_CAPIFUNCDATA_MESSAGE_MAX;
    switch (m_type) {
        case K_CAPIFUNC_MANUFACTURER: return std::string();
        case K_CAPIFUNC_REGISTER:
            for (std::uint32_t value : m_register) AppendHex(digits, value, K_WORD_DIGITS);
            break;
        case K_CAPIFUNC_PUT_MESSAGE:
        case K_CAPIFUNC_GET_MESSAGE: {
            const std::uint32_t carriedWith = m_type == K_CAPIFUNC_PUT_MESSAGE ? 0 : 1;
            if (m_flagReturn == carriedWith && messageFits) AppendBytes(digits, m_message.data(), messageLength);
            break;
        }
        case K_CAPIFUNC_GET_MANUFACTURER:
        case K_CAPIFUNC_GET_SERIAL_NUMBER: {
            const std::size_t limit =
                m_type == K_CAPIFUNC_GET_MANUFACTURER ? K_CAPIFUNCDATA_NAME_BYTES : K_CAPIFUNCDATA_SERIAL_BYTES;
            if (m_flagReturn == 1) AppendBytes(digits, m_name.data(), NameLength(m_name.data(), limit));
            break;
        }
        case K_CAPIFUNC_GET_VERSION:
            if (m_flagReturn == 1) {
                for (std::uint32_t value : m_version) AppendHex(digits, value, K_WORD_DIGITS);
            }
            break;
        case K_CAPIFUNC_PROFILE:
            AppendHex(digits, m_controller, K_WORD_DIGITS);
            if (m_flagReturn == 1) AppendBytes(digits, m_name.data(), m_name.size());
            break;
        default: break;
    }
    return WithCount(digits);
}

VyResult CVyCAPIFuncData::DecodeFail(const std::string& reason) {
    m_errorText = "DataPool of " + m_typeText + ": " + reason;
    return SetResult(K_VYRES_FAIL);
}

VyResult CVyCAPIFuncData::DecodeMessage(std::size_t count, const std::string& digits) {
    const std::size_t bytes = count / 2;
    if (digits.size() != count) return DecodeFail("the count differs from the characters that follow");
    if (count % 2 != 0) return DecodeFail("an odd count of message digits");
    if (bytes < K_CAPIFUNCDATA_MESSAGE_MIN || bytes > K_CAPIFUNCDATA_MESSAGE_MAX) {
        return DecodeFail("a message length outside 8 to 1032");
    }
    const std::vector<std::uint8_t> message = ReadHexBytes(digits, bytes);
    // The controller reads as many bytes as the message's own length word says.
    if (static_cast<std::size_t>(message[0] | (message[1] << 8)) != bytes) {
        return DecodeFail("the message's length word differs from the bytes carried");
    }
    std::copy(message.begin(), message.end(), m_message.begin());
    return SetResult(K_VYRES_OK);
}

VyResult CVyCAPIFuncData::DecodeDataPool(const std::string& text) {
    m_errorText.clear();
    const std::size_t count = ReadHex(text, 0, K_COUNT_DIGITS);
    const std::string digits = text.size() > K_COUNT_DIGITS ? text.substr(K_COUNT_DIGITS) : std::string();
    const bool whole = digits.size() == count;
    switch (m_type) {
        case K_CAPIFUNC_MANUFACTURER: return SetResult(K_VYRES_OK);
        case K_CAPIFUNC_REGISTER:
            if (count != 4 * K_WORD_DIGITS || !whole) return DecodeFail("count must be 0020 with 32 digits");
            for (std::size_t i = 0; i < m_register.size(); ++i) m_register[i] = ReadHex(digits, i * K_WORD_DIGITS, K_WORD_DIGITS);
            return SetResult(K_VYRES_OK);
        case K_CAPIFUNC_PUT_MESSAGE:
            if (m_flagReturn != 0) return SetResult(K_VYRES_OK);
            return DecodeMessage(count, digits);
        case K_CAPIFUNC_GET_MESSAGE:
            if (count == 0 || m_flagReturn != 1) return SetResult(K_VYRES_OK);
            return DecodeMessage(count, digits);
        case K_CAPIFUNC_GET_MANUFACTURER:
        case K_CAPIFUNC_GET_SERIAL_NUMBER: {
            if (!whole) return DecodeFail("the count differs from the characters that follow");
            if (count / 2 > m_name.size()) return DecodeFail("a name above 64 bytes");
            const std::vector<std::uint8_t> name = ReadHexBytes(digits, count / 2);
            std::copy(name.begin(), name.end(), m_name.begin());
            return SetResult(K_VYRES_OK);
        }
        case K_CAPIFUNC_GET_VERSION:
            if (!whole) return DecodeFail("the count differs from the characters that follow");
            if (m_flagReturn == 1 && count == 4 * K_WORD_DIGITS) {
                for (std::size_t i = 0; i < m_version.size(); ++i) m_version[i] = ReadHex(digits, i * K_WORD_DIGITS, K_WORD_DIGITS);
                return SetResult(K_VYRES_OK);
            }
            if (m_flagReturn == 0 && count == 0) return SetResult(K_VYRES_OK);
            return DecodeFail("count must be 0020 in an answer, 0000 in a request");
        case K_CAPIFUNC_PROFILE: {
            if (!whole || count < K_WORD_DIGITS) return DecodeFail("count below 0008 or differing from the characters");
            const std::size_t profileDigits = 2 * m_name.size();
            if (m_flagReturn == 1 && count != K_WORD_DIGITS + profileDigits) return DecodeFail("count must be 0088 in an answer");
            m_controller = ReadHex(digits, 0, K_WORD_DIGITS);
            if (m_flagReturn == 1) {
                const std::vector<std::uint8_t> profile = ReadHexBytes(digits.substr(K_WORD_DIGITS), m_name.size());
                std::copy(profile.begin(), profile.end(), m_name.begin());
            }
            return SetResult(K_VYRES_OK);
        }
        default:
            if (count != 0) return DecodeFail("count must be 0000");
            return SetResult(K_VYRES_OK);
    }
}
