// The real file dialogs, driven as a user drives them: their titles, the extension a name typed
// without one gets, names that do not exist yet, no overwrite question of their own, and nothing
// of them kept for the next run.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <optional>

#include "testsystem/system.hpp"
#include "ui/application.hpp"
#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

struct Shown {
    bool dialog = false;
    QString title;
    QStringList questions;  // message boxes the dialog itself asked
};

// Shows one of the window's dialogs through the real prompts. Once it is up it goes to folder,
// the name is typed into it and its own accept button pressed; a question it asks on the way is
// noted and answered Yes, and a dialog still up after five seconds is cancelled.
std::optional<QString> choose(session::Dialog which, bool save, const QString& folder,
                              const QString& typed, Shown& shown) {
    ui::prepareApplication(*qApp);
    QWidget parent;
    ui::QtPrompts prompts(&parent);
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        shown.dialog = true;
        shown.title = d->windowTitle();
        d->setDirectory(folder);
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!name || !buttons) return;
        name->setText(typed);
        for (QAbstractButton* b : buttons->buttons()) {
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) b->click();
        }
    });
    QTimer questions;
    QObject::connect(&questions, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown.questions << box->text();
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                yes->click();
            } else {
                box->close();
            }
        }
    });
    questions.start(20);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    deadline.start(5000);
    const ui::FileDialogRequest request = ui::dialogRequest(which, QString());
    return save ? prompts.saveFile(request) : prompts.openFile(request);
}

TEST(RealFileDialogs, TitlesAndTheExtensionOfANameTypedWithoutOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using session::Dialog;
    const struct {
        Dialog dialog;
        bool save;
        const char* typed;
        const char* chosen;
        const char* title;
    } cases[] = {
        {Dialog::Data, false, "none", "none.MND", "開く"},  // open takes a name not there yet
        {Dialog::Data, true, "kita", "kita.MND", "名前を付けて保存"},
        {Dialog::Data, true, "kita.dat", "kita.dat", "名前を付けて保存"},
        {Dialog::Settings, false, "hakusan", "hakusan.CFG", "開く"},
        {Dialog::Settings, true, "hakusan", "hakusan.CFG", "名前を付けて保存"},
        {Dialog::Image, true, "sheet", "sheet.BMP", "名前を付けて保存"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Shown shown;
        const auto chosen = choose(c.dialog, c.save, dir.path(), c.typed, shown);
        ASSERT_TRUE(shown.dialog);
        EXPECT_EQ(shown.title, QString::fromUtf8(c.title));
        EXPECT_EQ(chosen, std::make_optional(dir.filePath(QString::fromUtf8(c.chosen))));
        EXPECT_TRUE(shown.questions.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromUtf8(c.chosen))));
    }
}

// The commands ask before they replace a file; the dialog itself does not, nor does it touch
// the file.
TEST(RealFileDialogs, SaveAsksNoOverwriteQuestionOfItsOwn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeBytes(dir.filePath("a.MND"), "keep");
    for (const char* typed : {"a", "a.MND"}) {
        SCOPED_TRACE(typed);
        Shown shown;
        const auto chosen = choose(session::Dialog::Data, true, dir.path(), typed, shown);
        ASSERT_TRUE(shown.dialog);
        EXPECT_EQ(chosen, std::make_optional(dir.filePath("a.MND")));
        EXPECT_EQ(shown.questions, QStringList());
        EXPECT_EQ(readBytes(dir.filePath("a.MND")), "keep");
    }
}

// Qt's dialog keeps its history, folder and view in QtProject.conf in the user's settings folder
// when it closes; nothing of ours may be found there after a run.
TEST(RealFileDialogs, KeepNothingForTheNextRun) {
    if (testsystem::isWindows()) {
        GTEST_SKIP() << "Windows: Qt keeps every Qt program's dialog history in the registry, "
                        "which cannot be sent to a folder of the run";
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    ASSERT_EQ(config, QFile::decodeName(qgetenv("XDG_CONFIG_HOME")));  // the tests' own folder
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Shown opened;
    Shown saved;
    EXPECT_TRUE(choose(session::Dialog::Data, false, dir.path(), "kita", opened));
    EXPECT_TRUE(choose(session::Dialog::Image, true, dir.path(), "sheet", saved));
    ASSERT_TRUE(opened.dialog && saved.dialog);
    EXPECT_FALSE(QFileInfo::exists(config + "/QtProject.conf"));
    EXPECT_FALSE(QDir(config).exists("QtProject"));
    EXPECT_FALSE(QSettings(QSettings::UserScope, "QtProject").fileName().startsWith(config));
}

}  // namespace
}  // namespace ridgemap::test
