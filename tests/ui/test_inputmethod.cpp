// The numeric fields take no input method: digits go straight in and one Return walks on, as in
// a spreadsheet's cell with the input method off. The text fields keep it.
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>

#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

// The fields the filter keeps numeric, and the ones that take any text.
const QString kNumericFields[] = {
    kSouth,     kWest,      kLeftSide, kRightSide, kTopSide, kBottomSide, kLatitude,
    kLongitude, kElevation, kFromLeft, kFromRight, kFromTop, kFromBottom,
};
const QString kTextFields[] = {
    kSheetName, kName,          kIndex,          kAttribute,      kComment,
    kShownName, kShownLatitude, kShownLongitude, kShownElevation,
};

// What a platform input method asks of the focus object when the focus moves to it (and when
// the attribute changes): whether to take the keys at all.
bool focusTakesInputMethod() {
    QObject* focus = QGuiApplication::focusObject();
    if (!focus) return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QGuiApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

TEST_F(WindowTest, TheInputMethodIsOffInNumericFieldsOnly) {
    for (const QString& name : kNumericFields) {
        SCOPED_TRACE(name.toStdString());
        QLineEdit* e = field(name);
        EXPECT_FALSE(e->testAttribute(Qt::WA_InputMethodEnabled));
        e->setFocus();
        ASSERT_EQ(focused(), e);
        EXPECT_FALSE(focusTakesInputMethod());
        EXPECT_FALSE(QInputMethod::queryFocusObject(Qt::ImEnabled, {}).toBool());
    }
    for (const QString& name : kTextFields) {
        SCOPED_TRACE(name.toStdString());
        QLineEdit* e = field(name);
        EXPECT_TRUE(e->testAttribute(Qt::WA_InputMethodEnabled));
        e->setFocus();
        ASSERT_EQ(focused(), e);
        EXPECT_TRUE(focusTakesInputMethod());
    }
}

// Walking the Enter chain from the last distance to the name turns the input method on again.
TEST_F(WindowTest, DigitsGoStraightInAndOneReturnWalksOn) {
    QLineEdit* south = field(kSouth);
    south->setFocus();
    QTest::keyClicks(south, "35.4500");
    EXPECT_EQ(south->text(), "35.4500");
    QTest::keyClick(south, Qt::Key_Return);
    EXPECT_EQ(focusedName(), kWest);
    EXPECT_FALSE(focusTakesInputMethod());

    QLineEdit* last = field(kFromBottom);
    last->setFocus();
    QTest::keyClicks(last, "185");
    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_EQ(last->text(), "185");
    EXPECT_EQ(focusedName(), kName);
    EXPECT_TRUE(focusTakesInputMethod());

    // The name takes what the input method commits, preedit first.
    QLineEdit* name = field(kName);
    QInputMethodEvent preedit(QStringLiteral("けんがみね"), {});
    QApplication::sendEvent(name, &preedit);
    EXPECT_EQ(name->text(), "");
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("剣ヶ峰"));
    QApplication::sendEvent(name, &commit);
    EXPECT_EQ(name->text(), "剣ヶ峰");
    EXPECT_TRUE(commit.isAccepted());
}

// A full-width number that arrives by paste is still the number meant; a text field keeps it
// as it came.
TEST_F(WindowTest, APastedFullWidthNumberIsFolded) {
    const struct {
        QString field;
        const char* pasted;
        const char* left;
    } pastes[] = {
        {kSouth, "３５．４５００", "35.4500"},
        {kWest, "１３６．３７３０", "136.3730"},
        {kFromBottom, "－５", "-5"},
        {kSouth, "３５．４５あ", ""},
        {kSheetName, "３５．４５", "３５．４５"},
    };
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.pasted);
        QLineEdit* e = field(p.field);
        e->clear();
        e->setFocus();
        QApplication::clipboard()->setText(QString::fromUtf8(p.pasted));
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(e->text(), QString::fromUtf8(p.left));
    }
}

}  // namespace
}  // namespace ridgemap::test
