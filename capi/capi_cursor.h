// Byte cursors over CAPI 2.0 wire data: a reader bounded by the end of a received message
// and a writer bounded by the size of a message buffer.
//
// CAPI numbers are little-endian; a struct is one length byte (0 to 254) and that many
// bytes (the length byte 255 opens the standard's escape: a 16-bit length follows). Every
// read stays inside [start, end): a read that would cross the end takes nothing, moves the
// cursor to the end and marks the cursor failed, with the offset and reason kept for the
// error text. Every write stays inside the buffer: one that would not fit writes nothing and
// marks the writer failed; later writes then write nothing either.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Largest content of a struct with a one-byte length.
constexpr std::size_t K_CAPI_STRUCT_MAX = 254;

class CVyCAPIReader {
public:
    // Reads the bytes [position, end) of data; data must hold at least end bytes.
    CVyCAPIReader(const std::uint8_t* data, std::size_t position, std::size_t end)
        : m_data(data), m_position(position < end ? position : end), m_end(end) {}

    std::size_t GetPosition() const { return m_position; }
    std::size_t GetEnd() const { return m_end; }
    std::size_t GetRemaining() const { return m_end - m_position; }
    bool AtEnd() const { return m_position >= m_end; }
    // True once any read was refused.
    bool HasFailed() const { return m_failed; }
    // "byte N: reason" of the first refused read; empty while none failed.
    std::string GetErrorText() const;

    // Each read answers true with the value, or false with 0 when the value would cross the
    // end (the cursor then moves to the end).
    bool ReadByte(std::uint8_t& value);
    bool ReadWord(std::uint16_t& value);
    bool ReadDword(std::uint32_t& value);
    bool ReadQword(std::uint64_t& value);
    // count bytes: true with a pointer to them (into the data; null for count 0).
    bool ReadBytes(std::size_t count, const std::uint8_t*& bytes);
    // A whole struct: true with its contents (pointer into the data) and length, the cursor
    // behind it. False with length 0 when the length byte is missing, the struct would cross
    // the end (cursor to the end) or uses the 16-bit escape (cursor behind the long struct:
    // the decoded forms hold at most K_CAPI_STRUCT_MAX bytes, so it is skipped).
    bool ReadStruct(const std::uint8_t*& contents, std::size_t& length);
    // Marks the cursor failed at its position with reason (kept only for the first failure).
    void Fail(const char* reason);

private:
    bool Take(std::size_t count, const std::uint8_t*& bytes, const char* reason);
    void FailAt(std::size_t offset, const char* reason);

    const std::uint8_t* m_data;
    std::size_t m_position;
    std::size_t m_end;
    bool m_failed = false;
    std::size_t m_failOffset = 0;
    const char* m_failReason = nullptr;
};

class CVyCAPIWriter {
public:
    // Writes into buffer from position on, never at or past capacity.
    CVyCAPIWriter(std::uint8_t* buffer, std::size_t position, std::size_t capacity)
        : m_buffer(buffer), m_position(position), m_capacity(capacity) {}

    std::size_t GetPosition() const { return m_position; }
    // True once any write was refused.
    bool HasFailed() const { return m_failed; }

    // Each write answers true when it fitted; false, writing nothing, when not.
    bool WriteByte(std::uint8_t value);
    bool WriteWord(std::uint16_t value);
    bool WriteDword(std::uint32_t value);
    // Appends count bytes of bytes.
    bool WriteBytes(const std::uint8_t* bytes, std::size_t count);
    // A struct with a one-byte length: refused (false) when count is above K_CAPI_STRUCT_MAX.
    bool WriteStruct(const std::uint8_t* bytes, std::size_t count);
    // An empty struct: the single length byte 0.
    bool WriteEmptyStruct() { return WriteByte(0); }
    // Reserves the length byte of a struct whose contents follow; EndStruct fills it in.
    bool BeginStruct(std::size_t& lengthAt);
    // Sets the reserved length byte to the bytes written since BeginStruct: false (and the
    // writer failed) when they are more than K_CAPI_STRUCT_MAX.
    bool EndStruct(std::size_t lengthAt);
    // Marks the writer failed.
    void Fail() { m_failed = true; }

private:
    bool Reserve(std::size_t count);

    std::uint8_t* m_buffer;
    std::size_t m_position;
    std::size_t m_capacity;
    bool m_failed = false;
};
