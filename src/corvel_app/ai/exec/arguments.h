#pragma once
// A changing tool's arguments as the user reads them before allowing the change: one row per
// argument in the order the assistant sent them, labelled in the user's language, the value as
// it came (a text as it stands, a number as written, anything else as compact JSON). A
// filter's settings are one row each, named as the filter sheet names them; an export's
// quality is the one the file will be made with; a null, which reads as not given, has no row.
#include <string_view>
#include <vector>

#include "ai_connect/tools/tool_types.h"
#include "common/json.h"

namespace corvel_app::ai::exec {

// The rows of `args` for the tool named `tool`; none when `args` is not an object. Texts are
// given whole: the approval road bounds what it shows.
std::vector<ai_connect::tools::AiEditArgument> approval_arguments(std::string_view tool,
                                                                  const common::Json& args);

// How one value is shown: a string as it stands (line breaks and other control characters as
// spaces), numbers as written, true and false, null, and arrays and objects as compact JSON.
std::string argument_value_text(const common::Json& value);

}  // namespace corvel_app::ai::exec
