#include "capi/mcta_data.h"

MCTADAT::MCTADAT() {
    m_timers.CreateTimer(K_MCTADAT_TIMER, K_MCTADAT_TIMER_SECONDS, 0);
    m_timers.Start(K_MCTADAT_TIMER);
}

MCTADAT& MCTADAT::operator=(const MCTADAT& other) {
    if (&other == this) return *this;
    texts = other.texts;
    result = other.result;
    firstValue = other.firstValue;
    secondValue = other.secondValue;
    m_owned.reset();
    return *this;
}
