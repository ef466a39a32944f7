#pragma once
// A real main window on the offscreen platform, with scripted prompts and a scratch folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "support/scripted_prompts.hpp"
#include "ui/canvas.hpp"
#include "ui/controlnames.hpp"
#include "ui/mainwindow.hpp"

namespace ridgemap::test {

// The tests find the window's controls by these names (kShowMap, kLatitude, kOpenDataFile ...).
using namespace ui::control;

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto p = std::make_unique<ScriptedPrompts>();
        prompts = p.get();
        window = std::make_unique<ui::MainWindow>(std::move(p));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { window.reset(); }

    template <class W = QWidget>
    W* child(const QString& name) const {
        W* w = window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QLineEdit* field(const QString& name) const { return child<QLineEdit>(name); }
    // Box i of the Text1 array, for the tests that walk the array with data of their own.
    QLineEdit* text1(int i) const { return field(QStringLiteral("Text1(%1)").arg(i)); }
    QString labelText(const QString& name) const { return child<QLabel>(name)->text(); }

    // Types as a user would: focus, then one key at a time, so every change runs the filters.
    // Japanese text arrives as the input method commits it, a character at a time here.
    void type(QLineEdit* e, const QString& text) {
        e->setFocus();
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(e, static_cast<char>(c.unicode()));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(e, &commit);
            }
        }
    }
    void typeInto(const QString& name, const QString& text) { type(field(name), text); }
    void click(const QString& button) {
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
    }
    void menu(const QString& action) { child<QAction>(action)->trigger(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Where a twip position of the drawing area is on the canvas widget.
    QPoint canvasPoint(double xTwips, double yTwips) const {
        const QRect inner = window->canvas()->contentsRect();
        return inner.topLeft() + QPoint(ui::twipsToPixels(xTwips), ui::twipsToPixels(yTwips));
    }
    void rightClick(double xTwips, double yTwips) {
        QTest::mouseClick(window->canvas(), Qt::RightButton, {}, canvasPoint(xTwips, yTwips));
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    QString focusedName() const { return focused() ? focused()->objectName() : QString(); }

    ScriptedPrompts* prompts = nullptr;
    std::unique_ptr<ui::MainWindow> window;
    QTemporaryDir dir;
};

std::string readBytes(const QString& path);
void writeBytes(const QString& path, const std::string& bytes);

}  // namespace ridgemap::test
