// The call-origin and call-feature flag sets: TAPI's LINECALLORIGIN_, LINECALLFEATURE_ and
// LINECALLFEATURE2_ flags as named flag sets, so a call's flags can be set and shown by
// their TAPI names, tested bit by bit and copied with the call.
//
// Each class only supplies its table (the values of the TAPI 2.x constants of the same
// names); every operation is the base's. A new set has the value 0.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>

#include "foundation/gdi_style.h"

constexpr std::uint32_t K_VYLINECALLORIGIN_UNKNOWN = 0x10;

// Where a call came from: 7 names, LINECALLORIGIN_OUTBOUND (0x1) to LINECALLORIGIN_INBOUND (0x80).
class CVyGDIStyleCallOrigin : public CVyGDIStyle {
public:
    CVyGDIStyleCallOrigin();
};

// The call-control features of a call: 32 names, one per bit, LINECALLFEATURE_ACCEPT (0x1)
// to LINECALLFEATURE_SETCALLDATA (0x80000000).
class CVyGDIStyleCallFeature : public CVyGDIStyle {
public:
    CVyGDIStyleCallFeature();
};

// The extended call features: 10 names, LINECALLFEATURE2_NOHOLDCONFERENCE (0x1) to
// LINECALLFEATURE2_PARKNONDIRECT (0x200).
class CVyGDIStyleCallFeatures2 : public CVyGDIStyle {
public:
    CVyGDIStyleCallFeatures2();
};
