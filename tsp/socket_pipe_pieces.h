// PIPEDATA documents that reach the TSP manager over a socket: the text of one receive may
// hold several of them, each closed by "</PIPEDATA>".
//
// The text comes from the network, so it is bounded and only accepted from this computer:
// the caller checks the peer with VyIsLoopbackPeer and routes every piece through its own
// handlers, whatever receiver the piece names.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "result/result_codes.h"
#include "tsp/tapi_call.h"
#include "tsp/tapi_line_data.h"

// One receive of a stream carries at most this many bytes.
constexpr std::size_t K_VYTSP_SOCKET_PIPE_MAX_BYTES = 16383;
// Documents taken from one receive at most.
constexpr std::size_t K_VYTSP_SOCKET_PIPE_MAX_PIECES = 32;
constexpr const char* K_VYTSP_PIPEDATA_END_TAG = "</PIPEDATA>";

// Cuts text after each "</PIPEDATA>" into pieces (each ends with the tag; a tail without it is
// no document and is dropped): 0 and the pieces. K_VYRES_FAIL and no pieces for a text above
// K_VYTSP_SOCKET_PIPE_MAX_BYTES or with more than K_VYTSP_SOCKET_PIPE_MAX_PIECES documents.
VyResult VySplitPipeDocuments(const std::string& text, std::vector<std::string>& pieces);

// TRUE for an address of 127.0.0.0/8 (a.b.c.d as a * 2^24 + b * 2^16 + c * 2^8 + d).
bool VyIsLoopbackPeer(std::uint32_t address);

// What one PIPEDATA document from a socket carries for the TSP manager.
enum teVySocketPipeItem : std::int32_t {
    K_VYSOCKETPIPE_NONE = 0,      // nothing the manager takes
    K_VYSOCKETPIPE_CALL = 1,      // a VYTAPICALL call record
    K_VYSOCKETPIPE_LINE_SET = 2,  // a VYTAPILINEDATAMANAGER line set (as a CONFIRMATION)
};

struct CVySocketPipeItem {
    teVySocketPipeItem kind = K_VYSOCKETPIPE_NONE;
    std::int32_t messageType = 0;  // the PIPEDATA's message type (a message kind)
    std::int32_t code = 0;         // its message attribute (a message code)
    CVyTAPICall call;
    CVyTAPILineDataManager lines;
};

// Reads one piece: 0 and the item (kind NONE for a document of another data type, or a line
// set that is not a CONFIRMATION); the PIPEDATA's or the carried record's read failure,
// item kind NONE.
VyResult VyReadSocketPipeItem(const std::string& piece, CVySocketPipeItem& item);
