/*
 * Lays out the main window at fixed positions and runs the rules for what is typed into it. The
 * constructor builds the controls first, and the tab order, the field wiring and the clearing then
 * work on them through text1_ and label_, whose indices are the numbers in the object names. A
 * changed text passes the line-break cut and then, in a box for a number, filter(). Return goes
 * through eventFilter() to nextInChain(), which picks the box that gets the focus. Buttons, menu
 * entries and presses on the canvas lead to members of the window.
 */
#include "ui/form1.hpp"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <limits>

#include "core/numtext.hpp"
#include "ui/canvas.hpp"
#include "ui/icon.hpp"

namespace ridgemap::ui {
namespace {

// Window positions are twips: 15 to a pixel at 96 dots per inch.
QRect twips(int left, int top, int width, int height) {
    // The canvas, for example, at 5100, 570 and 6075 by 4065 twips, lands at pixel 340, 38 and
    // measures 405 by 271.
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

const QColor kFrameCaption(0, 0, 255);
const QColor kTitleGreen(0, 128, 0);

// "ＭＳ Ｐゴシック" is on Japanese Windows; elsewhere the nearest Japanese Gothic that is there.
// The whole window uses it at 9 points, so the layout's narrow labels hold their numbers.
QFont gothic(double points, bool bold = false) {
    QFont f;
    // Qt tries the families in this order and takes the first one installed, so the preferred font
    // has to stay in front.
    f.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                   QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                   QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic")});
    // The fractional setter is needed: the titles ask for 11.25 and 14.25 points.
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The edge labels of the layout are narrow; a font wider than the one they were drawn for gets
// smaller until the widest text each one shows fits whole.
void fitWidest(QLabel* l, const QString& widest) {
    // The label must already have its geometry and its final font, since both are read here; a
    // later setFont() would undo the fit.
    QFont f = l->font();
    // Steps of a quarter point, ending at 6 points even if the text is still too wide: from 9
    // points that is twelve steps at most.
    while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(widest) > l->width()) {
        f.setPointSizeF(f.pointSizeF() - 0.25);
    }
    l->setFont(f);
}

QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, QRect place) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(place);
    // Child widgets inherit their parent's palette, the blue included. That is why label(),
    // field() and the two radio buttons set the application's palette for themselves.
    QPalette p = box->palette();
    p.setColor(QPalette::WindowText, kFrameCaption);
    p.setColor(QPalette::Text, kFrameCaption);
    box->setPalette(p);
    return box;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, QRect place) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setGeometry(place);
    l->setPalette(QApplication::palette());
    return l;
}

QLineEdit* field(QWidget* parent, const QString& name, QRect place) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(place);
    // QLineEdit otherwise stops at 32767 characters.
    e->setMaxLength(std::numeric_limits<int>::max());  // no length limit of its own
    e->setPalette(QApplication::palette());
    return e;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, QRect place) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    // With neither flag set, Return typed in a box is left to the chain in nextInChain().
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

// A null prompts gets the Qt dialogs, with this window as their parent. The order of the calls
// matters: the font comes before the controls, because fitWidest() measures with the inherited
// font; the tab order and the wiring look up controls that must exist by then; and the menus come
// before resize(), which adds the menu bar's height to the client area.
Form1::Form1(std::unique_ptr<Prompts> prompts, QWidget* parent)
    : QMainWindow(parent),
      prompts_(prompts ? std::move(prompts) : std::make_unique<QtPrompts>(this)),
      table_(std::make_unique<data::PointTable>()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("RIDGEMAP.EXE"));
    setWindowIcon(programIcon());
    setFont(gothic(9));
    buildControls();
    buildMenus();
    setTabOrder();
    wireFields();
    initialState();
    // Client area 11595 x 7245 twips below the menu bar, at left 195, top 1230.
    resize(11595 / kTwipsPerPixel, 7245 / kTwipsPerPixel + menuBar()->sizeHint().height());
    // At 15 twips to a pixel the client area is 773 by 483 pixels and the window goes to 13, 82.
    move(195 / kTwipsPerPixel, 1230 / kTwipsPerPixel);
}

Form1::~Form1() = default;

// Positions are relative to the parent. Labels inside a frame count from the frame's corner, while
// the text1_ boxes are children of the client widget and count from the window's, so moving a
// frame does not move the text1_ boxes seen in it.
void Form1::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    auto* line1 = new QFrame(client);
    line1->setObjectName(QStringLiteral("Line1"));
    line1->setGeometry(0, 15 / kTwipsPerPixel, 11595 / kTwipsPerPixel, 1);
    // A QFrame without a frame style draws nothing itself; the filled background, one pixel high,
    // is the line.
    line1->setAutoFillBackground(true);
    QPalette white = line1->palette();
    white.setColor(QPalette::Window, Qt::white);
    line1->setPalette(white);

    // Sheet: scale, name.
    auto* f1 = frame(client, QStringLiteral("Frame1"), QStringLiteral("地形図"),
                     twips(180, 225, 1725, 1875));
    // The two radio buttons exclude each other because they share the parent f1. Neither is
    // checked here; scale() decides what that means.
    option1_ = new QRadioButton(QStringLiteral("2.5万地形図"), f1);
    option1_->setObjectName(QStringLiteral("Option1"));
    option1_->setGeometry(twips(150, 270, 1275, 315));
    option1_->setPalette(QApplication::palette());
    option2_ = new QRadioButton(QStringLiteral("5万地形図"), f1);
    option2_->setObjectName(QStringLiteral("Option2"));
    option2_->setGeometry(twips(150, 600, 1275, 345));
    option2_->setPalette(QApplication::palette());
    label_[1] =
        label(f1, QStringLiteral("Label1"), QStringLiteral("名　前"), twips(150, 1020, 645, 225));
    text2_ = field(f1, QStringLiteral("Text2"), twips(315, 1350, 1275, 285));

    // Sheet corner.
    auto* f2 = frame(client, QStringLiteral("Frame2"), QStringLiteral("地形図の緯度・経度"),
                     twips(180, 2385, 1725, 1185));
    // The width is the box's left less the label's own, so the label ends where its box begins:
    // 585 - 120 = 465 twips, or 31 pixels.
    label_[2] = label(f2, QStringLiteral("Label2"), QStringLiteral("緯度"),
                      twips(120, 360, 585 - 120, 270));
    text3_ = field(f2, QStringLiteral("Text3"), twips(585, 330, 945, 270));
    label_[3] = label(f2, QStringLiteral("Label3"), QStringLiteral("経度"),
                      twips(120, 780, 555 - 120, 270));
    text4_ = field(f2, QStringLiteral("Text4"), twips(555, 780, 975, 270));

    // Frame side lengths. Their boxes stand on the window, over the frame.
    auto* f3 = frame(client, QStringLiteral("Frame3(0)"), QStringLiteral("図郭辺長"),
                     twips(165, 3885, 1725, 2025));
    const char* sides[] = {"左辺", "右辺", "上辺", "下辺"};
    const int sideTops[] = {360, 795, 1215, 1635};
    for (int i = 0; i < 4; ++i) {
        // These four are not kept in label_; they can only be found by name, "Label4(0)" to
        // "Label7(0)".
        label(f3, QStringLiteral("Label%1(0)").arg(4 + i), QString::fromUtf8(sides[i]),
              twips(120, sideTops[i], 495, 255));
    }

    // Data entry.
    auto* f4 = frame(client, QStringLiteral("Frame4"), QStringLiteral("データの入力"),
                     twips(2025, 240, 2205, 3345));
    const char* entryCaptions[] = {"山 　 名", "緯　  度", "経  　度", "標  　高",
                                   "ｲﾝﾃﾞｯｸｽ",  "属  　性", "コメント"};
    const int entryPlaces[][2] = {{135, 375}, {135, 765},  {135, 1185}, {120, 1605},
                                  {90, 2040}, {120, 2460}, {135, 2880}};
    for (int i = 0; i < 7; ++i) {
        // The captions are in the frame, their boxes on the window. The box's left 2820 less the
        // frame's left 2025 less the label's own left gives a width that reaches just to the box:
        // 660 twips for a label at 135.
        label_[8 + i] = label(
            f4, QStringLiteral("Label%1").arg(8 + i), QString::fromUtf8(entryCaptions[i]),
            twips(entryPlaces[i][0], entryPlaces[i][1], 2820 - 2025 - entryPlaces[i][0], 255));
    }

    // Target point's distances.
    auto* f6 = frame(client, QStringLiteral("Frame6"), QStringLiteral("対象点の座標の入力"),
                     twips(2040, 3870, 2205, 2025));
    const char* distCaptions[] = {"左辺から", "右辺から", "上辺から", "下辺から"};
    const int distPlaces[][2] = {{75, 330}, {75, 765}, {75, 1185}, {60, 1635}};
    for (int i = 0; i < 4; ++i) {
        label_[19 + i] =
            label(f6, QStringLiteral("Label%1").arg(19 + i), QString::fromUtf8(distCaptions[i]),
                  twips(distPlaces[i][0], distPlaces[i][1], 720, 255));
    }

    // Picked point.
    auto* f5 = frame(client, QStringLiteral("Frame5"), QStringLiteral("データの表示"),
                     twips(4785, 5100, 6585, 795));
    const char* shownCaptions[] = {"山名", "緯度", "経度", "標高"};
    const int shownLefts[] = {150, 1965, 3495, 5040};
    for (int i = 0; i < 4; ++i) {
        label_[24 + i] =
            label(f5, QStringLiteral("Label%1").arg(24 + i), QString::fromUtf8(shownCaptions[i]),
                  twips(shownLefts[i], 360, 540, 255));
    }

    // The fields of the Text1 array, all placed on the window itself.
    const int sideFieldTops[] = {4200, 4620, 5040, 5460};
    // The indices of text1_ carry meaning throughout: 2 to 5 are the left, right, top and bottom
    // sides, 6 to 12 the name, latitude, longitude, elevation, index, attribute and comment, 13 to
    // 16 the distances from the left, right, top and bottom, 17 to 20 the picked point. The
    // filter, the chain and the tab order all use these numbers, so renumbering one box means
    // changing them too.
    for (int i = 0; i < 4; ++i) {
        text1_[2 + i] = field(client, QStringLiteral("Text1(%1)").arg(2 + i),
                              twips(750, sideFieldTops[i], 975, 315));
    }
    const int entryTops[] = {570, 990, 1410, 1830, 2250, 2670, 3090};
    for (int i = 0; i < 7; ++i) {
        text1_[6 + i] = field(client, QStringLiteral("Text1(%1)").arg(6 + i),
                              twips(2820, entryTops[i], 1215, 315));
    }
    const int distTops[] = {4170, 4590, 5010, 5430};
    for (int i = 0; i < 4; ++i) {
        text1_[13 + i] = field(client, QStringLiteral("Text1(%1)").arg(13 + i),
                               twips(2850, distTops[i], 1215, 315));
    }
    const int shownFieldLefts[] = {5370, 7170, 8700, 10260};
    const int shownFieldWidths[] = {1215, 975, 975, 885};
    for (int i = 0; i < 4; ++i) {
        text1_[17 + i] = field(client, QStringLiteral("Text1(%1)").arg(17 + i),
                               twips(shownFieldLefts[i], 5400, shownFieldWidths[i], 315));
    }
    // The boxes lie over their frames; keep them in front.
    for (int i = 2; i <= 20; ++i) text1_[static_cast<std::size_t>(i)]->raise();

    // Canvas and its edge labels.
    canvas_ = new SheetCanvas(client);
    canvas_->setObjectName(QStringLiteral("Picture1"));
    canvas_->setGeometry(twips(5100, 570, 6075, 4065));
    // Labels 16 and 15 stand left of the canvas at its top and bottom, 17 and 18 below it at its
    // left and right corners.
    label_[16] = label(client, QStringLiteral("Label16"), QString(), twips(4440, 495, 615, 225));
    label_[15] = label(client, QStringLiteral("Label15"), QString(), twips(4470, 4440, 615, 225));
    label_[17] = label(client, QStringLiteral("Label17"), QString(), twips(4800, 4680, 735, 195));
    label_[18] = label(client, QStringLiteral("Label18"), QString(), twips(10770, 4680, 795, 225));
    // The size is settled once, by samples, while the labels are still empty: two digits before
    // the point beside the canvas, three below it. A text set later is not measured again, so it
    // must be no wider than its sample.
    fitWidest(label_[15], QStringLiteral("00.0000"));
    fitWidest(label_[16], QStringLiteral("00.0000"));
    fitWidest(label_[17], QStringLiteral("000.0000"));
    fitWidest(label_[18], QStringLiteral("000.0000"));
    label_[23] = label(client, QStringLiteral("Label23"), QString(), twips(7485, 270, 2055, 255));
    label_[23]->setFont(gothic(11.25, false));

    // Buttons.
    auto* c1 = button(client, QStringLiteral("Command1"), QStringLiteral("データクリア（&C）"),
                      twips(390, 6105, 1740, 375));
    auto* c2 = button(client, QStringLiteral("Command2"), QStringLiteral("緯度・経度計算（&K）"),
                      twips(2325, 6105, 1755, 375));
    auto* c4 = button(client, QStringLiteral("Command4"), QStringLiteral("地形図表示（&M）"),
                      twips(390, 6675, 1740, 375));
    auto* c3 = button(client, QStringLiteral("Command3"), QStringLiteral("データ登録（&T）"),
                      twips(2325, 6660, 1755, 375));
    connect(c1, &QPushButton::clicked, this, &Form1::clearData);
    connect(c2, &QPushButton::clicked, this, &Form1::compute);
    connect(c3, &QPushButton::clicked, this, &Form1::registerPoint);
    connect(c4, &QPushButton::clicked, this, &Form1::showMap);

    // Decoration: the icon and the titles.
    auto* picture2 = new QLabel(client);
    picture2->setObjectName(QStringLiteral("Picture2"));
    picture2->setGeometry(twips(5790, 6120, 510, 510));
    picture2->setPixmap(programIcon().pixmap(32, 32));
    // A QLabel takes no focus by default; without this the picture could not be the last stop of
    // the tab order.
    picture2->setFocusPolicy(Qt::TabFocus);
    label_[28] =
        label(client, QStringLiteral("Label28"), QStringLiteral("みねあるきデータ作成支援ツール"),
              twips(6465, 6180, 4305, 315));
    label_[28]->setFont(gothic(14.25, true));
    label_[29] = label(client, QStringLiteral("Label29"), QStringLiteral("RIDGEMAP.EXE  Ver.2.0"),
                       twips(7320, 6675, 2685, 255));
    label_[29]->setFont(gothic(11.25, false));
    // The colour is changed in a copy of each label's palette and set back, because palette()
    // gives no way to alter it in place.
    for (int i : {28, 29}) {
        QPalette p = label_[static_cast<std::size_t>(i)]->palette();
        p.setColor(QPalette::WindowText, kTitleGreen);
        label_[static_cast<std::size_t>(i)]->setPalette(p);
    }
    label_[30] = label(client, QStringLiteral("Label30"), QString(), twips(11025, 6915, 435, 240));
    fitWidest(label_[30], QStringLiteral("3000"));

    // Passes on the mouse button and the two coordinates; the keyboard modifiers are dropped.
    connect(canvas_, &SheetCanvas::mouseDown, this,
            [this](int b, Qt::KeyboardModifiers, double x, double y) { identify(b, x, y); });
}

void Form1::buildMenus() {
    // The slot's type is left open so that close(), a member of QWidget, and the members of Form1
    // go through the same helper. The object name makes an entry findable without its caption.
    auto add = [this](QMenu* menu, const QString& name, const QString& caption, auto slot) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
    };
    QMenu* f = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    f->setObjectName(QStringLiteral("MNUF"));
    // Going through close() sends the window a close event, just as its title bar button does.
    add(f, QStringLiteral("MNUFC"), QStringLiteral("終了(&C)"), &QWidget::close);
    QMenu* j = menuBar()->addMenu(QStringLiteral("条件設定ファイル(&J)"));
    j->setObjectName(QStringLiteral("MNUJ"));
    add(j, QStringLiteral("MNUJO"), QStringLiteral("条件設定ファイルのオープン(&O)"),
        &Form1::openSettings);
    add(j, QStringLiteral("MNUJS"), QStringLiteral("条件設定ファイルの保存(&S)"),
        &Form1::saveSettings);
    QMenu* d = menuBar()->addMenu(QStringLiteral("データファイル(&D)"));
    d->setObjectName(QStringLiteral("MNUD"));
    add(d, QStringLiteral("MNUDS"), QStringLiteral("データファイルの新規作成(&S)"),
        &Form1::newDataFile);
    add(d, QStringLiteral("MNUDO"), QStringLiteral("データファイルのオープン(&O)"),
        &Form1::openDataFile);
    QMenu* g = menuBar()->addMenu(QStringLiteral("地形図画像(&G)"));
    g->setObjectName(QStringLiteral("MNUG"));
    add(g, QStringLiteral("MNUGS"), QStringLiteral("地形図画像の保存(&S)"), &Form1::saveImage);
    add(g, QStringLiteral("MNUGC"), QStringLiteral("地形図画像のクリア(&C)"), &Form1::clearImage);
}

// The buttons and the picture are looked up by object name, so these strings must match the ones
// in buildControls(). The sheet's name and corner come late in this order, although the Enter
// chain starts with them.
void Form1::setTabOrder() {
    QList<QWidget*> order{option1_, option2_, canvas_};
    for (int i = 2; i <= 16; ++i) order.append(text1_[static_cast<std::size_t>(i)]);
    for (const char* name : {"Command1", "Command2", "Command3"}) {
        order.append(findChild<QWidget*>(QString::fromLatin1(name)));
    }
    for (int i = 17; i <= 20; ++i) order.append(text1_[static_cast<std::size_t>(i)]);
    order.append({text2_, text3_, text4_, findChild<QWidget*>(QStringLiteral("Command4")),
                  findChild<QWidget*>(QStringLiteral("Picture2"))});
    // Each call puts one widget after another, so the pairs must be linked from front to back. The
    // qualified name is needed because Form1's own setTabOrder() hides the static one.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

void Form1::wireFields() {
    // A single-line box keeps what comes before the first line break of a paste, as single-line
    // boxes on Windows do; a line break would otherwise end up inside a file's line.
    // Every box also takes part in the Enter chain.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        // Setting the shortened text signals again, but that text has no break left, so it stops
        // after one more round. "35.5\r\n36" becomes "35.5"; a text that begins with a break
        // becomes empty.
        connect(e, &QLineEdit::textChanged, this, [e](const QString& text) {
            const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
            if (end >= 0) e->setText(text.left(end));
        });
        e->installEventFilter(this);
    }
    // Left out are the boxes that take any text: the sheet's name, the point's name, index,
    // attribute and comment, and the four of the picked point.
    const auto filtered = {text3_,     text4_,     text1_[2], text1_[3], text1_[4],
                           text1_[5],  text1_[7],  text1_[8], text1_[9], text1_[13],
                           text1_[14], text1_[15], text1_[16]};
    for (QLineEdit* e : filtered) {
        // Slots run in the order they were connected, so this must come after the line-break cut;
        // otherwise filter() would judge a pasted text with the break still in it.
        connect(e, &QLineEdit::textChanged, this, [this, e] { filter(e); });
    }
}

void Form1::initialState() {
    for (int i = 2; i <= 20; ++i) text1_[static_cast<std::size_t>(i)]->clear();
    // Only the labels whose text changes at run time; the others hold captions.
    for (int i : {15, 16, 17, 18, 23, 30}) label_[static_cast<std::size_t>(i)]->clear();
    text2_->clear();
    text3_->clear();
    text4_->clear();
}

void Form1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first showing moves the focus to the sheet's name. Later ones, such as after a
    // minimised window is restored, leave it where the user had it.
    if (!activated_) {
        activated_ = true;
        text2_->setFocus();
    }
}

// A field that must hold a number is emptied as soon as it holds anything else; of each pair of
// distances only one box may hold a number, so a number typed into the second box is dropped.
void Form1::filter(QLineEdit* e) {
    if (!core::isNumeric(e->text().toStdString())) {
        // Clearing signals a change and so calls filter() again, but clearing an empty box signals
        // nothing, which ends it.
        e->clear();
        return;
    }
    // Each pair is listed both ways, so whichever box changed is found as self. With 12.5 in box
    // 13, a 3 typed into box 14 is dropped and 12.5 stays. The same happens to a number set from
    // code, so the partner must be emptied first. The two pairs are independent: one distance
    // across and one down can stand together.
    const std::pair<int, int> pairs[] = {{13, 14}, {14, 13}, {15, 16}, {16, 15}};
    for (auto [self, other] : pairs) {
        if (e == text1_[static_cast<std::size_t>(self)] &&
            core::isNumeric(text1_[static_cast<std::size_t>(other)]->text().toStdString())) {
            e->clear();
        }
    }
}

// The chain runs through the sheet's name and corner, the sides 2 to 5, the distances 13 to 16,
// and then round the entry boxes 6 to 12. Once there, Return never leads back to the sheet or the
// distances.
QLineEdit* Form1::nextInChain(QObject* f) const {
    if (f == text2_) return text3_;
    if (f == text3_) return text4_;
    if (f == text4_) return text1_[2];
    for (int i = 2; i <= 12; ++i) {
        if (f != text1_[static_cast<std::size_t>(i)]) continue;
        // The distances follow the sides here, although boxes 6 to 12 lie between them by number.
        if (i == 5) return text1_[13];
        // After the comment comes the name again, ready for the next point.
        if (i == 12) return text1_[6];
        return text1_[static_cast<std::size_t>(i + 1)];
    }
    for (int i = 13; i <= 16; ++i) {
        if (f == text1_[static_cast<std::size_t>(i)])
            return text1_[i == 16 ? 6 : static_cast<std::size_t>(i + 1)];
    }
    return nullptr;  // Text1(17) to Text1(20)
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The focus moves before the old box handles the key. With this reason QLineEdit does
            // not select its text, as it would after Tab, so typing adds to what is there.
            if (QLineEdit* next = nextInChain(watched)) next->setFocus(Qt::OtherFocusReason);
        }
    }
    return QMainWindow::eventFilter(watched, event);  // the key itself goes on
}

// With neither button checked the scale is 1:50000, because only the first one is asked.
core::Scale Form1::scale() const {
    return option1_->isChecked() ? core::Scale::Scale25000 : core::Scale::Scale50000;
}

}  // namespace ridgemap::ui
