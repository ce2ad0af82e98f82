// CVyTSPLineSet: the lines the TSP manager presents to TAPI, keyed by identifier, with the
// device ids the manager gives them.
//
// The manager owns every device id: a line comes in with a temporary id (above 0x7FFFFFFF)
// and keeps it until TAPI numbers it (providerInit, providerCreateLineDevice). The device id
// of a line record that arrives in a line set is never taken over: the server thread numbers
// its lines anew on each report. Device id 0 is a real id (a base of 0 is common).
//
// Not locked: the TSP manager's thread alone uses it.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "result/result_codes.h"
#include "tsp/tapi_line_data.h"

constexpr std::uint32_t K_VYTSP_FIRST_TEMPORARY_ID = 0x80000001;
// How many temporary ids are tried before a line is given none.
constexpr std::uint32_t K_VYTSP_TEMPORARY_ID_TRIES = 128;

class CVyTSPLineSet {
public:
    // TRUE for an id TAPI has not given (above 0x7FFFFFFF).
    static bool IsTemporaryId(std::uint32_t deviceId) { return deviceId > 0x7FFFFFFFu; }

    // The first of 0x80000001, 0x80000002, ... (128 tries) that no line has; 0 when all
    // are taken.
    std::uint32_t NextTemporaryId() const;

    // Gives the lines with temporary ids, in the set's order, the ids base, base + 1, ...,
    // at most maxLines of them: how many were numbered. The rest keep their temporary ids.
    std::uint32_t NumberLines(std::uint32_t base, std::uint64_t maxLines);
    // The temporary ids that lines still have, in the set's order.
    std::vector<std::uint32_t> TemporaryIds() const;
    // The line count enumeration reports: once TAPI has numbered (assigned), the lines with
    // a real id; before that, all lines.
    std::uint32_t CountForEnumeration(bool assigned) const;

    // The identifiers of the set's lines that incoming lacks, in the set's order.
    std::vector<std::string> MissingFrom(const CVyTAPILineDataManager& incoming) const;
    // The lines of incoming that the set lacks, in incoming's order (incoming owns them).
    std::vector<const CVyTAPILineData*> NewIn(const CVyTAPILineDataManager& incoming) const;
    // A new line with the identifier, name, handle and address text of line, and deviceId
    // (never line's own device id): 0; the set's add failure (K_VYRES_FULL,
    // K_VYRES_DUPLICATE, K_VYRES_FAIL for an empty identifier).
    VyResult Add(const CVyTAPILineData& line, std::uint32_t deviceId);
    // Takes the line out: 0 and its device id; K_VYRES_FAIL when unknown.
    VyResult Remove(const std::string& identifier, std::uint32_t& deviceId);

    // The line with the device id, or with the line name; null when none has it.
    const CVyTAPILineData* FindByDeviceId(std::uint32_t deviceId) const;
    const CVyTAPILineData* FindByLineName(const std::string& lineName) const;
    // providerCreateLineDevice: the line with the temporary id takes the real id: 0;
    // K_VYRES_FAIL when no line has that id.
    VyResult Renumber(std::uint32_t temporaryId, std::uint32_t deviceId);

    std::size_t GetCount() const { return m_lines.GetCount(); }
    bool IsEmpty() const { return m_lines.GetCount() == 0; }
    const CVyTAPILineDataManager& Lines() const { return m_lines; }

private:
    bool HasDeviceId(std::uint32_t deviceId) const;
    // Every line in the set's order.
    std::vector<CVyTAPILineData*> All() const;

    CVyTAPILineDataManager m_lines;
};
