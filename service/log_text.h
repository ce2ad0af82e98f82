// The text of the service program's log file: how one trace line becomes formatted lines, and
// how the text of a run is kept at most 300000 characters.
//
// Line format (8-bit text, lines ended by CR LF):
//   "<hh:mm:ss.mmm>[" method "] " text      the first line of an entry
//   14 spaces "[" method "] " text          every further line of the entry
// The method name is padded with blanks to 60 characters; a longer one stands whole. The text
// is split at each line feed (a final line feed gives a last, empty line); a piece longer
// than 100 characters is cut into lines of 100, 96, 92, ... characters, each cut line after
// the first indented by 4 more blanks (at most 80), and the rest follows unindented on a last
// line; from indent 100 on the width is unlimited.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/time_stamp.h"

constexpr std::size_t K_VYLOG_TEXT_MAX = 300000;
constexpr std::size_t K_VYLOG_NAME_WIDTH = 60;
constexpr std::size_t K_VYLOG_PIECE_WIDTH = 100;

// The formatted lines of one entry, joined by CR LF, without the final CR LF.
std::string VyFormatLogEntry(const std::string& method, const std::string& text, const CVyTimeStamp& stamp);

// The log text of one run.
class CVyLogText {
public:
    // Appends the entry's lines and CR LF. When the text is then longer than 300000
    // characters, whole lines are cut from its front until at most 300000 remain; when that
    // would cut into the new entry (the old text holds no line feed early enough), the text
    // becomes the new entry alone.
    void Append(const std::string& method, const std::string& text, const CVyTimeStamp& stamp);
    // Replaces the whole text (tests and the start of a run).
    void Assign(const std::string& text) { m_text = text; }
    const std::string& Get() const { return m_text; }

private:
    std::string m_text;
};
