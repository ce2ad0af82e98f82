/*
 * Stores DATA_B3 payloads in fixed 128-byte blocks and reads a queue of such blocks as one byte
 * stream. Blocks enter at the tail and leave at the head, and the list owns them until TakeHead
 * hands one out. The stream readers check the range with InStream before ByteAt turns a position
 * into block and offset. Unused bytes of a block still count, so a position depends on the number
 * of blocks, not on their data lengths. Removing the head shifts every later position down by 128.
 */
#include "capi/b3_data.h"

#include <algorithm>
#include <cstring>
#include <new>

CLChB3Data::CLChB3Data() {
    AddName("B3DT_FLAG_GOT_CONFIRMATION", K_B3DT_FLAG_GOT_CONFIRMATION);
    AddName("B3DT_FLAG_PUT_REQUEST", K_B3DT_FLAG_PUT_REQUEST);
}

void CLChB3Data::CopyFrom(const CLChB3Data& other) {
    if (&other == this) return;
    CVyFlags::operator=(other);
    m_dataLength = std::min<std::uint32_t>(other.m_dataLength, K_CLCHB3DATA_BYTES);
    // Bytes past the copied length must be zero, because the list's stream readers also run over
    // them.
    m_data.fill(0);
    std::memcpy(m_data.data(), other.m_data.data(), m_dataLength);
    m_dataB3Flags = other.m_dataB3Flags;
    m_spare = other.m_spare;
    m_handle = other.m_handle;
    m_ncci = other.m_ncci;
    m_timer = other.m_timer;
}

VyResult CLChB3Data::SetData(const std::uint8_t* data, std::size_t length, std::uint32_t dataB3Flags) {
    // The flags are kept even when the data is refused below.
    m_dataB3Flags = dataB3Flags;
    m_data.fill(0);
    if (data == nullptr || length == 0) {
        // The length stays 0: later reads of "data length" bytes must stay in the block.
        m_dataLength = 0;
        return K_VYRES_FAIL;
    }
    const std::size_t kept = std::min(length, K_CLCHB3DATA_BYTES);
    std::memcpy(m_data.data(), data, kept);
    m_dataLength = static_cast<std::uint32_t>(kept);
    return length > K_CLCHB3DATA_BYTES ? K_VYRES_FAIL : K_VYRES_OK;
}

VyResult CLChB3Data::SetNcciAndHandle(std::uint32_t ncci, std::uint32_t handle, std::uint32_t spare) {
    m_ncci = ncci;
    m_handle = handle;
    m_spare = spare;
    return K_VYRES_OK;
}

VyResult CLChB3Data::SetGotConfirmation(bool on) {
    return on ? AddFlags(K_B3DT_FLAG_GOT_CONFIRMATION) : RemoveFlags(K_B3DT_FLAG_GOT_CONFIRMATION);
}

VyResult CLChB3Data::GetByte(std::size_t index, std::uint8_t& byte) const {
    // The bound is the block size, not the data length: in a block filled with 5 bytes, index 100
    // answers K_VYRES_OK with 0.
    if (index >= K_CLCHB3DATA_BYTES) {
        byte = 0;
        return K_VYRES_FAIL;
    }
    byte = m_data[index];
    return K_VYRES_OK;
}

// ---- list

std::size_t CLChB3DataList::Count(std::uint32_t mask) const {
    if (mask == 0) return m_blocks.size();
    return static_cast<std::size_t>(std::count_if(m_blocks.begin(), m_blocks.end(), [mask](const auto& block) {
        // Mask 3 counts blocks that have both flags; a block with just one of them does not count.
        return (block->GetFlags() & mask) == mask;
    }));
}

VyResult CLChB3DataList::Add(std::unique_ptr<CLChB3Data>& block) {
    // Both checks come before the move, so a refused block is still owned by the caller.
    if (!block) return SetResult(K_VYRES_POINTER);
    if (m_blocks.size() >= K_CLCHB3DATALIST_MAX) return SetResult(K_VYRES_FULL);
    m_blocks.push_back(std::move(block));
    return SetResult(K_VYRES_OK);
}

VyResult CLChB3DataList::NewBlock(CLChB3Data*& block) {
    block = nullptr;
    std::unique_ptr<CLChB3Data> made(new (std::nothrow) CLChB3Data());
    if (!made) return SetResult(K_VYRES_NOMEMORY);
    // Add empties made on success, so the address is taken first; it stays valid because the list
    // moves the owning pointer, not the block. If Add refuses, made still owns the block and
    // destroys it on return.
    CLChB3Data* const pointer = made.get();
    if (Add(made) != K_VYRES_OK) return m_result;
    block = pointer;
    return m_result;
}

VyResult CLChB3DataList::TakeHead(std::unique_ptr<CLChB3Data>& block) {
    block.reset();
    if (m_blocks.empty()) return SetResult(K_VYRES_FAIL);
    block = std::move(m_blocks.front());
    m_blocks.pop_front();
    return SetResult(K_VYRES_OK);
}

VyResult CLChB3DataList::DeleteHead() {
    std::unique_ptr<CLChB3Data> head;
    return TakeHead(head);
}

VyResult CLChB3DataList::DeleteAll() {
    m_blocks.clear();
    return SetResult(K_VYRES_OK);
}

VyResult CLChB3DataList::FindByHandle(std::uint32_t handle, CLChB3Data*& block) {
    block = nullptr;
    if (m_blocks.empty()) return SetResult(K_VYRES_FAIL);
    for (const auto& candidate : m_blocks) {
        if (candidate->GetHandle() == handle) {
            block = candidate.get();
            break;
        }
    }
    return SetResult(K_VYRES_OK);
}

bool CLChB3DataList::InStream(std::int64_t position, std::size_t count) const {
    const std::int64_t size = StreamSize();
    // With two blocks the size is 256: position 250 takes a count of 6 but not 7, and position 256
    // fails even for count 0.
    return position >= 0 && position < size && static_cast<std::int64_t>(count) <= size - position;
}

std::uint8_t CLChB3DataList::ByteAt(std::int64_t position) const {
    // The caller must have tested the position with InStream. Position 130 gives block 1, byte 2.
    const auto index = static_cast<std::size_t>(position);
    return m_blocks[index / K_CLCHB3DATA_BYTES]->GetData()[index % K_CLCHB3DATA_BYTES];
}

VyResult CLChB3DataList::ReadByte(std::int64_t position, std::uint8_t& byte) {
    byte = 0;
    if (!InStream(position, 1)) return SetResult(K_VYRES_FAIL);
    byte = ByteAt(position);
    return SetResult(K_VYRES_OK);
}

VyResult CLChB3DataList::ReadBytes(std::int64_t position, std::size_t count, std::uint8_t* out) {
    if (!InStream(position, count) || (out == nullptr && count > 0)) return SetResult(K_VYRES_FAIL);
    for (std::size_t i = 0; i < count; ++i) out[i] = ByteAt(position + static_cast<std::int64_t>(i));
    return SetResult(K_VYRES_OK);
}

VyResult CLChB3DataList::ReadWord(std::int64_t position, std::uint16_t& value) {
    value = 0;
    if (!InStream(position, 2)) return SetResult(K_VYRES_FAIL);
    // Low byte first: 0x34 followed by 0x12 gives 0x1234, also when the two bytes lie in different
    // blocks.
    value = static_cast<std::uint16_t>(ByteAt(position) | (ByteAt(position + 1) << 8));
    return SetResult(K_VYRES_OK);
}

VyResult CLChB3DataList::FindBytes(std::int64_t position, const std::uint8_t* pattern, std::size_t count,
                                   std::int64_t& found) {
    found = -1;
    if (count == 0 || pattern == nullptr || !InStream(position, count)) return SetResult(K_VYRES_FAIL);
    // Last start at which the pattern still fits, so ByteAt stays inside the stream: 256 bytes and
    // a pattern of 8 give 248.
    const std::int64_t lastStart = StreamSize() - static_cast<std::int64_t>(count);
    for (std::int64_t start = position; start <= lastStart; ++start) {
        std::size_t matched = 0;
        while (matched < count && ByteAt(start + static_cast<std::int64_t>(matched)) == pattern[matched]) ++matched;
        if (matched == count) {
            found = start;
            return SetResult(K_VYRES_OK);
        }
    }
    return SetResult(K_VYRES_FAIL);
}

CLChB3Data* CLChB3DataList::GetBlock(std::size_t index) const {
    return index < m_blocks.size() ? m_blocks[index].get() : nullptr;
}
