/*
 * Sets the process-wide names and default locale, then adds Qt's base translation when its file
 * can be loaded.
 */
#include "ui/application.hpp"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ridgemap::ui {

void prepareApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("RIDGEMAP"));
    QApplication::setDesktopFileName(QStringLiteral("ridgemap"));
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* qtbase = new QTranslator(&app);
    if (qtbase->load(QStringLiteral("qtbase_ja"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(qtbase);
    } else {
        // Left alone it would stay, unused, until the application object that owns it is
        // destroyed.
        delete qtbase;
    }
}

}  // namespace ridgemap::ui
