/*
 * Checks phone number records, the bounded list that owns them, and the XML form of both. Small
 * helpers add numbers, walk a list in identifier order, serialise a document and find an element
 * in parsed text, so the round-trip tests can write a list, parse the text and compare the records
 * pairwise. The call state gets separate treatment: copying a single record keeps it, while
 * copying a list or going through XML resets it. Result codes are checked both as return values
 * and, in many places, as the code kept in the object.
 */
#include "foundation/phone_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xml/document.h"
#include "xml/node.h"

namespace {

// Serialises what the writer put under a fresh root.
std::string TextOf(CVyXMLDocument& document) {
    // The root adds no tags of its own to the text, so the expected strings below begin directly
    // with the written element.
    CVyXMLDataNode* root = document.GetOrCreateRoot();
    EXPECT_EQ(root->BuildText(), K_VYRES_OK);
    std::string text = root->GetText();
    // BuildText leaves its text in the node, so it is cleared once the copy has been taken.
    root->ClearText();
    return text;
}

std::string WriteList(CVyCTIPhoneNumberHandler& list) {
    CVyXMLDocument document;
    // Starts as null so that the check below proves the writer handed out its element.
    CVyXMLData* node = nullptr;
    EXPECT_EQ(list.WriteToXML(node, &document, document.GetOrCreateRoot()), K_VYRES_OK);
    EXPECT_NE(node, nullptr);
    return TextOf(document);
}

// Parses text and hands out its first element of that name.
const CVyXMLData* ParseAndFind(CVyXMLDocument& document, const std::string& text, const char* name) {
    // The caller supplies the document, so it is still alive while the caller reads the node found
    // in it. Callers check the result for null before using it.
    document.Parse(text);
    CVyXMLData* found = nullptr;
    document.FindNodeByName(found, name, K_VYXML_ANY);
    return found;
}

// The walk follows identifier order, not insertion order, which lets callers compare two lists
// index by index.
std::vector<const CVyCTIPhoneNumber*> NumbersOf(const CVyCTIPhoneNumberHandler& list) {
    std::vector<const CVyCTIPhoneNumber*> numbers;
    CVyCTIPhoneNumberHandler::Position position;
    CVyCTIPhoneNumber* number = nullptr;
    list.GetStartPosition(position);
    while (list.GetNext(position, number)) numbers.push_back(number);
    return numbers;
}

// Leaves out the state, since list copies and the XML form reset it; callers check that on their
// own. The category is compared by value and by name because the same value can come with or
// without a name: "OFFICE_VOIP" gives 7 with its name, "7" gives 7 with an empty one.
void ExpectSameFields(const CVyCTIPhoneNumber& actual, const CVyCTIPhoneNumber& expected) {
    EXPECT_EQ(actual.GetIdentifier(), expected.GetIdentifier());
    EXPECT_EQ(actual.GetNumber(), expected.GetNumber());
    EXPECT_EQ(actual.GetCategory(), expected.GetCategory());
    EXPECT_EQ(actual.Category().GetName(), expected.Category().GetName());
    EXPECT_EQ(actual.GetData(), expected.GetData());
    EXPECT_EQ(actual.GetFlagData(), expected.GetFlagData());
    EXPECT_EQ(actual.GetFlagActive(), expected.GetFlagActive());
    EXPECT_EQ(actual.GetDialCount(), expected.GetDialCount());
    EXPECT_EQ(actual.GetLineId(), expected.GetLineId());
    EXPECT_EQ(actual.GetAlias(), expected.GetAlias());
}

CVyCTIPhoneNumber* AddNumber(CVyCTIPhoneNumberHandler& list, const std::string& identifier,
                             const std::string& number) {
    CVyCTIPhoneNumber* added = nullptr;
    EXPECT_EQ(list.CreateAndAdd(added, identifier), K_VYRES_OK);
    // EXPECT_EQ does not stop the test on failure, so a refused number must not be dereferenced
    // here.
    if (added != nullptr) added->SetNumber(number);
    return added;
}

// --- category and state ------------------------------------------------------------------

TEST(PhoneNumber, Defaults) {
    CVyCTIPhoneNumber number;
    // These fields are moved away from their defaults first, so the checks show that Reset
    // restores them.
    number.SetNumber("1");
    number.SetFlagActive(0);
    number.SetState(K_VYPHONESTATE_HOLD);
    number.Reset();
    EXPECT_EQ(number.GetNumber(), "");
    EXPECT_EQ(number.GetCategory(), K_VYPHONECAT_UNSPECIFIED);
    EXPECT_EQ(number.Category().GetName(), "UNSPECIFIED");
    EXPECT_EQ(number.GetState(), K_VYPHONESTATE_UNSPECIFIED);
    EXPECT_EQ(number.State().GetName(), "UNSPECIFIED");
    EXPECT_EQ(number.GetFlagData(), 0);
    // A number is active by default, whereas the data flag starts at 0.
    EXPECT_EQ(number.GetFlagActive(), 1);
    EXPECT_EQ(number.GetDialCount(), 0u);
    EXPECT_EQ(number.GetResult(), K_VYRES_OK);
}

// One row of a lookup by text. An empty name stands for text accepted as a plain number, and the
// failing rows expect value 0 with the name UNSPECIFIED.
struct NameCase {
    const char* text;
    std::uint32_t value;
    const char* name;
    VyResult result;
};

TEST(PhoneNumber, CategoryByName) {
    const NameCase cases[] = {
        {" office_voip ", 7, "OFFICE_VOIP", K_VYRES_OK},
        {"Privat_Mobile", 4, "PRIVAT_MOBILE", K_VYRES_OK},
        {"VIRTUAL", 9, "VIRTUAL", K_VYRES_OK},
        {"12", 12, "", K_VYRES_OK},
        {"7", 7, "", K_VYRES_OK},
        {"mobile", 0, "UNSPECIFIED", K_VYRES_FAIL},
        {"", 0, "UNSPECIFIED", K_VYRES_FAIL},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.text);
        CVyCTIPhoneNumber number;
        // Starts from another category so that the fallback to 0 is a visible change and not just
        // the initial value.
        number.SetCategory(K_VYPHONECAT_OFFICE);
        EXPECT_EQ(number.SetCategoryByName(c.text), c.result);
        EXPECT_EQ(number.GetCategory(), c.value);
        EXPECT_EQ(number.Category().GetName(), c.name);
    }
}

TEST(PhoneNumber, StateNames) {
    const NameCase cases[] = {
        {" alerting_out ", 2, "ALERTING_OUT", K_VYRES_OK},
        {"CONFERENCE", 9, "CONFERENCE", K_VYRES_OK},
        {"12", 12, "", K_VYRES_OK},
        {"ringing", 0, "UNSPECIFIED", K_VYRES_FAIL},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.text);
        CVyCTIPhoneNumberState state;
        EXPECT_EQ(state.SetByName(c.text), c.result);
        EXPECT_EQ(state.GetValue(), c.value);
        EXPECT_EQ(state.GetName(), c.name);
    }
    CVyCTIPhoneNumber number;
    // Setting by value accepts a number outside the table and uses its decimal text as the name,
    // while the text "12" above leaves the name empty.
    EXPECT_EQ(number.SetState(42), K_VYRES_OK);
    EXPECT_EQ(number.GetState(), 42u);
    EXPECT_EQ(number.State().GetName(), "42");
    number.SetState(K_VYPHONESTATE_DISCONNECTED);
    EXPECT_EQ(number.State().GetName(), "DISCONNECTED");
}

// --- number helpers ----------------------------------------------------------------------

TEST(PhoneNumber, DigitsOnly) {
    // The literal in the last row is split because a hex escape takes in all hex digits that
    // follow, and the 5 would otherwise become part of it.
    const struct {
        const char* number;
        const char* digits;
        const char* trimmed;
    } cases[] = {
        {"+49 (30) 123-4", "49301234", "+49 (30) 123-4"},
        {"  0301234  ", "0301234", "0301234"},
        {"abc", "", "abc"},
        {"", "", ""},
        {"**21*\xFC" "5#", "215", "**21*\xFC" "5#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        CVyCTIPhoneNumber number;
        number.SetNumber(c.number);
        // The old content must be replaced, not appended to. For "abc" the output therefore ends
        // up empty.
        std::string digits = "old";
        EXPECT_EQ(number.DigitsOnly(digits), c.digits);
        // Extracting the digits leaves the stored number alone. It differs from the input only by
        // the outer blanks that SetNumber removes, so "  0301234  " is held as "0301234".
        EXPECT_EQ(number.GetNumber(), c.trimmed);
    }
}

TEST(PhoneNumber, ContainsAtAndFlagTexts) {
    CVyCTIPhoneNumber number;
    EXPECT_EQ(number.ContainsAt(), 0);
    number.SetNumber("201@pbx");
    EXPECT_EQ(number.ContainsAt(), 1);
    // The number loses its at sign first, so the next check can succeed only through the
    // identifier.
    number.SetNumber("201");
    number.SetIdentifier("sip@x");
    EXPECT_EQ(number.ContainsAt(), 1);

    EXPECT_EQ(number.FlagDataText(), "FALSE");
    EXPECT_EQ(number.FlagActiveText(), "TRUE");
    // Any nonzero flag reads as TRUE, a negative one included.
    number.SetFlagData(-3);
    EXPECT_EQ(number.FlagDataText(), "TRUE");
}

TEST(PhoneNumber, CopyFromCopiesEveryFieldButTheResult) {
    CVyCTIPhoneNumber source;
    source.SetIdentifier("id");
    source.SetNumber("+49 30");
    source.SetCategory(K_VYPHONECAT_PRIVAT_FAX);
    source.SetData("d");
    source.SetFlagData(1);
    source.SetFlagActive(0);
    source.SetDialCount(16);
    source.SetLineId("L1");
    source.SetAlias("A");
    source.SetState(K_VYPHONESTATE_BUSY);
    CVyCTIPhoneNumber copy;
    copy.SetCategoryByName("nonsense");  // leaves a failure in the result
    EXPECT_EQ(copy.CopyFrom(source), K_VYRES_OK);
    ExpectSameFields(copy, source);
    // Copying a single record carries the state over, unlike CopyFrom on the list.
    EXPECT_EQ(copy.GetState(), K_VYPHONESTATE_BUSY);
    // The code now reports the copy itself, and the earlier failure is gone.
    EXPECT_EQ(copy.GetResult(), K_VYRES_OK);
}

// --- list operations ---------------------------------------------------------------------

TEST(PhoneNumberList, HoldsAtMostTwentyNumbers) {
    CVyCTIPhoneNumberHandler list;
    // The identifiers have to differ, because a repeated one would be refused as a duplicate
    // before the list is full.
    for (int i = 0; i < 20; ++i) AddNumber(list, std::to_string(i), "1");
    ASSERT_EQ(list.GetCount(), 20u);

    // A non-null starting value proves that the call resets the pointer on failure. The address is
    // never dereferenced.
    CVyCTIPhoneNumber* out = reinterpret_cast<CVyCTIPhoneNumber*>(&list);
    EXPECT_EQ(list.CreateAndAdd(out, "20"), K_VYRES_FULL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(list.GetResult(), K_VYRES_FULL);
    auto extra = std::make_unique<CVyCTIPhoneNumber>();
    extra->SetIdentifier("21");
    // std::move only offers the object. Ownership passes when Add accepts it, so after a refusal
    // the pointer is still set.
    EXPECT_EQ(list.Add(std::move(extra)), K_VYRES_FULL);
    ASSERT_NE(extra, nullptr);  // the caller keeps what was refused
    EXPECT_EQ(list.GetCount(), 20u);
}

TEST(PhoneNumberList, AddAndCreateFailures) {
    CVyCTIPhoneNumberHandler list;
    EXPECT_EQ(list.Add(nullptr), K_VYRES_POINTER);

    // The identifier is trimmed in the caller's own variable as well as in the new record, so both
    // hold "x" afterwards.
    std::string identifier = "  x  ";
    CVyCTIPhoneNumber* out = nullptr;
    EXPECT_EQ(list.CreateAndAdd(out, identifier), K_VYRES_OK);
    EXPECT_EQ(identifier, "x");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetIdentifier(), "x");

    // Trimming comes before the duplicate check, so " x" collides with the stored "x". The pointer
    // left from the successful call must be cleared.
    EXPECT_EQ(list.CreateAndAdd(out, " x"), K_VYRES_DUPLICATE);
    EXPECT_EQ(out, nullptr);
    auto duplicate = std::make_unique<CVyCTIPhoneNumber>();
    duplicate->SetIdentifier("x");
    EXPECT_EQ(list.Add(std::move(duplicate)), K_VYRES_DUPLICATE);
    EXPECT_NE(duplicate, nullptr);

    // Nothing remains after trimming, and an empty identifier is refused with the general failure
    // code.
    EXPECT_EQ(list.CreateAndAdd(out, " \t "), K_VYRES_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(list.GetCount(), 1u);
}

TEST(PhoneNumberList, FindAndContainsNumber) {
    CVyCTIPhoneNumberHandler list;
    AddNumber(list, "a", "0301234");
    CVyCTIPhoneNumber* out = nullptr;
    EXPECT_EQ(list.Find(" a ", out), K_VYRES_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetNumber(), "0301234");
    EXPECT_EQ(list.Find("b", out), K_VYRES_NOTINLIST);
    EXPECT_EQ(out, nullptr);
    // A blank identifier is reported as a failure, not as a number missing from the list.
    EXPECT_EQ(list.Find("  ", out), K_VYRES_FAIL);

    EXPECT_EQ(list.ContainsNumber(" 0301234\n"), K_VYRES_OK);
    // The whole number has to match: "030123" is only the beginning of the stored "0301234".
    EXPECT_EQ(list.ContainsNumber("030123"), K_VYRES_FAIL);
    EXPECT_EQ(list.GetResult(), K_VYRES_FAIL);
}

TEST(PhoneNumberList, WalksInIdentifierOrder) {
    CVyCTIPhoneNumberHandler list;
    CVyCTIPhoneNumberHandler::Position position;
    EXPECT_EQ(list.GetStartPosition(position), 0);
    CVyCTIPhoneNumber* out = nullptr;
    // A walk over an empty list ends at once, and asking for the next number from such a position
    // is allowed.
    EXPECT_EQ(list.GetNext(position, out), 0);
    // Added in reverse, so the expected order a, b can only come from sorting by identifier.
    AddNumber(list, "b", "2");
    AddNumber(list, "a", "1");
    EXPECT_EQ(list.GetStartPosition(position), 1);
    std::vector<std::string> seen;
    while (list.GetNext(position, out)) seen.push_back(out->GetIdentifier());
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    // The call that ends the walk also clears the output, so it must not be used after the loop.
    EXPECT_EQ(out, nullptr);
}

TEST(PhoneNumberList, ResetKeepsIdentifierAndData) {
    CVyCTIPhoneNumberHandler list;
    list.SetIdentifier("L");
    list.SetData("D");
    list.SetValue(16);
    AddNumber(list, "a", "1");
    // Empties the list and zeroes its value, while the identifier and data that describe the list
    // stay.
    EXPECT_EQ(list.Reset(), K_VYRES_OK);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetValue(), 0u);
    EXPECT_EQ(list.GetIdentifier(), "L");
    EXPECT_EQ(list.GetData(), "D");
}

TEST(PhoneNumberList, FilterDialable) {
    // One number with its expected form after filtering, once with inactive numbers kept and once
    // with them dropped. Survivors are stored as bare digits, so " 1-2-3 " becomes "123".
    struct Case {
        const char* identifier;
        const char* number;
        int active;
        const char* keptAs;           // nullptr: removed
        const char* keptAsDropInactive;
    };
    const Case cases[] = {
        {"at", "201@pbx", 1, nullptr, nullptr},
        {"atid", "201", 1, nullptr, nullptr},  // identifier "atid@" below
        {"six", "123456", 1, nullptr, nullptr},
        {"five", "12345", 1, "12345", "12345"},
        {"none", "abc", 1, nullptr, nullptr},
        {"dashes", " 1-2-3 ", 1, "123", "123"},
        {"idle", "55", 0, "55", nullptr},
    };
    for (int dropInactive : {0, 1}) {
        SCOPED_TRACE(dropInactive);
        CVyCTIPhoneNumberHandler list;
        for (const Case& c : cases) {
            std::string identifier = c.identifier;
            // The lookup loop below has to add the same suffix, or it would search for an
            // identifier that was never stored.
            if (identifier == "atid") identifier += "@";
            AddNumber(list, identifier, c.number)->SetFlagActive(c.active);
        }
        // The limit is inclusive: five digits stay and six are removed. The at sign has to be
        // judged before the number is reduced to digits, since "201@pbx" would otherwise pass as
        // "201". A number without digits is removed too.
        EXPECT_EQ(list.FilterDialable(5, dropInactive), K_VYRES_OK);
        std::size_t kept = 0;
        for (const Case& c : cases) {
            const char* expected = dropInactive ? c.keptAsDropInactive : c.keptAs;
            std::string identifier = c.identifier;
            if (identifier == "atid") identifier += "@";
            CVyCTIPhoneNumber* out = nullptr;
            const VyResult found = list.Find(identifier, out);
            if (expected == nullptr) {
                EXPECT_EQ(found, K_VYRES_NOTINLIST) << identifier;
            } else {
                ASSERT_EQ(found, K_VYRES_OK) << identifier;
                EXPECT_EQ(out->GetNumber(), expected);
                ++kept;
            }
        }
        // The total catches entries that should have gone: five, dashes and idle remain in the
        // first pass, and only five and dashes when inactive numbers are dropped.
        EXPECT_EQ(list.GetCount(), kept);
    }
}

TEST(PhoneNumberList, CopyFromStartsEveryStateUnspecified) {
    CVyCTIPhoneNumberHandler source;
    source.SetIdentifier("forward");
    source.SetData("20");
    source.SetValue(16);
    CVyCTIPhoneNumber* number = AddNumber(source, "1", "0301234");
    number->SetDialCount(256);
    number->SetCategory(K_VYPHONECAT_OFFICE_MOBILE);
    number->SetState(K_VYPHONESTATE_CONNECTED);
    number->SetAlias("desk");
    AddNumber(source, "2", "0301235")->SetState(K_VYPHONESTATE_HOLD);

    CVyCTIPhoneNumberHandler copy;
    // This entry has to disappear, because CopyFrom replaces the old content instead of merging.
    // The copy ends with two numbers, not three.
    AddNumber(copy, "old", "9");
    EXPECT_EQ(copy.CopyFrom(source), K_VYRES_OK);
    EXPECT_EQ(copy.GetIdentifier(), "forward");
    EXPECT_EQ(copy.GetData(), "20");
    EXPECT_EQ(copy.GetValue(), 16u);
    const auto copies = NumbersOf(copy);
    const auto originals = NumbersOf(source);
    // Stops the test on a wrong size, since the loop below indexes both vectors by the same count.
    ASSERT_EQ(copies.size(), 2u);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        ExpectSameFields(*copies[i], *originals[i]);
        EXPECT_EQ(copies[i]->GetState(), K_VYPHONESTATE_UNSPECIFIED);
    }

    // Copying a list into itself keeps its numbers.
    CVyCTIPhoneNumberHandler& same = copy;
    EXPECT_EQ(copy.CopyFrom(same), K_VYRES_OK);
    EXPECT_EQ(copy.GetCount(), 2u);

    CVyCTIPhoneNumberHandler assigned;
    // Assignment goes through the list's own operator and has to bring over both numbers.
    assigned = source;
    EXPECT_EQ(assigned.GetCount(), 2u);
}

// --- XML form ----------------------------------------------------------------------------

TEST(PhoneNumberXml, ListRoundTripsThroughTextWithEveryField) {
    CVyCTIPhoneNumberHandler list;
    list.SetIdentifier("M\xFC" "ller");
    list.SetData("<&\xFC>");
    list.SetValue(16);  // not part of the XML form

    CVyCTIPhoneNumber* first = AddNumber(list, "1", "+49 (30) \xFC<1>&2");
    first->SetCategoryByName(" office_voip ");
    // The literal is split so that the following letter e is not read as a further hex digit.
    first->SetData("Stra\xDF" "e & <Haus>");
    first->SetFlagData(1);
    first->SetFlagActive(0);
    first->SetDialCount(256);
    first->SetLineId("line <1> & \xA7");
    first->SetAlias("J\xFCrgen & Co");
    // Set on purpose so that the check after reading shows the state was dropped.
    first->SetState(K_VYPHONESTATE_CONNECTED);

    // A category without a name keeps its number.
    CVyCTIPhoneNumber* second = AddNumber(list, "2", "&amp;0301234");
    second->SetCategoryByName("12");

    CVyCTIPhoneNumber* third = AddNumber(list, "\xE4" "3", "");
    // The largest 32-bit count must survive the trip through decimal text.
    third->SetDialCount(4294967295u);

    const std::string text = WriteList(list);
    // Values travel entity-encoded; the ampersand stays as it is.
    EXPECT_NE(text.find("&uuml;&lt;1&gt;&2"), std::string::npos) << text;
    // The raw byte followed by a literal angle bracket must not appear, which would mean the value
    // was written without encoding.
    EXPECT_EQ(text.find('\xFC' + std::string("<1>")), std::string::npos) << text;

    CVyXMLDocument document;
    const CVyXMLData* node = ParseAndFind(document, text, K_VYPHONE_NUMBER_LIST_ELEMENT);
    ASSERT_NE(node, nullptr) << text;
    CVyCTIPhoneNumberHandler read;
    EXPECT_EQ(read.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(read.GetIdentifier(), list.GetIdentifier());
    EXPECT_EQ(read.GetData(), list.GetData());
    // The source list held 16, so 0 shows that the value was not carried along.
    EXPECT_EQ(read.GetValue(), 0u);

    const auto written = NumbersOf(list);
    const auto readBack = NumbersOf(read);
    ASSERT_EQ(readBack.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(written[i]->GetIdentifier());
        ExpectSameFields(*readBack[i], *written[i]);
        // The state lives only in the running call.
        EXPECT_EQ(readBack[i]->GetState(), K_VYPHONESTATE_UNSPECIFIED);
    }
    // Index 1 is the number with identifier "2", because the walk goes by identifier.
    EXPECT_EQ(readBack[1]->GetCategory(), 12u);

    // Reading the same list again adds nothing: every number is already there.
    EXPECT_EQ(read.ReadFromXML(node), K_VYRES_DUPLICATE);
    EXPECT_EQ(read.GetCount(), 3u);
}

TEST(PhoneNumberXml, NumberElementForm) {
    CVyCTIPhoneNumber number;
    number.SetIdentifier("7");
    number.SetNumber("201");
    // Only blanks, which trim down to nothing.
    number.SetData("   ");
    CVyXMLDocument document;
    CVyXMLData* node = nullptr;
    ASSERT_EQ(number.WriteToXML(node, &document, document.GetOrCreateRoot()), K_VYRES_OK);
    // Empty data, line id and alias produce no element, while the category, both flags and the
    // dial count are written even at their defaults. Flags appear as words, not as 0 and 1.
    EXPECT_EQ(TextOf(document),
              "<PHONE_NUMBER identifier=\"7\"><number>201</number><category>UNSPECIFIED</category>"
              "<flagdata>FALSE</flagdata><flagactive>TRUE</flagactive><dialcount>0</dialcount>"
              "</PHONE_NUMBER>");
    EXPECT_EQ(number.GetData(), "");  // trimmed in place
}

TEST(PhoneNumberXml, EmptyListComesBackAsALeaf) {
    CVyCTIPhoneNumberHandler list;
    list.SetIdentifier("empty");
    const std::string text = WriteList(list);
    EXPECT_EQ(text, "<PHONE_NUMBER_LIST identifier=\"empty\" />");
    CVyXMLDocument document;
    const CVyXMLData* node = ParseAndFind(document, text, K_VYPHONE_NUMBER_LIST_ELEMENT);
    ASSERT_NE(node, nullptr);
    // The self-closing form has no children, yet it must still be parsed as an element, or the
    // list reader could not take its identifier.
    ASSERT_EQ(node->GetKind(), K_VYXML_ELEMENT);
    CVyCTIPhoneNumberHandler read;
    EXPECT_EQ(read.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(read.GetIdentifier(), "empty");
    EXPECT_EQ(read.GetCount(), 0u);
}

TEST(PhoneNumberXml, ReadingANumber) {
    struct Case {
        const char* text;
        VyResult result;
        const char* identifier;
        std::int32_t flagactive;
    };
    // A fresh number is active, so a 0 proves that the flag text was read and a 1 beside "old"
    // proves that nothing was. The word TRUE matches in either case but is not trimmed: " TRUE"
    // and "yes" both give 0.
    const Case cases[] = {
        {"<PHONE_NUMBER identifier=\"a\"><flagactive>true</flagactive></PHONE_NUMBER>", K_VYRES_OK, "a", 1},
        {"<PHONE_NUMBER identifier=\"a\"><flagactive>yes</flagactive></PHONE_NUMBER>", K_VYRES_OK, "a", 0},
        {"<PHONE_NUMBER identifier=\"a\"><flagactive> TRUE</flagactive></PHONE_NUMBER>", K_VYRES_OK, "a", 0},
        // Nothing is read without the identifier, or from an element of another name.
        {"<PHONE_NUMBER><flagactive>FALSE</flagactive></PHONE_NUMBER>", K_VYRES_NOTFOUND, "old", 1},
        {"<NUMBER identifier=\"a\"><flagactive>FALSE</flagactive></NUMBER>", K_VYRES_FAIL, "old", 1},
        // Unknown children and nested nodes are passed over.
        {"<PHONE_NUMBER identifier=\"b\"><x>1</x><flagactive>FALSE</flagactive><n><m>1</m></n></PHONE_NUMBER>",
         K_VYRES_OK, "b", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CVyXMLDocument document;
        document.Parse(c.text);
        const CVyXMLDataList* top = document.GetRoot()->GetChildList();
        // Stops the test before front() is called on an empty list.
        ASSERT_FALSE(top->empty());
        CVyCTIPhoneNumber number;
        // The old identifier must survive a refused read and be replaced by a successful one.
        number.SetIdentifier("old");
        EXPECT_EQ(number.ReadFromXML(top->front()), c.result);
        EXPECT_EQ(number.GetResult(), c.result);
        EXPECT_EQ(number.GetIdentifier(), c.identifier);
        EXPECT_EQ(number.GetFlagActive(), c.flagactive);
    }
    CVyCTIPhoneNumber number;
    EXPECT_EQ(number.ReadFromXML(nullptr), K_VYRES_POINTER);
}

TEST(PhoneNumberXml, ReadingAList) {
    CVyCTIPhoneNumberHandler list;
    EXPECT_EQ(list.ReadFromXML(nullptr), K_VYRES_POINTER);

    // An element of another name is passed over with OK and adds nothing, while a list without an
    // identifier is refused before its numbers are read. A bad or repeated child does not undo the
    // numbers already taken, so the last two rows keep one.
    const struct {
        const char* text;
        const char* name;
        VyResult result;
        std::size_t count;
    } cases[] = {
        {"<OTHER_LIST identifier=\"x\"><PHONE_NUMBER identifier=\"1\"><number>1</number></PHONE_NUMBER>"
         "</OTHER_LIST>", "OTHER_LIST", K_VYRES_OK, 0},
        {"<PHONE_NUMBER_LIST><PHONE_NUMBER identifier=\"1\"><number>1</number></PHONE_NUMBER>"
         "</PHONE_NUMBER_LIST>", "PHONE_NUMBER_LIST", K_VYRES_NOTFOUND, 0},
        // A child node that is no number is dropped and reported; the good one is kept.
        {"<PHONE_NUMBER_LIST identifier=\"x\"><PHONE_NUMBER identifier=\"1\"><number>1</number></PHONE_NUMBER>"
         "<CONTACT identifier=\"2\"><number>2</number></CONTACT></PHONE_NUMBER_LIST>",
         "PHONE_NUMBER_LIST", K_VYRES_FAIL, 1},
        {"<PHONE_NUMBER_LIST identifier=\"x\"><PHONE_NUMBER identifier=\"1\"><number>1</number></PHONE_NUMBER>"
         "<PHONE_NUMBER identifier=\"1\"><number>2</number></PHONE_NUMBER></PHONE_NUMBER_LIST>",
         "PHONE_NUMBER_LIST", K_VYRES_DUPLICATE, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CVyXMLDocument document;
        const CVyXMLData* node = ParseAndFind(document, c.text, c.name);
        ASSERT_NE(node, nullptr);
        CVyCTIPhoneNumberHandler read;
        EXPECT_EQ(read.ReadFromXML(node), c.result);
        EXPECT_EQ(read.GetCount(), c.count);
    }
}

TEST(PhoneNumberXml, WriterFailures) {
    CVyCTIPhoneNumber number;
    CVyCTIPhoneNumberHandler list;
    CVyXMLDocument document;
    // A non-null start shows that the writer clears the output before it returns with a failure.
    // The address is only compared.
    CVyXMLData* node = reinterpret_cast<CVyXMLData*>(&document);
    EXPECT_EQ(number.WriteToXML(node, &document, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(number.WriteToXML(node, nullptr, document.GetOrCreateRoot()), K_VYRES_POINTER);
    EXPECT_EQ(list.WriteToXML(node, &document, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(list.GetResult(), K_VYRES_POINTER);

    // A parent of another document cannot take the element; the steps after that succeed,
    // but the writer still reports the failure.
    CVyXMLDocument other;
    number.SetIdentifier("1");
    EXPECT_EQ(number.WriteToXML(node, &document, other.GetOrCreateRoot()), K_VYRES_FAIL);
    // The list needs an entry so that the writer also has a child to write after the failed
    // attachment.
    AddNumber(list, "1", "2");
    EXPECT_EQ(list.WriteToXML(node, &document, other.GetOrCreateRoot()), K_VYRES_FAIL);
}

}  // namespace
