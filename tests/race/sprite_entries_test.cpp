// The sprite 2D runtime's entries: which routines they answer in which
// modes, the frontend UI display, the overlay drawn by the flush leaf, the
// status line, and a whole frame drawn through a logging device.
#include "sprite_flush_fixture.h"

#include <cstring>

#include "bridge/pc_matrix_stack.h"
#include "frontend/font_pack.h"
#include "race/sprite_2d_entries.h"
#include "runtime/dev_hooks.h"
#include "d3d9/pc_soft_device.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "support/sprite_bank_writers.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using namespace velora::test_support;

// The bank number travels in the high half of a sprite id, so sprites here are created with
// kAniBank << 16 = 0x200000, and the status line prints the bank in hex as 20.
constexpr std::uint32_t kAniBank = 32;

// One self-contained runtime per test or table row. The member order matters: stack points into
// arena, and target refers to bench and stack, so each must be declared after what it uses. Those
// references also mean a copy or move of a Runtime would still point at the old object.
struct Runtime {
    FlushBench bench;  // the device and the flush context
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 64, 0);
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    Sprite2dTarget target{bench.device, bench.context, stack, 0};

    Runtime() { velora::driving::pc_matrix_identity(stack); }
    // The state belongs to the context, so the counters and banks read through rt() and s() are
    // the same ones the entries under test change.
    NativeSprite2d& rt() { return native_sprite2d(*context); }
    PcSprite2dState& s() { return rt().sprite_state; }
    // A bank the tests load themselves; the runtime then never tries it.
    void xst(std::uint32_t bank, std::uint32_t textures) {
        XstPlan plan;
        // Each texture is built from its own index, so the textures of one bank differ. The index
        // is cut to a byte and would repeat from 256 on.
        for (std::uint32_t k = 0; k < textures; ++k) plan.textures.push_back({small_dds(static_cast<std::uint8_t>(k))});
        plan.images = {{1, 0, 0, 4, 4}};
        std::string error;
        // A failed ASSERT in a helper returns from the helper only. The test goes on, but without
        // the status entry set below.
        ASSERT_TRUE(pc_sprite_bank_load_xst(s().banks[bank], bench.device, write_xst(plan).bytes, error)) << error;
        rt().bank_status[bank] = "test";
    }
    // Adds the animation half of a bank and leaves bank_status alone. A test that wants the
    // runtime to keep away from the bank has to call xst for the same number too.
    void ani(std::uint32_t bank, const AniPlan& plan) {
        std::string error;
        ASSERT_TRUE(pc_sprite_bank_load_animation(s().banks[bank], bank, write_ani(plan).bytes, error)) << error;
    }
    // Counts the device log lines that start with the prefix. rfind with position 0 can only match
    // at the start, so "draw 5 2 28" does not pick up lines that begin with "sprite draw".
    std::size_t count(const char* prefix) const {
        std::size_t n = 0;
        for (const std::string& line : bench.device.log) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

// 0x427E30 is claimed in both modes tried, 0 and 40, and counts an init. 0x427F70 is claimed in
// modes 3, 16 and 20 but refused in 6 and 32. The last two rows pass a display address and the
// flush leaf's address, which the event entry must refuse even in mode 16.
TEST(Sprite2dEntries, EventsAnswerByAddressAndMode) {
    const struct {
        std::uint32_t routine, mode;
        bool claimed;
        std::uint32_t inits, controls;
    } cases[] = {
        {0x427E30, 0, true, 1, 0},   {0x427E30, 40, true, 1, 0},  {0x427F70, 16, true, 0, 1},
        {0x427F70, 3, true, 0, 1},   {0x427F70, 20, true, 0, 1},  {0x427F70, 32, false, 0, 0},
        {0x427F70, 6, false, 0, 0},  {0x428170, 16, false, 0, 0}, {0x42D710, 16, false, 0, 0},
    };
    for (const auto& c : cases) {
        // A new context for each row keeps the counts absolute: a claimed event leaves exactly one
        // init or one control.
        auto context = std::make_unique<NativeRuntimeContext>();
        context->mode.current = c.mode;
        EXPECT_EQ(native_sprite2d_event(*context, c.routine), c.claimed) << std::hex << c.routine << " " << c.mode;
        // An event that is not claimed may leave sprite2d null, so a missing state is read as zero
        // counts instead of being dereferenced.
        const std::uint32_t inits = context->sprite2d ? context->sprite2d->inits : 0;
        const std::uint32_t controls = context->sprite2d ? context->sprite2d->controls : 0;
        EXPECT_EQ(inits, c.inits);
        EXPECT_EQ(controls, c.controls);
        if (c.inits != 0) { EXPECT_EQ(context->sprite2d->init_mode, c.mode); }
    }
}

// Only the word at 0x95B214 holds the tick back: with it at 1 the frame time stays 0.0. The word
// at 0x8A8CDC may be 0 or all ones and the control still advances the sprite by 1.0.
TEST(Sprite2dEntries, InitClearsThePoolAndControlTicksItUnlessLocked) {
    const struct {
        std::uint32_t lock;   // the word at 0x8A8CDC
        std::uint32_t pause;  // the word at 0x95B214
        float after;          // the frame time after one control
    } cases[] = {{0, 0, 1.0f}, {0xFFFFFFFFu, 0, 1.0f}, {0, 1, 0.0f}};
    for (const auto& c : cases) {
        Runtime r;
        FrontendSprites& sprites = r.context->frontend.sprites;
        ASSERT_TRUE(sprites.bind_timing(kAniBank, {FrontendSpriteTiming{10, 0, 64, 32, 0}}));
        const std::uint32_t handle = sprites.create(kAniBank << 16, 1, 0, 0, 0, false, 0);
        ASSERT_NE(handle, FrontendSprites::kNone);
        // A colour that is not the reset value, so the check for 0xFFFFFFFF at the end proves that
        // init wrote it.
        r.s().colour = 0x123;
        set_guest_word(r.context->frontend.g_8a8cdc, c.lock);
        set_guest_word(r.context->frontend.g_95b214, c.pause);
        // 0x427F70 is answered only in some modes, and 16 is one of them. Without this the control
        // would depend on the context's starting mode.
        r.context->mode.current = 16;
        ASSERT_TRUE(native_sprite2d_event(*r.context, 0x427F70));
        EXPECT_EQ(sprites.get(handle)->frame_time, c.after);
        // The init has to come after the frame time is read, because it empties the pool. The old
        // handle is still looked up afterwards, to see that its slot is marked free and that group
        // 1 counts no sprites.
        ASSERT_TRUE(native_sprite2d_event(*r.context, 0x427E30));
        EXPECT_EQ(sprites.get(handle)->in_use, 0);
        EXPECT_EQ(sprites.group_count(1), 0u);
        EXPECT_EQ(r.s().colour, 0xFFFFFFFFu);
    }
}

// Each address is offered to both entries, so a row also shows that a display address is refused
// by the leaf and the leaf address by the display. The last row belongs to neither.
TEST(Sprite2dEntries, DisplaysAndLeafAnswerOnlyTheirAddresses) {
    const struct {
        std::uint32_t routine;
        bool display, leaf;
    } cases[] = {{0x428170, true, false}, {0x49E4B0, true, false}, {0x42D710, false, true}, {0x4BEB00, false, false}};
    for (const auto& c : cases) {
        Runtime r;
        EXPECT_EQ(native_sprite2d_display(*r.context, r.target, c.routine), c.display) << std::hex << c.routine;
        EXPECT_EQ(native_sprite2d_leaf(*r.context, r.target, c.routine, 21), c.leaf) << std::hex << c.routine;
    }
}

// The display still returns true here, because the return value says whether the address is
// answered and not whether anything was shown. ui_displays stays 0, and no bank is asked for.
TEST(Sprite2dEntries, AnEmptyUiDisplayChangesNothing) {
    Runtime r;
    native_sprite2d_set_frontend(*r.context, {}, {}, {});
    // A pool and a mask ring of other bytes: not one of them is written.
    std::fill(r.s().node_pool.begin(), r.s().node_pool.end(), 0x3C);
    std::fill(r.s().mask_ring.begin(), r.s().mask_ring.end(), 0x3C);
    // The snapshots must be taken after the fills above, or the fills themselves would show up as
    // writes. The 0x3C pattern also makes a stray write of zero visible.
    const GuestDiff pool(r.s().node_pool, 0x5D000000), ring(r.s().mask_ring, 0);
    EXPECT_TRUE(native_sprite2d_display(*r.context, r.target, 0x49E4B0));
    EXPECT_TRUE(pool.wrote({}));
    EXPECT_TRUE(ring.wrote({}));
    EXPECT_EQ(r.rt().ui_displays, 0u);
    EXPECT_TRUE(r.rt().bank_status.empty());
    EXPECT_EQ(r.s().nodes_in_use, 0u);
    EXPECT_TRUE(r.bench.device.log.empty());
}

// The pool display asks for the bank of each sprite in use and shown; a
// hidden one, or a slot no longer in use, asks for nothing.
TEST(Sprite2dEntries, ThePoolDisplayAsksOnlyForTheBanksOfShownSprites) {
    struct Row {
        std::uint8_t in_use, shown;
        bool asked;
    };
    for (const Row& row : {Row{1, 1, true}, Row{1, 0, false}, Row{0, 1, false}}) {
        // The trace reads 11, 10 or 1: in_use in the tens, shown in the units.
        SCOPED_TRACE(static_cast<int>(row.in_use) * 10 + row.shown);
        Runtime r;
        FrontendSprites& sprites = r.context->frontend.sprites;
        ASSERT_TRUE(sprites.bind_timing(kAniBank, {FrontendSpriteTiming{10, 0, 64, 32, 0}}));
        const std::uint32_t handle = sprites.create(kAniBank << 16, 2, 2, 0, 0, false, 0);
        ASSERT_NE(handle, FrontendSprites::kNone);
        // The two flags are set by hand after create, so that all three rows start from the same
        // valid sprite and differ only in these bytes.
        sprites.get(handle)->in_use = row.in_use;
        sprites.get(handle)->shown = row.shown;
        EXPECT_TRUE(native_sprite2d_display(*r.context, r.target, 0x428170));
        // No bank was loaded by this test, so an entry for bank 32 can only come from the display
        // trying to get it. The entry appears whether or not that attempt finds any data.
        EXPECT_EQ(r.rt().bank_status.count(kAniBank), row.asked ? 1u : 0u);
    }
}

// Queues one glyph and three list images without flushing, then walks the lists in the node pool
// to compare the records byte by byte. A flush would release the nodes, so the walk must happen
// before one.
TEST(Sprite2dEntries, GlyphsAndListImagesAreQueuedAsTheirRecords) {
    Runtime r;
    r.xst(0, 4);
    r.xst(3, 2);
    FrontendGlyph g;
    g.font = 2;
    g.cell_x0 = 1, g.cell_y0 = 2, g.cell_x1 = 3, g.cell_y1 = 4;
    g.scale_x = 0.5f, g.scale_y = 0.25f;
    g.x = 30.0f, g.y = 40.0f;
    g.colour = 0xFF00FF00u;
    g.layer = 6;
    FrontendListImage quad;
    quad.routine = 0x42D300;
    // The arguments are raw 32-bit words, so floats go in by their bit patterns while the position
    // 5, 7 is given as integers. 0x30000 names bank 3 in its high half, and the last word, 9.0f,
    // selects list 9.
    quad.args = {0, 0x30000, 0x80FFFFFFu, 5, 7, 0, std::bit_cast<std::uint32_t>(8.0f),
                 std::bit_cast<std::uint32_t>(4.0f), std::bit_cast<std::uint32_t>(9.0f)};
    FrontendListImage image = quad;
    image.routine = 0x42D280;
    image.args[5] = 7;  // flags: only bits 0 and 1 stay
    FrontendListImage other = quad;
    other.routine = 0x42D200;  // not a list image routine: passed over
    native_sprite2d_set_frontend(*r.context, {g}, {quad, image, other}, {});
    ASSERT_TRUE(native_sprite2d_display(*r.context, r.target, 0x49E4B0));
    EXPECT_EQ(r.rt().ui_displays, 1u);
    EXPECT_EQ(r.rt().glyphs, 1u);
    // All three list images are counted, including the one whose routine is passed over. Only the
    // node counts below tell them apart: the quad makes one sprite node, while the glyph and the
    // other image make two image nodes.
    EXPECT_EQ(r.rt().images, 3u);
    EXPECT_EQ(r.s().sprite_nodes, 1u);
    EXPECT_EQ(r.s().image_nodes, 2u);
    // The glyph's record in list 6.
    const std::uint32_t element = pack_bytes::le32(r.s().node(r.s().list_heads[6], 4));
    const std::uint8_t* rec = r.s().node(element + 16, 72);
    PcImageRecord want{};
    // The first 28 bytes are seven words: the font, four cell edges and two scales. The 12 bytes
    // from x on (x, y, colour) land at offset 36, and the rest must be zero. Both copies rely on
    // the member order of FrontendGlyph, so reordering it breaks this test. The layer is not in
    // the record; it only chose list 6.
    std::memcpy(want.data(), &g, 28);
    std::memcpy(want.data() + 36, &g.x, 12);
    EXPECT_EQ(std::vector<std::uint8_t>(rec, rec + 72), std::vector<std::uint8_t>(want.begin(), want.end()));
    // The bank image's record in list 9: the id's edges and the flags kept to bits 0 and 1.
    const std::uint32_t head9 = r.s().list_heads[9];
    const std::uint32_t first9 = pack_bytes::le32(r.s().node(head9, 4));
    // The link word of the first element leads to the second, which shows that a list keeps the
    // order of queueing: the quad went in before the image.
    const std::uint32_t second9 = pack_bytes::le32(r.s().node(first9, 4));
    EXPECT_EQ(pack_bytes::le32(r.s().node(first9 + 12, 4)), 1u) << "the quad first";
    // The flags word sits at offset 52 of the record. The argument was 7, and 7 & 3 = 3.
    EXPECT_EQ(pack_bytes::le32(r.s().node(second9 + 16 + 52, 4)), 3u);
    // The integer arguments 5 and 7 have become the floats at offsets 36 and 40, the same places a
    // glyph's x and y use.
    EXPECT_EQ(pack_bytes::lef(r.s().node(second9 + 16 + 36, 4)), 5.0f);
    EXPECT_EQ(pack_bytes::lef(r.s().node(second9 + 16 + 40, 4)), 7.0f);
    EXPECT_EQ(pack_bytes::le32(r.s().node(second9 + 16 + 44, 4)), 0x80FFFFFFu);
}

// The trace prints positions rounded to the nearest whole number (12.4 gives 12, 7.6 gives 8) and
// pads the colour to eight hex digits. Bank 0 holds a single texture here, so fonts 1 and 9 have
// none of their own, yet both glyphs are listed.
TEST(Sprite2dEntries, TheGlyphTraceLine) {
    Runtime r;
    r.xst(0, 1);
    r.xst(3, 2);
    FrontendGlyph a, b;
    a.font = 1, a.layer = 4, a.x = 12.4f, a.y = 7.6f, a.colour = 0xFF102030u;
    b.font = 9, b.layer = 20, b.x = 600.0f, b.y = 0.0f, b.colour = 0x01u;
    native_sprite2d_set_frontend(*r.context, {a, b}, {}, {});
    // The hooks are shared by the whole process, so the old setting is kept and put back before
    // the check, leaving later tests unaffected.
    const bool was = dev_hooks().glyphs;
    dev_hooks().glyphs = true;
    testing::internal::CaptureStderr();
    native_sprite2d_display(*r.context, r.target, 0x49E4B0);
    const std::string text = testing::internal::GetCapturedStderr();
    dev_hooks().glyphs = was;
    EXPECT_EQ(text, "49E4B0 glyphs: [t1 m4 12,8 cff102030] [t9 m20 600,0 c00000001]\n");
}

// Builds the smallest pack the overlay accepts. Only font 9 gets metrics and glyphs; it covers the
// characters 32 to 127.
FrontendFontPack overlay_fonts() {
    FrontendFontPack pack;
    // A font counts as loaded when its index equals its position in the pack. OverlayRules breaks
    // exactly this for font 9 to get a pack that is refused.
    for (std::uint32_t i = 0; i < 10; ++i) pack.fonts[i].index = i;
    FrontendFont& f = pack.fonts[9];
    f.metric_a = 10;  // the cell
    f.metric_b = 10;
    f.first_char = 32;
    f.glyph_count = 96;
    // Two bytes for each of the 96 glyphs. A zero in the first byte means nothing is drawn, which
    // is why "A B" yields two glyphs and not three.
    f.glyphs.assign(192, 0);
    for (std::size_t k = 0; k < 96; ++k) {
        f.glyphs[2 * k] = k == 0 ? 0 : 6;  // the space has no glyph
        f.glyphs[2 * k + 1] = 8;
    }
    // 160 x 60 holds 16 columns by 6 rows of 10 x 10 cells, exactly the 96 glyphs.
    f.texture.width = 160;
    f.texture.height = 60;
    return pack;
}

// Every row must flush once and release all nodes, whether or not the overlay adds anything. The
// rows differ only in the image records queued, two for each visible character. The row with
// 0xFFFFFFFF shows that the argument is compared as unsigned, since as a signed -1 it would not be
// above 20.
TEST(Sprite2dEntries, OverlayRules) {
    const FrontendFontPack fonts = overlay_fonts();
    FrontendFontPack invalid = fonts;
    invalid.fonts[9].index = 8;
    const struct {
        std::uint32_t argument;
        const char* text;
        const FrontendFontPack* pack;
        std::uint32_t glyphs;  // image records the overlay queued
    } cases[] = {
        {20, "AB\nC", &fonts, 0},     // the overlay only above 20
        {21, "", &fonts, 0},          // no text: the flush alone
        {21, "AB\nC", nullptr, 0},    // no fonts
        {21, "AB\nC", &invalid, 0},   // font 9 not loaded
        {21, "AB\nC", &fonts, 6},     // three glyphs, shadow and text
        {0xFFFFFFFF, "A B", &fonts, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Runtime r;
        // A glyph draws with the texture of bank 0 whose index is its font, so font 9 needs ten
        // textures.
        r.xst(0, 10);
        r.context->frontend.font_pack = c.pack;
        // The overlay text is a global read during the leaf call. It is cleared right after, so
        // that it does not reach the flush of the next test.
        g_pc_overlay_text = c.text;
        ASSERT_TRUE(native_sprite2d_leaf(*r.context, r.target, 0x42D710, c.argument));
        g_pc_overlay_text.clear();
        // image_nodes is a running count that the flush does not reset, so it still tells what was
        // queued although nodes_in_use is back to 0.
        EXPECT_EQ(r.s().image_nodes, c.glyphs);
        EXPECT_EQ(r.rt().flushes, 1u);
        EXPECT_EQ(r.s().nodes_in_use, 0u);
        EXPECT_EQ(r.rt().last_draws, c.glyphs);
        // A frame counts as drawn only when its flush produced at least one draw, whereas flushes
        // goes up regardless.
        EXPECT_EQ(r.rt().frames_drawn, c.glyphs != 0 ? 1u : 0u);
        if (c.glyphs == 6) {
            // Longest line 2 characters: e = int(2 x 10 x 0.7) = 14. The black
            // copy starts at (633 - 14, 151), the white one a pixel up and left;
            // a line feed moves down int(0.7 x 10) + 3.
            const auto& t = r.bench.device.sprite_.transforms;
            ASSERT_EQ(t.size(), 6u);
            const float want[6][2] = {{619, 151}, {0, 151}, {619, 161}, {618, 150}, {0, 150}, {618, 160}};
            // Indices 1 and 4 are the letter B of each copy. Its x depends on the advance after A,
            // so the table holds 0 there as a filler and the loop skips both.
            for (int k : {0, 2, 3, 5}) {
                EXPECT_EQ(t[k][12], want[k][0]) << k;
                // Elements 12 and 13 are the translation of the matrix. The y is one scaled cell
                // height, 10 x 0.7 = 7, below the pen position, so the first glyph sits at 158
                // rather than 151.
                EXPECT_EQ(t[k][13], want[k][1] + 10.0f * 0.7f) << k;
                EXPECT_EQ(t[k][0], 0.7f);
            }
            EXPECT_EQ(r.count("sprite draw"), 6u);
            const std::string first = r.bench.device.log[std::find_if(r.bench.device.log.begin(),
                                                                      r.bench.device.log.end(),
                                                                      [](const std::string& l) {
                                                                          return l.rfind("sprite draw", 0) == 0;
                                                                      }) -
                                                         r.bench.device.log.begin()];
            // The first draw must carry opaque black: the shadow has to go down before the white
            // text, or it would cover it.
            EXPECT_NE(first.find("ff000000"), std::string::npos) << first;
        }
    }
}

TEST(Sprite2dEntries, AFlushThatDrawsNothing) {
    Runtime r;
    // A stale count from an earlier frame. Reading 0 afterwards shows that an empty flush
    // overwrites last_draws instead of leaving it.
    r.rt().last_draws = 9;
    ASSERT_TRUE(native_sprite2d_leaf(*r.context, r.target, 0x42D710, 21));
    EXPECT_EQ(r.rt().last_draws, 0u);
    EXPECT_EQ(r.rt().frames_drawn, 0u);
    EXPECT_EQ(r.rt().flushes, 1u);
    // The device's sprite object is set up even when the flush has nothing to draw with it.
    EXPECT_EQ(r.s().device_has_sprite, 1);
}

TEST(Sprite2dEntries, StatusLines) {
    // A context in which no sprite entry has run. Runtime cannot be used for this case, since
    // reaching its state through rt() would already count as use.
    auto unused = std::make_unique<NativeRuntimeContext>();
    EXPECT_EQ(native_sprite2d_status(*unused), "2D renderer: not used");

    Runtime r;
    NativeSprite2d& rt = r.rt();
    // Every counter gets a different value, so two fields swapped in the text would be noticed.
    rt.inits = 1, rt.init_mode = 32, rt.controls = 2, rt.displays = 3, rt.ui_displays = 4, rt.glyphs = 5;
    rt.images = 6, rt.icons = 7, rt.flushes = 8, rt.frames_drawn = 9, rt.last_draws = 10;
    r.s().pool_draws = 11, r.s().missing_roots = 12, r.s().sprite_nodes = 13, r.s().strips = 14;
    // Two latches at one address are merged into one entry, printed as 429460x2. The entries come
    // out by ascending address, so 4281ce is listed first although it was latched last.
    latch(r.s(), 0x429460, 0x40000010);
    latch(r.s(), 0x429460, 0);
    latch(r.s(), 0x4281CE, 0);
    // Banks are likewise listed in ascending order and in hex: 3 comes before 32, shown as 20,
    // despite being set after it.
    rt.bank_status[32] = "ani loaded, xst loaded (2 textures)";
    rt.bank_status[3] = "no retail store";
    EXPECT_EQ(native_sprite2d_status(*r.context),
              "2D renderer event398 inits=1 (last in mode 32) controls=2 displays=3 ui_displays=4 glyphs=5 images=6 "
              "icons=7 flushes=8 frames_drawn=9 last_draws=10 pool_draws=11 missing_roots=12 sprite_nodes=13 "
              "strips=14 missing: 4281cex1 429460x2 banks: [3: no retail store] [20: ani loaded, xst loaded (2 "
              "textures)]");
}

// Shows that a step that throws does not escape the display or end it. Both icons are counted, the
// entry still returns true, and the fault is counted twice under the display's address.
TEST(Sprite2dEntries, EntriesLatchWhatAStepThrows) {
    Runtime r;
    // A status entry is enough to stop the runtime from trying a bank, so no bank load can add a
    // fault of its own to the count below.
    r.rt().bank_status[0] = "test";
    r.rt().bank_status[3] = "test";
    r.rt().bank_status[kAniBank] = "test";
    FrontendWindowIcon icon;
    icon.scene = 0;
    icon.tag = kAniBank;
    FrontendSprites& sprites = r.context->frontend.sprites;
    ASSERT_TRUE(sprites.bind_timing(kAniBank, {FrontendSpriteTiming{10, 0, 64, 32, 0}}));
    // A stack arena with no room for the icon's push: its range error is
    // latched under the display and the next icon is still tried.
    r.stack.size = 64;
    native_sprite2d_set_frontend(*r.context, {}, {}, {icon, icon});
    EXPECT_TRUE(native_sprite2d_display(*r.context, r.target, 0x49E4B0));
    EXPECT_EQ(r.rt().icons, 2u);
    // at() would throw on a missing key and hide the real result, so an absent fault is read as 0.
    EXPECT_EQ(r.s().faults.count(0x49E4B0) ? r.s().faults.at(0x49E4B0) : 0u, 2u);
    EXPECT_EQ(r.s().first_fault_address, 0u);
}

// Runs the calls in frame order: the pool display and the UI display only queue nodes, and the
// leaf then draws and frees them. The order of the draws comes from the list numbers.
TEST(Sprite2dEntries, AFrameEndToEnd) {
    Runtime r;
    r.xst(0, 4);
    r.xst(3, 2);
    r.xst(kAniBank, 2);
    r.ani(kAniBank, simple_ani(1));
    FrontendSprites& sprites = r.context->frontend.sprites;
    ASSERT_TRUE(sprites.bind_timing(kAniBank, {FrontendSpriteTiming{10, 0, 64, 32, 0}}));
    const std::uint32_t handle = sprites.create(kAniBank << 16, 2, 2, 0, 0, false, 0);
    ASSERT_NE(handle, FrontendSprites::kNone);
    FrontendGlyph g;
    g.font = 1;
    g.cell_x1 = 4, g.cell_y1 = 4;
    g.x = 3.0f, g.y = 4.0f;
    g.layer = 5;
    FrontendListImage image;
    image.routine = 0x42D300;
    image.args = {0, 0x30000, 0xFFFFFFFFu, 5, 7, 0, std::bit_cast<std::uint32_t>(8.0f),
                  std::bit_cast<std::uint32_t>(4.0f), std::bit_cast<std::uint32_t>(7.0f)};
    // The same glyph is queued twice on purpose. Equal records are not merged, so the flush adds
    // two sprite draws to the strips.
    native_sprite2d_set_frontend(*r.context, {g, g}, {image}, {});

    ASSERT_TRUE(native_sprite2d_display(*r.context, r.target, 0x428170));
    ASSERT_TRUE(native_sprite2d_display(*r.context, r.target, 0x49E4B0));
    // Taken before the flush and then used to predict its draws: one strip for each sprite node
    // plus the two glyphs.
    const std::uint32_t quads = r.s().sprite_nodes;
    ASSERT_GE(quads, 2u) << "the pool sprite's footage and the list image";
    ASSERT_TRUE(native_sprite2d_leaf(*r.context, r.target, 0x42D710, 21));

    EXPECT_EQ(r.rt().displays, 1u);
    EXPECT_EQ(r.rt().ui_displays, 1u);
    EXPECT_EQ(r.s().pool_draws, 1u);
    EXPECT_EQ(r.rt().flushes, 1u);
    EXPECT_EQ(r.rt().frames_drawn, 1u);
    EXPECT_EQ(r.rt().last_draws, quads + 2);
    // Primitive type 5 is a triangle strip in Direct3D 9, and two primitives make one quad.
    EXPECT_EQ(r.count("draw 5 2 28"), quads);
    EXPECT_EQ(r.count("sprite draw"), 2u);
    EXPECT_EQ(r.s().nodes_in_use, 0u);
    EXPECT_TRUE(r.s().faults.empty());
    // List order: the pool (list 2), the glyphs (5), the list image (7).
    const Log& log = r.bench.device.log;
    const auto first_strip = std::find(log.begin(), log.end(), "draw 5 2 28");
    const auto first_glyph = std::find_if(log.begin(), log.end(),
                                          [](const std::string& l) { return l.rfind("sprite draw", 0) == 0; });
    // The search runs backwards, and base() of a reverse iterator points one past the element
    // found, so one is subtracted to land on the last strip itself.
    const auto last_strip = std::find(log.rbegin(), log.rend(), "draw 5 2 28").base() - 1;
    EXPECT_LT(first_strip, first_glyph);
    EXPECT_LT(first_glyph, last_strip);
    char want[64];
    // The glyph's font is 1, so the draw must name texture 1 of bank 0.
    std::snprintf(want, sizeof want, "sprite draw %x [0 0 3 4] - - 00000000", r.s().banks[0].textures[1]);
    EXPECT_EQ(*first_glyph, want);
}

// The renderer's entries draw with its device, flush context and 2D
// matrix stack, and hand the flush its current pass.
TEST(Sprite2dEntries, TheRendererSuppliesTheTarget) {
    install_flush_image();
    PcSoftD3D9Device soft(64, 48);
    PcSceneRenderer renderer(soft);
    renderer.frame_state.current_pass = 2;
    const Sprite2dTarget target = sprite2d_target(renderer);
    // Addresses are compared, not values: the target has to refer to the renderer's own objects,
    // because a copy of the matrix stack or flush context would miss later changes.
    EXPECT_EQ(&target.device, &soft);
    EXPECT_EQ(&target.flush, renderer.flush_context.get());
    EXPECT_EQ(&target.stack, &renderer.matrix_stack);
    EXPECT_EQ(target.mode, 2u);
    auto context = std::make_unique<NativeRuntimeContext>();
    EXPECT_FALSE(native_sprite2d_display(*context, renderer, 0x4BEB00));
    EXPECT_FALSE(native_sprite2d_leaf(*context, renderer, 0x4C50A0, 21));
    EXPECT_FALSE(context->sprite2d) << "an address not answered creates nothing";
    // The first answered address creates the sprite state, which the checks below rely on when
    // they dereference context->sprite2d.
    EXPECT_TRUE(native_sprite2d_display(*context, renderer, 0x428170));
    EXPECT_TRUE(native_sprite2d_leaf(*context, renderer, 0x42D710, 21));
    EXPECT_EQ(context->sprite2d->displays, 1u);
    EXPECT_EQ(context->sprite2d->flushes, 1u);
    EXPECT_EQ(context->sprite2d->sprite_state.device_has_sprite, 1);
    EXPECT_TRUE(context->sprite2d->sprite_state.faults.empty());
    // The interface display is answered through the renderer as well (with
    // nothing to show it draws nothing).
    EXPECT_TRUE(native_sprite2d_display(*context, renderer, 0x49E4B0));
    // displays counts the pool display alone, so the interface display just answered leaves it at
    // 1.
    EXPECT_EQ(context->sprite2d->displays, 1u);
}

}  // namespace
