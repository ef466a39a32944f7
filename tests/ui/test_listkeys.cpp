// データ一覧 as Japanese desktop programs behave, through the real windows: the keyboard into
// the table, the keys that close the window and clear the filter, the count while filtered, a
// refused text kept in its cell, access keys, the questions' buttons and what each answer does
// to the file on disk, and the order of a sorted text column.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <map>

#include "data/cp932.hpp"
#include "list_fixture.hpp"
#include "ui/listwindow.hpp"

namespace ridgemap::test {
namespace {

using C = session::ListColumn;

const QString kFilter = QStringLiteral("ListFilter");
const QString kOnSheetOnly = QStringLiteral("ListOnSheetOnly");
const QString kStatus = QStringLiteral("ListStatus");
const QString kClose = QStringLiteral("ListClose");

class ListKeysTest : public ListWindowTest {
  protected:
    ui::ListWindow* list = nullptr;

    void open(const std::string& bytes = sampleFile()) {
        useFile(bytes);
        list = openList();
        ASSERT_NE(list, nullptr);
    }
    QString status() const { return child<QLabel>(kStatus)->text(); }
    // The cell editor open in the table, if any.
    QLineEdit* editor() const {
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return e && table->isAncestorOf(e) ? e : nullptr;
    }
    QStringList selectedNames() const {
        QStringList out;
        for (const QModelIndex& at : table->selectionModel()->selectedRows()) {
            out << cell(at.row(), C::Name);
        }
        return out;
    }
};

// Tab from the filter box reaches the table with a row to act on: F2 edits its name, Esc leaves
// the editor (and only the editor), Delete asks about that row.
TEST_F(ListKeysTest, TabIntoTheTableThenF2AndDeleteAct) {
    open();
    child<QLineEdit>(kFilter)->setFocus();
    for (int i = 0; i < 4 && focused() != table; ++i) key(Qt::Key_Tab);
    ASSERT_EQ(focused(), table);
    EXPECT_EQ(selectedNames(), QStringList{"剣ヶ峰"});

    key(Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), "剣ヶ峰");
    key(Qt::Key_Escape);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_TRUE(list->isVisible());

    prompts->answers.push_back(ui::kAnswerYes);
    key(Qt::Key_Delete);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0].text, "選択した 1 件のデータを削除しますか？");
    EXPECT_EQ(columnTexts(C::Name), (QStringList{"ﾋﾟｰｸ", "北岳\t35.4023", "Fuji"}));

    // Rows chosen with the mouse stay chosen when the focus comes back.
    select({1, 2});
    child<QLineEdit>(kFilter)->setFocus();
    key(Qt::Key_Tab, Qt::ShiftModifier);
    for (int i = 0; i < 4 && focused() != table; ++i) key(Qt::Key_Tab);
    ASSERT_EQ(focused(), table);
    EXPECT_EQ(selectedNames(), (QStringList{"北岳\t35.4023", "Fuji"}));
}

// Ctrl+W and Esc close the window; with changes they ask first, and the answer decides what
// the file on disk holds.
TEST_F(ListKeysTest, CtrlWAndEscClose) {
    data::Record fuji = kFuji;
    fuji.name = "富士山";
    std::string edited = sampleFile();
    edited.replace(edited.find(laidOut(kFuji)), laidOut(kFuji).size(), laidOut(fuji));
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool edit;
        session::Answer answer;  // to the question, when there is one
        bool closed;
        std::string onDisk;
    } cases[] = {
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, false, ui::kAnswerYes, true, sampleFile()},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, false, ui::kAnswerYes, true, sampleFile()},
        {"Ctrl+W, キャンセル", Qt::Key_W, Qt::ControlModifier, true, ui::kAnswerCancel, false,
         sampleFile()},
        {"Esc, キャンセル", Qt::Key_Escape, Qt::NoModifier, true, ui::kAnswerCancel, false,
         sampleFile()},
        {"Esc, 保存しない", Qt::Key_Escape, Qt::NoModifier, true, ui::kAnswerNo, true,
         sampleFile()},
        {"Ctrl+W, 保存", Qt::Key_W, Qt::ControlModifier, true, ui::kAnswerYes, true, edited},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts->messages.clear();
        open();
        if (c.edit) editCell(3, C::Name, "富士山");
        ASSERT_EQ(list->isModified(), c.edit);
        table->setFocus();
        prompts->answers.push_back(c.answer);
        key(c.key, c.modifiers);
        settle();
        if (c.edit) {
            ASSERT_EQ(prompts->messages.size(), 1u);
            EXPECT_EQ(prompts->messages[0], askSave());
        } else {
            EXPECT_TRUE(prompts->messages.empty());
            prompts->answers.clear();
        }
        EXPECT_EQ(list->isVisible(), !c.closed);
        EXPECT_EQ(window->listWindow() == nullptr, c.closed);
        EXPECT_EQ(readBytes(file), c.onDisk);
        if (!c.closed) {
            prompts->answers.push_back(ui::kAnswerNo);
            list->close();
            settle();
        }
    }
}

// Esc in the filter clears it and keeps the window; in the empty box it goes back to the table.
// While rows are kept back the status counts both.
TEST_F(ListKeysTest, EscClearsTheFilterAndTheStatusCountsTheRowsShown) {
    sheet();
    open();
    EXPECT_EQ(status(), "KITA.MND　4件");
    auto* box = child<QLineEdit>(kFilter);
    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(focused(), box);
    type(box, "ピーク");
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(status(), "KITA.MND　1 / 4 件");

    key(Qt::Key_Escape);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(status(), "KITA.MND　4件");
    EXPECT_EQ(focused(), box);
    EXPECT_TRUE(list->isVisible());
    key(Qt::Key_Escape);
    EXPECT_EQ(focused(), table);
    EXPECT_TRUE(list->isVisible());

    // The on-sheet box keeps rows back too, and an edit counts as unsaved beside the count.
    child<QCheckBox>(kOnSheetOnly)->setChecked(true);
    EXPECT_EQ(status(), "KITA.MND　2 / 4 件");
    editCell(0, C::Comment, "三角点");
    EXPECT_EQ(status(), "KITA.MND　2 / 4 件（未保存）");
    prompts->answers.push_back(ui::kAnswerNo);
    key(Qt::Key_Escape);  // from the table, the window closes
    settle();
    EXPECT_FALSE(list->isVisible());
}

// The title names the file, with Qt's unsaved mark while there are changes.
TEST_F(ListKeysTest, TheTitleNamesTheFileAndMarksChanges) {
    open();
    EXPECT_EQ(list->windowTitle(), "データ一覧 - KITA.MND[*]");
    EXPECT_FALSE(list->isWindowModified());
    editCell(0, C::Name, "槍ヶ岳");
    EXPECT_TRUE(list->isWindowModified());
    ASSERT_NE(list->windowHandle(), nullptr);
    EXPECT_EQ(list->windowHandle()->title(), "データ一覧 - KITA.MND*");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(list->isWindowModified());
    EXPECT_EQ(list->windowHandle()->title(), "データ一覧 - KITA.MND");
}

// A refused text says why, with the field's room, and comes back in its cell to be mended; the
// close does not throw it away either.
TEST_F(ListKeysTest, ARefusedTextComesBackInItsCell) {
    open();
    const QString tooLong = "あいうえおかきくけ";  // 18 bytes in a room of 17
    editCell(0, C::Name, tooLong);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0], (ShownMessage{"山名が長すぎます", 48, "エラーメッセージ"}));
    EXPECT_EQ(prompts->messages[0].detail, "山名は17バイト（全角8文字）まで");
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(table->currentIndex().row(), 0);
    EXPECT_EQ(table->currentIndex().column(), static_cast<int>(C::Name));
    EXPECT_EQ(editor()->text(), tooLong);
    EXPECT_EQ(editor()->cursorPosition(), tooLong.size());
    EXPECT_EQ(cell(0, C::Name), "剣ヶ峰");

    // Closing with the text still refused: the refusal again, the cell open, nothing asked.
    key(Qt::Key_W, Qt::ControlModifier);
    settle();
    ASSERT_EQ(prompts->messages.size(), 2u);
    EXPECT_EQ(prompts->messages[1].text, "山名が長すぎます");
    EXPECT_TRUE(list->isVisible());
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), tooLong);

    // Mended in the cell, it is taken.
    key(Qt::Key_Backspace);
    key(Qt::Key_Return);
    settle();
    EXPECT_EQ(prompts->messages.size(), 2u);
    EXPECT_EQ(cell(0, C::Name), "あいうえおかきく");
    EXPECT_TRUE(list->isModified());
}

// Every access key of the window is its own: the menu bar's and the labels' and boxes' in the
// window share Alt, each menu's items share the open menu.
TEST_F(ListKeysTest, NoAccessKeyIsUsedTwice) {
    open();
    auto keyOf = [](const QString& text) {
        return QKeySequence::mnemonic(text).toString(QKeySequence::PortableText);
    };
    std::map<QString, QString> windowKeys;
    auto take = [&](std::map<QString, QString>& keys, const QString& text) {
        const QString k = keyOf(text);
        if (k.isEmpty()) return;
        const auto [at, fresh] = keys.emplace(k, text);
        EXPECT_TRUE(fresh) << k.toStdString() << ": " << at->second.toStdString() << " and "
                           << text.toStdString();
    };
    int menus = 0;
    for (QAction* m : list->menuBar()->actions()) {
        take(windowKeys, m->text());
        ASSERT_NE(m->menu(), nullptr);
        std::map<QString, QString> itemKeys;
        for (QAction* a : m->menu()->actions()) {
            if (!a->isSeparator()) take(itemKeys, a->text());
        }
        EXPECT_FALSE(itemKeys.empty()) << m->text().toStdString();
        ++menus;
    }
    EXPECT_EQ(menus, 3);
    for (const QLabel* l : list->findChildren<QLabel*>()) take(windowKeys, l->text());
    for (const QAbstractButton* b : list->findChildren<QAbstractButton*>()) {
        take(windowKeys, b->text());
    }
    // Those the window is known to hold, so the walk cannot pass by finding nothing.
    for (const char* k : {"Alt+F", "Alt+E", "Alt+O", "Alt+S", "Alt+Z"}) {
        EXPECT_EQ(windowKeys.count(QString::fromLatin1(k)), 1u) << k;
    }
}

// The close question names the file and answers 保存 / 保存しない / キャンセル; the one after
// a change made elsewhere answers 読み込み直す / 上書き保存 / キャンセル, キャンセル first, and
// 上書き保存 puts the list's rows over the other change, after which saving asks no more.
TEST_F(ListKeysTest, TheQuestionsNameTheirAnswers) {
    open();
    editCell(0, C::Name, "槍ヶ岳");
    prompts->answers.push_back(ui::kAnswerCancel);
    list->close();
    settle();
    ASSERT_EQ(prompts->messages.size(), 1u);
    const ShownMessage& close = prompts->messages[0];
    EXPECT_EQ(close, askSave());
    EXPECT_EQ(close.buttons, (QStringList{"保存(&S)", "保存しない(&N)", "キャンセル"}));
    EXPECT_EQ(close.detail, QDir::toNativeSeparators(file));

    const std::string other = "MeshSize=-1\r\n" + laidOut(kFuji) + "\r\n";
    writeBytes(file, other);
    prompts->answers.push_back(ui::kAnswerNo);
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompts->messages.size(), 2u);
    const ShownMessage& changed = prompts->messages[1];
    EXPECT_EQ(changed, (ShownMessage{"KITA.MND は一覧に読み込んだ後でほかから変更されています", 547,
                                     "データ一覧"}));
    EXPECT_EQ(changed.buttons, (QStringList{"読み込み直す(&R)", "上書き保存(&O)", "キャンセル"}));
    EXPECT_EQ(changed.detail,
              "読み込み直すと一覧で変更した内容が失われます。\n"
              "上書き保存するとほかで変更された内容が失われます。");
    data::Record yari = kKengamine;
    yari.name = "槍ヶ岳";
    std::string expected = sampleFile();
    expected.replace(expected.find(laidOut(kKengamine)), laidOut(kKengamine).size(), laidOut(yari));
    EXPECT_EQ(readBytes(file), expected);
    EXPECT_FALSE(list->isModified());
    EXPECT_EQ(cell(0, C::Name), "槍ヶ岳");

    editCell(1, C::Elevation, "981");
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts->messages.size(), 2u);
    EXPECT_NE(
        readBytes(file).find(laidOut({"ﾋﾟｰｸ", "35.4600", "136.3900", "981", "", "", "展望良好"})),
        std::string::npos);
}

// 山名 sorted with Ctrl+2: numbers by value first, then by the code page's bytes, where the
// first-level kanji stand in reading order (外 ガイ, 大 ダイ, 北 ホク), not by code point.
TEST_F(ListKeysTest, TextColumnsSortInTheCodePagesOrder) {
    const char* names[] = {"北ノ峰", "ﾋﾟｰｸ",     "外部峰", "1234",   "大日岳",
                           "fuji",   "あさひ岳", "980",    "アサマ", "Fuji"};
    const char* indexes[] = {"10", "9", "", "A", "b", "Ｂ", "", "", "", ""};
    std::string bytes = "MeshSize=-1\r\n";
    for (std::size_t i = 0; i < std::size(names); ++i) {
        bytes += laidOut({names[i], "35.4730", "136.4115", "1", indexes[i], "", ""}) + "\r\n";
    }
    open(bytes);
    table->setFocus();
    key(Qt::Key_2, Qt::ControlModifier);
    const QStringList ascending{"980",    "1234",   "Fuji",   "fuji",   "あさひ岳",
                                "アサマ", "外部峰", "大日岳", "北ノ峰", "ﾋﾟｰｸ"};
    EXPECT_EQ(columnTexts(C::Name), ascending);
    key(Qt::Key_2, Qt::ControlModifier);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(columnTexts(C::Name), descending);
    // Empty cells first, and rows that tie keep the file's order.
    key(Qt::Key_6, Qt::ControlModifier);
    EXPECT_EQ(columnTexts(C::Index), (QStringList{"", "", "", "", "", "9", "10", "A", "b", "Ｂ"}));
    EXPECT_EQ(columnTexts(C::Name), (QStringList{"外部峰", "あさひ岳", "980", "アサマ", "Fuji",
                                                 "ﾋﾟｰｸ", "北ノ峰", "1234", "大日岳", "fuji"}));
}

// The real message box: the detail as Qt's informative text, the buttons under the question's
// labels and still giving their answers, and the default where the code puts it.
TEST(RealPrompts, DetailAndOwnButtons) {
    QWidget parent;
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    ui::QtPrompts prompts(&parent);
    const session::Message question = session::msg::changedOnDisk("/home/yama/KITA.MND");
    const struct {
        int press;  // which button, in the code's order
        session::Answer answer;
    } cases[] = {{0, ui::kAnswerYes}, {1, ui::kAnswerNo}, {2, ui::kAnswerCancel}};
    for (const auto& c : cases) {
        QString informative;
        QStringList labels;
        QString byDefault;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            informative = box->informativeText();
            const QMessageBox::StandardButton order[] = {QMessageBox::Yes, QMessageBox::No,
                                                         QMessageBox::Cancel};
            for (const auto b : order) labels << (box->button(b) ? box->button(b)->text() : "");
            byDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
            box->button(order[c.press])->click();
        });
        EXPECT_EQ(prompts.message(question), c.answer);
        EXPECT_EQ(informative, QString::fromStdString(question.detail));
        EXPECT_EQ(labels, (QStringList{"読み込み直す(&R)", "上書き保存(&O)", "キャンセル"}));
        EXPECT_EQ(byDefault, "キャンセル");
    }
}

// A short detail is not broken in the middle of its words: Japanese may break anywhere, and
// the box would be only as wide as its text.
TEST(RealPrompts, AShortDetailKeepsItsLinesWhole) {
    QWidget parent;
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    ui::QtPrompts prompts(&parent);
    const session::Message tooLong =
        session::msg::refusal({data::RecordProblem::Kind::TooLong, data::RecordField::Name});
    ASSERT_FALSE(tooLong.detail.empty());
    int shown = 0;
    int needed = 0;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        for (QLabel* l : box->findChildren<QLabel*>()) {
            if (l->text() != QString::fromStdString(tooLong.detail)) continue;
            shown = l->width();
            needed = l->fontMetrics().horizontalAdvance(l->text());
        }
        box->close();
    });
    prompts.message(tooLong);
    ASSERT_GT(needed, 0);
    EXPECT_GE(shown, needed);
}

}  // namespace
}  // namespace ridgemap::test
