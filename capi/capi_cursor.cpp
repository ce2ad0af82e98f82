#include "capi/capi_cursor.h"

#include <cstring>

std::string CVyCAPIReader::GetErrorText() const {
    if (!m_failed) return std::string();
    return "byte " + std::to_string(m_failOffset) + ": " + (m_failReason ? m_failReason : "read refused");
}

void CVyCAPIReader::Fail(const char* reason) {
    FailAt(m_position, reason);
}

void CVyCAPIReader::FailAt(std::size_t offset, const char* reason) {
    if (m_failed) return;
    m_failed = true;
    m_failOffset = offset;
    m_failReason = reason;
}

bool CVyCAPIReader::Take(std::size_t count, const std::uint8_t*& bytes, const char* reason) {
    if (count > GetRemaining()) {
        Fail(reason);
        m_position = m_end;
        bytes = nullptr;
        return false;
    }
    bytes = m_data + m_position;
    m_position += count;
    return true;
}

bool CVyCAPIReader::ReadByte(std::uint8_t& value) {
    const std::uint8_t* bytes = nullptr;
    value = 0;
    if (!Take(1, bytes, "byte past the message end")) return false;
    value = bytes[0];
    return true;
}

bool CVyCAPIReader::ReadWord(std::uint16_t& value) {
    const std::uint8_t* bytes = nullptr;
    value = 0;
    if (!Take(2, bytes, "16-bit word past the message end")) return false;
    value = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool CVyCAPIReader::ReadDword(std::uint32_t& value) {
    const std::uint8_t* bytes = nullptr;
    value = 0;
    if (!Take(4, bytes, "32-bit word past the message end")) return false;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
    return true;
}

bool CVyCAPIReader::ReadQword(std::uint64_t& value) {
    const std::uint8_t* bytes = nullptr;
    value = 0;
    if (!Take(8, bytes, "64-bit word past the message end")) return false;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return true;
}

bool CVyCAPIReader::ReadBytes(std::size_t count, const std::uint8_t*& bytes) {
    if (!Take(count, bytes, "bytes past the message end")) return false;
    if (count == 0) bytes = nullptr;
    return true;
}

bool CVyCAPIReader::ReadStruct(const std::uint8_t*& contents, std::size_t& length) {
    contents = nullptr;
    length = 0;
    std::uint8_t lengthByte = 0;
    if (!ReadByte(lengthByte)) return false;
    if (lengthByte == 0xFF) {
        std::uint16_t longLength = 0;
        const std::uint8_t* skipped = nullptr;
        if (!ReadWord(longLength)) return false;
        if (!Take(longLength, skipped, "long struct runs past the message end")) return false;
        Fail("long struct (16-bit length) not taken");
        return false;
    }
    if (lengthByte > GetRemaining()) {
        FailAt(m_position - 1, "struct runs past the message end");
        m_position = m_end;
        return false;
    }
    contents = m_data + m_position;
    m_position += lengthByte;
    length = lengthByte;
    return true;
}

bool CVyCAPIWriter::Reserve(std::size_t count) {
    if (m_failed || count > m_capacity || m_position > m_capacity - count) {
        m_failed = true;
        return false;
    }
    return true;
}

bool CVyCAPIWriter::WriteByte(std::uint8_t value) {
    if (!Reserve(1)) return false;
    m_buffer[m_position++] = value;
    return true;
}

bool CVyCAPIWriter::WriteWord(std::uint16_t value) {
    if (!Reserve(2)) return false;
    m_buffer[m_position++] = static_cast<std::uint8_t>(value & 0xFF);
    m_buffer[m_position++] = static_cast<std::uint8_t>(value >> 8);
    return true;
}

bool CVyCAPIWriter::WriteDword(std::uint32_t value) {
    if (!Reserve(4)) return false;
    for (int i = 0; i < 4; ++i) m_buffer[m_position++] = static_cast<std::uint8_t>(value >> (8 * i));
    return true;
}

bool CVyCAPIWriter::WriteBytes(const std::uint8_t* bytes, std::size_t count) {
    if (!Reserve(count)) return false;
    if (count > 0) std::memcpy(m_buffer + m_position, bytes, count);
    m_position += count;
    return true;
}

bool CVyCAPIWriter::WriteStruct(const std::uint8_t* bytes, std::size_t count) {
    if (count > K_CAPI_STRUCT_MAX) {
        m_failed = true;
        return false;
    }
    if (!Reserve(1 + count)) return false;
    WriteByte(static_cast<std::uint8_t>(count));
    return WriteBytes(bytes, count);
}

bool CVyCAPIWriter::BeginStruct(std::size_t& lengthAt) {
    lengthAt = m_position;
    return WriteByte(0);
}

bool CVyCAPIWriter::EndStruct(std::size_t lengthAt) {
    if (m_failed) return false;
    const std::size_t length = m_position - lengthAt - 1;
    if (length > K_CAPI_STRUCT_MAX) {
        m_failed = true;
        return false;
    }
    m_buffer[lengthAt] = static_cast<std::uint8_t>(length);
    return true;
}
