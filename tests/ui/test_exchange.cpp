// Points out to GPX and CSV and in from them through the data-file menu: the real dialogs driven
// by the test's scripts, real files on disk.

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QMenu>
#include <QTableWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/csv.hpp"
#include "data/gpx.hpp"
#include "data/pointfile.hpp"
#include "testsystem/system.hpp"
#include "ui/exchangedialogs.hpp"
#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

using data::Datum;
using data::Record;
using session::ExchangeFormat;
using ui::ImportPreviewDialog;

const QString kError = "エラーメッセージ";
const QRgb kBlue = qRgb(0, 0, 255);

std::string line(const Record& r) {
    const data::Layout l = data::layoutRecord(r);
    EXPECT_FALSE(l.problem) << r.name;
    return l.bytes;
}

const std::vector<Record> kRecords = {
    {"剣ヶ峰", "35.2126", "138.4339", "3776", "A1", "1", "最高点, \"富士\""},
    {"@", "35.4730", "136.4115", "1234", "", "", ""},
    {"白山", "36.0915", "136.4617", "2702.2", "53", "01", "御前峰"},
};

std::string recordLines() {
    std::string bytes;
    for (const Record& r : kRecords) bytes += line(r);
    return bytes;
}

// A data file as users have them: a header, a comment, three records, then a line the reader
// cannot take apart (line 6) and a record whose latitude is no number (line 7).
std::string sourceFile() {
    return "MeshSize=-1\r\n;memo\r\n" + recordLines() + "broken\r\n" +
           *data::encodeCp932("北 岳 35.4023 139.3456 3193 ") + "\r\n";
}

// Line 7 is named for the reason check gives it.
const char* kExportReport =
    "3件のデータを書き出しました\n書き出さなかった行：\n6行目: 読めない行です（空白が足りません）\n"
    "7行目: 緯度は数値で入力してください";

const char* kCsvOnTheWorldDatum =
    "\xEF\xBB\xBF"
    "山名,緯度(度分秒),経度(度分秒),緯度,経度,標高,インデックス,属性,コメント\r\n"
    "剣ヶ峰,35.2126,138.4339,35.3572222,138.7275000,3776,A1,1,\"最高点, \"\"富士\"\"\"\r\n"
    "@,35.4730,136.4115,35.7916667,136.6875000,1234,,,\r\n"
    "白山,36.0915,136.4617,36.1541667,136.7713889,2702.2,53,01,御前峰\r\n";

class Exchange : public WindowTest {
  protected:
    using Script = std::function<void(QDialog&)>;

    void sheet() {
        QTest::mouseClick(child<QRadioButton>(kScale25000), Qt::LeftButton);
        field(kSouth)->setText("35.4500");
        field(kWest)->setText("136.3730");
    }
    QString openData(const QString& name, const std::string& bytes) {
        const QString f = path(name);
        writeBytes(f, bytes);
        prompts->paths.push_back(f);
        menu(kOpenDataFile);
        return f;
    }
    void forget() {
        prompts->messages.clear();
        prompts->dialogs.clear();
        prompts->ranDialogs.clear();
    }
    // The export or import dialog: the format (an export only) and datum clicked, then Enter.
    static Script choose(std::optional<ExchangeFormat> format, Datum datum) {
        return [format, datum](QDialog& d) {
            if (format) {
                QTest::mouseClick(d.findChild<QRadioButton*>(
                                      *format == ExchangeFormat::Gpx ? "FormatGpx" : "FormatCsv"),
                                  Qt::LeftButton);
            }
            QTest::mouseClick(
                d.findChild<QRadioButton*>(datum == Datum::Tokyo ? "DatumTokyo" : "DatumJgd2000"),
                Qt::LeftButton);
            QTest::keyClick(&d, Qt::Key_Return);
        };
    }
    static Script press(Qt::Key key) {
        return [key](QDialog& d) { QTest::keyClick(&d, key); };
    }
    void exportTo(const QString& out, ExchangeFormat format, Datum datum) {
        prompts->dialogScripts.push_back(choose(format, datum));
        prompts->paths.push_back(out);
        menu(kExportPoints);
    }
    // Imports a file with the preview accepted as it comes, or as the script leaves it.
    void importFrom(const QString& in, Datum datum, Script preview = press(Qt::Key_Return)) {
        prompts->paths.push_back(in);
        prompts->dialogScripts.push_back(choose(std::nullopt, datum));
        prompts->dialogScripts.push_back(std::move(preview));
        menu(kImportPoints);
    }
    QRgb pixel(double xTwips, double yTwips) const {
        return window->canvas()->picture().pixel(ui::twipsToPixels(xTwips),
                                                 ui::twipsToPixels(yTwips));
    }
};

TEST_F(Exchange, TheCommandsFollowTheDataFilesOwnInTheirMenu) {
    const QList<QAction*> items = child<QMenu>(kDataFileMenu)->actions();
    const auto at = [&](const char* name) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i]->objectName() == name) return i;
        }
        return qsizetype{-1};
    };
    EXPECT_EQ(at(kOpenDataFile), 1);
    EXPECT_EQ(at(kShowList), 2);  // the list of the data file's own points first
    EXPECT_EQ(at(kExportPoints), 3);
    EXPECT_EQ(at(kImportPoints), 4);
}

// Every record out to either format on either datum, with the report of the lines passed over;
// then the file imported on the same datum into a new data file gives the same record lines.
TEST_F(Exchange, ToEitherFormatOnEitherDatumAndBack) {
    const QString source = openData("SOURCE.MND", sourceFile());
    const struct {
        ExchangeFormat format;
        Datum datum;
        const char* out;
        const char* dialog;
        const char* filter;
    } cases[] = {
        {ExchangeFormat::Csv, Datum::Jgd2000, "world.csv", kCsvDialog, "CSV（*.CSV）|*.CSV"},
        {ExchangeFormat::Gpx, Datum::Jgd2000, "world.gpx", kGpxDialog, "GPX（*.GPX）|*.GPX"},
        {ExchangeFormat::Csv, Datum::Tokyo, "tokyo.csv", kCsvDialog, "CSV（*.CSV）|*.CSV"},
        {ExchangeFormat::Gpx, Datum::Tokyo, "tokyo.gpx", kGpxDialog, "GPX（*.GPX）|*.GPX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        forget();
        prompts->paths.push_back(source);
        menu(kOpenDataFile);
        const QString out = path(c.out);
        exportTo(out, c.format, c.datum);
        EXPECT_EQ(prompts->ranDialogs, (std::vector<QString>{"ExportDialog"}));
        ASSERT_EQ(prompts->dialogs.size(), 2u);  // the data file's, then the export's
        EXPECT_EQ(prompts->dialogs[1].request.name, c.dialog);
        EXPECT_EQ(prompts->dialogs[1].request.filter, c.filter);
        EXPECT_TRUE(prompts->dialogs[1].save);
        ASSERT_EQ(prompts->messages.size(), 1u);
        EXPECT_EQ(prompts->messages[0], (ShownMessage{kExportReport, 0, "GPX・CSVへ書き出し"}));
        EXPECT_EQ(readBytes(source), sourceFile());

        const std::string bytes = readBytes(out);
        if (c.format == ExchangeFormat::Csv && c.datum == Datum::Jgd2000) {
            EXPECT_EQ(bytes, kCsvOnTheWorldDatum);
        }
        // The file is WGS 84: a Tokyo data file's points lie about 11.6″ further north there.
        const auto read = c.format == ExchangeFormat::Gpx ? data::readGpxFromBytes(bytes)
                                                          : data::readCsvFromBytes(bytes);
        ASSERT_TRUE(read.ok()) << read.error().description();
        ASSERT_EQ(read->points.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const double packed = core::DR(core::val(kRecords[i].latitude));
            const double north = (read->points[i].latitude - packed) * 3600;
            if (c.datum == Datum::Tokyo) {
                EXPECT_NEAR(north, 11.6, 0.6) << i;
            } else {
                EXPECT_NEAR(north, 0.0, 0.001) << i;
            }
        }

        forget();
        const QString back = path(QStringLiteral("BACK%1.MND").arg(c.out));
        prompts->paths.push_back(back);
        menu(kNewDataFile);
        importFrom(out, c.datum);
        EXPECT_EQ(prompts->ranDialogs,
                  (std::vector<QString>{"ImportDatumDialog", "ImportPreviewDialog"}));
        ASSERT_EQ(prompts->messages.size(), 1u);
        EXPECT_EQ(prompts->messages[0],
                  (ShownMessage{"3件のデータを取り込みました", 0, "GPX・CSVから取り込み"}));
        EXPECT_EQ(readBytes(back), "MeshSize=-1\r\n" + recordLines());
    }
}

// A GPS's waypoints: one refused for a blank in its name and renamed in the preview, one left
// out with Space, one refused for its missing elevation; the track is passed over.
TEST_F(Exchange, ImportWithAPointRenamedAndOneLeftOut) {
    sheet();
    const std::string old = "MeshSize=-1\r\n" + line(kRecords[1]);
    const QString data = openData("KITA.MND", old);
    click(kShowMap);
    ASSERT_EQ(labelText(kCount), "3");
    const QString gpx = path("gps.gpx");
    writeBytes(gpx,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gpx version=\"1.1\" creator=\"GPS\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
               "<wpt lat=\"35.7916667\" lon=\"136.6875\"><ele>1234</ele><name>A</name></wpt>\n"
               "<wpt lat=\"35.7666667\" lon=\"136.65\"><ele>3193</ele><name>北 岳</name></wpt>\n"
               "<wpt lat=\"35.8\" lon=\"136.7\"><ele>100</ele><name>C</name></wpt>\n"
               "<wpt lat=\"35.78\" lon=\"136.66\"><name>D</name></wpt>\n"
               "<trk><trkseg><trkpt lat=\"35.79\" lon=\"136.68\"/></trkseg></trk>\n"
               "</gpx>\n");
    forget();
    importFrom(gpx, Datum::Jgd2000, [](QDialog& d) {
        auto* table = d.findChild<QTableWidget*>("ImportTable");
        ASSERT_NE(table, nullptr);
        const char* rows[][5] = {
            {"A", "35.4730", "136.4115", "1234", ""},
            {"北 岳", "35.4600", "136.3900", "3193", "山名に半角スペースは使えません"},
            {"C", "35.4800", "136.4200", "100", ""},
            {"D", "35.4648", "136.3936", "", "未入力の項目があります"},
        };
        ASSERT_EQ(table->rowCount(), 4);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 5; ++c) {
                const int column[] = {ImportPreviewDialog::Name, ImportPreviewDialog::Latitude,
                                      ImportPreviewDialog::Longitude,
                                      ImportPreviewDialog::Elevation, ImportPreviewDialog::Reason};
                EXPECT_EQ(table->item(r, column[c])->text(), rows[r][c]) << r << "," << c;
            }
        }
        EXPECT_EQ(d.findChild<QLabel*>("ImportWarnings")->text(),
                  "トラック 1本（1点）は地点ではないので読み込みません");

        // Row 2: F2, the new name, Enter; then the next row left out.
        table->setFocus();
        table->setCurrentCell(1, ImportPreviewDialog::Name);
        QTest::keyClick(table, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->window(), &d);
        editor->selectAll();
        QInputMethodEvent commit;
        commit.setCommitString("北岳");
        QApplication::sendEvent(editor, &commit);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([table] { return QApplication::focusWidget() == table; }));
        EXPECT_EQ(table->item(1, ImportPreviewDialog::Reason)->text(), "");
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Space);
        EXPECT_EQ(d.findChild<QLabel*>("ImportSummary")->text(), "取り込む地点：2件（全4件）");
        QTest::keyClick(table, Qt::Key_Return);
    });
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0],
              (ShownMessage{"2件のデータを取り込みました", 0, "GPX・CSVから取り込み"}));
    EXPECT_EQ(readBytes(data), old + line({"A", "35.4730", "136.4115", "1234", "", "", ""}) +
                                   line({"北岳", "35.4600", "136.3900", "3193", "", "", ""}));
    // In the table and on the sheet after the count, as register puts a point.
    EXPECT_EQ(labelText(kCount), "5");
    EXPECT_EQ(window->table().entry(4).name, "A");
    EXPECT_EQ(window->table().entry(5).name, "北岳");
    EXPECT_EQ(pixel(3000 + 30, 2000), kBlue);
    EXPECT_EQ(pixel(1200 + 30, 3200), kBlue);
}

// A file as gpsbabel 1.8.0 writes it from a GPS's CSV: the name again in cmt and desc of a point
// without a description, the description in both of one with it. The copies come to nothing;
// the elevation the GPS did not have is filled in the preview, and the edit lets the point in.
TEST_F(Exchange, AGpsbabelFileWithItsCopiesOfTheName) {
    const QString data = openData("KITA.MND", "MeshSize=-1\r\n");
    const QString gpx = path("gpsbabel.gpx");
    writeBytes(gpx,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gpx version=\"1.0\" creator=\"GPSBabel - https://www.gpsbabel.org\" "
               "xmlns=\"http://www.topografix.com/GPX/1/0\">\n"
               "  <time>2024-05-20T17:32:20.745Z</time>\n"
               "  <bounds minlat=\"35.646100000\" minlon=\"138.228400000\" maxlat=\"35.674500000\" "
               "maxlon=\"138.238600000\"/>\n"
               "  <wpt lat=\"35.674500000\" lon=\"138.238600000\">\n"
               "    <ele>3193.000</ele>\n"
               "    <name>北岳</name>\n"
               "    <cmt>二番目</cmt>\n"
               "    <desc>二番目</desc>\n"
               "  </wpt>\n"
               "  <wpt lat=\"35.646100000\" lon=\"138.228400000\">\n"
               "    <name>間ノ岳</name>\n"
               "    <cmt>間ノ岳</cmt>\n"
               "    <desc>間ノ岳</desc>\n"
               "  </wpt>\n"
               "</gpx>\n");
    importFrom(gpx, Datum::Jgd2000, [](QDialog& d) {
        auto* table = d.findChild<QTableWidget*>("ImportTable");
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->rowCount(), 2);
        const auto text = [table](int row, int column) { return table->item(row, column)->text(); };
        EXPECT_EQ(text(0, ImportPreviewDialog::Index), "二番目");
        EXPECT_EQ(text(0, ImportPreviewDialog::Comment), "二番目");
        EXPECT_EQ(text(1, ImportPreviewDialog::Name), "間ノ岳");
        EXPECT_EQ(text(1, ImportPreviewDialog::Index), "");
        EXPECT_EQ(text(1, ImportPreviewDialog::Comment), "");
        EXPECT_EQ(text(1, ImportPreviewDialog::Reason), "未入力の項目があります");

        table->setFocus();
        table->setCurrentCell(1, ImportPreviewDialog::Elevation);
        for (const char c : std::string("3190")) {  // typing starts the edit; then the editor
            QTest::keyClick(QApplication::focusWidget(), c);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([table] { return QApplication::focusWidget() == table; }));
        ASSERT_TRUE(d.isVisible());  // the Enter ended the edit only
        EXPECT_EQ(text(1, ImportPreviewDialog::Elevation), "3190");
        EXPECT_EQ(text(1, ImportPreviewDialog::Reason), "");
        EXPECT_EQ(d.findChild<QLabel*>("ImportSummary")->text(), "取り込む地点：2件（全2件）");
        QTest::keyClick(table, Qt::Key_Return);
    });
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0].text, "2件のデータを取り込みました");
    EXPECT_EQ(readBytes(data),
              "MeshSize=-1\r\n" +
                  line({"北岳", "35.4028", "138.1419", "3193", "二番目", "", "二番目"}) +
                  line({"間ノ岳", "35.3846", "138.1342", "3190", "", "", ""}));
}

// A GPS file read into a data file of the old datum: the position goes through the datum,
// as the dialog says.
TEST_F(Exchange, ImportOnTheTokyoDatum) {
    openData("KITA.MND", "MeshSize=-1\r\n");
    const QString gpx = path("origin.gpx");
    writeBytes(gpx,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
               "<wpt lat=\"35.658106\" lon=\"139.741353\"><ele>25</ele><name>原点</name></wpt>\n"
               "</gpx>\n");
    QString accuracy;
    QStringList cells;
    prompts->paths.push_back(gpx);
    prompts->dialogScripts.push_back([&accuracy](QDialog& d) {
        QTest::mouseClick(d.findChild<QRadioButton*>("DatumTokyo"), Qt::LeftButton);
        accuracy = d.findChild<QLabel*>("DatumAccuracy")->text();
        QTest::keyClick(&d, Qt::Key_Return);
    });
    prompts->dialogScripts.push_back([&cells](QDialog& d) {
        auto* table = d.findChild<QTableWidget*>("ImportTable");
        for (int c = ImportPreviewDialog::Name; c <= ImportPreviewDialog::Elevation; ++c) {
            cells << table->item(0, c)->text();
        }
        QTest::keyClick(&d, Qt::Key_Return);
    });
    menu(kImportPoints);
    EXPECT_EQ(accuracy, "世界測地系から日本測地系への変換（EPSG:15484、精度 約9 m）");
    EXPECT_EQ(cells, (QStringList{"原点", "35.3918", "139.4441", "25"}));
    EXPECT_EQ(readBytes(path("KITA.MND")),
              "MeshSize=-1\r\n" + line({"原点", "35.3918", "139.4441", "25", "", "", ""}));
}

// The import dialog's encoding is the one the file is read in: ﾃｽ written in CP932 is C3 BD, which
// the guess reads as the UTF-8 ý, no character of a data file; Shift_JIS (CP932) reads it as
// written. The guess comes back for the next file.
TEST_F(Exchange, TheFileIsReadInTheEncodingChosenForIt) {
    sheet();
    const QString data = openData("KITA.MND", "MeshSize=-1\r\n");
    const QString in = path("kana.csv");
    writeBytes(in, *data::encodeCp932("name,lat,lon,ele\r\nﾃｽ,35.5,136.5,1\r\n"));
    const struct {
        const char* radio;
        QString name, reason;
        bool checked;  // the encoding the dialog came up with
    } cases[] = {
        {"EncodingGuess", "ý", "山名にファイルに書けない文字があります", true},
        {"EncodingCp932", "ﾃｽ", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        forget();
        bool guessFirst = false;
        QStringList cells;
        prompts->paths.push_back(in);
        prompts->dialogScripts.push_back([&](QDialog& d) {
            guessFirst = d.findChild<QRadioButton*>("EncodingGuess")->isChecked();
            QTest::mouseClick(d.findChild<QRadioButton*>(c.radio), Qt::LeftButton);
            QTest::keyClick(&d, Qt::Key_Return);
        });
        prompts->dialogScripts.push_back([&](QDialog& d) {
            auto* table = d.findChild<QTableWidget*>("ImportTable");
            cells << table->item(0, ImportPreviewDialog::Name)->text()
                  << table->item(0, ImportPreviewDialog::Reason)->text();
            QTest::keyClick(&d, Qt::Key_Return);
        });
        menu("MNUDI");
        EXPECT_EQ(guessFirst, c.checked);
        EXPECT_EQ(cells, (QStringList{c.name, c.reason}));
    }
    EXPECT_EQ(readBytes(data),
              "MeshSize=-1\r\n" + line({"ﾃｽ", "35.3000", "136.3000", "1", "", "", ""}));
}

TEST_F(Exchange, ABadFileEndsInItsPlaceWithNothingWritten) {
    const std::string old = "MeshSize=-1\r\n" + line(kRecords[0]);
    const QString data = openData("KITA.MND", old);
    const struct {
        const char* name;
        std::optional<std::string> bytes;  // none: no such file
        const char* where;
    } cases[] = {
        {"cut.gpx",
         "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" "
         "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<wpt lat=\"35.5\" lon=\"136.5\">",
         "3行目: "
         "ファイルの形式が正しくありません（途中で切れています（閉じていない要素があります））"},
        {"lat.gpx",
         "<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
         "<wpt lat=\"35.5\" lon=\"136.5\"><name>A</name></wpt>\n"
         "<wpt lat=\"abc\" lon=\"136.5\"><name>B</name></wpt>\n</gpx>\n",
         "3行目: 数値ではありません（2番目のウェイポイントの緯度（lat）「abc」）"},
        {"ragged.csv", "name,lat,lon\r\nA,35.5,136.5\r\nB,35.5\r\n",
         "3行目: ファイルの形式が正しくありません（欄の数（2）が見出し（3）と違います）"},
        {"missing.gpx", std::nullopt, "ファイルが見つかりません (ENOENT)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forget();
        const QString f = path(c.name);
        if (c.bytes) writeBytes(f, *c.bytes);
        importFrom(f, Datum::Jgd2000);
        EXPECT_EQ(prompts->ranDialogs, (std::vector<QString>{"ImportDatumDialog"}));
        ASSERT_EQ(prompts->messages.size(), 1u);
        EXPECT_EQ(
            prompts->messages[0],
            (ShownMessage{QString("ファイルを読み込めませんでした\n") + c.where, 48, kError}));
        EXPECT_EQ(readBytes(data), old);
        prompts->dialogScripts.clear();
    }
}

TEST_F(Exchange, AnAppendThatFailsSaysSo) {
    sheet();
    const QString data = openData("KITA.MND", "MeshSize=-1\r\n" + line(kRecords[1]));
    click(kShowMap);
    const QString in = path("in.csv");
    writeBytes(in, "name,lat_dms,lon_dms,ele\r\nA,35.4730,136.4115,1\r\n");
    ASSERT_TRUE(QFile::remove(data));
    ASSERT_TRUE(QDir().mkpath(data));  // a folder where the data file was: no append can work
    forget();
    importFrom(in, Datum::Jgd2000);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0], (ShownMessage{"データを取り込めませんでした", 48, kError}));
    EXPECT_EQ(labelText(kCount), "3");
    EXPECT_EQ(window->table().entry(4).name, "");  // not taken into the table either
}

// A cancel at any step of either command writes nothing and says nothing.
TEST_F(Exchange, CancelAtEachStepLeavesEverythingAsItWas) {
    sheet();
    const std::string old = "MeshSize=-1\r\n" + line(kRecords[1]);
    const QString data = openData("KITA.MND", old);
    click(kShowMap);
    const QString out = path("out.gpx");
    const QString in = path("in.csv");
    writeBytes(in, "name,lat_dms,lon_dms,ele\r\nA,35.4730,136.4115,1\r\n");
    const struct {
        const char* what;
        const char* action;
        std::vector<Script> scripts;
        std::vector<QString> paths;
        std::vector<QString> ran;
        std::size_t fileDialogs;
    } cases[] = {
        {"export dialog", kExportPoints, {press(Qt::Key_Escape)}, {out}, {"ExportDialog"}, 0},
        {"export file dialog", kExportPoints, {press(Qt::Key_Return)}, {""}, {"ExportDialog"}, 1},
        {"import file dialog", kImportPoints, {press(Qt::Key_Return)}, {""}, {}, 1},
        {"import datum", kImportPoints, {press(Qt::Key_Escape)}, {in}, {"ImportDatumDialog"}, 1},
        {"import preview",
         kImportPoints,
         {press(Qt::Key_Return), press(Qt::Key_Escape)},
         {in},
         {"ImportDatumDialog", "ImportPreviewDialog"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forget();
        prompts->dialogScripts.assign(c.scripts.begin(), c.scripts.end());
        prompts->paths.assign(c.paths.begin(), c.paths.end());
        menu(c.action);
        EXPECT_EQ(prompts->ranDialogs, c.ran);
        EXPECT_EQ(prompts->dialogs.size(), c.fileDialogs);
        EXPECT_TRUE(prompts->messages.empty());
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_EQ(readBytes(data), old);
        EXPECT_EQ(labelText(kCount), "3");
        prompts->dialogScripts.clear();
        prompts->paths.clear();
    }

    // No to the overwrite question keeps the file there.
    forget();
    writeBytes(out, "old");
    prompts->answers.push_back(ui::kAnswerNo);
    exportTo(out, ExchangeFormat::Gpx, Datum::Jgd2000);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(
        prompts->messages[0],
        (ShownMessage{"同名のファイルが存在します。ファイルを上書しますか？", 260, "メッセージ"}));
    EXPECT_EQ(readBytes(out), "old");
    // Yes replaces it.
    forget();
    exportTo(out, ExchangeFormat::Gpx, Datum::Jgd2000);
    EXPECT_EQ(prompts->messages.back().text, "1件のデータを書き出しました");
    EXPECT_EQ(readBytes(out).substr(0, 5), "<?xml");
}

TEST_F(Exchange, BothNeedADataFile) {
    for (const char* action : {kExportPoints, kImportPoints}) {
        forget();
        prompts->dialogScripts.push_back(press(Qt::Key_Return));
        menu(action);
        ASSERT_EQ(prompts->messages.size(), 1u) << action;
        EXPECT_EQ(prompts->messages[0],
                  (ShownMessage{"データファイルが開かれていません", 48, kError}));
        EXPECT_TRUE(prompts->ranDialogs.empty());
        EXPECT_TRUE(prompts->dialogs.empty());
        prompts->dialogScripts.clear();
    }
}

TEST_F(Exchange, AnExportThatCannotBeWrittenKeepsEveryFile) {
    const QString data = openData("KITA.MND", sourceFile());
    const QString folder = path("folder.gpx");
    ASSERT_TRUE(QDir().mkpath(folder));
    const ShownMessage failed{"書き出し出来ませんでした", 48, kError};
    for (const QString& target : {folder, path("no/such/folder.gpx"), data}) {
        SCOPED_TRACE(target.toStdString());
        forget();
        exportTo(target, ExchangeFormat::Gpx, Datum::Jgd2000);
        ASSERT_FALSE(prompts->messages.empty());
        EXPECT_EQ(prompts->messages.back(), failed);
        EXPECT_EQ(readBytes(data), sourceFile());
    }
    // The data file itself is refused before the overwrite question.
    EXPECT_EQ(prompts->messages, (std::vector<ShownMessage>{failed}));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A data file that went away since it was opened.
    ASSERT_TRUE(QFile::remove(data));
    forget();
    exportTo(path("out.gpx"), ExchangeFormat::Gpx, Datum::Jgd2000);
    EXPECT_EQ(prompts->messages, (std::vector<ShownMessage>{failed}));
    EXPECT_FALSE(QFileInfo::exists(path("out.gpx")));
}

// The data file under a second name is still the data file: neither the export nor the import
// goes near it, and the import says so before any dialog.
TEST_F(Exchange, TheDataFileUnderAnotherNameIsNoExportOrImportFile) {
    const QString data = openData("KITA.MND", sourceFile());
    const QString csv = path("same.csv");
    std::filesystem::create_hard_link(testsystem::pathOf(data.toStdString()),
                                      testsystem::pathOf(csv.toStdString()));
    forget();
    importFrom(csv, Datum::Jgd2000);
    EXPECT_EQ(prompts->messages,
              (std::vector<ShownMessage>{{"データを取り込めませんでした", 48, kError}}));
    EXPECT_TRUE(prompts->ranDialogs.empty());
    forget();
    exportTo(csv, ExchangeFormat::Csv, Datum::Jgd2000);
    EXPECT_EQ(prompts->messages,
              (std::vector<ShownMessage>{{"書き出し出来ませんでした", 48, kError}}));
    EXPECT_EQ(readBytes(data), sourceFile());
}

// The dialogs start where the user left them, and the file dialogs at the last file.
TEST_F(Exchange, DialogsRememberTheLastChoiceAndFile) {
    openData("KITA.MND", sourceFile());
    const QString out = path("kita.csv");
    exportTo(out, ExchangeFormat::Csv, Datum::Tokyo);
    ASSERT_EQ(prompts->messages.size(), 1u);

    forget();
    bool csv = false, tokyo = false;
    prompts->dialogScripts.push_back([&](QDialog& d) {
        csv = d.findChild<QRadioButton*>("FormatCsv")->isChecked();
        tokyo = d.findChild<QRadioButton*>("DatumTokyo")->isChecked();
        QTest::keyClick(&d, Qt::Key_Return);
    });
    menu(kExportPoints);  // the file dialog is cancelled
    EXPECT_TRUE(csv && tokyo);
    ASSERT_EQ(prompts->dialogs.size(), 1u);
    EXPECT_EQ(prompts->dialogs[0].request.fileName, out);

    // The import keeps a datum of its own, not the export's; its file dialog shows both kinds at
    // once.
    forget();
    prompts->paths.push_back(out);
    prompts->dialogScripts.push_back(
        [&](QDialog& d) { tokyo = d.findChild<QRadioButton*>("DatumTokyo")->isChecked(); });
    menu(kImportPoints);
    EXPECT_FALSE(tokyo);
    ASSERT_EQ(prompts->dialogs.size(), 1u);
    EXPECT_EQ(prompts->dialogs[0].request.name, kExchangeDialog);
    EXPECT_FALSE(prompts->dialogs[0].save);
    const QString both =
        "GPX・CSV（*.GPX,*.CSV）|*.GPX;*.CSV|GPX（*.GPX）|*.GPX|CSV（*.CSV）|*.CSV";
    EXPECT_EQ(prompts->dialogs[0].request.filter, both);
    EXPECT_EQ(ui::qtFilter(both),
              "GPX・CSV（*.GPX,*.CSV） (*.GPX *.CSV *.gpx *.csv);;GPX（*.GPX） (*.GPX *.gpx);;"
              "CSV（*.CSV） (*.CSV *.csv)");
}

// Each dialog comes back at the datum it was last left at, whatever the other did meanwhile.
TEST_F(Exchange, ImportAndExportRememberTheirDatumApart) {
    sheet();
    const QString data = openData("KITA.MND", "MeshSize=-1\r\n");
    const QString in = path("in.csv");
    writeBytes(in, "name,lat,lon,ele\r\nA,35.5,136.5,1\r\n");
    std::vector<std::string> seen;  // each dialog's datum as it came up
    auto note = [&seen](const char* which, QDialog& d) {
        seen.push_back(std::string(which) + (d.findChild<QRadioButton*>("DatumTokyo")->isChecked()
                                                 ? " tokyo"
                                                 : " world"));
    };
    auto exportOn = [&](Datum datum) {
        forget();
        prompts->dialogScripts.push_back([&, datum](QDialog& d) {
            note("export", d);
            choose(ExchangeFormat::Gpx, datum)(d);
        });
        menu(kExportPoints);  // the file dialog is cancelled
    };
    auto importOn = [&](Datum datum) {
        forget();
        prompts->paths.push_back(in);
        prompts->dialogScripts.push_back([&, datum](QDialog& d) {
            note("import", d);
            choose(std::nullopt, datum)(d);
        });
        prompts->dialogScripts.push_back(press(Qt::Key_Escape));  // the preview
        menu(kImportPoints);
        EXPECT_EQ(prompts->ranDialogs,
                  (std::vector<QString>{"ImportDatumDialog", "ImportPreviewDialog"}));
    };
    exportOn(Datum::Tokyo);
    importOn(Datum::Tokyo);
    exportOn(Datum::Jgd2000);
    importOn(Datum::Jgd2000);
    importOn(Datum::Tokyo);
    exportOn(Datum::Jgd2000);
    importOn(Datum::Jgd2000);
    EXPECT_EQ(seen, (std::vector<std::string>{"export world", "import world", "export tokyo",
                                              "import tokyo", "import world", "export world",
                                              "import tokyo"}));
    EXPECT_EQ(readBytes(data), "MeshSize=-1\r\n");
}

}  // namespace
}  // namespace ridgemap::test
