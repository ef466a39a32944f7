#pragma once
// Every modal question the window asks goes through this seam, so tests can answer them.
#include <QString>
#include <optional>

#include "session/messages.hpp"
#include "session/session.hpp"

class QDialog;
class QWidget;

namespace ridgemap::ui {

inline constexpr session::Answer kAnswerOk = session::Answer::Ok;
inline constexpr session::Answer kAnswerYes = session::Answer::Yes;
inline constexpr session::Answer kAnswerNo = session::Answer::No;
inline constexpr session::Answer kAnswerCancel = session::Answer::Cancel;

// One of the window's file dialogs, as it is about to be shown.
struct FileDialogRequest {
    session::Dialog dialog = session::Dialog::Data;
    QString name;           // "CommonDialog1", "CommonDialog2", ...
    QString filter;         // "description|pattern;pattern", more pairs after further bars
    QString fileName;       // the name it remembers from its last use
    QString defaultSuffix;  // given to a name typed without one: "MND", "CFG", "BMP"
};

class Prompts {
  public:
    virtual ~Prompts() = default;
    // Shows a modal message and returns the answer: its text, and below it the detail; the
    // buttons of its code, labelled as the message says where it names its answers.
    virtual session::Answer message(const session::Message& message) = 0;
    // A message with neither detail nor labels of its own.
    session::Answer message(const QString& text, session::MessageCode code, const QString& title);
    // The chosen path, or nullopt when the user cancelled.
    virtual std::optional<QString> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileDialogRequest& request) = 0;
    // Runs one of the window's own dialogs (the export and import ones) modally; true when the
    // user accepted it.
    virtual bool runDialog(QDialog& dialog) = 0;
};

// The real prompts: QMessageBox and the file dialog (Qt's own, translated like the rest of Qt, or
// the system's where systemFileDialogs()), titled "開く" and "名前を付けて保存". Nothing of Qt's
// dialogs is kept between runs.
class QtPrompts final : public Prompts {
  public:
    explicit QtPrompts(QWidget* parent) : parent_(parent) {}
    using Prompts::message;
    session::Answer message(const session::Message& message) override;
    std::optional<QString> openFile(const FileDialogRequest& request) override;
    std::optional<QString> saveFile(const FileDialogRequest& request) override;
    bool runDialog(QDialog& dialog) override;

  private:
    std::optional<QString> fileDialog(const FileDialogRequest& request, bool save);
    QWidget* parent_;
};

// "説明|*.A;*.B" -> the Qt filter "説明 (*.A *.B *.a *.b)": lower-case names match too, since
// files made on case-sensitive file systems are often named kita.mnd. Several pairs
// ("A|*.A|B|*.B") become Qt's filters joined by ";;", the first one shown first.
[[nodiscard]] QString qtFilter(const QString& filter);

// The request for one of the window's dialogs, starting at the name it remembers.
[[nodiscard]] FileDialogRequest dialogRequest(session::Dialog dialog, const QString& remembered);

// A message of the session's table, shown through the prompts.
session::Answer showMessage(Prompts& prompts, const session::Message& message);

// The session's questions answered through the prompts. Paths cross as nativePath gives them.
class PromptsAsker final : public session::Asker {
  public:
    explicit PromptsAsker(Prompts& prompts) : prompts_(prompts) {}
    session::Answer ask(const session::Message& question) override;
    std::optional<std::string> openPath(session::Dialog dialog,
                                        const std::string& remembered) override;
    std::optional<std::string> savePath(session::Dialog dialog,
                                        const std::string& remembered) override;

  private:
    Prompts& prompts_;
};

// File names between Qt and the session's std::string paths: on Linux the bytes the C library
// takes, on Windows UTF-8 (never the ANSI code page) with Windows' own backslashes, as a user
// there writes and reads them. One source per system (desktop_posix.cpp, desktop_windows.cpp).
[[nodiscard]] std::string nativePath(const QString& path);
[[nodiscard]] QString fromNativePath(const std::string& path);

// Whether the file dialogs are the system's own (Windows' common dialog) rather than Qt's. Where
// Qt has no dialog of the system's (the offscreen platform of the tests) it shows its own anyway.
[[nodiscard]] bool systemFileDialogs();

}  // namespace ridgemap::ui
