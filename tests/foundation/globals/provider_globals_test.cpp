/*
 * Checks that the static globals hold the application object made by the factory defined here, and
 * the provider's product key. The factory counts its calls, so the test can tell that exactly one
 * object was made.
 */
#include "foundation/static_globals.h"

#include <gtest/gtest.h>

namespace {

// Initialized with a constant, so it is already 0 when other static initializers run and may call
// the factory.
int g_made = 0;

class TestProviderApplication : public CVyApplicationObject {
public:
    TestProviderApplication() : CVyApplicationObject("provider") {}
};

}  // namespace

// The provider defines its application object; this test plays the provider.
std::unique_ptr<CVyApplicationObject> VyCreateProviderApplication() {
    ++g_made;
    return std::unique_ptr<CVyApplicationObject>(new TestProviderApplication());
}

namespace {

TEST(ProviderGlobals, BuiltBeforeMainWithTheProvidersApplicationObject) {
    CVyStaticGlobals& globals = VyGetStaticGlobals();
    EXPECT_EQ(g_made, 1);
    ASSERT_NE(globals.GetApplication(), nullptr);
    EXPECT_EQ(globals.GetApplication()->GetName(), "provider");
    EXPECT_EQ(globals.ProductInfo().Get(CVyProductInfo::K_PRODUCT_KEY), "SOFTWARE\\VOSKARI\\QuellTAPIvox");
}

}  // namespace
