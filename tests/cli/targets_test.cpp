// The real binary handed the wrong file: what it refuses, what it says on standard error, its
// status, and that every file of the folder keeps its bytes (no temporary file left either).
// One row per case; a row names the files it needs beyond the common ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../data/testfiles.hpp"
#include "data/filelock.hpp"
#include "data/pointfile.hpp"
#include "process.hpp"
#include "testsystem/system.hpp"

namespace ridgemap::cli {
namespace {

using data::testing::TempDir;
using data::testing::writeBytes;
using testing::runBinary;

// 剣ヶ峰 and Fuji as register writes them.
const std::string kKengamine =
    "\x8C\x95\x83\x96\x95\xF4            35.2126 138.4339 3776    A1              1 \r\n";
const std::string kFuji = "Fuji              35.2139 138.4339 3776                      \r\n";
const std::string kData = "MeshSize=-1\r\n" + kKengamine + kFuji;
const std::string kGpx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<wpt lat=\"35.75\" lon=\"136.625\"><ele>1234</ele><name>Ichi</name></wpt>\n</gpx>\n";
// What the waypoint becomes in a data file of the default datum.
const std::string kIchi =
    data::layoutRecord({"Ichi", "35.4500", "136.3730", "1234", "", "", ""}).bytes;

// A file of the folder as the test sees it: a FIFO, a folder or a link is its kind, a regular
// file its bytes.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const TempDir& dir) {
    Snapshot s;
    for (const auto& e : std::filesystem::directory_iterator(dir.dir())) {
        const std::string name = e.path().filename().string();
        if (e.is_symlink()) {
            s[name] = "link to " + std::filesystem::read_symlink(e.path()).string();
        } else if (e.is_fifo()) {
            s[name] = "FIFO";
        } else if (e.is_directory()) {
            s[name] = "folder";
        } else {
            s[name] = data::testing::readBytes(e.path().string());
        }
    }
    return s;
}

// Every case starts in a folder holding these.
void makeCommonFiles(const TempDir& dir) {
    writeBytes(dir.path("K.MND"), kData);
    writeBytes(dir.path("B.MND"), "MeshSize=-1\r\nbroken\r\n");  // check has something to say
    writeBytes(dir.path("E.MND"), "");
    writeBytes(dir.path("a.gpx"), kGpx);
    writeBytes(dir.path("notes.txt"), "Notes for Sunday\r\n");
    writeBytes(dir.path("G.MND"), kGpx);  // a GPX under a data file's name
    std::filesystem::create_hard_link(dir.path("K.MND"), dir.path("L.MND"));
    static_cast<void>(testsystem::makeSymlink("K.MND", dir.path("S.MND")));
    std::filesystem::create_directory(dir.path("folder.MND"));
    for (const char* extension : {".MND", ".gpx", ".csv"}) {
        static_cast<void>(testsystem::makeSpecialFile(testsystem::text(dir.dir()),
                                                      testsystem::specialName(extension)));
    }
}

// A FIFO on Linux, a device's name on Windows.
const std::string kSpecialMnd = "@" + testsystem::specialName(".MND");
const std::string kSpecialGpx = "@" + testsystem::specialName(".gpx");
const std::string kSpecialCsv = "@" + testsystem::specialName(".csv");
const std::string kFull = "/dev/full";  // stands for the system's full device, where it has one

struct Case {
    const char* what;
    std::vector<std::string> args;  // "@" at the start of an argument stands for the folder
    int status;
    std::string err;                                           // "@" stands for the folder here too
    std::vector<std::pair<std::string, std::string>> files{};  // beyond the common ones
    std::string out{};     // where standard output goes; "": captured
    std::string locked{};  // a file whose lock the test holds meanwhile
    // Files expected to change, with their bytes (nullopt: there, whatever they hold).
    std::map<std::string, std::optional<std::string>> changed{};
};

std::string placed(const std::string& text, const std::string& dir) {
    std::string out;
    for (const char c : text) {
        if (c == '@') {
            out += dir + "/";
        } else {
            out += c;
        }
    }
    return out;
}

const std::string kSame = "読み込むファイルと書き込むファイルが同じです";
const std::string kNotFile = "通常のファイルではありません";
const std::string kNotName = "みねあるき形式（.MND, .DAT）のファイル名ではありません";
const std::string kNoOutput = "ridgemap: 標準出力に書き込めませんでした\n";
const std::string kThere = "同名のファイルがすでにあります";
const std::string kNotData =
    "みねあるき形式のデータファイルではありません（見出し、コメント、セクション、緯度と経度が数値の"
    "データのどれでもありません）";
const std::string kGpxStart = "。先頭は「<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\n…」です";

const std::vector<Case>& cases() {
    static const std::vector<Case> rows = {
        // A special file anywhere: refused at once, never waited on.
        {"special file as the data file to check",
         {"check", kSpecialMnd},
         1,
         kSpecialMnd + ": " + kNotFile + "\n"},
        {"special file as the data file to export",
         {"export", kSpecialMnd, "--csv"},
         1,
         kSpecialMnd + ": " + kNotFile + "\n"},
        {"special file as the source",
         {"import", kSpecialGpx, "--into", "@K.MND"},
         1,
         kSpecialGpx + ": " + kNotFile + "\n"},
        {"special file as the target",
         {"import", "@a.gpx", "--into", kSpecialMnd},
         1,
         kSpecialMnd + ": " + kNotFile + "\n"},
        {"special file as the output",
         {"export", "@K.MND", "--csv", "-o", kSpecialCsv},
         1,
         kSpecialCsv + ": " + kNotFile + "\n"},
        // The source or the data file as its own target.
        {"a data file into itself",
         {"import", "@K.MND", "--into", "@K.MND"},
         1,
         "@K.MND: " + kSame + "\n"},
        {"a data file into itself by a second name",
         {"import", "@L.MND", "--into", "@K.MND"},
         1,
         "@K.MND: " + kSame + "\n"},
        {"export over the data file",
         {"export", "@K.MND", "--csv", "-o", "@K.MND"},
         1,
         "@K.MND: " + kSame + "\n"},
        {"export over a hard link of it",
         {"export", "@K.MND", "--csv", "-o", "@L.MND"},
         1,
         "@L.MND: " + kSame + "\n"},
        {"export over a symbolic link to it",
         {"export", "@K.MND", "--gpx", "-o", "@S.MND"},
         1,
         "@S.MND: " + kSame + "\n"},
        // Targets that are no data file.
        {"into a text file",
         {"import", "@a.gpx", "--into", "@notes.txt"},
         1,
         "@notes.txt: " + kNotName + "\n"},
        {"into the GPX itself",
         {"import", "@a.gpx", "--into", "@a.gpx"},
         1,
         "@a.gpx: " + kNotName + "\n"},
        {"into a GPX named .MND",
         {"import", "@a.gpx", "--into", "@G.MND"},
         1,
         "@G.MND:1: みねあるき形式のデータファイルではありません（見出し、コメント、セクション、"
         "緯度と経度が数値のデータのどれでもありません）\n"},
        {"into a CSV named .DAT",
         {"import", "@a.gpx", "--into", "@C.DAT"},
         1,
         "@C.DAT:1: みねあるき形式のデータファイルではありません（見出し、コメント、セクション、"
         "緯度と経度が数値のデータのどれでもありません）\n",
         {{"C.DAT", "山名,緯度,経度\r\nA,35.1,136.1\r\n"}}},
        {"into a folder",
         {"import", "@a.gpx", "--into", "@folder.MND"},
         1,
         "@folder.MND: ファイルではなくフォルダーです\n"},
        {"into no file",
         {"import", "@a.gpx", "--into", "@none.MND"},
         1,
         "@none.MND: ファイルが見つかりません (ENOENT)\n"},
        // What is no data file, checked: one line says so and how the file begins.
        {"check of a GPX", {"check", "@a.gpx"}, 1, "@a.gpx: " + kNotName + kGpxStart + "\n"},
        {"check of a GPX named .MND",
         {"check", "@G.MND"},
         1,
         "@G.MND:1: " + kNotData + kGpxStart + "\n"},
        {"check of a text",
         {"check", "@notes.txt"},
         1,
         "@notes.txt: " + kNotName + "。先頭は「Notes for Sunday\\r\\n」です\n"},
        {"check of a folder",
         {"check", "@folder.MND"},
         1,
         "@folder.MND: ファイルではなくフォルダーです\n"},
        {"check of a FIFO of a GPX's name",
         {"check", kSpecialGpx},
         1,
         kSpecialGpx + ": " + kNotName + "\n"},
        // A new data file where something is already: nothing is replaced, nothing waited on.
        {"new over a data file", {"new", "@K.MND"}, 1, "@K.MND: " + kThere + "\n"},
        {"new over a GPX named .MND", {"new", "@G.MND"}, 1, "@G.MND: " + kThere + "\n"},
        {"new over a link", {"new", "@S.MND"}, 1, "@S.MND: " + kThere + "\n"},
        {"new over a folder", {"new", "@folder.MND"}, 1, "@folder.MND: " + kThere + "\n"},
        {"new over a FIFO", {"new", kSpecialMnd}, 1, kSpecialMnd + ": " + kThere + "\n"},
        {"new over a data file another writer holds",
         {"new", "@K.MND"},
         1,
         "@K.MND: " + kThere + "\n",
         {},
         "",
         "K.MND"},
        {"new of a name of neither kind", {"new", "@K.txt"}, 1, "@K.txt: " + kNotName + "\n"},
        {"new in no folder",
         {"new", "@none/K.MND"},
         1,
         "@none/K.MND: ファイルが見つかりません (ENOENT)\n"},
        {"skipping the refused into a text",
         {"import", "@a.gpx", "--into", "@notes.txt", "--skip-refused"},
         1,
         "@notes.txt: " + kNotName + "\n"},
        // Another writer at work.
        {"into a data file another writer holds",
         {"import", "@a.gpx", "--into", "@K.MND"},
         1,
         "@K.MND: データファイルは他のプログラムが使用中です\n",
         {},
         "",
         "K.MND"},
        // What is printed is the result: lost, the command failed.
        {"a dry run's lines to a full disk",
         {"import", "@a.gpx", "--into", "@K.MND", "--dry-run"},
         1,
         kNoOutput,
         {},
         kFull},
        {"an export to a full disk", {"export", "@K.MND", "--csv"}, 1, kNoOutput, {}, kFull},
        {"check's findings to a full disk", {"check", "@B.MND"}, 1, kNoOutput, {}, kFull},
        {"a location to a full disk",
         {"locate", "--scale", "25000", "--corner", "35.4500,136.3730", "--sides",
          "370,370,452,452", "--left", "226", "--bottom", "185"},
         1,
         kNoOutput,
         {},
         kFull},
        // The same commands where nothing is wrong: they do write.
        {"into a data file",
         {"import", "@a.gpx", "--into", "@K.MND"},
         0,
         "",
         {},
         "",
         "",
         {{"K.MND", kData + kIchi}, {"L.MND", kData}}},  // a safe save gives K.MND a new file
        {"skipping the refused into a data file",
         {"import", "@a.gpx", "--into", "@K.MND", "--skip-refused"},
         0,
         "",
         {},
         "",
         "",
         {{"K.MND", kData + kIchi}, {"L.MND", kData}}},
        {"a new data file", {"new", "@N.MND"}, 0, "", {}, "", "", {{"N.MND", "MeshSize=-1\r\n"}}},
        {"a new data file of the other kind",
         {"new", "@N.DAT"},
         0,
         "",
         {},
         "",
         "",
         {{"N.DAT", "-1\r\n"}}},
        {"into an empty data file",
         {"import", "@a.gpx", "--into", "@E.MND"},
         0,
         "",
         {},
         "",
         "",
         {{"E.MND", kIchi}}},
        {"export beside the data file",
         {"export", "@K.MND", "--gpx", "-o", "@K.gpx"},
         0,
         "",
         {},
         "",
         "",
         {{"K.gpx", std::nullopt}}},
    };
    return rows;
}

TEST(Targets, EveryWrongFileIsRefusedAndKeepsItsBytes) {
    const std::optional<std::string> full = testsystem::fullDevice();
    int skipped = 0, skippable = 0;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        TempDir dir, scratch;
        const std::string folder = testsystem::text(dir.dir());
        makeCommonFiles(dir);
        // What this system cannot make is not tried here: said, and counted below.
        const bool needsLink = std::find(c.args.begin(), c.args.end(), "@S.MND") != c.args.end();
        if (c.out == kFull || needsLink) ++skippable;
        if ((c.out == kFull && !full) ||
            (needsLink && !std::filesystem::is_symlink(dir.path("S.MND")))) {
            std::cout << "[ skipped ] " << c.what << ": "
                      << (needsLink ? testsystem::kNoSymlinks : testsystem::kNoFullDevice) << '\n';
            ++skipped;
            continue;
        }
        for (const auto& [name, bytes] : c.files) writeBytes(dir.path(name), bytes);
        const Snapshot before = snapshot(dir);

        std::optional<data::FileLock> held;
        if (!c.locked.empty()) {
            auto lock = data::FileLock::acquire(dir.path(c.locked));
            ASSERT_TRUE(lock);
            held.emplace(std::move(lock).value());
        }
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(placed(a, folder));
        const testing::Ran ran =
            runBinary(args, testsystem::text(scratch.dir()), c.out == kFull ? *full : c.out);
        held.reset();

        ASSERT_TRUE(ran.status) << "hung";
        EXPECT_EQ(*ran.status, c.status);
        EXPECT_EQ(ran.err, placed(c.err, folder));
        Snapshot expected = before;
        Snapshot after = snapshot(dir);
        for (const auto& [name, bytes] : c.changed) {
            expected[name] = bytes.value_or("any bytes");
            if (!bytes && after.count(name) != 0) after[name] = "any bytes";
        }
        EXPECT_EQ(after, expected);
    }
    // Only the rows of a full disk and a symbolic link may be left out, and only where the
    // system lacks them: Linux has both.
    EXPECT_LE(skipped, skippable);
    if (!testsystem::isWindows()) {
        EXPECT_EQ(skipped, 0);
    }
}

}  // namespace
}  // namespace ridgemap::cli
