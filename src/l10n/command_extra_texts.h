#pragma once
// Step labels and notices of the mask, selection, channel, centring and liquify commands.
#include "l10n/l10n.h"

#include "l10n/command_extra_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(CommandExtraTexts, L10N_COMMAND_EXTRA_TEXTS);
extern const Table<CommandExtraTexts> command_extra_table;
inline const CommandExtraTexts& command_extra() {
    return command_extra_table.current();
}
}  // namespace l10n
