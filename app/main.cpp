#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "ui/form1.hpp"
#include "ui/japanese.hpp"

namespace {

const char kNoDisplay[] =
    "ridgemap: no display to open the window on (DISPLAY %s); "
    "run it from a desktop session.\n";

// While the toolkit starts, its messages are held back: a display it cannot reach ends in one
// clear line instead of a page of diagnostics and an abort.
QList<QByteArray> held;

void holdStartupMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) {
        const char* display = std::getenv("DISPLAY");
        const QByteArray shown =
            display ? QByteArray("is ") + display + ", unreachable" : QByteArray("is not set");
        std::fprintf(stderr, kNoDisplay, shown.constData());
        std::_Exit(1);
    }
    held.append(text.toLocal8Bit());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, kNoDisplay, "is not set");
        return 1;
    }
    const QtMessageHandler previous = qInstallMessageHandler(holdStartupMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    for (const QByteArray& m : held) std::fprintf(stderr, "%s\n", m.constData());
    held.clear();

    QApplication::setApplicationName(QStringLiteral("RIDGEMAP"));
    QApplication::setDesktopFileName(QStringLiteral("ridgemap"));
    ridgemap::ui::speakJapanese(app);
    ridgemap::ui::Form1 window;
    window.show();
    return QApplication::exec();
}
