// The make call's parameter block against the system's LINECALLPARAMS.
#include <gtest/gtest.h>

#include <cstddef>

#include "tsp/line_error_names.h"
#include "tsp/tspi_types.h"

namespace {

static_assert(offsetof(LINECALLPARAMS, dwBearerMode) == 4);
static_assert(offsetof(LINECALLPARAMS, dwMediaMode) == 16);
static_assert(offsetof(LINECALLPARAMS, dwCallParamFlags) == 20);
static_assert(offsetof(LINECALLPARAMS, dwAddressMode) == 24);
static_assert(offsetof(LINECALLPARAMS, dwAddressID) == 28);
static_assert(offsetof(LINECALLPARAMS, dwDisplayableAddressSize) == 56);
static_assert(offsetof(LINECALLPARAMS, dwDisplayableAddressOffset) == 60);
static_assert(offsetof(LINECALLPARAMS, dwCallingPartyIDOffset) + 4 == K_VYMAKECALL_DISPLAYABLE_OFFSET);

TEST(LineCallParamsLayout, TheBlockFollowsTheSystemsStructure) {
    // The checks are the static assertions above; this case makes them part of the run.
    SUCCEED();
}

}  // namespace
