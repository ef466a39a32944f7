#include "ui/prompts.hpp"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace ridgemap::ui {

int QtPrompts::message(const QString& text, int code, const QString& title) {
    QMessageBox box(parent_);
    box.setWindowTitle(title);
    box.setText(text);
    // A code is a button set (low four bits), an icon (bits 4-6) and a default button (bit 8).
    const bool exclamation = (code & 0x70) == kCodeOkWarning;
    box.setIcon(exclamation ? QMessageBox::Warning : QMessageBox::NoIcon);
    if ((code & 0xF) == kCodeYesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        const bool secondIsDefault = (code & 0x100) != 0;
        box.setDefaultButton(secondIsDefault ? QMessageBox::No : QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }
    const int answer = box.exec();
    if (answer == QMessageBox::Yes) return kAnswerYes;
    if (answer == QMessageBox::No) return kAnswerNo;
    return kAnswerOk;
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

}  // namespace ridgemap::ui
