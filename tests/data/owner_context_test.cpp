#include "data/owner_context.h"

#include <memory>

#include <gtest/gtest.h>

#include "data/data.h"
#include "data/data_type_handler.h"

namespace {

TEST(DataOwnerContext, OnlyLiveContextsAreFoundBehindAnOwnerPointer) {
    int foreign = 0;
    EXPECT_EQ(CVyDataOwnerContext::FromOwner(nullptr), nullptr);
    EXPECT_EQ(CVyDataOwnerContext::FromOwner(&foreign), nullptr);
    void* address = nullptr;
    {
        auto context = std::make_unique<CVyDataOwnerContext>();
        address = context->AsOwner();
        EXPECT_EQ(CVyDataOwnerContext::FromOwner(address), context.get());
    }
    // A destroyed context is no longer taken for one.
    EXPECT_EQ(CVyDataOwnerContext::FromOwner(address), nullptr);
}

TEST(DataOwnerContext, HandlersAreKeptByDataType) {
    CVyDataOwnerContext context;
    CVyDataTypeHandler users;
    CVyDataTypeHandler* found = &users;
    EXPECT_EQ(context.GetDataTypeHandler(K_VYDT_TP_DTHDLR_DATAUSER, found), K_VYRES_UNKNOWNTYPE);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(context.SetDataTypeHandler(K_VYDT_TP_UNSPECIFIED, &users), K_VYRES_UNKNOWNTYPE);
    ASSERT_EQ(context.SetDataTypeHandler(K_VYDT_TP_DTHDLR_DATAUSER, &users), K_VYRES_OK);
    EXPECT_EQ(context.GetDataTypeHandler(K_VYDT_TP_DTHDLR_DATAUSER, found), K_VYRES_OK);
    EXPECT_EQ(found, &users);
    EXPECT_EQ(context.GetDataTypeHandler(K_VYDT_TP_DTHDLR_DATAUSERGROUP, found), K_VYRES_UNKNOWNTYPE);
    ASSERT_EQ(context.SetDataTypeHandler(K_VYDT_TP_DTHDLR_DATAUSER, nullptr), K_VYRES_OK);
    EXPECT_EQ(context.GetDataTypeHandler(K_VYDT_TP_DTHDLR_DATAUSER, found), K_VYRES_UNKNOWNTYPE);
}

}  // namespace
