/*
 * Both forms of the input method's query end in the same test, so they agree; whatever the test
 * doesn't settle goes to QLineEdit.
 */
#include "ui/fieldedit.hpp"

#include <utility>

namespace ridgemap::ui {

QVariant FieldEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    return inputMethodQuery(query, QVariant());
}

QVariant FieldEdit::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const {
    if (query == Qt::ImEnabled && !testAttribute(Qt::WA_InputMethodEnabled)) return false;
    return QLineEdit::inputMethodQuery(query, std::move(argument));
}

}  // namespace ridgemap::ui
