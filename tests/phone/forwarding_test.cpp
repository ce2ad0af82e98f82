/*
 * Checks how call forwarding is read from the values of the phone's preference page into a number
 * list, how a list is written back into those values, and how the request body is built from them.
 * Each test makes its values and lists from short literal pairs, runs them through the read, write
 * or build function and compares plain texts. The values come in two forms, the newer one marked
 * by its on/off groups, and a write has to keep to the form it finds.
 */
#include "phone/forwarding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

CVyPageValues Prefs(const std::vector<std::pair<std::string, std::string>>& pairs) {
    CVyPageValues prefs;
    for (const auto& pair : pairs) prefs.Set(pair.first, pair.second);
    return prefs;
}

// The preset marker tells a name the page lacks from one whose value is empty, as the result of
// Lookup is not looked at here.
std::string Value(const CVyPageValues& prefs, const std::string& name) {
    std::string value = "<none>";
    prefs.Lookup(name, value);
    return value;
}

// The numbers of a list as "identifier:number:kind" texts, in list order.
std::vector<std::string> Numbers(const CVyCTIPhoneNumberHandler& list) {
    std::vector<std::string> numbers;
    CVyCTIPhoneNumberHandler::Position position;
    CVyCTIPhoneNumber* number = nullptr;
    if (list.GetStartPosition(position) == 0) return numbers;
    while (list.GetNext(position, number) != 0) {
        // The dial count of an entry carries its forwarding kind: the expected texts show 1 for
        // the unconditional number, 16 for busy and 256 for no answer.
        numbers.push_back(number->GetIdentifier() + ":" + number->GetNumber() + ":" +
                          std::to_string(number->GetDialCount()));
    }
    return numbers;
}

CVyCTIPhoneNumberHandler List(const std::vector<std::pair<std::string, std::uint32_t>>& numbers,
                              const std::string& rings = "0") {
    CVyCTIPhoneNumberHandler list;
    int id = 0;
    for (const auto& entry : numbers) {
        CVyCTIPhoneNumber* number = nullptr;
        // Identifiers count up from "1", the same numbering the reader gives to the entries it
        // makes.
        list.CreateAndAdd(number, std::to_string(++id));
        number->SetNumber(entry.first);
        number->SetDialCount(entry.second);
    }
    list.SetData(rings);
    return list;
}

TEST(Forwarding, NoAnswerDelayIsReadInRingsAndWrittenBackInSeconds) {
    // One ring stands for 7 seconds: 20 seconds are read as 2 full rings, and 2 rings are written
    // as 14. Reading and writing back can therefore shorten the delay. Blanks around the event and
    // its capitals do not matter, and it comes back as plain "time".
    CVyPageValues prefs = Prefs({{"redirect_event", " TIME "}, {"redirect_time", "20"}, {"redirect_time_number", "555"}});
    CVyCTIPhoneNumberHandler list;
    VyReadForwarding(prefs, list);
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"1:555:256"}));
    EXPECT_EQ(list.GetValue(), K_VYFORWARD_NO_ANSWER);
    EXPECT_EQ(list.GetData(), "2");
    VyWriteForwarding(list, prefs);
    EXPECT_EQ(Value(prefs, "redirect_time"), "14");
    EXPECT_EQ(Value(prefs, "redirect_event"), "time");
    EXPECT_EQ(Value(prefs, "redirect_time_number"), "555");
}

TEST(Forwarding, ReadTakesEveryPresentNumberAndTheModeOfEitherForm) {
    // A field that is present makes an entry even when its text is empty, hence "2::16", and a
    // number is listed even while the mode is off. A delay above zero gives at least one ring: 3
    // seconds are less than 7 but read as "1", while "0" and "x" read as "0". With the
    // unconditional and the timeout group both on, the unconditional mode wins.
    const struct {
        std::vector<std::pair<std::string, std::string>> prefs;
        std::vector<std::string> numbers;
        std::uint32_t mode;
        std::string rings;
    } cases[] = {
        {{{"redirect_time", "3"}}, {}, K_VYFORWARD_OFF, "1"},
        {{{"redirect_time", "0"}}, {}, K_VYFORWARD_OFF, "0"},
        {{{"redirect_time", "x"}}, {}, K_VYFORWARD_OFF, "0"},
        {{{"redirect_event", "all"}, {"redirect_number", "555"}, {"redirect_busy_number", ""}},
         {"1:555:1", "2::16"},
         K_VYFORWARD_ALL,
         "0"},
        {{{"redirect_event", "busy"}, {"redirect_busy_number", "7"}}, {"1:7:16"}, K_VYFORWARD_BUSY, "0"},
        {{{"redirect_event", "none"}, {"redirect_number", "555"}}, {"1:555:1"}, K_VYFORWARD_OFF, "0"},
        {{{"redirect_event", "sometimes"}}, {}, K_VYFORWARD_OFF, "0"},
        // The newer form tells its mode by the on/off groups alone.
        {{{"redirect_allways", "off"}, {"redirect_on_busy", "on"}, {"redirect_busy_number", "7"}},
         {"1:7:16"},
         K_VYFORWARD_BUSY,
         "0"},
        {{{"redirect_allways", "on"}, {"redirect_on_timeout", "on"}, {"redirect_number", "9"}},
         {"1:9:1"},
         K_VYFORWARD_ALL,
         "0"},
        {{{"redirect_allways", "off"}, {"redirect_on_busy", "off"}, {"redirect_on_timeout", "off"}},
         {},
         K_VYFORWARD_OFF,
         "0"},
    };
    for (const auto& c : cases) {
        CVyCTIPhoneNumberHandler list;
        VyReadForwarding(Prefs(c.prefs), list);
        EXPECT_EQ(Numbers(list), c.numbers) << c.prefs.front().first;
        EXPECT_EQ(list.GetValue(), c.mode) << c.prefs.front().first;
        EXPECT_EQ(list.GetData(), c.rings) << c.prefs.front().first;
    }
}

TEST(Forwarding, WriteOnTheNewerFormSetsTheGroups) {
    // The unconditional group starts as on, so the test sees it switched off and not merely found
    // off.
    const std::vector<std::pair<std::string, std::string>> newer = {
        {"redirect_allways", "on"}, {"redirect_on_busy", "off"}, {"redirect_on_timeout", "off"},
        {"redirect_number", "1"}, {"redirect_busy_number", ""}, {"redirect_time", "0"}};
    // Only a busy number.
    CVyPageValues prefs = Prefs(newer);
    VyWriteForwarding(List({{"030", K_VYFORWARD_BUSY}}), prefs);
    EXPECT_EQ(Value(prefs, "redirect_event"), "busy");
    EXPECT_EQ(Value(prefs, "redirect_busy_number"), "030");
    EXPECT_EQ(Value(prefs, "redirect_on_busy"), "on");
    EXPECT_EQ(Value(prefs, "redirect_allways"), "off");  // the kind it replaces goes off
    // Off: all three groups off.
    prefs = Prefs(newer);
    // An empty list holds no number of any kind, which is how forwarding off reaches the writer.
    VyWriteForwarding(List({}), prefs);
    EXPECT_EQ(Value(prefs, "redirect_event"), "none");
    for (const char* group : {"redirect_allways", "redirect_on_busy", "redirect_on_timeout"}) {
        EXPECT_EQ(Value(prefs, group), "off") << group;
    }
    // A second write before the page is read again still sees the newer form.
    VyWriteForwarding(List({{"555", K_VYFORWARD_ALL}}), prefs);
    // Holds only if the write before set the groups to off and did not remove them from the
    // values.
    EXPECT_EQ(Value(prefs, "redirect_allways"), "on");
}

TEST(Forwarding, WriteChoosesTheModeAndItsFields) {
    // Unconditional wins over the others; without it the later of busy and no answer.
    CVyPageValues prefs = Prefs({{"redirect_event", "none"}, {"redirect_number", ""}});
    // The unconditional number stands in the middle, so its place in the list cannot be what gets
    // it chosen.
    VyWriteForwarding(List({{"1", K_VYFORWARD_BUSY}, {"2", K_VYFORWARD_ALL}, {"3", K_VYFORWARD_NO_ANSWER}}), prefs);
    EXPECT_EQ(Value(prefs, "redirect_event"), "all");
    EXPECT_EQ(Value(prefs, "redirect_number"), "2");
    EXPECT_FALSE(prefs.Has("redirect_allways"));  // older form: no groups added
    prefs = Prefs({{"redirect_event", "none"}, {"redirect_number", ""}});
    // The no-answer number comes later than the busy one and so decides. Its 3 rings become 3 * 7
    // = 21 seconds, stored although these values had no redirect_time.
    VyWriteForwarding(List({{"1", K_VYFORWARD_BUSY}, {"3", K_VYFORWARD_NO_ANSWER}}, "3"), prefs);
    EXPECT_EQ(Value(prefs, "redirect_event"), "time");
    EXPECT_EQ(Value(prefs, "redirect_time"), "21");
    // No "redirect_time_number" on the page: the no-answer number goes into redirect_number.
    EXPECT_EQ(Value(prefs, "redirect_number"), "3");
}

TEST(Forwarding, PrefsBodyKeepsEveryValueAsThePageShowedIt) {
    // A bare "&" would end the value after "Reception ", and a form decoder would turn a bare "+"
    // into a blank, so both have to be escaped.
    const CVyPageValues prefs = Prefs({{"display_text", "Reception & Desk"}, {"redirect_number", "+49 30"}});
    EXPECT_EQ(VyBuildPrefsBody(prefs, "HT-1", 1, "Save"),
              "hidden_tag=HT-1&display_text=Reception%20%26%20Desk&redirect_number=%2b49%2030&Settings=Save");
    // With 0 as the third argument the tag is left out although its text is passed, and without
    // values the body starts with no leading "&".
    EXPECT_EQ(VyBuildPrefsBody(CVyPageValues(), "HT-1", 0, "Save"), "Settings=Save");
}

TEST(Forwarding, UnsignedDecimalReadsLeadingDigitsOnly) {
    // Reading passes over the leading blank and ends at the first character that is no digit, so a
    // sign gives 0. A number above 4294967295 is held at that value and does not wrap round.
    EXPECT_EQ(VyReadUnsignedDecimal(" 20s"), 20u);
    EXPECT_EQ(VyReadUnsignedDecimal("-3"), 0u);
    EXPECT_EQ(VyReadUnsignedDecimal(""), 0u);
    EXPECT_EQ(VyReadUnsignedDecimal("99999999999"), 0xFFFFFFFFu);
}

}  // namespace
