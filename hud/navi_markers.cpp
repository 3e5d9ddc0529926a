// Markers over other cars: the LAN players' markers and names, the
// tracked-car markers of the Thrill Chase mode, and the markers over the
// three leading cars.
#include <algorithm>
#include <cstring>
#include <string>

#include "bridge/checked_convert.h"
#include "hud/navi_display.h"
#include "hud/navi_quest.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using s32 = std::int32_t;

using hud_local::kRaceState;
using hud_local::kVariant;
constexpr u32 kRemaining = 0x7D394C;
// Only the low 24 bits are set, because the name's alpha is ORed into the top byte. An index must
// be below 6.
constexpr u32 kNameColours[6] = {0xFF0000, 0xEFCC00, 0x191919, 0xFFFFFF, 0x3BC729, 0x29A0C7};
// Indexed by marker number. From entry 4 on the two tables agree, so the tracked-car and
// leading-car markers, which start at 5, look the same whichever car ranks ahead.
constexpr u32 kAhead[15] = {0x2C00D7, 0x2C00D9, 0x2C00DB, 0x2C00DD, 0x2B0001, 0x2B0047, 0x2B0048, 0x2B0049,
                            0x2B0001, 0x2B0001, 0x2B0001, 0x2B0001, 0x2B0001, 0x2B0001, 0x2B0001};
constexpr u32 kBehind[15] = {0x2C00D8, 0x2C00DA, 0x2C00DC, 0x2C00DE, 0x2B0001, 0x2B0047, 0x2B0048, 0x2B0049,
                             0x2B0001, 0x2B0001, 0x2B0001, 0x2B0001, 0x2B0001, 0x2B0001, 0x2B0001};

using navi_draw::bits;
using navi_draw::latch;
using navi_draw::record;

void sprite(N& n, u32 id, float x, float y, u32 layer, u32 frame, float alpha) {
    n.emit(record(0x429580, {id, bits(x), bits(y), layer, frame, bits(alpha)}));
}

}  // namespace

bool lan_markers_4bb300(N& n) {
    PcRaceMemory& m = n.m;
    const u32 camera = m.u32(0x79F574);
    const s32 player = m.u16(navi_player_car(m) + 0x260);
    bool first = true;
    float first_z = 0.0f;
    // A slot passes only with state 2 in its low two bits, the value 5 at car + 0x324 and a clear
    // low bit at car + 8; then its position must be within 50 of the player's.
    for (u32 slot = 9; slot <= 31; ++slot) {
        const u32 car = m.u32(0x799B38 + 60 * slot);
        if ((m.u8(0x79FB48 + slot) & 3) != 2 || m.u32(car + 0x324) != 5 || (m.u8(car + 8) & 1) != 0) continue;
        const s32 gap = static_cast<s32>(m.u16(car + 0x260)) - player;
        if (gap < -50 || gap > 50) continue;
        // Checked only once a car needs placing, so a call without nearby cars succeeds without a
        // matrix stack.
        if (n.s.matrix_stack == nullptr) {
            latch(n, 0x4BB3A2);
            return false;
        }
        const NaviScreenPoint p = navi_place_car(n, car, 0.0f);
        if (p.z < -500.0f) continue;
        bool visible = false;
        if (!sight_4babf0(n, camera, car, visible)) return false;
        if (!visible) continue;
        // Every conversion here is the runtime's 64-bit one, whose low half
        // the game keeps (0 for a value that is no number).
        const auto ftol = [](float v) { return static_cast<s32>(driving::pc_ftol2_582194(v)); };
        // The lift shrinks by two pixels per unit of depth ahead, down to the floor at 0x689204.
        // At z = -30 it is the word at 0x689208 less 60.
        const s32 lift = std::max(navi_sub(m.i32(0x689208), ftol(p.z * -2.0f)), m.i32(0x689204));
        const u32 index = m.u32(car + 0x1054);
        const float d = -p.z;
        u32 layer = 1;
        // Layers are relative to the first visible car alone: that one takes 1, later ones 2 if
        // nearer the camera than it and 0 otherwise. Two later cars on the same side of it share a
        // layer.
        if (first) {
            first = false;
            first_z = p.z;
        } else {
            layer = p.z > first_z ? 2 : 0;
        }
        // The game's compares, in its order: a distance that is no number
        // is nearer than neither of the tag's distances, so that car gets
        // its marker at full alpha and no tag.
        float sprite_alpha = 0.8f, label = 0.0f;
        bool marker = true;
        // Fades the marker out from 400 to 500: at 450 it has 0.8 * 0.5 = 0.4, and from 500 the
        // test before drawing drops it.
        if (d > 400.0f) sprite_alpha = sprite_alpha * (1.0f - (d - 400.0f) * 0.01f);
        if (d < 150.0f) {
            // Between 100 and 150 the marker and the name tag cross-fade: at 125 the tag has 0.5
            // and the marker 0.4. Nearer than 100 only the tag remains.
            if (d < 100.0f) {
                label = 1.0f;
                marker = false;
            } else {
                label = 1.0f - (d - 100.0f) * 0.02f;
                sprite_alpha = (1.0f - label) * 0.8f;
            }
        }
        const float x = p.x + 320.0f, y = 240.0f - p.y - static_cast<float>(lift);
        if (marker && sprite_alpha > 0.0f) sprite(n, m.u32(0x5C6FA0 + 4 * index), x, y, layer, 0, sprite_alpha);
        if (label > 0.0f) {
            // The index is bounded here because it selects both a colour and a 108-byte name
            // entry.
            if (index >= 6) {
                latch(n, 0x4BB5C5);
                return false;
            }
            n.emit(record(0x42CA60, {9}));
            n.emit(record(0x42CC60, {bits(1.0f), bits(1.0f)}));
            const u32 alpha = static_cast<u32>(ftol(label * 255.0f));
            n.emit(record(0x42CCA0, {kNameColours[index] | alpha << 24}));
            n.text_position(ftol(x), ftol(y));
            n.emit(record(0x42C360, {4}));
            n.emit(record(0x42CCB0, {0}));
            n.emit(record(0x42CCB0, {layer}));
            RaceHudDraw name = record(0x42CDD0, {});
            // A name field holds at most 32 characters, well inside the
            // record's text.
            for (u32 k = 0; k < 32; ++k) {
                const std::uint8_t c = m.u8(0x7DE427 + 108 * index + k);
                if (c == 0) break;
                name.data[k] = c;
            }
            n.emit(name);
        }
    }
    return true;
}

// Places the marker, publishes its state to guest memory, then picks a sprite by comparing the two
// cars' ranks. Each marker index owns an 8-byte pair holding an animation phase and its step, so
// two cars sharing an index in one frame would overwrite each other.
bool marker_4bbc70(N& n, u32 a, u32 b, u32 i) {
    PcRaceMemory& m = n.m;
    // Both sprite tables have 15 entries, and the phase pair's address is computed from the same
    // index.
    if (i >= 15) {
        latch(n, 0x4BC204);
        return false;
    }
    if (n.s.matrix_stack == nullptr) {
        latch(n, 0x4BBD91);
        return false;
    }
    const NaviScreenPoint p = navi_place_car(n, a, 1.0f);
    float k = p.x;
    const float l = p.y, z = p.z;
    s32 gap = static_cast<s32>(m.u16(a + 0x260)) - static_cast<s32>(m.u16(b + 0x260));
    // With both 0x60 bits clear, the cars' words at 0x25E correct the gap. Positions 300 and 280
    // with words 10 and 14 give 20 + 4 = 24.
    if ((m.u8(a + 4) & 0x60) == 0) gap += static_cast<s32>(m.u16(b + 0x25E)) - static_cast<s32>(m.u16(a + 0x25E));
    const bool far = gap > 1000;
    const u32 behind = z > 100.0f ? 2 : z > 0.0f ? 1 : 0;
    const bool far_front = behind == 0 && z < -500.0f;
    bool pinned = l < -200.0f;
    // Beyond 250 the marker snaps outward to 290 instead of being clamped at 250, so it sits at
    // screen x 30 or 610.
    if (k < -250.0f) {
        k = -290.0f;
        pinned = true;
    } else if (k > 250.0f) {
        k = 290.0f;
        pinned = true;
    }
    const u32 phase_at = 0x8448B0 + 8 * i, step_at = 0x8448B4 + 8 * i;
    float phase = m.f32(phase_at), alpha, step, s;
    if (behind != 0) {
        // Behind the camera the projected side is mirrored. The flip comes after pinning, so a
        // pinned marker changes edges as well.
        k = -k;
        s = -240.0f;
        phase = 0.0f;
        alpha = 0.4f;
        step = 0.0f;
    } else {
        s = l < -200.0f ? -240.0f : l;
        if (far && pinned) {
            phase = 0.0f;
            alpha = 0.4f;
            step = 0.0f;
        } else {
            alpha = far || pinned ? 0.4f : 1.0f;
            // The step shrinks as the gap grows: 2.0 at gap 0, 1.0 at 500 and 0 at 1000.
            step = static_cast<float>(1000 - gap) * 0.002f;
        }
    }
    // These words are written before the early return below, so they stay current even for a car
    // too far back to get a marker; only the phase advance is skipped then.
    m.putf(step_at, step);
    m.putf(phase_at, phase);
    m.putf(0x8447E8, alpha);
    m.putf(0x8446F0, k);
    m.putf(0x8446F4, s);
    m.put32(0x842BF4, far_front ? 1 : 0);
    m.put32(0x842BF8, pinned ? 1 : 0);
    m.put32(0x842BFC, far ? 1 : 0);
    m.put32(0x842C00, far || pinned ? 1 : 0);
    m.put32(0x842C04, behind);
    m.put32(0x842C08, far || gap >= 0 ? 0 : gap < -30 ? 2 : 1);
    if (gap < -30) return true;
    const u32 state = m.u32(kRaceState), variant = m.u32(kVariant);
    // In race state 16 the rank comes from the service, and only for variants 3 and 4; other
    // variants give both cars rank 0, which leads to the second drawing branch. In other states it
    // is a byte looked up by car number.
    auto rank_of = [&](u32 car, u32& rank) {
        const std::uint8_t number = m.u8(car + 0x10);
        if (state != 16) {
            rank = m.u8(0x7DF118 + number);
            return true;
        }
        if (variant != 3 && variant != 4) {
            rank = 0;
            return true;
        }
        unsigned answer = 0;
        if (n.s.rank == nullptr || !n.s.rank(n.s.rank_user, number, answer)) {
            latch(n, 0x45A2D6);
            return false;
        }
        rank = answer;
        return true;
    };
    // The order is crossed: `ra` belongs to the player's car `b`, `rb` to the tracked car `a`.
    u32 ra = 0, rb = 0;
    if (!rank_of(b, ra) || !rank_of(a, rb)) return false;
    const float x = k + 320.0f, y0 = 240.0f - s - 32.0f;
    if (rb < ra) {
        bool shown = true;
        if (state != 13) {
            // Cars 0 to 3 blink in turn within a 60-count cycle. Car 1 has first = 15: half alpha
            // at 15 to 17, hidden at 18 to 26, half alpha at 27 to 29. From car 4 on, first is at
            // least 60 and nothing blinks.
            const u32 f = m.u32(kRemaining) % 60, first = 15 * m.u8(a + 0x10);
            if (f >= first + 3 && f <= first + 11) shown = false;
            if ((f >= first && f <= first + 2) || (f >= first + 12 && f <= first + 14)) alpha = alpha * 0.5f;
        }
        if (shown) sprite(n, kAhead[i], x, y0, 0, 0, alpha);
    } else {
        u32 rank = 0;
        if (!navi::rank_45a2b0(n.s, m, m.u8(a + 0x10), rank)) return false;
        // The layer is 3 - rank in unsigned arithmetic, so a rank above 3 would wrap.
        if (rank >= 4) {
            latch(n, 0x4BC2C6);
            return false;
        }
        sprite(n, kBehind[i], x, y0, 3 - rank, 0, gap >= -2 ? 1.0f : 0.3f);
        const u32 t = m.u32(kRemaining);
        if (variant != 2 && variant != 9 && t <= 5993) {
            // The overlay's 30 frames run backwards through the count, four times as fast within 5
            // positions. At t = 100 and speed 4, 400 % 30 = 10 selects frame 19. Below -11 it
            // stays on frame 29 with alpha 0.
            const u32 speed = gap >= -5 ? 4 : gap >= -11 ? 1 : 0;
            const float a2 = gap >= -2 ? 1.0f : gap >= -11 ? 0.3f : 0.0f;
            sprite(n, 0x2C00DF, x, y0, 3, 29 - (t * speed) % 30, a2);
        }
    }
    phase = phase + step;
    // One subtraction is enough: gaps below -30 have returned, so the step is at most 2.06. A
    // phase of 29 with step 2 becomes 1.
    if (phase >= 30.0f) phase = phase - 30.0f;
    m.putf(phase_at, phase);
    return true;
}

bool tracked_45b790(N& n) {
    PcRaceMemory& m = n.m;
    if (m.u32(0x7F2428) != 14) return true;
    const u32 player = navi_player_car(m);
    // Each pair is a car address and a number; adding 5 selects the marker index, which
    // marker_4bbc70 bounds. An empty pair is passed over.
    for (u32 pair : {0x7F8B00u, 0x7F8B08u, 0x7F8B10u}) {
        const u32 car = m.u32(pair);
        if (car != 0 && !marker_4bbc70(n, car, player, m.u32(pair + 4) + 5)) return false;
    }
    return true;
}

bool navi_rank_markers_4b04d0(NaviPubServices& s) {
    return navi_guarded(s, [&] {
        N n(s, *s.memory);
        PcRaceMemory& m = n.m;
        const u32 player = navi_player_car(m);
        for (u32 rank = 0; rank < 3; ++rank) {
            // The first entry with the wanted rank byte wins, so a duplicate rank draws no second
            // marker. A rank that no entry holds is simply skipped.
            for (u32 k = 0; k < 15; ++k) {
                const u32 car = m.u32(0x799D54 + 60 * k);
                if (m.u8(car + 0xC36) != rank) continue;
                if (!marker_4bbc70(n, car, player, rank + 5)) return false;
                break;
            }
        }
        return true;
    });
}

}  // namespace velora::platform
