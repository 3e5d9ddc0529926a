// What the arcade menus share: their sprite slots, pads and closing bits,
// the music change and the stick's auto-repeat.
#include <cstdlib>
#include <cstring>

#include "bridge/checked_convert.h"
#include "race_end/arcade_menus.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {

using u32 = std::uint32_t;
using i32 = std::int32_t;

namespace arcade_menu {

// An empty slot counts as not done here, so nothing is restarted in it. The variant below counts
// it as done, for steps that only wait for a slot to be free.
bool sprite_done(PcRaceContext& race, u32 slot) {
    const u32 handle = race.memory.u32(slot);
    return handle != kNone && call(race, 0x428880, {handle}) == kDone;
}

bool sprite_absent_or_done(PcRaceContext& race, u32 slot) {
    const u32 handle = race.memory.u32(slot);
    return handle == kNone || call(race, 0x428880, {handle}) == kDone;
}

// Leaves the old handle in the slot, so the caller has to store a new one before the slot is used
// again; release_none is for slots that stay empty.
void release(PcRaceContext& race, u32 slot) { call(race, 0x4285A0, {race.memory.u32(slot)}); }

void release_none(PcRaceContext& race, u32 slot) {
    release(race, slot);
    race.memory.put32(slot, kNone);
}

i32 owner_word(PcRaceContext& race) { return race.memory.i32(call(race, 0x4035F0, {}) + 0x518); }

// A positive owner word makes the pad read as idle, here and in held.
u32 pressed(PcRaceContext& race, u32 mask) { return owner_word(race) <= 0 ? call(race, 0x4536F0, {mask}) : 0; }

u32 held(PcRaceContext& race, u32 mask) { return owner_word(race) <= 0 ? call(race, 0x4536C0, {mask}) : 0; }

u32 frame_word(float frame) { return static_cast<u32>(driving::truncate_or(static_cast<double>(frame))); }

// The values used are 0 for open, 1 for time run out, 2 for taken and 3 for going back.
u32 closing(const PcRaceMemory& m, u32 event) { return m.u16(event + 8) & 3u; }

void set_closing(const PcRaceMemory& m, u32 event, u32 bits) {
    m.put16(event + 8, static_cast<std::uint16_t>((m.u16(event + 8) & ~3u) | (bits & 3u)));
}

void clear_flags(const PcRaceMemory& m, u32 event) {
    m.put16(event + 8, static_cast<std::uint16_t>(m.u16(event + 8) & ~3u));
    m.put8(event + 10, static_cast<std::uint8_t>(m.u8(event + 10) & ~3u));
}

// The speed travels as the float's raw bits, so 1.0f is passed as 0x3F800000; a plain cast would
// pass 1.
void set_speed(PcRaceContext& race, u32 slot, float speed) {
    u32 bits;
    std::memcpy(&bits, &speed, 4);
    call(race, 0x428800, {race.memory.u32(slot), bits});
}

}  // namespace arcade_menu

namespace {
using race_end_local::kWanted;
using race_end_local::kPlaying;
constexpr u32 kMusicFrames = 0x844A04;
constexpr u32 kRepeatFrames = 0x84A9AC;
}  // namespace

// Changes music by muting for 20 calls and starting the wanted track on the next. Another change
// of kWanted meanwhile does not restart the count. With kNone wanted the count stays at 20, so a
// later track starts at once.
void arcade_music_4bf970(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 wanted = m.u32(kWanted);
    const i32 frames = m.i32(kMusicFrames);
    if (wanted == arcade_menu::kNone) {
        if (frames > 19) return;
        call(race, 0x42E020, {0, 0, 1});
        m.put32(kPlaying, arcade_menu::kNone);
        m.put32(kMusicFrames, static_cast<u32>(frames + 1));
        return;
    }
    if (wanted == m.u32(kPlaying)) return;
    if (frames <= 19) {
        call(race, 0x42E020, {0, 0, 1});
        m.put32(kMusicFrames, static_cast<u32>(frames + 1));
        return;
    }
    call(race, 0x401000, {0, wanted, 1});
    const u32 volume = call(race, 0x427AA0, {wanted, 1});
    call(race, 0x42E020, {0, volume, 1});
    m.put32(kPlaying, wanted);
    m.put32(kMusicFrames, 0);
}

i32 arcade_repeat_4bfac0(PcRaceContext& race) {
    if (arcade_menu::owner_word(race) > 0) return 0;
    PcRaceMemory& m = race.memory;
    const i32 v = static_cast<i32>(call(race, 0x453720, {4}));
    const u32 count = m.u32(kRepeatFrames) + 1;
    m.put32(kRepeatFrames, count);
    if (v >= -63 && v <= 63) {
        // Resting at 18 makes the first call outside the dead zone count 19 and step immediately.
        // If the stick stays over, the next step comes at 39, twenty calls later.
        m.put32(kRepeatFrames, 18);
        return 0;
    }
    if (count % 20 != 19) return 0;
    return v >= 1 ? 1 : -1;
}

}  // namespace velora::platform

namespace velora::platform::arcade_menu {

// Row holds the first frame at 4 and the last at 8. Reversed only swaps them; the caller sets the
// negative speed itself.
std::uint32_t make(PcRaceContext& race, std::uint32_t code, std::uint32_t group, std::uint32_t mode,
                   std::uint32_t row, bool reversed) {
    const std::uint32_t first = race.memory.u32(row + 4), last = race.memory.u32(row + 8);
    return call(race, 0x428460, {code, group, mode, reversed ? last : first, reversed ? first : last});
}

void restart_list(PcRaceContext& race, std::uint32_t event) {
    using namespace arcade_list;
    const PcRaceMemory& m = race.memory;
    release(race, kSprite);
    m.put32(kSprite, call(race, 0x428460, {m.u32(kCodeWanted), 7, 2, frame_word(m.f32(kBaseFrame)),
                                           frame_word(m.f32(kEndFrame))}));
    // The new sprite is then moved to the frame the list was showing. Regrouping this float sum
    // could round differently, and frame_word drops the fraction, so the list might land one frame
    // off.
    const float x = m.u8(event + 72) != 0 ? (m.f32(kAltOffset) + m.f32(kShown)) + m.f32(kBaseFrame)
                                          : m.f32(kShown) + m.f32(kBaseFrame);
    call(race, 0x4288C0, {m.u32(kSprite), frame_word(x)});
}

}  // namespace velora::platform::arcade_menu
