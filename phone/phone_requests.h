// The texts of the HTTP requests a phone worker sends to its phone's web interface.
//
// A GET is a plain HTTP/1.1 request whose lines end with CR LF. A POST head ends its lines
// with LF alone, except the Authorization line (CR LF); the phones' web servers take both.
// "Host:" carries the phone's dotted address without a blank and without a port. Both offer
// "Accept-Encoding: identity": nothing here decodes compressed replies.
//
// The texts hold the phone's authorisation value: they go to the connection manager and
// never to a trace line.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <string>

// The User-Agent, Accept, Accept-Language, Accept-Encoding, Accept-Charset, Keep-Alive and
// Connection values, in the order the requests carry them.
constexpr const char* K_VYPHONE_USER_AGENT =
    "Mozilla/5.0 (Windows; U; Windows NT 5.0; en-US; rv:1.7.2) Gecko/20040804 Netscape/7.2 (ax)";
constexpr const char* K_VYPHONE_ACCEPT =
    "text/xml,application/xml,application/xhtml+xml,text/html;q=0.9,text/plain;q=0.8,image/png,*/*;q=0.5";
constexpr const char* K_VYPHONE_ACCEPT_LANGUAGE = "en-us,en;q=0.5";
constexpr const char* K_VYPHONE_ACCEPT_ENCODING = "identity";
constexpr const char* K_VYPHONE_ACCEPT_CHARSET = "ISO-8859-1,utf-8;q=0.7,*;q=0.7";

// The lines from User-Agent to Connection, in that order, each ended by lineEnd.
std::string VyBuildPhoneCommonLines(const char* lineEnd);

// "GET <path> HTTP/1.1", "Host:<address>", the common lines, "Authorization: Basic <auth>"
// only when authValue is not empty, and the empty line; every line ends with CR LF. The
// path is sent as given.
std::string VyBuildPhoneGetText(const std::string& path, const std::string& phoneAddress,
                                const std::string& authValue);

// The POST head for a body of bodyLength bytes: "POST <path> HTTP/1.1", "Host:<address>",
// the common lines, "Referer: http://<address><referer>" (referer empty: the path), the
// form Content-Type,
// "Content-Length: <bodyLength>" (each with LF), "Authorization: Basic <auth>" with CR LF
// only when authValue is not empty, then the LF that ends the head.
std::string VyBuildPhonePostHead(const std::string& path, const std::string& phoneAddress,
                                 const std::string& authValue, std::size_t bodyLength,
                                 const std::string& referer = std::string());

// The same head with another Content-Type, and tailEnd ending the Content-Length line and
// the head (the prefs form is posted with CR LF there).
std::string VyBuildPhonePostHeadAs(const std::string& path, const std::string& phoneAddress,
                                   const std::string& authValue, std::size_t bodyLength, const std::string& referer,
                                   const char* contentType, const char* tailEnd);

// The POST head for body followed by the body.
std::string VyBuildPhonePostText(const std::string& path, const std::string& phoneAddress,
                                 const std::string& authValue, const std::string& body,
                                 const std::string& referer = std::string());
