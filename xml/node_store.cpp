/*
 * Hands out node slots from chunks kept sorted by address, so a binary search can tell whether a
 * pointer is a node. Allocate fills one chunk at a time and adds another only when that one is
 * full; Release frees them all together.
 */
#include "xml/node_store.h"

#include <new>

namespace {

constexpr std::size_t kFirstChunkSlots = 16;
constexpr std::size_t kLargestChunkSlots = 512;  // below the allocator's mmap threshold

}  // namespace

void* CVyXMLNodeStore::Allocate() {
    if (!m_chunks.empty() && m_chunks[m_current].used < m_chunks[m_current].capacity) {
        Chunk& chunk = m_chunks[m_current];
        return reinterpret_cast<void*>(chunk.begin + kSlotSize * chunk.used++);
    }
    // Each chunk doubles the last one, up to a bound, so a large document needs few chunks
    // and a small message body little memory.
    const std::size_t capacity =
        m_chunks.empty() ? kFirstChunkSlots : std::min(m_chunks[m_current].capacity * 2, kLargestChunkSlots);
    // Room for the entry comes first: the insert below then cannot throw and leak the new chunk.
    try {
        m_chunks.reserve(m_chunks.size() + 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    void* memory = ::operator new(capacity * kSlotSize, std::nothrow);
    if (!memory) return nullptr;
    // Starts at 1 because the caller gets slot 0.
    const Chunk chunk{reinterpret_cast<std::uintptr_t>(memory), capacity, 1};
    const auto at = std::upper_bound(m_chunks.begin(), m_chunks.end(), chunk.begin,
                                     [](std::uintptr_t begin, const Chunk& c) { return begin < c.begin; });
    // The new chunk may land before older, full ones, so its index is taken from the insert.
    m_current = static_cast<std::size_t>(m_chunks.insert(at, chunk) - m_chunks.begin());
    return memory;
}

bool CVyXMLNodeStore::Contains(const void* address) const {
    const auto value = reinterpret_cast<std::uintptr_t>(address);
    auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), value,
                                  [](std::uintptr_t v, const Chunk& c) { return v < c.begin; });
    if (after == m_chunks.begin()) return false;
    const Chunk& chunk = *(after - 1);
    const std::uintptr_t offset = value - chunk.begin;
    // With 3 slots used, offset 2 * kSlotSize passes; 3 * kSlotSize and mid-slot addresses do not.
    return offset < chunk.used * kSlotSize && offset % kSlotSize == 0;
}

void CVyXMLNodeStore::Release() {
    for (const Chunk& chunk : m_chunks) ::operator delete(reinterpret_cast<void*>(chunk.begin));
    m_chunks.clear();
    m_current = 0;
}
