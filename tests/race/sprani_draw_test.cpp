// The sprite-animation draws over a frontend sprite table with test-made
// scene timings: centring and truncated sizes, scale and rotation about the
// centre, the caller's matrix, depth modes, the pool walk by group counts
// and visibility, the sprites freed once drawn, and init.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "bridge/pc_matrix_stack.h"
#include "race/sprani_draw.h"
#include "runtime/frontend_records.h"

namespace {

using namespace velora::platform;
using velora::driving::PcMatrixStack;

constexpr std::uint32_t kBank = 50;
using Matrix = std::array<float, 16>;

// Everything one draw call needs. The transform starts at 9, 9, 9, values that no test expects a
// draw to produce, so a call that leaves it alone can be told from one that writes it.
struct Fixture {
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    SpraniGlobals globals;
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 64, 0);
    PcMatrixStack stack;
    std::vector<SpraniDraw> draws;
    SpraniTransform transform{9.0f, 9.0f, 9.0f};

    // Scene k of bank 50 is `sizes[k]` wide and high.
    explicit Fixture(std::vector<std::array<float, 2>> sizes) {
        // The stack borrows the arena's memory: 64 x 64 bytes, room for 64 matrices of sixteen
        // 4-byte floats. The vector must not be resized, nor the fixture copied, while the stack
        // is in use, or the pointer would refer to the wrong memory.
        stack.arena = arena.data();
        stack.size = arena.size();
        stack.limit = 64;
        velora::driving::pc_matrix_identity(stack);
        std::vector<FrontendSpriteTiming> timing;
        for (const auto& s : sizes) timing.push_back({10.0f, 0.0f, s[0], s[1], 0.0f});
        sprites->bind_timing(kBank, timing);
    }
    Matrix current() const {
        Matrix m;
        std::memcpy(m.data(), stack.current().data, 64);
        return m;
    }
    // Returns the sprite's slot number. Each group's slots start at 64 times the group, so the
    // first sprite added to group 4 gets 256 and the first in group 3 gets 192.
    std::uint32_t add(std::uint32_t scene, std::uint32_t group, std::uint32_t play = 0) {
        return sprites->create(kBank << 16 | scene, group, play, 0, 0, false, 0);
    }
};

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Translation sits in elements 12 and 13, the row-vector layout, so every position check below
// reads those two.
Matrix translation(float x, float y) {
    Matrix m = kIdentity;
    m[12] = x;
    m[13] = y;
    return m;
}

// The screen centre is (320, 240). A 100 x 50 sprite starts at 320 - 50 = 270 and 240 - 25 = 215;
// at scale 2 the offsets double, giving 220 and 190. The half turn puts the 64 x 32 sprite's
// origin at the opposite corner, 320 + 32 and 240 + 16.
TEST(SpraniDirectDraw, Resolution) {
    const Matrix moved = translation(5.0f, 7.0f);
    struct Case {
        const char* name;
        float width, height;
        float scale, rotation;
        const Matrix* matrix;
        Matrix expected;  // NaN entries not checked
    };
    // NaN marks an entry the comparison loop skips. The half turn uses it for its two sine terms.
    const float n = std::nanf("");
    const Case cases[] = {
        // Widths are truncated before halving: 100.9 centres as 100.
        {"centred", 100.9f, 50.0f, 1.0f, 0.0f, nullptr, translation(270.0f, 215.0f)},
        {"scaled about the centre", 100.9f, 50.0f, 2.0f, 0.0f, nullptr,
         {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 220, 190, 0, 1}},
        {"the caller's matrix last", 100.9f, 50.0f, 1.0f, 0.0f, &moved, translation(275.0f, 222.0f)},
        {"a half turn about the centre", 64.0f, 32.0f, 1.0f, 3.14159265f, nullptr,
         {-1, n, 0, 0, n, -1, 0, 0, 0, 0, 1, 0, 352, 256, 0, 1}},
    };
    for (const Case& c : cases) {
        Fixture f({{c.width, c.height}});
        f.globals.colour = 0x11223344u;
        f.globals.mask_pending = 1;
        ASSERT_TRUE(sprani_draw_428a10(*f.sprites, f.globals, f.stack, kBank << 16, c.matrix, 6, 12, 0.5f, c.scale,
                                       c.rotation, f.draws, f.transform))
            << c.name;
        ASSERT_EQ(f.draws.size(), 1u);
        const SpraniDraw& d = f.draws[0];
        for (int k = 0; k < 16; ++k) {
            if (std::isnan(c.expected[k])) continue;
            EXPECT_NEAR(d.matrix[k], c.expected[k], 1e-4f) << c.name << " [" << k << "]";
        }
        // Slot -1 marks a draw that does not come from the sprite pool; the pool walk records the
        // real slot number instead.
        EXPECT_EQ(d.slot, -1);
        EXPECT_EQ(d.scene, kBank << 16);
        EXPECT_EQ(d.priority, 6u);
        EXPECT_EQ(d.frame_time, 12.0f);
        EXPECT_EQ(d.alpha, 0.5f);
        EXPECT_EQ(d.colour, 0x11223344u);
        EXPECT_EQ(d.depth_mode, 0);
        EXPECT_EQ(f.transform, (SpraniTransform{c.rotation, c.scale, c.scale})) << c.name;
        // A successful draw uses up the pending mask and leaves the matrix stack as it found it:
        // depth, offset and current matrix are all back at their starting values.
        EXPECT_EQ(f.globals.mask_pending, 0u);
        EXPECT_EQ(f.stack.depth, 0);
        EXPECT_EQ(f.stack.offset, 0);
        EXPECT_EQ(f.current(), kIdentity) << c.name;
    }
}

// -2147483648 fits a 32-bit integer exactly and has the bit pattern 0x80000000, which x86 float
// conversions also give for values out of range. So 3e9 and -1e20 must place the sprite just where
// that width does. The comparison with width 64 shows that the width matters at all.
TEST(SpraniDirectDraw, SizesOutOfRangeHalveTheIntegerIndefinite) {
    auto resolve = [](float width) {
        Fixture f({{width, 32.0f}});
        sprani_draw_428a10(*f.sprites, f.globals, f.stack, kBank << 16, nullptr, 0, 0, 1.0f, 1.0f, 0.0f, f.draws,
                           f.transform);
        return f.draws.at(0).matrix;
    };
    const Matrix indefinite = resolve(-2147483648.0f);
    EXPECT_NE(indefinite, resolve(64.0f));
    for (float w : {3e9f, 1e20f, -3e9f, -1e20f}) EXPECT_EQ(resolve(w), indefinite) << w;
}

// A depth_write of 0 gives mode 1 and any other value tried gives mode 2; the direct draw above
// records 0. An unknown scene returns false before anything is written, so the pending mask stays
// 1 and the transform keeps its 9s.
TEST(SpraniDirectDraw, DepthModesAndUnknownScenes) {
    struct Case {
        std::uint32_t scene;
        std::uint32_t depth_write;
        bool found;
        std::uint8_t mode;
    };
    const Case cases[] = {
        {kBank << 16, 0, true, 1},
        {kBank << 16, 7, true, 2},
        {kBank << 16 | 1, 1, false, 0},  // past the bank's scenes
        {(kBank + 1) << 16, 1, false, 0},  // a bank without timings
        {0x4B0000, 1, false, 0},
    };
    for (const Case& c : cases) {
        Fixture f({{64.0f, 32.0f}});
        f.globals.mask_pending = 1;
        EXPECT_EQ(sprani_draw_428af0(*f.sprites, f.globals, f.stack, c.scene, translation(1, 2), 3, 1.0f, 0.0f,
                                     c.depth_write, f.draws, f.transform),
                  c.found)
            << std::hex << c.scene;
        if (!c.found) {
            EXPECT_TRUE(f.draws.empty());
            EXPECT_EQ(f.globals.mask_pending, 1u);
            EXPECT_EQ(f.transform, (SpraniTransform{9.0f, 9.0f, 9.0f}));
            continue;
        }
        ASSERT_EQ(f.draws.size(), 1u);
        EXPECT_EQ(f.draws[0].depth_mode, c.mode);
        EXPECT_EQ(f.draws[0].priority, 0u);
        EXPECT_EQ(f.draws[0].alpha, 1.0f);
        // The 64 x 32 sprite centres at 288, 224, and the caller's translation of 1, 2 is then
        // added.
        EXPECT_EQ(f.draws[0].matrix[12], 289.0f);
        EXPECT_EQ(f.draws[0].matrix[13], 226.0f);
    }
}

// The walk stops when it has drawn as many sprites as the group count, here 3. A hidden sprite
// uses up none of that count: with slot 257 hidden, 256 and 261 make two, so the walk goes on and
// draws 265 as the third. With all shown, 256, 257 and 261 reach the count and 265 is never drawn.
TEST(SpraniPoolDisplay, WalkAndRecords) {
    struct Case {
        const char* name;
        bool hide_second;
        std::vector<std::int32_t> drawn;
    };
    // Group 4 has slots 0, 1 and 5 counted in use and slot 9 in use but not
    // counted: the walk stops once the count is drawn.
    const Case cases[] = {
        {"second slot hidden: the walk goes on", true, {256, 261, 265}},
        {"all shown: the walk stops after slot 5", false, {256, 257, 261}},
    };
    for (const Case& c : cases) {
        Fixture f({{64.0f, 32.0f}, {100.0f, 50.0f}});
        // Six sprites fill slots 256 to 261, the last one with the 100 x 50 scene. Releasing 258
        // to 260 then leaves a gap the walk must step over without stopping.
        for (int k = 0; k < 6; ++k) f.add(k == 5 ? 1 : 0, 4);
        for (std::uint32_t k : {2u, 3u, 4u}) f.sprites->release(256 + k);
        FrontendSprite& uncounted = *f.sprites->get(256 + 9);
        // Copying the whole record marks slot 265 in use without going through create, so the
        // group count stays at 3.
        uncounted = *f.sprites->get(256);
        if (c.hide_second) f.sprites->get(257)->shown = 0;
        f.sprites->get(261)->colour = 0x80FF0000u;
        f.sprites->get(261)->frame_time = 3.5f;
        f.sprites->set_matrix(261, translation(100.0f, 50.0f));
        ASSERT_EQ(f.sprites->group_count(4), 3u);
        f.globals.mask_pending = 1;
        sprani_display_428170(*f.sprites, f.globals, f.stack, f.draws, f.transform);
        std::vector<std::int32_t> slots;
        for (const SpraniDraw& d : f.draws) slots.push_back(d.slot);
        EXPECT_EQ(slots, c.drawn) << c.name;
        for (const SpraniDraw& d : f.draws) {
            EXPECT_EQ(d.priority, 4u);
            EXPECT_EQ(d.alpha, 1.0f);
            EXPECT_EQ(d.depth_mode, 0);
        }
        const SpraniDraw& five = *std::find_if(f.draws.begin(), f.draws.end(),
                                               [](const SpraniDraw& d) { return d.slot == 261; });
        EXPECT_EQ(five.scene, kBank << 16 | 1);
        EXPECT_EQ(five.colour, 0x80FF0000u);
        EXPECT_EQ(five.frame_time, 3.5f);
        // The slot's own 100 x 50 size, its matrix about the centre.
        EXPECT_EQ(five.matrix[12], 370.0f);
        // Height 50 centres at 240 - 25 = 215, and the slot's own matrix adds 50. Likewise x is
        // 320 - 50 + 100 = 370.
        EXPECT_EQ(five.matrix[13], 265.0f);
        // The global colour is left at that of the last sprite drawn, so it depends on where the
        // walk stopped: slot 265's in the first case, slot 261's in the second.
        EXPECT_EQ(f.globals.colour, f.sprites->get(static_cast<std::uint32_t>(c.drawn.back()))->colour);
        EXPECT_EQ(f.globals.mask_pending, 0u);
        EXPECT_EQ(f.transform, (SpraniTransform{0.0f, 1.0f, 1.0f}));
        EXPECT_EQ(f.stack.depth, 0);
    }
}

// The status is set by hand, so no animation has to be played to its end. The sprite marked for
// release is still drawn once and freed in the same call, which is why the first pass records
// three draws and the second two. The held sprite has ended too, but it stays in use and keeps
// being drawn.
TEST(SpraniPoolDisplay, SpritesWaitingForTheirDrawAreFreed) {
    Fixture f({{64.0f, 32.0f}});
    const std::uint32_t freed = f.add(0, 0, kSpriteHoldRelease);
    const std::uint32_t held = f.add(0, 0, kSpriteHold);
    const std::uint32_t looping = f.add(0, 1);
    f.sprites->get(freed)->status = kSpriteReleaseAfterDraw;
    f.sprites->get(held)->status = kSpriteEnded;
    sprani_display_428170(*f.sprites, f.globals, f.stack, f.draws, f.transform);
    EXPECT_EQ(f.draws.size(), 3u);
    EXPECT_EQ(f.sprites->get(freed)->in_use, 0);
    EXPECT_EQ(f.sprites->get(held)->in_use, 1);
    EXPECT_EQ(f.sprites->get(looping)->in_use, 1);
    EXPECT_EQ(f.sprites->group_count(0), 1u);
    EXPECT_EQ(f.sprites->group_count(1), 1u);
    f.draws.clear();
    sprani_display_428170(*f.sprites, f.globals, f.stack, f.draws, f.transform);
    EXPECT_EQ(f.draws.size(), 2u);
}

// The globals are colour, spare and pending mask, in that order. Init resets the first two and
// must not touch the third, so a mask requested before init still applies to a later draw.
TEST(SpraniInitAndCanvas, InitClearsSlotsAndKeepsThePendingMask) {
    Fixture f({{64.0f, 32.0f}});
    f.add(0, 3);
    f.globals = {0x01020304u, 9, 1};
    sprani_init_427e30(*f.sprites, f.globals);
    EXPECT_EQ(f.globals.colour, 0xFFFFFFFFu);
    EXPECT_EQ(f.globals.spare, 0u);
    EXPECT_EQ(f.globals.mask_pending, 1u);
    EXPECT_EQ(f.sprites->group_count(3), 0u);
    EXPECT_EQ(f.sprites->get(192)->in_use, 0);
}

// Works on the top of the stack in place: the push made here is still there afterwards, and the
// caller has to pop it.
TEST(SpraniInitAndCanvas, CanvasOverwritesTheCurrentMatrix) {
    Fixture f({{64.0f, 32.0f}});
    velora::driving::pc_matrix_push(f.stack);
    Matrix scaled = kIdentity;
    scaled[0] = 2.0f;
    sprani_matrix_429010(f.stack, 64.0f, 32.0f, scaled, f.transform);
    EXPECT_EQ(f.stack.depth, 1);
    EXPECT_EQ(f.transform, (SpraniTransform{0.0f, 1.0f, 1.0f}));
    const Matrix m = f.current();
    EXPECT_EQ(m[0], 2.0f);
    EXPECT_EQ(m[12], 256.0f);  // 288 + 32 - 2 x 32
    // Only x is scaled, so y keeps its plain centred position, 240 - 16.
    EXPECT_EQ(m[13], 224.0f);
    EXPECT_EQ(sprani_translation(3.0f, -4.0f), translation(3.0f, -4.0f));
}

}  // namespace
