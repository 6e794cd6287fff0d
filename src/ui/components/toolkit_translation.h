#pragma once
// The toolkit's own words in the program's language: the column heads, tool tips and context
// menu of Qt's file dialog, the standard buttons of its dialogs. They come from Qt's catalogues
// (qtbase_<code>.qm in Qt's translations folder), loaded for the language the program shows;
// where Qt ships none for the language (Romanian), or none is installed, from the program's
// own table of those words.
#include <QString>
#include <QTranslator>

namespace ui::components {

// Shows the toolkit's texts in the language of `index` (the program's language index),
// replacing the translator of the language before; English needs none. Returns whether a
// translator is in use now: false only for English.
bool use_toolkit_translation(int index);

// The catalogue the toolkit's texts in the language of `index` come from.
QString toolkit_translation_file(int index);

// Whether the toolkit's texts come from the program's own table now (no catalogue of Qt's).
bool toolkit_words_are_ours();

// The program's own words for the toolkit, in the program's current language: the file
// dialog's (and its file model's, icon provider's and standard buttons') texts it has a row
// for; any other text is left to the next translator, and so stays English.
class ToolkitWords final : public QTranslator {
  public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }
};

}  // namespace ui::components
