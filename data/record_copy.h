// Clone and CopyTo of the record classes that copy their fields with a member function of
// their own: the allocation, the class check and the self-copy guard in one place.
//
//   int CVyDataX::Clone(std::unique_ptr<CVyData>& out) const {
//       return VyCloneRecord(out, *this, GetOwner(), &CVyDataX::CopyMembersTo);
//   }
//   int CVyDataX::CopyTo(CVyData* target) const {
//       return VyCopyRecordTo(target, *this, &CVyDataX::CopyMembersTo);
//   }
//
// Platform-free: no Windows header.
#pragma once

#include <memory>
#include <new>
#include <utility>

#include "data/data.h"

// A new T(owner, 0) filled by source's copyMembers, stored in out: 1; 0 and a null out when
// it cannot be allocated.
template <typename T>
int VyCloneRecord(std::unique_ptr<CVyData>& out, const T& source, void* owner, void (T::*copyMembers)(T&) const) {
    std::unique_ptr<T> copy(new (std::nothrow) T(owner, 0));
    if (!copy) {
        out.reset();
        return 0;
    }
    (source.*copyMembers)(*copy);
    out = std::move(copy);
    return 1;
}

// Copies source into target with copyMembers when target is a T of source's data type: 1
// (a copy onto the source itself changes nothing); else 0 and target unchanged. The class
// is checked, not only the type number: a record of another class that claims the type
// must not be written to as a T.
template <typename T>
int VyCopyRecordTo(CVyData* target, const T& source, void (T::*copyMembers)(T&) const) {
    T* typed = target && target->GetDataType() == source.GetDataType() ? dynamic_cast<T*>(target) : nullptr;
    if (!typed) return 0;
    if (typed != &source) (source.*copyMembers)(*typed);
    return 1;
}
