#pragma once
// What the main window hands its command groups: the session they work through, the prompts
// they ask with, the controls they read and write, and the window itself only as the parent of
// the dialogs and windows they open. A group reaches no further than this.
#include <QObject>

#include "session/session.hpp"

class QWidget;

namespace ridgemap::ui {

class Prompts;
class WindowControls;

class WindowContext final : public QObject {
    Q_OBJECT
  public:
    WindowContext(QWidget& window, session::Session& session, Prompts& prompts,
                  session::Asker& asker, WindowControls& controls);

    [[nodiscard]] QWidget& window() const { return window_; }
    [[nodiscard]] session::Session& session() const { return session_; }
    [[nodiscard]] Prompts& prompts() const { return prompts_; }
    [[nodiscard]] session::Asker& asker() const { return asker_; }
    [[nodiscard]] WindowControls& controls() const { return controls_; }

    // The fields and the scale as a command reads them.
    [[nodiscard]] session::FieldTexts fieldTexts() const;
    // What a command gave back, into the window: the scale, the fields (each through its
    // filter), the labels, the canvas, the count, then the message and the focus.
    void apply(const session::Outcome& outcome);

  signals:
    // After every outcome applied: the scan window's marks follow the fields and the table.
    void applied();

  private:
    QWidget& window_;
    session::Session& session_;
    Prompts& prompts_;
    session::Asker& asker_;
    WindowControls& controls_;
};

}  // namespace ridgemap::ui
