// Shows the configuration dialog for a look at it: config_demo <folder> <de|en> <page 0|1>
// [info]. The folder holds the GUI descriptions; boxes go to the standard output instead of
// the screen, nothing is stored in the firewall and no provider is told. Once the dialog
// (and the information box) shows, the program writes "READY" and ends when its standard
// input closes or after two minutes.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/dialog_config_thread_win32.h"
#include "config/dialog_configuration_win32.h"

namespace {

class CDemoSystem : public IVyConfigSystem {
public:
    void ShowMessage(const std::string& text, bool) override { std::printf("BOX %s\n", text.c_str()); }
    bool OpenFirewallPort(std::int32_t, std::int32_t, const std::string&) override { return true; }
    void NotifyProvider() override {}
    void SendNotifyCommand(const std::string&) override {}
    bool IsUserAdmin() override { return true; }
};

DWORD WINAPI WaitForInput(void*) {
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: config_demo <folder> <de|en> <page> [info]\n");
        return 2;
    }
    CVyAPPsnomDefault settings;
    settings.SetLanguageTag(argv[2]);
    std::unique_ptr<CVySnomPhoneProfile> phone;
    settings.PhoneProfiles().CreateProfile(phone);
    phone->SetIdentifier("phone1");
    phone->PhoneEndpoint().Set("desk", 0xC0A80114u, 80);
    phone->SetUserLogin("admin");
    phone->SetUserPassword("secret");
    phone->SetForceCityPrefix(1);
    settings.PhoneProfiles().AddProfile(std::move(phone));
    CDemoSystem system;
    auto thread = VyMakeConfigDialogThread(nullptr, &settings, argv[1], nullptr, nullptr, 1);
    thread->SetSystem(&system);
    if (!thread->CreateThread() || !thread->WaitDialogShown(60000) || thread->GetDialog() == nullptr) {
        std::printf("NO DIALOG\n");
        return 1;
    }
    CVyDialogConfiguration* dialog = thread->GetDialog();
    const int page = std::atoi(argv[3]);
    if (dialog->GetSheet() != nullptr) {
        ::SendMessageA(dialog->GetSheet()->GetSafeHwnd(), PSM_SETCURSEL, static_cast<WPARAM>(page), 0);
    }
    if (argc > 4 && std::string(argv[4]) == "info" && dialog->GetInfoButton() != nullptr) {
        ::SendMessageA(dialog->GetInfoButton()->GetSafeHwnd(), BM_CLICK, 0, 0);
    }
    ::Sleep(1500);
    std::printf("READY\n");
    std::fflush(stdout);
    HANDLE waiter = ::CreateThread(nullptr, 0, WaitForInput, nullptr, 0, nullptr);
    ::WaitForSingleObject(waiter, 120000);
    ::PostMessageA(thread->GetDialogWindow(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    thread->WaitEnded(100, 100);
    return 0;
}
