#include "ui/windowcontrols.hpp"

#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "ui/canvas.hpp"
#include "ui/captionframe.hpp"
#include "ui/controlnames.hpp"
#include "ui/fieldedit.hpp"
#include "ui/icon.hpp"
#include "ui/text.hpp"

namespace ridgemap::ui {
namespace {

using namespace control;  // the table and the roles name the controls by what they are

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
    {Kind::Frame, kSheetFrame, "地形図", nullptr, 180, 225, 1725, 1875},
    {Kind::Option, kScale25000, "2.5万地形図", kSheetFrame, 150, 270, 1275, 315},
    {Kind::Option, kScale50000, "5万地形図", kSheetFrame, 150, 600, 1275, 345},
    {Kind::Label, "Label1", "名　前", kSheetFrame, 150, 1020, 645, 225},
    {Kind::Field, kSheetName, "", kSheetFrame, 315, 1350, 1275, 285},
    {Kind::Frame, kCornerFrame, "地形図の緯度・経度", nullptr, 180, 2385, 1725, 1185},
    {Kind::Label, "Label2", "緯度", kCornerFrame, 120, 360, 465, 270},
    {Kind::Field, kSouth, "", kCornerFrame, 585, 330, 945, 270},
    {Kind::Label, "Label3", "経度", kCornerFrame, 120, 780, 435, 270},
    {Kind::Field, kWest, "", kCornerFrame, 555, 780, 975, 270},
    {Kind::Frame, kSidesFrame, "図郭辺長", nullptr, 165, 3885, 1725, 2025},
    {Kind::Label, "Label4(0)", "左辺", kSidesFrame, 120, 360, 495, 255},
    {Kind::Label, "Label5(0)", "右辺", kSidesFrame, 120, 795, 495, 255},
    {Kind::Label, "Label6(0)", "上辺", kSidesFrame, 120, 1215, 495, 255},
    {Kind::Label, "Label7(0)", "下辺", kSidesFrame, 120, 1635, 495, 255},
    {Kind::Frame, kPointFrame, "データの入力", nullptr, 2025, 240, 2205, 3345},
    {Kind::Label, kNameCaption, "山 　 名", kPointFrame, 135, 375, 660, 255},
    {Kind::Label, "Label9", "緯　  度", kPointFrame, 135, 765, 660, 255},
    {Kind::Label, "Label10", "経  　度", kPointFrame, 135, 1185, 660, 255},
    {Kind::Label, "Label11", "標  　高", kPointFrame, 120, 1605, 675, 255},
    {Kind::Label, kIndexCaption, "ｲﾝﾃﾞｯｸｽ", kPointFrame, 90, 2040, 705, 255},
    {Kind::Label, "Label13", "属  　性", kPointFrame, 120, 2460, 675, 255},
    {Kind::Label, "Label14", "コメント", kPointFrame, 135, 2880, 660, 255},
    {Kind::Frame, kDistancesFrame, "対象点の座標の入力", nullptr, 2040, 3870, 2205, 2025},
    {Kind::Label, kFromLeftCaption, "左辺から", kDistancesFrame, 75, 330, 720, 255},
    {Kind::Label, "Label20", "右辺から", kDistancesFrame, 75, 765, 720, 255},
    {Kind::Label, "Label21", "上辺から", kDistancesFrame, 75, 1185, 720, 255},
    {Kind::Label, "Label22", "下辺から", kDistancesFrame, 60, 1635, 720, 255},
    {Kind::Frame, kShownFrame, "データの表示", nullptr, 4785, 5100, 6585, 795},
    {Kind::Label, "Label24", "山名", kShownFrame, 150, 360, 540, 255},
    {Kind::Label, "Label25", "緯度", kShownFrame, 1965, 360, 540, 255},
    {Kind::Label, "Label26", "経度", kShownFrame, 3495, 360, 540, 255},
    {Kind::Label, "Label27", "標高", kShownFrame, 5040, 360, 540, 255},
    // The boxes of the Text1 array stand on the window itself, over their frames.
    {Kind::Field, kLeftSide, "", nullptr, 750, 4200, 975, 315},
    {Kind::Field, kRightSide, "", nullptr, 750, 4620, 975, 315},
    {Kind::Field, kTopSide, "", nullptr, 750, 5040, 975, 315},
    {Kind::Field, kBottomSide, "", nullptr, 750, 5460, 975, 315},
    {Kind::Field, kName, "", nullptr, 2820, 570, 1215, 315},
    {Kind::Field, kLatitude, "", nullptr, 2820, 990, 1215, 315},
    {Kind::Field, kLongitude, "", nullptr, 2820, 1410, 1215, 315},
    {Kind::Field, kElevation, "", nullptr, 2820, 1830, 1215, 315},
    {Kind::Field, kIndex, "", nullptr, 2820, 2250, 1215, 315},
    {Kind::Field, kAttribute, "", nullptr, 2820, 2670, 1215, 315},
    {Kind::Field, kComment, "", nullptr, 2820, 3090, 1215, 315},
    {Kind::Field, kFromLeft, "", nullptr, 2850, 4170, 1215, 315},
    {Kind::Field, kFromRight, "", nullptr, 2850, 4590, 1215, 315},
    {Kind::Field, kFromTop, "", nullptr, 2850, 5010, 1215, 315},
    {Kind::Field, kFromBottom, "", nullptr, 2850, 5430, 1215, 315},
    {Kind::Field, kShownName, "", nullptr, 5370, 5400, 1215, 315},
    {Kind::Field, kShownLatitude, "", nullptr, 7170, 5400, 975, 315},
    {Kind::Field, kShownLongitude, "", nullptr, 8700, 5400, 975, 315},
    {Kind::Field, kShownElevation, "", nullptr, 10260, 5400, 885, 315},
    {Kind::Canvas, kCanvas, "", nullptr, 5100, 570, 6075, 4065},
    {Kind::Label, kNorthEdge, "", nullptr, 4440, 495, 615, 225, 0, false, false, "00.0000"},
    {Kind::Label, kSouthEdge, "", nullptr, 4470, 4440, 615, 225, 0, false, false, "00.0000"},
    {Kind::Label, kWestEdge, "", nullptr, 4800, 4680, 735, 195, 0, false, false, "000.0000"},
    {Kind::Label, kEastEdge, "", nullptr, 10770, 4680, 795, 225, 0, false, false, "000.0000"},
    {Kind::Label, kSheetTitle, "", nullptr, 7485, 270, 2055, 255, 11.25},
    {Kind::Button, kClear, "データクリア（&C）", nullptr, 390, 6105, 1740, 375},
    {Kind::Button, kCompute, "緯度・経度計算（&K）", nullptr, 2325, 6105, 1755, 375},
    {Kind::Button, kShowMap, "地形図表示（&M）", nullptr, 390, 6675, 1740, 375},
    {Kind::Button, kRegister, "データ登録（&T）", nullptr, 2325, 6660, 1755, 375},
    {Kind::Picture, kIcon, "", nullptr, 5790, 6120, 510, 510},
    {Kind::Label, kProgramTitle, "みねあるきデータ作成支援ツール", nullptr, 6465, 6180, 4305, 315, 14.25, true, true},
    {Kind::Label, kVersion, "RIDGEMAP.EXE  Ver.2.0", nullptr, 7320, 6675, 2685, 255, 11.25, false, true},
    {Kind::Label, kCount, "", nullptr, 11025, 6915, 435, 240, 0, false, false, "3000"},
};
// clang-format on

using session::Field;

QWidget* makeLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setAutoFillBackground(true);
    QPalette white = line->palette();
    white.setColor(QPalette::Window, Qt::white);
    line->setPalette(white);
    return line;
}

QWidget* makeField(QWidget* parent) {
    auto* e = new FieldEdit(parent);
    e->setMaxLength(std::numeric_limits<int>::max());  // no length limit of its own
    return e;
}

QWidget* makePicture(QWidget* parent) {
    auto* picture = new QLabel(parent);
    picture->setPixmap(programIcon().pixmap(32, 32));
    picture->setFocusPolicy(Qt::TabFocus);
    return picture;
}

QWidget* makeButton(const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    // Enter presses the button that has the focus (ui/fieldbehaviour.cpp), never a default one.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QWidget* makeControl(const Control& c, QWidget* parent) {
    const QString caption = QString::fromUtf8(c.caption);
    switch (c.kind) {
        case Kind::Line:
            return makeLine(parent);
        case Kind::Frame:
            return new CaptionFrame(caption, kFrameCaption, parent);
        case Kind::Option:
            return new OptionButton(caption, parent);
        case Kind::Label:
            return new QLabel(caption, parent);
        case Kind::Field:
            return makeField(parent);
        case Kind::Canvas:
            return new SheetCanvas(parent);
        case Kind::Picture:
            return makePicture(parent);
        case Kind::Button:
            return makeButton(caption, parent);
    }
    return nullptr;
}

// A size and weight of its own, the dark green of the titles, and a narrow label's fit to the
// widest text it shows. The control is in its place already: the fit needs its width.
void setFontAndColour(QWidget& w, const Control& c) {
    if (c.points > 0) w.setFont(gothic(c.points, c.bold));
    if (c.green) {
        QPalette p = w.palette();
        p.setColor(QPalette::WindowText, kTitleGreen);
        w.setPalette(p);
    }
    if (c.widest) {
        setPoints(&w, fittedPoints(static_cast<QLabel*>(&w), QString::fromUtf8(c.widest)));
    }
}

// The four edges of the sheet are labelled alike: all at the size the tightest one fits.
void matchEdgeLabels(const QHash<QString, QWidget*>& made) {
    const QString edgeLabels[] = {QString::fromLatin1(kSouthEdge), QString::fromLatin1(kNorthEdge),
                                  QString::fromLatin1(kWestEdge), QString::fromLatin1(kEastEdge)};
    double edgePoints = made.value(edgeLabels[0])->font().pointSizeF();
    for (const QString& name : edgeLabels) {
        edgePoints = std::min(edgePoints, made.value(name)->font().pointSizeF());
    }
    for (const QString& name : edgeLabels) setPoints(made.value(name), edgePoints);
}

// The order the Tab key walks; the Enter key follows its own chain.
constexpr const char* kTabOrder[] = {
    kScale25000,     kScale50000, kCanvas,   kLeftSide,  kRightSide,     kTopSide,
    kBottomSide,     kName,       kLatitude, kLongitude, kElevation,     kIndex,
    kAttribute,      kComment,    kFromLeft, kFromRight, kFromTop,       kFromBottom,
    kClear,          kCompute,    kRegister, kShownName, kShownLatitude, kShownLongitude,
    kShownElevation, kSheetName,  kSouth,    kWest,      kShowMap,       kIcon,
};

}  // namespace

WindowControls::WindowControls(QMainWindow& window) {
    window.setFont(gothic(9));
    client_ = new QWidget(&window);
    client_->setObjectName(QStringLiteral("client"));
    window.setCentralWidget(client_);

    QHash<QString, QWidget*> made;
    for (const Control& c : kControls) {
        QWidget* parent = c.frame ? made.value(QString::fromUtf8(c.frame)) : client_;
        QWidget* w = makeControl(c, parent);
        w->setObjectName(QString::fromUtf8(c.name));
        w->setGeometry(twips(c.left, c.top, c.width, c.height));
        setFontAndColour(*w, c);
        made.insert(w->objectName(), w);
    }
    matchEdgeLabels(made);
    takeRoles(made);
}

void WindowControls::takeRoles(const QHash<QString, QWidget*>& made) {
    const auto find = [&made](const char* name) { return made.value(QString::fromLatin1(name)); };
    for (std::size_t i = 0; i < session::kFieldCount; ++i) {
        fields_[i] = static_cast<QLineEdit*>(find(fieldName(static_cast<Field>(i))));
        fields_[i]->raise();  // in front of the frames they lie over
    }
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        labels_[i] = static_cast<QLabel*>(find(labelName(static_cast<session::Label>(i))));
    }
    option1_ = static_cast<QRadioButton*>(find(kScale25000));
    option2_ = static_cast<QRadioButton*>(find(kScale50000));
    count_ = static_cast<QLabel*>(find(kCount));
    canvas_ = static_cast<SheetCanvas*>(find(kCanvas));
    for (const Control& c : kControls) {
        if (c.kind == Kind::Button) buttons_.push_back(static_cast<QPushButton*>(find(c.name)));
    }
}

QLineEdit* WindowControls::field(Field f) const {
    return fields_[static_cast<std::size_t>(f)];
}

QLabel* WindowControls::label(session::Label l) const {
    return labels_[static_cast<std::size_t>(l)];
}

QPushButton* WindowControls::button(const char* name) const {
    for (QPushButton* b : buttons_) {
        if (b->objectName() == QLatin1String(name)) return b;
    }
    return nullptr;
}

session::FieldTexts WindowControls::texts() const {
    session::FieldTexts t;
    for (std::size_t i = 0; i < session::kFieldCount; ++i) t.text[i] = utf8(fields_[i]->text());
    t.option = option1_->isChecked()   ? session::ScaleOption::Option1
               : option2_->isChecked() ? session::ScaleOption::Option2
                                       : session::ScaleOption::None;
    return t;
}

void WindowControls::setTabOrder() const {
    QList<QWidget*> order;
    for (const char* name : kTabOrder) {
        order.append(client_->findChild<QWidget*>(QString::fromUtf8(name)));
    }
    for (qsizetype i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

void WindowControls::clear() const {
    for (QLineEdit* e : fields_) e->clear();
    for (QLabel* l : labels_) l->clear();
    count_->clear();
}

}  // namespace ridgemap::ui
