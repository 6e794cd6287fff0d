#pragma once
// The JSON reader of the update records. Unlike common::parse_json_strict it lets an object
// name a key twice (the later value wins) and reports where that happened, because the
// manifest's file map must accept that while its records refuse it; and it keeps the line and
// column of syntax errors for the refusal text.
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace shell::update::detail {

struct RecordJson {
    common::Json value;
    // Each repeated key, with the path (keys and array indexes as text) of its object.
    struct Repeat {
        std::vector<std::string> path;
        std::string key;
    };
    std::vector<Repeat> repeats;

    // The first repeated key of the object at `path`, or none.
    const std::string* repeat_at(const std::vector<std::string>& path) const;
};

// A plain JSON integer from 0 to `max` (minus zero reads as 0); `name` names the expected type
// in the refusal ("u32").
common::Result<std::uint64_t> record_unsigned(const common::Json& v, std::uint64_t max,
                                              std::string_view name);
// "integer", "floating point", "string", ... as refusals name a JSON value.
std::string record_kind(const common::Json& v);

// Nesting beyond `max_depth` is refused, so a hostile document cannot exhaust the stack.
common::Result<RecordJson> parse_record_json(std::string_view text, std::size_t max_depth = 32);

}  // namespace shell::update::detail
