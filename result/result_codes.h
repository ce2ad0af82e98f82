// Result codes shared by every subsystem.
//
// Every operation of the system returns a 32-bit result: 0 is success, failures have the
// form 0x800000NN. Objects also keep the code of their last operation in a field.
// This header is platform-free and header-only (the target vy_result) so that the lowest
// layers (the platform layer, the XML tree) can use it without linking anything.
#pragma once

#include <cstdint>

using VyResult = std::uint32_t;

constexpr VyResult K_VYRES_OK = 0x00000000;
constexpr VyResult K_VYRES_FAIL = 0x80000000;          // general failure, empty input, syntax error
constexpr VyResult K_VYRES_UNKNOWNKIND = 0x80000004;   // unknown message kind
constexpr VyResult K_VYRES_NOMEMORY = 0x80000006;      // allocation failed, node could not be created
constexpr VyResult K_VYRES_EMPTYPATH = 0x8000000C;     // empty file path
constexpr VyResult K_VYRES_POINTER = 0x8000000D;       // null or invalid pointer or node
constexpr VyResult K_VYRES_WRONGTYPE = 0x8000000E;     // record of another data type
constexpr VyResult K_VYRES_UNKNOWNTYPE = 0x80000017;   // unknown data type
constexpr VyResult K_VYRES_NOTHANDLED = 0x80000019;    // message kind not handled by the thread
constexpr VyResult K_VYRES_STOPREFUSED = 0x8000001B;   // stop refused: quit already posted or thread ended
constexpr VyResult K_VYRES_STOPTIMEOUT = 0x8000001C;   // stop timed out
constexpr VyResult K_VYRES_NOTFOUND = 0x80000024;      // attribute, node or key not found
constexpr VyResult K_VYRES_FULL = 0x80000026;          // list or table full
constexpr VyResult K_VYRES_DUPLICATE = 0x80000027;     // duplicate identifier or name
constexpr VyResult K_VYRES_NOTINLIST = 0x80000028;     // identifier not in the list
constexpr VyResult K_VYRES_NOCALLID = 0x80000030;      // SIP message without a Call-ID
constexpr VyResult K_VYRES_BADSTATUS = 0x80000034;     // SIP status code outside the known table, or none
constexpr VyResult K_VYRES_BADMETHOD = 0x80000035;     // SIP method name not known
constexpr VyResult K_VYRES_NODIALOG = 0x80000036;      // no SIP dialog of that Call-ID
constexpr VyResult K_VYRES_FILEOPEN = 0x8000002A;      // file cannot be opened, resource not found
constexpr VyResult K_VYRES_FILEEMPTY = 0x8000002B;     // file empty, resource unreadable
constexpr VyResult K_VYRES_REFUSED = 0x8000002C;       // message refused by a message list
constexpr VyResult K_VYRES_FILEREAD = 0x8000002D;      // file cannot be opened for reading (bitmaps)
constexpr VyResult K_VYRES_BADCOMMAND = 0x80000005;    // message command not handled by this receiver
constexpr VyResult K_VYRES_SENDFAILED = 0x80000015;    // nothing to send on, or the send failed
constexpr VyResult K_VYRES_NOSOCKET = 0x80000013;      // a socket cannot be created
constexpr VyResult K_VYRES_CONNECTFAILED = 0x80000014; // a TCP connection cannot be made (refused, timed out)
constexpr VyResult K_VYRES_BADSTATE = 0x80000016;      // a step in a state or mode it does not handle
constexpr VyResult K_VYRES_NOMODE = 0x8000001B;        // no connection mode, or a bad sub-state (as STOPREFUSED)
constexpr VyResult K_VYRES_REPLYTIMEOUT = 0x8000001C;  // a reply did not come in time (as STOPTIMEOUT)
// COM's E_POINTER: a document object model handed in by a caller yielded no interface.
constexpr VyResult K_VYRES_E_POINTER = 0x80004003;

inline bool VySucceeded(VyResult result) { return result == K_VYRES_OK; }
inline bool VyFailed(VyResult result) { return result != K_VYRES_OK; }
