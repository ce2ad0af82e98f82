// CVySIPSessionBufferMngr: the SIP messages of a phone's trace page that are new, filed by
// Call-ID, one list per dialog, in the order they were accepted; and the cut of the trace
// page into messages (VyParseTracePage, VyParseTraceHeadLine).
//
// The trace page is not emptied between reads: every read brings back the earlier messages
// as well. The phone's own time stamp of each message orders them and finds repeats (a
// message is new when it is later than the last one accepted, or, at the same time, differs
// from the last message of its dialog). The age of a stored message, which the age purge
// looks at, is counted from its arrival by this computer's monotonic clock, so that a phone
// whose clock is behind loses nothing.
//
// Once per idle step of the trace manager: PurgeProcessed, PurgeOlderThan(30000), then each
// dialog's list goes to its state machine, which consumes at most one message per step and
// marks it processed.
//
// One thread; no locks. Platform-free: no Windows header (local time is injected).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/ntp_time.h"
#include "foundation/position.h"
#include "phone/sip/sip_header.h"
#include "result/result_codes.h"

// How long a stored message may wait for its dialog, counted from its arrival.
constexpr std::uint32_t K_VYSIP_MESSAGE_MAX_AGE_MS = 30000;
// A page whose newest message lies this far before the last accepted one shows a phone
// clock that stepped back (or a phone that restarted): the last time starts again.
constexpr std::uint64_t K_VYSIP_CLOCK_STEP_BACK_MS = 60000;

// The messages of one dialog, owned, in the order they were accepted.
using CVySIPMessageList = std::vector<std::unique_ptr<CVySIPHeader>>;

class CVySIPSessionBufferMngr {
    using DialogMap = std::map<std::string, CVySIPMessageList>;

public:
    using Position = CVyPosition<DialogMap::iterator>;

    // Empty map, last time zero. clock null: the process-wide clock (foundation/clock.h),
    // read at each arrival and each age purge.
    explicit CVySIPSessionBufferMngr(const IVyClock* clock = nullptr) : m_clock(clock) {}
    // RemoveAll.
    virtual ~CVySIPSessionBufferMngr() { RemoveAll(); }
    CVySIPSessionBufferMngr(const CVySIPSessionBufferMngr&) = delete;
    CVySIPSessionBufferMngr& operator=(const CVySIPSessionBufferMngr&) = delete;

    // Parses the message text in one piece and stores it when it is new: later than the last
    // time, or at the last time with a list for its Call-ID that is empty or whose last
    // message is not the same (CVySIPHeader::IsSameMessage). stored then points to the
    // stored message (the buffer owns it), its time, direction, body and arrival set, and
    // the last time becomes its time. Results: 0; K_VYRES_NOTINLIST (not new, nothing
    // stored); K_VYRES_NOCALLID (no Call-ID: an unknown start line or no field);
    // K_VYRES_FULL (the message is larger than K_VYSIP_MAX_MESSAGE_BYTES); K_VYRES_NOMEMORY.
    // stored is null on every failure.
    VyResult AddMessage(CVySIPHeader*& stored, const std::string& text, const CVyNTPTime& time,
                        std::int32_t direction);
    // 0 and the list of the Call-ID; K_VYRES_NOCALLID for an empty Call-ID, K_VYRES_NODIALOG
    // when none exists (list then null).
    VyResult GetDialog(const std::string& callId, CVySIPMessageList*& list);
    // Removes every message whose processed flag is set; a list left empty goes.
    void PurgeProcessed();
    // Removes every message that arrived more than milliseconds ago, consumed or not; a list
    // left empty goes.
    void PurgeOlderThan(std::uint32_t milliseconds);
    // The walk over the dialogs in the map's order: GetStartPosition, then GetNextDialog
    // gives 1 and the Call-ID and list while a further dialog is there, else 0. The walk
    // stays valid while no list is added or removed.
    Position GetStartPosition() { return Position(m_dialogs.begin(), m_dialogs.end()); }
    int GetNextDialog(Position& position, std::string& callId, CVySIPMessageList*& list);
    // Deletes every message and list.
    void RemoveAll() { m_dialogs.clear(); }

    VyResult GetResult() const { return m_result; }
    const CVyNTPTime& GetLastTime() const { return m_lastTime; }
    // Starts the order again: any later message is new once more.
    void ResetLastTime() { m_lastTime.Clear(); }
    // The number of messages the page cut found on the last page read.
    std::size_t GetLastPageCount() const { return m_lastPageCount; }
    void SetLastPageCount(std::size_t count) { m_lastPageCount = count; }
    std::size_t GetDialogCount() const { return m_dialogs.size(); }

private:
    std::uint64_t Now() const { return (m_clock != nullptr ? *m_clock : VyGetClock()).NowMs(); }
    VyResult SetResult(VyResult result) { return m_result = result; }
    // Removes the messages the test picks; empty lists go.
    template <typename Test>
    void RemoveWhere(Test test);

    VyResult m_result = K_VYRES_OK;
    DialogMap m_dialogs;
    CVyNTPTime m_lastTime;
    std::size_t m_lastPageCount = 0;
    const IVyClock* m_clock;
};

// ---------------------------------------------------------------------------------------
// The trace page cut.

// The local calendar time of the phone's head lines.
class IVySIPLocalTime {
public:
    virtual ~IVySIPLocalTime() = default;
    // secondsOut := local midnight of the date (month 1 to 12, day from 1) in seconds since
    // 1900 (CVyNTPTime); K_VYRES_FAIL for a date that has no local form.
    virtual VyResult LocalMidnight(std::uint32_t& secondsOut, int year, int month, int day) const = 0;
};

// The platform's time-zone rules (CVyNTPTime::SetDate).
const IVySIPLocalTime& VySystemLocalTime();

// Reads a head line "Sent to ... at D/M/YYYY H:M:S:mmm" or "Received from ... at ...": the
// direction (0 sent, 1 received) and the time (local calendar time; a year up to 1970 gives
// no date part; missing parts count 0). The time follows the first " at " (blank-delimited,
// so an "at" inside a host name is no mark). 0, with a zero time when there is no " at ";
// K_VYRES_FAIL (time zero, direction 0) for an empty head or one that begins with neither
// "sent" nor "received" (any case).
VyResult VyParseTraceHeadLine(const std::string& head, CVyNTPTime& time, std::int32_t& direction,
                              const IVySIPLocalTime& localTime = VySystemLocalTime());

// Cuts the trace page into messages and gives each new one to the buffer: a head paragraph
// "<p>...</p>", then a paragraph whose "<p" tag holds class="text4" with the message text
// ("<br>" removed, entities decoded); markup as the phone writes it (lower case). The whole
// page is read. A time that lies more than K_VYSIP_CLOCK_STEP_BACK_MS before the message
// above it starts the page again: only the messages below the last such step are read. The
// buffer's last time is reset first when the newest time read lies more than
// K_VYSIP_CLOCK_STEP_BACK_MS before it, or when the page holds fewer messages than the page
// before (a cleared or restarted trace). A message not later than the last time at the
// start is passed over unparsed. Returns the number of messages the buffer stored.
std::size_t VyParseTracePage(const std::string& page, CVySIPSessionBufferMngr& buffer,
                             const IVySIPLocalTime& localTime = VySystemLocalTime());
