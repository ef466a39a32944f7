// What typing does to the fields: filters, the exclusive distance pairs, the Enter chain, and
// the clear command.
#include <QClipboard>

#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

TEST_F(WindowTest, StartsEmptyWithFocusOnSheetName) {
    for (int i = 2; i <= 20; ++i) EXPECT_TRUE(text1(i)->text().isEmpty()) << i;
    for (int i : {15, 16, 17, 18, 23, 30}) EXPECT_TRUE(labelText(i).isEmpty()) << i;
    EXPECT_FALSE(child<QRadioButton>("Option1")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("Option2")->isChecked());
    EXPECT_EQ(focusedName(), "Text2");
}

struct TypingCase {
    const char* field;
    const char* typed;
    const char* left;
};

void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.field << " <- \"" << c.typed << '"';
}

class Typing : public WindowTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, LeavesWhatTheFilterAllows) {
    const TypingCase& c = GetParam();
    typeInto(c.field, QString::fromUtf8(c.typed));
    EXPECT_EQ(field(c.field)->text(), QString::fromUtf8(c.left));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Typing,
    ::testing::Values(TypingCase{"Text3", "35.4", "35.4"}, TypingCase{"Text3", "35x", ""},
                      TypingCase{"Text3", "3x5", "5"},  // emptied at the x, then the 5 stands alone
                      TypingCase{"Text4", "136.3730", "136.3730"}, TypingCase{"Text4", "-1", "1"},
                      TypingCase{"Text4", ".5", "5"}, TypingCase{"Text1(2)", "370.", "370."},
                      TypingCase{"Text1(5)", "1e3",
                                 "3"},  // "1e" is no number: emptied before the 3
                      TypingCase{"Text1(7)", "35.45a", ""}, TypingCase{"Text1(9)", "1234", "1234"},
                      TypingCase{"Text1(9)", "12 ", "12 "},  // a trailing blank is still a number
                      TypingCase{"Text1(13)", "12a3", "3"},
                      // Free text fields take anything.
                      TypingCase{"Text2", "白山 北", "白山 北"},
                      TypingCase{"Text1(6)", "剣ヶ峰", "剣ヶ峰"},
                      TypingCase{"Text1(10)", "A-1", "A-1"}, TypingCase{"Text1(12)", "x y", "x y"},
                      TypingCase{"Text1(17)", "abc", "abc"}));

TEST_F(WindowTest, OnlyOneDistanceOfEachPairHoldsANumber) {
    const std::pair<int, int> pairs[] = {{13, 14}, {14, 13}, {15, 16}, {16, 15}};
    for (auto [first, second] : pairs) {
        SCOPED_TRACE(first);
        for (int i = 13; i <= 16; ++i) text1(i)->clear();
        type(text1(first), "120");
        type(text1(second), "5");
        EXPECT_EQ(text1(first)->text(), "120");
        EXPECT_EQ(text1(second)->text(), "");
        text1(first)->clear();
        type(text1(second), "5");
        EXPECT_EQ(text1(second)->text(), "5");
    }
    // The two pairs do not block each other.
    for (int i = 13; i <= 16; ++i) text1(i)->clear();
    type(text1(13), "1");
    type(text1(15), "2");
    EXPECT_EQ(text1(13)->text(), "1");
    EXPECT_EQ(text1(15)->text(), "2");
}

TEST_F(WindowTest, EnterWalksTheChain) {
    const std::pair<const char*, const char*> chain[] = {
        {"Text2", "Text3"},         {"Text3", "Text4"},         {"Text4", "Text1(2)"},
        {"Text1(2)", "Text1(3)"},   {"Text1(3)", "Text1(4)"},   {"Text1(4)", "Text1(5)"},
        {"Text1(5)", "Text1(13)"},  {"Text1(13)", "Text1(14)"}, {"Text1(14)", "Text1(15)"},
        {"Text1(15)", "Text1(16)"}, {"Text1(16)", "Text1(6)"},  {"Text1(6)", "Text1(7)"},
        {"Text1(7)", "Text1(8)"},   {"Text1(8)", "Text1(9)"},   {"Text1(9)", "Text1(10)"},
        {"Text1(10)", "Text1(11)"}, {"Text1(11)", "Text1(12)"}, {"Text1(12)", "Text1(6)"},
        {"Text1(17)", "Text1(17)"}, {"Text1(18)", "Text1(18)"}, {"Text1(19)", "Text1(19)"},
        {"Text1(20)", "Text1(20)"},
    };
    for (auto [from, to] : chain) {
        field(from)->setFocus();
        QTest::keyClick(field(from), Qt::Key_Return);
        EXPECT_EQ(focusedName(), QString::fromLatin1(to)) << from;
        field(from)->setFocus();
        QTest::keyClick(field(from), Qt::Key_Enter);  // the keypad's Enter too
        EXPECT_EQ(focusedName(), QString::fromLatin1(to)) << from;
    }
    // Other keys leave the focus where it is.
    text1(2)->setFocus();
    QTest::keyClick(text1(2), Qt::Key_Right);
    EXPECT_EQ(focusedName(), "Text1(2)");
}

TEST_F(WindowTest, APasteKeepsItsFirstLineOnly) {
    const struct {
        const char* field;
        const char* pasted;
        const char* kept;
    } pastes[] = {
        {"Text2", "白山\n", "白山"}, {"Text1(6)", "剣ヶ峰\r\n次の行", "剣ヶ峰"},
        {"Text1(17)", "\nx", ""},    {"Text3", "35.45\n12", "35.45"},
        {"Text3", "白山\n", ""},  // the first line is no number either
        {"Text1(12)", "a\rb", "a"},
    };
    for (const auto& p : pastes) {
        QLineEdit* e = field(p.field);
        e->clear();
        QApplication::clipboard()->setText(QString::fromUtf8(p.pasted));
        e->paste();
        EXPECT_EQ(e->text(), QString::fromUtf8(p.kept)) << p.field << " " << p.pasted;
    }
}

TEST_F(WindowTest, ClearEmptiesThePointFieldsOnly) {
    for (int i = 2; i <= 20; ++i) text1(i)->setText(QString::number(i));
    field("Text2")->setText("白山");
    field("Text3")->setText("35.45");
    field("Text4")->setText("136.3730");
    click("Command1");
    for (int i = 2; i <= 20; ++i) {
        const bool cleared = i >= 6 && i <= 16;
        EXPECT_EQ(text1(i)->text().isEmpty(), cleared) << i;
    }
    EXPECT_EQ(field("Text2")->text(), "白山");
    EXPECT_EQ(field("Text3")->text(), "35.45");
    EXPECT_EQ(focusedName(), "Text1(13)");
}

}  // namespace
}  // namespace ridgemap::test
