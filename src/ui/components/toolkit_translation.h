#pragma once
// The toolkit's own words in the program's language: the column heads, tool tips and context
// menu of Qt's file dialog, the standard buttons of its dialogs. They come from Qt's catalogues
// (qtbase_<code>.qm in Qt's translations folder), loaded for the language the program shows.
#include <QString>

namespace ui::components {

// Shows the toolkit's texts in the language of `index` (the program's language index),
// replacing the catalogue of the language before; English needs none. Returns whether a
// catalogue is in use now: false for English, and where Qt ships none for the language (the
// toolkit's texts then stay English, the program's own labels on its dialogs still follow).
bool use_toolkit_translation(int index);

// The catalogue the toolkit's texts in the language of `index` come from.
QString toolkit_translation_file(int index);

}  // namespace ui::components
