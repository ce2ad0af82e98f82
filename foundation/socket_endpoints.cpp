#include "foundation/socket_endpoints.h"

void CVySocketEndpoints::Reset() {
    m_second.Reset();
    m_first.Reset();
    m_value = 0;
}

std::string& CVySocketEndpoints::GetKeyText(std::string& text) const {
    std::string first;
    m_second.GetKeyText(text);
    text += m_first.GetKeyText(first);
    return text;
}
