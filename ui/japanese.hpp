#pragma once
class QApplication;

namespace ridgemap::ui {

// Makes Qt's own texts (はい/いいえ, the file dialogs) Japanese like the window.
void speakJapanese(QApplication& app);

}  // namespace ridgemap::ui
