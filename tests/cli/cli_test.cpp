// The command line in process: what it prints, where, and its exit status.
#include "app/cli.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../session/refusal_cases.hpp"
#include "app/language.hpp"
#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/document.hpp"
#include "data/pointfile.hpp"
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

Ran runWith(const std::vector<std::string>& args, bool japanese = false) {
    std::vector<const char*> argv{"ridgemap"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = run(static_cast<int>(argv.size()), argv.data(), out, err, japanese);
    return {status, out.str(), err.str()};
}

std::size_t linesIn(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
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
    // A bottom side of 0 is a slip the window marks too: its warning comes first.
    EXPECT_EQ(r.err,
              "ridgemap: warning: 下辺 0 は辺の長さになりません（0より大きい長さを入力します）\n"
              "ridgemap: 計算出来ませんでした\n");
}

// The slips the window marks where they are typed are said on standard error, one line each,
// and the position is still printed as the compute button writes it.
TEST(Locate, WarnsOfSlipsAndStillPrintsThePosition) {
    const struct {
        std::vector<const char*> args;
        const char* printed;
        std::vector<std::string> warnedAbout;  // a text each warning line holds, in order
    } cases[] = {
        {{"--corner", "35.4570,136.3730", "--sides", "370,370,452,452", "--left", "226", "--bottom",
          "185"},
         "35.4840 136.4115\n",  // 45' 70" is read as 46' 10", as the window reads it
         {"35.4570"}},
        {{"--corner", "35.4500,136.3730", "--sides", "370,370,452,452", "--left", "999", "--bottom",
          "185"},
         "35.4730 136.5405\n",
         {"999"}},
        {{"--corner", "35.4500,136.3730", "--sides", "370,370,452,452", "--left", "226", "--bottom",
          "185"},
         "35.4730 136.4115\n",
         {}},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"ridgemap", "locate", "--scale", "25000"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::ostringstream out, err;
        EXPECT_EQ(run(static_cast<int>(argv.size()), argv.data(), out, err, true), kExitOk);
        EXPECT_EQ(out.str(), c.printed);
        std::istringstream lines(err.str());
        std::vector<std::string> said;
        for (std::string line; std::getline(lines, line);) said.push_back(line);
        ASSERT_EQ(said.size(), c.warnedAbout.size()) << err.str();
        for (std::size_t i = 0; i < said.size(); ++i) {
            EXPECT_TRUE(said[i].starts_with("ridgemap: 警告: ")) << said[i];
            EXPECT_NE(said[i].find(c.warnedAbout[i]), std::string::npos) << said[i];
        }
    }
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
              ("ridgemap-cli-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
    // The output is made before the records are read into it: nothing else is said.
    const Ran onFolder = runWith({"export", data.c_str(), "--gpx", "-o", folder.c_str()});
    EXPECT_EQ(onFolder.status, kExitFailed);
    EXPECT_EQ(onFolder.err, folder + ": ファイルではなくフォルダーです\n");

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

// 300,000 records, a hundred times what a map shows, out to GPX (past the 64 MiB a whole read
// once allowed) and to CSV, and back into a new data file: the same lines.
TEST_F(Files, ThreeHundredThousandRecordsGoThereAndBack) {
    std::string records;
    records.reserve(std::size_t{300000} * 66);
    for (int i = 0; i < 300000; ++i) {
        const int lat = 30 * 3600 + i % (14 * 3600);
        const int lon = 130 * 3600 + i * 7 % (15 * 3600);
        auto packed = [](int seconds, const char* pattern) {
            return core::formatNumber(
                seconds / 3600 + seconds / 60 % 60 / 100.0 + seconds % 60 / 10000.0, pattern);
        };
        const data::Layout l = data::layoutRecord({(i % 10 == 0 ? "峰" : "P") + std::to_string(i),
                                                   packed(lat, "00.0000"), packed(lon, "000.0000"),
                                                   std::to_string(100 + i % 3600), "", "01",
                                                   i % 3 == 0 ? "コメント" : ""});
        ASSERT_FALSE(l.problem);
        records += l.bytes;
    }
    const std::string data = path("BIG.MND");
    write(data, "MeshSize=-1\r\n" + records);
    for (const char* format : {"--gpx", "--csv"}) {
        SCOPED_TRACE(format);
        const std::string out = path(format[2] == 'g' ? "big.gpx" : "big.csv");
        const Ran exported = runWith({"export", data.c_str(), format, "-o", out.c_str()});
        ASSERT_EQ(exported.status, kExitOk) << exported.err;
        if (format[2] == 'g') {
            EXPECT_GT(std::filesystem::file_size(out), std::size_t{64} << 20);
        }
        const std::string into = path("NEW.MND");
        write(into, "MeshSize=-1\r\n");
        const Ran imported = runWith({"import", out.c_str(), "--into", into.c_str()});
        ASSERT_EQ(imported.status, kExitOk) << imported.err.substr(0, 1000);
        EXPECT_TRUE(read(into) == "MeshSize=-1\r\n" + records);
    }
}

// The encoding the user names reaches the reader; without one the guess stands.
TEST_F(Files, ImportTakesTheEncodingTheUserNames) {
    const std::string into = path("KITA.MND");
    write(into, "MeshSize=-1\r\n");
    const std::string csv = path("in.csv");
    // ﾃｽ in CP932 is C3 BD: valid UTF-8 for ý, which no data file can hold.
    const std::string kana = *data::encodeCp932("name,lat,lon,ele\r\nﾃｽ,35.5,136.5,1\r\n");
    const std::string stray =
        "name,lat,lon,ele\r\n北岳,35.5,136.5,1\r\n槍ヶ\xFF岳,35.5,136.5,1\r\n";
    const std::string shown =
        data::layoutRecord({"ﾃｽ", "35.3000", "136.3000", "1", "", "", ""}).bytes;
    const std::string line = data::decodeCp932(shown.substr(0, shown.size() - 2)) + "\n";
    const struct {
        std::string bytes;
        std::vector<const char*> options;
        int status;
        std::string out, err;  // err after the file's name
    } cases[] = {
        {kana,
         {},
         kExitFailed,
         "",
         ":2: 山名にファイルに書けない文字があります（1番目の点「ý」）\n"},
        {kana, {"--encoding", "cp932"}, kExitOk, line, ""},
        {kana, {"--encoding", "CP932"}, kExitOk, line, ""},
        {stray,
         {},
         kExitFailed,
         "",
         ":3: ファイルの形式が正しくありません（UTF-8 として読めないバイトがあります（この行の7"
         "バイト目。ほかは UTF-8 として読めるので Shift_JIS とは見なしません））\n"},
        {*data::encodeCp932("name,lat,lon,ele\r\n北岳,35.5,136.5,1\r\n"),
         {"--encoding", "utf-8"},
         kExitFailed,
         "",
         ":2: ファイルの形式が正しくありません（UTF-8 として読めないバイトがあります（この行の1"
         "バイト目））\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        write(csv, c.bytes);
        std::vector<const char*> argv{"ridgemap", "import",     csv.c_str(),
                                      "--into",   into.c_str(), "--dry-run"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        std::ostringstream out, err;
        EXPECT_EQ(run(static_cast<int>(argv.size()), argv.data(), out, err, false), c.status);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err.empty() ? "" : csv + c.err);
    }
    const Ran wrong =
        runWith({"import", csv.c_str(), "--into", into.c_str(), "--encoding", "sjis"});
    EXPECT_EQ(wrong.status, kExitUsage);
    EXPECT_EQ(read(into), "MeshSize=-1\r\n");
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
    EXPECT_EQ(found.out, data + ":2: warning: 同位置：4行\n" + data +
                             ":3: 読めない行：山名の後に半角スペースがありません\n" + data +
                             ":4: warning: 同位置：2行\n" + data +
                             ":5: 緯度の分と秒は60未満で入力してください\n" + data +
                             ":6: 標高は数値で入力してください\n" + data +
                             ":7: warning: 標高の後に半角スペースがないため、"
                             "地形図表示では標高が0と読まれます\n");

    const Ran missing = runWith({"check", path("none.mnd").c_str()});
    EXPECT_EQ(missing.status, kExitFailed);
    EXPECT_EQ(missing.err, path("none.mnd") + ": ファイルが見つかりません (ENOENT)\n");
}

// Every record a line can hold, each refused (or not) by the one check: check names exactly the
// lines export passes over, in the same words, "-1" lines read as records and latitude 95.0000
// among them; export carries every other record. Lines that are no record, or that only repeat
// another (warnings), are another matter; so is a NUL byte, which makes the file no data file to
// check, as to the window (CheckRefusesWhatIsNoDataFile).
TEST_F(Files, CheckNamesWhatExportPassesOver) {
    std::string bytes = "MeshSize=-1\r\n";
    std::vector<std::string> lines;
    std::size_t carried = 0;
    for (const session::testing::RefusalCase& c : session::testing::refusalCases()) {
        const auto line = session::testing::lineOf(c.record());
        if (!line || line->find('\0') != std::string::npos) continue;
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

// What is no data file is refused in one line that names it and shows how it begins, safely: a
// GPX used to give a warning for every one of its lines.
TEST_F(Files, CheckRefusesWhatIsNoDataFileInOneLine) {
    const std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\">\n" +
                            std::string(40, ' ') +
                            "<wpt lat=\"35.1\" lon=\"136.1\"><name>A</name></wpt>\n</gpx>\n";
    const std::string notData =
        "みねあるき形式のデータファイルではありません（見出し、コメント、セクション、緯度と経度が数"
        "値"
        "のデータのどれでもありません）。先頭は「";
    const std::string notName = "みねあるき形式（.MND, .DAT）のファイル名ではありません。";
    const struct {
        const char* name;
        std::string bytes;
        std::string said;  // after "PATH"
    } cases[] = {
        {"a.gpx", gpx,
         ": " + notName + "先頭は「<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\n…」です"},
        {"G.MND", gpx, ":1: " + notData + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\n…」です"},
        {"notes.txt", "Notes for Sunday\r\n",
         ": " + notName + "先頭は「Notes for Sunday\\r\\n」です"},
        {"N.MND", "Notes for Sunday\r\n", ":1: " + notData + "Notes for Sunday\\r\\n」です"},
        {"S.MND", "\x96\x6B\x83\x41\x83\x8B\x83\x76\x83\x58\r\n",
         ":1: " + notData + "北アルプス\\r\\n」です"},
        {"E.DAT", "A\x1B[31mB\r\n", ":1: " + notData + "A\\x1B[31mB\\r\\n」です"},
        {"P.MND", "\x89PNG\r\n\x1A\n"s + std::string(3, '\0') + "\rIHDR" + std::string(200, '\0'),
         ":3: みねあるき形式のデータファイルではありません（NUL バイトがあります）。先頭は「"
         "\\x89PNG\\r\\n\\x1A\\n\\x00\\x00\\x00\\rIHDR\\x00…」です"},
        {"U.MND",
         "\xFF\xFE"
         "M\0e\0s\0h\0"s,
         ":1: みねあるき形式のデータファイルではありません（NUL バイトがあります）。先頭は「"
         "\\xFF\\xFEM\\x00e\\x00s\\x00h\\x00」です"},
        // A record holding NUL: the window would not open it either. No text, so byte by byte.
        {"Z.MND", "MeshSize=-1\r\n" + kKengamine + "B\0 35.1 136.1 1\r\n"s,
         ":3: みねあるき形式のデータファイルではありません（NUL バイトがあります）。先頭は「"
         "MeshSize=-1\\r\\n\\x8C\\x95\\x83\\x96\\x95\\xF4 …」です"},
        {"empty.gpx", "", ": " + notName + "ファイルは空です"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        write(file, c.bytes);
        const Ran r = runWith({"check", file.c_str()});
        EXPECT_EQ(r.status, kExitFailed);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, file + c.said + "\n");
        EXPECT_EQ(r.err.find('\x1B'), std::string::npos);
        EXPECT_EQ(read(file), c.bytes);
    }
}

// Lines past the point table are one finding at the first of them, with how many there are;
// what else is wrong with them is still said line by line.
TEST_F(Files, CheckSaysTheLinesPastTheTableOnce) {
    std::string bytes = "MeshSize=-1\r\n";
    for (int i = 0; i < 3500; ++i) {
        char line[80];
        // Every point at a place and under a name of its own, so none repeats another.
        std::snprintf(line, sizeof line, "P%-16d 35.%02d%02d 136.%02d00 100 ", i, i % 60,
                      (i / 60) % 60, i / 3600);
        std::string record = line;
        if (i + 2 == 3201) record = "broken";
        if (i + 2 == 3301) record = "Q                 35.6000 136.3000 100 ";
        bytes += record + "\r\n";
    }
    const std::string data = path("BIG.MND");
    write(data, bytes);
    const Ran r = runWith({"check", data.c_str()});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, data + ":3001: warning: 3001行目以降の 501 行は表に入りません\n" + data +
                         ":3201: 読めない行：山名の後に半角スペースがありません\n" + data +
                         ":3301: 緯度の分と秒は60未満で入力してください\n");
    const Ran japanese = runWith({"check", data.c_str()}, true);
    EXPECT_EQ(japanese.out.rfind(data + ":3001: 警告: 3001行目以降の 501 行は表に入りません\n", 0),
              0u);

    // Line 3000 is the table's last (the header is line 1): nothing is past it.
    write(data, bytes.substr(0, bytes.find("P2999 ")));
    ASSERT_EQ(linesIn(read(data)), 3000u);
    EXPECT_EQ(runWith({"check", data.c_str()}).out, "");
}

// new makes a data file holding its header, and never touches one that is there.
TEST_F(Files, NewMakesADataFileAndLeavesAnExistingOne) {
    const std::string old = "MeshSize=-1\r\n" + kKengamine;
    write(path("OLD.MND"), old);
    write(path("notes.DAT"), "Notes for Sunday\r\n");
    const struct {
        const char* name;
        int status;
        std::string said;                 // after "PATH: "; empty: nothing said
        std::optional<std::string> file;  // afterwards; nullopt: none there
    } cases[] = {
        {"KITA.MND", kExitOk, "", "MeshSize=-1\r\n"},
        {"kita.dat", kExitOk, "", "-1\r\n"},
        {"OLD.MND", kExitFailed, "同名のファイルがすでにあります", old},
        {"notes.DAT", kExitFailed, "同名のファイルがすでにあります", "Notes for Sunday\r\n"},
        {"kita.txt", kExitFailed, "みねあるき形式（.MND, .DAT）のファイル名ではありません",
         std::nullopt},
        {"none/KITA.MND", kExitFailed, "ファイルが見つかりません (ENOENT)", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        const Ran r = runWith({"new", file.c_str()});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.said.empty() ? "" : file + ": " + c.said + "\n");
        EXPECT_EQ(std::filesystem::exists(file), c.file.has_value());
        if (c.file) {
            EXPECT_EQ(read(file), *c.file);
        }
    }
    // What new made is a data file the other commands take.
    const std::string csv = path("in.csv");
    write(csv, "name,lat,lon,ele\r\nA,35.5,136.5,100\r\n");
    EXPECT_EQ(runWith({"import", csv.c_str(), "--into", path("KITA.MND").c_str()}).status, kExitOk);
    EXPECT_EQ(runWith({"check", path("KITA.MND").c_str()}).status, kExitOk);
}

// --skip-refused appends what can be written, names the rest as warnings and succeeds; with
// --dry-run it shows what it would append. A name holding ESC reaches the terminal escaped.
TEST_F(Files, ImportSkipsTheRefusedPointsWhenAsked) {
    const std::string header = "MeshSize=-1\r\n";
    const std::string a = "A                 35.3000 136.3000 100                       ";
    const std::string d = "D                 35.3600 136.3000 100                       ";
    const std::string csv = path("in.csv");
    write(csv,
          "name,lat,lon,ele\r\nA,35.5,136.5,100\r\nB C,35.5,136.5,100\r\n"
          "\"E\x1B[31mX\",35.5,136.5,1\r\nD,35.6,136.5,100\r\n");
    const std::string refusedB = csv + ":3: 山名に半角スペースは使えません（2番目の点「B C」）\n";
    const std::string refusedE =
        csv + ":4: 山名に制御文字（ESC）は使えません（3番目の点「E<U+001B>[31mX」）\n";
    const std::string warnedB =
        csv + ":3: warning: 山名に半角スペースは使えません（2番目の点「B C」）\n";
    const std::string warnedE =
        csv + ":4: warning: 山名に制御文字（ESC）は使えません（3番目の点「E<U+001B>[31mX」）\n";
    const std::string into = path("KITA.MND");
    const struct {
        std::vector<std::string> flags;
        int status;
        std::string out, err, file;
    } cases[] = {
        {{}, kExitFailed, "", refusedB + refusedE + "ridgemap: nothing was written\n", header},
        {{"--skip-refused", "--dry-run"}, kExitOk, a + "\n" + d + "\n", warnedB + warnedE, header},
        {{"--dry-run", "--skip-refused"}, kExitOk, a + "\n" + d + "\n", warnedB + warnedE, header},
        {{"--skip-refused"}, kExitOk, "", warnedB + warnedE, header + a + "\r\n" + d + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags.empty() ? "all or none" : c.flags.front());
        write(into, header);
        std::vector<std::string> args{"import", csv, "--into", into};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const Ran r = runWith(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.err.find('\x1B'), std::string::npos);
        EXPECT_EQ(read(into), c.file);
    }

    // Nothing left to append is no failure either; the warnings are Japanese in Japanese.
    write(into, header);
    write(csv, "name,lat,lon,ele\r\nB C,35.5,136.5,100\r\n");
    const Ran none = runWith({"import", csv, "--into", into, "--skip-refused"}, true);
    EXPECT_EQ(none.status, kExitOk);
    EXPECT_EQ(none.err, csv + ":2: 警告: 山名に半角スペースは使えません（1番目の点「B C」）\n");
    EXPECT_EQ(read(into), header);
}

// The encoding the user names holds for the points --skip-refused keeps as for those it names:
// the file reads as UTF-8, so the guess would take ﾃｽ for ý and refuse it with the rest.
TEST_F(Files, ImportSkipsTheRefusedPointsOfAFileInTheEncodingNamed) {
    const std::string header = "MeshSize=-1\r\n";
    const std::string into = path("KITA.MND");
    const std::string csv = path("in.csv");
    write(csv, *data::encodeCp932("name,lat,lon,ele\r\nﾃｽ,35.5,136.5,1\r\nB C,35.5,136.5,2\r\n"));
    const std::string kept =
        data::layoutRecord({"ﾃｽ", "35.3000", "136.3000", "1", "", "", ""}).bytes;
    const std::string warned =
        csv + ":3: warning: 山名に半角スペースは使えません（2番目の点「B C」）\n";
    for (const bool dry : {true, false}) {
        SCOPED_TRACE(dry);
        write(into, header);
        std::vector<std::string> args{"import",     csv,     "--into",        into,
                                      "--encoding", "cp932", "--skip-refused"};
        if (dry) args.emplace_back("--dry-run");
        const Ran r = runWith(args);
        EXPECT_EQ(r.status, kExitOk);
        EXPECT_EQ(r.err, warned);
        EXPECT_EQ(r.out, dry ? data::decodeCp932(kept.substr(0, kept.size() - 2)) + "\n" : "");
        EXPECT_EQ(read(into), dry ? header : header + kept);
    }
}

// A target that is not there is said before anything is read: a dry run, or an import with no
// point to append, would otherwise succeed where the import itself fails.
TEST_F(Files, ImportIntoNoFileFailsEvenWithNothingToWrite) {
    const std::string csv = path("in.csv");
    const std::string missing = path("none.MND");
    for (const char* rows : {"name,lat,lon\r\n", "name,lat,lon\r\nA,35.5,136.5\r\n"}) {
        write(csv, rows);
        for (const bool dry : {false, true}) {
            std::vector<std::string> args{"import", csv, "--into", missing};
            if (dry) args.emplace_back("--dry-run");
            const Ran r = runWith(args);
            EXPECT_EQ(r.status, kExitFailed) << rows << dry;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, missing + ": ファイルが見つかりません (ENOENT)\n");
            EXPECT_FALSE(std::filesystem::exists(missing));
        }
    }
}

}  // namespace
}  // namespace ridgemap::cli
