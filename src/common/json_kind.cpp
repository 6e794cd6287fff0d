/*
 * Picks a noun phrase for error messages from a JSON value's stored type tag alone.
 */
#include "common/json_kind.h"

namespace common {

std::string_view json_kind_words(const Json& v, std::string_view fraction, std::string_view other) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        // Goes by storage, not value: 5.0 parses as a float and gets `fraction`, a view whose text
        // must outlive the result.
        case Json::value_t::number_float:
            return fraction;
        // The parser stores -5 as signed and 5 as unsigned.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        default:
            return other;
    }
}

}  // namespace common
