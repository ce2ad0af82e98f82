#include "pipes/capi_server_registry.h"

#include <gtest/gtest.h>

#include "pipes/chat_data.h"

namespace {

TEST(CAPIServerRegistryTest, KeyIsTakenOnceAndHandedBackOnce) {
    CVyCAPIServerRegistry& registry = CVyCAPIServerRegistry::Instance();
    CVyIMSGMessage first, second;
    ASSERT_EQ(registry.Register(0x1234, &first), K_VYRES_OK);
    EXPECT_EQ(registry.Register(0x1234, &second), K_VYRES_FAIL);
    EXPECT_EQ(registry.Register(0x1235, nullptr), K_VYRES_POINTER);
    CVyData* job = nullptr;
    EXPECT_EQ(registry.Take(0x1234, job), K_VYRES_OK);
    EXPECT_EQ(job, &first);
    EXPECT_EQ(registry.Take(0x1234, job), K_VYRES_NOTFOUND);
    EXPECT_EQ(job, nullptr);
}

}  // namespace
