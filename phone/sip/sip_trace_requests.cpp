#include "phone/sip/sip_trace_requests.h"

#include <vector>

#include "phone/phone_requests.h"

namespace {

constexpr std::size_t kMostInputs = 10;

std::string AuthorizationLine(const std::string& authValue) {
    return authValue.empty() ? std::string() : "Authorization: Basic " + authValue + "\n";
}

std::vector<std::string> BlankParts(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t blank = text.find(' ', start);
        std::string part = text.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        if (!part.empty()) parts.push_back(part);
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    return parts;
}

bool IsQuoted(const std::string& value) { return value.size() >= 2 && value.front() == '"' && value.back() == '"'; }

}  // namespace

std::string VyBuildTraceGetText(const std::string& phoneAddress, const std::string& authValue) {
    return "GET /trace.htm HTTP/1.1\nHost:" + phoneAddress + "\n" + VyBuildPhoneCommonLines("\n") +
           AuthorizationLine(authValue) + "\n";
}

std::string VyBuildTraceClearBody(const std::string& hiddenTag, int useHiddenTag, const std::string& clearValue) {
    const std::string tag = useHiddenTag != 0 && !hiddenTag.empty() ? "hidden_tag=" + hiddenTag + "&" : "";
    return tag + "cleartrace=" + clearValue;
}

std::string VyBuildTraceClearText(const std::string& phoneAddress, const std::string& authValue,
                                  const std::string& body) {
    return "POST /trace.htm HTTP/1.1\nHost:" + phoneAddress + "\n" + VyBuildPhoneCommonLines("\n") +
           "Referer: http://" + phoneAddress + "/trace.htm\nContent-Type: application/x-www-form-urlencoded\n" +
           "Content-Length: " + std::to_string(body.size()) + "\n" + AuthorizationLine(authValue) + "\n" + body;
}

int VyFindHiddenTag(const std::string& body, std::string& value) {
    std::size_t position = 0;
    for (std::size_t seen = 0; seen < kMostInputs; ++seen) {
        const std::size_t start = body.find("<input", position);
        if (start == std::string::npos) return 0;
        const std::size_t end = body.find('>', start);
        const std::string tag = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        position = end == std::string::npos ? body.size() : end;
        bool named = false;
        std::string candidate;
        bool hasValue = false;
        for (const std::string& part : BlankParts(tag)) {
            const std::size_t equals = part.find('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 >= part.size()) continue;
            const std::string name = part.substr(0, equals);
            const std::string text = part.substr(equals + 1);
            if (name == "name") {
                if (text == "\"hidden_tag\"") named = true;
            } else if (name == "value" && IsQuoted(text)) {
                candidate = text.substr(1, text.size() - 2);
                hasValue = true;
            }
        }
        if (named && hasValue) {
            value = candidate;
            return 1;
        }
    }
    return 0;
}

std::uint64_t VyFirstTracePoll(std::uint64_t nextPoll, std::uint64_t nowMs, float phase) {
    const std::uint64_t elapsed = nowMs > nextPoll ? nowMs - nextPoll : 0;
    const auto delay = static_cast<std::uint64_t>(1000.0f * (phase + 1.0f));
    return nextPoll + elapsed / K_VYSIPTRACE_POLL_MS * K_VYSIPTRACE_POLL_MS + delay;
}

std::uint64_t VyNextTracePoll(std::uint64_t nextPoll, std::uint64_t nowMs) {
    if (nextPoll > nowMs) return nextPoll;
    return nextPoll + ((nowMs - nextPoll) / K_VYSIPTRACE_POLL_MS + 1) * K_VYSIPTRACE_POLL_MS;
}

std::uint32_t VyTraceStepAfterReply(std::uint64_t elapsedMs) {
    return elapsedMs < 400 ? static_cast<std::uint32_t>(500 - elapsedMs) : 100u;
}
