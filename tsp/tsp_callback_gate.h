// The one way out of the provider to TAPI's callbacks.
//
// TSPI allows no callback while another one runs, so every line event (LINE_CREATE and
// LINE_REMOVE included) and every completion passes one process-wide lock. The gate can be
// closed, after which nothing passes, and opened again (the provider closes it when it
// shuts down).
//
// The gate also keeps the asynchronous requests: a TSPI function with a dwRequestID either
// returns dwRequestID and gets exactly one completion, or returns a negative error and gets
// none. An entry point opens its request id before it posts the request and ends it with
// its result when its wait is over; a completion passes only for an open request, once.
// A completion may come before the entry point returns (TSPI allows it): the entry point
// then returns dwRequestID whatever its record says.
//
// Platform-free apart from the TSPI types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "result/result_codes.h"
#include "tsp/tspi_types.h"

class CVyTSPCallbackGate {
public:
    CVyTSPCallbackGate() = default;
    CVyTSPCallbackGate(const CVyTSPCallbackGate&) = delete;
    CVyTSPCallbackGate& operator=(const CVyTSPCallbackGate&) = delete;

    // The gate of the process.
    static CVyTSPCallbackGate& Process();

    // Open: callbacks pass. Closing also forgets every open request, so none of them is
    // ever completed.
    void Open();
    void Close();
    bool IsOpen() const;

    // Calls callback under the gate's lock when the gate is open: 0; closed: K_VYRES_FAIL
    // and nothing is called.
    VyResult Run(const std::function<void()>& callback);

    // An entry point is about to post the request of the id (a second request of an id
    // still open replaces it).
    void BeginRequest(DRV_REQUESTID requestId);
    // Calls complete under the lock when the request is open and not completed yet: 0.
    // Closed gate, unknown, ended with an error, or completed already: K_VYRES_FAIL and
    // nothing is called.
    VyResult Complete(DRV_REQUESTID requestId, const std::function<void()>& complete);
    // The entry point's wait is over with result: what it returns to TAPI. dwRequestID when
    // the completion went out already or the result is not negative (the completion is
    // then still to come, once); a negative result otherwise, and the request is forgotten
    // so that no completion follows. A request the closing of the gate forgot gives a
    // negative result as it is and LINEERR_OPERATIONFAILED for any other.
    LONG EndRequest(DRV_REQUESTID requestId, LONG result);
    // Completes every open request that has no completion yet by calling complete with its
    // id under the lock (the provider's end: nothing may stay owed): how many. Closed gate: 0
    // and nothing is called. Each counts as completed, as after Complete.
    std::size_t CompleteAllOpen(const std::function<void(DRV_REQUESTID)>& complete);
    // Requests begun and not yet both returned and completed.
    std::size_t GetOpenRequestCount() const;

private:
    struct Request {
        bool returned = false;   // the entry point returned dwRequestID
        bool completed = false;  // the completion went out
    };

    mutable std::recursive_mutex m_lock;
    bool m_open = true;
    std::map<DRV_REQUESTID, Request> m_requests;
};
