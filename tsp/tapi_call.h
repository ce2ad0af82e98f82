// CVyTAPICall: the record that describes one telephone call everywhere in the system (data
// type 52, "TAPI_CALL"). TSP lines and calls keep their view of a call in it, the provider
// server thread keeps its calls in it, and it crosses threads and processes as the XML
// element "VYTAPICALL".
//
// A plain class owned by whoever creates it; it does not lock.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ntp_time.h"
#include "result/result_codes.h"
#include "tsp/call_flags.h"

class CVyXMLData;
class CVyXMLDocument;

constexpr const char* K_VYTAPICALL_ELEMENT = "VYTAPICALL";

// The call states the record itself looks at (TAPI's LINECALLSTATE_ values).
constexpr std::uint32_t K_VYLINECALLSTATE_OFFERING = 0x2;
constexpr std::uint32_t K_VYLINECALLSTATE_CONNECTED = 0x100;
constexpr std::uint32_t K_VYLINECALLSTATE_DISCONNECTED = 0x4000;
constexpr std::uint32_t K_VYLINECALLSTATE_UNKNOWN = 0x8000;

class CVyTAPICall {
public:
    // State and previous state unknown (0x8000), origin LINECALLORIGIN_UNKNOWN, features 0,
    // phone line index -1, every other number 0 and text empty; the creation time is now and
    // the state time equals it; connected and disconnected times unset.
    CVyTAPICall();
    // Copies every member, the related handle and the skip flag included.
    CVyTAPICall(const CVyTAPICall& other) = default;
    CVyTAPICall& operator=(const CVyTAPICall& other) = default;

    // previous state = state, state = newState. A change also sets the state time to now,
    // adds the state to the states reached, sets the connected time on the first
    // LINECALLSTATE_CONNECTED and, for a call that has a connected time, the disconnected
    // time on LINECALLSTATE_DISCONNECTED (a call that never connected gets none).
    void SetState(std::uint32_t newState);
    // Exchanges the call handle and the foreign handle (the record turned round to the other side).
    void SwapHandles();

    // Appends the element VYTAPICALL under parent: the attribute "identifier" and one child
    // element per serialised field; numbers "%u" (the phone line index -1 is 4294967295),
    // times "seconds.mmm"; an empty line name, called or calling number or CSTA handle is
    // left out. K_VYRES_POINTER for a null document or a parent that is not the document's;
    // the first failing step ends the writing and is returned.
    VyResult WriteToXML(CVyXMLDocument* document, CVyXMLData* parent) const;
    // Reads a VYTAPICALL element: K_VYRES_POINTER for null; another element name reads
    // nothing and gives 0; without the attribute "identifier" K_VYRES_NOTFOUND and nothing is
    // read. Known child elements set their member; unknown and missing ones change nothing.
    // The related handle and the skip flag are never read.
    VyResult ReadFromXML(const CVyXMLData* node);
    // Parses text and reads its first VYTAPICALL node: the parse's failure, K_VYRES_NOTFOUND
    // when the text holds none, else ReadFromXML's result.
    VyResult ReadFromText(const std::string& text);
    // The record as the text of a VYTAPICALL element; the writing's result.
    VyResult WriteToText(std::string& text) const;

    std::uint32_t hCall = 0;
    std::string calledNumber;
    std::string callingNumber;
    std::uint32_t requestId = 0;
    std::uint32_t state = K_VYLINECALLSTATE_UNKNOWN;
    std::uint32_t previousState = K_VYLINECALLSTATE_UNKNOWN;
    std::uint16_t notifyMessageId = 0;  // 0: nobody is told about the call
    std::uint32_t notifyTargetId = 0;
    std::uint32_t function = 0;
    std::uint32_t parentFunction = 0;
    CVyNTPTime stateTime;
    std::uint32_t statesReached = 0;
    CVyGDIStyleCallOrigin origin;
    CVyGDIStyleCallFeature features;
    std::string identifier;
    std::uint32_t hLine = 0;
    std::string lineName;
    std::uint32_t foreignHandle = 0;
    CVyNTPTime createdTime;
    CVyNTPTime connectedTime;     // unset (zero) until the call first connects
    CVyNTPTime disconnectedTime;  // unset until a connected call disconnects
    std::string cstaHandle;
    std::int32_t phoneLineIndex = -1;  // -1: no phone line chosen for a new call
    // Not serialised: the server thread's second key for matching against foreign handles.
    std::uint32_t relatedHandle = 0;
    // Not serialised: the line client and the jobs mark calls that the listen job passes over.
    std::uint32_t skip = 0;
};
