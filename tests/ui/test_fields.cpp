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

// Numbers that come full-width from an input method (one that commits into a numeric field
// though the field has it off): what the user meant stays, committed at once or a character at
// a time; what is still no number is emptied as before.
TEST_F(WindowTest, FullWidthNumbersFromTheInputMethodStay) {
    const struct {
        const char* field;
        const char* committed;
        const char* left;
    } commits[] = {
        {"Text3", "３５．４５", "35.45"},
        {"Text4", "１３６．３７３０", "136.3730"},
        {"Text1(9)", "－１２", "-12"},
        {"Text1(2)", "＋３７０．", "+370."},
        {"Text1(13)", "１２　", "12 "},  // the ideographic space, as a blank
        {"Text1(7)", "３５．４５あ", ""},
        {"Text1(8)", "１３６。３７", ""},       // the ideographic full stop is no point
        {"Text2", "３５．４５", "３５．４５"},  // free text as typed
        {"Text1(6)", "１２３", "１２３"},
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
    field("Text3")->clear();
    typeInto("Text3", "３５．");
    typeInto("Text3", "45");
    EXPECT_EQ(field("Text3")->text(), "35.45");
    EXPECT_EQ(field("Text3")->cursorPosition(), 5);
    // The pair rule holds for folded digits too.
    text1(14)->setText("120");
    typeInto("Text1(13)", "５");
    EXPECT_EQ(text1(13)->text(), "");
}

// The input method is told which fields take Latin digits, for those that read the hints; it is
// off in them (test_inputmethod.cpp).
TEST_F(WindowTest, NumericFieldsAskTheInputMethodForLatinDigits) {
    const Qt::InputMethodHints digits = Qt::ImhFormattedNumbersOnly | Qt::ImhPreferLatin;
    for (const char* name : {"Text3", "Text4"}) {
        EXPECT_EQ(field(name)->inputMethodHints(), digits) << name;
    }
    for (int i : {2, 3, 4, 5, 7, 8, 9, 13, 14, 15, 16}) {
        QLineEdit* e = text1(i);
        EXPECT_EQ(e->inputMethodHints(), digits) << i;
        EXPECT_EQ(e->inputMethodQuery(Qt::ImHints).toInt(), static_cast<int>(digits)) << i;
    }
    for (const char* name : {"Text2", "Text1(6)", "Text1(10)", "Text1(11)", "Text1(12)",
                             "Text1(17)", "Text1(18)", "Text1(19)", "Text1(20)"}) {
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
        {"Command2", missing},  // compute with nothing typed
        {"Command3", missing},  // register
        {"Command4", {"データファイルが開かれていません", 48, "エラーメッセージ"}},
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
        text1(6)->setText("剣ヶ峰");
        child("Command1")->setFocus();
        QTest::keyClick(focused(), key, modifiers);
        EXPECT_TRUE(text1(6)->text().isEmpty());
        EXPECT_EQ(focusedName(), "Text1(13)");
    }

    // Everything ready for compute and register: Enter in any field presses neither.
    QTest::mouseClick(child<QRadioButton>("Option1"), Qt::LeftButton);
    field("Text3")->setText("35.4500");
    field("Text4")->setText("136.3730");
    for (int i : {2, 3}) text1(i)->setText("370");
    for (int i : {4, 5}) text1(i)->setText("452");
    text1(13)->setText("226");
    text1(16)->setText("185");
    prompts->messages.clear();
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return);
    }
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_TRUE(text1(7)->text().isEmpty());  // compute did not run
    for (const QPushButton* b : window->findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();
    }
}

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
