#pragma once
// A JSON value's kind in the words the record readers' error texts use.
#include <string_view>

#include "common/json.h"

namespace common {

// "null", "a boolean", "a string", "an array", "an object", "an integer"; the record formats word
// the rest their own way: `fraction` for a floating-point number, `other` for what is left (a
// discarded or binary value).
std::string_view json_kind_words(const Json& v, std::string_view fraction, std::string_view other);

}  // namespace common
