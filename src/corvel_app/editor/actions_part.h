#pragma once
// The recorded actions the editor keeps: the store behind "actions.json", the actions read from
// it and the steps of a recording under way. The roads that apply a recordable edit add its step
// while a recording runs; the History tab records, names, plays and deletes. UI thread only.
#include <optional>
#include <vector>

#include "corvel_app/actions/steps.h"
#include "corvel_app/actions/store.h"

namespace corvel_app::editor {

struct ActionsPart {
    // Where the actions are saved; made at construction from the data folder.
    std::optional<actions::ActionsStore> store;
    std::vector<actions::Action> actions;
    std::optional<std::vector<actions::Step>> recording;  // none: not recording
};

}  // namespace corvel_app::editor
