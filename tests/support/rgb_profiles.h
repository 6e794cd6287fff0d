#pragma once
// The RGB profiles of rgb_profile_bytes.h, each checked to parse.
#include <gtest/gtest.h>

#include "support/rgb_profile_bytes.h"

namespace test_support {

inline colour::SharedProfile rgb_profile(cmsCIExyYTRIPLE primaries, bool table = false,
                                         bool gamma22 = false) {
    colour::SharedProfile p = parsed_rgb_profile(primaries, table, gamma22);
    EXPECT_TRUE(p);
    return p;
}

}  // namespace test_support
