#pragma once
// Every modal question the window asks goes through this seam, so tests can answer them.
#include <QString>
#include <optional>

class QWidget;

namespace ridgemap::ui {

// Message box codes: a button set plus an icon.
inline constexpr int kCodeOk = 0;            // OK alone, no icon
inline constexpr int kCodeOkWarning = 48;    // OK with the exclamation icon
inline constexpr int kCodeYesNo = 4;         // Yes and No
inline constexpr int kCodeYesNoDefNo = 260;  // Yes and No, No the default button
// Answers.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// One of the window's three file dialogs, as it is about to be shown.
struct FileDialogRequest {
    QString name;      // "CommonDialog1", "CommonDialog2" or "CommonDialog3"
    QString filter;    // "description|pattern;pattern"
    QString fileName;  // the name it remembers from its last use
};

class Prompts {
  public:
    virtual ~Prompts() = default;
    // Shows a modal message and returns the answer (kAnswerOk, kAnswerYes or kAnswerNo).
    virtual int message(const QString& text, int code, const QString& title) = 0;
    // The chosen path, or nullopt when the user cancelled.
    virtual std::optional<QString> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileDialogRequest& request) = 0;
};

// The real prompts: QMessageBox and Qt's own file dialog (translated like the rest of Qt).
class QtPrompts final : public Prompts {
  public:
    explicit QtPrompts(QWidget* parent) : parent_(parent) {}
    int message(const QString& text, int code, const QString& title) override;
    std::optional<QString> openFile(const FileDialogRequest& request) override;
    std::optional<QString> saveFile(const FileDialogRequest& request) override;

  private:
    std::optional<QString> fileDialog(const FileDialogRequest& request, bool save);
    QWidget* parent_;
};

// "説明|*.A;*.B" -> the Qt filter "説明 (*.A *.B *.a *.b)": lower-case names match too, since
// files made on case-sensitive file systems are often named kita.mnd.
[[nodiscard]] QString qtFilter(const QString& filter);

}  // namespace ridgemap::ui
