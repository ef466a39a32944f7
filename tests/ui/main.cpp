// Widget tests run the real window on Qt's offscreen platform: no display needed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "testsystem/system.hpp"
#include "window_fixture.hpp"

namespace ridgemap::test {

std::string readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

void writeBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

}  // namespace ridgemap::test

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ridgemap::testsystem::setEnvironment("QT_QPA_PLATFORM", "offscreen");
    }
    // A settings folder of the tests' own: nothing a test does reaches the user's, and a test
    // sees there what Qt would keep between runs.
    const QTemporaryDir config;
    if (config.isValid()) {
        ridgemap::testsystem::setEnvironment("XDG_CONFIG_HOME", config.path().toStdString());
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
