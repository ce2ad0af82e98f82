#include "threads/record_types.h"

#include <string>

#include "data/data_type_handler.h"
#include "data/message_slot.h"
#include "data/record_factory.h"
#include "foundation/computer_ident.h"
#include "foundation/cstring.h"
#include "foundation/phone_number.h"
#include "foundation/small_records.h"
#include "threads/client_general.h"
#include "threads/message.h"
#include "threads/trace.h"

namespace {

VyResult CloneMessage(const CVyMessage* message, CVyMessage*& clone) {
    clone = nullptr;
    if (message == nullptr) {
        return K_VYRES_POINTER;
    }
    return message->Clone(clone);
}

}  // namespace

void VyRegisterThreadLayerTypes() {
    VyRegisterDataRecords();
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATACLIENTGENERAL, VyDataTypeOpsOf<CVyDataClientGeneral>());

    VyRegisterDataType(K_VYDT_DTHDLR_DATAUSER_LIST, VyDataTypeOpsOf<CVyDataUserList>());
    VyRegisterDataType(K_VYDT_DTHDLR_DATATYPEHANDLER, VyDataTypeOpsOf<CVyDataTypeHandler>());
    VyRegisterDataType(K_VYDT_CSTRING, VyDataTypeOpsOf<std::string>());
    VyRegisterDataType(K_VYDT_LOGDATA, VyDataTypeOpsOf<LOGDATA>());
    VyRegisterDataType(K_VYDT_INFODATA, VyDataTypeOpsOf<INFODATA>());
    VyRegisterDataType(K_VYDT_DATA_POINTER_AND_TYPE, VyDataTypeOpsOf<CVyDataPointerAndType>());
    VyRegisterDataType(K_VYDT_COMPUTERIDENT, VyDataTypeOpsOf<CVyComputerIdent>());
    VyRegisterDataType(K_VYDT_CSTRING_HANDLER, VyDataTypeOpsOf<CVyCStringHandler>());
    VyRegisterDataType(K_VYDT_NAT_MAPPING, VyDataTypeOpsOf<NAT_MAPPING>());
    VyRegisterDataType(K_VYDT_BUFF_1024, VyDataTypeOpsOf<BUFF_1024>());
    VyRegisterDataType(K_VYDT_VYCSTRING, VyDataTypeOpsOf<CVyCString>());
    VyRegisterDataType(K_VYDT_CTI_PHONENUMBER_HANDLER, VyDataTypeOpsOf<CVyCTIPhoneNumberHandler>());
    VyRegisterDataType(K_VYDT_COMPUTERIDENT_HANDLER, VyDataTypeOpsOf<CVyComputerIdentList>());

    CVyMessageOps ops;
    ops.release = &CVyMessage::ReleaseMessage;
    ops.clone = &CloneMessage;
    VyRegisterMessageOps(ops);
}
