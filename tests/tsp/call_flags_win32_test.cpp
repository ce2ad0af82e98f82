// The flag tables against the system's own TAPI constants.
#include <gtest/gtest.h>

#include <windows.h>

#include <tapi.h>

#include "tsp/call_flags.h"

// Pairs each TAPI constant's name with its value from the system header, sets the flag object by
// that name and compares the number it then holds. The macro gets both from one argument: # turns
// the name into text before it is expanded, while the cast sees the value, so text and number
// cannot drift apart.
#define VY_ENTRY(name) {#name, static_cast<std::uint32_t>(name)}

// Checks the direction from name to number only, for the names listed here.
TEST(CallFlagsWin32, EveryNameHasTheValueOfTheTapiHeader) {
    struct Entry {
        const char* name;
        std::uint32_t value;
    };
    const Entry origins[] = {VY_ENTRY(LINECALLORIGIN_OUTBOUND), VY_ENTRY(LINECALLORIGIN_INTERNAL),
                             VY_ENTRY(LINECALLORIGIN_EXTERNAL), VY_ENTRY(LINECALLORIGIN_UNKNOWN),
                             VY_ENTRY(LINECALLORIGIN_UNAVAIL),  VY_ENTRY(LINECALLORIGIN_CONFERENCE),
                             VY_ENTRY(LINECALLORIGIN_INBOUND)};
    const Entry features[] = {
        VY_ENTRY(LINECALLFEATURE_ACCEPT),         VY_ENTRY(LINECALLFEATURE_COMPLETETRANSF),
        VY_ENTRY(LINECALLFEATURE_DROP),           VY_ENTRY(LINECALLFEATURE_HOLD),
        VY_ENTRY(LINECALLFEATURE_REDIRECT),       VY_ENTRY(LINECALLFEATURE_SETUPTRANSFER),
        VY_ENTRY(LINECALLFEATURE_UNHOLD),         VY_ENTRY(LINECALLFEATURE_RELEASEUSERUSERINFO),
        VY_ENTRY(LINECALLFEATURE_SETCALLDATA),    VY_ENTRY(LINECALLFEATURE_SWAPHOLD)};
    const Entry features2[] = {VY_ENTRY(LINECALLFEATURE2_NOHOLDCONFERENCE), VY_ENTRY(LINECALLFEATURE2_TRANSFERCONF),
                               VY_ENTRY(LINECALLFEATURE2_PARKNONDIRECT)};
    CVyGDIStyleCallOrigin origin;
    // One object serves the whole list, so setting a name must replace the value before it. If
    // names added up, internal (2) after outbound (1) would read 3 and fail.
    for (const Entry& e : origins) {
        EXPECT_EQ(origin.SetStyleText(e.name), K_VYRES_OK) << e.name;
        EXPECT_EQ(origin.GetStyleValue(), e.value) << e.name;
    }
    CVyGDIStyleCallFeature feature;
    for (const Entry& e : features) {
        EXPECT_EQ(feature.SetStyleText(e.name), K_VYRES_OK) << e.name;
        EXPECT_EQ(feature.GetStyleValue(), e.value) << e.name;
    }
    CVyGDIStyleCallFeatures2 feature2;
    for (const Entry& e : features2) {
        EXPECT_EQ(feature2.SetStyleText(e.name), K_VYRES_OK) << e.name;
        EXPECT_EQ(feature2.GetStyleValue(), e.value) << e.name;
    }
}
