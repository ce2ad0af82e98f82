// The server's texts: the call notification, the pipe messages with outside fields that hold
// the separator, the phone-state mapping table and the balloon file path.
#include "server/server_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the server's text, number and state functions on fixed inputs and compares their exact
// results, mostly through tables whose rows name themselves when they fail. The notification tests
// build contacts with Fill, and the pipe tests put their expected messages together with S, the
// field mark as a one-character string. The remaining tests cover the phone-state mapping, the
// time stamps, the number rules and the balloon path.
const std::string S(1, K_VYSERVER_FIELD_MARK);

struct Names {
    std::string last;
    std::string first;
    std::string company;
};

void Fill(CVyDataContact& contact, const Names& names) {
    contact.SetLastName(names.last);
    contact.SetFirstName(names.first);
    contact.SetCompanyName(names.company);
}

TEST(ServerNotifyText, TitleAndTextByContact) {
    const std::string longCompany(60, 'c');
    struct Case {
        const char* why;
        bool withContact;
        Names names;
        bool outgoing;
        const char* address;
        std::string title;
        std::string text;
    };
    // The company's length decides its place: "ACME" joins the title, 60 characters go to a first
    // line of their own in the text. Without a contact the number is already the title, so the
    // text leaves it out.
    const Case cases[] = {
        {"no contact: the number is the title", false, {}, false, "", "0301234", ">>> is calling"},
        {"only a first name, no comma", true, Names{"", "Anna", ""}, true, "", "Anna", "<<< 0301234  to call"},
        {"both names", true, Names{"Berg", "Anna", ""}, false, "", "Berg,Anna", ">>> 0301234  is calling"},
        {"short company joins the title", true, Names{"Berg", "", "ACME"}, false, "", "Berg [ACME]",
         ">>> 0301234  is calling"},
        {"long company moves to the first line", true, Names{"Berg", "", longCompany}, false, "", "Berg",
         " [" + longCompany + "]\r\n>>> 0301234  is calling"},
        {"company without a name", true, Names{"", "", "ACME"}, false, "", "[ACME]", ">>> 0301234  is calling"},
        {"address is added trimmed", false, {}, true, "  P1: Office ", "0301234", "<<< to call\r\n\t[P1: Office]"},
    };
    for (const Case& c : cases) {
        CVyDataContact contact;
        Fill(contact, c.names);
        // A null contact stands for a caller nobody knows. The outgoing flag picks both the arrow
        // and the wording: true gives "<<<" with "to call", false gives ">>>" with "is calling".
        const CVyServerNotify notify = VyServerBuildNotify("0301234", c.withContact ? &contact : nullptr, c.address,
                                                           c.outgoing, "to call", "is calling");
        // The company part begins with a blank; a title of it alone keeps it.
        std::string title = notify.title;
        // Takes off one blank at most, so " [ACME]" compares as "[ACME]" and any further blank
        // would still fail the test.
        if (!title.empty() && title[0] == ' ') title.erase(0, 1);
        EXPECT_EQ(title, c.title) << c.why;
        EXPECT_EQ(notify.text, c.text) << c.why;
    }
}

TEST(ServerNotifyText, MessageForm) {
    const CVyServerNotify notify{"Berg", ">>> 1  is calling"};
    EXPECT_EQ(notify.Message(), "NOTIFY" + S + "10000" + S + "Berg" + S + ">>> 1  is calling");
}

// A separator inside an outside field would shift every field after it.
TEST(ServerPipeTexts, SeparatorsInOutsideFieldsBecomeBlanks) {
    EXPECT_EQ(VyServerAppLoadText("app"), "APP_LOAD" + S + "app");
    // The mark is replaced, not dropped: the number stays one field, "03 01", and the message
    // still splits into four.
    EXPECT_EQ(VyServerContactQueryText("app", false, "03" + S + "01"),
              "APP_CONTACT_GET" + S + "app" + S + "FALSE" + S + "03 01");
    CVyDataContact contact;
    Fill(contact, Names{"Be" + S + "rg", "Anna", ""});
    const std::string add = VyServerContactAddText("app", false, "3912345678.042", "0301234", contact, "");
    // The eighth field is the empty company, kept by the closing mark. The empty extra text adds
    // no field; a filled one becomes the ninth, at index 8, as checked below.
    EXPECT_EQ(VyServerSplitFields(add).size(), 8u);
    EXPECT_EQ(add, "APP_CONTACT_ADD" + S + "app" + S + "FALSE" + S + "3912345678.042" + S + "0301234" + S + "Be rg" +
                       S + "Anna" + S);
    const std::string withExtra = VyServerContactAddText("app", true, "1.000", "0309999", contact, "extra");
    EXPECT_EQ(VyServerSplitFields(withExtra).size(), 9u);
    EXPECT_EQ(VyServerSplitFields(withExtra)[4], "0309999");
    EXPECT_EQ(VyServerSplitFields(withExtra)[8], "extra");
}

TEST(ServerPipeTexts, SplitFields) {
    // An empty text gives one empty field, not none, so the first field can be read without a size
    // check.
    EXPECT_EQ(VyServerSplitFields("").size(), 1u);
    // Two marks in a row keep the empty field between them; merging them would shift the fields
    // that follow.
    EXPECT_EQ(VyServerSplitFields("A" + S + S + "B"), (std::vector<std::string>{"A", "", "B"}));
}

// The result depends on the call's present state as well as the phone's code. Code 2 moves an
// offering call to ringback but leaves a connected or disconnected one alone, and code 7 doesn't
// pull an idle call back to disconnected. Code 1 is the exception among the repeats: it reports a
// move even from idle to idle.
TEST(ServerPhoneStates, MappingTable) {
    const std::uint32_t kConnected = K_VYLINECALLSTATE_CONNECTED;
    const std::uint32_t kDisconnected = K_VYLINECALLSTATE_DISCONNECTED;
    const std::uint32_t kOffering = K_VYLINECALLSTATE_OFFERING;
    struct Case {
        std::uint32_t phone;
        std::uint32_t present;
        bool moves;
        std::uint32_t to;
    };
    const Case cases[] = {
        {1, kConnected, true, K_VYSERVER_STATE_IDLE},
        {1, K_VYSERVER_STATE_IDLE, true, K_VYSERVER_STATE_IDLE},
        {2, kOffering, true, K_VYSERVER_STATE_RINGBACK},
        {2, K_VYSERVER_STATE_RINGBACK, false, 0},
        {2, kConnected, false, 0},
        {2, kDisconnected, false, 0},
        {6, kOffering, true, kConnected},
        {6, kConnected, false, 0},  // a second CONNECTED changes nothing
        {7, kConnected, true, kDisconnected},
        {7, kDisconnected, false, 0},
        {7, K_VYSERVER_STATE_IDLE, false, 0},
        {8, kConnected, true, K_VYSERVER_STATE_ONHOLD},
        {8, kOffering, false, 0},  // hold of a ringing call is not reported
        {3, kOffering, false, 0},
        {0, kOffering, false, 0},
        {9, kConnected, false, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t to = 0;
        EXPECT_EQ(VyServerMapPhoneState(c.phone, c.present, to), c.moves) << c.phone << " from " << c.present;
        // The target state is compared only for rows that move; its content after a false result
        // is not laid down here.
        if (c.moves) EXPECT_EQ(to, c.to) << c.phone;
    }
}

TEST(ServerPhoneStates, StampsTheTimesTheStateNeeds) {
    CVyNTPTime now;
    now.Set(4000000000u, 5);
    CVyTAPICall call;
    VyServerStampState(call, K_VYSERVER_STATE_ONHOLD, now);
    EXPECT_EQ(call.connectedTime.TotalMilliseconds(), now.TotalMilliseconds());
    // A second record is used so that times stamped for the hold can't pass for those of the
    // disconnect, which must set both its own time and the state time.
    CVyTAPICall disconnected;
    VyServerStampState(disconnected, K_VYLINECALLSTATE_DISCONNECTED, now);
    EXPECT_EQ(disconnected.disconnectedTime.TotalMilliseconds(), now.TotalMilliseconds());
    EXPECT_EQ(disconnected.stateTime.TotalMilliseconds(), now.TotalMilliseconds());
}

// Blanks and tabs go first, then the prefixes are looked at: "030 12\t34" becomes "0301234", loses
// the external prefix "0" and then the city code "30", and ends as "1234". A number with other
// characters comes back whole, blanks included.
TEST(ServerNumbers, CallerNumbersAreNormalised) {
    CVyServerNumberRules rules;
    rules.internPrefix = "**";
    rules.externPrefix = "0";
    rules.externSuffix = "#";
    rules.internalDigits = 4;
    rules.cityCode = "30";
    rules.internationalDigits = "049";
    struct Case {
        const char* why;
        const char* number;
        const char* out;
    };
    // Both codes count only directly behind the external prefix. "00491234567" loses its first "0"
    // because "049" follows, while "0012305678" has neither "30" nor "049" there and keeps even
    // the prefix.
    const Case cases[] = {
        {"blanks and tabs go", "030 12\t34", "1234"},
        {"a short number stays", "12 34", "1234"},
        {"other characters keep the number as it came", "+49 30 1234", "+49 30 1234"},
        {"a SIP user stays", "anna@pbx", "anna@pbx"},
        {"the city code behind the external prefix goes", "0301234567", "1234567"},
        {"international digits after the external prefix", "00491234567", "0491234567"},
        {"a city code deeper in the number stays", "0012305678", "0012305678"},
    };
    for (const Case& c : cases) EXPECT_EQ(VyServerNormaliseCallerNumber(c.number, rules), c.out) << c.why;
    // Changed only after the table has run, since its rows use the first rules. With the prefix
    // empty, the suffix alone marks "123499" as internal.
    rules.internPrefix.clear();
    rules.internSuffix = "99";
    EXPECT_EQ(VyServerNormaliseCallerNumber("123499", rules), "1234") << "an internal number loses its suffix";
}

// Each affix that is set must match, and an empty one is ignored. With both empty no number counts
// as internal, not even a short one.
TEST(ServerNumbers, InternalNumbers) {
    EXPECT_FALSE(VyServerIsInternalNumber("1234", "", ""));
    EXPECT_TRUE(VyServerIsInternalNumber("**1234", "**", ""));
    EXPECT_FALSE(VyServerIsInternalNumber("1234", "**", ""));
    EXPECT_TRUE(VyServerIsInternalNumber("**1234#", "**", "#"));
    EXPECT_FALSE(VyServerIsInternalNumber("**1234", "**", "#"));
    EXPECT_FALSE(VyServerIsInternalNumber("", "", "#"));
}

TEST(ServerBalloons, FilePathByLanguageTag) {
    struct Case {
        const char* tag;
        const char* path;
    };
    // The tag becomes part of the file name, so one with path characters falls back to "en", as an
    // empty tag does. A hyphen is accepted, which keeps regional tags such as "de-CH" whole.
    for (const Case& c : {Case{"", "C:\\data\\QuellTAPIvox_GUI_en.xml"}, Case{"de", "C:\\data\\QuellTAPIvox_GUI_de.xml"},
                          Case{"..\\x", "C:\\data\\QuellTAPIvox_GUI_en.xml"},
                          Case{"de-CH", "C:\\data\\QuellTAPIvox_GUI_de-CH.xml"}}) {
        EXPECT_EQ(VyServerBalloonFilePath("C:\\data", c.tag), c.path) << c.tag;
    }
}

}  // namespace
