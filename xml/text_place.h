// Where a byte of a text stands, for error texts that say where input went wrong.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <string>

// "line L, column C" of the byte at offset in text, both counted from 1: lines end at line
// feeds, a column counts bytes. An offset past the end names the place just after the text.
std::string VyTextPlace(const std::string& text, std::size_t offset);
