#pragma once
// libtiff's error and warning handlers, shared by the reading and the writing road: the first
// error's text is kept in the road's state (its `error`), warnings are dropped.
#include <cstdarg>
#include <cstdio>
#include <string>

#include <tiffio.h>

namespace picture_io::detail {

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
