// The command line in process: what it prints, where, and its exit status.
#include "app/cli.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../session/refusal_cases.hpp"
#include "app/language.hpp"
#include "data/document.hpp"
#include "testsystem/system.hpp"

namespace ridgemap::cli {
namespace {

using namespace std::string_literals;

struct Ran {
    int status;
    std::string out, err;
};

Ran runWith(std::initializer_list<const char*> args, bool japanese = false) {
    std::vector<const char*> argv{"ridgemap"};
    argv.insert(argv.end(), args);
    std::ostringstream out, err;
    const int status = run(static_cast<int>(argv.size()), argv.data(), out, err, japanese);
    return {status, out.str(), err.str()};
}

TEST(Locate, PrintsWhatTheComputeCommandWrites) {
    const struct {
        std::vector<const char*> args;
        const char* printed;
    } cases[] = {
        {{"--scale", "25000", "--corner", "35.4500,136.3730", "--sides", "370,370,452,452",
          "--left", "226", "--bottom", "185"},
         "35.4730 136.4115\n"},
        {{"--scale", "25000", "--corner", "35.4500,136.3730", "--sides", "369.9,370.1,451.8,452.2",
          "--right", "252.0", "--top", "220.0"},
         "35.4702 136.4049\n"},
        {{"--scale", "50000", "--corner", "35.4000,136.3000", "--sides", "369.8,369.9,451.8,452.7",
          "--left", "300.0", "--bottom", "100.0"},
         "35.4242 136.3957\n"},
        // The corner as typed: the same texts the window's fields would hold.
        {{"--scale", "25000", "--corner", "35.45,136.373", "--sides", "370,370,452,452", "--left",
          "0", "--bottom", "0"},
         "35.4500 136.3730\n"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"ridgemap", "locate"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::ostringstream out, err;
        EXPECT_EQ(run(static_cast<int>(argv.size()), argv.data(), out, err, false), kExitOk);
        EXPECT_EQ(out.str(), c.printed);
        EXPECT_EQ(err.str(), "");
    }
}

TEST(Locate, CannotComputeIsAFailureOnStandardError) {
    const Ran r = runWith({"locate", "--scale", "25000", "--corner", "35.45,136.37", "--sides",
                           "370,370,452,0", "--left", "1", "--bottom", "1"});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ridgemap: 計算出来ませんでした\n");
}

// A usage error is one line on standard error and status 2; nothing is computed.
TEST(Usage, WrongArgumentsSayWhatIsWrongInOneLine) {
    const struct {
        std::vector<const char*> args;
        const char* says;
    } cases[] = {
        {{}, "a subcommand is needed"},
        {{"--bogus"}, "--bogus"},
        {{"frobnicate"}, "frobnicate"},
        {{"locate", "--scale", "20000", "--corner", "35.45,136.37", "--sides", "1,1,1,1", "--left",
          "1", "--bottom", "1"},
         "20000"},
        {{"locate", "--scale", "25000", "--corner", "35.45,x", "--sides", "1,1,1,1", "--left", "1",
          "--bottom", "1"},
         "not a number: x"},
        {{"locate", "--scale", "25000", "--corner", "35.45", "--sides", "1,1,1,1", "--left", "1",
          "--bottom", "1"},
         "--corner"},
        {{"locate", "--scale", "25000", "--corner", "35.45,136.37", "--sides", "1,1,1,1", "--left",
          "1", "--right", "1", "--bottom", "1"},
         "--left"},
        {{"locate", "--scale", "25000", "--corner", "35.45,136.37", "--sides", "1,1,1,1", "--left",
          "1"},
         "--top"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"ridgemap"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::ostringstream out, err;
        const int status = run(static_cast<int>(argv.size()), argv.data(), out, err, false);
        SCOPED_TRACE(err.str());
        EXPECT_EQ(status, kExitUsage);
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find(c.says), std::string::npos);
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1);  // one line
    }
}

TEST(Usage, HelpSpeaksTheLocalesLanguage) {
    const Ran english = runWith({"--help"}, false);
    EXPECT_EQ(english.status, kExitOk);
    EXPECT_NE(english.out.find("Usage: ridgemap"), std::string::npos);
    EXPECT_NE(english.out.find("locate"), std::string::npos);
    const Ran japanese = runWith({"--help"}, true);
    EXPECT_NE(japanese.out.find("使い方: ridgemap"), std::string::npos);
    EXPECT_NE(japanese.out.find("サブコマンド"), std::string::npos);
    EXPECT_EQ(japanese.out.find("Usage"), std::string::npos);
    const Ran sub = runWith({"locate", "--help"}, true);
    EXPECT_EQ(sub.status, kExitOk);
    EXPECT_NE(sub.out.find("--bottom"), std::string::npos);
    EXPECT_NE(sub.out.find("対象点の下辺からの距離"), std::string::npos);
    const Ran version = runWith({"--version"});
    EXPECT_EQ(version.status, kExitOk);
    EXPECT_EQ(version.out.rfind("ridgemap ", 0), 0u);
}

TEST(Usage, TheLocaleDecidesTheLanguage) {
    // Where none is named, the system's display language decides on Windows; nothing on Linux.
    const struct {
        const char *all, *messages, *lang;
        bool japanese;
    } cases[] = {
        {"", "", "ja_JP.UTF-8", true},   {"", "", "en_US.UTF-8", false},
        {"C", "", "ja_JP.UTF-8", false}, {"", "ja_JP.eucJP", "C", true},
        {"ja_JP.UTF-8", "C", "C", true}, {"", "", "", app::displayLanguageJapanese()},
    };
    for (const auto& c : cases) {
        testsystem::setEnvironment("LC_ALL", c.all);
        testsystem::setEnvironment("LC_MESSAGES", c.messages);
        testsystem::setEnvironment("LANG", c.lang);
        EXPECT_EQ(japaneseLocale(), c.japanese) << c.all << '|' << c.messages << '|' << c.lang;
    }
}

// Export and import against real files in a scratch folder.
class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("ridgemap-cli-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    static void write(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path dir;
};

// 剣ヶ峰 and Fuji as register lays them out, and a line the reader cannot take apart.
const std::string kKengamine =
    "\x8C\x95\x83\x96\x95\xF4            35.2126 138.4339 3776    A1              1 \r\n";
const std::string kFuji = "Fuji              35.2139 138.4339 3776                      \r\n";
const std::string kDataFile = "MeshSize=-1\r\n" + kKengamine + "broken\r\n" + kFuji;

TEST_F(Files, ExportAndImportAgainGiveTheSameLines) {
    const std::string data = path("KITA.MND");
    write(data, kDataFile);
    for (const char* datum : {"jgd2000", "tokyo"}) {
        for (const char* format : {"--gpx", "--csv"}) {
            SCOPED_TRACE(std::string(datum) + format);
            const std::string out = path(format[2] == 'g' ? "out.gpx" : "out.csv");
            const Ran exported =
                runWith({"export", data.c_str(), format, "-o", out.c_str(), "--datum", datum});
            EXPECT_EQ(exported.status, kExitOk);
            EXPECT_EQ(exported.err, data + ":3: 読めない行です（空白が足りません）\n");
            const std::string into = path("NEW.MND");
            write(into, "MeshSize=-1\r\n");
            const Ran imported =
                runWith({"import", out.c_str(), "--into", into.c_str(), "--datum", datum});
            EXPECT_EQ(imported.status, kExitOk) << imported.err;
            EXPECT_EQ(read(into), "MeshSize=-1\r\n" + kKengamine + kFuji);
        }
    }
}

TEST_F(Files, ExportToStandardOutput) {
    const std::string data = path("KITA.MND");
    write(data, kDataFile);
    const Ran r = runWith({"export", data.c_str(), "--gpx"});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out.rfind("<?xml", 0), 0u);
    EXPECT_NE(r.out.find("<name>剣ヶ峰</name>"), std::string::npos);
    EXPECT_NE(r.out.find("<name>Fuji</name>"), std::string::npos);
}

// A point register would refuse keeps the whole import out; --dry-run says what would happen.
TEST_F(Files, ImportIsAllOrNone) {
    const std::string into = path("KITA.MND");
    write(into, "MeshSize=-1\r\n");
    const std::string csv = path("in.csv");
    write(csv, "name,lat,lon,ele\r\nA,35.5,136.5,100\r\nB C,35.5,136.5,100\r\n");
    const Ran refused = runWith({"import", csv.c_str(), "--into", into.c_str()});
    EXPECT_EQ(refused.status, kExitFailed);
    EXPECT_EQ(refused.err, csv + ":3: 山名に半角スペースは使えません（2番目の点「B C」）\n" +
                               "ridgemap: nothing was written\n");
    EXPECT_EQ(read(into), "MeshSize=-1\r\n");

    const Ran dry = runWith({"import", csv.c_str(), "--into", into.c_str(), "--dry-run"});
    EXPECT_EQ(dry.status, kExitFailed);
    EXPECT_EQ(dry.out, "A                 35.3000 136.3000 100                       \n");
    EXPECT_EQ(read(into), "MeshSize=-1\r\n");

    write(csv, "name,lat,lon,ele\r\nA,35.5,136.5,100\r\n");
    EXPECT_EQ(runWith({"import", csv.c_str(), "--into", into.c_str(), "--dry-run"}).status,
              kExitOk);
    EXPECT_EQ(read(into), "MeshSize=-1\r\n");
}

TEST_F(Files, FilesThatCannotBeUsedAreNamed) {
    const std::string missing = path("none.mnd");
    const Ran exported = runWith({"export", missing.c_str(), "--csv"});
    EXPECT_EQ(exported.status, kExitFailed);
    EXPECT_EQ(exported.err, missing + ": ファイルが見つかりません (ENOENT)\n");

    const std::string data = path("KITA.MND");
    write(data, kDataFile);
    const std::string folder = path("folder.gpx");
    std::filesystem::create_directory(folder);
    const Ran onFolder = runWith({"export", data.c_str(), "--gpx", "-o", folder.c_str()});
    EXPECT_EQ(onFolder.status, kExitFailed);
    EXPECT_EQ(onFolder.err, data + ":3: 読めない行です（空白が足りません）\n" + folder +
                                ": ファイルではなくフォルダーです\n");

    const std::string gpx = path("bad.gpx");
    write(gpx, "<gpx><wpt lat=\"abc\" lon=\"1\"/></gpx>");
    const Ran bad = runWith({"import", gpx.c_str(), "--into", data.c_str()});
    EXPECT_EQ(bad.status, kExitFailed);
    EXPECT_EQ(bad.err.rfind(gpx + ":1: ", 0), 0u) << bad.err;
    EXPECT_EQ(read(data), kDataFile);

    const Ran nowhere = runWith({"import", gpx.c_str(), "--into", missing.c_str()});
    EXPECT_EQ(nowhere.status, kExitFailed);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// Every line the reader cannot read and every record register would refuse, as FILE:LINE:
// reason, the points that repeat as warnings; a clean file says nothing.
TEST_F(Files, CheckNamesEveryPlace) {
    const std::string clean = path("CLEAN.MND");
    write(clean, "MeshSize=-1\r\n;memo\r\n" + kKengamine + kFuji);
    const Ran ok = runWith({"check", clean.c_str()});
    EXPECT_EQ(ok.status, kExitOk);
    EXPECT_EQ(ok.out, "");

    const std::string data = path("KITA.MND");
    const std::string sixty = "P                 35.7000 138.4339 1                         \r\n";
    const std::string letters = "Q                 35.4500 138.4339 abc                       \r\n";
    write(data, "MeshSize=-1\r\n" + kKengamine + "broken\r\n" + kKengamine + sixty + letters +
                    "R 36.1230 139.3456 1870\r\n");
    const Ran found = runWith({"check", data.c_str()});
    EXPECT_EQ(found.status, kExitFailed);
    EXPECT_EQ(found.out, data + ":2: warning: 同位置：4行\n" +
                             data + ":3: 読めない行：山名の後に半角スペースがありません\n" +
                             data + ":4: warning: 同位置：2行\n" +
                             data + ":5: 緯度の分と秒は60未満で入力してください\n" +
                             data + ":6: 標高は数値で入力してください\n" +
                             data + ":7: warning: 標高の後に半角スペースがないため、"
                                    "地形図表示では標高が0と読まれます\n");

    const Ran missing = runWith({"check", path("none.mnd").c_str()});
    EXPECT_EQ(missing.status, kExitFailed);
    EXPECT_EQ(missing.err, path("none.mnd") + ": ファイルが見つかりません (ENOENT)\n");
}

// Every record a line can hold, each refused (or not) by the one check: check names exactly the
// lines export passes over, in the same words, "-1" lines read as records and latitude 95.0000
// among them; export carries every other record. Lines that are no record, or that only repeat
// another (warnings), are another matter.
TEST_F(Files, CheckNamesWhatExportPassesOver) {
    std::string bytes = "MeshSize=-1\r\n";
    std::vector<std::string> lines;
    std::size_t carried = 0;
    for (const session::testing::RefusalCase& c : session::testing::refusalCases()) {
        const auto line = session::testing::lineOf(c.record());
        if (!line) continue;
        bytes += *line + "\r\n";
        lines.push_back(c.label);
        const auto kind = data::classifyLine(*line);
        if (!c.reason && kind == data::LineKind::Record) ++carried;
    }
    // A point an older program wrote with "-1" in its elevation, and a header in the middle.
    bytes += "X 35.1 136.1 -1\r\n-1\r\n";
    const std::string data = path("KITA.MND");
    write(data, bytes);

    const Ran checked = runWith({"check", data.c_str()});
    EXPECT_EQ(checked.status, kExitFailed);
    std::string named;
    std::istringstream out(checked.out);
    for (std::string line; std::getline(out, line);) {
        if (line.find(": warning: ") == std::string::npos) named += line + "\n";
    }
    auto lineOfCase = [&](const char* label) {
        return std::find(lines.begin(), lines.end(), label) - lines.begin() + 2;
    };
    const auto older = static_cast<long>(lines.size()) + 2;
    for (const auto& [line, reason] :
         {std::pair{lineOfCase("latitude_95"), "緯度は-90〜90度の範囲で入力してください"},
          {lineOfCase("minus_one_in_comment"), "「-1」を含むデータは読み込まれません"},
          {older, "「-1」を含むデータは読み込まれません"}}) {
        const std::string expected = data + ":" + std::to_string(line) + ": " + reason + "\n";
        EXPECT_NE(named.find(expected), std::string::npos) << expected << named;
    }
    EXPECT_EQ(named.find(":" + std::to_string(older + 1) + ":"), std::string::npos);  // header

    const std::string gpx = path("out.gpx");
    const Ran exported = runWith({"export", data.c_str(), "--gpx", "-o", gpx.c_str()});
    EXPECT_EQ(exported.status, kExitOk);
    EXPECT_EQ(exported.err, named);
    std::size_t written = 0;
    for (std::size_t p = 0; (p = read(gpx).find("<wpt ", p)) != std::string::npos; ++p) ++written;
    EXPECT_EQ(written, carried);
    ASSERT_GT(carried, 10u);
}

// Control characters from a CSV keep the whole import out; the data file keeps its bytes.
TEST_F(Files, ImportRefusesControlCharacters) {
    const std::string into = path("KITA.MND");
    write(into, "MeshSize=-1\r\n");
    const std::string csv = path("in.csv");
    write(csv, "name,lat,lon,ele\r\nA,35.5,136.5,100\r\nB\0C,35.5,136.5,1\r\n"s +
                   "D\033E,35.5,136.5,1\r\n");
    const Ran refused = runWith({"import", csv.c_str(), "--into", into.c_str()});
    EXPECT_EQ(refused.status, kExitFailed);
    std::istringstream err(refused.err);
    std::vector<std::string> said;
    for (std::string line; std::getline(err, line);) said.push_back(line);
    ASSERT_EQ(said.size(), 3u) << refused.err;
    EXPECT_EQ(said[0].rfind(csv + ":3: 山名に制御文字（NUL）は使えません", 0), 0u);
    EXPECT_EQ(said[1].rfind(csv + ":4: 山名に制御文字（ESC）は使えません", 0), 0u);
    EXPECT_EQ(said[2], "ridgemap: nothing was written");
    EXPECT_EQ(read(into), "MeshSize=-1\r\n");
}

}  // namespace
}  // namespace ridgemap::cli
