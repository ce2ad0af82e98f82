// CVyDialogConfiguration: the provider's configuration dialog, described by the catalog's
// dialog "UIObjDialog_QuellTAPIvox_Dlg_CONFIGURATION".
//
// It edits a settings record of its own, filled from the provider's (AssignDefaults), and
// holds the XP buttons OK and Cancel, one button per phone (two at most), the version text
// ("Version " and the number) and a property sheet of two pages: the network page (the
// phone's address, HTTP port, callback port, login and password) and the behaviour page (the
// phone's switches). The pages show the phone of the last phone button pressed (the first at
// the start); a phone the settings do not have yet is offered blank and added when edited.
// Two flag buttons choose the language: the current one is shown faded (alpha 80) and
// disabled; the other keeps its language in the record (written with the other settings on
// OK) and asks the owner to build the dialog again in that language.
// The client application list (a combo box of the applications that the client program
// names on the notify pipe) and the notification check box give the record its application
// identifier and its notification switch. The application-configuration button asks the
// chosen application for its own configuration ("APP_DIALOG_CONFIG\xA7" and the identifier);
// OK with another identifier than before tells the client program to load it ("APP_LOAD\xA7"
// and the identifier), once the settings are stored. The information button shows the
// information box.
// OK applies the record (config/config_apply.h) and closes the dialog only when the settings
// file was written; Cancel closes it and writes nothing. A close hides the window and calls
// the owner's close hook; the owner deletes the dialog.
//
// The dialog sets a 500 ms timer whose ticks the base dialog uses for its docking rules.
// When it opens it loads the configuration folder's preview pictures ("QuellTAPIvox_BMP_"
// files) into its picture list, and empties the list when it closes.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "config/config_apply.h"
#include "config/config_page_win32.h"
#include "config/information_box_win32.h"
#include "data/app_defaults.h"
#include "foundation/picture_list.h"
#include "platform/gdi_win32.h"
#include "ui/controls/ui_check_box_win32.h"
#include "ui/controls/ui_combo_box_win32.h"
#include "ui/controls/ui_dialog_win32.h"
#include "ui/controls/ui_image_button_win32.h"
#include "ui/controls/ui_property_sheet_win32.h"
#include "ui/controls/ui_static_win32.h"
#include "ui/controls/ui_xp_button_win32.h"

constexpr const char* K_VYCONFIG_DIALOG_ID = "UIObjDialog_QuellTAPIvox_Dlg_CONFIGURATION";
constexpr const char* K_VYCONFIG_BUTTON_OK = "UIObjXPButton_QuellTAPIvox_CONFIGURATION_OK";
constexpr const char* K_VYCONFIG_BUTTON_CANCEL = "UIObjXPButton_QuellTAPIvox_CONFIGURATION_CANCEL";
constexpr const char* K_VYCONFIG_STATIC_VERSION = "UIObjStatic_QuellTAPIvox_CONFIGURATION_VERSION";
constexpr const char* K_VYCONFIG_BUTTON_PHONE[2] = {"UIObjXPButton_QuellTAPIvox_CONFIGURATION_PHONE1",
                                                    "UIObjXPButton_QuellTAPIvox_CONFIGURATION_PHONE2"};
constexpr const char* K_VYCONFIG_SHEET = "UIObjPropertySheet_QuellTAPIvox_CONFIGURATION";
constexpr const char* K_VYCONFIG_PAGE_NETWORK = "UIObjDialog_QuellTAPIvox_Page_NETWORK";
constexpr const char* K_VYCONFIG_PAGE_BEHAVIOUR = "UIObjDialog_QuellTAPIvox_Page_BEHAVIOUR";
constexpr const char* K_VYCONFIG_TAB_NETWORK = "UIObjString_QuellTAPIvox_TAB_NETWORK";
constexpr const char* K_VYCONFIG_TAB_BEHAVIOUR = "UIObjString_QuellTAPIvox_TAB_BEHAVIOUR";
constexpr const char* K_VYCONFIG_FLAG_BUTTON[2] = {"UIObjImageButton_QuellTAPIvox_COUNTRY_DE",
                                                   "UIObjImageButton_QuellTAPIvox_COUNTRY_EN"};
constexpr const char* K_VYCONFIG_FLAG_BITMAP[2] = {"de_h16", "en_h16"};
constexpr const char* K_VYCONFIG_FLAG_LANGUAGE[2] = {"de", "en"};
// The constant alpha of the flag of the language shown.
constexpr std::uint32_t K_VYCONFIG_CURRENT_FLAG_ALPHA = 80;
constexpr const char* K_VYCONFIG_CHECK_NOTIFY = "UIObjCheckBox_QuellTAPIvox_CONFIGURATION_NOTIFY";
constexpr const char* K_VYCONFIG_COMBO_APPS = "UIObjComboBoxEx_QuellTAPIvox_CONFIGURATION_APPS";
constexpr const char* K_VYCONFIG_BUTTON_APPCONFIG = "UIObjXPButton_QuellTAPIvox_CONFIGURATION_APPCONFIG";
constexpr const char* K_VYCONFIG_BUTTON_INFO = "UIObjXPButton_QuellTAPIvox_CONFIGURATION_INFO";
constexpr const char* K_VYCONFIG_TEXT_INFO = "UIObjString_QuellTAPIvox_CONFIGURATION_INFO_TEXT";
// The phones the dialog offers.
constexpr int K_VYCONFIG_PHONES = 2;
constexpr const char* K_VYCONFIG_VERSION = "1.0.0";
constexpr UINT K_VYCONFIG_TIMER_ID = 1;
constexpr UINT K_VYCONFIG_TIMER_MS = 500;
// The preview pictures of the configuration folder: "<prefix><name>.bmp".
constexpr const char* K_VYCONFIG_PICTURE_PREFIX = "QuellTAPIvox_BMP_";

class CVyDialogConfiguration : public CVyUIDialog {
public:
    // The dialog of catalog, owned by owner, editing a copy of providerSettings; the settings
    // file is <configFolder>\QuellTAPIvox.xml. actions outlives the dialog.
    CVyDialogConfiguration(HWND owner, CVyUIObjectCatalog* catalog, const CVyAPPsnomDefault& providerSettings,
                           const std::string& configFolder, IVyConfigActions& actions);
    ~CVyDialogConfiguration() override;

    // Called once when the dialog closes (OK applied, or Cancel).
    void SetCloseHook(std::function<void()> hook) { m_closeHook = std::move(hook); }
    // Called when the user chose the other language (the record holds it already); the owner
    // builds the dialog again later, outside the dialog's own message handling.
    void SetLanguageHook(std::function<void()> hook) { m_languageHook = std::move(hook); }
    // The record as a rebuilt dialog takes it over: the pages' values included.
    CVyAPPsnomDefault& TakeOverSettings();
    bool HaveProfilesChanged() const { return m_profilesChanged; }
    // Chooses language index (0 German, 1 English) as the flag buttons do.
    void ChooseLanguage(int index);
    CVyUIImageButton* GetFlagButton(int index) const { return m_flags[index].get(); }
    // Fills the application list from the client program's answer (VyParseAppNames) and
    // selects the record's application; false when the text is no such answer.
    bool TakeAppNames(const std::string& answer);
    CVyUIComboBoxEx* GetAppList() const { return m_apps.get(); }
    CVyUICheckBox* GetNotifyCheck() const { return m_notify.get(); }
    CVyUIXPButton* GetAppConfigButton() const { return m_appConfig.get(); }
    CVyUIXPButton* GetInfoButton() const { return m_info.get(); }
    CVyInformationBox& GetInformationBox() { return m_infoBox; }
    // The configuration folder's pictures: scanned when the dialog opens, emptied when it
    // closes.
    const CVyPictureList& GetPictureList() const { return m_pictures; }

    // The record the dialog edits; MarkProfilesChanged tells the apply that the phone
    // profiles were edited (the pages' edits count by themselves).
    CVyAPPsnomDefault& GetEditedSettings() { return m_settings; }
    void MarkProfilesChanged() { m_profilesChanged = true; }
    // Shows phone index (0 or 1) on the pages, after taking the pages' values into the phone
    // shown so far.
    void ShowPhone(int index);
    int GetShownPhone() const { return m_shownPhone; }
    bool HasClosed() const { return m_closed; }
    // The result of the last apply (0 before).
    VyResult GetApplyResult() const { return m_applyResult; }

    CVyUIXPButton* GetOkButton() const { return m_ok.get(); }
    CVyUIXPButton* GetCancelButton() const { return m_cancel.get(); }
    CVyUIStatic* GetVersionStatic() const { return m_version.get(); }
    CVyUIXPButton* GetPhoneButton(int index) const { return m_phoneButtons[index].get(); }
    CVyUIPropertySheet* GetSheet() const { return m_sheet.get(); }
    CVyConfigPage* GetNetworkPage() const { return m_network.get(); }
    CVyConfigPage* GetBehaviourPage() const { return m_behaviour.get(); }
    std::string GetSettingsPath() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Close();
    void CreateSheet();
    void CreateFlags();
    void CreateAppControls();
    // The application list's choice (when one is made) and the check box into the record.
    void TakeAppControls();
    void OpenInformation();
    // The profile of phone index: the settings' (in walk order), else a blank one of the
    // dialog's.
    CVySnomPhoneProfile& Phone(int index);
    // The pages' values into the phone shown.
    void TakePages();
    // Blank phones that were edited join the settings.
    void AddEditedBlankPhones();
    std::unique_ptr<CVyUIXPButton> MakeButton(const char* identifier);

    CVyAPPsnomDefault m_settings;
    std::string m_configFolder;
    IVyConfigActions& m_actions;
    std::function<void()> m_closeHook;
    std::function<void()> m_languageHook;
    std::unique_ptr<CVyUIImageButton> m_flags[2];
    std::unique_ptr<CVyUICheckBox> m_notify;
    std::unique_ptr<CVyUIComboBoxEx> m_apps;
    std::unique_ptr<CVyUIXPButton> m_appConfig;
    std::unique_ptr<CVyUIXPButton> m_info;
    CVyInformationBox m_infoBox;
    CVyPictureList m_pictures;
    std::string m_startIdentifier;  // the application identifier the dialog began with
    CVyGdiBitmap m_flagBitmaps[2];
    bool m_profilesChanged = false;
    bool m_closed = false;
    VyResult m_applyResult = K_VYRES_OK;
    std::unique_ptr<CVyUIXPButton> m_ok;
    std::unique_ptr<CVyUIXPButton> m_cancel;
    std::unique_ptr<CVyUIStatic> m_version;
    std::unique_ptr<CVyUIXPButton> m_phoneButtons[K_VYCONFIG_PHONES];
    CVySnomPhoneProfile* m_phones[K_VYCONFIG_PHONES] = {};
    std::unique_ptr<CVySnomPhoneProfile> m_blankPhones[K_VYCONFIG_PHONES];
    bool m_blankEdited[K_VYCONFIG_PHONES] = {};
    int m_shownPhone = 0;
    bool m_pagesFilled = false;  // the pages hold a phone's values
    std::unique_ptr<CVyConfigPage> m_network;
    std::unique_ptr<CVyConfigPage> m_behaviour;
    std::unique_ptr<CVyUIPropertySheet> m_sheet;
};
