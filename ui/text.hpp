#pragma once
// Texts cross between Qt and the session as UTF-8 std::string; these are the two crossings.
#include <QString>
#include <string>
#include <string_view>

namespace ridgemap::ui {

[[nodiscard]] inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

[[nodiscard]] inline QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

[[nodiscard]] inline std::string utf8(const QString& s) {
    return s.toStdString();
}

}  // namespace ridgemap::ui
