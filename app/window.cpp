// The window module: the whole of Qt stays behind this one entry.
#include "app/window.hpp"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "ui/application.hpp"
#include "ui/mainwindow.hpp"

static_assert(std::is_same_v<decltype(ridgemap_window_main), ridgemap::app::EntryPoint>,
              "the program calls the entry through EntryPoint");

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

}  // namespace

extern "C" int ridgemap_window_main(int argc, char* argv[]) {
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
    ridgemap::ui::MainWindow window;
    window.show();
    return QApplication::exec();
}
