#pragma once
// The program's state between commands, without a window: the current data file, the point
// table and its count, the settings slots and the names the file dialogs remember. Each command
// reads the field texts it is given and returns its outcome: the texts to write, the labels,
// what to draw, the message to show and where the focus goes. Questions asked on the way (a
// file dialog, "データを登録しますか？") go through an Asker, so the window, the tests and the
// command line each answer them their own way.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/frame.hpp"
#include "data/document.hpp"
#include "data/error.hpp"
#include "data/pointtable.hpp"
#include "data/settings.hpp"
#include "session/exchange.hpp"
#include "session/fields.hpp"
#include "session/messages.hpp"

namespace ridgemap::session {

// The file dialogs of the window.
enum class Dialog : std::uint8_t {
    Settings = 1,  // CommonDialog1: settings files
    Data = 2,      // CommonDialog2: data files; the name it remembers is the current data file
    Image = 3,     // CommonDialog3: canvas images
    Scan = 4,      // CommonDialog4: scans of the sheet
    // Points out and in.
    Gpx = 5,       // CommonDialog5: a GPX file to export to
    Csv = 6,       // CommonDialog6: a CSV file to export to
    Exchange = 7,  // CommonDialog7: a GPX or CSV file to import
};

enum class MouseButton : std::uint8_t { None = 0, Left = 1, Right = 2, Middle = 4 };

// Colours of the 16-colour palette the canvas draws with.
inline constexpr int kColourGrid = 8;        // grey
inline constexpr int kColourRegistered = 9;  // light blue: a point just registered
inline constexpr int kColourRead = 12;       // light red: a point read from the data file

class Asker {
  public:
    virtual ~Asker() = default;
    // A question with Yes and No.
    virtual Answer ask(const Message& question) = 0;
    // A path chosen in a file dialog that starts at the name it remembers; nullopt on cancel.
    virtual std::optional<std::string> openPath(Dialog dialog, const std::string& remembered) = 0;
    virtual std::optional<std::string> savePath(Dialog dialog, const std::string& remembered) = 0;
};

struct Point {
    double x = 0, y = 0;  // twips on the sheet, y from the north edge
};

struct Outcome {
    std::vector<std::pair<Field, std::string>> writes;  // each runs the field's filter
    std::optional<core::Scale> selectScale;             // the option button to select
    std::vector<std::pair<Label, std::string>> labels;
    std::optional<int> grid;     // clear the canvas and draw the grid from this first line
    std::vector<Point> markers;  // rings to draw, after the grid
    int markerColour = kColourRead;
    std::optional<Message> message;    // shown once the rest is applied
    std::optional<Field> focus;        // after the message
    std::optional<data::Error> error;  // what went wrong behind the message
    std::string errorFile;             // the file the error is about, where there is one
    bool dataFileChosen = false;       // new or open made a file the current data file
};

// What a click on the scan did: the fields it wrote with the compute command's outcome, or,
// when it measured nothing, a note for the scan window's status line and the position emptied.
struct ScanClick {
    Outcome outcome;
    std::string note;
};

class Session {
  public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    [[nodiscard]] const std::string& currentDataFile() const { return names_[2]; }
    [[nodiscard]] const data::PointTable& table() const { return *table_; }
    // One more than the lines of the file last shown, or the entry last registered; empty until
    // then.
    [[nodiscard]] std::optional<long> count() const { return count_; }
    [[nodiscard]] const data::SettingsSlots& settings() const { return settings_; }
    [[nodiscard]] const std::string& rememberedName(Dialog dialog) const;
    // Whether the canvas shows a sheet the fields describe: show map has drawn one since the
    // start, and the corner fields are still numbers show map would draw from.
    [[nodiscard]] bool showsSheet(const FieldTexts& fields) const;

    Outcome compute(const FieldTexts& fields) const;
    Outcome clearData() const;
    // Register and save settings take every field without the half-width blanks at its ends.
    Outcome registerPoint(const FieldTexts& fields, Asker& asker);
    Outcome showMap(const FieldTexts& fields);
    Outcome identify(MouseButton button, double xTwips, double yTwips) const;
    Outcome newDataFile(Asker& asker);
    Outcome openDataFile(Asker& asker);
    Outcome openSettings(Asker& asker);
    Outcome saveSettings(const FieldTexts& fields, Asker& asker);

    // The current data file as a document, or why not (no data file: NotFound, line 0).
    [[nodiscard]] data::Result<data::PointDocument> currentDocument() const;
    // Appends the plan's chosen points to the current data file in one write, then takes them
    // into the table and onto the sheet as register does. A current data file that is no data
    // file (see data::checkDataFile) is refused with nothing written.
    Outcome importPoints(const FieldTexts& fields, const ImportPlan& plan);
    // Why the points of source cannot go into the current data file: there is none, it is no
    // data file, or it is source itself (by device and inode, so a second name or a link too).
    // nullopt when they can; asked before the source is read.
    [[nodiscard]] std::optional<Outcome> importRefusal(const std::string& source) const;
    // Why an export cannot be written to output: it is the current data file itself.
    [[nodiscard]] std::optional<Outcome> exportRefusal(const std::string& output) const;

    // For the image save, whose writing is the window's: the dialog with the name it remembers,
    // and the question before a file is replaced (true: go on).
    [[nodiscard]] std::optional<std::string> chooseFile(Dialog dialog, bool save, Asker& asker);
    [[nodiscard]] static bool mayReplace(const std::string& path, const Message& question,
                                         Asker& asker);

    // The sheet's scan (session/scan.cpp): the one the scan window shows and its frame, saved
    // with the settings and taken from them again.
    [[nodiscard]] const std::optional<data::SheetScan>& scan() const { return scan_; }
    // The window now shows this scan: the sheet's from here on, keeping its frame when it is the
    // file the sheet had.
    void scanShown(const std::string& path);
    // Corners clicked or dragged into a frame that maps, or nullopt when they no longer make one.
    void setScanFrame(const std::optional<core::FrameCorners>& frame);
    // A click on the scan: the ruler distances of the place, then the compute command.
    [[nodiscard]] ScanClick locateOnScan(const FieldTexts& fields, core::ImagePoint at) const;
    // Where the data file's points on the sheet are on the scan; none without a frame.
    [[nodiscard]] std::vector<core::ImagePoint> scanMarkers(const FieldTexts& fields) const;
    // Where a packed latitude and longitude are on the scan, when on the sheet and framed.
    [[nodiscard]] std::optional<core::ImagePoint> scanPixel(const FieldTexts& fields,
                                                            std::string_view latitude,
                                                            std::string_view longitude) const;

  private:
    // The scan of a settings file just loaded becomes the sheet's; one that is not where the
    // file says is asked for again.
    void takeSettingsScan(Asker& asker);

    std::unique_ptr<data::PointTable> table_;
    std::optional<long> count_;
    data::SettingsSlots settings_;
    std::string names_[8];   // by dialog; [2] is the current data file
    bool mapDrawn_ = false;  // show map has drawn a sheet's grid and labels
    std::optional<data::SheetScan> scan_;
};

// The sheet's texts as a settings file gives them back: the scale, then Text2, Text3 and Text4,
// and the four sides formatted "###.#".
[[nodiscard]] std::vector<std::pair<Field, std::string>> sheetFieldsOf(
    const data::SettingsSlots& slots);

// Show map's verdict on a read: the number its message names, or nullopt when every entry can
// be plotted. A count past the table fails too, at the count.
[[nodiscard]] std::optional<long> showMapFailure(const data::ReadReport& report);

}  // namespace ridgemap::session
