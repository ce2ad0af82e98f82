// The records of data/ are made, copied and freed by their type numbers, as the messages and
// the data-type handlers make them.
#include <memory>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "data/advertising.h"
#include "data/application.h"
#include "data/call.h"
#include "data/contact.h"
#include "data/contact_group.h"
#include "data/data.h"
#include "data/device.h"
#include "data/general_settings.h"
#include "data/host.h"
#include "data/isdn_controller.h"
#include "data/phone_profile.h"
#include "data/preferences.h"
#include "data/record_factory.h"
#include "data/server_user.h"
#include "data/user.h"
#include "data/user_group.h"
#include "data/voip_profile.h"

namespace {

TEST(RecordTypes, EveryRecordOfTheDataLayerByTypeNumber) {
    // Called at the start of both tests, so neither relies on the other having run first.
    VyRegisterDataRecords();
    struct Case {
        std::int32_t dataType;
        // type_info cannot be copied, hence the reference. The objects behind typeid last for the
        // whole program, so the table may refer to them.
        const std::type_info& type;
    };
    const Case cases[] = {
        {K_VYDT_TP_DTHDLR_DATAUSER, typeid(CVyDataUser)},
        {K_VYDT_TP_DTHDLR_DATAGENERAL, typeid(CVyDataGeneral)},
        {K_VYDT_TP_DTHDLR_DATACOMPUTER, typeid(CVyDataComputer)},
        {K_VYDT_TP_DTHDLR_DATADEVICE, typeid(CVyDataDevice)},
        {K_VYDT_TP_DTHDLR_DATAUSERGROUP, typeid(CVyDataUserGroup)},
        {K_VYDT_TP_DTHDLR_DATAPREFERENCES, typeid(CVyDataPreferences)},
        {K_VYDT_TP_DTHDLR_DATACONTACT, typeid(CVyDataContact)},
        {K_VYDT_TP_DTHDLR_DATACALL, typeid(CVyDataCall)},
        {K_VYDT_TP_DTHDLR_DATAAPPLICATION, typeid(CVyDataApplication)},
        {K_VYDT_TP_DTHDLR_DATASERVERUSER, typeid(CVyDataServerUser)},
        {K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER, typeid(CVyDataISDNController)},
        {K_VYDT_TP_DTHDLR_DATACONTACTGROUP, typeid(CVyDataContactGroup)},
        {K_VYDT_TP_DTHDLR_DATAVOIPPROFILE, typeid(CVyDataVoIPprofile)},
        {K_VYDT_TP_DTHDLR_DATAADVERTIZEPREFERENCES, typeid(CVyDataAdvertizePreferences)},
        {K_VYDT_TP_DTHDLR_DATAADVERTIZEENTRY, typeid(CVyDataAdvertizeEntry)},
    };
    // Only the address matters, as a recognisable owner to compare with.
    int owner = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataType);
        std::unique_ptr<CVyData> record;
        ASSERT_EQ(VyCreateRecord(record, c.dataType, &owner, 0x2a), K_VYRES_OK);
        ASSERT_NE(record, nullptr);
        // On a polymorphic object typeid gives the dynamic class, so a wrong class that merely
        // reports the right type number is caught.
        EXPECT_EQ(typeid(*record), c.type);
        EXPECT_EQ(record->GetDataType(), c.dataType);
        EXPECT_EQ(record->GetOwner(), &owner);
        EXPECT_EQ(record->GetIdNumber(), 0x2au);

        std::unique_ptr<CVyData> target;
        // The target starts with no owner and id 0, unlike the source. CopyByType signals success
        // by returning the target itself.
        ASSERT_EQ(VyCreateRecord(target, c.dataType, nullptr, 0), K_VYRES_OK);
        record->SetSourceName("x");
        EXPECT_EQ(CVyData::CopyByType(target.get(), record.get()), target.get());
        EXPECT_EQ(target->GetDataType(), c.dataType);

        CVyDataTypeOps ops;
        ASSERT_TRUE(VyFindDataType(c.dataType, ops));
        EXPECT_TRUE(ops.isData);
        // release() gives up ownership first; otherwise the unique_ptr would delete the record a
        // second time after destroy has freed it.
        ops.destroy(target.release());
    }
}

TEST(RecordTypes, PhoneProfileTravelsByItsTypeNumber) {
    VyRegisterDataRecords();
    CVyDataTypeOps ops;
    ASSERT_TRUE(VyFindDataType(static_cast<int>(K_VYDATATYPE_SNOM_PHONE_PROFILE), ops));
    // A plain class: carried by messages, never kept in a data-type handler.
    EXPECT_FALSE(ops.isData);
    std::unique_ptr<CVyData> asRecord;
    // The type number is known, yet making a record from it is refused, because that path accepts
    // only types marked as data.
    EXPECT_EQ(VyCreateRecord(asRecord, K_VYDATATYPE_SNOM_PHONE_PROFILE, nullptr, 0), K_VYRES_UNKNOWNTYPE);

    // The profile is handed around as a CVyData pointer although its class is a plain one. It
    // therefore has to go through VyRecordAs before its own methods are called, and through
    // ops.destroy, not delete, at the end.
    CVyData* made = ops.create();
    ASSERT_NE(made, nullptr);
    CVySnomPhoneProfile source;
    source.SetIdentifier("office");
    source.SetUserLogin("operator");
    // The copy function takes references under the base type, so the source is converted with
    // VyRecordAsData first.
    ASSERT_TRUE(ops.copy(*VyRecordAsData(&source), *made));
    EXPECT_EQ(VyRecordAs<CVySnomPhoneProfile>(made)->GetIdentifier(), "office");
    EXPECT_EQ(VyRecordAs<CVySnomPhoneProfile>(made)->GetUserLogin(), "operator");
    ops.destroy(made);
}

}  // namespace
