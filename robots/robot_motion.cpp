// Robot motion playback and bone evaluation. Every intermediate lives in
// the guest records or on the matrix stack; nothing is allocated.
#include "robots/robot_motion.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "bridge/d3dx_math.h"
#include "bridge/x87.h"

namespace velora::platform {
namespace robots_detail {
namespace {

using driving::CourseProbe;
using driving::X87;
using u32 = std::uint32_t;
using u16 = std::uint16_t;

// Key times and evaluation times are in seconds at 60 frames a second, so frame 30 is 0.5.
constexpr float kFrameSeconds = 0.016666668f;
constexpr float kKeyEpsilon = 1.1920929e-7f;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
// Mask bit of each track, in record order: translation x, y, z, then rotation, then scale. A
// one-byte mask cannot hold 256, so track 6 gets keys from wide lists alone.
constexpr u32 kTrackBits[9] = {32, 16, 8, 4, 2, 1, 256, 128, 64};
// One limit shared by the bone walk, the frame wrap and the yaw turns, so damaged guest data
// cannot keep any of them running for ever.
constexpr u32 kWalkLimit = 65536;

// Bone record offsets.
constexpr u32 kTracks = 72, kTrackBytes = 72;
// The nine tracks end at 720, where the current pose begins: target, translation, rotation, scale.
// The saved pose repeats that layout 48 bytes later, so 732 is saved at 780.
constexpr u32 kTranslation = 732, kRotation = 744, kScale = 756;
constexpr u32 kSavedTarget = 768, kSavedTranslation = 780, kSavedRotation = 792, kSavedScale = 804;
constexpr u32 kTarget = 720, kChildren = 816, kIndex = 824, kTargetMode = 828, kFixedTarget = 832;

// Engine globals.
constexpr u32 kRotationBone = 0x85B2B8, kFactor = 0x85B2BC, kTranslationBone = 0x85B2C0, kYaw = 0x85B2C4;
// The bone words here hold indices that are compared with a bone's own index at +824, not
// addresses.
constexpr u32 kRootOffset = 0x85B2D4, kHeightBone = 0x85B2E0, kYawBone = 0x85B2E4;

// Marks the points where a wider intermediate is rounded to a 32-bit float. Moving or dropping one
// changes the low bits of the pose.
float rd(X87 v) { return v.stored(); }

u32 track(u32 bone, u32 k) { return bone + kTracks + kTrackBytes * k; }

// Looks at the three translation tracks alone. On the end bone of a chain, keys there are target
// positions, so this test chooses between solving the chain and playing plain keys.
bool animated(const PcRaceMemory& m, u32 bone) {
    for (u32 k = 0; k < 3; ++k)
        if (m.u16(track(bone, k) + 36) != 0) return true;
    return false;
}

// Reads the first list entry without looking at the child count, so it may be used just on bones
// whose type promises a child.
u32 first_child(const PcRaceMemory& m, u32 bone) { return m.u32(m.u32(bone + kChildren)); }

std::array<float, 16> rows(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
    return {a, b, c, 0, d, e, f, 0, g, h, i, 0, 0, 0, 0, 1};
}

}  // namespace

// Widens a 16-bit float by shifting and rebiasing the exponent: 0x3C00 becomes 0x3F800000, which
// is 1.0. Zero needs its own case, since the bias would turn it into 2^-15. There is no infinity
// or NaN: 0x7C00 gives 65536.
float motion_half(std::uint16_t h) {
    if (h == 0) return 0.0f;
    const u32 bits = ((u32{h} & 0x8000u) << 16 | (u32{h} & 0x7FFFu) << 13) + 0x38000000u;
    return std::bit_cast<float>(bits);
}

std::array<float, 16> current(const driving::PcMatrixStack& stack) {
    std::array<float, 16> out;
    driving::pc_matrix_get(stack, driving::Bytes(out.data(), 64));
    return out;
}

// The mode is 2 only inside a blended calc_bones; the value 4 used during a pose save does not
// count. The factor word is written for blended passes alone, so read it only when this is true.
bool Engine::blending() const { return (m_.u32(kMotionEngineMode) & 2) != 0; }
float Engine::factor() const { return m_.f32(kFactor); }

void Engine::multiply(const std::array<float, 16>& m) {
    std::array<float, 16> copy = m;
    driving::pc_matrix_multiply_current(s_, driving::Bytes(copy.data(), 64));
}

// ---------------------------------------------------------------------------
// Tracks and keys.

void Engine::read_key_522ae0(MotionKey& key, u32& cursor) {
    // A key's first word holds the frame in the low 13 bits and the type in the top two. 0xC01E is
    // type 3 at frame 30, so 0.5 seconds and 8 bytes long.
    const u16 head = m_.u16(cursor);
    key.time = rd(X87(static_cast<std::int32_t>(head & 0x1FFF)) * X87(kFrameSeconds));
    const u32 type = head >> 14;
    // Type 0 is all zero, type 1 has a value with flat tangents, type 2 adds one tangent for both
    // sides, and type 3 has separate incoming and outgoing tangents.
    key.in = key.out = key.value = 0.0f;
    if (type >= 1) key.value = motion_half(m_.u16(cursor + 2));
    if (type == 2) key.in = key.out = motion_half(m_.u16(cursor + 4));
    if (type == 3) {
        key.in = motion_half(m_.u16(cursor + 4));
        key.out = motion_half(m_.u16(cursor + 6));
    }
    cursor += 2 + 2 * type;
}

namespace {

// The value sits at +12, the same slot in which a constant track keeps its number. TrackView
// copies keys in this layout as one 16-byte block.
void put_key(PcRaceMemory& m, u32 at, const MotionKey& k) {
    m.putf(at, k.time);
    m.putf(at + 4, k.in);
    m.putf(at + 8, k.out);
    m.putf(at + 12, k.value);
}

}  // namespace

// Points the record at a motion and prepares its tracks. List and key offsets in the header count
// from base. It leaves the motion id, play position and loop count alone, so set_motion and
// connect each write what they need around it.
void Engine::keys_520750(u32 w, u32 header, u32 base) {
    const u16 frames = m_.u16(header + 4);  // 1
    const u16 flags = m_.u16(header + 2);
    m_.put32(w + 120, 0);
    m_.put32(w + 124, static_cast<u32>(frames) - 1);
    m_.putf(w + 128, 1.0f);
    m_.put16(w + 132, 60);
    m_.putf(w + 136, 0.1f);
    m_.put16(w + 140, frames);
    m_.put32(w + 96, m_.u16(header));
    m_.put16(w + 110, flags);
    m_.put16(w + 106, frames);
    u32 cursor = base + m_.u32(header + 20);
    m_.put32(w + 152, cursor);
    // Bit 2 selects list entries of two 16-bit words, bone index and mask; otherwise both are
    // single bytes.
    const bool wide = (flags & 2) != 0;
    u32 list = base + m_.u32(header + 12);
    if (wide) m_.put32(w + 144, list);
    else m_.put32(w + 148, list);
    const u32 count = m_.u16(w + 104);
    const u32 bones = m_.u32(w + 116);
    if (bones == 0) {  // a bone set without its array (the robot heap was full)
        m_.put32(w + 152, cursor);
        return;
    }
    for (u32 i = 0; i < count; ++i) {  // 2
        u32 mask = 0;
        const u32 index = wide ? m_.u16(list) : m_.u8(list);
        // The list is sparse and must ascend, because an entry is consumed only when its bone
        // comes up. With entries for bones 0 and 2, bone 1 sees index 2, leaves it in place and
        // gets an empty mask. An entry out of order would block all that follow.
        if (index == i) {
            mask = wide ? m_.u16(list + 2) : m_.u8(list + 1);
            list += wide ? 4 : 2;
        }
        const u32 bone = bones + kMotionBoneBytes * i;
        // The tracks of all bones share one key stream and one cursor, so they must be visited in
        // exactly this order, and each must leave the cursor on the next track's first word.
        for (u32 k = 0; k < 9; ++k) {  // 3
            const u32 t = track(bone, k);
            if ((mask & kTrackBits[k]) == 0) {
                // A count of 0 makes evaluation fall back to the track's rest value at +64.
                m_.put16(t + 36, 0);
                continue;
            }
            // The stream start is kept so that evaluation can rewind when time runs backwards.
            m_.put32(t + 56, cursor);
            const u16 head = m_.u16(cursor);
            // This marker is not consumed, so later tracks with their mask bit set meet it again
            // and get no keys either.
            if ((head & 0x3FFF) == 0x2001) {
                m_.put16(t + 36, 0);
                continue;
            }
            // A constant track: one value and no time, four bytes in the stream whatever the type
            // bits say.
            if ((head & 0x3FFF) == 0x2000) {
                m_.putf(t + 12, motion_half(m_.u16(cursor + 2)));
                cursor += 4;
                m_.put16(t + 36, 1);
                continue;
            }
            u32 keys = 0;
            for (;;) {
                const u16 h = m_.u16(cursor);
                if ((h & 0x3FFF) == 0x2001) break;
                // A track has no stored length. A word with frame 0 after the first key belongs to
                // the next track: frames 0, 10, 20, 0 count as three keys and leave the cursor on
                // the last 0.
                if (keys != 0 && (h & 0x1FFF) == 0) break;
                keys += 1;
                cursor += 2 + 2 * (h >> 14);
            }
            m_.put16(t + 36, static_cast<u16>(keys));
            if (static_cast<u16>(keys) >= 2) {
                // The first two keys become the cached segment. +38 counts the keys still unread
                // after it and +60 points at the next one; evaluation moves both forward together.
                m_.put16(t + 38, static_cast<u16>(keys - 2));
                u32 read = m_.u32(t + 56);
                m_.putf(t, 0.0f);
                MotionKey left, right;
                read_key_522ae0(left, read);
                read_key_522ae0(right, read);
                put_key(m_, t, left);
                put_key(m_, t + 16, right);
                m_.put32(t + 60, read);
            }
        }
    }
    m_.put32(w + 152, cursor);
}

namespace {

// A track's fields through one checked view of its 72 bytes.
struct TrackView {
    // Points into guest memory, so the put functions change the track record itself. Offsets are
    // not checked again and must stay within the 72 bytes.
    std::uint8_t* p;
    u16 h(u32 o) const {
        u16 v;
        std::memcpy(&v, p + o, 2);
        return v;
    }
    void put_h(u32 o, u16 v) const { std::memcpy(p + o, &v, 2); }
    float f(u32 o) const {
        float v;
        std::memcpy(&v, p + o, 4);
        return v;
    }
    u32 w(u32 o) const {
        u32 v;
        std::memcpy(&v, p + o, 4);
        return v;
    }
    void put_w(u32 o, u32 v) const { std::memcpy(p + o, &v, 4); }
    MotionKey key(u32 o) const {
        MotionKey k;
        // Relies on MotionKey being four floats in the order time, in, out, value, as the free
        // put_key writes them.
        std::memcpy(&k, p + o, 16);
        return k;
    }
    void put_key(u32 o, const MotionKey& k) const { std::memcpy(p + o, &k, 16); }
};

}  // namespace

// Evaluates three neighbouring tracks, such as x, y and z, at a time in seconds. Each track
// remembers the segment it used last, so forward play reads few keys, while an earlier time
// rewinds to the start of the stream.
void Engine::evaluate3_519920(u32 channel, float* out, float time) {
    const X87 x(time);
    for (u32 k = 0; k < 3; ++k) {
        const TrackView v{m_.at(channel + kTrackBytes * k, kTrackBytes, true)};
        const u16 count = v.h(36);
        if (count == 0) {  // 1
            out[k] = v.f(64);
            continue;
        }
        if (count == 1) {
            out[k] = v.f(12);
            continue;
        }
        MotionKey left = v.key(0), right = v.key(16);
        if (x < X87(left.time)) {  // 2
            // With count - 2 keys unread, the cached segment is the first one, so the time lies
            // before the first key and its value is held.
            if (v.h(38) == static_cast<u16>(count - 2)) {
                out[k] = left.value;
                continue;
            }
            // A later segment is cached, so the first two keys are read again and the search below
            // goes forward from there.
            v.put_h(38, static_cast<u16>(count - 2));
            u32 read = v.w(56);
            read_key_522ae0(left, read);
            read_key_522ae0(right, read);
            v.put_w(60, read);
            v.put_key(0, left);
            v.put_key(16, right);
            if (X87(left.time) > x) {
                out[k] = left.value;
                continue;
            }
        } else if (std::fabs(rd(X87(left.time) - x)) < kKeyEpsilon) {  // 3
            // Within the tolerance the key's own value is returned, without passing through the
            // curve.
            out[k] = left.value;
            continue;
        }
        for (;;) {  // 4
            if (x < X87(right.time)) {
                // Cubic Hermite, in the game's rounding order.
                const X87 t0(left.time), p0(left.value), m0(left.out), t1(right.time), p1(right.value),
                    m1(right.in);
                // With s = d * e running from 0 to 1, h and l are the cubic and square terms
                // scaled by the segment length, as tangents are per second. For keys at 0 and 0.5
                // and a time of 0.25, the result is 0.5 * p0 + 0.5 * p1 + 0.0625 * (m0 - m1).
                const X87 d = x - t0;
                const X87 e = X87(1.0f) / (t1 - t0);
                const X87 dd = d * d;
                const X87 g = dd * (e * e);
                const X87 h = d * g;
                const X87 l = dd * e;
                const double q1 = h.value - l.value;  // kept exact
                const X87 q2 = X87(q1) - l;
                const X87 u = q2 + d;
                const X87 A = u * m0;
                const double P = 2.0 * e.value * h.value;  // exact
                const double Q = 3.0 * g.value;            // exact
                const X87 B = ((X87(P) - X87(Q)) + X87(1.0f)) * p0;
                const X87 C = (X87(Q) - X87(P)) * p1;
                const X87 D = X87(q1) * m1;
                out[k] = rd(D + (C + (A + B)));
                break;
            }
            // On the right key, or past it with no key left to read, its value is held, so times
            // after the last key keep the final pose.
            if (std::fabs(rd(X87(right.time) - x)) < kKeyEpsilon || v.h(38) == 0) {
                out[k] = right.value;
                break;
            }
            // Moves one segment on: the right key becomes the left one and the next key is read.
            // Writing the cache back lets the next call start here.
            v.put_h(38, static_cast<u16>(v.h(38) - 1));
            left = right;
            u32 read = v.w(60);
            read_key_522ae0(right, read);
            v.put_w(60, read);
            v.put_key(0, left);
            v.put_key(16, right);
        }
    }
}

// ---------------------------------------------------------------------------
// Set motion, set frame.

u32 Engine::set_motion(u32 w, u32 id) {
    // The group is the high half of the id. For id 0x00020003, the base is the third word of the
    // table, the header lies at base+72 and the name is entry 3 of the group's list.
    const std::int32_t group = static_cast<std::int32_t>(id) >> 16;
    const u32 base = m_.u32(0x84DD68 + 4 * static_cast<u32>(group));  // 1
    // A group without a base leaves the playback record untouched and answers 0.
    if (base == 0) return 0;
    m_.put32(w + 4, id);  // 2
    keys_520750(w, base + 24 * (id & 0x7FFF), base);
    const u32 list = m_.u32(m_.u32(0x84D970) + 16 * static_cast<u32>(group) + 4);  // 3
    m_.put32(w + 160, m_.u32(list + 4 * (id & 0xFFFF)));
    // Clears the bits for looping, finished, end passed, blending and pose ready, so setting a
    // motion also ends a running blend.
    m_.put32(w + 8, m_.u32(w + 8) & ~0x3Du);  // 4
    // +12 is the frame last evaluated and +16 the one to evaluate next; both start at 0.
    m_.putf(w + 12, 0.0f);
    m_.putf(w + 16, 0.0f);
    const float frames = static_cast<float>(m_.i16(w + 106));
    m_.putf(w + 20, frames);
    m_.putf(w + 28, frames);
    // Play once by default. A caller who wants loops must set the count after this call, not
    // before it.
    m_.put32(w + 156, 0);
    return 1;
}

void Engine::set_frame(u32 w, float frame) {
    // Bit 8 reports an end passed by this call alone, so it is dropped first. Bit 4, the finished
    // mark, survives until a new motion is set.
    u32 flags = m_.u32(w + 8) & ~8u;  // 1
    const u32 loops = m_.u32(w + 156);
    // The last pass does not wrap, so the bit needs more than one loop left. The test is unsigned,
    // so a count of -1 loops as well.
    flags = (flags & ~1u) | (loops > 1 ? 1u : 0u);
    const float length = m_.f32(w + 20);
    float current = frame;
    bool clamp = (flags & 1) == 0;
    if (!clamp) {  // 2
        // The game's wrap loops never end for a length that is not positive
        // and finite, or a step that changes nothing (an infinite or huge
        // frame): those frames are handled as for a motion that does not
        // loop, and so is a wrap that would take more than 65,536 steps.
        if (!(length > 0.0f) || !std::isfinite(length)) {
            clamp = true;
        } else {
            u32 steps = 0;
            // With length 30, frame 65 goes to 35 and then 5. A frame equal to the length is not
            // wrapped.
            while (current > length && !clamp) {
                const float next = rd(X87(current) - X87(length));
                if (next == current || ++steps > kWalkLimit) clamp = true;
                else current = next, flags |= 8;
            }
            if (!clamp && current < 0.0f) {
                // Backward play wraps the other way: with length 30, frame -5 becomes 25.
                while (current < 0.0f && !clamp) {
                    const float next = rd(X87(current) + X87(length));
                    if (next == current || ++steps > kWalkLimit) clamp = true;
                    else current = next;
                }
                flags |= 8;
            }
        }
    }
    if (clamp) {  // 3
        // Hitting either end sets bits 4 and 8 together: the motion is finished, and an end was
        // passed in this call.
        if (current > length) {
            current = length;
            flags |= 12;
        }
        if (current < 0.0f) {
            current = 0.0f;
            flags |= 12;
        }
    }
    m_.putf(w + 16, current);
    // One loop is taken off per call, however many lengths were wrapped. The signed test leaves a
    // negative count unchanged, which makes it endless.
    if ((flags & 8) != 0 && static_cast<std::int32_t>(loops) >= 1) m_.put32(w + 156, loops - 1);  // 4
    m_.put32(w + 8, flags);
}

// ---------------------------------------------------------------------------
// The bone walk.

void Engine::enter(u32 depth) {
    // A path deeper than the number of bones must contain a cycle, and the visit limit catches
    // lists that share bones widely. The caller has to set walk_bones and zero walked before the
    // first bone.
    walked += 1;
    if (depth > walk_bones || walked > kWalkLimit)
        throw std::runtime_error("rob motion: bone walk outside the bone tree");
}

void Engine::calc_bones(u32 w, float frame, bool blend, float f) {
    const u32 bones = m_.u32(w + 116);
    if (bones == 0) return;  // a bone set without its array is not evaluated
    // The mode is global and read by each blend step of the walk, so it must be right before the
    // first bone and is cleared again after a blended pass.
    m_.put32(kMotionEngineMode, blend ? 2 : 0);
    if (blend) m_.putf(kFactor, f);
    for (u32 i = 0; i < 3; ++i) m_.putf(kRootOffset + 4 * i, 0.0f);
    walk_bones = m_.u16(w + 104);
    walked = 0;
    // Bones start from a unit matrix, so their stored matrices are relative to the model and do
    // not depend on the caller's current matrix.
    driving::pc_matrix_push_unit(s_);
    const float time = rd(X87(frame) * X87(kFrameSeconds));
    bone_51b420(bones, time, m_.u16(w + 110), 0);
    driving::pc_matrix_pop(s_);
    if (blend) m_.put32(kMotionEngineMode, 0);
}

void Engine::lerp3(u32 at, u32 saved) {
    const X87 f(factor());
    for (u32 i = 0; i < 3; ++i) {
        // Factor 0 gives the saved pose and 1 the new one: saved 2, new 6 and factor 0.25 give 3.
        // The result replaces the new value in place.
        const X87 v(m_.f32(at + 4 * i)), s(m_.f32(saved + 4 * i));
        m_.putf(at + 4 * i, rd(s + f * (v - s)));
    }
}

void Engine::scale_if_needed(const float* s) {
    bool near = true;
    // A scale within 0.01 of 1 on all three axes is left out, so 1.005 is ignored and 0.98 is
    // applied. The negated test makes a NaN count as not near.
    for (u32 i = 0; i < 3; ++i)
        if (!(std::fabs(rd(X87(1.0f) - X87(s[i]))) <= 0.01f)) near = false;
    if (near) return;
    multiply({s[0], 0, 0, 0, 0, s[1], 0, 0, 0, 0, s[2], 0, 0, 0, 0, 1});
}

void Engine::trs_51a5f0(u32 bone, float time) {
    float t[3], r[3], sc[3];
    evaluate3_519920(track(bone, 0), t, time);
    evaluate3_519920(track(bone, 3), r, time);
    evaluate3_519920(track(bone, 6), sc, time);
    // The pose goes into the bone record as well as the matrix, because a later connect saves it
    // from there.
    for (u32 i = 0; i < 3; ++i) {
        m_.putf(bone + kTranslation + 4 * i, t[i]);
        m_.putf(bone + kRotation + 4 * i, r[i]);
        m_.putf(bone + kScale + 4 * i, sc[i]);
    }
    if (blending()) {
        const X87 f(factor());
        if (m_.u32(bone + kIndex) == m_.u32(kHeightBone)) {
            const X87 y(t[1]), s(m_.f32(bone + kSavedTranslation + 4));
            m_.putf(bone + kTranslation + 4, rd(s + f * (y - s)));
        }
        lerp3(bone + kTranslation, bone + kSavedTranslation);
        float saved[3];
        for (u32 i = 0; i < 3; ++i) {
            r[i] = m_.f32(bone + kRotation + 4 * i);
            saved[i] = m_.f32(bone + kSavedRotation + 4 * i);
        }
        blend_rotation_519dd0(r, saved, factor());
        for (u32 i = 0; i < 3; ++i) m_.putf(bone + kRotation + 4 * i, r[i]);
        lerp3(bone + kScale, bone + kSavedScale);
    }
    // Read back from the record, so the matrix is built from the blended values when a blend is
    // running.
    for (u32 i = 0; i < 3; ++i) {
        t[i] = m_.f32(bone + kTranslation + 4 * i);
        r[i] = m_.f32(bone + kRotation + 4 * i);
        sc[i] = m_.f32(bone + kScale + 4 * i);
    }
    driving::pc_matrix_translate_vector(s_, {t[0], t[1], t[2]});
    // Done after the translate: the parent's rotation still places the joint, but no longer turns
    // the bone.
    if (m_.u8(bone + 70) != 0) driving::pc_matrix_unit_rotation(s_);
    // The order z, y, x must match blend_rotation_519dd0 and save_rotation, which build matrices
    // from the same angles and take angles back out of them.
    driving::pc_matrix_rotate_z(s_, r[2]);
    driving::pc_matrix_rotate_y(s_, r[1]);
    driving::pc_matrix_rotate_x(s_, r[0]);
    scale_if_needed(sc);
}

namespace {

// Rest translation into the translation result, and the translate.
CourseProbe rest_translation(PcRaceMemory& m, u32 bone) {
    const CourseProbe t{m.f32(track(bone, 0) + 64), m.f32(track(bone, 1) + 64), m.f32(track(bone, 2) + 64)};
    m.putf(bone + kTranslation, t.x);
    m.putf(bone + kTranslation + 4, t.y);
    m.putf(bone + kTranslation + 8, t.z);
    return t;
}

}  // namespace

void Engine::bone_51b420(u32 bone, float time, u32 flags, u32 depth) {
    enter(depth);
    driving::pc_matrix_push(s_);
    switch (m_.u8(bone + 68)) {
    case 0: case 1:
        trs_51a5f0(bone, time);
        break;
    case 2:
        trs_51a5f0(bone, time);
        // The chain moves the current matrix out to its own bones. The push keeps that from
        // reaching this bone's stored matrix and its children.
        driving::pc_matrix_push(s_);
        chain(bone, time, flags);
        driving::pc_matrix_pop(s_);
        break;
    case 3:
        // Takes a matrix already in the bone record, such as one chain() stored earlier in this
        // walk, in place of one built on the parent, so that the children hang from the solved
        // pose.
        driving::pc_matrix_load(s_, m_.bytes(bone, 64));
        break;
    case 4: {
        // This type ignores translation keys and sits at its rest offset; rotation and scale are
        // still keyed and blended.
        driving::pc_matrix_translate_vector(s_, rest_translation(m_, bone));
        if (m_.u8(bone + 70) != 0) driving::pc_matrix_unit_rotation(s_);
        float r[3], sc[3];
        evaluate3_519920(track(bone, 3), r, time);
        if (blending()) {
            float saved[3];
            for (u32 i = 0; i < 3; ++i) saved[i] = m_.f32(bone + kSavedRotation + 4 * i);
            blend_rotation_519dd0(r, saved, factor());
        }
        for (u32 i = 0; i < 3; ++i) m_.putf(bone + kRotation + 4 * i, r[i]);
        driving::pc_matrix_rotate_z(s_, r[2]);
        driving::pc_matrix_rotate_y(s_, r[1]);
        driving::pc_matrix_rotate_x(s_, r[0]);
        evaluate3_519920(track(bone, 6), sc, time);
        for (u32 i = 0; i < 3; ++i) m_.putf(bone + kScale + 4 * i, sc[i]);
        if (blending()) lerp3(bone + kScale, bone + kSavedScale);
        for (u32 i = 0; i < 3; ++i) sc[i] = m_.f32(bone + kScale + 4 * i);
        scale_if_needed(sc);
        break;
    }
    default:
        break;
    }
    driving::pc_matrix_get(s_, m_.bytes(bone, 64));
    // The count is a signed byte, so values from 0x80 up mean no children.
    const std::int8_t children = static_cast<std::int8_t>(m_.u8(bone + 71));
    const u32 list = m_.u32(bone + kChildren);
    for (std::int32_t j = 0; j < children; ++j)
        bone_51b420(m_.u32(list + 4 * static_cast<u32>(j)), time, flags, depth + 1);
    driving::pc_matrix_pop(s_);
}

// Poses the bones below a type 2 bone. Byte 69 of the root picks the form: 1 turns one bone toward
// a target, 2 bends two bones to reach it, and other values do nothing here. The results are
// stored in the bones' own records.
void Engine::chain(u32 root, float time, u32 flags) {
    const u32 b2 = first_child(m_, root);
    const u32 b3 = first_child(m_, b2);
    auto scale_of = [&](u32 bone) {
        float sc[3];
        evaluate3_519920(track(bone, 6), sc, time);
        for (u32 i = 0; i < 3; ++i) m_.putf(bone + kScale + 4 * i, sc[i]);
        if (blending()) lerp3(bone + kScale, bone + kSavedScale);
        for (u32 i = 0; i < 3; ++i) sc[i] = m_.f32(bone + kScale + 4 * i);
        scale_if_needed(sc);
    };
    auto store = [&](u32 bone) { driving::pc_matrix_get(s_, m_.bytes(bone, 64)); };
    if (m_.u8(root + 69) == 1) {  // aim
        // Without target keys on the end bone there is nothing to aim at, so the bone plays its
        // own tracks.
        if (!animated(m_, b3)) {
            trs_51a5f0(b2, time);
            store(b2);
            return;
        }
        driving::pc_matrix_translate_vector(s_, rest_translation(m_, b2));
        float target[3];
        evaluate3_519920(track(b3, 0), target, time);
        // ik_target works in the space of the current matrix, so the move to the joint comes
        // before it and the turn after it.
        const CourseProbe local = ik_target(b3, {target[0], target[1], target[2]}, flags);
        aim_519870(local);
        scale_of(b2);
        store(b2);
        return;
    }
    if (m_.u8(root + 69) != 2) return;
    const u32 b4 = first_child(m_, b3);  // limb
    if (!animated(m_, b4)) {
        trs_51a5f0(b2, time);
        store(b2);
        trs_51a5f0(b3, time);
        store(b3);
        return;
    }
    driving::pc_matrix_translate_vector(s_, rest_translation(m_, b2));  // 1
    CourseProbe target;  // 2
    // Mode 1 replaces the keyed target with a fixed point; mode 2 keeps the keyed one but caps its
    // height at the fixed point's y.
    const u32 mode = m_.u32(b4 + kTargetMode);
    if (mode == 1) {
        target = {m_.f32(b4 + kFixedTarget), m_.f32(b4 + kFixedTarget + 4), m_.f32(b4 + kFixedTarget + 8)};
    } else {
        float t[3];
        evaluate3_519920(track(b4, 0), t, time);
        target = {t[0], t[1], t[2]};
        const float cap = m_.f32(b4 + kFixedTarget + 4);
        if (mode == 2 && target.y >= cap) target.y = cap;
    }
    // The override holds for one evaluation and must be requested again before each one.
    m_.put32(b4 + kTargetMode, 0);
    const CourseProbe local = ik_target(b4, target, flags);  // 3
    const X87 x(local.x), y(local.y), z(local.z);
    const X87 D = X87(rd(driving::x87_sqrt((z * z + y * y) + x * x)));
    // The bones lie along their local x axis, so the rest x offset of each following bone is the
    // length of the one before it.
    const X87 K(m_.f32(track(b3, 0) + 64)), L(m_.f32(track(b4, 0) + 64));  // 4
    // A target out of reach would give a cosine beyond 1; clamping straightens the limb toward it
    // instead of feeding a negative number to the square root.
    auto clamp = [](float v) { return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v); };
    // Law of cosines for the angle between the upper bone and the line to the target. Lengths 3
    // and 4 with a target at 5 give (25 + 9 - 16) / 30 = 0.6.
    const float c1 = clamp(rd(((D * D + K * K) - L * L) / ((K * D) * X87(2.0f))));
    float s1 = rd(driving::x87_sqrt(X87(1.0f) - X87(c1) * X87(c1)));
    const std::uint8_t bend = m_.u8(b3 + 69);
    // Bend 0 flips the first angle and bend 1 the second. The two must have opposite signs, or the
    // second bone would swing away from the target.
    if (bend == 0) s1 = -s1;
    // The x axis is first laid on the line to the target; the bend is then a turn about z within
    // that frame.
    aim_519870(local);
    multiply(rows(c1, s1, 0, -s1, c1, 0, 0, 0, 1));
    scale_of(b2);  // 5
    store(b2);
    driving::pc_matrix_translate_vector(s_, rest_translation(m_, b3));  // 6
    const float c2 = clamp(rd(((K * K + L * L) - D * D) / ((K * L) * X87(2.0f))));
    float s2 = rd(driving::x87_sqrt(X87(1.0f) - X87(c2) * X87(c2)));
    if (bend == 1) s2 = -s2;
    // c2 is the cosine of the inner angle at the joint, while the bone turns by the rest of the
    // half circle, hence -c2. A straight limb has c2 = -1 and gets a unit matrix.
    multiply(rows(-c2, s2, 0, -s2, -c2, 0, 0, 0, 1));
    scale_of(b3);  // 7
    store(b3);
}

CourseProbe Engine::ik_target(u32 bone, CourseProbe p, u32 flags) {
    // With flag bit 1 the target is given relative to the current matrix and is brought into model
    // space first; otherwise it is there already.
    CourseProbe t = (flags & 1) != 0 ? driving::pc_matrix_point(s_, p) : p;
    m_.putf(bone + kTarget, t.x);
    m_.putf(bone + kTarget + 4, t.y);
    m_.putf(bone + kTarget + 8, t.z);
    // Blending happens in model space, where the saved target was recorded, and before the inverse
    // takes the point into the joint's own space.
    if (blending()) lerp3(bone + kTarget, bone + kSavedTarget);
    t = {m_.f32(bone + kTarget), m_.f32(bone + kTarget + 4), m_.f32(bone + kTarget + 8)};
    std::array<float, 16> inverse = current(s_);
    driving::pc_d3dx_matrix_inverse(driving::Bytes(inverse.data(), 64), nullptr, driving::Bytes(inverse.data(), 64));
    return driving::pc_transform_point(driving::Bytes(inverse.data(), 64), t);
}

void Engine::aim_519870(CourseProbe p) {
    const X87 x(p.x), y(p.y), z(p.z);
    // Turns x toward the target about z, then tilts it by z. For (3, 4, 12), r is 5 and n is 13,
    // giving cosine 0.6 and sine 0.8, then 5/13 and 12/13. x and y must not both be 0, since r is
    // a divisor.
    const X87 xy = x * x + y * y;
    const X87 r = driving::x87_sqrt(xy);
    const X87 o = X87(1.0f) / r;
    multiply(rows(rd(x * o), rd(y * o), 0, rd(-y * o), rd(x * o), 0, 0, 0, 1));
    const X87 n = driving::x87_sqrt(z * z + xy);
    const float c = rd((xy * o) / n), s = rd(z / n);
    multiply(rows(c, 0, s, 0, 1, 0, -s, 0, c));
}

void Engine::blend_rotation_519dd0(float* a, const float* b, float f) {
    // Angles are blended through matrices, so 350 and 10 degrees meet near 0 instead of passing
    // through 180.
    auto build = [&](const float* r) {
        driving::pc_matrix_push_unit(s_);
        driving::pc_matrix_rotate_z(s_, r[2]);
        driving::pc_matrix_rotate_y(s_, r[1]);
        driving::pc_matrix_rotate_x(s_, r[0]);
        std::array<float, 16> out = current(s_);
        driving::pc_matrix_pop(s_);
        return out;
    };
    const std::array<float, 16> A = build(a), B = build(b);
    const X87 F(f), G = X87(1.0f) - X87(f);
    float X[3], Y[3], Z[3], Y2[3];
    for (u32 i = 0; i < 3; ++i) {
        // X and Y are the first two matrix columns, each mixed with weight f for a and 1 - f for
        // b. The mix is neither unit length nor square, which the cross products and normalise
        // repair.
        X[i] = rd(F * X87(A[4 * i]) + G * X87(B[4 * i]));
        Y[i] = rd(G * X87(B[4 * i + 1]) + F * X87(A[4 * i + 1]));
    }
    auto cross = [](const float* u, const float* v, float* out) {
        out[0] = rd(X87(u[1]) * X87(v[2]) - X87(u[2]) * X87(v[1]));
        out[1] = rd(X87(u[2]) * X87(v[0]) - X87(u[0]) * X87(v[2]));
        out[2] = rd(X87(u[0]) * X87(v[1]) - X87(u[1]) * X87(v[0]));
    };
    cross(X, Y, Z);
    cross(Z, X, Y2);
    auto normalise = [](float* v) {
        const X87 len = driving::x87_sqrt((X87(v[0]) * X87(v[0]) + X87(v[1]) * X87(v[1])) + X87(v[2]) * X87(v[2]));
        // Opposed axes can cancel to almost nothing in the mix; such a vector is left as it is
        // rather than divided by a tiny length.
        if (!(rd(len) > 0.01f)) return;
        for (u32 i = 0; i < 3; ++i) v[i] = rd(X87(v[i]) / len);
    };
    normalise(X);
    normalise(Y2);
    normalise(Z);
    std::array<float, 16> m{};
    for (u32 i = 0; i < 3; ++i) {
        m[4 * i] = X[i];
        m[4 * i + 1] = Y2[i];
        m[4 * i + 2] = Z[i];
    }
    angles_519ce0(a, m);
}

void Engine::angles_519ce0(float* out, const std::array<float, 16>& m) {
    // Reverses a z, y, x build. m[10] is cos x * cos y and m[6] is sin x * cos y, so their
    // quotient gives x within a quarter turn either way, and y takes the full range.
    if (std::fabs(m[10]) > 1e-8f) {
        const float ax = static_cast<float>(driving::x87_atan2(X87(m[6]) * (X87(1.0f) / X87(m[10])), X87(1.0f)));
        const X87 cosx(static_cast<float>(driving::x87_cos(X87(ax))));
        const float ay = static_cast<float>(driving::x87_atan2(-X87(m[2]), (X87(1.0f) / cosx) * X87(m[10])));
        // Past a quarter turn cos y is negative and flips the sign of m[0] and m[1], so both are
        // negated before z is read.
        const float az = std::fabs(ay) < kHalfPi ? static_cast<float>(driving::x87_atan2(X87(m[1]), X87(m[0])))
                                                 : static_cast<float>(driving::x87_atan2(-X87(m[1]), -X87(m[0])));
        out[0] = ax, out[1] = ay, out[2] = az;
    } else if (std::fabs(m[6]) > 1e-8f) {
        // cos x is 0 here, so x is fixed at a quarter turn, and y and z come from the elements
        // that survive.
        out[0] = kHalfPi;
        out[1] = static_cast<float>(driving::x87_atan2(-X87(m[2]), X87(m[6])));
        out[2] = static_cast<float>(driving::x87_atan2(X87(m[8]), -X87(m[9])));
    } else {
        // With cos y at 0, x and z turn about the same axis. x is set to 0 and z carries the whole
        // turn.
        out[0] = 0.0f;
        out[2] = static_cast<float>(driving::x87_atan2(-X87(m[4]), X87(m[5])));
        out[1] = m[2] > 0.0f ? -kHalfPi : kHalfPi;
    }
}

// ---------------------------------------------------------------------------
// The pose save before a connect.

void Engine::save_51b260(u32 bone, u32 depth) {
    // Follows the same types as bone_51b420 and copies the pose fields that the last evaluation
    // wrote. Bones of type 3 have no saved pose of their own.
    enter(depth);
    switch (m_.u8(bone + 68)) {
    case 0: case 1:
        save_519e60(bone);
        break;
    case 4:
        save_rotation(bone);
        for (u32 i = 0; i < 3; ++i) m_.put32(bone + kSavedScale + 4 * i, m_.u32(bone + kScale + 4 * i));
        break;
    case 2:
        save_519e60(bone);
        save_chain(bone);
        break;
    default:
        break;
    }
    const std::int8_t children = static_cast<std::int8_t>(m_.u8(bone + 71));
    const u32 list = m_.u32(bone + kChildren);
    for (std::int32_t j = 0; j < children; ++j) save_51b260(m_.u32(list + 4 * static_cast<u32>(j)), depth + 1);
}

void Engine::save_chain(u32 root) {
    auto save_scale = [&](u32 bone) {
        for (u32 i = 0; i < 3; ++i) m_.put32(bone + kSavedScale + 4 * i, m_.u32(bone + kScale + 4 * i));
    };
    const u32 b2 = first_child(m_, root);
    const u32 b3 = first_child(m_, b2);
    if (m_.u8(root + 69) == 1) {
        // The same choice as in chain(), made on the old motion's key counts, so this must run
        // before the new motion's tracks are loaded.
        if (animated(m_, b3)) {
            save_ik_target(b3);
            save_scale(b2);
        } else {
            save_519e60(b2);
        }
        return;
    }
    if (m_.u8(root + 69) != 2) return;
    const u32 b4 = first_child(m_, b3);
    if (animated(m_, b4)) {
        save_ik_target(b4);
        save_scale(b2);
        save_scale(b3);
    } else {
        save_519e60(b2);
        save_519e60(b3);
    }
}

void Engine::save_519e60(u32 bone) {
    const u32 index = m_.u32(bone + kIndex);
    // For the translation bone the root's movement is taken out: the translation is turned back by
    // the yaw and then shifted by minus the root offset. Other bones are copied unchanged.
    if (index != m_.u32(kHeightBone) && index == m_.u32(kTranslationBone)) {
        driving::pc_matrix_push_unit(s_);
        driving::pc_matrix_translate_vector(
            s_, {rd(-X87(m_.f32(kRootOffset))), rd(-X87(m_.f32(kRootOffset + 4))), rd(-X87(m_.f32(kRootOffset + 8)))});
        driving::pc_matrix_rotate_y(s_, rd(-X87(m_.f32(kYaw))));
        driving::pc_matrix_translate_vector(s_, {m_.f32(bone + kTranslation), m_.f32(bone + kTranslation + 4),
                                                 m_.f32(bone + kTranslation + 8)});
        const CourseProbe t = driving::pc_matrix_translation(s_);
        driving::pc_matrix_pop(s_);
        m_.putf(bone + kSavedTranslation, t.x);
        m_.putf(bone + kSavedTranslation + 4, t.y);
        m_.putf(bone + kSavedTranslation + 8, t.z);
    } else {
        for (u32 i = 0; i < 3; ++i)
            m_.put32(bone + kSavedTranslation + 4 * i, m_.u32(bone + kTranslation + 4 * i));
    }
    save_rotation(bone);
    for (u32 i = 0; i < 3; ++i) m_.put32(bone + kSavedScale + 4 * i, m_.u32(bone + kScale + 4 * i));
}

void Engine::save_rotation(u32 bone) {
    const u32 index = m_.u32(bone + kIndex);
    float r[3] = {m_.f32(bone + kRotation), m_.f32(bone + kRotation + 4), m_.f32(bone + kRotation + 8)};
    const float yaw = m_.f32(kYaw);
    if (index == m_.u32(kHeightBone)) {
        // as is
    } else if (index == m_.u32(kYawBone)) {
        // The yaw bone just loses the yaw, wrapped into half a turn either way: 3 minus -1 is 4,
        // which becomes about -2.28.
        float y = rd(X87(r[1]) - X87(yaw));
        // The game turns by whole turns until the angle is in range; a
        // turn that changes nothing (an infinite or huge angle) would never
        // end, so at most 65,536 turns are taken.
        for (u32 n = 0; y > kPi && n < kWalkLimit; ++n) y = rd(X87(y) - X87(kTwoPi));
        for (u32 n = 0; y < -kPi && n < kWalkLimit; ++n) y = rd(X87(y) + X87(kTwoPi));
        // Both ends of the range are the same direction, so values next to either one are stored
        // as plus pi.
        if (std::fabs(y) >= 3.1415827f) y = kPi;
        r[1] = y;
    } else if (index == m_.u32(kRotationBone)) {
        driving::pc_matrix_push_unit(s_);
        // The reverse yaw goes in front of the bone's rotation, which cannot be done on one angle,
        // so the angles are taken from the combined matrix.
        driving::pc_matrix_rotate_y(s_, rd(-X87(yaw)));
        driving::pc_matrix_rotate_z(s_, r[2]);
        driving::pc_matrix_rotate_y(s_, r[1]);
        driving::pc_matrix_rotate_x(s_, r[0]);
        const std::array<float, 16> m = current(s_);
        driving::pc_matrix_pop(s_);
        angles_519ce0(r, m);
    }
    for (u32 i = 0; i < 3; ++i) m_.putf(bone + kSavedRotation + 4 * i, r[i]);
}

void Engine::save_ik_target(u32 bone) {
    const u32 index = m_.u32(bone + kIndex);
    // Here the root offset comes off first and the turn by minus yaw follows, the opposite order
    // to save_519e60.
    const CourseProbe t{rd(X87(m_.f32(bone + kTarget)) - X87(m_.f32(kRootOffset))),
                        rd(X87(m_.f32(bone + kTarget + 4)) - X87(m_.f32(kRootOffset + 4))),
                        rd(X87(m_.f32(bone + kTarget + 8)) - X87(m_.f32(kRootOffset + 8)))};
    CourseProbe out = t;
    const float yaw = m_.f32(kYaw);
    if (yaw != 0.0f && index != m_.u32(kTranslationBone) && index != m_.u32(kRotationBone)) {
        driving::pc_matrix_push_unit(s_);
        driving::pc_matrix_rotate_y(s_, rd(-X87(yaw)));
        driving::pc_matrix_translate_vector(s_, t);
        out = driving::pc_matrix_translation(s_);
        driving::pc_matrix_pop(s_);
    }
    m_.putf(bone + kSavedTarget, out.x);
    m_.putf(bone + kSavedTarget + 4, out.y);
    m_.putf(bone + kSavedTarget + 8, out.z);
}

}  // namespace robots_detail

// ---------------------------------------------------------------------------
// The five game routines.

using robots_detail::Engine;

std::uint32_t rob_motion_set_motion_4f2280(PcRaceContext& ctx, std::uint32_t w, std::uint32_t id) {
    return Engine(ctx).set_motion(w, id);
}

void rob_motion_set_frame_4f1d30(PcRaceContext& ctx, std::uint32_t w, float frame) {
    Engine(ctx).set_frame(w, frame);
}

std::uint32_t rob_motion_set_loop_4f1e60(PcRaceMemory& m, std::uint32_t w, std::uint32_t count) {
    // 0 and 1 both play to the end and stop; a negative count loops without end. set_frame looks
    // at the count on its next call.
    m.put32(w + 156, count);
    return count;
}

void rob_motion_connect_4f2320(PcRaceContext& ctx, std::uint32_t w, std::uint32_t id, float s, float d) {
    Engine e(ctx);
    PcRaceMemory& m = ctx.memory;
    // A blend shorter than one frame is a plain cut; the start frame s is not used then.
    if (d < 1.0f) {  // 1
        e.set_motion(w, id);
        return;
    }
    m.put32(w + 32, m.u32(w + 4));  // 2
    m.put32(w + 36, id);
    m.put32(kMotionEngineMode, 4);
    const std::uint32_t bones = m.u32(w + 116);
    if (bones != 0) {
        e.walk_bones = m.u16(w + 104);
        e.walked = 0;
        // Must come before the new keys are loaded, because saving a chain looks at the old tracks
        // to decide what to keep.
        e.save_51b260(bones, 0);
    }
    m.put32(kMotionEngineMode, 0);
    const std::int32_t group = static_cast<std::int32_t>(id) >> 16;  // 3
    const std::uint32_t base = m.u32(0x84DD68 + 4 * static_cast<std::uint32_t>(group));
    // From here the tracks belong to the new motion, while the old one lives on as the saved pose.
    // The blend therefore starts from a still pose, not a moving one.
    e.keys_520750(w, base + 24 * (id & 0x7FFF), base);
    const std::uint32_t list = m.u32(m.u32(0x84D970) + 16 * static_cast<std::uint32_t>(group) + 4);
    m.put32(w + 160, m.u32(list + 4 * (id & 0xFFFF)));
    m.put32(w + 4, id);  // 4
    m.putf(w + 12, s);
    m.putf(w + 16, s);
    m.putf(w + 48, s);
    // +40 and +44 are the blend clock, current and next; +56 is the length it runs to.
    m.putf(w + 40, 0.0f);
    m.putf(w + 44, 0.0f);
    m.put32(w + 8, (m.u32(w + 8) & ~0x3Du) | 0x10);
    m.putf(w + 56, d);
    m.put32(w + 52, m.u32(w + 24));
    for (std::uint32_t o = 60; o <= 80; o += 4) m.put32(w + o, 0);
}

void rob_motion_calc_4f2520(PcRaceContext& ctx, std::uint32_t w) {
    using driving::X87;
    PcRaceMemory& m = ctx.memory;
    if (m.u32(w + 84) == 0) return;  // 1
    Engine e(ctx);
    const float advance = (X87(m.f32(kMotionFrameStep)) * X87(m.f32(w + 24))).stored();  // 2
    if ((m.u32(w + 8) & 0x10) != 0) {  // 3
        m.put32(w + 40, m.u32(w + 44));
        // With length 20 and an advance of 1, the factors run 0, 0.05 and so on up to 0.95, so the
        // first blended pose equals the saved one.
        const float factor = (X87(m.f32(w + 40)) / X87(m.f32(w + 56))).stored();
        // +12 does not move during the blend, so the new motion is held at its start frame until
        // the blend is over.
        e.calc_bones(w, m.f32(w + 12), true, factor);
        const float blend = (X87(advance) + X87(m.f32(w + 40))).stored();
        m.putf(w + 44, blend);
        m.put32(w + 8, (m.u32(w + 8) & ~9u) | (m.u32(w + 156) != 0 ? 1u : 0u));
        if (blend >= m.f32(w + 56)) {
            m.put32(w + 8, m.u32(w + 8) & ~0x18u);
            // set_motion zeroes the loop count, so the count chosen after the connect is carried
            // across it.
            const std::uint32_t loops = m.u32(w + 156);
            e.set_motion(w, m.u32(w + 36));
            e.set_frame(w, m.f32(w + 48));
            m.put32(w + 156, loops);
        }
    } else {  // 4
        float current = m.f32(w + 16);
        // A frame beyond the motion's own length is pulled back before it is evaluated.
        if (current > m.f32(w + 28)) {
            current = m.f32(w + 28);
            m.putf(w + 16, current);
        }
        m.putf(w + 12, current);
        e.calc_bones(w, current, false, 0.0f);
        // The step comes after evaluation, so a newly set motion shows frame 0 first and the end
        // bits describe the next frame.
        e.set_frame(w, (X87(advance) + X87(m.f32(w + 12))).stored());
    }
    // Kept last, since the set_motion that ends a blend clears this bit within the same call.
    m.put32(w + 8, m.u32(w + 8) | 0x20);  // 5
}

}  // namespace velora::platform
