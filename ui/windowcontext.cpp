/*
 * Hands the texts of the window's fields to the session's commands and spreads a command's outcome
 * over the controls, the canvas and the prompts. An outcome names only what changes, and apply()
 * leaves the rest as it was, except for the count, which is read from the session each time.
 */
#include "ui/windowcontext.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QtGlobal>

#include "ui/canvas.hpp"
#include "ui/prompts.hpp"
#include "ui/text.hpp"
#include "ui/windowcontrols.hpp"

namespace ridgemap::ui {

WindowContext::WindowContext(QWidget& window, session::Session& session, Prompts& prompts,
                             session::Asker& asker, WindowControls& controls)
    : window_(window), session_(session), prompts_(prompts), asker_(asker), controls_(controls) {}

session::FieldTexts WindowContext::fieldTexts() const {
    return controls_.texts();
}

void WindowContext::apply(const session::Outcome& out) {
    if (out.selectScale) {
        (*out.selectScale == core::Scale::Scale25000 ? controls_.option1() : controls_.option2())
            ->setChecked(true);
    }
    for (const auto& [f, text] : out.writes) controls_.field(f)->setText(qs(text));  // filtered
    for (const auto& [l, text] : out.labels) controls_.label(l)->setText(qs(text));
    SheetCanvas* canvas = controls_.canvas();
    if (out.grid) canvas->drawGrid(*out.grid);
    // Without markers in the outcome, neither call is made.
    if (out.markers.size() == 1) {
        canvas->drawMarker(out.markers.front().x, out.markers.front().y, out.markerColour);
    } else if (!out.markers.empty()) {
        canvas->drawMarkers(out.markers, out.markerColour);
    }
    const auto count = session_.count();
    // No count empties the label, while a count of zero shows as 0.
    controls_.count()->setText(count ? QString::number(*count) : QString());
    if (out.error) qInfo("ridgemap: %s", out.error->description().c_str());
    if (out.message) {
        // The fixed text says what failed; below it, what went wrong and where.
        session::Message shown = *out.message;
        // A detail the message brings itself wins over one made from the error. An error without a
        // message is only logged.
        if (out.error && shown.detail.empty()) {
            shown.detail = session::msg::errorDetail(out.errorFile, *out.error);
        }
        showMessage(prompts_, shown);
    }
    if (out.focus) controls_.field(*out.focus)->setFocus();
    // Sent last, when the controls already show the whole outcome.
    emit applied();
}

}  // namespace ridgemap::ui
