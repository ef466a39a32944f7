#include "ui/prompts.hpp"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace ridgemap::ui {

session::Answer QtPrompts::message(const QString& text, session::MessageCode messageCode,
                                   const QString& title) {
    // Over the window the user is in: the list window as much as the main one.
    QWidget* over = parent_;
    for (QWidget* w = QApplication::activeWindow(); w && parent_; w = w->parentWidget()) {
        if (w == parent_) {
            over = QApplication::activeWindow();
            break;
        }
    }
    QMessageBox box(over);
    box.setWindowTitle(title);
    box.setText(text);
    // A code is a button set (low four bits), an icon (bits 4-6) and a default button (bit 8).
    const int code = static_cast<int>(messageCode);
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
    const bool secondIsDefault = (code & 0x100) != 0;
    switch (code & 0xF) {
        case static_cast<int>(session::MessageCode::YesNo):
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(secondIsDefault ? QMessageBox::No : QMessageBox::Yes);
            break;
        case static_cast<int>(session::MessageCode::YesNoCancel):
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(secondIsDefault ? QMessageBox::No : QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            box.setDefaultButton(QMessageBox::Ok);
            break;
    }
    const int answer = box.exec();
    if (answer == QMessageBox::Yes) return session::Answer::Yes;
    if (answer == QMessageBox::No) return session::Answer::No;
    if (answer == QMessageBox::Cancel) return session::Answer::Cancel;
    return session::Answer::Ok;
}

QString qtFilter(const QString& filter) {
    const qsizetype bar = filter.indexOf(u'|');
    const QString description = filter.left(bar);
    QStringList patterns = filter.mid(bar + 1).split(u';', Qt::SkipEmptyParts);
    for (const QString& p : QStringList(patterns)) {
        const QString lower = p.toLower();
        if (!patterns.contains(lower)) patterns.append(lower);
    }
    return description + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

std::optional<QString> QtPrompts::fileDialog(const FileDialogRequest& request, bool save) {
    QFileDialog dialog(parent_);
    dialog.setObjectName(request.name);
    // No title, no default extension, no overwrite question of its own (the commands ask), no
    // insistence that the chosen file exists.
    dialog.setWindowTitle(QString());
    dialog.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog |
                      QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(qtFilter(request.filter));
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

FileDialogRequest dialogRequest(session::Dialog dialog, const QString& remembered) {
    static const QString kFilters[] = {
        QString(),
        QStringLiteral("条件設定ファイル（*.CFG）|*.CFG"),
        QStringLiteral("みねあるき形式（*.MND,*.DAT）|*.MND;*.DAT"),
        QStringLiteral("BMP形式（*.BMP）|*.BMP"),
    };
    const auto n = static_cast<int>(dialog);
    return {dialog, QStringLiteral("CommonDialog%1").arg(n), kFilters[n], remembered};
}

session::Answer showMessage(Prompts& prompts, const session::Message& m) {
    return prompts.message(QString::fromStdString(m.text), m.code,
                           QString::fromStdString(m.title));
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

std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString fromNativePath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace ridgemap::ui
