// The window module: the whole of Qt stays behind this one entry.
#include "app/window.hpp"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/launch.hpp"
#include "ui/application.hpp"
#include "ui/mainwindow.hpp"
#include "ui/prompts.hpp"

static_assert(std::is_same_v<decltype(ridgemap_window_main), ridgemap::app::EntryPoint>,
              "the program calls the entry through EntryPoint");

namespace {

void sayNoDisplay(const char* why) {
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
        sayNoDisplay(("is " + display + ", unreachable").constData());
    } else {
        std::fprintf(stderr, "ridgemap: the window system could not be started: %s\n",
                     text.section(u'\n', 0, 0).toLocal8Bit().constData());
    }
    std::_Exit(1);
}

// The real prompts, except that the first data file the window asks for is the one it was
// started with.
class OpeningPrompts final : public ridgemap::ui::Prompts {
  public:
    explicit OpeningPrompts(QString opening) : opening_(std::move(opening)) {}
    void setParent(QWidget* parent) { real_ = std::make_unique<ridgemap::ui::QtPrompts>(parent); }

    using Prompts::message;
    ridgemap::session::Answer message(const ridgemap::session::Message& m) override {
        return real_->message(m);
    }
    std::optional<QString> openFile(const ridgemap::ui::FileDialogRequest& request) override {
        if (opening_ && request.dialog == ridgemap::session::Dialog::Data) {
            return std::exchange(opening_, std::nullopt);
        }
        return real_->openFile(request);
    }
    std::optional<QString> saveFile(const ridgemap::ui::FileDialogRequest& request) override {
        return real_->saveFile(request);
    }
    bool runDialog(QDialog& dialog) override { return real_->runDialog(dialog); }

  private:
    std::optional<QString> opening_;
    std::unique_ptr<ridgemap::ui::QtPrompts> real_ =
        std::make_unique<ridgemap::ui::QtPrompts>(nullptr);
};

}  // namespace

extern "C" int ridgemap_window_main(int argc, char* argv[]) {
    if (const std::string why = ridgemap::app::noDisplay(); !why.empty()) {
        sayNoDisplay(why.c_str());
        return 1;
    }
    // `--open FILE`: the data file chosen before the window shows, as its open command takes it.
    const std::optional<QString> opening =
        ridgemap::app::opensDataFile(argc, argv)
            ? std::make_optional(ridgemap::ui::fromNativePath(argv[2]))
            : std::nullopt;
    const QtMessageHandler previous = qInstallMessageHandler(holdStartupMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    for (const QString& m : held) std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    held.clear();

    ridgemap::ui::prepareApplication(app);
    std::unique_ptr<OpeningPrompts> prompts;
    if (opening) prompts = std::make_unique<OpeningPrompts>(*opening);
    OpeningPrompts* const answers = prompts.get();
    ridgemap::ui::MainWindow window(std::move(prompts));  // null: the real prompts alone
    window.show();
    if (answers != nullptr) {
        answers->setParent(&window);
        QTimer::singleShot(0, &window, [&window] { window.openDataFile(); });
    }
    return QApplication::exec();
}
