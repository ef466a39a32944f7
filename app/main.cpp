#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "ui/form1.hpp"
#include "ui/japanese.hpp"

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
    QApplication::setDesktopFileName(QStringLiteral("ridgemap"));
    ridgemap::ui::speakJapanese(app);
    ridgemap::ui::Form1 window;
    window.show();
    return QApplication::exec();
}
