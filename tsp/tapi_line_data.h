// CVyTAPILineData: one line the provider presents to TAPI (data type 62, "TAPI_LINEDATA"),
// and CVyTAPILineDataManager: the list of such lines by identifier (data type 61,
// "TAPI_LINEDATA_MANAGER"). The TSP manager receives the list as the text of a
// "VYTAPILINEDATAMANAGER" element from the provider server thread; nothing here writes it.
//
// Neither class locks; each instance belongs to one thread at a time.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "result/result_codes.h"

class CVyXMLData;

constexpr const char* K_VYTAPILINEDATA_ELEMENT = "VYTAPILINEDATA";
constexpr const char* K_VYTAPILINEDATAMANAGER_ELEMENT = "VYTAPILINEDATAMANAGER";
// Lines one manager holds at most.
constexpr std::size_t K_VYTAPILINEDATAMANAGER_MAX_LINES = 32;
// The status a line notification of the line client carries when the line stops.
constexpr std::uint32_t K_VYTAPILINEDATA_STATUS_STOPPING = 15;

class CVyTAPILineData {
public:
    // Reads a VYTAPILINEDATA element: K_VYRES_POINTER for null; another name reads nothing
    // and gives 0; without the attribute "identifier" K_VYRES_NOTFOUND and nothing is read.
    // "linename", "hline" and "deviceid" set their member; others are ignored.
    VyResult ReadFromXML(const CVyXMLData* node);

    std::string identifier;  // the key in the manager
    std::string lineName;
    std::uint32_t hLine = 0;
    std::int32_t deviceId = 0;  // above 0: the line has a TAPI device id
    // Not serialised: carried and copied with the line only.
    std::uint32_t status = 0;   // line status of a line client's notification
    std::string addressText;    // text 1: the line's address, user name "@" host ":" port
    std::uint32_t value2 = 0;
    std::uint32_t value3 = 0;
    std::string text2;
    std::uint32_t value4 = 0;
};

class CVyTAPILineDataManager {
public:
    using LineMap = std::map<std::string, std::unique_ptr<CVyTAPILineData>>;
    using Position = LineMap::const_iterator;

    CVyTAPILineDataManager() = default;
    CVyTAPILineDataManager(const CVyTAPILineDataManager& other) { *this = other; }
    // Deletes the own lines, then copies every line, the element name and the identifier.
    CVyTAPILineDataManager& operator=(const CVyTAPILineDataManager& other);

    VyResult GetLastResult() const { return m_lastResult; }

    // Takes the line over under its identifier (line is then empty). K_VYRES_POINTER for
    // null; K_VYRES_FAIL for an empty identifier; K_VYRES_FULL with 32 lines held;
    // K_VYRES_DUPLICATE when the identifier is present (the first line stays). On failure
    // the caller keeps the line.
    VyResult AddLine(std::unique_ptr<CVyTAPILineData>& line);
    // A new line with the identifier, added; out is the line (owned by the manager). Empty
    // identifier K_VYRES_FAIL; the add's failure (nothing is created); K_VYRES_NOMEMORY; out
    // null on failure.
    VyResult CreateLine(CVyTAPILineData*& out, const std::string& identifier);
    // Empty identifier K_VYRES_FAIL; absent K_VYRES_NOTINLIST.
    VyResult FindLine(CVyTAPILineData*& out, const std::string& identifier);
    // TRUE when a line has the identifier.
    bool Contains(const std::string& identifier) const { return m_lines.count(identifier) != 0; }
    // The first line with the device id: 0; none K_VYRES_FAIL.
    VyResult FindLineByDeviceId(CVyTAPILineData*& out, std::int32_t deviceId);
    // count = lines whose device id is above 0; 0.
    VyResult CountLinesWithDeviceId(std::uint32_t& count);
    // Takes the line out and hands it over; empty or absent identifier K_VYRES_FAIL.
    VyResult RemoveLine(std::unique_ptr<CVyTAPILineData>& out, const std::string& identifier);
    // Takes the line out and destroys it; empty identifier K_VYRES_FAIL, absent K_VYRES_NOTINLIST.
    VyResult DeleteLine(const std::string& identifier);
    void DeleteAll() { m_lines.clear(); }
    std::size_t GetCount() const { return m_lines.size(); }
    Position GetFirstPosition() const { return m_lines.begin(); }
    // The line at the position, which moves on; null at the end.
    CVyTAPILineData* GetNextLine(Position& position) const;

    // Parses text and reads its first node named by the element name: the parse's failure,
    // K_VYRES_NOTFOUND when the text holds none, else ReadFromXML's result.
    VyResult ReadFromText(const std::string& text);
    // Reads the element of the element name (another name: nothing read, 0; null:
    // K_VYRES_POINTER); "identifier" is required. Each child node is read as a line and
    // added to the lines held already; a line that does not read or is refused (identifier
    // present, manager full) is dropped and the next child read.
    VyResult ReadFromXML(const CVyXMLData* node);

    std::string elementName = K_VYTAPILINEDATAMANAGER_ELEMENT;
    std::string identifier;

private:
    VyResult SetResult(VyResult result) { return m_lastResult = result; }

    VyResult m_lastResult = K_VYRES_OK;
    LineMap m_lines;
};
