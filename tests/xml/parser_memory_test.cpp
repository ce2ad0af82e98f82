// What one Parse holds at its peak. This test program's global operator new counts the bytes
// in use, so a structure that grows with the text instead of with what may be kept shows.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "xml/document.h"

namespace {

std::atomic<std::size_t> g_bytesInUse{0};
std::atomic<std::size_t> g_peakBytes{0};

// Each block carries its size in front, padded to keep the alignment of max_align_t.
constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(std::size_t) ? alignof(std::max_align_t)
                                                                                 : sizeof(std::size_t);

void* Allocate(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (!block) return nullptr;
    *static_cast<std::size_t*>(block) = size;
    const std::size_t inUse = g_bytesInUse += size;
    std::size_t peak = g_peakBytes.load();
    while (inUse > peak && !g_peakBytes.compare_exchange_weak(peak, inUse)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void* AllocateOrThrow(std::size_t size) {
    void* memory = Allocate(size);
    if (!memory) throw std::bad_alloc();
    return memory;
}

void Free(void* memory) {
    if (!memory) return;
    char* block = static_cast<char*>(memory) - kHeader;
    g_bytesInUse -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* memory) noexcept { Free(memory); }
void operator delete[](void* memory) noexcept { Free(memory); }
void operator delete(void* memory, std::size_t) noexcept { Free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { Free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { Free(memory); }

namespace {

// Many small tags and a small node budget: the tag index keeps no more tags than the parse may
// turn into nodes, so the peak follows the budget, not the text.
TEST(ParserMemoryTest, TagIndexIsBoundByTheNodeBudget) {
    std::string text;
    while (text.size() < (8u << 20)) text += "<a />";
    CVyXMLDocument doc;
    doc.SetParseNodeLimit(1000);
    const std::size_t before = g_bytesInUse.load();
    g_peakBytes = before;
    EXPECT_EQ(doc.Parse(text), K_VYRES_NOMEMORY);
    EXPECT_EQ(doc.GetNodes().size(), 1000u);
    EXPECT_LT(g_peakBytes.load() - before, 1u << 20);
}

}  // namespace
