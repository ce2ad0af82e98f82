// The simulated phone's CSTA reader: the SOAP body of a POST /csta parsed with the system's
// MSXML, as a phone's own XML stack parses it, so that a body the provider wrote wrong (an
// unescaped "<" or "&", an unclosed element) fails here as it fails on a phone.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace simphone {

struct CstaRequest {
    std::string name;  // local name of the request element in the SOAP body ("AnswerCall")
    // The texts of the request's leaf elements by local name, in document order.
    std::vector<std::pair<std::string, std::string>> values;
};

// Parses the body: FALSE with the parser's reason when it is no well-formed XML or holds no
// request element in a SOAP body.
bool ParseCsta(const std::string& body, CstaRequest& request, std::string& error);

// The small answer the phone gives: the request's response element, or a CSTA error code.
std::string CstaAnswer(const std::string& name, const std::string& errorCode);

}  // namespace simphone
