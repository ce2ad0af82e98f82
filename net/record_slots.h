// The message layer's slot operations for a record class that is no CVyData.
//
// Messages hold every record as a CVyData pointer and create, copy and free it through the
// slot of its data type. Records of this layer that are plain value classes (identities,
// port mappings) are only ever converted back to their own class inside these operations.
//
// Platform-free: no Windows header.
#pragma once

#include <new>

#include "threads/data_types.h"

// create: a default-constructed T (null when memory is short); copy: T's assignment;
// destroy: delete as T.
template <typename T>
CVyDataTypeOps VyPlainRecordOps() {
    CVyDataTypeOps ops;
    ops.create = []() -> CVyData* { return reinterpret_cast<CVyData*>(new (std::nothrow) T()); };
    ops.copy = [](const CVyData& source, CVyData& destination) {
        *reinterpret_cast<T*>(&destination) = *reinterpret_cast<const T*>(&source);
        return true;
    };
    ops.destroy = [](CVyData* record) { delete reinterpret_cast<T*>(record); };
    return ops;
}
