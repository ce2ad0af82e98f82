// B3 data: CLChB3Data, one block of user data of a logical (B3) connection, and
// CLChB3DataList, the ordered blocks that a B3 connection keeps for what it sends and what
// it receives, readable as one byte stream.
//
// A block holds the bytes of one DATA_B3 message (at most 128) with its NCCI, data handle
// and DATA_B3 flags, and two named flags: whether it was handed to the network and whether
// that was confirmed. In the list's byte stream every block counts as 128 bytes, whatever
// its data length: byte p is byte p mod 128 of block p div 128.
//
// Neither class locks: the thread that runs the owning CAPI jobs uses them.
//
// Platform-free: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "foundation/flags.h"
#include "foundation/timer.h"
#include "result/result_codes.h"

constexpr std::size_t K_CLCHB3DATA_BYTES = 128;
constexpr std::size_t K_CLCHB3DATALIST_MAX = 1024;

constexpr std::uint32_t K_B3DT_FLAG_GOT_CONFIRMATION = 1;
constexpr std::uint32_t K_B3DT_FLAG_PUT_REQUEST = 2;

class CLChB3Data : public CVyFlags {
public:
    // The two flag names entered, no flags set, data and words 0, timer id 0 on milliseconds.
    CLChB3Data();

    // Copies the flags and their names, the data length (at most 128) and that many bytes,
    // the DATA_B3 flags, the spare value, the handle, the NCCI and the timer.
    void CopyFrom(const CLChB3Data& other);

    // Keeps the first min(length, 128) bytes of data, the rest of the block zero, and the
    // DATA_B3 flags: K_VYRES_OK; K_VYRES_FAIL when length is above 128 (the first 128 are
    // kept). Null data or length 0: the block is zeroed with data length 0, K_VYRES_FAIL.
    VyResult SetData(const std::uint8_t* data, std::size_t length, std::uint32_t dataB3Flags);
    // NCCI, data handle and spare value together. K_VYRES_OK.
    VyResult SetNcciAndHandle(std::uint32_t ncci, std::uint32_t handle, std::uint32_t spare);
    // The data handle, to be filled in place.
    std::uint32_t& Handle() { return m_handle; }
    // Sets or clears "B3DT_FLAG_GOT_CONFIRMATION".
    VyResult SetGotConfirmation(bool on);
    // Byte index of the block: K_VYRES_OK with it for 0..127; K_VYRES_FAIL with 0 above.
    VyResult GetByte(std::size_t index, std::uint8_t& byte) const;

    const std::uint8_t* GetData() const { return m_data.data(); }
    std::uint32_t GetDataLength() const { return m_dataLength; }
    std::uint32_t GetDataB3Flags() const { return m_dataB3Flags; }
    std::uint32_t GetSpare() const { return m_spare; }
    std::uint32_t GetHandle() const { return m_handle; }
    std::uint32_t GetNcci() const { return m_ncci; }
    CVyTimer& GetTimer() { return m_timer; }

private:
    std::array<std::uint8_t, K_CLCHB3DATA_BYTES> m_data{};
    std::uint32_t m_dataLength = 0;
    std::uint32_t m_dataB3Flags = 0;
    std::uint32_t m_spare = 0;
    std::uint32_t m_handle = 0;
    std::uint32_t m_ncci = 0;
    CVyTimer m_timer{0, 0};
};

// At most K_CLCHB3DATALIST_MAX blocks, owned. Every operation sets the list's result code
// and answers it.
class CLChB3DataList {
public:
    CLChB3DataList() = default;
    CLChB3DataList(const CLChB3DataList&) = delete;
    CLChB3DataList& operator=(const CLChB3DataList&) = delete;

    VyResult GetResult() const { return m_result; }

    // All blocks for mask 0; else those that have every bit of mask set.
    std::size_t Count(std::uint32_t mask = 0) const;
    // Takes block at the tail: K_VYRES_OK (block is then empty); K_VYRES_POINTER for null;
    // K_VYRES_FULL when the list holds K_CLCHB3DATALIST_MAX blocks (block stays the caller's).
    VyResult Add(std::unique_ptr<CLChB3Data>& block);
    // A new block at the tail, handed out in block: K_VYRES_OK; K_VYRES_NOMEMORY; or the
    // code of Add (the new block is destroyed again, block null).
    VyResult NewBlock(CLChB3Data*& block);
    // The head block, out of the list: K_VYRES_OK; K_VYRES_FAIL on an empty list.
    VyResult TakeHead(std::unique_ptr<CLChB3Data>& block);
    // Destroys the head block: K_VYRES_OK; K_VYRES_FAIL on an empty list.
    VyResult DeleteHead();
    // Destroys every block. K_VYRES_OK.
    VyResult DeleteAll();
    // The first block with the handle: K_VYRES_OK with it, or with null when none has it;
    // K_VYRES_FAIL on an empty list.
    VyResult FindByHandle(std::uint32_t handle, CLChB3Data*& block);

    // Byte position of the stream: K_VYRES_OK; K_VYRES_FAIL (byte 0) outside it.
    VyResult ReadByte(std::int64_t position, std::uint8_t& byte);
    // count bytes from position into out, across block borders: K_VYRES_OK; K_VYRES_FAIL
    // (nothing read) unless position lies in the stream and position + count does not pass
    // its end (a range may end on the last byte).
    VyResult ReadBytes(std::int64_t position, std::size_t count, std::uint8_t* out);
    // The bytes at position (low) and position + 1 (high): K_VYRES_OK; K_VYRES_FAIL (value 0)
    // unless both lie in the stream.
    VyResult ReadWord(std::int64_t position, std::uint16_t& value);
    // The first start at or after position where the count bytes of pattern follow:
    // K_VYRES_OK with it in found; K_VYRES_FAIL for none, count 0, or a range outside the
    // stream.
    VyResult FindBytes(std::int64_t position, const std::uint8_t* pattern, std::size_t count, std::int64_t& found);

    // The block at index (0 is the head), or null past the tail.
    CLChB3Data* GetBlock(std::size_t index) const;

private:
    VyResult SetResult(VyResult result) { return m_result = result; }
    std::int64_t StreamSize() const { return static_cast<std::int64_t>(m_blocks.size() * K_CLCHB3DATA_BYTES); }
    bool InStream(std::int64_t position, std::size_t count) const;
    std::uint8_t ByteAt(std::int64_t position) const;

    VyResult m_result = K_VYRES_OK;
    std::deque<std::unique_ptr<CLChB3Data>> m_blocks;
};
