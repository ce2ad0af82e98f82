// The records that messages carry, joined to their data-type codes at start-up.
//
// VyRegisterThreadLayerTypes is the message layer's start-up registration; the application
// calls it once, before its first thread starts, and the layers above register their own
// records after it in the same registry (data/record_factory.h). It
//   - registers the records of data/ (VyRegisterDataRecords) and this layer's client
//     settings record (5, threads/client_general.h);
//   - registers the records of the foundation utilities (strings, INFODATA, LOGDATA,
//     BUFF_1024 and the like) and of the two holders of this
//     layer (the user list 21 and the pointer-and-type record 41), and the data-type
//     handler (22);
//   - hands data/ the release and clone operations of CVyMessage, so records that own
//     messages can free and copy them.
//
// A record that is not a CVyData is kept behind the message's CVyData pointer as its own
// type: VyRecordAs<T> (data/record_factory.h) gives it back.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/data.h"
#include "threads/data_types.h"

// Code 21: a list of user records (type 1), owned; deleting the list deletes every user.
// It has no assignment (its copy is refused).
struct CVyDataUserList {
    std::vector<std::unique_ptr<CVyData>> users;
    CVyDataUserList() { users.reserve(10); }
    CVyDataUserList(const CVyDataUserList&) = delete;
    CVyDataUserList& operator=(const CVyDataUserList&) = delete;
};

// Code 41: a pointer with the data type of what it points to; not owned.
struct CVyDataPointerAndType {
    void* pointer = nullptr;
    std::int32_t type = 0;
};

constexpr int K_VYDT_DTHDLR_DATAUSER_LIST = 21;
constexpr int K_VYDT_DTHDLR_DATATYPEHANDLER = 22;
constexpr int K_VYDT_CSTRING = 23;
constexpr int K_VYDT_LOGDATA = 25;
constexpr int K_VYDT_INFODATA = 26;
constexpr int K_VYDT_DATA_POINTER_AND_TYPE = 41;
constexpr int K_VYDT_COMPUTERIDENT = 55;
constexpr int K_VYDT_CSTRING_HANDLER = 57;
constexpr int K_VYDT_NAT_MAPPING = 64;
constexpr int K_VYDT_VYCSTRING = 70;
constexpr int K_VYDT_CTI_PHONENUMBER_HANDLER = 71;
constexpr int K_VYDT_COMPUTERIDENT_HANDLER = 72;

// The message layer's start-up registration (see above). Calling it again changes nothing.
void VyRegisterThreadLayerTypes();
