// SPRANI scene playback over the 2D sprite state, following the game's
// routines 0x429460 (component render), 0x429350 (layer), 0x429220 (layer
// matrix), 0x48B970 (keyframe track), 0x48BCF0 (component time window) and
// 0x428BD0 (footage part of a layer), plus the pool sprite canvas (0x429010)
// and the sprite pool display (0x428170).
//
// The animation's records are read and written through their guest
// addresses under the 2D access rule, so a broken file faults instead of
// reaching foreign memory. The game recurses without bounds through parent
// chains and nested components; here a chain longer than 64 layers, a
// nesting deeper than the nine-entry save stack and more than 65,536 layer
// visits in one render each fault {0x429460, layer}, which the render
// counts and unwinds like any other fault.
#include "race/sprite_2d_playback.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <exception>

#include "bridge/bytes.h"
#include "bridge/checked_convert.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "d3d9/pc_d3d9_device.h"
#include "install/pack_bytes.h"
#include "race/race_local.h"
#include "runtime/frontend_records.h"

namespace velora::platform {

namespace {

using driving::Bytes;
using driving::PcMatrixStack;
using driving::X87;
using sprite2d::Ctx;
using Matrix = std::array<float, 16>;

// These words identify the place a fault is charged to. The render, track, footage and canvas
// values also serve as the context's running x86 word, while the others are thrown directly at a
// particular check.
constexpr std::uint32_t kRender = 0x429460;
constexpr std::uint32_t kTrack = 0x48B970;
constexpr std::uint32_t kFootage = 0x428BD0;
constexpr std::uint32_t kCanvas = 0x429010;
constexpr std::uint32_t kNegativeFrame = 0x48BBDE;
constexpr std::uint32_t kTextureIndex = 0x42A052;
constexpr std::uint32_t kTextureSize = 0x42DE2B;
constexpr std::uint32_t kMissingRoot = 0x4281CE;
// Guest address of the mask ring's first record. A masked quad stores this base plus slot times
// the record size, so slot numbering here has to match the layout of mask_ring.
constexpr std::uint32_t kMaskRingGuest = 0x986B34;
// Strides of the contiguous layer, component and frame arrays; element i sits at the array's
// address plus i times the stride.
constexpr std::uint32_t kLayerSize = 76;
constexpr std::uint32_t kComponentSize = 36;
constexpr std::uint32_t kFrameSize = 20;
constexpr std::uint32_t kNoTexture = 0xFFFFFFFFu;

using race_local::kIdentity;
// The game's degrees-to-radians factor, a single.
constexpr float kDegree = 0.017453292f;

// The context of one render: the layer visits counted against the limit.
struct Playback : Ctx {
    std::uint32_t visits = 0;
};

// Runs a stretch of a routine under another x86 word; the word comes back
// when the stretch ends normally (after a fault the render drops the whole
// context).
class Word {
public:
    // The old word is saved before the constructor body overwrites it, so nested stretches restore
    // in reverse order.
    Word(Ctx& ctx, std::uint32_t x86) : ctx_(ctx), saved_(ctx.x86) { ctx.x86 = x86; }
    ~Word() { ctx_.x86 = saved_; }
    Word(const Word&) = delete;
    Word& operator=(const Word&) = delete;

private:
    Ctx& ctx_;
    std::uint32_t saved_;
};

// The read and write helpers below go through here, each passing the exact number of bytes it
// touches, so the access rule sees the real extent.
std::uint8_t* at(Ctx& ctx, std::uint32_t address, std::uint32_t length) {
    return sprite2d::guest(ctx, address, length);
}
// Little-endian and sign-extended: bytes FF FF read as -1, which matters for start times and
// tangents below zero.
std::int16_t r16(Ctx& ctx, std::uint32_t a) {
    const std::uint8_t* p = at(ctx, a, 2);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}
std::uint32_t r32(Ctx& ctx, std::uint32_t a) { return pack_bytes::le32(at(ctx, a, 4)); }
std::int32_t ri32(Ctx& ctx, std::uint32_t a) { return static_cast<std::int32_t>(r32(ctx, a)); }
float rf(Ctx& ctx, std::uint32_t a) { return pack_bytes::lef(at(ctx, a, 4)); }
void w16(Ctx& ctx, std::uint32_t a, std::int32_t v) {
    std::uint8_t* p = at(ctx, a, 2);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void w32(Ctx& ctx, std::uint32_t a, std::uint32_t v) { Bytes::store32(at(ctx, a, 4), v); }
void wf(Ctx& ctx, std::uint32_t a, float v) { w32(ctx, a, std::bit_cast<std::uint32_t>(v)); }

// Truncation toward zero of an x87 value; NaN and values outside the
// 32-bit range give the integer indefinite.
std::int32_t truncate(X87 v) { return driving::truncate_or(v.value); }

using race_local::multiply;

void translate_xy(PcMatrixStack& stack, float x, float y) {
    Matrix m = kIdentity;
    m[12] = x;
    m[13] = y;
    multiply(stack, m);
}

// 1 / 2^(shift & 31), the power formed as a signed 32-bit integer (a shift
// of 31 gives -2^-31).
X87 shift_scale(std::uint8_t shift) {
    // A shift of 4 gives 1/16, so a stored key value of 320 becomes 20.
    const std::int32_t power = static_cast<std::int32_t>(1u << (shift & 31));
    return X87(1.0f) / X87(power);
}

// Keyframe track 0x48B970 at time t. False when the track has no key: the
// layer value then stays as it is.
bool track_48b970(Ctx& ctx, std::uint32_t track, float t, X87& out) {
    const Word word(ctx, kTrack);
    // Track layout as read here: key count at +0, cursor at +2, value shift at +4, tangent shift
    // at +5, then 8-byte keys from +6. The cursor counts in fours, so cursor / 4 is the key index.
    const std::int32_t count = r16(ctx, track);
    if (count < 1) return false;
    std::int32_t cursor = r16(ctx, track + 2);
    const X87 vs = shift_scale(at(ctx, track + 4, 1)[0]);
    const X87 ts = shift_scale(at(ctx, track + 5, 1)[0]);
    // Field offsets within a key are 0 for time, 2 for value, 4 for the slope arriving at the key
    // and 6 for the slope leaving it.
    auto key = [&](std::int32_t j, std::uint32_t field) {
        return X87(r16(ctx, track + 6 + 8 * static_cast<std::uint32_t>(j) + field));
    };
    const X87 time(t);
    // The cursor is kept in the track between calls, so the search resumes where the last one
    // ended and steps back first if time moved backwards. With keys at 0, 10 and 20, cursor 8 and
    // time 5, it steps to 4 and then 0; the forward loop then moves it to 4, the segment from key
    // 0 to key 1.
    while (time < key(cursor / 4, 0) && cursor >= 1) {
        cursor -= 4;
        w16(ctx, track + 2, cursor);
    }
    const std::int32_t end = 4 * count;
    // The bound is tested before the key is read, so the loop does not read past the last key. A
    // time exactly on a key stops there, because the comparison is strict.
    while (cursor < end && time > key(cursor / 4, 0)) {
        cursor += 4;
        w16(ctx, track + 2, cursor);
    }
    // Past the last key the final value is held and the cursor is parked on that key, leaving a
    // valid start for the next call.
    if (cursor >= end) {
        w16(ctx, track + 2, cursor - 4);
        out = vs * key(count - 1, 2);
        return true;
    }
    // The time is not beyond the first key, so there is no earlier key to interpolate from and the
    // first value is held.
    if (cursor == 0) {
        w16(ctx, track + 2, 0);
        out = vs * key(0, 2);
        return true;
    }
    const std::int32_t k = cursor / 4;
    const X87 p0 = vs * key(k - 1, 2);
    // Compares the raw key fields before scaling. When both the values and the facing slopes
    // match, the earlier value is returned without evaluating the curve, even if the slopes are
    // not zero.
    if (key(k - 1, 2) == key(k, 2) && key(k - 1, 6) == key(k, 4)) {
        out = p0;
        return true;
    }
    // Cubic Hermite interpolation between keys k - 1 and k. The slope weights h10 and h11 already
    // contain the segment length, so slopes are per unit of time. For keys 10 apart and d = 5: a =
    // 0.25, b = 1.25, c = 2.5, giving h11 = -1.25, h10 = 1.25, h01 = 0.5 and h00 = 0.5. Regrouping
    // the terms can change the rounding.
    const X87 d = time - key(k - 1, 0);
    const X87 inv = X87(1.0f) / (key(k, 0) - key(k - 1, 0));
    const X87 a = (d * d) * (inv * inv);
    const X87 b = d * a;
    const X87 c = (d * d) * inv;
    const X87 h11 = b - c;
    const X87 h10 = (h11 - c) + d;
    const X87 h01 = (a * X87(3.0f)) - ((inv * b) * X87(2.0f));
    const X87 h00 = (((inv * b) * X87(2.0f)) - (a * X87(3.0f))) + X87(1.0f);
    out = (((h10 * (ts * key(k - 1, 6))) + ((vs * key(k, 2)) * h01)) + ((ts * key(k, 4)) * h11)) + (h00 * p0);
    return true;
}

// Component time window 0x48BCF0.
bool window_48bcf0(Playback& ctx, std::uint32_t component, float t) {
    if (component == 0) return false;
    if (t < rf(ctx, component + 4)) return false;
    return t < rf(ctx, component + 8);
}

// The transform of one layer (its tracks first) multiplied into the current
// matrix and the transform state.
void apply_layer(Playback& ctx, std::uint32_t layer, float t) {
    // Bit i of the mask ties together the track address at +48 + 4i and the float at +24 + 4i. In
    // order, the floats are x, y, x scale, y scale, rotation and opacity.
    const std::uint8_t mask = at(ctx, layer + 73, 1)[0];
    for (std::uint32_t i = 0; i < 6; ++i) {
        if (!(mask >> i & 1)) continue;
        const std::uint32_t track = r32(ctx, layer + 48 + 4 * i);
        X87 value;
        // The sampled value is written into the layer record itself, so it persists there; a track
        // without keys leaves the earlier value in place.
        if (track_48b970(ctx, track, t, value)) wf(ctx, layer + 24 + 4 * i, value.stored());
    }
    PcMatrixStack& stack = *ctx.stack;
    // These reads must follow the track loop, or the layer would be placed with the values of the
    // previous evaluation.
    const float x = rf(ctx, layer + 24);
    const float y = rf(ctx, layer + 28);
    const float scale_x = rf(ctx, layer + 32);
    const float scale_y = rf(ctx, layer + 36);
    const float rho = (X87(rf(ctx, layer + 40)) * X87(kDegree)).stored();
    const float pivot_x = rf(ctx, layer + 16);
    const float pivot_y = rf(ctx, layer + 20);
    // Matrix products do not commute, so the sequence of position, rotation, scale and negative
    // pivot has to stay as it is.
    translate_xy(stack, x, y);
    const float c = static_cast<float>(std::cos(static_cast<double>(rho)));
    const float s = static_cast<float>(std::sin(static_cast<double>(rho)));
    Matrix rotation = kIdentity;
    rotation[0] = c;
    rotation[1] = s;
    rotation[4] = -s;
    rotation[5] = c;
    multiply(stack, rotation);
    Matrix scaling = kIdentity;
    // Scales are stored as percentages: 150 becomes 1.5.
    scaling[0] = (X87(scale_x) * X87(0.01f)).stored();
    scaling[5] = (X87(scale_y) * X87(0.01f)).stored();
    multiply(stack, scaling);
    translate_xy(stack, -pivot_x, -pivot_y);
    PcSprite2dState& st = ctx.state;
    // Rotation and scale are also accumulated apart from the matrix, adding angles in radians and
    // multiplying scales down the chain. The footage quad takes its scale fields from these
    // totals.
    st.rotation = (X87(st.rotation) + X87(rho)).stored();
    st.scale_x = ((X87(st.scale_x) * X87(scale_x)) * X87(0.01f)).stored();
    st.scale_y = ((X87(st.scale_y) * X87(scale_y)) * X87(0.01f)).stored();
}

// Layer matrix 0x429220: the parent chain from the top, then the layer.
void matrix_429220(Playback& ctx, std::uint32_t layer, float t) {
    std::array<std::uint32_t, kSpraniParentLimit> chain;
    std::uint32_t n = 0;
    for (std::uint32_t l = layer; l != 0; l = r32(ctx, l + 12)) {
        // Tested before the store, so the array cannot overflow and a parent chain that loops back
        // on itself still ends.
        if (n == kSpraniParentLimit) throw Fault{kRender, l};
        chain[n++] = l;
    }
    while (n > 0) apply_layer(ctx, chain[--n], t);
}

// The footage part of a layer (0x428BD0): its current frame, then its quad.
void footage_428bd0(Playback& ctx, std::uint32_t footage, std::uint8_t flags, float lt, float la, std::uint32_t pr) {
    const Word word(ctx, kFootage);
    PcSprite2dState& st = ctx.state;
    const std::int32_t n = ri32(ctx, footage + 12);
    const std::uint32_t frames = r32(ctx, footage + 16);
    // The chosen texture id is written to +20 of the footage record and read back below. A single
    // frame needs no rate, and an empty list stores the no-texture mark.
    if (n < 1) {
        w32(ctx, footage + 20, kNoTexture);
    } else if (n == 1) {
        w32(ctx, footage + 20, r32(ctx, frames));
    } else {
        const X87 rate(static_cast<float>(ri32(ctx, footage + 8)));
        // The small addition lets a product just under a whole number reach its frame: 2.9999
        // becomes 3.0009 and selects frame 3. NaN or an out-of-range product truncates to the most
        // negative integer and so takes the fault below.
        const std::int32_t k = truncate((X87(lt) * rate) + X87(0.001));
        if (k < 0) throw Fault{kNegativeFrame, static_cast<std::uint32_t>(k)};
        // Times past the end hold the last frame: with 5 frames, k = 7 selects index 4.
        const std::uint32_t index = static_cast<std::uint32_t>(k < n ? k : n - 1);
        w32(ctx, footage + 20, r32(ctx, frames + kFrameSize * index));
    }
    const std::uint32_t id = r32(ctx, footage + 20);
    if (id == kNoTexture || n <= 0) return;

    // The id's high half is the bank and its low half the texture: 0x00210003 means texture 3 of
    // bank 33. A bank that is not ready is skipped quietly, whereas an index beyond its texture
    // list faults.
    const std::uint32_t bank = id >> 16;
    if (bank >= kSpriteBankCount || st.banks[bank].state != 2) return;
    const std::vector<std::uint32_t>& textures = st.banks[bank].textures;
    if ((id & 0xFFFF) >= textures.size()) throw Fault{kTextureIndex, id};
    const std::uint32_t handle = textures[id & 0xFFFF];
    if (handle == 0) return;

    PcQuadRecord record{};
    std::uint8_t* r = record.data();
    // Truncated, then cut to one byte: 0.5 gives 127 and 1.0 gives 255, while 1.5 gives 382, which
    // wraps to 126. The colour's own top byte is discarded on the next line.
    const std::uint32_t alpha = static_cast<std::uint32_t>(truncate(X87(la) * X87(255.0f))) & 0xFF;
    Bytes::store32(r + 4, alpha << 24 | (st.colour & 0xFFFFFF));
    // Bit 4 of the layer flags is inverted into the quad: clear gives 0x45, set gives 0x41. If
    // both depth flags are set, the read flag wins.
    std::uint32_t quad_flags = (flags & 4u) ^ 0x45u;
    if (st.depth_read_flag != 0) {
        quad_flags |= 0x100000;
    } else if (st.depth_write_flag != 0) {
        quad_flags |= 0x200000;
    }
    Bytes::store32(r + 8, quad_flags);
    Bytes::store32(r + 12, handle);
    Bytes::store32(r + 16, 1);
    // The matrix is copied into the record, so the quad keeps its transform after the layer pops
    // the stack.
    std::memcpy(r + 20, ctx.stack->current().data, 64);
    const float w = static_cast<float>(ri32(ctx, footage + 0));
    const float h = static_cast<float>(ri32(ctx, footage + 4));
    // Corners are in the footage's own units from its origin. Each takes 12 bytes in the record,
    // and the third float of each stays zero from the initialisation above.
    const float corners[4][2] = {{0, 0}, {0, h}, {w, 0}, {w, h}};
    for (int i = 0; i < 4; ++i) {
        std::memcpy(r + 84 + 12 * i, &corners[i][0], 4);
        std::memcpy(r + 88 + 12 * i, &corners[i][1], 4);
    }
    // The rectangle comes from the first frame record whichever frame was selected; the selection
    // above changes the texture id alone.
    const float f4 = rf(ctx, frames + 4);
    const float f8 = rf(ctx, frames + 8);
    const float f12 = rf(ctx, frames + 12);
    const float f16 = rf(ctx, frames + 16);
    std::uint32_t tw = 0, th = 0;
    if (!ctx.device || !ctx.device->texture_level_size(handle, 0, tw, th)) throw Fault{kTextureSize, id};
    // Dividing by the level 0 size turns texels into texture coordinates, and the vertical axis is
    // flipped: 64 in a texture 256 high gives 1 - 0.25 = 0.75.
    const X87 inv_w = X87(1.0f) / X87(tw);
    const X87 inv_h = X87(1.0f) / X87(th);
    const float ua = (X87(f12) * inv_w).stored();
    const float ub = (X87(f4) * inv_w).stored();
    const float va = (X87(1.0f) - X87(f8) * inv_h).stored();
    const float vb = (X87(1.0f) - X87(f16) * inv_h).stored();
    const float pairs[4][2] = {{ua, va}, {ua, vb}, {ub, vb}, {ub, va}};
    std::memcpy(r + 132, pairs, 32);
    std::memcpy(r + 164, &st.scale_x, 4);
    std::memcpy(r + 168, &st.scale_y, 4);
    Bytes::store32(r + 172, 3);
    Bytes::store32(r + 176, 3);

    const float priority = static_cast<float>(pr);
    // The remainder keeps the slot inside the ring even if the stored index is not.
    const std::uint32_t slot = st.mask_index % kSpriteMaskSlots;
    // A mask quad is parked in the ring instead of being queued, and waits for the next footage
    // quad to reach this point. If another flagged layer arrives while one is waiting, it falls
    // through and is drawn as the masked quad.
    if ((flags & 8) && st.mask_pending == 0) {
        std::memcpy(st.mask_ring.data() + kSpriteQuadRecordSize * slot, r, kSpriteQuadRecordSize);
        st.mask_pending = 1;
        st.mask_alpha = la;
        return;
    }
    // This quad consumes the waiting mask by storing the guest address of its ring record. The
    // index then advances, so the next mask leaves that record alone until the ring wraps.
    if (st.mask_pending != 0) {
        Bytes::store32(r + 8, quad_flags | 0xC0000);
        Bytes::store32(r + 180, kMaskRingGuest + kSpriteQuadRecordSize * slot);
        sprite2d::queue_42d0c0(ctx, record, priority);
        st.mask_index = (slot + 1) % kSpriteMaskSlots;
        st.mask_pending = 0;
        return;
    }
    sprite2d::queue_42d0c0(ctx, record, priority);
}

// Layer 0x429350.
void layer_429350(Playback& ctx, std::uint32_t layer, float t, float parent_alpha, std::uint32_t pr) {
    // Counted before the null checks, so empty layers also use up the visit limit.
    if (++ctx.visits > kSpraniLayerVisits) throw Fault{kRender, layer};
    if (layer == 0) return;
    const std::uint32_t content = r32(ctx, layer + 8);
    if (content == 0) return;
    PcSprite2dState& st = ctx.state;
    if (st.save_depth >= kSpriteSaveDepth) throw Fault{kRender, layer};
    PcMatrixStack& stack = *ctx.stack;
    // The matrix and the rotation and scale totals are saved together and restored together at the
    // end. A fault in between skips that restore and relies on the snapshot taken by the render.
    driving::pc_matrix_push(stack);
    const std::uint32_t depth = st.save_depth;
    st.saved_rotation[depth] = st.rotation;
    st.saved_scale[depth] = {st.scale_x, st.scale_y};
    st.save_depth = depth + 1;

    // Has to run before the opacity at +44 is read below, because one of the tracks may write it.
    // It also runs for layers outside their time range, so their tracks are still sampled.
    matrix_429220(ctx, layer, t);

    const std::uint8_t flags = at(ctx, layer + 72, 1)[0];
    const X87 start(r16(ctx, layer + 0));
    const X87 end(r16(ctx, layer + 2));
    const X87 time(t);
    const bool shown = (flags & 2) && start <= time && time < end;
    // A waiting mask lets a layer through even when it is hidden or out of its time range, so the
    // quad meant to use the mask can still be reached.
    if (shown || st.mask_pending == 1) {
        // Playback speed is fixed point with 4096 as normal. For start 10, offset 3, speed 2048
        // and t = 14, the local time is 4 * 0.5 + 3 = 5.
        const X87 speed = X87(r16(ctx, layer + 6)) / X87(4096.0f);
        const float lt = (((time - start) * speed) + X87(r16(ctx, layer + 4))).stored();
        // Opacity is a percentage multiplied by the parent's: 50 under a parent alpha of 0.5 gives
        // 0.25.
        const float la = ((X87(rf(ctx, layer + 44)) * X87(0.01f)) * X87(parent_alpha)).stored();
        // Bit 1 decides what the content address refers to: set means footage, clear means a
        // nested component whose layers recurse with this layer's local time and alpha.
        if (!(flags & 1)) {
            if (window_48bcf0(ctx, content, lt)) {
                const std::int32_t m = ri32(ctx, content + 28);
                // Children are visited from the highest index down to 0, which sets both the
                // queueing order and which quad picks up a mask. A count of zero or less visits
                // none.
                for (std::int32_t j = m > 0 ? m - 1 : -1; j >= 0; --j) {
                    const std::uint32_t child = r32(ctx, content + 32) + kLayerSize * static_cast<std::uint32_t>(j);
                    layer_429350(ctx, child, lt, la, pr);
                }
            }
        } else {
            footage_428bd0(ctx, content, flags, lt, la, pr);
        }
    }

    st.save_depth = depth;
    st.rotation = st.saved_rotation[depth];
    st.scale_x = st.saved_scale[depth][0];
    st.scale_y = st.saved_scale[depth][1];
    driving::pc_matrix_pop(stack);
}

}  // namespace

// The scene token holds the bank in its high half and the scene number in its low half. The number
// indexes a table of guest addresses at the start of the bank's animation data, and 0 is returned
// when there is no usable scene.
std::uint32_t pc_sprani_scene_root(const PcSprite2dState& state, std::uint32_t scene) {
    const std::uint32_t b = scene >> 16;
    const std::uint32_t k = scene & 0xFFFF;
    if (b >= kSpriteBankCount) return 0;
    const std::vector<std::uint8_t>& table = state.banks[b].animation;
    if (table.empty() || 4ull * k + 4 > table.size()) return 0;
    const std::uint32_t address = pack_bytes::le32(table.data() + 4 * k);
    if (address == 0 || address < kSpriteWindowBase + b * kSpriteWindowSize) return 0;
    // Covers exactly the count and the first component address read below.
    if (!state.anim_ok(address, 8)) return 0;
    // The bank is worked out again from the address, which may lie in a later window than b. The
    // shift by 22 and the mask must describe the same window size.
    const std::uint8_t* s = state.banks[(address - kSpriteWindowBase) >> 22].animation.data() +
                            (address & (kSpriteWindowSize - 1));
    const std::uint32_t count = pack_bytes::le32(s);
    const std::uint32_t first = pack_bytes::le32(s + 4);
    if (count == 0) return 0;
    // The root is the last component of the scene: a count of 3 gives first + 72. This address is
    // not checked here; the render's own reads go through the access rule.
    return first + kComponentSize * (count - 1);
}

void pc_sprani_render_429460(PcSprite2dState& state, PcD3D9Device* device, PcMatrixStack& stack,
                             std::uint32_t root, float time, float alpha, std::uint32_t priority) {
    Playback ctx{{state, device, &stack, kRender}};
    // Snapshot for faults raised at any nesting depth. Unwinding restores the stack position and
    // the transform totals, but quads already queued, track cursors and a waiting mask stay as
    // they are.
    const std::int64_t offset = stack.offset;
    const std::int32_t depth = stack.depth;
    const float rotation = state.rotation;
    const float scale_x = state.scale_x;
    const float scale_y = state.scale_y;
    const std::uint32_t save_depth = state.save_depth;
    auto unwind = [&] {
        stack.offset = offset;
        stack.depth = depth;
        state.rotation = rotation;
        state.scale_x = scale_x;
        state.scale_y = scale_y;
        state.save_depth = save_depth;
    };
    try {
        if (!window_48bcf0(ctx, root, time)) return;
        const std::int32_t n = ri32(ctx, root + 28);
        for (std::int32_t j = n > 0 ? n - 1 : -1; j >= 0; --j) {
            const std::uint32_t layer = r32(ctx, root + 32) + kLayerSize * static_cast<std::uint32_t>(j);
            layer_429350(ctx, layer, time, alpha, priority);
        }
    } catch (const Fault& fault) {
        latch(state, fault.x86, fault.value);
        unwind();
    } catch (const std::exception&) {
        latch(state, kRender, root);
        unwind();
    }
}

void pc_sprite_canvas_429010(PcSprite2dState& state, PcMatrixStack& stack, std::uint32_t root,
                             const std::array<float, 16>& matrix) {
    // No device is needed because this step reads the scene size and sets up the matrix without
    // drawing.
    Ctx ctx{state, nullptr, &stack, kCanvas};
    const std::int16_t width = r16(ctx, root);
    const std::int16_t height = r16(ctx, root + 2);
    const float half_w = (X87(width) * X87(0.5f)).stored();
    const float half_h = (X87(height) * X87(0.5f)).stored();
    // This overwrites the current matrix, so a caller that needs the old one must push first, as
    // the pool display does.
    driving::pc_matrix_identity(stack);
    // The two translations add up to the centre of a 640 by 480 canvas: a 200 by 100 scene gives
    // 220, 190 and then 100, 50, together 320, 240. The slot's matrix sits between the half-size
    // shifts so that it acts about the scene's centre.
    translate_xy(stack, (X87(320.0f) - X87(half_w)).stored(), (X87(240.0f) - X87(half_h)).stored());
    translate_xy(stack, half_w, half_h);
    multiply(stack, matrix);
    translate_xy(stack, -half_w, -half_h);
    // The layers accumulate onto these totals, so each scene must start from no rotation and unit
    // scale.
    state.rotation = 0.0f;
    state.scale_x = 1.0f;
    state.scale_y = 1.0f;
}

void pc_sprite_pool_display_428170(PcSprite2dState& state, PcD3D9Device* device, PcMatrixStack& stack,
                                   FrontendSprites& sprites) {
    for (std::uint32_t g = 0; g < FrontendSprites::kGroups; ++g) {
        const std::uint32_t count = sprites.group_count(g);
        if (count == 0) continue;
        std::uint32_t handled = 0;
        // The scan ends early once as many shown slots have been handled as the group reports,
        // instead of walking the remaining slots.
        for (std::uint32_t k = 0; k < FrontendSprites::kGroupSize && handled < count; ++k) {
            const std::uint32_t index = g * FrontendSprites::kGroupSize + k;
            const FrontendSprite& slot = *sprites.get(index);
            if (slot.in_use != 1 || slot.shown != 1) continue;
            // Counted before the scene lookup, so a slot with a missing scene still counts towards
            // the early stop.
            ++handled;
            // Footage quads take their low 24 colour bits from here, so it has to be set before
            // the render.
            state.colour = slot.colour;
            const std::uint32_t root = pc_sprani_scene_root(state, slot.token);
            if (root == 0) {
                ++state.missing_roots;
                ++state.faults[kMissingRoot];
                continue;
            }
            // A mask left waiting by an earlier slot must not attach to this slot's first quad.
            state.mask_pending = 0;
            driving::pc_matrix_push(stack);
            try {
                pc_sprite_canvas_429010(state, stack, root, slot.matrix);
            } catch (const Fault& fault) {
                // The render has not run yet, so this path undoes its own push before moving on to
                // the next slot.
                latch(state, fault.x86, fault.value);
                driving::pc_matrix_pop(stack);
                continue;
            }
            // The group number serves as the draw priority. The render restores the stack depth
            // even after a fault, so the pop below matches the push, and the slot is then counted
            // as drawn either way.
            pc_sprani_render_429460(state, device, stack, root, slot.frame_time, 1.0f, g);
            driving::pc_matrix_pop(stack);
            ++state.pool_draws;
            sprites.drawn(index);
        }
    }
}

}  // namespace velora::platform
