/*
 * Builds the main window and joins its controls to the command groups that do the work. The
 * constructor makes the controls, then a context that refers to them and to the session, then the
 * groups, some of which take earlier ones by reference. A button, a menu item or a mouse press on
 * the canvas calls a method here, which hands the call to its group. In the other direction the
 * window re-emits what the groups signal, and the data file group listens to that for the list
 * window. Closing also goes through the data file group, which can refuse it.
 */
#include "ui/mainwindow.hpp"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <utility>

#include "ui/canvas.hpp"
#include "ui/controlnames.hpp"
#include "ui/datafilecommands.hpp"
#include "ui/exchangecommands.hpp"
#include "ui/fieldbehaviour.hpp"
#include "ui/icon.hpp"
#include "ui/imagecommands.hpp"
#include "ui/pointcommands.hpp"
#include "ui/scancommands.hpp"
#include "ui/settingscommands.hpp"
#include "ui/windowcontext.hpp"
#include "ui/windowcontrols.hpp"

namespace ridgemap::ui {

// Members are initialised in the order the class declares them, so prompts_ is already set when
// asker_ binds to *prompts_. Declaring asker_ first would make it refer through an empty pointer.
MainWindow::MainWindow(std::unique_ptr<Prompts> prompts, QWidget* parent)
    : QMainWindow(parent),
      prompts_(prompts ? std::move(prompts) : std::make_unique<QtPrompts>(this)),
      asker_(*prompts_) {
    setObjectName(QString::fromLatin1(control::kMainWindow));
    setWindowTitle(QStringLiteral("RIDGEMAP.EXE"));
    setWindowIcon(programIcon());
    controls_ = std::make_unique<WindowControls>(*this);
    // The context is built from references, so *controls_ has to exist by now.
    context_ = std::make_unique<WindowContext>(*this, session_, *prompts_, asker_, *controls_);
    points_ = std::make_unique<PointCommands>(*context_);
    wireButtons();
    // The menus have to be filled before the resize below, which adds the menu bar's height hint
    // to the client height.
    buildMenus();
    controls_->setTabOrder();
    // Each group wires what it watches as it is made: the field behaviour first, so that a
    // field's own filter runs before anything reads the field.
    fieldBehaviour_ = std::make_unique<FieldBehaviour>(*controls_);
    scan_ = std::make_unique<ScanCommands>(*context_, *fieldBehaviour_);
    // Takes the scan group by reference, so scan_ must be made first. The same holds for
    // dataFile_, which needs points_ and scan_. Destruction follows the declaration order in
    // reverse, so a group goes before those it refers to.
    settings_ = std::make_unique<SettingsCommands>(*context_, *scan_);
    image_ = std::make_unique<ImageCommands>(*context_);
    exchange_ = std::make_unique<ExchangeCommands>(*context_);
    dataFile_ = std::make_unique<DataFileCommands>(*context_, *points_, *scan_);
    wireGroups();
    controls_->clear();
    // Client area 11595 x 7245 twips below the menu bar, at left 195, top 1230.
    resize(11595 / kTwipsPerPixel, 7245 / kTwipsPerPixel + menuBar()->sizeHint().height());
    move(195 / kTwipsPerPixel, 1230 / kTwipsPerPixel);
    // The list window is made while the program waits for its first command, so that the menu
    // opens it at the cost of reading the file alone.
    QTimer::singleShot(0, dataFile_.get(), &DataFileCommands::makeList);
}

// Defaulted here and not in the header, where the groups are just forward declared: unique_ptr
// needs the complete types to delete them.
MainWindow::~MainWindow() = default;

void MainWindow::wireButtons() {
    // The slots are methods of the window, not of a group. They look up the group's pointer when
    // clicked, so the wiring can run before the later groups are made.
    const std::pair<const char*, void (MainWindow::*)()> buttons[] = {
        {control::kClear, &MainWindow::clearData},
        {control::kCompute, &MainWindow::compute},
        {control::kRegister, &MainWindow::registerPoint},
        {control::kShowMap, &MainWindow::showMap},
    };
    for (const auto& [name, command] : buttons) {
        connect(controls_->button(name), &QPushButton::clicked, this, command);
    }
    // The modifier keys are dropped here; button and position go on to identify unchanged, so the
    // canvas must already report the units identify expects.
    connect(controls_->canvas(), &SheetCanvas::mouseDown, this,
            [this](session::MouseButton b, Qt::KeyboardModifiers, double x, double y) {
                identify(b, x, y);
            });
}

void MainWindow::buildMenus() {
    // The slot's type is left open because &QWidget::close returns bool and belongs to the base
    // class, while the other slots are void methods of this window.
    auto add = [this](QMenu* menu, const char* name, const QString& caption, auto slot) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
    };
    auto addMenu = [this](const char* name, const QString& caption) {
        QMenu* menu = menuBar()->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    using namespace control;
    QMenu* f = addMenu(kFileMenu, QStringLiteral("ファイル(&F)"));
    // Leaves through close(), so the menu item meets the same closeEvent question as the window's
    // own close button.
    add(f, kExit, QStringLiteral("終了(&C)"), &QWidget::close);
    QMenu* j = addMenu(kSettingsMenu, QStringLiteral("条件設定ファイル(&J)"));
    add(j, kOpenSettings, QStringLiteral("条件設定ファイルのオープン(&O)"),
        &MainWindow::openSettings);
    add(j, kSaveSettings, QStringLiteral("条件設定ファイルの保存(&S)"), &MainWindow::saveSettings);
    QMenu* d = addMenu(kDataFileMenu, QStringLiteral("データファイル(&D)"));
    // The letter after & must be unique within its own menu alone: S serves in three menus here,
    // once in each.
    add(d, kNewDataFile, QStringLiteral("データファイルの新規作成(&S)"), &MainWindow::newDataFile);
    add(d, kOpenDataFile, QStringLiteral("データファイルのオープン(&O)"),
        &MainWindow::openDataFile);
    add(d, kShowList, QStringLiteral("データ一覧(&L)"), &MainWindow::showList);
    add(d, kExportPoints, QStringLiteral("GPX・CSVへ書き出し(&E)"), &MainWindow::exportPoints);
    add(d, kImportPoints, QStringLiteral("GPX・CSVから取り込み(&I)"), &MainWindow::importPoints);
    QMenu* g = addMenu(kImageMenu, QStringLiteral("地形図画像(&G)"));
    add(g, kSaveImage, QStringLiteral("地形図画像の保存(&S)"), &MainWindow::saveImage);
    add(g, kClearImage, QStringLiteral("地形図画像のクリア(&C)"), &MainWindow::clearImage);
    add(g, kOpenScan, QStringLiteral("スキャン画像を開く(&O)"), &MainWindow::openScan);
}

void MainWindow::wireGroups() {
    // What the groups did that the window tells of; the list window follows both.
    connect(points_.get(), &PointCommands::pointsAppended, this, &MainWindow::pointsAppended);
    connect(points_.get(), &PointCommands::mapShown, this, &MainWindow::mapShown);
    // Register and import both feed the window's one pointsAppended signal, so the data file group
    // connects to that once, and another source of new points needs just one more line like this.
    connect(exchange_.get(), &ExchangeCommands::pointsAppended, this, &MainWindow::pointsAppended);
    connect(this, &MainWindow::pointsAppended, dataFile_.get(), &DataFileCommands::takeInAppended);
    connect(this, &MainWindow::mapShown, dataFile_.get(), &DataFileCommands::followSheet);
    // After every outcome the scan's marks follow the fields and the table.
    connect(context_.get(), &WindowContext::applied, scan_.get(), &ScanCommands::showScanMarks);
}

void MainWindow::compute() {
    points_->compute();
}

void MainWindow::clearData() {
    points_->clearData();
}

void MainWindow::registerPoint() {
    points_->registerPoint();
}

void MainWindow::showMap() {
    points_->showMap();
}

void MainWindow::identify(session::MouseButton button, double xTwips, double yTwips) {
    points_->identify(button, xTwips, yTwips);
}

void MainWindow::newDataFile() {
    dataFile_->newDataFile();
}

void MainWindow::openDataFile() {
    dataFile_->openDataFile();
}

void MainWindow::showList() {
    dataFile_->showList();
}

void MainWindow::openSettings() {
    settings_->openSettings();
}

void MainWindow::saveSettings() {
    settings_->saveSettings();
}

void MainWindow::saveImage() {
    image_->saveImage();
}

void MainWindow::clearImage() {
    image_->clearImage();
}

void MainWindow::openScan() {
    scan_->openScan();
}

void MainWindow::exportPoints() {
    exchange_->exportPoints();
}

void MainWindow::importPoints() {
    exchange_->importPoints();
}

QString MainWindow::currentDataFile() const {
    return fromNativePath(session_.currentDataFile());
}

SheetCanvas* MainWindow::canvas() const {
    return controls_->canvas();
}

QLineEdit* MainWindow::field(session::Field f) const {
    return controls_->field(f);
}

ScanWindow* MainWindow::scanWindow() const {
    return scan_->scanWindow();
}

ListWindow* MainWindow::listWindow() const {
    return dataFile_->listWindow();
}

// Show events come again whenever the window is hidden and shown, so activated_ limits the focus
// change to the first one; later the user's focus stays where it was.
void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!activated_) {
        activated_ = true;
        field(session::Field::SheetName)->setFocus();
    }
}

// Asks before the base class sees the event. When letListGo returns false the event is ignored,
// which keeps the window open.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!dataFile_->letListGo()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

}  // namespace ridgemap::ui
