#pragma once
// libtiff's stream procedures and its error and warning handlers over a file held in memory,
// shared by the reading and the writing road. A road's state holds the file's `bytes`, the
// position `pos` and the first error's text `error`; warnings are dropped.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <tiffio.h>

namespace picture_io::detail {

template <class State>
tmsize_t tiff_read_state(thandle_t h, void* out, tmsize_t n) {
    auto* m = static_cast<State*>(h);
    if (n <= 0 || m->pos >= m->bytes.size()) return 0;
    const std::uint64_t k = std::min<std::uint64_t>(std::uint64_t(n), m->bytes.size() - m->pos);
    std::memcpy(out, m->bytes.data() + m->pos, k);
    m->pos += k;
    return tmsize_t(k);
}

template <class State>
toff_t tiff_seek_state(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<State*>(h);
    const std::uint64_t base = whence == SEEK_CUR   ? m->pos
                               : whence == SEEK_END ? m->bytes.size()
                                                    : 0;
    m->pos = base + off;
    return m->pos;
}

template <class State>
toff_t tiff_size_state(thandle_t h) {
    return static_cast<State*>(h)->bytes.size();
}

// The file in memory has nothing to close, and nothing to unmap.
inline int tiff_close_nothing(thandle_t) {
    return 0;
}
inline void tiff_unmap_nothing(thandle_t, void*, toff_t) {}

template <class State>
int tiff_keep_first_error(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    auto* m = static_cast<State*>(user);
    if (m->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, fmt, ap);
        m->error = text;
    }
    return 1;
}

inline int tiff_no_warning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

}  // namespace picture_io::detail
