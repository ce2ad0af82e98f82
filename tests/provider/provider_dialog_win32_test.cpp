// The real provider DLL's configuration entry point, called as the telephony service calls it:
// TUISPI_providerConfig opens the configuration dialog from the GUI description in the
// provider's data folder and returns once the user has closed it. The test plays the user
// (it finds the dialog among the process's windows and works its controls by their ids) and
// the telephony service's UI callback. Message boxes that the dialog shows are read and
// closed.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/app_defaults.h"
#include "tsp/provider_folders.h"

namespace {

// The ids the shipped GUI description gives the dialog's controls.
constexpr int kOkButton = 2001;
constexpr int kCancelButton = 2002;
constexpr int kAddressEdit = 2030;
constexpr DWORD kDeadlineMs = 60000;

using ProviderConfig = LONG(WINAPI*)(LONG(WINAPI*)(DWORD_PTR, DWORD, LPVOID, DWORD), HWND, DWORD);

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ProviderDataFolder() {
    std::unique_ptr<IVyProviderSystem> system(VyNewProviderSystem());
    return VyFindProductFolder(*system, "QuellTAPIvox");
}

// The telephony service's side of the UI callback.
struct SCallbacks {
    std::mutex lock;
    std::vector<std::pair<DWORD_PTR, std::string>> seen;  // provider id, data
};
SCallbacks g_callbacks;

LONG WINAPI UiCallback(DWORD_PTR objectId, DWORD, LPVOID params, DWORD size) {
    std::lock_guard<std::mutex> lock(g_callbacks.lock);
    g_callbacks.seen.emplace_back(objectId, std::string(static_cast<const char*>(params), size));
    return 0;
}

std::size_t Callbacks() {
    std::lock_guard<std::mutex> lock(g_callbacks.lock);
    return g_callbacks.seen.size();
}

HWND FindDescendant(HWND parent, int id) {
    struct SFind {
        int id;
        HWND found;
    } find{id, nullptr};
    ::EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) -> BOOL {
            auto* f = reinterpret_cast<SFind*>(param);
            if (::GetDlgCtrlID(child) == f->id) {
                f->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// The visible top-level windows of this process whose class is the dialog class and that
// hold a child of id (the configuration dialog: 2030; a message box: its static text).
std::vector<HWND> VisibleDialogs() {
    std::vector<HWND> found;
    ::EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            DWORD process = 0;
            ::GetWindowThreadProcessId(window, &process);
            char name[32] = {};
            ::GetClassNameA(window, name, sizeof(name));
            if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window) && std::string(name) == "#32770") {
                reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND WaitConfigDialog() {
    const ULONGLONG deadline = ::GetTickCount64() + kDeadlineMs;
    while (::GetTickCount64() < deadline) {
        for (HWND window : VisibleDialogs()) {
            if (FindDescendant(window, kAddressEdit) != nullptr) return window;
        }
        ::Sleep(20);
    }
    return nullptr;
}

// The texts of a message box's children, joined.
std::string BoxText(HWND box) {
    std::string joined;
    ::EnumChildWindows(
        box,
        [](HWND child, LPARAM param) -> BOOL {
            char text[512] = {};
            ::GetWindowTextA(child, text, sizeof(text));
            *reinterpret_cast<std::string*>(param) += std::string(text) + "|";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&joined));
    return joined;
}

// One call of the entry point on a thread of its own: the telephony service's caller.
class CConfigCall {
public:
    CConfigCall(ProviderConfig config, DWORD providerId) {
        m_thread = std::thread([this, config, providerId] {
            m_result = config(&UiCallback, nullptr, providerId);
            m_returned = true;
        });
    }
    ~CConfigCall() {
        if (m_thread.joinable()) m_thread.join();
    }
    // Closes every message box that shows up until the call returns: their texts.
    std::vector<std::string> WaitReturned() {
        std::vector<std::string> boxes;
        std::vector<HWND> closed;
        const ULONGLONG deadline = ::GetTickCount64() + kDeadlineMs;
        while (!m_returned && ::GetTickCount64() < deadline) {
            for (HWND window : VisibleDialogs()) {
                if (FindDescendant(window, kAddressEdit) != nullptr) continue;
                if (std::find(closed.begin(), closed.end(), window) != closed.end()) continue;
                closed.push_back(window);
                boxes.push_back(BoxText(window));
                ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            }
            ::Sleep(20);
        }
        if (m_thread.joinable() && m_returned) m_thread.join();
        return boxes;
    }
    bool Returned() const { return m_returned; }
    LONG Result() const { return m_result; }

private:
    std::thread m_thread;
    std::atomic<bool> m_returned{false};
    std::atomic<LONG> m_result{-1};
};

// The provider DLL loaded afresh for each test (its settings are read at its first export),
// with the shipped GUI descriptions and a settings file of the test's in its data folder.
class ProviderDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = ProviderDataFolder();
        ::CreateDirectoryA(folder.c_str(), nullptr);
        for (const char* language : {"de", "en"}) {
            const std::string name = std::string("QuellTAPIvox_GUI_") + language + ".xml";
            const std::string shipped = ReadBytes(std::string(VY_CONFIG_GUI_DIR) + "/" + name);
            ASSERT_FALSE(shipped.empty()) << name;
            if (ReadBytes(folder + "\\" + name) != shipped) WriteBytes(folder + "\\" + name, shipped);
        }
        settingsFile = folder + "\\QuellTAPIvox.xml";
        CVyAPPsnomDefault settings;
        settings.SetLanguageTag(LanguageTag());
        settings.SetFlagUseTsp(0);
        ASSERT_EQ(WriteDefaultSettings(settingsFile, settings), K_VYRES_OK);
        {
            std::lock_guard<std::mutex> lock(g_callbacks.lock);
            g_callbacks.seen.clear();
        }
        module = ::LoadLibraryA(VY_PROVIDER_DLL);
        ASSERT_NE(module, nullptr) << ::GetLastError();
        config = reinterpret_cast<ProviderConfig>(
            reinterpret_cast<void*>(::GetProcAddress(module, "TUISPI_providerConfig")));
        ASSERT_NE(config, nullptr);
    }
    virtual const char* LanguageTag() const { return "de"; }
    void TearDown() override {
        if (module != nullptr) ::FreeLibrary(module);
    }

    std::string folder;
    std::string settingsFile;
    HMODULE module = nullptr;
    ProviderConfig config = nullptr;
};

TEST_F(ProviderDialogTest, OkStoresTheNewAddressSwitchesTheProviderOnAndCallsBackOnce) {
    CConfigCall call(config, 7);
    HWND dialog = WaitConfigDialog();
    ASSERT_NE(dialog, nullptr) << "no dialog";
    EXPECT_FALSE(call.Returned()) << "the entry point waits while the dialog is open";

    // A second call while the dialog is open opens none and returns at once.
    EXPECT_EQ(config(&UiCallback, nullptr, 7), 0);

    ::SendMessageA(FindDescendant(dialog, kAddressEdit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("192.168.77.5"));
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kOkButton, BN_CLICKED), 0);
    const std::vector<std::string> boxes = call.WaitReturned();
    ASSERT_TRUE(call.Returned());
    EXPECT_EQ(call.Result(), 0);
    // Wine has no firewall to open the callback port in: then one box names the port.
    for (const std::string& box : boxes) {
        EXPECT_NE(box.find("(59995)"), std::string::npos) << box;
    }
    EXPECT_LE(boxes.size(), 1u);

    CVyAPPsnomDefault reread;
    ASSERT_EQ(LoadDefaultSettings(reread, settingsFile), K_VYRES_OK);
    EXPECT_EQ(reread.GetFlagUseTsp(), 1);
    EXPECT_NE(ReadBytes(settingsFile).find("192.168.77.5"), std::string::npos) << ReadBytes(settingsFile);
    std::lock_guard<std::mutex> lock(g_callbacks.lock);
    ASSERT_EQ(g_callbacks.seen.size(), 1u);
    EXPECT_EQ(g_callbacks.seen[0].first, 7u);
}

TEST_F(ProviderDialogTest, CancelWritesNothingAndCallsNothing) {
    const std::string before = ReadBytes(settingsFile);
    CConfigCall call(config, 7);
    HWND dialog = WaitConfigDialog();
    ASSERT_NE(dialog, nullptr) << "no dialog";
    ::SendMessageA(FindDescendant(dialog, kAddressEdit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("192.168.77.6"));
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kCancelButton, BN_CLICKED), 0);
    EXPECT_TRUE(call.WaitReturned().empty());
    ASSERT_TRUE(call.Returned());
    EXPECT_EQ(call.Result(), 0);
    EXPECT_EQ(ReadBytes(settingsFile), before);
    EXPECT_EQ(Callbacks(), 0u);

    // The entry point opens the dialog again once the first has closed.
    CConfigCall again(config, 7);
    dialog = WaitConfigDialog();
    ASSERT_NE(dialog, nullptr) << "no second dialog";
    ::PostMessageA(dialog, WM_CLOSE, 0, 0);
    again.WaitReturned();
    EXPECT_TRUE(again.Returned());
    EXPECT_EQ(ReadBytes(settingsFile), before);
}

// The DLL carries the dialog's resources: the sheet's icon 130 and caption, the two flags
// (looked up by their names in lower case, as the dialog does).
TEST_F(ProviderDialogTest, TheDllHoldsTheSheetIconItsCaptionAndTheFlags) {
    EXPECT_NE(::FindResourceA(module, MAKEINTRESOURCEA(130), MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */), nullptr);
    char caption[64] = {};
    EXPECT_GT(::LoadStringA(module, 131, caption, sizeof(caption)), 0);
    EXPECT_STREQ(caption, "QuellTAPIvox");
    for (const char* flag : {"de_h16", "en_h16"}) {
        HANDLE bitmap = ::LoadImageA(module, flag, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        EXPECT_NE(bitmap, nullptr) << flag;
        BITMAP size{};
        ::GetObjectA(bitmap, sizeof(size), &size);
        EXPECT_EQ(size.bmWidth, 22) << flag;
        EXPECT_EQ(size.bmHeight, 16) << flag;
        if (bitmap != nullptr) ::DeleteObject(bitmap);
    }
}

// A language other than "de" and "en" reads the German description; without it, a box names
// the missing file and no dialog opens.
class ProviderDialogFrenchTest : public ProviderDialogTest {
protected:
    const char* LanguageTag() const override { return "fr"; }
};

TEST_F(ProviderDialogFrenchTest, WithoutTheGermanDescriptionABoxNamesItAndNoDialogOpens) {
    const std::string missing = folder + "\\QuellTAPIvox_GUI_de.xml";
    ASSERT_TRUE(::DeleteFileA(missing.c_str()));
    CConfigCall call(config, 7);
    const std::vector<std::string> boxes = call.WaitReturned();
    ASSERT_TRUE(call.Returned());
    EXPECT_EQ(call.Result(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("ERROR: Can't find GUI CONFIG file: " + missing), std::string::npos) << boxes[0];
    EXPECT_EQ(Callbacks(), 0u);
}

}  // namespace
