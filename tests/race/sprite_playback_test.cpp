// SPRANI playback over animations written by the test writer: keyframe
// tracks, layer matrices and parent chains, footage frames and their quad
// records, masks, the faults a render counts and unwinds (broken records
// and the limits on parent chains, nesting and layer visits), and the
// sprite pool display with its canvas.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "bridge/pc_matrix_stack.h"
#include "d3d9/pc_soft_device.h"
#include "install/pack_bytes.h"
#include "race/sprite_2d_playback.h"
#include "runtime/frontend_records.h"
#include "support/dds_writer.h"
#include "support/sprite_bank_writers.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using namespace velora::test_support;
using velora::driving::PcMatrixStack;
using velora::platform::pack_bytes::le32;
using velora::platform::pack_bytes::lef;

constexpr std::uint32_t kBank = 40;
// Addresses inside an animation are 32-bit words in a window of 0x400000 bytes per bank. For bank
// 40 the window starts at 0x40000000 + 0xA000000 = 0x4A000000, and a byte at file offset n has the
// address kBase + n.
constexpr std::uint32_t kBase = 0x40000000u + kBank * 0x400000u;
// Errors that have no fault address of their own are counted under this key, the render's own.
constexpr std::uint32_t kRender = 0x429460;
constexpr std::uint32_t kList = 5;

// Comparing bit patterns demands the exact single result, and it also tells 0.0 from -0.0, which
// == does not.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// A stack of 64 slots holding the identity.
struct Stack {
    // The stack keeps a raw pointer into this vector, so the vector must not be resized and must
    // live as long as the stack. Each of the 64 slots takes 64 bytes, one matrix of 16 floats.
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 64, 0);
    PcMatrixStack stack;
    Stack() {
        stack.arena = arena.data();
        stack.size = arena.size();
        stack.limit = 64;
        velora::driving::pc_matrix_identity(stack);
    }
    std::array<float, 16> current() const {
        std::array<float, 16> m;
        std::memcpy(m.data(), stack.current().data, 64);
        return m;
    }
};

// A copy of one 184-byte image record. By offset: 4 colour, 8 flags, 12 texture handle, 20 the 16
// matrix floats, 84 four vertices of 12 bytes, 132 four texture coordinate pairs, 164 and 168 the
// x and y scale, 180 the address of a mask record or 0.
struct Quad {
    std::vector<std::uint8_t> bytes;
    std::uint32_t word(std::uint32_t o) const { return le32(bytes.data() + o); }
    float real(std::uint32_t o) const { return lef(bytes.data() + o); }
    // Vertex v (0..3) through the record's matrix.
    std::array<float, 2> corner(int v) const {
        // The matrix is stored by rows and multiplies a row vector, so its translation is in
        // floats 12 and 13, at 20 + 48 = 68 and at 72. The vertex z is left out, as the records
        // checked here have z 0.
        const float x = real(84 + 12 * v), y = real(88 + 12 * v);
        return {x * real(20) + y * real(36) + real(68), x * real(24) + y * real(40) + real(72)};
    }
};

// Texture 0 is 64 x 32, 1 and 2 are 4 x 4, 3 has no image (handle 0).
XstPlan texture_plan() {
    DdsHeader wide;
    wide.width = 64;
    wide.height = 32;
    XstPlan plan;
    // With four textures in the pack, index 4 is the first one past it; the fault tests use that.
    // Index 3 is inside the pack but has no image behind it.
    plan.textures = {{write_dds_levels(wide, 1)}, {small_dds(2)}, {small_dds(3)}, {{}, false}};
    return plan;
}

// Bank 40 with the plan's animation and the texture plan's pack.
struct Player {
    // Members are built in the order they are declared: owned must come before the reference s,
    // and st before the reference stack, or the references would be bound to objects that don't
    // exist yet.
    PcSoftD3D9Device device{16, 16};
    std::unique_ptr<PcSprite2dState> owned = std::make_unique<PcSprite2dState>();
    PcSprite2dState& s = *owned;
    Stack st;
    PcMatrixStack& stack = st.stack;
    AniFile file;

    // The animation is loaded into a bank that already has its texture pack. A failed load throws,
    // because the ASSERT macros of GoogleTest return from the function and can't be used in a
    // constructor; the test then fails with the loader's message.
    explicit Player(const AniPlan& plan) : file(write_ani(plan)) {
        std::string error;
        if (!pc_sprite_bank_load_xst(s.banks[kBank], device, write_xst(texture_plan()).bytes, error) ||
            !pc_sprite_bank_load_animation(s.banks[kBank], kBank, file.bytes, error))
            throw std::runtime_error(error);
    }
    // Offsets come from the writer's file record, but the bytes read and changed are those held by
    // the bank, which the render works on. A value put here doesn't pass through the loader again,
    // so tests can plant words that a load might not accept.
    std::uint8_t* at(std::uint64_t o) { return s.banks[kBank].animation.data() + o; }
    void put16(std::uint64_t o, std::int16_t v) { std::memcpy(at(o), &v, 2); }
    void put32(std::uint64_t o, std::uint32_t v) { std::memcpy(at(o), &v, 4); }
    void putf(std::uint64_t o, float v) { std::memcpy(at(o), &v, 4); }
    std::int16_t i16(std::uint64_t o) {
        std::int16_t v;
        std::memcpy(&v, at(o), 2);
        return v;
    }
    std::uint32_t u32(std::uint64_t o) { return le32(at(o)); }
    float real(std::uint64_t o) { return lef(at(o)); }
    std::uint64_t layer(std::size_t scene, std::size_t component, std::size_t l) {
        return file.layers[scene][component][l];
    }
    // The argument is the scene number, and the result is a window address and not a file offset.
    // It is 0 when the scene has no root.
    std::uint32_t root(std::uint32_t scene) { return pc_sprani_scene_root(s, kBank << 16 | scene); }
    void render(std::uint32_t scene, float t, float alpha = 1.0f) {
        pc_sprani_render_429460(s, &device, stack, root(scene), t, alpha, kList);
    }
    std::uint32_t handle(std::uint32_t texture) { return s.banks[kBank].textures[texture]; }
    // Walks the list in the order of its links and copies each record out, so the result stays
    // valid when later renders add nodes. Nothing in these tests empties a list, so records of
    // several renders add up.
    std::vector<Quad> queued(std::uint32_t list = kList) {
        std::vector<Quad> out;
        if (s.list_heads[list] == 0) return out;
        // The head is a node of 12 bytes whose first word is the address of the first entry. Each
        // entry is a node of 272 bytes whose first word is the next entry, with 0 at the end.
        for (std::uint32_t e = le32(s.node(s.list_heads[list], 12)); e != 0; e = le32(s.node(e, 272))) {
            const std::uint8_t* n = s.node(e, 272);
            // The image record fills the end of the node: 272 - 88 = 184 bytes.
            out.push_back({std::vector<std::uint8_t>(n + 88, n + 272)});
        }
        return out;
    }
    // The count comes first so that asking about an absent fault doesn't insert it; an inserted
    // zero entry would break the later checks on faults.empty() and faults.size().
    std::uint32_t fault_count(std::uint32_t x86) { return s.faults.count(x86) ? s.faults.at(x86) : 0; }
};

AniComponent empty_component() { return AniComponent{}; }

// One root component with one layer over footage 0 of the given frames.
AniScene footage_scene(std::vector<AniFrame> frames, std::uint8_t flags = 3) {
    AniScene scene;
    AniFootage f;
    f.width = 16;
    f.height = 8;
    f.frames = std::move(frames);
    scene.footage = {f};
    AniComponent root;
    AniLayer l;
    l.flags = flags;
    l.content = 0;
    root.layers = {l};
    scene.components = {root};
    return scene;
}

// ---- keyframe tracks ----

// A root layer over an empty component, with track x holding `keys`.
AniPlan track_plan(std::vector<AniKey> keys) {
    // The last component of a scene is its root, so the empty one goes first as component 0 and
    // the tracked layer is found as layer(0, 1, 0). The empty component draws nothing, which
    // leaves the track's value as the only effect to check.
    AniScene scene;
    AniLayer l;
    l.flags = 2;
    l.content = 0;
    l.track_mask = 1;
    l.keys = std::move(keys);
    AniComponent root;
    root.layers = {l};
    scene.components = {empty_component(), root};
    AniPlan plan;
    plan.scenes = {scene};
    return plan;
}

// The Hermite segment in the order it is written, every step a single.
float hermite(float t, AniKey k0, AniKey k1, float vs, float ts) {
    // The order of operations must not be changed, because one caller compares the result bit by
    // bit and regrouped single steps can round differently. At the end of a segment h01 is 1 and
    // the other three weights are 0, up to rounding, which leaves vs times the second key's value.
    const float d = t - static_cast<float>(k0.frame);
    const float inv = 1.0f / (static_cast<float>(k1.frame) - static_cast<float>(k0.frame));
    const float a = (d * d) * (inv * inv);
    const float b = d * a;
    const float c = (d * d) * inv;
    const float h11 = b - c;
    const float h10 = (h11 - c) + d;
    const float h01 = (a * 3.0f) - ((inv * b) * 2.0f);
    const float h00 = (((inv * b) * 2.0f) - (a * 3.0f)) + 1.0f;
    const float p0 = vs * static_cast<float>(k0.value);
    return (((h10 * (ts * static_cast<float>(k0.out))) + ((vs * static_cast<float>(k1.value)) * h01)) +
            ((ts * static_cast<float>(k1.in)) * h11)) +
           (h00 * p0);
}

TEST(SpraniTrack, ValuesAndCursor) {
    const AniKey a{0, 10, 3, -4}, b{12, 50, 7, 2}, c{20, 40, 0, 0};
    struct Case {
        const char* name;
        std::vector<AniKey> keys;
        std::uint8_t value_shift, tangent_shift;
        std::vector<float> times;  // evaluated in turn; the last is checked
        float expected;
        std::int16_t cursor;
    };
    // The expected cursor is four times the index of the key that ends the current segment: 4
    // between a and b, 8 past c, 0 at or before the first key. A value shift n divides by 2 to the
    // n, so 40 with shift 2 gives 10. Shift 31 takes the sign bit of a 32-bit integer: 1024 /
    // -2^31 = -2^-21.
    const Case cases[] = {
        {"one key, before it", {{10, 50, 0, 0}}, 0, 0, {0.0f}, 50.0f, 0},
        {"one key, after it", {{10, 50, 0, 0}}, 0, 0, {30.0f}, 50.0f, 0},
        {"one key, after and back", {{10, 50, 0, 0}}, 0, 0, {30.0f, 10.0f}, 50.0f, 0},
        {"past the last key", {a, b, c}, 0, 0, {25.0f}, 40.0f, 8},
        {"past the last key with a value shift", {a, b, c}, 2, 0, {50.0f}, 10.0f, 8},
        {"at the first key", {a, b, c}, 0, 0, {0.0f}, 10.0f, 0},
        {"on a later key: the end of its segment", {a, b, c}, 0, 0, {12.0f}, hermite(12.0f, a, b, 1.0f, 1.0f), 4},
        {"equal values and tangents", {{0, 7, 1, 9}, {10, 7, 9, 5}}, 0, 0, {4.0f}, 7.0f, 4},
        {"Hermite segment", {a, b, c}, 2, 1, {5.3f}, hermite(5.3f, a, b, 0.25f, 0.5f), 4},
        {"Hermite segment after a later time", {a, b, c}, 2, 1, {17.0f, 5.3f}, hermite(5.3f, a, b, 0.25f, 0.5f),
         4},
        {"shift 31 is a negative power", {{0, 1024, 0, 0}}, 31, 0, {3.0f}, -4.76837158203125e-07f, 0},
    };
    for (const Case& k : cases) {
        Player p(track_plan(k.keys));
        const std::uint64_t track = p.file.tracks[0];
        // In a track, the cursor is the 16-bit word at 2, the value shift the byte at 4 and the
        // tangent shift the byte at 5.
        p.at(track + 4)[0] = k.value_shift;
        p.at(track + 5)[0] = k.tangent_shift;
        // The times run on one player, so the cursor left by one time is where the next starts.
        // With 17 and then 5.3 it has to move back from the second segment to the first.
        for (float t : k.times) p.render(0, t);
        // Track x writes its value into the layer itself, at offset 24, and that is where the
        // result is read back.
        EXPECT_EQ(bits(p.real(p.layer(0, 1, 0) + 24)), bits(k.expected))
            << k.name << ": " << p.real(p.layer(0, 1, 0) + 24) << " != " << k.expected;
        EXPECT_EQ(p.i16(track + 2), k.cursor) << k.name;
        EXPECT_TRUE(p.s.faults.empty()) << k.name;
    }
}

TEST(SpraniTrack, UnequalTangentsBend) {
    // With equal values a segment is flat only if the first key's out tangent equals the second
    // key's in tangent, as 9 and 9 do in the table above. Here they are 9 and 8, and at time 4 the
    // curve gives about 7 + 1.44 * 9 - 0.96 * 8 = 12.28.
    Player p(track_plan({{0, 7, 1, 9}, {10, 7, 8, 5}}));
    p.render(0, 4.0f);
    EXPECT_NE(p.real(p.layer(0, 1, 0) + 24), 7.0f);
}

TEST(SpraniTrack, WithoutKeysTheValueStays) {
    Player p(track_plan({}));
    const std::uint64_t layer = p.layer(0, 1, 0);
    // Both the value and the cursor start at something other than zero, so a track without keys
    // that reset either one would be noticed.
    p.putf(layer + 24, 12.5f);
    p.put16(p.file.tracks[0] + 2, 8);
    p.render(0, 3.0f);
    EXPECT_EQ(p.real(layer + 24), 12.5f);
    EXPECT_EQ(p.i16(p.file.tracks[0] + 2), 8);
    EXPECT_TRUE(p.s.faults.empty());
}

// ---- layer matrices and footage records ----

TEST(SpraniLayer, MatrixParentsAndScaleState) {
    // Root layers: a footage layer whose parent is the second layer, which
    // holds an empty component.
    AniScene scene;
    AniFootage f;
    f.width = 16;
    f.height = 8;
    f.frames = {{0, 8, 4, 40, 28}};
    scene.footage = {f};
    AniLayer child;
    child.flags = 3;
    child.content = 0;
    // A parent is an index into the same component's layers, while content is an index into the
    // scene's footage or components. The child takes its transform from layer 1 but not its
    // content.
    child.parent = 1;
    AniLayer top;
    top.flags = 2;
    top.content = 0;
    AniComponent root;
    root.layers = {child, top};
    scene.components = {empty_component(), root};
    AniPlan plan;
    plan.scenes = {scene};
    Player p(plan);
    // The layer's floats by offset: 16 and 20 pivot, 24 and 28 position, 32 and 36 scale in per
    // cent, 40 rotation in degrees, 44 opacity in per cent.
    const std::uint64_t c1 = p.layer(0, 1, 0), t1 = p.layer(0, 1, 1);
    // The child: pivot (3, 4), scale 200 % x 50 %, a quarter turn, at (10, 20).
    p.putf(c1 + 16, 3.0f);
    p.putf(c1 + 20, 4.0f);
    p.putf(c1 + 24, 10.0f);
    p.putf(c1 + 28, 20.0f);
    p.putf(c1 + 32, 200.0f);
    p.putf(c1 + 36, 50.0f);
    p.putf(c1 + 40, 90.0f);
    // The parent moves by (100, 0) and scales by 300 %.
    p.putf(t1 + 24, 100.0f);
    p.putf(t1 + 32, 300.0f);
    p.putf(t1 + 36, 300.0f);
    p.render(0, 1.0f);
    const std::vector<Quad> quads = p.queued();
    ASSERT_EQ(quads.size(), 1u);
    // Corner (w, 0) = (16, 0): less the pivot (13, -4), scaled (26, -2),
    // turned (2, 26), moved (12, 46); then the parent: x 3 + 100.
    const std::array<float, 2> c = quads[0].corner(2);
    EXPECT_NEAR(c[0], 136.0f, 1e-3f);
    EXPECT_NEAR(c[1], 138.0f, 1e-3f);
    // The record's scale is the product along the parent chain: 2 * 3 = 6 across and 0.5 * 3 = 1.5
    // down.
    EXPECT_EQ(quads[0].real(164), 6.0f);
    EXPECT_EQ(quads[0].real(168), 1.5f);
    // Everything the layers changed is back.
    EXPECT_EQ(p.s.rotation, 0.0f);
    EXPECT_EQ(p.s.scale_x, 1.0f);
    EXPECT_EQ(p.s.save_depth, 0u);
    EXPECT_EQ(p.stack.depth, 0);
    EXPECT_EQ(p.stack.offset, 0);
}

TEST(SpraniFootage, QuadRecord) {
    AniPlan plan;
    plan.scenes = {footage_scene({{0, 8, 4, 40, 28}}), footage_scene({{1, 0, 0, 4, 4}}, 3 | 4)};
    Player p(plan);
    // Only the lower three bytes of this colour reach the record. The alpha byte 0x12 is replaced
    // by the layer's opacity: 50 % of 255 is 127.5, cut to 127 = 0x7F.
    p.s.colour = 0x12ABCDEFu;
    p.putf(p.layer(0, 0, 0) + 44, 50.0f);
    p.render(0, 1.0f);
    p.render(1, 1.0f, 0.5f);
    const std::vector<Quad> q = p.queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].word(0), 0u);
    EXPECT_EQ(q[0].word(4), 0x7FABCDEFu);
    EXPECT_EQ(q[0].word(8), 0x45u);
    EXPECT_EQ(q[0].word(12), p.handle(0));
    EXPECT_EQ(q[0].word(16), 1u);
    // The quad has the footage's size of 16 x 8, although the frame covers 32 x 24 texels; the
    // texture is scaled to fit. The vertices run in strip order: left top, left bottom, right top,
    // right bottom.
    const float corners[4][2] = {{0, 0}, {0, 8}, {16, 0}, {16, 8}};
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(q[0].real(84 + 12 * v), corners[v][0]);
        EXPECT_EQ(q[0].real(88 + 12 * v), corners[v][1]);
        EXPECT_EQ(q[0].real(92 + 12 * v), 0.0f);
    }
    // Frame 0's texels over the 64 x 32 texture, in perimeter order.
    const float pairs[8] = {0.625f, 0.875f, 0.625f, 0.125f, 0.125f, 0.125f, 0.125f, 0.875f};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(q[0].real(132 + 4 * k), pairs[k]) << k;
    EXPECT_EQ(q[0].real(164), 1.0f);
    EXPECT_EQ(q[0].real(168), 1.0f);
    EXPECT_EQ(q[0].word(172), 3u);
    EXPECT_EQ(q[0].word(176), 3u);
    EXPECT_EQ(q[0].word(180), 0u);
    // The matrix is the current one of the stack (identity here).
    EXPECT_EQ(q[0].real(20), 1.0f);
    EXPECT_EQ(q[0].real(68), 0.0f);
    // Additive layer at half the parent alpha.
    EXPECT_EQ(q[1].word(4), 0x7FABCDEFu);
    EXPECT_EQ(q[1].word(8), 0x41u);
    EXPECT_EQ(q[1].word(12), p.handle(1));
    EXPECT_EQ(p.s.sprite_nodes, 2u);
}

TEST(SpraniFootage, AlphaByteAndDepthFlags) {
    struct Case {
        float opacity;
        std::uint32_t depth_read, depth_write;
        std::uint32_t colour, flags;
    };
    // Opacity becomes an integer of which only the low byte is kept, without clamping: 510 is
    // 0x1FE and gives 0xFE, -255 is 0xFFFFFF01 and gives 0x01. The indefinite integer 0x80000000
    // ends in 0x00. When both depth flags are set, the read flag decides and only 0x100000 is
    // added.
    const Case cases[] = {
        {100.0f, 0, 0, 0xFF000000u, 0x45},
        {200.0f, 0, 0, 0xFE000000u, 0x45},     // 510 keeps its low byte
        {1e9f, 0, 0, 0x00000000u, 0x45},       // out of range: the integer indefinite
        {std::nanf(""), 0, 0, 0x00000000u, 0x45},
        {-100.0f, 0, 0, 0x01000000u, 0x45},    // -255
        {100.0f, 1, 0, 0xFF000000u, 0x100045},
        {100.0f, 0, 1, 0xFF000000u, 0x200045},
        {100.0f, 1, 1, 0xFF000000u, 0x100045},
    };
    for (const Case& c : cases) {
        AniPlan plan;
        plan.scenes = {footage_scene({{0, 8, 4, 40, 28}})};
        Player p(plan);
        p.s.colour = 0xFF000000u;
        p.s.depth_read_flag = c.depth_read;
        p.s.depth_write_flag = c.depth_write;
        p.putf(p.layer(0, 0, 0) + 44, c.opacity);
        p.render(0, 1.0f);
        const std::vector<Quad> q = p.queued();
        ASSERT_EQ(q.size(), 1u) << c.opacity;
        EXPECT_EQ(q[0].word(4), c.colour) << c.opacity;
        EXPECT_EQ(q[0].word(8), c.flags) << c.opacity;
    }
}

TEST(SpraniFootage, FrameIndex) {
    struct Case {
        float local_time;
        std::int32_t rate;
        std::uint32_t frames;
        std::uint32_t texture;  // shown, or none
        std::uint32_t fault_value;
    };
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // The index is time times rate plus a small amount, cut towards zero. The amount lies between
    // 0.0005 and 0.0015: 1.9985 stays at 1 while 2.9995 reaches 3, which is held to the last
    // frame. Cutting towards zero makes -5 come out as -4 = 0xFFFFFFFC. Too large an index is
    // held; a negative one faults.
    const Case cases[] = {
        {1.9985f, 1, 3, 1, 0},
        {2.9995f, 1, 3, 2, 0},  // index 3, past the end: the last frame
        {0.0f, 1, 3, 0, 0},
        {0.7f, 2, 3, 1, 0},
        {5.0f, 1, 1, 0, 0},     // one frame: always it
        {5.0f, 1, 0, kNone, 0}, // no frame: nothing
        {10.0f, 1 << 30, 3, kNone, 0x80000000u},  // out of range: -2^31, a negative index
        {-5.0f, 1, 3, kNone, 0xFFFFFFFCu},
    };
    for (const Case& c : cases) {
        std::vector<AniFrame> frames;
        for (std::uint32_t k = 0; k < c.frames; ++k) frames.push_back({k, 0, 0, 4, 4});
        AniPlan plan;
        plan.scenes = {footage_scene(frames)};
        plan.scenes[0].footage[0].rate = c.rate;
        Player p(plan);
        const std::uint64_t layer = p.layer(0, 0, 0);
        // Local time = time - start + offset: start 0, offset from the case
        // when it is whole, else the time itself.
        float t = c.local_time;
        // A render time below zero would fall before the component's start, and nothing would be
        // evaluated. Time 0 with a layer offset of -5 gives the same local time inside the window.
        if (c.local_time < 0.0f) {
            p.put16(layer + 4, static_cast<std::int16_t>(c.local_time));
            t = 0.0f;
        }
        p.render(0, t);
        // The footage keeps the frame word it last chose at offset 20, in the form bank << 16 |
        // texture, or all ones when it has no frame.
        const std::uint32_t current = p.u32(p.file.footage[0][0] + 20);
        const std::vector<Quad> q = p.queued();
        if (c.fault_value != 0) {
            EXPECT_EQ(p.fault_count(0x48BBDE), 1u) << c.local_time;
            EXPECT_EQ(p.s.first_fault_x86, 0x48BBDEu);
            // For this fault the recorded address is the frame index that was out of range, not a
            // place in memory.
            EXPECT_EQ(p.s.first_fault_address, c.fault_value) << c.local_time;
            EXPECT_TRUE(q.empty());
            continue;
        }
        EXPECT_TRUE(p.s.faults.empty()) << c.local_time;
        if (c.texture == kNone) {
            EXPECT_EQ(current, kNone);
            EXPECT_TRUE(q.empty());
        } else {
            EXPECT_EQ(current, kBank << 16 | c.texture) << c.local_time;
            ASSERT_EQ(q.size(), 1u);
            EXPECT_EQ(q[0].word(12), p.handle(c.texture)) << c.local_time;
        }
        EXPECT_EQ(p.s.save_depth, 0u);
        EXPECT_EQ(p.stack.depth, 0);
    }
}

TEST(SpraniFootage, TexturesThatDrawNothingOrFault) {
    struct Case {
        const char* name;
        std::uint32_t frame_word;  // after loading
        bool device;
        std::uint32_t fault_x86, fault_value;
    };
    // A frame word has the bank in its high half and the texture index in its low half. A missing
    // bank or a handle of 0 is passed over without a fault; an index past a loaded pack, or a
    // valid texture without a device, counts one.
    const Case cases[] = {
        {"handle 0", kBank << 16 | 3, true, 0, 0},
        {"bank not loaded", 41u << 16 | 0, true, 0, 0},
        {"bank past 74", 75u << 16 | 0, true, 0, 0},
        {"index past the pack", kBank << 16 | 4, true, 0x42A052, kBank << 16 | 4},
        {"no device", kBank << 16 | 0, false, 0x42DE2B, kBank << 16 | 0},
    };
    for (const Case& c : cases) {
        AniPlan plan;
        plan.scenes = {footage_scene({{0, 0, 0, 4, 4}})};
        Player p(plan);
        p.put32(p.file.frames[0][0][0], c.frame_word);
        // The render is called directly here because Player::render passes the player's device in
        // every case and couldn't test a null one.
        pc_sprani_render_429460(p.s, c.device ? &p.device : nullptr, p.stack, p.root(0), 1.0f, 1.0f, kList);
        EXPECT_TRUE(p.queued().empty()) << c.name;
        if (c.fault_x86 == 0) {
            EXPECT_TRUE(p.s.faults.empty()) << c.name;
        } else {
            EXPECT_EQ(p.fault_count(c.fault_x86), 1u) << c.name;
            EXPECT_EQ(p.s.first_fault_address, c.fault_value) << c.name;
        }
        EXPECT_EQ(p.s.save_depth, 0u) << c.name;
        EXPECT_EQ(p.stack.depth, 0) << c.name;
    }
}

// ---- windows and visibility ----

TEST(SpraniWindow, ComponentAndLayerTimes) {
    struct Case {
        const char* name;
        float start, end;             // of the root component
        std::int16_t first, last;     // of the layer
        std::uint8_t flags;
        std::uint32_t mask_pending;
        float t;
        bool drawn;
    };
    // Both windows leave out their end: a component ending at 10 isn't drawn at 10, nor a layer
    // whose last frame is 8 at 8. A pending mask overrides the layer's enable bit and its frame
    // range, so time 7 draws a layer of frames 8 to 9.
    const Case cases[] = {
        {"start equals the time", 5, 10, 0, 60, 3, 0, 5.0f, true},
        {"end equals the time", 5, 10, 0, 60, 3, 0, 10.0f, false},
        {"before the layer's first frame", 0, 60, 8, 60, 3, 0, 7.0f, false},
        {"on the layer's last frame", 0, 60, 0, 8, 3, 0, 8.0f, false},
        {"layer not enabled", 0, 60, 0, 60, 1, 0, 7.0f, false},
        {"not enabled, a mask pending", 0, 60, 0, 60, 1, 1, 7.0f, true},
        {"outside its frames, a mask pending", 0, 60, 8, 9, 3, 1, 7.0f, true},
    };
    for (const Case& c : cases) {
        AniPlan plan;
        plan.scenes = {footage_scene({{0, 0, 0, 4, 4}}, c.flags)};
        plan.scenes[0].components[0].start = c.start;
        plan.scenes[0].components[0].end = c.end;
        Player p(plan);
        // The layer's first and last frames are the 16-bit words at offsets 0 and 2.
        p.put16(p.layer(0, 0, 0), c.first);
        p.put16(p.layer(0, 0, 0) + 2, c.last);
        p.s.mask_pending = c.mask_pending;
        p.render(0, c.t);
        EXPECT_EQ(p.queued().size(), c.drawn ? 1u : 0u) << c.name;
        EXPECT_EQ(p.stack.depth, 0) << c.name;
    }
}

// ---- masks ----

// Scene 0: a layer drawn after a mask layer (the last layer is drawn
// first). Scene 1: a mask alone. Scene 2: a layer outside its frames.
AniPlan mask_plan() {
    AniScene both;
    AniFootage f;
    f.width = 16;
    f.height = 8;
    f.frames = {{0, 0, 0, 4, 4}};
    AniFootage g = f;
    g.frames = {{1, 0, 0, 4, 4}};
    both.footage = {f, g};
    AniLayer shown;
    shown.flags = 3;
    shown.content = 0;
    AniLayer mask = shown;
    mask.flags = 3 | 8;
    mask.content = 1;
    AniComponent root;
    root.layers = {shown, mask};
    both.components = {root};
    AniPlan plan;
    // Scene 2 is written as an ordinary layer; the test that wants it outside its frames moves its
    // first frame after the load.
    plan.scenes = {both, footage_scene({{1, 0, 0, 4, 4}}, 3 | 8), footage_scene({{0, 0, 0, 4, 4}})};
    return plan;
}

TEST(SpraniMask, TheNextDrawnLayerTakesIt) {
    Player p(mask_plan());
    p.putf(p.layer(0, 0, 1) + 44, 50.0f);
    p.render(0, 1.0f);
    const std::vector<Quad> q = p.queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].word(12), p.handle(0));
    // 0x45 is the plain footage value and 0xC0000 is added for a record with a mask. The word at
    // 180 is then the 32-bit address of the mask's record, here slot 0 of the ring.
    EXPECT_EQ(q[0].word(8), 0xC0045u);
    EXPECT_EQ(q[0].word(180), 0x986B34u);
    const std::uint8_t* ring = p.s.mask_ring.data();
    // A slot of the ring has the same layout as a queued record, so texture and colour are at 12
    // and 4. The mask layer itself is written only here and not queued, which is why one quad is
    // found above.
    EXPECT_EQ(le32(ring + 12), p.handle(1));
    EXPECT_EQ(le32(ring + 4) >> 24, 0x7Fu);
    EXPECT_EQ(p.s.mask_alpha, 0.5f);
    EXPECT_EQ(p.s.mask_index, 1u);
    EXPECT_EQ(p.s.mask_pending, 0u);
}

TEST(SpraniMask, TheFortyNinthMaskUsesSlotZero) {
    Player p(mask_plan());
    for (int k = 0; k < 49; ++k) p.render(0, 1.0f);
    const std::vector<Quad> q = p.queued();
    ASSERT_EQ(q.size(), 49u);
    // Slots are 184 bytes apart, one record each, and there are 48 of them. The 48th mask takes
    // slot 47 and the next one slot 0 again, so quads 0 and 48 name the same slot.
    EXPECT_EQ(q[47].word(180), 0x986B34u + 184 * 47);
    EXPECT_EQ(q[48].word(180), 0x986B34u);
    EXPECT_EQ(p.s.mask_index, 1u);
}

TEST(SpraniMask, APendingMaskWaitsForTheNextDrawnLayer) {
    Player p(mask_plan());
    p.render(1, 1.0f);
    EXPECT_TRUE(p.queued().empty());
    // The pending mask is kept in the sprite state between renders, so the mask of one scene can
    // apply to a layer of another.
    EXPECT_EQ(p.s.mask_pending, 1u);
    // The layer of scene 2 lies outside its frames but a mask is pending.
    p.put16(p.layer(2, 0, 0), 30);
    p.render(2, 1.0f);
    const std::vector<Quad> q = p.queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].word(8), 0xC0045u);
    EXPECT_EQ(q[0].word(180), 0x986B34u);
    EXPECT_EQ(p.s.mask_pending, 0u);
    // Nothing pending: the same layer is not drawn.
    p.render(2, 1.0f);
    EXPECT_EQ(p.queued().size(), 1u);
}

// ---- faults ----

TEST(SpraniFault, EarlierRecordsStayAndStateComesBack) {
    // Root layers: a nested component holding a layer whose texture index is
    // past the pack, and a good footage layer (drawn first).
    AniScene scene;
    AniFootage good;
    good.frames = {{0, 0, 0, 4, 4}};
    AniFootage bad = good;
    scene.footage = {good, bad};
    AniLayer broken;
    broken.flags = 3;
    broken.content = 1;
    AniComponent inner;
    inner.layers = {broken};
    AniLayer nested;
    nested.flags = 2;
    nested.content = 0;
    AniLayer fine;
    fine.flags = 3;
    fine.content = 0;
    AniComponent root;
    root.layers = {nested, fine};
    scene.components = {inner, root};
    AniPlan plan;
    plan.scenes = {scene};
    Player p(plan);
    // Texture 4 is one past the pack, so the fault comes up inside the nested component, two
    // levels below the render call. The good layer is last in the root, is drawn first, and its
    // record is already queued by then.
    p.put32(p.file.frames[0][1][0], kBank << 16 | 4);
    p.putf(p.layer(0, 1, 0) + 32, 50.0f);  // the nested layer halves the scale

    // One push and a set of unusual values before the render make sure that a fault brings back
    // the caller's state; a reset to the identity or to depth 0 would fail the checks below.
    velora::driving::pc_matrix_push(p.stack);
    const std::int64_t offset = p.stack.offset;
    p.s.rotation = 0.25f;
    p.s.scale_x = 2.0f;
    p.s.scale_y = 3.0f;
    p.render(0, 1.0f);
    EXPECT_EQ(p.queued().size(), 1u);
    EXPECT_EQ(p.fault_count(0x42A052), 1u);
    EXPECT_EQ(p.s.first_fault_x86, 0x42A052u);
    EXPECT_EQ(p.s.first_fault_address, kBank << 16 | 4);
    EXPECT_EQ(p.stack.depth, 1);
    EXPECT_EQ(p.stack.offset, offset);
    EXPECT_EQ(p.s.rotation, 0.25f);
    EXPECT_EQ(p.s.scale_x, 2.0f);
    EXPECT_EQ(p.s.scale_y, 3.0f);
    EXPECT_EQ(p.s.save_depth, 0u);

    // The next render starts clean: with the texture mended both draw, and
    // the nested one carries the halved scale.
    p.put32(p.file.frames[0][1][0], kBank << 16 | 1);
    p.render(0, 1.0f);
    const std::vector<Quad> q = p.queued();
    // One record is left from the first render and two come from the second. The nested one is
    // last, and its x scale is the caller's 2.0 times 50 % = 1.0.
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[2].word(12), p.handle(1));
    EXPECT_EQ(q[2].real(164), 1.0f);
    EXPECT_EQ(p.fault_count(0x42A052), 1u);
    EXPECT_EQ(p.s.save_depth, 0u);
}

TEST(SpraniFault, AnyOtherErrorIsCountedUnderTheRender) {
    AniPlan plan;
    plan.scenes = {footage_scene({{0, 0, 0, 4, 4}})};
    Player p(plan);
    // The offset is restored to this same bad value afterwards, since the render puts back what it
    // found.
    p.stack.offset = 64 * 64;  // past the arena: the layer's push fails
    p.render(0, 1.0f);
    EXPECT_EQ(p.fault_count(kRender), 1u);
    EXPECT_EQ(p.s.first_fault_address, p.root(0));
    EXPECT_EQ(p.stack.offset, 64 * 64);
    EXPECT_EQ(p.stack.depth, 0);
}

// Makes n equal layers over one content index. The default flag 2 reads that index as a component;
// with 3 it is a footage index.
AniComponent layers_of(std::size_t n, std::int32_t content, std::uint8_t flags = 2) {
    AniComponent c;
    for (std::size_t i = 0; i < n; ++i) {
        AniLayer l;
        l.flags = flags;
        l.content = content;
        c.layers.push_back(l);
    }
    return c;
}

TEST(SpraniFault, RecursionLimits) {
    struct Case {
        const char* name;
        AniScene scene;
        std::uint32_t faults;
        // The layer the fault names: [component][layer], or none.
        int component, layer;
        std::size_t queued;
    };
    std::vector<Case> cases;
    {
        AniScene s;
        AniComponent root = layers_of(2, 0);
        root.layers[0].parent = 1;
        root.layers[1].parent = 0;
        s.components = {empty_component(), root};
        // Layer 1 is drawn first; its chain 1, 0, 1, ... has layer 1 65th.
        cases.push_back({"looping parent chain", s, 1, 1, 1, 0});
    }
    for (std::size_t n : {64u, 65u}) {
        AniScene s;
        AniComponent root = layers_of(n, 0);
        // Each layer has the next one as its parent, so layer 0 has the longest chain, n layers
        // including itself. With 65 layers the 65th of that chain is layer 64, the last, and the
        // fault names it.
        for (std::size_t i = 0; i + 1 < n; ++i) root.layers[i].parent = static_cast<std::int32_t>(i + 1);
        s.components = {empty_component(), root};
        cases.push_back({n == 64 ? "parent chain of 64" : "parent chain of 65", s, n == 64 ? 0u : 1u, 1,
                         static_cast<int>(n - 1), 0});
    }
    {
        AniScene s;
        s.components = {layers_of(1, 0)};  // its layer holds the component itself
        cases.push_back({"self-nesting", s, 1, 0, 0, 0});
    }
    for (int depth : {9, 10}) {
        AniScene s;
        AniFootage f;
        f.frames = {{0, 0, 0, 4, 4}};
        s.footage = {f};
        s.components.push_back(layers_of(1, 0, 3));
        // Component i holds component i - 1, which makes the last one added the root and the
        // footage layer the innermost. At depth 10 the fault names that innermost layer and
        // nothing is queued.
        for (int i = 1; i < depth; ++i) s.components.push_back(layers_of(1, i - 1));
        cases.push_back({depth == 9 ? "nesting depth 9" : "nesting depth 10", s, depth == 9 ? 0u : 1u, 0, 0,
                         depth == 9 ? 1u : 0u});
    }
    for (int levels : {3, 4}) {
        AniScene s;
        s.components.push_back(empty_component());
        // Each level multiplies the layers by 16: three levels make 16 + 256 + 4,096 = 4,368
        // visits, and a fourth adds 65,536, which takes the total over the limit of 65,536.
        for (int i = 1; i <= levels; ++i) s.components.push_back(layers_of(16, i - 1));
        cases.push_back({levels == 3 ? "fan-out of 4,368 layers" : "fan-out of 69,904 layers", s,
                         levels == 3 ? 0u : 1u, -1, -1, 0});
    }
    for (const Case& c : cases) {
        AniPlan plan;
        plan.scenes = {c.scene};
        Player p(plan);
        p.render(0, 1.0f);
        EXPECT_EQ(p.fault_count(kRender), c.faults) << c.name;
        // Faults are kept by address, so this compares the number of different addresses. Together
        // with the line before, it shows that the render's key is the only one.
        EXPECT_EQ(p.s.faults.size(), c.faults) << c.name;
        if (c.faults != 0) {
            EXPECT_EQ(p.s.first_fault_x86, kRender) << c.name;
        }
        if (c.faults != 0 && c.component >= 0) {
            EXPECT_EQ(p.s.first_fault_address, kBase + p.layer(0, c.component, c.layer)) << c.name;
        }
        EXPECT_EQ(p.queued().size(), c.queued) << c.name;
        EXPECT_EQ(p.stack.depth, 0) << c.name;
        EXPECT_EQ(p.stack.offset, 0) << c.name;
        EXPECT_EQ(p.s.save_depth, 0u) << c.name;
        EXPECT_EQ(p.s.scale_x, 1.0f) << c.name;
    }
}

// The limit itself: a render of exactly 65,536 layer visits draws, one
// more faults. Component 1 holds 255 layers over the empty component, so
// each layer over it costs 256 visits.
TEST(SpraniFault, LayerVisitsAtTheLimit) {
    for (const std::size_t extra : {0u, 1u}) {
        AniScene s;
        s.components.push_back(empty_component());
        s.components.push_back(layers_of(255, 0));
        AniComponent root = layers_of(256, 1);
        // A layer directly over the empty component costs a single visit, so the total goes from
        // 256 * 256 = 65,536 to 65,537.
        for (std::size_t i = 0; i < extra; ++i) root.layers.push_back(layers_of(1, 0).layers[0]);
        s.components.push_back(root);
        AniPlan plan;
        plan.scenes = {s};
        Player p(plan);
        p.render(0, 1.0f);
        EXPECT_EQ(p.fault_count(kRender), extra) << extra;
        EXPECT_EQ(p.s.faults.size(), extra) << extra;
    }
}

TEST(SpraniFault, LayerVisitsCountPerRender) {
    AniScene s;
    s.components.push_back(empty_component());
    for (int i = 1; i <= 3; ++i) s.components.push_back(layers_of(16, i - 1));
    AniPlan plan;
    plan.scenes = {s};
    Player p(plan);
    for (int k = 0; k < 16; ++k) p.render(0, 1.0f);  // 69,888 visits in all
    EXPECT_TRUE(p.s.faults.empty());
}

// ---- scene roots ----

TEST(SpraniRoot, Lookup) {
    AniPlan plan;
    plan.scenes = {footage_scene({{0, 0, 0, 4, 4}}), footage_scene({{0, 0, 0, 4, 4}})};
    // A second component after the footage one moves the root of scene 1 to index 1, so the lookup
    // has to take the last component and not the first.
    plan.scenes[1].components.push_back(empty_component());
    Player p(plan);
    EXPECT_EQ(p.root(0), kBase + p.file.components[0][0]);
    EXPECT_EQ(p.root(1), kBase + p.file.components[1][1]);
    EXPECT_EQ(p.root(2), 0u);  // the end word
    EXPECT_EQ(p.root(0xFFFF), 0u);
    EXPECT_EQ(pc_sprani_scene_root(p.s, 41u << 16), 0u);
    EXPECT_EQ(pc_sprani_scene_root(p.s, 75u << 16), 0u);
    p.put32(p.file.scenes[1], 0);  // no component
    EXPECT_EQ(p.root(1), 0u);
    // The animation begins with its table of scene addresses, so offset 0 is the entry of scene 0.
    p.put32(0, kBase - 4);  // below the window
    EXPECT_EQ(p.root(0), 0u);
    // This address is inside the animation, but only four bytes remain there, too few for the
    // component count and the component address that a scene starts with.
    p.put32(0, kBase + static_cast<std::uint32_t>(p.s.banks[kBank].animation.size()) - 4);
    EXPECT_EQ(p.root(0), 0u);
}

// ---- the sprite pool ----

struct Pool : Player {
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    explicit Pool(const AniPlan& plan) : Player(plan) {
        // Timings for two scenes more than the animation holds.
        std::vector<FrontendSpriteTiming> timing(plan.scenes.size() + 2);
        // The extra timings let a slot be created for scene 2, which the pool test needs for a
        // sprite that exists but has no root to draw.
        sprites->bind_timing(kBank, timing);
    }
    std::uint32_t add(std::uint32_t scene, std::uint32_t group, std::uint32_t play = 0) {
        return sprites->create(kBank << 16 | scene, group, play, 0, 0, false, 0);
    }
    void display() { pc_sprite_pool_display_428170(s, &device, stack, *sprites); }
};

TEST(SpritePool, GroupsSlotsAndCanvas) {
    AniPlan plan;
    plan.scenes = {footage_scene({{0, 0, 0, 4, 4}}), footage_scene({{1, 0, 0, 4, 4}})};
    Pool p(plan);
    const std::uint32_t a = p.add(0, 3);
    const std::uint32_t b = p.add(0, 3);
    // A handle is the group times 64 plus the slot, so the second sprite of group 3 is 3 * 64 + 1
    // = 193.
    ASSERT_EQ(a, 3u * 64);
    ASSERT_EQ(b, 3u * 64 + 1);
    p.sprites->get(a)->colour = 0x40112233u;
    p.sprites->set_matrix(b, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 50, 0, 1});
    p.sprites->get(b)->colour = 0x80445566u;
    // A slot in use beyond the group's count of 2 is never reached.
    FrontendSprite& extra = *p.sprites->get(3 * 64 + 5);
    extra = *p.sprites->get(a);
    // Group 7: a hidden slot, a slot without a root, one more.
    const std::uint32_t hidden = p.add(1, 7);
    p.sprites->get(hidden)->shown = 0;
    p.add(2, 7);
    const std::uint32_t last = p.add(1, 7);
    p.display();

    // Two slots of group 3 and the last of group 7 are drawn. The slot without a root is counted
    // under its own key, but it isn't recorded as the first fault, which stays 0.
    EXPECT_EQ(p.s.pool_draws, 3u);
    EXPECT_EQ(p.s.missing_roots, 1u);
    EXPECT_EQ(p.fault_count(0x4281CE), 1u);
    EXPECT_EQ(p.s.first_fault_x86, 0u);
    const std::vector<Quad> g3 = p.queued(3);
    ASSERT_EQ(g3.size(), 2u);
    EXPECT_EQ(g3[0].word(4), 0xFF112233u);
    EXPECT_EQ(g3[1].word(4), 0xFF445566u);
    // The 64 x 32 canvas centred on the screen, the slot matrix about its
    // centre.
    EXPECT_EQ(g3[0].real(68), 288.0f);
    EXPECT_EQ(g3[0].real(72), 224.0f);
    EXPECT_EQ(g3[1].real(68), 388.0f);
    EXPECT_EQ(g3[1].real(72), 274.0f);
    const std::vector<Quad> g7 = p.queued(7);
    ASSERT_EQ(g7.size(), 1u);
    EXPECT_EQ(g7[0].word(12), p.handle(1));
    // Unlike the stack and the rotation, the colour isn't put back: it stays that of the last slot
    // drawn.
    EXPECT_EQ(p.s.colour, p.sprites->get(last)->colour);
    EXPECT_EQ(p.stack.depth, 0);
    EXPECT_EQ(p.stack.offset, 0);
    EXPECT_EQ(p.s.rotation, 0.0f);
}

TEST(SpritePool, CanvasFaultSkipsTheSlotAndDrawnReleases) {
    AniPlan plan;
    plan.scenes = {footage_scene({{0, 0, 0, 4, 4}}), footage_scene({{0, 0, 0, 4, 4}})};
    Pool p(plan);
    const std::uint32_t broken = p.add(1, 2);
    const std::uint32_t once = p.add(0, 2, kSpriteHoldRelease);
    const std::uint32_t kept = p.add(0, 2, kSpriteHold);
    // The test runs no update that would bring the sprites to these states, so they are set by
    // hand.
    p.sprites->get(once)->status = kSpriteReleaseAfterDraw;
    p.sprites->get(kept)->status = kSpriteEnded;
    // Scene 1's components lie past the animation.
    p.put32(p.file.scenes[1] + 4, kBase + 0x3FFF00);
    p.display();
    EXPECT_EQ(p.fault_count(0x429010), 1u);
    EXPECT_EQ(p.s.first_fault_x86, 0x429010u);
    EXPECT_EQ(p.s.first_fault_address, kBase + 0x3FFF00);
    EXPECT_EQ(p.s.pool_draws, 2u);
    EXPECT_EQ(p.queued(2).size(), 2u);
    // The slot that faulted stays in use, and so does the ended one that is held. Only the slot
    // marked for release after its draw is freed, which leaves a group count of 2.
    EXPECT_EQ(p.sprites->get(broken)->in_use, 1);
    EXPECT_EQ(p.sprites->get(once)->in_use, 0);
    EXPECT_EQ(p.sprites->get(kept)->in_use, 1);
    EXPECT_EQ(p.sprites->group_count(2), 2u);
    EXPECT_EQ(p.stack.depth, 0);
    EXPECT_EQ(p.stack.offset, 0);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
