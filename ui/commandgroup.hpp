#pragma once
// What every command group of the main window starts from: the window's context, and short
// names for the parts of it a command uses most.
#include <QObject>

#include "session/session.hpp"
#include "ui/windowcontext.hpp"

namespace ridgemap::ui {

class CommandGroup : public QObject {
    Q_OBJECT
  public:
    explicit CommandGroup(WindowContext& context) : context_(context) {}

  protected:
    [[nodiscard]] session::Session& session() const { return context_.session(); }
    [[nodiscard]] Prompts& prompts() const { return context_.prompts(); }
    [[nodiscard]] session::Asker& asker() const { return context_.asker(); }
    [[nodiscard]] WindowControls& controls() const { return context_.controls(); }
    // The parent of the dialogs and windows a command opens.
    [[nodiscard]] QWidget& window() const { return context_.window(); }
    [[nodiscard]] session::FieldTexts fieldTexts() const { return context_.fieldTexts(); }
    void apply(const session::Outcome& outcome) const { context_.apply(outcome); }

  private:
    WindowContext& context_;
};

}  // namespace ridgemap::ui
