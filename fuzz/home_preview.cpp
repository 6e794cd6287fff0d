// The start screen's preview decoding over outside bytes: a recent file's contents, whatever
// kind its first bytes claim (JPEG goes through the reduced reader).
#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/home/previews.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    shell::home::SharedPreview p = shell::home::decode_preview_bytes(std::span(data, size));
    if (p && p->rgba.size() != std::size_t(p->width) * p->height * 4) __builtin_trap();
    return 0;
}
