// The 2D flush against a logging device and D3DX sprite: the calls each
// record kind makes, state writes only on change, the source rectangles,
// the rotated quad's and the masked quad's faults, the depth modes, lists
// past 20 and the nodes a dropped list gives back.
#include "sprite_flush_fixture.h"

#include <bit>
#include <cmath>

namespace {

using namespace velora::test_support;
using velora::platform::PcSprite2dState;

// State writes are logged as "rs <state> <value>" with the value in hex. These are what a list
// writes once the state reset is done, with Direct3D 9 state numbers: alpha reference 0, no
// culling, blending on, red, green and blue writes, depth function ALWAYS and depth test off. FVF
// 0x144 is a pre-transformed position, a diffuse colour and one texture pair: 16 + 4 + 8 = 28
// bytes, the stride of the plain quads below.
const Log kListStart = {"rs 24 0", "sprite begin 0", "vs 0", "fvf 144", "rs 22 1",
                        "rs 27 1", "rs 168 7",       "rs 23 8", "rs 7 0"};
// The depth function goes back to LESSEQUAL and the depth test is switched on again after the
// sprite batch has closed, so what is drawn after the 2D lists finds depth testing enabled.
const Log kListEnd = {"sprite end", "rs 23 4", "rs 7 1"};
// Destination INVSRCALPHA, source SRCALPHA, operation ADD. The three lines show up just where the
// states differ from what is wanted, so a later alpha-blended record in the same list leaves them
// out.
const Log kAlphaBlend = {"rs 20 6", "rs 19 5", "rs 171 1"};

// Puts the parts between the list's opening and closing calls. The reset is not included, so the
// result is compared with what own_calls returns and not with the raw log.
Log framed(std::initializer_list<Log> parts) {
    Log out = kListStart;
    for (const Log& p : parts) out.insert(out.end(), p.begin(), p.end());
    out.insert(out.end(), kListEnd.begin(), kListEnd.end());
    return out;
}

// Queues one record per case at priority 3 and flushes lists [3, 4), so the log holds one reset,
// one list opening, the record's own calls and one list closing.
TEST(Sprite2dFlush, CallsOfEachRecordKind) {
    struct Case {
        const char* name;
        void (*queue)(FlushBench&);
        Log calls;
    };
    const Case cases[] = {
        {"image through the sprite",
         [](FlushBench& b) {
             // No edges are given, so the source is the whole 64 x 32 texture less its right
             // column. The vertical scale is negated, which turns the picture over about its
             // origin, and the height is added to bring it back: y = 20 + 32 = 52.
             ImageRecord r;
             r.handles[0] = 0x11;
             r.x = 10;
             r.y = 20;
             r.colour = 0x80FF0000u;
             b.image(r, 3);
         },
         framed({kAlphaBlend, {"sprite transform 1 0 0 -1 10 52", "sprite draw 11 [0 0 63 32] - - 80ff0000"}})},
        {"additive image",
         [](FlushBench& b) {
             // Bit 15 selects destination blend ONE. After the draw the destination blend is put
             // back to 6, so the additive mode does not carry over to the next record.
             ImageRecord r;
             r.handles[0] = 0x11;
             r.flags = 1u << 15;
             b.image(r, 3);
         },
         framed({{"rs 20 2", "rs 19 5", "rs 171 1", "sprite transform 1 0 0 -1 0 32",
                  "sprite draw 11 [0 0 63 32] - - ffffffff", "rs 20 6"}})},
        {"rotated quad on four stages",
         [](FlushBench& b) {
             // The four handles go to stages 0 to 3 in order, and the four stages are unbound
             // after the strip. Handles 0x12 to 0x14 have no entry in the size table, yet the quad
             // is drawn. The device logs vertex shader and FVF calls even when the value is
             // unchanged, which is why "vs 0" and "fvf 144" appear again here.
             ImageRecord r;
             r.handles = {0x11, 0x12, 0x13, 0x14};
             r.flags = 0x100 | 0x10000 | 8;
             r.edges = {0, 0, 16, 8};
             b.image(r, 3);
         },
         framed({kAlphaBlend,
                 {"samp 0 1 3", "samp 0 2 3", "samp 0 3 3", "tex 0 11", "tex 1 12", "tex 2 13", "tex 3 14", "vs 0",
                  "fvf 144", "draw 5 2 28", "tex 0 0", "tex 1 0", "tex 2 0", "tex 3 0"}})},
        {"textured quad",
         [](FlushBench& b) { b.quad(SpriteQuadRecord::rect(5, 6, 16, 8, 0x11), 3); },
         framed({kAlphaBlend, {"tex 0 11", "samp 0 1 3", "samp 0 2 3", "fvf 144", "draw 5 2 28"}})},
        {"masked quad with a border, depth writes and alpha test",
         [](FlushBench& b) {
             // The mask is bound to stage 1, where the alpha operation is MODULATE, so its alpha
             // multiplies the quad's. Its sampler uses BORDER addressing during the draw and goes
             // back to WRAP. The second texture pair makes the vertex 28 + 8 = 36 bytes with FVF
             // 0x244. Bit 21 logs no write of state 14, because depth writes are already on.
             // Stage, sampler and depth states are all undone before the list ends.
             SpriteQuadRecord q = SpriteQuadRecord::rect(5, 6, 16, 8, 0x11);
             q.flags = 0x45 | (1u << 18) | (1u << 19) | (1u << 21);
             q.next = b.mask(0, SpriteQuadRecord::rect(0, 0, 32, 32, 0x21));
             b.quad(q, 3);
         },
         framed({{"rs 7 1", "rs 23 4", "rs 15 1", "rs 25 7", "rs 24 80"},
                 kAlphaBlend,
                 {"tex 0 11",   "tex 1 21",   "samp 0 1 3", "samp 0 2 3", "samp 1 1 4", "samp 1 2 4", "tss 0 5 1",
                  "tss 0 6 2",  "tss 1 5 1",  "tss 1 6 2",  "tss 1 1 2",  "tss 1 4 4",  "vs 0",       "fvf 244",
                  "draw 5 2 36", "samp 1 1 1", "samp 1 2 1", "tss 0 5 2",  "tss 0 6 1",  "tss 1 5 2",  "tss 1 6 1",
                  "tss 1 1 1",  "tss 1 4 1",  "tex 0 0",    "tex 1 0",    "rs 7 0",     "rs 23 8",    "rs 15 0",
                  "rs 25 8",    "rs 24 0"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlushBench b;
        b.device.sizes = {{0x11, {64, 32}}, {0x21, {32, 32}}};
        c.queue(b);
        // Must be taken before the flush: it replays the reset on a twin that copies the device's
        // present states, and since unchanged states are not logged, a twin made after the flush
        // would give a different prefix.
        const Log prefix = b.reset_prefix();
        b.flush(3, 4);
        EXPECT_EQ(b.own_calls(b.device.log, prefix), c.calls);
        EXPECT_EQ(b.s.nodes_in_use, 0u);
        // A head of 0 is an empty list, so a second flush of this range would not draw the record
        // again.
        EXPECT_EQ(b.s.list_heads[3], 0u);
        EXPECT_EQ(b.s.draws, 1u);
    }
}

TEST(Sprite2dFlush, SecondEqualRecordWritesNoState) {
    FlushBench b;
    b.device.sizes = {{0x11, {64, 32}}};
    SpriteQuadRecord q = SpriteQuadRecord::rect(5, 6, 16, 8, 0x11);
    // Bit 20 asks for a depth test without depth writes. Both quads share list 2, so no reset runs
    // between them and the second one meets the states the first left behind.
    q.flags = 0x45 | (1u << 20);
    b.quad(q, 2);
    b.quad(q, 2);
    const Log prefix = b.reset_prefix();
    b.flush(2, 3);
    const Log once = {"rs 7 1", "rs 23 4", "rs 14 0", "rs 20 6", "rs 19 5", "rs 171 1", "tex 0 11", "samp 0 1 3",
                      "samp 0 2 3", "fvf 144", "draw 5 2 28", "rs 7 0", "rs 23 8", "rs 14 1"};
    // The blend, sampler and addressing states are found as wanted: only
    // the depth mode, which its record undoes, is written again.
    const Log again = {"rs 7 1", "rs 23 4", "rs 14 0", "tex 0 11", "fvf 144", "draw 5 2 28", "rs 7 0", "rs 23 8",
                       "rs 14 1"};
    EXPECT_EQ(b.own_calls(b.device.log, prefix), framed({once, again}));
    // Skipping redundant state writes must not skip geometry: both quads still make a strip.
    EXPECT_EQ(b.s.strips, 2u);
}

// Two equal edges on an axis select the whole axis. A rectangle wider than two texels loses its
// right column: 64 gives 63, 13 - 10 = 3 gives 12, while 12 - 10 = 2 stays at 12. Rows are flipped
// against the height of 32: edges 2 and 10 become 32 - 10 = 22 and 32 - 2 = 30.
TEST(Sprite2dFlush, SourceRectangles) {
    const struct {
        std::array<std::int32_t, 4> edges;  // x0, y0, x1, y1
        const char* rect;
    } cases[] = {
        {{0, 0, 0, 0}, "[0 0 63 32]"},    // the whole texture, less the right column
        {{10, 0, 12, 0}, "[10 0 12 32]"},  // two texels wide: the right edge stays
        {{10, 0, 13, 0}, "[10 0 12 32]"},  // three: lowered by one
        {{0, 2, 0, 10}, "[0 22 63 30]"},   // rows counted up from the bottom
        {{0, 0, 16, 0}, "[0 0 15 32]"},    // a left edge of 0 keeps its right edge
    };
    for (const auto& c : cases) {
        FlushBench b;
        b.device.sizes = {{0x11, {64, 32}}};
        ImageRecord r;
        r.handles[0] = 0x11;
        r.edges = c.edges;
        b.image(r, 0);
        b.flush(0, 1);
        // Looks for the draw line alone, so this case does not depend on the reset or on the order
        // of the state writes.
        EXPECT_NE(std::find(b.device.log.begin(), b.device.log.end(),
                            std::string("sprite draw 11 ") + c.rect + " - - ffffffff"),
                  b.device.log.end())
            << c.rect;
    }
}

TEST(Sprite2dFlush, SpriteTransformOfPivotsMirrorAndKeptScale) {
    // The translation is position minus pivot times scale. For flags 0, x = 100 - 8 = 92 and y =
    // 50 - 15 + 96 = 131, where 96 is the height 32 times scale 3, added because the negative
    // vertical scale turns the image over. Flag 2 keeps that scale positive, so nothing is added
    // and y = 35. Flag 1 negates the horizontal scale and adds the width in the same way: 92 + 63
    // * 2 = 218.
    const struct {
        std::uint32_t flags;
        float m0, m5, m12, m13;
    } cases[] = {
        {0, 2.0f, -3.0f, 100.0f - 4.0f * 2.0f, 50.0f - 5.0f * 3.0f + 32.0f * 3.0f},  // pivot fields
        {4, 2.0f, -3.0f, 100.0f, 50.0f + 32.0f * 3.0f},                              // pivot at the origin
        {8, 2.0f, -3.0f, 100.0f - 31.5f * 2.0f, 50.0f - 16.0f * 3.0f + 32.0f * 3.0f},  // centre of 63 x 32
        {2, 2.0f, 3.0f, 100.0f - 4.0f * 2.0f, 50.0f - 5.0f * 3.0f},                  // vertical scale kept
        {1, -2.0f, -3.0f, 100.0f - 4.0f * 2.0f + 63.0f * 2.0f, 50.0f - 5.0f * 3.0f + 32.0f * 3.0f},  // mirror
    };
    for (const auto& c : cases) {
        FlushBench b;
        b.device.sizes = {{0x11, {64, 32}}};
        ImageRecord r;
        r.handles[0] = 0x11;
        r.scale_x = 2.0f;
        r.scale_y = 3.0f;
        r.pivot_x = 4.0f;
        r.pivot_y = 5.0f;
        r.x = 100.0f;
        r.y = 50.0f;
        r.flags = c.flags;
        b.image(r, 0);
        b.flush(0, 1);
        ASSERT_EQ(b.device.sprite_.transforms.size(), 1u) << c.flags;
        // The matrix follows Direct3D's row-vector layout: the scales are elements 0 and 5 and the
        // translation is elements 12 and 13. The inputs are exactly representable, so the floats
        // can be compared without a tolerance.
        const std::vector<float>& m = b.device.sprite_.transforms[0];
        EXPECT_EQ(m[0], c.m0) << c.flags;
        EXPECT_EQ(m[5], c.m5) << c.flags;
        EXPECT_EQ(m[12], c.m12) << c.flags;
        EXPECT_EQ(m[13], c.m13) << c.flags;
    }
}

TEST(Sprite2dFlush, WithoutASpriteImagesOnlySetTheirBlend) {
    FlushBench b;
    b.device.with_sprite = false;
    // The bench sets this word to 1 on construction, so both it and the device's answer have to be
    // changed to describe a device without a sprite.
    b.s.device_has_sprite = 0;
    b.device.sizes = {{0x11, {64, 32}}};
    ImageRecord r;
    r.handles[0] = 0x11;
    b.image(r, 1);
    r.flags = 1u << 15;
    b.image(r, 1);
    const Log prefix = b.reset_prefix();
    b.flush(1, 2);
    // Alpha reference 0 is written after the blend enable here, while with a sprite it comes
    // before the sprite's begin. The second image changes the destination blend alone, because
    // source blend and operation already match, and with nothing drawn it is not put back to 6.
    const Log calls = {"vs 0", "fvf 144", "rs 22 1", "rs 27 1", "rs 24 0", "rs 168 7", "rs 23 8", "rs 7 0", "rs 20 6",
                       "rs 19 5", "rs 171 1", "rs 20 2", "rs 23 4", "rs 7 1"};
    EXPECT_EQ(b.own_calls(b.device.log, prefix), calls);
    EXPECT_EQ(b.s.draws, 0u);
    EXPECT_EQ(b.s.nodes_in_use, 0u);
}

// The texture word holds the bank in its high half and the index in its low half: 0x50001 is bank
// 5, index 1, handle 0x31. An index past the bank's end records a fault. A bank in state 1 or a
// bank number that does not exist skips the image without one. In each case the node still goes
// back to the pool.
TEST(Sprite2dFlush, ImagesFromBankTexturesAndTheirFaults) {
    const struct {
        std::uint32_t texture;
        std::uint32_t state;
        std::size_t textures;
        std::uint32_t fault;
        bool drawn;
    } cases[] = {
        {0x50001, 2, 3, 0, true},      // bank 5, texture 1
        {0x50003, 2, 3, 0x42A0F3, false},  // past the bank's textures
        {0x50001, 1, 3, 0, false},     // the bank's pack is not loaded
        {0x4B0001, 2, 3, 0, false},    // no such bank
    };
    for (const auto& c : cases) {
        FlushBench b;
        b.device.sizes = {{0x31, {16, 16}}};
        b.s.banks[5].state = c.state;
        b.s.banks[5].textures = {0x30, 0x31, 0x32};
        b.s.banks[5].textures.resize(c.textures);
        ImageRecord r;
        // The record's four handles stay 0, so the texture has to be found through this word.
        r.texture = c.texture;
        b.image(r, 0);
        b.flush(0, 1);
        EXPECT_EQ(b.s.draws, c.drawn ? 1u : 0u) << std::hex << c.texture;
        EXPECT_EQ(b.s.first_fault_x86, c.fault) << std::hex << c.texture;
        // The fault address is the texture word itself, not a guest address.
        if (c.fault != 0) { EXPECT_EQ(b.s.first_fault_address, c.texture); }
        EXPECT_EQ(b.s.nodes_in_use, 0u);
    }
}

// Rotation is 0, so the corners can be worked out by hand: left = 100 - 2 - 0.5 = 97.5 and right =
// 97.5 + 16 = 113.5, top = 60 - 1 - 0.5 = 58.5 and bottom = 58.5 + 8 = 66.5. Unlike the sprite
// path, rows are not flipped here: the top vertices take v = 4 / 32.
TEST(Sprite2dFlush, RotatedQuadCorners) {
    FlushBench b;
    b.device.sizes = {{0x11, {64, 32}}};
    ImageRecord r;
    r.handles[0] = 0x11;
    r.flags = 0x100;
    r.edges = {8, 4, 24, 12};
    r.x = 100.0f;
    r.y = 60.0f;
    r.rotation = 0.0f;
    r.pivot_x = 2.0f;
    r.pivot_y = 1.0f;
    r.colour = 0x12345678u;
    b.image(r, 0);
    r.flags = 0x100 | (1u << 10) | 3;  // edges used as they are, both swapped
    b.image(r, 0);
    b.flush(0, 1);
    ASSERT_EQ(b.device.draws.size(), 2u);
    // The strip runs k0, k1, k3, k2.
    const float xs[4] = {97.5f, 113.5f, 97.5f, 113.5f};
    const float ys[4] = {58.5f, 58.5f, 66.5f, 66.5f};
    const float us[4] = {8.0f / 64, 24.0f / 64, 8.0f / 64, 24.0f / 64};
    const float vs[4] = {4.0f / 32, 4.0f / 32, 12.0f / 32, 12.0f / 32};
    // With bit 10 the edges are not divided by the texture size. Bits 0 and 1 swap the u and v
    // ends, so the first vertex takes (24, 12) where the unswapped quad starts from (8, 4).
    const float us_raw[4] = {24, 8, 24, 8};
    const float vs_raw[4] = {12, 12, 4, 4};
    for (int k = 0; k < 4; ++k) {
        // Vertex layout in bytes: x at 0, y at 4, z at 8, reciprocal w at 12, colour at 16, u at
        // 20 and v at 24, repeating every 28.
        const auto& d = b.device.draws[0].bytes;
        EXPECT_EQ(f32(d, 28 * k), xs[k]) << k;
        EXPECT_EQ(f32(d, 28 * k + 4), ys[k]) << k;
        EXPECT_EQ(f32(d, 28 * k + 12), 1.0f);
        EXPECT_EQ(u32(d, 28 * k + 16), 0x12345678u);
        EXPECT_EQ(f32(d, 28 * k + 20), us[k]) << k;
        EXPECT_EQ(f32(d, 28 * k + 24), vs[k]) << k;
        const auto& e = b.device.draws[1].bytes;
        EXPECT_EQ(f32(e, 28 * k + 20), us_raw[k]) << k;
        EXPECT_EQ(f32(e, 28 * k + 24), vs_raw[k]) << k;
    }
}

TEST(Sprite2dFlush, FaultDropsTheRestOfItsListAndGivesItsNodesBack) {
    FlushBench b;
    b.device.sizes = {{0x11, {64, 32}}};
    ImageRecord ok;
    ok.handles[0] = 0x11;
    ImageRecord rotated;
    rotated.flags = 0x100;  // handle 0: no size
    b.image(ok, 4);
    b.image(rotated, 4);
    b.image(ok, 4);
    b.image(ok, 4);
    b.image(ok, 5);
    // Five images and one header node for each of the two lists in use.
    ASSERT_EQ(b.s.nodes_in_use, 7u);
    b.flush(4, 6);
    EXPECT_EQ(b.s.first_fault_x86, 0x42BE72u);
    EXPECT_EQ(b.s.first_fault_address, 0u);
    EXPECT_EQ(b.s.faults.at(0x42BE72), 1u);
    EXPECT_EQ(b.s.draws, 2u) << "the record before the fault and list 5";
    EXPECT_EQ(b.s.nodes_in_use, 0u);
    EXPECT_EQ(b.s.list_heads[4], 0u);
    // Every node can be handed out again: the pool takes 560 more.
    for (int k = 0; k < 280; ++k) b.image(ok, static_cast<float>(k % 21));
    // Priorities 0 to 20 open 21 lists, and each takes a header node besides its images: 280 + 21
    // = 301.
    EXPECT_EQ(b.s.nodes_in_use, 280u + 21u);
    // The list that faulted did not end its sprite batch; the next one begins again.
    EXPECT_EQ(std::count(b.device.log.begin(), b.device.log.end(), "sprite begin 0"), 2);
    EXPECT_EQ(std::count(b.device.log.begin(), b.device.log.end(), "sprite end"), 1);
}

TEST(Sprite2dFlush, ABrokenLinkStopsTheWalk) {
    FlushBench b;
    b.device.sizes = {{0x11, {64, 32}}};
    ImageRecord ok;
    ok.handles[0] = 0x11;
    b.image(ok, 0);
    b.image(ok, 0);
    // The second element's next word points back at the first.
    const std::uint32_t first = velora::platform::pack_bytes::le32(b.s.node(b.s.list_heads[0], 4));
    // The list head leads to a header node, whose next word gives the first image; that image's
    // next word gives the second.
    const std::uint32_t second = velora::platform::pack_bytes::le32(b.s.node(first, 4));
    // Closes a ring, first to second to first, so the walk never meets the 0 that would end it.
    velora::driving::Bytes::store32(b.s.node(second, 4), first);
    b.flush(0, 1);
    // The walk gives up after 560 elements, drawing the two images in turn, 280 times each.
    EXPECT_EQ(b.s.draws, 560u);
    EXPECT_EQ(b.s.list_heads[0], 0u);
    // The count must come to exactly 0: the header and two images are given back once, however
    // often the walk passed them.
    EXPECT_EQ(b.s.nodes_in_use, 0u);
}

TEST(Sprite2dFlush, RangesOfLists) {
    // first == last: nothing at all.
    FlushBench none;
    // The end of the range is exclusive, so equal bounds name no list and not even the reset runs.
    none.flush(7, 7);
    EXPECT_TRUE(none.device.log.empty());

    // Past 20 only states are set; any end beyond 21 leaves the device as 22 does.
    FlushBench a, z;
    a.flush(20, 22);
    // An end of 0xFFFFFFFF must not cost one pass per number. List 20 is flushed, and a single
    // pass stands for everything above it, which gives the two sprite ends counted below, the same
    // as for the range [20, 22).
    z.flush(20, 0xFFFFFFFFu);
    EXPECT_EQ(a.device.log, z.device.log);
    EXPECT_EQ(a.device.render_states(), z.device.render_states());
    EXPECT_EQ(std::count(z.device.log.begin(), z.device.log.end(), "sprite end"), 2);
    FlushBench c;
    // A range that starts above 20 gets the single states-only pass, hence one sprite begin.
    c.flush(30, 0xFFFFFFFFu);
    EXPECT_EQ(std::count(c.device.log.begin(), c.device.log.end(), "sprite begin 0"), 1);
}

// Positions move by +0.5, so x = 10 becomes 10.5. The bit pattern is the float 0.51, so du and dv
// are 0.51 of a texel, 0.51 / 128 and 0.51 / 64. The left u moves inward by du, while v moves
// outward by dv at both ends. The right u is 1 - du, or 1 + 64 = 65 when bit 15 or 16 is set.
TEST(Sprite2dFlush, TexturedQuadVertices) {
    const struct {
        std::uint32_t flags;
        bool clamp;
    } cases[] = {{0x45, false}, {0x45 | (1u << 16), true}, {0x45 | (1u << 15), true}};
    for (const auto& c : cases) {
        FlushBench b;
        b.device.sizes = {{0x11, {128, 64}}};
        SpriteQuadRecord q = SpriteQuadRecord::rect(10, 20, 16, 8, 0x11);
        q.flags = c.flags;
        q.address_u = 1;
        q.address_v = 2;
        q.colour = 0x55667788u;
        b.quad(q, 0);
        b.flush(0, 1);
        ASSERT_EQ(b.device.draws.size(), 1u);
        const auto& d = b.device.draws[0].bytes;
        const float du = std::bit_cast<float>(0x3F028F5Cu) / 128.0f;
        const float dv = std::bit_cast<float>(0x3F028F5Cu) / 64.0f;
        const float e = c.clamp ? 64.0f : -du;
        // Vertex k takes pair 3, 2, 0, 1.
        const float x[4] = {10.5f, 10.5f, 26.5f, 26.5f}, y[4] = {20.5f, 28.5f, 20.5f, 28.5f};
        const float u[4] = {0.0f + du, 0.0f + du, 1.0f + e, 1.0f + e};
        const float v[4] = {0.0f - dv, 1.0f + dv, 0.0f - dv, 1.0f + dv};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(f32(d, 28 * k), x[k]);
            EXPECT_EQ(f32(d, 28 * k + 4), y[k]);
            EXPECT_EQ(u32(d, 28 * k + 16), 0x55667788u);
            EXPECT_EQ(f32(d, 28 * k + 20), u[k]) << c.flags << " " << k;
            EXPECT_EQ(f32(d, 28 * k + 24), v[k]) << c.flags << " " << k;
        }
        // Bits 15 and 16 force CLAMP on both axes. Otherwise the record's own modes apply, and
        // giving u and v different values shows that they are not exchanged.
        EXPECT_EQ(b.device.get_sampler_state(0, 1), c.clamp ? 3u : 1u);
        EXPECT_EQ(b.device.get_sampler_state(0, 2), c.clamp ? 3u : 2u);
    }
}

TEST(Sprite2dFlush, MaskChains) {
    // Every mask adds a texture pair of 8 bytes: one mask gives 28 + 8 = 36, three give 28 + 24 =
    // 52. With the quad's own texture, three masks fill four stages; a fourth mask is a fault and
    // the quad is not drawn.
    const struct {
        std::uint32_t masks;
        bool singular;
        std::uint32_t fvf, stride, fault;
    } cases[] = {
        {0, false, 0, 0, 0},  // a masked quad without mask draws nothing
        {1, false, 0x244, 36, 0},
        {3, false, 0x444, 52, 0},
        {4, false, 0, 0, 0x42A8A0},
        {2, true, 0, 0, 0x42A976},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.masks);
        FlushBench b;
        b.device.sizes = {{0x11, {128, 64}}, {0x21, {32, 32}}};
        SpriteQuadRecord q = SpriteQuadRecord::rect(8, 8, 16, 16, 0x11);
        q.flags = 0x45 | (1u << 18);
        q.colour = 0xFFF0F0F0u;
        std::uint32_t next = 0, fifth = 0;
        // Built from the last mask to the first, because each record stores the guest address of
        // its successor. For three masks, slot 2 links to 0, slot 1 to slot 2 and slot 0 to slot
        // 1, leaving slot 0's address in next. With no masks next stays 0.
        for (std::uint32_t k = c.masks; k-- > 0;) {
            SpriteQuadRecord m = SpriteQuadRecord::rect(0, 0, 32, 32, 0x21);
            m.colour = 0xFF0FFFFFu >> k | 0xFF000000u;
            // A zero in the first matrix element makes the matrix singular. One such mask in the
            // chain stops the whole quad, even though the mask before it is usable.
            if (c.singular && k == 1) m.matrix[0] = 0.0f;
            m.next = next;
            next = b.mask(k, m);
            if (k == 3) fifth = next;
        }
        q.next = next;
        b.quad(q, 0);
        b.flush(0, 1);
        if (c.fvf == 0) {
            EXPECT_TRUE(b.device.draws.empty());
        } else {
            ASSERT_EQ(b.device.draws.size(), 1u);
            EXPECT_EQ(b.device.draws[0].fvf, c.fvf);
            EXPECT_EQ(b.device.draws[0].stride, c.stride);
            std::uint32_t colour = 0xFFF0F0F0u;
            // Mask colours are combined with the quad's by bitwise AND. For one mask, 0xFFF0F0F0 &
            // 0xFF0FFFFF = 0xFF00F0F0.
            for (std::uint32_t k = 0; k < c.masks; ++k) colour &= (0xFF0FFFFFu >> k | 0xFF000000u);
            EXPECT_EQ(u32(b.device.draws[0].bytes, 16), colour);
            // The mask covers the screen from (0, 0) to (32, 32): stage 1 maps
            // the quad's corner (8, 8) to a quarter, plus the inward offset.
            EXPECT_EQ(f32(b.device.draws[0].bytes, 28), 0.25f + std::bit_cast<float>(0x3F028F5Cu) / 32.0f);
        }
        if (c.fault != 0) {
            EXPECT_EQ(b.s.first_fault_x86, c.fault);
            // The fault names the offending mask record: slot 3 for a chain that is too long, slot
            // 1 for the singular matrix.
            EXPECT_EQ(b.s.first_fault_address, c.fault == 0x42A8A0 ? fifth : kRing + 184);
        } else {
            EXPECT_TRUE(b.s.faults.empty());
        }
        EXPECT_EQ(b.s.nodes_in_use, 0u);
    }
}

// When bits 20 and 21 are both set, bit 20 wins: no depth writes and no alpha test.
TEST(Sprite2dFlush, DepthModesAreUndoneAfterTheirRecord) {
    const struct {
        std::uint32_t flags;
        std::array<std::uint32_t, 6> during;  // ZENABLE, ZFUNC, ZWRITE, ALPHATEST, ALPHAFUNC, ALPHAREF
    } cases[] = {
        {1u << 20, {1, 4, 0, 0, 5, 0}},
        {1u << 21, {1, 4, 1, 1, 7, 0x80}},
        {(1u << 20) | (1u << 21), {1, 4, 0, 0, 5, 0}},
        {0, {0, 8, 1, 0, 5, 0}},
    };
    const std::uint32_t states[6] = {7, 23, 14, 15, 25, 24};
    for (const auto& c : cases) {
        FlushBench b;
        b.device.sizes = {{0x11, {128, 64}}};
        b.device.with_sprite = false;
        b.s.device_has_sprite = 0;
        // What the list's start leaves, plus alpha-test values of our own.
        b.device.set_render_state(14, 1);
        b.device.set_render_state(15, 0);
        // 5 is neither the 7 that bit 21 sets nor the 8 seen in the first test. Finding it again
        // after the record shows that the flush restores the value it met and not a constant.
        b.device.set_render_state(25, 5);
        SpriteQuadRecord q = SpriteQuadRecord::rect(8, 8, 16, 16, 0x11);
        q.flags = 0x45 | c.flags;
        b.quad(q, 0);
        std::array<std::uint32_t, 6> seen{};
        const std::size_t before = b.device.draws.size();
        b.device.logging = true;
        b.flush(0, 1);
        ASSERT_EQ(b.device.draws.size(), before + 1);
        // Replay the log up to the draw to learn the states in force then.
        std::map<std::uint32_t, std::uint32_t> at_draw;
        // Stops at the first line that begins with "draw". A later write to the same state
        // replaces the earlier one, so the map ends with the values in force at the draw.
        for (const std::string& line : b.device.log) {
            if (line.rfind("draw", 0) == 0) break;
            unsigned s = 0, v = 0;
            if (std::sscanf(line.c_str(), "rs %u %x", &s, &v) == 2) at_draw[s] = v;
        }
        // A state with no logged write before the draw was already at its wanted value, so reading
        // it after the flush gives the same answer. Depth writes under bit 21 are such a case: 1
        // before, during and after.
        for (int k = 0; k < 6; ++k) seen[k] = at_draw.count(states[k]) ? at_draw[states[k]] : b.device.get_render_state(states[k]);
        EXPECT_EQ(seen, c.during) << c.flags;
        // After the record the six are back; the list's end then sets ZFUNC and ZENABLE.
        EXPECT_EQ(b.device.get_render_state(14), 1u);
        EXPECT_EQ(b.device.get_render_state(15), 0u);
        EXPECT_EQ(b.device.get_render_state(25), 5u);
        EXPECT_EQ(b.device.get_render_state(24), 0u);
        EXPECT_EQ(b.device.get_render_state(23), 4u);
        EXPECT_EQ(b.device.get_render_state(7), 1u);
    }
}

}  // namespace
