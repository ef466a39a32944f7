// CSV: the bytes written for a table of points, the headers and quoting of files from elsewhere,
// and every kind of bad file with its message and place.
#include "data/csv.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "data/cp932.hpp"
#include "data/exchangetext.hpp"
#include "exchange_samples.hpp"
#include "testfiles.hpp"

namespace ridgemap::data {
namespace {

using testing::readAt;
using testing::readBytes;
using testing::samplePoints;
using testing::TempDir;
using testing::writeBytes;

// The expected bytes for the points samplePoints() returns, in their order, shared by the tests
// that write and the tests that read back, so a change to a sample point must be made here too.
// The packed and decimal columns differ on purpose: 35.2138 is 35°21'38", about 35.3606, beside a
// decimal 35.3637667, so neither column can be filled from the other by changing units alone.
const std::string kSampleCsv =
    "\xEF\xBB\xBF"
    "山名,緯度(度分秒),経度(度分秒),緯度,経度,標高,インデックス,属性,コメント\r\n"
    "剣ヶ峰 ,35.2138,138.4338,35.3637667,138.7240083,3776,53383614,01,日本最高地点\r\n"
    "@,36.1717,137.3853,36.2913806,137.6449917,,,,\r\n"
    "槍ヶ岳,36.2026,137.3857,36.3437583,137.6461139,3180,,02,\"北鎌尾根, \"\"大槍\"\"の肩\"\r\n"
    "A&B<C>岳,35.4512,136.3805,35.7565361,136.6316917,1234.5,,,\r\n"
    "GPS 点,,,-33.8567844,151.2152967,1520.25,,,from GPS\r\n";

// Sets just the name, position and place in the file; elevation, texts and exact stay as
// ExchangePoint starts them. item counts the points read from 1, while line is the line of the
// file where the row starts, so the two drift apart when rows are skipped or span lines.
ExchangePoint point(std::string name, double lat, double lon, long item, long line) {
    ExchangePoint p;
    p.name = std::move(name);
    p.latitude = lat;
    p.longitude = lon;
    p.item = item;
    p.line = line;
    return p;
}

// Takes the point by value and hands back the altered copy, so one base point can serve many cases
// without a change leaking from one into the next.
template <class Change>
ExchangePoint with(ExchangePoint p, Change change) {
    change(p);
    return p;
}

TEST(CsvWrite, SampleTableByteForByte) {
    const auto points = samplePoints();
    const Result<std::string> bytes = csvBytes(points);
    ASSERT_TRUE(bytes.ok()) << bytes.error().description();
    EXPECT_EQ(*bytes, kSampleCsv);
}

// Follows the comment field through csvBytes. A comma, a quote or a line break brings quotes
// around the field; blanks at the ends, single quotes, semicolons and tabs do not.
TEST(CsvWrite, QuotesWhatWouldSplitAFieldAndNothingElse) {
    struct Case {
        std::string comment;
        std::string field;  // as written
    };
    // Quotes inside a quoted field are doubled. CR LF and a lone CR both come out as one LF, so
    // these comments do not come back with the bytes they went in with.
    const std::vector<Case> cases = {
        {"plain text", "plain text"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\nlines\""},  // a line break in a field reads back as LF
        {"cr\ronly", "\"cr\nonly\""},
        {" blanks kept ", " blanks kept "},
        {"'single' ;semi; \ttab", "'single' ;semi; \ttab"},
    };
    for (const Case& c : cases) {
        ExchangePoint p = point("n", 1, 2, 0, 0);
        p.comment = c.comment;
        const std::vector<ExchangePoint> points{p};
        const Result<std::string> bytes = csvBytes(points);
        ASSERT_TRUE(bytes.ok());
        // Everything after the first CR LF is the point's row, as the header holds no line break
        // itself. The row has nine fields: two empty packed ones after the name, the degrees with
        // seven decimals, three empty ones, then the comment.
        EXPECT_EQ(bytes->substr(bytes->find("\r\n") + 2),
                  "n,,,1.0000000,2.0000000,,,," + c.field + "\r\n");
    }
}

TEST(CsvWrite, RefusesPointsItCannotWrite) {
    // The third sample, 槍ヶ岳, has packed texts and therefore an exact record, which the last case
    // needs: it writes through p.exact, and that would be undefined on an empty one.
    const ExchangePoint good = samplePoints()[2];
    // Each case spoils one value. The last one touches the comment inside exact and leaves the
    // point's own comment alone, so it shows that the texts of exact are checked as well; the byte
    // FF cannot occur in UTF-8.
    const std::vector<std::pair<ExchangePoint, std::string>> cases = {
        {with(good, [](ExchangePoint& p) { p.latitude = -91; }),
         "ファイルの形式が正しくありません（2番目の地点「槍ヶ岳」の緯度が -90〜90 "
         "の範囲にありません）"},
        {with(good, [](ExchangePoint& p) { p.longitude = 200; }),
         "ファイルの形式が正しくありません（2番目の地点「槍ヶ岳」の経度が -180〜180 "
         "の範囲にありません）"},
        {with(good, [](ExchangePoint& p) { p.exact->comment = "\xFF"; }),
         "ファイルに書けない文字があります（2番目の地点「槍ヶ岳」のコメントが UTF-8 "
         "ではありません）"},
    };
    for (const auto& [bad, description] : cases) {
        // A good point goes first so that the bad one is second, which is the 2番目 of the messages:
        // they count from 1. One bad point makes the whole result an error, with no bytes for the
        // good one.
        const std::vector<ExchangePoint> points{good, bad};
        const Result<std::string> bytes = csvBytes(points);
        ASSERT_FALSE(bytes.ok());
        EXPECT_EQ(bytes.error().description(), description);
    }
}

TEST(CsvWrite, ReplacesTheFileWhole) {
    TempDir dir;
    const std::string path = dir.path("points.csv");
    writeBytes(path, "old");
    const auto points = samplePoints();
    ASSERT_TRUE(writeCsv(path, points).ok());
    EXPECT_EQ(readBytes(path), kSampleCsv);
    // The listing shows that no helper file is left beside the target once the write has
    // succeeded.
    EXPECT_EQ(dir.listing(), std::set<std::string>{"points.csv"});
    // A disk that fills up when many buffers of a large file are already written keeps the file.
    std::vector<ExchangePoint> many;
    // Five sample rows take 346 bytes, so 6000 rows come to about 415 KB, twice the limit set
    // below. The write therefore fails midway and not at its first bytes.
    for (int i = 0; i < 6000; ++i)
        many.push_back(points[static_cast<std::size_t>(i) % points.size()]);
    if (testing::FileSizeLimit::available()) {
        // The limit lives in this block alone, so its destructor has run before the file is
        // compared below. Where the limit is not available the failing write is skipped, and the
        // checks after it look at the first write again.
        testing::FileSizeLimit limit(200 << 10);
        const Status full = writeCsv(path, many);
        ASSERT_FALSE(full.ok());
        EXPECT_EQ(full.error().kind, ErrorKind::DiskFull);
    }
    // The earlier content must survive the failed write in full, which rules out truncating or
    // overwriting the target in place. The listing after it shows that the half-written data has
    // been removed too.
    EXPECT_EQ(readBytes(path), kSampleCsv);
    EXPECT_EQ(dir.listing(), std::set<std::string>{"points.csv"});
    const Status folder = writeCsv(dir.dir().string(), points);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().description(), "ファイルではなくフォルダーです");
}

TEST(CsvRead, OurFileGivesEveryRecordBack) {
    const Result<ExchangeRead> r = readCsvFromBytes(kSampleCsv);
    ASSERT_TRUE(r.ok()) << r.error().description();
    const auto points = samplePoints();
    ASSERT_EQ(r->points.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(r->points[i],
                  readAt(points[i], static_cast<long>(i) + 1, static_cast<long>(i) + 2))
            << i;
    }
    EXPECT_TRUE(r->warnings.empty());
}

// Each case is a header with a single row, compared as a whole point, so a column put into the
// wrong field shows, and so does an exact record that should not be there.
TEST(CsvRead, HeadersInEitherLanguageAndWidth) {
    struct Case {
        std::string header;
        std::string row;
        ExchangePoint expected;
    };
    // What the name and the two decimal columns give by themselves. Cases that add nothing to it
    // expect exactly this, with exact left empty.
    const ExchangePoint base = point("北岳", 35.675, 138.2388889, 1, 2);
    const std::vector<Case> cases = {
        {"name,lat,lon", "北岳,35.675,138.2388889", base},
        {"Name,Latitude,Longitude,Elevation,Index,Attribute,Comment",
         "北岳,35.675,138.2388889,3193,A1,02,二番目",
         with(base,
              [](ExchangePoint& p) {
                  p.elevation = 3193;
                  p.index = "A1";
                  p.attribute = "02";
                  p.comment = "二番目";
              })},
        {"LAT,LNG,TITLE,NAME,ALT,CMT", "35.675,138.2388889,x,北岳,3193,c",
         with(base,
              [](ExchangePoint& p) {
                  // TITLE stands before NAME in this header but gives way to it: the name is 北岳
                  // and the x is dropped.
                  p.elevation = 3193;
                  p.comment = "c";
              })},
        {"名前,緯度,経度,標高(m),ｲﾝﾃﾞｯｸｽ,属性,ｺﾒﾝﾄ", "北岳,35.675,138.2388889,3193,i,a,c",
         with(base,
              [](ExchangePoint& p) {
                  p.elevation = 3193;
                  p.index = "i";
                  p.attribute = "a";
                  p.comment = "c";
              })},
        // Packed texts alone give the position too: 35°40'30", 138°14'20".
        {"山名,緯度（度分秒）,経度（度分秒）", "北岳,35.4030,138.1420",
         with(base,
              [](ExchangePoint& p) {
                  // The expected degrees are the total seconds over 3600: 35*3600 + 40*60 + 30 =
                  // 128430 and 138*3600 + 14*60 + 20 = 497660. The packed texts go into exact just
                  // as they stand in the cells.
                  p.latitude = 128430.0 / 3600.0;
                  p.longitude = 497660.0 / 3600.0;
                  p.exact = Record{"北岳", "35.4030", "138.1420", "", "", "", ""};
              })},
        {"ｎａｍｅ,Ｌａｔ　（ＤＭＳ）,lon_dms,long", "北岳,35.4030,138.1420,138.2388889",
         with(base,
              [](ExchangePoint& p) {
                  // Each axis finds its own source. There is no decimal latitude column, so the
                  // latitude comes from the packed text, while the longitude stays at the base's
                  // 138.2388889 from the long column.
                  p.latitude = 128430.0 / 3600.0;
                  p.exact = Record{"北岳", "35.4030", "138.1420", "", "", "", ""};
              })},
        // Both kinds: the packed texts are the record's, the decimal degrees the position.
        {"地点名,緯度(度分秒),経度(度分秒),緯度(WGS84),経度(WGS84)",
         "北岳,35.3949,138.1432,35.675,138.2388889",
         with(base,
              [](ExchangePoint& p) {
                  // The two kinds disagree here, since 35.3949 is 35°39'49" or about 35.6636 and
                  // the decimal column says 35.675. A reader that took the position from the
                  // packed text would fail this case.
                  p.exact = Record{"北岳", "35.3949", "138.1432", "", "", "", ""};
              })},
        // A packed cell left empty gives no exact texts; the decimal columns hold the position.
        {"名称,緯度(度分秒),経度(度分秒),緯度,経度", "北岳,35.3949,,35.675,138.2388889", base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const Result<ExchangeRead> r = readCsvFromBytes(c.header + "\r\n" + c.row + "\r\n");
        ASSERT_TRUE(r.ok()) << r.error().description();
        ASSERT_EQ(r->points.size(), 1u);
        EXPECT_EQ(r->points[0], c.expected);
    }
}

// Unknown columns do not stop the reading; each gives one warning with its place counted from 1.
// The second latitude column loses to the first, and an elevation marked as degrees, minutes and
// seconds is no elevation column. Their cells hold 35.0 and 1, so a value taken from the wrong
// column would show.
TEST(CsvRead, ColumnsItDoesNotKnowAreWarnedAbout) {
    const Result<ExchangeRead> r = readCsvFromBytes(
        "No,Latitude,Longitude,Name,Altitude,Description,緯度,標高(度分秒)\n"
        "1,35.675,138.2388889,北岳,3193,d,35.0,1\n");
    ASSERT_TRUE(r.ok()) << r.error().description();
    EXPECT_EQ(r->points,
              std::vector<ExchangePoint>{with(point("北岳", 35.675, 138.2388889, 1, 2),
                                              [](ExchangePoint& p) { p.elevation = 3193; })});
    EXPECT_EQ(r->warnings, (std::vector<std::string>{
                               "列「No」（1列目）は読み込みません",
                               "列「Description」（6列目）は読み込みません",
                               "列「緯度」（7列目）は列「Latitude」と同じ項目なので読み込みません",
                               "列「標高(度分秒)」（8列目）は読み込みません",
                           }));
}

// What a file without the mark is taken as: UTF-8 when it is UTF-8, CP932 when it is mostly not,
// and neither when it is UTF-8 with a stray byte, which CP932 would make other texts of
// (槍ヶ岳 -> 讒阪Ω蟯ｳ); the user's word overrides the guess, the mark does not give way.
TEST(CsvRead, EncodingsTheGuessTellsApart) {
    const std::string header = "name,lat,lon\r\n";
    const std::string stray = header + "北岳,1,2\r\n槍ヶ\xFF岳,3,4\r\n";  // line 3, its 7th byte
    // CP932 kanji make byte pairs that are valid UTF-8: 緯度 is 88 DC 93 78, DC 93 is U+0713.
    const std::string cp932 = *encodeCp932("山名,緯度,経度\r\n北岳,1,2\r\n");
    // These two checks guard the sample itself: the pair must really be in the CP932 bytes and
    // must really be valid UTF-8, or the case below would pass without testing the guess.
    ASSERT_NE(cp932.find("\xDC\x93"), std::string::npos);
    ASSERT_EQ(detail::firstInvalidUtf8("\xDC\x93"), std::nullopt);
    // Two half-width katakana whose bytes are also a valid UTF-8 character: ﾃｽ is C3 BD, ý.
    const std::string kana = *encodeCp932(header + "ﾃｽ,1,2\r\n");
    ASSERT_EQ(decodeCp932("\xC3\xBD"), "ﾃｽ");
    // The last clause, on not taking the file for Shift_JIS, belongs to the guess; when the user
    // or the mark has settled on UTF-8 the message ends after the byte's place.
    const std::string refused =
        "3行目: ファイルの形式が正しくありません（UTF-8 として読めないバイトがあります（この行の"
        "7バイト目。ほかは UTF-8 として読めるので Shift_JIS とは見なしません））";
    const struct {
        const char* label;
        std::string bytes;
        TextEncoding encoding;
        std::string expected;  // the last point's name, or the error's description
    } cases[] = {
        {"UTF-8 without the mark", header + "北岳,1,2\r\n", TextEncoding::Guess, "北岳"},
        {"UTF-8 with the mark", "\xEF\xBB\xBF" + header + "北岳,1,2\r\n", TextEncoding::Guess,
         "北岳"},
        {"CP932 with pairs that are UTF-8", cp932, TextEncoding::Guess, "北岳"},
        {"CP932 half-width katakana", *encodeCp932(header + "ﾔﾘｶﾞﾀｹ,1,2\r\n"), TextEncoding::Guess,
         "ﾔﾘｶﾞﾀｹ"},
        {"CP932 whose second bytes are backslashes", *encodeCp932(header + "表ソ能,1,2\r\n"),
         TextEncoding::Guess, "表ソ能"},
        {"UTF-8 with a stray byte", stray, TextEncoding::Guess, refused},
        {"UTF-8 cut inside its last character", header + "北岳,1,\xE5\xB2", TextEncoding::Guess,
         "2行目: ファイルの形式が正しくありません（UTF-8 として読めないバイトがあります（この行の"
         "10バイト目。ほかは UTF-8 として読めるので Shift_JIS とは見なしません））"},
        {"the stray byte read as the user says", stray, TextEncoding::Cp932,
         decodeCp932("槍ヶ\xFF岳")},
        {"CP932 read as UTF-8 as the user says", cp932, TextEncoding::Utf8,
         "1行目: ファイルの形式が正しくありません（UTF-8 として読めないバイトがあります（この行の"
         "1バイト目））"},
        {"katakana that read as UTF-8", kana, TextEncoding::Guess, "ý"},
        {"... and as CP932", kana, TextEncoding::Cp932, "ﾃｽ"},
        {"the mark against the user's CP932", "\xEF\xBB\xBF" + header + "北岳,1,2\r\n",
         TextEncoding::Cp932, "北岳"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<ExchangePoint> points;
        // The points are collected by the receiver, which returns an empty Status to ask for the
        // next row. Rows before a bad one may thus have been received although the call as a whole
        // fails.
        const auto r = readCsvPoints(
            ExchangeSource::memory(c.bytes),
            [&](ExchangePoint&& p) {
                points.push_back(std::move(p));
                return Status{};
            },
            c.encoding);
        // The outcome picks what expected is compared with. A case meant to fail that succeeds
        // compares a point's name with an error text, and the other way round, so a wrong outcome
        // cannot pass.
        if (r.ok()) {
            ASSERT_FALSE(points.empty());
            EXPECT_EQ(points.back().name, c.expected);
        } else {
            EXPECT_EQ(r.error().description(), c.expected);
        }
    }
}

// The file comes a piece at a time: a row, a doubled quote, a CR LF or a character that the end of
// a piece cuts reads as it would whole, and a stray byte is placed by its line and byte all the
// same.
TEST(CsvRead, RowsAndCharactersWhereverThePiecesEnd) {
    constexpr std::size_t kPiece = detail::ChunkReader::kPiece;
    const std::string header = "name,lat,lon,comment\r\n";
    // Puts in one short text what a cut can damage: doubled quotes, a comma and a CR LF inside
    // quotes, three-byte characters, and a last row with no line end.
    const std::string tail =
        "\"q \"\"x\"\", y\",1,2,\"c\r\nd\"\r\n"  // lines 3 and 4
        "槍ヶ岳,3,4,\r\n"                        // line 5
        "e,5,6,f";                               // line 6, no line end
    // The z's fill the first row so that everything before rest is kPiece - into bytes long; the 2
    // is the row's CR LF. into plus the header, start and those 2 bytes must not exceed kPiece, or
    // the unsigned subtraction wraps to a huge length.
    auto file = [&](std::size_t into, const std::string& rest) {
        // A first row long enough that the first piece ends into bytes into the rest.
        const std::string start = "filler,0,0,";
        return header + start + std::string(kPiece - into - header.size() - start.size() - 2, 'z') +
               "\r\n" + rest;
    };
    TempDir dir;
    const std::string path = dir.path("pieces.csv");
    // Moves the cut through the tail one byte at a time, from just before its first byte to just
    // after its last.
    for (std::size_t into = 0; into <= tail.size(); ++into) {
        SCOPED_TRACE(into);
        const std::string bytes = file(into, tail);
        ASSERT_EQ(bytes.substr(kPiece - into), tail);
        // The filler is ASCII and keeps its length in CP932, so the cut starts from the same place
        // in the tail. The kanji take two bytes there and not three, which puts the cut at other
        // points inside the characters.
        for (const std::string& encoded : {bytes, *encodeCp932(bytes)}) {
            writeBytes(path, encoded);
            // Memory and disk go through the same checks; the file has to be written first, since
            // both results are made when this loop begins.
            for (const Result<ExchangeRead>& r : {readCsvFromBytes(encoded), readCsv(path)}) {
                ASSERT_TRUE(r.ok()) << r.error().description();
                ASSERT_EQ(r->points.size(), 4u);
                EXPECT_EQ(r->points[1].name, "q \"x\", y");
                EXPECT_EQ(r->points[1].comment, "c\nd");
                EXPECT_EQ(r->points[1].line, 3);
                EXPECT_EQ(r->points[2].name, "槍ヶ岳");
                EXPECT_EQ(r->points[2].comment, "");
                EXPECT_EQ(r->points[3].comment, "f");
                EXPECT_EQ(r->points[3].line, 6);
            }
        }
        // The stray byte on line 5, its 7th byte, in UTF-8 read as such.
        const std::string stray = file(into, "\"q\",1,2,\"c\r\nd\"\r\n槍ヶ\xFF岳,3,4,\r\n");
        const Result<ExchangeRead> r = readCsvFromBytes(stray);
        ASSERT_FALSE(r.ok());
        // Line and byte are counted from the start of the file and of the line, not of the piece:
        // the two characters before the stray byte take 6 bytes, wherever the cut falls.
        EXPECT_EQ(r.error().line, 5);
        EXPECT_NE(r.error().detail.find("（この行の7バイト目。"), std::string::npos)
            << r.error().detail;
    }
}

// Each row goes on as soon as it is read; the receiver's error ends the reading there.
TEST(CsvRead, RowsAreHandedOnAsTheyAreRead) {
    std::vector<std::string> received;
    const auto r = readCsvPoints(ExchangeSource::memory("name,lat,lon\nA,1,1\nB,1,1\nC,1,1\n"),
                                 [&](ExchangePoint&& p) {
                                     received.push_back(p.name);
                                     if (received.size() == 2) {
                                         return Status(Error{ErrorKind::CannotConvert, 3});
                                     }
                                     return Status{};
                                 });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), Error(ErrorKind::CannotConvert, 3));
    EXPECT_EQ(received, (std::vector<std::string>{"A", "B"}));
}

TEST(CsvRead, QuotingLineBreaksAndEmptyRows) {
    const std::string bytes =
        "name,lat,lon,comment\n"
        "\"a, \"\"b\"\"\",1,2,\"first\r\nsecond\"\n"  // rows 2 and 3
        ",,,\n"                                       // what spreadsheets write below data
        "\n"
        "c,3,4,\"\"\r"  // line 6, a lone CR as line end
        "d,5,6,tail";   // line 7, no line end at all
    const Result<ExchangeRead> r = readCsvFromBytes(bytes);
    ASSERT_TRUE(r.ok()) << r.error().description();
    const std::vector<ExchangePoint> expected = {
        with(point("a, \"b\"", 1, 2, 1, 2), [](ExchangePoint& p) { p.comment = "first\nsecond"; }),
        point("c", 3, 4, 2, 6),
        with(point("d", 5, 6, 3, 7), [](ExchangePoint& p) { p.comment = "tail"; }),
    };
    EXPECT_EQ(r->points, expected);
}

TEST(CsvRead, BadFilesNameTheLineAndTheColumn) {
    struct Case {
        const char* label;
        std::string bytes;
        ErrorKind kind;
        long line;
        std::string description;
    };
    const std::string header = "山名,緯度(度分秒),経度(度分秒),緯度,経度,標高\r\n";
    const std::string good = "北岳,35.3949,138.1432,35.675,138.2388889,3193\r\n";  // line 2
    const std::vector<Case> cases = {
        {"empty", "", ErrorKind::BadFormat, 0,
         "ファイルの形式が正しくありません（見出しの行がありません（空のファイルです））"},
        {"header only", header, ErrorKind::BadFormat, 0,
         "ファイルの形式が正しくありません（見出しの後に地点の行がありません）"},
        {"no known header", "\n\nNo,X,Y\r\n1,2,3\r\n", ErrorKind::BadFormat, 3,
         "3行目: "
         "ファイルの形式が正しくありません（見出しに山名・緯度・経度の列がありません（見出し: "
         "「No」「X」「Y」））"},
        {"no longitude", "山名,緯度\r\n北岳,35\r\n", ErrorKind::BadFormat, 1,
         "1行目: ファイルの形式が正しくありません（見出しに経度の列がありません（見出し: 「山名」"
         "「緯度」））"},
        {"a field too many", header + good + good.substr(0, good.size() - 2) + ",x\r\n",
         ErrorKind::BadFormat, 3,
         "3行目: ファイルの形式が正しくありません（欄の数（7）が見出し（6）と違います）"},
        {"a field too few", header + good + "北岳,35.3949,138.1432\r\n", ErrorKind::BadFormat, 3,
         "3行目: ファイルの形式が正しくありません（欄の数（3）が見出し（6）と違います）"},
        {"packed not a number", header + good + "北岳,35.39.49,138.1432,,,\r\n",
         ErrorKind::NotANumber, 3, "3行目: 数値ではありません（「緯度(度分秒)」の欄「35.39.49」）"},
        {"decimal not a number", header + good + "北岳,,,35.675,E138,\r\n", ErrorKind::NotANumber,
         3, "3行目: 数値ではありません（「経度」の欄「E138」）"},
        {"no latitude at all", header + good + "北岳,,138.1432,,138.2,\r\n", ErrorKind::NotANumber,
         3, "3行目: 数値ではありません（「緯度」の欄が空です）"},
        {"elevation not a number", header + good + "北岳,,,35.675,138.2,3193m\r\n",
         ErrorKind::NotANumber, 3, "3行目: 数値ではありません（「標高」の欄「3193m」）"},
        {"decimal out of range", header + good + "北岳,,,35.675,-181,\r\n", ErrorKind::BadFormat, 3,
         "3行目: ファイルの形式が正しくありません（「経度」の欄「-181」が -180〜180 度の範囲にあり"
         "ません）"},
        {"packed out of range", header + good + "北岳,90.0001,138.1432,,,\r\n",
         ErrorKind::BadFormat, 3,
         "3行目: ファイルの形式が正しくありません（「緯度(度分秒)」の欄「90.0001」が -90〜90 度の"
         "範囲にありません）"},
        {"decimal degrees in a packed column", header + good + "北岳,35.7512,138.1432,,,\r\n",
         ErrorKind::BadFormat, 3,
         "3行目: ファイルの形式が正しくありません（「緯度(度分秒)」の欄「35.7512」の分か秒が 60 "
         "以上です）"},
        {"seconds of 60", header + good + "北岳,35.3949,138.1460,,,\r\n", ErrorKind::BadFormat, 3,
         "3行目: ファイルの形式が正しくありません（「経度(度分秒)」の欄「138.1460」の分か秒が 60 "
         "以上です）"},
        {"unterminated quote", header + good + "\"北岳,35.3949,138.1432,,,\r\n" + good,
         ErrorKind::BadFormat, 3,
         "3行目: ファイルの形式が正しくありません（引用符（\"）で始まる欄が閉じていません）"},
        {"text after a closing quote", header + good + "\"北\"岳,35.3949,138.1432,,,\r\n",
         ErrorKind::BadFormat, 3,
         "3行目: ファイルの形式が正しくありません（引用符（\"）で囲んだ欄の後に文字があります）"},
        {"marked UTF-8 that is not", "\xEF\xBB\xBF" + header + good + "\x96\x6B,1,2,,,\r\n",
         ErrorKind::BadFormat, 3,
         "3行目: ファイルの形式が正しくありません（UTF-8 として読めないバイトがあります（この行の"
         "1バイト目））"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result<ExchangeRead> r = readCsvFromBytes(c.bytes);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, c.kind);
        EXPECT_EQ(r.error().line, c.line);
        EXPECT_EQ(r.error().description(), c.description);
    }
}

TEST(CsvRead, FilesOnDiskAndTheSizeLimit) {
    TempDir dir;
    const std::string path = dir.path("points.csv");
    writeBytes(path, kSampleCsv);
    const Result<ExchangeRead> r = readCsv(path);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->points.size(), 5u);

    // Past what a whole read once allowed (64 MiB) the file streams on; a row of 100 MB is what
    // stops it, at the longest a row may be.
    ASSERT_EQ(::truncate(path.c_str(), 100L << 20), 0);  // sparse: NUL bytes, and no disk used
    const Result<ExchangeRead> huge = readCsv(path);
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error().description(),
              "7行目: ファイルの形式が正しくありません（行が長すぎます（4 MiB を超えています。"
              "引用符（\"）が閉じていないのかもしれません））");

    const Result<ExchangeRead> missing = readCsv(dir.path("none.csv"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
}

}  // namespace
}  // namespace ridgemap::data
