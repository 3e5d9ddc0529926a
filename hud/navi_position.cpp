// The LAN rank panel, the player's race position, and the two course hints
// (goal ahead, final stretch).
#include <cstring>

#include "bridge/checked_convert.h"
#include "hud/navi_display.h"
#include "hud/navi_quest.h"
#include "runtime/frontend_records.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using s32 = std::int32_t;

using hud_local::kTableEnd;

using navi_draw::bits;
using navi_draw::latch;
using navi_draw::scene;

// The record's floats travel as raw bits in the integer params, so 2.0f is stored as its bit
// pattern. params[3] is not set here.
void position_image(N& n, u32 sprite, s32 x, s32 y, u32 colour) {
    RaceHudDraw r;
    r.kind = 0x42D280;
    r.params[0] = sprite;
    r.params[1] = static_cast<u32>(x);
    r.params[2] = static_cast<u32>(y);
    r.params[4] = bits(2.0f);
    r.params[5] = colour;
    n.emit(r);
}

// A handle with its top bit set means no sprite; the 0xFFFFFFFF that release stores is such a
// value.
bool live(u32 handle) { return static_cast<s32>(handle) >= 0; }

// The word is overwritten even without a sprite table, so the slot reads as free afterwards and
// the hint can be created again.
void release(N& n, u32 at) {
    if (n.s.sprites != nullptr) n.s.sprites->release(n.m.u32(at));
    n.m.put32(at, 0xFFFFFFFFu);
}

}  // namespace

void ranks_4b99e0(N& n, u32 car) {
    PcRaceMemory& m = n.m;
    if (m.u8(0x7DE418) < 2) return;
    u32 cars[6] = {car};
    u32 shown = 1;
    for (u32 k = 0; k < 5; ++k) {
        const u32 slot_car = m.u32(0x799D54 + 60 * k);
        // The byte at slot_car + 18 is read only after the state test passes, so the pointer of a
        // slot in another state is not followed. The given car takes entry 0, which leaves room
        // for all five slots.
        if ((m.u8(0x79FB51 + k) & 3) == 2 && m.u8(slot_car + 18) != 0) cars[shown++] = slot_car;
    }
    const u32 preset = m.u32(0x78024C);
    if (preset <= 4) scene(n, preset == 2 || preset == 3 ? 0x2D0002 : 0x2D0001, 1, 0);
    for (u32 k = 0; k < shown; ++k) {
        const u32 index = m.u32(cars[k] + 0x1054);
        scene(n, m.u32(0x5C6DDC + 4 * index), 4, m.u8(0x7DE47C + 108 * index));
    }
}

bool position_4b9d80(N& n, u32 car) {
    PcRaceMemory& m = n.m;
    if (m.u32(0x688B3C) != 0) return true;
    scene(n, 0x2B005F, 1, 0);
    if (m.u32(0x780258) == 4) latch(n, 0x456E30);
    // Stops on any fault in the services, also one recorded before this call. The scene above has
    // been issued by then.
    if (n.s.missing != 0) return false;
    const u32 count = m.u32(0x80FB2C);
    const std::uint8_t rank = m.u8(car + 0xC36);
    if (rank == 255) return true;
    // The stored rank counts from 0, and 255 means no position yet. With count 6, a stored 7
    // becomes 8 and is cut to 6.
    u32 r = rank + 1u;
    if ((count & 0xFF) < r) r = count;
    if (m.u32(0x689200) == 0 && m.u32(car + 0x5C) == 1 && m.i16(car + 0x64) > 100) n.sound(0x518D);
    // Set on each pass that gets here, whether or not the sound was queued, so only the first pass
    // that finds the word zero can play it.
    m.put32(0x689200, 1);
    const u32 w = m.u32(0x7D2698);
    // Index of the image drawn after the number. With w zero, 10 to 19 share entry 3 and other
    // ranks go by their last digit: 11 gives 3, while 21 reads the table's word 1.
    u32 suffix;
    if (w != 0)
        suffix = r == 1 ? 0 : 3;
    else
        suffix = r >= 10 && r <= 19 ? 3 : m.u32(0x688D68 + 4 * (r % 10));
    u32 colour = 0xFFFFFFFFu;
    const bool pulse = m.u8(0x836374) != 0 && n.mission_type() == 1 && r == count % 10;
    if (pulse) {
        float level = m.f32(0x844924);
        // The level moves by 0.03 per call. The direction is read before the step, so a flip at
        // either end takes effect on the next call.
        const bool up = m.u8(0x6891FE) != 0;
        level = up ? level + 0.03f : level - 0.03f;
        if (up && level >= 1.0f) m.put8(0x6891FE, 0);
        if (!up && level <= 0.0f) m.put8(0x6891FE, 1);
        m.putf(0x844924, level);
        // The conversion's indefinite (-2^31) for a level that is no number.
        const u32 red = static_cast<u32>(driving::truncate_or((1.0f - level) * 255.0f));
        // Only the red byte varies: a level of 0.5 gives 127, hence 0xFF7F3030.
        colour = 0xFF003030u | red << 16;
    }
    const u32 units = r % 10;
    const s32 units_offset = m.u8(0x6891E8 + units);
    if (r >= 10 && !pulse) {
        const u32 tens = r / 10;
        // Both digits shift by the units digit's offset, and the tens digit also by its own. For
        // 12 the tens image is entry 1 and the units image entry 2.
        position_image(n, m.u32(0x5C6CC0 + 4 * tens), 446 + m.u8(0x6891F4 + tens) + units_offset, 66, 0xFFFFFFFFu);
        position_image(n, m.u32(0x5C6CC0 + 4 * units), 486 + units_offset, 66, 0xFFFFFFFFu);
    } else {
        position_image(n, m.u32(0x5C6CC0 + 4 * units), 486 + units_offset, 66, colour);
    }
    // The suffix can come from guest memory, so the sum is made in 64 bits. A suffix of 0x40000000
    // would wrap to 0x5C6CE8 in 32 bits and pass the range check.
    const std::uint64_t at = std::uint64_t{0x5C6CE8} + 4ull * suffix;
    if (at + 4 > kTableEnd) {
        latch(n, static_cast<u32>(at));
        return false;
    }
    position_image(n, m.u32(static_cast<u32>(at)), 522, w == 3 || w == 4 ? 56 : 86, colour);
    if (count < 10) {
        position_image(n, m.u32(0x5C6C98 + 4 * count), 556, 70, 0xFFFFFFFFu);
    } else {
        position_image(n, m.u32(0x5C6C98 + 4 * (count / 10)), 556, 70, 0xFFFFFFFFu);
        position_image(n, m.u32(0x5C6C98 + 4 * (count % 10)), 572, 70, 0xFFFFFFFFu);
    }
    position_image(n, 0x3000F, 540, 68, 0xFFFFFFFFu);
    return true;
}

void goal_ahead_4bb970(N& n, u32 car) {
    PcRaceMemory& m = n.m;
    constexpr u32 kHandle = 0x842A98;
    const bool running = m.u32(car + 0x5C) != 0;
    if (!live(m.u32(kHandle)) && !running) {
        // The lookup runs only while no hint is shown and the car's word at 0x5C is zero. A failed
        // creation stores a handle that is not live, so the next call tries again.
        const u32 value = navi::unique_44dc50(m, m.u32(car + 0x68));
        const u32 object = m.u32(0x6A54E0 + 4 * value);
        // The limit is widened to signed before 35 is taken off, so a small value goes negative
        // instead of wrapping. With 200 stored, the hint appears from 166.
        if (static_cast<s32>(m.u16(object + 0x7E)) - 35 < m.i16(car + 0x64))
            m.put32(kHandle, n.sprite_create(0x2B005A, 0, 0));
    } else if (live(m.u32(kHandle)) && running) {
        release(n, kHandle);
    }
}

void final_stretch_4bb890(N& n, u32 car) {
    PcRaceMemory& m = n.m;
    constexpr u32 kHandle = 0x8448A8;
    const u32 preset = m.u32(0x78024C);
    if (preset != 0 && preset != 1 && preset != 4) return;
    const float q = m.f32(car + 0x102C);
    const u32 stage = m.u32(car + 0x68);
    if (stage > 1) return;
    const float from = stage == 0 ? 0.65f : 0.7f, to = stage == 0 ? 0.72f : 0.75f;
    // The hint is created from the lower bound and released at the upper one: 0.65 to 0.72 on
    // stage 0, 0.70 to 0.75 on stage 1. Below the lower bound a live sprite is left as it is.
    if (q >= to) {
        if (live(m.u32(kHandle))) release(n, kHandle);
    } else if (q >= from && !live(m.u32(kHandle))) {
        m.put32(kHandle, n.sprite_create(0x2B0000, 0, 0));
    }
}

}  // namespace velora::platform
