/*
 * Pins down how a call record behaves as XML, as a fresh object and as a copy. Round trips write a
 * filled call into a tree, turn it into text and read it into another call, which separates the
 * fields that travel from those that exist only in the process. Further tests feed hand-written
 * XML to the reader to fix its rules on identifiers, flags and partial failures. The rest covers
 * the named member list, Reset(), and how CopyTo() and Clone() carry more than the XML form does.
 */
#include "data/call.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

// A call with every field set, values that need entity encoding among them.
void FillCall(CVyDataCall& call) {
    call.SetIdentifier("3900000000.123");
    call.SetLastName("M\xFCller <&> \xA7");
    call.SetFirstName("J\xF6rg");
    call.SetCompanyName("csta-17");
    call.SetNumberInt("sip:201@pbx.local");
    call.SetPreselection("0");
    call.SetComment("call-id 4711@phone");
    call.SetCallOut(1);
    // These seconds exceed 2147483647, the largest signed 32-bit value, so they survive only if
    // they are handled as unsigned from end to end.
    call.StartTime().Set(3900000000u, 123);
    // The fraction has three digits in the text form, so 7 has to travel as .007 to come back as
    // 7.
    call.EndTime().Set(3900000042u, 7);
    CVyCTIPhoneNumber& remote = call.RemoteNumber();
    remote.SetIdentifier("remote");
    remote.SetNumber("03012345");
    remote.SetCategory(K_VYPHONECAT_OFFICE_VOIP);
    // Set to a value other than the default so that the round trip can show the state being
    // dropped and a copy can show it being kept.
    remote.SetState(K_VYPHONESTATE_CONNECTED);
    remote.SetAlias("Zentrale");
    call.SetLinkNumber(5);
    call.SetNewCallMark(1);
    call.SetIdNumber(0x2a);
}

// Checks that the returned code and the one stored in the record agree, then hands back the text
// of the whole tree.
std::string WriteText(CVyDataCall& call) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(call.WriteToXML(node, &tree, tree.GetOrCreateRoot()), K_VYRES_OK);
    EXPECT_NE(node, nullptr);
    EXPECT_EQ(call.GetResult(), K_VYRES_OK);
    return TreeText(tree);
}

TEST(DataCall, RoundTripThroughTextCarriesEveryField) {
    CVyDataCall sent;
    FillCall(sent);
    const std::string text = WriteText(sent);

    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, text);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "DATACALL");
    CVyDataCall received;
    ASSERT_EQ(received.ReadFromXML(node), K_VYRES_OK) << text;
    EXPECT_EQ(received.GetIdentifier(), "3900000000.123");
    EXPECT_EQ(received.GetLastName(), "M\xFCller <&> \xA7");
    EXPECT_EQ(received.GetFirstName(), "J\xF6rg");
    EXPECT_EQ(received.GetCompanyName(), "csta-17");
    EXPECT_EQ(received.GetNumberInt(), "sip:201@pbx.local");
    EXPECT_EQ(received.GetPreselection(), "0");
    EXPECT_EQ(received.GetComment(), "call-id 4711@phone");
    EXPECT_EQ(received.GetCallOut(), 1);
    // IsEqual() is given seconds and fraction together, so losing either part in the text would
    // fail here.
    EXPECT_TRUE(received.StartTime().IsEqual(CVyNTPTime(3900000000u, 123)));
    EXPECT_TRUE(received.EndTime().IsEqual(CVyNTPTime(3900000042u, 7)));
    const CVyCTIPhoneNumber& remote = received.RemoteNumber();
    EXPECT_EQ(remote.GetIdentifier(), "remote");
    EXPECT_EQ(remote.GetNumber(), "03012345");
    EXPECT_EQ(remote.GetCategory(), K_VYPHONECAT_OFFICE_VOIP);
    EXPECT_EQ(remote.GetAlias(), "Zentrale");
    // A number's state lives only in the running call and is never written.
    EXPECT_EQ(remote.GetState(), K_VYPHONESTATE_UNSPECIFIED);
    // The in-process members do not travel.
    EXPECT_EQ(received.GetLinkNumber(), 0u);
    EXPECT_EQ(received.GetNewCallMark(), 0u);
}

TEST(DataCall, WritesFieldsInOrderAndEmptyTextsNotAtAll) {
    CVyDataCall call;
    call.SetIdentifier("17");
    call.StartTime().Set(1234, 567);
    call.RemoteNumber().SetIdentifier("r");
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    ASSERT_EQ(call.WriteToXML(node, &tree, tree.GetOrCreateRoot()), K_VYRES_OK);
    ASSERT_NE(node, nullptr);
    std::string names;
    for (const CVyXMLData* child : *node->GetChildList()) names += child->GetName() + " ";
    // Both times, the flag and the phone number are written even when nothing was set for them;
    // only the empty texts are missing.
    EXPECT_EQ(names, "datetimestart datetimestop flagcallout PHONE_NUMBER ");
    CVyXMLData* flag = nullptr;
    ASSERT_EQ(VyXMLFindByName(flag, "flagcallout", *node->GetChildList()), K_VYRES_OK);
    EXPECT_EQ(flag->GetContent(), "FALSE");
    CVyXMLData* stop = nullptr;
    ASSERT_EQ(VyXMLFindByName(stop, "datetimestop", *node->GetChildList()), K_VYRES_OK);
    EXPECT_EQ(stop->GetContent(), "0.000");

    FillCall(call);
    CVyXMLDocument full;
    // The same node variable is set anew by this call, so the names collected below come from the
    // second tree.
    ASSERT_EQ(call.WriteToXML(node, &full, full.GetOrCreateRoot()), K_VYRES_OK);
    names.clear();
    for (const CVyXMLData* child : *node->GetChildList()) names += child->GetName() + " ";
    // The order belongs to the writer and not to the order of the setters: comment stands behind
    // the flag, apart from the other texts.
    EXPECT_EQ(names,
              "lastname firstname companyname numberint preselection datetimestart datetimestop flagcallout "
              "comment PHONE_NUMBER ");
}

// An empty text is not in the XML at all, so the reader has nothing to store and the old value
// remains. Reading into a used record therefore mixes old and new values unless Reset() is called
// first.
TEST(DataCall, EmptyTextFieldsKeepTheirValueWhenRead) {
    CVyDataCall sender;
    sender.SetIdentifier("1");
    const std::string text = WriteText(sender);
    CVyDataCall receiver;
    receiver.SetLastName("kept");
    receiver.SetComment("kept too");
    CVyXMLDocument tree;
    ASSERT_EQ(receiver.ReadFromXML(ParseFirst(tree, text)), K_VYRES_OK);
    EXPECT_EQ(receiver.GetLastName(), "kept");
    EXPECT_EQ(receiver.GetComment(), "kept too");
}

// An identifier that is present but empty is accepted, while a missing one makes the read fail.
// The substitute is the whole seconds of the start time, so 1234.567 gives 1234 and the fraction
// is dropped. A fresh record differs and keeps the fraction in its identifier.
TEST(DataCall, EmptyIdentifierBecomesTheStartSeconds) {
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree,
                                  "<DATACALL identifier=\"\"><datetimestart>1234.567</datetimestart>"
                                  "<lastname>x</lastname></DATACALL>");
    CVyDataCall call;
    ASSERT_EQ(call.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(call.GetIdentifier(), "1234");
    EXPECT_EQ(call.GetLastName(), "x");
}

TEST(DataCall, ReadsNodesOfAnyNameAndLeafElements) {
    CVyXMLDocument tree;
    CVyDataCall call;
    // The element is called CALL here: the reader asks for the identifier attribute and does not
    // insist on the element name.
    ASSERT_EQ(call.ReadFromXML(ParseFirst(tree, "<CALL identifier=\"a1\"><comment>c</comment></CALL>")), K_VYRES_OK);
    EXPECT_EQ(call.GetIdentifier(), "a1");
    EXPECT_EQ(call.GetComment(), "c");

    // A record without children comes back as a leaf element; its identifier still counts.
    CVyXMLDocument leafTree;
    CVyXMLData* leaf = ParseFirst(leafTree, "<DATACALL identifier=\"b2\" />");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->GetKind(), K_VYXML_ELEMENT);
    ASSERT_EQ(call.ReadFromXML(leaf), K_VYRES_OK);
    EXPECT_EQ(call.GetIdentifier(), "b2");
    // The value comes from the first read into the same object; the leaf had no comment to replace
    // it.
    EXPECT_EQ(call.GetComment(), "c");
}

// The identifier is a precondition for the rest. Without it the lastname child is not stored
// either, and the record keeps the identifier it had.
TEST(DataCall, MissingIdentifierReadsNothing) {
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, "<DATACALL><lastname>x</lastname></DATACALL>");
    CVyDataCall call;
    call.SetIdentifier("before");
    EXPECT_EQ(call.ReadFromXML(node), K_VYRES_NOTFOUND);
    EXPECT_EQ(call.GetResult(), K_VYRES_NOTFOUND);
    EXPECT_EQ(call.GetIdentifier(), "before");
    EXPECT_EQ(call.GetLastName(), "");
    EXPECT_EQ(call.ReadFromXML(nullptr), K_VYRES_POINTER);
}

TEST(DataCall, FlagCallOutReadsOnlyExactTrue) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    for (const Case c : {Case{"TRUE", 1}, Case{" TRUE ", 1}, Case{"true", 0}, Case{"1", 0}, Case{"FALSE", 0}}) {
        CVyXMLDocument tree;
        const std::string text = std::string("<DATACALL identifier=\"1\"><flagcallout>") + c.text + "</flagcallout></DATACALL>";
        CVyDataCall call;
        // Starts from the opposite of the expected value, so a reader that left the flag alone
        // would fail in every case.
        call.SetCallOut(c.value ? 0 : 1);
        ASSERT_EQ(call.ReadFromXML(ParseFirst(tree, text)), K_VYRES_OK);
        EXPECT_EQ(call.GetCallOut(), c.value) << c.text;
    }
}

TEST(DataCall, RemoteNumberFailureBecomesTheResult) {
    // A PHONE_NUMBER without its identifier cannot be read; the other fields still are.
    CVyXMLDocument tree;
    // The broken number comes first on purpose: finding the comment afterwards proves that the
    // reader went on. NOTFOUND thus has two outcomes, an untouched record when the call's own
    // identifier is missing and a partly filled one here.
    CVyXMLData* node = ParseFirst(tree,
                                  "<DATACALL identifier=\"9\"><PHONE_NUMBER><number>1</number></PHONE_NUMBER>"
                                  "<comment>after</comment></DATACALL>");
    CVyDataCall call;
    EXPECT_EQ(call.ReadFromXML(node), K_VYRES_NOTFOUND);
    EXPECT_EQ(call.GetComment(), "after");
}

TEST(DataCall, WriteRefusesParentsOutsideTheDocument) {
    CVyDataCall call;
    CVyXMLDocument tree;
    CVyXMLDocument other;
    // A pointer that is not null and is not dereferenced here. It shows that the output is set to
    // null on refusal, so a caller is not left with an old value.
    CVyXMLData* node = reinterpret_cast<CVyXMLData*>(1);
    EXPECT_EQ(call.WriteToXML(node, &tree, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(node, nullptr);
    // This parent is valid in itself but belongs to another document, and that alone is reason
    // enough to refuse it.
    EXPECT_EQ(call.WriteToXML(node, &tree, other.GetOrCreateRoot()), K_VYRES_POINTER);
    EXPECT_EQ(call.WriteToXML(node, nullptr, tree.GetOrCreateRoot()), K_VYRES_POINTER);
    EXPECT_EQ(call.GetResult(), K_VYRES_POINTER);
}

TEST(DataCall, FreshRecordIsIdentifiedByItsStartTime) {
    CVyDataCall call;
    EXPECT_EQ(call.GetDataType(), K_VYDT_TP_DTHDLR_DATACALL);
    EXPECT_FALSE(call.StartTime().IsZero());
    std::string expected;
    EXPECT_EQ(call.GetIdentifier(), call.StartTime().GetText(expected));
    const std::string& id = call.GetIdentifier();
    const std::size_t point = id.find('.');
    ASSERT_NE(point, std::string::npos);
    EXPECT_GT(point, 0u);
    // Three digits after the point, even if the fraction is small or zero.
    EXPECT_EQ(id.size() - point - 1, 3u);
    EXPECT_EQ(id.find_first_not_of("0123456789."), std::string::npos);

    const CVyNamedPtrList& names = call.GetNameList();
    // Five entries are checked in the loop and VYFLAG_CALLOUT after it, which makes the six.
    EXPECT_EQ(names.GetCount(), 6u);
    struct Member {
        const char* name;
        std::uint32_t kind;
        const void* target;
    };
    for (const Member m : {Member{"TIME_DATE_START", K_VYMEMBER_TIMESTAMP, &call.StartTime()},
                           Member{"CSTRING_LASTNAME", K_VYMEMBER_CSTRING, &call.GetLastName()},
                           Member{"CSTRING_FIRSTNAME", K_VYMEMBER_CSTRING, &call.GetFirstName()},
                           Member{"CSTRING_COMPANYNAME", K_VYMEMBER_CSTRING, &call.GetCompanyName()},
                           Member{"CSTRING_COMMENT", K_VYMEMBER_CSTRING, &call.GetComment()}}) {
        const CVyNamedPtrListEntry* entry = names.Find(m.name);
        ASSERT_NE(entry, nullptr) << m.name;
        EXPECT_EQ(entry->kind, m.kind);
        // The entries point at the members of this very record, so the getters have to return
        // references and the list is of use only while the record exists.
        EXPECT_EQ(entry->target, m.target);
    }
    const CVyNamedPtrListEntry* callout = names.Find("VYFLAG_CALLOUT");
    ASSERT_NE(callout, nullptr);
    EXPECT_EQ(callout->kind, K_VYMEMBER_BOOLSTRING);
}

TEST(DataCall, ResetClearsEverythingAndKeepsTheType) {
    CVyDataCall call;
    FillCall(call);
    call.SetSourceName("src");
    // The type passed in does not replace the type of the record, which stays a call.
    EXPECT_EQ(call.Reset(K_VYDT_TP_DTHDLR_DATAUSER), K_VYRES_OK);
    EXPECT_EQ(call.GetDataType(), K_VYDT_TP_DTHDLR_DATACALL);
    // Unlike a fresh record, a reset one has neither a start time nor an identifier derived from
    // it, so the caller has to set both.
    EXPECT_EQ(call.GetIdentifier(), "");
    EXPECT_EQ(call.GetIdNumber(), 0u);
    EXPECT_EQ(call.GetLastName(), "");
    EXPECT_EQ(call.GetCallOut(), 0);
    EXPECT_TRUE(call.StartTime().IsZero());
    EXPECT_EQ(call.RemoteNumber().GetIdentifier(), "");
    EXPECT_EQ(call.GetLinkNumber(), 0u);
    EXPECT_EQ(call.GetSourceName(), "");
}

TEST(DataCall, CloneAndCopyCarryTheInProcessMembers) {
    // Only the address matters: the copies must carry the same owner pointer.
    int owner = 0;
    CVyDataCall call(&owner, 0);
    FillCall(call);
    call.SetSourceName("phone-3");

    std::unique_ptr<CVyData> clone;
    ASSERT_EQ(call.Clone(clone), 1);
    auto* copy = dynamic_cast<CVyDataCall*>(clone.get());
    ASSERT_NE(copy, nullptr);
    CVyDataCall target;
    ASSERT_EQ(call.CopyTo(&target), 1);
    // Clone() and CopyTo() have to give the same result, so one set of checks runs over both
    // copies.
    for (const CVyDataCall* c : {static_cast<const CVyDataCall*>(copy), static_cast<const CVyDataCall*>(&target)}) {
        EXPECT_EQ(c->GetIdentifier(), "3900000000.123");
        EXPECT_EQ(c->GetIdNumber(), 0x2au);
        // The text is the hexadecimal form without a prefix: 0x2a gives 2a.
        EXPECT_EQ(c->GetIdNumberText(), "2a");
        EXPECT_EQ(c->GetOwner(), &owner);
        EXPECT_EQ(c->GetSourceName(), "phone-3");
        EXPECT_EQ(c->GetLastName(), "M\xFCller <&> \xA7");
        EXPECT_EQ(c->GetCallOut(), 1);
        EXPECT_EQ(c->RemoteNumber().GetState(), K_VYPHONESTATE_CONNECTED);
        EXPECT_EQ(c->GetLinkNumber(), 5u);
        EXPECT_EQ(c->GetNewCallMark(), 1u);
        EXPECT_TRUE(c->EndTime().IsEqual(CVyNTPTime(3900000042u, 7)));
        EXPECT_EQ(c->IsSameIdentifier(&call), 1);
        // IsEqual() gives 0 even for a copy that agrees in the fields checked above, so copies are
        // to be matched by IsSameIdentifier().
        EXPECT_EQ(c->IsEqual(&call), 0);
    }
    EXPECT_EQ(call.CopyTo(nullptr), 0);
}

TEST(DataCall, CopyToAnotherTypeChangesNothing) {
    CVyDataCall call;
    FillCall(call);
    // As a C++ object this is still a CVyDataCall, only with another type code. The refusal shows
    // that CopyTo() goes by the stored data type and not by the class.
    struct OtherType : CVyDataCall {
        OtherType() { SetDataType(K_VYDT_TP_DTHDLR_DATACONTACT); }
    } other;
    other.SetLastName("unchanged");
    EXPECT_EQ(call.CopyTo(&other), 0);
    EXPECT_EQ(other.GetLastName(), "unchanged");
    EXPECT_EQ(call.IsSameIdentifier(&other), 0);
    EXPECT_EQ(call.IsSameIdentifier(nullptr), 0);
}

}  // namespace
