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
#include <utility>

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

// Every label of the dialog shows whole: as tall as its text needs at its width (a wrapped one)
// or as its size hint (any other), inside its parent and the dialog; the dialog no smaller than
// its own hints.
void expectNothingClipped(const QDialog& d, const QString& state) {
    SCOPED_TRACE(state.toStdString());
    EXPECT_GE(d.width(), d.sizeHint().width());
    EXPECT_GE(d.height(), d.sizeHint().height());
    EXPECT_GE(d.width(), d.minimumSizeHint().width());
    EXPECT_GE(d.height(), d.minimumSizeHint().height());
    int shown = 0;
    for (const QLabel* label : d.findChildren<QLabel*>()) {
        if (!label->isVisible()) continue;
        ++shown;
        SCOPED_TRACE(label->text().toStdString());
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        } else {
            EXPECT_GE(label->height(), label->sizeHint().height());
            EXPECT_GE(label->width(), label->sizeHint().width());
        }
        const QRect in(label->mapTo(&d, QPoint(0, 0)), label->size());
        EXPECT_TRUE(d.rect().contains(in)) << in.y() << "+" << in.height() << " in " << d.height();
        EXPECT_TRUE(label->parentWidget()->contentsRect().contains(label->geometry()));
    }
    EXPECT_GE(shown, 1);
}

// Both dialogs come up at either datum and are switched to the other and back: the accuracy
// line that wraps at 日本測地系 is never cut at its top or bottom.
TEST(ExchangeDialogs, TheAccuracyLineShowsWholeAtEitherDatum) {
    for (const auto purpose : {ExchangeDialog::Purpose::Export, ExchangeDialog::Purpose::Import}) {
        for (const Datum first : {Datum::Jgd2000, Datum::Tokyo}) {
            ExchangeDialog d(purpose, {ExchangeFormat::Gpx, first});
            showActive(d);
            const QString name = d.objectName() + (first == Datum::Tokyo ? " tokyo" : " world");
            auto* accuracy = d.findChild<QLabel*>("DatumAccuracy");
            ASSERT_NE(accuracy, nullptr);
            const int firstHeight = accuracy->height();
            expectNothingClipped(d, name + " as shown");
            const int other = first == Datum::Tokyo ? Qt::Key_W : Qt::Key_T;
            accessKey(other);
            ASSERT_NE(d.choice().datum, first);
            expectNothingClipped(d, name + " switched");
            // The Tokyo line is the longer one: the test saw it wrap.
            if (first == Datum::Jgd2000) {
                EXPECT_GT(accuracy->height(), firstHeight);
            } else {
                EXPECT_LT(accuracy->height(), firstHeight);
            }
            QCoreApplication::processEvents();
            expectNothingClipped(d, name + " switched, after the events");
            accessKey(first == Datum::Tokyo ? Qt::Key_T : Qt::Key_W);
            ASSERT_EQ(d.choice().datum, first);
            QCoreApplication::processEvents();
            expectNothingClipped(d, name + " back");
            EXPECT_EQ(accuracy->height(), firstHeight);
        }
    }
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
    // Edits the current cell (renames the point on its name): F2, the text committed by the
    // input method, Enter.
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
    const char* rows[][9] = {
        {"", "A", "35.4730", "136.4115", "1", "", "", "", ""},
        {"", "北 岳", "35.4023", "138.1451", "3193", "", "", "", "山名に半角スペースは使えません"},
        {"", "D", "35.4600", "136.3900", "", "", "", "", "未入力の項目があります"},
        {"", "C", "35.4600", "136.3900", "3", "", "", "", ""},
    };
    ASSERT_EQ(table->rowCount(), 4);
    ASSERT_EQ(table->columnCount(), 9);
    const QStringList headers{"取込",    "山名", "緯度",     "経度", "標高",
                              "ｲﾝﾃﾞｯｸｽ", "属性", "コメント", "理由"};
    for (int c = 0; c < 9; ++c) EXPECT_EQ(table->horizontalHeaderItem(c)->text(), headers[c]);
    for (int r = 0; r < 4; ++r) {
        for (int c = 1; c < 9; ++c) EXPECT_EQ(cell(r, c), rows[r][c]) << r << "," << c;
    }
    // The position stays as the file gave it; every text of the record can be edited.
    for (int c = 1; c < 9; ++c) {
        const bool editable = c != ImportPreviewDialog::Latitude &&
                              c != ImportPreviewDialog::Longitude &&
                              c != ImportPreviewDialog::Reason;
        EXPECT_EQ((table->item(0, c)->flags() & Qt::ItemIsEditable) != 0, editable) << c;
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

// Each text of a point edited in turn (F2, the text committed by the input method, Enter), each
// edit checked again as register checks: a missing elevation filled in, a refused one mended, a
// text the file cannot take refused with the check's reason.
TEST_F(Preview, EditingAnyTextChecksThePointAgain) {
    using P = ImportPreviewDialog;
    const struct {
        const char* label;
        int row, column;
        QString typed, shown, reason;
        bool chosen, choosable;
        QString summary;
    } steps[] = {
        {"the missing elevation filled in", 2, P::Elevation, "2000", "2000", "", true, true,
         "取り込む地点：3件（全4件）"},
        {"no number", 0, P::Elevation, "1234m", "1234m", "標高は数値で入力してください", false,
         false, "取り込む地点：2件（全4件）"},
        {"mended: in again", 0, P::Elevation, "1234", "1234", "", true, true,
         "取り込む地点：3件（全4件）"},
        {"index", 3, P::Index, "53", "53", "", true, true, "取り込む地点：3件（全4件）"},
        {"attribute too long", 3, P::Attribute, "123", "123", "属性が長すぎます", false, false,
         "取り込む地点：2件（全4件）"},
        {"attribute", 3, P::Attribute, "01", "01", "", true, true, "取り込む地点：3件（全4件）"},
        {"comment the reader would pass over", 3, P::Comment, "K-15", "K-15",
         "「-1」を含むデータは読み込まれません", false, false, "取り込む地点：2件（全4件）"},
        {"comment as the file gives it back", 3, P::Comment, "A\u301CB", "A\uFF5EB", "", true, true,
         "取り込む地点：3件（全4件）"},
        {"a control character in the index", 2, P::Index, "A\x1f", "A\x1f",
         "ｲﾝﾃﾞｯｸｽに制御文字（U+001F）は使えません", false, false, "取り込む地点：2件（全4件）"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.label);
        table->setCurrentCell(s.row, s.column);
        rename(s.typed);
        EXPECT_EQ(cell(s.row, s.column), s.shown);
        EXPECT_EQ(cell(s.row, P::Reason), s.reason);
        EXPECT_EQ(checked(s.row), s.chosen);
        EXPECT_EQ(enabled(s.row), s.choosable);
        EXPECT_EQ(summary(), s.summary);
        EXPECT_TRUE(dialog->isVisible());
    }
    const data::Record& c = dialog->plan().points[3].record;
    EXPECT_EQ(c, (data::Record{"C", "35.4600", "136.3900", "3", "53", "01", "A\uFF5EB"}));
    EXPECT_EQ(dialog->plan().points[0].record.elevation, "1234");

    // A point left out stays out when a text of it changes.
    table->setCurrentCell(3, P::Comment);
    press(Qt::Key_Space);
    ASSERT_FALSE(checked(3));
    rename("最高点");
    EXPECT_FALSE(checked(3));
    EXPECT_TRUE(enabled(3));
    EXPECT_EQ(dialog->plan().points[3].record.comment, "最高点");
    EXPECT_EQ(summary(), "取り込む地点：1件（全4件）");
}

// However an edit is started (F2, typing, a double click) and ended (Return, the keypad's Enter),
// the key ends the edit and nothing more: the text is in, and the dialog stays open.
TEST_F(Preview, EnterWhileEditingEndsTheEditNotTheDialog) {
    using P = ImportPreviewDialog;
    enum class Start { F2, Typing, DoubleClick };
    const struct {
        Start start;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } ways[] = {
        {Start::F2, Qt::Key_Return, Qt::NoModifier},
        {Start::Typing, Qt::Key_Return, Qt::NoModifier},
        {Start::DoubleClick, Qt::Key_Enter, Qt::KeypadModifier},
        {Start::Typing, Qt::Key_Enter, Qt::KeypadModifier},
    };
    int n = 0;
    using data::RecordField;
    for (const auto& [column, field] :
         {std::pair{P::Name, RecordField::Name}, std::pair{P::Elevation, RecordField::Elevation},
          std::pair{P::Index, RecordField::Index}, std::pair{P::Attribute, RecordField::Attribute},
          std::pair{P::Comment, RecordField::Comment}}) {
        for (const auto& way : ways) {
            SCOPED_TRACE(::testing::Message() << "column " << column << ", way " << n);
            const QString text = QString::number(++n % 10);
            table->setCurrentCell(0, column);
            QTableWidgetItem* item = table->item(0, column);
            if (way.start == Start::F2) {
                press(Qt::Key_F2);
            } else if (way.start == Start::DoubleClick) {
                const QPoint at = table->visualItemRect(item).center();
                // A press before the double click, as a real one comes.
                QTest::mousePress(table->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
            }
            if (way.start == Start::Typing) {
                QTest::keyClicks(table, text);  // the first key starts the edit with itself
            } else {
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                ASSERT_NE(editor, nullptr);
                editor->selectAll();
                QTest::keyClicks(editor, text);
            }
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            ASSERT_EQ(editor->text(), text);
            QTest::keyClick(editor, way.key, way.modifiers);
            EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == table; }));
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_NE(dialog->result(), QDialog::Accepted);
            EXPECT_EQ(item->text(), text);
            const data::Record& record = dialog->plan().points[0].record;
            EXPECT_EQ(data::fieldText(record, field), text.toStdString());
        }
    }
    // An edit begun by the input method's composition, the view keeping the focus meanwhile:
    // an Enter that reaches the view still ends the edit only, and the next edit takes the keys.
    table->setCurrentCell(0, P::Comment);
    QInputMethodEvent composing(QStringLiteral("ほ"), {});
    QApplication::sendEvent(table, &composing);
    ASSERT_EQ(QApplication::focusWidget(), table);
    ASSERT_NE(table->findChild<QLineEdit*>(), nullptr);
    press(Qt::Key_Return);
    QTest::qWait(0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(QApplication::focusWidget(), table);
    table->setCurrentCell(0, P::Attribute);
    press(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "X");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == table; }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->plan().points[0].record.attribute, "X");

    // Not editing, Enter accepts as before.
    press(Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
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
