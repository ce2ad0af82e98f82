// The call-control texts and key sequences, the rule of which ringing call the ENTER key
// answers, and the numbers the phones dial.
#include "server/server_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/phone_profile.h"
#include "server/server_texts.h"
#include "tests/foundation/telephony_fakes.h"

namespace {

using Keys = std::vector<std::string>;
const std::string S(1, K_VYSERVER_FIELD_MARK);

CVyTAPICall Call(std::uint32_t handle, std::uint32_t state, std::uint32_t stateSecond, std::uint32_t createdSecond = 0) {
    CVyTAPICall call;
    call.hCall = handle;
    call.state = state;
    call.stateTime = CVyNTPTime(stateSecond, 0);
    call.createdTime = CVyNTPTime(createdSecond == 0 ? stateSecond : createdSecond, 0);
    return call;
}

TEST(ServerCommandTexts, CstaTextsCarryTheHandleAndTheDestination) {
    EXPECT_EQ(VyServerCstaText(K_VYSERVER_CSTA_HOLD, "12"), "HoldCall" + S + "12");
    EXPECT_EQ(VyServerCstaText(K_VYSERVER_CSTA_BLINDTRANSFER, "5", "0301234"),
              "singlesteptransfercall" + S + "5" + S + "0301234");
    EXPECT_EQ(VyServerCstaText(K_VYSERVER_CSTA_TRANSFER, "3", "4"), "TransferCall" + S + "3" + S + "4");
}

TEST(ServerCommandTexts, BlindTransferPressesEachCharacter) {
    EXPECT_EQ(VyServerBlindTransferKeys("0301234"),
              (Keys{"TRANSFER", "0", "3", "0", "1", "2", "3", "4", "ENTER"}));
}

TEST(ServerCommandTexts, RedirectKeysFollowThePositionAmongTheRingingCalls) {
    const CVyTAPICall first = Call(1, K_VYLINECALLSTATE_OFFERING, 100);
    const CVyTAPICall second = Call(2, K_VYLINECALLSTATE_OFFERING, 101);
    const CVyTAPICall third = Call(3, K_VYLINECALLSTATE_OFFERING, 102);
    struct Case {
        const char* why;
        CVyTAPICall call;
        std::vector<CVyTAPICall> offering;
        std::string destination;
        bool sent;
        Keys keys;
    };
    const Case cases[] = {
        {"third of three", third, {first, second, third}, "555", true,
         {"TRANSFER", "5", "5", "5", "ENTER", "RIGHT", "RIGHT", "ENTER"}},
        {"first of three", first, {first, second, third}, "555", true, {"TRANSFER", "5", "5", "5", "ENTER", "ENTER"}},
        {"the only one", first, {first}, "555", true, {"TRANSFER", "5", "5", "5", "ENTER"}},
        {"a blank inside is not pressed", first, {first}, "030 1234", true,
         {"TRANSFER", "0", "3", "0", "1", "2", "3", "4", "ENTER"}},
        {"a letter refuses", first, {first}, "030a1234", false, {}},
        {"a sign refuses", first, {first}, "+49301234", false, {}},
        {"no destination", first, {first}, "  ", false, {}},
        {"no ringing call", first, {}, "555", false, {}},
    };
    for (const Case& c : cases) {
        Keys keys{"left over"};
        EXPECT_EQ(VyServerRedirectKeys(keys, c.destination, c.call, c.offering), c.sent) << c.why;
        EXPECT_EQ(keys, c.keys) << c.why;
    }
}

TEST(ServerCommandTexts, EnterAnswersTheOldestRingingCallAfterEveryConnectedOne) {
    const CVyTAPICall ringing = Call(1, K_VYLINECALLSTATE_OFFERING, 200);
    struct Case {
        const char* why;
        CVyTAPICall other;
        bool answers;
    };
    const Case cases[] = {
        {"an older call rings", Call(2, K_VYLINECALLSTATE_OFFERING, 150), false},
        {"a newer call rings", Call(2, K_VYLINECALLSTATE_OFFERING, 250), true},
        {"a call held before it rang", Call(2, K_VYSERVER_STATE_ONHOLD, 150), false},
        {"a call held after it rang", Call(2, K_VYSERVER_STATE_ONHOLD, 250), true},
        {"connected before it rang", Call(2, K_VYLINECALLSTATE_CONNECTED, 150), true},
        {"connected after it rang", Call(2, K_VYLINECALLSTATE_CONNECTED, 250), false},
        {"an idle call is passed over", Call(2, K_VYSERVER_STATE_IDLE, 150), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VyServerKeyAnswersCall(ringing, {ringing, c.other}), c.answers) << c.why;
    }
    EXPECT_TRUE(VyServerKeyAnswersCall(ringing, {ringing}));
    EXPECT_FALSE(VyServerKeyAnswersCall(Call(1, K_VYLINECALLSTATE_CONNECTED, 200), {}));
}

TEST(ServerCommandTexts, DialNumbersFollowTheProfileAndTheLocation) {
    CVyFakeAddressTranslator translator;  // translates nothing
    CVyFakeLocationSource location("49", "30");
    CVyFakeCountryRules countries;
    VYCOUNTRYRULES germany;
    germany.countryId = 49;
    germany.countryCode = 49;
    germany.longDistanceRule = "0FG";
    germany.internationalRule = "00EFG";
    countries.Add(germany);
    CVyScopedTelephony telephony(&location, &translator, &countries);
    CVyDiallingRules formatter;
    formatter.LoadLocation();
    formatter.LoadCountryRules(formatter.GetCountryCode());

    CVySnomPhoneProfile plain;
    CVySnomPhoneProfile city;
    city.SetForceCityPrefix(1);
    CVySnomPhoneProfile shortInternal;
    shortInternal.SetForceCityPrefix(1);
    shortInternal.SetNumberInternDigitsCount(8);
    CVySnomPhoneProfile asItIs;
    asItIs.SetForceCityPrefix(1);
    asItIs.SetOutgoingNumbersSuppressModification(1);
    struct Case {
        const char* why;
        const CVySnomPhoneProfile* profile;
        std::string number;
        std::string dialled;
    };
    const Case cases[] = {
        {"no profile: as it is", nullptr, "+49 30&1", "+49 30&1"},
        {"kept as it is by the profile", &asItIs, "+49 30&1", "+49 30&1"},
        {"digits only", &plain, "030 1234", "0301234"},
        {"a local number gets the city code", &city, "1234567", "301234567"},
        {"a long-distance number does not", &city, "0401234567", "0401234567"},
        {"a number within the profile's internal digits does not", &shortInternal, "1234567", "1234567"},
        {"an internal number does not", &city, "123", "123"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VyServerPrepareDialNumber(c.number, c.profile, formatter), c.dialled) << c.why;
    }
}

}  // namespace
