#pragma once
// The list window opened from the real main window, with the files and keys its tests share.
#include <QTableView>

#include "data/cp932.hpp"
#include "data/pointfile.hpp"
#include "ui/listwindow.hpp"
#include "window_fixture.hpp"

namespace ridgemap::test {

inline std::string laidOut(const data::Record& r) {
    const data::Layout layout = data::layoutRecord(r);
    EXPECT_FALSE(layout.problem);
    return layout.bytes.substr(0, layout.bytes.size() - 2);
}

const data::Record kKengamine{"剣ヶ峰", "35.4730", "136.4115", "1234", "A1", "1", "テスト"};
const data::Record kPeak{"ﾋﾟｰｸ", "35.4600", "136.3900", "980", "", "", "展望良好"};
const data::Record kFuji{"Fuji", "35.2139", "138.4339", "3776", "", "", ""};

// A header, a comment, two records on the sheet of 35.4500 / 136.3730, an unreadable line, a
// record off the sheet with an LF line end, a last line without an end.
inline std::string sampleFile() {
    return "MeshSize=-1\r\n;memo\r\n" + laidOut(kKengamine) + "\r\n" + laidOut(kPeak) + "\r\n" +
           *data::encodeCp932("北岳") + "\t35.4023\r\n" + laidOut(kFuji) + "\n-1";
}

// The same without the line the map cannot read, and ending its last line.
inline std::string mapFile() {
    return "MeshSize=-1\r\n;memo\r\n" + laidOut(kKengamine) + "\r\n" + laidOut(kPeak) + "\r\n" +
           laidOut(kFuji) + "\n-1\r\n";
}

// The question before the list's changes are let go, naming its file.
inline ShownMessage askSave(const QString& file = QStringLiteral("KITA.MND")) {
    return {file + QStringLiteral(" への変更を保存しますか？"), 35, QStringLiteral("データ一覧")};
}

class ListWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        file = path("KITA.MND");
    }

    // The data file as the current one, through the open command.
    void useFile(const std::string& bytes) {
        writeBytes(file, bytes);
        prompts->paths.push_back(file);
        menu(kOpenDataFile);
    }
    void sheet() {
        QTest::mouseClick(child<QRadioButton>(kScale25000), Qt::LeftButton);
        field(kSouth)->setText("35.4500");
        field(kWest)->setText("136.3730");
    }
    ui::ListWindow* openList() {
        menu(kShowList);
        ui::ListWindow* list = window->listWindow();
        EXPECT_NE(list, nullptr);
        if (!list) return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list));
        list->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(list));
        table = list->findChild<QTableView*>("ListTable");
        EXPECT_NE(table, nullptr);
        return list;
    }
    // Lets queued messages show and closed windows go.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    int rows() const { return table->model()->rowCount(); }
    QString cell(int row, session::ListColumn c) const {
        return table->model()->index(row, static_cast<int>(c)).data().toString();
    }
    QStringList columnTexts(session::ListColumn c) const {
        QStringList out;
        for (int r = 0; r < rows(); ++r) out << cell(r, c);
        return out;
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : table,
                        static_cast<Qt::Key>(k), m);
    }
    // F2 on the cell and the text typed over what it held; the editor stays open.
    QLineEdit* typeInCell(int row, session::ListColumn c, const QString& text) {
        table->setFocus();
        table->setCurrentIndex(table->model()->index(row, static_cast<int>(c)));
        key(Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_NE(editor, nullptr);
        if (!editor || !table->isAncestorOf(editor)) {
            ADD_FAILURE() << "no editor in the table";
            return nullptr;
        }
        editor->selectAll();
        type(editor, text);
        return editor;
    }
    // The same, then Enter.
    void editCell(int row, session::ListColumn c, const QString& text) {
        QLineEdit* editor = typeInCell(row, c, text);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }
    void select(std::initializer_list<int> rowsToSelect) {
        table->clearSelection();
        for (const int r : rowsToSelect) {
            table->selectionModel()->select(
                table->model()->index(r, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    QString file;
    QTableView* table = nullptr;
};

}  // namespace ridgemap::test
