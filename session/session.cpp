#include "session/session.hpp"

#include <variant>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/pointfile.hpp"
#include "session/exchangecommand.hpp"
#include "session/inputwarnings.hpp"
#include "session/recordcheck.hpp"

namespace ridgemap::session {
namespace {

std::size_t slot(Dialog d) {
    return static_cast<std::size_t>(d);
}

// Text bound for a file, in the forms the file gives back.
std::string fileText(const FieldTexts& f, Field field) {
    return data::foldJisForms(f[field]);
}

// The fields as the commands that write files take them: half-width blanks at either end of a
// field are a slip of the keyboard, not part of the name or number ("35.4730 " would come out
// too long for its room, "剣ヶ峰 " holding a blank). Blanks inside stay and are refused there.
FieldTexts withoutEndBlanks(FieldTexts f) {
    for (std::string& text : f.text) {
        const std::size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) {
            text.clear();
        } else {
            text = text.substr(first, text.find_last_not_of(' ') - first + 1);
        }
    }
    return f;
}

// North or east edge label: the corner plus the span, packed to whole seconds.
std::string edgeLabel(const std::string& cornerText, double spanSeconds, std::string_view pattern) {
    return core::packedForDisplay(core::DR(core::val(cornerText)) + spanSeconds / 3600.0, pattern);
}

constexpr Field kRecordFields[] = {Field::Name,      Field::Latitude, Field::Longitude,
                                   Field::Elevation, Field::Index,    Field::Attribute,
                                   Field::Comment};

Outcome say(const Message& m, std::optional<Field> focus = std::nullopt) {
    Outcome out;
    out.message = m;
    out.focus = focus;
    return out;
}

Outcome failure(const Message& m, const data::Error& error) {
    Outcome out = say(m);
    out.error = error;
    return out;
}

}  // namespace

Outcome writeFailure(const Message& usual, const std::optional<data::Error>& error,
                     const std::string& file) {
    Outcome out;
    out.message = error && error->kind == data::ErrorKind::Busy ? msg::kDataFileBusy : usual;
    out.error = error;
    out.errorFile = file;
    return out;
}

Session::Session() : table_(std::make_unique<data::PointTable>()) {}
Session::~Session() = default;

const std::string& Session::rememberedName(Dialog dialog) const {
    return names_[slot(dialog)];
}

bool Session::showsSheet(const FieldTexts& f) const {
    return mapDrawn_ && core::isNumeric(f[Field::South]) && core::isNumeric(f[Field::West]);
}

std::optional<std::string> Session::chooseFile(Dialog dialog, bool save, Asker& asker) {
    const std::string& remembered = names_[slot(dialog)];
    auto path = save ? asker.savePath(dialog, remembered) : asker.openPath(dialog, remembered);
    // The data dialog's name is the current data file; its commands decide when it changes.
    if (path && dialog != Dialog::Data) names_[slot(dialog)] = *path;
    return path;
}

bool Session::mayReplace(const std::string& path, const Message& question, Asker& asker) {
    return !data::pathExists(path) || asker.ask(question) == Answer::Yes;
}

Outcome Session::compute(const FieldTexts& f) const {
    const core::LocateResult result = core::locatePoint(locateInput(f), f.scale());
    if (const auto* at = std::get_if<core::Located>(&result)) {
        Outcome out;
        out.writes = {{Field::Latitude, at->latitude}, {Field::Longitude, at->longitude}};
        out.focus = Field::Name;  // the user goes on with the point's name
        return out;
    }
    Outcome out = std::holds_alternative<core::MissingInput>(result)
                      ? say(msg::kMissingInput, Field::Name)
                      : say(msg::kCannotCompute, Field::LeftSide);
    // The position of the point before must not stay to be registered with this one's name.
    out.writes = {{Field::Latitude, {}}, {Field::Longitude, {}}};
    return out;
}

Outcome Session::clearData() const {
    Outcome out;
    for (auto i = static_cast<int>(Field::Name); i <= static_cast<int>(Field::FromBottom); ++i) {
        out.writes.emplace_back(static_cast<Field>(i), std::string());
    }
    out.focus = Field::FromLeft;
    return out;
}

Outcome Session::registerPoint(const FieldTexts& typed, Asker& asker) {
    const FieldTexts f = withoutEndBlanks(typed);
    for (const Field field : {Field::Name, Field::Latitude, Field::Longitude, Field::Elevation}) {
        if (f[field].empty()) return say(msg::kMissingInput, Field::Name);
    }
    if (currentDataFile().empty()) return say(msg::kNoDataFile);
    const data::Record record{fileText(f, Field::Name),      fileText(f, Field::Latitude),
                              fileText(f, Field::Longitude), fileText(f, Field::Elevation),
                              fileText(f, Field::Index),     fileText(f, Field::Attribute),
                              fileText(f, Field::Comment)};
    // A record the file could not give back, or show map would pass over, is refused before
    // anything is asked or written.
    if (const auto refusal = checkRecord(record)) {
        return say(refusal->reason, kRecordFields[static_cast<std::size_t>(refusal->field)]);
    }

    Outcome out;
    if (asker.ask(msg::kConfirmRegister) == Answer::Yes) {
        const data::AppendResult appended = data::appendRecord(currentDataFile(), record);
        if (appended.status != data::AppendStatus::Appended) {
            return writeFailure(msg::kCannotRegister, appended.error, currentDataFile());
        }
    } else {
        out.focus = Field::Name;
    }

    // The point enters the table whatever the answer, as the entry after the count.
    if (!storeAndProject(record, data::sheetExtent(f[Field::South], f[Field::West], f.scale()),
                         out)) {
        out.message = msg::kTableFull;
    }
    return out;
}

bool Session::storeAndProject(const data::Record& r, const data::SheetExtent& extent,
                              Outcome& out) {
    const long k = count_ ? *count_ + 1 : 1;
    if (k > data::kTableSize) return false;
    table_->store(k, r.name, core::strictNumber(r.latitude).value_or(0.0),
                  core::strictNumber(r.longitude).value_or(0.0), r.elevation);
    if (table_->project(k, extent)) {
        const data::Entry& e = table_->entry(k);
        out.markers.push_back({e.plotX, e.plotY});
        out.markerColour = kColourRegistered;
    }
    count_ = k;
    return true;
}

Outcome Session::importPoints(const FieldTexts& f, const ImportPlan& plan) {
    if (currentDataFile().empty()) return say(msg::kNoDataFile);
    // The preview leaves refused points out, never the whole import.
    ImportOutcome appended =
        appendImport(currentDataFile(), plan, {data::MissingFile::Create, true, false});
    if (appended.failed) return std::move(appended.outcome);
    Outcome out = std::move(appended.outcome);
    const data::SheetExtent extent = data::sheetExtent(f[Field::South], f[Field::West], f.scale());
    for (const IncomingPoint& p : plan.points) {
        if (!taken(p)) continue;
        if (!storeAndProject(p.record, extent, out)) {
            out.message = msg::kTableFull;
            break;
        }
    }
    out.markerColour = kColourRegistered;
    return out;
}

std::optional<Outcome> Session::importRefusal(const std::string& source) const {
    if (currentDataFile().empty()) return say(msg::kNoDataFile);
    auto refused = session::importRefusal(source, currentDataFile(), data::MissingFile::Create);
    if (!refused) return std::nullopt;
    return std::move(refused->outcome);
}

std::optional<Outcome> Session::exportRefusal(const std::string& output) const {
    auto refused = session::exportRefusal(currentDataFile(), output);
    if (!refused) return std::nullopt;
    return std::move(refused->outcome);
}

std::optional<long> showMapFailure(const data::ReadReport& report) {
    if (!report.ok) return report.failedLine;
    // The count names the entry after the last line; past the table it cannot be plotted.
    if (report.count > data::kTableSize) return report.count;
    return std::nullopt;
}

Outcome Session::showMap(const FieldTexts& f) {
    if (currentDataFile().empty()) return say(msg::kNoDataFile);
    const std::string& south = f[Field::South];
    const std::string& west = f[Field::West];
    if (!core::isNumeric(south) || !core::isNumeric(west)) {
        return say(msg::kNoSheetCorner, Field::South);
    }
    table_->reset();
    mapDrawn_ = true;

    const core::Scale s = f.scale();
    Outcome out;
    out.labels = {
        {Label::Title, f[Field::SheetName] + "  " + std::string(core::titleSuffix(s))},
        {Label::South, core::formatText(south, core::kLatitudePattern)},
        {Label::North, edgeLabel(south, core::latitudeSpanSeconds(s), core::kNorthLabelPattern)},
        {Label::West, core::formatText(west, core::kLongitudePattern)},
        {Label::East, edgeLabel(west, core::longitudeSpanSeconds(s), core::kLongitudePattern)},
    };
    out.grid = core::firstGridLineTwips(west);

    const data::SheetExtent extent = data::sheetExtent(south, west, s);
    const data::ReadReport report = data::readPoints(currentDataFile(), *table_);
    if (const auto failedAt = showMapFailure(report)) {
        out.message = msg::cannotRead(*failedAt);
        out.error =
            report.error ? *report.error : data::Error(data::ErrorKind::PastTable, *failedAt);
        out.errorFile = currentDataFile();
        return out;
    }
    out.markers.reserve(static_cast<std::size_t>(report.count));
    for (long k = 1; k <= report.count; ++k) {
        if (table_->project(k, extent)) {
            const data::Entry& e = table_->entry(k);
            out.markers.push_back({e.plotX, e.plotY});
        }
    }
    out.markerColour = kColourRead;
    count_ = report.count;
    out.focus = Field::FromLeft;
    return out;
}

Outcome Session::identify(MouseButton button, double xTwips, double yTwips) const {
    Outcome out;
    if (button == MouseButton::Right) {
        const auto k = table_->nearest(xTwips, yTwips);
        if (!k) return say(msg::kRetry);
        const data::Entry& e = table_->entry(*k);
        out.writes = {
            {Field::ShownName, e.name},
            {Field::ShownLatitude, core::formatNumber(e.latitude, core::kLatitudePattern)},
            {Field::ShownLongitude, core::formatNumber(e.longitude, core::kLongitudePattern)},
            {Field::ShownElevation, e.elevation},
        };
    }
    out.focus = Field::Name;
    return out;
}

Outcome Session::newDataFile(Asker& asker) {
    const auto path = chooseFile(Dialog::Data, true, asker);
    if (!path) return say(msg::kCannotCreateData);
    // A name of neither kind would give a file without a header: none is made and nothing is
    // asked. Only a file that was made becomes the current data file, so no later register
    // writes into some other file after this command said it failed.
    if (data::fileKind(*path) == data::FileKind::None) {
        Outcome out = say(msg::kCannotCreateData);
        out.error = data::Error(data::ErrorKind::NotADataFile);
        out.errorFile = *path;
        return out;
    }
    // Replacing a file of points is asked first; No leaves everything as it was.
    if (!mayReplace(*path, msg::kOverwriteFile, asker)) return {};
    if (const data::Status made = data::createDataFile(*path); !made) {
        return writeFailure(msg::kCannotCreateData, made.error(), *path);
    }
    names_[slot(Dialog::Data)] = *path;
    Outcome out;
    out.dataFileChosen = true;
    return out;
}

Outcome Session::openDataFile(Asker& asker) {
    const auto path = chooseFile(Dialog::Data, false, asker);
    if (!path) return say(msg::kCannotOpenData);
    // What is no data file never becomes the current one, so register and import cannot write
    // into a GPX or a text by mistake; a name where no file is yet stays allowed, for register
    // to make the file.
    if (const data::Status usable = data::checkDataFile(*path); !usable) {
        return failure(msg::kCannotOpenData, usable.error());
    }
    names_[slot(Dialog::Data)] = *path;
    Outcome out;
    out.focus = Field::FromLeft;
    out.dataFileChosen = true;
    return out;
}

std::vector<std::pair<Field, std::string>> sheetFieldsOf(const data::SettingsSlots& slots) {
    const auto& s = slots.slot;
    return {
        {Field::SheetName, s[2]},
        {Field::South, core::formatText(s[3], core::kLatitudePattern)},
        {Field::West, core::formatText(s[4], core::kLongitudePattern)},
        {Field::LeftSide, core::formatText(s[5], core::kSidePattern)},
        {Field::RightSide, core::formatText(s[6], core::kSidePattern)},
        {Field::TopSide, core::formatText(s[7], core::kSidePattern)},
        {Field::BottomSide, core::formatText(s[8], core::kSidePattern)},
    };
}

Outcome Session::openSettings(Asker& asker) {
    const auto path = chooseFile(Dialog::Settings, false, asker);
    if (!path) return say(msg::kCannotOpenSettings);
    if (const data::Status loaded = data::loadSettings(*path, settings_); !loaded) {
        Outcome out = say(msg::kCannotOpenSettings);
        out.error = loaded.error();
        out.errorFile = *path;
        return out;
    }
    Outcome out;
    out.selectScale = data::scaleOfSlot(settings_);
    out.writes = sheetFieldsOf(settings_);
    out.focus = Field::FromLeft;
    takeSettingsScan(asker);
    return out;
}

Outcome Session::saveSettings(const FieldTexts& typed, Asker& asker) {
    const FieldTexts f = withoutEndBlanks(typed);
    const auto path = chooseFile(Dialog::Settings, true, asker);
    if (!path) return say(msg::kCannotCreateSettings);
    for (const Field field : {Field::SheetName, Field::South, Field::West, Field::LeftSide,
                              Field::RightSide, Field::TopSide, Field::BottomSide}) {
        if (f[field].empty()) return say(msg::kMissingInput, Field::SheetName);
    }
    if (!mayReplace(*path, msg::kOverwriteFile, asker)) return {};
    const data::SheetSettings s{f.scale(),
                                fileText(f, Field::SheetName),
                                fileText(f, Field::South),
                                fileText(f, Field::West),
                                fileText(f, Field::LeftSide),
                                fileText(f, Field::RightSide),
                                fileText(f, Field::TopSide),
                                fileText(f, Field::BottomSide),
                                scan_};
    if (const data::Status saved = data::saveSettings(*path, s); !saved) {
        Outcome out = say(msg::kCannotCreateSettings);
        out.error = saved.error();
        out.errorFile = *path;
        return out;
    }
    return {};
}

}  // namespace ridgemap::session
