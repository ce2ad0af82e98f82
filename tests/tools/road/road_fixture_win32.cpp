/*
 * Plays TAPI's part towards the provider and runs simulated phones for it to talk to. Phones are
 * added first, because LoadProvider writes them into the settings file before it loads the module;
 * Start then initialises the provider, WaitForLines takes in its lines and Open gives one a
 * handle. From there on the provider's callbacks land in the recorder, and the waiting methods
 * search its records for a line, a call or a request. The check is told of requests and closed
 * handles as they happen, and TearDown judges the whole record after the unload.
 */
#include "road_fixture_win32.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "tests/net/test_ports_win32.h"

namespace {

// Each UTF-16 unit outside ASCII becomes one '?', so the length stays the same and a surrogate
// pair gives two.
std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (wchar_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

bool WriteFileText(const std::string& path, const std::string& text) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as a failure too, so the provider is not loaded on half a settings
    // file.
    const bool ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    ::CloseHandle(file);
    return ok;
}

}  // namespace

std::string RoadProgramFolder() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    // Cuts from the last separator on, so the folder comes without a trailing one:
    // "C:\\t\\road.exe" gives "C:\\t". Callers add their own backslash.
    folder.resize(folder.find_last_of("\\/"));
    return folder;
}

void CRoadFixture::SetUp() {
    // A data folder of this process: the provider finds it through the machine's "Common
    // AppData" shell folder, which names %ProgramData%.
    dataFolder = RoadProgramFolder() + "\\road_data_" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(dataFolder.c_str(), nullptr);
    ::CreateDirectoryA((dataFolder + "\\QuellTAPIvox").c_str(), nullptr);
    ASSERT_TRUE(::SetEnvironmentVariableA("ProgramData", dataFolder.c_str()));
}

// The order matters: shut down, count the callbacks, unload, wait for the threads, then compare. A
// test that never loaded the provider skips to the cleaning up.
void CRoadFixture::TearDown() {
    if (m_loaded) {
        // Shutdown may already have been called by the test; the flag keeps the provider from
        // being shut down twice.
        if (!m_shutDown) Shutdown();
        const std::size_t before = recorder.Count();
        provider.Unload();
        EXPECT_TRUE(VyTspiThreadsBackTo(m_threadsBefore, 20000))
            << "threads of the provider are left: " << VyTspiThreadCount() << ", before the load " << m_threadsBefore;
        // Counted again after the wait has run out, so the start of each thread is listed only
        // when some are really left.
        if (VyTspiThreadCount() > m_threadsBefore) {
            for (const std::string& thread : VyTspiThreadStarts()) ADD_FAILURE() << thread;
        }
        EXPECT_EQ(recorder.Count(), before) << "callbacks after the unload";
        // Judged after the unload, so callbacks that came during shutdown and unload are part of
        // the record.
        for (const std::string& fault : RecordFaults()) ADD_FAILURE() << fault;
    }
    // The phones outlive the provider, which can still talk to them while it shuts down.
    phones.clear();
    // The settings file and whatever the provider wrote beside it.
    WIN32_FIND_DATAA found;
    const HANDLE walk = ::FindFirstFileA((ProductFolder() + "\\*").c_str(), &found);
    if (walk != INVALID_HANDLE_VALUE) {
        do {
            // Leaves out "." and ".." as well as real subfolders. RemoveDirectory takes only an
            // empty folder, so the files have to go first.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                ::DeleteFileA((ProductFolder() + "\\" + found.cFileName).c_str());
            }
        } while (::FindNextFileA(walk, &found));
        ::FindClose(walk);
    }
    ::RemoveDirectoryA(ProductFolder().c_str());
    ::RemoveDirectoryA(dataFolder.c_str());
}

// Call it before LoadProvider: a phone added later is not in the settings file. The returned
// reference stays good when more phones are added, since the vector holds pointers, until TearDown
// clears them.
CRoadPhone& CRoadFixture::AddPhone(const std::string& name, const std::string& address,
                                   const std::vector<std::pair<std::string, std::string>>& identities) {
    auto phone = std::make_unique<CRoadPhone>();
    phone->name = name;
    phone->sim = std::make_unique<CSimPhone>(address);
    EXPECT_TRUE(phone->sim->IsReady()) << "the simulated phone on " << address << " does not run";
    // This port goes into the settings as the profile's hostport; the phone's own HTTP port is a
    // different one, kept by the simulation.
    phone->listenPort = TakeTestPorts(1).front();
    EXPECT_EQ(phone->sim->Command("identities clear"), "OK");
    for (const auto& identity : identities) {
        EXPECT_EQ(phone->sim->Command("identity " + identity.first + " " + address + " on " + identity.second), "OK");
    }
    phones.push_back(std::move(phone));
    return *phones.back();
}

// The values are put in without escaping, so names and passwords must hold no XML markup
// characters.
std::string CRoadFixture::SettingsText() const {
    std::string text =
        "<?xml version=\"1.0\"?><SNOMMS_DEFAULT><flagusetsp>TRUE</flagusetsp>"
        "<flagenablenotify>TRUE</flagenablenotify><SNOM_PHONE_PROFILE_HANDLER identifier=\"\">";
    // The numbers TAPI dials reach the phone as they are: wine's TAPI has no country rules, so
    // once another test has seeded a telephony location in the shared prefix the dialling rules
    // would put its city code before every long number, and the road would depend on the order
    // the tests ran in.
    for (const auto& phone : phones) {
        text += "<SNOM_PHONE_PROFILE identifier=\"" + phone->name + "\"><hostport>" +
                std::to_string(phone->listenPort) + "</hostport><userlogin>" + phone->login + "</userlogin><userpassword>" +
                phone->password + "</userpassword><adminpassword>" + phone->adminPassword +
                "</adminpassword><flagoutgoingnumberssuppressmodification>TRUE</flagoutgoingnumberssuppressmodification>"
                "<flaguseactionurldata>" +
                (phone->actionUrls ? "TRUE" : "FALSE") + "</flaguseactionurldata><COMPUTER_IDENT identifier=\"\"><ipaddr>" +
                phone->sim->GetAddress() + "</ipaddr><port>" + std::to_string(phone->sim->GetHttpPort()) +
                "</port></COMPUTER_IDENT></SNOM_PHONE_PROFILE>";
    }
    return text + "</SNOM_PHONE_PROFILE_HANDLER></SNOMMS_DEFAULT>";
}

bool CRoadFixture::LoadProvider(const std::string& file) {
    if (!WriteFileText(ProductFolder() + "\\QuellTAPIvox.xml", SettingsText())) return false;
    // Taken before the load, as the baseline that TearDown expects the thread count to return to.
    m_threadsBefore = VyTspiThreadCount();
    const std::vector<std::string> missing = provider.Load(RoadProgramFolder() + "\\" + file);
    // Set even when exports are missing, so that TearDown still unloads a module that did load.
    m_loaded = provider.module != nullptr;
    for (const std::string& name : missing) ADD_FAILURE() << name << " is not exported";
    return m_loaded && missing.empty();
}

// Follows the order TAPI uses: negotiate the version, ask for the number of devices, then pass
// that number to init. The provider must be loaded, since these are its exported functions.
DWORD CRoadFixture::Start() {
    DWORD version = 0;
    // No line has an id yet, so INITIALIZE_NEGOTIATION stands in for the device id.
    EXPECT_EQ(provider.negotiate(INITIALIZE_NEGOTIATION, 0x10004, 0x20002, &version), 0);
    DWORD count = 0, phoneCount = 0;
    EXPECT_EQ(provider.enumDevices(K_PERMANENT_ID, &count, &phoneCount, reinterpret_cast<HPROVIDER>(0x4711),
                                   &CVyCallbackRecorder::LineEvent, nullptr),
              0);
    DWORD options = 0;
    EXPECT_EQ(provider.init(0x20002, K_PERMANENT_ID, 0, 0, count, 0, &CVyCallbackRecorder::Completion, &options), 0);
    for (DWORD id = 0; id < count; ++id) {
        CRoadLine line;
        line.deviceId = id;
        line.name = LineName(id);
        // Lines are keyed by name, so two lines of the same name would share one entry, and a line
        // whose caps cannot be read is filed under the empty name.
        lines[line.name] = line;
    }
    // Lines created later get the ids that follow: with two lines at the start, ids 0 and 1 are
    // taken and the next is 2.
    m_nextDeviceId = count;
    return count;
}

std::string CRoadFixture::LineName(DWORD deviceId) {
    CTspiGuarded caps(1024);
    if (provider.getDevCaps(deviceId, 0x20002, 0, caps.As<LINEDEVCAPS>()) != 0) return std::string();
    // The caps hold the name as an offset and a size, so the positions of these two fields are
    // passed and not the text itself.
    const std::string name =
        Narrow(caps.Text(offsetof(LINEDEVCAPS, dwLineNameOffset), offsetof(LINEDEVCAPS, dwLineNameSize)));
    caps.Seal();
    return name;
}

// Counts the lines known from Start together with those announced since, and returns at once when
// there are enough.
bool CRoadFixture::WaitForLines(std::size_t count, DWORD milliseconds) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    for (;;) {
        const std::vector<CVyCallbackSeen> creates = recorder.LineEvents(LINE_CREATE);
        // m_createsTaken lasts across calls, so a LINE_CREATE is answered once even if
        // WaitForLines is called again.
        for (; m_createsTaken < creates.size(); ++m_createsTaken) {
            const DWORD deviceId = m_nextDeviceId++;
            // param2 carries the provider's temporary id for the new line; this call ties it to
            // the device id TAPI would give. The name is read afterwards, because LineName asks by
            // that device id.
            EXPECT_EQ(provider.createLineDevice(static_cast<DWORD>(creates[m_createsTaken].param2), deviceId), 0);
            CRoadLine line;
            line.deviceId = deviceId;
            line.name = LineName(deviceId);
            lines[line.name] = line;
        }
        if (lines.size() >= count) return true;
        const ULONGLONG now = ::GetTickCount64();
        // Leaving here also keeps the unsigned subtraction below from wrapping round.
        if (now >= deadline) return false;
        const std::size_t seen = creates.size();
        // The condition counts the whole record against the number already handled, so a
        // LINE_CREATE that arrived just before the wait is not missed.
        recorder.WaitFor([seen](const std::vector<CVyCallbackSeen>& all) {
            std::size_t n = 0;
            for (const CVyCallbackSeen& s : all) n += s.kind == K_VYCALLBACK_LINEEVENT && s.message == LINE_CREATE;
            return n > seen;
        }, static_cast<DWORD>(deadline - now));
    }
}

CRoadLine& CRoadFixture::Open(const std::string& name) {
    // The name must be one that Start or WaitForLines has found, for instance "P1: Office"; the
    // map would add a blank entry for an unknown one.
    CRoadLine& line = lines[name];
    // Every opening gets a fresh handle, so events of an earlier opening of the same line are not
    // mistaken for the new one's.
    line.htLine = reinterpret_cast<HTAPILINE>(m_nextHtLine++);
    EXPECT_EQ(provider.open(line.deviceId, line.htLine, &line.hdLine, 0x20002, &CVyCallbackRecorder::LineEvent), 0)
        << name;
    return line;
}

void CRoadFixture::Close(CRoadLine& line) {
    EXPECT_EQ(provider.close(line.hdLine), 0);
    // The mark is set after close has returned; htLine is kept in the entry while hdLine is
    // cleared.
    check.NoteLineClosed(line.htLine, recorder.Count());
    line.hdLine = nullptr;
}

LONG CRoadFixture::Shutdown() {
    // Set before the call, so TearDown does not try again even when the shutdown answers with an
    // error.
    m_shutDown = true;
    const LONG answer = provider.shutdown(0x20002, K_PERMANENT_ID);
    check.NoteShutdown(recorder.Count());
    return answer;
}

// On a timeout the call is left as it was. Pass the recorder's count from before the ring as the
// start, or an older call on the line may be found.
bool CRoadFixture::WaitNewCall(const CRoadLine& line, std::size_t after, CRoadCall& call, DWORD milliseconds) {
    const HTAPILINE htLine = line.htLine;
    bool found = false;
    recorder.WaitFor([&](const std::vector<CVyCallbackSeen>& all) {
        for (const CVyCallbackSeen& s : all) {
            if (s.order >= after && s.kind == K_VYCALLBACK_LINEEVENT && s.message == LINE_NEWCALL &&
                s.htLine == htLine) {
                call.htCall = s.newHtCall;
                // LINE_NEWCALL brings the provider's own call handle in param1; requests need this
                // one, while the later events are matched by htCall.
                call.hdCall = reinterpret_cast<HDRVCALL>(s.param1);
                found = true;
                return true;
            }
        }
        return false;
    }, milliseconds);
    return found;
}

// Looks at the whole record, so a state the call has been in before satisfies it at once. For a
// state that comes a second time use WaitCallStateAfter.
bool CRoadFixture::WaitCallState(const CRoadCall& call, DWORD state, DWORD milliseconds) {
    const HTAPICALL htCall = call.htCall;
    return recorder.WaitFor([&](const std::vector<CVyCallbackSeen>& all) {
        for (const CVyCallbackSeen& s : all) {
            if (s.kind == K_VYCALLBACK_LINEEVENT && s.message == LINE_CALLSTATE && s.htCall == htCall &&
                s.param1 == state) {
                return true;
            }
        }
        return false;
    }, milliseconds);
}

namespace {

// Keeps the order of arrival and any repeats, which is what lets a count of states serve as a
// position.
std::vector<DWORD> StatesIn(const std::vector<CVyCallbackSeen>& all, HTAPICALL htCall) {
    std::vector<DWORD> states;
    for (const CVyCallbackSeen& s : all) {
        if (s.kind == K_VYCALLBACK_LINEEVENT && s.message == LINE_CALLSTATE && s.htCall == htCall) {
            states.push_back(static_cast<DWORD>(s.param1));
        }
    }
    return states;
}

}  // namespace

bool CRoadFixture::WaitCallStateAfter(const CRoadCall& call, std::size_t after, DWORD state, DWORD milliseconds) {
    const HTAPICALL htCall = call.htCall;
    // The condition runs under the recorder's lock: it reads the records it is handed.
    return recorder.WaitFor([&](const std::vector<CVyCallbackSeen>& all) {
        const std::vector<DWORD> states = StatesIn(all, htCall);
        // The min keeps the start within the list: with 3 states and a start of 3 the range is
        // empty and the wait goes on, until a fourth state is there to be compared.
        return std::find(states.begin() + static_cast<std::ptrdiff_t>(std::min(after, states.size())), states.end(),
                         state) != states.end();
    }, milliseconds);
}

std::vector<DWORD> CRoadFixture::CallStates(const CRoadCall& call) { return StatesIn(recorder.Seen(), call.htCall); }

std::string CRoadFixture::CallerId(const CRoadCall& call) {
    CTspiGuarded info(4096);
    // An empty result means either that the call info could not be read or that it holds no caller
    // id.
    if (provider.getCallInfo(call.hdCall, info.As<LINECALLINFO>()) != 0) return std::string();
    const std::string id =
        Narrow(info.Text(offsetof(LINECALLINFO, dwCallerIDOffset), offsetof(LINECALLINFO, dwCallerIDSize)));
    info.Seal();
    return id;
}

bool CRoadFixture::Ring(CRoadPhone& phone, const CRoadLine& line, const std::string& callId,
                        const std::string& remote, CRoadCall& call) {
    // A callback the phone has sent may not yet lead to a call while the worker is still setting
    // up, so it is sent again, up to 30 times with 3 seconds of waiting each. The count is renewed
    // per attempt.
    for (int attempt = 0; attempt < 30; ++attempt) {
        const std::size_t before = recorder.Count();
        if (!PhoneCallback(phone, "IncomingCall", callId, remote)) return false;
        if (WaitNewCall(line, before, call, 3000)) return true;
    }
    return false;
}

bool CRoadFixture::WaitWorkerReady(CRoadPhone& phone, const CRoadLine& line) {
    // Without action URLs the phone has no callbacks to send; the worker's first POST to the trace
    // page is the sign that it has begun to follow the trace.
    if (!phone.actionUrls) return WaitPhoneRequest(phone, "POST /trace.htm") >= 0;
    const std::string remote = "sip:0300000@" + phone.sim->GetAddress();
    CRoadCall ready;
    if (!Ring(phone, line, "ready", remote, ready)) return false;
    // The trial call is ended and closed here, so the test starts on a line without a call. Its
    // records stay in the recorder, though.
    if (!PhoneCallback(phone, "DisConnectedCall", "ready", remote) || !WaitCallState(ready, LINECALLSTATE_IDLE)) {
        return false;
    }
    EXPECT_EQ(provider.closeCall(ready.hdCall), 0);
    check.NoteCallClosed(ready.htCall, recorder.Count());
    return true;
}

LONG CRoadFixture::Async(DRV_REQUESTID requestId, LONG answer, DWORD milliseconds) {
    check.NoteAsync(requestId, answer);
    // Zero or a negative answer ends the matter at once; only a positive one promises a completion
    // to wait for.
    if (answer <= 0) return answer;
    // Starts as a value that is not 0, so a result that was never filled in cannot pass for
    // success.
    LONG result = 0x7FFFFFFF;
    recorder.WaitCompletion(requestId, &result, milliseconds);
    return result;
}

bool CRoadFixture::PhoneCallback(CRoadPhone& phone, const std::string& event, const std::string& callId,
                                 const std::string& remote, DWORD milliseconds) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    for (;;) {
        const std::string answer = phone.sim->Command("callback " + event + " " + callId + " " + remote);
        if (answer == "OK") return true;
        // Only "no action url" is worth another try, as the provider may not have set the phone up
        // yet. Any other answer, or the end of the time, fails the test.
        if (answer.find("no action url") == std::string::npos || ::GetTickCount64() >= deadline) {
            ADD_FAILURE() << "callback " << event << ": " << answer;
            return false;
        }
        ::Sleep(100);
    }
}

int CRoadFixture::WaitPhoneRequest(CRoadPhone& phone, const std::string& text, std::size_t from, DWORD milliseconds) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    for (;;) {
        const std::vector<CSimRequest> log = phone.sim->Log();
        for (std::size_t i = from; i < log.size(); ++i) {
            // Only the request line is searched, so the same text in a header does not match. If
            // there is no line break, the whole head is used.
            const std::string first = log[i].head.substr(0, log[i].head.find('\n'));
            // The index counts from the start of the log and not from the given position, so a
            // caller can pass it plus one to look for the next request.
            if (first.find(text) != std::string::npos) return static_cast<int>(i);
        }
        if (::GetTickCount64() >= deadline) return -1;
        phone.sim->WaitForRequests(log.size() + 1, static_cast<DWORD>(deadline - ::GetTickCount64()));
    }
}

std::vector<std::string> CRoadFixture::RecordFaults() { return check.Faults(recorder.Seen()); }
