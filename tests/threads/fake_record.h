// A stand-in record for the data-type slots: the real records live in higher layers, and the
// registry sees them only as CVyData pointers.
#pragma once

#include <initializer_list>
#include <vector>

#include "threads/data_types.h"

struct CFakeRecord {
    CFakeRecord() { ++live; }
    ~CFakeRecord() { --live; }
    int value = 0;
    static inline int live = 0;
};

inline CVyData* AsData(CFakeRecord* record) { return reinterpret_cast<CVyData*>(record); }
inline CFakeRecord* AsFake(CVyData* record) { return reinterpret_cast<CFakeRecord*>(record); }
inline const CFakeRecord* AsFake(const CVyData* record) { return reinterpret_cast<const CFakeRecord*>(record); }

inline CVyDataTypeOps FakeRecordOps() {
    CVyDataTypeOps ops;
    ops.create = []() { return AsData(new CFakeRecord); };
    ops.copy = [](const CVyData& source, CVyData& destination) {
        AsFake(&destination)->value = AsFake(&source)->value;
        return true;
    };
    ops.destroy = [](CVyData* record) { delete AsFake(record); };
    return ops;
}

// Registers the fake record under the codes for the life of the object, then empties the slots.
class CFakeRecordTypes {
public:
    CFakeRecordTypes(std::initializer_list<int> codes) : m_codes(codes) {
        for (int code : m_codes) {
            VyRegisterDataType(code, FakeRecordOps());
        }
    }
    ~CFakeRecordTypes() {
        for (int code : m_codes) {
            VyRegisterDataType(code, CVyDataTypeOps{});
        }
    }

private:
    std::vector<int> m_codes;
};
