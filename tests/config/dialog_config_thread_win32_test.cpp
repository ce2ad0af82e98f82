#include "config/dialog_config_thread_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/dialog_configuration_win32.h"
#include "config/profile_fields.h"
#include "config_fakes.h"
#include "pipes/pipe_records.h"
#include "foundation/lock_table.h"
#include "tests/server/notify_app_win32.h"
#include "threads/distributor.h"
#include "data/phone_profile.h"

namespace {

class CFakeConfigSystem : public CFakeActionsOf<IVyConfigSystem> {
public:
    // Not guarded by the recorder's lock, so a test sets it before CDialogRun starts the thread.
    bool admin = true;
    bool IsUserAdmin() override { return admin; }
};

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A configuration folder of its own, with the shipped descriptions copied in on request.
class CConfigFolder {
public:
    CConfigFolder() {
        char temp[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, temp);
        static int counter = 0;
        // The process id keeps test processes that run side by side apart, the counter the folders
        // within one process.
        path = std::string(temp) + "vycfg_" + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(++counter);
        ::CreateDirectoryA(path.c_str(), nullptr);
    }
    // Windows removes only an empty folder, so the files a test may have left are deleted first;
    // deleting a name that was never made just fails. A test that puts any other file here must
    // have it deleted too, or the folder stays behind.
    ~CConfigFolder() {
        for (const char* name : {"QuellTAPIvox_GUI_de.xml", "QuellTAPIvox_GUI_en.xml", K_VYCONFIG_SETTINGS_FILE}) {
            ::DeleteFileA((path + "\\" + name).c_str());
        }
        for (const std::string& name : pictures) ::DeleteFileA((path + "\\" + name).c_str());
        ::RemoveDirectoryA(path.c_str());
    }
    // without: an identifier whose string object is left out.
    void CopyGui(const char* language, const std::string& without = "") {
        const std::string name = std::string("QuellTAPIvox_GUI_") + language + ".xml";
        std::string text = ReadBytes(std::string(VY_CONFIG_GUI_DIR) + "/" + name);
        if (!without.empty()) {
            const std::size_t at = text.find("<UIOBJECTSTRING identifier=\"" + without + "\"");
            if (at != std::string::npos) {
                const std::string end = "</UIOBJECTSTRING>";
                // The length runs from the start tag to behind the end tag of 17 characters: with
                // the start at 100 and the end tag at 150, 150 + 17 - 100 = 67 characters go.
                text.erase(at, text.find(end, at) + end.size() - at);
            }
        }
        // Written in binary like it was read, so the copy has the same bytes as the shipped file
        // apart from the part cut out.
        std::ofstream(path + "\\" + name, std::ios::binary) << text;
    }
    std::string SettingsPath() const { return path + "\\" + K_VYCONFIG_SETTINGS_FILE; }
    // A 4 x 2 picture of 24 bits a pixel under the file name.
    void AddPicture(const std::string& name) {
        const unsigned char bmp[] = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                                     40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0,
                                     0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // info header
                                     0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 0, 0,
                                     255, 0, 0};
        std::ofstream(path + "\\" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bmp), sizeof(bmp));
        // Remembered for the destructor, which could not remove the folder with the picture still
        // in it.
        pictures.push_back(name);
    }
    std::string path;
    std::vector<std::string> pictures;
};

// The provider's settings with two phones, stored as the provider found them.
void TwoPhones(CVyAPPsnomDefault& settings) {
    const struct {
        const char* identifier;
        const char* address;
        std::uint32_t port;
    } phones[] = {{"phone1", "192.168.1.20", 59995}, {"phone2", "192.168.1.21", 59996}};
    for (const auto& phone : phones) {
        std::unique_ptr<CVySnomPhoneProfile> profile;
        ASSERT_EQ(settings.PhoneProfiles().CreateProfile(profile), K_VYRES_OK);
        profile->SetIdentifier(phone.identifier);
        profile->PhoneEndpoint().SetAddressText(phone.address);
        profile->SetHostPort(phone.port);
        ASSERT_EQ(settings.PhoneProfiles().AddProfile(std::move(profile)), K_VYRES_OK);
    }
}

// The dialog thread as the entry point runs it, on fakes.
class CDialogRun {
public:
    // The thread gets the addresses of settings and system, so a test declares these and the
    // folder before the run: they are then destroyed after it, when the thread is over.
    CDialogRun(CConfigFolder& folder, const CVyAPPsnomDefault& settings, CFakeConfigSystem& system)
        : thread(VyMakeConfigDialogThread(nullptr, &settings, folder.path, nullptr, nullptr, 7)) {
        // Must come before CreateThread, since the running thread asks the system for the user's
        // rights and shows its boxes through it.
        thread->SetSystem(&system);
        started = thread->CreateThread() != FALSE;
        shown = started && thread->WaitDialogShown(60000);
    }
    // Reached with the dialog open when a test stops at a failed ASSERT or leaves it open on
    // purpose. The command is the one the Cancel button gives; it is posted, so this thread goes
    // straight on to wait, and the dialog does not outlive the objects it works on.
    ~CDialogRun() {
        if (started && !thread->HasEnded()) {
            ::PostMessageA(thread->GetDialogWindow(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            thread->WaitEnded(600, 100);
        }
    }
    bool Ended() { return thread->WaitEnded(600, 100) != FALSE; }
    // Types text into field index of the page (the field's window text, as the user leaves it).
    void Type(CVyConfigPage* page, std::size_t index, const char* text) {
        // The text is sent and not posted: the dialog's thread has taken it over when the call
        // returns, so the pointer needs to live no longer than that.
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->GetField(index), nullptr);
        ASSERT_NE(page->GetField(index)->GetSafeHwnd(), nullptr);
        ::SendMessageA(page->GetField(index)->GetSafeHwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    // Page and field must exist. A text longer than 255 characters comes back cut.
    std::string TextOf(CVyConfigPage* page, std::size_t index) {
        char text[256] = {};
        ::GetWindowTextA(page->GetField(index)->GetSafeHwnd(), text, sizeof(text));
        return text;
    }
    // The click has been handled when this returns, but the end of the thread and the rebuild in
    // another language come later, so tests wait for those separately.
    void Click(CVyUIXPButton* button) {
        ASSERT_NE(button, nullptr);
        ::SendMessageA(button->GetSafeHwnd(), BM_CLICK, 0, 0);
    }
    std::unique_ptr<CVyWThrdDialogConfig> thread;
    bool started = false;
    bool shown = false;
};

}  // namespace

TEST(ConfigGui, BothShippedDescriptionsLoadTheDialogAndItsTexts) {
    for (const char* language : {"de", "en"}) {
        CVyUIObjectCatalog catalog;
        std::string path;
        ASSERT_EQ(VyLoadConfigGui(catalog, VY_CONFIG_GUI_DIR, language, path), K_VYRES_OK) << path;
        EXPECT_EQ(catalog.GetFolder(), VY_CONFIG_GUI_DIR);
        CVyUIObject* dialog = nullptr;
        EXPECT_TRUE(catalog.FindObjectByIdentifier(dialog, "UIObjDialog_QuellTAPIvox_Dlg_CONFIGURATION")) << language;
        const std::string hint = VyConfigText(&catalog, K_VYCONFIG_TEXT_NO_ADMIN, "none");
        // The fallback passed in is a word that no description uses, so getting it back means that
        // the text was not found.
        EXPECT_NE(hint, "none") << language;
        // The built-in hint is the English one: the English description must give the very same
        // text and the German one another.
        EXPECT_EQ(hint == K_VYCONFIG_DEFAULT_NO_ADMIN, std::string(language) == "en") << hint;
    }
    // Without a catalog there is nothing to search, and the default is the answer.
    EXPECT_EQ(VyConfigText(nullptr, K_VYCONFIG_TEXT_NO_ADMIN, K_VYCONFIG_DEFAULT_NO_ADMIN),
              K_VYCONFIG_DEFAULT_NO_ADMIN);
}

TEST(ConfigDialogThread, OkStoresTheEditedPhoneOpensItsPortNotifiesOnceAndEnds) {
    CConfigFolder folder;
    folder.CopyGui("de");
    CVyAPPsnomDefault settings;
    TwoPhones(settings);
    settings.SetFlagUseTsp(0);
    CFakeConfigSystem system;
    CDialogRun run(folder, settings, system);
    ASSERT_TRUE(run.shown);
    CVyDialogConfiguration* dialog = run.thread->GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(run.thread->GetName(), "WThrdDialogConfig_g");
    EXPECT_EQ(run.thread->GetMessageId(), 2093);
    EXPECT_TRUE(::IsWindowVisible(dialog->GetSafeHwnd()));
    ASSERT_NE(dialog->GetVersionStatic(), nullptr);

    // Field 0 of the network page is the phone's address and field 2 its callback port, as the
    // stored phone and the firewall calls below bear out.
    run.Type(dialog->GetNetworkPage(), 0, "10.1.2.3");
    run.Type(dialog->GetNetworkPage(), 2, "61000");
    run.Click(dialog->GetOkButton());
    ASSERT_TRUE(run.Ended());

    CVyAPPsnomDefault reread;
    ASSERT_EQ(LoadDefaultSettings(reread, folder.SettingsPath()), K_VYRES_OK);
    CVySnomPhoneProfile* stored = nullptr;
    ASSERT_EQ(reread.PhoneProfiles().Lookup("phone1", stored), 1);
    EXPECT_EQ(stored->PhoneEndpoint().GetAddressText(), "10.1.2.3");
    EXPECT_EQ(reread.GetFlagUseTsp(), 1);
    // The ports are asked for in the order of the phones: the edited 61000 first, then the
    // untouched 59996 of phone2. The former 59995 is not opened any more.
    EXPECT_EQ(system.Firewall(), (std::vector<VyFirewallCall>{{61000, 6, "QuellTAPIvox_TCP_61000"},
                                                               {59996, 6, "QuellTAPIvox_TCP_59996"}}));
    EXPECT_EQ(system.Notified(), 1);
    CVySnomPhoneProfile* original = nullptr;
    ASSERT_EQ(settings.PhoneProfiles().Lookup("phone1", original), 1);
    EXPECT_EQ(original->PhoneEndpoint().GetAddressText(), "192.168.1.20") << "the dialog edits a copy";
}

TEST(ConfigDialogThread, ThePhoneButtonsPickThePhoneThePagesShowAndABlankSecondPhoneJoinsWhenEdited) {
    CConfigFolder folder;
    folder.CopyGui("en");
    CVyAPPsnomDefault settings;
    ASSERT_EQ(settings.SetLanguageTag("en"), K_VYRES_OK);
    std::unique_ptr<CVySnomPhoneProfile> only;
    ASSERT_EQ(settings.PhoneProfiles().CreateProfile(only), K_VYRES_OK);
    only->SetIdentifier("desk");
    only->PhoneEndpoint().SetAddressText("192.168.1.20");
    only->SetHostPort(59995);
    only->SetForceCityPrefix(1);
    ASSERT_EQ(settings.PhoneProfiles().AddProfile(std::move(only)), K_VYRES_OK);
    CFakeConfigSystem system;
    CDialogRun run(folder, settings, system);
    ASSERT_TRUE(run.shown);
    CVyDialogConfiguration* dialog = run.thread->GetDialog();
    CVyConfigPage* network = dialog->GetNetworkPage();
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(run.TextOf(network, 0), "192.168.1.20");
    EXPECT_EQ(run.TextOf(network, 2), "59995");
    // The first switch is the forced city prefix set on the phone above.
    EXPECT_EQ(dialog->GetBehaviourPage()->GetSwitches()[0], 1);
    // Field 4 takes the password, so its edit control must hide what is typed.
    EXPECT_EQ(network->GetField(4)->GetCreateStyle() & ES_PASSWORD, static_cast<DWORD>(ES_PASSWORD));

    run.Click(dialog->GetPhoneButton(1));
    EXPECT_EQ(run.TextOf(network, 0), "0.0.0.0") << "the second phone is offered blank";
    run.Type(network, 0, "192.168.1.30");
    run.Type(network, 2, "59997");
    // Both phones share the same fields. Going back to the first must keep what was typed for the
    // second, or it would be overwritten by the first phone's values here.
    run.Click(dialog->GetPhoneButton(0));
    EXPECT_EQ(run.TextOf(network, 0), "192.168.1.20");
    run.Click(dialog->GetOkButton());
    ASSERT_TRUE(run.Ended());

    CVyAPPsnomDefault reread;
    ASSERT_EQ(LoadDefaultSettings(reread, folder.SettingsPath()), K_VYRES_OK);
    EXPECT_EQ(reread.PhoneProfiles().GetCount(), 2u);
    // The test itself named only desk; phone2 is the identifier the dialog gave to the added
    // phone.
    CVySnomPhoneProfile* added = nullptr;
    ASSERT_EQ(reread.PhoneProfiles().Lookup("phone2", added), 1);
    EXPECT_EQ(added->PhoneEndpoint().GetAddressText(), "192.168.1.30");
    // The added phone's port is opened in the same OK, after the first one's.
    EXPECT_EQ(system.Firewall(), (std::vector<VyFirewallCall>{{59995, 6, "QuellTAPIvox_TCP_59995"},
                                                               {59997, 6, "QuellTAPIvox_TCP_59997"}}));
}

TEST(ConfigDialogThread, TheOtherFlagRebuildsTheDialogInItsLanguageKeepingTheEditsAndOkStoresIt) {
    CConfigFolder folder;
    folder.CopyGui("de");
    folder.CopyGui("en");
    CVyAPPsnomDefault settings;
    TwoPhones(settings);
    CFakeConfigSystem system;
    CDialogRun run(folder, settings, system);
    ASSERT_TRUE(run.shown);
    CVyDialogConfiguration* german = run.thread->GetDialog();
    ASSERT_NE(german->GetFlagButton(0), nullptr);
    ASSERT_NE(german->GetFlagButton(1), nullptr);
    EXPECT_FALSE(::IsWindowEnabled(german->GetFlagButton(0)->GetSafeHwnd())) << "the language shown";
    EXPECT_TRUE(::IsWindowEnabled(german->GetFlagButton(1)->GetSafeHwnd()));
    EXPECT_EQ(german->GetCancelButton()->GetCaption(), "Abbrechen");
    // Typed before the language changes and not stored by any click, so it can reach the second
    // dialog only by being carried over.
    run.Type(german->GetNetworkPage(), 0, "10.4.4.4");

    ::SendMessageA(german->GetFlagButton(1)->GetSafeHwnd(), BM_CLICK, 0, 0);
    // The rebuild happens after the click has returned, so the test polls for up to 600 times 100
    // ms, a minute. The first dialog counts as a build, hence 2.
    for (int i = 0; i < 600 && run.thread->GetDialogBuilds() < 2; ++i) ::Sleep(100);
    ASSERT_EQ(run.thread->GetDialogBuilds(), 2);
    // The pointer to the German dialog belongs to the first build, so the dialog and its controls
    // are fetched anew.
    CVyDialogConfiguration* english = run.thread->GetDialog();
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->GetCancelButton()->GetCaption(), "Cancel");
    EXPECT_FALSE(::IsWindowEnabled(english->GetFlagButton(1)->GetSafeHwnd()));
    EXPECT_EQ(run.TextOf(english->GetNetworkPage(), 0), "10.4.4.4") << "the edits survive the rebuild";
    run.Click(english->GetOkButton());
    ASSERT_TRUE(run.Ended());
    CVyAPPsnomDefault reread;
    ASSERT_EQ(LoadDefaultSettings(reread, folder.SettingsPath()), K_VYRES_OK);
    // The click on the flag stored nothing by itself; the language reaches the file with OK.
    EXPECT_EQ(reread.GetLanguageTag(), "en");
    EXPECT_EQ(reread.GetFlagUseTsp(), 1);
}

TEST(ConfigDialogThread, TheClientsApplicationListChoosesTheApplicationThatOkLoads) {
    CConfigFolder folder;
    folder.CopyGui("de");
    CVyAPPsnomDefault settings;
    settings.SetAppIdentifier("crm.exe");
    settings.SetFlagEnableNotify(1);
    CFakeConfigSystem system;
    CDialogRun run(folder, settings, system);
    ASSERT_TRUE(run.shown);
    CVyDialogConfiguration* dialog = run.thread->GetDialog();
    ASSERT_NE(dialog->GetAppList(), nullptr);
    ASSERT_NE(dialog->GetNotifyCheck(), nullptr);
    EXPECT_EQ(dialog->GetNotifyCheck()->IsChecked(), 1);
    // No distributor was passed, so the test hands over the client's answer itself. The last entry
    // has no semicolon and still counts, with its key as its name, which makes three.
    run.thread->ReceiveNotifyText("APP_NAMES_GET\xA7" "crm.exe;CRM\xA7" "mail.exe;Mail\xA7" "bad");
    HWND list = dialog->GetAppList()->GetSafeHwnd();
    // The list may be filled after the call above has returned, so its length is polled for up to
    // a minute.
    for (int i = 0; i < 600 && ::SendMessageA(list, CB_GETCOUNT, 0, 0) < 3; ++i) ::Sleep(100);
    EXPECT_EQ(::SendMessageA(list, CB_GETCOUNT, 0, 0), 3);
    // The identifier from the settings selects its entry once the list holds it.
    EXPECT_EQ(dialog->GetAppList()->GetSelectedKey(), "crm.exe");

    run.Click(dialog->GetAppConfigButton());
    EXPECT_EQ(system.Commands(), (std::vector<std::string>{"APP_DIALOG_CONFIG\xA7" "crm.exe"}));
    // Selecting sends nothing: the new key is used only when OK is clicked.
    ASSERT_EQ(dialog->GetAppList()->SelectEntryByKey("mail.exe"), K_VYRES_OK);
    ::SendMessageA(dialog->GetNotifyCheck()->GetSafeHwnd(), BM_SETCHECK, BST_UNCHECKED, 0);
    run.Click(dialog->GetOkButton());
    ASSERT_TRUE(run.Ended());
    // The configuration button sent its command at once for the application selected then, while
    // loading waited for OK and took the later choice.
    EXPECT_EQ(system.Commands(), (std::vector<std::string>{"APP_DIALOG_CONFIG\xA7" "crm.exe", "APP_LOAD\xA7" "mail.exe"}));
    CVyAPPsnomDefault reread;
    ASSERT_EQ(LoadDefaultSettings(reread, folder.SettingsPath()), K_VYRES_OK);
    EXPECT_EQ(reread.GetAppIdentifier(), "mail.exe");
    EXPECT_EQ(reread.GetFlagEnableNotify(), 0);
}

TEST(ConfigDialogThread, WithoutAClientApplicationOkSendsNothingAndTheInformationBoxOpens) {
    CConfigFolder folder;
    folder.CopyGui("en");
    CVyAPPsnomDefault settings;
    ASSERT_EQ(settings.SetLanguageTag("en"), K_VYRES_OK);
    CFakeConfigSystem system;
    CDialogRun run(folder, settings, system);
    ASSERT_TRUE(run.shown);
    CVyDialogConfiguration* dialog = run.thread->GetDialog();
    run.Click(dialog->GetInfoButton());
    HWND box = dialog->GetInformationBox().GetSafeHwnd();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(::IsWindowVisible(box));
    // Being the box's parent or its owner both tie it to the dialog, so either will do.
    EXPECT_EQ(::GetParent(box) == dialog->GetSafeHwnd() || ::GetWindow(box, GW_OWNER) == dialog->GetSafeHwnd(), true);
    EXPECT_FLOAT_EQ(dialog->GetInformationBox().GetText().m_magnify, 1.3f);
    EXPECT_EQ(dialog->GetInformationBox().GetText().m_weight, 600);
    ::SendMessageA(dialog->GetInformationBox().GetButton().GetSafeHwnd(), BM_CLICK, 0, 0);
    // The box's own button closes only the box; the dialog stays and takes the OK below.
    EXPECT_FALSE(::IsWindowVisible(box));
    run.Click(dialog->GetOkButton());
    ASSERT_TRUE(run.Ended());
    EXPECT_TRUE(system.Commands().empty());
    // With no application chosen no command goes out, yet the provider is still told of the stored
    // settings.
    EXPECT_EQ(system.Notified(), 1);
}

TEST(ConfigDialogThread, CancelLeavesTheFileByteForByteAndTellsNoOne) {
    CConfigFolder folder;
    folder.CopyGui("de");
    CVyAPPsnomDefault settings;
    TwoPhones(settings);
    // The file exists beforehand, so that Cancel has something to spoil. Comparing bytes also
    // finds a rewrite that would load as the same settings.
    ASSERT_EQ(WriteDefaultSettings(folder.SettingsPath(), settings), K_VYRES_OK);
    const std::string before = ReadBytes(folder.SettingsPath());
    CFakeConfigSystem system;
    CDialogRun run(folder, settings, system);
    ASSERT_TRUE(run.shown);
    run.Type(run.thread->GetDialog()->GetNetworkPage(), 0, "10.9.9.9");
    run.Click(run.thread->GetDialog()->GetCancelButton());
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(ReadBytes(folder.SettingsPath()), before);
    EXPECT_TRUE(system.Firewall().empty());
    EXPECT_EQ(system.Notified(), 0);
}

TEST(ConfigDialogThread, AWriteFailureIsShownAndTheDialogStaysOpen) {
    CConfigFolder folder;
    folder.CopyGui("de");
    CVyAPPsnomDefault settings;
    TwoPhones(settings);
    // A folder where the settings file should be: it cannot be replaced.
    ASSERT_TRUE(::CreateDirectoryA(folder.SettingsPath().c_str(), nullptr));
    CFakeConfigSystem system;
    {
        // The inner block ends the run, and so the thread, before the folder in the file's place
        // is removed. That has to happen here, as CConfigFolder deletes files only and could not
        // remove its own folder around it.
        CDialogRun run(folder, settings, system);
        ASSERT_TRUE(run.shown);
        run.Click(run.thread->GetDialog()->GetOkButton());
        // The box is waited for before Messages is indexed, which needs at least one entry.
        ASSERT_TRUE(system.WaitMessages(1));
        EXPECT_EQ(system.Messages()[0].rfind("E:FEHLER: Die Einstellungsdatei", 0), 0u) << system.Messages()[0];
        // A failed write must not cost the user the edits: the dialog remains, and the run's
        // destructor cancels it.
        EXPECT_FALSE(run.thread->HasEnded());
        EXPECT_TRUE(::IsWindowVisible(run.thread->GetDialogWindow()));
        EXPECT_TRUE(system.Firewall().empty());
        EXPECT_EQ(system.Notified(), 0);
    }
    ::RemoveDirectoryA(folder.SettingsPath().c_str());
}

TEST(ConfigDialogThread, WithoutItsDescriptionOnlyAnErrorBoxWithThePathIsShown) {
    CConfigFolder folder;
    // Only the English description is there, so the German one, which fr falls back to, is
    // missing.
    folder.CopyGui("en");
    CVyAPPsnomDefault settings;
    ASSERT_EQ(settings.SetLanguageTag("fr"), K_VYRES_OK);
    CFakeConfigSystem system;
    CDialogRun run(folder, settings, system);
    // Tests started and not shown: the thread does start, reports the missing file and ends
    // without ever having a dialog.
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(run.thread->GetDialog(), nullptr);
    EXPECT_EQ(system.Messages(), (std::vector<std::string>{std::string("E:ERROR: Can't find GUI CONFIG file: ") +
                                                           folder.path + "\\QuellTAPIvox_GUI_de.xml"}))
        << "a language without a description of its own reads the German one";
}

TEST(ConfigDialogThread, WithoutAdministratorRightsOnlyTheHintIsShown) {
    // The third case takes the hint out of the German description, so the built-in English text
    // must appear in an otherwise German setting. An empty second field copies the description
    // whole.
    const struct {
        const char* language;
        const char* without;
        const char* hint;
    } cases[] = {{"de", "", "I:HINWEIS: Sie haben keine Administratorrechte !"},
                 {"en", "", "I:HINT: You haven't administrator rights !"},
                 {"de", K_VYCONFIG_TEXT_NO_ADMIN, "I:HINT: You haven't administrator rights !"}};
    for (const auto& c : cases) {
        CConfigFolder folder;
        folder.CopyGui(c.language, c.without);
        CVyAPPsnomDefault settings;
        ASSERT_EQ(settings.SetLanguageTag(c.language), K_VYRES_OK);
        CFakeConfigSystem system;
        system.admin = false;
        CDialogRun run(folder, settings, system);
        ASSERT_TRUE(run.Ended()) << c.language;
        EXPECT_EQ(run.thread->GetDialog(), nullptr);
        // Exactly one box, marked as a hint and not as an error, and no dialog behind it.
        EXPECT_EQ(system.Messages(), (std::vector<std::string>{c.hint})) << c.language;
    }
}

// The dialog loads the configuration folder's pictures that follow the naming rule.
TEST(ConfigDialogThread, TheFoldersPicturesAreLoadedWhenTheDialogOpens) {
    CConfigFolder folder;
    folder.CopyGui("de");
    for (const char* name : {"QuellTAPIvox_BMP_Blue.bmp", "QuellTAPIvox_BMP_17.bmp", "QuellTAPIvox_BMP_16.bmp",
                             "Other_BMP_Red.bmp"}) {
        folder.AddPicture(name);
    }
    CVyAPPsnomDefault settings;
    CFakeConfigSystem system;
    CDialogRun run(folder, settings, system);
    ASSERT_TRUE(run.shown);
    CVyDialogConfiguration* dialog = run.thread->GetDialog();
    ASSERT_NE(dialog, nullptr);
    const CVyPictureList& pictures = dialog->GetPictureList();
    // Four files were added: the count of 2 together with the two names below proves that 16 and
    // the file with the other prefix were left out.
    EXPECT_EQ(pictures.GetCount(), 2u);
    EXPECT_TRUE(pictures.Contains("Blue"));
    EXPECT_TRUE(pictures.Contains("17"));
    ASSERT_NE(pictures.Lookup("Blue"), nullptr);
    EXPECT_NE(pictures.Lookup("Blue")->bitmap, nullptr);
}

namespace {

// The pixels clearly darker than a button's face (caption text) inside the control's window,
// 5 pixels in from its edges (the XP button's rings lie outside that), as the screen shows it.
int DarkPixelsInside(HWND control) {
    // Painted now, on the dialog's thread, before the picture is taken.
    ::RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE);
    ::SendMessageA(control, WM_PAINT, 0, 0);
    RECT frame;
    ::GetWindowRect(control, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // This device context covers the whole window with its frame, so its origin fits the size
    // taken from the window rectangle.
    HDC window = ::GetWindowDC(control);
    HDC memory = ::CreateCompatibleDC(window);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height stores the rows from top to bottom, so that pixels[y * width + x] below is
    // row y counted from the top.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel a row is exactly width values long, with no padding to step over.
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP picture = ::CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Kept to be selected back at the end, because a bitmap cannot be deleted while a device
    // context still holds it.
    HGDIOBJ old = ::SelectObject(memory, picture);
    ::BitBlt(memory, 0, 0, width, height, window, 0, 0, SRCCOPY);
    ::GdiFlush();
    int dark = 0;
    // GDI may hold drawing back, so the memory is read only after the flush above.
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    // A control of 10 pixels or less in either direction has no inside, and the result is 0.
    for (int y = 5; y < height - 5; ++y) {
        for (int x = 5; x < width - 5; ++x) {
            const std::uint32_t p = pixels[y * width + x];
            // The three colour parts add up to 765 for white and 0 for black. A light face of 240
            // each gives 720 and is not counted; grey of 130 each gives 390 and is.
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 400) ++dark;
        }
    }
    ::SelectObject(memory, old);
    ::DeleteObject(picture);
    ::DeleteDC(memory);
    ::ReleaseDC(control, window);
    return dark;
}

}  // namespace

// The dialog is made from its description without a font of its own, and its controls draw
// their captions in a font derived from the dialog's: the dialog answers with the system's
// dialog font, so OK and Cancel show their captions. Check boxes, made hidden, are shown.
TEST(ConfigDialogThread, TheButtonsDrawTheirCaptionsAndTheCheckBoxesShow) {
    CConfigFolder folder;
    folder.CopyGui("en");
    CVyAPPsnomDefault settings;
    settings.SetLanguageTag("en");
    CFakeConfigSystem system;
    CDialogRun run(folder, settings, system);
    ASSERT_TRUE(run.shown);
    CVyDialogConfiguration* dialog = run.thread->GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(::SendMessageA(dialog->GetSafeHwnd(), WM_GETFONT, 0, 0), 0);
    for (CVyUIXPButton* button : {dialog->GetOkButton(), dialog->GetCancelButton()}) {
        ASSERT_NE(button, nullptr);
        // Asks for more than a few dark pixels, so that a stray dot does not pass for a caption.
        EXPECT_GT(DarkPixelsInside(button->GetSafeHwnd()), 10) << button->GetWindowText();
    }
    const auto shown = [](CVyUICheckBox* check) {
        // Looks at the control's own style bit, because IsWindowVisible would also ask for all its
        // parents to be visible, which a page that is not in front is not.
        return check != nullptr && (::GetWindowLongA(check->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
    };
    EXPECT_TRUE(shown(dialog->GetNotifyCheck()));
    ::SendMessageA(dialog->GetSheet()->GetSafeHwnd(), PSM_SETCURSEL, 1, 0);
    // A property sheet makes the window of a page when it is first selected, so its check boxes
    // are looked at only after page 1 was chosen above.
    ASSERT_NE(dialog->GetBehaviourPage(), nullptr);
    for (std::size_t i = 0; i < K_VYCONFIG_BEHAVIOUR_SWITCHES; ++i) {
        EXPECT_TRUE(shown(dialog->GetBehaviourPage()->GetCheck(i))) << i;
    }
}

namespace {

// The dialog thread on a distributor of its own, with the client program's stand-in on a pipe
// of the test's: no pipe manager runs, so the thread starts its own.
class CPipedDialogRun {
public:
    // Members are initialised in the order of their declaration: pipeName must stay declared
    // before app, which is built from it.
    explicit CPipedDialogRun(CConfigFolder&) : pipeName(PipeName()), app(pipeName) {
        VyRegisterPipeRecords();
        distributor.Init(&locks);
        TwoPhones(settings);
    }
    static std::string PipeName() {
        static int counter = 0;
        // Pipe names hold for the whole machine, so process id and counter keep tests running side
        // by side off each other's pipe.
        return "\\\\.\\pipe\\vycfg_notify_" + std::to_string(::GetCurrentProcessId()) + "_" +
               std::to_string(++counter);
    }
    bool Start(CConfigFolder& folder) {
        thread = VyMakeConfigDialogThread(&distributor, &settings, folder.path, nullptr, nullptr, 7);
        thread->SetSystem(&system);
        // Set before CreateThread, since the thread connects by this name once it runs.
        thread->SetNotifyPipeName(pipeName);
        return thread->CreateThread() && thread->WaitDialogShown(60000) && thread->GetDialog() != nullptr;
    }
    bool Ended() { return thread->WaitEnded(600, 100) != FALSE; }
    ~CPipedDialogRun() {
        if (thread && !thread->HasEnded()) {
            ::PostMessageA(thread->GetDialogWindow(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            thread->WaitEnded(600, 100);
        }
        // Stopped after the dialog's thread, which so keeps its partner on the pipe until it has
        // ended.
        app.Stop();
    }
    CVyLockTable locks;
    CVyMsgDistributor distributor;
    CVyAPPsnomDefault settings;
    CFakeConfigSystem system;
    std::string pipeName;
    CNotifyAppStandIn app;
    // Declared last and so destroyed first, while the distributor, settings and system it was
    // given still exist.
    std::unique_ptr<CVyWThrdDialogConfig> thread;
};

int ListCount(CVyDialogConfiguration* dialog) {
    return static_cast<int>(::SendMessageA(dialog->GetAppList()->GetSafeHwnd(), CB_GETCOUNT, 0, 0));
}

}  // namespace

// Connected, the dialog asks the client program for its applications, lists them, and sends
// the application configuration's and OK's commands on the pipe.
TEST(ConfigDialogPipe, TheClientProgramsApplicationsFillTheListAndTheCommandsReachIt) {
    CConfigFolder folder;
    folder.CopyGui("de");
    CPipedDialogRun run(folder);
    run.settings.SetAppIdentifier("crm.exe");
    // The last entry ends without a separator and must still be read, which gives the two entries
    // expected below.
    run.app.SetAppNames("APP_NAMES_GET\xA7" "crm.exe;CRM\xA7" "mail.exe;Mail");
    ASSERT_TRUE(run.app.Start());
    ASSERT_TRUE(run.Start(folder));
    // Nothing in the test prompts this question: the dialog's thread asks by itself once it is
    // connected.
    ASSERT_TRUE(run.app.WaitTexts("APP_NAMES_GET", 1));
    CVyDialogConfiguration* dialog = run.thread->GetDialog();
    ASSERT_NE(dialog->GetAppList(), nullptr);
    for (int i = 0; i < 600 && ListCount(dialog) < 2; ++i) ::Sleep(100);
    ASSERT_EQ(ListCount(dialog), 2);
    EXPECT_EQ(dialog->GetAppList()->GetSelectedKey(), "crm.exe");

    ::SendMessageA(dialog->GetAppConfigButton()->GetSafeHwnd(), BM_CLICK, 0, 0);
    // The commands arrive on the pipe at their own pace. Waiting for each before the next click
    // gives the fixed order compared at the end.
    ASSERT_TRUE(run.app.WaitTexts("APP_DIALOG_CONFIG", 1));
    ASSERT_EQ(dialog->GetAppList()->SelectEntryByKey("mail.exe"), K_VYRES_OK);
    ::SendMessageA(dialog->GetOkButton()->GetSafeHwnd(), BM_CLICK, 0, 0);
    ASSERT_TRUE(run.app.WaitTexts("APP_LOAD", 1));
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(run.app.Texts(), (std::vector<std::string>{"APP_NAMES_GET", "APP_DIALOG_CONFIG\xA7" "crm.exe",
                                                         "APP_LOAD\xA7" "mail.exe"}));
}

// An identifier holding the field separator would add fields to the command: nothing of it
// reaches the pipe.
TEST(ConfigDialogPipe, AnIdentifierWithTheSeparatorSendsNothing) {
    CConfigFolder folder;
    folder.CopyGui("de");
    CPipedDialogRun run(folder);
    run.settings.SetAppIdentifier("crm\xA7" "TRUE");
    ASSERT_TRUE(run.app.Start());
    ASSERT_TRUE(run.Start(folder));
    // The question arriving proves that the pipe is connected, so the silence after the clicks
    // below cannot come from a missing connection.
    ASSERT_TRUE(run.app.WaitTexts("APP_NAMES_GET", 1));
    CVyDialogConfiguration* dialog = run.thread->GetDialog();
    ::SendMessageA(dialog->GetAppConfigButton()->GetSafeHwnd(), BM_CLICK, 0, 0);
    ::SendMessageA(dialog->GetOkButton()->GetSafeHwnd(), BM_CLICK, 0, 0);
    ASSERT_TRUE(run.Ended());
    // Stopped before the texts are read, so that nothing more can arrive during the comparison.
    run.app.Stop();
    EXPECT_EQ(run.app.Texts(), (std::vector<std::string>{"APP_NAMES_GET"}));
}

// Without a client program the pipe does not connect: the dialog works without the list.
TEST(ConfigDialogPipe, WithoutAClientProgramTheDialogStoresAndEnds) {
    CConfigFolder folder;
    folder.CopyGui("de");
    CPipedDialogRun run(folder);
    run.settings.SetAppIdentifier("crm.exe");
    ASSERT_TRUE(run.Start(folder));
    CVyDialogConfiguration* dialog = run.thread->GetDialog();
    // 0 means that no pipe thread is running.
    EXPECT_EQ(run.thread->GetPipeThreadId(), 0);
    ::SendMessageA(dialog->GetOkButton()->GetSafeHwnd(), BM_CLICK, 0, 0);
    ASSERT_TRUE(run.Ended());
    CVyAPPsnomDefault reread;
    // OK stored the file although no command could be delivered.
    EXPECT_EQ(LoadDefaultSettings(reread, folder.SettingsPath()), K_VYRES_OK);
}
