// Small text helpers shared by every module.
//
// Text is std::string holding Windows-1252 bytes. White space is the C locale's set
// " \t\r\n\v\f"; case mapping touches only the ASCII letters, so bytes above 0x7F (German
// letters and the like) never change and no locale setting can alter a result.
//
// Platform-free: no Windows header.
#pragma once

#include <string>
#include <vector>

// The characters VyTrim removes.
constexpr const char* K_VY_WHITESPACE = " \t\r\n\v\f";

bool VyIsWhitespace(char c);

// Removes white space at both ends of text in place; returns text.
std::string& VyTrim(std::string& text);
// The text without white space at both ends.
std::string VyTrimCopy(const std::string& text);

// ASCII-only case mapping in place; returns text.
std::string& VyToUpper(std::string& text);
std::string& VyToLower(std::string& text);
// ASCII-only case mapping of a copy.
std::string VyToUpperCopy(const std::string& text);
std::string VyToLowerCopy(const std::string& text);

// text split at every separator: n separators give n + 1 fields, empty ones included (an
// empty text gives one empty field).
std::vector<std::string> VySplitFields(const std::string& text, char separator);
