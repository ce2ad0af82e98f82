// Clone and CopyTo of the record classes: the allocation, the class check and the self-copy
// guard in one place. The record copies its fields with a member function of its own, or
// with a lambda written inside its Clone or CopyTo (which may reach its private members).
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

#include <functional>
#include <memory>
#include <new>
#include <utility>

#include "data/data.h"

// A new T(owner, 0) filled by copyMembers(source, copy), stored in out: 1; 0 and a null out
// when it cannot be allocated.
template <typename T, typename CopyMembers>
int VyCloneRecord(std::unique_ptr<CVyData>& out, const T& source, void* owner, CopyMembers copyMembers) {
    std::unique_ptr<T> copy(new (std::nothrow) T(owner, 0));
    if (!copy) {
        out.reset();
        return 0;
    }
    std::invoke(copyMembers, source, *copy);
    out = std::move(copy);
    return 1;
}

// Copies source into target with copyMembers(source, target) when target is a T of
// source's data type: 1 (a copy onto the source itself changes nothing); else 0 and target
// unchanged. The class is checked, not only the type number: a record of another class that
// claims the type must not be written to as a T.
template <typename T, typename CopyMembers>
int VyCopyRecordTo(CVyData* target, const T& source, CopyMembers copyMembers) {
    T* typed = target && target->GetDataType() == source.GetDataType() ? dynamic_cast<T*>(target) : nullptr;
    if (!typed) return 0;
    if (typed != &source) std::invoke(copyMembers, source, *typed);
    return 1;
}
