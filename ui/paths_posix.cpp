// File names on Linux: the bytes the C library takes, in the locale's encoding as Qt sees it.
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

}  // namespace ridgemap::ui
