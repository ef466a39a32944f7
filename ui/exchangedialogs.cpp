/*
 * Asks for the choices behind an export or import and lets the user go through an import's points
 * before they are written. The first dialog keeps its choices in its radio buttons, and choice()
 * reads them back after it closes. The second owns the import plan: its table is only a view, each
 * edit goes into the plan first, and then the row and the summary are redrawn from it. The caller
 * takes the changed plan from the preview once it is accepted. Neither dialog touches a file.
 */
#include "ui/exchangedialogs.hpp"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "session/messages.hpp"

namespace ridgemap::ui {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The parent decides which buttons exclude each other: Qt makes radio buttons with the same parent
// exclusive, so each group box must be the parent of its own set.
QRadioButton* radio(const char* name, const QString& caption, QWidget* parent) {
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

// The dialog owns the buttons. Without the two connections, pressing them would not close it.
QDialogButtonBox* okCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName(QStringLiteral("Buttons"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

// The purpose decides which widgets exist: the format group for an export, the encoding group for
// an import, the datum group for both. Code that reads gpx_, csv_, utf8_ or cp932_ has to allow
// for the group that was not made.
ExchangeDialog::ExchangeDialog(Purpose purpose, const ExchangeChoice& initial, QWidget* parent)
    : QDialog(parent), purpose_(purpose) {
    const bool exporting = purpose == Purpose::Export;
    setObjectName(exporting ? QStringLiteral("ExportDialog") : QStringLiteral("ImportDatumDialog"));
    setWindowTitle(qs(exporting ? session::msg::kTitleExport : session::msg::kTitleImport));
    auto* layout = new QVBoxLayout(this);

    if (exporting) {
        auto* format = new QGroupBox(QStringLiteral("形式"), this);
        format->setObjectName(QStringLiteral("FormatGroup"));
        auto* row = new QHBoxLayout(format);
        gpx_ = radio("FormatGpx", QStringLiteral("GPX(&G)"), format);
        csv_ = radio("FormatCsv", QStringLiteral("CSV(&C)"), format);
        row->addWidget(gpx_);
        row->addWidget(csv_);
        row->addStretch();
        (initial.format == session::ExchangeFormat::Gpx ? gpx_ : csv_)->setChecked(true);
        layout->addWidget(format);
    }

    auto* datum = new QGroupBox(QStringLiteral("データファイルの測地系"), this);
    datum->setObjectName(QStringLiteral("DatumGroup"));
    auto* column = new QVBoxLayout(datum);
    jgd2000_ = radio("DatumJgd2000", QStringLiteral("世界測地系（JGD2000/JGD2011）(&W)"), datum);
    tokyo_ = radio("DatumTokyo", QStringLiteral("日本測地系（Tokyo）(&T)"), datum);
    accuracy_ = new QLabel(datum);
    accuracy_->setObjectName(QStringLiteral("DatumAccuracy"));
    accuracy_->setWordWrap(true);
    column->addWidget(jgd2000_);
    column->addWidget(tokyo_);
    column->addWidget(accuracy_);
    (initial.datum == data::Datum::Tokyo ? tokyo_ : jgd2000_)->setChecked(true);
    // One connection is enough: the two datum buttons exclude each other, so a change to either
    // one toggles tokyo_.
    connect(tokyo_, &QRadioButton::toggled, this, [this] { showAccuracy(); });
    // The initial check came before the connection, so the first text is set by hand. This already
    // goes through choice(), before the encoding buttons are made: utf8_ and cp932_ must be null
    // by now.
    showAccuracy();
    layout->addWidget(datum);

    if (!exporting) {
        // What the guess cannot know: a file that is valid as either, or one of both.
        auto* encoding = new QGroupBox(QStringLiteral("文字コード"), this);
        encoding->setObjectName(QStringLiteral("EncodingGroup"));
        auto* row = new QHBoxLayout(encoding);
        // Needs no member: when neither of the other two is checked, choice() leaves the encoding
        // as ExchangeChoice starts it.
        auto* guess = radio("EncodingGuess", QStringLiteral("自動(&A)"), encoding);
        utf8_ = radio("EncodingUtf8", QStringLiteral("UTF-8(&U)"), encoding);
        cp932_ = radio("EncodingCp932", QStringLiteral("Shift_JIS (CP932)(&S)"), encoding);
        row->addWidget(guess);
        row->addWidget(utf8_);
        row->addWidget(cp932_);
        row->addStretch();
        (initial.encoding == data::TextEncoding::Utf8    ? utf8_
         : initial.encoding == data::TextEncoding::Cp932 ? cp932_
                                                         : guess)
            ->setChecked(true);
        layout->addWidget(encoding);
    }

    layout->addWidget(okCancel(this));
    // The first choice has the focus, so the arrow keys move through the radio buttons at once.
    (exporting ? (gpx_->isChecked() ? gpx_ : csv_) : (tokyo_->isChecked() ? tokyo_ : jgd2000_))
        ->setFocus();
}

// In an import there is no csv_, so the format keeps its starting value and says nothing about the
// file; the import command reads only the datum and the encoding.
ExchangeChoice ExchangeDialog::choice() const {
    ExchangeChoice c;
    if (csv_ && csv_->isChecked()) c.format = session::ExchangeFormat::Csv;
    c.datum = tokyo_->isChecked() ? data::Datum::Tokyo : data::Datum::Jgd2000;
    if (utf8_ && utf8_->isChecked()) c.encoding = data::TextEncoding::Utf8;
    if (cp932_ && cp932_->isChecked()) c.encoding = data::TextEncoding::Cp932;
    return c;
}

QString ExchangeDialog::accuracyText() const {
    return accuracy_->text();
}

void ExchangeDialog::showAccuracy() {
    // Exports go from the data file's datum to WGS 84, imports the other way.
    const data::Datum datum = choice().datum;
    // Jgd2000 takes the WGS 84 end. With Tokyo checked, an export asks for the text of Tokyo to
    // Jgd2000, an import for Jgd2000 to Tokyo.
    const auto text = purpose_ == Purpose::Export
                          ? data::datumConversionText(datum, data::Datum::Jgd2000)
                          : data::datumConversionText(data::Datum::Jgd2000, datum);
    // If there is no text for the conversion, the label shows the error's description instead.
    accuracy_->setText(qs(text ? *text : text.error().description()));
}

ImportPreviewDialog::ImportPreviewDialog(session::ImportPlan plan, QWidget* parent)
    : QDialog(parent), plan_(std::move(plan)) {
    setObjectName(QStringLiteral("ImportPreviewDialog"));
    setWindowTitle(qs(session::msg::kTitleImport));
    auto* layout = new QVBoxLayout(this);

    auto* warnings = new QLabel(this);
    warnings->setObjectName(QStringLiteral("ImportWarnings"));
    warnings->setWordWrap(true);
    QStringList lines;
    for (const std::string& w : plan_.warnings) lines << qs(w);
    warnings->setText(lines.join(u'\n'));
    // Without warnings the label is hidden, so it takes no room above the table.
    warnings->setVisible(!lines.isEmpty());
    layout->addWidget(warnings);

    // Row n stands for plan_.points[n], and fillRow() and edited() index the plan by row. Sorting
    // the table or removing rows would tie edits to the wrong points.
    table_ = new QTableWidget(static_cast<int>(plan_.points.size()), ColumnCount, this);
    table_->setObjectName(QStringLiteral("ImportTable"));
    using data::RecordField;
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("取込"), qs(session::msg::fieldLabel(RecordField::Name)),
         qs(session::msg::fieldLabel(RecordField::Latitude)),
         qs(session::msg::fieldLabel(RecordField::Longitude)),
         qs(session::msg::fieldLabel(RecordField::Elevation)), QStringLiteral("理由")});
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any key typed on a name starts an edit, which is why Space has to be caught in
    // eventFilter().
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->installEventFilter(this);
    for (int row = 0; row < table_->rowCount(); ++row) fillRow(row);
    table_->resizeColumnsToContents();
    connect(table_, &QTableWidget::cellChanged, this, &ImportPreviewDialog::edited);
    layout->addWidget(table_, 1);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("ImportSummary"));
    layout->addWidget(summary_);

    buttons_ = okCancel(this);
    buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("取り込み(&I)"));
    layout->addWidget(buttons_);
    // Uses both summary_ and buttons_, so it cannot run before they are made.
    showSummary();

    // On the names: the arrow keys go from point to point, typing renames, Space chooses.
    if (table_->rowCount() > 0) table_->setCurrentCell(0, Name);
    table_->setFocus();
    resize(760, 480);
}

// Rewrites the whole row from the plan. The cells are made on the first call and reused after
// that.
void ImportPreviewDialog::fillRow(int row) {
    const session::IncomingPoint& p = plan_.points[static_cast<std::size_t>(row)];
    // Setting text, flags or check state would emit cellChanged, and edited() would call this
    // method again without end. The model's own signals still reach the view, so the row is
    // repainted.
    const QSignalBlocker quiet(table_);
    auto item = [&](int column, const std::string& text, Qt::ItemFlags flags) {
        QTableWidgetItem* it = table_->item(row, column);
        if (!it) {
            it = new QTableWidgetItem;
            table_->setItem(row, column, it);
        }
        it->setText(qs(text));
        it->setFlags(flags);
        return it;
    };
    const Qt::ItemFlags shown = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // A refused point cannot be chosen until an edit makes it writable.
    QTableWidgetItem* box =
        item(Chosen, {},
             Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                 (p.refusal ? Qt::ItemFlags() : Qt::ItemFlags(Qt::ItemIsEnabled)));
    box->setCheckState(p.chosen && !p.refusal ? Qt::Checked : Qt::Unchecked);
    item(Name, p.record.name, shown | Qt::ItemIsEditable);
    for (const auto& [column, text] :
         {std::pair{Latitude, &p.record.latitude}, std::pair{Longitude, &p.record.longitude},
          std::pair{Elevation, &p.record.elevation}}) {
        // Without the editable flag the coordinates and the elevation are read-only; the name is
        // the one text that can be changed here.
        item(column, *text, shown)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    item(Reason, p.refusal ? p.refusal->text : std::string(), shown);
}

// Runs for a user's change to a box or a name, and for Space through eventFilter(). The plan has
// to be updated before fillRow(), which would otherwise put the old value back.
void ImportPreviewDialog::edited(int row, int column) {
    session::IncomingPoint& p = plan_.points[static_cast<std::size_t>(row)];
    if (column == Chosen) {
        p.chosen = !p.refusal && table_->item(row, column)->checkState() == Qt::Checked;
    } else if (column == Name) {
        // A point the user left out stays out when its name changes; a refused one that the
        // edit makes writable comes in, as that is what the edit was for.
        const bool leftOut = !p.refusal && !p.chosen;
        // leftOut is read before this, while refusal still describes the old name. A writable
        // point with its box cleared gives true and is cleared again below; a refused one gives
        // false and keeps what recheck() decides.
        p.record.name = table_->item(row, column)->text().toStdString();
        session::recheck(p);
        if (leftOut && !p.refusal) p.chosen = false;
    }
    fillRow(row);  // the name as the file will give it back, the box and the reason
    showSummary();
}

void ImportPreviewDialog::showSummary() {
    // Counts by the same test that ticks the boxes. Of five points with one refused and one
    // cleared, three are chosen out of five.
    const std::size_t chosen = static_cast<std::size_t>(
        std::count_if(plan_.points.begin(), plan_.points.end(),
                      [](const session::IncomingPoint& p) { return p.chosen && !p.refusal; }));
    summary_->setText(qs(session::msg::importSummary(chosen, plan_.points.size())));
    // With nothing chosen the dialog cannot be accepted, only cancelled.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(chosen > 0);
}

bool ImportPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    // Space anywhere on a row toggles its box: a name cannot hold a half-width blank anyway, so
    // the key need not start an edit there.
    if (watched == table_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // The current row is -1 when no cell is current, and then there is no box to toggle.
        const int row = table_->currentRow();
        QTableWidgetItem* box = row >= 0 ? table_->item(row, Chosen) : nullptr;
        if (box && (box->flags() & Qt::ItemIsEnabled)) {
            // This emits cellChanged, so edited() carries the new state into the plan and the
            // summary; nothing more is needed here.
            box->setCheckState(box->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        // The key is consumed even when the box is disabled; passed on, it would open the editor
        // on a refused point's name.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ridgemap::ui
