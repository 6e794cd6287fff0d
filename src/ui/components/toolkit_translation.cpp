#include "ui/components/toolkit_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "common/log.h"
#include "l10n/l10n.h"

namespace ui::components {

namespace {

// Owned by the application, so it goes with it and never outlives it.
QPointer<QTranslator>& installed() {
    static QPointer<QTranslator> t;
    return t;
}

QString code_of(int index) {
    const std::string_view c = l10n::language_code(index);
    return QString::fromLatin1(c.data(), qsizetype(c.size()));
}

}  // namespace

QString toolkit_translation_file(int index) {
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        .filePath(QStringLiteral("qtbase_%1.qm").arg(code_of(index)));
}

bool use_toolkit_translation(int index) {
    if (!QCoreApplication::instance()) return false;
    // Removing the old catalogue and installing the new one each tell every widget to take
    // its texts again.
    if (installed()) {
        QCoreApplication::removeTranslator(installed());
        delete installed().data();
    }
    if (index % l10n::language_count == int(l10n::Language::en)) return false;
    auto* t = new QTranslator(QCoreApplication::instance());
    const QString file = toolkit_translation_file(index);
    if (!t->load(file)) {
        delete t;
        common::log_info("ui::components", "no toolkit translation at " + file.toStdString() +
                                               ": the toolkit's own texts stay English");
        return false;
    }
    QCoreApplication::installTranslator(t);
    installed() = t;
    return true;
}

}  // namespace ui::components
