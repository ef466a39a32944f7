// Damaged and hostile files, and file systems that refuse: every command ends in its message
// and every file it did not mean to change keeps its bytes.

#include <QDir>
#include <QFile>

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
        QTest::mouseClick(child<QRadioButton>("Option1"), Qt::LeftButton);
        field("Text3")->setText("35.4500");
        field("Text4")->setText("136.3730");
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
        {"one 10 MB line without blanks", std::string(10 << 20, 'x'),
         "みねあるきデータが読み込めません：1行目", "", false},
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
        child<QLabel>("Label30")->clear();
        writeBytes(good, "MeshSize=-1\r\n");
        open("MNUDO", good);
        const QString f = path("bad.mnd");
        writeBytes(f, c.bytes);
        open("MNUDO", f);
        if (c.opens) {
            EXPECT_TRUE(prompts->messages.empty());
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
        click("Command4");
        if (c.message) {
            ASSERT_EQ(prompts->messages.size(), 1u);
            EXPECT_EQ(prompts->messages[0], (ShownMessage{c.message, 0, kError}));
        } else {
            EXPECT_TRUE(prompts->messages.empty());
        }
        EXPECT_EQ(labelText(30), c.count);
        EXPECT_TRUE(readBytes(c.opens ? f : good) == c.bytes);  // reading changes nothing
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);     // the busy cursor is gone
    }
}

TEST_F(BadInput, PointsReadFromDamagedBytesAreStillIdentified) {
    const QString f = path("bad.mnd");
    writeBytes(f, "\x80\xff\xfc 35.4730 136.4115 1 \r\n");
    open("MNUDO", f);
    click("Command4");
    rightClick(3000, 2000);
    EXPECT_EQ(text1(17)->text(), QString::fromUtf8("\uFFFD\uFFFD\uFFFD "));
    EXPECT_EQ(text1(20)->text(), "1");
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
        field("Text2")->setText("unchanged");
        const QString f = path("bad.CFG");
        writeBytes(f, c.bytes);
        open("MNUJO", f);
        ASSERT_EQ(prompts->messages.size(), 1u);
        EXPECT_EQ(prompts->messages[0], failed);
        EXPECT_EQ(field("Text2")->text(), "unchanged");
        EXPECT_TRUE(readBytes(f) == c.bytes);
    }
}

TEST_F(BadInput, SavesThatCannotBeMadeLeaveEverythingWhole) {
    field("Text2")->setText("白山");
    for (int i = 2; i <= 5; ++i) text1(i)->setText("370");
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
        {"MNUJS", plain + "/a.CFG", {"条件設定ファイルを作成出来ませんでした", 0, kError}},
        {"MNUJS", folder, {"条件設定ファイルを作成出来ませんでした", 0, kError}},
        {"MNUGS", plain + "/a.BMP", {"画像を保存出来ませんでした", 48, kError}},
        {"MNUGS", folderBmp, {"画像を保存出来ませんでした", 48, kError}},
        {"MNUDS", plain + "/a.MND", {"データファイルを作成出来ませんでした", 48, kError}},
        {"MNUDS", folderMnd, {"データファイルを作成出来ませんでした", 48, kError}},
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
    open("MNUDO", one);
    click("Command4");
    ASSERT_EQ(labelText(30), "2");
    text1(6)->setText("剣ヶ峰");
    text1(7)->setText("35.4730");
    text1(8)->setText("136.4115");
    text1(9)->setText("1234");
    if (!testsystem::FileSizeLimit::available()) GTEST_SKIP() << testsystem::kNoFileSizeLimit;
    {
        // Every write past 20 bytes fails, as on a full disk (EFBIG, SIGXFSZ ignored).
        const testsystem::FileSizeLimit limit(20);
        click("Command3");
    }
    EXPECT_EQ(prompts->messages.back(), (ShownMessage{"データを登録出来ませんでした", 48, kError}));
    EXPECT_EQ(labelText(30), "2");
    EXPECT_EQ(window->table().entry(3).name, "");
    EXPECT_EQ(readBytes(one), "MeshSize=-1\r\n");

    if (!QFile::exists("/dev/full")) return;
    const QString device = path("full.mnd");
    ASSERT_TRUE(QFile::link("/dev/full", device));
    prompts->messages.clear();
    open("MNUDO", device);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0], (ShownMessage{"ファイルを開けませんでした", 0, kError}));
    EXPECT_EQ(window->currentDataFile(), one);
}

}  // namespace
}  // namespace ridgemap::test
