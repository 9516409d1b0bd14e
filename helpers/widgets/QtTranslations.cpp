/*
 * Loads Qt's Traditional Chinese texts and installs them on the application, which must exist
 * already because it owns the translator.
 */
#include "helpers/widgets/QtTranslations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator* LoadQtTranslations() {
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_zh_TW"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QApplication::installTranslator(translator);
    return translator;
}
