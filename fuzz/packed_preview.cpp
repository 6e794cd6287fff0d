/*
 * Feeds raw bytes to the packed preview reader under fixed limits, ignoring the result.
 */
#include <cstddef>
#include <cstdint>

#include "corvel_app/document/packed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)corvel_app::document::read_packed_preview_bytes({data, size}, {1000, 1 << 20, 1000});
    return 0;
}
