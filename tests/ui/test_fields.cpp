// What typing does to the fields: filters, the exclusive distance pairs, the Enter chain, and
// the clear command.
#include <QClipboard>

#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

TEST_F(WindowTest, StartsEmptyWithFocusOnSheetName) {
    for (int i = 2; i <= 20; ++i) EXPECT_TRUE(text1(i)->text().isEmpty()) << i;
    for (const char* name : {kSouthEdge, kNorthEdge, kWestEdge, kEastEdge, kSheetTitle, kCount}) {
        EXPECT_TRUE(labelText(name).isEmpty()) << name;
    }
    EXPECT_FALSE(child<QRadioButton>(kScale25000)->isChecked());
    EXPECT_FALSE(child<QRadioButton>(kScale50000)->isChecked());
    EXPECT_EQ(focusedName(), kSheetName);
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
    ::testing::Values(TypingCase{kSouth, "35.4", "35.4"}, TypingCase{kSouth, "35x", ""},
                      TypingCase{kSouth, "3x5", "5"},  // emptied at the x, then the 5 stands alone
                      TypingCase{kWest, "136.3730", "136.3730"}, TypingCase{kWest, "-1", "1"},
                      TypingCase{kWest, ".5", "5"}, TypingCase{kLeftSide, "370.", "370."},
                      TypingCase{kBottomSide, "1e3",
                                 "3"},  // "1e" is no number: emptied before the 3
                      TypingCase{kLatitude, "35.45a", ""}, TypingCase{kElevation, "1234", "1234"},
                      TypingCase{kElevation, "12 ", "12 "},  // a trailing blank is still a number
                      TypingCase{kFromLeft, "12a3", "3"},
                      // Free text fields take anything.
                      TypingCase{kSheetName, "白山 北", "白山 北"},
                      TypingCase{kName, "剣ヶ峰", "剣ヶ峰"}, TypingCase{kIndex, "A-1", "A-1"},
                      TypingCase{kComment, "x y", "x y"}, TypingCase{kShownName, "abc", "abc"}));

// Numbers that come full-width from an input method (one that commits into a numeric field
// though the field has it off): what the user meant stays, committed at once or a character at
// a time; what is still no number is emptied as before.
TEST_F(WindowTest, FullWidthNumbersFromTheInputMethodStay) {
    const struct {
        const char* field;
        const char* committed;
        const char* left;
    } commits[] = {
        {kSouth, "３５．４５", "35.45"},
        {kWest, "１３６．３７３０", "136.3730"},
        {kElevation, "－１２", "-12"},
        {kLeftSide, "＋３７０．", "+370."},
        {kFromLeft, "１２　", "12 "},  // the ideographic space, as a blank
        {kLatitude, "３５．４５あ", ""},
        {kLongitude, "１３６。３７", ""},          // the ideographic full stop is no point
        {kSheetName, "３５．４５", "３５．４５"},  // free text as typed
        {kName, "１２３", "１２３"},
    };
    for (const auto& c : commits) {
        QLineEdit* e = field(c.field);
        e->clear();
        e->setFocus();
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8(c.committed));
        QApplication::sendEvent(e, &commit);
        EXPECT_EQ(e->text(), QString::fromUtf8(c.left)) << c.field << " " << c.committed;
    }
    // A character at a time, after ASCII already there, with the caret where it was.
    field(kSouth)->clear();
    typeInto(kSouth, "３５．");
    typeInto(kSouth, "45");
    EXPECT_EQ(field(kSouth)->text(), "35.45");
    EXPECT_EQ(field(kSouth)->cursorPosition(), 5);
    // The pair rule holds for folded digits too.
    field(kFromRight)->setText("120");
    typeInto(kFromLeft, "５");
    EXPECT_EQ(field(kFromLeft)->text(), "");
}

// The input method is told which fields take Latin digits, for those that read the hints; it is
// off in them (test_inputmethod.cpp).
TEST_F(WindowTest, NumericFieldsAskTheInputMethodForLatinDigits) {
    const Qt::InputMethodHints digits = Qt::ImhFormattedNumbersOnly | Qt::ImhPreferLatin;
    for (const char* name : {kSouth, kWest}) {
        EXPECT_EQ(field(name)->inputMethodHints(), digits) << name;
    }
    for (const char* name : {kLeftSide, kRightSide, kTopSide, kBottomSide, kLatitude, kLongitude,
                             kElevation, kFromLeft, kFromRight, kFromTop, kFromBottom}) {
        QLineEdit* e = field(name);
        EXPECT_EQ(e->inputMethodHints(), digits) << name;
        EXPECT_EQ(e->inputMethodQuery(Qt::ImHints).toInt(), static_cast<int>(digits)) << name;
    }
    for (const char* name : {kSheetName, kName, kIndex, kAttribute, kComment, kShownName,
                             kShownLatitude, kShownLongitude, kShownElevation}) {
        EXPECT_EQ(field(name)->inputMethodHints(), Qt::ImhNone) << name;
    }
}

// Enter presses the button that has the focus; Enter in a field only walks its chain, and no
// button is the default one.
TEST_F(WindowTest, EnterPressesTheFocusedButton) {
    const ShownMessage missing{"未入力の項目があります", 48, "エラーメッセージ"};
    const struct {
        const char* button;
        ShownMessage message;
    } cases[] = {
        {kCompute, missing},   // compute with nothing typed
        {kRegister, missing},  // register
        {kShowMap, {"データファイルが開かれていません", 48, "エラーメッセージ"}},
    };
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                         std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
        for (const auto& c : cases) {
            prompts->messages.clear();
            child(c.button)->setFocus();
            QTest::keyClick(focused(), key, modifiers);
            ASSERT_EQ(prompts->messages.size(), 1u) << c.button;
            EXPECT_EQ(prompts->messages[0], c.message) << c.button;
        }
        field(kName)->setText("剣ヶ峰");
        child(kClear)->setFocus();
        QTest::keyClick(focused(), key, modifiers);
        EXPECT_TRUE(field(kName)->text().isEmpty());
        EXPECT_EQ(focusedName(), kFromLeft);
    }

    // Everything ready for compute and register: Enter in any field presses neither.
    QTest::mouseClick(child<QRadioButton>(kScale25000), Qt::LeftButton);
    field(kSouth)->setText("35.4500");
    field(kWest)->setText("136.3730");
    for (const char* side : {kLeftSide, kRightSide}) field(side)->setText("370");
    for (const char* side : {kTopSide, kBottomSide}) field(side)->setText("452");
    field(kFromLeft)->setText("226");
    field(kFromBottom)->setText("185");
    prompts->messages.clear();
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return);
    }
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_TRUE(field(kLatitude)->text().isEmpty());  // compute did not run
    for (const QPushButton* b : window->findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();
    }
}

TEST_F(WindowTest, OnlyOneDistanceOfEachPairHoldsANumber) {
    const std::pair<const char*, const char*> pairs[] = {{kFromLeft, kFromRight},
                                                         {kFromRight, kFromLeft},
                                                         {kFromTop, kFromBottom},
                                                         {kFromBottom, kFromTop}};
    const char* const distances[] = {kFromLeft, kFromRight, kFromTop, kFromBottom};
    for (auto [first, second] : pairs) {
        SCOPED_TRACE(first);
        for (const char* d : distances) field(d)->clear();
        type(field(first), "120");
        type(field(second), "5");
        EXPECT_EQ(field(first)->text(), "120");
        EXPECT_EQ(field(second)->text(), "");
        field(first)->clear();
        type(field(second), "5");
        EXPECT_EQ(field(second)->text(), "5");
    }
    // The two pairs do not block each other.
    for (const char* d : distances) field(d)->clear();
    type(field(kFromLeft), "1");
    type(field(kFromTop), "2");
    EXPECT_EQ(field(kFromLeft)->text(), "1");
    EXPECT_EQ(field(kFromTop)->text(), "2");
}

TEST_F(WindowTest, EnterWalksTheChain) {
    const std::pair<const char*, const char*> chain[] = {
        {kSheetName, kSouth},
        {kSouth, kWest},
        {kWest, kLeftSide},
        {kLeftSide, kRightSide},
        {kRightSide, kTopSide},
        {kTopSide, kBottomSide},
        {kBottomSide, kFromLeft},
        {kFromLeft, kFromRight},
        {kFromRight, kFromTop},
        {kFromTop, kFromBottom},
        {kFromBottom, kName},
        {kName, kLatitude},
        {kLatitude, kLongitude},
        {kLongitude, kElevation},
        {kElevation, kIndex},
        {kIndex, kAttribute},
        {kAttribute, kComment},
        {kComment, kName},
        {kShownName, kShownName},
        {kShownLatitude, kShownLatitude},
        {kShownLongitude, kShownLongitude},
        {kShownElevation, kShownElevation},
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
    field(kLeftSide)->setFocus();
    QTest::keyClick(field(kLeftSide), Qt::Key_Right);
    EXPECT_EQ(focusedName(), kLeftSide);
}

TEST_F(WindowTest, APasteKeepsItsFirstLineOnly) {
    const struct {
        const char* field;
        const char* pasted;
        const char* kept;
    } pastes[] = {
        {kSheetName, "白山\n", "白山"}, {kName, "剣ヶ峰\r\n次の行", "剣ヶ峰"},
        {kShownName, "\nx", ""},        {kSouth, "35.45\n12", "35.45"},
        {kSouth, "白山\n", ""},  // the first line is no number either
        {kComment, "a\rb", "a"},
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
    field(kSheetName)->setText("白山");
    field(kSouth)->setText("35.45");
    field(kWest)->setText("136.3730");
    click(kClear);
    for (int i = 2; i <= 20; ++i) {
        const bool cleared = i >= 6 && i <= 16;
        EXPECT_EQ(text1(i)->text().isEmpty(), cleared) << i;
    }
    EXPECT_EQ(field(kSheetName)->text(), "白山");
    EXPECT_EQ(field(kSouth)->text(), "35.45");
    EXPECT_EQ(focusedName(), kFromLeft);
}

}  // namespace
}  // namespace ridgemap::test
