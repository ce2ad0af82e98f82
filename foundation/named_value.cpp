#include "foundation/named_value.h"

#include "foundation/cstring.h"
#include "foundation/text.h"

bool VyIsDecimalDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

void CVyNamedValue::AddName(const std::string& name, std::uint32_t value) {
    m_names[VyToUpperCopy(VyTrimCopy(name))] = value;
}

VyResult CVyNamedValue::SetDefault(std::uint32_t value) {
    m_name.clear();
    for (const auto& entry : m_names) {
        if (entry.second == value) {
            m_defaultvalue = value;
            return m_result = K_VYRES_OK;
        }
    }
    return m_result = K_VYRES_FAIL;
}

VyResult CVyNamedValue::SetByName(const std::string& text) {
    m_value = 0;
    m_name.clear();
    m_result = K_VYRES_OK;
    std::string key = VyToUpperCopy(VyTrimCopy(text));

    auto found = m_names.find(key);
    if (found != m_names.end()) {
        m_value = found->second;
        m_name = key;
        return m_result;
    }
    if (VyIsDecimalDigits(key)) {
        VyStringToUnsigned(m_value, key, 10);
        return m_result;
    }
    SetByValue(m_defaultvalue);
    return m_result = K_VYRES_FAIL;
}

VyResult CVyNamedValue::SetByValue(std::uint32_t value) {
    m_value = value;
    m_name.clear();
    for (const auto& entry : m_names) {
        if (entry.second == value) {
            m_name = entry.first;
            return m_result = K_VYRES_OK;
        }
    }
    VyUIntToString(value, m_name);
    return m_result = K_VYRES_OK;
}
