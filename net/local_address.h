// Finding this computer's IPv4 address and name for a requester.
//
// A phone worker (or the connection manager) asks with a message whose record is a
// CVyComputerIdent (COMPUTERIDENT, 55) or a list of them (COMPUTERIDENT_HANDLER, 72); the
// address the phones are told to call back is chosen here. The platform's facts (host name,
// interface address table, name look-up) come through IVyLocalAddressSource, so the choice
// is tested with tables; the Windows form lives in local_address_win32.cpp.
//
// Choice of the address (VyChooseLocalAddress): the first entry of the table, in table
// order, that is neither 0, nor loopback (127.0.0.0/8), nor link-local (169.254.0.0/16);
// when there is none, the first link-local entry; then the first loopback entry; 0 when the
// table holds no nonzero address. A phone told to call back 127.0.0.1 would call itself.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "result/result_codes.h"

class CVyComputerIdent;
class CVyComputerIdentList;
class CVyMessage;

// At most this many addresses of the host name go into a list.
constexpr std::size_t K_VYLOCAL_ADDRESS_LIST_MAX = 10;

class IVyLocalAddressSource {
public:
    virtual ~IVyLocalAddressSource() = default;
    // This computer's host name: TRUE with it, FALSE when it cannot be read.
    virtual bool GetHostName(std::string& name) = 0;
    // The IPv4 addresses of the interface table, in table order, host byte order (first
    // octet in the top byte): 0, or the failure when the table cannot be read.
    virtual VyResult GetAddressTable(std::vector<std::uint32_t>& addresses) = 0;
    // The IPv4 addresses a name resolves to, in the order of the answer, host byte order:
    // TRUE with them; FALSE when the name does not resolve or the answer holds no 4-byte
    // addresses.
    virtual bool ResolveName(const std::string& name, std::vector<std::uint32_t>& addresses) = 0;
};

// The address to give out from an interface table (see above); 0 when there is none.
std::uint32_t VyChooseLocalAddress(const std::vector<std::uint32_t>& table);

// Fills an identity that has no address yet; one that has an address is left as it is (0).
// - No name: the host name becomes the name, the chosen table address the address;
//   K_VYRES_FAIL and nothing changed when the table cannot be read.
// - A name: it is resolved and its first address taken; 0x8000000D and nothing changed
//   when it does not resolve.
VyResult VyFillLocalIdent(CVyComputerIdent& ident, IVyLocalAddressSource& source);

// Empties the list and fills it with one identity per address of the host name (name = host
// name, port 0), at most K_VYLOCAL_ADDRESS_LIST_MAX, in the order of the answer.
// 0x8000000D when the host name cannot be read or does not resolve.
VyResult VyFillLocalIdentList(CVyComputerIdentList& list, IVyLocalAddressSource& source);

// Fills the record of a local-address request by its data type: 55 always, 72 only with
// listsAllowed. 0x8000000D for a null message or one without a record; K_VYRES_FAIL for any
// other data type; else the fill's result.
VyResult VyFillLocalAddressRequest(CVyMessage* message, IVyLocalAddressSource& source, bool listsAllowed);
