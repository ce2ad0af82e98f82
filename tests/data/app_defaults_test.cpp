// The provider's settings record and its settings file.
#include "data/app_defaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/record_factory.h"
#include "data/secret_store.h"
#include "xml/document.h"
#include "foundation/product_info.h"

namespace fs = std::filesystem;

namespace {

// Two phones and the four settings, as a hand-edited file may hold them (logins in clear
// text, as older files do; a comment and blank lines).
const char* const K_TWO_PHONES =
    "<?xml version=\"1.0\"?>\n"
    "<-- QuellTAPIvox settings -->\n"
    "<SNOMMS_DEFAULT>\n"
    "<flagusetsp>FALSE</flagusetsp>\n"
    "<languagetag>de</languagetag>\n"
    "<appidentifier>crm&co.exe</appidentifier>\n"
    "<flagenablenotify>FALSE</flagenablenotify>\n"
    "<SNOM_PHONE_PROFILE_HANDLER identifier=\"phones\">\n"
    "<SNOM_PHONE_PROFILE identifier=\"office\"><hostport>59996</hostport>"
    "<macaddress>00:04:13:2A:0B:FF</macaddress><flagsuppressautoconfig>TRUE</flagsuppressautoconfig>"
    "<userlogin>anna</userlogin><userpassword>s&lt;cret</userpassword><numberinterndigitscount>3</numberinterndigitscount>"
    "<COMPUTER_IDENT identifier=\"\"><name>snom-office</name><ipaddr>192.168.1.20</ipaddr><port>8080</port></COMPUTER_IDENT>"
    "</SNOM_PHONE_PROFILE>\n"
    "<SNOM_PHONE_PROFILE identifier=\"lab\"><hostport>59997</hostport><flagenablephonenotify>FALSE</flagenablephonenotify>"
    "<phonenotifytimeout>12</phonenotifytimeout><adminpassword>root</adminpassword>"
    "<COMPUTER_IDENT identifier=\"\"><ipaddr>192.168.1.21</ipaddr><port>80</port></COMPUTER_IDENT>"
    "</SNOM_PHONE_PROFILE>\n"
    "</SNOM_PHONE_PROFILE_HANDLER>\n"
    "</SNOMMS_DEFAULT>\n";

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Everything the settings file carries of a profile, as one comparable text.
std::string ProfileText(const CVySnomPhoneProfile& profile) {
    std::ostringstream text;
    text << profile.GetIdentifier() << '|' << profile.PhoneEndpoint().GetName() << '|'
         << profile.PhoneEndpoint().GetAddressText() << ':' << profile.PhoneEndpoint().GetPort() << '|' << profile.MACAddress().GetText() << '|'
         << profile.GetHostPort() << '|' << profile.GetForceCityPrefix() << profile.GetUseActionUrlData()
         << profile.GetUseCallStateConnect() << profile.GetUseHostNameInActionUrls() << profile.GetSuppressAutoConfig()
         << profile.GetOutgoingNumbersSuppressModification() << profile.GetEnablePhoneNotify() << '|'
         << profile.GetAdminPassword() << '|' << profile.GetUserLogin() << '|' << profile.GetUserPassword() << '|'
         << profile.GetNumberInternDigitsCount() << '|' << profile.GetPhoneNotifyTimeout();
    return text.str();
}

std::vector<std::string> ProfileTexts(const CVyAPPsnomDefault& record) {
    std::vector<std::string> texts;
    CVySnomPhoneProfileHandler::Position position;
    CVySnomPhoneProfile* profile = nullptr;
    for (int more = record.PhoneProfiles().GetFirst(position, profile); more;
         more = record.PhoneProfiles().GetNext(position, profile)) {
        texts.push_back(ProfileText(*profile));
    }
    return texts;
}

void ExpectSameSettings(const CVyAPPsnomDefault& expected, const CVyAPPsnomDefault& actual) {
    EXPECT_EQ(actual.GetFlagUseTsp(), expected.GetFlagUseTsp());
    EXPECT_EQ(actual.GetLanguageTag(), expected.GetLanguageTag());
    EXPECT_EQ(actual.GetAppIdentifier(), expected.GetAppIdentifier());
    EXPECT_EQ(actual.GetFlagEnableNotify(), expected.GetFlagEnableNotify());
    EXPECT_EQ(ProfileTexts(actual), ProfileTexts(expected));
}

// A protector that refuses: a profile with logins can then not be written.
class RefusingProtector : public IVySecretProtector {
public:
    VyResult Protect(const std::string&, std::string& blob) override {
        blob.clear();
        return K_VYRES_FAIL;
    }
    VyResult Unprotect(const std::string&, std::string& plain) override {
        plain.clear();
        return K_VYRES_FAIL;
    }
};

class AppDefaultsFile : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterDataRecords();
        std::random_device random;
        folder = fs::temp_directory_path() / ("vy_settings_test_" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        VySetSecretProtector(nullptr);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string PathOf(const char* name) const { return (folder / name).string(); }
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Loads text from a file into a fresh record.
    VyResult LoadText(CVyAPPsnomDefault& record, const std::string& text) {
        const std::string path = PathOf("settings.xml");
        WriteBytes(path, text);
        return LoadDefaultSettings(record, path);
    }

    fs::path folder;
};

TEST_F(AppDefaultsFile, TwoPhonesAndTheFourSettingsLoadAndSurviveWriteAndReload) {
    CVyAPPsnomDefault loaded;
    ASSERT_EQ(LoadText(loaded, K_TWO_PHONES), K_VYRES_OK);
    EXPECT_EQ(loaded.GetFlagUseTsp(), 0);
    EXPECT_EQ(loaded.GetLanguageTag(), "de");
    EXPECT_EQ(loaded.GetAppIdentifier(), "crm&co.exe");
    EXPECT_EQ(loaded.GetFlagEnableNotify(), 0);
    EXPECT_EQ(loaded.PhoneProfiles().GetIdentifier(), "phones");
    // In identifier order.
    EXPECT_EQ(ProfileTexts(loaded), (std::vector<std::string>{
                                        "lab||192.168.1.21:80|00:00:00:00:00:00|59997|1110000|root|||4|12",
                                        "office|snom-office|192.168.1.20:8080|00:04:13:2A:0B:FF|59996|1110101||anna|s<cret|3|7",
                                    }));
    EXPECT_EQ(loaded.WorkingDocument().GetNodes().size(), 0u);

    const std::string written = PathOf("written.xml");
    ASSERT_EQ(WriteDefaultSettings(written, loaded), K_VYRES_OK);
    EXPECT_EQ(loaded.WorkingDocument().GetNodes().size(), 0u);
    const std::string bytes = ReadBytes(written);
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\"?><SNOMMS_DEFAULT><flagusetsp>FALSE</flagusetsp>"
                          "<languagetag>de</languagetag><appidentifier>crm&co.exe</appidentifier>"
                          "<flagenablenotify>FALSE</flagenablenotify><SNOM_PHONE_PROFILE_HANDLER identifier=\"phones\">",
                          0),
              0u)
        << bytes;
    // The logins are stored protected, never in clear.
    EXPECT_EQ(bytes.find("anna"), std::string::npos);
    EXPECT_EQ(bytes.find("root"), std::string::npos);

    CVyAPPsnomDefault reloaded;
    ASSERT_EQ(LoadDefaultSettings(reloaded, written), K_VYRES_OK);
    ExpectSameSettings(loaded, reloaded);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"settings.xml", "written.xml"}));
}

TEST_F(AppDefaultsFile, RecordWithoutPhonesRoundTrips) {
    CVyAPPsnomDefault empty;
    const std::string path = PathOf("empty.xml");
    ASSERT_EQ(WriteDefaultSettings(path, empty), K_VYRES_OK);
    EXPECT_EQ(ReadBytes(path),
              "<?xml version=\"1.0\"?><SNOMMS_DEFAULT><flagusetsp>TRUE</flagusetsp><languagetag />"
              "<appidentifier /><flagenablenotify>TRUE</flagenablenotify>"
              "<SNOM_PHONE_PROFILE_HANDLER identifier=\"\" /></SNOMMS_DEFAULT>");
    CVyAPPsnomDefault reloaded;
    reloaded.SetFlagUseTsp(0);
    EXPECT_EQ(LoadDefaultSettings(reloaded, path), K_VYRES_OK);
    ExpectSameSettings(empty, reloaded);
}

TEST_F(AppDefaultsFile, MissingSettingsKeepTheirDefaultsAndFlagsReadExactly) {
    CVyAPPsnomDefault onlyTag;
    ASSERT_EQ(LoadText(onlyTag, "<SNOMMS_DEFAULT><languagetag>fr</languagetag><unknown>1</unknown>"
                                "<OTHER><flagusetsp>FALSE</flagusetsp></OTHER></SNOMMS_DEFAULT>"),
              K_VYRES_OK);
    EXPECT_EQ(onlyTag.GetLanguageTag(), "fr");
    EXPECT_EQ(onlyTag.GetFlagUseTsp(), 1);
    EXPECT_EQ(onlyTag.GetFlagEnableNotify(), 1);
    EXPECT_EQ(onlyTag.PhoneProfiles().GetCount(), 0u);

    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {{" TRUE ", 1}, {"TRUE", 1}, {"\tTRUE\r\n", 1}, {"true", 0}, {"1", 0}, {"FALSE", 0}, {"", 0}};
    for (const Case& c : cases) {
        CVyAPPsnomDefault record;
        ASSERT_EQ(record.ParseDefaults(std::string("<SNOMMS_DEFAULT><flagusetsp>") + c.text +
                                       "</flagusetsp><flagenablenotify>" + c.text + "</flagenablenotify></SNOMMS_DEFAULT>"),
                  K_VYRES_OK);
        EXPECT_EQ(record.GetFlagUseTsp(), c.value) << '"' << c.text << '"';
        EXPECT_EQ(record.GetFlagEnableNotify(), c.value) << '"' << c.text << '"';
    }
}

TEST_F(AppDefaultsFile, OnlyTheFirstSettingsElementIsReadAndALaterValueOverwrites) {
    CVyAPPsnomDefault record;
    ASSERT_EQ(LoadText(record, "<QuellTAPIvox appversion=\"1.12.02.01\"><SNOMMS_DEFAULT><languagetag>de</languagetag>"
                               "<languagetag>it</languagetag></SNOMMS_DEFAULT></QuellTAPIvox>"
                               "<SNOMMS_DEFAULT><languagetag>en</languagetag><flagusetsp>FALSE</flagusetsp></SNOMMS_DEFAULT>"),
              K_VYRES_OK);
    EXPECT_EQ(record.GetLanguageTag(), "it");
    EXPECT_EQ(record.GetFlagUseTsp(), 1);
}

TEST_F(AppDefaultsFile, UnreadableFilesLeaveTheDefaults) {
    CVyAPPsnomDefault record;
    EXPECT_EQ(LoadDefaultSettings(record, ""), K_VYRES_EMPTYPATH);
    EXPECT_EQ(record.GetResult(), K_VYRES_EMPTYPATH);
    EXPECT_EQ(LoadDefaultSettings(record, PathOf("missing.xml")), K_VYRES_FILEOPEN);
    EXPECT_EQ(LoadText(record, ""), K_VYRES_FILEEMPTY);
    // A file cut short holds no complete settings element: nothing of it is taken.
    EXPECT_EQ(LoadText(record, "<SNOMMS_DEFAULT><languagetag>de</languagetag>"), K_VYRES_NOTFOUND);
    EXPECT_EQ(LoadText(record, "<OTHER><languagetag>de</languagetag></OTHER>"), K_VYRES_NOTFOUND);
    EXPECT_EQ(record.GetLanguageTag(), "");
    EXPECT_EQ(record.GetFlagUseTsp(), 1);
    EXPECT_EQ(record.GetFlagEnableNotify(), 1);
    EXPECT_EQ(record.WorkingDocument().GetNodes().size(), 0u);
    EXPECT_EQ(WriteDefaultSettings("", record), K_VYRES_EMPTYPATH);
}

// The tag becomes part of file names (the GUI description of the language): a tag that
// could leave the folder or name another file is refused and the previous one stays.
TEST_F(AppDefaultsFile, LanguageTagTakesOnlyLettersDigitsUnderscoreAndHyphen) {
    for (const char* bad : {"..\\..\\evil", "de/../x", "de es", "de.xml", "de:", "d\xE9"}) {
        CVyAPPsnomDefault record;
        ASSERT_EQ(record.SetLanguageTag("en"), K_VYRES_OK);
        EXPECT_EQ(record.SetLanguageTag(bad), K_VYRES_FAIL) << bad;
        EXPECT_EQ(record.GetLanguageTag(), "en");
        EXPECT_EQ(record.ParseDefaults(std::string("<SNOMMS_DEFAULT><languagetag>") + bad +
                                       "</languagetag><appidentifier>crm.exe</appidentifier></SNOMMS_DEFAULT>"),
                  K_VYRES_FAIL)
            << bad;
        EXPECT_EQ(record.GetLanguageTag(), "en") << bad;
        EXPECT_EQ(record.GetAppIdentifier(), "crm.exe") << "the other settings are still read";
    }
    for (const char* good : {"", "de", "pt-BR", "zh_Hant_2"}) EXPECT_TRUE(VyIsValidLanguageTag(good)) << good;
}

TEST_F(AppDefaultsFile, AFailedWriteLeavesThePreviousFile) {
    CVyAPPsnomDefault record;
    ASSERT_EQ(LoadText(record, K_TWO_PHONES), K_VYRES_OK);
    const std::string path = PathOf("QuellTAPIvox.xml");
    ASSERT_EQ(WriteDefaultSettings(path, record), K_VYRES_OK);
    const std::string before = ReadBytes(path);

    // The tree cannot be built completely: the logins cannot be protected.
    RefusingProtector refusing;
    VySetSecretProtector(&refusing);
    record.SetLanguageTag("it");
    EXPECT_EQ(WriteDefaultSettings(path, record), K_VYRES_FAIL);
    VySetSecretProtector(nullptr);
    EXPECT_EQ(ReadBytes(path), before);

    // The tree is built but cannot be written: an identifier that would break its attribute.
    CVySnomPhoneProfile* office = nullptr;
    ASSERT_EQ(record.PhoneProfiles().Lookup("office", office), 1);
    std::unique_ptr<CVySnomPhoneProfile> broken;
    ASSERT_EQ(office->Clone(broken), K_VYRES_OK);
    broken->SetIdentifier("x\" evil=\"1");
    ASSERT_EQ(record.PhoneProfiles().AddProfile(std::move(broken)), K_VYRES_OK);
    EXPECT_EQ(WriteDefaultSettings(path, record), K_VYRES_FAIL);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"QuellTAPIvox.xml", "settings.xml"}));
    EXPECT_EQ(record.WorkingDocument().GetNodes().size(), 0u);
}

// A zero byte would cut the file when it is read: it is never written, and a file that holds
// one (or is UTF-16) is refused whole rather than read up to it.
TEST_F(AppDefaultsFile, ZeroBytesAreNeverWrittenAndFilesHoldingThemAreRefused) {
    CVyAPPsnomDefault record;
    ASSERT_EQ(LoadText(record, K_TWO_PHONES), K_VYRES_OK);
    const std::string path = PathOf("QuellTAPIvox.xml");
    ASSERT_EQ(WriteDefaultSettings(path, record), K_VYRES_OK);
    const std::string before = ReadBytes(path);

    CVySnomPhoneProfile* office = nullptr;
    ASSERT_EQ(record.PhoneProfiles().Lookup("office", office), 1);
    office->PhoneEndpoint().Set(std::string("snom\0office", 11), 0xC0A80114u, 8080);
    EXPECT_EQ(WriteDefaultSettings(path, record), K_VYRES_FAIL);
    EXPECT_EQ(ReadBytes(path), before);

    std::string withZero = K_TWO_PHONES;
    withZero.insert(withZero.find("<SNOM_PHONE_PROFILE identifier=\"lab\""), 1, '\0');
    const std::string utf16 = std::string("\xFF\xFE<\0S\0", 6);
    for (const std::string& bytes : {withZero, utf16}) {
        CVyAPPsnomDefault loaded;
        EXPECT_EQ(LoadText(loaded, bytes), K_VYRES_FAIL);
        EXPECT_EQ(loaded.PhoneProfiles().GetCount(), 0u) << "no phone is taken from a refused file";
    }

    CVyXMLDocument document;
    WriteBytes(PathOf("zero.xml"), std::string("<A>\n<B>x\0</B></A>", 17));
    EXPECT_EQ(document.LoadFromFile(PathOf("zero.xml")), K_VYRES_FAIL);
    EXPECT_EQ(document.GetErrorText(), "line 2, column 5: the file holds a zero byte.");
    WriteBytes(PathOf("utf16.xml"), utf16);
    EXPECT_EQ(document.LoadFromFile(PathOf("utf16.xml")), K_VYRES_FAIL);
    EXPECT_NE(document.GetErrorText().find("UTF-16"), std::string::npos) << document.GetErrorText();
}

TEST_F(AppDefaultsFile, SettingsFileOfTheDataFolder) {
    const CVyProductInfo provider(K_VYDELIVERABLE_PROVIDER);
    const std::string path = provider.BuildSettingsFilePath(folder.string());
    fs::create_directories(folder / "QuellTAPIvox");
    CVyAPPsnomDefault record;
    record.SetAppIdentifier("crm.exe");
    ASSERT_EQ(WriteDefaultSettings(path, record), K_VYRES_OK);
    CVyAPPsnomDefault reloaded;
    ASSERT_EQ(LoadDefaultSettings(reloaded, path), K_VYRES_OK);
    EXPECT_EQ(reloaded.GetAppIdentifier(), "crm.exe");
}

TEST(AppDefaults, AssignDefaultsCopiesPhonesAndSettingsOnly) {
    VyRegisterDataRecords();
    CVyAPPsnomDefault source;
    ASSERT_EQ(source.ParseDefaults(K_TWO_PHONES), K_VYRES_OK);
    source.SetName("not copied");

    CVyAPPsnomDefault target;
    std::unique_ptr<CVySnomPhoneProfile> old;
    ASSERT_EQ(target.PhoneProfiles().CreateProfile(old), K_VYRES_OK);
    old->SetIdentifier("old");
    ASSERT_EQ(target.PhoneProfiles().AddProfile(std::move(old)), K_VYRES_OK);
    target.AssignDefaults(source);
    ExpectSameSettings(source, target);
    EXPECT_EQ(target.GetName(), "");
    // The profiles are copies.
    CVySnomPhoneProfile* mine = nullptr;
    CVySnomPhoneProfile* theirs = nullptr;
    ASSERT_EQ(target.PhoneProfiles().Lookup("lab", mine), 1);
    ASSERT_EQ(source.PhoneProfiles().Lookup("lab", theirs), 1);
    EXPECT_NE(mine, theirs);
    target.AssignDefaults(target);
    EXPECT_EQ(target.PhoneProfiles().GetCount(), 2u);
}

TEST(AppDefaults, FormatAndParseGiveTheSameSettings) {
    VyRegisterDataRecords();
    CVyAPPsnomDefault source;
    ASSERT_EQ(source.ParseDefaults(K_TWO_PHONES), K_VYRES_OK);
    std::string text;
    ASSERT_EQ(source.FormatDefaults(text), K_VYRES_OK);
    EXPECT_EQ(text.rfind("<SNOMMS_DEFAULT><flagusetsp>FALSE</flagusetsp>", 0), 0u) << text;
    CVyAPPsnomDefault parsed;
    ASSERT_EQ(parsed.ParseDefaults(text), K_VYRES_OK);
    ExpectSameSettings(source, parsed);
    EXPECT_EQ(parsed.ParseDefaults("<SNOMMS_DEFAULT>x < y</SNOMMS_DEFAULT>"), K_VYRES_FAIL);
    EXPECT_EQ(parsed.GetResult(), K_VYRES_FAIL);
    EXPECT_EQ(parsed.ParseDefaults(""), K_VYRES_NOTFOUND);
}

// The notify pipe separates fields with the section sign: an identifier holding one would
// give the peer another command or more fields.
TEST(AppDefaults, NotifyCommandRefusesAFieldSeparatorInTheIdentifier) {
    std::string command;
    EXPECT_EQ(VyFormatAppNotifyCommand(command, K_VYNOTIFY_APP_LOAD, "crm.exe"), K_VYRES_OK);
    EXPECT_EQ(command, "APP_LOAD\xA7" "crm.exe");
    EXPECT_EQ(VyFormatAppNotifyCommand(command, K_VYNOTIFY_APP_DIALOG_CONFIG, ""), K_VYRES_OK);
    EXPECT_EQ(command, "APP_DIALOG_CONFIG\xA7");
    EXPECT_EQ(VyFormatAppNotifyCommand(command, K_VYNOTIFY_APP_LOAD, "crm.exe\xA7" "APP_DIALOG_CONFIG"), K_VYRES_FAIL);
    EXPECT_EQ(command, "");
    EXPECT_EQ(VyFormatAppNotifyCommand(command, nullptr, "crm.exe"), K_VYRES_POINTER);
}

}  // namespace
