// The arcade three-way choice (event fn10): three choices side by side,
// moved between with the stick, with a transition animation between
// neighbours; the taken choice is kept in a save block the next visit
// starts from.
#include "race_end/arcade_menus.h"
#include "race_end/end_modes.h"
#include "race_end/race_end_arcade.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
using namespace arcade_menu;

constexpr u32 kChoices = 0x5C9328;
// The first 20 bytes mirror event bytes 60 to 79; the two cursor bytes follow directly after them.
constexpr u32 kSave = 0x84A220, kChoiceSaveCursor = 0x84A234, kChoiceSaveBefore = 0x84A235, kSaveTaken = 0x84A2C8;
constexpr u32 kLooping = 0x8449A4, kMoving = 0x8449A8;
using race_end_local::kStepSprites;
constexpr u32 kChoiceArrows = 0x8449F4;
using race_end_local::kBannerA;
using race_end_local::kBannerB;
constexpr u32 kChoiceSpeed = 0x6898D0;

// Goes through two pointers: the table gives the choice's record, and the word at the offset names
// a sprite row. Offset 8 is the transition, 12 the resting loop and 16 the animation of a taken
// choice.
u32 choice_row(const PcRaceMemory& m, u32 choice, u32 offset) {
    return arcade_row(m.u32(m.u32(kChoices + 4 * choice) + offset));
}

// The ends get 1 and 2 and the middle gets 3, the value of both together.
u32 arrows_of(u32 choice) { return choice == 0 ? 1u : choice == 2 ? 2u : 3u; }

}  // namespace

// Copies the saved bytes first and then overwrites bytes 60 and 61, so the starting choice comes
// from the stick and the saved block supplies bytes 62 to 79, the input delay at 76 among them.
void arcade_fn10_init_4c2330(PcRaceContext& race, u32 event) {
    PcRaceMemory& m = race.memory;
    clear_flags(m, event);
    for (u32 i = 0; i < 20; ++i) m.put8(event + 60 + i, m.u8(kSave + i));
    m.put32(kChoiceArrows, 3);
    u32 choice = 1;
    if (owner_word(race) <= 0) {
        const i32 v = static_cast<i32>(call(race, 0x453720, {0}));
        // The middle is the default. A reading of -150 starts on choice 0, 150 on choice 2, and
        // anything from -100 to 100 stays on 1.
        if (v < -100 || v > 100) {
            choice = 0;
            if (owner_word(race) <= 0 && static_cast<i32>(call(race, 0x453720, {0})) >= 101) choice = 2;
        }
    }
    // Current and previous are set alike, so the first frame shows no move.
    for (u32 offset : {60u, 61u, 25u, 26u}) m.put8(event + offset, static_cast<u8>(choice));
    m.put32(kSaveTaken, 0);
    m.put32(kStepSprites, 1);
}

// Runs one frame: finish a transition, then close, take a choice or move. The closing bit is
// sampled on entry, so a choice taken in this frame begins to close in the next.
void arcade_fn10_ctrl_4c26d0(PcRaceContext& race, u32 event) {
    PcRaceMemory& m = race.memory;
    const bool closing_now = (m.u16(event + 8) & 2) != 0;
    // Once the transition has played, the resting loop takes its place and clearing kStepSprites
    // opens the input below.
    if (!closing_now && sprite_done(race, kMoving)) {
        release_none(race, kMoving);
        const u32 choice = m.u8(event + 60);
        m.put32(kLooping, create_row(race, choice_row(m, choice, 12), 9, 0));
        m.put32(kStepSprites, 0);
        m.put32(kChoiceArrows, arrows_of(choice));
    }
    m.put32(kBannerA, kNone);
    m.put32(kBannerB, kNone);
    arcade_music_4bf970(race);
    arcade_banner_4c2430(race);
    if (m.u32(kStepSprites) != 0) return;

    if (closing_now) {
        // Closing waits for the animation that was started when the choice was taken or backed out
        // of.
        if (!sprite_done(race, kMoving)) return;
        // Backing out leaves this flag at 0, so the save block keeps its earlier contents.
        if (m.u32(kSaveTaken) == 1) {
            for (u32 i = 0; i < 20; ++i) m.put8(kSave + i, m.u8(event + 60 + i));
            m.put8(kChoiceSaveCursor, m.u8(event + 25));
            m.put8(kChoiceSaveBefore, m.u8(event + 26));
        }
        release(race, kMoving);
        m.put8(event + 10, static_cast<u8>(m.u8(event + 10) | 1));
        m.put8(event + 21, static_cast<u8>(m.u8(event + 21) - 1));
        return;
    }

    // When the signed count at event+16 falls below 1, bit 0 is set, and the test below then takes
    // the current choice without any input.
    if (closing(m, event) == 0 && static_cast<std::int16_t>(m.u16(event + 16)) < 1)
        m.put16(event + 8, static_cast<std::uint16_t>(m.u16(event + 8) | 1));
    const bool taken = result_input_4bfb20(race) != 0 ||
                       (owner_word(race) <= 0 && call(race, 0x453780, {2}) != 0) || closing(m, event) == 1;
    if (taken) {
        // kMoving needs no reset to -1 because both branches below store a new handle in it.
        release(race, kMoving);
        release_none(race, kLooping);
        // The edge of channel 2 backs out: asked again, as the game does.
        if (owner_word(race) <= 0 && call(race, 0x453780, {2}) != 0) {
            // Plays frames 13 down to 0, hence the negative speed.
            m.put32(kMoving, call(race, 0x428460, {0x2E0050, 9, 1, 13, 0}));
            set_speed(race, kMoving, -1.0f);
        } else {
            const u32 choice = m.u8(event + 60);
            m.put32(kMoving, create_row(race, choice_row(m, choice, 16), 9, 1));
            m.put8(event + 33, static_cast<u8>(choice));
            arcade_sound_4bee60(race, 64);
            m.put32(kSaveTaken, 1);
        }
        set_closing(m, event, 2);
        m.put32(kBannerA, kNone);
        m.put32(kBannerB, kNone);
    }

    // The move, also in the frame that took the choice.
    m.put8(event + 24, 0);
    const u8 delay = m.u8(event + 76);
    if (delay != 0) {
        m.put8(event + 76, static_cast<u8>(delay - 1));
        return;
    }
    const i32 s = arcade_stick_4c0bd0(race, 1);
    const u32 old = m.u8(event + 60);
    // The choices do not wrap: a push beyond either end is dropped.
    if (s == 0 || (s > 0 && old == 2) || (s < 0 && old == 0)) return;
    const u32 now = static_cast<u32>(static_cast<i32>(old) + s);
    m.put8(event + 61, static_cast<u8>(old));
    m.put8(event + 60, static_cast<u8>(now));
    m.put8(event + 26, m.u8(event + 25));
    m.put8(event + 25, static_cast<u8>(now));
    m.put8(event + 24, 1);
    release_none(race, kLooping);
    // A step made during a transition cuts it short and starts the next one at once.
    release_none(race, kMoving);
    // Each transition is stored with the higher of its two neighbours: 0 to 1 and 1 to 0 both use
    // the row of choice 1.
    const u32 row = choice_row(m, s > 0 ? now : old, 8);
    if (s > 0) {
        m.put32(kMoving, create_row(race, row, 9, 1));
        set_speed(race, kMoving, m.f32(kChoiceSpeed));
    } else {
        // The way back is the same animation with its last frame passed as the first and its speed
        // negated.
        m.put32(kMoving, call(race, 0x428460, {m.u32(row), 9, 1, m.u32(row + 8), m.u32(row + 4)}));
        set_speed(race, kMoving, 0.0f - m.f32(kChoiceSpeed));
    }
    arcade_sound_4bee60(race, 3);
}

}  // namespace velora::platform
