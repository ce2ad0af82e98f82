/*
 * Checks the list that maps names to typed member pointers and can own what they point to. The
 * kind given with a member decides how the list frees it, and the last argument of AddMember says
 * whether it does so at all. The tests put lists in inner blocks and count destructions
 * afterwards, as freeing happens when the list goes away. They also cover refused registrations,
 * the limits on members and names, and the walk in name order.
 */
#include "foundation/named_member_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/cstring.h"

namespace {

// Counts its destructions so the tests see what the list frees.
struct Tracked {
    explicit Tracked(int& counter) : destroyed(counter) {}
    virtual ~Tracked() { ++destroyed; }
    // A reference to the test's own counter, which must outlive the objects; the tests declare it
    // before the list for that reason.
    int& destroyed;
};

TEST(CVyNamedPtrList, The31stMemberIsRefusedWhateverItsName) {
    CVyNamedPtrList list;
    std::string members[31];
    for (int i = 0; i < 30; ++i) {
        const std::string name = "M" + std::to_string(i);
        ASSERT_EQ(list.AddMember(K_VYMEMBER_CSTRING, &members[i], name.c_str(), 0), K_VYRES_OK);
    }
    EXPECT_EQ(list.AddMember(K_VYMEMBER_CSTRING, &members[30], "NEW", 0), K_VYRES_FULL);
    // "M0" is already registered, yet the result is FULL and not DUPLICATE: the limit of 30 is
    // checked before the name.
    EXPECT_EQ(list.AddMember(K_VYMEMBER_CSTRING, &members[30], "M0", 0), K_VYRES_FULL);
    EXPECT_EQ(list.GetStatus(), K_VYRES_FULL);
    EXPECT_EQ(list.GetCount(), 30u);
    EXPECT_EQ(list.Find("NEW"), nullptr);
}

TEST(CVyNamedPtrList, RefusedRegistrationsChangeNothing) {
    CVyNamedPtrList list;
    std::string first("first");
    std::string second("second");
    ASSERT_EQ(list.AddMember(K_VYMEMBER_CSTRING, &first, "CSTRING_LASTNAME", 0), K_VYRES_OK);

    struct Case {
        const char* what;
        std::uint32_t kind;
        std::string* target;
        const char* name;
        VyResult result;
    };
    // Both rows must leave the list as it was, so the entry found below still points to first.
    const Case cases[] = {
        {"same name again", K_VYMEMBER_CSTRING, &second, "CSTRING_LASTNAME", K_VYRES_DUPLICATE},
        {"kind 0", 0, &second, "OTHER", K_VYRES_FAIL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.AddMember(c.kind, c.target, c.name, 0), c.result) << c.what;
    }
    // With neither a target nor a name there is nothing to register. One of the two is enough, as
    // shown further down.
    EXPECT_EQ(list.AddMember(K_VYMEMBER_CSTRING, nullptr, nullptr, 0), K_VYRES_POINTER);
    EXPECT_EQ(list.GetCount(), 1u);
    const CVyNamedPtrListEntry* entry = list.Find("CSTRING_LASTNAME");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->target, &first);
    EXPECT_EQ(entry->kind, K_VYMEMBER_CSTRING);
    EXPECT_EQ(entry->reserved, 0u);

    // A name alone, or a target alone (under the empty name), is enough.
    EXPECT_EQ(list.AddMember(K_VYMEMBER_TEXT, nullptr, "NAME_ONLY", 0), K_VYRES_OK);
    EXPECT_EQ(list.AddMember(K_VYMEMBER_CSTRING, &second, nullptr, 0), K_VYRES_OK);
    // A null name is stored as the empty string, so it is found under "" and takes that name in
    // the list.
    ASSERT_NE(list.Find(""), nullptr);
    EXPECT_EQ(list.Find("")->target, &second);
}

TEST(CVyNamedPtrList, FreesOnlyOwnedMembersOfKnownKinds) {
    int destroyed = 0;
    // Both pointers are kept here because the list will not free them: one is registered as not
    // owned, the other under a kind the list doesn't know how to free.
    auto* notOwned = new Tracked(destroyed);
    auto* unknownKind = new Tracked(destroyed);
    {
        CVyNamedPtrList list;
        list.AddMember(K_VYMEMBER_PHONENUMBER_HANDLER, new Tracked(destroyed), "CTI_PHONENUMBER_HANDLER", 1);
        list.AddMember(K_VYMEMBER_ADDRESS_HANDLER, notOwned, "ADDRESS_HANDLER", 0);
        // Registered with the owned flag, but kind 8 has no way of being freed, so the object
        // stays with the caller.
        list.AddMember(8, unknownKind, "KIND_8", 1);
        list.AddMember(K_VYMEMBER_BOOLSTRING, new CVyBoolString, "VYFLAG_CALLOUT", 1);
        list.AddMember(K_VYMEMBER_MEMORY, std::malloc(16), "BLOCK", 1);
    }
    // Just the phone number handler was destroyed with the list. The two deletes below bring the
    // count to 3.
    EXPECT_EQ(destroyed, 1);  // ASan reports the owned string, flag and block if they leak
    delete notOwned;
    delete unknownKind;
    EXPECT_EQ(destroyed, 3);
}

// A raw block is released as a block whatever pointer type it is handed in as (the
// sanitizer build reports a block released by delete).
TEST(CVyNamedPtrList, FreesEachOwnedKindAsItWasAllocated) {
    int destroyed = 0;
    {
        CVyNamedPtrList list;
        // The kind must match how the memory was obtained: MEMORY goes with malloc and TEXT with
        // new. Mixing malloc with delete is undefined behaviour.
        EXPECT_EQ(list.AddMember(K_VYMEMBER_MEMORY, static_cast<char*>(std::malloc(16)), "CHARS", 1), K_VYRES_OK);
        EXPECT_EQ(list.AddMember(K_VYMEMBER_MEMORY, static_cast<std::uint32_t*>(std::malloc(8)), "WORDS", 1),
                  K_VYRES_OK);
        EXPECT_EQ(list.AddMember(K_VYMEMBER_MEMORY, std::malloc(4), "VOID", 1), K_VYRES_OK);
        EXPECT_EQ(list.AddMember(K_VYMEMBER_TEXT, new std::string("text"), "TEXT", 1), K_VYRES_OK);
        EXPECT_EQ(list.AddMember(K_VYMEMBER_PHONENUMBER_HANDLER, new Tracked(destroyed), "HANDLER", 1), K_VYRES_OK);
    }
    // The handler is the one member here that counts its destruction; for the others the sanitizer
    // has to notice a wrong or missing release.
    EXPECT_EQ(destroyed, 1);
}

// An owned member of a typed kind handed in without its type cannot be freed rightly: the
// list refuses it and the caller keeps it.
TEST(CVyNamedPtrList, RefusesToOwnATypedMemberWithoutItsType) {
    CVyNamedPtrList list;
    // The unique_ptr stays the owner throughout. If the list took the string as well, it would be
    // freed twice.
    std::unique_ptr<std::string> text(new std::string("text"));
    // The cast to void* hides the type that the list needs for deleting a std::string, so taking
    // ownership is refused.
    EXPECT_EQ(list.AddMember(K_VYMEMBER_TEXT, static_cast<void*>(text.get()), "TEXT", 1), K_VYRES_POINTER);
    EXPECT_EQ(list.Find("TEXT"), nullptr);
    EXPECT_EQ(list.GetStatus(), K_VYRES_POINTER);
    // Not owned, it is only registered.
    EXPECT_EQ(list.AddMember(K_VYMEMBER_TEXT, static_cast<void*>(text.get()), "TEXT", 0), K_VYRES_OK);
    ASSERT_NE(list.Find("TEXT"), nullptr);
    EXPECT_EQ(list.Find("TEXT")->target, text.get());
}

TEST(CVyNamedPtrList, WalksByNameAndKeepsAddedNames) {
    CVyNamedPtrList list;
    CVyNamedPtrList::Position position;
    // An empty list has no start position, and 0 tells the caller not to begin a walk.
    EXPECT_EQ(list.GetStartPosition(position), 0);
    std::string a, b;
    // B is added before A, so the walked text "AB" shows that the order comes from the names and
    // not from insertion.
    list.AddMember(K_VYMEMBER_CSTRING, &b, "B", 0);
    list.AddMember(K_VYMEMBER_CSTRING, &a, "A", 0);
    std::string walked;
    const CVyNamedPtrListEntry* entry = nullptr;
    ASSERT_EQ(list.GetStartPosition(position), 1);
    while (list.GetNext(position, entry)) walked += entry->name;
    EXPECT_EQ(walked, "AB");
    // The GetNext call that ends the loop sets the entry to null, so the last member can't be used
    // by mistake after the walk.
    EXPECT_EQ(entry, nullptr);

    EXPECT_EQ(list.AddName("JOB_NAME"), K_VYRES_OK);
    EXPECT_EQ(list.GetNames().Find("JOB_NAME"), 1);
    // Fills the separate list of names. Just two different names go in before the refusal, so
    // repeated names take up room too.
    for (int i = 0; i < 50; ++i) list.AddName("n");
    EXPECT_EQ(list.AddName("one too many"), K_VYRES_FULL);
    EXPECT_EQ(list.GetStatus(), K_VYRES_FULL);
}

}  // namespace
