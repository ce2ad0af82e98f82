// The switch table of the service program run in process against a host that plays the
// service control manager and the provider functions: each row's lines byte for byte
// (Windows-1252), its sleeps, the operations it called and whether it failed.
#include "service/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Passed to RunCommandLine as the service name. kEnter, kLeave and S spell the same name out
// again, so a change here must be made in all four.
const std::string kName = "QuellTAPIvox_CIDservice";
// Left open at the bracket: the row test appends the switch as it was typed and the closing
// bracket. "-V" therefore has to come back as [-V], although it matches its row without regard to
// case.
const std::string kEnter = ">>> SERVICE QuellTAPIvox_CIDservice - Enter [";
const std::string kLeave = ">>> SERVICE QuellTAPIvox_CIDservice - Leave\n";
// The code LastError always answers with. FormatSystemError turns it into "system text 1060", so a
// detail line built from the last error is easy to tell from one that carries a service or
// provider error.
constexpr std::uint32_t kError = 1060;

// What the host answers.
struct SHostSetup {
    // The default setup is a host without the service, so a row that needs it present starts from
    // Installed().
    bool installed = false;
    bool installOk = true;
    // When false, an install reports success but IsServiceInstalled keeps answering no, which
    // keeps -isw waiting. In the row with 300 and 300 the output has one # before the first
    // attempt, three more before the second and one after it: 1 + 3 + 1 = 5 passes of 200 ms,
    // which is the 1000 ms in its label.
    bool installTakes = true;  // a successful install makes the service installed
    bool uninstallOk = true;
    bool startOk = true;
    bool stopOk = true;
    // Nonzero makes the state query fail with this code, and the state field below is then not
    // handed out.
    std::uint32_t queryResult = 0;
    // With the default 4 the version switch prints its running lines. The row that sets 1 expects
    // no state line at all.
    std::uint32_t state = 4;
    // Shared by add, remove and configure. The rows use 1 for success and 0 for failure.
    int providerResult = 1;
    // Handed out by add and remove whatever the result is; configure has no way to return it.
    std::uint32_t providerError = 0;
    std::string providerText;
    bool openOk = true;
    std::string dataFolder = "C:\\ProgramData\\QuellTAPIvox";  // empty: none found
    // Compared with the part after the last backslash, so entries carry no folder.
    std::vector<std::string> uncopied;  // file names whose copy fails
};

// Answers from its setup and records what was asked of it in separate lists. Only operations go
// into calls; queries such as IsServiceInstalled or LastError leave no trace, so a row need not
// list them. The order between two lists is lost, which is why copiedBeforeAdd exists.
class CFakeHost : public IVyCommandHost {
public:
    // Keeps its own copy of the setup, because InstallService changes it and the table rows are
    // constant.
    explicit CFakeHost(const SHostSetup& setup) : m_setup(setup) {}

    void Print(const std::string& text) override { output += text; }
    // Returns at once, so the waits cost the tests no time. A sleep of 0 is recorded too, as the
    // row with the delay "abc" expects.
    void Sleep(std::uint32_t ms) override { sleeps.push_back(ms); }
    bool ShellOpen(const std::string& path) override {
        calls.push_back("open " + path);
        return m_setup.openOk;
    }
    bool IsServiceInstalled() override { return m_setup.installed; }
    bool InstallService() override {
        calls.push_back("install");
        // Later IsServiceInstalled calls see this change, which lets -is and -isw go on from
        // installing to starting within one run.
        if (m_setup.installOk && m_setup.installTakes) m_setup.installed = true;
        return m_setup.installOk;
    }
    bool UninstallService() override {
        calls.push_back("uninstall");
        return m_setup.uninstallOk;
    }
    // Answers with a start code and not a bool. No error is handed out here, so the detail after a
    // failed start comes from LastError.
    std::uint32_t StartInstalledService() override {
        calls.push_back("start");
        return m_setup.startOk ? K_VYSERVICE_START_OK : K_VYSERVICE_START_FAILED;
    }
    bool StopInstalledService(std::uint32_t& error, std::string& text) override {
        calls.push_back("stop");
        if (m_setup.stopOk) return true;
        // Code 0 and this text differ from kError and its system text. The failing -e row can thus
        // expect "Error (0) [STOP_PENDING]" and would notice a detail taken from LastError.
        error = 0;
        text = "STOP_PENDING";
        return false;
    }
    std::uint32_t QueryServiceState(std::uint32_t& state, std::string& text) override {
        if (m_setup.queryResult != 0) {
            // Fills the text although the query failed and leaves state untouched. The row for the
            // failed query expects State[UNKNOWN], so a caller that printed this leftover text
            // would not match.
            text = "Version text left over";
            return m_setup.queryResult;
        }
        state = m_setup.state;
        text = ServiceStateName(state);
        return 0;
    }
    std::uint32_t LastError() override { return kError; }
    std::string FormatSystemError(std::uint32_t code) override { return "system text " + std::to_string(code); }
    int InstallProvider(std::uint32_t& error, std::string& text, const std::string& baseName,
                        bool configure) override {
        // The flag becomes part of the recorded call, so "-ti" and "-tic" are told apart by the
        // trailing " configure".
        calls.push_back("tsp add " + baseName + (configure ? " configure" : ""));
        error = m_setup.providerError;
        text = m_setup.providerText;
        return m_setup.providerResult;
    }
    int RemoveProviderByName(std::uint32_t& error, std::string& text, const std::string& baseName) override {
        calls.push_back("tsp remove " + baseName);
        error = m_setup.providerError;
        text = m_setup.providerText;
        return m_setup.providerResult;
    }
    int ConfigureProvider(const std::string& baseName) override {
        calls.push_back("tsp configure " + baseName);
        return m_setup.providerResult;
    }
    std::string ProgramFolder() override { return "D:\\setup"; }
    std::string ProviderDataFolder(const std::string& baseName) override {
        // Recorded even when the answer is empty, so a test can see that the folder was asked for
        // and with which base name.
        folderAsked = baseName;
        return m_setup.dataFolder;
    }
    bool CopyFileTo(const std::string& from, const std::string& to) override {
        // Logged before the outcome is decided, so a copy that fails still appears in copies.
        copies.push_back(from + " -> " + to);
        // Copied before the provider is added: its configuration opens the dialog.
        copiedBeforeAdd = copiedBeforeAdd && calls.empty();
        // "D:\setup\QuellTAPIvox_GUI_en.xml" gives "QuellTAPIvox_GUI_en.xml". Without a backslash
        // find_last_of returns npos, npos + 1 wraps to 0 and the whole string is the name.
        const std::string name = from.substr(from.find_last_of('\\') + 1);
        return std::find(m_setup.uncopied.begin(), m_setup.uncopied.end(), name) == m_setup.uncopied.end();
    }

    std::string output;
    std::vector<std::uint32_t> sleeps;
    std::vector<std::string> calls;
    std::vector<std::string> copies;
    std::string folderAsked;
    // Starts true and can only turn false, when a copy comes after any recorded operation. It also
    // stays true if nothing was copied, so it says something only together with copies.
    bool copiedBeforeAdd = true;

private:
    SHostSetup m_setup;
};

// One run of the program and all that is expected of it. The rows are filled by position, so a new
// or moved field has to be matched in every row.
struct SSwitchCase {
    const char* label;
    // The row test reads the first entry for the Enter line, so a row needs at least one argument.
    std::vector<std::string> args;  // after the program name
    SHostSetup setup;
    // Compared as part of the whole output. An empty string therefore demands that nothing is
    // printed between the two frame lines, as for the unknown "-x".
    std::string lines;  // between Enter and Leave
    // In these rows a service or provider step that worked is followed by 3000 and one that failed
    // by 6000, while -o waits 6000 either way.
    std::vector<std::uint32_t> sleeps;  // before the final 2000 ms
    // In the order they were made. An empty list also proves that nothing was done, for instance
    // that "-i" does not install a service that is already there.
    std::vector<std::string> calls;
    bool failed;
};

SHostSetup Installed() {
    SHostSetup setup;
    setup.installed = true;
    return setup;
}

// Takes the setup by value, so the change stays in this row. The lambdas convert to a plain
// function pointer, which works only as long as they capture nothing.
SHostSetup With(SHostSetup setup, void (*change)(SHostSetup&)) {
    change(setup);
    return setup;
}

// Has to stand before the strings below: they are joined from it at start-up, and objects of one
// source file are initialised in the order of their definition. The same holds for those strings
// and the table that uses them.
const std::string S = "QuellTAPIvox_CIDservice";
// The code appears twice because the system text also names it: 1060 from LastError, "system text
// 1060" from FormatSystemError.
const std::string kDetail = "    Error (1060) [system text 1060]\n";
const std::string kInstalling = ">>> SERVICE " + S + " - Try to install automatically. Please wait ...\n>>> SERVICE " + S +
                                " - Versuche die automatiche Einrichtung. Bitte warten ...\n";
// No full stop in either language, while the German line of kAlready has one. The comparison is
// byte for byte, so the strings cannot be merged into one pattern.
const std::string kInstalled = ">>> SERVICE " + S + " installed\n>>> SERVICE " + S + " installiert\n";
const std::string kStarted = ">>> SERVICE " + S + " started\n>>> SERVICE " + S + " gestartet\n";
const std::string kAlready = ">>> SERVICE " + S + " is already installed\n>>> SERVICE " + S + " ist bereits installiert.\n";
const std::string kUninstalled = ">>> SERVICE " + S + " uninstalled\n>>> SERVICE " + S + " entfernt\n";
// The provider lines carry the base name, which is the service name up to its first underscore,
// and not S. The delay line of "-TI" is the exception and shows the full service name.
const std::string kTspInstalling = ">>> TSP QuellTAPIvox - Try to install automatically. Please wait ...\n"
                                   ">>> TSP QuellTAPIvox - Versuche die automatiche Einrichtung. Bitte warten ...\n";
const std::string kTspRemoving = ">>> TSP QuellTAPIvox - Try to uninstall automatically. Please wait ...\n"
                                 ">>> TSP QuellTAPIvox - Versuche die automatiche Entfernung. Bitte warten ...\n";

// Each row gives label, arguments, host setup, lines, sleeps, calls and failure. \xE4 and \xF6 are
// single Windows-1252 bytes. A hex escape takes in every hex digit that follows, so it works here
// because "u" and "g" are none; before a letter from a to f the literal would have to be split.
// Rows that match no switch, such as "-v" with an extra argument, are not failures.
const SSwitchCase kSwitchCases[] = {
    {"version running, -V ignores case", {"-V"}, Installed(),
     ">>> SERVICE " + S + " - Version 1.12.02.01\n>>> SERVICE " + S + " is already installed.\n>>> SERVICE " + S +
         " ist bereits installiert.\n>>> SERVICE " + S + " is already runing.\n>>> SERVICE " + S +
         " l\xE4uft bereits.\n",
     {}, {}, false},
    {"version stopped prints no state", {"-v"}, With(Installed(), [](SHostSetup& s) { s.state = 1; }),
     ">>> SERVICE " + S + " - Version 1.12.02.01\n>>> SERVICE " + S + " is already installed.\n>>> SERVICE " + S +
         " ist bereits installiert.\n",
     {}, {}, false},
    {"version after a failed query: UNKNOWN, no stale text", {"-v"},
     With(Installed(), [](SHostSetup& s) { s.queryResult = 5; }),
     ">>> SERVICE " + S + " - Version 1.12.02.01\n>>> SERVICE " + S + " is already installed.\n>>> SERVICE " + S +
         " ist bereits installiert.\n>>> SERVICE " + S + " State[UNKNOWN].\n",
     {}, {}, false},
    {"version not installed", {"-v"}, SHostSetup(),
     ">>> SERVICE " + S + " - Version 1.12.02.01\n>>> SERVICE " + S + " - is not installed\n>>> SERVICE " + S +
         " - ist nicht installiert.\n",
     {}, {}, false},
    {"-v with one more argument matches no row", {"-v", "x"}, Installed(), "", {}, {}, false},
    {"install", {"-i"}, SHostSetup(), kInstalling + kInstalled, {3000}, {"install"}, false},
    {"install after 5000 ms", {"-i", "5000"}, SHostSetup(),
     ">>> SERVICE " + S + " - Delay/Verz\xF6gerung 5000ms  \n" + kInstalling + kInstalled, {5000, 3000}, {"install"},
     false},
    {"install delay that is no number", {"-i", "abc"}, SHostSetup(),
     ">>> SERVICE " + S + " - Delay/Verz\xF6gerung 0ms  \n" + kInstalling + kInstalled, {0, 3000}, {"install"}, false},
    {"install delay -1 is no number either", {"-i", "-1"}, SHostSetup(),
     ">>> SERVICE " + S + " - Delay/Verz\xF6gerung 0ms  \n" + kInstalling + kInstalled, {0, 3000}, {"install"}, false},
    {"install already installed", {"-i"}, Installed(), kAlready, {}, {}, false},
    {"install fails", {"-i"}, With(SHostSetup(), [](SHostSetup& s) { s.installOk = false; }),
     kInstalling + "### SERVICE " + S + " ERROR : failed to install !!!\n### SERVICE " + S +
         " ERROR : konnte nicht installiert werden !!!\n" + kDetail,
     {6000}, {"install"}, true},
    {"uninstall", {"-u"}, Installed(),
     ">>> SERVICE " + S + " - Try to uninstall automatically. Please wait ...\n>>> SERVICE " + S +
         " - Versuche die automatiche Entfernung. Bitte warten ...\n" + kUninstalled,
     {3000}, {"uninstall"}, false},
    {"uninstall not installed", {"-u"}, SHostSetup(),
     ">>> SERVICE " + S + " is not installed.\n>>> SERVICE " + S + " ist nicht installiert.\n", {}, {}, false},
    {"start", {"-s"}, Installed(),
     ">>> SERVICE " + S + " - Try to start. Please wait ...\n>>> SERVICE " + S + " - Startversuch. Bitte warten ...\n" +
         kStarted,
     {3000}, {"start"}, false},
    {"start fails", {"-s"}, With(Installed(), [](SHostSetup& s) { s.startOk = false; }),
     ">>> SERVICE " + S + " - Try to start. Please wait ...\n>>> SERVICE " + S + " - Startversuch. Bitte warten ...\n" +
         "### SERVICE " + S + " ERROR : Could not started !!!\n### SERVICE " + S +
         " ERROR : Konnte nicht gestartet werden !!!\n" + kDetail,
     {6000}, {"start"}, true},
    {"start not installed", {"-s"}, SHostSetup(),
     ">>> SERVICE " + S + " is not installed\n>>> SERVICE " + S + " ist nicht installiert.\n", {}, {}, false},
    {"stop", {"-e"}, Installed(),
     ">>> SERVICE " + S + " - Try to stop. Please wait ...\n>>> SERVICE " + S + " - Stopversuch. Bitte warten ...\n" +
         ">>> SERVICE " + S + " stoped\n>>> SERVICE " + S + " beendet\n",
     {3000}, {"stop"}, false},
    {"stop fails with the stop's own code and text", {"-e"}, With(Installed(), [](SHostSetup& s) { s.stopOk = false; }),
     ">>> SERVICE " + S + " - Try to stop. Please wait ...\n>>> SERVICE " + S + " - Stopversuch. Bitte warten ...\n" +
         "### SERVICE " + S + " ERROR : Could not stoped !!!\n### SERVICE " + S +
         " ERROR : Konnte nicht angehalten werden !!!\n    Error (0) [STOP_PENDING]\n",
     {6000}, {"stop"}, true},
    {"install and start", {"-is"}, SHostSetup(), kInstalling + kInstalled + kStarted, {3000}, {"install", "start"},
     false},
    {"install and start when installed", {"-is"}, Installed(), kAlready + kStarted, {3000, 3000}, {"start"}, false},
    {"install and start: no start after a failed install", {"-is"},
     With(SHostSetup(), [](SHostSetup& s) { s.installOk = false; }),
     kInstalling + "### SERVICE " + S + " ERROR : failed to install !!!\n### SERVICE " + S +
         " ERROR : konnte nicht installiert werden !!!\n" + kDetail,
     {6000}, {"install"}, true},
    {"stop and uninstall", {"-eu"}, Installed(),
     ">>> SERVICE " + S + " stoped\n>>> SERVICE " + S + " beendet\n" + kUninstalled, {3000}, {"stop", "uninstall"},
     false},
    {"stop and uninstall when not installed still uninstalls", {"-eu"},
     With(SHostSetup(), [](SHostSetup& s) { s.uninstallOk = false; }),
     ">>> SERVICE " + S + " - is not installed\n>>> SERVICE " + S + " - ist nicht installiert.\n### SERVICE " + S +
         " ERROR : Could not uninstall !!!\n### SERVICE " + S + " ERROR : Konnte nicht entfernt werden !!!\n" +
         kDetail,
     {3000, 6000}, {"uninstall"}, true},
    {"provider add", {"-ti"}, SHostSetup(),
     kTspInstalling + ">>> TSP QuellTAPIvox installed.\n>>> TSP QuellTAPIvox installiert.\n", {3000},
     {"tsp add QuellTAPIvox"}, false},
    {"provider add after a delay (TSP form)", {"-TI", "250"}, SHostSetup(),
     ">>> TSP " + S + " - Delay/Verz\xF6gerung 250ms  \n" + kTspInstalling +
         ">>> TSP QuellTAPIvox installed.\n>>> TSP QuellTAPIvox installiert.\n",
     {250, 3000}, {"tsp add QuellTAPIvox"}, false},
    {"provider add and configure: no full stop", {"-tic"}, SHostSetup(),
     kTspInstalling + ">>> TSP QuellTAPIvox installed\n>>> TSP QuellTAPIvox installiert.\n", {3000},
     {"tsp add QuellTAPIvox configure"}, false},
    {"provider add fails with the TAPI code and name", {"-ti"}, With(SHostSetup(), [](SHostSetup& s) {
         s.providerResult = 0;
         // Has the top bit set to show that the code is printed as a signed number: 0x80000056 is
         // 2147483734, and less 4294967296 that is -2147483562.
         s.providerError = 0x80000056;
         s.providerText = "LINEERR_NOMULTIPLEINSTANCE";
     }),
     kTspInstalling + "### TSP QuellTAPIvox ERROR: failed to install !!!\n### TSP QuellTAPIvox ERROR: konnte nicht "
                      "installiert werden !!!\n    Error (-2147483562) [LINEERR_NOMULTIPLEINSTANCE]\n",
     {6000}, {"tsp add QuellTAPIvox"}, true},
    {"provider remove", {"-tu"}, SHostSetup(),
     kTspRemoving + ">>> TSP QuellTAPIvox uninstalled\n>>> TSP QuellTAPIvox entfernt\n", {3000},
     {"tsp remove QuellTAPIvox"}, false},
    {"provider remove fails with the TAPI code, not the last error", {"-tu"}, With(SHostSetup(), [](SHostSetup& s) {
         s.providerResult = 0;
         // providerError stays 0 here, so the expected "Error (0)" cannot come from LastError,
         // which would give 1060.
         s.providerText = "VY_LINEERR_UNKNOWN";
     }),
     kTspRemoving + "### TSP QuellTAPIvox ERROR: Could not remove !!!\n### TSP QuellTAPIvox ERROR: konnte nicht "
                    "entfernt werden !!!\n    Error (0) [VY_LINEERR_UNKNOWN]\n",
     {6000}, {"tsp remove QuellTAPIvox"}, true},
    {"provider configure prints nothing", {"-tc"}, SHostSetup(), "", {}, {"tsp configure QuellTAPIvox"}, false},
    {"provider configure that fails", {"-tc"}, With(SHostSetup(), [](SHostSetup& s) { s.providerResult = 0; }), "", {},
     {"tsp configure QuellTAPIvox"}, true},
    {"open joins its arguments without blanks", {"-o", "D:\\a", "b.txt"}, SHostSetup(),
     "### SERVICE " + S + " : try to open [D:\\ab.txt]\n### SERVICE " + S + " : opened\n", {6000},
     {"open D:\\ab.txt"}, false},
    {"open fails: the detail without its own sleep", {"-o", "x.txt"},
     With(SHostSetup(), [](SHostSetup& s) { s.openOk = false; }),
     "### SERVICE " + S + " : try to open [x.txt]\n### SERVICE " + S + " : couldn't open !!!\n" + kDetail, {6000},
     {"open x.txt"}, true},
    {"-o alone matches no row", {"-o"}, SHostSetup(), "", {}, {}, false},
    {"an unknown switch", {"-x"}, SHostSetup(), "", {}, {}, false},
    {"install and start waiting, already installed", {"-isw"}, Installed(),
     ">>> " + S + " is already installed\n*\n>>> " + S + " started.\n", {200}, {"start"}, false},
    {"install and start waiting: 300 and 300 become 1000", {"-isw", "300", "300"},
     With(SHostSetup(), [](SHostSetup& s) { s.installTakes = false; }),
     kInstalling + "#\n>>> " + S + " installed\n\n>>> " + S + " installiert\n###\n>>> " + S + " installed\n\n>>> " + S +
         " installiert\n#\n### ERROR: " + S + " failed to install. Err(1060) ErrStr[system text 1060]\n",
     {200, 200, 200, 200, 200, 2000}, {"install", "install"}, true},
};

class SwitchTableTest : public ::testing::TestWithParam<SSwitchCase> {};

// Runs one row on a host of its own, so no row depends on another, and compares everything the run
// left behind.
TEST_P(SwitchTableTest, PrintsItsLinesSleepsAndActs) {
    const SSwitchCase& row = GetParam();
    CFakeHost host(row.setup);
    // The program name comes first, as in argv; the switch is the second entry.
    std::vector<std::string> args{"QuellTAPIvox_CIDservice.exe"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const SVyCommandLineResult outcome = RunCommandLine(host, kName, args);

    // 0 for failing and unmatched rows as well. Failure is reported only through the failed flag
    // checked below.
    EXPECT_EQ(outcome.result, 0u);
    EXPECT_EQ(host.output, kEnter + row.args[0] + "]\n" + row.lines + kLeave);
    std::vector<std::uint32_t> sleeps = row.sleeps;
    // The closing wait comes in every row, even when no switch matched, so the table leaves it
    // out.
    sleeps.push_back(2000);
    EXPECT_EQ(host.sleeps, sleeps);
    EXPECT_EQ(host.calls, row.calls);
    EXPECT_EQ(outcome.failed, row.failed);
}

INSTANTIATE_TEST_SUITE_P(Switches, SwitchTableTest, ::testing::ValuesIn(kSwitchCases),
                         [](const ::testing::TestParamInfo<SSwitchCase>& info) {
                             // Test names may hold only letters, digits and underscores, which
                             // rules out the labels. The index counts from 0, so a row inserted in
                             // the middle renumbers those after it.
                             return "Row" + std::to_string(info.index);
                         });

TEST(CommandLineTest, WithoutArgumentsPrintsTheUsageAndAsksForTheDispatcher) {
    // Braces, because with parentheses this would declare a function instead of a host.
    CFakeHost host{SHostSetup()};
    const SVyCommandLineResult outcome = RunCommandLine(host, kName, {"QuellTAPIvox_CIDservice.exe"});
    // A value of its own, distinct from the 0 of a handled switch, tells the caller that no
    // argument was given.
    EXPECT_EQ(outcome.result, K_VYCMDLINE_NO_ARGUMENT);
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(std::count(host.output.begin(), host.output.end(), '\n'), 14);
    // Searching backwards from position 0 can only match at the start, so this also shows that no
    // Enter line is printed first.
    EXPECT_EQ(host.output.rfind(">>> Please use following parameters:\n", 0), 0u);
    EXPECT_NE(host.output.find("    -o [path\\file]           -> open file\n"), std::string::npos);
    // The usage does not mention -isw, although the switch works.
    EXPECT_EQ(host.output.find("-isw"), std::string::npos);
    // Not even the closing 2000 ms, which every run with a switch has.
    EXPECT_TRUE(host.sleeps.empty());
}

// Install passes at n = 5, 4, 3, 2, 1 with attempts in the first and the middle one; the
// start passes alike once installed.
TEST(CommandLineTest, InstallAndStartWaitingTriesInTheFirstAndMiddlePasses) {
    SHostSetup setup;
    // Here the install itself reports failure, unlike the table row where it claims success
    // without taking effect.
    setup.installOk = false;
    CFakeHost host(setup);
    RunCommandLine(host, kName, {"p", "-isw"});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"install", "install"}));
    EXPECT_EQ(std::count(host.output.begin(), host.output.end(), '#'), 5 + 3);  // five passes and the "###" of the error line
    // Counts only the waits of the passes, since the list also holds the longer ones at the end.
    EXPECT_EQ(std::count(host.sleeps.begin(), host.sleeps.end(), 200u), 5);

    // With the service already present the install passes are skipped and only the start passes
    // remain.
    SHostSetup startFails = Installed();
    startFails.startOk = false;
    CFakeHost starting(startFails);
    const SVyCommandLineResult outcome = RunCommandLine(starting, kName, {"p", "-isw"});
    EXPECT_EQ(starting.calls, (std::vector<std::string>{"start", "start"}));
    // A start that works at once leaves one star and one wait of 200, as in the table row. All
    // five appear only because both attempts fail.
    EXPECT_EQ(std::count(starting.output.begin(), starting.output.end(), '*'), 5);
    EXPECT_NE(starting.output.find("\n### ERROR: Could not start " + S + ". Err(1060) ErrStr[system text 1060]\n"),
              std::string::npos);
    EXPECT_TRUE(outcome.failed);
}

// -ti and -tic put the dialog's GUI descriptions from beside the program into the provider's
// data folder before the provider is added; a file that could not be put there is reported and
// the provider is still added.
TEST(CommandLineTest, ProviderAddCopiesTheGuiFilesIntoTheDataFolderFirst) {
    // In the form CopyFileTo records, source and target joined by an arrow. The file name stays
    // the same in both folders.
    const std::string kDe = "D:\\setup\\QuellTAPIvox_GUI_de.xml -> C:\\ProgramData\\QuellTAPIvox\\QuellTAPIvox_GUI_de.xml";
    const std::string kEn = "D:\\setup\\QuellTAPIvox_GUI_en.xml -> C:\\ProgramData\\QuellTAPIvox\\QuellTAPIvox_GUI_en.xml";
    const std::string kWarnEn =
        "### TSP QuellTAPIvox WARNING: GUI file QuellTAPIvox_GUI_en.xml not copied to [C:\\ProgramData\\QuellTAPIvox]\n"
        "### TSP QuellTAPIvox WARNUNG: GUI-Datei QuellTAPIvox_GUI_en.xml nicht nach [C:\\ProgramData\\QuellTAPIvox] "
        "kopiert\n";
    // Without a data folder the brackets are empty and both files are reported, each in both
    // languages.
    const std::string kWarnNoFolder =
        "### TSP QuellTAPIvox WARNING: GUI file QuellTAPIvox_GUI_de.xml not copied to []\n"
        "### TSP QuellTAPIvox WARNUNG: GUI-Datei QuellTAPIvox_GUI_de.xml nicht nach [] kopiert\n"
        "### TSP QuellTAPIvox WARNING: GUI file QuellTAPIvox_GUI_en.xml not copied to []\n"
        "### TSP QuellTAPIvox WARNUNG: GUI-Datei QuellTAPIvox_GUI_en.xml nicht nach [] kopiert\n";
    const std::string kAdded = ">>> TSP QuellTAPIvox installed.\n>>> TSP QuellTAPIvox installiert.\n";
    const struct {
        const char* label;
        std::string option;
        SHostSetup setup;
        std::vector<std::string> copies;
        std::string warnings;
        // What follows the warnings directly: the success lines, or the error lines with their
        // detail.
        std::string after;
        bool failed;
    } cases[] = {
        {"both copied", "-ti", SHostSetup(), {kDe, kEn}, "", kAdded, false},
        {"with the configuration too", "-tic", SHostSetup(), {kDe, kEn}, "",
         ">>> TSP QuellTAPIvox installed\n>>> TSP QuellTAPIvox installiert.\n", false},
        {"one copy fails: reported, the provider still added", "-ti",
         With(SHostSetup(), [](SHostSetup& s) { s.uncopied = {"QuellTAPIvox_GUI_en.xml"}; }), {kDe, kEn}, kWarnEn,
         kAdded, false},
        {"no data folder: nothing copied, both reported", "-ti",
         With(SHostSetup(), [](SHostSetup& s) { s.dataFolder.clear(); }), {}, kWarnNoFolder, kAdded, false},
        {"copied also when the add then fails", "-ti", With(SHostSetup(), [](SHostSetup& s) { s.providerResult = 0; }),
         {kDe, kEn}, "",
         "### TSP QuellTAPIvox ERROR: failed to install !!!\n### TSP QuellTAPIvox ERROR: konnte nicht installiert "
         "werden !!!\n    Error (0) []\n",
         true},
    };
    for (const auto& c : cases) {
        CFakeHost host(c.setup);
        const SVyCommandLineResult result = RunCommandLine(host, kName, {"program", c.option});
        // The order counts, German before English. The case with one failing copy still lists
        // both, because the attempt is recorded.
        EXPECT_EQ(host.copies, c.copies) << c.label;
        EXPECT_TRUE(host.copiedBeforeAdd) << c.label;
        EXPECT_EQ(host.folderAsked, "QuellTAPIvox") << c.label;
        // Searched as one joined string, so the warnings must stand right between the announcement
        // and the outcome, and a case without warnings fails if one is printed. The Enter and
        // Leave lines around it are left to the table.
        EXPECT_NE(host.output.find(kTspInstalling + c.warnings + c.after), std::string::npos) << c.label << "\n"
                                                                                             << host.output;
        // A file that was not copied does not make the run fail; only the result of the add
        // counts.
        EXPECT_EQ(result.failed, c.failed) << c.label;
    }
    // Other switches copy nothing.
    for (const char* option : {"-tu", "-tc", "-v"}) {
        CFakeHost host{SHostSetup()};
        RunCommandLine(host, kName, {"program", option});
        EXPECT_TRUE(host.copies.empty()) << option;
        // These switches do not even ask for the folder.
        EXPECT_TRUE(host.folderAsked.empty()) << option;
    }
}

TEST(CommandLineTest, TheProviderBaseNameIsTheServiceNameUpToItsFirstUnderscore) {
    // One host serves both runs, so calls collects them in order. "Plain" has no underscore and
    // stays whole, "A_B_C" is cut to "A".
    CFakeHost host{SHostSetup()};
    RunCommandLine(host, "Plain", {"p", "-tc"});
    RunCommandLine(host, "A_B_C", {"p", "-tc"});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"tsp configure Plain", "tsp configure A"}));
}

TEST(CommandLineTest, DelayArgumentsReadOnlyUnsignedNumbers) {
    struct {
        const char* text;
        // The leading number counts and the rest is ignored, so "12ms" is 12. Text without a
        // leading number, the empty string included, gives 0. A minus sign also gives 0, even
        // after a blank; read as an unsigned 32-bit value, -1 would wrap to 4294967295 ms, a wait
        // of about 49 days.
        std::uint32_t ms;
    } const cases[] = {{"5000", 5000}, {"abc", 0}, {"-1", 0}, {" -7", 0}, {"+12", 12}, {"12ms", 12}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(VyDelayArgument(c.text), c.ms) << c.text;
}

}  // namespace
