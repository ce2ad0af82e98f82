// Text helpers of the simulated phone: its own small HTTP request reading, form decoding,
// Base64, hex and HTML escaping. Standard library only.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace simphone {

// One request as it arrived.
struct Request {
    std::string head;    // the raw head, start line to the blank line included
    std::string body;    // the raw body bytes
    std::string method;  // first word of the start line
    std::string target;  // second word, as received
    std::vector<std::pair<std::string, std::string>> fields;  // header fields, names lower-cased
};

// The position just after the blank line that ends the head in data (lines end in LF or
// CR LF, mixed), or npos while it has not arrived.
std::size_t FindHeadEnd(const std::string& data);
// Reads the start line and the fields of a head.
void ParseHead(const std::string& head, Request& request);
// The value of the first field of the lower-case name, or empty.
std::string FieldValue(const Request& request, const std::string& name);
// The Content-Length of the request: true and the value, false when it has none; a value
// that is not plain decimal gives true and -1.
bool ContentLength(const Request& request, long long& length);

// The fields of an application/x-www-form-urlencoded body in order, duplicates kept: "+" is
// a blank, "%XX" a byte; an escape that is not one stays as written.
std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body);

std::string Base64(const std::string& bytes);
std::string Hex(const std::string& bytes);
// "<", ">" and "&" as entities.
std::string EscapeHtml(const std::string& text);
std::string ToLower(std::string text);
std::string Trim(const std::string& text);

}  // namespace simphone
