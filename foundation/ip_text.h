// IPv4 address record and the text forms of network endpoints.
//
// An address is kept as a 32-bit number in host byte order (first octet in the top byte)
// and as its dotted text. The text conversions accept what the peers and the settings
// files have always sent: they do not validate, a field above 255 spills into the next
// octet.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

class CVyIPv4Address {
public:
    // Address 0, text "0.0.0.0".
    CVyIPv4Address() = default;

    // Stores the number and writes the text "%d.%d.%d.%d", top octet first.
    void SetAddress(std::uint32_t address);
    // Reads dotted text without validation: each field before a "." is added (decimal,
    // strtol) to an accumulator that is then shifted left 8 bits, the last field is
    // added. "10.1.2.3" gives 0x0A010203, "10.1" gives 0x0A01. Then SetAddress.
    void SetAddressText(const std::string& text);

    std::uint32_t GetAddress() const { return m_address; }
    const std::string& GetText() const { return m_text; }

private:
    std::uint32_t m_address = 0;
    std::string m_text = "0.0.0.0";
};

// 1 when the text has at least four "."-separated fields and each of the first four,
// trimmed of white space, is at most 3 characters of "0123456789abcdefABCDEF" (an empty
// field passes), else 0. Fields after the fourth are not looked at, so "1.2.3.4.5" is 1;
// hex letters pass, so "a.b.c.d" is 1 as well.
int IsDottedAddress(const std::string& text);

// Reads fields separated by separator, each a number of the base (strtoll): each field
// before a separator is added to an accumulator that is then shifted left 8 bits, the last
// field is added. No validation: a field wider than 8 bits spills into the next one, an
// empty field is 0. The dotted address and the MAC text are read this way.
std::uint64_t VyAccumulateFields(const std::string& text, char separator, int base);

// The endpoint key text "%08X%04X": the address as 8 upper-case hex digits, then the low
// 16 bits of the port as 4. Returns text.
std::string& VyEndpointKeyText(std::uint32_t address, std::uint32_t port, std::string& text);
