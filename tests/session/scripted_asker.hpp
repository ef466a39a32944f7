#pragma once
// An Asker for the session tests: answers from a script and records what was asked.
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "session/session.hpp"

namespace ridgemap::session {

// Answers from a script and records what was asked.
class ScriptedAsker final : public Asker {
  public:
    std::deque<Answer> answers;     // Yes when none is left
    std::deque<std::string> paths;  // an empty one, or none left, cancels
    std::vector<Message> asked;
    std::vector<std::pair<Dialog, std::string>> dialogs;  // with the name each remembered

    Answer ask(const Message& q) override {
        asked.push_back(q);
        if (answers.empty()) return Answer::Yes;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> openPath(Dialog d, const std::string& remembered) override {
        return next(d, remembered);
    }
    std::optional<std::string> savePath(Dialog d, const std::string& remembered) override {
        return next(d, remembered);
    }

  private:
    std::optional<std::string> next(Dialog d, const std::string& remembered) {
        dialogs.emplace_back(d, remembered);
        std::string p;
        if (!paths.empty()) {
            p = paths.front();
            paths.pop_front();
        }
        if (p.empty()) return std::nullopt;
        return p;
    }
};

}  // namespace ridgemap::session
