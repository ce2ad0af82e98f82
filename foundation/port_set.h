// CVyMapPort: a set of port numbers read from a text such as "28000-28028".
//
// Ports are separated by ",", "#" or ";"; "a-b" is the range from a to b, both included.
// Numbers above 65535 are no ports: a single port above it, or a range with either end
// above it, adds nothing.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "foundation/position.h"
#include "result/result_codes.h"

class CVyMapPort {
    using Ports = std::set<std::uint32_t>;

public:
    // Walk position; ports are handed out in ascending order.
    using Position = CVyPosition<Ports::const_iterator>;

    CVyMapPort() = default;
    virtual ~CVyMapPort() = default;
    CVyMapPort(const CVyMapPort&) = default;
    CVyMapPort& operator=(const CVyMapPort&) = default;

    // Keeps text as the text last set from and adds its ports; the set is not emptied
    // first. Only the characters "1234567890,#;-" of the text are looked at, so "80a" is
    // port 80. Returns the number of ports now in the set.
    std::size_t SetFromText(const std::string& text);
    // text_out := the text last set from. Result 0.
    VyResult GetText(std::string& text_out) const;
    // Empties text and set.
    void Clear();

    std::size_t GetCount() const { return m_ports.size(); }
    bool Contains(std::uint32_t port) const { return m_ports.count(port) != 0; }
    // 1 when both sets hold the same ports, else 0; the texts are not compared.
    int IsEqual(const CVyMapPort& other) const;

    // Walk: GetStartPosition returns 1 when the set is not empty; GetNextPort hands out the
    // port at position, moves on and returns 1, or 0 at the end.
    int GetStartPosition(Position& position) const;
    int GetNextPort(std::uint32_t& port_out, Position& position) const;

private:
    void AddToken(const std::string& token);

    Ports m_ports;
    std::string m_text;
};
