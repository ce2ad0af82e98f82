// The tapi32 stand-in's line functions: the ones a TAPI line client calls, on lines the test
// sets up (VyTapiStandInAddLine: device ids 0, 1, ... in that order). Every call is written
// to a log the test reads (VyTapiStandInLineLog), one line each, as
//   <function> <arguments...> [=<request id>]
// The asynchronous functions hand out request ids from 101 up and never send LINE_REPLY: the
// test, as the owner of the TAPI application, answers them itself. lineMakeCall gives call
// handles from 0x901 up.
//
// Windows only; uses none of the project's libraries (nor tapi.h, whose declarations these
// definitions would clash with: the structure offsets are TAPI 2.x's).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// With the top bit set these are negative as LONG, so a caller can tell them from 0 and from the
// positive request ids.
constexpr LONG kBadDeviceId = static_cast<LONG>(0x80000002);
constexpr LONG kInvalCallHandle = static_cast<LONG>(0x80000018);
constexpr LONG kInvalLineHandle = static_cast<LONG>(0x8000002B);
constexpr LONG kInvalPointer = static_cast<LONG>(0x80000035);
constexpr LONG kStructureTooSmall = static_cast<LONG>(0x8000004D);
// Major version in the high word, minor in the low one: 2.2, the highest that negotiation grants.
constexpr DWORD kApiVersion = 0x20002;
// LINEDEVCAPS: fixed part and members.
constexpr DWORD kDevCapsFixed = 268;
// These are byte offsets of DWORD members: kLineNameSize is where the length of the name is
// stored, not a length itself.
constexpr DWORD kLineNameSize = 32;
constexpr DWORD kLineNameOffset = 36;
constexpr DWORD kStringFormat = 40;
constexpr DWORD kNumAddresses = 96;
constexpr DWORD kLineFeatures = 236;
constexpr DWORD kStringFormatAscii = 1;
// LINEADDRESSCAPS.
constexpr DWORD kAddressCapsFixed = 228;
constexpr DWORD kCallFeatures = 108;
// LINECALLPARAMS.
constexpr DWORD kDisplayableSize = 56;
constexpr DWORD kDisplayableOffset = 60;
// Added to the device id to form a line handle, so that device 0 gets 0x100 and no open line has
// the handle 0.
constexpr DWORD kLineHandleBase = 0x100;

// A line's position in LineState::lines is its device id, so entries must keep their order.
struct Line {
    std::string name;
    DWORD lineFeatures = 0;
    DWORD callFeatures = 0;
    // LineOf accepts the line's handle only while this is set.
    bool open = false;
};

// The one state behind all exported functions; every access to its members happens under lock.
struct LineState {
    std::mutex lock;
    std::vector<Line> lines;
    std::string log;
    // Both counters hold the last value given out and are raised before use, so the first request
    // id is 101 and the first call handle 0x901.
    LONG nextRequest = 100;
    DWORD nextCall = 0x900;
};

LineState& State() {
    static LineState state;
    return state;
}

// Copying with memcpy lets the caller's untyped buffer have any alignment.
DWORD Read(const void* buffer, DWORD offset) {
    DWORD value = 0;
    std::memcpy(&value, static_cast<const unsigned char*>(buffer) + offset, sizeof(value));
    return value;
}

void Write(void* buffer, DWORD offset, DWORD value) {
    std::memcpy(static_cast<unsigned char*>(buffer) + offset, &value, sizeof(value));
}

std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%lX", static_cast<unsigned long>(value));
    return text;
}

// Under the lock.
void Log(LineState& s, const std::string& line) { s.log += line + "\n"; }

// Takes the lock itself, and std::mutex is not recursive, so a caller must have released it
// before. Numbering and logging under the same lock keep the ids in the log in rising order.
LONG Async(const std::string& call) {
    LineState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    const LONG id = ++s.nextRequest;
    Log(s, call + " =" + std::to_string(id));
    return id;
}

// Only the handle 0 is refused, without using up a request id or writing to the log. Other values
// are not compared with the handles lineMakeCallA gave out, so a test may use call handles of its
// own.
LONG CallAsync(DWORD call, const std::string& text) {
    if (call == 0) return kInvalCallHandle;
    return Async(text);
}

std::string Text(LPCSTR text) { return text != nullptr ? std::string(text) : std::string(); }

// Call it with the lock held, and use the pointer only until the lock is released: adding a line
// can move the vector's elements. On failure the pointer is left as it was.
bool LineOf(DWORD handle, Line*& line) {
    LineState& s = State();
    const DWORD index = handle - kLineHandleBase;
    // The first test is needed because the subtraction is unsigned and wraps for handles below the
    // base. With three lines, 0x102 gives index 2 and passes if that line is open, while 0x103
    // gives 3 and fails.
    if (handle < kLineHandleBase || index >= s.lines.size() || !s.lines[index].open) return false;
    line = &s.lines[index];
    return true;
}

}  // namespace

extern "C" {

// One more line device (the next device id), its name, LINEFEATURE_ and LINECALLFEATURE_
// flags.
__declspec(dllexport) void WINAPI VyTapiStandInAddLine(LPCSTR name, DWORD lineFeatures, DWORD callFeatures) {
    LineState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.lines.push_back({Text(name), lineFeatures, callFeatures, false});
}

// Forgets the lines and the log.
__declspec(dllexport) void WINAPI VyTapiStandInResetLines() {
    // The request and call counters run on, so ids handed out before a reset are not given out
    // again after it.
    LineState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.lines.clear();
    s.log.clear();
}

// The log so far (see above), cut to size - 1 bytes and terminated: its whole length.
__declspec(dllexport) DWORD WINAPI VyTapiStandInLineLog(LPSTR buffer, DWORD size) {
    LineState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    // A null buffer or a size of 0 just asks for the length; the size test also keeps size - 1
    // from wrapping. With a log of 10 bytes and a size of 4, 3 bytes and the terminator are
    // written and 10 is returned.
    if (buffer != nullptr && size > 0) {
        const std::size_t copied = s.log.size() < size - 1 ? s.log.size() : size - 1;
        std::memcpy(buffer, s.log.data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<DWORD>(s.log.size());
}

// Grants the lower of the caller's highest version and kApiVersion: a range of 0x10004 to 0x30000
// gives 0x20002, one of 0x10004 to 0x20000 gives 0x20000. Nothing is logged.
__declspec(dllexport) LONG WINAPI lineNegotiateAPIVersion(DWORD, DWORD deviceId, DWORD low, DWORD high,
                                                          LPDWORD version, void* extension) {
    LineState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    if (version == nullptr) return kInvalPointer;
    if (deviceId >= s.lines.size()) return kBadDeviceId;
    if (low > kApiVersion || high < 0x10004) return static_cast<LONG>(0x8000000C);  // INCOMPATIBLEAPIVERSION
    *version = high < kApiVersion ? high : kApiVersion;
    // 16 bytes is the size of a LINEEXTENSIONID; all zeros means no device-specific extensions.
    if (extension != nullptr) std::memset(extension, 0, 16);
    return 0;
}

__declspec(dllexport) LONG WINAPI lineGetDevCapsA(DWORD, DWORD deviceId, DWORD, DWORD, void* caps) {
    LineState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    if (caps == nullptr) return kInvalPointer;
    if (deviceId >= s.lines.size()) return kBadDeviceId;
    // The caller states the size of its buffer in the first DWORD, and that decides how much may
    // be written.
    const DWORD total = Read(caps, 0);
    if (total < kDevCapsFixed) return kStructureTooSmall;
    const Line& line = s.lines[deviceId];
    const DWORD nameBytes = static_cast<DWORD>(line.name.size()) + 1;
    // Clearing starts after the total size, which belongs to the caller and must survive.
    std::memset(static_cast<unsigned char*>(caps) + 4, 0, kDevCapsFixed - 4);
    // Offset 4 takes the size needed and offset 8 the size used. Both are set before the name is
    // tried, so a buffer too small for it still learns what to allocate.
    Write(caps, 4, kDevCapsFixed + nameBytes);
    Write(caps, 8, kDevCapsFixed);
    Write(caps, kStringFormat, kStringFormatAscii);
    Write(caps, kNumAddresses, 1);
    Write(caps, kLineFeatures, line.lineFeatures);
    // For the name "Line", 5 bytes with its terminator, the size needed is 273. A buffer of 268
    // gets the fixed part alone, with name size and offset 0, and the call still succeeds; a
    // second call with 273 gets the name too.
    if (total >= kDevCapsFixed + nameBytes) {
        std::memcpy(static_cast<unsigned char*>(caps) + kDevCapsFixed, line.name.c_str(), nameBytes);
        Write(caps, kLineNameSize, nameBytes);
        Write(caps, kLineNameOffset, kDevCapsFixed);
        Write(caps, 8, kDevCapsFixed + nameBytes);
    }
    // The size is logged so that a test can tell such a first call from its repetition; refused
    // calls return earlier and leave no entry.
    Log(s, "GetDevCaps " + std::to_string(deviceId) + " " + std::to_string(total));
    return 0;
}

__declspec(dllexport) LONG WINAPI lineGetAddressCapsA(DWORD, DWORD deviceId, DWORD addressId, DWORD, DWORD,
                                                      void* caps) {
    LineState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    if (caps == nullptr) return kInvalPointer;
    // Address 0 is the only one, in keeping with the single address lineGetDevCapsA reports.
    if (deviceId >= s.lines.size() || addressId != 0) return kBadDeviceId;
    if (Read(caps, 0) < kAddressCapsFixed) return kStructureTooSmall;
    std::memset(static_cast<unsigned char*>(caps) + 4, 0, kAddressCapsFixed - 4);
    // There is no variable part, so the sizes needed and used are both the fixed size.
    Write(caps, 4, kAddressCapsFixed);
    Write(caps, 8, kAddressCapsFixed);
    Write(caps, kCallFeatures, s.lines[deviceId].callFeatures);
    Log(s, "GetAddressCaps " + std::to_string(deviceId));
    return 0;
}

__declspec(dllexport) LONG WINAPI lineOpenA(DWORD, DWORD deviceId, DWORD* line, DWORD version, DWORD, DWORD_PTR,
                                            DWORD privileges, DWORD mediaModes, void*) {
    LineState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    if (line == nullptr) return kInvalPointer;
    if (deviceId >= s.lines.size()) return kBadDeviceId;
    // Opens are not counted: opening the line again gives the same handle, and one lineClose ends
    // it.
    s.lines[deviceId].open = true;
    *line = kLineHandleBase + deviceId;
    Log(s, "Open " + std::to_string(deviceId) + " " + Hex(version) + " " + std::to_string(privileges) + " " +
               std::to_string(mediaModes) + " =" + Hex(*line));
    return 0;
}

__declspec(dllexport) LONG WINAPI lineClose(DWORD handle) {
    LineState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    Line* line = nullptr;
    if (!LineOf(handle, line)) return kInvalLineHandle;
    // The entry stays in the list, so the device ids of the other lines do not shift and the line
    // can be opened again.
    line->open = false;
    Log(s, "Close " + Hex(handle));
    return 0;
}

__declspec(dllexport) LONG WINAPI lineMakeCallA(DWORD handle, DWORD* call, LPCSTR number, DWORD country,
                                                void* params) {
    std::string shown;
    DWORD total = 0;
    if (params != nullptr) {
        total = Read(params, 0);
        const DWORD size = Read(params, kDisplayableSize);
        const DWORD offset = Read(params, kDisplayableOffset);
        // Testing the offset first keeps total - offset from wrapping. With a total of 300 and an
        // offset of 280, a size of 20 is taken and 21 is not; a refused range is logged as empty
        // brackets.
        if (offset != 0 && offset <= total && size <= total - offset) {
            shown.assign(static_cast<const char*>(params) + offset, size);
        }
    }
    {
        // This block must end before Async is called, which locks the same mutex.
        LineState& s = State();
        std::lock_guard<std::mutex> lock(s.lock);
        Line* line = nullptr;
        if (!LineOf(handle, line)) return kInvalLineHandle;
        if (call == nullptr) return kInvalPointer;
        *call = ++s.nextCall;
    }
    return Async("MakeCall " + Hex(handle) + " " + Text(number) + " " + std::to_string(country) + " [" + shown +
                 "] " + std::to_string(total) + " " + Hex(*call));
}

__declspec(dllexport) LONG WINAPI lineDrop(DWORD call, LPCSTR, DWORD) { return CallAsync(call, "Drop " + Hex(call)); }
__declspec(dllexport) LONG WINAPI lineHold(DWORD call) { return CallAsync(call, "Hold " + Hex(call)); }
__declspec(dllexport) LONG WINAPI lineUnhold(DWORD call) { return CallAsync(call, "Unhold " + Hex(call)); }
// Both handles must be non-zero: the active one is tested here, the held one in CallAsync.
__declspec(dllexport) LONG WINAPI lineSwapHold(DWORD active, DWORD held) {
    return active == 0 ? kInvalCallHandle : CallAsync(held, "SwapHold " + Hex(active) + " " + Hex(held));
}
__declspec(dllexport) LONG WINAPI lineAnswer(DWORD call, LPCSTR, DWORD) { return CallAsync(call, "Answer " + Hex(call)); }
__declspec(dllexport) LONG WINAPI lineCompleteTransfer(DWORD call, DWORD consult, DWORD* conference, DWORD mode) {
    // Cleared before the handles are tested, so the caller reads 0 on failure as well.
    if (conference != nullptr) *conference = 0;
    return consult == 0 ? kInvalCallHandle
                        : CallAsync(call, "CompleteTransfer " + Hex(call) + " " + Hex(consult) + " " + std::to_string(mode));
}
__declspec(dllexport) LONG WINAPI lineRedirectA(DWORD call, LPCSTR to, DWORD country) {
    return CallAsync(call, "Redirect " + Hex(call) + " " + Text(to) + " " + std::to_string(country));
}
__declspec(dllexport) LONG WINAPI lineBlindTransferA(DWORD call, LPCSTR to, DWORD country) {
    return CallAsync(call, "BlindTransfer " + Hex(call) + " " + Text(to) + " " + std::to_string(country));
}
__declspec(dllexport) LONG WINAPI lineRemoveFromConference(DWORD call) {
    return CallAsync(call, "RemoveFromConference " + Hex(call));
}
// Completes at once: it returns 0 rather than a request id, and its log entry has no id, so there
// is no reply for the test to send.
__declspec(dllexport) LONG WINAPI lineDeallocateCall(DWORD call) {
    if (call == 0) return kInvalCallHandle;
    LineState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    Log(s, "Deallocate " + Hex(call));
    return 0;
}

}  // extern "C"
