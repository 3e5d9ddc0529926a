// The navigation display (0x4BEB00): lays the race HUD out by race state
// and variant, the score panel with its bonus rows, the ghost marker, the
// labels and stage list of the time-attack variants, and the common tail of
// speedometer, banners, split, lap and countdown. Every element records its
// draws; records made before a failing element stay.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "bridge/checked_convert.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/time_split.h"
#include "hud/navi_display.h"
#include "hud/navi_quest.h"
#include "runtime/display_rate.h"
#include "runtime/frontend_records.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using s32 = std::int32_t;

using hud_local::kFrameStep;
using hud_local::kRaceState;
using hud_local::kVariant;
// This address holds a pointer to the camera, so it is read once more before a camera field can be
// used.
constexpr u32 kCamera = 0x79F574;
constexpr u32 kHandOver = 0x46ED20, kThrillDisplay = 0x462CD0;
constexpr u32 kBonusRows = 0x8444C8, kBonusRow = 36;

using navi_draw::bits;
using navi_draw::colour;
using navi_draw::latch;
using navi_draw::record;
using navi_draw::scene;

void image(N& n, u32 sprite, s32 x, s32 y, u32 colour) {
    n.emit(record(0x42D280, {sprite, static_cast<u32>(x), static_cast<u32>(y), 0, bits(5.0f), colour}));
}

// A missing callback counts the same as one that refuses: the routine's address is recorded and
// the caller gives up.
bool call(N& n, u32 x86) {
    if (n.s.call == nullptr || !n.s.call(n.s.call_user, x86)) {
        latch(n, x86);
        return false;
    }
    return true;
}

// Hands the frame over to the game's routine 0x46ED20, releasing the
// variant's sprite first when asked.
bool hand_over(N& n, bool release) {
    PcRaceMemory& m = n.m;
    // The word is marked free even when there is no sprite table, so a later frame cannot release
    // the same handle again.
    if (release && static_cast<s32>(m.u32(0x844700)) >= 0) {
        if (n.s.sprites != nullptr) n.s.sprites->release(m.u32(0x844700));
        m.put32(0x844700, 0xFFFFFFFFu);
    }
    m.put32(0x842C10, 1);
    if (!call(n, kHandOver)) return false;
    return n.s.missing == 0;
}

// Minutes, seconds and milliseconds as shown: 9 59 999 from ten minutes on.
std::string capped(const char* format, u32 hours, u32 minutes, u32 seconds, u32 millis) {
    // The hours need their own test: at exactly one hour the minutes are back at 0 and would pass
    // the second one.
    if (hours != 0 || minutes >= 10) return time_text(format, 9, 59, 999);
    return time_text(format, static_cast<int>(minutes), static_cast<int>(seconds), static_cast<int>(millis));
}
std::string milliseconds_text(u32 t) {
    // 83456 splits into 0 hours, 1 minute, 23 seconds and 456 milliseconds and shows as "1 23
    // 456".
    return capped("%1d %02d %03d", t / 3600000, t / 60000 % 60, t / 1000 % 60, t % 1000);
}

// The sound effect record and the flash sprite of a bonus row.
void effect(N& n) { n.emit(record(0x4249F0, {82})); }
// The sprite appears only with camera mode 2 in state 16, but the sound record is emitted in every
// case, even after a missing sprite table was recorded.
void flash(N& n, u32 state) {
    PcRaceMemory& m = n.m;
    if (m.u8(m.u32(kCamera) + 0x34A) == 2 && state == 16) {
        if (n.s.sprites == nullptr) {
            latch(n, 0x428320);
        } else {
            const u32 handle = n.s.sprites->create(0x2B0046, 0, 3, -1, -1, false, n.s.sprite_option);
            if (handle != FrontendSprites::kNone) n.s.sprites->set_matrix(handle, sprani_translation(60.0f, 50.0f));
        }
    }
    effect(n);
}

// Draws the running score and then the bonus rows. It also moves the rows' counts, positions and
// opacity, so it changes race memory as well as drawing.
bool score_panel(N& n, u32 state, u32 car) {
    PcRaceMemory& m = n.m;
    scene(n, 0x2C002F, 0.0f, 0.0f, 3, 0);
    s32 d = 0;
    if (state == 16) {
        bool fresh = false;
        float f = m.f32(0x8446C4);
        // While any of these bits is set the sum stands still, but its last digit is still added
        // to the score.
        if ((m.u8(car + 0x244) & 0x9C) == 0) {
            f = m.f32(car + 0x1F8) * 0.00915f + f;
            m.putf(0x8446C4, f);
            const u32 lap = m.u16(car + 0x260);
            // A new lap restarts the sum and leaves the extra digit at 0 for this draw.
            if (lap != m.u32(0x8446C0)) {
                m.put32(0x8446C0, lap);
                m.putf(0x8446C4, 0.0f);
                fresh = true;
            }
        }
        // The conversion's indefinite (-2^31) leaves -8.
        if (!fresh) d = driving::truncate_or(f) % 10;
    }
    s32 score = navi_add(static_cast<s32>(m.u32(0x8447DC + 4 * m.u32(car))), d);
    for (u32 k = 0; k < 10; ++k) {
        const u32 row = kBonusRows + kBonusRow * k;
        // A bonus that is still on show is taken off the total. A score of 5000 with a 300 row
        // reads 4700 until that row's count runs out.
        if (m.i32(row + 0x0C) >= 1) score = navi_sub(score, static_cast<s32>(m.u32(row + 0x08)));
    }
    const std::string text = score < 10000000 ? time_text("%07d", score, 0, 0) : std::string("9999999");
    u32 style = 1;
    const s32 steer = m.i16(car + 0x162);
    // Style 12 is tested first, so it wins over 13 when both conditions hold.
    if (m.f32(car + 0xE68) > 0.18f && steer >= -1499 && steer <= 1499 && m.f32(car + 0x1C4) > m.f32(car + 0xE64))
        style = 12;
    else if ((m.u8(car + 0x244) & 0x9C) != 0)
        style = 13;
    if (!navi_digits_4ba9d0_impl(n, style, 481, 73, text, 9, 1.0f)) return false;

    // With no ticks due for this draw, the rows are drawn where they stand and nothing about them
    // moves.
    const unsigned ticks = enhancements::display_ticks();
    for (u32 k = 0; k < 10; ++k) {
        const u32 row = kBonusRows + kBonusRow * k;
        const s32 t = m.i32(row + 0x0C);
        if (t < 1) continue;
        u32 others = 0;
        for (u32 j = 0; j < 10; ++j) {
            const s32 tj = m.i32(kBonusRows + kBonusRow * j + 0x0C);
            // Rows with no more time left than this one are stacked above it, so the row that ends
            // soonest sits on top.
            if (j != k && tj >= 1 && tj <= t) ++others;
        }
        m.put32(row, others);
        s32 y = m.i32(row + 0x10);
        float alpha = m.f32(row + 0x14);
        if (ticks != 0) {
            // In its last nine ticks a row closes a third of the way to 0 per tick: 26, 17, 11.
            if (t <= 9) {
                y = driving::truncate_or(static_cast<float>(y) * 0.6666667f);
            } else {
                // The target is 26 for the top row and 52 for the next. A row at 0 heading for 26
                // moves to 9 and then 15, a third of the gap each time.
                const s32 target = static_cast<s32>(26 * others + 26);
                y = navi_sub(target, driving::truncate_or(static_cast<float>(navi_sub(y, target)) * -0.6666667f));
            }
            m.put32(row + 0x10, static_cast<u32>(y));
            if (t < 60) {
                // The counts 59 down to 50 add 0.1 each, a full 1.0 in ten ticks. The last nine
                // multiply by 0.8 instead, so the row fades out.
                if (t >= 50 && state != 18) alpha = alpha + 0.1f;
                if (t <= 9) alpha = alpha * 0.8f;
                m.putf(row + 0x14, alpha);
            }
        }
        const u32 style_k = m.u32(row + 0x18);
        if (!navi_digits_4ba9d0_impl(n, style_k, 480, navi_add(y, 73), time_text("%7d", static_cast<int>(m.u32(row + 0x08)), 0, 0),
                                     4, alpha))
            return false;
        const u32 kind = m.u32(row + 0x04);
        if (t > 50 && kind >= 1 && kind <= 4) {
            // The count falls, so subtracting it makes the animation run forward: for kind 4, a
            // count of 60 gives frame 4490 and 59 gives 4491.
            const u32 frame = kind == 4 ? static_cast<u32>(4550 - t)
                                        : m.u32(0x688B50 + 4 * (3 * m.u32(row + 0x1C) + m.u32(row + 0x20))) -
                                              static_cast<u32>(t) + 140;
            scene(n, 0x2B0044, -10.0f, static_cast<float>(navi_sub(y, 18)) + 20.0f, 5, frame);
        }
        if (state == 18 || ticks == 0) continue;
        const bool flash_style = style_k == 14 || style_k == 15 || style_k == 17;
        if ((style_k == 14 && (t == 25 || t == 15)) || (style_k == 17 && t == 15)) effect(n);
        if (flash_style && t == 5) flash(n, state);
        // Lowered only after drawing, so a row at 1 is still shown once; the next draw skips it
        // and stops subtracting its amount.
        m.put32(row + 0x0C, static_cast<u32>(t - 1));
    }
    return true;
}

bool ghost_marker(N& n) {
    PcRaceMemory& m = n.m;
    const u32 ghost = m.u32(0x810438);
    // None of these cases is a failure; the marker is left out and its opacity stays where it was.
    if (m.u8(0x8448A6) == 0 || m.u8(0x81044C) != 1 || ghost == 0 || (m.u32(ghost + 0xC5C) & 0x2000) == 0)
        return true;
    float target = m.f32(ghost + 0xB68);
    bool visible = false;
    if (!line_of_sight_4ba0e0(n, ghost, visible)) return false;
    // A hidden ghost sets only the target to zero, so the marker fades out instead of vanishing.
    if (!visible) target = 0.0f;
    if (n.s.matrix_stack == nullptr) {
        latch(n, 0x4BBB51);
        return false;
    }
    driving::PcMatrixStack& stack = *n.s.matrix_stack;
    const u32 camera = m.u32(kCamera);
    std::array<std::uint8_t, 64> world, view;
    for (u32 k = 0; k < 64; ++k) {
        world[k] = m.u8(ghost + 0xB0 + k);
        view[k] = m.u8(camera + 0x140 + k);
    }
    // The origin run through the ghost's matrix gives its place in the world; the view matrix then
    // replaces it on the stack and gives the place before the camera. The pop undoes the one push.
    driving::pc_matrix_push_load(stack, driving::Bytes(world.data(), 64));
    const driving::CourseProbe p = driving::pc_matrix_point(stack, {});
    driving::pc_matrix_load(stack, driving::Bytes(view.data(), 64));
    const driving::CourseProbe q = driving::pc_matrix_point(stack, p);
    driving::pc_matrix_pop(stack);
    const float sx = m.f32(camera + 0xB0), sy = m.f32(camera + 0xB4);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // A depth this close to zero would blow up the division, so the point stays at 0, 0, 0.
    if (std::fabs(q.z) >= 0x1p-23f) {
        // Points ahead of the camera have a negative z, hence the change of sign.
        const float w = 1.0f / (0.0f - q.z);
        x = q.x * (sx * w);
        y = q.y * (w * sy);
        z = q.z;
    }
    if (!(z >= -700.0f && z <= 10.0f)) target = 0.0f;
    // Points behind the camera are pinned to the lower edge, and those ahead go no lower: -240
    // gives a screen y of 448.
    const float yc = z <= 0.0f ? std::max(y, -240.0f) : -240.0f;
    float a = m.f32(0x8448AC);
    // Opacity moves by 0.05 per draw and stops at the target, so going from 0 to 1 takes about 20
    // draws.
    a = a <= target ? std::min(a + 0.05f, target) : std::max(a - 0.05f, target);
    m.putf(0x8448AC, a);
    n.emit(record(0x429580, {0x2C0023, bits(x + 320.0f), bits(240.0f - yc - 32.0f), 0, 0, bits(a)}));
    return true;
}

void labels(N& n, u32 car) {
    PcRaceMemory& m = n.m;
    const u32 name = m.u8(car + 0x13) == 1 ? 0x2C00AA : 0x2C00A9;
    // In this mode only the name is drawn, at an offset, and the layout image is skipped.
    if (m.u8(0x830394) != 0) {
        scene(n, name, -110.0f, 2.0f, 5, 1);
        return;
    }
    const std::uint8_t layout = m.u8(0x83036D);
    n.emit(record(0x428980, {layout == 0 ? 0x2C00ADu : layout == 1 ? 0x2C00ABu : 0x2C00ACu, 5}));
    n.emit(record(0x428980, {name, 5}));
}

bool stage_list(N& n, u32 car) {
    PcRaceMemory& m = n.m;
    NaviStageNumber number{n, {}, {}};
    for (u32 r = 0; r < 5; ++r) {
        number.x[r] = m.i32(0x5C7080 + 8 * r);
        number.y[r] = m.i32(0x5C7084 + 8 * r);
    }
    const u32 stage = m.u32(navi_event_work(m, car) + 0x68);
    // Up to four finished stages precede the current one. Level 6 starts the list at stage index 2
    // and puts the current stage in row 4; level 2 starts at 0 and puts it in row 2.
    const u32 first = std::max<u32>(navi::level_44c940(m, stage), 4) - 4;
    u32 s = first;
    for (; s < navi::level_44c940(m, stage); ++s) {
        const u32 r = s - first;
        if (!number(r, static_cast<s32>(s + 1))) return false;
        u32 c = 0xFFFFFFFFu;
        // A set byte turns this stage's row green, both the images and the colour used for its
        // digits.
        if (m.u8(0x844896 + s) != 0) {
            c = 0xFF00FF00u;
            colour(n, c);
        }
        image(n, 0x2C0059, navi_add(number.x[r], 66), navi_sub(number.y[r], 6), c);
        image(n, 0x2C0010, navi_add(number.x[r], 116), navi_sub(number.y[r], 8), c);
        if (!navi_digits_4ba9d0_impl(n, 10, 460, static_cast<s32>(83 + 21 * r), milliseconds_text(m.u32(0x7D3954 + 4 * s)),
                                     9, 1.0f))
            return false;
        // Back to white, or the tint would carry over to whatever is drawn next.
        colour(n, 0xFFFFFFFFu);
    }
    const u32 rows = s - first;
    // Here s has reached the current level. In the special mode, the first 60 counts of 0x656234
    // show a best time in place of the stage number, or nothing if that time is zero.
    if (m.u8(0x830394) == 0 || m.i32(0x656234) > 59) {
        if (!number(rows, static_cast<s32>(s + 1))) return false;
    } else {
        const u32 best = m.u32(m.u8(0x7F8EF0) != 0 ? 0x7F91E0 : 0x7F8FFC);
        if (best != 0) {
            image(n, 0x2C0049, 403, 95, 0xFFFFFFFFu);
            image(n, 0x2C0059, 461, 93, 0xFFFFFFFFu);
            image(n, 0x2C0010, 511, 91, 0xFFFFFFFFu);
            if (!navi_digits_4ba9d0_impl(n, 10, 460, 104, milliseconds_text(best), 9, 1.0f)) return false;
        }
    }
    if (rows < 5) {
        image(n, 0x2C0059, navi_add(number.x[rows], 66), navi_sub(number.y[rows], 6), 0xFFFFFFFFu);
        image(n, 0x2C0010, navi_add(number.x[rows], 116), navi_sub(number.y[rows], 8), 0xFFFFFFFFu);
    }
    const std::uint64_t t = driving::pc_time_split_449b30(m.u32(0x7D3930), 0.0f);
    // The split time packs hours, minutes, seconds and milliseconds into four 16-bit fields,
    // lowest first.
    const std::string now = capped("%1d %02d %03d", static_cast<u32>(t & 0xFFFF), static_cast<u32>(t >> 16 & 0xFFFF),
                                   static_cast<u32>(t >> 32 & 0xFFFF), static_cast<u32>(t >> 48 & 0xFFFF));
    if (!navi_digits_4ba9d0_impl(n, 10, 460, static_cast<s32>(83 + 21 * rows), now, 9, 1.0f)) return false;
    if (!clock_4bd900(n)) return false;
    if (m.u8(0x830394) != 0 && m.i32(0x656234) < 60) goal_ahead_4bb970(n, car);
    return true;
}

bool common_tail(N& n, u32 variant, u32 car) {
    PcRaceMemory& m = n.m;
    if (!speed_4bcf10(n, car) || !needle_4b8f30(n, car) || !gear_4b9010(n, car)) return false;
    route_4b9100(n);
    stage_banner_4b9450(n, car);
    warning_4ba070(n, car);
    // This is the count that split_timer starts at 240, so the split elements stay up only while
    // it runs.
    const s32 timer = m.i16(0x8446E8);
    if (timer >= 1) {
        if (variant == 2) {
            if (!level_4bd0a0(n)) return false;
        } else if (variant == 1) {
            split_4b9320(n, 1);
        } else if (variant == 0) {
            // The unsigned compare is a window starting at 210: a step of 2 accepts 210 and 211,
            // while anything below 210 wraps to a huge number and fails.
            if (static_cast<u32>(timer - 210) < m.u32(kFrameStep)) ghost_4ba7b0(n);
            split_4b9320(n, 0);
        }
    }
    if (!lap_4b9630(n) || !countdown_4bda30(n)) return false;
    return hand_over(n, false);
}

bool panel_hidden(PcRaceMemory& m) {
    // An unmapped flag reads as not hidden, so the panel is still drawn and the display goes on.
    try {
        return m.u8(0x7DE784) != 0;
    } catch (const PcRaceUnmapped&) {
        return false;
    }
}

}  // namespace

bool navi_pub_display_4beb00_impl(NaviPubServices& s) {
    N n(s, *s.memory);
    PcRaceMemory& m = n.m;
    // Init sets this word to 1; at zero the display draws nothing and still reports success.
    if (m.u32(0x8447F8) == 0) return true;
    const u32 state = m.u32(kRaceState);
    const u32 car = navi_player_car(m);
    if (state == 13) {
        // State 13 clears the word that hand_over would set to 1, so it calls the routine
        // directly.
        m.put32(0x842C10, 0);
        if (!call(n, kHandOver)) return false;
        return s.missing == 0;
    }
    const u32 variant = m.u32(kVariant);
    if (variant > 9 || variant == 5 || variant == 8) {
        latch(n, variant < 10 ? 0x4BEB3F : 0x4BEDB8);
        return false;
    }
    // The score panel comes before the state check, so variant 1 keeps it on screen outside state
    // 16 as well.
    if (variant == 1 && m.u32(0x8446EC) != 0 && !score_panel(n, state, car)) return false;
    // Outside the running race the variant's sprite is released, whereas the common tail hands
    // over without touching it.
    if (state != 16) return hand_over(n, true);
    switch (variant) {
        case 0:
        case 7:
            scene(n, 0x2C0031, 0.0f, 0.0f, 3, 0);
            if (!banners_4be020(n) || !sector_list_4be150(n)) return false;
            if (!ghost_marker(n)) return false;
            labels(n, car);
            if (!stage_list(n, car)) return false;
            break;
        case 1:
            scene(n, 0x2C002E, 0.0f, 0.0f, 3, 0);
            if (!clock_4bd900(n)) return false;
            // A zero word selects the rival markers and any other value the rival labels; either
            // one can end the frame.
            if (m.u32(0x80FB14) == 0 ? !rival_markers_4bb640(n) : !navi_rival_labels_4bad20_impl(s, car)) return false;
            final_stretch_4bb890(n, car);
            break;
        case 2:
            if (!tracked_45b790(n)) return false;
            scene(n, 0x2C0030, 0.0f, 0.0f, 1, 0);
            if (!requests_4bcd50(n) || !call(n, kThrillDisplay) || !clock_4bd900(n)) return false;
            break;
        case 3:
        case 4:
            if (!panel_hidden(m)) scene(n, 0x2C004C, 0.0f, 0.0f, 3, 0);
            if (m.u8(0x836374) != 0 && n.mission_type() == 0 && m.u32(0x8446D0) != 0 && !position_4b9d80(n, car))
                return false;
            if (!lan_markers_4bb300(n)) return false;
            ranks_4b99e0(n, car);
            if (!messages_456540(n)) return false;
            break;
        default:  // 6 and 9
            if (!mission_4bed13(n, car)) return false;
            break;
    }
    return common_tail(n, variant, car);
}

}  // namespace velora::platform
