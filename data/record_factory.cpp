#include "data/record_factory.h"

#include <array>
#include <mutex>

#include "data/advertising.h"
#include "data/application.h"
#include "data/call.h"
#include "data/data.h"
#include "data/contact.h"
#include "data/contact_group.h"
#include "data/isdn_controller.h"
#include "data/general_settings.h"
#include "data/device.h"
#include "data/host.h"
#include "data/phone_profile.h"
#include "data/preferences.h"
#include "data/server_user.h"
#include "data/user.h"
#include "data/user_group.h"
#include "data/voip_profile.h"

namespace {

struct RecordTable {
    std::mutex lock;
    std::array<CVyDataTypeOps, K_VYDT_LAST_CODE + 1> slots{};
};

RecordTable& Table() {
    static RecordTable table;
    return table;
}

// The phone profile is a plain class that copies with CopyFrom.
CVyDataTypeOps PhoneProfileOps() {
    CVyDataTypeOps ops = VyDataTypeOpsOf<CVySnomPhoneProfile>();
    ops.copy = [](const CVyData& source, CVyData& destination) {
        VyRecordAs<CVySnomPhoneProfile>(&destination)->CopyFrom(*VyRecordAs<CVySnomPhoneProfile>(&source));
        return true;
    };
    return ops;
}

}  // namespace

bool VyDataTypeHasNoRecord(int code) {
    switch (code) {
        case 0:
        case 20:
        case 31:
        case 33:
        case 44:
        case 45:
            return true;
        default:
            return code < 0 || code > K_VYDT_LAST_CODE;
    }
}

VyResult VyRegisterDataType(int code, const CVyDataTypeOps& ops) {
    if (VyDataTypeHasNoRecord(code)) return K_VYRES_UNKNOWNTYPE;
    RecordTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.slots[code] = ops.create ? ops : CVyDataTypeOps{};
    return K_VYRES_OK;
}

bool VyFindDataType(int code, CVyDataTypeOps& ops) {
    ops = CVyDataTypeOps{};
    if (VyDataTypeHasNoRecord(code)) return false;
    RecordTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    ops = table.slots[code];
    return ops.create != nullptr;
}

VyResult VyCreateRecord(std::unique_ptr<CVyData>& out, std::int32_t dataType, void* owner, std::uint32_t idNumber) {
    out.reset();
    CVyDataTypeOps ops;
    if (!VyFindDataType(dataType, ops) || !ops.isData) return K_VYRES_UNKNOWNTYPE;
    out.reset(ops.create());
    if (!out) return K_VYRES_NOMEMORY;
    out->SetOwner(owner);
    if (idNumber != 0) out->SetIdNumber(idNumber);
    return K_VYRES_OK;
}

void VyRegisterDataRecords() {
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATACALL, VyDataTypeOpsOf<CVyDataCall>());
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATACONTACT, VyDataTypeOpsOf<CVyDataContact>());
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATACONTACTGROUP, VyDataTypeOpsOf<CVyDataContactGroup>());
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER, VyDataTypeOpsOf<CVyDataISDNController>());
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATAGENERAL, VyDataTypeOpsOf<CVyDataGeneral>());
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATAAPPLICATION, VyDataTypeOpsOf<CVyDataApplication>());
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATAPREFERENCES, VyDataTypeOpsOf<CVyDataPreferences>());
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATACOMPUTER, VyDataTypeOpsOf<CVyDataComputer>());
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATADEVICE, VyDataTypeOpsOf<CVyDataDevice>());
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATAVOIPPROFILE, VyDataTypeOpsOf<CVyDataVoIPprofile>());
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATAUSER, VyDataTypeOpsOf<CVyDataUser>());
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATAUSERGROUP, VyDataTypeOpsOf<CVyDataUserGroup>());
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATASERVERUSER, VyDataTypeOpsOf<CVyDataServerUser>());
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATAADVERTIZEPREFERENCES, VyDataTypeOpsOf<CVyDataAdvertizePreferences>());
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATAADVERTIZEENTRY, VyDataTypeOpsOf<CVyDataAdvertizeEntry>());
    VyRegisterDataType(K_VYDATATYPE_SNOM_PHONE_PROFILE, PhoneProfileOps());
}
