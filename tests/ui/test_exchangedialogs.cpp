// The export and import dialogs on their own, driven by keys as a user without a mouse would.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "support/scripted_prompts.hpp"
#include "ui/controlnames.hpp"
#include "ui/exchangedialogs.hpp"

namespace ridgemap::test {
namespace {

using data::Datum;
using session::ExchangeFormat;
using ui::ExchangeDialog;
using ui::ImportPreviewDialog;
using ui::control::kExchangeDialog;

const QString kWorldToWorld = "世界測地系のまま（変換なし）";
const QString kTokyoToWorld = "日本測地系から世界測地系への変換（EPSG:15484、精度 約9 m）";
const QString kWorldToTokyo = "世界測地系から日本測地系への変換（EPSG:15484、精度 約9 m）";

// Shows a dialog as the window would and makes it the active window, so access keys reach it.
void showActive(QDialog& d) {
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, static_cast<Qt::Key>(key), modifiers);
}

// Alt and the underlined letter: the button takes the focus and is clicked a moment later, as
// Qt shows the press.
void accessKey(int key) {
    press(key, Qt::AltModifier);
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([button] { return !button->isDown(); }));
}

TEST(ExchangeDialogs, ExportChoicesByAccessKeysWithTheirAccuracy) {
    ExchangeDialog d(ExchangeDialog::Purpose::Export, {ExchangeFormat::Gpx, Datum::Jgd2000});
    EXPECT_EQ(d.objectName(), "ExportDialog");
    EXPECT_EQ(d.windowTitle(), "GPX・CSVへ書き出し");
    showActive(d);
    auto* accuracy = d.findChild<QLabel*>("DatumAccuracy");
    ASSERT_NE(accuracy, nullptr);
    EXPECT_TRUE(d.findChild<QRadioButton*>("FormatGpx")->isChecked());
    EXPECT_EQ(accuracy->text(), kWorldToWorld);

    accessKey(Qt::Key_C);
    accessKey(Qt::Key_T);
    EXPECT_EQ(d.choice().format, ExchangeFormat::Csv);
    EXPECT_EQ(d.choice().datum, Datum::Tokyo);
    EXPECT_EQ(accuracy->text(), kTokyoToWorld);
    accessKey(Qt::Key_W);
    EXPECT_EQ(accuracy->text(), kWorldToWorld);
    accessKey(Qt::Key_G);
    EXPECT_EQ(d.choice().format, ExchangeFormat::Gpx);

    press(Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(ExchangeDialogs, ImportAsksTheDatumAloneAndEscCancels) {
    ExchangeDialog d(ExchangeDialog::Purpose::Import, {ExchangeFormat::Csv, Datum::Tokyo});
    EXPECT_EQ(d.objectName(), "ImportDatumDialog");
    EXPECT_EQ(d.windowTitle(), "GPX・CSVから取り込み");
    EXPECT_EQ(d.findChild<QGroupBox*>("FormatGroup"), nullptr);
    showActive(d);
    // The conversion runs the other way: from WGS 84 to the data file's datum.
    EXPECT_EQ(d.accuracyText(), kWorldToTokyo);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "DatumTokyo");
    press(Qt::Key_Up);  // the arrow keys walk the radio buttons
    EXPECT_EQ(d.choice().datum, Datum::Jgd2000);
    EXPECT_EQ(d.accuracyText(), kWorldToWorld);
    press(Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

// The import's encoding by its access keys; the guess to begin with. An export has none to ask.
TEST(ExchangeDialogs, ImportAsksTheEncodingByAccessKeys) {
    ExchangeDialog d(ExchangeDialog::Purpose::Import, {ExchangeFormat::Csv, Datum::Jgd2000});
    ASSERT_NE(d.findChild<QGroupBox*>("EncodingGroup"), nullptr);
    EXPECT_TRUE(d.findChild<QRadioButton*>("EncodingGuess")->isChecked());
    EXPECT_EQ(d.choice().encoding, data::TextEncoding::Guess);
    showActive(d);
    accessKey(Qt::Key_S);
    EXPECT_EQ(d.choice().encoding, data::TextEncoding::Cp932);
    accessKey(Qt::Key_U);
    EXPECT_EQ(d.choice().encoding, data::TextEncoding::Utf8);
    accessKey(Qt::Key_A);
    EXPECT_EQ(d.choice().encoding, data::TextEncoding::Guess);
    accessKey(Qt::Key_T);  // the datum's keys still reach the datum
    EXPECT_EQ(d.choice().datum, Datum::Tokyo);
    EXPECT_EQ(d.choice().encoding, data::TextEncoding::Guess);

    const ExchangeDialog exporting(ExchangeDialog::Purpose::Export,
                                   {ExchangeFormat::Gpx, Datum::Jgd2000});
    EXPECT_EQ(exporting.findChild<QGroupBox*>("EncodingGroup"), nullptr);
    EXPECT_EQ(exporting.choice().encoding, data::TextEncoding::Guess);
}

// A plan of four points: a writable one, one whose name holds a blank, one without an
// elevation, and a second writable one; with one warning of the reader.
session::ImportPlan fourPoints() {
    auto plan = session::planImportFromBytes(
        "name,lat_dms,lon_dms,ele,memo\r\n"
        "A,35.4730,136.4115,1,x\r\n"
        "北 岳,35.4023,138.1451,3193,\r\n"
        "D,35.4600,136.3900,,\r\n"
        "C,35.4600,136.3900,3,\r\n",
        ExchangeFormat::Csv, Datum::Jgd2000);
    EXPECT_TRUE(plan.ok()) << plan.error().description();
    return std::move(plan).value();
}

class Preview : public ::testing::Test {
  protected:
    void SetUp() override {
        dialog = std::make_unique<ImportPreviewDialog>(fourPoints());
        table = dialog->table();
        showActive(*dialog);
    }
    QString cell(int row, int column) const { return table->item(row, column)->text(); }
    bool checked(int row) const {
        return table->item(row, ImportPreviewDialog::Chosen)->checkState() == Qt::Checked;
    }
    bool enabled(int row) const {
        return (table->item(row, ImportPreviewDialog::Chosen)->flags() & Qt::ItemIsEnabled) != 0;
    }
    QString summary() const { return dialog->findChild<QLabel*>("ImportSummary")->text(); }
    QPushButton* ok() const {
        return dialog->findChild<QDialogButtonBox*>("Buttons")->button(QDialogButtonBox::Ok);
    }
    // Renames the current row's point: F2, the name committed by the input method, Enter.
    void rename(const QString& name) {
        press(Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QInputMethodEvent commit;
        commit.setCommitString(name);
        QApplication::sendEvent(editor, &commit);
        press(Qt::Key_Return);
        // The view takes the text in once the editor's own handling of the key is over.
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == table; }));
    }

    std::unique_ptr<ImportPreviewDialog> dialog;
    QTableWidget* table = nullptr;
};

TEST_F(Preview, ListsEveryPointAsTheFileWouldHoldIt) {
    const char* rows[][6] = {
        {"", "A", "35.4730", "136.4115", "1", ""},
        {"", "北 岳", "35.4023", "138.1451", "3193", "山名に半角スペースは使えません"},
        {"", "D", "35.4600", "136.3900", "", "未入力の項目があります"},
        {"", "C", "35.4600", "136.3900", "3", ""},
    };
    ASSERT_EQ(table->rowCount(), 4);
    ASSERT_EQ(table->columnCount(), 6);
    const QStringList headers{"取込", "山名", "緯度", "経度", "標高", "理由"};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(table->horizontalHeaderItem(c)->text(), headers[c]);
    for (int r = 0; r < 4; ++r) {
        for (int c = 1; c < 6; ++c) EXPECT_EQ(cell(r, c), rows[r][c]) << r << "," << c;
    }
    EXPECT_TRUE(checked(0) && enabled(0));
    EXPECT_FALSE(checked(1) || enabled(1));
    EXPECT_FALSE(checked(2) || enabled(2));
    EXPECT_TRUE(checked(3) && enabled(3));
    auto* warnings = dialog->findChild<QLabel*>("ImportWarnings");
    EXPECT_TRUE(warnings->isVisible());
    EXPECT_EQ(warnings->text(), "列「memo」（5列目）は読み込みません");
    EXPECT_EQ(summary(), "取り込む地点：2件（全4件）");
    EXPECT_EQ(QApplication::focusWidget(), table);
    EXPECT_EQ(table->currentColumn(), ImportPreviewDialog::Name);
}

TEST_F(Preview, SpaceLeavesOutAndTakesInOnlyWritablePoints) {
    press(Qt::Key_Space);  // row 0
    EXPECT_FALSE(checked(0));
    EXPECT_FALSE(dialog->plan().points[0].chosen);
    EXPECT_EQ(cell(0, ImportPreviewDialog::Name), "A");  // no edit started
    press(Qt::Key_Down);
    press(Qt::Key_Space);  // refused: stays out
    EXPECT_FALSE(checked(1));
    EXPECT_EQ(summary(), "取り込む地点：1件（全4件）");
    press(Qt::Key_Up);
    press(Qt::Key_Space);
    EXPECT_TRUE(dialog->plan().points[0].chosen);
    EXPECT_EQ(session::chosenRecords(dialog->plan()).size(), 2u);
}

TEST_F(Preview, RenamingChecksThePointAgain) {
    press(Qt::Key_Down);
    rename("北岳");
    EXPECT_EQ(cell(1, ImportPreviewDialog::Name), "北岳");
    EXPECT_EQ(cell(1, ImportPreviewDialog::Reason), "");
    EXPECT_TRUE(checked(1) && enabled(1));
    EXPECT_EQ(summary(), "取り込む地点：3件（全4件）");
    EXPECT_TRUE(dialog->isVisible());  // the Enter that ended the edit did not accept

    rename("北 岳");  // refused again: out, and its box disabled
    EXPECT_FALSE(checked(1) || enabled(1));
    EXPECT_EQ(cell(1, ImportPreviewDialog::Reason), "山名に半角スペースは使えません");

    // The name as the file gives it back; and a point the user left out stays out renamed.
    press(Qt::Key_Up);
    press(Qt::Key_Space);
    rename("A\u301CB");
    EXPECT_EQ(cell(0, ImportPreviewDialog::Name), "A\uFF5EB");
    EXPECT_FALSE(checked(0));
    EXPECT_EQ(dialog->plan().points[0].record.name, "A\uFF5EB");
}

TEST_F(Preview, EnterAcceptsOnlyWithAPointToAppend) {
    press(Qt::Key_Space);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    EXPECT_EQ(summary(), "取り込む地点：0件（全4件）");
    EXPECT_FALSE(ok()->isEnabled());
    press(Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    press(Qt::Key_Space);
    EXPECT_EQ(ok()->text(), "取り込み(&I)");
    press(Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const auto chosen = session::chosenRecords(dialog->plan());
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].name, "C");
}

TEST(ExchangeDialogs, APreviewWithoutWarningsShowsNoLineForThem) {
    auto plan = session::planImportFromBytes("name,lat,lon,ele\r\nA,35.5,136.5,1\r\n",
                                             ExchangeFormat::Csv, Datum::Jgd2000);
    ASSERT_TRUE(plan.ok());
    ImportPreviewDialog d(std::move(plan).value());
    showActive(d);
    EXPECT_FALSE(d.findChild<QLabel*>("ImportWarnings")->isVisible());
    press(Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

// The real prompts: the import's file dialog offers each filter on its own line, and the
// window's own dialogs run modally, their answer the button pressed.
TEST(RealPrompts, ExchangeFileDialogAndTheWindowsOwnDialogs) {
    // Qt's file dialog keeps its history in the user's settings: here in a folder of the test.
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QWidget parent;
    ui::QtPrompts prompts(&parent);
    QStringList filters;
    QString name;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            filters = files->nameFilters();
            name = files->objectName();
        }
        if (modal) modal->close();
    });
    EXPECT_EQ(prompts.openFile(ui::dialogRequest(session::Dialog::Exchange, {})), std::nullopt);
    EXPECT_EQ(name, kExchangeDialog);
    EXPECT_EQ(filters, (QStringList{"GPX・CSV（*.GPX,*.CSV） (*.GPX *.CSV *.gpx *.csv)",
                                    "GPX（*.GPX） (*.GPX *.gpx)", "CSV（*.CSV） (*.CSV *.csv)"}));

    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        ExchangeDialog d(ExchangeDialog::Purpose::Export, {}, &parent);
        QTimer::singleShot(0, [key] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                QTest::keyClick(modal, static_cast<Qt::Key>(key));
            }
        });
        EXPECT_EQ(prompts.runDialog(d), key == Qt::Key_Return);
    }
}

}  // namespace
}  // namespace ridgemap::test
