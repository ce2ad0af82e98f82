#include "data/record_factory.h"

#include <map>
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
#include "data/preferences.h"
#include "data/server_user.h"
#include "data/user.h"
#include "data/user_group.h"
#include "data/voip_profile.h"

namespace {

struct RecordTable {
    std::mutex lock;
    std::map<std::int32_t, CVyRecordType> types;
};

RecordTable& Table() {
    static RecordTable table;
    return table;
}

int CopyWithCopyTo(CVyData* target, const CVyData* source) { return source->CopyTo(target); }

}  // namespace

VyResult VyRegisterRecordType(std::int32_t dataType, VyRecordCreateFn create, VyRecordCopyFn copy) {
    if (dataType == K_VYDT_TP_UNSPECIFIED) return K_VYRES_UNKNOWNTYPE;
    if (!create) return K_VYRES_POINTER;
    RecordTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.types[dataType] = CVyRecordType{create, copy ? copy : CopyWithCopyTo};
    return K_VYRES_OK;
}

VyResult VyUnregisterRecordType(std::int32_t dataType) {
    RecordTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.types.erase(dataType) ? K_VYRES_OK : K_VYRES_UNKNOWNTYPE;
}

bool VyFindRecordType(std::int32_t dataType, CVyRecordType& entry) {
    RecordTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    const auto found = table.types.find(dataType);
    if (found == table.types.end()) return false;
    entry = found->second;
    return true;
}

VyResult VyCreateRecord(std::unique_ptr<CVyData>& out, std::int32_t dataType, void* owner, std::uint32_t idNumber) {
    out.reset();
    CVyRecordType entry;
    if (!VyFindRecordType(dataType, entry)) return K_VYRES_UNKNOWNTYPE;
    out = entry.create(owner, idNumber);
    return out ? K_VYRES_OK : K_VYRES_NOMEMORY;
}

void VyRegisterDataRecords() {
    VyRegisterRecordType(K_VYDT_TP_DTHDLR_DATACALL, VyCreateRecordOf<CVyDataCall>);
    VyRegisterRecordType(K_VYDT_TP_DTHDLR_DATACONTACT, VyCreateRecordOf<CVyDataContact>);
    VyRegisterRecordType(K_VYDT_TP_DTHDLR_DATACONTACTGROUP, VyCreateRecordOf<CVyDataContactGroup>);
    VyRegisterRecordType(K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER, VyCreateRecordOf<CVyDataISDNController>);
    VyRegisterRecordType(K_VYDT_TP_DTHDLR_DATAGENERAL, VyCreateRecordOf<CVyDataGeneral>);
    VyRegisterRecordType(K_VYDT_TP_DTHDLR_DATAAPPLICATION, VyCreateRecordOf<CVyDataApplication>);
    VyRegisterRecordType(K_VYDT_TP_DTHDLR_DATAPREFERENCES, VyCreateRecordOf<CVyDataPreferences>);
    VyRegisterRecordType(K_VYDT_TP_DTHDLR_DATACOMPUTER, VyCreateRecordOf<CVyDataComputer>);
    VyRegisterRecordType(K_VYDT_TP_DTHDLR_DATADEVICE, VyCreateRecordOf<CVyDataDevice>);
    VyRegisterRecordType(K_VYDT_TP_DTHDLR_DATAVOIPPROFILE, VyCreateRecordOf<CVyDataVoIPprofile>);
    VyRegisterRecordType(K_VYDT_TP_DTHDLR_DATAUSER, VyCreateRecordOf<CVyDataUser>);
    VyRegisterRecordType(K_VYDT_TP_DTHDLR_DATAUSERGROUP, VyCreateRecordOf<CVyDataUserGroup>);
    VyRegisterRecordType(K_VYDT_TP_DTHDLR_DATASERVERUSER, VyCreateRecordOf<CVyDataServerUser>);
    VyRegisterRecordType(K_VYDT_TP_DTHDLR_DATAADVERTIZEPREFERENCES, VyCreateRecordOf<CVyDataAdvertizePreferences>);
    VyRegisterRecordType(K_VYDT_TP_DTHDLR_DATAADVERTIZEENTRY, VyCreateRecordOf<CVyDataAdvertizeEntry>);
}
