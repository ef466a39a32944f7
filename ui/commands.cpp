// The window's commands: compute, register, show map, identify, and the menu commands of the
// data file, the settings file and the canvas image.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/pointfile.hpp"
#include "ui/canvas.hpp"
#include "ui/form1.hpp"
#include "ui/messages.hpp"

namespace ridgemap::ui {
namespace {

std::string utf8(const QLineEdit* e) {
    return e->text().toStdString();
}

// Text bound for a file. Input methods on Linux type some characters of the Japanese code page as
// their JIS forms (〜 U+301C, − U+2212, ...), which the Windows code page holds under another
// code point: written as typed they would read back as something else, so they are turned into
// the forms the file gives back.
std::string fileText(const QLineEdit* e) {
    static constexpr std::pair<char16_t, char16_t> kForms[] = {
        {u'\u301C', u'\uFF5E'}, {u'\u2016', u'\u2225'}, {u'\u2212', u'\uFF0D'},
        {u'\u00A2', u'\uFFE0'}, {u'\u00A3', u'\uFFE1'}, {u'\u00AC', u'\uFFE2'},
        {u'\u2014', u'\u2015'},
    };
    QString text = e->text();
    for (auto [typed, stored] : kForms) text.replace(QChar(typed), QChar(stored));
    return text.toStdString();
}
std::string utf8(const QLabel* l) {
    return l->text().toStdString();
}
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// File names go to the C library in the platform's own encoding.
std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

const QString kDialogFilters[] = {
    QString(),
    QStringLiteral("条件設定ファイル（*.CFG）|*.CFG"),
    QStringLiteral("みねあるき形式（*.MND,*.DAT）|*.MND;*.DAT"),
    QStringLiteral("BMP形式（*.BMP）|*.BMP"),
};

// North or east edge label: the corner plus the span, packed to whole seconds.
QString edgeLabel(const QString& cornerText, double spanSeconds, std::string_view pattern) {
    return qs(core::packedForDisplay(
        core::DR(core::val(cornerText.toStdString())) + spanSeconds / 3600.0, pattern));
}

}  // namespace

int Form1::say(const msg::Message& m) {
    return prompts_->message(m.text, m.code, m.title);
}

std::optional<QString> Form1::askPath(int dialog, bool save) {
    const FileDialogRequest request{QStringLiteral("CommonDialog%1").arg(dialog),
                                    kDialogFilters[dialog],
                                    dialogNames_[static_cast<std::size_t>(dialog)]};
    auto path = save ? prompts_->saveFile(request) : prompts_->openFile(request);
    // The data dialog's name is the current data file; its commands decide when it changes.
    if (path && dialog != 2) dialogNames_[static_cast<std::size_t>(dialog)] = *path;
    return path;
}

bool Form1::askOverwrite(const QString& path, const msg::Message& question) {
    if (!QFileInfo::exists(path)) return true;
    return say(question) == kAnswerYes;
}

QLineEdit* Form1::recordField(int field) const {
    return text1_[static_cast<std::size_t>(6 + field)];
}

// The caption of a data-entry field without its spacing: "山 　 名" -> "山名".
QString Form1::recordLabel(int field) const {
    QString caption = label_[static_cast<std::size_t>(8 + field)]->text();
    caption.remove(u' ');
    caption.remove(QChar(0x3000));
    return caption;
}

void Form1::compute() {
    std::string t[10];
    const QLineEdit* sources[10] = {text3_,    text4_,     text1_[2],  text1_[3],  text1_[4],
                                    text1_[5], text1_[13], text1_[14], text1_[15], text1_[16]};
    for (int i = 0; i < 10; ++i) t[i] = utf8(sources[i]);
    const core::LocateInput in{t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9]};
    const core::LocateResult result = core::locatePoint(in, scale());
    if (const auto* at = std::get_if<core::Located>(&result)) {
        text1_[7]->setText(qs(at->latitude));
        text1_[8]->setText(qs(at->longitude));
    } else if (std::holds_alternative<core::MissingInput>(result)) {
        say(msg::kMissingInput);
    } else {
        say(msg::kCannotCompute);
        text1_[2]->setFocus();
        return;
    }
    text1_[6]->setFocus();  // the user goes on with the point's name
}

void Form1::clearData() {
    for (int i = 6; i <= 16; ++i) text1_[static_cast<std::size_t>(i)]->clear();
    text1_[13]->setFocus();
}

void Form1::registerPoint() {
    for (int i = 6; i <= 9; ++i) {
        if (text1_[static_cast<std::size_t>(i)]->text().isEmpty()) {
            say(msg::kMissingInput);
            text1_[6]->setFocus();
            return;
        }
    }
    if (currentDataFile().isEmpty()) {
        say(msg::kNoDataFile);
        return;
    }
    const data::Record record{fileText(text1_[6]), fileText(text1_[7]),  fileText(text1_[8]),
                              fileText(text1_[9]), fileText(text1_[10]), fileText(text1_[11]),
                              fileText(text1_[12])};
    // A record the file could not give back is refused before anything is asked or written.
    if (const auto problem = data::layoutRecord(record).problem) {
        const int field = static_cast<int>(problem->field);
        using Kind = data::RecordProblem::Kind;
        msg::Message text;
        switch (problem->kind) {
            case Kind::BlankInName:
            case Kind::BlankInNumber:
                text = msg::blankIn(recordLabel(field));
                break;
            case Kind::TooLong:
                text = msg::tooLong(recordLabel(field));
                break;
            case Kind::NotEncodable:
            case Kind::LineBreak:
                text = msg::notWritable(recordLabel(field));
                break;
        }
        say(text);
        recordField(field)->setFocus();
        return;
    }

    if (say(msg::kConfirmRegister) == kAnswerYes) {
        if (data::appendRecord(nativePath(currentDataFile()), record).status !=
            data::AppendStatus::Appended) {
            say(msg::kCannotRegister);
            return;
        }
    } else {
        text1_[6]->setFocus();
    }

    // The point enters the table whatever the answer, as the entry after the count.
    long k = 1;
    if (const auto count = core::strictNumber(utf8(label_[30]))) k = static_cast<long>(*count) + 1;
    if (k > data::kTableSize) {
        say(msg::kTableFull);
        return;
    }
    table_->store(k, record.name, core::strictNumber(record.latitude).value_or(0.0),
                  core::strictNumber(record.longitude).value_or(0.0), record.elevation);
    if (table_->project(k, data::sheetExtent(utf8(text3_), utf8(text4_), scale()))) {
        const data::Entry& e = table_->entry(k);
        canvas_->drawMarker(e.plotX, e.plotY, kColourRegistered);
    }
    label_[30]->setText(QString::number(k));
}

void Form1::showMap() {
    if (currentDataFile().isEmpty()) {
        say(msg::kNoDataFile);
        return;
    }
    const QString south = text3_->text();
    const QString west = text4_->text();
    if (!core::isNumeric(south.toStdString()) || !core::isNumeric(west.toStdString())) {
        say(msg::kNoSheetCorner);
        text3_->setFocus();
        return;
    }
    table_->reset();
    QApplication::setOverrideCursor(Qt::WaitCursor);

    const core::Scale s = scale();
    label_[23]->setText(text2_->text() + QStringLiteral("  ") +
                        qs(std::string(core::titleSuffix(s))));
    label_[15]->setText(qs(core::formatText(south.toStdString(), core::kLatitudePattern)));
    label_[16]->setText(edgeLabel(south, core::latitudeSpanSeconds(s), core::kNorthLabelPattern));
    label_[17]->setText(qs(core::formatText(west.toStdString(), core::kLongitudePattern)));
    label_[18]->setText(edgeLabel(west, core::longitudeSpanSeconds(s), core::kLongitudePattern));
    canvas_->drawGrid(west);  // clears the canvas first

    const data::SheetExtent extent = data::sheetExtent(south.toStdString(), west.toStdString(), s);
    const data::ReadReport report = data::readPoints(nativePath(currentDataFile()), *table_);
    long failedAt = report.ok ? 0 : report.failedLine;
    // The count names the entry after the last line; past the table it cannot be plotted.
    if (report.ok && report.count > data::kTableSize) failedAt = report.count;
    if (!report.ok || failedAt != 0) {
        QApplication::restoreOverrideCursor();
        say(msg::cannotRead(failedAt));
        return;
    }
    std::vector<QPointF> onSheet;
    onSheet.reserve(static_cast<std::size_t>(report.count));
    for (long k = 1; k <= report.count; ++k) {
        if (table_->project(k, extent)) {
            const data::Entry& e = table_->entry(k);
            onSheet.emplace_back(e.plotX, e.plotY);
        }
    }
    canvas_->drawMarkers(onSheet, kColourRead);
    label_[30]->setText(QString::number(report.count));
    text1_[13]->setFocus();
    QApplication::restoreOverrideCursor();
}

void Form1::identify(int button, double xTwips, double yTwips) {
    if (button == 2) {
        const auto k = table_->nearest(xTwips, yTwips);
        if (!k) {
            say(msg::kRetry);
            return;
        }
        const data::Entry& e = table_->entry(*k);
        text1_[17]->setText(qs(e.name));
        text1_[18]->setText(qs(core::formatNumber(e.latitude, core::kLatitudePattern)));
        text1_[19]->setText(qs(core::formatNumber(e.longitude, core::kLongitudePattern)));
        text1_[20]->setText(qs(e.elevation));
    }
    text1_[6]->setFocus();
}

void Form1::newDataFile() {
    const auto path = askPath(2, true);
    if (!path) {
        say(msg::kCannotCreateData);
        return;
    }
    // A name of neither kind would give a file without a header: none is made and nothing is
    // asked. Only a file that was made becomes the current data file, so no later register
    // writes into some other file after this command said it failed.
    if (data::fileKind(path->toStdString()) == data::FileKind::None) {
        say(msg::kCannotCreateData);
        return;
    }
    // Replacing a file of points is asked first; No leaves everything as it was.
    if (!askOverwrite(*path, msg::kOverwriteFile)) return;
    if (!data::createDataFile(nativePath(*path))) {
        say(msg::kCannotCreateData);
        return;
    }
    dialogNames_[2] = *path;
}

void Form1::openDataFile() {
    const auto path = askPath(2, false);
    if (!path) {
        say(msg::kCannotOpenData);
        return;
    }
    dialogNames_[2] = *path;
    text1_[13]->setFocus();
}

void Form1::openSettings() {
    const auto path = askPath(1, false);
    if (!path ||
        data::loadSettings(nativePath(*path), settings_) != data::LoadSettingsStatus::Loaded) {
        say(msg::kCannotOpenSettings);
        return;
    }
    const auto& slot = settings_.slot;
    (data::scaleOfSlot(settings_) == core::Scale::Scale25000 ? option1_ : option2_)
        ->setChecked(true);
    text2_->setText(qs(slot[2]));
    text3_->setText(qs(core::formatText(slot[3], core::kLatitudePattern)));
    text4_->setText(qs(core::formatText(slot[4], core::kLongitudePattern)));
    for (int i = 0; i < 4; ++i) {
        text1_[static_cast<std::size_t>(2 + i)]->setText(
            qs(core::formatText(slot[static_cast<std::size_t>(5 + i)], core::kSidePattern)));
    }
    text1_[13]->setFocus();
}

void Form1::saveSettings() {
    const auto path = askPath(1, true);
    if (!path) {
        say(msg::kCannotCreateSettings);
        return;
    }
    const QLineEdit* required[] = {text2_,    text3_,    text4_,   text1_[2],
                                   text1_[3], text1_[4], text1_[5]};
    for (const QLineEdit* e : required) {
        if (e->text().isEmpty()) {
            say(msg::kMissingInput);
            text2_->setFocus();
            return;
        }
    }
    if (!askOverwrite(*path, msg::kOverwriteFile)) return;
    const data::SheetSettings s{scale(),
                                fileText(text2_),
                                fileText(text3_),
                                fileText(text4_),
                                fileText(text1_[2]),
                                fileText(text1_[3]),
                                fileText(text1_[4]),
                                fileText(text1_[5])};
    if (data::saveSettings(nativePath(*path), s) != data::SaveSettingsStatus::Saved) {
        say(msg::kCannotCreateSettings);
    }
}

void Form1::saveImage() {
    const auto path = askPath(3, true);
    if (!path) {
        say(msg::kCannotSaveImage);
        return;
    }
    if (!askOverwrite(*path, msg::kOverwriteImage)) return;
    if (!canvas_->saveBitmap(*path)) say(msg::kCannotSaveImage);
}

void Form1::clearImage() {
    canvas_->clear();
}

}  // namespace ridgemap::ui
