// Damaged and hostile files, and file systems that refuse: every command ends in its message
// and every file it did not mean to change keeps its bytes.

#include <QDir>
#include <QFile>
#include <utility>
#include <vector>

#include "testsystem/system.hpp"
#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

const QString kError = "エラーメッセージ";
const std::string kRecord = "A 35.4730 136.4115 1234 \r\n";  // the sheet's centre

class BadInput : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        QTest::mouseClick(child<QRadioButton>(kScale25000), Qt::LeftButton);
        field(kSouth)->setText("35.4500");
        field(kWest)->setText("136.3730");
    }
    void open(const QString& action, const QString& f) {
        prompts->paths.push_back(f);
        menu(action);
    }
};

std::string binary() {
    std::string b;
    for (int i = 0; i < 4096; ++i) b.push_back(static_cast<char>((i * 131 + 7) % 256));
    return b;
}

// Show map on whatever bytes the current data file holds by then: the file may have been
// damaged after it was opened. Bytes that do not read as a data file are refused by the open
// command already, and the data file opened before stays current.
TEST_F(BadInput, DataFilesOfEveryShape) {
    const struct {
        const char* what;
        std::string bytes;
        const char* message;  // nullptr: shown
        const char* count;
        bool opens;  // whether the open command takes the file as it is
    } cases[] = {
        {"binary", binary(), "みねあるきデータが読み込めません：1行目", "", false},
        // The sheet the first case drew is shown: opening the good file drew its header's
        // count, which a failed show map keeps.
        {"one 10 MB line without blanks", std::string(10 << 20, 'x'),
         "みねあるきデータが読み込めません：1行目", "2", false},
        {"one 10 MB record", "A 35.4730 136.4115 1234 " + std::string(10 << 20, 'x'), nullptr, "2",
         true},
        {"NUL bytes", std::string("A\0B 35.4730 136.4115 1 \r\n", 25), nullptr, "2", false},
        {"invalid CP932", "\x80\xff\xfc 35.4730 136.4115 1 \r\n", nullptr, "2", true},
        {"UTF-8 byte-order mark", "\xef\xbb\xbfMeshSize=-1\r\n" + kRecord, nullptr, "3", true},
        {"LF only", "MeshSize=-1\n" + std::string("A 35.4730 136.4115 1234 \n"), nullptr, "3",
         true},
        {"CR only", "MeshSize=-1\r" + std::string("A 35.4730 136.4115 1234 \r"), nullptr, "3",
         true},
        {"no line end at the end", "MeshSize=-1\r\nA 35.4730 136.4115 1234 ", nullptr, "3", true},
        {"empty", "", nullptr, "0", true},
    };
    const QString good = path("good.mnd");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts->messages.clear();
        child<QLabel>(kCount)->clear();
        writeBytes(good, "MeshSize=-1\r\n");
        open(kOpenDataFile, good);
        const QString f = path("bad.mnd");
        writeBytes(f, c.bytes);
        open(kOpenDataFile, f);
        if (c.opens) {
            EXPECT_EQ(window->currentDataFile(), f);
        } else {
            ASSERT_EQ(prompts->messages.size(), 1u);
            EXPECT_EQ(prompts->messages[0],
                      (ShownMessage{"ファイルを開けませんでした", 0, kError}));
            EXPECT_EQ(window->currentDataFile(), good);
            // Damaged after it was opened: show map meets these bytes all the same.
            prompts->messages.clear();
            writeBytes(good, c.bytes);
        }
        // From the second file on a sheet is shown, and opening a file draws it on the sheet as
        // show map does, with the same message; a refused file draws nothing.
        const std::vector<ShownMessage> atOpen = std::exchange(prompts->messages, {});
        click(kShowMap);
        if (c.opens && &c != &cases[0]) {
            EXPECT_EQ(atOpen, prompts->messages);
        } else {
            EXPECT_TRUE(atOpen.empty());
        }
        if (c.message) {
            ASSERT_EQ(prompts->messages.size(), 1u);
            EXPECT_EQ(prompts->messages[0], (ShownMessage{c.message, 0, kError}));
        } else {
            EXPECT_TRUE(prompts->messages.empty());
        }
        EXPECT_EQ(labelText(kCount), c.count);
        EXPECT_TRUE(readBytes(c.opens ? f : good) == c.bytes);  // reading changes nothing
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);     // the busy cursor is gone
    }
}

TEST_F(BadInput, PointsReadFromDamagedBytesAreStillIdentified) {
    const QString f = path("bad.mnd");
    writeBytes(f, "\x80\xff\xfc 35.4730 136.4115 1 \r\n");
    open(kOpenDataFile, f);
    click(kShowMap);
    rightClick(3000, 2000);
    EXPECT_EQ(field(kShownName)->text(), QString::fromUtf8("\uFFFD\uFFFD\uFFFD "));
    EXPECT_EQ(field(kShownElevation)->text(), "1");
}

TEST_F(BadInput, SettingsFilesOfEveryShape) {
    const ShownMessage failed{"ファイルを開けませんでした", 48, kError};
    std::string eleven;
    for (int i = 0; i < 11; ++i) eleven += " 5 \r\n";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"binary", binary()},
        {"eleven lines", eleven},
        {"no lines", ""},
        {"first line not a number", "2.5万\r\nX\r\n"},
        {"UTF-8 byte-order mark", "\xef\xbb\xbf 2.5 \r\nX\r\n"},
        {"NUL in the first line", std::string(" 2\0.5 \r\n", 8)},
        {"one 10 MB line", std::string(10 << 20, '5') + "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts->messages.clear();
        field(kSheetName)->setText("unchanged");
        const QString f = path("bad.CFG");
        writeBytes(f, c.bytes);
        open(kOpenSettings, f);
        ASSERT_EQ(prompts->messages.size(), 1u);
        EXPECT_EQ(prompts->messages[0], failed);
        EXPECT_EQ(field(kSheetName)->text(), "unchanged");
        EXPECT_TRUE(readBytes(f) == c.bytes);
    }
}

TEST_F(BadInput, SavesThatCannotBeMadeLeaveEverythingWhole) {
    field(kSheetName)->setText("白山");
    for (const char* side : {kLeftSide, kRightSide, kTopSide, kBottomSide}) {
        field(side)->setText("370");
    }
    const QString plain = path("plain");
    writeBytes(plain, "keep");
    const QString folder = path("folder.CFG");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString folderBmp = path("folder.BMP");
    ASSERT_TRUE(QDir().mkpath(folderBmp));
    const QString folderMnd = path("folder.MND");
    ASSERT_TRUE(QDir().mkpath(folderMnd));
    const struct {
        const char* action;
        QString target;
        ShownMessage message;
    } cases[] = {
        {kSaveSettings, plain + "/a.CFG", {"条件設定ファイルを作成出来ませんでした", 0, kError}},
        {kSaveSettings, folder, {"条件設定ファイルを作成出来ませんでした", 0, kError}},
        {kSaveImage, plain + "/a.BMP", {"画像を保存出来ませんでした", 48, kError}},
        {kSaveImage, folderBmp, {"画像を保存出来ませんでした", 48, kError}},
        {kNewDataFile, plain + "/a.MND", {"データファイルを作成出来ませんでした", 48, kError}},
        {kNewDataFile, folderMnd, {"データファイルを作成出来ませんでした", 48, kError}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        prompts->messages.clear();
        open(c.action, c.target);  // an overwrite question, if asked, is answered Yes
        ASSERT_FALSE(prompts->messages.empty());
        EXPECT_EQ(prompts->messages.back(), c.message);
        EXPECT_EQ(readBytes(plain), "keep");
        EXPECT_TRUE(window->currentDataFile().isEmpty());  // a file not made is not current
    }
    EXPECT_EQ(QDir(path("")).entryList(QDir::Files | QDir::Hidden), QStringList{"plain"});
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// The disk fills up under register: the point is reported, not stored, and the file keeps its
// bytes. (A device such as /dev/full cannot be chosen as the data file: the open command refuses
// what is no regular file.)
TEST_F(BadInput, AppendingToAFullDiskIsReportedNotLost) {
    const QString one = path("one.mnd");  // a file of one line brings the count to 2
    writeBytes(one, "MeshSize=-1\r\n");
    open(kOpenDataFile, one);
    click(kShowMap);
    ASSERT_EQ(labelText(kCount), "2");
    field(kName)->setText("剣ヶ峰");
    field(kLatitude)->setText("35.4730");
    field(kLongitude)->setText("136.4115");
    field(kElevation)->setText("1234");
    if (!testsystem::FileSizeLimit::available()) GTEST_SKIP() << testsystem::kNoFileSizeLimit;
    {
        // Every write past 20 bytes fails, as on a full disk (EFBIG, SIGXFSZ ignored).
        const testsystem::FileSizeLimit limit(20);
        click(kRegister);
    }
    EXPECT_EQ(prompts->messages.back(), (ShownMessage{"データを登録出来ませんでした", 48, kError}));
    EXPECT_EQ(labelText(kCount), "2");
    EXPECT_EQ(window->table().entry(3).name, "");
    EXPECT_EQ(readBytes(one), "MeshSize=-1\r\n");

    if (!QFile::exists("/dev/full")) return;
    const QString device = path("full.mnd");
    ASSERT_TRUE(QFile::link("/dev/full", device));
    prompts->messages.clear();
    open(kOpenDataFile, device);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0], (ShownMessage{"ファイルを開けませんでした", 0, kError}));
    EXPECT_EQ(window->currentDataFile(), one);
}

}  // namespace
}  // namespace ridgemap::test
