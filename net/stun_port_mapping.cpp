#include "net/stun_port_mapping.h"

#include <new>

#include "threads/record_types.h"

CVySTUNPortMapping& CVySTUNPortMapping::operator=(const CVySTUNPortMapping& other) {
    m_local = other.m_local;
    m_mapped = other.m_mapped;
    m_server = other.m_server;
    m_kind = other.m_kind;
    m_lifetime = other.m_lifetime;
    return *this;
}

CVySTUNPortMappingHandler& CVySTUNPortMappingHandler::operator=(const CVySTUNPortMappingHandler& other) {
    if (this == &other) {
        return *this;
    }
    DeleteAll();
    VyResult result = K_VYRES_OK;
    for (const auto& source : other.m_mappings) {
        CVySTUNPortMapping* copy = nullptr;
        if (AddCopy(copy) != K_VYRES_OK) {
            result = GetLastResult();
            continue;
        }
        *copy = *source;
    }
    SetLastResult(result);
    m_value = other.m_value;
    m_text = other.m_text;
    return *this;
}

VyResult CVySTUNPortMappingHandler::Add(CVySTUNPortMapping* mapping) {
    SetLastResult(K_VYRES_OK);
    if (mapping == nullptr) {
        return SetLastResult(K_VYRES_POINTER);
    }
    m_mappings.emplace_back(mapping);
    return K_VYRES_OK;
}

VyResult CVySTUNPortMappingHandler::AddCopy(CVySTUNPortMapping*& mapping) {
    SetLastResult(K_VYRES_OK);
    std::unique_ptr<CVySTUNPortMapping> made(new (std::nothrow) CVySTUNPortMapping());
    mapping = made.get();
    if (!made) {
        return SetLastResult(K_VYRES_NOMEMORY);
    }
    m_mappings.push_back(std::move(made));
    return K_VYRES_OK;
}

VyResult CVySTUNPortMappingHandler::DeleteAll() {
    // Front to back, so the mappings go in list order.
    while (!m_mappings.empty()) {
        m_mappings.pop_front();
    }
    return SetLastResult(K_VYRES_FAIL);
}

bool CVySTUNPortMappingHandler::GetFirstPosition(Position& position) {
    SetLastResult(K_VYRES_OK);
    position = Position(m_mappings.cbegin(), m_mappings.cend());
    return !m_mappings.empty();
}

bool CVySTUNPortMappingHandler::GetNext(CVySTUNPortMapping*& mapping, Position& position) {
    SetLastResult(K_VYRES_OK);
    mapping = nullptr;
    if (position.IsEnd()) {
        return false;
    }
    mapping = position.Advance()->get();
    return true;
}

bool CVySTUNPortMappingHandler::GetFirstPosition(Position& position) const {
    position = Position(m_mappings.cbegin(), m_mappings.cend());
    return !m_mappings.empty();
}

bool CVySTUNPortMappingHandler::GetNext(const CVySTUNPortMapping*& mapping, Position& position) const {
    mapping = nullptr;
    if (position.IsEnd()) {
        return false;
    }
    mapping = position.Advance()->get();
    return true;
}

void VyRegisterStunRecords() {
    VyRegisterDataType(K_VYDT_STUN_PORT_MAPPING_HANDLER, VyDataTypeOpsOf<CVySTUNPortMappingHandler>());
}
