// The arcade result screens' dispatch by callback address, their display
// entry from the race HUD, the shared small routines, the entry-wait
// screen's routines that the call hook answers, and the display layers the
// scene binding asks the race end for.
#include "race_end/race_end_arcade.h"

#include <algorithm>
#include <array>
#include <bit>
#include <exception>
#include <iterator>

#include "bridge/bytes.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_text_widget.h"
#include "race/gad_pub_state.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "hud/race_hud_runtime.h"
#include "race/race_hud_sprites.h"
#include "race_end/end_modes.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_runner.h"
#include "render/pc_scene_pass_entries.h"
#include "runtime/dev_hooks.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

using race_end_local::bits;
using race_end_local::entry_count;

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using i32 = std::int32_t;

using race_end_local::kNone;
using race_end_local::kEmptyRoutine;
using race_end_local::kEntryFlag;
// Read from outside through native_race_end_84a318.
constexpr u32 kLayerFlag = 0x84A318;

// Gives 0x49A650 a row of its own, so the dispatch reports it as handled though it does nothing.
void empty_callback(PcRaceContext&, u32) {}

// Pairs a callback's address in the game with the routine that stands for it; the second argument
// is the event record's address.
struct ArcadeCallback {
    u32 address;
    void (*routine)(PcRaceContext&, u32);
};

// By callback address, ascending.
constexpr ArcadeCallback kCallbacks[] = {
    {0x49A650, empty_callback},          {0x4BEE80, arcade_4bee80},
    {0x4BF3F0, arcade_fn1_disp_4bf3f0},  {0x4BF4D0, arcade_slots_4bf4d0},
    {0x4BF500, arcade_fn11_ctrl_4bf500}, {0x4BF510, arcade_fn11_dest_4bf510},
    {0x4BFB90, arcade_fn12_init_4bfb90}, {0x4BFDB0, arcade_fn6_dest_4bfdb0},
    {0x4BFE00, arcade_fn1_init_4bfe00},  {0x4BFF80, arcade_fn2_init_4bff80},
    {0x4C0060, arcade_fn4_init_4c0060},  {0x4C0090, arcade_fn4_ctrl_4c0090},
    {0x4C01E0, arcade_fn5_init_4c01e0},  {0x4C02B0, arcade_fn8_init_4c02b0},
    {0x4C02E0, arcade_fn8_ctrl_4c02e0},  {0x4C04D0, arcade_fn9_init_4c04d0},
    {0x4C05F0, arcade_fn11_init_4c05f0}, {0x4C18C0, arcade_fn6_init_4c18c0},
    {0x4C1E80, arcade_fn6_disp_4c1e80},  {0x4C1F10, arcade_fn7_init_4c1f10},
    {0x4C1FA0, arcade_fn2_disp_4c1fa0},  {0x4C2240, arcade_fn3_init_4c2240},
    {0x4C22C0, arcade_fn5_disp_4c22c0},  {0x4C22E0, arcade_fn9_disp_4c22e0},
    {0x4C2330, arcade_fn10_init_4c2330}, {0x4C2420, arcade_disp_4c2420},
    {0x4C26D0, arcade_fn10_ctrl_4c26d0}, {0x4C2B70, arcade_fn12_ctrl_4c2b70},
    {0x4C2D20, arcade_fn6_ctrl_4c2d20},  {0x4C30B0, arcade_fn7_ctrl_4c30b0},
    {0x4C3510, arcade_fn1_ctrl_4c3510},  {0x4C3530, arcade_fn2_ctrl_4c3530},
    {0x4C3960, arcade_fn3_ctrl_4c3960},  {0x4C3DC0, arcade_fn5_ctrl_4c3dc0},
    {0x4C4880, arcade_fn9_ctrl_4c4880},
};
// Guards the number of rows only. Their ascending order, which the search below relies on, has to
// be kept by hand.
static_assert(std::size(kCallbacks) == 35);

const ArcadeCallback* find_callback(u32 address) {
    // Finds the first row not below the address, which must then match exactly: 0x4BF400 lands on
    // the row of 0x4BF4D0 and is refused.
    const auto it = std::lower_bound(std::begin(kCallbacks), std::end(kCallbacks), address,
                                     [](const ArcadeCallback& c, u32 a) { return c.address < a; });
    return it != std::end(kCallbacks) && it->address == address ? it : nullptr;
}

// ---- The reward text of mode 36 --------------------------------------------------------

constexpr u32 kRewardText = 0x498010;
// Large enough for the last word written below, at offset 1156.
constexpr std::size_t kWidgetBytes = 1164;

// Stores the address that names the failing step and returns false, so a caller can report and
// leave in one statement.
bool reward_fail(unsigned int& failed, u32 address) {
    failed = address;
    return false;
}

// Builds the reward's text widget from nothing on each call and turns up to two lines into glyphs.
// It works on the HUD's state directly, without run_end. A false return comes with the address of
// the step that failed.
bool reward_text_498010(NativeRuntimeContext& context, std::vector<FrontendGlyph>& glyphs, unsigned int& failed) {
    failed = 0;
    native_race_end(context);
    // Mode 36 keeps its state in the race HUD's word, which lies over the
    // race end's own block in every race-end run.
    const GadPubState& gad = native_race_hud(context).gad;
    // Any other state is a success with nothing to draw, not a failure.
    if (static_cast<i32>(gad.u32(0x67EE50)) != 2) return true;
    const FrontendFontPack* fonts = context.frontend.font_pack;
    const FrontendTextTable* table = context.session.text_table;
    const u8* record = mode36_reward_record(static_cast<i32>(gad.u32(0x67EE4C)));
    // A missing font pack, text table or record is reported under this routine's own address; the
    // later steps report theirs.
    if (fonts == nullptr || table == nullptr || record == nullptr) return reward_fail(failed, kRewardText);
    // A zeroed local block, so no widget setting survives from one frame to the next.
    std::array<u8, kWidgetBytes> bytes{};
    const driving::Bytes widget(bytes.data(), bytes.size());
    frontend_text_init_48e640(widget);
    widget.put32(1104, 3);
    widget.put32(1108, 9);
    widget.put32(1140, 0xFFFFFFFF);
    widget.put32(1144, bits(1.0f));
    widget.put32(1148, bits(1.0f));
    widget.put32(1152, 260);
    widget.put32(1156, 30);
    const u32 clip[4] = {static_cast<u32>(-640), 0, 1280, 480};
    frontend_text_setter(0x48EEE0, widget, clip, 4);
    // The record has two line entries, at 48 and 60, with the text number first and the y position
    // 4 bytes on. A negative number means that line is absent, and the other one is still shown.
    for (const u32 line : {48u, 60u}) {
        const i32 text_number = static_cast<i32>(driving::Bytes::load32(record + line));
        if (text_number < 0) continue;
        const i32 y = static_cast<i32>(driving::Bytes::load32(record + line + 4));
        widget.put32(52, bits(320.0f));
        widget.put32(56, bits(static_cast<float>(y)));
        const char* text = table->get(static_cast<u32>(text_number));
        if (text == nullptr) return reward_fail(failed, 0x465EB0);
        if (!frontend_text_set_48f280(widget, text, 3, 0xFFFFFFFF)) return reward_fail(failed, 0x48EE80);
        FrontendTextLines lines{};
        if (!frontend_text_display_48f3c0(widget, fonts, lines, glyphs)) return reward_fail(failed, 0x48F3C0);
    }
    return true;
}

// ---- The entry-wait screen (the call hook's rows) -----------------------------------

constexpr u32 kBound = 0x84284C;
constexpr u32 kStored = 0x842880;
constexpr u32 kArcadeSelection = 0x842884;
constexpr u32 kFrameSprite = 0x84288C;
// The three sprite words hold handles made by entry_start_4b88d0 and given up by
// entry_stop_4b89b0; the frame routine may replace the title's in between.
constexpr u32 kLocalSprite = 0x842890;
constexpr u32 kEntryFrames = 0x842894;
constexpr u32 kMusic = 0x842898;
// Remembers that the title sprite has been exchanged, so the exchange happens once per entry
// screen.
constexpr u32 kSeveral = 0x84289C;
// Four words, one per slot. Once set to 1 a word stays so until the next entry_start_4b88d0, even
// if that entrant leaves the mask.
constexpr u32 kSlotSeen = 0x8428A0;
constexpr u32 kTitleSprite = 0x8428B0;
// Rows of four x positions chosen by the entrant count n. A one-based place b is at 4 * b + 16 * n
// and a zero-based j at 4 + 16 * n + 4 * j, so b = 1 and j = 0 with n = 2 both read offset 36.
constexpr u32 kSlotX = 0x687E00;

u32 store_selection_4b6ee0(PcRaceContext& race, u32 v) {
    PcRaceMemory& m = race.memory;
    const u8 byte = static_cast<u8>(v);
    // A byte with its top bit set, or one not below the bound, is stored as 0. With a bound of 5,
    // 4 is kept while 5 and 0x80 become 0.
    const bool refused = (byte & 0x80) != 0 || static_cast<i32>(static_cast<std::int8_t>(byte)) >= m.i32(kBound);
    m.put8(kArcadeSelection, refused ? 0 : byte);
    m.put32(kStored, 0);
    return 0;
}

// Has to run before the frame and stop routines, which use the sprite handles and the counters set
// here.
u32 entry_start_4b88d0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    m.put32(kFrameSprite, call(race, 0x428460, {0x2E0046, 2, 0, 0, 0}));
    m.put32(kTitleSprite, call(race, 0x428460, {0x2E0054, 3, 0, 30, 59}));
    m.put32(kEntryFrames, 0);
    // Music 31 carried over from before stays marked as playing, so the first frame does not start
    // it again. Any other value becomes kNone and lets it start.
    if (m.u32(kMusic) != 31) m.put32(kMusic, kNone);
    m.put32(kSeveral, 0);
    for (u32 j = 0; j < 4; ++j) m.put32(kSlotSeen + 4 * j, 0);
    const u32 b = call(race, 0x455C10, {});
    const u32 n = call(race, 0x455C20, {});
    // The sprite's frames come in blocks of 60 by the player's one-based place: place 3 uses 120
    // to 179.
    m.put32(kLocalSprite, call(race, 0x428460, {0x2E004A, 6, 0, 60 * (b - 1), 60 * (b - 1) + 59}));
    Locals locals(m);
    // Builds the translation in the locals block, because 0x4287B0 takes the matrix by address.
    translation(m, Locals::kBase, static_cast<float>(m.i32(kSlotX + 4 * b + 16 * n)), 340.0f, 0.0f);
    call(race, 0x4287B0, {m.u32(kLocalSprite), Locals::kBase});
    return 0;
}

u32 entry_stop_4b89b0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    // The loop runs over the addresses of the handle words, so the title handle is read at this
    // moment and is the exchanged one if the frame routine replaced it.
    for (u32 handle : {kFrameSprite, kTitleSprite, kLocalSprite}) call(race, 0x4285A0, {m.u32(handle)});
    return 0;
}

// The taking-part mask in the low half; the high half of the last answer
// seen above it.
u32 entry_mask(PcRaceContext& race) {
    u32 last = call(race, 0x456D60, {});
    const u32 n = last & 0xFF;
    u32 mask = 0;
    for (u32 i = 0; i < n; ++i) {
        last = call(race, 0x455B00, {i});
        // Masking with 31 keeps the shift defined for any answer. Answers 0 and 2 give a mask of
        // 5; bits from 16 up are cut off in the return value.
        mask |= 1u << (last & 31);
    }
    return (last & 0xFFFF0000) | (mask & 0xFFFF);
}

// One frame of the entry screen: updates the seen slots, the music and the clock, exchanges the
// title when a second entrant appears, then draws the slots. The frame count is raised last, so
// the first call works with 0.
u32 entry_frame_4b8c00(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 a = call(race, 0x455AB0, {});
    const u32 e = entry_count(race);
    const u32 n = call(race, 0x455C20, {});
    const u32 b = call(race, 0x455C10, {});
    const u32 seen = entry_mask(race);
    // Looks at the lowest four bits alone, so the unrelated high half of the mask word has no
    // effect.
    for (u32 j = 0; j < 4; ++j)
        if (seen & (1u << j)) m.put32(kSlotSeen + 4 * j, 1);
    // Possible on the first frame alone; music stopped later at time zero is not started again.
    if (m.u32(kEntryFrames) == 0 && m.u32(kMusic) == kNone) {
        m.put32(kMusic, 31);
        call(race, 0x401000, {0, 31, 1});
    }
    const u32 low = a & 0xFFFF;
    u32 g = 0;
    // The low half is read as a signed time. Exactly 0 stops the music once, a negative value
    // shows 00 and leaves the music alone, and a positive one goes to the clock.
    if (low == 0) {
        if (m.u32(kMusic) != kNone) {
            call(race, 0x401030, {0});
            m.put32(kMusic, kNone);
        }
    } else if ((low & 0x8000) == 0) {
        g = low;
    }
    // Two digits of the time in units of 60: a value of 1830 shows 3 and then 0.
    call(race, 0x429530, {0x2E000D, bits(300.0f), bits(231.0f), 5, (g / 600) % 10});
    call(race, 0x429530, {0x2E000D, bits(345.0f), bits(231.0f), 5, (g / 60) % 10});
    // True when the low byte of the count is 2 or more; a single entrant keeps the first title
    // sprite.
    if ((e & 0xFE) != 0 && m.u32(kSeveral) == 0) {
        m.put32(kSeveral, 1);
        // The old handle is given up before its word is overwritten, since nothing else holds it.
        call(race, 0x4285A0, {m.u32(kTitleSprite)});
        m.put32(kTitleSprite, call(race, 0x428460, {0x2E0054, 3, 1, 0, 0}));
    }
    for (u32 j = 0; j < n; ++j) {
        const u32 x = bits(static_cast<float>(m.i32(kSlotX + 4 + 16 * n + 4 * j)));
        // A slot not yet seen gets the 0x2E0048 sprite. A seen one is animated in its own block of
        // 60 frames, so slot 2 at frame 75 shows 15 + 120 = 135. The player's own place is skipped
        // because kLocalSprite already stands there.
        if (m.u32(kSlotSeen + 4 * j) == 0)
            call(race, 0x429530, {0x2E0048, x, bits(340.0f), 5, j});
        else if (j + 1 != b)
            call(race, 0x429530, {0x2E0047, x, bits(340.0f), 5, m.u32(kEntryFrames) % 60 + 60 * j});
    }
    const u32 frames = m.u32(kEntryFrames) + 1;
    m.put32(kEntryFrames, frames);
    return frames;
}

}  // namespace

// ---- Dispatch -------------------------------------------------------------------------

bool arcade_event4_invoke(PcRaceContext& race, u32 callback, u32 event) {
    // False means the address has no row here, and nothing has been run.
    const ArcadeCallback* c = find_callback(callback);
    if (c == nullptr) return false;
    c->routine(race, event);
    return true;
}

bool logos_event3(NativeRuntimeContext& context, PcRaceContext& race, u32 callback) {
    const u32 slot = context.events.current;
    // The current slot is checked against the last index, 409, before it is used; outside that
    // range the callback gets a work address of 0.
    const u32 work = slot <= 409 ? context.events.slots[slot].argument : 0;
    try {
        race_logos_callback(race, callback, work);
    } catch (const std::exception& e) {
        dev_log("logo %x: %s", callback, e.what());
        // Caught for the log entry alone and passed on, so the caller still sees the failure.
        throw;
    }
    return true;
}

u32 name_entry2_4b2f00(NativeRuntimeContext&, PcRaceContext& race, u32 callback) {
    try {
        if (callback == 0x4B42C0) {
            name_entry2_control_4b42c0(race);
            return 0;
        }
        if (callback == 0x4B2F00) return name_entry2_init_4b2f00(race);
        // Any address other than the two tested above ends up here, so callers must pass only this
        // screen's callbacks. The init routine is the one whose result is returned.
        name_entry2_display_4b4550(race);
        return 0;
    } catch (const std::exception& e) {
        dev_log("name entry 2 %x: %s", callback, e.what());
        throw;
    }
}

void arcade_sound_4bee60(PcRaceContext& race, u32 sound) {
    const u32 language = call(race, 0x4493C0, {});
    // Sounds 6 to 63 are silent when the language word is not 0; those outside the range play in
    // any language.
    if (sound >= 6 && sound <= 63 && language != 0) return;
    call(race, 0x424940, {sound});
}

u32 create_row(PcRaceContext& race, u32 row, u32 a, u32 b) {
    PcRaceMemory& m = race.memory;
    // A row is three words: the first leads the argument list and the other two close it, with a
    // and b put in between.
    return call(race, 0x428460, {m.u32(row), a, b, m.u32(row + 4), m.u32(row + 8)});
}

void arcade_timed_init(PcRaceContext& race, u32 event, std::uint16_t countdown) {
    PcRaceMemory& m = race.memory;
    // Clears the two lowest flag bits here and at +10, where bit 1 is the one
    // arcade_fn11_ctrl_4bf500 sets, so a screen does not start with a mark from an earlier one.
    m.put16(event + 8, static_cast<std::uint16_t>(m.u16(event + 8) & ~3u));
    m.put8(event + 10, static_cast<u8>(m.u8(event + 10) & ~3u));
    m.put32(0x844950, 0);
    m.put16(event + 16, countdown);
    m.put16(event + 18, 60);
}

void arcade_4bee80(PcRaceContext& race, u32) {
    // Goes through the game address, not the local function, so the call hook gets to answer it.
    if (race.memory.u32(kEntryFlag) == 0) call(race, 0x4B8C00, {});
}

void arcade_slots_4bf4d0(PcRaceContext& race, u32) {
    call(race, 0x446D90, {4, 0x295, 8, 0x296, kNone, kNone, kNone, kNone}, kArcadeCaptions);
}

void arcade_fn11_ctrl_4bf500(PcRaceContext& race, u32 event) {
    race.memory.put8(event + 10, static_cast<u8>(race.memory.u8(event + 10) | 2));
}

void arcade_fn1_disp_4bf3f0(PcRaceContext& race, u32) { call(race, 0x40EC60, {0}); }

void arcade_fn5_disp_4c22c0(PcRaceContext& race, u32 event) {
    call(race, 0x408880, {});
    arcade_panel_4c0a10(race, event);
}

void arcade_disp_4c2420(PcRaceContext& race, u32 event) { arcade_panel_4c0a10(race, event); }

void arcade_fn4_init_4c0060(PcRaceContext& race, u32 event) { arcade_timed_init(race, event, 1800); }

void arcade_fn8_init_4c02b0(PcRaceContext& race, u32 event) { arcade_timed_init(race, event, 600); }

// Returns false without touching the result for an address it does not serve, so the hook can tell
// that from a routine that answered 0.
bool arcade_entry_invoke(PcRaceContext& race, const PcRaceCall& c, u32& result) {
    switch (c.address) {
    case 0x4B6EE0: result = store_selection_4b6ee0(race, c.args[0]); return true;
    case 0x4B88D0: result = entry_start_4b88d0(race); return true;
    case 0x4B89B0: result = entry_stop_4b89b0(race); return true;
    case 0x4B89E0: result = entry_mask(race); return true;
    case 0x4B8C00: result = entry_frame_4b8c00(race); return true;
    default: return false;
    }
}

// ---- The display entry ----------------------------------------------------------------

bool native_race_end_arcade_display(NativeRuntimeContext& context, u32 callback, std::vector<RaceHudDraw>& draws,
                                    std::vector<FrontendGlyph>& glyphs, unsigned int& failed) {
    // Served before the latch test, so the reward text can still be drawn after the race end has
    // latched, and the deferred draws stay queued.
    if (callback == kRewardText) return reward_text_498010(context, glyphs, failed);
    NativeRaceEnd& end = native_race_end(context);
    if (end.latched()) {
        // A latched race end keeps reporting the address of its first recorded fault and runs
        // nothing more.
        failed = end.fault_address;
        return false;
    }
    failed = 0;
    // What the call hook queued while no display ran goes first.
    draws.insert(draws.end(), end.deferred.begin(), end.deferred.end());
    // Emptied once copied, so a deferred draw is shown a single time.
    end.deferred.clear();
    // Kept in a local so that it lasts for the whole run below, whose draws and glyphs belong in
    // the caller's lists.
    const DisplayLists lists(end, draws, glyphs);
    const bool ran = run_end(context, [&](PcRaceContext& race) {
        switch (callback) {
        case 0x4AEF60:
        case 0x4AF100:
        case 0x4AF220:
        case 0x4AF280: logos_event3(context, race, callback); break;
        case 0x4B4550:
            try {
                name_entry2_display_4b4550(race);
            } catch (const std::exception& e) {
                dev_log("name entry 2 %x: %s", callback, e.what());
                throw;
            }
            break;
        case 0x4B4F20: name_entry_display_4b4f20(race); break;
        // The answer is not looked at: an address without a row draws nothing and still counts as
        // a display that ran.
        default: arcade_event4_invoke(race, callback, kArcadeRecord); break;
        }
    });
    if (ran) return true;
    failed = end.fault_address;
    return false;
}

// ---- The display layers ---------------------------------------------------------------

u32 native_race_end_layer_callback(NativeRuntimeContext& context, u32 layer) {
    // Takes the pointer as it is, since a layer can be asked for when there is no race end; the
    // answer is then 0. Layers 0 to 8 exist.
    const NativeRaceEnd* end = context.race_end.get();
    if (end == nullptr || layer > 8) return 0;
    return end->layers[layer];
}

bool native_race_end_layer_invoke(NativeRuntimeContext& context, u32 routine) {
    // The result tells whether the routine is known here, not whether it drew. The empty routine
    // is answered even without a race end.
    if (routine == kEmptyRoutine) return true;
    if (routine != 0x4BFA20) return false;
    NativeRaceEnd* end = context.race_end.get();
    if (end == nullptr) return false;
    // Still counted as answered, with nothing drawn; a failure during the run below likewise does
    // not change the result.
    if (end->latched()) return true;
    run_end(context, [](PcRaceContext& race) { arcade_layer8_4bfa20(race); });
    return true;
}

u32 native_race_end_84a318(NativeRuntimeContext& context) {
    NativeRaceEnd* end = context.race_end.get();
    if (end == nullptr) return 0;
    // Reads the word straight from the race end's memory without starting a run, so it also works
    // after a latch.
    return driving::Bytes::load32(end->guest(kLayerFlag, 4));
}

}  // namespace velora::platform
