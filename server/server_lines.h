// CVyServerLines: the provider server thread's lines: the phone profiles by identifier, the
// line set (one CVyTAPILineData per identity of every phone, the master copy of every set the
// TSP manager receives) and the line list (one CVyTAPICallsManager per line, binding the line
// to the phone worker that serves it and holding the line's calls).
//
// A line's identifier and name are the same text: the profile identifier, ": " and the
// identity's display name with every blank replaced by "_". The phone's name of a line is the
// part of its name before the first ":". A profile identifier that holds ":" would make
// lines whose phone's name is not the profile, so such a profile gets no lines.
//
// Each profile report of a phone decides that phone's lines: identities it lists are kept or
// added, lines of that phone it no longer lists leave the line set (so the next report of any
// phone does not bring them back) and, when they hold no call, the line list; a line entry
// that still holds calls stays until its last call is closed (RemoveCall). Every report also
// gives the phone's entries the sending worker's id and token, so a restarted worker takes
// over its lines.
//
// A plain class used by one thread; it does not lock. Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "data/phone_profile.h"
#include "result/result_codes.h"
#include "tsp/tapi_call.h"
#include "tsp/tapi_calls_manager.h"
#include "tsp/tapi_line_data.h"

// The line name of an identity of a profile: identifier + ": " + display name, blanks as "_".
std::string VyServerLineName(const std::string& profileIdentifier, const std::string& displayName);
// The phone's name of a line name: the part before the first ":"; empty when there is none.
// TRUE when the name holds ":" and the part before it is not empty.
bool VyServerPhoneNameOfLine(std::string& phone, const std::string& lineName);

class CVyServerLines {
public:
    using Entries = std::list<std::unique_ptr<CVyTAPICallsManager>>;

    CVyServerLines() = default;
    CVyServerLines(const CVyServerLines&) = delete;
    CVyServerLines& operator=(const CVyServerLines&) = delete;

    // Takes a phone's profile report from worker workerId (token: the worker's endpoint
    // token): the stored profile is replaced (or added), every identity gets its line record
    // (same name and handle as before, a new device number) and its line-list entry, the
    // phone's lines it no longer lists are pruned as the header says, and set becomes a copy
    // of the whole line set. K_VYRES_OK; K_VYRES_FAIL for an empty identifier or one holding
    // ":" (nothing changes, set untouched). Identities whose record cannot be added are
    // skipped.
    VyResult UpdateFromProfile(const CVySnomPhoneProfile& received, std::uint16_t workerId, std::uint32_t token,
                               CVyTAPILineDataManager& set);

    // The phone profiles by identifier, as the settings gave them and the reports renewed them.
    CVySnomPhoneProfileHandler& Profiles() { return m_profiles; }
    // The line set (the master copy).
    const CVyTAPILineDataManager& LineSet() const { return m_lineSet; }
    // The line record of a line name: it, or null.
    CVyTAPILineData* FindLineRecord(const std::string& lineName);

    // The line-list entries, oldest first.
    const Entries& GetEntries() const { return m_entries; }
    // The first entry of the line name (exact): it, or null.
    CVyTAPICallsManager* FindEntry(const std::string& lineName) const;
    // The first call of the handle in any entry, with its entry: K_VYRES_OK; K_VYRES_FAIL and
    // both null for handle 0 or none.
    VyResult FindCall(CVyTAPICall*& call, CVyTAPICallsManager*& entry, std::uint32_t hCall) const;
    // The first call whose foreign (TSP core's) handle is handle, with its entry: as FindCall.
    VyResult FindCallByForeign(CVyTAPICall*& call, CVyTAPICallsManager*& entry, std::uint32_t handle) const;
    // The worker of the first entry whose phone's name equals phone exactly: K_VYRES_OK with its
    // id and token; K_VYRES_FAIL with zeros.
    VyResult FindWorkerOfPhone(const std::string& phone, std::uint16_t& workerId, std::uint32_t& token) const;
    // Every call of every line whose phone's name equals phone regardless of case (all calls
    // with state 0, else those in that TAPI state), in list order; lines without ":" are passed
    // over. Copies: the entries keep their calls.
    std::vector<CVyTAPICall> CollectPhoneCalls(const std::string& phone, std::uint32_t state) const;
    // A new call handle: non-zero and unique among the live calls of every entry.
    std::uint32_t NewCallHandle();
    // Removes the call of hCall from its entry; an entry that thereby empties and whose line
    // is no longer in the line set (its phone dropped it) goes too. K_VYRES_OK;
    // K_VYRES_NOTINLIST when no entry holds it.
    VyResult RemoveCall(std::uint32_t hCall);
    // How many live calls all entries hold.
    std::size_t CountCalls() const;

private:
    // A handle unique among the live line records and non-zero.
    std::uint32_t NewLineHandle();
    // Lines of phone missing from received's identities leave the set, and their entries
    // without calls leave the list.
    void PruneLinesOf(CVySnomPhoneProfile& received);
    // The entry of the line: found (takes the worker) or added with the worker.
    void BindEntry(const std::string& lineName, std::uint32_t hLine, std::uint16_t workerId, std::uint32_t token);

    CVySnomPhoneProfileHandler m_profiles;
    CVyTAPILineDataManager m_lineSet;
    Entries m_entries;
    std::uint32_t m_deviceCounter = 0;
    std::uint32_t m_lastLineHandle = 0;
    std::uint32_t m_lastCallHandle = 0;
};
