#include "platform/com_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>

namespace {

// {00000000-0000-0000-C000-000000000046}
const IID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// An interface no object of this test has.
const IID kIidOther = {0x1b7c0a53, 0x2f44, 0x4c0e, {0x9d, 0x61, 0x5e, 0x27, 0x80, 0x13, 0xa4, 0xc9}};

// An object that counts its references and answers only for IUnknown.
class CCountedObject : public IUnknown {
public:
    ULONG references = 1;  // the creator's

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!IsEqualIID(iid, kIidUnknown)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *out = static_cast<IUnknown*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
};

TEST(ComPtr, TakesOverTheReferenceAndReleasesItOnce) {
    CCountedObject object;
    {
        CVyComPtr<IUnknown> owner(&object);
        EXPECT_EQ(object.references, 1u);
        CVyComPtr<IUnknown> moved(std::move(owner));
        EXPECT_FALSE(owner);
        EXPECT_EQ(object.references, 1u);
    }
    EXPECT_EQ(object.references, 0u);
}

TEST(ComPtr, CopiesHoldReferencesOfTheirOwn) {
    CCountedObject object;
    object.references = 2;  // one the test keeps, one handed over
    {
        CVyComPtr<IUnknown> owner(&object);
        CVyComPtr<IUnknown> copy(owner);
        EXPECT_EQ(object.references, 3u);
        CVyComPtr<IUnknown> assigned;
        assigned = copy;
        EXPECT_EQ(object.references, 4u);
        const CVyComPtr<IUnknown>& itself = assigned;
        assigned = itself;
        EXPECT_EQ(object.references, 4u);
    }
    EXPECT_EQ(object.references, 1u);
}

TEST(ComPtr, OutReleasesTheHeldPointerAndDetachGivesItUp) {
    CCountedObject first;
    CCountedObject second;
    CVyComPtr<IUnknown> owner(&first);
    IUnknown** slot = owner.Out();
    EXPECT_EQ(first.references, 0u);
    EXPECT_EQ(*slot, nullptr);
    *slot = &second;
    EXPECT_EQ(owner.Get(), &second);
    EXPECT_EQ(owner.Detach(), &second);
    EXPECT_FALSE(owner);
    EXPECT_EQ(second.references, 1u);
}

TEST(ComPtr, AsAsksTheObjectForTheInterface) {
    CCountedObject object;
    CVyComPtr<IUnknown> owner(&object);
    CVyComPtr<IUnknown> same;
    EXPECT_EQ(owner.As(same, kIidUnknown), S_OK);
    EXPECT_EQ(same.Get(), &object);
    EXPECT_EQ(object.references, 2u);

    CVyComPtr<IUnknown> none;
    EXPECT_EQ(owner.As(none, kIidOther), E_NOINTERFACE);
    EXPECT_FALSE(none);

    // Nothing held: the out-argument is left as it is.
    CVyComPtr<IUnknown> empty;
    CVyComPtr<IUnknown> untouched(owner);
    EXPECT_EQ(empty.As(untouched, kIidUnknown), E_POINTER);
    EXPECT_EQ(untouched.Get(), &object);
}

TEST(ComText, ConvertsWithCodePage1252BothWays) {
    struct Case {
        std::string text;
        std::wstring wide;
    };
    const Case cases[] = {
        {"", L""},
        {"Anruf 12", L"Anruf 12"},
        // The bytes where 1252 differs from Latin-1, and one where they agree.
        {"\x80 \x9f \xe9", L"\u20ac \u0178 \u00e9"},
    };
    for (const Case& c : cases) {
        CVyBstr bstr;
        ASSERT_EQ(bstr.FromText(c.text), K_VYRES_OK) << c.text;
        ASSERT_NE(bstr.Get(), nullptr) << c.text;
        EXPECT_EQ(std::wstring(bstr.Get(), ::SysStringLen(bstr.Get())), c.wide) << c.text;
        std::string back = "untouched";
        EXPECT_EQ(VyTextFromBstr(back, bstr.Get()), K_VYRES_OK);
        EXPECT_EQ(back, c.text);
    }
    std::string fromNull = "untouched";
    EXPECT_EQ(VyTextFromBstr(fromNull, nullptr), K_VYRES_OK);
    EXPECT_EQ(fromNull, "");
}

TEST(ComVariant, HoldsAnUnsignedValueUntilClearedForAnOutArgument) {
    CVyVariant variant;
    EXPECT_EQ(variant.Get().vt, VT_EMPTY);
    variant.SetUInt32(4000000000u);
    EXPECT_EQ(variant.Get().vt, VT_UI4);
    EXPECT_EQ(variant.Get().ulVal, 4000000000u);
    EXPECT_EQ(variant.Out()->vt, VT_EMPTY);
}

// Each case runs on a thread of its own, so its COM state touches no other test.
template <typename Body>
void OnOwnThread(Body body) {
    std::thread worker(body);
    worker.join();
}

TEST(ComApartment, EntersAndLeavesInBalance) {
    OnOwnThread([] {
        {
            CVyComApartment outer(COINIT_APARTMENTTHREADED);
            EXPECT_EQ(outer.GetResult(), S_OK);
            EXPECT_TRUE(outer.IsEntered());
            {
                CVyComApartment nested(COINIT_APARTMENTTHREADED);
                EXPECT_EQ(nested.GetResult(), S_FALSE);
                EXPECT_TRUE(nested.IsEntered());
            }
            {
                CVyComApartment other(COINIT_MULTITHREADED);
                EXPECT_EQ(other.GetResult(), RPC_E_CHANGED_MODE);
                EXPECT_FALSE(other.IsEntered());
            }
            // Neither inner scope left the outer one's apartment.
            CVyComApartment still(COINIT_APARTMENTTHREADED);
            EXPECT_EQ(still.GetResult(), S_FALSE);
        }
        // Every entry was undone: the thread is free to join the other kind of apartment.
        CVyComApartment after(COINIT_MULTITHREADED);
        EXPECT_EQ(after.GetResult(), S_OK);
    });
}

}  // namespace
