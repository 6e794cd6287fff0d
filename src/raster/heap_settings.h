#pragma once
// How the process's allocator treats the blocks pixel work makes and lets go by the thousand:
// tiles (256 KB to 1 MB), working windows of filters (up to tens of MB), view tiles.
#include <cstddef>

namespace raster {

// Blocks up to this size come from the allocator's heaps instead of maps of their own.
inline constexpr std::size_t heap_block_limit = std::size_t(32) << 20;
// Free memory at the top of a heap is given back to the system once it passes this. Below the
// 64 MB of a worker thread's heap: at that size such a heap never shrinks, and 15 workers' tiles
// let go would stay resident, about a gigabyte.
inline constexpr std::size_t heap_keep_limit = std::size_t(48) << 20;

// Called once at the start of a program, before its threads: freed blocks up to
// `heap_block_limit` are reused by the next ones in pages already in memory, and a heap gives
// back what is free at its top beyond `heap_keep_limit` at once. Left alone, the allocator
// maps each new 256 KB tile afresh until a first free raises its limits, and gives freed tops
// back at twice the last freed block, so a new result's tiles fault in 64 fresh pages each and
// a filter's windows again and again; these are the limits it reaches by itself once a 32 MB
// block was freed, fixed from the start. Returns false where the allocator takes no settings.
bool keep_working_blocks_in_heap();

}  // namespace raster
