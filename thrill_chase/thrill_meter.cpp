// The passenger's mood on screen: the thrill meter beside her (its main
// sprite by whole thrills, the arc of icons, the banner frame's tint), the
// small icons that fly across the screen, and the speech banner's opening,
// holds, bob and close.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "bridge/checked_convert.h"
#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "thrill_chase/thrill_words.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using driving::X87;
using s16 = std::int16_t;
using s32 = std::int32_t;
namespace VLR_UNITY_ID {
using namespace thrill;

// Apart from kFinished, these constants are addresses in the game's memory. The routines are run
// through call(), whose arguments are plain 32-bit words, so a float goes in as its raw bits and a
// matrix as the address of its 64 bytes.
constexpr u32 kCreateRange = 0x428460, kCreate = 0x428320, kRelease = 0x4285A0, kPlace = 0x4287B0;
constexpr u32 kSetSpeed = 0x428800, kStatus = 0x428880, kColour = 0x428940, kFirstWord = 0x428770;
constexpr u32 kFinished = 3;

constexpr u32 kView = 0x79F574, kSeat = 0x655B59, kHeadOffsets = 0x5E0AC8, kCarMatrix = 0xB0;
constexpr u32 kDefaultX = 0x5B0210, kDefaultY = 0x5B020C;
constexpr u32 kTintScale = 0x6280C4, kTintFloor = 0x5B0208, kTintSlope = 0x5B0204, kOne = 0x62806C,
              kTintBits = 0x5A91B8;
constexpr u32 kIconsPerLevel = 0x628088, kCapStep = 0x5B0200;
constexpr u32 kArcStep = 0x5B01FC, kArcX = 0x6281D4, kArcY = 0x5B01F8;
constexpr u32 kEndSpeedBase = 0x6282D4, kEndSpeedScale = 0x6280E4, kEndSpeedAdd = 0x628064, kEndTarget = 0x5B01F0;
constexpr u32 kFlightKinds = 0x5A94D0;
constexpr u32 kGainCooldown = kCooldown, kSoundCooldown = 0x7F8C74, kFallCooldown = 0x7F8C78;
constexpr u32 kOffsets = 0x7F8BD0, kOffsetsDone = 0x7F8C70;
constexpr u32 kMishapFirst = 0x7F24F0;

constexpr u32 kPath0X = 0x5AFD2C, kMoveFactor = 0x5AFD38, kFrameFactor = 0x5A9254;
constexpr u32 kCurveAt = 0x6282CC, kCurveScale = 0x5AFD34, kCurveAdd = 0x5AFD30;

constexpr u32 kBannerEndY = 0x5B02A8, kBobX = 0x5B02AC, kBobY = 0x5B02B0;
constexpr u32 kOpenTop = 0x5B02B8, kOpenScale = 0x5B02B4, kOpenStep = 0x5B0068, kOpenSecond = 0x628138;

u32 bits(float f) { return std::bit_cast<u32>(f); }
u32 add(u32 a, s32 b) { return a + static_cast<u32>(b); }
// A byte of the game's data (mapped or in the image).
u8 image_u8(const T& t, u32 address) { return static_cast<u8>(t.image_u32(address & ~3u) >> (8 * (address & 3))); }

// A float step whose integer part the game keeps: toward zero and back,
// the integer indefinite out of range.
float whole(float v) { return static_cast<float>(driving::truncate_or(v)); }

struct Sprites {
    T& t;
    u32 matrix;  // 64 bytes of scratch for the placing matrix
    // Overwrites the one shared scratch matrix with a pure translation and passes its address on,
    // so the matrix holds only the latest placement.
    void place(u32 handle, float x, float y) {
        t.translation_4393a6(matrix, x, y, 0.0f);
        t.call(kPlace, {handle, matrix});
    }
};

}  // namespace VLR_UNITY_ID
}  // namespace

// Works out the position first, then takes one of three paths by kMeterState. State 1 compares the
// score with the one kept from the last call and updates sprites and icons; state 2 clears the
// sprites and sets the state to 0; other values only reset the counters. kResultTimer goes down by
// one on each path, with no floor at zero.
void T::thrill_meter_45fb80() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    driving::PcMatrixStack& stack = context->matrices;
    ScratchBlock block(*this, 128);
    Sprites sprites{*this, block.at};
    // The block is shared out by hand: bytes 0 to 63 are the placing matrix, then come the head
    // point, its projection and the target of a flying icon.
    const u32 head = block.at + 64, projected = block.at + 80, target = block.at + 96;

    // 1. Where the meter stands.
    const u32 view = m.u32(kView);
    float x = image_f32(kDefaultX), y = image_f32(kDefaultY);
    // With a byte of 0 or 1 here the fixed default position stands. Above 1 the meter follows the
    // passenger: a 12-byte offset chosen by seat goes from car space to world space, then to the
    // screen.
    if (m.u8(view + 0x34A) > 1) {
        const u32 offset = kHeadOffsets + 12 * image_u8(*this, kSeat);
        for (u32 k = 0; k < 12; k += 4) m.put32(head + k, image_u32(offset + k));
        const u32 player = m.u32(rec::kPlayerWork);
        PushedMatrix car(*this, player + kCarMatrix);
        // The point must be transformed while the car's matrix is on top of the stack, because the
        // load after it replaces that top with the view's matrix for the projection.
        const driving::CourseProbe p = driving::pc_matrix_point(stack, vec(head));
        m.putf(head, p.x);
        m.putf(head + 4, p.y);
        m.putf(head + 8, p.z);
        driving::pc_matrix_load(stack, m.bytes(view + 0x140, 64));
        project_449940(head, projected, m.f32(view + 0xB0), m.f32(view + 0xB4));
        x = m.f32(projected);
        // The projected y has the opposite sign to the y used for placing sprites. The icon
        // anchor's y is negated below for the same reason.
        y = -m.f32(projected + 4);
    }
    m.putf(kMeterX, x);
    m.putf(kMeterY, y);

    const u32 state = m.u32(kMeterState);
    // The position above is already stored by now, so kMeterX and kMeterY stay current even while
    // no request runs.
    if (state != 1 && state != 2) {
        m.put16(kMeterLevel, 0);
        m.put32(kPreviousScore, 0);
        m.put16(kFallCooldown, 0);
        m.put32(kResultTimer, m.u32(kResultTimer) - 1);
        return;
    }
    const u32 main = kMeterRecords;
    // Swaps the main sprite for another animation. The old handle is released before it is
    // overwritten, since record word 20 is the only place that keeps it.
    auto rebuild = [&](u32 variant) {
        m.put16(main + 24, static_cast<u16>(variant));
        call(kRelease, {m.u32(main + 20)});
        m.put32(main + 20, call(kCreateRange, {image_u32(kAnimations + 4 * variant), 1, 0, 31, 60}));
        sprites.place(m.u32(main + 20), x, y);
        m.put32(0x7F1978, 0);
    };

    if (state == 1) {
        // This counter may run below zero and is tested with "less than 1", while the gain
        // cooldown stops at zero.
        m.put32(kSoundCooldown, m.u32(kSoundCooldown) - 1);
        if (m.i32(kGainCooldown) > 0) m.put32(kGainCooldown, m.u32(kGainCooldown) - 1);
        const s32 f = m.i32(kScore), h = m.i32(kPreviousScore);

        // 3. The banner frame's tint while the request score is negative.
        u32 colour = 0xFFFFFFFFu;
        if (f < 0) {
            // A score that is only slightly negative, with i at or above the floor, gives j = 0
            // and so pure 0xFF0000FF. Below the floor j follows a straight line in i.
            const float i = image_f32(kTintScale) * static_cast<float>(f);
            const float j = i >= image_f32(kTintFloor) ? 0.0f : image_f32(kOne) - i * image_f32(kTintSlope);
            const double o = (X87(j) * X87(image_f32(kTintBits))).value;
            colour = 0xFF0000FFu;
            // Converting a double outside the 64-bit range is undefined in C++, so such a value,
            // or a NaN, keeps the plain 0xFF0000FF. Otherwise the low byte of w goes into both
            // middle bytes: w = 0x80 gives 0xFF8080FF.
            if (o >= -9223372036854775808.0 && o < 9223372036854775808.0) {
                const auto w = static_cast<std::uint64_t>(static_cast<std::int64_t>(o));
                colour = static_cast<u32>(0xFF0000FFull | (w << 16) | ((w * 256) & 0xFFFF));
            }
        }
        m.put32(kBannerColour, colour);
        call(kColour, {m.u32(kBannerFrame), colour});
        // The old score was copied to h above, so it can be replaced here. The comparison further
        // down must use h, not the stored value.
        m.put32(kPreviousScore, static_cast<u32>(f));

        // 4. The main sprite.
        if (m.u32(main) == 0) {
            // Record word 0 says whether the sprite exists. The first one is created here as
            // variant 0; later variants come from rebuild.
            m.put32(main, 1);
            m.putf(main + 4, 0.0f);
            m.putf(main + 8, 0.0f);
            m.put16(main + 24, 0);
            m.put32(main + 20, call(kCreateRange, {0x2B000F, 1, 0, 31, 60}));
        }
        m.putf(main + 12, x);
        m.putf(main + 16, y);
        sprites.place(m.u32(main + 20), x, y);

        // 5 to 7. Whole thrills gained or lost.
        const s32 k = f / 10000, l = k - h / 10000, o = std::max(k + 1, 0);
        // Division truncates toward zero: going from 19999 to 25000 gives k = 2, l = 1 and o = 3,
        // while -15000 gives k = -1 and o = 0. The second test also catches a drop inside the same
        // ten thousand, such as 25000 to 24000, where l is 0.
        if (l < 0 || f < h) {
            // The falling burst appears at most once in 20 calls, because the counter set here is
            // lowered at the end of each call. The main sprite is rebuilt on every drop
            // regardless.
            if (m.i16(kFallCooldown) == 0) {
                const u32 fall = call(kCreate, {0x2B000E, 4, 3});
                call(kSetSpeed, {fall, bits(2.5f)});
                sprites.place(fall, x, y);
                m.put16(kFallCooldown, 20);
            }
            // o is never negative, so the remainder is a valid index from 0 to 6. Higher levels
            // reuse the variants: level 8 shows variant 1.
            rebuild(static_cast<u32>(o % 7));
        } else if (l != 0) {
            // From -20000 down, k + 1 is negative and its remainder could be negative too, which
            // would be a wild index after the cast. Those scores take variant 0 instead.
            const bool low = f < -19999;
            const u32 variant = low ? 0u : static_cast<u32>((k + 1) % 7);
            const u32 kind = m.u32(kKind);
            const bool quiet = kind == 0 || kind == 6 || kind == 8 || kind == 23;
            // For the four quiet kinds a gain within 20 calls of the last shown one changes
            // neither sprite nor sound. The score and level are still stored, so the skipped gain
            // is not replayed later.
            if (!quiet || m.i32(kGainCooldown) <= 0) {
                rebuild(variant);
                m.put32(kGainCooldown, 20);
                if (m.i32(kSoundCooldown) < 1) {
                    call(kSound, {82});
                    m.put32(kSoundCooldown, 10);
                    // The sound and the flying icon share one cooldown of 10 calls. The target can
                    // live in scratch memory because effect_45b860 copies both words before it
                    // returns.
                    m.putf(target, m.f32(kIconAnchorX));
                    m.putf(target + 4, -m.f32(kIconAnchorY));
                    effect_45b860(target, kMeterX, 2, low ? 1u : 5u, 1.0f);
                }
            }
        }

        // 8. How many icons are lit.
        s32 n = std::min(driving::truncate_or((X87(image_f32(kIconsPerLevel)) * X87(o)).value), 19);
        // Mishaps lower the cap on the lit icons. With the four words zero there are 7 steps;
        // kMishapFirst costs 1, kMishapA 2, kMishapB 3 and kMishapC 4, but never below 0. With
        // only kMishapB set, steps is 4 and the cap is kCapStep times 4, truncated.
        if (m.i32(kMishaps) > 0) {
            s32 s = 4 + (m.u32(kMishapFirst) == 0 ? 1 : 0) + (m.u32(kMishapA) == 0 ? 2 : 0);
            if (m.u32(kMishapB) != 0) s -= 3;
            const s32 steps = m.u32(kMishapC) != 0 ? (s < 4 ? 0 : s - 4) : s;
            n = std::min(n, driving::truncate_or(image_f32(kCapStep) * static_cast<float>(steps)));
        }

        // 9. The arc, once.
        if (m.u32(kOffsetsDone) == 0) {
            m.put32(kOffsetsDone, 1);
            // Fills 19 pairs of x and y on an ellipse, one step of angle apart. Entry 0 has angle
            // 0, so it is kArcX to the side and 0 in height. The flag lives in game memory, so
            // later calls reuse the table.
            for (u32 i = 0; i < 19; ++i) {
                const X87 a = X87(i) * X87(image_f32(kArcStep));
                m.putf(kOffsets + 8 * i, (X87(driving::x87_cos(a)) * X87(image_f32(kArcX))).stored());
                m.putf(kOffsets + 8 * i + 4, (X87(driving::x87_sin(a)) * X87(image_f32(kArcY))).stored());
            }
        }

        // 10. The icons, lit up to n; the walk stops at the first unlit icon past n.
        bool lit = false;
        const float ax = m.f32(kIconAnchorX), ay = m.f32(kIconAnchorY);
        for (s32 icon = 1; icon <= 19; ++icon) {
            // Record 0 belongs to the main sprite, so icon 1 uses record 1 but offset entry 0.
            const u32 r = kMeterRecords + kMeterRecordBytes * static_cast<u32>(icon);
            const u32 group = icon <= 9 ? 4 : 5;
            const u32 off = kOffsets + 8 * static_cast<u32>(icon - 1);
            const float ix = ax + m.f32(off), iy = m.f32(off + 4) - ay;
            if (m.u32(r) == 0) {
                // Stopping here is enough because the lit icons form an unbroken run from icon 1.
                // With icons 1 to 5 lit and n = 3, icons 4 and 5 go out and the unlit icon 6 ends
                // the walk.
                if (n < icon) break;
                m.put32(r, 1);
                m.put16(r + 24, 7);
                // A new icon first plays the range 61 to 105. When a later call finds that
                // finished, the sprite is swapped for one on the range 1 to 59. An icon is placed
                // only when its sprite is created, not on each call.
                m.put32(r + 20, call(kCreateRange, {0x2B0015, group, 1, 61, 105}));
                m.putf(r + 12, ix);
                m.putf(r + 16, iy);
                sprites.place(m.u32(r + 20), ix, iy);
                lit = true;
            } else if (n < icon) {
                m.put32(r, 0);
                call(kRelease, {m.u32(r + 20)});
                m.put32(r + 20, 0xFFFFFFFFu);
                // The burst gets its own sprite, whose handle is not kept in the record, so the
                // record is free to be lit again at once.
                const u32 out = call(kCreate, {0x2B000E, group, 3});
                call(kSetSpeed, {out, bits(2.5f)});
                sprites.place(out, ix, iy);
            } else if (call(kStatus, {m.u32(r + 20)}) == kFinished) {
                call(kRelease, {m.u32(r + 20)});
                m.put32(r + 20, call(kCreateRange, {0x2B0015, group, 0, 1, 59}));
                m.putf(r + 12, ix);
                m.putf(r + 16, iy);
                sprites.place(m.u32(r + 20), ix, iy);
            }
        }
        // One sound covers however many icons were lit in this call.
        if (lit) call(kSound, {215});
        m.put16(kMeterLevel, static_cast<u16>(o));
    } else {
        // The end of a request: every sprite goes; above level 6 they fly off.
        const bool fly = m.i16(kMeterLevel) > 6;
        // The level read just above comes from the last state 1 call. Above 6 means a score of at
        // least 60000, since the level is the whole ten thousands plus one.
        for (u32 r = 0; r < 20; ++r) {
            const u32 at = kMeterRecords + kMeterRecordBytes * r;
            if (m.u32(at) == 0) continue;
            m.put32(at, 0);
            call(kRelease, {m.u32(at + 20)});
            m.put32(at + 20, 0xFFFFFFFFu);
            if (fly) {
                // The speed differs by kEndSpeedScale from one record to the next, and the flight
                // kind cycles through three table bytes, so the sprites do not leave in step.
                const float speed =
                    (image_f32(kEndSpeedBase) - static_cast<float>(r)) * image_f32(kEndSpeedScale) +
                    image_f32(kEndSpeedAdd);
                // The start is the position stored in the record, and the variant word picks the
                // animation. This must come before that word is overwritten with 0xFFFF. The arc
                // icons carry 7, which effect_45b860 caps at 6.
                effect_45b860(kEndTarget, at + 12, image_u8(*this, kFlightKinds + r % 3),
                              static_cast<u32>(static_cast<s32>(m.i16(at + 24))), speed);
            }
            m.put16(at + 24, 0xFFFF);
        }
        m.put16(kMeterLevel, 0);
        m.put32(kPreviousScore, 0);
        m.put32(kMeterState, 0);
    }
    if (m.i16(kFallCooldown) > 0) m.put16(kFallCooldown, static_cast<u16>(m.i16(kFallCooldown) - 1));
    m.put32(kResultTimer, m.u32(kResultTimer) - 1);
}

// Starts one flying icon in the first free record, searching in a ring from kEffectsNext. target
// and start are addresses of an x and y pair, and both are copied. If no record is free the
// request is dropped silently. Despite its name, count selects the animation.
void T::effect_45b860(u32 target, u32 start, u32 kind, u32 count, float speed, u16) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    u32 i = m.u32(kEffectsNext);
    for (u32 tries = 0; tries < kEffectCount; ++tries, i = i + 1 == kEffectCount ? 0 : i + 1) {
        const u32 r = kEffects + kEffectBytes * i;
        if (m.u32(r) != 0) continue;
        // The active count must match the number of used records, because effects_45b950 stops its
        // walk once it has seen that many.
        m.put32(kEffectsActive, m.u32(kEffectsActive) + 1);
        m.put32(kEffectsNext, i + 1 == kEffectCount ? 0 : i + 1);
        m.put32(r, 1);
        m.put32(r + 4, 0);
        m.put32(r + 8, 0);
        m.put32(r + 12, image_u32(start));
        m.put32(r + 16, image_u32(start + 4));
        // The current position at 28 and 32 is kept apart from the start at 12 and 16, because
        // most paths are computed from the start each time. Kind 0 begins at a fixed point
        // instead.
        if (kind == 0) {
            m.put32(r + 28, image_u32(kPath0X));
            m.putf(r + 32, 0.0f);
        } else {
            m.put32(r + 28, image_u32(start));
            m.put32(r + 32, image_u32(start + 4));
        }
        m.put32(r + 20, image_u32(target));
        m.put32(r + 24, image_u32(target + 4));
        m.put32(r + 36, 0xFFFFFFFFu);
        m.put32(r + 40, kind);
        m.putf(r + 48, speed);
        m.put32(r + 44, static_cast<s32>(count) < 6 ? count : 6);
        // A delay of 0 drops to -1 on the first update, so the icon leaves its waiting step
        // straight away.
        m.put16(r + 52, 0);
        return;
    }
}

// Moves each active icon through the steps in record word 4: wait, create the sprite, fly, play
// the closing range, release. A step normally takes at least one call.
void T::effects_45b950() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 64);
    Sprites sprites{*this, block.at};
    // The count is copied because finishing an icon lowers the stored one. With two active, ending
    // the first would otherwise make the loop stop before the second.
    const u32 active = m.u32(kEffectsActive);
    u32 seen = 0;
    for (u32 i = 0; i < kEffectCount && seen < active; ++i) {
        const u32 r = kEffects + kEffectBytes * i;
        if (m.u32(r) == 0) continue;
        ++seen;
        // Creates the sprite for the next range at the current position and moves the step on by
        // one. The speed is passed as the raw bits stored in the record.
        auto next_sprite = [&](u32 first, u32 last) {
            const u32 h = call(kCreateRange, {image_u32(kAnimations + 4 * m.u32(r + 44)), 3, 1, first, last});
            m.put32(r + 36, h);
            call(kSetSpeed, {h, m.u32(r + 48)});
            sprites.place(h, m.f32(r + 28), m.f32(r + 32));
            m.put32(r + 4, m.u32(r + 4) + 1);
        };
        switch (m.u32(r + 4)) {
        case 0: {
            const s16 delay = static_cast<s16>(m.i16(r + 52) - 1);
            m.put16(r + 52, static_cast<u16>(delay));
            if (delay < 0) m.put32(r + 4, 1);
            break;
        }
        case 1: m.put32(r + 4, 2); break;
        case 2: next_sprite(76, 90); break;
        case 3: {
            // The flight ends when its sprite finishes, not when the target is reached. The step
            // is set to 4 so that next_sprite leaves it at 5, the closing step.
            if (call(kStatus, {m.u32(r + 36)}) == kFinished) {
                call(kRelease, {m.u32(r + 36)});
                m.put32(r + 36, 0xFFFFFFFFu);
                m.put32(r + 4, 4);
                next_sprite(91, 105);
                break;
            }
            const float speed = m.f32(r + 48);
            // a is the share of the remaining distance covered in a call, which slows near the
            // target. b is the share of the whole path reached so far and grows evenly with the
            // call count. With b = 0.5, a start of 10 and a target of 61, whole(25.5) gives 25 and
            // the position is 35.
            const float a = speed * image_f32(kMoveFactor);
            const float b = speed * image_f32(kFrameFactor) * static_cast<float>(m.i32(r + 8));
            const float sx = m.f32(r + 12), sy = m.f32(r + 16), tx = m.f32(r + 20), ty = m.f32(r + 24);
            float x = m.f32(r + 28), y = m.f32(r + 32);
            switch (m.u32(r + 40)) {
            case 0: {
                y = whole(b * (ty - sy)) + sy;
                // x depends on the y just computed, so the icon follows a parabola around kCurveAt
                // and ignores the target's x.
                const float d = y - image_f32(kCurveAt);
                x = d * d * image_f32(kCurveScale) + image_f32(kCurveAdd);
                break;
            }
            case 1:
                x = whole(b * (tx - sx)) + sx;
                y = y + a * (ty - y);
                break;
            case 2:
                x = whole(b * (tx - sx)) + sx;
                y = whole(b * (ty - sy)) + sy;
                break;
            case 3:
                x = x + a * (tx - x);
                y = whole(b * (ty - sy)) + sy;
                break;
            default: break;
            }
            m.putf(r + 28, x);
            m.putf(r + 32, y);
            sprites.place(m.u32(r + 36), x, y);
            // Raised after use, so the first flying call has b = 0 and sits exactly on the start
            // for the evenly moving axes.
            m.put32(r + 8, m.u32(r + 8) + 1);
            break;
        }
        case 4: next_sprite(91, 105); break;
        case 5:
            if (call(kStatus, {m.u32(r + 36)}) == kFinished) {
                // The next search begins at the record freed here, which makes it the first one
                // tried.
                m.put32(kEffectsNext, i);
                call(kRelease, {m.u32(r + 36)});
                m.put32(r + 36, 0xFFFFFFFFu);
                m.put32(r, 0);
                m.put32(kEffectsActive, m.u32(kEffectsActive) - 1);
            }
            break;
        default: break;
        }
    }
}

// Plays the banner as a timeline in kBannerTimer: 0 to 5 and 6 to 10 are the two halves of the
// opening, and later values are a hold. In phase 0 the hold ends by replacing the sprites and
// starting again in phase 1, whose own hold ends in the close.
void T::banner_460ad0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    if (m.u32(kBannerText) == 0xFFFFFFFFu) return;
    ScratchBlock block(*this, 288);
    const u32 u = block.at, s = block.at + 64, tr = block.at + 128, mm = block.at + 192;
    auto place_both = [&](u32 matrix) {
        call(kPlace, {m.u32(kBannerFrame), matrix});
        call(kPlace, {m.u32(kBannerText), matrix});
    };
    // The first half goes from width g and height 0 toward a flat shape; the second widens it to
    // full size. In the second half, x = 0.5 and g = 0.2 give width 0.5 and height 0.6, and x = 1
    // gives 1 by 1 whatever g is.
    auto opening = [&](bool second, s32 timer) {
        const float f = static_cast<float>(timer), one = image_f32(kOne);
        const float oy = m.f32(kBannerOffsetY);
        const float g = (image_f32(kOpenTop) - (image_f32(kArcX) - oy)) * image_f32(kOpenScale);
        if (!second) {
            translation_4393a6(u, 0.0f, -64.0f, 0.0f);
            const float x = image_f32(kOpenStep) * f;
            driving::pc_d3dx_matrix_scaling(m.bytes(s, 64), g * (one - x), g * x, 1.0f);
            translation_4393a6(tr, m.f32(kBannerOffsetX), -oy, 0.0f);
        } else {
            translation_4393a6(u, 0.0f, 64.0f, 0.0f);
            const float x = (f - image_f32(kOpenSecond)) * image_f32(kOpenStep);
            driving::pc_d3dx_matrix_scaling(m.bytes(s, 64), x, g + x * (one - g), 1.0f);
            translation_4393a6(tr, m.f32(kBannerOffsetX), -160.0f, 0.0f);
        }
        mul_439394(mm, s, tr);
        mul_439394(mm, u, mm);
        place_both(mm);
        // The last opening matrix is kept as the rest position, to which the bob adds its shift.
        for (u32 k = 0; k < 64; k += 4) m.put32(kBannerMatrix + k, m.u32(mm + k));
    };

    const s32 t = m.i32(kBannerTimer);
    if (t > 10 && m.u32(kBannerPhase) == 1) {
        // The hold counts from timer 10: a value of 30 closes the banner on the call that finds
        // the timer at 40. A negative hold keeps it open.
        const s16 hold = m.i16(kBannerHold2);
        if (hold < 0 || t - 10 < hold)
            m.put32(kBannerTimer, add(static_cast<u32>(t), 1));
        else
            banner_close_45bec0();
    } else if (t > 10) {
        const s16 hold = m.i16(kBannerHold1);
        // This hold counts from 20, so even a hold of 0 leaves the banner up until the timer
        // reaches 20.
        if (hold < 0 || t - 20 < hold) {
            m.put32(kBannerTimer, add(static_cast<u32>(t), 1));
        } else {
            // The text follows: the banner number outlives the close, the
            // style does not.
            const u32 number = m.u32(kBannerNumber);
            // The close does not touch kBannerHold2, so the hold for phase 1 is still in place
            // afterwards.
            banner_close_45bec0();
            m.put32(kBannerNumber, number);
            m.put32(kBannerFrame, call(kCreate, {image_u32(0x5A9484 + 4 * m.u32(kBannerStyle)), 2, 0}));
            m.put32(kBannerText, call(kCreate, {image_u32(0x5A93F0 + 4 * number), 3, 2}));
            call(kColour, {m.u32(kBannerFrame), m.u32(kBannerColour)});
            m.put32(kBannerOffsetX, image_u32(kBannerTextX));
            m.put32(kBannerOffsetY, image_u32(kBannerTextY));
            m.put32(kBannerTimer, 0);
            m.put32(kBannerPhase, 1);
            // A scale of zero keeps the new sprites from showing at full size before the opening
            // runs again on the next call.
            driving::pc_d3dx_matrix_scaling(m.bytes(s, 64), 0.0f, 0.0f, 1.0f);
            translation_4393a6(tr, 176.0f, 78.0f, 0.0f);
            mul_439394(mm, s, tr);
            place_both(mm);
            rob_anim_487d60(0x25000C);
            m.put16(kBannerBob, 0);
        }
    } else if (t > 5) {
        opening(true, t);
        // Done after the last opening step, since that step still needs the old offset for its
        // scale.
        if (t == 10) {
            call(kFirstWord, {m.u32(kBannerText), 0});
            m.put32(kBannerOffsetY, image_u32(kBannerEndY));
        }
        m.put32(kBannerTimer, add(static_cast<u32>(t), 1));
    } else {
        opening(false, t);
        m.put32(kBannerTimer, add(static_cast<u32>(t), 1));
    }

    // The bob, on the main road only.
    const u32 player = m.u32(rec::kPlayerWork);
    // A close earlier in this call sets kBannerBob to 0, which also keeps this block from placing
    // handles that were just released.
    if (m.u32(player + kBranch) == 0 && m.i16(kBannerBob) != 0) {
        const float p = static_cast<float>(m.i16(kBannerB));
        const float oy = image_f32(kBobY) * p, ox = image_f32(kBobX) * p;
        m.putf(kBannerOffsetY, oy);
        m.putf(kBannerOffsetX, ox);
        translation_4393a6(tr, ox, oy, 0.0f);
        // The shift is applied to the stored rest matrix, not to the last bobbed one, so shifts do
        // not add up.
        mul_439394(mm, kBannerMatrix, tr);
        call(kPlace, {m.u32(kBannerText), mm});
        // The anchor moves with the banner, so icons lit or sent flying from now on meet it where
        // it is.
        m.putf(kIconAnchorX, ox + image_f32(kBannerTextX));
        m.putf(kIconAnchorY, image_f32(kBannerAnchorBase) - oy);
        call(kPlace, {m.u32(kBannerFrame), mm});
        // The sum wraps at 16 bits, so kBannerC can act as a negative step: 5 plus 0xFFFF gives 4.
        m.put16(kBannerB, static_cast<u16>(m.u16(kBannerB) + m.u16(kBannerC)));
        m.put16(kBannerBob, static_cast<u16>(m.u16(kBannerBob) - 1));
    }
}

// Releases both handles without testing them, so the banner must be open. The text handle set to
// 0xFFFFFFFF is what makes banner_460ad0 return early. A caller that still needs the number must
// save it first.
void T::banner_close_45bec0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    call(kRelease, {m.u32(kBannerFrame)});
    call(kRelease, {m.u32(kBannerText)});
    m.put32(kBannerPhase, 0);
    m.put32(kBannerTimer, 0);
    m.put32(kBannerFrame, 0xFFFFFFFFu);
    m.put32(kBannerText, 0xFFFFFFFFu);
    m.put16(kBannerHold1, 0);
    m.put32(kBannerNumber, 0);
    m.put32(kBannerStyle, 0);
    m.putf(kBannerOffsetX, 0.0f);
    m.putf(kBannerOffsetY, 0.0f);
    m.put16(kBannerBob, 0);
    m.put16(kBannerCleared, 0);
    m.put32(kBannerColour, 0xFFFFFFFFu);
}

}  // namespace velora::platform::traffic_module
