// CVyAPPsnomDefault: the provider's application settings, and the settings file that holds
// them.
//
// The record holds the configured snom phones (a phone-profile handler) and four behaviour
// settings. The provider's application object owns one for the life of the DLL and fills it
// from the settings file when the DLL loads (LoadDefaultSettings); the provider server
// thread reads the same file the same way; the configuration dialog edits a record of its
// own (AssignDefaults) and writes it back (WriteDefaultSettings).
//
// Settings file (<data folder>\QuellTAPIvox\QuellTAPIvox.xml, see CVyProductInfo):
//
//   <?xml version="1.0"?><SNOMMS_DEFAULT>
//     <flagusetsp>TRUE</flagusetsp> <languagetag>de</languagetag>
//     <appidentifier>crm.exe</appidentifier> <flagenablenotify>TRUE</flagenablenotify>
//     <SNOM_PHONE_PROFILE_HANDLER identifier=""> ..profiles.. </SNOM_PHONE_PROFILE_HANDLER>
//   </SNOMMS_DEFAULT>
//
// The readers look for the first SNOMMS_DEFAULT element at any depth, so a file that wraps
// it in an element of its own is read the same. The values are entity-encoded when written
// and decoded when read. The language tag becomes part of file names, so only letters,
// digits, "_" and "-" are taken; any other tag keeps the one the record had.
//
// The record is built on the application record (data type 10), whose fields it carries but
// neither reads nor writes. Used by one thread at a time; the working document is empty
// between operations.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "data/application.h"
#include "data/phone_profile.h"
#include "foundation/cstring.h"
#include "xml/document.h"

constexpr const char* K_VYSNOMMS_DEFAULT_ELEMENT = "SNOMMS_DEFAULT";

// The commands of the notify pipe that name the chosen application; the identifier follows.
constexpr const char* K_VYNOTIFY_APP_LOAD = "APP_LOAD\xA7";
constexpr const char* K_VYNOTIFY_APP_DIALOG_CONFIG = "APP_DIALOG_CONFIG\xA7";

class CVyAPPsnomDefault : public CVyDataApplication {
public:
    // The application record, no phone, flagusetsp and flagenablenotify TRUE, the texts empty.
    explicit CVyAPPsnomDefault(void* owner = nullptr, std::uint32_t idNumber = 0);
    ~CVyAPPsnomDefault() override;

    // Empties this record's phones and copies the source's, then the four settings. The
    // application record's fields and the working document are not copied.
    void AssignDefaults(const CVyAPPsnomDefault& source);

    // Reads the settings from the working document's first SNOMMS_DEFAULT element: none
    // 0x80000024 and nothing changes. Its value elements flagusetsp, languagetag,
    // appidentifier and flagenablenotify (exact names; a later one overwrites an earlier
    // one) and its SNOM_PHONE_PROFILE_HANDLER (profiles added to those held); other children
    // are skipped. A flag is TRUE exactly when its trimmed text is "TRUE". Settings without an
    // element keep their values. The walk goes on past a failure: a null child 0x8000000D, a
    // language tag that is refused 0x80000000, the handler's failure. Returns the first one,
    // else 0.
    VyResult ReadDefaultsFromXML();
    // Appends a SNOMMS_DEFAULT element with the four settings and the phones to the working
    // document's root; outNode is that element. Returns the first failure, else 0.
    VyResult WriteDefaultsToXML(CVyXMLData*& outNode);
    // Parses text into the emptied working document and, when that succeeds, reads the
    // settings from it. The document is emptied again.
    virtual VyResult ParseDefaults(const std::string& text);
    // text := the SNOMMS_DEFAULT element as text; empty unless every step succeeded. The
    // document is emptied again.
    virtual VyResult FormatDefaults(std::string& text);

    // ---- the settings.
    CVySnomPhoneProfileHandler& PhoneProfiles() { return m_phoneProfiles; }
    const CVySnomPhoneProfileHandler& PhoneProfiles() const { return m_phoneProfiles; }
    // TRUE once the configuration dialog has stored edited phone profiles.
    std::int32_t GetFlagUseTsp() const { return m_flagUseTsp.GetValue(); }
    void SetFlagUseTsp(std::int32_t on);
    // Language of the configuration user interface.
    const std::string& GetLanguageTag() const { return m_languageTag; }
    // 0, or 0x80000000 for a tag with other characters than letters, digits, "_" and "-"
    // (the tag is then unchanged).
    VyResult SetLanguageTag(const std::string& tag);
    // The client application chosen in the configuration dialog.
    const std::string& GetAppIdentifier() const { return m_appIdentifier; }
    void SetAppIdentifier(const std::string& identifier) { m_appIdentifier = identifier; }
    // The configuration dialog's notification switch.
    std::int32_t GetFlagEnableNotify() const { return m_flagEnableNotify.GetValue(); }
    void SetFlagEnableNotify(std::int32_t on);

    // Scratch document of the read and write operations.
    CVyXMLDocument& WorkingDocument() { return m_document; }

private:
    friend VyResult LoadDefaultSettings(CVyAPPsnomDefault& record, const std::string& path);
    friend VyResult WriteDefaultSettings(const std::string& path, CVyAPPsnomDefault& record);

    void ReadValueElement(const CVyXMLData& element, VyResult& result);

    CVySnomPhoneProfileHandler m_phoneProfiles;
    CVyBoolString m_flagUseTsp;
    std::string m_languageTag;
    std::string m_appIdentifier;
    CVyBoolString m_flagEnableNotify;
    CVyXMLDocument m_document;
};

// The settings file into record: an empty path 0x8000000C; else the file is loaded into the
// emptied working document (0x8000002A when it cannot be opened, 0x8000002B when it is empty,
// the parser's code when it is malformed), the settings are read when that succeeded, and the
// document is emptied again. The result is also the record's result.
VyResult LoadDefaultSettings(CVyAPPsnomDefault& record, const std::string& path);

// The record into the settings file: an empty path 0x8000000C; else the XML declaration
// (version "1.0") and the SNOMMS_DEFAULT element are built in the emptied working document
// and, only when all of it could be built, the file is replaced by it in one step, so a
// failure leaves the previous file as it was. The document is emptied again. The result is
// also the record's result.
VyResult WriteDefaultSettings(const std::string& path, CVyAPPsnomDefault& record);

// True when tag holds only letters, digits, "_" and "-" (the empty tag too).
bool VyIsValidLanguageTag(const std::string& tag);

// out := command followed by identifier, for the notify pipe. An identifier holding the
// field separator "\xA7" could add fields to the command: 0x80000000 and out empty.
VyResult VyFormatAppNotifyCommand(std::string& out, const char* command, const std::string& identifier);
