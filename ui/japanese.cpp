/*
 * Sets the default locale to Japanese and installs Qt's own translation with the application as
 * its owner.
 */
#include "ui/japanese.hpp"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ridgemap::ui {

void speakJapanese(QApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* qtbase = new QTranslator(&app);
    if (qtbase->load(QStringLiteral("qtbase_ja"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(qtbase);
    } else {
        // Nothing was installed, so it need not wait for the application's end.
        delete qtbase;
    }
}

}  // namespace ridgemap::ui
