// Storage of a document's nodes: fixed-size slots in chunks the document owns. Creating a
// node costs no allocation of its own, and whether an address is one of the document's nodes
// is decided from the address alone, so an unknown pointer is never read. Internal to the XML
// library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "xml/node.h"

class CVyXMLNodeStore {
public:
    // Large enough for every node kind.
    static constexpr std::size_t kSlotSize =
        (std::max({sizeof(CVyXMLDataNode), sizeof(CVyXMLDataElement), sizeof(CVyXMLDataAttribute),
                   sizeof(CVyXMLDataProcInstr), sizeof(CVyXMLDataText), sizeof(CVyXMLDataComment)}) +
         alignof(std::max_align_t) - 1) /
        alignof(std::max_align_t) * alignof(std::max_align_t);

    CVyXMLNodeStore() = default;
    ~CVyXMLNodeStore() { Release(); }
    CVyXMLNodeStore(const CVyXMLNodeStore&) = delete;
    CVyXMLNodeStore& operator=(const CVyXMLNodeStore&) = delete;

    // A fresh slot of kSlotSize bytes, or null when no memory is left.
    void* Allocate();
    // True when address is the start of a slot handed out since the last Release.
    bool Contains(const void* address) const;
    // Frees every chunk; the nodes in them must have been destroyed.
    void Release();

private:
    struct Chunk {
        std::uintptr_t begin;
        std::size_t capacity;  // slots
        std::size_t used;      // slots handed out, from the start
    };

    std::vector<Chunk> m_chunks;  // sorted by address
    std::size_t m_current = 0;    // index of the chunk being filled, when there are chunks
};
