#pragma once
// The one window of the program. It owns every field, the canvas, the point table and its count
// (the caption of Label30), the settings slots and the three file dialogs' remembered names.
// Each command reads the field texts it needs when it runs and writes its results back as texts.
#include <QMainWindow>
#include <QString>
#include <array>
#include <memory>

#include "core/sheet.hpp"
#include "data/pointtable.hpp"
#include "data/settings.hpp"
#include "ui/prompts.hpp"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace ridgemap::ui {

class SheetCanvas;
namespace msg {
struct Message;
}

class Form1 : public QMainWindow {
    Q_OBJECT
  public:
    // prompts: the seam for message boxes and file dialogs; the real ones when null.
    explicit Form1(std::unique_ptr<Prompts> prompts = nullptr, QWidget* parent = nullptr);
    ~Form1() override;

    // The commands, as the buttons and menu items run them.
    void compute();
    void clearData();
    void registerPoint();
    void showMap();
    void identify(int button, double xTwips, double yTwips);
    void newDataFile();
    void openDataFile();
    void openSettings();
    void saveSettings();
    void saveImage();
    void clearImage();

    [[nodiscard]] const QString& currentDataFile() const { return dialogNames_[2]; }
    [[nodiscard]] const data::PointTable& table() const { return *table_; }
    [[nodiscard]] SheetCanvas* canvas() const { return canvas_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    void buildMenus();
    void setTabOrder();
    void wireFields();
    void initialState();

    // Field behaviour.
    void filter(QLineEdit* field);
    [[nodiscard]] QLineEdit* nextInChain(QObject* field) const;

    [[nodiscard]] core::Scale scale() const;
    [[nodiscard]] QLineEdit* recordField(int field) const;
    [[nodiscard]] QString recordLabel(int field) const;
    [[nodiscard]] std::optional<QString> askPath(int dialog, bool save);
    bool askOverwrite(const QString& path, const msg::Message& question);
    int say(const msg::Message& message);

    std::unique_ptr<Prompts> prompts_;
    std::unique_ptr<data::PointTable> table_;
    data::SettingsSlots settings_;
    std::array<QString, 4> dialogNames_;  // CommonDialog1..3; [2] is the current data file

    std::array<QLineEdit*, 21> text1_{};  // Text1(2)..Text1(20)
    QLineEdit* text2_ = nullptr;
    QLineEdit* text3_ = nullptr;
    QLineEdit* text4_ = nullptr;
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    std::array<QLabel*, 31> label_{};  // Label1..Label30 by number
    SheetCanvas* canvas_ = nullptr;
    bool activated_ = false;
};

}  // namespace ridgemap::ui
