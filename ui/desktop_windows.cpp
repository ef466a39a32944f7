// The window as Windows has it. File names: the session's paths are UTF-8, which data/ turns into
// the wide API's UTF-16 (QFile::encodeName would give the ANSI code page, which cannot hold every
// name), and Qt's forward slashes become backslashes, as Windows users read paths in messages.
// File dialogs: the system's common dialog, with Explorer's places and the system's language.
#include <QDir>

#include "ui/prompts.hpp"

namespace ridgemap::ui {

std::string nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toUtf8().toStdString();
}

QString fromNativePath(const std::string& path) {
    return QDir::fromNativeSeparators(QString::fromStdString(path));
}

bool systemFileDialogs() {
    return true;
}

}  // namespace ridgemap::ui
