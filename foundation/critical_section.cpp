#include "foundation/critical_section.h"

void CVyCriticalSection::Enter() { m_section.lock(); }

void CVyCriticalSection::Leave() { m_section.unlock(); }
