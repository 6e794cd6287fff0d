// The document reader over a state file's "document" value. Chunks: every run of bytes after
// the first line is offered as a chunk, so tile and block lookups find something.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/json.h"
#include "records/document_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto pool = raster::TilePool::create(64u << 20);
    std::string s(reinterpret_cast<const char*>(data), size);
    auto nl = s.find('\n');
    records::ChunkSet chunks;
    if (nl != std::string::npos) {
        std::string rest = s.substr(nl + 1);
        records::add_bin_chunk(
            chunks, std::span(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()));
        s.resize(nl);
    }
    auto json = common::parse_json_strict(s, {.max_depth = 512});
    if (!json) return 0;
    auto state = records::read_document_json(*json, chunks, pool);
    if (state)
        (void)records::write_document_json(state->document, state->active,
                                           state->selection ? &*state->selection : nullptr);
    return 0;
}
