/*
 * Turns the findings of core::checkLocateInput on the sheet and distance texts into messages,
 * either paired with the window field concerned or as plain text for input not held in fields.
 */
#include "session/inputwarnings.hpp"

#include "core/inputcheck.hpp"
#include "session/messages.hpp"

namespace ridgemap::session {
namespace {

// The field of each text of core::LocateText.
constexpr Field kFieldOf[] = {
    Field::South,      Field::West,     Field::LeftSide,  Field::RightSide, Field::TopSide,
    Field::BottomSide, Field::FromLeft, Field::FromRight, Field::FromTop,   Field::FromBottom,
};

}  // namespace

core::LocateInput locateInput(const FieldTexts& f) {
    // Filled by position, in the same order as kFieldOf; change both together.
    return {f[Field::South],   f[Field::West],       f[Field::LeftSide], f[Field::RightSide],
            f[Field::TopSide], f[Field::BottomSide], f[Field::FromLeft], f[Field::FromRight],
            f[Field::FromTop], f[Field::FromBottom]};
}

std::vector<FieldWarning> fieldWarnings(const FieldTexts& fields) {
    std::vector<FieldWarning> out;
    for (const core::InputWarning& w : core::checkLocateInput(locateInput(fields))) {
        // The warning's text number indexes kFieldOf: 2 gives Field::LeftSide.
        out.push_back({kFieldOf[static_cast<std::size_t>(w.text)], msg::inputWarning(w)});
    }
    return out;
}

std::vector<std::string> locateWarnings(const core::LocateInput& input) {
    std::vector<std::string> out;
    for (const core::InputWarning& w : core::checkLocateInput(input)) {
        // Without w.text, only the message tells which input is meant.
        out.push_back(msg::inputWarning(w));
    }
    return out;
}

}  // namespace ridgemap::session
