// The calls of one line (CVyTAPICallsManager, data type 50, "TAPI_CALLS_MANAGER", element
// "VYTAPICALLSMANAGER") and the calls managers of several lines (CVyTAPICallsManagerList).
//
// Both own what they hold and do not lock: each instance is used by one thread at a time.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "result/result_codes.h"
#include "tsp/call_flags.h"
#include "tsp/tapi_call.h"

constexpr const char* K_VYTAPICALLSMANAGER_ELEMENT = "VYTAPICALLSMANAGER";
// Calls one manager holds at most.
constexpr std::size_t K_VYTAPICALLSMANAGER_MAX_CALLS = 32;
// Managers one list holds at most.
constexpr std::size_t K_VYTAPICALLSMANAGERLIST_MAX = 1000;

class CVyTAPICallsManager {
public:
    using CallMap = std::map<std::uint32_t, std::unique_ptr<CVyTAPICall>>;
    using Position = CallMap::const_iterator;

    CVyTAPICallsManager() = default;
    // A copy of every call and of the features, line handle, element name, identifier and
    // the extra members.
    CVyTAPICallsManager(const CVyTAPICallsManager& other) { *this = other; }
    // Deletes the own calls, then copies as the copy constructor.
    CVyTAPICallsManager& operator=(const CVyTAPICallsManager& other);

    VyResult GetLastResult() const { return m_lastResult; }

    // Takes the call over under its handle (call is then empty). K_VYRES_POINTER for null;
    // K_VYRES_FULL with 32 calls held; K_VYRES_DUPLICATE when the handle is present (the
    // first call stays). On failure the caller keeps the call.
    VyResult AddCall(std::unique_ptr<CVyTAPICall>& call);
    // A new call, not added: 0, or K_VYRES_NOMEMORY.
    VyResult NewCall(std::unique_ptr<CVyTAPICall>& out);
    // A new call with the handle, added: 0 and out the call (owned by the manager). Handle 0:
    // K_VYRES_FAIL; the add's code when it fails (nothing is created); out null on failure.
    VyResult CreateCall(CVyTAPICall*& out, std::uint32_t handle);
    // The call of the handle: 0; handle 0 K_VYRES_FAIL; absent K_VYRES_NOTINLIST; out null on failure.
    VyResult FindCall(CVyTAPICall*& out, std::uint32_t handle);
    bool HasCall(std::uint32_t handle);
    // First call with an equal called number (exact), foreign handle or state: 0; none K_VYRES_FAIL.
    VyResult FindCallByCalledNumber(CVyTAPICall*& out, const std::string& number);
    VyResult FindCallByForeignHandle(CVyTAPICall*& out, std::uint32_t handle);
    VyResult FindCallByState(CVyTAPICall*& out, std::uint32_t state);
    // Takes the call out and hands it over; handle 0 or unknown K_VYRES_FAIL.
    VyResult RemoveCall(std::unique_ptr<CVyTAPICall>& out, std::uint32_t handle);
    // Takes the call out and destroys it; handle 0 K_VYRES_FAIL, unknown K_VYRES_NOTINLIST.
    VyResult DeleteCall(std::uint32_t handle);
    void DeleteAllCalls();
    std::size_t GetCallCount() const { return m_calls.size(); }
    Position GetFirstPosition() const { return m_calls.begin(); }
    // The call at the position, which moves on; null at the end.
    CVyTAPICall* GetNextCall(Position& position) const;
    // A new manager assigned from this one: 0, or K_VYRES_NOMEMORY.
    VyResult Clone(std::unique_ptr<CVyTAPICallsManager>& out) const;

    // Appends the element (element name) with the attributes "identifier" and "hline" and
    // every call under parent. K_VYRES_POINTER for a null document or foreign parent. The
    // calls' own results are not looked at.
    VyResult WriteToXML(CVyXMLDocument* document, CVyXMLData* parent) const;
    // Reads the element of the element name (another name: nothing read, 0; null:
    // K_VYRES_POINTER). "identifier" is required; "hline", when present, sets the line
    // handle. Each child node becomes a call; a call that reads without error is added, a
    // call that does not read or cannot be added is destroyed and the next child is read.
    // The result is the last failure of the attribute look-ups or of a call read after
    // them, 0 when the last step succeeded.
    VyResult ReadFromXML(const CVyXMLData* node);

    CVyGDIStyleCallFeature callFeatures;
    std::uint32_t hLine = 0;
    std::string elementName = K_VYTAPICALLSMANAGER_ELEMENT;
    std::string identifier;  // the line's name
    // Carried with the manager and copied, never serialised.
    std::string extraText;
    std::uint32_t extraValue1 = 0;
    std::uint32_t extraValue2 = 0;
    std::uint32_t extraValue3 = 0;

private:
    VyResult SetResult(VyResult result) { return m_lastResult = result; }
    template <typename Match>
    VyResult FindFirst(CVyTAPICall*& out, Match match);

    VyResult m_lastResult = K_VYRES_OK;
    CallMap m_calls;
};

class CVyTAPICallsManagerList {
public:
    CVyTAPICallsManagerList() = default;
    CVyTAPICallsManagerList(const CVyTAPICallsManagerList&) = delete;
    CVyTAPICallsManagerList& operator=(const CVyTAPICallsManagerList&) = delete;

    VyResult GetLastResult() const { return m_lastResult; }

    // Appends the manager at the tail and takes it over (manager is then empty), unless a
    // listed manager has the same non-zero line handle or the same identifier: then the list
    // is unchanged, the caller keeps the manager and listed points at the one that matched;
    // 0 in both cases. K_VYRES_POINTER for null, K_VYRES_FAIL with 1000 managers listed (the
    // caller keeps it). listed is the manager the list holds for that line, null on failure.
    VyResult AddManager(std::unique_ptr<CVyTAPICallsManager>& manager, CVyTAPICallsManager** listed = nullptr);
    // A new manager with the identifier and line handle, added; out is the manager the list
    // holds (the listed one of the same line when there is one). K_VYRES_NOMEMORY, or the
    // add's failure with out null.
    VyResult CreateManager(CVyTAPICallsManager*& out, const std::string& identifier, std::uint32_t hLine);
    // The newest manager with the identifier: 0; none K_VYRES_FAIL.
    VyResult FindManager(CVyTAPICallsManager*& out, const std::string& identifier);
    // The call of the handle in the newest manager that holds it: 0; none K_VYRES_FAIL.
    VyResult FindCallByHandle(CVyTAPICall*& out, std::uint32_t handle);
    // The first call with the foreign handle, newest manager first, and its manager: 0; none
    // K_VYRES_FAIL and both null.
    VyResult FindCallByForeignHandle(CVyTAPICall*& outCall, CVyTAPICallsManager*& outManager, std::uint32_t handle);
    void DeleteAll() { m_managers.clear(); }
    std::size_t GetCount() const { return m_managers.size(); }

private:
    VyResult SetResult(VyResult result) { return m_lastResult = result; }

    VyResult m_lastResult = K_VYRES_OK;
    std::list<std::unique_ptr<CVyTAPICallsManager>> m_managers;  // oldest first
};
