#include "tsp/tsp_line_set.h"

namespace {

std::uint32_t DeviceIdOf(const CVyTAPILineData& line) {
    return static_cast<std::uint32_t>(line.deviceId);
}

}  // namespace

std::vector<CVyTAPILineData*> CVyTSPLineSet::All() const {
    std::vector<CVyTAPILineData*> lines;
    CVyTAPILineDataManager::Position position = m_lines.GetFirstPosition();
    while (CVyTAPILineData* line = m_lines.GetNextLine(position)) {
        lines.push_back(line);
    }
    return lines;
}

bool CVyTSPLineSet::HasDeviceId(std::uint32_t deviceId) const {
    return FindByDeviceId(deviceId) != nullptr;
}

std::uint32_t CVyTSPLineSet::NextTemporaryId() const {
    for (std::uint32_t n = 0; n < K_VYTSP_TEMPORARY_ID_TRIES; ++n) {
        const std::uint32_t candidate = K_VYTSP_FIRST_TEMPORARY_ID + n;
        if (!HasDeviceId(candidate)) {
            return candidate;
        }
    }
    return 0;
}

std::uint32_t CVyTSPLineSet::NumberLines(std::uint32_t base, std::uint64_t maxLines) {
    std::uint32_t numbered = 0;
    for (CVyTAPILineData* line : All()) {
        if (numbered >= maxLines) {
            break;
        }
        if (IsTemporaryId(DeviceIdOf(*line))) {
            line->deviceId = static_cast<std::int32_t>(base + numbered);
            ++numbered;
        }
    }
    return numbered;
}

std::vector<std::uint32_t> CVyTSPLineSet::TemporaryIds() const {
    std::vector<std::uint32_t> ids;
    for (const CVyTAPILineData* line : All()) {
        if (IsTemporaryId(DeviceIdOf(*line))) {
            ids.push_back(DeviceIdOf(*line));
        }
    }
    return ids;
}

std::uint32_t CVyTSPLineSet::CountForEnumeration(bool assigned) const {
    if (!assigned) {
        return static_cast<std::uint32_t>(m_lines.GetCount());
    }
    std::uint32_t count = 0;
    for (const CVyTAPILineData* line : All()) {
        count += IsTemporaryId(DeviceIdOf(*line)) ? 0 : 1;
    }
    return count;
}

std::vector<std::string> CVyTSPLineSet::MissingFrom(const CVyTAPILineDataManager& incoming) const {
    std::vector<std::string> missing;
    for (const CVyTAPILineData* line : All()) {
        if (!incoming.Contains(line->identifier)) {
            missing.push_back(line->identifier);
        }
    }
    return missing;
}

std::vector<const CVyTAPILineData*> CVyTSPLineSet::NewIn(const CVyTAPILineDataManager& incoming) const {
    std::vector<const CVyTAPILineData*> added;
    CVyTAPILineDataManager::Position position = incoming.GetFirstPosition();
    while (const CVyTAPILineData* line = incoming.GetNextLine(position)) {
        if (!line->identifier.empty() && !m_lines.Contains(line->identifier)) {
            added.push_back(line);
        }
    }
    return added;
}

VyResult CVyTSPLineSet::Add(const CVyTAPILineData& line, std::uint32_t deviceId) {
    auto copy = std::make_unique<CVyTAPILineData>(line);
    copy->deviceId = static_cast<std::int32_t>(deviceId);
    return m_lines.AddLine(copy);
}

VyResult CVyTSPLineSet::Remove(const std::string& identifier, std::uint32_t& deviceId) {
    std::unique_ptr<CVyTAPILineData> removed;
    if (VyFailed(m_lines.RemoveLine(removed, identifier)) || !removed) {
        return K_VYRES_FAIL;
    }
    deviceId = DeviceIdOf(*removed);
    return K_VYRES_OK;
}

const CVyTAPILineData* CVyTSPLineSet::FindByDeviceId(std::uint32_t deviceId) const {
    for (const CVyTAPILineData* line : All()) {
        if (DeviceIdOf(*line) == deviceId) {
            return line;
        }
    }
    return nullptr;
}

const CVyTAPILineData* CVyTSPLineSet::FindByLineName(const std::string& lineName) const {
    for (const CVyTAPILineData* line : All()) {
        if (line->lineName == lineName) {
            return line;
        }
    }
    return nullptr;
}

VyResult CVyTSPLineSet::Renumber(std::uint32_t temporaryId, std::uint32_t deviceId) {
    for (CVyTAPILineData* line : All()) {
        if (DeviceIdOf(*line) == temporaryId) {
            line->deviceId = static_cast<std::int32_t>(deviceId);
            return K_VYRES_OK;
        }
    }
    return K_VYRES_FAIL;
}
