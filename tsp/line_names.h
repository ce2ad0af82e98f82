// The names a TSP line is known by, cut from its line data.
//
// Platform-free: no Windows header.
#pragma once

#include <string>

// The line's own number in the address text of its line data ("user@host:port", possibly
// with a "sip:" or "sips:" in front): the text before "@" without the scheme; without "@"
// the whole text (without the scheme). Calls to it are refused: the line would call itself.
std::string VyLineAddressPart(const std::string& addressText);

// The phone key of a line name: the name up to its first ":"; empty when it holds none.
std::string VyLinePhoneKey(const std::string& lineName);
