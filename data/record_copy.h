// Clone and CopyTo of the record classes that copy their fields with a member function of
// their own: the allocation, the class check and the self-copy guard in one place.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "data/data.h"

// A new T(owner, 0) filled by copyMembers, stored in out: 1; 0 and a null out when it
// cannot be allocated.
template <typename T, typename CopyMembers>
int VyCloneRecordAs(std::unique_ptr<CVyData>& out, void* owner, CopyMembers copyMembers) {
    std::unique_ptr<T> copy(new (std::nothrow) T(owner, 0));
    if (!copy) {
        out.reset();
        return 0;
    }
    copyMembers(*copy);
    out = std::move(copy);
    return 1;
}

// Copies into target with copyMembers when target is a T of the data type: 1 (a copy onto
// the source itself changes nothing); else 0 and target unchanged. The class is checked,
// not only the type number: a record of another class that claims the type must not be
// written to as a T.
template <typename T, typename CopyMembers>
int VyCopyRecordAs(const T& source, CVyData* target, std::int32_t dataType, CopyMembers copyMembers) {
    T* typed = target && target->GetDataType() == dataType ? dynamic_cast<T*>(target) : nullptr;
    if (!typed) return 0;
    if (typed != &source) copyMembers(*typed);
    return 1;
}
