// A whole run of the provider writes no secret of a phone. The phone asks for a login with a
// password and guards its advanced pages with an admin password; the provider is its traced
// form, whose framework trace lines are on and written to a file by the service program's log
// thread. After lines, an incoming call answered and ended, and a make call, nothing the
// provider wrote holds the password, the admin password, the Base64 form of login and password
// or an "Authorization" value: no trace line, no other file in its data folder, beside the test
// or in the temporary folder, no debug output of the process, no text TAPI reads back. The phone
// was sent all of them, so the provider had them in hand.
#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>

#include "road_fixture_win32.h"

#ifndef DBG_PRINTEXCEPTION_WIDE_C
#define DBG_PRINTEXCEPTION_WIDE_C 0x4001000AL
#endif

namespace {

const std::string kLogin = "road-user";
const std::string kPassword = "Rd7-Kz9!qW";
const std::string kAdminPassword = "Adm-Qx4-Lp8";
const std::string kBasicValue = "cm9hZC11c2VyOlJkNy1LejkhcVc=";  // road-user:Rd7-Kz9!qW

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Utf16(const std::string& text) {
    std::string wide;
    for (char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

// The secrets the bytes hold, as text or as UTF-16, any letter case.
std::vector<std::string> SecretsIn(const std::string& bytes) {
    const std::string lower = Lower(bytes);
    std::vector<std::string> found;
    for (const std::string& secret : {kPassword, kAdminPassword, kBasicValue, std::string("Authorization")}) {
        const std::string wanted = Lower(secret);
        if (lower.find(wanted) != std::string::npos || lower.find(Utf16(wanted)) != std::string::npos) {
            found.push_back(secret);
        }
    }
    return found;
}

// The debug output of every module of the process: OutputDebugString raises an exception that
// the vectored handler sees first, and lets go on.
class CDebugOutput {
public:
    CDebugOutput() {
        s_self = this;
        m_handler = ::AddVectoredExceptionHandler(1, &Handler);
    }
    ~CDebugOutput() {
        ::RemoveVectoredExceptionHandler(m_handler);
        s_self = nullptr;
    }
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_texts;
    }

private:
    static LONG CALLBACK Handler(EXCEPTION_POINTERS* info) {
        const EXCEPTION_RECORD* record = info->ExceptionRecord;
        CDebugOutput* self = s_self;
        if (self == nullptr || record->NumberParameters < 2 || record->ExceptionInformation[1] == 0) {
            return EXCEPTION_CONTINUE_SEARCH;
        }
        const std::size_t length = static_cast<std::size_t>(record->ExceptionInformation[0]);
        std::string text;
        if (record->ExceptionCode == DBG_PRINTEXCEPTION_C) {
            text.assign(reinterpret_cast<const char*>(record->ExceptionInformation[1]), length);
        } else if (record->ExceptionCode == static_cast<DWORD>(DBG_PRINTEXCEPTION_WIDE_C)) {
            text.assign(reinterpret_cast<const char*>(record->ExceptionInformation[1]), length * sizeof(wchar_t));
        } else {
            return EXCEPTION_CONTINUE_SEARCH;
        }
        std::lock_guard<std::mutex> lock(self->m_lock);
        self->m_texts.push_back(std::move(text));
        return EXCEPTION_CONTINUE_SEARCH;
    }

    static CDebugOutput* s_self;
    PVOID m_handler = nullptr;
    std::mutex m_lock;
    std::vector<std::string> m_texts;
};

CDebugOutput* CDebugOutput::s_self = nullptr;

bool Later(const FILETIME& a, const FILETIME& b) { return ::CompareFileTime(&a, &b) >= 0; }

std::string ReadWholeFile(const std::string& path) {
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string text;
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    ::CloseHandle(file);
    return text;
}

// The files of the folder (and its sub-folders when asked) written from the moment on, by path.
void FilesSince(const std::string& folder, const FILETIME& since, bool deep,
                std::vector<std::pair<std::string, std::string>>& files) {
    WIN32_FIND_DATAA found;
    const HANDLE walk = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    if (walk == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        const std::string path = folder + "\\" + name;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if (deep && name != "." && name != "..") FilesSince(path, since, deep, files);
        } else if (Later(found.ftLastWriteTime, since) && found.nFileSizeHigh == 0 && found.nFileSizeLow < (64u << 20)) {
            files.emplace_back(path, ReadWholeFile(path));
        }
    } while (::FindNextFileA(walk, &found));
    ::FindClose(walk);
}

}  // namespace

class RoadSecretsTest : public CRoadFixture {
protected:
    // Keeps what TAPI read back from the provider: the device capabilities and call infos.
    void KeepDevCaps(DWORD deviceId) {
        CTspiGuarded caps(4096);
        if (provider.getDevCaps(deviceId, 0x20002, 0, caps.As<LINEDEVCAPS>()) == 0) m_texts.push_back(caps.Bytes());
        caps.Seal();
    }
    void KeepCallInfo(const CRoadCall& call) {
        CTspiGuarded info(8192);
        if (provider.getCallInfo(call.hdCall, info.As<LINECALLINFO>()) == 0) m_texts.push_back(info.Bytes());
        info.Seal();
    }

    std::vector<std::string> m_texts;
};

TEST_F(RoadSecretsTest, AWholeRunWritesNoPasswordAndNoAuthorizationValue) {
    FILETIME start;
    ::GetSystemTimeAsFileTime(&start);
    CDebugOutput debug;
    ::OutputDebugStringA("road secrets: debug output is taken\n");
    {
        const std::vector<std::string> taken = debug.Texts();
        ASSERT_TRUE(std::any_of(taken.begin(), taken.end(), [](const std::string& t) {
            return t.find("debug output is taken") != std::string::npos;
        })) << "the test sees the process's debug output";
    }

    const std::string address = "127.0.0.77";
    CRoadPhone& phone = AddPhone("P1", address, {{"100", "Office"}, {"200", "Front Desk"}});
    phone.login = kLogin;
    phone.password = kPassword;
    phone.adminPassword = kAdminPassword;
    ASSERT_EQ(phone.sim->Command("user " + kLogin + " " + kPassword), "OK");
    ASSERT_EQ(phone.sim->Command("admin " + kAdminPassword), "OK");
    ASSERT_TRUE(LoadProvider("QuellTAPIvoxTraced.tsp"));
    Start();
    ASSERT_TRUE(WaitForLines(2));
    for (const auto& line : lines) KeepDevCaps(line.second.deviceId);
    CRoadLine& office = Open("P1: Office");

    // An incoming call: offered, answered, ended on the phone.
    CRoadCall call;
    const std::string remote = "sip:0307654@" + address;
    ASSERT_TRUE(Ring(phone, office, "call-s", remote, call));
    ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_OFFERING));
    KeepCallInfo(call);
    DRV_REQUESTID id = NextRequest();
    Async(id, provider.answer(id, call.hdCall, nullptr, 0));
    ASSERT_TRUE(PhoneCallback(phone, "ConnectedCall", "call-s", remote));
    ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_CONNECTED));
    KeepCallInfo(call);
    ASSERT_TRUE(PhoneCallback(phone, "DisConnectedCall", "call-s", remote));
    ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_IDLE));
    EXPECT_EQ(provider.closeCall(call.hdCall), 0);
    check.NoteCallClosed(call.htCall, recorder.Count());

    // A make call, dropped when it was placed.
    CRoadCall made;
    made.htCall = reinterpret_cast<HTAPICALL>(0x6200);
    check.NoteMadeCall(made.htCall);
    id = NextRequest();
    const LONG placed = Async(id, provider.makeCall(id, office.hdLine, made.htCall, &made.hdCall, L"0301234", 0, nullptr));
    EXPECT_NE(placed, 0x7FFFFFFF) << "the make call completes";
    if (placed == 0) {
        KeepCallInfo(made);
        id = NextRequest();
        Async(id, provider.drop(id, made.hdCall, nullptr, 0));
        WaitCallState(made, LINECALLSTATE_IDLE);
        EXPECT_EQ(provider.closeCall(made.hdCall), 0);
        check.NoteCallClosed(made.htCall, recorder.Count());
    }
    Close(office);
    // The log thread writes its file a last time when the server thread ends in the shutdown.
    EXPECT_EQ(Shutdown(), 0);
    // Taken before any check: a failure's own text goes to the debug output too.
    const std::vector<std::string> debugTexts = debug.Texts();

    // The phone was sent the login's authorisation and the admin password.
    bool authorised = false, adminSent = false;
    for (const CSimRequest& request : phone.sim->Log()) {
        authorised = authorised || request.head.find("Authorization: Basic " + kBasicValue) != std::string::npos;
        for (const auto& field : request.form) adminSent = adminSent || field.second == kAdminPassword;
    }
    EXPECT_TRUE(authorised) << "the phone got the login";
    EXPECT_TRUE(adminSent) << "the phone got the admin password";

    // What the provider wrote.
    std::vector<std::pair<std::string, std::string>> files;
    FilesSince(dataFolder, start, true, files);
    FilesSince(RoadProgramFolder(), start, false, files);
    char temp[MAX_PATH] = {};
    const DWORD tempLength = ::GetTempPathA(MAX_PATH, temp);
    if (tempLength > 1 && tempLength < MAX_PATH) FilesSince(std::string(temp, tempLength - 1), start, false, files);
    const std::string settingsFile = ProductFolder() + "\\QuellTAPIvox.xml";
    const std::string traceFile = ProductFolder() + "\\QuellTAPIvoxTrace.dlg";
    bool traced = false;
    for (const auto& file : files) {
        // The settings file is where the secrets are kept; the test wrote it.
        if (Lower(file.first) == Lower(settingsFile)) continue;
        if (Lower(file.first) == Lower(traceFile)) {
            // The trace holds the lines of the worker pool and of the phone's worker.
            traced = file.second.find("started >") != std::string::npos;
        }
        for (const std::string& secret : SecretsIn(file.second)) ADD_FAILURE() << file.first << " holds " << secret;
    }
    EXPECT_TRUE(traced) << "the trace file holds the provider's trace lines: " << traceFile;
    for (const std::string& text : debugTexts) {
        for (const std::string& secret : SecretsIn(text)) ADD_FAILURE() << "debug output holds " << secret << ": " << text;
    }
    EXPECT_GE(m_texts.size(), 3u);
    for (const std::string& text : m_texts) {
        for (const std::string& secret : SecretsIn(text)) ADD_FAILURE() << "a text TAPI read holds " << secret;
    }
}
