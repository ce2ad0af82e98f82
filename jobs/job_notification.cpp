/*
 * Copies the notification job and guards access to its texts by index.
 */
#include "jobs/job_notification.h"

namespace {

// GetText returns a reference, so an index of 6 or more needs a text that outlives the call.
const std::string kNoText;

}  // namespace

bool CVyIMSGJobDataNotification::CopyFrom(const CVyIMSGJobData& source) {
    if (source.GetJobType() != GetJobType()) {
        return false;
    }
    CopyIdentityFrom(source);
    m_texts = static_cast<const CVyIMSGJobDataNotification&>(source).m_texts;
    return true;
}

const std::string& CVyIMSGJobDataNotification::GetText(std::size_t index) const {
    return index < K_TEXT_COUNT ? m_texts[index] : kNoText;
}

void CVyIMSGJobDataNotification::SetText(std::size_t index, const std::string& text) {
    if (index < K_TEXT_COUNT) {
        m_texts[index] = text;
    }
}
