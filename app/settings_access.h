// The video rows of the title menu's settings page: aspect ratio,
// resolution, anti-aliasing and frame rate of the current video back end,
// added below the game's own four rows, drawn with the title widgets and
// changed with left and right, each change applied at once.
#pragma once

#include <functional>

#include "frontend/frontend_title_widgets.h"

namespace velora::enhancements {

struct SettingsAccess {
    // Builds the rows (the end of the game's settings init, 0x4D7440): one
    // choice-list item and one scroll label per row. True with no rows when
    // there is no back end or no choice list; false when text 0 is missing
    // (0x4D7440 becomes the widgets' failing routine), an item or a label is
    // refused. A title object under 1,196 bytes raises the view's range
    // error.
    static bool init(platform::FrontendTitleWidgets& widgets);
    // Draws the rows below `first_row` rows (the settings display,
    // 0x4D60C0): each row's current choice with its arrows. False when a
    // label cannot be set or drawn.
    static bool display(platform::FrontendTitleWidgets& widgets, int first_row);
};

// Steps video row `row` (the settings control 0x4D86F0 passes its row less
// the game's four) left or right without wrapping; a change is applied
// through the back end and answered with `after()` (an empty callable raises
// std::bad_function_call). No back end, a row past the rows, or a step past
// either end changes nothing and answers true.
bool settings_step(unsigned long row, bool right, const std::function<bool()>& after);

// The hooks the title widgets call the three operations through.
platform::FrontendSettingsHooks settings_hooks();

}  // namespace velora::enhancements
