// CVyCAPIJobDataCTIClientListen (data type 28, "CAPI_JOBDATA_CHAT_LISTEN"): watches incoming
// ISDN calls for a client. It makes the manager listen on every controller of its table
// (Info mask 0x30, CIP mask 0x11) and, for each CONNECT_IND while it runs (state 27) whose
// called number (its digits) is one of the watched numbers and whose calling number differs
// from the text of every controller entry, sends the requester an INFO NOTIFICATION (16)
// with a copy of the job: the calling number as received (text 2), the watched entry's
// number (text 3) and the call's values (incoming-call record: PLCI, CIP value, controller,
// Info, message number). It never answers a call: that is the business of the job that owns
// it, or of the manager's owner for a call nobody takes.
//
// States: 0 start, 29 listen, 25 confirm (timer 2: 30 s when another job had sent the
// LISTEN_REQ, else 4 s), 27 watching, 31 refused, 32, 20 closing, 33 ended.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "capi/capi_job.h"
#include "foundation/phone_number.h"

constexpr std::int32_t K_CAPICTI_STATE_CONFIRM = 25;
constexpr std::int32_t K_CAPICTI_STATE_WATCHING = 27;
constexpr std::int32_t K_CAPICTI_STATE_LISTEN = 29;

constexpr std::uint32_t K_CAPICTI_TIMER_LISTEN = 2;
constexpr std::uint32_t K_CAPICTI_LISTEN_SECONDS = 4;
constexpr std::uint32_t K_CAPICTI_LISTEN_OTHER_SECONDS = 30;

// The words of the incoming-call record.
enum : int {
    K_CAPICTI_CALL_PLCI = 0,
    K_CAPICTI_CALL_CIP = 1,
    K_CAPICTI_CALL_CONTROLLER = 2,
    K_CAPICTI_CALL_INFO = 3,
    K_CAPICTI_CALL_NUMBER = 4,
};

class CVyCAPIJobDataCTIClientListen : public CVyCAPIJobData {
public:
    CVyCAPIJobDataCTIClientListen();

    // Also copies the four texts, the watched numbers, the second handler and the value.
    bool CopyFrom(const CVyCAPIJobData& other) override;
    VyResult Step() override;
    VyResult StateMachine() override;

    // The numbers whose calls are reported; filled by the creator of the job.
    CVyCTIPhoneNumberHandler& WatchedNumbers() { return m_watched; }
    CVyCTIPhoneNumberHandler& SecondHandler() { return m_second; }
    std::uint32_t& Value() { return m_value; }
    // Four texts the steps do not use.
    std::string& Text(int which) { return m_texts[which & 3]; }

protected:
    VyResult OnIndication(CVyCAPIMessage* received) override;

private:
    VyResult StepListen();
    VyResult StepConfirm();
    VyResult StepWatching();
    // A watched call: the number of the watched entry whose digits equal called, or empty.
    bool FindWatched(const std::string& calledDigits, std::string& entryNumber) const;
    bool IsControllerNumber(const std::string& callingDigits) const;

    std::string m_texts[4];
    CVyCTIPhoneNumberHandler m_watched;
    CVyCTIPhoneNumberHandler m_second;
    std::uint32_t m_value = 0;
};
