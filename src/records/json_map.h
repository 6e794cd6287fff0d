#pragma once
// The mapping rules every document record is read by: exact keys, unknown keys skipped, values
// checked in the order they stand, absent required keys named after the whole object was read.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/json_kind.h"
#include "common/result.h"
#include "records/chunk.h"

namespace records::map {

using common::err;
using common::Json;
template <class T>
using R = common::Result<T>;

inline std::string type_name(const Json& v) {
    return std::string(common::json_kind_words(v, "a floating-point number", "an integer"));
}

inline std::string wrong_type(const Json& v, std::string_view expected, std::string_view key) {
    std::string s = "invalid type: " + type_name(v) + ", expected " + std::string(expected);
    if (!key.empty()) s += " for `" + std::string(key) + "`";
    return s;
}
inline std::string missing(std::string_view key) {
    return "missing field `" + std::string(key) + "`";
}
inline std::string duplicate(std::string_view key) {
    return "duplicate field `" + std::string(key) + "`";
}

inline R<bool> boolean(const Json& v, std::string_view key) {
    if (!v.is_boolean()) return err(wrong_type(v, "a boolean", key));
    return v.get<bool>();
}
inline R<std::string> string(const Json& v, std::string_view key) {
    if (!v.is_string()) return err(wrong_type(v, "a string", key));
    return v.get<std::string>();
}
// An integer without fraction or exponent in [lo, hi].
inline R<std::int64_t> integer(const Json& v, std::string_view key, std::int64_t lo,
                               std::int64_t hi) {
    if (v.is_number_unsigned()) {
        std::uint64_t u = v.get<std::uint64_t>();
        if (u > std::uint64_t(hi))
            return err("invalid value: " + std::to_string(u) + " is out of range for `" +
                       std::string(key) + "`");
        return std::int64_t(u);
    }
    if (v.is_number_integer()) {
        std::int64_t i = v.get<std::int64_t>();
        if (i < lo || i > hi)
            return err("invalid value: " + std::to_string(i) + " is out of range for `" +
                       std::string(key) + "`");
        return i;
    }
    return err(wrong_type(v, "an integer", key));
}
inline R<std::uint32_t> u32(const Json& v, std::string_view key) {
    auto r = integer(v, key, 0, std::numeric_limits<std::uint32_t>::max());
    if (!r) return err(r.error());
    return std::uint32_t(*r);
}
inline R<double> f64(const Json& v, std::string_view key) {
    if (!v.is_number()) return err(wrong_type(v, "a number", key));
    return v.get<double>();
}
// Rounds to single precision; beyond its range (past half a step above the largest float) the
// value becomes an infinity rather than undefined behaviour.
inline float to_f32(double d) {
    constexpr double limit = 3.4028235677973366e+38;
    if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
    if (d >= limit) return std::numeric_limits<float>::infinity();
    if (d <= -limit) return -std::numeric_limits<float>::infinity();
    return float(d);
}
// Any number rounded to single precision.
inline R<float> f32(const Json& v, std::string_view key) {
    auto d = f64(v, key);
    if (!d) return err(d.error());
    return to_f32(*d);
}
inline R<ChunkId> chunk_id(const Json& v, std::string_view key) {
    if (!v.is_string()) return err(wrong_type(v, "a chunk id", key));
    auto id = ChunkId::parse(v.get_ref<const std::string&>());
    if (!id) return err(std::string("not a chunk id"));
    return *id;
}
inline R<std::optional<ChunkId>> optional_chunk_id(const Json& v, std::string_view key) {
    if (v.is_null()) return std::optional<ChunkId>{};
    auto id = chunk_id(v, key);
    if (!id) return err(id.error());
    return std::optional<ChunkId>(*id);
}
inline std::string wrong_length(std::size_t got, std::size_t want, std::string_view what) {
    return "invalid length " + std::to_string(got) + ", expected " + std::string(what) + " of " +
           std::to_string(want) + " elements";
}
inline std::string unknown_variant(std::string_view got, std::string_view key,
                                   std::initializer_list<const char*> names) {
    std::string s = "unknown variant `" + std::string(got) + "` for `" + std::string(key) +
                    "`, expected one of";
    bool first = true;
    for (const char* n : names) {
        s += first ? " `" : ", `";
        s += n;
        s += "`";
        first = false;
    }
    return s;
}

// Tracks which declared keys were seen, to report the first absent one in declaration order.
template <std::size_t N>
struct Seen {
    std::array<const char*, N> names;
    std::array<bool, N> seen{};
    // True when `key` is declared; a second sighting is a duplicate.
    R<bool> mark(std::string_view key, std::size_t i) {
        if (seen[i]) return err(duplicate(key));
        seen[i] = true;
        return true;
    }
    std::optional<std::string> first_missing(std::initializer_list<std::size_t> required) const {
        for (std::size_t i : required)
            if (!seen[i]) return missing(names[i]);
        return std::nullopt;
    }
};

}  // namespace records::map
