// The call-origin and call-feature flag sets.
#include <gtest/gtest.h>

#include "tsp/call_flags.h"

// Sets flags by number or by name and reads them back in the other form, for call features, second
// features and origins.
TEST(CallFlags, NamesFollowTheTapiValues) {
    CVyGDIStyleCallFeature features;
    EXPECT_EQ(features.SetStyleValue(0x20), K_VYRES_OK);
    EXPECT_EQ(features.GetStyleText(), "LINECALLFEATURE_COMPLETETRANSF");
    // Highest and lowest bit together: names are listed from the low bit up, joined by a comma
    // without a space.
    EXPECT_EQ(features.SetStyleValue(0x80000001u), K_VYRES_OK);
    EXPECT_EQ(features.GetStyleText(), "LINECALLFEATURE_ACCEPT,LINECALLFEATURE_SETCALLDATA");

    CVyGDIStyleCallOrigin origin;
    EXPECT_EQ(origin.GetStyleValue(), 0u);
    EXPECT_EQ(origin.SetStyleText("LINECALLORIGIN_UNKNOWN"), K_VYRES_OK);
    EXPECT_EQ(origin.GetStyleValue(), 0x10u);
    // 0x8 names no origin.
    EXPECT_EQ(origin.SetStyleValue(0x8), K_VYRES_FAIL);

    CVyGDIStyleCallFeatures2 features2;
    EXPECT_EQ(features2.SetStyleText("LINECALLFEATURE2_PARKNONDIRECT"), K_VYRES_OK);
    EXPECT_EQ(features2.GetStyleValue(), 0x200u);
}

TEST(CallFlags, ACopyKeepsValueAndTable) {
    CVyGDIStyleCallOrigin origin;
    // 0x81 is 0x80 for inbound plus 0x01 for outbound, so the copy must know both names.
    origin.SetStyleValue(0x81);
    const CVyGDIStyleCallOrigin copy = origin;
    EXPECT_EQ(copy.GetStyleValue(), 0x81u);
    EXPECT_EQ(copy.GetStyleText(), "LINECALLORIGIN_OUTBOUND,LINECALLORIGIN_INBOUND");
}
