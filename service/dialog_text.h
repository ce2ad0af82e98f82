// The texts of the service dialog that need no window: the log box (newest entry first, at
// most 65536 characters), the text of a LOGDATA record, and the job-count announcements of
// the job table ("CJobDataType|<type>#Count|<count>").
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/small_records.h"

constexpr std::size_t K_VYLOGBOX_MAX = 65536;

// With replace the log becomes the text alone; otherwise the text, CR LF and the old log (the
// newest entry stands first). Then, while the log is longer than 65536 characters, its last
// line goes (with the carriage return before the cut line feed); a log without any line feed
// left becomes the text alone, cut to 65536 characters.
void VyAppendLogBoxText(std::string& log, const std::string& text, bool replace);

// "<hh:mm:ss.mmm>", "[" source "]" when the source is not empty, " " and the text.
std::string VyFormatLogRecordText(const LOGDATA& record);

// Job types the dialog counts.
constexpr int K_VYJOBTYPE_DIAL = 13;
constexpr int K_VYJOBTYPE_LISTEN = 14;
constexpr int K_VYJOBTYPE_ROOT = 15;
constexpr int K_VYJOBTYPE_CLIENT = 17;
constexpr int K_VYJOBTYPE_LISTEN2 = 40;

// Reads "CJobDataType|<type>#Count|<count>": TRUE with the job type and the count's text when
// the text splits at its first "#" (not the first character) into a part that begins with
// "CJobDataType" and one that begins with "Count", each with "|" and a decimal number of 0
// or more after it. FALSE leaves both outputs untouched.
bool VyParseCountAnnouncement(const std::string& text, int& jobType, std::string& countText);

// The address TEST shows: the dotted text of the first address that is not 0 (addresses in
// network byte order, as the address table holds them), else of the last; FALSE for an
// empty table.
bool VyPickShownAddress(const std::vector<std::uint32_t>& addresses, std::string& dotted);
