#include "ui/mainwindow.hpp"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "core/numtext.hpp"
#include "session/inputwarnings.hpp"
#include "session/scan.hpp"
#include "ui/canvas.hpp"
#include "ui/captionframe.hpp"
#include "ui/fieldedit.hpp"
#include "ui/icon.hpp"
#include "ui/listwindow.hpp"
#include "ui/text.hpp"

namespace ridgemap::ui {
namespace {

// Window positions are twips: 15 to a pixel at 96 dots per inch.
QRect twips(int left, int top, int width, int height) {
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

const QColor kFrameCaption(0, 0, 255);
const QColor kTitleGreen(0, 128, 0);

// "ＭＳ Ｐゴシック" is on Japanese Windows; elsewhere the nearest Japanese Gothic that is there.
// The whole window uses it at 9 points, so the layout's narrow labels hold their numbers.
QFont gothic(double points, bool bold = false) {
    QFont f;
    f.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                   QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                   QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic")});
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The narrow labels of the layout: a font wider than the one they were drawn for gets smaller
// until the widest text the label shows fits whole. The size it fits at, in points.
double fittedPoints(const QLabel* l, const QString& widest) {
    QFont f = l->font();
    while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(widest) > l->width()) {
        f.setPointSizeF(f.pointSizeF() - 0.25);
    }
    return f.pointSizeF();
}

void setPoints(QWidget* w, double points) {
    QFont f = w->font();
    f.setPointSizeF(points);
    w->setFont(f);
}

// Qt makes a group of exclusive option buttons one Tab stop: the button that takes the focus
// takes the Tab stop from the others. Tab here visits both scale buttons, as the window this
// program comes from does; the arrow keys still move between them.
class OptionButton final : public QRadioButton {
  public:
    using QRadioButton::QRadioButton;

  protected:
    void focusInEvent(QFocusEvent* event) override {
        QRadioButton::focusInEvent(event);
        for (auto* b : parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
            b->setFocusPolicy(Qt::StrongFocus);
        }
    }
};

// What an input method left on for Japanese commits in a number: full-width digits, point and
// signs, and the ideographic space, folded to the forms the numeric test knows.
QString foldFullWidthNumber(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= u'\uFF10' && u <= u'\uFF19') {
            c = QChar(static_cast<char16_t>(u'0' + (u - u'\uFF10')));
        } else if (u == u'\uFF0E') {
            c = u'.';
        } else if (u == u'\uFF0D') {
            c = u'-';
        } else if (u == u'\uFF0B') {
            c = u'+';
        } else if (u == u'\u3000') {
            c = u' ';
        }
    }
    return text;
}

// The window's controls: kind, name, caption, the frame they stand in (none: the client area),
// place and size in twips relative to it, and what sets them apart.
enum class Kind : std::uint8_t { Line, Frame, Option, Label, Field, Canvas, Picture, Button };

struct Control {
    Kind kind;
    const char* name;
    const char* caption;
    const char* frame;  // nullptr: on the client area
    int left, top, width, height;
    double points = 0;             // a font size of its own, in points
    bool bold = false;             // with points
    bool green = false;            // the dark-green titles
    const char* widest = nullptr;  // the widest text it must show whole
};

// clang-format off
constexpr Control kControls[] = {
    {Kind::Line, "Line1", "", nullptr, 0, 15, 11595, 15},
    {Kind::Frame, "Frame1", "地形図", nullptr, 180, 225, 1725, 1875},
    {Kind::Option, "Option1", "2.5万地形図", "Frame1", 150, 270, 1275, 315},
    {Kind::Option, "Option2", "5万地形図", "Frame1", 150, 600, 1275, 345},
    {Kind::Label, "Label1", "名　前", "Frame1", 150, 1020, 645, 225},
    {Kind::Field, "Text2", "", "Frame1", 315, 1350, 1275, 285},
    {Kind::Frame, "Frame2", "地形図の緯度・経度", nullptr, 180, 2385, 1725, 1185},
    {Kind::Label, "Label2", "緯度", "Frame2", 120, 360, 465, 270},
    {Kind::Field, "Text3", "", "Frame2", 585, 330, 945, 270},
    {Kind::Label, "Label3", "経度", "Frame2", 120, 780, 435, 270},
    {Kind::Field, "Text4", "", "Frame2", 555, 780, 975, 270},
    {Kind::Frame, "Frame3(0)", "図郭辺長", nullptr, 165, 3885, 1725, 2025},
    {Kind::Label, "Label4(0)", "左辺", "Frame3(0)", 120, 360, 495, 255},
    {Kind::Label, "Label5(0)", "右辺", "Frame3(0)", 120, 795, 495, 255},
    {Kind::Label, "Label6(0)", "上辺", "Frame3(0)", 120, 1215, 495, 255},
    {Kind::Label, "Label7(0)", "下辺", "Frame3(0)", 120, 1635, 495, 255},
    {Kind::Frame, "Frame4", "データの入力", nullptr, 2025, 240, 2205, 3345},
    {Kind::Label, "Label8", "山 　 名", "Frame4", 135, 375, 660, 255},
    {Kind::Label, "Label9", "緯　  度", "Frame4", 135, 765, 660, 255},
    {Kind::Label, "Label10", "経  　度", "Frame4", 135, 1185, 660, 255},
    {Kind::Label, "Label11", "標  　高", "Frame4", 120, 1605, 675, 255},
    {Kind::Label, "Label12", "ｲﾝﾃﾞｯｸｽ", "Frame4", 90, 2040, 705, 255},
    {Kind::Label, "Label13", "属  　性", "Frame4", 120, 2460, 675, 255},
    {Kind::Label, "Label14", "コメント", "Frame4", 135, 2880, 660, 255},
    {Kind::Frame, "Frame6", "対象点の座標の入力", nullptr, 2040, 3870, 2205, 2025},
    {Kind::Label, "Label19", "左辺から", "Frame6", 75, 330, 720, 255},
    {Kind::Label, "Label20", "右辺から", "Frame6", 75, 765, 720, 255},
    {Kind::Label, "Label21", "上辺から", "Frame6", 75, 1185, 720, 255},
    {Kind::Label, "Label22", "下辺から", "Frame6", 60, 1635, 720, 255},
    {Kind::Frame, "Frame5", "データの表示", nullptr, 4785, 5100, 6585, 795},
    {Kind::Label, "Label24", "山名", "Frame5", 150, 360, 540, 255},
    {Kind::Label, "Label25", "緯度", "Frame5", 1965, 360, 540, 255},
    {Kind::Label, "Label26", "経度", "Frame5", 3495, 360, 540, 255},
    {Kind::Label, "Label27", "標高", "Frame5", 5040, 360, 540, 255},
    // The boxes of the Text1 array stand on the window itself, over their frames.
    {Kind::Field, "Text1(2)", "", nullptr, 750, 4200, 975, 315},
    {Kind::Field, "Text1(3)", "", nullptr, 750, 4620, 975, 315},
    {Kind::Field, "Text1(4)", "", nullptr, 750, 5040, 975, 315},
    {Kind::Field, "Text1(5)", "", nullptr, 750, 5460, 975, 315},
    {Kind::Field, "Text1(6)", "", nullptr, 2820, 570, 1215, 315},
    {Kind::Field, "Text1(7)", "", nullptr, 2820, 990, 1215, 315},
    {Kind::Field, "Text1(8)", "", nullptr, 2820, 1410, 1215, 315},
    {Kind::Field, "Text1(9)", "", nullptr, 2820, 1830, 1215, 315},
    {Kind::Field, "Text1(10)", "", nullptr, 2820, 2250, 1215, 315},
    {Kind::Field, "Text1(11)", "", nullptr, 2820, 2670, 1215, 315},
    {Kind::Field, "Text1(12)", "", nullptr, 2820, 3090, 1215, 315},
    {Kind::Field, "Text1(13)", "", nullptr, 2850, 4170, 1215, 315},
    {Kind::Field, "Text1(14)", "", nullptr, 2850, 4590, 1215, 315},
    {Kind::Field, "Text1(15)", "", nullptr, 2850, 5010, 1215, 315},
    {Kind::Field, "Text1(16)", "", nullptr, 2850, 5430, 1215, 315},
    {Kind::Field, "Text1(17)", "", nullptr, 5370, 5400, 1215, 315},
    {Kind::Field, "Text1(18)", "", nullptr, 7170, 5400, 975, 315},
    {Kind::Field, "Text1(19)", "", nullptr, 8700, 5400, 975, 315},
    {Kind::Field, "Text1(20)", "", nullptr, 10260, 5400, 885, 315},
    {Kind::Canvas, "Picture1", "", nullptr, 5100, 570, 6075, 4065},
    {Kind::Label, "Label16", "", nullptr, 4440, 495, 615, 225, 0, false, false, "00.0000"},
    {Kind::Label, "Label15", "", nullptr, 4470, 4440, 615, 225, 0, false, false, "00.0000"},
    {Kind::Label, "Label17", "", nullptr, 4800, 4680, 735, 195, 0, false, false, "000.0000"},
    {Kind::Label, "Label18", "", nullptr, 10770, 4680, 795, 225, 0, false, false, "000.0000"},
    {Kind::Label, "Label23", "", nullptr, 7485, 270, 2055, 255, 11.25},
    {Kind::Button, "Command1", "データクリア（&C）", nullptr, 390, 6105, 1740, 375},
    {Kind::Button, "Command2", "緯度・経度計算（&K）", nullptr, 2325, 6105, 1755, 375},
    {Kind::Button, "Command4", "地形図表示（&M）", nullptr, 390, 6675, 1740, 375},
    {Kind::Button, "Command3", "データ登録（&T）", nullptr, 2325, 6660, 1755, 375},
    {Kind::Picture, "Picture2", "", nullptr, 5790, 6120, 510, 510},
    {Kind::Label, "Label28", "みねあるきデータ作成支援ツール", nullptr, 6465, 6180, 4305, 315, 14.25, true, true},
    {Kind::Label, "Label29", "RIDGEMAP.EXE  Ver.2.0", nullptr, 7320, 6675, 2685, 255, 11.25, false, true},
    {Kind::Label, "Label30", "", nullptr, 11025, 6915, 435, 240, 0, false, false, "3000"},
};
// clang-format on

using session::Field;

// The Enter key's chain through the fields; Enter in the picked-point fields does nothing.
constexpr std::pair<Field, Field> kEnterChain[] = {
    {Field::SheetName, Field::South},     {Field::South, Field::West},
    {Field::West, Field::LeftSide},       {Field::LeftSide, Field::RightSide},
    {Field::RightSide, Field::TopSide},   {Field::TopSide, Field::BottomSide},
    {Field::BottomSide, Field::FromLeft}, {Field::FromLeft, Field::FromRight},
    {Field::FromRight, Field::FromTop},   {Field::FromTop, Field::FromBottom},
    {Field::FromBottom, Field::Name},     {Field::Name, Field::Latitude},
    {Field::Latitude, Field::Longitude},  {Field::Longitude, Field::Elevation},
    {Field::Elevation, Field::Index},     {Field::Index, Field::Attribute},
    {Field::Attribute, Field::Comment},   {Field::Comment, Field::Name},
};

// The fields that must hold a number, and the pairs of distances of which only one may.
constexpr Field kNumericFields[] = {
    Field::South,      Field::West,     Field::LeftSide,   Field::RightSide, Field::TopSide,
    Field::BottomSide, Field::Latitude, Field::Longitude,  Field::Elevation, Field::FromLeft,
    Field::FromRight,  Field::FromTop,  Field::FromBottom,
};
constexpr std::pair<Field, Field> kExclusivePairs[] = {
    {Field::FromLeft, Field::FromRight},
    {Field::FromRight, Field::FromLeft},
    {Field::FromTop, Field::FromBottom},
    {Field::FromBottom, Field::FromTop},
};

// The fields a slip is shown at, and the background it is shown with.
constexpr Field kCheckedFields[] = {
    Field::South,      Field::West,     Field::LeftSide,  Field::RightSide, Field::TopSide,
    Field::BottomSide, Field::FromLeft, Field::FromRight, Field::FromTop,   Field::FromBottom,
};
const QColor kCheckedOff(255, 220, 220);

// The order the Tab key walks; the Enter key follows its own chain.
constexpr const char* kTabOrder[] = {
    "Option1",   "Option2",   "Picture1",  "Text1(2)",  "Text1(3)",  "Text1(4)",
    "Text1(5)",  "Text1(6)",  "Text1(7)",  "Text1(8)",  "Text1(9)",  "Text1(10)",
    "Text1(11)", "Text1(12)", "Text1(13)", "Text1(14)", "Text1(15)", "Text1(16)",
    "Command1",  "Command2",  "Command3",  "Text1(17)", "Text1(18)", "Text1(19)",
    "Text1(20)", "Text2",     "Text3",     "Text4",     "Command4",  "Picture2",
};

}  // namespace

MainWindow::MainWindow(std::unique_ptr<Prompts> prompts, QWidget* parent)
    : QMainWindow(parent),
      prompts_(prompts ? std::move(prompts) : std::make_unique<QtPrompts>(this)),
      asker_(*prompts_) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("RIDGEMAP.EXE"));
    setWindowIcon(programIcon());
    setFont(gothic(9));
    buildControls();
    buildMenus();
    setTabOrder();
    wireFields();
    wireScan();
    initialState();
    // Client area 11595 x 7245 twips below the menu bar, at left 195, top 1230.
    resize(11595 / kTwipsPerPixel, 7245 / kTwipsPerPixel + menuBar()->sizeHint().height());
    move(195 / kTwipsPerPixel, 1230 / kTwipsPerPixel);
    // The list window is made while the program waits for its first command, so that the menu
    // opens it at the cost of reading the file alone.
    QTimer::singleShot(0, this, &MainWindow::makeList);
}

MainWindow::~MainWindow() {
    // The list asks its questions through prompts_: it goes while they are still there.
    delete list_.data();
}

void MainWindow::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    QHash<QString, QWidget*> made;
    for (const Control& c : kControls) {
        const QString name = QString::fromUtf8(c.name);
        const QString caption = QString::fromUtf8(c.caption);
        QWidget* parent = c.frame ? made.value(QString::fromUtf8(c.frame)) : client;
        QWidget* w = nullptr;
        switch (c.kind) {
            case Kind::Line: {
                auto* line = new QFrame(parent);
                line->setAutoFillBackground(true);
                QPalette white = line->palette();
                white.setColor(QPalette::Window, Qt::white);
                line->setPalette(white);
                w = line;
                break;
            }
            case Kind::Frame:
                w = new CaptionFrame(caption, kFrameCaption, parent);
                break;
            case Kind::Option: {
                auto* option = new OptionButton(caption, parent);
                (c.name == std::string_view("Option1") ? option1_ : option2_) = option;
                w = option;
                break;
            }
            case Kind::Label:
                w = new QLabel(caption, parent);
                break;
            case Kind::Field: {
                auto* e = new FieldEdit(parent);
                e->setMaxLength(std::numeric_limits<int>::max());  // no length limit of its own
                w = e;
                break;
            }
            case Kind::Canvas:
                canvas_ = new SheetCanvas(parent);
                w = canvas_;
                break;
            case Kind::Picture: {
                auto* picture = new QLabel(parent);
                picture->setPixmap(programIcon().pixmap(32, 32));
                picture->setFocusPolicy(Qt::TabFocus);
                w = picture;
                break;
            }
            case Kind::Button: {
                auto* b = new QPushButton(caption, parent);
                b->setAutoDefault(false);
                b->setDefault(false);
                b->installEventFilter(this);  // Enter presses the button that has the focus
                w = b;
                break;
            }
        }
        w->setObjectName(name);
        w->setGeometry(twips(c.left, c.top, c.width, c.height));
        if (c.points > 0) w->setFont(gothic(c.points, c.bold));
        if (c.green) {
            QPalette p = w->palette();
            p.setColor(QPalette::WindowText, kTitleGreen);
            w->setPalette(p);
        }
        if (c.widest) {
            setPoints(w, fittedPoints(static_cast<QLabel*>(w), QString::fromUtf8(c.widest)));
        }
        made.insert(name, w);
    }
    // The four edges of the sheet are labelled alike: all at the size the tightest one fits.
    const QString edgeLabels[] = {QStringLiteral("Label15"), QStringLiteral("Label16"),
                                  QStringLiteral("Label17"), QStringLiteral("Label18")};
    double edgePoints = made.value(edgeLabels[0])->font().pointSizeF();
    for (const QString& name : edgeLabels) {
        edgePoints = std::min(edgePoints, made.value(name)->font().pointSizeF());
    }
    for (const QString& name : edgeLabels) setPoints(made.value(name), edgePoints);
    for (std::size_t i = 0; i < session::kFieldCount; ++i) {
        const auto name = session::controlName(static_cast<Field>(i));
        fields_[i] = static_cast<QLineEdit*>(
            made.value(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))));
        fields_[i]->raise();  // in front of the frames they lie over
    }
    count_ = static_cast<QLabel*>(made.value(QStringLiteral("Label30")));

    const std::pair<const char*, void (MainWindow::*)()> buttons[] = {
        {"Command1", &MainWindow::clearData},
        {"Command2", &MainWindow::compute},
        {"Command3", &MainWindow::registerPoint},
        {"Command4", &MainWindow::showMap},
    };
    for (const auto& [name, command] : buttons) {
        connect(static_cast<QPushButton*>(made.value(QString::fromUtf8(name))),
                &QPushButton::clicked, this, command);
    }
    connect(canvas_, &SheetCanvas::mouseDown, this,
            [this](session::MouseButton b, Qt::KeyboardModifiers, double x, double y) {
                identify(b, x, y);
            });
}

void MainWindow::buildMenus() {
    auto add = [this](QMenu* menu, const QString& name, const QString& caption, auto slot) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
    };
    QMenu* f = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    f->setObjectName(QStringLiteral("MNUF"));
    add(f, QStringLiteral("MNUFC"), QStringLiteral("終了(&C)"), &QWidget::close);
    QMenu* j = menuBar()->addMenu(QStringLiteral("条件設定ファイル(&J)"));
    j->setObjectName(QStringLiteral("MNUJ"));
    add(j, QStringLiteral("MNUJO"), QStringLiteral("条件設定ファイルのオープン(&O)"),
        &MainWindow::openSettings);
    add(j, QStringLiteral("MNUJS"), QStringLiteral("条件設定ファイルの保存(&S)"),
        &MainWindow::saveSettings);
    QMenu* d = menuBar()->addMenu(QStringLiteral("データファイル(&D)"));
    d->setObjectName(QStringLiteral("MNUD"));
    add(d, QStringLiteral("MNUDS"), QStringLiteral("データファイルの新規作成(&S)"),
        &MainWindow::newDataFile);
    add(d, QStringLiteral("MNUDO"), QStringLiteral("データファイルのオープン(&O)"),
        &MainWindow::openDataFile);
    add(d, QStringLiteral("MNUDL"), QStringLiteral("データ一覧(&L)"), &MainWindow::showList);
    add(d, QStringLiteral("MNUDE"), QStringLiteral("GPX・CSVへ書き出し(&E)"), &MainWindow::exportPoints);
    add(d, QStringLiteral("MNUDI"), QStringLiteral("GPX・CSVから取り込み(&I)"),
        &MainWindow::importPoints);
    QMenu* g = menuBar()->addMenu(QStringLiteral("地形図画像(&G)"));
    g->setObjectName(QStringLiteral("MNUG"));
    add(g, QStringLiteral("MNUGS"), QStringLiteral("地形図画像の保存(&S)"), &MainWindow::saveImage);
    add(g, QStringLiteral("MNUGC"), QStringLiteral("地形図画像のクリア(&C)"), &MainWindow::clearImage);
    add(g, QStringLiteral("MNUGO"), QStringLiteral("スキャン画像を開く(&O)"), &MainWindow::openScan);
}

void MainWindow::setTabOrder() {
    QList<QWidget*> order;
    for (const char* name : kTabOrder) order.append(findChild<QWidget*>(QString::fromUtf8(name)));
    for (qsizetype i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

void MainWindow::wireFields() {
    // A single-line box keeps what comes before the first line break of a paste, as single-line
    // boxes on Windows do; a line break would otherwise end up inside a file's line.
    // Every box also takes part in the Enter chain.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        connect(e, &QLineEdit::textChanged, this, [e](const QString& text) {
            const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
            if (end >= 0) e->setText(text.left(end));
        });
        e->installEventFilter(this);
    }
    for (const Field f : kNumericFields) {
        QLineEdit* e = field(f);
        // Digits go straight in, as in a spreadsheet's cell with the input method off: Japanese
        // input methods pass over the hints, and each number would wait in a preedit for a
        // Return of its own before the Return that walks on. The hints stay for those that read
        // them; a full-width number pasted in is folded by the filter.
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        e->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhPreferLatin);
        connect(e, &QLineEdit::textChanged, this, [this, e] { filter(e); });
    }
    // The sheet's corner and sides are watched with the scan's hints (ui/scancommands.cpp); the
    // distances are checked against the sides.
    for (const Field f : {Field::FromLeft, Field::FromRight, Field::FromTop, Field::FromBottom}) {
        connect(field(f), &QLineEdit::textChanged, this, &MainWindow::markCheckedFields);
    }
}

QLineEdit* MainWindow::field(Field f) const {
    return fields_[static_cast<std::size_t>(f)];
}

void MainWindow::initialState() {
    for (QLineEdit* e : fields_) e->clear();
    for (const auto l : {session::Label::South, session::Label::North, session::Label::West,
                         session::Label::East, session::Label::Title}) {
        label(l)->clear();
    }
    count_->clear();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!activated_) {
        activated_ = true;
        field(Field::SheetName)->setFocus();
    }
}

// A field that must hold a number is emptied as soon as it holds anything else; of each pair of
// distances only one box may hold a number, so a number typed into the second box is dropped.
void MainWindow::filter(QLineEdit* e) {
    // What the user meant stays: "３５．４５" from the input method is 35.45.
    if (const QString folded = foldFullWidthNumber(e->text()); folded != e->text()) {
        const int cursor = e->cursorPosition();
        e->setText(folded);  // filtered again, as it stands now
        e->setCursorPosition(cursor);
        return;
    }
    if (!core::isNumeric(utf8(e->text()))) {
        e->clear();
        return;
    }
    for (const auto& [self, other] : kExclusivePairs) {
        if (e == field(self) && core::isNumeric(utf8(field(other)->text()))) e->clear();
    }
}

void MainWindow::markCheckedFields() {
    const session::FieldTexts f = fieldTexts();
    const std::vector<session::FieldWarning> warnings = session::fieldWarnings(f);
    const std::vector<session::SideHint> hints = session::sideHints(f);
    for (const Field checked : kCheckedFields) {
        QStringList tips;
        bool off = false;
        for (const session::FieldWarning& w : warnings) {
            if (w.field != checked) continue;
            tips << qs(w.text);
            off = true;
        }
        QString placeholder;
        for (const session::SideHint& h : hints) {
            if (h.field != checked) continue;
            placeholder = qs(h.placeholder);
            tips << qs(h.toolTip);
            off = off || h.off;
        }
        QLineEdit* e = field(checked);
        e->setPlaceholderText(placeholder);
        e->setToolTip(tips.join(u'\n'));
        QPalette p = QApplication::palette();
        if (off) p.setColor(QPalette::Base, kCheckedOff);
        e->setPalette(p);
    }
}

QLineEdit* MainWindow::nextInChain(QObject* f) const {
    for (const auto& [from, to] : kEnterChain) {
        if (f == field(from)) return field(to);
    }
    return nullptr;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter presses the button that has the focus, as the platform's dialogs do; no
            // button is the default one, so Enter in a field only walks the chain.
            if (auto* button = qobject_cast<QPushButton*>(watched)) {
                if (!press->isAutoRepeat()) button->click();
                return true;
            }
            if (QLineEdit* next = nextInChain(watched)) next->setFocus(Qt::OtherFocusReason);
        }
    }
    return QMainWindow::eventFilter(watched, event);  // the key itself goes on
}

}  // namespace ridgemap::ui
