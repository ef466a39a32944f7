#pragma once
// The main window's controls by the Qt object names the tests and users' scripts find them by.
// The names are those of the window this program comes from and never change; the constants
// say what each control is. Controls that nothing looks up by name (the captions, the line) keep
// their names in the layout table alone.
#include <array>
#include <cstddef>

#include "session/fields.hpp"
#include "session/session.hpp"

namespace ridgemap::ui::control {

inline constexpr char kMainWindow[] = "Form1";

// The buttons.
inline constexpr char kClear[] = "Command1";
inline constexpr char kCompute[] = "Command2";
inline constexpr char kRegister[] = "Command3";
inline constexpr char kShowMap[] = "Command4";

// The scale buttons, and the frames that hold the sheet's and the point's fields.
inline constexpr char kScale25000[] = "Option1";
inline constexpr char kScale50000[] = "Option2";
inline constexpr char kSheetFrame[] = "Frame1";
inline constexpr char kCornerFrame[] = "Frame2";
inline constexpr char kSidesFrame[] = "Frame3(0)";
inline constexpr char kPointFrame[] = "Frame4";
inline constexpr char kShownFrame[] = "Frame5";
inline constexpr char kDistancesFrame[] = "Frame6";

// The fields, one for each session::Field.
inline constexpr char kSheetName[] = "Text2";
inline constexpr char kSouth[] = "Text3";
inline constexpr char kWest[] = "Text4";
inline constexpr char kLeftSide[] = "Text1(2)";
inline constexpr char kRightSide[] = "Text1(3)";
inline constexpr char kTopSide[] = "Text1(4)";
inline constexpr char kBottomSide[] = "Text1(5)";
inline constexpr char kName[] = "Text1(6)";
inline constexpr char kLatitude[] = "Text1(7)";
inline constexpr char kLongitude[] = "Text1(8)";
inline constexpr char kElevation[] = "Text1(9)";
inline constexpr char kIndex[] = "Text1(10)";
inline constexpr char kAttribute[] = "Text1(11)";
inline constexpr char kComment[] = "Text1(12)";
inline constexpr char kFromLeft[] = "Text1(13)";
inline constexpr char kFromRight[] = "Text1(14)";
inline constexpr char kFromTop[] = "Text1(15)";
inline constexpr char kFromBottom[] = "Text1(16)";
inline constexpr char kShownName[] = "Text1(17)";
inline constexpr char kShownLatitude[] = "Text1(18)";
inline constexpr char kShownLongitude[] = "Text1(19)";
inline constexpr char kShownElevation[] = "Text1(20)";

// The canvas and the labels the commands write, and the program's icon and titles.
inline constexpr char kCanvas[] = "Picture1";
inline constexpr char kIcon[] = "Picture2";
inline constexpr char kSouthEdge[] = "Label15";
inline constexpr char kNorthEdge[] = "Label16";
inline constexpr char kWestEdge[] = "Label17";
inline constexpr char kEastEdge[] = "Label18";
inline constexpr char kSheetTitle[] = "Label23";
inline constexpr char kCount[] = "Label30";  // the line the next point is registered at
inline constexpr char kProgramTitle[] = "Label28";
inline constexpr char kVersion[] = "Label29";
inline constexpr char kNameCaption[] = "Label8";
inline constexpr char kIndexCaption[] = "Label12";
inline constexpr char kFromLeftCaption[] = "Label19";

// The menus and their items.
inline constexpr char kFileMenu[] = "MNUF";
inline constexpr char kExit[] = "MNUFC";
inline constexpr char kSettingsMenu[] = "MNUJ";
inline constexpr char kOpenSettings[] = "MNUJO";
inline constexpr char kSaveSettings[] = "MNUJS";
inline constexpr char kDataFileMenu[] = "MNUD";
inline constexpr char kNewDataFile[] = "MNUDS";
inline constexpr char kOpenDataFile[] = "MNUDO";
inline constexpr char kShowList[] = "MNUDL";
inline constexpr char kExportPoints[] = "MNUDE";
inline constexpr char kImportPoints[] = "MNUDI";
inline constexpr char kImageMenu[] = "MNUG";
inline constexpr char kSaveImage[] = "MNUGS";
inline constexpr char kClearImage[] = "MNUGC";
inline constexpr char kOpenScan[] = "MNUGO";

// The file dialogs, one for each session::Dialog.
inline constexpr char kSettingsDialog[] = "CommonDialog1";
inline constexpr char kDataFileDialog[] = "CommonDialog2";
inline constexpr char kImageDialog[] = "CommonDialog3";
inline constexpr char kScanDialog[] = "CommonDialog4";
inline constexpr char kGpxDialog[] = "CommonDialog5";
inline constexpr char kCsvDialog[] = "CommonDialog6";
inline constexpr char kExchangeDialog[] = "CommonDialog7";

[[nodiscard]] constexpr const char* fieldName(session::Field field) {
    constexpr std::array<const char*, session::kFieldCount> kNames = {
        kSheetName,  kSouth,         kWest,           kLeftSide,       kRightSide, kTopSide,
        kBottomSide, kName,          kLatitude,       kLongitude,      kElevation, kIndex,
        kAttribute,  kComment,       kFromLeft,       kFromRight,      kFromTop,   kFromBottom,
        kShownName,  kShownLatitude, kShownLongitude, kShownElevation,
    };
    return kNames[static_cast<std::size_t>(field)];
}

[[nodiscard]] constexpr const char* labelName(session::Label label) {
    constexpr std::array<const char*, 5> kNames = {kSouthEdge, kNorthEdge, kWestEdge, kEastEdge,
                                                   kSheetTitle};
    return kNames[static_cast<std::size_t>(label)];
}

[[nodiscard]] constexpr const char* dialogName(session::Dialog dialog) {
    constexpr std::array<const char*, 7> kNames = {kSettingsDialog, kDataFileDialog, kImageDialog,
                                                   kScanDialog,     kGpxDialog,      kCsvDialog,
                                                   kExchangeDialog};
    return kNames[static_cast<std::size_t>(dialog) - 1];  // Dialog counts from 1
}

}  // namespace ridgemap::ui::control
