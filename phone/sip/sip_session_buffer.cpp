#include "phone/sip/sip_session_buffer.h"

#include <new>

#include "foundation/cstring.h"
#include "foundation/text.h"
#include "phone/html/html_data.h"

namespace {

class CSystemLocalTime : public IVySIPLocalTime {
public:
    VyResult LocalMidnight(std::uint32_t& secondsOut, int year, int month, int day) const override {
        CVyNTPTime converter;
        return converter.SetDate(secondsOut, year, month - 1, day);
    }
};

// The fields of text cut at every one of the separator characters.
std::vector<std::uint32_t> DecimalFields(const std::string& text, const char* separators) {
    std::vector<std::uint32_t> fields;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of(separators, start);
        std::uint32_t value = 0;
        VyStringToUnsigned(value, text.substr(start, end == std::string::npos ? std::string::npos : end - start), 10);
        fields.push_back(value);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return fields;
}

std::uint32_t FieldAt(const std::vector<std::uint32_t>& fields, std::size_t index) {
    return index < fields.size() ? fields[index] : 0;
}

// One message of the page, before it goes to the buffer.
struct CPageMessage {
    CVyNTPTime time;
    std::int32_t direction = 0;
    std::string text;
};

// Whether a lies more than the step-back margin before b.
bool SteppedBack(const CVyNTPTime& a, const CVyNTPTime& b) {
    return a.TotalMilliseconds() + K_VYSIP_CLOCK_STEP_BACK_MS < b.TotalMilliseconds();
}

void RemoveAllOf(std::string& text, const std::string& what) {
    std::size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos) text.erase(at, what.size());
}

// Every head line with its message paragraph, top to bottom.
std::vector<CPageMessage> CutPage(const std::string& page, const IVySIPLocalTime& localTime) {
    std::vector<CPageMessage> messages;
    std::size_t position = 0;
    while (position != std::string::npos && position < page.size()) {
        const std::size_t headStart = page.find("<p>", position);
        if (headStart == std::string::npos) break;
        position = headStart + 3;
        const std::size_t headEnd = page.find("</p>", position);
        if (headEnd == std::string::npos) continue;
        CPageMessage message;
        VyParseTraceHeadLine(page.substr(position, headEnd - position), message.time, message.direction, localTime);
        position = headEnd + 4;
        const std::size_t open = page.find("<p", position);
        if (open == std::string::npos) break;
        const std::size_t close = page.find('>', open + 2);
        if (close == std::string::npos) break;
        // Another head line (or any other paragraph) is read by the next pass.
        if (page.substr(open + 2, close - open - 2).find("class=\"text4\"") == std::string::npos) continue;
        const std::size_t textEnd = page.find("</p>", close + 1);
        if (textEnd == std::string::npos) break;
        message.text = page.substr(close + 1, textEnd - close - 1);
        RemoveAllOf(message.text, "<br>");
        CVyHTMLData::DecodeEntities(message.text);
        position = textEnd + 4;
        messages.push_back(std::move(message));
    }
    return messages;
}

// The first message below the last step back of the phone's clock on the page.
std::size_t CurrentRunStart(const std::vector<CPageMessage>& messages) {
    std::size_t start = 0;
    const CVyNTPTime* previous = nullptr;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i].time.IsZero()) continue;
        if (previous != nullptr && SteppedBack(messages[i].time, *previous)) start = i;
        previous = &messages[i].time;
    }
    return start;
}

}  // namespace

const IVySIPLocalTime& VySystemLocalTime() {
    static const CSystemLocalTime local;
    return local;
}

// ---- the buffer

VyResult CVySIPSessionBufferMngr::AddMessage(CVySIPHeader*& stored, const std::string& text, const CVyNTPTime& time,
                                             std::int32_t direction) {
    stored = nullptr;
    SetResult(K_VYRES_OK);
    CVySIPHeaderAndBody collector;
    if (collector.AddData(text) == K_VYRES_FULL) return SetResult(K_VYRES_FULL);
    const CVySIPHeader& parsed = collector.GetHeader();

    bool isNew = m_lastTime.IsLess(time);
    if (!isNew && m_lastTime.IsEqual(time)) {
        CVySIPMessageList* list = nullptr;
        isNew = VySucceeded(GetDialog(parsed.GetCallId(), list)) &&
                (list->empty() || list->back()->IsSameMessage(parsed) == 0);
    }
    if (!isNew) return SetResult(K_VYRES_NOTINLIST);
    if (parsed.GetCallId().empty()) return SetResult(K_VYRES_NOCALLID);

    std::unique_ptr<CVySIPHeader> message(new (std::nothrow) CVySIPHeader());
    if (!message) return SetResult(K_VYRES_NOMEMORY);
    message->CopyFrom(parsed);
    message->SetTime(time);
    message->SetDirection(direction);
    message->SetBody(collector.GetBuffer());
    message->SetProcessed(0);
    message->SetArrivalMs(Now());
    CVySIPMessageList& list = m_dialogs[parsed.GetCallId()];
    list.push_back(std::move(message));
    stored = list.back().get();
    m_lastTime = time;
    return SetResult(K_VYRES_OK);
}

VyResult CVySIPSessionBufferMngr::GetDialog(const std::string& callId, CVySIPMessageList*& list) {
    list = nullptr;
    if (callId.empty()) return SetResult(K_VYRES_NOCALLID);
    const auto found = m_dialogs.find(callId);
    if (found == m_dialogs.end()) return SetResult(K_VYRES_NODIALOG);
    list = &found->second;
    return SetResult(K_VYRES_OK);
}

template <typename Test>
void CVySIPSessionBufferMngr::RemoveWhere(Test test) {
    for (auto dialog = m_dialogs.begin(); dialog != m_dialogs.end();) {
        CVySIPMessageList& list = dialog->second;
        for (auto message = list.begin(); message != list.end();) {
            message = test(**message) ? list.erase(message) : message + 1;
        }
        dialog = list.empty() ? m_dialogs.erase(dialog) : std::next(dialog);
    }
}

void CVySIPSessionBufferMngr::PurgeProcessed() {
    RemoveWhere([](const CVySIPHeader& message) { return message.GetProcessed() != 0; });
}

void CVySIPSessionBufferMngr::PurgeOlderThan(std::uint32_t milliseconds) {
    const std::uint64_t now = Now();
    RemoveWhere([&](const CVySIPHeader& message) {
        return now > message.GetArrivalMs() && now - message.GetArrivalMs() > milliseconds;
    });
}

int CVySIPSessionBufferMngr::GetNextDialog(Position& position, std::string& callId, CVySIPMessageList*& list) {
    if (position.IsEnd()) return 0;
    const auto entry = position.Advance();
    callId = entry->first;
    list = &entry->second;
    return 1;
}

// ---- the page cut

VyResult VyParseTraceHeadLine(const std::string& head, CVyNTPTime& time, std::int32_t& direction,
                              const IVySIPLocalTime& localTime) {
    time.Clear();
    direction = K_VYSIP_SENT_BY_PHONE;
    const std::string trimmed = VyTrimCopy(head);
    if (trimmed.empty()) return K_VYRES_FAIL;
    const std::string lower = VyToLowerCopy(trimmed);
    if (lower.compare(0, 4, "sent") == 0) {
        direction = K_VYSIP_SENT_BY_PHONE;
    } else if (lower.compare(0, 8, "received") == 0) {
        direction = K_VYSIP_RECEIVED_BY_PHONE;
    } else {
        return K_VYRES_FAIL;
    }
    const std::size_t at = trimmed.find(" at ");
    if (at == std::string::npos) return K_VYRES_OK;
    const std::string stamp = VyTrimCopy(trimmed.substr(at + 4));
    const std::size_t blank = stamp.find(' ');
    const std::string date = stamp.substr(0, blank);
    std::string clock;
    if (blank != std::string::npos) {
        const std::size_t next = stamp.find(' ', blank + 1);
        clock = stamp.substr(blank + 1, next == std::string::npos ? std::string::npos : next - blank - 1);
    }
    const std::vector<std::uint32_t> day = DecimalFields(date, "/:");
    std::uint32_t midnight = 0;
    const auto year = static_cast<int>(FieldAt(day, 2));
    if (year > 1970 && year < 10000 &&
        VyFailed(localTime.LocalMidnight(midnight, year, static_cast<int>(FieldAt(day, 1)),
                                         static_cast<int>(FieldAt(day, 0))))) {
        midnight = 0;
    }
    const std::vector<std::uint32_t> parts = DecimalFields(clock, "\\:");
    time.Set(midnight + FieldAt(parts, 0) * 3600u + FieldAt(parts, 1) * 60u + FieldAt(parts, 2), FieldAt(parts, 3));
    return K_VYRES_OK;
}

std::size_t VyParseTracePage(const std::string& page, CVySIPSessionBufferMngr& buffer,
                             const IVySIPLocalTime& localTime) {
    const std::string trimmed = VyTrimCopy(page);
    if (trimmed.empty()) return 0;
    const std::vector<CPageMessage> messages = CutPage(trimmed, localTime);
    const std::size_t start = CurrentRunStart(messages);

    const CVyNTPTime* newest = nullptr;
    for (std::size_t i = start; i < messages.size(); ++i) {
        if (messages[i].time.IsZero()) continue;
        if (newest == nullptr || newest->IsLess(messages[i].time)) newest = &messages[i].time;
    }
    const bool steppedBack = newest != nullptr && SteppedBack(*newest, buffer.GetLastTime());
    if (steppedBack || messages.size() < buffer.GetLastPageCount()) buffer.ResetLastTime();
    buffer.SetLastPageCount(messages.size());

    const CVyNTPTime last = buffer.GetLastTime();
    std::size_t stored = 0;
    for (std::size_t i = start; i < messages.size(); ++i) {
        if (!last.IsLess(messages[i].time)) continue;
        CVySIPHeader* message = nullptr;
        if (VySucceeded(buffer.AddMessage(message, messages[i].text, messages[i].time, messages[i].direction))) {
            ++stored;
        }
    }
    return stored;
}
