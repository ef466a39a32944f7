#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/cli.hpp"

#ifdef RIDGEMAP_WINDOW
#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QString>

#include "ui/application.hpp"
#include "ui/form1.hpp"

namespace {

void noDisplay(const char* why) {
    std::fprintf(stderr,
                 "ridgemap: no display to open the window on (DISPLAY %s); run it from a desktop "
                 "session.\n",
                 why);
}

// While the toolkit starts, its messages are held back: a display it cannot reach ends in one
// clear line instead of a page of diagnostics and an abort.
QList<QString> held;

void holdStartupMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    held.append(text);
    if (type != QtFatalMsg) return;
    bool unreachable = false;
    for (const QString& m : held) unreachable = unreachable || m.contains("connect to display");
    if (unreachable) {
        const QByteArray display = qgetenv("DISPLAY");
        noDisplay(("is " + display + ", unreachable").constData());
    } else {
        std::fprintf(stderr, "ridgemap: the window system could not be started: %s\n",
                     text.section(u'\n', 0, 0).toLocal8Bit().constData());
    }
    std::_Exit(1);
}

int runWindow(int argc, char* argv[]) {
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY")) {
        noDisplay("is not set");
        return 1;
    }
    const QtMessageHandler previous = qInstallMessageHandler(holdStartupMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    for (const QString& m : held) std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    held.clear();

    ridgemap::ui::prepareApplication(app);
    ridgemap::ui::Form1 window;
    window.show();
    return QApplication::exec();
}

}  // namespace
#endif

int main(int argc, char* argv[]) {
    // Any argument is the command line's: it needs no display and starts nothing of Qt.
#ifdef RIDGEMAP_WINDOW
    if (argc <= 1) return runWindow(argc, argv);
#endif
    return ridgemap::cli::run(argc, argv, std::cout, std::cerr);
}
