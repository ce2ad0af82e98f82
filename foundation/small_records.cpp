#include "foundation/small_records.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies at most buffer size - 2 characters and ends them with two zero bytes; returns the
// length, characters plus 2.
template <std::size_t N>
std::uint32_t FillBuffer(std::array<char, N>& buffer, const std::string& source) {
    const std::size_t count = std::min(source.size(), N - 2);
    std::memcpy(buffer.data(), source.data(), count);
    buffer[count] = '\0';
    buffer[count + 1] = '\0';
    return static_cast<std::uint32_t>(count + 2);
}

// The used bytes of the buffer up to the first zero byte. Bounded by the length, so a record
// copied from an empty one shows no text left over from before.
template <std::size_t N>
std::string BufferText(const std::array<char, N>& buffer, std::uint32_t length) {
    const auto used = buffer.begin() + std::min<std::size_t>(length, N);
    return std::string(buffer.begin(), std::find(buffer.begin(), used, '\0'));
}

}  // namespace

BUFF_1024::BUFF_1024() = default;

BUFF_1024::BUFF_1024(const BUFF_1024& other) {
    *this = other;
}

BUFF_1024& BUFF_1024::operator=(const BUFF_1024& other) {
    if (this == &other) return *this;
    m_nameLength = std::min<std::uint32_t>(other.m_nameLength, K_NAME_BYTES);
    m_textLength = std::min<std::uint32_t>(other.m_textLength, K_TEXT_BYTES);
    std::memcpy(m_name.data(), other.m_name.data(), m_nameLength);
    std::memcpy(m_text.data(), other.m_text.data(), m_textLength);
    m_timeStamp = other.m_timeStamp;
    return *this;
}

void BUFF_1024::Set(const std::string& name, const std::string& text, bool refresh_time) {
    m_nameLength = FillBuffer(m_name, name);
    m_textLength = FillBuffer(m_text, text);
    if (refresh_time) m_timeStamp.Update();
}

std::string BUFF_1024::GetName() const {
    return BufferText(m_name, m_nameLength);
}

std::string BUFF_1024::GetText() const {
    return BufferText(m_text, m_textLength);
}

void INFODATA::Set(const char* name_text, const std::string& value_text) {
    name = name_text ? name_text : "";
    flag = 0;
    value = value_text;
    number = 0;
}

void INFODATA::Set(const char* name_text, std::uint32_t number_value) {
    name = name_text ? name_text : "";
    flag = 0;
    value.clear();
    number = number_value;
}
