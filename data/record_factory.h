// The one registry of record types: data-type code to the create, copy and free operations
// of its record.
//
// Messages (threads/) and data-type handlers know a record only by its data-type code
// 0..72, while the record classes live in every layer from foundation/ up (strings and
// endpoints, the data records here, the client settings of the message layer, pipe,
// socket, TSP, job and CAPI records). Each layer enters its own records through one
// start-up call of its own: VyRegisterDataRecords here, VyRegisterThreadLayerTypes in
// threads/ (which calls this one first), and one per layer above. The calls are explicit
// because static initialisers in a static library can be dropped by the linker. A code
// nobody registered behaves like a code without a record: nothing is created, copy and
// free refuse.
//
// The table has a lock of its own: registrations happen at start-up, look-ups from any
// thread.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "data/data.h"
#include "result/result_codes.h"

// The highest data-type code; a message with a higher one is invalid.
constexpr int K_VYDT_LAST_CODE = 72;

// A record that is not a CVyData is kept behind a CVyData pointer as its own type; these
// two give it back and store it.
template <typename T>
T* VyRecordAs(CVyData* record) {
    if constexpr (std::is_base_of_v<CVyData, T>) {
        return static_cast<T*>(record);
    } else {
        return reinterpret_cast<T*>(record);
    }
}
template <typename T>
const T* VyRecordAs(const CVyData* record) {
    return VyRecordAs<T>(const_cast<CVyData*>(record));
}
template <typename T>
CVyData* VyRecordAsData(T* record) {
    if constexpr (std::is_base_of_v<CVyData, T>) {
        return record;
    } else {
        return reinterpret_cast<CVyData*>(record);
    }
}

// The operations of one record type. create returns a new empty record (null when memory
// is short, no exception); copy copies source into destination, true on success; destroy
// frees a record the way its type requires.
using VyCreateRecordFn = CVyData* (*)();
using VyCopyRecordFn = bool (*)(const CVyData& source, CVyData& destination);
using VyDeleteRecordFn = void (*)(CVyData* record);

struct CVyDataTypeOps {
    VyCreateRecordFn create = nullptr;
    VyCopyRecordFn copy = nullptr;
    VyDeleteRecordFn destroy = nullptr;
    // True when the record is a CVyData of its own data type (virtual operations): only
    // those may live in a data-type handler (VyCreateRecord).
    bool isData = false;
};

// True for the codes that never have a record: 0, 20, 31, 33, 44, 45 and every code
// outside 0..72. (34, the ISDN chat handler, has a record of the CAPI layer.)
bool VyDataTypeHasNoRecord(int code);

// Fills the slot of code with ops, replacing what it held; ops without a create function
// empty it. K_VYRES_UNKNOWNTYPE (nothing changed) for a code that never has a record
// (VyDataTypeHasNoRecord); else K_VYRES_OK.
VyResult VyRegisterDataType(int code, const CVyDataTypeOps& ops);

// True and the operations of code when its slot is filled; false and empty operations
// otherwise.
bool VyFindDataType(int code, CVyDataTypeOps& ops);

// A new empty CVyData record of dataType, given owner and, when not 0, the identifier
// number: K_VYRES_OK. K_VYRES_UNKNOWNTYPE when the code is not registered or its record is
// no CVyData; K_VYRES_NOMEMORY when it could not be allocated. out is null on failure.
VyResult VyCreateRecord(std::unique_ptr<CVyData>& out, std::int32_t dataType, void* owner, std::uint32_t idNumber);

// The operations of class T, made with its default constructor. A CVyData copies with its
// CopyTo (refusing a destination of another class) and is freed through its virtual
// destructor; any other class copies with its assignment when it has one (else it has no
// copy) and is freed as T.
template <typename T>
CVyDataTypeOps VyDataTypeOpsOf() {
    CVyDataTypeOps ops;
    ops.create = []() -> CVyData* { return VyRecordAsData(new (std::nothrow) T()); };
    if constexpr (std::is_base_of_v<CVyData, T>) {
        ops.copy = [](const CVyData& source, CVyData& destination) { return source.CopyTo(&destination) != 0; };
        ops.destroy = [](CVyData* record) { delete record; };
        ops.isData = true;
    } else {
        if constexpr (std::is_copy_assignable_v<T>) {
            ops.copy = [](const CVyData& source, CVyData& destination) {
                *VyRecordAs<T>(&destination) = *VyRecordAs<T>(&source);
                return true;
            };
        }
        ops.destroy = [](CVyData* record) { delete VyRecordAs<T>(record); };
    }
    return ops;
}

// The start-up registration of data/: its records (1 to 4, 6 to 12, 56, 63, 65, 66) and
// the phone profile (69). Calling it again changes nothing.
void VyRegisterDataRecords();
