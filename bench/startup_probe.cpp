// What the program does from its start until the window is on screen, and then an immediate
// exit: the start-up benchmark times this process from spawn to exit.
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QWindow>

#include "ui/application.hpp"
#include "ui/mainwindow.hpp"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ridgemap::ui::prepareApplication(app);
    ridgemap::ui::MainWindow window;
    window.show();
    const QWindow* handle = window.windowHandle();
    QDeadlineTimer deadline(5000);
    while (!(handle && handle->isExposed()) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const bool shown = handle && handle->isExposed();
    QCoreApplication::processEvents();  // the first frame
    // Tearing the window down is not part of starting up.
    ::_exit(shown ? 0 : 1);
}
