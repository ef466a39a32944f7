// The window as the user sees it: controls at their places, captions, menus, tab order, and the
// real message boxes.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include "ui/application.hpp"
#include "ui/captionframe.hpp"
#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

// Where a control stands on the client area, in twips (15 to a pixel).
QRect placeInTwips(const QWidget* w, const QWidget* client) {
    const QPoint at = w->mapTo(client, QPoint(0, 0));
    return {at.x() * 15, at.y() * 15, w->width() * 15, w->height() * 15};
}

TEST_F(WindowTest, ControlsStandWhereTheLayoutPutsThem) {
    const struct {
        const char* name;
        int left, top, width, height;  // twips on the client area
    } places[] = {
        {kSheetFrame, 180, 225, 1725, 1875},
        {kScale25000, 330, 495, 1275, 315},
        {kSheetName, 495, 1575, 1275, 285},
        {kCornerFrame, 180, 2385, 1725, 1185},
        {kSouth, 765, 2715, 945, 270},
        {kWest, 735, 3165, 975, 270},
        {kSidesFrame, 165, 3885, 1725, 2025},
        {kLeftSide, 750, 4200, 975, 315},
        {kBottomSide, 750, 5460, 975, 315},
        {kPointFrame, 2025, 240, 2205, 3345},
        {kName, 2820, 570, 1215, 315},
        {kComment, 2820, 3090, 1215, 315},
        {kDistancesFrame, 2040, 3870, 2205, 2025},
        {kFromBottom, 2850, 5430, 1215, 315},
        {kCanvas, 5100, 570, 6075, 4065},
        {kNorthEdge, 4440, 495, 615, 225},
        {kEastEdge, 10770, 4680, 795, 225},
        {kSheetTitle, 7485, 270, 2055, 255},
        {kShownFrame, 4785, 5100, 6585, 795},
        {kShownName, 5370, 5400, 1215, 315},
        {kShownElevation, 10260, 5400, 885, 315},
        {kClear, 390, 6105, 1740, 375},
        {kRegister, 2325, 6660, 1755, 375},
        {kIcon, 5790, 6120, 510, 510},
        {kProgramTitle, 6465, 6180, 4305, 315},
        {kCount, 11025, 6915, 435, 240},
    };
    const QWidget* client = window->centralWidget();
    EXPECT_EQ(client->size(), QSize(773, 483));  // 11595 x 7245 twips
    for (const auto& p : places) {
        const QWidget* w = child(p.name);
        ASSERT_NE(w, nullptr);
        // Twips that are not whole pixels lose up to 14 twips.
        const QRect got = placeInTwips(w, client);
        const QRect want(p.left, p.top, p.width, p.height);
        EXPECT_LE(std::abs(got.left() - want.left()), 14) << p.name;
        EXPECT_LE(std::abs(got.top() - want.top()), 14) << p.name;
        EXPECT_LE(std::abs(got.width() - want.width()), 14) << p.name;
        EXPECT_LE(std::abs(got.height() - want.height()), 14) << p.name;
    }
    EXPECT_EQ(window->windowTitle(), "RIDGEMAP.EXE");
    EXPECT_FALSE(window->windowIcon().isNull());
}

TEST_F(WindowTest, CaptionsAndAccessKeys) {
    const std::pair<const char*, const char*> buttons[] = {
        {kClear, "データクリア（&C）"},  {kCompute, "緯度・経度計算（&K）"},
        {kRegister, "データ登録（&T）"}, {kShowMap, "地形図表示（&M）"},
        {kScale25000, "2.5万地形図"},    {kScale50000, "5万地形図"},
    };
    for (auto [name, caption] : buttons) {
        EXPECT_EQ(child<QAbstractButton>(name)->text(), QString::fromUtf8(caption)) << name;
        if (auto* b = qobject_cast<QPushButton*>(child(name))) {
            EXPECT_FALSE(b->autoDefault() || b->isDefault()) << name;
        }
    }
    const std::pair<const char*, const char*> frames[] = {
        {kSheetFrame, "地形図"},       {kCornerFrame, "地形図の緯度・経度"},
        {kSidesFrame, "図郭辺長"},     {kPointFrame, "データの入力"},
        {kShownFrame, "データの表示"}, {kDistancesFrame, "対象点の座標の入力"},
    };
    for (auto [name, caption] : frames) {
        auto* frame = child<ui::CaptionFrame>(name);
        EXPECT_EQ(frame->title(), QString::fromUtf8(caption));
        EXPECT_EQ(frame->captionColour(), QColor(0, 0, 255)) << name;
    }
    EXPECT_EQ(labelText(kNameCaption), "山 　 名");
    EXPECT_EQ(labelText(kIndexCaption), "ｲﾝﾃﾞｯｸｽ");
    EXPECT_EQ(labelText(kProgramTitle), "みねあるきデータ作成支援ツール");
    EXPECT_EQ(labelText(kVersion), "RIDGEMAP.EXE  Ver.2.0");
    EXPECT_EQ(child<QLabel>(kProgramTitle)->palette().color(QPalette::WindowText),
              QColor(0, 128, 0));
    EXPECT_TRUE(child<QLabel>(kProgramTitle)->font().bold());
    EXPECT_DOUBLE_EQ(child<QLabel>(kProgramTitle)->font().pointSizeF(), 14.25);
    EXPECT_DOUBLE_EQ(child<QLabel>(kSheetTitle)->font().pointSizeF(), 11.25);
}

// A pixel drawn in blue, or blended from blue into the background: blue well above both other
// channels. The highlight colour of a focus frame is not.
bool bluish(QRgb p) {
    return qBlue(p) - std::max(qRed(p), qGreen(p)) >= 80;
}

int bluePixels(const QImage& image, const QRect& area) {
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) n += bluish(image.pixel(x, y));
    }
    return n;
}

// Blue is the frame captions' alone: every label, option button and box keeps the window's
// colours, in its palette and in the pixels drawn, with text in the boxes.
TEST_F(WindowTest, OnlyTheFrameCaptionsAreBlue) {
    typeInto(kSheetName, "白山");
    typeInto(kSouth, "35.4500");
    typeInto(kWest, "136.3730");
    for (const char* name : {kLeftSide, kName, kElevation, kFromLeft, kShownName}) {
        type(field(name), "1234");
    }
    window->canvas()->setFocus();  // no box draws a focus frame
    QWidget* client = window->centralWidget();
    const QImage shot = client->grab().toImage();
    ASSERT_EQ(shot.size(), client->size());
    const QPalette app = QApplication::palette();
    const auto placeOf = [&](const QWidget* w) {
        return QRect(w->mapTo(client, QPoint()), w->size());
    };

    // The main window's own controls: the list and scan windows are windows of their own.
    int checked = 0;
    for (const QLabel* l : client->findChildren<QLabel*>()) {
        const QString name = l->objectName();
        if (name == kProgramTitle || name == kVersion) continue;  // the dark-green titles
        EXPECT_EQ(l->palette().color(QPalette::WindowText), app.color(QPalette::WindowText))
            << name.toStdString();
        if (name == kIcon) continue;  // the icon has its own colours
        EXPECT_EQ(bluePixels(shot, placeOf(l)), 0) << name.toStdString();
        ++checked;
    }
    for (const QRadioButton* o : client->findChildren<QRadioButton*>()) {
        EXPECT_EQ(o->palette().color(QPalette::WindowText), app.color(QPalette::WindowText));
        EXPECT_EQ(o->palette().color(QPalette::ButtonText), app.color(QPalette::ButtonText));
        EXPECT_EQ(bluePixels(shot, placeOf(o)), 0) << o->objectName().toStdString();
        ++checked;
    }
    for (const QLineEdit* e : client->findChildren<QLineEdit*>()) {
        EXPECT_EQ(e->palette().color(QPalette::Text), app.color(QPalette::Text))
            << e->objectName().toStdString();
        EXPECT_EQ(bluePixels(shot, placeOf(e)), 0) << e->objectName().toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 28 + 2 + 22);  // labels but the green titles and the icon, options, boxes
    // The captions are drawn blue, and nothing else of a frame is.
    const auto frames = client->findChildren<ui::CaptionFrame*>();
    ASSERT_EQ(frames.size(), 6);
    for (const ui::CaptionFrame* f : frames) {
        SCOPED_TRACE(f->objectName().toStdString());
        const QRect caption = f->captionRect().translated(f->mapTo(client, QPoint()));
        EXPECT_GT(bluePixels(shot, caption), 20);
        EXPECT_EQ(bluePixels(shot, placeOf(f)), bluePixels(shot, caption));
        EXPECT_EQ(f->palette().color(QPalette::WindowText), app.color(QPalette::WindowText));
    }
}

// The caption is set into the frame's top line, not above it: the line runs through the middle
// of the caption and is cut where the caption stands.
TEST_F(WindowTest, FrameCaptionsStandInTheTopLine) {
    for (ui::CaptionFrame* f : window->findChildren<ui::CaptionFrame*>()) {
        SCOPED_TRACE(f->objectName().toStdString());
        const QImage image = f->grab().toImage();
        const QRect caption = f->captionRect();
        const QRgb background = image.pixel(image.width() / 2, image.height() - 5);
        // The top line: the first row, at the right of the caption, that is not background.
        const int x = caption.right() + (image.width() - caption.right()) / 2;
        int line = -1;
        for (int y = 0; y < image.height() && line < 0; ++y) {
            if (image.pixel(x, y) != background) line = y;
        }
        int blueTop = image.height(), blueBottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int cx = caption.left(); cx <= caption.right(); ++cx) {
                if (bluish(image.pixel(cx, y))) {
                    blueTop = std::min(blueTop, y);
                    blueBottom = std::max(blueBottom, y);
                }
            }
        }
        EXPECT_LT(blueTop, line);
        EXPECT_GT(blueBottom, line);
        // The left side of the frame meets the line; between it and the caption the line runs
        // on, and under the caption's first pixels it does not.
        EXPECT_NE(image.pixel(0, line + 2), background);
        EXPECT_NE(image.pixel(caption.left() - 4, line), background);
        EXPECT_EQ(image.pixel(caption.left() - 1, line), background);
    }
}

// The four edges of the sheet are labelled in one size: the largest at which all four fit.
TEST_F(WindowTest, EdgeLabelsShareTheLargestSizeAtWhichAllFit) {
    const std::pair<const char*, const char*> edges[] = {{kSouthEdge, "00.0000"},
                                                         {kNorthEdge, "00.0000"},
                                                         {kWestEdge, "000.0000"},
                                                         {kEastEdge, "000.0000"}};
    const double points = child<QLabel>(kSouthEdge)->font().pointSizeF();
    bool oneWouldNotFitLarger = false;
    for (auto [name, widest] : edges) {
        const QLabel* l = child<QLabel>(name);
        EXPECT_DOUBLE_EQ(l->font().pointSizeF(), points) << name;
        EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(widest), l->width()) << name;
        QFont larger = l->font();
        larger.setPointSizeF(points + 0.25);
        oneWouldNotFitLarger =
            oneWouldNotFitLarger || QFontMetrics(larger).horizontalAdvance(widest) > l->width();
    }
    // Smaller than the window's 9 points only as far as the tightest label needs.
    EXPECT_LE(points, 9.0);
    EXPECT_TRUE(points == 9.0 || oneWouldNotFitLarger) << points;
}

TEST_F(WindowTest, EdgeLabelsAndFieldsShowTheirWholeNumbers) {
    // The widest texts the narrow controls of the layout have to hold.
    const std::pair<const char*, const char*> widest[] = {
        {kSouthEdge, "35.4500"},    {kNorthEdge, "35.5000"},    {kWestEdge, "136.3730"},
        {kEastEdge, "136.4500"},    {kCount, "3000"},           {kFromLeftCaption, "左辺から"},
        {kIndexCaption, "ｲﾝﾃﾞｯｸｽ"}, {kNameCaption, "山 　 名"},
    };
    for (auto [name, text] : widest) {
        const QLabel* l = child<QLabel>(name);
        EXPECT_LE(l->fontMetrics().horizontalAdvance(QString::fromUtf8(text)),
                  l->contentsRect().width())
            << name;
    }
    const QLineEdit* corner = field(kWest);
    EXPECT_LE(corner->fontMetrics().horizontalAdvance("136.3730"), corner->width() - 6);
}

TEST_F(WindowTest, MenusHoldEveryCommandWithoutShortcuts) {
    const char* expected[][3] = {
        {"ファイル(&F)", kExit, "終了(&C)"},
        {"条件設定ファイル(&J)", kOpenSettings, "条件設定ファイルのオープン(&O)"},
        {"条件設定ファイル(&J)", kSaveSettings, "条件設定ファイルの保存(&S)"},
        {"データファイル(&D)", kNewDataFile, "データファイルの新規作成(&S)"},
        {"データファイル(&D)", kOpenDataFile, "データファイルのオープン(&O)"},
        {"データファイル(&D)", kShowList, "データ一覧(&L)"},
        {"データファイル(&D)", kExportPoints, "GPX・CSVへ書き出し(&E)"},
        {"データファイル(&D)", kImportPoints, "GPX・CSVから取り込み(&I)"},
        {"地形図画像(&G)", kSaveImage, "地形図画像の保存(&S)"},
        {"地形図画像(&G)", kClearImage, "地形図画像のクリア(&C)"},
        {"地形図画像(&G)", kOpenScan, "スキャン画像を開く(&O)"},
    };
    QStringList menus;
    for (QAction* a : window->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"ファイル(&F)", "条件設定ファイル(&J)", "データファイル(&D)",
                                  "地形図画像(&G)"}));
    for (const auto& e : expected) {
        auto* item = child<QAction>(e[1]);
        EXPECT_EQ(item->text(), QString::fromUtf8(e[2]));
        EXPECT_TRUE(item->shortcut().isEmpty()) << e[1];
        auto* menu = qobject_cast<QMenu*>(item->parent());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QString::fromUtf8(e[0]));
    }
}

// The controls in the order the Tab key visits them.
QStringList tabOrder() {
    QStringList order{kScale25000, kScale50000, kCanvas};
    for (int i = 2; i <= 16; ++i) order << QStringLiteral("Text1(%1)").arg(i);
    order << kClear << kCompute << kRegister;
    for (int i = 17; i <= 20; ++i) order << QStringLiteral("Text1(%1)").arg(i);
    order << kSheetName << kSouth << kWest << kShowMap << kIcon;
    return order;
}

TEST_F(WindowTest, TabWalksTheControlsInOrder) {
    const QStringList order = tabOrder();
    // The chain as Tab walks it: widgets that take no Tab focus are passed over.
    QStringList walked;
    QWidget* w = child(order.front());
    for (qsizetype i = 0; i < order.size(); ++i) {
        walked << w->objectName();
        do {
            w = w->nextInFocusChain();
        } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible());
    }
    EXPECT_EQ(walked, order);
}

// The Tab key itself, forwards and back: both scale buttons are stops of their own. The arrow
// keys move between the two and select the one they move to.
TEST_F(WindowTest, TabKeyVisitsBothOptionButtons) {
    const QStringList order = tabOrder();

    child(kScale25000)->setFocus(Qt::TabFocusReason);
    QStringList walked{focusedName()};
    for (qsizetype i = 1; i <= order.size(); ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        walked << focusedName();
    }
    EXPECT_EQ(walked, order + QStringList{kScale25000});  // and round again

    QStringList back{focusedName()};
    for (qsizetype i = 1; i <= order.size(); ++i) {
        QTest::keyClick(focused(), Qt::Key_Backtab);
        back << focusedName();
    }
    QStringList reversed(order.rbegin(), order.rend());
    reversed.prepend(kScale25000);
    reversed.removeLast();
    EXPECT_EQ(back, reversed + QStringList{kScale25000});

    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(focusedName(), kScale50000);
    QTest::keyClick(focused(), Qt::Key_Space);
    EXPECT_TRUE(child<QRadioButton>(kScale50000)->isChecked());
    QTest::keyClick(focused(), Qt::Key_Up);  // a selection moves with the arrows
    EXPECT_EQ(focusedName(), kScale25000);
    EXPECT_TRUE(child<QRadioButton>(kScale25000)->isChecked());
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(focusedName(), kScale50000);  // the selected button takes no stop from the other
}

TEST_F(WindowTest, ExitEndsTheWindow) {
    EXPECT_TRUE(window->isVisible());
    menu(kExit);
    EXPECT_FALSE(window->isVisible());
}

// The real message boxes: icon, buttons, default button and answers for each code.
TEST(RealPrompts, MessageBoxesFollowTheirCode) {
    ui::prepareApplication(*qApp);
    using session::MessageCode;
    const struct {
        MessageCode code;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton press;
        session::Answer answer;
    } cases[] = {
        {MessageCode::Ok, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok,
         ui::kAnswerOk},
        {MessageCode::OkWarning, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Ok, ui::kAnswerOk},
        {MessageCode::YesNo, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, QMessageBox::Yes, ui::kAnswerYes},
        {MessageCode::YesNoDefaultNo, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::No, QMessageBox::No, ui::kAnswerNo},
        {MessageCode::QuestionYesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, QMessageBox::Yes, ui::kAnswerYes},
        {MessageCode::QuestionYesNoDefaultNo, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::Yes, ui::kAnswerYes},
        {MessageCode::QuestionYesNoCancel, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
         QMessageBox::Cancel, ui::kAnswerCancel},
        {MessageCode::YesNoCancel, QMessageBox::NoIcon,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
         QMessageBox::No, ui::kAnswerNo},
    };
    QWidget parent;
    ui::QtPrompts prompts(&parent);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {  // close whatever is there, so a failure cannot hang the test
                if (QWidget* w = QApplication::activeModalWidget()) w->close();
                return;
            }
            seen = true;
            EXPECT_EQ(box->windowTitle(), "タイトル");
            EXPECT_EQ(box->text(), "本文");
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->standardButtons(), c.buttons);
            EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
            if (c.buttons & QMessageBox::Yes) {
                EXPECT_EQ(box->button(QMessageBox::Yes)->text().remove(u'&'), "はい(Y)");
                EXPECT_EQ(box->button(QMessageBox::No)->text().remove(u'&'), "いいえ(N)");
            }
            if (c.buttons & QMessageBox::Cancel) {
                EXPECT_EQ(box->button(QMessageBox::Cancel)->text().remove(u'&'), "キャンセル");
                EXPECT_EQ(box->standardButton(box->escapeButton()), QMessageBox::Cancel);
            }
            box->button(c.press)->click();
        });
        EXPECT_EQ(prompts.message("本文", c.code, "タイトル"), c.answer);
        EXPECT_TRUE(seen);
    }
}

}  // namespace
}  // namespace ridgemap::test
