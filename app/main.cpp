#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "ui/form1.hpp"

int main(int argc, char* argv[]) {
    // Without a display the toolkit would abort with a page of diagnostics; one line says it.
    const bool displayChosen =
        std::getenv("QT_QPA_PLATFORM") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!displayChosen) {
        std::fputs(
            "ridgemap: no display found (DISPLAY is not set); run it from a desktop session.\n",
            stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RIDGEMAP"));
    // The window speaks Japanese, so Qt's own buttons and dialogs do too.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QTranslator qtbase;
    if (qtbase.load(QStringLiteral("qtbase_ja"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtbase);
    }
    ridgemap::ui::Form1 window;
    window.show();
    return QApplication::exec();
}
