#include "ui/prompts.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>

#include "ui/controlnames.hpp"
#include "ui/text.hpp"

namespace ridgemap::ui {

session::Answer Prompts::message(const QString& text, session::MessageCode code,
                                 const QString& title) {
    return message(session::Message{utf8(text), code, utf8(title)});
}

namespace {

// Over the window the user is in: the list window as much as the main one.
QWidget* windowOver(QWidget* parent) {
    for (QWidget* w = QApplication::activeWindow(); w && parent; w = w->parentWidget()) {
        if (w == parent) return QApplication::activeWindow();
    }
    return parent;
}

// The detail in Qt's own place for it, below the text: the text stays what it always says.
void setDetail(QMessageBox& box, const QString& detail, const QWidget* over) {
    box.setInformativeText(detail);
    // Japanese breaks between any two characters, and the box is only as wide as its text:
    // a short detail would be broken mid-word. Each line whole, up to half the screen.
    if (auto* info = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        int widest = 0;
        for (const QString& line : detail.split(u'\n')) {
            widest = std::max(widest, info->fontMetrics().horizontalAdvance(line));
        }
        const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
        const int half = screen ? screen->availableGeometry().width() / 2 : widest;
        info->setMinimumWidth(std::min(widest + 2, half));
    }
}

// A code is a button set (low four bits), an icon (bits 4-6) and a default button (bits 8
// and 9: the second or the third).
void setIcon(QMessageBox& box, int code) {
    switch (code & 0x70) {
        case 0x20:
            box.setIcon(QMessageBox::Question);
            break;
        case 0x30:
            box.setIcon(QMessageBox::Warning);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
}

// The code's buttons, in the order their labels are given.
QList<QMessageBox::StandardButton> setButtons(QMessageBox& box, int code) {
    const bool secondIsDefault = (code & 0x100) != 0;
    const bool thirdIsDefault = (code & 0x200) != 0;
    switch (code & 0xF) {
        case static_cast<int>(session::MessageCode::YesNo):
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(secondIsDefault ? QMessageBox::No : QMessageBox::Yes);
            return {QMessageBox::Yes, QMessageBox::No};
        case static_cast<int>(session::MessageCode::YesNoCancel):
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(thirdIsDefault    ? QMessageBox::Cancel
                                 : secondIsDefault ? QMessageBox::No
                                                   : QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::Cancel);
            return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
        default:
            box.setStandardButtons(QMessageBox::Ok);
            box.setDefaultButton(QMessageBox::Ok);
            return {QMessageBox::Ok};
    }
}

session::Answer answerOf(int button) {
    if (button == QMessageBox::Yes) return session::Answer::Yes;
    if (button == QMessageBox::No) return session::Answer::No;
    if (button == QMessageBox::Cancel) return session::Answer::Cancel;
    return session::Answer::Ok;
}

}  // namespace

session::Answer QtPrompts::message(const session::Message& m) {
    QWidget* over = windowOver(parent_);
    QMessageBox box(over);
    box.setWindowTitle(qs(m.title));
    box.setText(qs(m.text));
    if (!m.detail.empty()) setDetail(box, qs(m.detail), over);
    const int code = static_cast<int>(m.code);
    setIcon(box, code);
    const QList<QMessageBox::StandardButton> buttons = setButtons(box, code);
    // The answers keep their meaning under the labels the question gives them.
    for (qsizetype i = 0; i < buttons.size() && i < static_cast<qsizetype>(m.buttons.size()); ++i) {
        box.button(buttons[i])->setText(qs(m.buttons[static_cast<std::size_t>(i)]));
    }
    return answerOf(box.exec());
}

QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (const QString& p : QStringList(patterns)) {
            const QString lower = p.toLower();
            if (!patterns.contains(lower)) patterns.append(lower);
        }
        filters << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {

// Qt's file dialog writes its history, last folder and view to the user's QtProject.conf, shared
// by every Qt program, when it closes, and reads them back when it opens. This program keeps
// nothing between runs: its dialogs keep theirs in a folder of this run, removed at its end.
// Nothing else of the program uses Qt's settings.
void keepDialogStateToThisRun() {
    static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/ridgemap-XXXXXX"));
    static const bool redirected = [] {
        // Without a folder of its own, under one that cannot be: nothing is written at all.
        const QString path = folder.isValid() ? folder.path() : QStringLiteral("/dev/null");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
        return true;
    }();
    static_cast<void>(redirected);
}

// The extension a name typed without one gets, as in a common dialog with a default extension.
QString defaultSuffix(session::Dialog dialog) {
    switch (dialog) {
        case session::Dialog::Settings:
            return QStringLiteral("CFG");
        case session::Dialog::Data:
            return QStringLiteral("MND");
        case session::Dialog::Image:
            return QStringLiteral("BMP");
        case session::Dialog::Gpx:
            return QStringLiteral("GPX");
        case session::Dialog::Csv:
            return QStringLiteral("CSV");
        case session::Dialog::Scan:
        case session::Dialog::Exchange:
            break;  // only opened: a file is taken as it is named
    }
    return {};
}

}  // namespace

std::optional<QString> QtPrompts::fileDialog(const FileDialogRequest& request, bool save) {
    keepDialogStateToThisRun();
    QFileDialog dialog(parent_);
    dialog.setObjectName(request.name);
    // Titled and with a default extension as the platform's common dialogs are; no overwrite
    // question of its own (the commands ask), no insistence that the chosen file exists.
    dialog.setWindowTitle(
        qs(save ? session::msg::kTitleSaveDialog : session::msg::kTitleOpenDialog));
    QFileDialog::Options options =
        QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails;
    if (!systemFileDialogs()) options |= QFileDialog::DontUseNativeDialog;
    dialog.setOptions(options);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(qtFilter(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return files.front();
}

std::optional<QString> QtPrompts::openFile(const FileDialogRequest& request) {
    return fileDialog(request, false);
}

std::optional<QString> QtPrompts::saveFile(const FileDialogRequest& request) {
    return fileDialog(request, true);
}

bool QtPrompts::runDialog(QDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

FileDialogRequest dialogRequest(session::Dialog dialog, const QString& remembered) {
    static const QString kFilters[] = {
        QString(),
        QStringLiteral("条件設定ファイル（*.CFG）|*.CFG"),
        QStringLiteral("みねあるき形式（*.MND,*.DAT）|*.MND;*.DAT"),
        QStringLiteral("BMP形式（*.BMP）|*.BMP"),
        QStringLiteral("画像ファイル（*.PNG,*.JPG,*.TIF,*.BMP）|"
                       "*.PNG;*.JPG;*.JPEG;*.TIF;*.TIFF;*.BMP"),
        QStringLiteral("GPX（*.GPX）|*.GPX"),
        QStringLiteral("CSV（*.CSV）|*.CSV"),
        // Both kinds at once first, so the file is there whichever it is.
        QStringLiteral("GPX・CSV（*.GPX,*.CSV）|*.GPX;*.CSV|GPX（*.GPX）|*.GPX|CSV（*.CSV）|*.CSV"),
    };
    const auto n = static_cast<int>(dialog);
    return {dialog, QString::fromLatin1(control::dialogName(dialog)), kFilters[n], remembered,
            defaultSuffix(dialog)};
}

session::Answer showMessage(Prompts& prompts, const session::Message& m) {
    return prompts.message(m);
}

session::Answer PromptsAsker::ask(const session::Message& question) {
    return showMessage(prompts_, question);
}

std::optional<std::string> PromptsAsker::openPath(session::Dialog dialog,
                                                  const std::string& remembered) {
    const auto path = prompts_.openFile(dialogRequest(dialog, fromNativePath(remembered)));
    if (!path) return std::nullopt;
    return nativePath(*path);
}

std::optional<std::string> PromptsAsker::savePath(session::Dialog dialog,
                                                  const std::string& remembered) {
    const auto path = prompts_.saveFile(dialogRequest(dialog, fromNativePath(remembered)));
    if (!path) return std::nullopt;
    return nativePath(*path);
}

}  // namespace ridgemap::ui
