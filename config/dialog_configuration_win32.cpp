/*
 * Builds the configuration dialog from the catalog's descriptions, moves values between its
 * controls and a private copy of the settings, and stores that copy on OK. OnInitDialog creates
 * the controls, and CreateSheet ends by showing the first phone. From then on TakePages writes the
 * pages back into the phone shown before another phone, OK or a language change takes over. Edited
 * phones that the settings lack are kept aside and join the record through AddEditedBlankPhones.
 * WindowProc routes clicks to these steps, and OK and Cancel both end in Close, which hides the
 * window and calls the owner's hook last.
 */
#include "config/dialog_configuration_win32.h"

#include "config/config_resources.h"
#include "config/profile_fields.h"
#include "data/phone_profile.h"
#include "platform/module_win32.h"
#include "threads/thread_ids.h"

static_assert(IDI_VY_CONFIG_SHEET == K_VY_SHEET_ICON_ID, "the sheet shows icon 130 of its module");

namespace {

// The order matters: CreateSheet passes five flags beside these five names, and its single true
// falls on the password field.
const std::vector<std::string> kNetworkFields = {
    "UIObjEdit_QuellTAPIvox_NETWORK_ADDRESS", "UIObjEdit_QuellTAPIvox_NETWORK_PORT",
    "UIObjEdit_QuellTAPIvox_NETWORK_CALLBACKPORT", "UIObjEdit_QuellTAPIvox_NETWORK_LOGIN",
    "UIObjEdit_QuellTAPIvox_NETWORK_PASSWORD"};
const std::vector<std::string> kBehaviourChecks = {
    "UIObjCheckBox_QuellTAPIvox_BEHAVIOUR_FORCECITYPREFIX",   "UIObjCheckBox_QuellTAPIvox_BEHAVIOUR_ACTIONURLDATA",
    "UIObjCheckBox_QuellTAPIvox_BEHAVIOUR_CALLSTATECONNECT",  "UIObjCheckBox_QuellTAPIvox_BEHAVIOUR_HOSTNAMEINURLS",
    "UIObjCheckBox_QuellTAPIvox_BEHAVIOUR_NOAUTOCONFIG",      "UIObjCheckBox_QuellTAPIvox_BEHAVIOUR_NUMBERSUNCHANGED",
    "UIObjCheckBox_QuellTAPIvox_BEHAVIOUR_PHONENOTIFY"};

// A 22 x 16 flag: the bitmap resource of the name in the module that holds this code (the
// provider DLL, not the program that loaded it), else three horizontal bands (German) or a
// red cross on white (English).
HBITMAP MakeFlag(int index) {
    // Zero sizes without LR_DEFAULTSIZE keep the resource's own size, so a loaded flag need not
    // measure 22 x 16. LR_CREATEDIBSECTION keeps the bitmap from being converted to the screen's
    // format.
    HBITMAP loaded = static_cast<HBITMAP>(
        ::LoadImageA(VyCurrentModule(), K_VYCONFIG_FLAG_BITMAP[index], IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (loaded != nullptr) {
        return loaded;
    }
    constexpr int kWidth = 22;
    constexpr int kHeight = 16;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made from the screen's DC, not from dc: a new memory DC holds a monochrome bitmap, and one
    // compatible with it would lose the colours.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kWidth, kHeight);
    ::ReleaseDC(nullptr, screen);
    // Either call can fail alone, so the one that succeeded is released here. The caller then gets
    // null.
    if (dc == nullptr || bitmap == nullptr) {
        if (dc != nullptr) ::DeleteDC(dc);
        if (bitmap != nullptr) ::DeleteObject(bitmap);
        return nullptr;
    }
    // The old bitmap is kept so that it can be selected back before the DC goes; the flag must not
    // stay selected in a DC when it is handed out.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const auto fill = [dc](int left, int top, int right, int bottom, COLORREF colour) {
        const RECT area{left, top, right, bottom};
        HBRUSH brush = ::CreateSolidBrush(colour);
        ::FillRect(dc, &area, brush);
        ::DeleteObject(brush);
    };
    // FillRect leaves out the right and bottom edges, so the bands cover rows 0-4, 5-10 and 11-15:
    // 5 + 6 + 5 = 16 rows, with no gap or overlap.
    if (index == 0) {
        fill(0, 0, kWidth, 5, RGB(0, 0, 0));
        fill(0, 5, kWidth, 11, RGB(221, 0, 0));
        fill(0, 11, kWidth, kHeight, RGB(255, 206, 0));
    } else {
        // The white ground goes first because the bars are painted over it. The upright bar takes
        // columns 9-12 with 9 free on both sides, the crossbar rows 6-9 with 6 free above and
        // below.
        fill(0, 0, kWidth, kHeight, RGB(255, 255, 255));
        fill(9, 0, 13, kHeight, RGB(200, 16, 46));
        fill(0, 6, kWidth, 10, RGB(200, 16, 46));
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // The caller owns the bitmap; CreateFlags attaches it to m_flagBitmaps.
    return bitmap;
}

}  // namespace

CVyDialogConfiguration::CVyDialogConfiguration(HWND owner, CVyUIObjectCatalog* catalog,
                                               const CVyAPPsnomDefault& providerSettings,
                                               const std::string& configFolder, IVyConfigActions& actions)
    : CVyUIDialog(owner), m_configFolder(configFolder), m_actions(actions) {
    SetCatalog(catalog);
    SetIdentifier(K_VYCONFIG_DIALOG_ID);
    // The copy comes before the walk below: m_phones must point at the profiles of this dialog's
    // record, not at the provider's.
    m_settings.AssignDefaults(providerSettings);
    m_startIdentifier = providerSettings.GetAppIdentifier();
    CVySnomPhoneProfileHandler::Position position;
    CVySnomPhoneProfile* profile = nullptr;
    int index = 0;
    // Fills the slots in walk order and stops at two. A third profile gets no slot, and with a
    // single profile m_phones[1] stays null, which marks that phone as blank.
    for (int more = m_settings.PhoneProfiles().GetFirst(position, profile); more && index < K_VYCONFIG_PHONES;
         more = m_settings.PhoneProfiles().GetNext(position, profile)) {
        m_phones[index++] = profile;
    }
}

// The index is not checked here and must be 0 or 1; ShowPhone tests it first. A blank profile is
// made at the first request and kept, so values typed into it survive switching between phones.
CVySnomPhoneProfile& CVyDialogConfiguration::Phone(int index) {
    if (m_phones[index] != nullptr) {
        return *m_phones[index];
    }
    if (!m_blankPhones[index]) {
        m_settings.PhoneProfiles().CreateProfile(m_blankPhones[index]);
        m_blankPhones[index]->SetIdentifier("phone" + std::to_string(index + 1));
    }
    return *m_blankPhones[index];
}

void CVyDialogConfiguration::TakePages() {
    // Before ShowPhone has filled the pages, their contents belong to no phone and would overwrite
    // the profile's values.
    if (!m_pagesFilled) {
        return;
    }
    CVySnomPhoneProfile& phone = Phone(m_shownPhone);
    // Both results are fetched before the test. Joined in one || expression, a changed text would
    // skip the switches and lose their edits.
    const bool textsChanged = VyTakeNetworkTexts(m_network->GetTexts(), phone);
    const bool switchesChanged = VyTakeBehaviourSwitches(m_behaviour->GetSwitches(), phone);
    if (textsChanged || switchesChanged) {
        m_profilesChanged = true;
        // A null slot means the phone is still a blank one outside the settings; the mark lets
        // AddEditedBlankPhones take it in.
        if (m_phones[m_shownPhone] == nullptr) {
            m_blankEdited[m_shownPhone] = true;
        }
    }
}

void CVyDialogConfiguration::ShowPhone(int index) {
    if (index < 0 || index >= K_VYCONFIG_PHONES) {
        return;
    }
    // Must run before m_shownPhone changes, or the old phone's values would be written into the
    // new one.
    TakePages();
    m_shownPhone = index;
    if (m_network && m_behaviour) {
        m_network->SetTexts(VyNetworkTextsOf(Phone(index)));
        m_behaviour->SetSwitches(VyBehaviourSwitchesOf(Phone(index)));
        m_pagesFilled = true;
    }
}

void CVyDialogConfiguration::AddEditedBlankPhones() {
    for (int i = 0; i < K_VYCONFIG_PHONES; ++i) {
        if (m_blankEdited[i] && m_blankPhones[i]) {
            // The pointer is taken before the move empties m_blankPhones[i]. With the slot filled,
            // Phone returns the profile in the settings from now on.
            m_phones[i] = m_blankPhones[i].get();
            m_settings.PhoneProfiles().AddProfile(std::move(m_blankPhones[i]));
            // Together with the emptied pointer this makes a repeated call harmless, for example a
            // second OK after a failed save.
            m_blankEdited[i] = false;
        }
    }
}

void CVyDialogConfiguration::CreateFlags() {
    const std::string current = VyConfigGuiLanguage(m_settings.GetLanguageTag());
    for (int i = 0; i < 2; ++i) {
        auto flag = std::make_unique<CVyUIImageButton>(GetCatalog(), K_VYCONFIG_FLAG_BUTTON[i]);
        if (flag->CreateFromObject(GetSafeHwnd(), true) == K_VYRES_POINTER || flag->GetSafeHwnd() == nullptr) {
            // The slot stays null when the button could not be made; WindowProc tests for that
            // before it compares ids.
            continue;
        }
        // The dialog keeps the bitmap and the button is just given its handle, so the destructor
        // takes the image off the button first.
        m_flagBitmaps[i].Attach(MakeFlag(i));
        flag->SetImage(m_flagBitmaps[i].Get());
        if (current == K_VYCONFIG_FLAG_LANGUAGE[i]) {
            flag->SetAlpha(K_VYCONFIG_CURRENT_FLAG_ALPHA);
            ::EnableWindow(flag->GetSafeHwnd(), FALSE);
        }
        flag->SetVisible(true);
        m_flags[i] = std::move(flag);
    }
}

void CVyDialogConfiguration::CreateAppControls() {
    m_appConfig = MakeButton(K_VYCONFIG_BUTTON_APPCONFIG);
    m_info = MakeButton(K_VYCONFIG_BUTTON_INFO);
    m_notify = std::make_unique<CVyUICheckBox>();
    m_notify->SetCatalog(GetCatalog());
    m_notify->SetIdentifier(K_VYCONFIG_CHECK_NOTIFY);
    if (m_notify->CreateFromObject(GetSafeHwnd(), true) == K_VYRES_POINTER || m_notify->GetSafeHwnd() == nullptr) {
        // Without the check box TakeAppControls leaves the record's switch as it was.
        m_notify.reset();
    } else {
        ::SendMessageA(m_notify->GetSafeHwnd(), BM_SETCHECK,
                       m_settings.GetFlagEnableNotify() != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
        // Check boxes are made hidden.
        ::ShowWindow(m_notify->GetSafeHwnd(), SW_SHOW);
    }
    m_apps = std::make_unique<CVyUIComboBoxEx>();
    m_apps->SetCatalog(GetCatalog());
    m_apps->SetIdentifier(K_VYCONFIG_COMBO_APPS);
    m_apps->SetEventTarget(GetEventEndpoint(), K_VYTHREAD_CONFIG_APP_LIST_SENDER_ID);
    m_apps->ReceiverId() = GetOwnId();
    if (m_apps->CreateFromObject(GetSafeHwnd(), true) == K_VYRES_POINTER || m_apps->GetSafeHwnd() == nullptr) {
        m_apps.reset();
    }
}

// Also returns false when the dialog has no application list, even if the text is a valid answer.
bool CVyDialogConfiguration::TakeAppNames(const std::string& answer) {
    std::vector<std::pair<std::string, std::string>> names;
    if (!VyParseAppNames(answer, names) || !m_apps) {
        return false;
    }
    // Entries are added at the top: the last first keeps the client's order.
    for (auto name = names.rbegin(); name != names.rend(); ++name) m_apps->AddEntry(name->first, name->second);
    if (!m_settings.GetAppIdentifier().empty()) {
        m_apps->SelectEntryByKey(m_settings.GetAppIdentifier());
    }
    return true;
}

void CVyDialogConfiguration::TakeAppControls() {
    if (m_notify) {
        m_settings.SetFlagEnableNotify(m_notify->IsChecked());
    }
    // An empty key means nothing is selected, for example because no client program answered. The
    // stored identifier is then kept instead of being cleared.
    if (m_apps && !m_apps->GetSelectedKey().empty()) {
        m_settings.SetAppIdentifier(m_apps->GetSelectedKey());
    }
}

void CVyDialogConfiguration::OpenInformation() {
    const std::string text = VyConfigText(GetCatalog(), K_VYCONFIG_TEXT_INFO, "QuellTAPIvox") + "\nVersion " +
                             K_VYCONFIG_VERSION;
    m_infoBox.Open(GetSafeHwnd(), "QuellTAPIvox", text, "OK");
}

void CVyDialogConfiguration::ChooseLanguage(int index) {
    // Besides a bad index or a closed dialog, the language already shown is refused, so no
    // needless rebuild is asked for.
    if (index < 0 || index > 1 || m_closed ||
        VyConfigGuiLanguage(m_settings.GetLanguageTag()) == K_VYCONFIG_FLAG_LANGUAGE[index]) {
        return;
    }
    // The record is changed before the hook runs, since the rebuilt dialog takes its language from
    // it.
    m_settings.SetLanguageTag(K_VYCONFIG_FLAG_LANGUAGE[index]);
    if (m_languageHook) {
        m_languageHook();
    }
}

// The pages go first, because TakePages marks the blank phones that AddEditedBlankPhones then
// adds. Read HaveProfilesChanged after this call, as TakePages may set it. The reference ends with
// the dialog, so copy the record before deleting it.
CVyAPPsnomDefault& CVyDialogConfiguration::TakeOverSettings() {
    TakePages();
    AddEditedBlankPhones();
    TakeAppControls();
    return m_settings;
}

void CVyDialogConfiguration::CreateSheet() {
    m_network = std::make_unique<CVyConfigPage>(GetCatalog(), K_VYCONFIG_PAGE_NETWORK, kNetworkFields,
                                                std::vector<std::string>{},
                                                std::vector<bool>{false, false, false, false, true});
    m_behaviour = std::make_unique<CVyConfigPage>(GetCatalog(), K_VYCONFIG_PAGE_BEHAVIOUR, std::vector<std::string>{},
                                                  kBehaviourChecks);
    // The network page hands on what reaches it from the dialog's thread.
    m_network->SetMessageTarget(GetEventEndpoint(), GetOwnId());
    m_network->ForwardingSwitch() = 1;
    m_sheet = std::make_unique<CVyUIPropertySheet>(GetCatalog(), K_VYCONFIG_SHEET, IDS_VY_CONFIG_SHEET_CAPTION,
                                                   GetSafeHwnd(), 0);
    // The order of adding fixes the tab numbers used below: 0 is the network page, 1 the behaviour
    // page.
    m_sheet->AddPage(m_network.get());
    m_sheet->AddPage(m_behaviour.get());
    if (m_sheet->CreateAsChild(GetSafeHwnd()) == K_VYRES_POINTER || m_sheet->GetSafeHwnd() == nullptr) {
        // Leaving here skips ShowPhone, so m_pagesFilled stays false and TakePages does nothing.
        return;
    }
    m_sheet->SetTabText(0, VyConfigText(GetCatalog(), K_VYCONFIG_TAB_NETWORK, "Network").c_str());
    m_sheet->SetTabText(1, VyConfigText(GetCatalog(), K_VYCONFIG_TAB_BEHAVIOUR, "Behaviour").c_str());
    ShowPhone(0);
}

CVyDialogConfiguration::~CVyDialogConfiguration() {
    // The children go before the dialog's window.
    m_ok.reset();
    m_cancel.reset();
    m_version.reset();
    for (auto& button : m_phoneButtons) button.reset();
    for (auto& flag : m_flags) {
        if (flag) flag->SetImage(nullptr);
        flag.reset();
    }
    m_notify.reset();
    m_apps.reset();
    m_appConfig.reset();
    m_info.reset();
    // The sheet was given plain pointers to the pages, so it goes before them.
    m_sheet.reset();
    m_network.reset();
    m_behaviour.reset();
}

std::string CVyDialogConfiguration::GetSettingsPath() const {
    // The folder is expected without a closing backslash: "C:\Data" gives
    // "C:\Data\QuellTAPIvox.xml". An empty folder gives an empty path, not a file in the root.
    return m_configFolder.empty() ? std::string() : m_configFolder + "\\" + K_VYCONFIG_SETTINGS_FILE;
}

// Returns null when the description or the window fails; the dialog then works without that
// button.
std::unique_ptr<CVyUIXPButton> CVyDialogConfiguration::MakeButton(const char* identifier) {
    auto button = std::make_unique<CVyUIXPButton>(GetCatalog(), identifier);
    if (button->CreateFromObject(GetSafeHwnd(), true) != K_VYRES_OK || button->GetSafeHwnd() == nullptr) {
        return nullptr;
    }
    button->ShowButton(TRUE);
    return button;
}

BOOL CVyDialogConfiguration::OnInitDialog() {
    const BOOL result = CVyUIDialog::OnInitDialog();
    m_ok = MakeButton(K_VYCONFIG_BUTTON_OK);
    m_cancel = MakeButton(K_VYCONFIG_BUTTON_CANCEL);
    for (int i = 0; i < K_VYCONFIG_PHONES; ++i) m_phoneButtons[i] = MakeButton(K_VYCONFIG_BUTTON_PHONE[i]);
    m_version = std::make_unique<CVyUIStatic>();
    m_version->SetCatalog(GetCatalog());
    m_version->SetIdentifier(K_VYCONFIG_STATIC_VERSION);
    if (m_version->CreateFromObject(GetSafeHwnd(), true) == K_VYRES_OK && m_version->GetSafeHwnd() != nullptr) {
        m_version->SetStaticText(std::string("Version ") + K_VYCONFIG_VERSION);
        ::ShowWindow(m_version->GetSafeHwnd(), SW_SHOWNA);
    } else {
        m_version.reset();
    }
    CreateSheet();
    CreateFlags();
    CreateAppControls();
    ::SetTimer(GetSafeHwnd(), K_VYCONFIG_TIMER_ID, K_VYCONFIG_TIMER_MS, nullptr);
    if (!m_configFolder.empty()) {
        m_pictures.ScanFolder(m_configFolder + "\\", K_VYCONFIG_PICTURE_PREFIX);
    }
    return result;
}

void CVyDialogConfiguration::OnOK() {
    // A closed dialog is hidden but still exists until its owner deletes it, so a late OK must not
    // apply the record twice.
    if (m_closed) {
        return;
    }
    TakePages();
    AddEditedBlankPhones();
    TakeAppControls();
    VyConfigApplyTexts texts;
    texts.firewallFailed = VyConfigText(GetCatalog(), K_VYCONFIG_TEXT_FIREWALL, K_VYCONFIG_DEFAULT_FIREWALL);
    texts.saveFailed = VyConfigText(GetCatalog(), K_VYCONFIG_TEXT_SAVE_FAILED, K_VYCONFIG_DEFAULT_SAVE_FAILED);
    m_applyResult = VyApplyConfiguration(m_settings, GetSettingsPath(), m_profilesChanged, texts, m_actions);
    // On failure the dialog stays open with the edits in the record, and the user can press OK
    // again.
    if (VySucceeded(m_applyResult)) {
        // Compared with the identifier at the start: going from "a" to "b" sends the load command,
        // while "a" again or an empty identifier sends nothing.
        if (m_settings.GetAppIdentifier() != m_startIdentifier && !m_settings.GetAppIdentifier().empty()) {
            VySendAppCommand(m_actions, K_VYNOTIFY_APP_LOAD, m_settings.GetAppIdentifier());
        }
        SetResult(IDOK);
        Close();
    }
}

void CVyDialogConfiguration::OnCancel() {
    if (m_closed) {
        return;
    }
    SetResult(IDCANCEL);
    Close();
}

void CVyDialogConfiguration::Close() {
    // Set first, so that an OK, Cancel or language choice arriving during the steps below returns
    // at once.
    m_closed = true;
    ::KillTimer(GetSafeHwnd(), K_VYCONFIG_TIMER_ID);
    m_pictures.RemoveAll();
    ::ShowWindow(GetSafeHwnd(), SW_HIDE);
    // Comes last: the owner may react to the close, and Close, OnOK and OnCancel touch no member
    // after it.
    if (m_closeHook) {
        m_closeHook();
    }
}

LRESULT CVyDialogConfiguration::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const UINT id = LOWORD(wParam);
        if (m_ok && id == m_ok->GetControlId()) {
            OnOK();
            return 0;
        }
        if (m_cancel && id == m_cancel->GetControlId()) {
            OnCancel();
            return 0;
        }
        if (m_appConfig && id == m_appConfig->GetControlId()) {
            // Taken over first so that the command names the application selected now.
            // m_startIdentifier is left alone, so a later OK still sees the change.
            TakeAppControls();
            VySendAppCommand(m_actions, K_VYNOTIFY_APP_DIALOG_CONFIG, m_settings.GetAppIdentifier());
            return 0;
        }
        if (m_info && id == m_info->GetControlId()) {
            OpenInformation();
            return 0;
        }
        for (int i = 0; i < 2; ++i) {
            if (m_flags[i] && id == static_cast<UINT>(::GetDlgCtrlID(m_flags[i]->GetSafeHwnd()))) {
                ChooseLanguage(i);
                return 0;
            }
        }
        for (int i = 0; i < K_VYCONFIG_PHONES; ++i) {
            if (m_phoneButtons[i] && id == m_phoneButtons[i]->GetControlId()) {
                ShowPhone(i);
                return 0;
            }
        }
    }
    // Not passed on: the default handling of WM_CLOSE destroys the window, while here the owner
    // decides when the dialog goes.
    if (message == WM_CLOSE) {
        OnCancel();
        return 0;
    }
    if (message == WM_GETFONT) {
        // The dialog is made from its description without a font of its own, and its controls
        // derive their captions' font from the dialog's: without one they would draw no text.
        const LRESULT own = CVyUIDialog::WindowProc(message, wParam, lParam);
        // A font the base does report wins. The stock font belongs to the system and needs no
        // release.
        return own != 0 ? own : reinterpret_cast<LRESULT>(::GetStockObject(DEFAULT_GUI_FONT));
    }
    return CVyUIDialog::WindowProc(message, wParam, lParam);
}
