// The records of the TAPI line client: the line message record (data type 49,
// "TAPI_LINE_MESSAGE"), one TAPI line message with what the client needs of its call, and
// the request map that keeps the line's asynchronous TAPI requests until their LINE_REPLY.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "result/result_codes.h"
#include "tsp/call_flags.h"
#include "tsp/tapi_call.h"

constexpr int K_VYDT_TAPI_LINE_MESSAGE = 49;

constexpr std::uint32_t K_VYLINE_MSG_CALLSTATE = 2;
constexpr std::uint32_t K_VYLINE_MSG_REPLY = 12;

class CVyTAPILineMessage {
public:
    CVyTAPILineMessage() = default;
    // Every member; the two buffers are duplicated (same size), never shared.
    CVyTAPILineMessage(const CVyTAPILineMessage& other) = default;
    CVyTAPILineMessage& operator=(const CVyTAPILineMessage& other) = default;

    std::uint32_t message = 0;       // LINE_CALLSTATE 2, LINE_REPLY 12, ...
    std::uint32_t deviceHandle = 0;  // the call (or line) the message is about
    std::uint32_t value1 = 0;        // copied only
    std::uint32_t value2 = 0;
    std::uint32_t param1 = 0;        // LINE_REPLY: the request id
    std::uint32_t param2 = 0;        // LINE_REPLY: TAPI's result (0 or a LINEERR_ value)
    std::uint32_t param3 = 1;        // LINE_REPLY: not 0 when the request succeeded
    std::uint32_t state = K_VYLINECALLSTATE_UNKNOWN;
    std::uint32_t value3 = 0;
    std::uint32_t value4 = 0;
    // The LINECALLINFO and LINECALLSTATUS read for the call (empty: none); owned.
    std::vector<unsigned char> callInfo;
    std::vector<unsigned char> callStatus;
    std::uint32_t value5 = 0;
    std::string callerNumber;
    std::string calledNumber;
    std::uint32_t origin = K_VYLINECALLORIGIN_UNKNOWN;
    std::uint32_t features = 0;       // LINECALLFEATURE_ value
    std::int32_t value6 = 0;
};

// Operation codes of a request: the line client's function codes.
enum teVyTapiOperation : std::uint32_t {
    K_VYTAPIOP_HOLD = 1,
    K_VYTAPIOP_UNHOLD = 2,
    K_VYTAPIOP_MAKECALL = 3,
    K_VYTAPIOP_ADDTOCONFERENCE = 4,
    K_VYTAPIOP_COMPLETETRANSFER = 6,
    K_VYTAPIOP_REDIRECT = 7,
    K_VYTAPIOP_BLINDTRANSFER = 8,
    K_VYTAPIOP_ANSWER = 10,
    K_VYTAPIOP_SWAPHOLD = 11,
    K_VYTAPIOP_REMOVEFROMCONFERENCE = 12,
};

// One asynchronous TAPI request of the line: all zero but its key when new.
struct CVyTAPIRequest {
    std::uint32_t requestId = 0;  // what the TAPI function returned; the key
    std::uint32_t answered = 0;   // 1 once its LINE_REPLY came
    std::uint32_t result = 0;     // the LINE_REPLY's success flag
    std::uint32_t lineHandle = 0;
    std::uint32_t callHandle = 0;
    std::uint32_t operation = 0;
    std::uint32_t reply = 0;      // the LINE_REPLY's TAPI result
};

// The line's open requests, at most 32, owned by the map. Each operation sets the last result.
class CVyTAPIRequestMap {
public:
    static constexpr std::size_t K_MAX_REQUESTS = 32;

    // null K_VYRES_POINTER; full K_VYRES_FULL; key present K_VYRES_DUPLICATE; else the map
    // owns the request: 0.
    VyResult AddRequest(std::unique_ptr<CVyTAPIRequest> request);
    // A new request with the id, added: 0 and out (the map's); id 0 K_VYRES_FAIL; a refused
    // add: its result and out null.
    VyResult CreateRequest(CVyTAPIRequest*& out, std::uint32_t requestId);
    bool HasRequestForCall(std::uint32_t callHandle);
    // Removes the requests whose LINE_REPLY has come.
    void DeleteAnsweredRequests();
    // The first request (by id) with the operation: 0; none K_VYRES_FAIL.
    VyResult FindRequestByOperation(CVyTAPIRequest*& out, std::uint32_t operation);
    // By id: 0; absent K_VYRES_NOTINLIST; id 0 K_VYRES_FAIL.
    VyResult FindRequest(CVyTAPIRequest*& out, std::uint32_t requestId);
    // Removes every request of the call: 0; handle 0 K_VYRES_FAIL.
    VyResult DeleteRequestsForCall(std::uint32_t callHandle);
    VyResult DeleteAllRequests();
    // A LINE_REPLY: the request of its id takes answered 1, the success flag and TAPI's
    // result: 0; an unknown id changes nothing (the find's result).
    VyResult TakeReply(const CVyTAPILineMessage& reply);
    // TRUE when every request is answered (also when there is none).
    bool AllAnswered();
    std::size_t GetCount() const { return m_requests.size(); }
    VyResult GetLastResult() const { return m_lastResult; }

private:
    VyResult SetLastResult(VyResult result) { return m_lastResult = result; }

    VyResult m_lastResult = K_VYRES_OK;
    std::map<std::uint32_t, std::unique_ptr<CVyTAPIRequest>> m_requests;
};
