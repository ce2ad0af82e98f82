/*
 * Checks that the static globals linked into this test hold an application object with an empty
 * name and product information for the service deliverable.
 */
#include "foundation/static_globals.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceGlobals, BuiltBeforeMainWithAPlainApplicationObject) {
    CVyStaticGlobals& globals = VyGetStaticGlobals();
    ASSERT_NE(globals.GetApplication(), nullptr);
    EXPECT_EQ(globals.GetApplication()->GetName(), "");
    EXPECT_EQ(globals.ProductInfo().GetDeliverable(), K_VYDELIVERABLE_SERVICE);
    EXPECT_EQ(globals.ProductInfo().Get(CVyProductInfo::K_FILE_NAME), "QuellTAPIvox_CIDservice.exe");
}

}  // namespace
