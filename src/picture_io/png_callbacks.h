#pragma once
// libpng's error and warning callbacks, shared by the reading and the writing road: an error keeps
// its message in the road's state and jumps back to where the road set its `jump`; warnings are
// dropped.
#include <csetjmp>
#include <string>

#include <png.h>

namespace picture_io::detail {

template <class State>
void png_fail_to_state(png_structp png, png_const_charp msg) {
    auto* s = static_cast<State*>(png_get_error_ptr(png));
    s->error = msg ? msg : "PNG error";
    std::longjmp(s->jump, 1);
}

inline void png_no_warning(png_structp, png_const_charp) {}

}  // namespace picture_io::detail
