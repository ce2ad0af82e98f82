// Texts of the SIP trace tests: SIP messages of one call, trace paragraphs as the phone
// writes them, and a local time that is UTC, so that page times do not depend on the time
// zone of the machine that runs the tests.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ntp_time.h"
#include "phone/sip/sip_session_buffer.h"

namespace siptext {

// Local time = UTC.
class CUtcLocalTime : public IVySIPLocalTime {
public:
    VyResult LocalMidnight(std::uint32_t& secondsOut, int year, int month, int day) const override {
        // Days since 1970-01-01 of the civil date.
        const int y = year - (month <= 2 ? 1 : 0);
        const int era = (y >= 0 ? y : y - 399) / 400;
        const int yoe = y - era * 400;
        const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        const long long days = static_cast<long long>(era) * 146097 + doe - 719468;
        secondsOut = static_cast<std::uint32_t>(days * 86400 + K_VYNTP_UNIX_OFFSET);
        return K_VYRES_OK;
    }
};

inline const CUtcLocalTime& Utc() {
    static const CUtcLocalTime utc;
    return utc;
}

// A SIP request or response: the start line, the fields of the call and the CSeq, and an
// SDP body when one is given.
inline std::string Sip(const std::string& startLine, const std::string& callId, const std::string& cseq,
                       const std::string& from = "<sip:100@pbx>;tag=f1", const std::string& sdp = "") {
    std::string text = startLine + "\r\nFrom: " + from + "\r\nTo: <sip:200@pbx>\r\nCall-ID: " + callId +
                       "\r\nCSeq: " + cseq + "\r\n";
    if (!sdp.empty()) text += "Content-Type: application/sdp\r\n";
    text += "Content-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
    return text;
}

inline std::string Sdp(const char* direction) { return std::string("v=0\r\nm=audio 5004 RTP/AVP 0\r\na=") + direction + "\r\n"; }

// "D/M/YYYY H:M:S:mmm" of a moment given as seconds since 1970 (UTC) and milliseconds.
inline std::string Stamp(long long unixSeconds, int milliseconds) {
    long long days = unixSeconds / 86400;
    const long long rest = unixSeconds % 86400;
    // Civil date of the day count (since 1970-01-01).
    days += 719468;
    const long long era = days / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp + (mp < 10 ? 3 : -9);
    const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return std::to_string(d) + "/" + std::to_string(m) + "/" + std::to_string(y) + " " + std::to_string(rest / 3600) +
           ":" + std::to_string(rest / 60 % 60) + ":" + std::to_string(rest % 60) + ":" + std::to_string(milliseconds);
}

// The trace page's two paragraphs of one message: the head line and the text, one SIP line
// per "<br>" and line feed, "<", ">" and "&" as entities.
inline std::string Paragraph(bool sentByPhone, long long unixSeconds, int milliseconds, const std::string& sip,
                             const std::string& peer = "udp:10.0.0.1:5060") {
    std::string body;
    std::size_t start = 0;
    while (start < sip.size()) {
        std::size_t end = sip.find('\n', start);
        if (end == std::string::npos) end = sip.size();
        std::string line = sip.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (char c : line) {
            if (c == '<') {
                body += "&lt;";
            } else if (c == '>') {
                body += "&gt;";
            } else if (c == '&') {
                body += "&amp;";
            } else {
                body += c;
            }
        }
        body += "<br>\n";
        start = end + 1;
    }
    return std::string("<p>") + (sentByPhone ? "Sent to " : "Received from ") + peer + " at " +
           Stamp(unixSeconds, milliseconds) + "</p>\n<p class=\"text4\">" + body + "</p>\n";
}

inline std::string Page(const std::string& paragraphs) {
    return "<html><body><h1>SIP Trace</h1>\n" + paragraphs + "</body></html>";
}

// The CVyNTPTime of a moment given as seconds since 1970 and milliseconds.
inline CVyNTPTime Ntp(long long unixSeconds, int milliseconds) {
    return CVyNTPTime(static_cast<std::uint32_t>(unixSeconds + K_VYNTP_UNIX_OFFSET),
                      static_cast<std::uint32_t>(milliseconds));
}

}  // namespace siptext
