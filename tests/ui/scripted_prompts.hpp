/*
 * Answers for the user in window tests: each question or file dialog is noted first, then answered
 * from a queue the test filled beforehand. Open and save dialogs share one path queue, so names
 * must be queued in the order the window will ask for them. With empty queues nothing blocks:
 * questions get Yes and file dialogs are cancelled.
 */
#pragma once
// Prompts that record what the window asked and answer from a script.
#include <QString>
#include <deque>
#include <optional>
#include <ostream>
#include <vector>

#include "ui/prompts.hpp"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace ridgemap::test {

struct ShownMessage {
    QString text;
    int code;
    QString title;
    friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
    friend void PrintTo(const ShownMessage& m, std::ostream* os) {
        *os << '{' << m.text.toStdString() << ", " << m.code << ", " << m.title.toStdString()
            << '}';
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
    std::deque<int> answers;    // for Yes/No questions; Yes when empty
    std::deque<QString> paths;  // for file dialogs; an empty name, or none left, cancels

    int message(const QString& text, int code, const QString& title) override {
        messages.push_back({text, code, title});
        // The low four bits tell the kind of box: 260 & 0xF is 4, a Yes/No question, while 48 &
        // 0xF is 0, which gets OK and leaves the answers queue untouched.
        if ((code & 0xF) != ui::kCodeYesNo) return ui::kAnswerOk;
        if (answers.empty()) return ui::kAnswerYes;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> openFile(const ui::FileDialogRequest& r) override {
        return next(r, false);
    }
    std::optional<QString> saveFile(const ui::FileDialogRequest& r) override {
        return next(r, true);
    }

  private:
    std::optional<QString> next(const ui::FileDialogRequest& r, bool save) {
        dialogs.push_back({r, save});
        QString p;
        if (!paths.empty()) {
            p = paths.front();
            paths.pop_front();
        }
        // An empty name is already off the queue here, so it cancels this one dialog and the next
        // takes the name after it.
        if (p.isEmpty()) return std::nullopt;
        return std::make_optional(p);
    }
};

}  // namespace ridgemap::test
