// The LINEDEVCAPS and VARSTRING writers' offsets against the system's own structures, whose
// members up to the TAPI 2.x size have the same places in every later version.
#include <gtest/gtest.h>

#include <cstddef>

#include "tsp/line_caps_writer.h"
#include "tsp/tspi_types.h"

namespace {

static_assert(offsetof(LINEDEVCAPS, dwLineNameSize) == K_VYDEVCAPS_LINENAMESIZE);
static_assert(offsetof(LINEDEVCAPS, dwLineNameOffset) == K_VYDEVCAPS_LINENAMEOFFSET);
static_assert(offsetof(LINEDEVCAPS, dwStringFormat) == K_VYDEVCAPS_STRINGFORMAT);
static_assert(offsetof(LINEDEVCAPS, dwAddressModes) == K_VYDEVCAPS_ADDRESSMODES);
static_assert(offsetof(LINEDEVCAPS, dwNumAddresses) == K_VYDEVCAPS_NUMADDRESSES);
static_assert(offsetof(LINEDEVCAPS, dwBearerModes) == K_VYDEVCAPS_BEARERMODES);
static_assert(offsetof(LINEDEVCAPS, dwMaxRate) == K_VYDEVCAPS_MAXRATE);
static_assert(offsetof(LINEDEVCAPS, dwMediaModes) == K_VYDEVCAPS_MEDIAMODES);
static_assert(offsetof(LINEDEVCAPS, dwDevCapFlags) == K_VYDEVCAPS_DEVCAPFLAGS);
static_assert(offsetof(LINEDEVCAPS, dwMaxNumActiveCalls) == K_VYDEVCAPS_MAXNUMACTIVECALLS);
static_assert(offsetof(LINEDEVCAPS, dwRingModes) == K_VYDEVCAPS_RINGMODES);
static_assert(offsetof(LINEDEVCAPS, dwLineFeatures) == K_VYDEVCAPS_LINEFEATURES);
static_assert(offsetof(LINEDEVCAPS, PermanentLineGuid) + 16 == K_VYLINEDEVCAPS_FIXED_SIZE);
static_assert(offsetof(VARSTRING, dwStringFormat) == K_VYVARSTRING_STRINGFORMAT);
static_assert(offsetof(VARSTRING, dwStringSize) == K_VYVARSTRING_STRINGSIZE);
static_assert(offsetof(VARSTRING, dwStringOffset) == K_VYVARSTRING_STRINGOFFSET);
static_assert(sizeof(VARSTRING) == K_VYVARSTRING_FIXED_SIZE);

TEST(LineCapsLayout, SystemStructuresAgreeWithTheWritersOffsets) {
    // The checks are the static assertions above; this case makes them part of the run.
    SUCCEED();
}

}  // namespace
