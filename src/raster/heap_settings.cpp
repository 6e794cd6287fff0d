#include "raster/heap_settings.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace raster {

bool keep_working_blocks_in_heap() {
#if defined(__GLIBC__)
    // The map limit first: setting either turns off the allocator's own raising of both.
    return mallopt(M_MMAP_THRESHOLD, int(heap_block_limit)) == 1 &&
           mallopt(M_TRIM_THRESHOLD, int(heap_keep_limit)) == 1;
#else
    return false;
#endif
}

}  // namespace raster
