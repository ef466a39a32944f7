#pragma once
// The dialogs of the export and import commands: what to write and on which datum the data file
// is, and the preview of the points an import would append. They only ask; the commands in
// ui/exchangecommands.cpp run them through the prompts seam, so tests drive the same widgets.
#include <QDialog>
#include <QString>

#include "data/geodesy.hpp"
#include "session/exchange.hpp"

class QDialogButtonBox;
class QLabel;
class QRadioButton;
class QTableWidget;

namespace ridgemap::ui {

struct ExchangeChoice {
    session::ExchangeFormat format = session::ExchangeFormat::Gpx;
    data::Datum datum = data::Datum::Jgd2000;                 // the data file's
    data::TextEncoding encoding = data::TextEncoding::Guess;  // of the file to import
};

// Around the file dialog: the format (an export only) and the data file's datum, with the line
// that says what converting it to or from WGS 84 costs; for an import the file's encoding too.
//   ExportDialog:      形式 GPX(&G) CSV(&C); データファイルの測地系 (&W) (&T); the accuracy line
//   ImportDatumDialog: the datum and the accuracy line; 文字コード 自動(&A) UTF-8(&U)
//                      Shift_JIS (CP932)(&S), which overrides the guess for a file without a
//                      byte-order mark
class ExchangeDialog final : public QDialog {
    Q_OBJECT
  public:
    enum class Purpose { Export, Import };
    ExchangeDialog(Purpose purpose, const ExchangeChoice& initial, QWidget* parent = nullptr);

    [[nodiscard]] ExchangeChoice choice() const;
    [[nodiscard]] QString accuracyText() const;

  private:
    void showAccuracy();

    Purpose purpose_;
    QRadioButton* gpx_ = nullptr;  // null for an import
    QRadioButton* csv_ = nullptr;
    QRadioButton* jgd2000_ = nullptr;
    QRadioButton* tokyo_ = nullptr;
    QLabel* accuracy_ = nullptr;
    QRadioButton* utf8_ = nullptr;  // null for an export
    QRadioButton* cp932_ = nullptr;
};

// The points an import would append, one row each, as the data file would hold them:
//   取込 (check box) | 山名 (editable) | 緯度 | 経度 | 標高 | 理由
// A refused point's box is unchecked and disabled, its refusal the reason; editing its name
// checks it again. Space toggles the box of the current row, F2 or typing edits the name, Enter
// accepts, Esc cancels. The reader's warnings stand above the table.
class ImportPreviewDialog final : public QDialog {
    Q_OBJECT
  public:
    enum Column { Chosen, Name, Latitude, Longitude, Elevation, Reason, ColumnCount };

    explicit ImportPreviewDialog(session::ImportPlan plan, QWidget* parent = nullptr);

    // The plan with the user's edits and choices.
    [[nodiscard]] const session::ImportPlan& plan() const { return plan_; }
    [[nodiscard]] QTableWidget* table() const { return table_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fillRow(int row);
    void edited(int row, int column);
    void showSummary();

    session::ImportPlan plan_;
    QTableWidget* table_ = nullptr;
    QLabel* summary_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace ridgemap::ui
