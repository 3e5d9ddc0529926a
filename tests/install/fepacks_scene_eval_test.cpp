// Scene evaluation of SprAni animations: pose, keyframes, visibility,
// opacity, graph checks and the bound on total work.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "install/gui_pack.h"
#include "support/pack_writers_frontend.h"

namespace {

using namespace velora::platform;
using namespace velora::test_support;

// Builds small SprAni animations, evaluates them and checks the resulting draws or the refusal
// message. Scenes are put together from footage, layers and components, gathered by plan_of and
// encoded by pack_of, which also adds the atlas sizes. at_frame then evaluates one scene at a
// given frame, with keyframes and visibility, while base gives the static pose; both return a
// Frame. Some tests encode the plan an extra time to learn record offsets and then patch words in
// the encoded animation, which works only while both encodings come from the same plan.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A pointer count above the number of scenes asks for a longer pointer table than the scenes need;
// with 0 the scene count used by pack_of is simply the number of scenes.
SprAniPlan plan_of(std::vector<SprAniScene> scenes, std::uint32_t pointers = 0) {
    SprAniPlan plan;
    plan.scenes = std::move(scenes);
    plan.pointer_count = pointers;
    return plan;
}

// The atlases have a size but no pixel data, because the evaluation only compares crops with the
// dimensions. By default there are two of 64 x 64, which makes texture 2 the first missing one and
// 65 the first edge outside.
GameUiPack pack_of(const SprAniPlan& plan, std::uint32_t atlas_side = 64, std::uint32_t atlases = 2) {
    GameUiPack pack;
    pack.animation = sprani_body(plan);
    // The scene count must describe the same pointer table that was just encoded, so it takes the
    // larger of the requested pointers and the actual scenes.
    pack.scene_count = std::max<std::uint32_t>(plan.pointer_count, static_cast<std::uint32_t>(plan.scenes.size()));
    for (std::uint32_t i = 0; i < atlases; ++i) pack.textures.push_back(GameUiTexture{atlas_side, atlas_side, 1, {}});
    return pack;
}

// One layer over a w x h footage showing the crop (0, 0)-(w, h) of atlas 0.
SprAniScene one_layer(const SprAniLayer& layer, std::uint32_t w = 8, std::uint32_t h = 4) {
    // The crop is as large as the footage, so the corners of the draw show the layer's transform
    // and nothing else.
    SprAniScene scene = simple_scene(0, w, h, {0, 0, static_cast<float>(w), static_cast<float>(h)});
    SprAniLayer copy = layer;
    // Callers set only pose, window or channels; the source is filled in here so that their layer
    // always shows the one footage.
    copy.footage = 0;
    scene.components[0].layers[0] = copy;
    return scene;
}

// The outcome of one evaluation. The draws are kept on failure too, which DrawCap relies on to see
// what was produced before the stop.
struct Frame {
    bool ok;
    std::vector<GameUiDraw> draws;
    std::string error;
};

// Evaluates keyframes, visibility and opacity at the given frame. A failed call is reported
// through ok and error and does not end the test by itself.
Frame at_frame(const GameUiPack& pack, float frame, std::uint32_t scene = 0) {
    Frame f;
    f.ok = game_ui_scene_frame_draws(pack, scene, frame, f.draws, &f.error);
    return f;
}

// Evaluates the pose stored in the layers. It takes no frame, so key tables are not read and a
// damaged one does not make it fail.
Frame base(const GameUiPack& pack, std::uint32_t scene = 0) {
    Frame f;
    f.ok = game_ui_scene_base_draws(pack, scene, f.draws, &f.error);
    return f;
}

// The two shifts scale both tangents by 2^(a - b): 0/1 halves them, 1/0 doubles them, and equal
// shifts cancel out.
SprAniChannel channel(std::vector<SprAniKey> keys, std::uint8_t a = 0, std::uint8_t b = 0) {
    SprAniChannel c;
    c.shift_a = a;
    c.shift_b = b;
    c.keys = std::move(keys);
    return c;
}

// ---- keyframes -------------------------------------------------------------

struct KeyCase {
    const char* name;
    SprAniChannel channel;
    float frame;
    // Read back as the x of the first corner, which equals the layer's x position while anchor and
    // rotation are zero.
    double expected;
};

// A key holds its frame, its value, the incoming tangent and the outgoing tangent. Outside the
// keys the nearest value is held; between two keys the value follows a cubic Hermite curve, with u
// as the fraction of the way.
TEST(SceneKeyframes, ChannelValueAtFrame) {
    // Values are fixed point with 8 fraction bits: 256 is 1.0.
    const KeyCase cases[] = {
        {"before the first key", channel({{5, 256}, {10, 512}}), 2.0f, 1.0},
        {"at the first key", channel({{5, 256}, {10, 512}}), 5.0f, 1.0},
        {"after the last key", channel({{5, 256}, {10, 512}}), 20.0f, 2.0},
        {"at the last key", channel({{5, 256}, {10, 512}}), 10.0f, 2.0},
        {"midway, flat tangents", channel({{0, 0}, {10, 256}}), 5.0f, 0.5},
        {"a quarter, flat tangents", channel({{0, 0}, {10, 256}}), 2.5f, 3 * 0.0625 - 2 * 0.015625},
        // out tangent 1.0 over d = 10: 10 x (u^3 - 2u^2 + u) at u = 0.5 = 1.25
        {"outgoing tangent", channel({{0, 0, 0, 256}, {10, 0}}), 5.0f, 1.25},
        {"outgoing tangent halved by shifts 0/1", channel({{0, 0, 0, 256}, {10, 0}}, 0, 1), 5.0f, 0.625},
        {"outgoing tangent doubled by shifts 1/0", channel({{0, 0, 0, 256}, {10, 0}}, 1, 0), 5.0f, 2.5},
        // in tangent 1.0 over d = 10: 10 x (u^3 - u^2) at u = 0.5 = -1.25
        {"incoming tangent", channel({{0, 0}, {10, 0, 256, 0}}), 5.0f, -1.25},
        {"incoming tangent halved by shifts 0/1", channel({{0, 0}, {10, 0, 256, 0}}, 0, 1), 5.0f, -0.625},
        {"negative values", channel({{0, -512}, {4, -256}}), 2.0f, -1.5},
        {"third segment of four keys", channel({{0, 0}, {2, 256}, {4, 768}, {8, 1024}}), 3.0f, 2.0},
        {"single key", channel({{7, 640}}), 100.0f, 2.5},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        SprAniLayer layer;
        layer.position_x = 999;  // replaced by the channel
        layer.channels[kPosX] = c.channel;
        const GameUiPack pack = pack_of(plan_of({one_layer(layer)}));
        const Frame f = at_frame(pack, c.frame);
        ASSERT_TRUE(f.ok) << f.error;
        ASSERT_EQ(f.draws.size(), 1u);
        EXPECT_NEAR(f.draws[0].corners[0], c.expected, 1e-6);
        // The mark tells that the layer has a key table, not that the table was used: the static
        // pose below reports it as well.
        EXPECT_EQ(f.draws[0].keyed, 1);
        // The static pose ignores keyframes.
        const Frame b = base(pack);
        ASSERT_TRUE(b.ok) << b.error;
        EXPECT_EQ(b.draws[0].corners[0], 999.0f);
        EXPECT_EQ(b.draws[0].keyed, 1);
    }
}

// Single keys at frame 0 hold their value, so each number can be followed to one result. Scale and
// opacity are percentages; the x position has its own test above.
TEST(SceneKeyframes, EveryChannelDrivesItsField) {
    SprAniLayer layer;
    layer.channels[kPosY] = channel({{0, 3 * 256}});
    // Key values hold at most 127.99, so percentages stay below 128.
    layer.channels[kScaleX] = channel({{0, 100 * 256}});
    layer.channels[kScaleY] = channel({{0, 25 * 256}});
    layer.channels[kRotation] = channel({{0, 0}});
    layer.channels[kOpacity] = channel({{0, 50 * 256}});
    const Frame f = at_frame(pack_of(plan_of({one_layer(layer, 8, 4)})), 0.0f);
    ASSERT_TRUE(f.ok) << f.error;
    // scale x 100 percent, scale y 25 percent, position y 3
    EXPECT_FLOAT_EQ(f.draws[0].corners[2], 8.0f);
    EXPECT_FLOAT_EQ(f.draws[0].corners[1], 3.0f);
    // The lower edge is the position plus the scaled height: 3 + 4 x 0.25 = 4.
    EXPECT_FLOAT_EQ(f.draws[0].corners[5], 3.0f + 1.0f);
    EXPECT_FLOAT_EQ(f.draws[0].opacity, 0.5f);
}

TEST(SceneKeyframes, LayerWithoutTablesIsNotKeyed) {
    const Frame f = at_frame(pack_of(plan_of({one_layer(SprAniLayer{})})), 0.0f);
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.draws[0].keyed, 0);
}

// ---- visibility and opacity --------------------------------------------------

TEST(SceneVisibility, WindowBoundsAreInclusive) {
    // A layer outside its window still produces a draw, marked as not visible. Callers can
    // therefore rely on the number and order of draws staying the same from frame to frame.
    SprAniLayer layer;
    layer.start_frame = 10;
    layer.end_frame = 20;
    const GameUiPack pack = pack_of(plan_of({one_layer(layer)}));
    const struct {
        float frame;
        bool visible;
    } cases[] = {{9.5f, false}, {10.0f, true}, {15.0f, true}, {20.0f, true}, {20.5f, false}, {-3.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        const Frame f = at_frame(pack, c.frame);
        ASSERT_TRUE(f.ok) << f.error;
        EXPECT_EQ(f.draws[0].visible, c.visible ? 1 : 0);
        EXPECT_EQ(f.draws[0].start_frame, 10);
        EXPECT_EQ(f.draws[0].end_frame, 20);
    }
    // The static pose has no frame to compare with the window, so the layer counts as visible even
    // though it starts at frame 10.
    const Frame b = base(pack);
    EXPECT_EQ(b.draws[0].visible, 1);
    EXPECT_EQ(b.draws[0].opacity, 1.0f);
}

// Read as unsigned, -5 and -1 would become huge frame numbers and the layer would not show at
// frame -3.
TEST(SceneVisibility, NegativeWindowWordsAreSigned) {
    SprAniLayer layer;
    layer.start_frame = -5;
    layer.end_frame = -1;
    const GameUiPack pack = pack_of(plan_of({one_layer(layer)}));
    EXPECT_EQ(at_frame(pack, -3.0f).draws[0].visible, 1);
    EXPECT_EQ(at_frame(pack, 0.0f).draws[0].visible, 0);
}

// A root layer over a component whose one layer shows the footage.
SprAniScene nested(const SprAniLayer& outer, const SprAniLayer& inner) {
    // Component 0 holds the inner layer and the outer one goes into a component appended after it.
    // The order matters: the last component is the root from which the walk starts.
    SprAniScene scene = simple_scene(0, 8, 4, {0, 0, 8, 4});
    SprAniLayer in = inner;
    in.footage = 0;
    SprAniLayer out = outer;
    out.component = 0;
    scene.components[0].layers[0] = in;
    scene.components.push_back(SprAniComponent{{out}, {}, {}});
    return scene;
}

TEST(SceneOpacity, ProductOfThePathAndTheCutOff) {
    const struct {
        float parent;
        float child;
        double opacity;
        bool visible;
    } cases[] = {
        {100, 4, 0.04, false},  {100, 5, 0.05, true},   {50, 50, 0.25, true}, {50, 9, 0.045, false},
        {100, 150, 1.0, true},  {100, -20, 0.0, false}, {250, 50, 0.5, true}, {100, kNaN, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parent << " x " << c.child);
        SprAniLayer outer, inner;
        outer.opacity = c.parent;
        inner.opacity = c.child;
        const Frame f = at_frame(pack_of(plan_of({nested(outer, inner)})), 0.0f);
        ASSERT_TRUE(f.ok) << f.error;
        ASSERT_EQ(f.draws.size(), 1u);
        EXPECT_NEAR(f.draws[0].opacity, c.opacity, 1e-6);
        EXPECT_EQ(f.draws[0].visible, c.visible ? 1 : 0);
    }
}

// The child's own window is left as it comes, so the change between frames 0 and 5 is due to the
// parent's window of 5 to 6.
TEST(SceneVisibility, HiddenParentHidesChild) {
    SprAniLayer outer, inner;
    outer.start_frame = 5;
    outer.end_frame = 6;
    const GameUiPack pack = pack_of(plan_of({nested(outer, inner)}));
    EXPECT_EQ(at_frame(pack, 0.0f).draws[0].visible, 0);
    EXPECT_EQ(at_frame(pack, 5.0f).draws[0].visible, 1);
}

// ---- placement ----------------------------------------------------------------

TEST(ScenePlacement, LayerTransforms) {
    // Corners run from (0, 0) through (w, 0) and (w, h) to (0, h). A point goes to position +
    // rotation x scale x (point - anchor). In the scaled row x = 0 gives 4 + 0.5 x (0 - 4) = 2 and
    // y = 4 gives 2 + 2 x (4 - 2) = 6. In the turned row (8, 4) becomes (-4, 8) before the
    // position is added, hence (96, 58).
    const struct {
        const char* name;
        float ax, ay, px, py, sx, sy, rot;
        std::array<float, 8> corners;  // footage 8 x 4
    } cases[] = {
        {"identity", 0, 0, 0, 0, 100, 100, 0, {0, 0, 8, 0, 8, 4, 0, 4}},
        {"moved", 0, 0, 10, 20, 100, 100, 0, {10, 20, 18, 20, 18, 24, 10, 24}},
        {"scaled about the anchor", 4, 2, 4, 2, 50, 200, 0, {2, -2, 6, -2, 6, 6, 2, 6}},
        {"quarter turn: (w, 0) lands at position + (0, w)", 0, 0, 100, 50, 100, 100, 90, {100, 50, 100, 58, 96, 58, 96, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SprAniLayer layer;
        layer.anchor_x = c.ax;
        layer.anchor_y = c.ay;
        layer.position_x = c.px;
        layer.position_y = c.py;
        layer.scale_x = c.sx;
        layer.scale_y = c.sy;
        layer.rotation = c.rot;
        const Frame f = base(pack_of(plan_of({one_layer(layer)})));
        ASSERT_TRUE(f.ok) << f.error;
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(f.draws[0].corners[i], c.corners[i], 1e-4) << i;
    }
}

// The child's transform is applied first and the parent's after it, so the parent's scale also
// stretches the child's offset of 5.
TEST(ScenePlacement, NestedTransformsCompose) {
    SprAniLayer outer, inner;
    outer.position_x = 100;
    outer.scale_x = 200;
    inner.position_x = 5;
    const Frame f = base(pack_of(plan_of({nested(outer, inner)})));
    ASSERT_TRUE(f.ok) << f.error;
    // x: 100 + 2 x (5 + x)
    EXPECT_FLOAT_EQ(f.draws[0].corners[0], 110.0f);
    EXPECT_FLOAT_EQ(f.draws[0].corners[2], 126.0f);
}

// The two footages use different atlases, so the atlas numbers tell the order: the second layer's
// draw comes out first.
TEST(ScenePlacement, LayersAreVisitedLastFirst) {
    SprAniScene scene;
    scene.footage.push_back(SprAniFootage{4, 4, {SprAniFrame{0, 0, 0, 4, 4}}, {}, {}});
    scene.footage.push_back(SprAniFootage{4, 4, {SprAniFrame{1, 0, 0, 2, 2}}, {}, {}});
    SprAniLayer a, b;
    a.footage = 0;
    b.footage = 1;
    scene.components.push_back(SprAniComponent{{a, b}, {}, {}});
    const Frame f = base(pack_of(plan_of({scene})));
    ASSERT_TRUE(f.ok) << f.error;
    ASSERT_EQ(f.draws.size(), 2u);
    EXPECT_EQ(f.draws[0].atlas, 1u);
    EXPECT_EQ(f.draws[1].atlas, 0u);
}

// ---- graph ----------------------------------------------------------------------

// A chain of `count` components: each names the one before, the first shows
// the footage; the root is the last.
SprAniScene chain(int count) {
    // Component 0 shows the footage and is the deepest; every further component adds one level
    // above it.
    SprAniScene scene = simple_scene(0, 4, 4, {0, 0, 4, 4});
    for (int i = 1; i < count; ++i) {
        SprAniLayer layer;
        layer.component = i - 1;
        scene.components.push_back(SprAniComponent{{layer}, {}, {}});
    }
    return scene;
}

TEST(SceneGraph, NestingDepth) {
    // 16 components: the deepest is at depth 15.
    const Frame ok = at_frame(pack_of(plan_of({chain(16)})), 0.0f);
    EXPECT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ(ok.draws.size(), 1u);
    const Frame deep = at_frame(pack_of(plan_of({chain(17)})), 0.0f);
    EXPECT_FALSE(deep.ok);
    // One component more puts the deepest at depth 16, which is refused although the graph has no
    // cycle.
    EXPECT_EQ(deep.error, "GAME component reference/depth invalid");
}

TEST(SceneGraph, CyclesAreRefused) {
    // The root names itself.
    SprAniScene self = simple_scene(0, 4, 4, {0, 0, 4, 4});
    SprAniLayer to_self;
    // The component added on the next line gets index 1, so it names itself and is also the root.
    to_self.component = 1;
    self.components.push_back(SprAniComponent{{to_self}, {}, {}});
    // Two components naming each other.
    SprAniScene pair = simple_scene(0, 4, 4, {0, 0, 4, 4});
    // The two are appended as components 1 and 2. The walk starts at 2, goes to 1 and would come
    // back to 2.
    SprAniLayer to_b, to_a;
    to_b.component = 2;
    to_a.component = 1;
    pair.components.push_back(SprAniComponent{{to_b}, {}, {}});
    pair.components.push_back(SprAniComponent{{to_a}, {}, {}});
    for (const SprAniScene& scene : {self, pair}) {
        for (bool animated : {false, true}) {
            const GameUiPack pack = pack_of(plan_of({scene}));
            const Frame f = animated ? at_frame(pack, 0.0f) : base(pack);
            EXPECT_FALSE(f.ok);
            // The message names the cycle and not the depth, so the repeat is noticed before the
            // nesting limit is reached.
            EXPECT_EQ(f.error, "GAME component graph has a cycle");
        }
    }
}

// Fifteen levels whose layers all name the level below: a small file that a
// walk without a work bound would expand into `fan` ^ 15 visits.
SprAniScene fan_out(int fan, int levels) {
    SprAniScene scene = simple_scene(0, 4, 4, {0, 0, 4, 4});
    scene.footage[0].frames.clear();  // no draws, so the draw cap never stops it
    for (int i = 1; i < levels; ++i) {
        SprAniLayer layer;
        layer.component = i - 1;
        // The component repeats one layer `fan` times, so each level multiplies the visits below
        // it while the file grows by only `fan` records.
        scene.components.push_back(SprAniComponent{std::vector<SprAniLayer>(fan, layer), {}, {}});
    }
    return scene;
}

TEST(SceneGraph, SharedComponentsAreWalkedEachTime) {
    SprAniScene scene = fan_out(2, 4);
    // fan_out leaves its footage without frames; one is put back here so that the visits can be
    // counted as draws.
    scene.footage[0].frames.push_back(SprAniFrame{0, 0, 0, 4, 4});
    const Frame f = at_frame(pack_of(plan_of({scene})), 0.0f);
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.draws.size(), 8u);  // 2 x 2 x 2
}

// Sixteen levels stay within the nesting depth and the footage draws nothing, so neither of those
// limits stops the walk; only the bound on total work does. It reports the cycle message although
// this graph has none.
TEST(SceneGraph, TotalWorkIsBounded) {
    const GameUiPack pack = pack_of(plan_of({fan_out(64, 16)}));
    for (bool animated : {false, true}) {
        const Frame f = animated ? at_frame(pack, 0.0f) : base(pack);
        EXPECT_FALSE(f.ok);
        EXPECT_EQ(f.error, "GAME component graph has a cycle");
    }
}

TEST(SceneGraph, SharedKeyTablesCountOnce) {
    // 4,096 layers whose six channels all use one table of 1,024 keys: a
    // legitimate scene at the draw cap that the work bound must not refuse.
    std::vector<SprAniKey> keys;
    // Key k lies at frame k with the raw value k, so the value at a whole frame is that frame
    // divided by 256.
    for (int k = 0; k < 1024; ++k) keys.push_back({static_cast<std::uint16_t>(k), static_cast<std::int16_t>(k)});
    SprAniScene scene = simple_scene(0, 4, 4, {0, 0, 4, 4});
    SprAniLayer first = scene.components[0].layers[0];
    // Only this channel gets an encoded table; the other layers are pointed at it afterwards.
    first.channels[kOpacity] = channel(keys);
    SprAniLayer other = scene.components[0].layers[0];
    for (int c = 0; c < 6; ++c) other.raw_channel[c] = 0;  // set below, sizes unchanged
    scene.components[0].layers.assign(4096, other);
    scene.components[0].layers[0] = first;
    SprAniLayout layout;
    // This encoding is made for the record offsets. They also fit the pack built on the next line
    // because the plan is the same.
    sprani_body(plan_of({scene}), &layout);
    GameUiPack pack = pack_of(plan_of({scene}));
    // A layer record keeps its channel pointers from byte 48, four bytes each. The one for opacity
    // already holds the offset of the shared table.
    const std::uint32_t table = pack_get32(pack.animation, layout.layer[0][0][0] + 48 + 4 * kOpacity);
    // Starts at 1 because layer 0 keeps its single keyed channel. Counted per use, the table would
    // add up to about 25 million key visits (4,095 x 6 x 1,024); counted once it adds 1,024.
    for (int l = 1; l < 4096; ++l)
        for (int c = 0; c < 6; ++c) pack_put32(pack.animation, layout.layer[0][0][l] + 48 + 4 * c, table);
    const Frame f = at_frame(pack, 100.0f);
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.draws.size(), 4096u);
    EXPECT_EQ(f.draws[5].keyed, 1);
    EXPECT_FLOAT_EQ(f.draws[5].corners[1], 100.0f / 256.0f);  // position y at frame 100
}

// ---- refusals ---------------------------------------------------------------------

struct Refusal {
    const char* name;
    // Receives a layer that is not yet in the scene. Edits to the layer must go through the first
    // argument, because it is copied over the scene's first layer after the call.
    std::function<void(SprAniLayer&, SprAniScene&)> change;
    const char* message;
    bool base_too;  // the static pose fails the same way
};

TEST(SceneRefusals, EachCheckNamesItsMessage) {
    // The rows that spare the static pose all concern key tables, which it does not read. Crops
    // pass two checks with different messages: first whole numbers from 0 to 2,048, then the 64 x
    // 64 atlas. So 2,049 fails the first, while 65 and an empty crop fail the second.
    const Refusal cases[] = {
        {"layer table outside", [](SprAniLayer&, SprAniScene& s) { s.components[0].raw_layer_table = 0x7FFFFFF0; },
         "GAME layer table outside animation", true},
        {"too many layers", [](SprAniLayer&, SprAniScene& s) { s.components[0].raw_layer_count = 4097; },
         "GAME layer table outside animation", true},
        {"keyframe pointer inside the pointer table", [](SprAniLayer& l, SprAniScene&) { l.raw_channel[kPosX] = 4; },
         "GAME keyframe pointer outside animation", false},
        {"keyframe pointer past the end", [](SprAniLayer& l, SprAniScene&) { l.raw_channel[kPosX] = 0xFFFFFF; },
         "GAME keyframe pointer outside animation", false},
        {"no keys", [](SprAniLayer& l, SprAniScene&) { l.channels[kPosX] = channel({}); },
         "GAME keyframe table outside animation", false},
        {"1,025 keys",
         [](SprAniLayer& l, SprAniScene&) {
             std::vector<SprAniKey> keys;
             // The times increase, so nothing but the count of 1,025 is wrong.
             for (int i = 0; i < 1025; ++i) keys.push_back({static_cast<std::uint16_t>(i), 0});
             l.channels[kPosX] = channel(keys);
         },
         "GAME keyframe table outside animation", false},
        {"keys past the end",
         [](SprAniLayer& l, SprAniScene&) {
             SprAniChannel c = channel({{0, 0}});
             // One key is written but 1,000 are claimed, a permitted count whose table would run
             // past the end of the animation.
             c.count = 1000;
             l.channels[kOpacity] = c;
         },
         "GAME keyframe table outside animation", false},
        {"tangent shift 17", [](SprAniLayer& l, SprAniScene&) { l.channels[kScaleX] = channel({{0, 0}}, 0, 17); },
         "GAME keyframe tangent scale invalid", false},
        {"tangent shift 17 on the first side", [](SprAniLayer& l, SprAniScene&) { l.channels[kScaleY] = channel({{0, 0}}, 17, 0); },
         "GAME keyframe tangent scale invalid", false},
        {"equal key times", [](SprAniLayer& l, SprAniScene&) { l.channels[kRotation] = channel({{3, 0}, {3, 0}}); },
         "GAME keyframe times are not increasing", false},
        {"NaN anchor", [](SprAniLayer& l, SprAniScene&) { l.anchor_x = kNaN; },
         "GAME layer has nonfinite/out-of-range base pose", true},
        {"position beyond 100,000", [](SprAniLayer& l, SprAniScene&) { l.position_y = -100001; },
         "GAME layer has nonfinite/out-of-range base pose", true},
        {"infinite rotation", [](SprAniLayer& l, SprAniScene&) { l.rotation = INFINITY; },
         "GAME layer has nonfinite/out-of-range base pose", true},
        {"source in no table", [](SprAniLayer& l, SprAniScene&) { l.raw_source = 2; },
         "GAME layer source is neither component nor footage", true},
        {"footage width 0", [](SprAniLayer&, SprAniScene& s) { s.footage[0].width = 0; },
         "GAME footage frame layout invalid", true},
        {"footage height 2,049", [](SprAniLayer&, SprAniScene& s) { s.footage[0].height = 2049; },
         "GAME footage frame layout invalid", true},
        {"footage width 2,049", [](SprAniLayer&, SprAniScene& s) { s.footage[0].width = 2049; },
         "GAME footage frame layout invalid", true},
        {"footage height 0", [](SprAniLayer&, SprAniScene& s) { s.footage[0].height = 0; },
         "GAME footage frame layout invalid", true},
        {"two frames", [](SprAniLayer&, SprAniScene& s) { s.footage[0].frames.push_back(s.footage[0].frames[0]); },
         "GAME footage frame layout invalid", true},
        {"frame table outside", [](SprAniLayer&, SprAniScene& s) { s.footage[0].raw_frame_table = 0xFFFFF0; },
         "GAME footage frame layout invalid", true},
        {"missing atlas", [](SprAniLayer&, SprAniScene& s) { s.footage[0].frames[0].texture = 2; },
         "GAME footage references missing atlas", true},
        {"crop 12.02", [](SprAniLayer&, SprAniScene& s) { s.footage[0].frames[0].x1 = 12.02f; },
         "GAME footage crop is not integral/in bounds", true},
        {"negative crop", [](SprAniLayer&, SprAniScene& s) { s.footage[0].frames[0].x0 = -1; },
         "GAME footage crop is not integral/in bounds", true},
        {"NaN crop", [](SprAniLayer&, SprAniScene& s) { s.footage[0].frames[0].y0 = kNaN; },
         "GAME footage crop is not integral/in bounds", true},
        {"crop beyond 2,048", [](SprAniLayer&, SprAniScene& s) { s.footage[0].frames[0].y1 = 2049; },
         "GAME footage crop is not integral/in bounds", true},
        {"empty crop", [](SprAniLayer&, SprAniScene& s) { s.footage[0].frames[0].x1 = 0; },
         "GAME footage crop outside atlas", true},
        {"crop past the atlas", [](SprAniLayer&, SprAniScene& s) { s.footage[0].frames[0].x1 = 65; },
         "GAME footage crop outside atlas", true},
        {"crop of no height", [](SprAniLayer&, SprAniScene& s) { s.footage[0].frames[0].y1 = 0; },
         "GAME footage crop outside atlas", true},
        {"crop past the atlas's height", [](SprAniLayer&, SprAniScene& s) { s.footage[0].frames[0].y1 = 65; },
         "GAME footage crop outside atlas", true},
        {"layer naming its own component",
         [](SprAniLayer& l, SprAniScene&) { l.component = 0; l.footage = -1; },
         "GAME component graph has a cycle", true},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        SprAniScene scene = simple_scene(0, 8, 4, {0, 0, 8, 4});
        SprAniLayer layer;
        // Set before the change so that a row can undo it, as the layer that names its own
        // component does with -1.
        layer.footage = 0;
        c.change(layer, scene);
        scene.components[0].layers[0] = layer;
        const GameUiPack pack = pack_of(plan_of({scene}));
        const Frame f = at_frame(pack, 0.0f);
        EXPECT_FALSE(f.ok);
        EXPECT_EQ(f.error, c.message);
        const Frame b = base(pack);
        EXPECT_EQ(b.ok, !c.base_too);
        if (c.base_too) {
            EXPECT_EQ(b.error, c.message);
        }
    }
}

// A layer's source word pointing into a table but not at one of its records.
TEST(SceneRefusals, LayerSourceOffARecord) {
    SprAniScene scene = simple_scene(0, 8, 4, {0, 0, 8, 4});
    // A second record makes the table long enough to tell a step to the next footage, 24 bytes,
    // from a step past the table, 48 bytes.
    scene.footage.push_back(scene.footage[0]);
    const SprAniPlan plan = plan_of({scene});
    SprAniLayout layout;
    sprani_body(plan, &layout);
    const std::uint32_t component = layout.component[0][0];
    const std::uint32_t footage = layout.footage[0][0];
    // The source word lies 8 bytes into the layer record and holds the offset of a component or
    // footage record. It must meet the start of a record exactly.
    const std::uint32_t source_word = layout.layer[0][0][0] + 8;
    const struct {
        const char* name;
        std::uint32_t source;
        const char* message;  // null: the second footage is drawn
    } cases[] = {
        {"the second footage", footage + 24, nullptr},
        {"inside the component", component + 4, "GAME layer source is neither component nor footage"},
        {"inside the first footage", footage + 4, "GAME layer source is neither component nor footage"},
        {"one footage past the table", footage + 48, "GAME layer source is neither component nor footage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameUiPack pack = pack_of(plan);
        pack_put32(pack.animation, source_word, c.source);
        const Frame f = base(pack);
        EXPECT_EQ(f.ok, c.message == nullptr) << f.error;
        if (c.message) {
            EXPECT_EQ(f.error, c.message);
        } else {
            EXPECT_EQ(f.draws.size(), 1u);
        }
    }
}

// A scene count whose pointer table the animation cannot hold.
TEST(SceneHeaders, PointerTableMustFitTheAnimation) {
    const SprAniPlan plan = plan_of({simple_scene(0, 4, 4, {0, 0, 4, 4})}, 3);
    for (const bool fits : {true, false}) {
        SCOPED_TRACE(fits);
        GameUiPack pack = pack_of(plan);
        // An animation of 400 bytes, for example, has 100 words: a count of 99 needs 4 x 99 + 4 =
        // 400 bytes and fits, a count of 100 needs 404 and does not.
        const std::uint32_t whole = static_cast<std::uint32_t>(pack.animation.size() / 4);
        pack.scene_count = fits ? whole - 1 : whole;  // 4 * count + 4 bytes, at the size or past it
        GameUiScene header;
        EXPECT_EQ(game_ui_scene(pack, 0, header), fits);
        const Frame f = base(pack);
        EXPECT_EQ(f.ok, fits) << f.error;
    }
}

// The accepted side of the limits in the table above, evaluated both at a frame and as the static
// pose.
TEST(SceneRefusals, LimitsThatPass) {
    const struct {
        const char* name;
        std::function<void(SprAniLayer&, SprAniScene&)> change;
        std::uint32_t atlas_side;
    } cases[] = {
        {"tangent shifts of 16", [](SprAniLayer& l, SprAniScene&) { l.channels[kScaleX] = channel({{0, 25600}}, 16, 16); },
         64},
        {"pose values of 100,000",
         [](SprAniLayer& l, SprAniScene&) {
             // Rotation takes part in the same range check as position and anchor, so 100,000 is
             // accepted for it too.
             l.anchor_x = 100000;
             l.position_y = -100000;
             l.rotation = 100000;
         },
         64},
        {"1,024 components",
         [](SprAniLayer&, SprAniScene& s) { s.components.insert(s.components.begin(), 1023, SprAniComponent{}); }, 64},
        {"4,096 footage", [](SprAniLayer&, SprAniScene& s) { s.footage.resize(4096, s.footage[0]); }, 64},
        {"footage of 2,048 x 2,048",
         [](SprAniLayer&, SprAniScene& s) {
             s.footage[0].width = 2048;
             s.footage[0].height = 2048;
         },
         64},
        {"a crop of the whole 2,048 atlas",
         [](SprAniLayer&, SprAniScene& s) { s.footage[0].frames[0] = SprAniFrame{0, 0, 0, 2048, 2048}; }, 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SprAniScene scene = simple_scene(0, 8, 4, {0, 0, 8, 4});
        SprAniLayer layer;
        c.change(layer, scene);
        layer.footage = 0;
        // The last component is used, not the first: the row with 1,024 components inserts 1,023
        // empty ones in front, and the root must stay at the end.
        scene.components.back().layers[0] = layer;
        const GameUiPack pack = pack_of(plan_of({scene}), c.atlas_side);
        const Frame f = at_frame(pack, 0.0f);
        EXPECT_TRUE(f.ok) << f.error;
        EXPECT_EQ(f.draws.size(), 1u);
        const Frame b = base(pack);
        EXPECT_TRUE(b.ok) << b.error;
    }
}

TEST(SceneRefusals, CropNearWholeNumbersIsRounded) {
    SprAniScene scene = simple_scene(0, 8, 4, {0.004f, 0, 12.005f, 3.995f});
    const Frame f = at_frame(pack_of(plan_of({scene})), 0.0f);
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.draws[0].x0, 0);
    EXPECT_EQ(f.draws[0].x1, 12);
    EXPECT_EQ(f.draws[0].y1, 4);
}

TEST(SceneRefusals, FrameMustBeFinite) {
    const GameUiPack pack = pack_of(plan_of({simple_scene(0, 4, 4, {0, 0, 4, 4})}));
    for (float frame : {kNaN, INFINITY, -INFINITY}) {
        const Frame f = at_frame(pack, frame);
        EXPECT_FALSE(f.ok);
        EXPECT_EQ(f.error, "GAME animation frame is not finite");
    }
    // The same pack evaluates without a frame, so the refusals above come from the frame alone.
    EXPECT_TRUE(base(pack).ok);
}

TEST(SceneRefusals, DrawCap) {
    // The root shows a component of n layers twice: 2n draws.
    for (std::uint32_t n : {2048u, 2049u}) {
        SprAniScene scene = simple_scene(0, 4, 4, {0, 0, 4, 4});
        // 2,048 layers shown twice give 4,096 draws, exactly the cap; 2,049 would give 4,098 and
        // stop partway through the second pass.
        scene.components[0].layers.assign(n, scene.components[0].layers[0]);
        SprAniLayer twice;
        twice.component = 0;
        scene.components.push_back(SprAniComponent{{twice, twice}, {}, {}});
        const Frame f = at_frame(pack_of(plan_of({scene})), 0.0f);
        EXPECT_EQ(f.ok, n == 2048) << f.error;
        if (n == 2049) {
            EXPECT_EQ(f.error, "GAME scene exceeds draw cap");
            EXPECT_EQ(f.draws.size(), 4096u);  // what was produced before the failure
        }
    }
}

// Header words used by the rows, from h: component count at 0, component table at 4, footage count
// at 8, footage table at 12, and at 16 the size with the width in the low half and the height in
// the high half. So 480 << 16 has no width and 640 alone has no height.
TEST(SceneHeaders, ValidityOfTheHeader) {
    SprAniLayout layout;
    const SprAniPlan plan = plan_of({simple_scene(0, 4, 4, {0, 0, 4, 4})}, 3);
    const std::vector<std::uint8_t> body = sprani_body(plan, &layout);
    const std::uint32_t h = layout.scene[0];
    const struct {
        const char* name;
        // Offset 0 together with value 0 means no patch. Offset 0 with another value replaces the
        // first entry of the pointer table, which moves the header of scene 0.
        std::uint64_t offset;
        std::uint32_t value;
        std::uint32_t index;
        bool valid;
    } cases[] = {
        {"as written", 0, 0, 0, true},
        {"a padded pointer", 0, 0, 2, true},
        {"index at the scene count", 0, 0, 3, false},
        {"no components", h, 0, 0, false},
        {"1,025 components", h, 1025, 0, false},
        {"4,097 footage", h + 8, 4097, 0, false},
        {"component table outside", h + 4, 0xFFFFFF00, 0, false},
        {"footage table outside", h + 12, static_cast<std::uint32_t>(body.size()) - 4, 0, false},
        {"zero width", h + 16, 480u << 16, 0, false},
        {"zero height", h + 16, 640, 0, false},
        {"header pointer outside", 0, static_cast<std::uint32_t>(body.size()) - 8, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameUiPack pack = pack_of(plan);
        if (c.offset != 0 || c.value != 0) pack_put32(pack.animation, c.offset, c.value);
        GameUiScene scene;
        EXPECT_EQ(game_ui_scene(pack, c.index, scene), c.valid);
        if (c.valid) {
            // These values also hold for index 2, whose pointer is padding without a scene of its
            // own in the plan.
            EXPECT_EQ(scene.width, 640u);
            EXPECT_EQ(scene.height, 480u);
            EXPECT_EQ(scene.component_count, 1u);
            EXPECT_EQ(scene.footage_count, 1u);
        } else {
            // Evaluation goes through the same header check, so an unusable header or index is
            // reported before any layer is read.
            const Frame f = base(pack, c.index);
            EXPECT_EQ(f.error, "GAME scene header outside animation table");
        }
    }
}

}  // namespace
