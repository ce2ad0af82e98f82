// CVyCAPIIdMap: at most nine records by a 32-bit id, owned: the controller entries of a CAPI
// application by controller number, and the lists of received messages by ApplID.
//
// Every operation sets the map's result code first to 0 and answers it. The map walks in
// ascending id order. No lock: the thread of the owning manager uses it.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>

#include "result/result_codes.h"

// T: a record with a constructor from its id and GetId().
template <typename T>
class CVyCAPIIdMap {
public:
    static constexpr std::size_t K_MAX_ENTRIES = 9;
    using Map = std::map<std::uint32_t, std::unique_ptr<T>>;
    using Position = typename Map::const_iterator;

    VyResult GetResult() const { return m_result; }
    std::size_t GetCount() const { return m_entries.size(); }

    // The record of id: K_VYRES_OK with it; K_VYRES_FAIL and null when absent.
    VyResult FindList(std::uint32_t id, T*& out) {
        out = Lookup(id);
        return SetResult(out ? K_VYRES_OK : K_VYRES_FAIL);
    }
    // The record of id: K_VYRES_OK with it; K_VYRES_NOTINLIST and null when absent.
    VyResult FindEntry(std::uint32_t id, T*& out) {
        out = Lookup(id);
        return SetResult(out ? K_VYRES_OK : K_VYRES_NOTINLIST);
    }
    // Takes entry under its id: K_VYRES_OK (entry is then empty); K_VYRES_POINTER for null;
    // K_VYRES_FULL when the map holds K_MAX_ENTRIES; K_VYRES_DUPLICATE when the id is taken.
    // On failure entry stays the caller's.
    VyResult Add(std::unique_ptr<T>& entry) {
        SetResult(K_VYRES_OK);
        if (!entry) return SetResult(K_VYRES_POINTER);
        if (m_entries.size() >= K_MAX_ENTRIES) return SetResult(K_VYRES_FULL);
        const std::uint32_t id = entry->GetId();
        if (m_entries.count(id) != 0) return SetResult(K_VYRES_DUPLICATE);
        m_entries.emplace(id, std::move(entry));
        return m_result;
    }
    // A new record of id, added: K_VYRES_OK with it in out; K_VYRES_NOMEMORY; or the code of
    // Add (the new record is destroyed again, out null).
    VyResult MakeAndAdd(std::uint32_t id, T*& out) {
        out = nullptr;
        std::unique_ptr<T> made(new (std::nothrow) T(id));
        if (!made) return SetResult(K_VYRES_NOMEMORY);
        T* const pointer = made.get();
        if (Add(made) == K_VYRES_OK) out = pointer;
        return m_result;
    }
    // Destroys the record of id: K_VYRES_OK; K_VYRES_NOTINLIST when absent.
    VyResult RemoveAndDelete(std::uint32_t id) {
        return SetResult(m_entries.erase(id) != 0 ? K_VYRES_OK : K_VYRES_NOTINLIST);
    }
    // True (position before the first record) when the map holds records; false otherwise.
    bool StartIteration(Position& position) const {
        position = m_entries.begin();
        return !m_entries.empty();
    }
    // The record at position, which moves on; null once the records are walked.
    T* Next(Position& position) const {
        if (position == m_entries.end()) return nullptr;
        T* const record = position->second.get();
        ++position;
        return record;
    }

private:
    VyResult SetResult(VyResult result) { return m_result = result; }
    T* Lookup(std::uint32_t id) const {
        const auto found = m_entries.find(id);
        return found == m_entries.end() ? nullptr : found->second.get();
    }

    VyResult m_result = K_VYRES_OK;
    Map m_entries;
};
