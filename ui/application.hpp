#pragma once
class QApplication;

namespace ridgemap::ui {

// Names the program for the desktop and makes Qt's own texts (はい/いいえ, the file dialogs)
// Japanese like the window. Run once the application object exists, before the window.
void prepareApplication(QApplication& app);

}  // namespace ridgemap::ui
