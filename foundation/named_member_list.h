// CVyNamedPtrList: the members a data record publishes under fixed names, so that generic
// code can reach a member by name and kind; also a string list for names that a job adds.
//
// At most 30 members; each name once (the first registration stays). Entries are walked in
// ascending byte order of their names. Members registered as owned are freed with the
// list; records register theirs as not owned.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "foundation/position.h"
#include "result/result_codes.h"
#include "foundation/string_list.h"

// What a member is.
constexpr std::uint32_t K_VYMEMBER_MEMORY = 1;              // raw memory block (std::malloc)
constexpr std::uint32_t K_VYMEMBER_CSTRING = 2;             // text member (std::string)
constexpr std::uint32_t K_VYMEMBER_TEXT = 3;                // text (std::string)
constexpr std::uint32_t K_VYMEMBER_PHONENUMBER_HANDLER = 4; // CVyCTIPhoneNumberHandler
constexpr std::uint32_t K_VYMEMBER_TIMESTAMP = 5;           // time value (CVyNTPTime, CVyTimeStamp)
constexpr std::uint32_t K_VYMEMBER_ADDRESS_HANDLER = 6;     // CVyAddressHandler
constexpr std::uint32_t K_VYMEMBER_BOOLSTRING = 7;          // CVyBoolString

constexpr std::size_t K_VYNAMEDPTRLIST_CAPACITY = 30;

// One registered member.
struct CVyNamedPtrListEntry {
    void* target = nullptr;
    std::uint32_t kind = 0;
    std::string name;
    std::uint32_t reserved = 0;
    std::uint32_t owned = 0;  // nonzero: the list frees target when it is destroyed

private:
    friend class CVyNamedPtrList;
    void (*release)(void*) = nullptr;  // frees target by its registered type
};

class CVyNamedPtrList {
    using Map = std::map<std::string, std::unique_ptr<CVyNamedPtrListEntry>>;

public:
    // Walk position (see foundation/position.h).
    using Position = CVyPosition<Map::const_iterator>;

    CVyNamedPtrList() = default;
    // Frees the owned members of kinds 1 to 7.
    ~CVyNamedPtrList();
    CVyNamedPtrList(const CVyNamedPtrList&) = delete;
    CVyNamedPtrList& operator=(const CVyNamedPtrList&) = delete;

    VyResult GetStatus() const { return m_status; }

    // Registers target under name (an empty name when null). Result K_VYRES_OK; 30 members
    // held already: K_VYRES_FULL; neither target nor name: K_VYRES_POINTER; kind 0:
    // K_VYRES_FAIL; name already registered: K_VYRES_DUPLICATE; no memory:
    // K_VYRES_NOMEMORY. A failure changes nothing.
    // An owned target is freed by its kind when the list is destroyed: a raw block
    // (K_VYMEMBER_MEMORY) with std::free whatever pointer type it comes as, any other kind
    // is deleted as a T, so T must be the object's own type or a base with a virtual
    // destructor.
    template <typename T>
    VyResult AddMember(std::uint32_t kind, T* target, const char* name, int owned) {
        static_assert(!std::is_void<T>::value, "void targets take the raw-memory form");
        if (kind == K_VYMEMBER_MEMORY) return AddMember(kind, static_cast<void*>(target), name, owned);
        return AddEntry(kind, target, name, owned, [](void* p) { delete static_cast<T*>(p); });
    }
    // Raw memory block (or no target); an owned block is released with std::free. An owned
    // target of kinds 2 to 7 has lost the type it must be deleted as: K_VYRES_POINTER, and
    // the caller keeps it.
    VyResult AddMember(std::uint32_t kind, void* target, const char* name, int owned);

    // Adds text to the name list; its result becomes the status.
    VyResult AddName(const std::string& text);
    const CVyStringList& GetNames() const { return m_names; }

    // The member registered under name, or null.
    const CVyNamedPtrListEntry* Find(const std::string& name) const;
    std::size_t GetCount() const { return m_entries.size(); }

    // Walk: GetStartPosition returns 1 when members are registered; GetNext hands out the
    // entry at position, moves on and returns 1, or returns 0 with null at the end.
    int GetStartPosition(Position& position) const;
    int GetNext(Position& position, const CVyNamedPtrListEntry*& entry_out) const;

private:
    VyResult AddEntry(std::uint32_t kind, void* target, const char* name, int owned, void (*release)(void*));

    VyResult m_status = K_VYRES_OK;
    Map m_entries;
    CVyStringList m_names;
};
