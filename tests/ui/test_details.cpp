// The main window's messages say why: the fixed text as the box's text, and below it the
// detail (the field and its room, the file and the line, the system's reason).
#include <QDir>
#include <QFile>

#include "data/cp932.hpp"
#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

const QString kError = QStringLiteral("エラーメッセージ");

class Details : public WindowTest {
  protected:
    void point(const QString& name, const QString& attribute = {}) {
        type(field(kName), name);
        type(field(kLatitude), "35.4730");
        type(field(kLongitude), "136.4115");
        type(field(kElevation), "1234");
        if (!attribute.isEmpty()) type(field(kAttribute), attribute);
    }
    QString dataFile(const std::string& bytes) {
        const QString f = path("KITA.MND");
        writeBytes(f, bytes);
        prompts->paths.push_back(f);
        menu(kOpenDataFile);
        return f;
    }
    const ShownMessage& last() const { return prompts->messages.back(); }
};

// A field too long for its room in the record says how much room it has, in the code page's
// bytes and in full-width characters; nothing is asked or written.
TEST_F(Details, AFieldTooLongSaysItsRoom) {
    const struct {
        QString name, attribute;
        QString text, detail;
    } cases[] = {
        {"あいうえおかきくけ", {}, "山名が長すぎます", "山名は17バイト（全角8文字）まで"},
        {"ﾋﾟｰｸﾋﾟｰｸﾋﾟｰｸﾋﾟｰｸﾋﾟｰｸ", {}, "山名が長すぎます", "山名は17バイト（全角8文字）まで"},
        {"白山", "一等", "属性が長すぎます", "属性は2バイト（全角1文字）まで"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString f = dataFile("MeshSize=-1\r\n");
        prompts->messages.clear();
        click(kClear);
        point(c.name, c.attribute);
        click(kRegister);
        ASSERT_EQ(prompts->messages.size(), 1u);
        EXPECT_EQ(last(), (ShownMessage{c.text, 48, kError}));
        EXPECT_EQ(last().detail, c.detail);
        EXPECT_EQ(readBytes(f), "MeshSize=-1\r\n");
    }
}

// A file that cannot be read or made names the file, the line where there is one, and why.
TEST_F(Details, AFileThatCannotBeReadSaysWhereAndWhy) {
    QTest::mouseClick(child<QRadioButton>(kScale25000), Qt::LeftButton);
    field(kSouth)->setText("35.4500");
    field(kWest)->setText("136.3730");
    const QString data = dataFile("MeshSize=-1\r\nA 35.4730 136.4115 1234 \r\n\r\n");
    click(kShowMap);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(last(), (ShownMessage{"みねあるきデータが読み込めません：3行目", 0, kError}));
    EXPECT_EQ(last().detail, "ファイル：" + QDir::toNativeSeparators(data) +
                                 "\n3行目: 読めない行です（空白が足りません）");

    const QString missing = path("none.CFG");
    prompts->paths.push_back(missing);
    menu(kOpenSettings);
    EXPECT_EQ(last(), (ShownMessage{"ファイルを開けませんでした", 48, kError}));
    EXPECT_EQ(last().detail, "ファイル：" + QDir::toNativeSeparators(missing) +
                                 "\nファイルが見つかりません (ENOENT)");

    const QString folder = path("folder.MND");
    ASSERT_TRUE(QDir().mkpath(folder));
    prompts->paths.push_back(folder);
    menu(kNewDataFile);
    EXPECT_EQ(last(), (ShownMessage{"データファイルを作成出来ませんでした", 48, kError}));
    EXPECT_TRUE(last().detail.startsWith("ファイル：" + QDir::toNativeSeparators(folder) + "\n"))
        << last().detail.toStdString();

    // A dialog cancelled has nothing to say beyond its message.
    prompts->paths.push_back("");
    menu(kOpenDataFile);
    EXPECT_EQ(last(), (ShownMessage{"ファイルを開けませんでした", 0, kError}));
    EXPECT_EQ(last().detail, "");
}

}  // namespace
}  // namespace ridgemap::test
