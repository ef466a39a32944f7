// The data file as a list: its rows, the checks on an edit, deleting, undoing, duplicates, the
// sheet, and saving over a file that may have changed.
#include "session/pointlist.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../data/generator.hpp"
#include "core/angle.hpp"
#include "data/cp932.hpp"
#include "testsystem/system.hpp"

namespace ridgemap::session {
namespace {

// The result is dereferenced without a check, so give it only text that code page 932 can hold.
std::string cp932(const std::string& utf8) {
    return *data::encodeCp932(utf8);
}

// A record line as register writes it, without its CR LF.
std::string laidOut(const data::Record& r) {
    // layoutRecord ends the line with CR LF, and the last two bytes are cut so that a test can add
    // the end it wants, or none. EXPECT stands here because ASSERT cannot be used in a function
    // that returns a value.
    const data::Layout layout = data::layoutRecord(r);
    EXPECT_FALSE(layout.problem);
    return layout.bytes.substr(0, layout.bytes.size() - 2);
}

// The fields stand in the order name, latitude, longitude, elevation, index, attribute, comment.
// This record fills all seven, with two-byte characters in the name and the comment; kFuji leaves
// the last three empty.
const data::Record kKengamine{"剣ヶ峰", "35.4730", "136.4115", "1234", "A1", "1", "テスト"};
const data::Record kFuji{"Fuji", "35.2139", "138.4339", "3776", "", "", ""};

// Gives each test a scratch folder of its own and works on one file in it, KITA.MND. Disk and list
// are separate here: open() writes the file and reads it, while write() changes it behind the back
// of a list that is already open, which is how the tests play another program.
class ListTest : public ::testing::Test {
  protected:
    void SetUp() override { dir = testsystem::makeScratchFolder("ridgemap-list"); }
    void TearDown() override {
        // A test may leave changed permissions behind. The owner's rights on the folder are put
        // back first, since without them its entries could not be removed.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    static void write(const std::string& p, const std::string& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the next read sees the bytes. Binary mode keeps Windows from turning LF into CR LF,
        // which would spoil the comparisons of line ends.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string bytesOf(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Every call writes the same KITA.MND, so opening a second list replaces the file under the
    // first. If reading fails, the test is marked failed and goes on with an empty list, not with
    // the value of a failed result.
    PointList open(const std::string& bytes, std::optional<data::SheetExtent> sheet = {}) {
        write(path("KITA.MND"), bytes);
        auto list = PointList::read(path("KITA.MND"), sheet);
        EXPECT_TRUE(list.ok());
        return list.ok() ? std::move(list).value() : PointList();
    }
    // Reads one column from top to bottom as the list shows it, so that a test can compare a whole
    // column in one line.
    std::vector<std::string> column(const PointList& list, ListColumn c) const {
        std::vector<std::string> out;
        for (std::size_t r = 0; r < list.rowCount(); ++r) out.push_back(list.text(r, c));
        return out;
    }

    std::filesystem::path dir;
};

using Texts = std::vector<std::string>;

TEST_F(ListTest, ARowForEveryRecordAndEveryLineThatCannotBeRead) {
    // Ten kinds of trouble in nine lines: 1 to 3 are skipped and give no row, 4 is laid out in
    // full, 5 is empty, 6 has tabs for spaces, 7 has single spaces and an LF end, 8 is skipped for
    // its "-1", and 9 stops after the latitude. Hence the rows at 4, 5, 6, 7 and 9.
    const std::string file = "MeshSize=-1\r\n;memo\r\n[points]\r\n" + laidOut(kKengamine) +
                             "\r\n\r\n" + cp932("北岳") + "\t35.4023\t139.3456\t3193\r\n" +
                             "Fuji 35.2139 138.4339 3776 \nX 35.1 136.1 -1\r\nlast 35.1\r";
    const PointList list = open(file);
    ASSERT_EQ(list.rowCount(), 5u);
    EXPECT_EQ(column(list, ListColumn::Line), (Texts{"4", "5", "6", "7", "9"}));
    EXPECT_EQ(column(list, ListColumn::Name),
              (Texts{"剣ヶ峰", "", "北岳\t35.4023\t139.3456\t3193", "Fuji", "last"}));
    EXPECT_EQ(column(list, ListColumn::Latitude), (Texts{"35.4730", "", "", "35.2139", "35.1"}));
    EXPECT_EQ(column(list, ListColumn::Elevation), (Texts{"1234", "", "", "3776", ""}));
    EXPECT_EQ(column(list, ListColumn::Comment), (Texts{"テスト", "", "", "", ""}));
    EXPECT_EQ(column(list, ListColumn::Note),
              (Texts{"", "読めない行：空の行です", "読めない行：山名の後に半角スペースがありません",
                     "", "読めない行：緯度の後に半角スペースがありません"}));
    EXPECT_TRUE(list.row(0).readable);
    EXPECT_FALSE(list.row(1).readable);
    // The digits after the point are minutes and seconds, not a decimal fraction: 35.4730 is
    // 35*3600 + 47*60 + 30 = 128850, and 136.4115 is 136*3600 + 41*60 + 15 = 492075.
    EXPECT_EQ(list.row(0).latitudeSeconds, 128850);
    EXPECT_EQ(list.row(0).longitudeSeconds, 492075);
    // Without a sheet nothing is on it or off it.
    EXPECT_EQ(column(list, ListColumn::OnSheet), Texts(5, ""));
    // The list gives back the skipped lines and each line's own end too, not just what its rows
    // show.
    EXPECT_EQ(list.bytes(), file);
}

TEST_F(ListTest, EditsAreCheckedAsRegisterChecksAndLaidOutAsItWrites) {
    // The cases also fix the order of the checks: 35.45595 and 35.45123 are equally long, but the
    // first is refused for its seconds and only the second for its length. "-1" is looked for
    // anywhere in a text, so -12 and K-15 are refused while -0.5 is taken.
    const struct {
        ListColumn column;
        const char* text;
        const char* refusal;           // nullptr: taken, and the line laid out with the text
        const char* stored = nullptr;  // what is written, when not the text
    } cases[] = {
        {ListColumn::Name, "", "未入力の項目があります"},
        {ListColumn::Latitude, "", "未入力の項目があります"},
        {ListColumn::Elevation, "", "未入力の項目があります"},
        {ListColumn::Name, "北 岳", "山名に半角スペースは使えません"},
        {ListColumn::Name, "剣ヶ峰剣ヶ峰剣ヶ峰", "山名が長すぎます"},
        {ListColumn::Name, "한라산", "山名にファイルに書けない文字があります"},
        {ListColumn::Latitude, "35.N", "緯度は数値で入力してください"},
        {ListColumn::Longitude, "136,41", "経度は数値で入力してください"},
        {ListColumn::Elevation, "1234m", "標高は数値で入力してください"},
        {ListColumn::Latitude, "35.6012", "緯度の分と秒は60未満で入力してください"},
        {ListColumn::Longitude, "136.4160", "経度の分と秒は60未満で入力してください"},
        {ListColumn::Latitude, "35.45595", "緯度の分と秒は60未満で入力してください"},
        {ListColumn::Latitude, "35.45123", "緯度が長すぎます"},
        {ListColumn::Index, "12345678901234567", "ｲﾝﾃﾞｯｸｽが長すぎます"},
        {ListColumn::Comment, "😀", "コメントにファイルに書けない文字があります"},
        {ListColumn::Name, ";剣ヶ峰", "山名が「;」か「[」で始まるデータは読み込まれません"},
        {ListColumn::Name, "[剣ヶ峰", "山名が「;」か「[」で始まるデータは読み込まれません"},
        {ListColumn::Elevation, "-12", "「-1」を含むデータは読み込まれません"},
        {ListColumn::Comment, "K-15", "「-1」を含むデータは読み込まれません"},
        {ListColumn::Name, "槍ヶ岳", nullptr},
        {ListColumn::Latitude, "35.4559", nullptr},
        {ListColumn::Longitude, " 136.41 ", nullptr, "136.41"},  // the reader skips blanks
        {ListColumn::Elevation, "-0.5", nullptr},
        {ListColumn::Index, "1234567890123456", nullptr},
        {ListColumn::Attribute, "02", nullptr},
        {ListColumn::Comment, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh list for each case, so that no edit carries over into the next one.
        PointList list = open("MeshSize=-1\r\n" + laidOut(kKengamine) + "\r\n");
        const std::string before = list.bytes();
        // Proposing leaves the list as it was. The answer holds either a refusal to show or an
        // edit, and the list changes only once that edit is given to apply.
        EditProposal p = list.proposeEdit(0, c.column, c.text);
        if (c.refusal) {
            ASSERT_TRUE(p.refusal);
            EXPECT_EQ(p.refusal->text, c.refusal);
            EXPECT_EQ(p.refusal->code, MessageCode::OkWarning);
            EXPECT_EQ(p.refusal->title, "エラーメッセージ");
            EXPECT_FALSE(p.edit);
            EXPECT_EQ(list.bytes(), before);
            continue;
        }
        ASSERT_TRUE(p.edit);
        list.apply(*p.edit);
        data::Record expected = kKengamine;
        // In the order of ListColumn from Name on. Line comes before Name as column 0, so a
        // column's field is at its number less one: Name, 1, is fields[0].
        std::string* fields[] = {&expected.name,      &expected.latitude, &expected.longitude,
                                 &expected.elevation, &expected.index,    &expected.attribute,
                                 &expected.comment};
        // For the longitude " 136.41 " the file and the list must both hold "136.41"; the other
        // accepted texts are stored as typed.
        const std::string stored = c.stored ? c.stored : c.text;
        *fields[static_cast<int>(c.column) - 1] = stored;
        EXPECT_EQ(list.bytes(), "MeshSize=-1\r\n" + laidOut(expected) + "\r\n");
        EXPECT_EQ(list.text(0, c.column), stored);
        EXPECT_EQ(p.edit->name, std::string(msg::fieldLabel(*recordFieldOf(c.column))) + "の変更");
        // The same edit object serves both ways, so it has to carry the old line as well as the
        // new one.
        list.revert(*p.edit);
        EXPECT_EQ(list.bytes(), before);
    }
}

TEST_F(ListTest, AnEditThatChangesNothingIsNoEdit) {
    PointList list = open(laidOut(kKengamine) + "\r\n");
    EditProposal same = list.proposeEdit(0, ListColumn::Name, "剣ヶ峰");
    // A third outcome beside edit and refusal: both are empty. A caller therefore has to test edit
    // before using it, even when there is no refusal.
    EXPECT_FALSE(same.edit || same.refusal);
    // The line number is worked out from the file and is no field of the record, so typing over it
    // is ignored without a message.
    EditProposal line = list.proposeEdit(0, ListColumn::Line, "7");
    EXPECT_FALSE(line.edit || line.refusal);
}

// The input method's JIS forms go into the file in the forms it gives back, as register writes.
TEST_F(ListTest, EditsWriteTheCodePagesForms) {
    PointList list = open(laidOut(kKengamine) + "\r\n");
    // U+301C, the wave dash, is written as the bytes 81 60, and those read back as U+FF5E. The
    // list shows the form that was read back, not the one typed.
    EditProposal p = list.proposeEdit(0, ListColumn::Comment, "A\u301CB");
    ASSERT_TRUE(p.edit);
    list.apply(*p.edit);
    EXPECT_EQ(list.text(0, ListColumn::Comment), "A\uFF5EB");
    // In this layout the comment begins at byte 61. The literal is split before B because a hex
    // escape takes every hex digit that follows: \x60B would be read as one escape.
    EXPECT_EQ(list.bytes().substr(61),
              "A\x81\x60"
              "B\r\n");
}

// An edited line keeps the end it had: a file of LF lines stays one, a last line without an end
// stays without.
TEST_F(ListTest, AnEditedLineKeepsItsLineEnd) {
    const std::string file = "-1\n" + laidOut(kKengamine) + "\n" + laidOut(kFuji);
    PointList list = open(file);
    for (std::size_t r : {0u, 1u}) {
        EditProposal p = list.proposeEdit(r, ListColumn::Elevation, "100");
        ASSERT_TRUE(p.edit);
        list.apply(*p.edit);
    }
    data::Record k = kKengamine, f = kFuji;
    k.elevation = f.elevation = "100";
    EXPECT_EQ(list.bytes(), "-1\n" + laidOut(k) + "\n" + laidOut(f));
}

TEST_F(ListTest, DeletingRowsKeepsTheLinesBetweenThemAndUndoingPutsThemBack) {
    data::Record a = kFuji, b = kFuji, c = kFuji;
    a.name = "A";
    b.name = "B";
    c.name = "C";
    const std::string file = "MeshSize=-1\r\n" + laidOut(a) + "\r\n;between\r\n" + laidOut(b) +
                             "\n" + laidOut(c) + "\r\n" + laidOut(kKengamine);
    PointList list = open(file);
    ASSERT_EQ(list.rowCount(), 4u);
    // The row numbers come unsorted, with 0 twice and a 9 that is past the four rows. The proposal
    // sorts them, drops the repeat and the one out of range, and counts what is left: 0, 1 and 3,
    // so the name says three.
    const ListEdit removal = list.proposeRemoval({3, 0, 1, 0, 9});
    EXPECT_EQ(removal.rows, (std::vector<std::size_t>{0, 1, 3}));
    EXPECT_EQ(removal.name, "3件の削除");
    list.apply(removal);
    EXPECT_EQ(list.bytes(), "MeshSize=-1\r\n;between\r\n" + laidOut(c) + "\r\n");
    EXPECT_EQ(column(list, ListColumn::Name), (Texts{"C"}));
    EXPECT_EQ(column(list, ListColumn::Line), (Texts{"3"}));
    list.revert(removal);
    EXPECT_EQ(list.bytes(), file);
    EXPECT_EQ(column(list, ListColumn::Name), (Texts{"A", "B", "C", "剣ヶ峰"}));
    EXPECT_EQ(column(list, ListColumn::Line), (Texts{"2", "4", "5", "6"}));
}

// Any sequence of edits, deletions, undos and redos on any file: the file's bytes are the
// original lines with exactly the edits still done, and undoing everything gives the original
// back byte for byte. The rows always show what their lines hold.
TEST_F(ListTest, RandomEditsAndUndosTouchNothingElse) {
    // Fixed seeds, so that a failure comes back when the test is run again with the same build.
    data::testing::Generator gen(20261220u);
    std::mt19937 rng(20261220u);
    // Gives a number from 0 to n - 1. n must not be 0: the subtraction would wrap round to the
    // largest size_t, which is why the steps below look at rowCount() first.
    auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    // Texts that suit some columns and not others. "136.4115", for one, is a fine longitude, while
    // "1234567890123456789" is too long for an index; refused ones simply make no edit.
    const std::vector<std::string> oddTexts = {
        "",         "北 岳",   "35.6000", "abc", "-1", ";x", "😀", "1234567890123456789",
        "136.4115", "35.4512", "〜",      "1e3"};
    int replaced = 0, removed = 0, undone = 0;
    for (int file = 0; file < 60; ++file) {
        SCOPED_TRACE(file);
        // The lines: records of every kind, lines the reader skips or cannot read, any ends.
        std::string bytes;
        // From 0 to 24 lines, so an empty file is among the cases.
        const std::size_t lines = below(25);
        for (std::size_t i = 0; i < lines; ++i) {
            std::string line;
            switch (below(8)) {
                case 0:
                    line = ";" + cp932(gen.text(data::testing::kFreeCharacters, 20));
                    break;
                case 1:
                    line = "[" + std::to_string(i) + "]";
                    break;
                case 2:
                    line = below(2) ? "MeshSize=-1" : "-1";
                    break;
                case 3:
                    line = below(2) ? "" : "A\t35.1\t136.2";
                    break;
                case 4:
                    line = "Fuji 35.2139 138.4339 " + std::to_string(below(4000));
                    break;
                // Three of the eight numbers end here, so laid out records are the most frequent
                // kind. A generated record that cannot be laid out is replaced by a short line
                // with single spaces.
                default: {
                    const data::Layout l = data::layoutRecord(gen.record());
                    line = l.problem ? "x 1 2 3" : l.bytes.substr(0, l.bytes.size() - 2);
                }
            }
            // CR LF stands twice so that it makes up half of the ends.
            const char* ends[] = {"\r\n", "\r\n", "\n", "\r"};
            bytes += line;
            // The last line goes without an end about half the time.
            if (i + 1 < lines || below(2)) bytes += ends[below(4)];
        }
        PointList list = open(bytes);
        // The lines each number of edits done must leave, worked out on the lines alone.
        struct Ref {
            std::string bytes;
            data::LineEnd end;
            bool row;
        };
        using Refs = std::vector<Ref>;
        auto joined = [](const Refs& refs) {
            std::string out;
            for (const Ref& r : refs) out += r.bytes + std::string(data::lineEndBytes(r.end));
            return out;
        };
        Refs first;
        // The reference lines are taken from the document as read, not from the loop above,
        // because the joined bytes may split differently: a line ended by CR followed by an empty
        // line ended by LF leaves the bytes of a single CR LF.
        for (std::size_t i = 0; i < list.document().size(); ++i) {
            const auto k = list.document().line(i).kind;
            first.push_back({std::string(list.document().bytes(i)), list.document().line(i).end,
                             k == data::LineKind::Record || k == data::LineKind::Unreadable});
        }
        // expected[n] holds the lines after the first n edits and done[n] is the edit that leads
        // from there to expected[n + 1]. So expected is always one longer than done, and at, the
        // number of edits in force, never exceeds done.size().
        std::vector<Refs> expected{first};
        std::vector<ListEdit> done;
        std::size_t at = 0;
        for (int step = 0; step < 40; ++step) {
            const std::size_t action = below(10);
            // The actions fall through when they cannot be done: an undo with nothing to undo
            // becomes a redo if one is waiting, and otherwise, if there are rows, a removal, as
            // action is then below 5.
            if (action < 2 && at > 0) {
                list.revert(done[--at]);
                ++undone;
            } else if (action < 3 && at < done.size()) {
                list.apply(done[at++]);
            } else if (list.rowCount() > 0) {
                std::optional<ListEdit> edit;
                if (action < 5) {
                    std::vector<std::size_t> rows;
                    // One to three rows, drawn with repeats allowed, so removals with the same row
                    // named twice come up here too.
                    for (std::size_t n = 1 + below(3); n > 0; --n)
                        rows.push_back(below(list.rowCount()));
                    edit = list.proposeRemoval(rows);
                } else {
                    // Columns 1 to 7, Name to Comment: the ones that stand for a field of the
                    // record.
                    const auto c = static_cast<ListColumn>(1 + below(7));
                    const data::Record r = gen.record();
                    const std::string* fresh[] = {&r.name,      &r.latitude, &r.longitude,
                                                  &r.elevation, &r.index,    &r.attribute,
                                                  &r.comment};
                    const std::string text = below(3) == 0 ? oddTexts[below(oddTexts.size())]
                                                           : *fresh[static_cast<int>(c) - 1];
                    edit = list.proposeEdit(below(list.rowCount()), c, text).edit;
                }
                // A refused text, or one that changes nothing, gives no edit. The step ends here
                // with list and reference untouched.
                if (!edit) continue;
                Refs want;
                std::size_t row = 0;
                for (const Ref& line : expected[at]) {
                    // edit->rows counts rows as they stood when the edit was proposed, while the
                    // reference holds lines. The counter row therefore moves on only at lines that
                    // show as rows; skipped lines are copied over unasked.
                    const bool touched = line.row && std::find(edit->rows.begin(), edit->rows.end(),
                                                               row) != edit->rows.end();
                    row += line.row;
                    if (touched && edit->kind == ListEdit::Kind::Remove) continue;
                    want.push_back(line);
                    // The new bytes come from the edit itself, so this test checks where they land
                    // and not how they are laid out. The reference keeps its line end, as an
                    // edited line must.
                    if (touched) want.back().bytes = list.document().bytes(edit->after[0]);
                }
                list.apply(*edit);
                ++(edit->kind == ListEdit::Kind::Remove ? removed : replaced);
                // A new edit cuts off the undone ones, which can no longer be redone. With five
                // edits made and two undone, at is 3: done is cut to 3 and expected to 4, and then
                // each gains one.
                done.resize(at);
                expected.resize(at + 1);
                done.push_back(*edit);
                expected.push_back(want);
                ++at;
            }
            ASSERT_EQ(list.bytes(), joined(expected[at])) << "step " << step;
            for (std::size_t r = 0; r < list.rowCount(); ++r) {
                // The record is parsed again from the bytes of the row's line, so a row left
                // showing old text after an edit or undo is caught here.
                const data::Record shown =
                    data::recordFields(list.document().bytes(list.row(r).line));
                ASSERT_EQ(list.text(r, ListColumn::Name), shown.name);
                ASSERT_EQ(list.text(r, ListColumn::Comment), shown.comment);
                ASSERT_EQ(list.row(r).readable,
                          list.document().line(list.row(r).line).kind == data::LineKind::Record);
            }
        }
        while (at > 0) list.revert(done[--at]);
        EXPECT_EQ(list.bytes(), bytes);
        // What is saved is what the list holds, and reads back as the same rows.
        ASSERT_TRUE(list.save().ok());
        EXPECT_EQ(bytesOf(path("KITA.MND")), bytes);
    }
    // The sequences did what they are there to do.
    EXPECT_GT(replaced, 300);
    // These lower bounds keep the test from passing on too little, should a change to the
    // generator or the checks make most steps do nothing.
    EXPECT_GT(removed, 200);
    EXPECT_GT(undone, 200);
}

TEST_F(ListTest, RowsThatRepeatAreNoted) {
    auto at = [](std::string name, std::string latitude, std::string longitude) {
        return laidOut(
            {std::move(name), std::move(latitude), std::move(longitude), "1000", "", "", ""});
    };
    const std::string file = "MeshSize=-1\r\n" + at("白山", "36.0918", "136.4618") + "\r\n" +  // 2
                             at("白山", "36.0920", "136.4618") + "\r\n" +    // 3: 62 m north of 2
                             at("白山", "36.0924", "136.4618") + "\r\n" +    // 4: 123 m north of 3
                             at("御前峰", "36.0918", "136.4618") + "\r\n" +  // 5: where 2 is
                             at("別山", "36.0500", "136.4600") + "\r\n" +    // 6
                             at("別山", "36.0500", "136.46") + "\r\n" +      // 7: 6 written shorter
                             at("大汝峰", "36.1000", "136.4700") + "\r\n";   // 8
    PointList list = open(file);
    EXPECT_EQ(column(list, ListColumn::Note),
              (Texts{"同位置：5行／同名（100 m 以内）：3行", "同名（100 m 以内）：2行", "",
                     "同位置：2行", "同位置：7行", "同位置：6行", ""}));
    EXPECT_TRUE(list.row(0).repeated);
    EXPECT_FALSE(list.row(2).repeated);
    // Gone with the row it repeated, back with it.
    const ListEdit removal = list.proposeRemoval({0});
    list.apply(removal);
    EXPECT_EQ(column(list, ListColumn::Note),
              (Texts{"", "", "", "同位置：6行", "同位置：5行", ""}));
    list.revert(removal);
    EXPECT_EQ(list.text(3, ListColumn::Note), "同位置：2行");
}

TEST_F(ListTest, OnTheSheetAsShowMapProjects) {
    FieldTexts f;
    f.option = ScaleOption::Option1;
    f[Field::South] = "35.4500";
    f[Field::West] = "136.3730";
    const auto sheet = sheetOf(f);
    ASSERT_TRUE(sheet);
    auto at = [](std::string latitude, std::string longitude) {
        return laidOut({"P", std::move(latitude), std::move(longitude), "1", "", "", ""}) + "\r\n";
    };
    // In order: the middle, the north-west corner, the south-east corner, one second south of the
    // sheet, and one second east of it. The edges themselves count as on the sheet.
    PointList list =
        open(at("35.4730", "136.4115") + at("35.5000", "136.3730") + at("35.4500", "136.4500") +
                 at("35.4459", "136.4000") + at("35.4600", "136.4501"),
             sheet);
    EXPECT_EQ(column(list, ListColumn::OnSheet), (Texts{"○", "○", "○", "×", "×"}));
    ASSERT_TRUE(list.placeOnSheet(0));
    // The point is 150 of 300 seconds up and 225 of 450 seconds across, the middle both ways,
    // which gives 3000 and 2000.
    EXPECT_DOUBLE_EQ(list.placeOnSheet(0)->x, 3000);
    EXPECT_DOUBLE_EQ(list.placeOnSheet(0)->y, 2000);
    EXPECT_DOUBLE_EQ(list.placeOnSheet(1)->x, 1);  // the north-west corner, moved off (0, 0)
    // A point off the sheet has no place at all, so callers must test the result before reading x
    // or y.
    EXPECT_FALSE(list.placeOnSheet(3));

    f.option = ScaleOption::Option2;  // 1:50,000 reaches further east and north
    // Setting another sheet judges the rows already read anew; the file is not opened again. The
    // point one second south stays off, since the south-west corner is the same.
    list.setSheet(sheetOf(f));
    EXPECT_EQ(column(list, ListColumn::OnSheet), (Texts{"○", "○", "○", "×", "○"}));
    f[Field::South] = "";
    EXPECT_FALSE(sheetOf(f));
    list.setSheet(sheetOf(f));
    // Without a corner there is no sheet, and the column goes blank instead of turning to crosses.
    EXPECT_EQ(column(list, ListColumn::OnSheet), Texts(5, ""));
}

TEST_F(ListTest, FilesPastTheTableOpenWithEveryRow) {
    std::string file = "MeshSize=-1\r\n";
    for (int i = 1; i <= 3100; ++i) {
        char latitude[16];
        // i becomes minutes and seconds, 3100 giving 35.5140, so both stay below 60 and no two
        // points share a place. A repeated place would put another note into the column tested
        // below.
        std::snprintf(latitude, sizeof latitude, "35.%02d%02d", i / 60, i % 60);
        file += laidOut({"P" + std::to_string(i), latitude, "136.4115", "1", "", "", ""}) + "\r\n";
    }
    const PointList list = open(file);
    ASSERT_EQ(list.rowCount(), 3100u);
    EXPECT_EQ(list.text(2998, ListColumn::Line), "3000");
    EXPECT_EQ(list.text(2998, ListColumn::Note), "");
    EXPECT_EQ(list.text(2999, ListColumn::Line), "3001");
    EXPECT_EQ(list.text(2999, ListColumn::Note), "3000行目より後：地形図に表示されません");
    EXPECT_EQ(list.text(3099, ListColumn::Line), "3101");
}

TEST_F(ListTest, SavingWritesTheEditsAndChecksTheFileFirst) {
    const std::string file =
        "MeshSize=-1\r\n" + laidOut(kKengamine) + "\r\n" + laidOut(kFuji) + "\n";
    PointList list = open(file);
    EditProposal p = list.proposeEdit(1, ListColumn::Name, "富士山");
    list.apply(*p.edit);
    data::Record fuji = kFuji;
    fuji.name = "富士山";
    const std::string edited =
        "MeshSize=-1\r\n" + laidOut(kKengamine) + "\r\n" + laidOut(fuji) + "\n";
    ASSERT_TRUE(list.save().ok());
    EXPECT_EQ(bytesOf(path("KITA.MND")), edited);
    // Saved is the new read: undoing and saving again writes the old file back.
    list.revert(*p.edit);
    // This save passes only because the one before it made its own bytes the state to compare the
    // file with. Compared with the bytes first read, the file would count as changed by someone
    // else.
    ASSERT_TRUE(list.save().ok());
    EXPECT_EQ(bytesOf(path("KITA.MND")), file);

    // Another program wrote the file: nothing is written over it.
    write(path("KITA.MND"), file + "extra 1 2 3\r\n");
    list.apply(*p.edit);
    const data::Status changed = list.save();
    ASSERT_FALSE(changed.ok());
    // Changed has a kind of its own, so a caller can tell it from a failed write. The other
    // program's extra line must still be there afterwards.
    EXPECT_EQ(changed.error().kind, data::ErrorKind::Changed);
    EXPECT_EQ(bytesOf(path("KITA.MND")), file + "extra 1 2 3\r\n");

    // A file marked read-only is not replaced, even by a user the system would let.
    PointList again = open(file);
    std::filesystem::permissions(
        path("KITA.MND"), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    again.apply(*again.proposeEdit(0, ListColumn::Elevation, "1235").edit);
    const data::Status refused = again.save();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, data::ErrorKind::Permission);
    EXPECT_EQ(bytesOf(path("KITA.MND")), file);

    // A file that is gone is written anew. (Windows removes no read-only file.)
    std::filesystem::permissions(path("KITA.MND"), std::filesystem::perms::owner_all);
    std::filesystem::remove(path("KITA.MND"));
    // With no file there is nothing that could have changed, so the check does not stop the save,
    // and the edit refused above is still in the list to be written.
    ASSERT_TRUE(again.save().ok());
    data::Record k = kKengamine;
    k.elevation = "1235";
    EXPECT_EQ(bytesOf(path("KITA.MND")),
              "MeshSize=-1\r\n" + laidOut(k) + "\r\n" + laidOut(kFuji) + "\n");
    // The folder must hold the data file alone: neither the saves that went through nor those
    // refused may leave a working file behind.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"KITA.MND"}));
}

TEST_F(ListTest, ARecordRegisterAppendedBecomesTheLastRow) {
    const std::string file =
        "MeshSize=-1\r\n" + laidOut(kKengamine) + "\r\n" + laidOut(kFuji) + "\r\n";
    PointList list = open(file);
    EXPECT_EQ(list.takeInAppended(), DiskState::Same);
    const ListEdit removal = list.proposeRemoval({0});
    // The removal is applied but not saved, so the list and the file already differ when the
    // record is appended. Taking it in has to work on top of edits still open.
    list.apply(removal);

    data::Record hakusan{"白山", "36.0918", "136.4618", "2702", "", "", ""};
    ASSERT_EQ(data::appendRecord(path("KITA.MND"), hakusan).status, data::AppendStatus::Appended);
    EXPECT_EQ(list.takeInAppended(), DiskState::TookIn);
    EXPECT_EQ(column(list, ListColumn::Name), (Texts{"Fuji", "白山"}));
    EXPECT_EQ(column(list, ListColumn::Line), (Texts{"2", "3"}));
    // Undoing every edit keeps it: it is in the file.
    list.revert(removal);
    EXPECT_EQ(list.bytes(), file + laidOut(hakusan) + "\r\n");
    list.apply(removal);
    // The file is no longer what was first read, but the save goes through: what was taken in now
    // belongs to the state the file is checked against.
    ASSERT_TRUE(list.save().ok());
    EXPECT_EQ(bytesOf(path("KITA.MND")),
              "MeshSize=-1\r\n" + laidOut(kFuji) + "\r\n" + laidOut(hakusan) + "\r\n");

    // Anything else is a change: a line that is no record or lacks its CR LF, even after
    // records, a line changed, a line end written first.
    const std::string now = bytesOf(path("KITA.MND"));
    const std::string others[] = {
        now + "; memo\r\n",
        now + laidOut(hakusan) + "\r\n; memo\r\n",
        now + laidOut(hakusan) + "\n",
        now + laidOut(hakusan) + "\r\n" + laidOut(hakusan),
        now + laidOut(hakusan) + "\r\n\r\n",
        "-1\r\n" + now.substr(13),
    };
    // open() puts the two-record file back before each case, and the changed one is then written
    // over it.
    for (const std::string& other : others) {
        PointList fresh = open(now);
        write(path("KITA.MND"), other);
        EXPECT_EQ(fresh.takeInAppended(), DiskState::Changed) << other;
        // It is all or nothing: even where a good record comes before the offending line, no row
        // is added.
        EXPECT_EQ(fresh.rowCount(), 2u);
    }
    PointList unended = open(laidOut(kFuji));
    // The last line here has no end, so the append has to write one before its record. That alters
    // a line already read, and the list reports a change.
    ASSERT_EQ(data::appendRecord(path("KITA.MND"), hakusan).status, data::AppendStatus::Appended);
    EXPECT_EQ(unended.takeInAppended(), DiskState::Changed);
}

// An import appends its points in one write: every one of them becomes a row, after the rows
// of earlier appends, and the save keeps them with the edits.
TEST_F(ListTest, RecordsAnImportAppendedBecomeTheLastRows) {
    const std::string file = "MeshSize=-1\r\n" + laidOut(kKengamine) + "\r\n";
    PointList list = open(file);
    const EditProposal edit = list.proposeEdit(0, ListColumn::Elevation, "1235");
    // An open edit in row 0 must survive both appends and reach the file with the save.
    list.apply(*edit.edit);
    const std::vector<data::Record> imported = {
        {"白山", "36.0918", "136.4618", "2702", "", "", ""},
        kFuji,
        {"北岳", "35.4023", "138.1452", "3193", "B2", "", "南アルプス"},
    };
    ASSERT_EQ(data::appendRecords(path("KITA.MND"), {imported[0], imported[1]}).status,
              data::AppendStatus::Appended);
    EXPECT_EQ(list.takeInAppended(), DiskState::TookIn);
    ASSERT_EQ(data::appendRecord(path("KITA.MND"), imported[2]).status,
              data::AppendStatus::Appended);
    EXPECT_EQ(list.takeInAppended(), DiskState::TookIn);
    // Once taken in, the records are not taken in again: asking a second time finds nothing new.
    EXPECT_EQ(list.takeInAppended(), DiskState::Same);
    EXPECT_EQ(column(list, ListColumn::Name), (Texts{"剣ヶ峰", "白山", "Fuji", "北岳"}));
    EXPECT_EQ(column(list, ListColumn::Line), (Texts{"2", "3", "4", "5"}));
    EXPECT_EQ(column(list, ListColumn::Comment), (Texts{"テスト", "", "", "南アルプス"}));
    ASSERT_TRUE(list.save().ok());
    data::Record k = kKengamine;
    k.elevation = "1235";
    EXPECT_EQ(bytesOf(path("KITA.MND")), "MeshSize=-1\r\n" + laidOut(k) + "\r\n" +
                                             laidOut(imported[0]) + "\r\n" + laidOut(imported[1]) +
                                             "\r\n" + laidOut(imported[2]) + "\r\n");
}

TEST_F(ListTest, APointOfTheTableFindsItsRow) {
    const std::string file =
        "MeshSize=-1\r\n" + laidOut(kKengamine) + "\r\n" + laidOut(kFuji) + "\r\n";
    PointList list = open(file);
    data::Entry fuji;
    // The blank at the end is on purpose: the name must still match the "Fuji" of the row.
    fuji.name = "Fuji ";
    fuji.latitude = 35.2139;
    fuji.longitude = 138.4339;
    EXPECT_EQ(list.rowOfPoint(3, fuji), 1u);
    list.apply(list.proposeRemoval({0}));
    EXPECT_EQ(list.rowOfPoint(3, fuji), 0u);  // line 3 is gone: found by name and place
    fuji.latitude = 35.214;
    // The name still fits, but 35.214 is another latitude than 35.2139, and the name alone is not
    // enough.
    EXPECT_FALSE(list.rowOfPoint(3, fuji));
    EXPECT_EQ(list.rowOfLine(2), 0u);
    EXPECT_FALSE(list.rowOfLine(1));
}

}  // namespace
}  // namespace ridgemap::session
