// Fuzzes the reader of "actions.json": a list that reads must write to text that reads back to
// the same list and writes the same text again, and loading limits must hold on it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "corvel_app/actions/store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace corvel_app::actions;
    auto list = read_actions_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!list.ok()) return 0;
    std::string text = write_actions_text(*list);
    auto again = read_actions_text(text);
    if (!again.ok()) std::abort();
    if (write_actions_text(*again) != text) std::abort();
    apply_load_limits(*again, {});
    if (again->size() > max_actions) std::abort();
    for (const Action& a : *again)
        if (a.steps.size() > max_steps) std::abort();
    return 0;
}
