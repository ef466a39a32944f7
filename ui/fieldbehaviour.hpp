#pragma once
// How the main window's boxes and buttons take what is typed: a pasted line break ends the text,
// a field for a number holds a number or nothing (a full-width one folded first), of each pair of
// distances only one holds a number, Enter walks a chain of fields or presses the button that has
// the focus, and a likely slip in the sheet's or the distances' fields is marked where it is.
#include <QObject>

class QEvent;
class QLineEdit;

namespace ridgemap::ui {

class WindowControls;

class FieldBehaviour final : public QObject {
    Q_OBJECT
  public:
    explicit FieldBehaviour(WindowControls& controls);

    // A sheet corner, side or distance that is most likely a slip has a light-red background
    // and says why in its tooltip; the sides show the frame the sheet should have.
    void markCheckedFields();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void filter(QLineEdit* field);
    [[nodiscard]] QLineEdit* nextInChain(QObject* field) const;

    WindowControls& controls_;
};

}  // namespace ridgemap::ui
