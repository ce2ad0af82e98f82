#include "phone/phone_requests.h"

std::string VyBuildPhoneCommonLines(const char* lineEnd) {
    std::string text;
    const auto line = [&](const char* name, const char* value) {
        text.append(name).append(": ").append(value).append(lineEnd);
    };
    line("User-Agent", K_VYPHONE_USER_AGENT);
    line("Accept", K_VYPHONE_ACCEPT);
    line("Accept-Language", K_VYPHONE_ACCEPT_LANGUAGE);
    line("Accept-Encoding", K_VYPHONE_ACCEPT_ENCODING);
    line("Accept-Charset", K_VYPHONE_ACCEPT_CHARSET);
    line("Keep-Alive", "300");
    line("Connection", "keep-alive");
    return text;
}

namespace {

std::string AuthorizationLine(const std::string& authValue) {
    return authValue.empty() ? std::string() : "Authorization: Basic " + authValue + "\r\n";
}

}  // namespace

std::string VyBuildPhoneGetText(const std::string& path, const std::string& phoneAddress,
                                const std::string& authValue) {
    return "GET " + path + " HTTP/1.1\r\nHost:" + phoneAddress + "\r\n" + VyBuildPhoneCommonLines("\r\n") +
           AuthorizationLine(authValue) + "\r\n";
}

std::string VyBuildPhonePostHead(const std::string& path, const std::string& phoneAddress,
                                 const std::string& authValue, std::size_t bodyLength, const std::string& referer) {
    return VyBuildPhonePostHeadAs(path, phoneAddress, authValue, bodyLength, referer,
                                  "application/x-www-form-urlencoded", "\n");
}

std::string VyBuildPhonePostHeadAs(const std::string& path, const std::string& phoneAddress,
                                   const std::string& authValue, std::size_t bodyLength, const std::string& referer,
                                   const char* contentType, const char* tailEnd) {
    return "POST " + path + " HTTP/1.1\nHost:" + phoneAddress + "\n" + VyBuildPhoneCommonLines("\n") + "Referer: http://" +
           phoneAddress + (referer.empty() ? path : referer) + "\nContent-Type: " + contentType +
           "\nContent-Length: " + std::to_string(bodyLength) + tailEnd + AuthorizationLine(authValue) + tailEnd;
}

std::string VyBuildPhonePostText(const std::string& path, const std::string& phoneAddress,
                                 const std::string& authValue, const std::string& body, const std::string& referer) {
    return VyBuildPhonePostHead(path, phoneAddress, authValue, body.size(), referer) + body;
}
