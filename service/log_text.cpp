#include "service/log_text.h"

#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t kStampWidth = 14;
constexpr std::size_t kIndentStep = 4;
constexpr std::size_t kMaxIndent = 80;
const char* const kLineEnd = "\r\n";

std::string StampPrefix(const CVyTimeStamp& stamp) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "<%02d:%02d:%02d.%03d>", stamp.GetHour(), stamp.GetMinute(),
                  stamp.GetSecond(), stamp.GetMilliseconds());
    return buffer;
}

std::vector<std::string> SplitAtLineFeeds(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

class CEntryWriter {
public:
    CEntryWriter(const std::string& method, const CVyTimeStamp& stamp)
        : m_name("[" + method + std::string(method.size() < K_VYLOG_NAME_WIDTH ? K_VYLOG_NAME_WIDTH - method.size() : 0, ' ') + "] "),
          m_firstPrefix(StampPrefix(stamp)) {}

    void Line(std::size_t indent, const std::string& characters) {
        if (!m_out.empty()) m_out += kLineEnd;
        m_out += m_out.empty() ? m_firstPrefix : std::string(kStampWidth, ' ');
        m_out += m_name;
        m_out.append(indent < kMaxIndent ? indent : kMaxIndent, ' ');
        m_out += characters;
    }

    void Piece(const std::string& piece) {
        if (piece.size() <= K_VYLOG_PIECE_WIDTH) {
            Line(0, piece);
            return;
        }
        std::size_t indent = 0;
        std::size_t position = 0;
        // Past indent 100 the width wraps to "unlimited", so the rest stays on one line.
        while (indent <= K_VYLOG_PIECE_WIDTH && piece.size() - position > K_VYLOG_PIECE_WIDTH - indent) {
            const std::size_t width = K_VYLOG_PIECE_WIDTH - indent;
            Line(indent, piece.substr(position, width));
            position += width;
            indent += kIndentStep;
        }
        if (position < piece.size()) Line(0, piece.substr(position));
    }

    const std::string& Text() const { return m_out; }

private:
    const std::string m_name;
    const std::string m_firstPrefix;
    std::string m_out;
};

}  // namespace

std::string VyFormatLogEntry(const std::string& method, const std::string& text, const CVyTimeStamp& stamp) {
    CEntryWriter writer(method, stamp);
    for (const std::string& piece : SplitAtLineFeeds(text)) writer.Piece(piece);
    return writer.Text();
}

void CVyLogText::Append(const std::string& method, const std::string& text, const CVyTimeStamp& stamp) {
    const std::size_t entryStart = m_text.size();
    std::string entry = VyFormatLogEntry(method, text, stamp) + kLineEnd;
    m_text += entry;
    if (m_text.size() <= K_VYLOG_TEXT_MAX) return;
    std::size_t cut = 0;
    while (m_text.size() - cut > K_VYLOG_TEXT_MAX) {
        const std::size_t lineFeed = m_text.find('\n', cut);
        if (lineFeed == std::string::npos || lineFeed + 1 > entryStart) {
            // No line boundary of the old text brings it under the cap: keep the new entry.
            m_text = std::move(entry);
            return;
        }
        cut = lineFeed + 1;
        if (cut < m_text.size() && m_text[cut] == '\r') ++cut;
    }
    m_text.erase(0, cut);
}
