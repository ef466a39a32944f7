#include "ui/fieldbehaviour.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <utility>
#include <vector>

#include "core/numtext.hpp"
#include "session/inputwarnings.hpp"
#include "session/scan.hpp"
#include "ui/text.hpp"
#include "ui/windowcontrols.hpp"

namespace ridgemap::ui {
namespace {

using session::Field;

// What an input method left on for Japanese commits in a number: full-width digits, point and
// signs, and the ideographic space, folded to the forms the numeric test knows.
QString foldFullWidthNumber(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= u'\uFF10' && u <= u'\uFF19') {
            c = QChar(static_cast<char16_t>(u'0' + (u - u'\uFF10')));
        } else if (u == u'\uFF0E') {
            c = u'.';
        } else if (u == u'\uFF0D') {
            c = u'-';
        } else if (u == u'\uFF0B') {
            c = u'+';
        } else if (u == u'\u3000') {
            c = u' ';
        }
    }
    return text;
}

// The Enter key's chain through the fields; Enter in the picked-point fields does nothing.
constexpr std::pair<Field, Field> kEnterChain[] = {
    {Field::SheetName, Field::South},     {Field::South, Field::West},
    {Field::West, Field::LeftSide},       {Field::LeftSide, Field::RightSide},
    {Field::RightSide, Field::TopSide},   {Field::TopSide, Field::BottomSide},
    {Field::BottomSide, Field::FromLeft}, {Field::FromLeft, Field::FromRight},
    {Field::FromRight, Field::FromTop},   {Field::FromTop, Field::FromBottom},
    {Field::FromBottom, Field::Name},     {Field::Name, Field::Latitude},
    {Field::Latitude, Field::Longitude},  {Field::Longitude, Field::Elevation},
    {Field::Elevation, Field::Index},     {Field::Index, Field::Attribute},
    {Field::Attribute, Field::Comment},   {Field::Comment, Field::Name},
};

// The fields that must hold a number, and the pairs of distances of which only one may.
constexpr Field kNumericFields[] = {
    Field::South,      Field::West,     Field::LeftSide,   Field::RightSide, Field::TopSide,
    Field::BottomSide, Field::Latitude, Field::Longitude,  Field::Elevation, Field::FromLeft,
    Field::FromRight,  Field::FromTop,  Field::FromBottom,
};
constexpr std::pair<Field, Field> kExclusivePairs[] = {
    {Field::FromLeft, Field::FromRight},
    {Field::FromRight, Field::FromLeft},
    {Field::FromTop, Field::FromBottom},
    {Field::FromBottom, Field::FromTop},
};

// The fields a slip is shown at, and the background it is shown with.
constexpr Field kCheckedFields[] = {
    Field::South,      Field::West,     Field::LeftSide,  Field::RightSide, Field::TopSide,
    Field::BottomSide, Field::FromLeft, Field::FromRight, Field::FromTop,   Field::FromBottom,
};
const QColor kCheckedOff(255, 220, 220);

}  // namespace

FieldBehaviour::FieldBehaviour(WindowControls& controls) : controls_(controls) {
    // Enter presses the button that has the focus.
    for (QPushButton* b : controls_.buttons()) b->installEventFilter(this);
    // A single-line box keeps what comes before the first line break of a paste, as single-line
    // boxes on Windows do; a line break would otherwise end up inside a file's line.
    // Every box also takes part in the Enter chain.
    for (QLineEdit* e : controls_.fields()) {
        connect(e, &QLineEdit::textChanged, this, [e](const QString& text) {
            const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
            if (end >= 0) e->setText(text.left(end));
        });
        e->installEventFilter(this);
    }
    for (const Field f : kNumericFields) {
        QLineEdit* e = controls_.field(f);
        // Digits go straight in, as in a spreadsheet's cell with the input method off: Japanese
        // input methods pass over the hints, and each number would wait in a preedit for a
        // Return of its own before the Return that walks on. The hints stay for those that read
        // them; a full-width number pasted in is folded by the filter.
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        e->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhPreferLatin);
        connect(e, &QLineEdit::textChanged, this, [this, e] { filter(e); });
    }
    // The sheet's corner and sides are watched with the scan's hints (ui/scancommands.cpp); the
    // distances are checked against the sides.
    for (const Field f : {Field::FromLeft, Field::FromRight, Field::FromTop, Field::FromBottom}) {
        connect(controls_.field(f), &QLineEdit::textChanged, this,
                &FieldBehaviour::markCheckedFields);
    }
}

// A field that must hold a number is emptied as soon as it holds anything else; of each pair of
// distances only one box may hold a number, so a number typed into the second box is dropped.
void FieldBehaviour::filter(QLineEdit* e) {
    // What the user meant stays: "３５．４５" from the input method is 35.45.
    if (const QString folded = foldFullWidthNumber(e->text()); folded != e->text()) {
        const int cursor = e->cursorPosition();
        e->setText(folded);  // filtered again, as it stands now
        e->setCursorPosition(cursor);
        return;
    }
    if (!core::isNumeric(utf8(e->text()))) {
        e->clear();
        return;
    }
    for (const auto& [self, other] : kExclusivePairs) {
        if (e == controls_.field(self) && core::isNumeric(utf8(controls_.field(other)->text())))
            e->clear();
    }
}

void FieldBehaviour::markCheckedFields() {
    const session::FieldTexts f = controls_.texts();
    const std::vector<session::FieldWarning> warnings = session::fieldWarnings(f);
    const std::vector<session::SideHint> hints = session::sideHints(f);
    for (const Field checked : kCheckedFields) {
        QStringList tips;
        bool off = false;
        for (const session::FieldWarning& w : warnings) {
            if (w.field != checked) continue;
            tips << qs(w.text);
            off = true;
        }
        QString placeholder;
        for (const session::SideHint& h : hints) {
            if (h.field != checked) continue;
            placeholder = qs(h.placeholder);
            tips << qs(h.toolTip);
            off = off || h.off;
        }
        QLineEdit* e = controls_.field(checked);
        e->setPlaceholderText(placeholder);
        e->setToolTip(tips.join(u'\n'));
        QPalette p = QApplication::palette();
        if (off) p.setColor(QPalette::Base, kCheckedOff);
        e->setPalette(p);
    }
}

QLineEdit* FieldBehaviour::nextInChain(QObject* f) const {
    for (const auto& [from, to] : kEnterChain) {
        if (f == controls_.field(from)) return controls_.field(to);
    }
    return nullptr;
}

bool FieldBehaviour::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter presses the button that has the focus, as the platform's dialogs do; no
            // button is the default one, so Enter in a field only walks the chain.
            if (auto* button = qobject_cast<QPushButton*>(watched)) {
                if (!press->isAutoRepeat()) button->click();
                return true;
            }
            if (QLineEdit* next = nextInChain(watched)) next->setFocus(Qt::OtherFocusReason);
        }
    }
    return QObject::eventFilter(watched, event);  // the key itself goes on
}

}  // namespace ridgemap::ui
