// What the ghost rankings board (kind 37) and the course rankings board
// (kind 38) share: their tables (the ghost board's carousels, the course
// sets copied from the installed image, the filter titles and the key of
// the next course) and the steps both boards take alike, declared in
// frontend_rankings_ghosts_courses_parts.h. Each board's own steps and
// slots are in frontend_rankings_ghosts.cpp and frontend_rankings_courses.cpp.
#include "frontend/frontend_rankings_ghosts_courses.h"

#include <array>
#include <bit>
#include <cstring>

#include "frontend/frontend_base.h"
#include "frontend/frontend_rankings.h"
#include "frontend/frontend_rankings_ghosts_courses_parts.h"
#include "frontend/frontend_screen_frame.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_ui_resources.h"
#include "install/exe_image.h"
#include "runtime/object_states.h"

namespace velora::platform {
namespace rankings {


// Holds the tables and shared steps that two ranking screens run over their raw object buffers.
// Callers pass the offsets, so one routine serves both object layouts. The carousel wrappers build
// a service bundle, run the carousel routine and hand its result to board_carousel_done; failures
// of the other steps end in fault. rows_up and rows_down form a small state machine over the focus
// byte, and they keep that byte, the page arrow state, the row highlight and the selected row in
// step with one another.
std::array<u32, 2> NextKey690e80{};
std::array<FrontendCarouselEntry, 25> Carousel5ca3c8{};
std::array<FrontendCarouselEntry, 25> Carousel5ca468{};
std::array<FrontendCarouselEntry, 25> Carousel5ca508{};
std::array<FrontendCarouselEntry, 25> Carousel5ca5a8{};

// The ranges chain: 0 to 10, 10 alone, 10 to 40, 40 alone, then 40 back to 10, so each one after
// the first starts on the value where its predecessor stops.
const std::array<FrontendCarouselEntry, 5> Carousel5ca2d8 = {{
    {0x44002B, 0, 10}, {0x44002B, 10, 10}, {0x44002B, 10, 40}, {0x44002B, 40, 40}, {0x44002B, 40, 10}}};
const std::array<FrontendCarouselEntry, 5> Carousel5ca314 = {{
    {0x440084, 0, 10}, {0x440084, 10, 10}, {0x440084, 10, 40}, {0x440084, 40, 40}, {0x440084, 40, 10}}};

// For the first seven entries the frame is the index plus 2. The indices in kPhaseTitle, 6, 2 and
// 1, therefore land on frames 8, 4 and 3 of scene 0x4400DE.
const std::array<FrontendCarouselEntry, 9> Titles5ca648 = {{{0x4400DE, 2, 2},
                                                            {0x4400DE, 3, 3},
                                                            {0x4400DE, 4, 4},
                                                            {0x4400DE, 5, 5},
                                                            {0x4400DE, 6, 6},
                                                            {0x4400DE, 7, 7},
                                                            {0x4400DE, 8, 8},
                                                            {0x4400CC, 1, 1},
                                                            {0x4400D9, 1, 1}}};

namespace {
namespace VLR_UNITY_ID {

const ExeCopy copy_next_key(NextKey690e80.data(), 0x690E80, sizeof NextKey690e80);
// The four course tables start 160 bytes apart in the image but are copied at 300 bytes each, so
// the tail of each copy overlaps what follows. Thirteen entries take 156 bytes, and from byte 160
// on a copy holds the start of the next table; for the last one that is 0x5CA648, the titles.
const ExeCopy copy_courses_a0(Carousel5ca3c8.data(), 0x5CA3C8, sizeof Carousel5ca3c8);
const ExeCopy copy_courses_a1(Carousel5ca468.data(), 0x5CA468, sizeof Carousel5ca468);
const ExeCopy copy_courses_b0(Carousel5ca508.data(), 0x5CA508, sizeof Carousel5ca508);
const ExeCopy copy_courses_b1(Carousel5ca5a8.data(), 0x5CA5A8, sizeof Carousel5ca5a8);
// Pins an entry to 12 bytes (25 x 12 = 300). The copies are raw bytes, so a padded or widened
// entry would shift every later field.
static_assert(sizeof Carousel5ca3c8 == 300);
}  // namespace VLR_UNITY_ID
}  // namespace

namespace ghosts_courses_parts {

Bytes object_of(FrontendRankings& state) { return Bytes(state.buffer.data(), state.buffer.size()); }

// Keeps bits 5 to 7 of the owner word and drops the rest: 0x880 gives 0x80, whatever bit 0x800
// says.
u32 mode_of(const FrontendRankingServices& services) { return owner_word_get(services.owner) & 0xE0; }

// The active licence; a missing one is the null view's error.
const LicenseRecord& licence_of(const FrontendRankingServices& services) {
    if (services.licence == nullptr) Bytes::null_view();
    return *services.licence;
}

// Only -1 means that no sprite is held; handle 0 is a sprite like any other.
bool holds_sprite(Bytes resource) { return resource.i32(ui_resource::kHandle) != -1; }

void carousel_init(Bytes carousel, const FrontendCarouselTable& table, u32 in_use,
                   FrontendRankingServices& services) {
    // The same bundle goes to the carousel routine and then to board_carousel_done, so it has to
    // live across both calls. The other wrappers follow this pattern.
    FrontendCarouselServices cs = board_carousel_services(services);
    board_carousel_done(frontend_carousel_init_51b7b0(carousel, table, 0, in_use, cs), cs);
}
void carousel_select(Bytes carousel, i32 item) {
    // Select takes no services and reports by its return value, so the failure is raised here
    // instead of through board_carousel_done.
    if (!frontend_carousel_select_51bdb0(carousel, item)) fault(carousel_routine::kSelect);
}
void carousel_tick(Bytes carousel, const FrontendCarouselTable& table, FrontendRankingServices& services) {
    FrontendCarouselServices cs = board_carousel_services(services);
    board_carousel_done(frontend_carousel_tick_51be30(carousel, table, cs), cs);
}
void carousel_move(Bytes carousel, const FrontendCarouselTable& table, bool right,
                   FrontendRankingServices& services) {
    FrontendCarouselServices cs = board_carousel_services(services);
    board_carousel_done(frontend_carousel_move(carousel, table, right, cs), cs);
}
void carousel_release(Bytes carousel, FrontendRankingServices& services) {
    FrontendCarouselServices cs = board_carousel_services(services);
    board_carousel_done(frontend_carousel_release_51bc30(carousel, cs), cs);
}

// The game's base object over the whole view, with the board's vtable.
void construct_base(Bytes object, u32 vtable, FrontendRankingServices& services) {
    // The null test comes first because last_action is dereferenced in the same condition.
    if (services.last_action == nullptr ||
        !title_base_construct_48f480(object.data, static_cast<std::size_t>(object.size), *services.last_action))
        fault(kBaseConstruct);
    // Written after the base constructor has run over the whole buffer, so the board's own vtable
    // is what remains in that word.
    object.put32(frontend_base::kVtable, vtable);
}
void construct_resource(Bytes object, std::size_t offset, FrontendRankingServices& services) {
    call(services, object.sub(offset, ui_resource::kSize), ui_routine::kConstruct);
}
void construct_widget(Bytes object, std::size_t offset, FrontendRankingServices& services) {
    if (services.last_action == nullptr ||
        !title_widget_construct_48e590(object.sub(offset, text_widget::kSize), *services.last_action))
        fault(kWidgetConstruct);
}

// Both boards' two text widgets: the shared format (font 9, size 13,
// colour 0xFF3F474A), empty texts, then their places.
void init_texts(Bytes object, std::size_t text, std::size_t filter_text) {
    std::array<u8, 1080> format{};
    const Bytes f(format.data(), format.size());
    // The format is constructed first and the four fields set afterwards, so these values stand
    // over the constructor's defaults. f is a view of the array, so format[1052] writes to the
    // same storage.
    frontend_text_format_construct_48d570(f);
    f.put32(1024, 9);
    f.put32(1028, 13);
    format[1052] = 0;
    f.put32(1056, 0xFF3F474A);
    for (const std::size_t at : {text, filter_text}) {
        const Bytes widget = object.sub(at, text_widget::kSize);
        frontend_text_init_48e640(widget);
        text_apply_format(widget, f);
        text_printf(widget, "", 0);
    }
    const Bytes a = object.sub(text, text_widget::kSize);
    // Within a widget, offset 52 takes x and offset 56 takes y.
    a.putf(52, 60.0f);
    a.putf(56, 342.0f);
    const Bytes b = object.sub(filter_text, text_widget::kSize);
    b.putf(52, 60.0f);
    b.putf(56, 82.0f);
}

void display_text(FrontendRankings& state, FrontendRankingServices& services, Bytes widget) {
    // Logged before the drawing, so the log shows the widget even when the display step faults.
    log(services, kTextDisplay, widget.data);
    FrontendRankingsOutput& out = frontend_rankings_output(state);
    if (services.fonts == nullptr || !frontend_text_display_48f3c0(widget, services.fonts, out.lines, out.glyphs))
        fault(kTextDisplay);
}

// The focus marker under the carousel: shown while the focus is on it.
void focus_marker(Bytes object, std::size_t focus, std::size_t marker, FrontendRankingServices& services) {
    const Bytes resource = object.sub(marker, ui_resource::kSize);
    // The marker is configured only when no sprite is held, so a marker already running is not
    // started again on each call. The tick below runs in either case.
    const bool on_carousel = get8(object, focus) == 0;
    if (!on_carousel && holds_sprite(resource)) call(services, resource, ui_routine::kReset);
    if (on_carousel && !holds_sprite(resource))
        configure_commit(services, resource, {0x4400CC, 1, 1, 4, 0, 0, 0, f32(1.0f), f32(1.0f), f32(1.0f), 0});
    call(services, resource, ui_routine::kTick);
}

// The owner operation 0x442F20 with the bytes 0 and 0.
void prompt_pair(FrontendRankingServices& services) {
    driving::object_store_depth_pair_442f20(services.owner, 0, 0);
}

// The row is the absolute entry number, top + sel. Callers add the two in 64 bits, so the sum
// cannot overflow.
void highlight(Bytes list, std::int64_t row, i32 value) { flag_row(list, row).puti(row::kHighlight, value); }

// Moves the focus 0 to 1, 1 to 7, 2 through 5 up by one, and 6 to 7. Focus 2 is the bottom row and
// 6 the top one, while sel counts from the top. Going from the lower to the upper arrow skips the
// rows.
void rows_up(const Rows& r, FrontendRankingServices& services) {
    const u8 focus = get8(r.object, r.focus);
    // Nothing lies above the upper arrow, so the call ends without a sound and without writing the
    // selected row.
    if (focus >= 7) return;
    i32 sel = r.sel;
    if (r.course || focus == 1) board_sound(services, menu_sound::kMove);
    if (focus == 0) {
        put8(r.object, r.focus, 1);
        // The arrow state is 1 for the lower arrow, 2 for the upper and 0 for neither; the list's
        // tick adds 10 to it to get the frame.
        put8(r.list, list::kArrows, 1);
        if (!r.course) board_sound(services, menu_sound::kMove);
    } else if (focus == 1) {
        put8(r.object, r.focus, 7);
        put8(r.list, list::kArrows, 2);
    } else if (focus <= 5) {
        put8(r.list, list::kArrows, 0);
        // With top 3, sel 4 and focus 2, row 7 loses its highlight, row 6 gains it, and focus
        // becomes 3. At sel 0 the row stays and only the focus moves on.
        if (sel > 0) {
            highlight(r.list, std::int64_t{r.top} + sel, 0);
            --sel;
            highlight(r.list, std::int64_t{r.top} + sel, 1);
        }
        highlight(r.list, std::int64_t{r.top} + sel, 1);
        put8(r.object, r.focus, static_cast<u8>(focus + 1));
    } else if (focus == 6) {
        highlight(r.list, std::int64_t{r.top} + sel, 0);
        put8(r.object, r.focus, 7);
        put8(r.list, list::kArrows, 2);
    }
    r.selected.puti(0, sel);
}

// Mirrors rows_up: 7 to 1, 1 to 0, 2 to 1, and 3 through 6 down by one. Focus 0 and values above 7
// are ignored.
void rows_down(const Rows& r, FrontendRankingServices& services) {
    const u8 focus = get8(r.object, r.focus);
    if (focus == 0 || focus > 7) return;
    i32 sel = r.sel;
    // The course board's focus 2 is left out here because its branch sounds after the move;
    // without the exclusion it would sound twice.
    if (focus == 7 || (r.course && focus != 2)) board_sound(services, menu_sound::kMove);
    if (focus == 2) {
        put8(r.object, r.focus, 1);
        put8(r.list, list::kArrows, 1);
        highlight(r.list, std::int64_t{r.top} + sel, 0);
        if (r.course) board_sound(services, menu_sound::kMove);
    } else if (focus == 1) {
        put8(r.object, r.focus, 0);
        put8(r.list, list::kArrows, 0);
        if (!r.course) board_sound(services, menu_sound::kMove);
    } else if (focus <= 6) {
        put8(r.list, list::kArrows, 0);
        // sel stops at 4, the last of five visible rows: sel 3 at focus 3 becomes sel 4 at focus
        // 2.
        if (sel <= 3) {
            highlight(r.list, std::int64_t{r.top} + sel, 0);
            ++sel;
            highlight(r.list, std::int64_t{r.top} + sel, 1);
        }
        highlight(r.list, std::int64_t{r.top} + sel, 1);
        put8(r.object, r.focus, static_cast<u8>(focus - 1));
    } else if (focus == 7) {
        put8(r.object, r.focus, 1);
        put8(r.list, list::kArrows, 1);
    }
    r.selected.puti(0, sel);
}

void add(Bytes list, const EntryWords& entry_words, FrontendRankingServices& services) {
    frontend_rankings_list_add_51e140(list, entry_words, services);
}

}  // namespace ghosts_courses_parts

}  // namespace rankings
}  // namespace velora::platform
