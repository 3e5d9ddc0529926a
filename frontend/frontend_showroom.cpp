// Kept whole: one screen, whose steps are the members of one Run.
// The car showroom's slots and its run: the main menu and the five lists
// (cars, colours, music, courses and the 34-item list), the row strip and
// the owned badge that follow the highlighted row, the 3D preview of cars
// and colours, the music preview and the purchase dialog that sells the
// highlighted item for miles.
//
// Every step goes through a `Run`, a view made for one slot call over the
// state, the services and the object's bytes. A step that fails throws
// `Fault` with the x86 address of the game routine whose counterpart
// failed; the slot catches it at its edge and latches the first address.
#include "frontend/frontend_showroom.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string_view>

#include "frontend/frontend_base.h"
#include "frontend/frontend_record_words.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_window.h"
#include "runtime/event_metadata.h"
#include "runtime/object_states.h"

namespace velora::platform {

namespace {

using driving::Bytes;
using u8 = std::uint8_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
namespace VLR_UNITY_ID {
namespace sr = showroom;
namespace rw = record_words;

// records() turns a model into a menu position through this table and then reads the unlock and
// colour bits at that position, so a table out of step would show one car with another car's
// locks. A mismatch stops the build instead.
static_assert([] {
    for (u32 m = 0; m < kVehicleMenuEntries; ++m)
        if (VehicleMenuModels[ShowroomModelMenuIndex[m]] != m) return false;
    return true;
}(), "the model to menu index table is the inverse of the menu's models");

// The exception that stops a failing step: the x86 address of the game
// routine whose native counterpart failed.
struct Fault {
    // Thrown by value from inside Run and caught in guarded(), which turns it into a latched
    // address and a false result.
    u32 address;
};
// Being noreturn, it can close a failed check in a function that must return a value, as price()
// and rec() do, without a dummy return after it.
[[noreturn]] void fault(unsigned address) { throw Fault{address}; }

// Game routines the steps report by x86 address.
enum : u32 {
    // Some of these values also travel as request numbers: external() hands the music, transition
    // and save addresses to the host, and answer() switches on the addresses the window calls
    // with. Changing one changes the request as well as the fault report.
    kUiConstruct = 0x465160,
    kRecordIndex = 0x4D4D00,
    kItemRow = 0x4D4200,
    kUnlockBit = 0x4474E0,
    kBadgeSet = 0x4D4520,
    kCarRow = 0x4D4F4E,
    kMusicRowFault = 0x4D5210,
    kColourRowFault = 0x4D5591,
    kTextSet = 0x48F280,
    kTextDisplay = 0x48F3C0,
    kPrice = 0x4EF4D0,
    kTitleText = 0x465EB0,
    kModelColour = 0x46BD20,
    kHints = 0x440EA0,
    kInputAction = 0x48F5F0,
    kListDisplay = 0x48DDA0,
    kListUp = 0x48DC10,
    kListDown = 0x48DC60,
    kListClear = 0x48E440,
    kListInit = 0x48D970,
    kListAdd = 0x48E390,
    kWindowInit = 0x48D0C0,
    kWindowTick = 0x48D420,
    kWindowDisplay = 0x48C5F0,
    kWindowMotion = 0x48CC00,
    kTextUpdate = 0x47F110,
    kSound = 0x4249F0,
    kTransitionOn = 0x4C50D0,
    kTransitionPrimary = 0x4C50F0,
    kTransitionSecondary = 0x4C5100,
    kTransitionOff = 0x4C5110,
    kMusicPlay = 0x401000,
    kMusicStop = 0x401030,
    kSave = 0x416420,
    kMusicVolume = 0x42E020,
};

constexpr u32 kOne = 0x3F800000;       // 1.0f
constexpr u32 kMinusOne = 0xBF800000;  // -1.0f

// Sounds of the menus.
constexpr u32 kSoundMove = 1;
constexpr u32 kSoundRefused = 3;
constexpr u32 kSoundChoice = 64;

// The eleven configure words of a sprite at the centre, scale 1.0.
struct Anim {
    // The field order is the order of the first five configure words. Speed is kept as raw float
    // bits, so kMinusOne plays a range backwards, as title_in() does with frames 30 to 0.
    u32 scene, first, last, group, mode;
    u32 speed = kOne;
};

// Holds references and a byte view of state.object, so a Run must not outlive its slot call, and
// the object vector must not be resized while one exists. What has to survive between calls lives
// in the object's bytes or in the state, not here.
class Run {
public:
    Run(FrontendShowroom& state, FrontendShowroomServices& services)
        : s_(state), sv_(services), o_(state.object.data(), state.object.size()) {}

    // --- shared steps ---------------------------------------------------

    FrontendUiResources& ui() {
        // The construct slot makes the UI resources when it is given sprites, so this normally
        // returns the existing ones. With neither resources nor sprites there is nothing to draw
        // with, and the step stops.
        if (!s_.ui) {
            if (s_.sprites == nullptr) fault(kUiConstruct);
            s_.ui = std::make_shared<FrontendUiResources>();
            s_.ui->sprites = s_.sprites;
        }
        return *s_.ui;
    }

    // One UI request on the 160-byte resource at `offset`; its result word.
    u32 res(std::size_t offset, u32 routine, const u32* words = nullptr, std::size_t count = 0) {
        FrontendUiResources& service = ui();
        // The error word is shared by successive requests. Clearing it first keeps a failure left
        // by an earlier request from being taken for this one's.
        service.error = 0;
        u32 result = 0, failure = 0;
        if (!frontend_ui_request(&service, sv_.route, routine, o_.sub(offset, ui_resource::kSize), words, count,
                                 result, failure))
            fault(failure);
        return result;
    }
    void reset(std::size_t offset) { res(offset, ui_routine::kReset); }
    void tick(std::size_t offset) { res(offset, ui_routine::kTick); }
    // The result word must be exactly 1; another value counts as still running.
    bool ended(std::size_t offset) { return res(offset, ui_routine::kReady) == 1; }
    void configure(std::size_t offset, const Anim& a) {
        // Words 5 and 6 are the centred position, 7 and 8 the scale of 1.0, and the speed comes
        // tenth. The host reads them by index, so the order and the count of 11 must stay
        // together.
        const u32 words[11] = {a.scene, a.first, a.last, a.group, a.mode, 0, 0, kOne, kOne, a.speed, 0};
        res(offset, ui_routine::kConfigure, words, 11);
    }
    void commit(std::size_t offset) { res(offset, ui_routine::kCommit); }
    // Configuring alone does not commit. The badge uses the two halves apart, so that it can be
    // set up on the main menu without being committed there.
    void start(std::size_t offset, const Anim& a) {
        configure(offset, a);
        commit(offset);
    }
    static Anim entry(std::size_t index, u32 group, u32 mode, u32 speed = kOne) {
        // The sprite table supplies scene and frame range, while the caller chooses group, mode
        // and speed. back() uses the speed to run a banner entry in reverse.
        const FrontendSpriteEntry& e = ShowroomSprites5cae00[index];
        return Anim{e.scene, e.first, e.last, group, mode, speed};
    }

    void sound(u32 effect) {
        if (!ui().play_sound(effect)) fault(kSound);
    }

    void external(u32 routine, const u32* words = nullptr, std::size_t count = 0) {
        // The routine number doubles as the fault address, so a missing callback and a refused
        // request are both reported as the game routine that was asked for.
        if (sv_.external.call == nullptr || !sv_.external.call(sv_.external.user, routine, words, count))
            fault(routine);
    }
    void stop_music() {
        const u32 stream = 0;
        external(kMusicStop, &stream, 1);
    }
    void play_music(u32 id) {
        const u32 words[3] = {0, id, 1};
        external(kMusicPlay, words, 3);
    }

    u8 byte(std::size_t offset) const { return rw::get8(o_, offset); }
    void set_byte(std::size_t offset, u8 v) const { rw::put8(o_, offset, v); }
    u32 state_word() const { return o_.u32(sr::kRunState); }
    void set_state(u32 v) const { o_.put32(sr::kRunState, v); }
    // The run states are numbered so that a list's opening state is followed by its control state
    // and then its closing state, for example 6, 7, 8. Renumbering one breaks the steps that
    // advance through here.
    void next_state() const { set_state(state_word() + 1); }
    i32 base() const { return o_.i32(sr::kItemBase); }

    // The miles of the active licence, and the same toward zero with the
    // integer indefinite for a value no 32-bit integer holds.
    float miles() const { return sv_.licence.f32(sr::kLicenceMiles); }
    // A balance of 1500.9 counts as 1500 in price checks and in the displayed number, while the
    // licence keeps the fraction.
    i32 miles_integer() const { return rw::trunc_i32(miles()); }

    // Licence unlock bit n.
    bool unlocked(u32 n) const {
        // Byte 995 is the last one accepted, so bits run from 0 to 7967. Bit 7968 would be byte
        // 996 and faults before the licence is touched.
        if (n / 8 > 995) fault(kUnlockBit);
        return (rw::get8(sv_.licence, sr::kLicenceUnlocks + n / 8) >> (n % 8) & 1) != 0;
    }
    void unlock(u32 n) const {
        if (n / 8 > 995) fault(kUnlockBit);
        const std::size_t at = sr::kLicenceUnlocks + n / 8;
        // Read, set and write back, so the other seven bits of the byte survive. Item 138 is byte
        // 17, bit 2, which sets the mask 4.
        rw::put8(sv_.licence, at, static_cast<u8>(rw::get8(sv_.licence, at) | (1u << (n % 8))));
    }

    u32 price(u32 item) const {
        // Items run from 0 to 206. The main menu's base value 207 lies just outside, so it must
        // never reach this as an item; item() answers 0 for it.
        if (item > 206 || sv_.prices == nullptr) fault(kPrice);
        return (*sv_.prices)[item];
    }

    Bytes rec(u32 i) const {
        // The index is unsigned, so a negative row cast by a caller arrives as a huge number and
        // fails here too.
        if (i >= sr::kRecordCount) fault(kRecordIndex);
        return o_.sub(sr::kRecords + sr::kRecordSize * i, sr::kRecordSize);
    }

    // The choice list works directly on these bytes, and its first word is the selected row.
    // Moving the list is therefore enough for item() and the purchase to see the new row.
    i32 selected_row() const { return o_.i32(sr::kList); }

    // The highlighted item.
    u32 item() const {
        // The base word tells which screen is open. 207 is the main menu and gives item 0; a base
        // of 0 or more is added to the row, so the music list with base 172 and row 5 gives item
        // 177; the car list stores -1 and takes the item number from the row's record.
        const i32 b = base();
        if (b == 207) return 0;
        // In 32-bit words, as the game adds them, without a signed overflow.
        if (b >= 0) return static_cast<u32>(b) + static_cast<u32>(selected_row());
        const u32 row = static_cast<u32>(selected_row());
        // Catches a negative row as well, since the cast makes it large, and reports it under the
        // row routine rather than under rec()'s address.
        if (row >= sr::kRecordCount) fault(kItemRow);
        return rec(row).u32(sr::kRecItem);
    }

    FrontendChoiceList& list() {
        if (!s_.list) {
            // Makes sure s_.ui exists before the list is given it; the list shares ownership of
            // the same UI resources.
            ui();
            s_.list = std::make_shared<FrontendChoiceList>(o_.sub(sr::kList, choice_list::kSize), s_.ui, sv_.fonts);
        }
        return *s_.list;
    }
    void clear_list_if_any() {
        // Does not create a list just to empty it, so leaving a screen or suspending works even
        // when no list was ever opened.
        if (s_.list && !s_.list->clear_48e440()) fault(kListClear);
    }

    // The routine argument only names the fault, so a missing word is blamed on the step that
    // needed it.
    u32& last_action(u32 routine) const {
        if (sv_.last_action == nullptr) fault(routine);
        return *sv_.last_action;
    }

    void text_init(std::size_t offset) {
        const Bytes w = o_.sub(offset, text_widget::kSize);
        frontend_text_init_48e640(w);
        w.put32(text_widget::kFont, 9);
    }
    void text_set(std::size_t offset, std::string_view text, u32 colour) {
        // Text and colour go through the widget routine, which can refuse them; the position is
        // written separately by text_place().
        if (!frontend_text_set_48f280(o_.sub(offset, text_widget::kSize), text, 0, colour)) fault(kTextSet);
    }
    void text_place(std::size_t offset, float x, float y) {
        o_.putf(offset + text_widget::kX, x);
        o_.putf(offset + text_widget::kY, y);
    }

    // The decimal form of `value` into the text widget at `offset`, drawn
    // when `draw` is set.
    void number(std::size_t offset, i32 value, bool draw) {
        // Sixteen bytes hold the longest 32-bit value, -2147483648, which is 11 characters and a
        // terminator.
        char digits[16];
        const int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
        // The view covers the digits and their terminator, so it raises a range error instead of
        // writing beyond the object. Copying up to and including n brings the 0 byte along, which
        // ends a longer number left from before.
        const Bytes text = o_.sub(offset + text_widget::kText, static_cast<std::size_t>(n) + 1);
        for (int k = 0; k <= n; ++k) text.data[k] = static_cast<u8>(digits[k]);
        o_.put32(offset + text_widget::kLength, 2);
        o_.put32(offset + text_widget::kColour, 0xFFFFFFFF);
        // The digits are stored even when nothing is drawn, so a hidden price is already current
        // when it becomes visible.
        if (draw && !frontend_text_display_48f3c0(o_.sub(offset, text_widget::kSize), sv_.fonts, s_.lines,
                                                  out().glyphs))
            fault(kTextDisplay);
    }

    FrontendShowroomOutput& out() { return frontend_showroom_output(s_); }

    // The owner view; null with a length raises the view's error.
    Bytes owner() const { return screen_owner(sv_); }

    // The input feedback through the UI record on the owner.
    u32 map_input(i32 feedback_argument) { return map_over(o_, feedback_argument); }
    // Shared by the screen's own input, where the base is the whole object, and by the window's
    // callback, where it is a tail of the window's bytes. Both go through the same last-action
    // word, so each mapping sees what the previous one left there.
    u32 map_over(Bytes base, i32 feedback_argument) {
        FrontendUiResources& service = ui();
        FrontendScreenFeedback feedback{&service, sv_.route, owner()};
        u32& previous = last_action(kInputAction);
        service.error = 0;
        u32 action = kNoAction;
        if (!frontend_input_action_48f5f0(base.data, base.size, sv_.input, feedback_argument, previous, &feedback,
                                          frontend_screen_input_feedback, action))
            fault(service.error != 0 ? service.error : kInputAction);
        return action;
    }

    void preview_shown(i32 v) const {
        // The flag is optional for the host; without it the preview steps still run.
        if (sv_.preview_shown != nullptr) *sv_.preview_shown = v;
    }
    FrontendVehiclePreviewServices& preview_services() const {
        if (sv_.preview == nullptr) fault(vehicle_preview_routine::kInit);
        return *sv_.preview;
    }
    Bytes preview() const { return o_.sub(sr::kPreview, vehicle_preview::kSize); }
    void preview_check(bool ok, u32 routine) const {
        // Prefers the address the preview recorded for itself over the step's general one. It
        // reads sv_.preview without a check, so callers fetch preview_services() first, which
        // faults on null.
        if (!ok) fault(sv_.preview->fault != 0 ? sv_.preview->fault : routine);
    }
    void preview_init(u32 index, u32 flag) {
        FrontendVehiclePreviewServices& p = preview_services();
        preview_check(frontend_vehicle_preview_init_48c170(preview(), index, flag, p), vehicle_preview_routine::kInit);
    }
    void preview_select_index(u32 index, u32 colour) {
        FrontendVehiclePreviewServices& p = preview_services();
        preview_check(frontend_vehicle_preview_select_48c290(preview(), index, colour, 1, p),
                      vehicle_preview_routine::kSelect);
    }
    void preview_select(Bytes record) {
        // A record carries both halves of the selection, the menu position of the car and its
        // colour. The colour list does not use this path, because its colour comes from the row
        // table.
        preview_select_index(record.u32(sr::kRecMenu), rw::get8(record, sr::kRecColour));
    }
    void preview_tick() {
        FrontendVehiclePreviewServices& p = preview_services();
        preview_check(frontend_vehicle_preview_tick_48c3f0(preview(), p), vehicle_preview_routine::kTick);
    }
    void preview_close() {
        FrontendVehiclePreviewServices& p = preview_services();
        preview_check(frontend_vehicle_preview_close_48c260(preview(), p), vehicle_preview_routine::kClose);
    }
    void preview_suspend() {
        FrontendVehiclePreviewServices& p = preview_services();
        preview_check(frontend_vehicle_preview_suspend_48c450(preview(), p), vehicle_preview_routine::kSuspend);
    }

    // --- the badge, titles and texts of 0x4D4xxx ------------------------

    void owned_show() {
        reset(sr::kBadge);
        const bool owned = unlocked(item());
        // Frames 20 to 35 open the owned badge and 0 to 15 the unowned one; suspend() plays the
        // same ranges backwards.
        configure(sr::kBadge, owned ? Anim{0x440033, 20, 35, 0, 0} : Anim{0x440033, 0, 15, 0, 0});
        set_owned(owned ? 1 : 0);
        // The main menu has no item to judge, so its badge stays configured but uncommitted.
        // control() and suspend() keep the same rule.
        if (base() != 207) commit(sr::kBadge);
        text_init(sr::kPriceText);
        // A placeholder until display() writes the highlighted item's real price over it.
        text_set(sr::kPriceText, "0", 0xFFFFFFFF);
        text_place(sr::kPriceText, 480.0f, 368.0f);
    }
    void set_owned(u8 owned) const {
        set_byte(sr::kOwned, owned);
        // Clears the three bytes above the flag, so the four together read as the word 0 or 1.
        for (std::size_t k = 1; k < 4; ++k) set_byte(sr::kOwned + k, 0);
    }

    void title_in(std::size_t banner) {
        // Plays the title's opening frames backwards from 30 to 0, while the list's banner comes
        // in. back() does the reverse of both.
        start(sr::kTitle, Anim{0x44009A, 30, 0, 0, 1, kMinusOne});
        start(sr::kBanner, entry(banner, 0, 1));
    }

    // --- the lists and the strip -----------------------------------------

    void list_init(bool scrolling, i32 visible, i32 first, i32 last) {
        // Empties the list before setting it up again, because the same list object serves the
        // main menu and the five lists one after another.
        FrontendChoiceList& l = list();
        if (!l.clear_48e440()) fault(kListClear);
        if (!l.initialize_48d970(kShowroomSpritesGuest, ShowroomSprites5cae00, true, 2, 1, scrolling, visible, Bytes{},
                                 0))
            fault(kListInit);
        o_.putf(sr::kList + choice_list::kSpacing, 19.0f);
        o_.putf(sr::kList + choice_list::kX, -180.0f);
        o_.putf(sr::kList + choice_list::kY, -50.0f);
        o_.puti(sr::kList + choice_list::kGroup, 1);
        u32& previous = last_action(kListAdd);
        // First and last index the sprite table and are both included: 45 to 72 adds 28 rows, and
        // 40 to 44 the five rows of the main menu.
        for (i32 e = first; e <= last; ++e) {
            u32 index = 0;
            if (!l.add_sprite_48e390(e, previous, index)) fault(kListAdd);
        }
    }
    void list_display() {
        if (!list().display_48dda0(sv_.step, s_.lines, out().glyphs)) fault(kListDisplay);
    }
    void list_up() {
        if (!list().prev_48dc10(0)) fault(kListUp);
    }
    void list_down() {
        if (!list().next_48dc60(0)) fault(kListDown);
    }

    void strip_play(u32 first, u32 last, u32 mode) {
        start(sr::kStripMarker, Anim{o_.u32(sr::kStripScene), first, last, 4, mode});
    }
    // The span is the last row's index, not the row count, so a list of 28 rows passes 27. The
    // wrap target is set to the same value, which makes a step up from row 0 land on the last row.
    void strip_init(u32 scene, i32 span, u32 frames, u32 hold) {
        o_.puti(sr::kStripFirst, 0);
        o_.puti(sr::kStripCurrent, 0);
        o_.puti(sr::kStripWrap, span);
        o_.puti(sr::kStripSpan, span);
        set_byte(sr::kStripWraps, 1);
        o_.put32(sr::kStripFifteen, 15);
        o_.put32(sr::kStripScene, scene);
        o_.put32(sr::kStripFrames, frames);
        o_.put32(sr::kStripHold, hold);
        set_byte(sr::kStripActive, 1);
        start(sr::kStripMarker, Anim{scene, 1, hold, 4, 1});
    }
    u32 strip_row_frame() const {
        // First frame of the current row's block in the strip scene. With 10 frames a row, row 3
        // starts at 30.
        return static_cast<u32>(o_.i32(sr::kStripCurrent)) * o_.u32(sr::kStripFrames);
    }
    void strip_tick() {
        if (byte(sr::kStripActive) == 0) return;
        tick(sr::kStripMarker);
        if (!ended(sr::kStripMarker)) return;
        const u32 at = strip_row_frame();
        const u32 hold = o_.u32(sr::kStripHold);
        // Once the running frames end, the marker's handle word decides what follows: 0xFFFFFFFF
        // plays the current row in, another value holds its last entry frame. For row 3 with 10
        // frames and a hold of 9, that is 31 to 39 and then a still 39.
        if (o_.u32(sr::kStripMarker + ui_resource::kHandle) == 0xFFFFFFFF)
            strip_play(at + 1, at + hold, 1);
        else
            strip_play(hold + at, hold + at, 0);
    }
    void strip_leave() {
        const u32 at = strip_row_frame();
        // Plays out the rest of the row's block after the hold frame. Row 3 with 10 frames and a
        // hold of 9 runs from 39 to 40.
        strip_play(at + o_.u32(sr::kStripHold), at + o_.u32(sr::kStripFrames), 3);
    }
    void strip_step(bool forward) {
        // Must come before the current row changes, since the leaving frames are worked out from
        // it. Done afterwards, the new row would play out instead of the old one.
        strip_leave();
        const i32 first = o_.i32(sr::kStripFirst);
        const i32 last = static_cast<i32>(static_cast<u32>(first) + o_.u32(sr::kStripSpan));
        const bool wraps = byte(sr::kStripWraps) != 0;
        i32 row = o_.i32(sr::kStripCurrent);
        if (forward) {
            // With a span of 4, a step down from row 4 goes to row 0, and without wrapping it
            // stays on 4. The list's own selection is moved separately, so callers pair this with
            // list_up() or list_down().
            row = row >= last ? (wraps ? first : last) : row + 1;
        } else {
            row = row <= first ? (wraps ? o_.i32(sr::kStripWrap) : first) : row - 1;
        }
        o_.puti(sr::kStripCurrent, row);
        sound(kSoundMove);
    }
    void strip_release() {
        // Reads the current row for its frames, then resets the marker. Clearing the active byte
        // afterwards makes strip_tick() return at once until strip_init() runs again.
        strip_leave();
        reset(sr::kStripMarker);
        set_byte(sr::kStripActive, 0);
    }

    // Closes a list and returns to the main menu. The preview and the music are stopped only for
    // the screens that use them. State 0 does not draw the menu here; the next control call opens
    // it.
    void back(std::size_t banner, bool with_preview, bool with_music) {
        if (with_preview) {
            preview_shown(0);
            preview_suspend();
        }
        if (with_music) stop_music();
        clear_list_if_any();
        strip_release();
        reset(sr::kBanner);
        start(sr::kBanner, entry(banner, 0, 1, kMinusOne));
        reset(sr::kTitle);
        start(sr::kTitle, Anim{0x44009A, 0, 30, 0, 1});
        set_state(0);
    }

    // Cleans up the main menu but leaves the run state alone, so the caller decides what comes
    // next: a list's opening state, or the end of the screen.
    void leave_main() {
        stop_music();
        reset(sr::kBadge);
        clear_list_if_any();
        strip_release();
    }

    // The banner's hold loop once its animation has ended.
    void banner_hold(std::size_t hold_entry, bool reset_first) {
        // Restarts the still banner whenever its animation has ended and does nothing in between.
        // The hold entry is the one after the list's opening entry, for example 23 after 22.
        if (!ended(sr::kBanner)) return;
        if (reset_first) reset(sr::kBanner);
        start(sr::kBanner, entry(hold_entry, 0, 0));
    }

    // Opens a list whose items are consecutive. Base 138 with sprites 183 to 216 gives 34 rows, a
    // span of 33 and items 138 to 171. The base is stored first because owned_show() at the end
    // reads it through item().
    void simple_init(i32 item_base, i32 first, i32 last, u32 scene, i32 span, std::size_t banner) {
        o_.puti(sr::kItemBase, item_base);
        list_init(true, 7, first, last);
        strip_init(scene, span, 10, 9);
        title_in(banner);
        next_state();
        owned_show();
    }

    void simple_control(std::size_t hold_entry, u32 state) {
        list_display();
        strip_tick();
        banner_hold(hold_entry, true);
        switch (map_input(0)) {
        // Adding base and row is enough here, because the lists run by this step have a base of 0
        // or more. The state passed along is where the dialog returns to.
        case kActionConfirm: purchase(static_cast<u32>(base()) + static_cast<u32>(selected_row()), state); break;
        // Moves on to the closing state, which runs on the next control call.
        case kActionBack: next_state(); break;
        case kActionUp:
            list_up();
            strip_step(false);
            // control() looks at this byte before it runs the state, so the badge follows the new
            // row one control call later.
            set_byte(sr::kRefresh, 1);
            break;
        case kActionDown:
            list_down();
            strip_step(true);
            set_byte(sr::kRefresh, 1);
            break;
        default: break;
        }
    }

    // --- item records, prices and the purchase ---------------------------

    void records(bool colours) {
        for (u32 i = 0; i < sr::kRecordCount; ++i) {
            const Bytes r = rec(i);
            const u32 model = colours ? ShowroomColourModels5cbe70[i] : ShowroomCars5cbd80[i].model;
            // A model beyond the table falls back to menu position 0, which keeps the two lookups
            // below in range.
            const u32 menu = model < ShowroomModelMenuIndex.size() ? ShowroomModelMenuIndex[model] : 0;
            r.put32(sr::kRecMenu, menu);
            // Models 1 and 4 and those above 29 count as owned without an unlock bit being read.
            const bool always = model == 1 || model == 4 || model > 29;
            rw::put8(r, sr::kRecOwned,
                     always ? 1 : (unlocked(static_cast<u32>(VehicleMenuUnlocks[menu])) ? 1 : 0));
            u8 lowest = 0;
            for (u32 n = 0; n < 8; ++n) {
                // The table holds eight signed 16-bit entries for each menu position, so position
                // 3, colour 2 is at byte 52. An entry of -1 means free, 0 or more is an unlock
                // bit, and other negative values mean not available.
                const i32 bit = Bytes(VehicleColourUnlocks.data(), VehicleColourUnlocks.size()).i16((menu * 8 + n) * 2);
                const bool available = bit == -1 || (bit >= 0 && unlocked(static_cast<u32>(bit)));
                // Colours are stored counting from 1, with 255 for one that is not available. Zero
                // therefore stays free to mean none found yet in lowest.
                rw::put8(r, sr::kRecSlots + n, available ? static_cast<u8>(n + 1) : 255);
                if (available && lowest == 0) lowest = static_cast<u8>(n + 1);
            }
            rw::put8(r, sr::kRecEnd, 0);
            if (colours) {
                // Takes the first available colour, or colour 1 when the licence has none for this
                // model.
                rw::put8(r, sr::kRecColour, lowest != 0 ? lowest : 1);
                r.put32(sr::kRecModel, model);
            } else {
                // The colour table is indexed by model, so this check must stand before the
                // lookup.
                if (model > 29) fault(kModelColour);
                rw::put8(r, sr::kRecColour, ShowroomModelColours5b39f4[model]);
                r.put32(sr::kRecModel, model);
                // Written for cars only. item() reads this word when the base is negative, and
                // that is the car list.
                r.put32(sr::kRecItem, ShowroomCars5cbd80[i].item);
            }
        }
    }

    // Marks the records the licence can pay for. The balance is read once, so this has to run
    // again after a purchase has lowered it.
    void affordable() {
        const i32 have = miles_integer();
        for (u32 i = 0; i < sr::kRecordCount; ++i) {
            const Bytes r = rec(i);
            bool ok = true;
            if (rw::get8(r, sr::kRecOwned) == 0)
                ok = static_cast<std::int64_t>(price(r.u32(sr::kRecItem))) <= static_cast<std::int64_t>(have);
            rw::put8(r, sr::kRecAffordable, ok ? 1 : 0);
        }
    }

    // Opens the purchase dialog for an item the licence lacks. The return state is stored first,
    // since dialog_close() reads it once the window is done. An owned item opens no window and
    // goes straight back to its list.
    void purchase(u32 item, u32 state) {
        o_.put32(sr::kReturnState, state);
        if (item / 8 > 995) fault(kUnlockBit);
        o_.put32(sr::kDialogItem, item);
        if (unlocked(item)) {
            set_state(state);
            return;
        }
        if (o_.u32(sr::kPreview) != 0) preview_close();
        const char* title = sv_.texts != nullptr ? sv_.texts->get(933) : nullptr;
        // Without the text table or its entry 933 the window would have no title, so the step
        // stops before the window is touched.
        if (title == nullptr) fault(kTitleText);
        if (!frontend_window_init_48d0c0(o_.sub(sr::kWindow, frontend_window::kSize), sv_.fonts, sv_.texts, s_.lines,
                                         title, "", 0, 330.0f, 180.0f, 239.0f, 130.0f, 12, 0))
            fault(kWindowInit);
        const bool poor = static_cast<std::int64_t>(miles_integer()) < static_cast<std::int64_t>(price(item));
        reset(sr::kAnswerIcon);
        const u32 frame = poor ? 4 : 0;
        start(sr::kAnswerIcon, Anim{0x4400D1, frame, frame, 13, 0});
        // With too few miles the dialog only informs: window_tick() then closes on confirm or back
        // and never reaches the buying branch, although the answer word below starts at 3.
        set_byte(sr::kAccepts, poor ? 0 : 1);
        sound(poor ? kSoundRefused : kSoundChoice);
        // Answer 3 buys and 5 declines, so the dialog opens with buying chosen.
        o_.put32(sr::kAnswer, 3);
        set_state(22);
    }

    void dialog_icon(u32 frame, u32 answer) {
        reset(sr::kAnswerIcon);
        start(sr::kAnswerIcon, Anim{0x4400D1, frame, frame, 13, 0});
        o_.put32(sr::kAnswer, answer);
    }

    // The window's call-answer callback.
    static bool answer(void* user, u32 routine, Bytes view, u32 offset, i32 argument, u32& result) {
        Run& run = *static_cast<Run*>(user);
        switch (routine) {
        case kSound: return run.ui().play_sound(static_cast<u32>(argument));
        case kTextUpdate: result = 1; return true;
        case kWindowMotion: return title_controller_motion_48cc00(view, run.sv_.window_step);
        case kInputAction: {
            // A refused mapping fails the window's tick, which reports it.
            if (!view.fits(offset, 0) || view.data == nullptr) return false;
            const Bytes base(view.data + offset, static_cast<std::size_t>(view.size - offset));
            try {
                result = run.map_over(base, argument);
            } catch (const Fault&) {
                return false;
            }
            return true;
        }
        default: return false;
        }
    }

    // Runs the dialog for one call: the window moves and asks its questions through answer(), is
    // drawn into the output lists, and then the screen reads its own input for the choice.
    void window_tick() {
        const Bytes window = o_.sub(sr::kWindow, frontend_window::kSize);
        const FrontendWindowServices services{this, &Run::answer, sv_.window_word};
        u32 result = 0;
        if (!title_controller_tick_48d420(window, services, result)) fault(kWindowTick);
        FrontendShowroomOutput& o = out();
        if (!frontend_window_display_48c5f0(window, sv_.fonts, s_.lines, o.glyphs, o.images, o.icons))
            fault(kWindowDisplay);
        const u32 action = map_input(1);
        if (byte(sr::kAccepts) != 0) {
            const u32 given = o_.u32(sr::kAnswer);
            switch (action) {
            case kActionConfirm:
                if (given == 5) {
                    next_state();
                } else if (given == 3) {
                    const u32 item = o_.u32(sr::kDialogItem);
                    // Tests ownership and price again at the moment of paying, so an item is not
                    // charged twice and the balance cannot fall below the price.
                    if (!unlocked(item) && static_cast<std::int64_t>(price(item)) <=
                                               static_cast<std::int64_t>(miles_integer())) {
                        unlock(item);
                        // The difference in double precision, stored as a float.
                        const double left = static_cast<double>(miles()) - static_cast<double>(price(item));
                        sv_.licence.putf(sr::kLicenceMiles, static_cast<float>(left));
                        // Sets bit 2 and keeps the other bits. dialog_close() tests this bit to
                        // decide whether to save.
                        rw::put8(sv_.licence, sr::kLicenceDirty,
                                 static_cast<u8>(rw::get8(sv_.licence, sr::kLicenceDirty) | 2));
                    }
                    // Set on confirming with answer 3, so the next control call rebuilds the badge
                    // from the new unlock bit.
                    set_byte(sr::kRefresh, 1);
                    next_state();
                }
                break;
            case kActionBack: next_state(); break;
            case kActionLeft:
                // Left chooses 3 with icon frame 0, right chooses 5 with frame 1. The test keeps a
                // repeated press from restarting the icon that is already shown.
                if (given != 3) dialog_icon(0, 3);
                break;
            case kActionRight:
                if (given != 5) dialog_icon(1, 5);
                break;
            default: break;
            }
        } else if (action == kActionConfirm || action == kActionBack) {
            next_state();
        }
    }

    void dialog_close() {
        frontend_window_suspend_48ca30(o_.sub(sr::kWindow, frontend_window::kSize));
        reset(sr::kAnswerIcon);
        // Asks for a save when the dialog ended on the buying answer and the purchase bit is set.
        // Declining leaves the answer at 5 and skips it.
        if (o_.u32(sr::kAnswer) == 3 && (rw::get8(sv_.licence, sr::kLicenceDirty) & 2) != 0) external(kSave);
        const u32 back_to = o_.u32(sr::kReturnState);
        // Accepts only listed values as a way back. With another value the state stays at 23 and
        // this step runs again on the next control call.
        if (back_to == 4 || back_to == 7 || back_to == 10 || back_to == 13 || back_to == 16 || back_to == 19)
            set_state(back_to);
    }

    // --- the run states --------------------------------------------------

    void main_control() {
        list_display();
        strip_tick();
        switch (map_input(1)) {
        case kActionConfirm: {
            const i32 row = selected_row();
            // The table gives the opening state of the chosen list. It is set before leave_main(),
            // which does not change the state.
            if (row >= 0 && row <= 4) set_state(ShowroomMainTargets[static_cast<std::size_t>(row)]);
            leave_main();
            break;
        }
        // Leaves through state 2, so the cleanup and the answer to the caller happen on the next
        // control call.
        case kActionBack: set_state(2); break;
        case kActionUp:
            list_up();
            strip_step(false);
            break;
        case kActionDown:
            list_down();
            strip_step(true);
            break;
        default: break;
        }
    }

    // Order matters: the records are filled first, then their affordability, then the preview is
    // opened from record 0. The badge comes last, because with base -1 item() needs both the
    // list's row and its record.
    void cars_open() {
        preview_shown(1);
        o_.puti(sr::kItemBase, -1);
        records(false);
        affordable();
        const Bytes first = rec(0);
        preview_init(first.u32(sr::kRecMenu), rw::get8(first, sr::kRecOwned));
        preview_select(first);
        list_init(true, 7, 45, 72);
        strip_init(0x44005F, 27, 10, 10);
        title_in(19);
        set_state(4);
        owned_show();
    }

    void control(u32& out_word) {
        driving::object_store_depth_pair_442f20(owner(), 0, 1);

        tick(sr::kBadge);
        // A changed row must not wait for the old badge animation, so the refresh byte restarts
        // the badge even while it is still running.
        const bool refresh = byte(sr::kRefresh) != 0;
        if (ended(sr::kBadge) || refresh) {
            reset(sr::kBadge);
            std::size_t badge = 0;
            if (refresh) {
                const bool owned = unlocked(item());
                set_owned(owned ? 1 : 0);
                badge = owned ? 11 : 8;
            } else {
                const u8 set = byte(sr::kOwned);
                if (set > 2) fault(kBadgeSet);
                // Three sprite entries separate the badge sets: set 0 uses entry 8, set 1 entry 11
                // and set 2 entry 14. The refresh branch picks 8 or 11 by the same rule.
                badge = static_cast<std::size_t>(set) * 3 + 8;
            }
            configure(sr::kBadge, entry(badge, 0, 0));
            if (base() != 207) commit(sr::kBadge);
            // Cleared before the state runs, so a row change made below is kept for the next call.
            set_byte(sr::kRefresh, 0);
        }

        tick(sr::kBackground);
        external(kTransitionOn);
        const u32 primary = 0;
        external(kTransitionPrimary, &primary, 1);
        // The transition request takes words, so 1.0 is passed as its float bits.
        const u32 secondary = kOne;
        external(kTransitionSecondary, &secondary, 1);

        if (ended(sr::kBackground)) start(sr::kBackground, Anim{0x440035, 20, 20, 0, 0});
        // Holds the title's last frame on the main menu only; in a list the title has played out
        // and stays away.
        if (ended(sr::kTitle) && state_word() == 1) start(sr::kTitle, Anim{0x44009A, 30, 30, 0, 0});

        // One state runs for each call, and a state set here takes effect on the next call. After
        // the main menu's states 0 to 2, the lists take three states each: open, control, close.
        switch (state_word()) {
        case 0:
            // Must precede owned_show(), which uses 207 to skip the row lookup; the menu's list is
            // not set up until the line after it.
            o_.puti(sr::kItemBase, 207);
            reset(sr::kBadge);
            owned_show();
            list_init(false, 96, 40, 44);
            strip_init(0x44005E, 4, 20, 10);
            set_state(1);
            break;
        case 1: main_control(); break;
        case 2:
            leave_main();
            // The one place where the caller gets an answer other than 0. The state stays at 2, so
            // a further control call answers the same.
            out_word = 2;
            break;
        case 3: cars_open(); break;
        case 4: car_list(); break;
        case 5: back(21, true, false); break;
        case 6: simple_init(138, 183, 216, 0x440060, 33, 22); break;
        case 7: simple_control(23, 7); break;
        case 8: back(24, false, false); break;
        case 9: music_open(); break;
        case 10: music_control(); break;
        case 11: back(30, false, true); break;
        case 12: colours_open(); break;
        case 13: colours_control(); break;
        case 14: back(33, true, false); break;
        case 15: simple_init(193, 238, 251, 0x4400A4, 13, 25); break;
        case 16: simple_control(26, 16); break;
        case 17: back(27, false, false); break;
        case 21:
        case 22: window_tick(); break;
        case 23: dialog_close(); break;
        default: break;  // 18 to 20 and above 23 do nothing
        }
    }

    void car_list() {
        preview_tick();
        list_display();
        strip_tick();
        banner_hold(20, false);
        const u32 action = map_input(0);
        switch (action) {
        case kActionConfirm: purchase(item(), 4); break;
        case kActionBack: set_state(5); break;
        case kActionUp:
        case kActionDown: {
            const bool down = action == kActionDown;
            if (down) list_down(); else list_up();
            strip_step(down);
            // The list has already moved, so selected_row() is the new row and the preview changes
            // together with the highlight.
            preview_select(rec(static_cast<u32>(selected_row())));
            set_byte(sr::kRefresh, 1);
            break;
        }
        default: break;
        }
        const u32 row = static_cast<u32>(selected_row());
        // Runs after the input, so it checks the row the player has just moved to.
        if (row > 29) fault(kCarRow);
        const Bytes r = rec(row);
        const u32 menu = r.u32(sr::kRecMenu);
        // Works out ownership afresh from the licence. After a purchase the record still says 0
        // while the unlock bit gives 1, and this difference is how the list notices the sale.
        u8 expected = 0;
        if (menu > 29)
            expected = 0;
        else if (menu < 2)
            expected = 1;
        else
            expected = unlocked(static_cast<u32>(VehicleMenuUnlocks[menu])) ? 1 : 0;
        if (rw::get8(r, sr::kRecOwned) != expected) {
            rw::put8(r, sr::kRecOwned, 1);
            // The purchase lowered the balance, so cars that were affordable before may no longer
            // be.
            affordable();
            preview_select(r);
        }
    }

    void music_open() {
        // The music list keeps its own copy of the row for choosing the track. It starts at 0 with
        // the list, and both are stepped together in music_control().
        set_byte(sr::kMusicRow, 0);
        set_byte(sr::kMusicFlag, 0);
        play_music(40);
        const u32 volume[3] = {0, kOne, 1};
        external(kMusicVolume, volume, 3);
        // Advances from state 9 to 10 through next_state(), so this step must be run from state 9.
        simple_init(172, 217, 237, 0x44008A, 20, 28);
    }

    void music_control() {
        list_display();
        strip_tick();
        banner_hold(29, false);
        const u32 action = map_input(0);
        switch (action) {
        case kActionConfirm: purchase(item(), 10); break;
        case kActionBack: set_state(11); break;
        case kActionUp:
        case kActionDown: {
            const bool down = action == kActionDown;
            u32 row = byte(sr::kMusicRow);
            if (down)
                row = row == 20 ? 0 : row + 1;
            else
                row = row == 0 ? 20 : row - 1;
            set_byte(sr::kMusicRow, static_cast<u8>(row));
            if (row > 20) fault(kMusicRowFault);
            // The table holds numbers counted from 33, so an entry of 4 would play music 37.
            play_music(ShowroomTracks68f38c[row] + 33);
            if (down) list_down(); else list_up();
            strip_step(down);
            set_byte(sr::kRefresh, 1);
            break;
        }
        default: break;
        }
    }

    void colours_open() {
        // Items 28 to 137 belong to the 110 colour rows, sprites 73 to 182. Since the base is not
        // negative, item() does not need an item number in the records here.
        o_.puti(sr::kItemBase, 28);
        preview_shown(1);
        records(true);
        const Bytes first = rec(0);
        preview_init(first.u32(sr::kRecMenu), rw::get8(first, sr::kRecOwned));
        // The first selection is a fixed pair, record 1 in colour 4. After a move the pair comes
        // from the row table in colours_control().
        preview_select_index(rec(1).u32(sr::kRecMenu), 4);
        set_byte(sr::kRefresh, 1);
        list_init(true, 7, 73, 182);
        strip_init(0x440061, 109, 10, 9);
        title_in(31);
        set_state(13);
        owned_show();
    }

    void colours_control() {
        preview_tick();
        list_display();
        strip_tick();
        banner_hold(32, false);
        const u32 action = map_input(0);
        switch (action) {
        case kActionConfirm: purchase(item(), 13); break;
        case kActionBack: set_state(14); break;
        case kActionUp:
        case kActionDown: {
            const bool down = action == kActionDown;
            if (down) list_down(); else list_up();
            strip_step(down);
            const u32 p = static_cast<u32>(selected_row());
            if (p > 109) fault(kColourRowFault);
            // A row here is one colour of one car, so the row number cannot index the records
            // directly. The table gives the record to take the car from and the colour to show it
            // in.
            const ShowroomColourRow& pair = ShowroomColourRows5cba10[p];
            preview_select_index(rec(pair.record).u32(sr::kRecMenu), pair.colour);
            set_byte(sr::kRefresh, 1);
            break;
        }
        default: break;
        }
    }

    // --- the slots' bodies -----------------------------------------------

    void init() {
        set_byte(sr::kRefresh, 0);
        o_.puti(sr::kItemBase, 207);
        reset(sr::kBackground);
        configure(sr::kBackground, Anim{0x440035, 0, 20, 0, 1});
        reset(sr::kTitle);
        start(sr::kTitle, Anim{0x44009A, 0, 30, 0, 1});
        text_init(sr::kMilesText);
        // Wide enough for the longest finite float in this format: a sign, 39 digits, the point
        // and six decimals make 47 characters. display() later replaces the text with the whole
        // number of miles.
        char text[64];
        std::snprintf(text, sizeof text, "%f", static_cast<double>(miles()));
        text_set(sr::kMilesText, text, 0xFF3F474A);
        text_place(sr::kMilesText, 480.0f, 87.0f);
        owned_show();
        const Bytes o = owner();
        // The hints are written into the owner's bytes from 1308 on, so a shorter owner is refused
        // before the subtraction below could wrap.
        if (sv_.notify == nullptr || o.size < 1308) fault(kHints);
        const u32 hints[8] = {4, 0x295, 0xFFFFFFFF, 0xFFFFFFFF, 0x4000, 0x29A, 8, 0x296};
        FrontendUiResources& service = ui();
        service.error = 0;
        u32 result = 0, failure = 0;
        if (!frontend_ui_command(&service, sv_.route, kHints, o.sub(1308, static_cast<std::size_t>(o.size - 1308)),
                                 hints, 8, *sv_.notify, result, failure))
            fault(failure);
        // The main menu is not built here; state 0 makes the first control call do it.
        set_state(0);
    }

    void display() {
        number(sr::kMilesText, miles_integer(), true);
        // On the main menu this is item 0, whose price is stored but not drawn.
        const u32 i = item();
        if (i > 206 || sv_.prices == nullptr) fault(kPrice);
        // An owned item has nothing to pay, and the main menu has no item, so the price is drawn
        // for an item still to be bought.
        const bool hidden = byte(sr::kOwned) == 1 || base() == 207;
        number(sr::kPriceText, static_cast<i32>((*sv_.prices)[i]), !hidden);
    }

    // Takes the screen down from whichever state it is in, so it tests for an open list and an
    // open preview instead of trusting the state word.
    void suspend() {
        preview_shown(0);
        set_state(2);
        clear_list_if_any();
        // The preview's first word is nonzero while one is open; purchase() uses the same test
        // before it closes the preview.
        if (o_.u32(sr::kPreview) != 0) preview_suspend();
        reset(sr::kBadge);
        const bool owned = unlocked(item());
        configure(sr::kBadge, owned ? Anim{0x440033, 35, 20, 0, 3} : Anim{0x440033, 15, 0, 0, 3});
        set_owned(owned ? 1 : 0);
        if (base() != 207) commit(sr::kBadge);
        for (std::size_t r : {sr::kTitle, sr::kBanner, sr::kSpare, sr::kBadge, sr::kBackground, sr::kAnswerIcon})
            reset(r);
        stop_music();
        reset(sr::kBadge);
        clear_list_if_any();
        strip_release();
        set_byte(sr::kPriceText + text_widget::kVisible, 0);
        set_byte(sr::kMilesText + text_widget::kVisible, 0);
        external(kTransitionOff);
    }

private:
    FrontendShowroom& s_;
    FrontendShowroomServices& sv_;
    Bytes o_;
};

// Runs one slot body under the showroom's fault rule: a latched fault goes
// to `fault_out` first; a Fault latches its address (the first only) and
// reports it; any other standard error latches the default address when
// nothing is latched and reports the latched one.
template <class Body>
bool guarded(FrontendShowroom& state, FrontendShowroomServices& services, Body&& body) {
    // The body runs even when a fault is already latched. If a first call fails at 0x4EF4D0 and a
    // later one at 0x4249F0, state.fault keeps the first address while fault_out carries the
    // second.
    if (services.fault_out == 0) services.fault_out = state.fault;
    try {
        body();
        return true;
    } catch (const Fault& f) {
        if (state.fault == 0) state.fault = f.address;
        services.fault_out = f.address;
    } catch (const std::exception&) {
        if (state.fault == 0) state.fault = sr::kDefaultFault;
        services.fault_out = state.fault;
    }
    return false;
}

void clear_output(FrontendShowroom& state) {
    FrontendShowroomOutput& o = frontend_showroom_output(state);
    o.glyphs.clear();
    o.images.clear();
    o.icons.clear();
}

}  // namespace VLR_UNITY_ID
}  // namespace

FrontendShowroomOutput& frontend_showroom_output(FrontendShowroom& state) {
    // Made on first use and kept, so the reference stays valid across slot calls as long as
    // state.output is not replaced.
    if (!state.output) state.output = std::make_shared<FrontendShowroomOutput>();
    return *state.output;
}

bool frontend_showroom_construct_4d4230(FrontendShowroom& state, FrontendSprites* sprites, std::uint32_t& last_action) {
    using namespace VLR_UNITY_ID;
    state.fault = 0;
    // Stays 0 until the last step has succeeded. After a failed construct, init, control and
    // display fault with the default address, while suspend and destroy do nothing and succeed.
    state.constructed = 0;
    // The list was built over a view into the object's bytes, so it is dropped before assign() can
    // move them.
    state.list.reset();
    clear_output(state);
    if (state.object.size() < sr::kSize) state.object.assign(sr::kSize, 0);
    std::fill(state.object.begin(), state.object.end(), 0);
    try {
        u8* const o = state.object.data();
        const std::size_t size = state.object.size();
        const auto left = [&](std::size_t offset) { return Bytes(o + offset, size - offset); };
        if (!title_base_construct_48f480(o, size, last_action)) return false;
        const Bytes object(o, size);
        object.put32(frontend_base::kVtable, sr::kVtable);
        if (!title_transform_construct_48e310(o + sr::kList, size - sr::kList)) return false;
        // These are the UI resources the steps reset and start; each must be constructed in place
        // before res() may work on it.
        for (std::size_t r : {sr::kSpare, sr::kTitle, sr::kBanner, sr::kStripMarker, sr::kBadge, sr::kAnswerIcon,
                              sr::kBackground})
            if (!title_ui_resource_construct_465160(o + r, size - r)) return false;
        if (!frontend_vehicle_preview_construct_48bf00(object.sub(sr::kPreview, vehicle_preview::kSize))) return false;
        if (!title_controller_construct_48c490(left(sr::kWindow), last_action)) return false;
        if (!title_widget_construct_48e590(left(sr::kPriceText), last_action)) return false;
        if (!title_widget_construct_48e590(left(sr::kMilesText), last_action)) return false;
        rw::put8(object, sr::kRefresh, 0);
        object.put32(sr::kRunState, 0);
        object.puti(sr::kItemBase, 0);
        object.put32(frontend_base::kKind, sr::kKind);
    } catch (const std::exception&) {
        return false;
    }
    state.sprites = sprites;
    state.ui.reset();
    // Resources from an earlier construct are not reused, since they point at the earlier sprites.
    // Without sprites the construct still succeeds, and the first step that needs the UI faults.
    if (sprites != nullptr) {
        state.ui = std::make_shared<FrontendUiResources>();
        state.ui->sprites = sprites;
    }
    state.constructed = 1;
    return true;
}

bool frontend_showroom_init_4d4a30(FrontendShowroom& state, FrontendShowroomServices& services) {
    using namespace VLR_UNITY_ID;
    return guarded(state, services, [&] {
        if (state.constructed == 0) fault(sr::kDefaultFault);
        Run(state, services).init();
    });
}

bool frontend_showroom_control_4d5880(FrontendShowroom& state, FrontendShowroomServices& services,
                                      std::uint32_t& out) {
    using namespace VLR_UNITY_ID;
    return guarded(state, services, [&] {
        // Written before the checks, so the caller finds 0 and not an old answer when the call
        // fails.
        out = 0;
        if (state.constructed == 0) fault(sr::kDefaultFault);
        clear_output(state);
        Run(state, services).control(out);
    });
}

bool frontend_showroom_display_4d4350(FrontendShowroom& state, FrontendShowroomServices& services) {
    using namespace VLR_UNITY_ID;
    return guarded(state, services, [&] {
        if (state.constructed == 0) fault(sr::kDefaultFault);
        Run(state, services).display();
    });
}

bool frontend_showroom_suspend_4d4b70(FrontendShowroom& state, FrontendShowroomServices& services) {
    using namespace VLR_UNITY_ID;
    return guarded(state, services, [&] {
        // Suspending a screen that was never constructed counts as success.
        if (state.constructed == 0) return;
        Run(state, services).suspend();
    });
}

bool frontend_showroom_destroy_4d5760(FrontendShowroom& state, FrontendShowroomServices& services) {
    using namespace VLR_UNITY_ID;
    if (services.fault_out == 0) services.fault_out = state.fault;
    // Makes a second destroy harmless: it succeeds without touching the object again.
    if (state.constructed == 0) return true;
    bool done = guarded(state, services, [&] { Bytes(state.object.data(), state.object.size()).put32(sr::kRunState, 2); });
    // The suspend call stands on the left of the operator so that it runs even if the step before
    // it failed. The other way round, a failure would skip the cleanup.
    done = frontend_showroom_suspend_4d4b70(state, services) && done;
    // Suspends the dialog's window whether or not it was open. A failure here is latched and
    // reported in fault_out but does not change the returned result.
    guarded(state, services, [&] {
        frontend_window_suspend_48ca30(Bytes(state.object.data(), state.object.size()).sub(sr::kWindow, frontend_window::kSize));
    });
    state.list.reset();
    state.constructed = 0;
    clear_output(state);
    return done;
}

}  // namespace velora::platform
