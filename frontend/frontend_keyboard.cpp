/*
 * Keeps the state of the on-screen name keyboard inside one guest record: its name, limits,
 * position, outcome and the UI resources for panel, key pages and cursor. Construction must come
 * first, as it sets up those resources and zeroes the fields. Init then empties the name and plays
 * the panel forwards, and finish records the outcome and plays it backwards. Limits belong after
 * init, because init sets the capacity to 0. Functions that take the UI resources return false
 * when a reset or animation is refused.
 */
#include "frontend/frontend_keyboard.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "frontend/frontend_base.h"
#include "frontend/frontend_record_words.h"
#include "runtime/service_hole.h"

namespace velora::platform {

namespace {

using driving::Bytes;
namespace VLR_UNITY_ID {
namespace nk = name_keyboard;
namespace ur = ui_resource;
namespace rt = ui_routine;
using record_words::put16;
using record_words::put8;

constexpr std::uint32_t kWidgetWord = 24;
constexpr std::uint32_t kWidgetKind = 18;
constexpr std::int32_t kInitialPages = 6;
constexpr std::int32_t kMaxCapacity = 255;
constexpr std::uint8_t kConfirmed = 1, kCancelled = 2;

constexpr std::uint32_t kMove = 0x468C00;
constexpr std::uint32_t kTick = 0x469130;

Bytes resource(Bytes keyboard, std::uint32_t offset) { return keyboard.sub(offset, ur::kSize); }

Bytes page(Bytes keyboard, std::uint32_t i) { return resource(keyboard, nk::kPages + ur::kSize * i); }

// The active pages the reset visits: the count as stored, never more than
// the seven records the keyboard holds (a larger guest count would walk on
// into the cursor and the name).
std::uint32_t active_pages(Bytes keyboard) {
    const std::int32_t count = keyboard.i32(nk::kActivePages);
    // A zero or negative count visits no page, and a count of 9 visits seven.
    return count <= 0 ? 0u : std::min<std::uint32_t>(static_cast<std::uint32_t>(count), nk::kPageCount);
}

// Stops at the first refusal, so the resources already visited stay reset while the rest are left
// as they were.
bool reset_all(Bytes keyboard, FrontendUiResources& ui) {
    if (!frontend_ui_reset(ui, resource(keyboard, nk::kCursor))) return false;
    const std::uint32_t pages = active_pages(keyboard);
    for (std::uint32_t i = 0; i < pages; ++i)
        if (!frontend_ui_reset(ui, page(keyboard, i))) return false;
    return frontend_ui_reset(ui, resource(keyboard, nk::kPanel));
}

// The panel's animation from `first` to `last` at the keyboard's position.
bool play_panel(Bytes keyboard, FrontendUiResources& ui, std::uint32_t first, std::uint32_t last,
                std::uint32_t mode, float speed) {
    // The animation call takes plain words, so floats travel as their bits. The position is copied
    // from the keyboard as stored, which means it has to be set before the panel is played to take
    // effect here.
    const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
    const std::uint32_t words[11] = {nk::kPanelScene, first, last, nk::kPanelGroup, mode,
                                     keyboard.u32(nk::kX), keyboard.u32(nk::kY), one, one,
                                     std::bit_cast<std::uint32_t>(speed), 0};
    return frontend_ui_configure_commit(ui, resource(keyboard, nk::kPanel), words);
}

void clear_name(Bytes keyboard) {
    std::memset(keyboard.sub(nk::kName, nk::kNameBytes).data, 0, nk::kNameBytes);
    put16(keyboard, nk::kLength, 0);
}

// Writes the target along with the position, so that the two agree and no earlier target remains.
void place(Bytes record, std::uint32_t x, std::uint32_t y) {
    record.put32(ur::kPosition, x);
    record.put32(ur::kPosition + 4, y);
    record.put32(ur::kPositionTarget, x);
    record.put32(ur::kPositionTarget + 4, y);
}

bool unported(FrontendUiResources& ui, std::uint32_t routine, char const* name) {
    driving::service_hole(name, "native port");
    ui.error = routine;
    return false;
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool keyboard_construct_468e40(Bytes keyboard, std::uint32_t& previous_action) {
    using namespace VLR_UNITY_ID;
    // The size is checked before any write, so a record that is too small is left untouched.
    if (!record_words::holds(keyboard, nk::kSize)) return false;
    if (!title_base_construct_48f480(keyboard.data, static_cast<std::size_t>(keyboard.size), previous_action))
        return false;
    keyboard.put32(0, nk::kPlacedVtable);
    for (const std::uint32_t o : {nk::kX, nk::kY, nk::kZ, nk::kW}) keyboard.putf(o, 0.0f);
    // Replaces the value stored at offset 0 just above; this is the one the finished record
    // carries.
    keyboard.put32(0, nk::kVtable);
    keyboard.put32(4, kWidgetWord);
    keyboard.put32(8, kWidgetKind);
    keyboard.put32(nk::kInput, 0);
    title_ui_resource_construct_465160(resource(keyboard, nk::kPanel).data, ur::kSize);
    for (std::uint32_t i = 0; i < nk::kPageCount; ++i) title_ui_resource_construct_465160(page(keyboard, i).data, ur::kSize);
    // All seven pages are constructed although six start active, so raising the count later meets
    // a prepared record.
    keyboard.puti(nk::kActivePages, kInitialPages);
    title_ui_resource_construct_465160(resource(keyboard, nk::kCursor).data, ur::kSize);
    clear_name(keyboard);
    put16(keyboard, nk::kMinimum, 0);
    // With a capacity of 0 the keyboard takes no character until keyboard_limits_468780 sets one.
    put16(keyboard, nk::kCapacity, 0);
    put8(keyboard, nk::kClosing, 0);
    put8(keyboard, nk::kOutcome, 0);
    keyboard.put32(nk::kOptions, 0);
    return true;
}

bool keyboard_init_468880(Bytes keyboard, FrontendUiResources& ui) {
    using namespace VLR_UNITY_ID;
    keyboard.require(nk::kSize);
    clear_name(keyboard);
    put16(keyboard, nk::kCapacity, 0);
    // A keyboard opened again starts without the close and outcome of its
    // last use.
    put8(keyboard, nk::kClosing, 0);
    put8(keyboard, nk::kOutcome, 0);
    keyboard.puti(nk::kCharacterSet, 1);
    driving::service_hole("keyboard_init_468880", "key page and cursor animations");
    if (!frontend_ui_reset(ui, resource(keyboard, nk::kPanel))) return false;
    return play_panel(keyboard, ui, 0, nk::kPanelLastFrame, 1, 1.0f);
}

// The capacity is capped at 255 first and the minimum is then held to it, so that a name can't be
// asked to be longer than its limit. Arguments 20 and 10 store 10 and 10; 300 and 400 store 255
// and 255.
void keyboard_limits_468780(Bytes keyboard, std::int32_t a, std::int32_t b) {
    using namespace VLR_UNITY_ID;
    keyboard.require(nk::kSize);
    const std::int32_t capacity = std::min(b, kMaxCapacity);
    put16(keyboard, nk::kMinimum, std::min(a, capacity));
    put16(keyboard, nk::kCapacity, capacity);
}

bool keyboard_takes_character(Bytes keyboard) {
    using namespace VLR_UNITY_ID;
    keyboard.require(nk::kSize);
    // One place of the capacity stays free: with a capacity of 10 the ninth character is the last
    // one taken. The subtraction is done in int, so a capacity of 0 compares against -1 and
    // refuses even an empty name.
    return keyboard.i16(nk::kLength) < keyboard.i16(nk::kCapacity) - 1;
}

void keyboard_position_4687c0(Bytes keyboard, float x, float y) {
    using namespace VLR_UNITY_ID;
    keyboard.require(nk::kSize);
    keyboard.putf(nk::kX, x);
    keyboard.putf(nk::kY, y);
    const std::uint32_t wx = std::bit_cast<std::uint32_t>(x), wy = std::bit_cast<std::uint32_t>(y);
    place(resource(keyboard, nk::kPanel), wx, wy);
    // Covers all the page records and not just the active ones, so a page made active later is
    // already in place.
    for (std::uint32_t i = 0; i < nk::kPageCount; ++i) place(page(keyboard, i), wx, wy);
    place(resource(keyboard, nk::kCursor), wx, wy);
}

void keyboard_name_468710(Bytes keyboard, std::string_view text) {
    using namespace VLR_UNITY_ID;
    keyboard.require(nk::kSize);
    // The text ends at its first zero byte, so the stored length agrees with what
    // keyboard_name_value reads back.
    const std::size_t end = text.find('\0');
    if (end != std::string_view::npos) text = text.substr(0, end);
    const std::size_t n = std::min<std::size_t>(text.size(), nk::kNameMax);
    const Bytes name = keyboard.sub(nk::kName, nk::kNameMax + 1);
    if (n != 0) std::memcpy(name.data, text.data(), n);
    // Clears the rest of the field: this ends the name with a zero even at full length and removes
    // the tail of a longer earlier name.
    std::memset(name.data + n, 0, nk::kNameMax + 1 - n);
    put16(keyboard, nk::kLength, static_cast<std::int32_t>(n));
}

// Plain address arithmetic on the guest address; no memory is read, so the result can be handed to
// guest code.
std::uint32_t keyboard_name_468770(std::uint32_t keyboard) {
    using namespace VLR_UNITY_ID;
    return keyboard + nk::kName;
}

// The view points into the keyboard's own bytes, so it lasts only as long as they do and a later
// name change shows through it. The search for the end stops at the field's size, even when no
// zero byte is found.
std::string_view keyboard_name_value(Bytes keyboard) {
    using namespace VLR_UNITY_ID;
    const Bytes name = keyboard.sub(nk::kName, nk::kNameBytes);
    const auto* p = reinterpret_cast<const char*>(name.data);
    return std::string_view(p, strnlen(p, nk::kNameBytes));
}

void keyboard_options_468870(Bytes keyboard, std::uint32_t options) {
    using namespace VLR_UNITY_ID;
    keyboard.put32(nk::kOptions, options);
}

bool keyboard_suspend_468f20(Bytes keyboard, FrontendUiResources& ui) {
    using namespace VLR_UNITY_ID;
    keyboard.require(nk::kSize);
    // Options and input are dropped only once the resets succeed; after a refusal both keep their
    // values. The name and the outcome are not touched.
    if (!reset_all(keyboard, ui)) return false;
    keyboard.put32(nk::kOptions, 0);
    if (keyboard.u32(nk::kInput) != 0) keyboard.put32(nk::kInput, 0);
    return true;
}

bool keyboard_finish_469030(Bytes keyboard, FrontendUiResources& ui, bool confirm) {
    using namespace VLR_UNITY_ID;
    keyboard.require(nk::kSize);
    // Confirming a name shorter than the minimum is refused before anything changes, so the
    // keyboard stays open for more input. Cancelling skips this test.
    if (confirm && keyboard.i16(nk::kLength) < keyboard.i16(nk::kMinimum)) return false;
    put8(keyboard, nk::kOutcome, confirm ? kConfirmed : kCancelled);
    if (!reset_all(keyboard, ui)) return false;
    // Runs the opening animation in reverse, from the last frame to 0 at speed -1. It follows the
    // resets because they include the panel itself.
    if (!play_panel(keyboard, ui, nk::kPanelLastFrame, 0, 3, -1.0f)) return false;
    // Set last, so the closing mark appears only when the panel's closing animation has been
    // accepted.
    put8(keyboard, nk::kClosing, 1);
    return true;
}

bool keyboard_move_468c00(Bytes, FrontendUiResources& ui, std::uint32_t) {
    using namespace VLR_UNITY_ID;
    return unported(ui, kMove, "keyboard_move_468c00");
}

bool keyboard_tick_469130(Bytes, FrontendUiResources& ui, std::uint32_t& result) {
    using namespace VLR_UNITY_ID;
    result = 0;
    return unported(ui, kTick, "keyboard_tick_469130");
}

}  // namespace velora::platform
