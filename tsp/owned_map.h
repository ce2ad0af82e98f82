// The add and create steps that the calls manager and the line list share: a map of owned
// records with a capacity, keyed by a member of the record.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "result/result_codes.h"

// Moves item into the map under key: 0. K_VYRES_POINTER for null; K_VYRES_FULL with
// capacity entries held; K_VYRES_DUPLICATE when the key is present. On failure the caller
// keeps the item.
template <typename Map>
VyResult VyAddOwned(Map& map, std::size_t capacity, const typename Map::key_type& key,
                    typename Map::mapped_type& item) {
    if (!item) return K_VYRES_POINTER;
    if (map.size() >= capacity) return K_VYRES_FULL;
    if (map.count(key) != 0) return K_VYRES_DUPLICATE;
    map.emplace(key, std::move(item));
    return K_VYRES_OK;
}

// A new record with the key set by setKey, added: 0 and out the record (the map owns it).
// K_VYRES_NOMEMORY, or the add's failure with nothing created; out null on failure.
template <typename Map, typename SetKey>
VyResult VyCreateOwned(Map& map, std::size_t capacity, const typename Map::key_type& key,
                       typename Map::mapped_type::element_type*& out, SetKey setKey) {
    using Record = typename Map::mapped_type::element_type;
    out = nullptr;
    typename Map::mapped_type record(new (std::nothrow) Record());
    if (!record) return K_VYRES_NOMEMORY;
    setKey(*record);
    Record* created = record.get();
    const VyResult result = VyAddOwned(map, capacity, key, record);
    if (result == K_VYRES_OK) out = created;
    return result;
}
