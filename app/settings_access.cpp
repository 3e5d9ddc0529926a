/*
 * Adds video rows to the game's settings list, draws their current choices and applies the
 * player's changes. The three hooks share one static Rows record: init decides which rows exist
 * and loads the pending settings, display draws from them, and settings_step changes them and
 * hands them to the video backend. init therefore has to come first; until it has filled the rows,
 * the other two return true and do nothing. The list of choices is rebuilt from the backend on
 * each use, not stored.
 */
#include "app/settings_access.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/video_settings.h"
#include "frontend/frontend_option.h"
#include "frontend/frontend_scroll_text.h"

namespace velora::enhancements {
namespace {

using driving::Bytes;
using platform::FrontendTitleWidgets;

// Names a setting, not a screen position. Rows.rows maps one to the other: when widescreen is not
// available but several heights are, row 0 is resolution.
enum class Option { aspect = 0, resolution = 1, antialiasing = 2, frame_rate = 3 };

constexpr std::uint32_t kSettingsInit = 0x4D7440;
constexpr std::uint32_t kFont = 9;
constexpr std::int32_t kRowX = 321;
constexpr std::int32_t kRowTop = 161;
constexpr std::int32_t kRowStep = 16;
constexpr std::int32_t kLabelWidth = 131;
constexpr std::int32_t kArrowSpan = 151;
constexpr std::uint32_t kLabelColour = 0xFF3F474A;

struct Rows {
    std::vector<Option> rows;
    VideoSettings pending{false, {0, 0}, Antialiasing::off, 60};
    // One text buffer for each Option. A new Option needs a larger array, since label() throws
    // std::out_of_range past the end.
    std::array<std::array<std::uint8_t, platform::scroll_text::kSize>, 4> labels{};
};

Rows& state() {
    static Rows rows;
    return rows;
}

Bytes label(std::size_t row) {
    auto& bytes = state().labels.at(row);
    return Bytes(bytes.data(), bytes.size());
}

const char* row_label(Option option) {
    switch (option) {
    case Option::aspect:
        return "ASPECT RATIO";
    case Option::resolution:
        return "RESOLUTION";
    case Option::antialiasing:
        return "ANTI-ALIASING";
    case Option::frame_rate:
        return "FRAME RATE";
    }
    return "";
}

// The labels of a row's choices and the place of the pending value among
// them (the first when none matches).
struct Choices {
    std::vector<std::string> labels;
    // Runs parallel to labels: the same index gives the text to show and the value to apply.
    std::vector<std::uint32_t> values;  // heights, modes, rates
    std::size_t current = 0;
};

Choices choices(const VideoBackend& backend, Option option, const VideoSettings& pending) {
    Choices c;
    switch (option) {
    case Option::aspect:
        c.labels = {"4:3", "16:9"};
        c.values = {0, 1};
        c.current = pending.widescreen ? 1 : 0;
        return c;
    case Option::resolution:
        for (const std::uint32_t height : backend.heights()) {
            // The size before the push is the index this height is about to get. With 480, 720 and
            // 1080 offered and 720 pending, current becomes 1. An exact match is needed, or
            // current stays 0.
            if (height == pending.resolution.height) c.current = c.values.size();
            c.labels.push_back(resolution_label(resolution_at(height, pending.widescreen)));
            c.values.push_back(height);
        }
        return c;
    case Option::antialiasing:
        for (const Antialiasing mode : backend.antialiasing_modes()) {
            if (mode == pending.antialiasing) c.current = c.values.size();
            c.labels.push_back(antialiasing_label(mode));
            c.values.push_back(static_cast<std::uint32_t>(mode));
        }
        return c;
    case Option::frame_rate:
        for (const std::uint32_t rate : backend.frame_rates()) {
            if (rate == pending.frame_rate) c.current = c.values.size();
            c.labels.push_back(std::to_string(rate) + " FPS");
            c.values.push_back(rate);
        }
        return c;
    }
    return c;
}

// Null when font slot 9 is not valid. Otherwise the pointer leads into the widgets' own font
// table, so it is fetched anew for each use and not stored.
const platform::FrontendFont* font9(const FrontendTitleWidgets& widgets) {
    return platform::frontend_font_valid(widgets.fonts(), kFont) ? &widgets.fonts().fonts[kFont] : nullptr;
}

}  // namespace

bool SettingsAccess::init(FrontendTitleWidgets& widgets) {
    Rows& s = state();
    // Cleared before the early return, so rows of an earlier visit do not linger when the backend
    // or the list is missing.
    s.rows.clear();
    VideoBackend* backend = video_backend();
    platform::FrontendChoiceList* list = widgets.choice_list();
    if (backend == nullptr || list == nullptr) return true;

    if (backend->widescreen_available()) s.rows.push_back(Option::aspect);
    // A setting with a single choice gets no row, as there would be nothing to step to.
    if (backend->heights().size() > 1) s.rows.push_back(Option::resolution);
    if (backend->antialiasing_modes().size() > 1) s.rows.push_back(Option::antialiasing);
    if (backend->frame_rates().size() > 1) s.rows.push_back(Option::frame_rate);

    s.pending = backend->current();
    // The current height may not be among those offered, and choices() would then show the first
    // entry whatever is in use. Going through nearest_height first ties the pending height to the
    // backend's list.
    s.pending.resolution =
        resolution_at(nearest_height(backend->heights(), s.pending.resolution.height), s.pending.widescreen);

    const char* text = widgets.texts().get(0);
    if (text == nullptr) {
        widgets.fail(kSettingsInit);
        return false;
    }
    // The game's rows move up to make room: the list's text format position.
    const Bytes object = widgets.title_object();
    object.require(platform::title_state::kObjectView);
    object.putf(1168, -152.0f);
    object.putf(1172, -9.0f);

    // Read once, before rows are added: the loop adds i itself, so a count that grew with each row
    // would be counted twice. With 3 rows above, the second new row lies at 161 + 16 * (3 + 1) =
    // 225.
    const std::int32_t above = list->list().i32(platform::choice_list::kCount);
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        std::uint32_t index = 0;
        if (!list->add_text_48db30(row_label(s.rows[i]), widgets.input_word(), index)) return false;
        const Bytes item = list->item(static_cast<std::int32_t>(index));
        item.put32(1440, 9);
        item.putf(1480, 1.0f);
        item.putf(1484, 1.1f);
        const std::int32_t y = kRowTop + kRowStep * (above + static_cast<std::int32_t>(i));
        if (!platform::frontend_scroll_text_init_4edaf0(label(i), font9(widgets), text, kRowX, y, kLabelWidth,
                                                        kLabelColour))
            return false;
        platform::frontend_scroll_text_layer_4f1ce0(label(i), widgets.layer());
    }
    return true;
}

bool SettingsAccess::display(FrontendTitleWidgets& widgets, int first_row) {
    Rows& s = state();
    VideoBackend* backend = video_backend();
    if (backend == nullptr || s.rows.empty()) return true;
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        const Choices c = choices(*backend, s.rows[i], s.pending);
        // Skipping an empty list keeps labels[current] in range and the widget's upper limit from
        // becoming -1.
        if (c.labels.empty()) continue;
        // Set on each call because a step can change the text, even that of another row: a new
        // aspect also changes the resolution labels.
        if (!platform::frontend_scroll_text_set_4edcf0(label(i), font9(widgets), c.labels[c.current])) return false;
        // The arrow widget is built afresh for each row and call, with the range 0 to count - 1,
        // so it carries no state between frames.
        std::array<std::uint8_t, platform::option_widget::kSize> record{};
        const Bytes option(record.data(), record.size());
        platform::frontend_option_init_445fe0(option, 0, static_cast<std::int32_t>(c.labels.size()) - 1, 0,
                                              widgets.layer());
        platform::frontend_option_set_446100(option, static_cast<std::int32_t>(c.current));
        // Same formula as in init, so first_row has to be the number of rows above the added ones.
        const std::int32_t y = kRowTop + kRowStep * (first_row + static_cast<std::int32_t>(i));
        platform::frontend_option_arrows_446090(option, kRowX, y, kArrowSpan, widgets.images());
        platform::frontend_scroll_text_move_4edcc0(label(i), kRowX, y);
        if (!platform::frontend_scroll_text_draw_4edb90(label(i), font9(widgets), widgets.glyphs())) return false;
    }
    return true;
}

// Moves one choice left or right. `after` runs only when a value was applied, and its result is
// passed on; it must hold a callable, as it is called without a test.
bool settings_step(unsigned long row, bool right, const std::function<bool()>& after) {
    Rows& s = state();
    VideoBackend* backend = video_backend();
    if (backend == nullptr || row >= s.rows.size()) return true;
    const Option option = s.rows[row];
    const Choices c = choices(*backend, option, s.pending);
    // Signed arithmetic lets a step left from 0 give -1 instead of wrapping. Both ends stop there
    // and do not wrap around: with three values, right from index 2 gives 3 and nothing is
    // applied.
    const long long next = static_cast<long long>(c.current) + (right ? 1 : -1);
    if (next < 0 || next >= static_cast<long long>(c.values.size())) return true;
    const std::uint32_t value = c.values[static_cast<std::size_t>(next)];
    switch (option) {
    case Option::frame_rate:
        s.pending.frame_rate = value;
        break;
    case Option::resolution:
        s.pending.resolution = resolution_at(value, s.pending.widescreen);
        break;
    case Option::antialiasing:
        // Undoes the cast made in choices().
        s.pending.antialiasing = static_cast<Antialiasing>(value);
        break;
    case Option::aspect:
        s.pending.widescreen = value == 1;
        // The resolution depends on the aspect as well as the height, so it is rebuilt with the
        // height kept. Without this the backend would get the new aspect with the old size.
        s.pending.resolution = resolution_at(s.pending.resolution.height, s.pending.widescreen);
        break;
    }
    // The whole pending record is applied, not just the changed field, and before `after` runs, so
    // the callback already finds the new settings in place.
    backend->apply(s.pending);
    return after();
}

platform::FrontendSettingsHooks settings_hooks() {
    platform::FrontendSettingsHooks hooks;
    hooks.init = &SettingsAccess::init;
    hooks.display = &SettingsAccess::display;
    hooks.step = &settings_step;
    return hooks;
}

}  // namespace velora::enhancements
