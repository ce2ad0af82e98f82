// CVySocketEndpoints: the two network endpoints of one socket connection and the text key
// under which the connection manager finds the socket thread that serves it.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/computer_ident.h"

class CVySocketEndpoints {
public:
    CVySocketEndpoints() = default;

    // Clears the second endpoint, then the first (CVyComputerIdent::Reset); value 0.
    void Reset();

    CVyComputerIdent& First() { return m_first; }
    const CVyComputerIdent& First() const { return m_first; }
    CVyComputerIdent& Second() { return m_second; }
    const CVyComputerIdent& Second() const { return m_second; }
    // A number the socket thread keeps and copies together with the endpoints.
    std::uint32_t GetValue() const { return m_value; }
    void SetValue(std::uint32_t value) { m_value = value; }

    // 24 upper-case hex digits: the second endpoint's key text ("%08X%04X" of address and
    // port), then the first's. Returns text.
    std::string& GetKeyText(std::string& text) const;

private:
    CVyComputerIdent m_first;
    CVyComputerIdent m_second;
    std::uint32_t m_value = 0;
};
