// What the SIP-trace manager sends to its phone and how it paces the polls: the texts of the
// trace page read and of the clear POST, the hidden tag of a page, and the poll times.
//
// Every line of these requests ends with LF alone. They carry the phone's authorisation
// value: the texts go to the connection manager and never to a trace line.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

// The period of the polls.
constexpr std::uint64_t K_VYSIPTRACE_POLL_MS = 1000;

// "GET /trace.htm HTTP/1.1", "Host:<address>", the phone worker's common lines,
// "Authorization: Basic <auth>" only when authValue is not empty, and the empty line.
std::string VyBuildTraceGetText(const std::string& phoneAddress, const std::string& authValue);

// "hidden_tag=<tag>&" when hidden tags are in use and one is known, then
// "cleartrace=<clear value>", both as read from the page (no further encoding).
std::string VyBuildTraceClearBody(const std::string& hiddenTag, int useHiddenTag, const std::string& clearValue);

// "POST /trace.htm HTTP/1.1", the Host line, the common lines, "Referer:
// http://<address>/trace.htm", the form Content-Type, "Content-Length: <body length>", the
// Authorization line when authValue is not empty, the empty line, then the body.
std::string VyBuildTraceClearText(const std::string& phoneAddress, const std::string& authValue,
                                  const std::string& body);

// The value of the page's hidden_tag input: of the first ten "<input" tags, the first whose
// parts (cut at blanks, each "name=value") hold name="hidden_tag" and a value. A value is
// taken only when it is enclosed in double quotes and at least two characters long; the
// quotes go. 1 and the value, else 0 and value untouched.
int VyFindHiddenTag(const std::string& body, std::string& value);

// The first poll: next poll + the whole seconds from it to now + 1000 * (phase + 1) ms
// (fractions of a millisecond dropped). A now before next poll counts as next poll.
std::uint64_t VyFirstTracePoll(std::uint64_t nextPoll, std::uint64_t nowMs, float phase);

// next poll advanced by whole periods until it lies after now.
std::uint64_t VyNextTracePoll(std::uint64_t nextPoll, std::uint64_t nowMs);

// The step time after a reply: 500 ms after the step timer's last start when it has run less
// than 400 ms (so 500 - elapsed from now), else 100 ms.
std::uint32_t VyTraceStepAfterReply(std::uint64_t elapsedMs);
