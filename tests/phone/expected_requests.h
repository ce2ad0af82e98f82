// The request texts the phone expects, written out as the phone sees them: the tests
// compare the bytes a worker sends with these.
#pragma once

#include <string>

// The lines from User-Agent to Connection of every request, each ended by CR LF.
inline const std::string kExpectedCommonLinesCrLf =
    "User-Agent: Mozilla/5.0 (Windows; U; Windows NT 5.0; en-US; rv:1.7.2) Gecko/20040804 Netscape/7.2 (ax)\r\n"
    "Accept: text/xml,application/xml,application/xhtml+xml,text/html;q=0.9,text/plain;q=0.8,image/png,*/*;q=0.5\r\n"
    "Accept-Language: en-us,en;q=0.5\r\n"
    "Accept-Encoding: identity\r\n"
    "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7\r\n"
    "Keep-Alive: 300\r\n"
    "Connection: keep-alive\r\n";

// The same lines ended by LF alone, as a POST head carries them.
inline std::string ExpectedCommonLinesLf() {
    std::string lines;
    for (char c : kExpectedCommonLinesCrLf) {
        if (c != '\r') lines += c;
    }
    return lines;
}

// Base64 of "user:p\xE4ss" (the login and a password with "ä" in the ANSI code page).
inline const std::string kExpectedAuthValue = "dXNlcjpw5HNz";
