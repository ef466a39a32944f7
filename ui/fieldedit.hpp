#pragma once
// The window's text boxes: a QLineEdit whose input method goes off with
// Qt::WA_InputMethodEnabled. QLineEdit answers the input method's "enabled?" itself, whatever
// the attribute, so a Japanese input method left on would still take every digit of a number
// into a preedit, to be committed with a Return of its own before the Return that walks on.
#include <QLineEdit>
#include <QVariant>

namespace ridgemap::ui {

class FieldEdit final : public QLineEdit {
    Q_OBJECT
  public:
    using QLineEdit::QLineEdit;

    // Asked by the platform's input method through the query event.
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // Asked through QInputMethod::queryFocusObject, which calls this by name.
    Q_INVOKABLE [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query,
                                                        QVariant argument) const;
};

}  // namespace ridgemap::ui
