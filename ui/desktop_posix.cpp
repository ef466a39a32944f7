// The window as a Linux desktop has it: file names are the bytes the C library takes, in the
// locale's encoding as Qt sees it; the file dialogs are Qt's own, translated like the rest of Qt,
// the same on every desktop.
#include <QByteArray>
#include <QFile>

#include "ui/prompts.hpp"

namespace ridgemap::ui {

std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString fromNativePath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

bool systemFileDialogs() {
    return false;
}

}  // namespace ridgemap::ui
