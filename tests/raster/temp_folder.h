#pragma once
// The raster tests' scratch folders are the suite's one temporary folder.
#include "support/temp_folder.h"

namespace raster_test {

struct TempFolder : test_support::TempFolder {
    TempFolder() : test_support::TempFolder("lumara-raster") {}
};

}  // namespace raster_test
