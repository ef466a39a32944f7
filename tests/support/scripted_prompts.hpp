#pragma once
// Prompts that record what the window asked and answer from a script.
#include <QApplication>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTest>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ui/prompts.hpp"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace ridgemap::test {

struct ShownMessage {
    QString text;
    int code = 0;  // the number of the button set and icon: 0, 48, 4, 260, 3, 35, 36, 292, 547
    QString title;
    QString detail = {};       // the informative text below the text
    QStringList buttons = {};  // the buttons' own labels, where the message gives them
    // The box a message is known by: its text, code and title. A test about the detail or the
    // labels looks at them itself, so the many tests about the text need not spell them out.
    friend bool operator==(const ShownMessage& a, const ShownMessage& b) {
        return a.text == b.text && a.code == b.code && a.title == b.title;
    }
    friend void PrintTo(const ShownMessage& m, std::ostream* os) {
        *os << '{' << m.text.toStdString() << ", " << m.code << ", " << m.title.toStdString();
        if (!m.detail.isEmpty()) *os << ", detail " << m.detail.toStdString();
        if (!m.buttons.isEmpty()) *os << ", buttons " << m.buttons.join(u'/').toStdString();
        *os << '}';
    }
};

struct ShownDialog {
    ui::FileDialogRequest request;
    bool save;
};

class ScriptedPrompts final : public ui::Prompts {
  public:
    std::vector<ShownMessage> messages;
    std::vector<ShownDialog> dialogs;
    std::deque<session::Answer> answers;  // for Yes/No(/Cancel) questions; Yes when empty
    std::deque<QString> paths;            // for file dialogs; an empty name, or none left, cancels
    // For the window's own dialogs: each script gets the next dialog shown and drives it as a
    // user would (keys, clicks); a dialog it leaves open, or with no script left, is cancelled.
    std::deque<std::function<void(QDialog&)>> dialogScripts;
    // Their object names, in order.
    std::vector<QString> ranDialogs;

    using ui::Prompts::message;
    session::Answer message(const session::Message& m) override {
        const int number = static_cast<int>(m.code);
        QStringList labels;
        for (const std::string& b : m.buttons) labels << QString::fromStdString(b);
        messages.push_back({QString::fromStdString(m.text), number, QString::fromStdString(m.title),
                            QString::fromStdString(m.detail), labels});
        const int buttons = number & 0xF;
        if (buttons != static_cast<int>(session::MessageCode::YesNo) &&
            buttons != static_cast<int>(session::MessageCode::YesNoCancel)) {
            return session::Answer::Ok;
        }
        if (answers.empty()) return session::Answer::Yes;
        const session::Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> openFile(const ui::FileDialogRequest& r) override {
        return next(r, false);
    }
    std::optional<QString> saveFile(const ui::FileDialogRequest& r) override {
        return next(r, true);
    }
    bool runDialog(QDialog& dialog) override {
        ranDialogs.push_back(dialog.objectName());
        if (dialogScripts.empty()) return false;
        const auto script = std::move(dialogScripts.front());
        dialogScripts.pop_front();
        dialog.setResult(QDialog::Rejected);
        // Shown and active as exec() leaves it, so keys and access keys reach it.
        dialog.show();
        dialog.activateWindow();
        // (QWindow::isActive holds already while the window it stands over is active.)
        if (!QTest::qWaitFor([&dialog] { return QApplication::activeWindow() == &dialog; })) {
            return false;
        }
        script(dialog);
        const bool accepted = !dialog.isVisible() && dialog.result() == QDialog::Accepted;
        dialog.hide();
        return accepted;
    }

  private:
    std::optional<QString> next(const ui::FileDialogRequest& r, bool save) {
        dialogs.push_back({r, save});
        QString p;
        if (!paths.empty()) {
            p = paths.front();
            paths.pop_front();
        }
        if (p.isEmpty()) return std::nullopt;
        return std::make_optional(p);
    }
};

}  // namespace ridgemap::test
