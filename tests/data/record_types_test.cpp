// The settings, contact and controller records are made and copied by their type numbers,
// as the message-type registry and the data-type handlers make them.
#include <memory>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "data/contact.h"
#include "data/contact_group.h"
#include "data/data.h"
#include "data/general_settings.h"
#include "data/isdn_controller.h"
#include "data/preferences.h"
#include "data/record_factory.h"

namespace {

TEST(RecordTypes, SettingsContactAndControllerRecordsByTypeNumber) {
    VyRegisterDataRecords();
    struct Case {
        std::int32_t dataType;
        const std::type_info& type;
    };
    const Case cases[] = {
        {K_VYDT_TP_DTHDLR_DATAPREFERENCES, typeid(CVyDataPreferences)},
        {K_VYDT_TP_DTHDLR_DATAGENERAL, typeid(CVyDataGeneral)},
        {K_VYDT_TP_DTHDLR_DATACONTACT, typeid(CVyDataContact)},
        {K_VYDT_TP_DTHDLR_DATACONTACTGROUP, typeid(CVyDataContactGroup)},
        {K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER, typeid(CVyDataISDNController)},
    };
    int owner = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataType);
        std::unique_ptr<CVyData> record;
        ASSERT_EQ(VyCreateRecord(record, c.dataType, &owner, 0x2a), K_VYRES_OK);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(typeid(*record), c.type);
        EXPECT_EQ(record->GetDataType(), c.dataType);
        EXPECT_EQ(record->GetOwner(), &owner);

        std::unique_ptr<CVyData> target;
        ASSERT_EQ(VyCreateRecord(target, c.dataType, nullptr, 0), K_VYRES_OK);
        record->SetSourceName("x");
        EXPECT_EQ(CVyData::CopyByType(target.get(), record.get()), target.get());
        EXPECT_EQ(target->GetDataType(), c.dataType);
    }
}

}  // namespace
