// The names the tests and users' scripts find the window's controls by, spelled out here once:
// the window and every other test name them through ui/controlnames.hpp, so a name changed there
// would go unnoticed but for this test.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>
#include <utility>

#include "ui/captionframe.hpp"
#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

// Compares each constant with a literal and builds no window. The tests below look controls up
// through the constants, so this table is what ties them to the spelled-out names; a new constant
// is not covered until it gets a row here.
TEST(ControlNames, AreTheOldOnes) {
    const std::pair<const char*, const char*> names[] = {
        {kMainWindow, "Form1"},
        {kClear, "Command1"},
        {kCompute, "Command2"},
        {kRegister, "Command3"},
        {kShowMap, "Command4"},
        {kScale25000, "Option1"},
        {kScale50000, "Option2"},
        {kSheetFrame, "Frame1"},
        {kCornerFrame, "Frame2"},
        {kSidesFrame, "Frame3(0)"},
        {kPointFrame, "Frame4"},
        {kShownFrame, "Frame5"},
        {kDistancesFrame, "Frame6"},
        {kSheetName, "Text2"},
        {kSouth, "Text3"},
        {kWest, "Text4"},
        {kLeftSide, "Text1(2)"},
        {kRightSide, "Text1(3)"},
        {kTopSide, "Text1(4)"},
        {kBottomSide, "Text1(5)"},
        {kName, "Text1(6)"},
        {kLatitude, "Text1(7)"},
        {kLongitude, "Text1(8)"},
        {kElevation, "Text1(9)"},
        {kIndex, "Text1(10)"},
        {kAttribute, "Text1(11)"},
        {kComment, "Text1(12)"},
        {kFromLeft, "Text1(13)"},
        {kFromRight, "Text1(14)"},
        {kFromTop, "Text1(15)"},
        {kFromBottom, "Text1(16)"},
        {kShownName, "Text1(17)"},
        {kShownLatitude, "Text1(18)"},
        {kShownLongitude, "Text1(19)"},
        {kShownElevation, "Text1(20)"},
        {kCanvas, "Picture1"},
        {kIcon, "Picture2"},
        {kSouthEdge, "Label15"},
        {kNorthEdge, "Label16"},
        {kWestEdge, "Label17"},
        {kEastEdge, "Label18"},
        {kSheetTitle, "Label23"},
        {kCount, "Label30"},
        {kProgramTitle, "Label28"},
        {kVersion, "Label29"},
        {kNameCaption, "Label8"},
        {kIndexCaption, "Label12"},
        {kFromLeftCaption, "Label19"},
        {kFileMenu, "MNUF"},
        {kExit, "MNUFC"},
        {kSettingsMenu, "MNUJ"},
        {kOpenSettings, "MNUJO"},
        {kSaveSettings, "MNUJS"},
        {kDataFileMenu, "MNUD"},
        {kNewDataFile, "MNUDS"},
        {kOpenDataFile, "MNUDO"},
        {kShowList, "MNUDL"},
        {kExportPoints, "MNUDE"},
        {kImportPoints, "MNUDI"},
        {kImageMenu, "MNUG"},
        {kSaveImage, "MNUGS"},
        {kClearImage, "MNUGC"},
        {kOpenScan, "MNUGO"},
        {kSettingsDialog, "CommonDialog1"},
        {kDataFileDialog, "CommonDialog2"},
        {kImageDialog, "CommonDialog3"},
        {kScanDialog, "CommonDialog4"},
        {kGpxDialog, "CommonDialog5"},
        {kCsvDialog, "CommonDialog6"},
        {kExchangeDialog, "CommonDialog7"},
    };
    // EXPECT_STREQ compares characters, where EXPECT_EQ on two char pointers would compare
    // addresses. A mismatch does not stop the loop, so one run reports every name that differs.
    // The brackets and number are part of the name: "Text1(2)" and "Text1(3)" are two controls.
    for (const auto& [constant, name] : names) EXPECT_STREQ(constant, name);
}

// findChildren searches the whole tree below the window for objects with the given name and of the
// given class or one derived from it. Asking for exactly one catches a missing control or one of
// another class (both 0) as well as a name used twice (2).
TEST_F(WindowTest, EachNameFindsOneControlOfItsKind) {
    // The window is checked by its own objectName because findChildren returns descendants, not
    // the object it is called on.
    EXPECT_EQ(window->objectName(), kMainWindow);
    for (const char* name : {kClear, kCompute, kRegister, kShowMap}) {
        EXPECT_EQ(window->findChildren<QPushButton*>(name).size(), 1) << name;
    }
    for (const char* name : {kScale25000, kScale50000}) {
        EXPECT_EQ(window->findChildren<QRadioButton*>(name).size(), 1) << name;
    }
    for (const char* name :
         {kSheetFrame, kCornerFrame, kSidesFrame, kPointFrame, kShownFrame, kDistancesFrame}) {
        EXPECT_EQ(window->findChildren<ui::CaptionFrame*>(name).size(), 1) << name;
    }
    // Relies on the Field values running from 0 to kFieldCount - 1 without gaps, as each index is
    // cast straight to a Field.
    for (std::size_t i = 0; i < session::kFieldCount; ++i) {
        const auto f = static_cast<session::Field>(i);
        EXPECT_EQ(window->findChildren<QLineEdit*>(fieldName(f)).size(), 1) << fieldName(f);
        // The count alone would still be 1 if two fields had swapped names; this also requires
        // that window->field(f) hands out the field named for f.
        EXPECT_EQ(window->field(f)->objectName(), fieldName(f));
    }
    EXPECT_EQ(window->findChildren<ui::SheetCanvas*>(kCanvas).size(), 1);
    for (const char* name :
         {kIcon, kSouthEdge, kNorthEdge, kWestEdge, kEastEdge, kSheetTitle, kCount, kProgramTitle,
          kVersion, kNameCaption, kIndexCaption, kFromLeftCaption}) {
        EXPECT_EQ(window->findChildren<QLabel*>(name).size(), 1) << name;
    }
    for (const char* name : {kFileMenu, kSettingsMenu, kDataFileMenu, kImageMenu}) {
        EXPECT_EQ(window->findChildren<QMenu*>(name).size(), 1) << name;
    }
    for (const char* name :
         {kExit, kOpenSettings, kSaveSettings, kNewDataFile, kOpenDataFile, kShowList,
          kExportPoints, kImportPoints, kSaveImage, kClearImage, kOpenScan}) {
        // An action is found only if it is a descendant of the window in the object tree; being
        // listed in a menu does not make it one.
        EXPECT_EQ(window->findChildren<QAction*>(name).size(), 1) << name;
    }
}

// Checks the name along both ways it is given out, in the dialog's request and by dialogName, so
// that the two cannot drift apart. A new Dialog value needs a row here to be covered.
TEST(ControlNames, EachFileDialogHasItsName) {
    const std::pair<session::Dialog, const char*> dialogs[] = {
        {session::Dialog::Settings, kSettingsDialog}, {session::Dialog::Data, kDataFileDialog},
        {session::Dialog::Image, kImageDialog},       {session::Dialog::Scan, kScanDialog},
        {session::Dialog::Gpx, kGpxDialog},           {session::Dialog::Csv, kCsvDialog},
        {session::Dialog::Exchange, kExchangeDialog},
    };
    for (const auto& [dialog, name] : dialogs) {
        EXPECT_EQ(ui::dialogRequest(dialog, {}).name, name);
        EXPECT_STREQ(dialogName(dialog), name);
    }
}

}  // namespace
}  // namespace ridgemap::test
