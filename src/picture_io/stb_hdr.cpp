// stb_image compiled with the HDR reader alone, so a HDR request never decodes another format.
#include <cstdint>
#include <cstdlib>

#include "picture_io/decode_detail.h"

namespace {
thread_local std::uint64_t budget = 0;
void* limited_malloc(std::size_t n) { return n > budget ? nullptr : std::malloc(n); }
[[maybe_unused]] void* limited_realloc(void* p, std::size_t n) { return n > budget ? nullptr : std::realloc(p, n); }
}  // namespace

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_HDR
#define STBI_NO_STDIO
#define STBI_MALLOC(n) limited_malloc(n)
#define STBI_REALLOC(p, n) limited_realloc(p, n)
#define STBI_FREE(p) std::free(p)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace picture_io::detail {

namespace {
bool info(std::span<const std::uint8_t> b, StbInfo& out) {
    if (b.size() > 0x7fffffff) return false;
    return stbi_info_from_memory(b.data(), int(b.size()), &out.width, &out.height, &out.comp) != 0;
}
void* load(std::span<const std::uint8_t> b, int comp, std::uint64_t max_bytes, const char*& failure) {
    budget = max_bytes;
    int w = 0, h = 0, c = 0;
    void* p = stbi_loadf_from_memory(b.data(), int(b.size()), &w, &h, &c, comp);
    budget = 0;
    if (!p) failure = stbi_failure_reason();
    return p;
}
void free_samples(void* p) { stbi_image_free(p); }
}  // namespace

const StbFormat& stb_hdr() {
    static const StbFormat f{info, load, free_samples};
    return f;
}

}  // namespace picture_io::detail
