// The list window データ一覧 through the real windows: opened from the menu, edited, deleted in,
// undone, saved, closed, and tied to the sheet canvas and to register.
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QUndoStack>
#include <algorithm>
#include <chrono>
#include <memory>

#include "data/cp932.hpp"
#include "data/filelock.hpp"
#include "data/pointfile.hpp"
#include "list_fixture.hpp"
#include "ui/listmodel.hpp"
#include "ui/listwindow.hpp"

namespace ridgemap::test {
namespace {

TEST_F(ListWindowTest, NeedsADataFile) {
    menu(kShowList);
    EXPECT_EQ(window->listWindow(), nullptr);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0],
              (ShownMessage{"データファイルが開かれていません", 48, "エラーメッセージ"}));

    prompts->messages.clear();
    prompts->paths.push_back(path("missing.MND"));
    menu(kOpenDataFile);
    menu(kShowList);
    EXPECT_EQ(window->listWindow(), nullptr);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0].text, "データファイルを読み込めませんでした");
    EXPECT_EQ(prompts->messages[0].detail, "ファイル：" +
                                               QDir::toNativeSeparators(path("missing.MND")) +
                                               "\nファイルが見つかりません (ENOENT)");
}

TEST_F(ListWindowTest, ShowsEveryRecordAndUnreadableLineBesideTheMainWindow) {
    sheet();
    useFile(sampleFile());
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "データ一覧 - KITA.MND[*]");
    EXPECT_FALSE(list->isModal());
    EXPECT_EQ(list->parentWidget(), window.get());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QStringList headers;
    for (int c = 0; c < table->model()->columnCount(); ++c) {
        headers << table->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headers, (QStringList{"行", "山名", "緯度", "経度", "標高", "インデックス", "属性",
                                    "コメント", "図内", "注意"}));
    using C = session::ListColumn;
    EXPECT_EQ(columnTexts(C::Line), (QStringList{"3", "4", "5", "6"}));
    EXPECT_EQ(columnTexts(C::Name), (QStringList{"剣ヶ峰", "ﾋﾟｰｸ", "北岳\t35.4023", "Fuji"}));
    EXPECT_EQ(columnTexts(C::Latitude), (QStringList{"35.4730", "35.4600", "", "35.2139"}));
    EXPECT_EQ(columnTexts(C::Index), (QStringList{"A1", "", "", ""}));
    EXPECT_EQ(columnTexts(C::Comment), (QStringList{"テスト", "展望良好", "", ""}));
    EXPECT_EQ(columnTexts(C::OnSheet), (QStringList{"○", "○", "", "×"}));
    EXPECT_EQ(cell(2, C::Note), "読めない行：山名の後に半角スペースがありません");
    EXPECT_EQ(table->model()->index(2, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(255, 220, 220));
    EXPECT_EQ(child<QLabel>("ListStatus")->text(), "KITA.MND　4件");
    // The main window goes on working while the list is open.
    type(field(kName), "x");
    EXPECT_EQ(field(kName)->text(), "x");

    // Closed and opened again, it shows the file as it is now.
    child<QAction>("ListClose")->trigger();
    settle();
    EXPECT_EQ(window->listWindow(), nullptr);
    writeBytes(file, "MeshSize=-1\r\n" + laidOut(kFuji) + "\r\n");
    ASSERT_NE(openList(), nullptr);
    EXPECT_EQ(columnTexts(C::Name), (QStringList{"Fuji"}));
    // So does the menu while it is open and holds no changes of its own.
    writeBytes(file, "MeshSize=-1\r\n" + laidOut(kPeak) + "\r\n");
    ASSERT_EQ(openList(), window->listWindow());
    EXPECT_EQ(columnTexts(C::Name), (QStringList{"ﾋﾟｰｸ"}));
    EXPECT_TRUE(prompts->messages.empty());
}

// Every column holds the widest text its field can hold, and its title, without clipping.
TEST_F(ListWindowTest, ColumnsFitTheirWidestTexts) {
    const data::Record widest{
        "剣ヶ峰剣ヶ峰剣ヶ",        "35.4512", "136.3805", "3776.25", "ＩＮＤＥＸＩＮＤ", "属",
        "一等三角点・山頂標識あり"};
    useFile("MeshSize=-1\r\n" + laidOut(widest) + "\r\n" + laidOut(widest) + "\r\n");
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    QHeaderView* header = table->horizontalHeader();
    for (int c = 0; c < table->model()->columnCount(); ++c) {
        SCOPED_TRACE(table->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        const int width = table->columnWidth(c);
        EXPECT_GE(width, header->sectionSizeHint(c));
        EXPECT_GE(width, static_cast<QAbstractItemView*>(table)->sizeHintForColumn(c));
    }
    // The window shows every column at once, unless the screen is too narrow for them.
    const int screen = list->screen()->availableGeometry().width();
    if (table->viewport()->width() < header->length()) {
        EXPECT_GE(list->frameGeometry().width(), screen - 40) << "screen " << screen;
    }
}

TEST_F(ListWindowTest, AnEditIsSavedWithEveryOtherByteAsItWas) {
    useFile(sampleFile());
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    editCell(0, session::ListColumn::Name, "槍ヶ岳");
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_EQ(cell(0, session::ListColumn::Name), "槍ヶ岳");
    EXPECT_EQ(readBytes(file), sampleFile());  // nothing written before the save
    EXPECT_EQ(child<QLabel>("ListStatus")->text(), "KITA.MND　4件（未保存）");
    key(Qt::Key_S, Qt::ControlModifier);
    data::Record yari = kKengamine;
    yari.name = "槍ヶ岳";
    std::string expected = sampleFile();
    expected.replace(expected.find(laidOut(kKengamine)), laidOut(kKengamine).size(), laidOut(yari));
    EXPECT_EQ(readBytes(file), expected);
    EXPECT_FALSE(list->isModified());
    EXPECT_EQ(child<QLabel>("ListStatus")->text(), "KITA.MND　4件");
    EXPECT_TRUE(prompts->messages.empty());
}

// The refused text comes back in its cell (see test_listkeys.cpp); Esc there lets it go.
TEST_F(ListWindowTest, ARefusedEditLeavesTheCellAsItWas) {
    useFile(sampleFile());
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    editCell(0, session::ListColumn::Latitude, "35.6012");
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0],
              (ShownMessage{"緯度の分と秒は60未満で入力してください", 48, "エラーメッセージ"}));
    key(Qt::Key_Escape);
    EXPECT_EQ(cell(0, session::ListColumn::Latitude), "35.4730");
    editCell(1, session::ListColumn::Name, "北 岳");
    ASSERT_EQ(prompts->messages.size(), 2u);
    EXPECT_EQ(prompts->messages[1].text, "山名に半角スペースは使えません");
    key(Qt::Key_Escape);
    EXPECT_EQ(cell(1, session::ListColumn::Name), "ﾋﾟｰｸ");
    EXPECT_FALSE(list->isModified());
    EXPECT_EQ(list->undoStack()->count(), 0);
    EXPECT_TRUE(list->isVisible());  // the editor took the Esc, not the window
}

TEST_F(ListWindowTest, DeleteAsksAndEveryStepUndoesAndRedoes) {
    useFile(sampleFile());
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    table->setFocus();
    select({0, 2});
    prompts->answers.push_back(ui::kAnswerNo);
    key(Qt::Key_Delete);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0],
              (ShownMessage{"選択した 2 件のデータを削除しますか？", 36, "データ一覧"}));
    EXPECT_EQ(rows(), 4);
    key(Qt::Key_Delete);  // answered Yes
    using C = session::ListColumn;
    EXPECT_EQ(columnTexts(C::Name), (QStringList{"ﾋﾟｰｸ", "Fuji"}));
    EXPECT_EQ(columnTexts(C::Line), (QStringList{"3", "4"}));
    editCell(0, C::Elevation, "981");
    const std::vector<QStringList> states = {{}, {"980", "3776"}, {"981", "3776"}};
    EXPECT_EQ(columnTexts(C::Elevation), states[2]);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(columnTexts(C::Elevation), states[1]);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(columnTexts(C::Elevation), (QStringList{"1234", "980", "", "3776"}));
    EXPECT_FALSE(list->isModified());
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(columnTexts(C::Elevation), states[1]);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(columnTexts(C::Elevation), states[2]);
    EXPECT_EQ(child<QAction>("ListUndo")->text(), "元に戻す(&U) 標高の変更");
    // Back to the file as it was opened, and saved so.
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readBytes(file), sampleFile());
    // In the filter box the keys are the box's own.
    child<QLineEdit>("ListFilter")->setFocus();
    select({0});
    key(Qt::Key_Delete);
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(prompts->messages.size(), 2u);
}

TEST_F(ListWindowTest, ClosingWithChangesAsks) {
    useFile(sampleFile());
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    editCell(3, session::ListColumn::Name, "富士山");
    prompts->answers.push_back(ui::kAnswerCancel);
    child<QAction>("ListClose")->trigger();
    settle();
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0], askSave());
    ASSERT_EQ(window->listWindow(), list);
    EXPECT_TRUE(list->isVisible());

    prompts->answers.push_back(ui::kAnswerNo);
    list->close();
    settle();
    EXPECT_EQ(window->listWindow(), nullptr);
    EXPECT_EQ(readBytes(file), sampleFile());

    list = openList();
    editCell(3, session::ListColumn::Name, "富士山");
    prompts->answers.push_back(ui::kAnswerYes);
    list->close();
    settle();
    EXPECT_EQ(window->listWindow(), nullptr);
    data::Record fuji = kFuji;
    fuji.name = "富士山";
    std::string expected = sampleFile();
    expected.replace(expected.find(laidOut(kFuji)), laidOut(kFuji).size(), laidOut(fuji));
    EXPECT_EQ(readBytes(file), expected);
}

TEST_F(ListWindowTest, ClosingTheProgramAsksAboutTheListsChanges) {
    useFile(sampleFile());
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    editCell(0, session::ListColumn::Comment, "三角点");
    prompts->messages.clear();
    prompts->answers.push_back(ui::kAnswerCancel);
    menu(kExit);
    settle();
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0], askSave());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(list->isVisible());

    prompts->answers.push_back(ui::kAnswerYes);
    menu(kExit);
    settle();
    EXPECT_EQ(prompts->messages.size(), 2u);  // asked once, not again by the list
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->listWindow(), nullptr);
    EXPECT_NE(readBytes(file).find(*data::encodeCp932("三角点")), std::string::npos);
}

// A cell still being typed in is an edit like any other: closing the list or the program asks
// about it and the save keeps it; a refused text says why and the cell stays as it was.
TEST_F(ListWindowTest, ACellStillBeingTypedInCounts) {
    using C = session::ListColumn;
    useFile(sampleFile());
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(typeInCell(0, C::Name, "槍ヶ岳"), nullptr);
    prompts->answers.push_back(ui::kAnswerYes);
    child<QAction>("ListClose")->trigger();
    settle();
    EXPECT_EQ(prompts->messages, std::vector<ShownMessage>{askSave()});
    EXPECT_EQ(window->listWindow(), nullptr);
    data::Record yari = kKengamine;
    yari.name = "槍ヶ岳";
    std::string expected = sampleFile();
    expected.replace(expected.find(laidOut(kKengamine)), laidOut(kKengamine).size(), laidOut(yari));
    EXPECT_EQ(readBytes(file), expected);

    list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(typeInCell(3, C::Name, "富士山"), nullptr);
    key(Qt::Key_S, Qt::ControlModifier);
    settle();
    data::Record fuji = kFuji;
    fuji.name = "富士山";
    expected.replace(expected.find(laidOut(kFuji)), laidOut(kFuji).size(), laidOut(fuji));
    EXPECT_EQ(readBytes(file), expected);
    EXPECT_EQ(cell(3, C::Name), "富士山");
    EXPECT_FALSE(list->isModified());

    ASSERT_NE(typeInCell(1, C::Name, "北 岳"), nullptr);
    key(Qt::Key_S, Qt::ControlModifier);
    settle();
    ASSERT_EQ(prompts->messages.size(), 2u);
    EXPECT_EQ(prompts->messages[1],
              (ShownMessage{"山名に半角スペースは使えません", 48, "エラーメッセージ"}));
    EXPECT_EQ(cell(1, C::Name), "ﾋﾟｰｸ");
    EXPECT_FALSE(list->isModified());
    EXPECT_EQ(readBytes(file), expected);
    key(Qt::Key_Escape);  // the text came back in its cell; let go

    ASSERT_NE(typeInCell(0, C::Comment, "三角点"), nullptr);
    prompts->answers.push_back(ui::kAnswerYes);
    menu(kExit);
    settle();
    ASSERT_EQ(prompts->messages.size(), 3u);
    EXPECT_EQ(prompts->messages[2], askSave());
    EXPECT_FALSE(window->isVisible());
    EXPECT_NE(readBytes(file).find(*data::encodeCp932("三角点")), std::string::npos);
}

// The main window destroyed with a cell open in the list: the list goes first, and the text
// in the cell goes with it, asking nothing.
TEST_F(ListWindowTest, TheWindowsGoWithACellStillOpen) {
    useFile(sampleFile());
    ASSERT_NE(openList(), nullptr);
    ASSERT_NE(typeInCell(1, session::ListColumn::Name, "北 岳"), nullptr);
    window.reset();
    settle();
    EXPECT_EQ(readBytes(file), sampleFile());
}

TEST_F(ListWindowTest, RegisteringAddsItsRowAndTheSaveKeepsIt) {
    sheet();
    useFile(sampleFile() + "\r\n");  // ends its last line
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    editCell(0, session::ListColumn::Elevation, "1235");
    type(field(kName), "白山");
    type(field(kLatitude), "35.4800");
    type(field(kLongitude), "136.4200");
    type(field(kElevation), "2702");
    click(kRegister);
    ASSERT_EQ(prompts->messages.size(), 1u);  // the register question alone
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(cell(4, session::ListColumn::Name), "白山");
    EXPECT_EQ(cell(4, session::ListColumn::Line), "8");
    EXPECT_EQ(cell(4, session::ListColumn::OnSheet), "○");
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts->messages.size(), 1u);
    const std::string saved = readBytes(file);
    EXPECT_NE(saved.find(laidOut({"白山", "35.4800", "136.4200", "2702", "", "", ""}) + "\r\n"),
              std::string::npos);
    EXPECT_NE(saved.find("1235"), std::string::npos);
}

// The points an import appends are rows of the list, as a registered point is: the list's own
// changes can still be saved with them.
TEST_F(ListWindowTest, ImportedPointsBecomeRowsAndTheSaveKeepsThem) {
    using C = session::ListColumn;
    sheet();
    useFile(sampleFile() + "\r\n");
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    editCell(0, C::Elevation, "1235");
    const QString gpx = path("gps.gpx");
    writeBytes(gpx,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gpx version=\"1.1\" creator=\"GPS\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
               "<wpt lat=\"35.7916667\" lon=\"136.6875\"><ele>1234</ele><name>A</name></wpt>\n"
               "<wpt lat=\"35.8\" lon=\"136.7\"><ele>100</ele><name>C</name></wpt>\n"
               "</gpx>\n");
    prompts->paths.push_back(gpx);
    const auto enter = [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); };
    prompts->dialogScripts = {enter, enter};  // the datum as it is, the preview as it comes
    menu(kImportPoints);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0].text, "2件のデータを取り込みました");
    EXPECT_EQ(columnTexts(C::Name),
              (QStringList{"剣ヶ峰", "ﾋﾟｰｸ", "北岳\t35.4023", "Fuji", "A", "C"}));
    EXPECT_EQ(columnTexts(C::Line), (QStringList{"3", "4", "5", "6", "8", "9"}));
    EXPECT_EQ(columnTexts(C::OnSheet), (QStringList{"○", "○", "", "×", "○", "○"}));
    EXPECT_EQ(child<QLabel>("ListStatus")->text(), "KITA.MND　6件（未保存）");

    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    table->setFocus();
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts->messages.size(), 1u);
    EXPECT_FALSE(list->isModified());
    data::Record k = kKengamine;
    k.elevation = "1235";
    std::string expected = sampleFile() + "\r\n";
    expected.replace(expected.find(laidOut(kKengamine)), laidOut(kKengamine).size(), laidOut(k));
    expected += laidOut({"A", "35.4730", "136.4115", "1234", "", "", ""}) + "\r\n" +
                laidOut({"C", "35.4800", "136.4200", "100", "", "", ""}) + "\r\n";
    EXPECT_EQ(readBytes(file), expected);
}

// A new or another data file is the list's too: the list's changes are asked about before
// the command, Cancel keeps everything as it was, and the other file's rows replace the old
// ones, whose marks leave the sheet.
TEST_F(ListWindowTest, AnotherDataFileIsShownInTheOpenList) {
    using C = session::ListColumn;
    sheet();
    useFile(mapFile());
    click(kShowMap);
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    select({0, 1});
    ASSERT_EQ(window->canvas()->selectionMarks().size(), 2u);
    editCell(2, C::Comment, "三角点");
    const QString other = path("MINAMI.MND");
    writeBytes(other, "MeshSize=-1\r\n" + laidOut(kPeak) + "\r\n");
    prompts->messages.clear();
    prompts->dialogs.clear();

    prompts->answers.push_back(ui::kAnswerCancel);
    prompts->paths.push_back(other);
    menu(kOpenDataFile);
    EXPECT_EQ(prompts->messages, std::vector<ShownMessage>{askSave()});
    EXPECT_TRUE(prompts->dialogs.empty());  // not asked for a file
    EXPECT_EQ(window->currentDataFile(), file);
    EXPECT_EQ(window->listWindow(), list);
    EXPECT_EQ(cell(2, C::Comment), "三角点");
    EXPECT_TRUE(list->isModified());

    prompts->answers.push_back(ui::kAnswerNo);
    menu(kOpenDataFile);
    EXPECT_EQ(prompts->messages.size(), 2u);
    EXPECT_EQ(window->currentDataFile(), other);
    EXPECT_EQ(window->listWindow(), list);
    EXPECT_EQ(list->path(), QDir::toNativeSeparators(other).toStdString());
    EXPECT_EQ(columnTexts(C::Name), (QStringList{"ﾋﾟｰｸ"}));
    EXPECT_EQ(child<QLabel>("ListStatus")->text(), "MINAMI.MND　1件");
    EXPECT_FALSE(list->isModified());
    EXPECT_TRUE(window->canvas()->selectionMarks().empty());
    EXPECT_EQ(readBytes(file), mapFile());

    // A point registered now is in the file the list shows.
    type(field(kName), "白山");
    type(field(kLatitude), "35.4800");
    type(field(kLongitude), "136.4200");
    type(field(kElevation), "2702");
    click(kRegister);
    EXPECT_EQ(columnTexts(C::Name), (QStringList{"ﾋﾟｰｸ", "白山"}));

    // Yes saves the changes first; a new file is shown empty.
    editCell(0, C::Elevation, "981");
    prompts->messages.clear();
    prompts->answers.push_back(ui::kAnswerYes);
    prompts->paths.push_back(path("NEW.MND"));
    menu(kNewDataFile);
    EXPECT_EQ(prompts->messages, std::vector<ShownMessage>{askSave("MINAMI.MND")});
    EXPECT_NE(readBytes(other).find(laidOut({"ﾋﾟｰｸ", "35.4600", "136.3900", "981", "", "", ""})),
              std::string::npos);
    EXPECT_EQ(list->path(), QDir::toNativeSeparators(path("NEW.MND")).toStdString());
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(child<QLabel>("ListStatus")->text(), "NEW.MND　0件");

    // With nothing to ask, a cancelled dialog leaves the list as it is.
    prompts->messages.clear();
    prompts->paths.push_back("");
    menu(kOpenDataFile);
    EXPECT_EQ(prompts->messages.size(), 1u);  // the command's own message alone
    EXPECT_EQ(list->path(), QDir::toNativeSeparators(path("NEW.MND")).toStdString());
}

// Brought up again with changes of its own, the list keeps them and takes the sheet the fields
// describe now.
TEST_F(ListWindowTest, TheMenuGivesAListWithChangesTheSheetOfTheFields) {
    sheet();
    useFile(sampleFile());
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    editCell(0, session::ListColumn::Comment, "三角点");
    field(kSouth)->setText("35.1500");
    field(kWest)->setText("138.3000");
    QTest::mouseClick(child<QRadioButton>(kScale50000), Qt::LeftButton);
    menu(kShowList);
    EXPECT_EQ(window->listWindow(), list);
    EXPECT_EQ(columnTexts(session::ListColumn::OnSheet), (QStringList{"×", "×", "", "○"}));
    EXPECT_EQ(cell(0, session::ListColumn::Comment), "三角点");
    EXPECT_TRUE(list->isModified());
}

// Not without asking: キャンセル keeps both, 読み込み直す takes the other one (上書き保存 in
// test_listkeys.cpp).
TEST_F(ListWindowTest, AFileChangedElsewhereIsNotSavedOver) {
    useFile(sampleFile());
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    editCell(0, session::ListColumn::Name, "槍ヶ岳");
    const std::string other = "MeshSize=-1\r\n" + laidOut(kFuji) + "\r\n";
    writeBytes(file, other);
    prompts->answers.push_back(ui::kAnswerCancel);
    key(Qt::Key_S, Qt::ControlModifier);
    const ShownMessage changed{"KITA.MND は一覧に読み込んだ後でほかから変更されています", 547,
                               "データ一覧"};
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0], changed);
    EXPECT_EQ(readBytes(file), other);
    EXPECT_TRUE(list->isModified());
    EXPECT_EQ(cell(0, session::ListColumn::Name), "槍ヶ岳");

    prompts->answers.push_back(ui::kAnswerYes);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts->messages.size(), 2u);
    EXPECT_EQ(readBytes(file), other);
    EXPECT_FALSE(list->isModified());
    EXPECT_EQ(columnTexts(session::ListColumn::Name), (QStringList{"Fuji"}));
}

TEST_F(ListWindowTest, AReadOnlyFileIsRefused) {
    useFile(sampleFile());
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    editCell(0, session::ListColumn::Name, "槍ヶ岳");
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0],
              (ShownMessage{"データファイルを保存出来ませんでした", 48, "エラーメッセージ"}));
    EXPECT_EQ(prompts->messages[0].detail,
              "ファイル：" + QDir::toNativeSeparators(file) +
                  "\nファイルへのアクセスが許可されていません (EACCES)");
    EXPECT_EQ(readBytes(file), sampleFile());
    EXPECT_TRUE(list->isModified());
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

// Another writer at work on the file: the save says so and keeps the changes for a later save.
TEST_F(ListWindowTest, AFileAnotherWriterHoldsIsSavedOnceItIsLetGo) {
    useFile(sampleFile());
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    editCell(0, session::ListColumn::Name, "槍ヶ岳");
    data::setLockWait(std::chrono::milliseconds(100));
    {
        auto held = data::FileLock::acquire(file.toStdString());
        ASSERT_TRUE(held);
        key(Qt::Key_S, Qt::ControlModifier);
    }
    data::setLockWait(data::kLockWait);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0],
              (ShownMessage{"データファイルは他のプログラムが使用中です", 48, "エラーメッセージ"}));
    EXPECT_EQ(readBytes(file), sampleFile());
    EXPECT_TRUE(list->isModified());

    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts->messages.size(), 1u);
    EXPECT_FALSE(list->isModified());
    EXPECT_NE(readBytes(file), sampleFile());
}

TEST_F(ListWindowTest, SelectedRowsAreMarkedOnTheSheetAndARightClickSelectsItsRow) {
    sheet();
    useFile(mapFile());
    click(kShowMap);
    ASSERT_TRUE(prompts->messages.empty());
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    ui::SheetCanvas* canvas = window->canvas();
    const QImage before = canvas->picture();
    select({0, 1, 2});  // 剣ヶ峰 at the centre, ﾋﾟｰｸ at (1200, 3200), Fuji off the sheet
    ASSERT_EQ(canvas->selectionMarks().size(), 2u);
    EXPECT_DOUBLE_EQ(canvas->selectionMarks()[0].x, 3000);
    EXPECT_DOUBLE_EQ(canvas->selectionMarks()[0].y, 2000);
    EXPECT_DOUBLE_EQ(canvas->selectionMarks()[1].x, 1200);
    EXPECT_DOUBLE_EQ(canvas->selectionMarks()[1].y, 3200);
    // On the screen in a colour of their own, not in the picture a save writes.
    const QImage shown = canvas->grab().toImage();
    const QPoint ring = canvas->contentsRect().topLeft() + QPoint(200 + 4, 133);
    EXPECT_EQ(shown.pixelColor(ring), QColor(255, 0, 255));
    EXPECT_TRUE(canvas->picture() == before);
    select({});
    EXPECT_TRUE(canvas->selectionMarks().empty());

    rightClick(1200, 3200);
    EXPECT_EQ(field(kShownName)->text(), "ﾋﾟｰｸ ");
    const auto picked = table->selectionModel()->selectedRows();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(cell(picked[0].row(), session::ListColumn::Name), "ﾋﾟｰｸ");
    ASSERT_EQ(canvas->selectionMarks().size(), 1u);

    // Show map takes the sheet the fields describe now.
    field(kSouth)->setText("35.1500");
    field(kWest)->setText("138.3000");
    QTest::mouseClick(child<QRadioButton>(kScale50000), Qt::LeftButton);
    click(kShowMap);
    EXPECT_EQ(columnTexts(session::ListColumn::OnSheet), (QStringList{"×", "×", "○"}));
    EXPECT_TRUE(canvas->selectionMarks().empty());  // ﾋﾟｰｸ is off this sheet

    // Closing the list takes the marks away.
    select({2});
    EXPECT_EQ(canvas->selectionMarks().size(), 1u);
    list->close();
    settle();
    EXPECT_TRUE(canvas->selectionMarks().empty());
}

TEST_F(ListWindowTest, TheFilterAndTheSheetBoxKeepTheRowsAsked) {
    sheet();
    useFile(sampleFile());
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    table->setFocus();
    key(Qt::Key_F, Qt::ControlModifier);
    auto* box = child<QLineEdit>("ListFilter");
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->placeholderText(), "山名・インデックス・属性・コメント");
    type(box, "ピーク");  // the half-width name is found by its full-width kana
    EXPECT_EQ(columnTexts(session::ListColumn::Name), (QStringList{"ﾋﾟｰｸ"}));
    box->clear();
    type(box, "fuji");
    EXPECT_EQ(columnTexts(session::ListColumn::Name), (QStringList{"Fuji"}));
    box->clear();
    type(box, "テ");  // the comment is looked in too
    EXPECT_EQ(columnTexts(session::ListColumn::Name), (QStringList{"剣ヶ峰"}));
    box->clear();
    child<QCheckBox>("ListOnSheetOnly")->setChecked(true);
    EXPECT_EQ(columnTexts(session::ListColumn::Name), (QStringList{"剣ヶ峰", "ﾋﾟｰｸ"}));
    // Sorted by a column, and back to the file's order by the line numbers.
    child<QCheckBox>("ListOnSheetOnly")->setChecked(false);
    table->sortByColumn(static_cast<int>(session::ListColumn::Latitude), Qt::AscendingOrder);
    EXPECT_EQ(columnTexts(session::ListColumn::Latitude),
              (QStringList{"", "35.2139", "35.4600", "35.4730"}));
    table->sortByColumn(static_cast<int>(session::ListColumn::Elevation), Qt::DescendingOrder);
    EXPECT_EQ(columnTexts(session::ListColumn::Elevation),
              (QStringList{"3776", "1234", "980", ""}));
    table->sortByColumn(static_cast<int>(session::ListColumn::Line), Qt::AscendingOrder);
    EXPECT_EQ(columnTexts(session::ListColumn::Line), (QStringList{"3", "4", "5", "6"}));
}

// Sorting without the mouse: Ctrl and the column's number, again for the other way; the sort
// menu names the columns and shows the one the rows are sorted by, however it was chosen.
TEST_F(ListWindowTest, TheKeyboardSortsByAnyColumn) {
    using C = session::ListColumn;
    sheet();
    useFile(sampleFile());
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    auto* sortMenu = list->findChild<QMenu*>("ListMenuSort");
    ASSERT_NE(sortMenu, nullptr);
    EXPECT_EQ(sortMenu->title(), "並べ替え(&O)");
    QStringList items;
    for (const QAction* a : sortMenu->actions()) {
        items << a->text() + " " + a->shortcut().toString(QKeySequence::PortableText);
    }
    EXPECT_EQ(items,
              (QStringList{"行(&1) Ctrl+1", "山名(&2) Ctrl+2", "緯度(&3) Ctrl+3", "経度(&4) Ctrl+4",
                           "標高(&5) Ctrl+5", "インデックス(&6) Ctrl+6", "属性(&7) Ctrl+7",
                           "コメント(&8) Ctrl+8", "図内(&9) Ctrl+9", "注意(&0) Ctrl+0"}));
    auto checked = [sortMenu] {
        QStringList out;
        for (const QAction* a : sortMenu->actions()) {
            if (a->isChecked()) out << a->objectName();
        }
        return out;
    };
    EXPECT_TRUE(checked().isEmpty());  // the file's order

    QHeaderView* header = table->horizontalHeader();
    table->setFocus();
    key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(columnTexts(C::Latitude), (QStringList{"", "35.2139", "35.4600", "35.4730"}));
    EXPECT_EQ(header->sortIndicatorSection(), static_cast<int>(C::Latitude));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(checked(), QStringList{"ListSortLatitude"});
    key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(columnTexts(C::Latitude), (QStringList{"35.4730", "35.4600", "35.2139", ""}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    key(Qt::Key_2, Qt::ControlModifier);  // another column starts from the bottom up again
    EXPECT_EQ(columnTexts(C::Name), (QStringList{"Fuji", "剣ヶ峰", "北岳\t35.4023", "ﾋﾟｰｸ"}));
    key(Qt::Key_9, Qt::ControlModifier);
    EXPECT_EQ(columnTexts(C::OnSheet), (QStringList{"", "×", "○", "○"}));
    // From the filter box too.
    child<QLineEdit>("ListFilter")->setFocus();
    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(columnTexts(C::Line), (QStringList{"3", "4", "5", "6"}));
    EXPECT_EQ(checked(), QStringList{"ListSortLine"});

    // A click on a header shows in the menu.
    const int elevation = static_cast<int>(C::Elevation);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(elevation) + 5, header->height() / 2));
    EXPECT_EQ(columnTexts(C::Elevation), (QStringList{"", "980", "1234", "3776"}));
    EXPECT_EQ(checked(), QStringList{"ListSortElevation"});
}

TEST_F(ListWindowTest, AFileTooLargeForTheMapOpensInTheList) {
    std::string bytes = "MeshSize=-1\r\n";
    for (int i = 0; i < 3100; ++i) {
        char latitude[16];
        std::snprintf(latitude, sizeof latitude, "35.%02d%02d", i / 60 % 60, i % 60);
        bytes += laidOut({"P" + std::to_string(i), latitude, "136.4115", "1", "", "", ""}) + "\r\n";
    }
    sheet();
    useFile(bytes);
    click(kShowMap);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0].text, "みねあるきデータが読み込めません：3001行目");
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(rows(), 3100);
    EXPECT_EQ(cell(3099, session::ListColumn::Note), "3000行目より後：地形図に表示されません");
    // Taking out what is past the table makes a file the map can show again.
    table->setFocus();
    table->selectionModel()->select(
        QItemSelection(table->model()->index(2998, 0), table->model()->index(3099, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    prompts->answers.push_back(ui::kAnswerYes);
    key(Qt::Key_Delete);
    EXPECT_EQ(prompts->messages.back().text, "選択した 102 件のデータを削除しますか？");
    key(Qt::Key_S, Qt::ControlModifier);
    prompts->messages.clear();
    click(kShowMap);
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_EQ(labelText(kCount), "3000");
}

// Qt's own tester watches the model and the proxy while everything a user can do happens.
TEST_F(ListWindowTest, TheModelKeepsQtsRules) {
    QStringList failures;
    static QStringList* sink = nullptr;
    sink = &failures;
    const QtMessageHandler old =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg && text.contains("FAIL")) *sink << text;
        });
    sheet();
    useFile(sampleFile() + "\r\n");
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    {
        QAbstractItemModelTester source(list->model(),
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        QAbstractItemModelTester proxy(table->model(),
                                       QAbstractItemModelTester::FailureReportingMode::Warning);
        table->sortByColumn(static_cast<int>(session::ListColumn::Name), Qt::AscendingOrder);
        editCell(1, session::ListColumn::Comment, "三角点");
        select({0, 2, 3});
        key(Qt::Key_Delete);
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Y, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier);
        type(field(kName), "白山");
        type(field(kLatitude), "35.4800");
        type(field(kLongitude), "136.4200");
        type(field(kElevation), "2702");
        click(kRegister);
        click(kShowMap);
        type(child<QLineEdit>("ListFilter"), "山");
        child<QCheckBox>("ListOnSheetOnly")->setChecked(true);
        child<QLineEdit>("ListFilter")->clear();
        key(Qt::Key_S, Qt::ControlModifier);
        child<QAction>("ListReload")->trigger();
        EXPECT_EQ(list->model()->rowCount(), 5);
    }
    qInstallMessageHandler(old);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

}  // namespace
}  // namespace ridgemap::test

namespace ridgemap::test {
namespace {

// A question the list asks stands over the list, not over the main window behind it.
TEST(RealPrompts, AskOverTheWindowInUse) {
    QWidget main;
    auto* list = new QWidget(&main, Qt::Window);
    main.show();
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    ui::QtPrompts prompts(&main);
    QWidget* over = nullptr;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        over = box->parentWidget();
        box->close();
    });
    prompts.message("本文", session::MessageCode::Ok, "タイトル");
    EXPECT_EQ(over, list);
}

}  // namespace
}  // namespace ridgemap::test
