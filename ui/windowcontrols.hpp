#pragma once
// The main window's controls: made from one table of kinds, names, captions, places in twips and
// fonts (ui/windowcontrols.cpp), and found again by what they are for. The widgets are the
// window's children; this only knows where they are.
#include <QHash>
#include <QString>
#include <array>
#include <vector>

#include "session/fields.hpp"

class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QRadioButton;
class QWidget;

namespace ridgemap::ui {

class SheetCanvas;

class WindowControls {
  public:
    // Gives window the layout's font and a client area of its own, and makes every control on
    // it, placed and in its font.
    explicit WindowControls(QMainWindow& window);

    [[nodiscard]] QLineEdit* field(session::Field f) const;
    [[nodiscard]] const std::array<QLineEdit*, session::kFieldCount>& fields() const {
        return fields_;
    }
    [[nodiscard]] QLabel* label(session::Label l) const;
    [[nodiscard]] QRadioButton* option1() const { return option1_; }  // 1:25,000
    [[nodiscard]] QRadioButton* option2() const { return option2_; }  // 1:50,000
    [[nodiscard]] QLabel* count() const { return count_; }            // Label30
    [[nodiscard]] SheetCanvas* canvas() const { return canvas_; }
    [[nodiscard]] QPushButton* button(const char* name) const;
    [[nodiscard]] const std::vector<QPushButton*>& buttons() const { return buttons_; }

    // The fields and the scale as a command reads them.
    [[nodiscard]] session::FieldTexts texts() const;

    // The Tab key's walk; the Enter key follows a chain of its own (ui/fieldbehaviour.cpp).
    void setTabOrder() const;
    // Every field, the edge and title labels and the count empty, as at the start.
    void clear() const;

  private:
    // The controls the commands and the field behaviour reach, from the controls made.
    void takeRoles(const QHash<QString, QWidget*>& made);

    QWidget* client_ = nullptr;
    std::array<QLineEdit*, session::kFieldCount> fields_{};
    std::array<QLabel*, 5> labels_{};  // by session::Label
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    QLabel* count_ = nullptr;
    SheetCanvas* canvas_ = nullptr;
    std::vector<QPushButton*> buttons_;
};

}  // namespace ridgemap::ui
