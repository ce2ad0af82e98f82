// The registration table of the record types: data-type number to create and copy.
//
// Records are created by type number (data-type handlers, the message-type registry), but
// some record classes live in the layers above data/ (the client settings of the message
// layer, type 5). Those layers register their types at start-up through explicit calls;
// data/ registers its own with VyRegisterDataRecords. A type nobody registered cannot be
// created or copied by number (0x80000017).
//
// The table is guarded by a lock of its own: registrations happen at start-up, look-ups
// from any thread.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "result/result_codes.h"

class CVyData;

// Makes an empty record of the type with the owner and identifier number; null when it
// could not be allocated.
using VyRecordCreateFn = std::unique_ptr<CVyData> (*)(void* owner, std::uint32_t idNumber);
// Copies source into target; 1 on success, 0 otherwise (as CVyData::CopyTo).
using VyRecordCopyFn = int (*)(CVyData* target, const CVyData* source);

struct CVyRecordType {
    VyRecordCreateFn create = nullptr;
    VyRecordCopyFn copy = nullptr;
};

// Enters or replaces the type. A null copy function means the source's own CopyTo.
// Type 0: 0x80000017; null create function: 0x8000000D.
VyResult VyRegisterRecordType(std::int32_t dataType, VyRecordCreateFn create, VyRecordCopyFn copy = nullptr);
// Removes the type; 0x80000017 when it was not registered.
VyResult VyUnregisterRecordType(std::int32_t dataType);
// True and the entry when the type is registered.
bool VyFindRecordType(std::int32_t dataType, CVyRecordType& entry);

// A new record of the type through its registered create function: 0; unregistered type
// 0x80000017; allocation failed 0x80000006. out is null on failure.
VyResult VyCreateRecord(std::unique_ptr<CVyData>& out, std::int32_t dataType, void* owner, std::uint32_t idNumber);

// The create function of a record class with the constructor (owner, identifier number).
template <typename T>
std::unique_ptr<CVyData> VyCreateRecordOf(void* owner, std::uint32_t idNumber) {
    return std::unique_ptr<CVyData>(new (std::nothrow) T(owner, idNumber));
}

// Registers the record classes of data/ under their type numbers.
void VyRegisterDataRecords();
