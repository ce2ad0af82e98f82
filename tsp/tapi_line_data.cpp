#include "tsp/tapi_line_data.h"

#include <new>

#include "data/record_decimal.h"
#include "data/record_fields.h"
#include "data/record_xml.h"
#include "foundation/record_element.h"
#include "tsp/owned_map.h"
#include "xml/document.h"
#include "xml/node.h"

VyResult CVyTAPILineData::ReadFromXML(const CVyXMLData* node) {
    if (node == nullptr) {
        return K_VYRES_POINTER;
    }
    if (node->GetName() != K_VYTAPILINEDATA_ELEMENT) {
        return K_VYRES_OK;
    }
    const VyResult result = VyReadRecordIdentifier(identifier, node);
    if (result != K_VYRES_OK) {
        return result;
    }
    return VyDataReadFields(node, [this](const std::string& name, const std::string& value) {
        if (name == "linename") {
            lineName = value;
        } else if (name == "hline") {
            hLine = VyDataUnsignedDecimal(value);
        } else if (name == "deviceid") {
            deviceId = static_cast<std::int32_t>(VyDataUnsignedDecimal(value));
        }
    });
}

CVyTAPILineDataManager& CVyTAPILineDataManager::operator=(const CVyTAPILineDataManager& other) {
    if (this == &other) {
        return *this;
    }
    DeleteAll();
    for (const auto& entry : other.m_lines) {
        CVyTAPILineData* line = nullptr;
        if (entry.second && CreateLine(line, entry.first) == K_VYRES_OK) {
            *line = *entry.second;
        }
    }
    elementName = other.elementName;
    identifier = other.identifier;
    return *this;
}

VyResult CVyTAPILineDataManager::AddLine(std::unique_ptr<CVyTAPILineData>& line) {
    // A line is known by its identifier: one without can never be found again.
    if (line && line->identifier.empty()) {
        return SetResult(K_VYRES_FAIL);
    }
    return SetResult(VyAddOwned(m_lines, K_VYTAPILINEDATAMANAGER_MAX_LINES, line ? line->identifier : std::string(),
                                line));
}

VyResult CVyTAPILineDataManager::CreateLine(CVyTAPILineData*& out, const std::string& identifier) {
    out = nullptr;
    if (identifier.empty()) {
        return SetResult(K_VYRES_FAIL);
    }
    return SetResult(VyCreateOwned(m_lines, K_VYTAPILINEDATAMANAGER_MAX_LINES, identifier, out,
                                   [&identifier](CVyTAPILineData& line) { line.identifier = identifier; }));
}

VyResult CVyTAPILineDataManager::FindLine(CVyTAPILineData*& out, const std::string& identifier) {
    out = nullptr;
    SetResult(K_VYRES_OK);
    if (identifier.empty()) {
        return SetResult(K_VYRES_FAIL);
    }
    const auto found = m_lines.find(identifier);
    if (found == m_lines.end()) {
        return SetResult(K_VYRES_NOTINLIST);
    }
    out = found->second.get();
    return K_VYRES_OK;
}

VyResult CVyTAPILineDataManager::FindLineByDeviceId(CVyTAPILineData*& out, std::int32_t deviceId) {
    out = nullptr;
    SetResult(K_VYRES_FAIL);
    std::size_t visited = 0;
    for (const auto& entry : m_lines) {
        if (++visited > K_VYTAPILINEDATAMANAGER_MAX_LINES) {
            break;
        }
        if (!entry.second) {
            SetResult(K_VYRES_POINTER);
            continue;
        }
        if (entry.second->deviceId == deviceId) {
            out = entry.second.get();
            return SetResult(K_VYRES_OK);
        }
    }
    return m_lastResult;
}

VyResult CVyTAPILineDataManager::CountLinesWithDeviceId(std::uint32_t& count) {
    count = 0;
    std::size_t visited = 0;
    for (const auto& entry : m_lines) {
        if (++visited > K_VYTAPILINEDATAMANAGER_MAX_LINES) {
            break;
        }
        if (entry.second && entry.second->deviceId > 0) {
            ++count;
        }
    }
    return SetResult(K_VYRES_OK);
}

VyResult CVyTAPILineDataManager::RemoveLine(std::unique_ptr<CVyTAPILineData>& out, const std::string& identifier) {
    SetResult(K_VYRES_OK);
    const auto found = m_lines.find(identifier);
    if (identifier.empty() || found == m_lines.end()) {
        return SetResult(K_VYRES_FAIL);
    }
    out = std::move(found->second);
    m_lines.erase(found);
    return K_VYRES_OK;
}

VyResult CVyTAPILineDataManager::DeleteLine(const std::string& identifier) {
    SetResult(K_VYRES_OK);
    if (identifier.empty()) {
        return SetResult(K_VYRES_FAIL);
    }
    return SetResult(m_lines.erase(identifier) == 0 ? K_VYRES_NOTINLIST : K_VYRES_OK);
}

CVyTAPILineData* CVyTAPILineDataManager::GetNextLine(Position& position) const {
    if (position == m_lines.end()) {
        return nullptr;
    }
    CVyTAPILineData* line = position->second.get();
    ++position;
    return line;
}

VyResult CVyTAPILineDataManager::ReadFromText(const std::string& text) {
    CVyXMLDocument document;
    VyResult result = document.Parse(text);
    if (result != K_VYRES_OK) {
        return SetResult(result);
    }
    CVyXMLData* node = nullptr;
    result = document.FindNodeByName(node, elementName, K_VYXML_NODE);
    if (result != K_VYRES_OK) {
        return SetResult(result);
    }
    return node == nullptr ? SetResult(K_VYRES_NOTFOUND) : ReadFromXML(node);
}

VyResult CVyTAPILineDataManager::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    if (node == nullptr) {
        return SetResult(K_VYRES_POINTER);
    }
    if (node->GetName() != elementName) {
        return K_VYRES_OK;
    }
    const VyResult result = VyReadRecordIdentifier(identifier, node);
    if (result != K_VYRES_OK) {
        return SetResult(result);
    }
    const CVyXMLDataList* children = node->GetKind() == K_VYXML_NODE ? node->GetChildList() : nullptr;
    if (children == nullptr) {
        return K_VYRES_OK;
    }
    for (const CVyXMLData* child : *children) {
        // A child of another name reads as nothing: it would add a line without identifier.
        if (child == nullptr || child->GetKind() != K_VYXML_NODE || child->GetName() != K_VYTAPILINEDATA_ELEMENT) {
            continue;
        }
        std::unique_ptr<CVyTAPILineData> line(new (std::nothrow) CVyTAPILineData());
        if (line && line->ReadFromXML(child) == K_VYRES_OK) {
            // A line the manager refuses goes with the unique pointer.
            AddLine(line);
        }
    }
    return SetResult(K_VYRES_OK);
}
