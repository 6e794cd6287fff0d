#pragma once
// Step labels and notices of the Edit, Image, Select, Layer and View commands.
#include "l10n/l10n.h"

#include "l10n/command_texts_rows.h"

namespace l10n {
L10N_DECLARE_GROUP(CommandTexts, L10N_COMMAND_TEXTS);
extern const Table<CommandTexts> command_table;
inline const CommandTexts& command_texts() {
    return command_table.current();
}
}  // namespace l10n
