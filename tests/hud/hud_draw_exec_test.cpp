// The execution of recorded HUD draws: the text state and its refusals,
// images and their 2D faults, glyph ranges of the race end and the glyphs
// no range placed, and the pairing of scene draws with their SpraniDraws.
#include "hud_draw_exec_fixture.h"

#include <map>
#include <stdexcept>

#include "race/sprite_2d_playback.h"
#include "support/sprite_bank_writers.h"

namespace {

using namespace velora::platform;
using namespace velora::test_support;
using Notes = std::map<std::uint32_t, std::uint32_t>;

// Runs hand-built HUD records through a HudExec and checks what they leave behind: the image
// records queued per list, the map of noted refusals, the 2D state's latched faults and the matrix
// stack. Table cases each build their own rig, because font, flags, cursor and notes persist from
// one record to the next and from one run to the next. The bank-binding test relies on that
// persistence and runs one rig three times. Records are told apart by their numeric kind, which is
// also the key under which most refusals are noted.
constexpr std::uint32_t kFont = 0x42CA60, kPos = 0x42CC00, kScale = 0x42CC60, kColour = 0x42CCA0,
                        kMode = 0x42CCB0, kChar = 0x42CCC0, kFlags = 0x42C360;

// No case sets a mode, so the glyphs land in list 4. A refusal is noted under the refused record's
// own kind, except that a short text stopped by the flags is noted under 0x42C390, a kind that no
// record here carries.
TEST(HudDrawExecution, TextRecordsDrawWithTheCurrentFontOrAreNoted) {
    const std::string a24(24, 'A');
    // short_text copies into params[1] to params[6], six words of four bytes, so 24 characters
    // fill them completely and leave no terminating NUL.
    RaceHudDraw past24 = short_text(a24);
    std::memcpy(past24.matrix, "AAAA", 4);  // would be characters 25 to 28 if read on
    const struct {
        const char* name;
        std::vector<RaceHudDraw> draws;
        // Compared as a whole map, so an unexpected extra note fails the case just as a lacking
        // one does.
        Notes notes;
        std::size_t glyphs;
    } cases[] = {
        {"a character without a font", {draw(kChar, {'A'})}, {{kChar, 1}}, 0},
        {"font 10 selects none", {draw(kFont, {10}), short_text("AB")}, {{kFont, 1}, {0x42CCE0, 1}}, 0},
        {"font 9, one character", {draw(kFont, {9}), draw(kChar, {'A'})}, {}, 1},
        {"a space makes no glyph", {draw(kFont, {9}), short_text("A B")}, {}, 2},
        {"flags 0 refuse a short text", {draw(kFont, {9}), draw(kFlags, {0}), short_text("AB")}, {{0x42C390, 1}}, 0},
        {"a selection sets the flags again",
         {draw(kFont, {9}), draw(kFlags, {0}), short_text("AB"), draw(kFont, {9}), short_text("AB")},
         {{0x42C390, 1}},
         2},
        {"a short text ends a flags-0 state",
         {draw(kFont, {9}), draw(kFlags, {1}), short_text("AB"), draw(kFlags, {2}), short_text("C")},
         {{0x42C390, 1}},
         2},
        {"24 characters at most", {draw(kFont, {9}), past24}, {}, 24},
        {"a text of 72 without a NUL keeps 71", {draw(kFont, {9}), long_text(std::string(72, 'B'))}, {}, 71},
        {"a text ends at its NUL", {draw(kFont, {9}), long_text(std::string("AB\0CD", 5))}, {}, 2},
        {"a text without a font", {long_text("AB")}, {{0x42CDD0, 1}}, 0},
        {"a byte outside the font (a peer's name) draws the rest", {draw(kFont, {9}), long_text("A\x01" "B")}, {}, 2},
        {"noted until a valid selection",
         {draw(kFont, {9}), draw(kFont, {10}), draw(kChar, {'A'}), draw(kFont, {9}), draw(kChar, {'A'})},
         {{kFont, 1}, {kChar, 1}},
         1},
        {"an unknown kind", {draw(0x123456, {1})}, {{0x123456, 1}}, 0},
        {"an effect without the host's player", {draw(0x4249F0, {82})}, {{0x4249F0, 1}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HudExec h;
        h.run(c.draws);
        EXPECT_EQ(h.hud().missing, c.notes);
        EXPECT_EQ(h.queued(4).size(), c.glyphs);
        // The executed counts include refused records. In the case "noted until a valid selection"
        // they are three font records and two characters, although only one of each kind is noted.
        std::map<std::uint32_t, std::uint32_t> kinds;
        for (const RaceHudDraw& r : c.draws) ++kinds[r.kind];
        EXPECT_EQ(h.hud().draws_executed, kinds);
    }
}

// One run covers the whole text state, since each record acts on what the earlier ones left. Mode
// 7 sends all four glyphs to list 7, in the order A, B, C, D.
TEST(HudDrawExecution, TextStateOfPositionScaleColourModeAndSelection) {
    HudExec h;
    // A zero scale component does not shrink the glyph to nothing: (0, 2) right after a font
    // selection ends as a scale of 1 by 2.
    h.run({draw(kFont, {9}), draw(kPos, {100, 50}), draw(kScale, {bits(0.0f), bits(2.0f)}),
           draw(kColour, {0xFF00FF00u}), draw(kMode, {7}), draw(kChar, {'A'}),
           // a laid-out text starts at the cursor and leaves it where it was
           long_text("B"), draw(kChar, {'C'}),
           // a selection resets scale and colour but not the mode or cursor
           draw(kScale, {bits(3.0f), bits(0.0f)}), draw(kFont, {9}), draw(kPos, {0xFFF6, 5}), draw(kChar, {'D'})});
    const std::vector<QueuedImage> q = h.queued(7);
    // Fatal, because the checks below index the four records directly.
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].x, 100.0f);
    EXPECT_EQ(q[0].y, 50.0f);
    EXPECT_EQ(q[0].scale_x, 1.0f);
    EXPECT_EQ(q[0].scale_y, 2.0f);
    EXPECT_EQ(q[0].colour, 0xFF00FF00u);
    // 'A' moved the cursor on by its advance, so 'B' starts to its right.
    EXPECT_GT(q[1].x, q[0].x);
    EXPECT_EQ(q[2].x, q[1].x);  // 'C' where 'B' was drawn
    EXPECT_EQ(q[3].x, -10.0f);  // the u16 position as a signed 16-bit value
    EXPECT_EQ(q[3].y, 5.0f);
    EXPECT_EQ(q[3].scale_x, 1.0f);
    EXPECT_EQ(q[3].scale_y, 1.0f);
    EXPECT_EQ(q[3].colour, 0xFFFFFFFFu);
    EXPECT_TRUE(h.hud().missing.empty());
}

// With a player installed, effect ids arrive in record order and nothing is noted; without one,
// the same kind ends in the notes, as the text table shows.
TEST(HudDrawExecution, EffectsReachTheHostsPlayer) {
    HudExec h;
    std::vector<std::uint32_t> played;
    h.context->race_area_inputs.effect_user = &played;
    // The callback is a plain function pointer and cannot capture, so the vector travels through
    // effect_user and must outlive the run.
    h.context->race_area_inputs.effect_request = [](void* user, std::uint32_t id) {
        static_cast<std::vector<std::uint32_t>*>(user)->push_back(id);
    };
    h.run({draw(0x4249F0, {82}), draw(0x4249F0, {7})});
    EXPECT_EQ(played, (std::vector<std::uint32_t>{82, 7}));
    EXPECT_TRUE(h.hud().missing.empty());
}

// A bank of four textures and three images (bank 3 of the queue tests).
void load_bank(HudExec& h, std::uint32_t bank) {
    XstPlan plan;
    for (std::uint8_t i = 0; i < 4; ++i) plan.textures.push_back({small_dds(i)});
    plan.images = {{1, 0, 0, 4, 4}, {3, 1, 2, 3, 4}, {0x20, 5, 6, 7, 8}};
    plan.groups = {{{0, 2, 3, 1}, {1, 0xFFFF, 0, 2}}};
    std::string error;
    // A fatal assertion needs a void function and ends only this helper, so the calling test
    // continues after a failed load.
    ASSERT_TRUE(pc_sprite_bank_load_xst(h.s().banks[bank], h.bench.device, write_xst(plan).bytes, error)) << error;
}

// The data bytes use the layout of a queued image record: texture word at 0, x at 36. The bank
// goes into bytes 2 and 3, the high half of the little-endian texture word, so bank 3 alone reads
// as 0x30000.
RaceHudDraw image_record(std::uint32_t entry, std::uint32_t flag, std::uint32_t own_bank, float priority) {
    RaceHudDraw r = draw(0x42CFE0, {bits(priority), entry, flag});
    const std::uint16_t b = static_cast<std::uint16_t>(own_bank);
    std::memcpy(r.data + 2, &b, 2);
    const float x = 33.0f;
    std::memcpy(r.data + 36, &x, 4);
    return r;
}

// The priority picks the list: 2.0 goes to list 2, 6.0 to list 6 and 9.0 to list 9. The faulting
// record stands second, so the records after it show that the run goes on.
TEST(HudDrawExecution, ImagesQueueByPriorityAndADamagedHeaderLatchesItsFaultAlone) {
    HudExec h;
    load_bank(h, 3);
    // Loaded intact and damaged afterwards, so the load succeeds and the fault first appears when
    // an entry is looked up.
    load_bank(h, 5);
    // Bank 5's image table now lies past its header.
    std::vector<std::uint8_t>& header = h.s().banks[5].header;
    // The word at header offset 28 places the image table; 100 bytes past the header's size, no
    // entry of it can lie inside.
    const std::uint32_t far = static_cast<std::uint32_t>(header.size()) + 100;
    std::memcpy(header.data() + 28, &far, 4);
    h.run({draw(0x42D280, {0x30001, 10, static_cast<std::uint32_t>(-20), 7, bits(2.0f), 0xFF112233u}),
           image_record(0x50001, 1, 5, 2.0f),  // the entry lookup faults: nothing queued
           image_record(0x30001, 1, 3, 2.0f), image_record(0x30001, 0, 3, 6.0f),
           draw(0x42D200, {0x30000, 1, 2, bits(1.5f), 0, bits(6.0f), 0xFFFFFFFFu}),
           draw(0x42D5C0, {0x30000, 5, 5, bits(9.0f), 0xFFFFFFFFu}),
           draw(0x42D5F0, {0x30000, 5, 5, bits(9.0f), 0xFFFFFFFFu, 3})});
    const std::vector<QueuedImage> two = h.queued(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].x, 10.0f);
    EXPECT_EQ(two[0].y, -20.0f);
    EXPECT_EQ(two[0].colour, 0xFF112233u);
    // 33 is the x written by image_record, so the second image is bank 3's record and bank 5's
    // left no gap or partial entry.
    EXPECT_EQ(two[1].x, 33.0f);
    EXPECT_EQ(two[1].texture & 0x7F0000, 0x30000u);  // the entry filled the texture word
    const std::vector<QueuedImage> six = h.queued(6);
    ASSERT_EQ(six.size(), 2u);
    EXPECT_EQ(six[0].texture, 0x30000u);  // no entry asked: the record as recorded
    EXPECT_EQ(six[1].scale_x, 1.5f);
    EXPECT_EQ(h.queued(9).size(), 4u);  // two members of group 0, twice
    // A 2D fault is counted in the sprite state under its own key, with the first one's entry
    // kept, and does not appear among the HUD's notes.
    EXPECT_EQ(h.s().faults, (Notes{{0x42C324, 1}}));
    EXPECT_EQ(h.s().first_fault_x86, 0x42C324u);
    EXPECT_EQ(h.s().first_fault_address, 0x50001u);
    EXPECT_TRUE(h.hud().missing.empty());
}

// Each glyph's x is its index, so the x values read back from the list spell out the drawing
// order. Layer 4 puts them all in list 4.
std::vector<FrontendGlyph> numbered_glyphs(int n) {
    std::vector<FrontendGlyph> g(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        g[static_cast<std::size_t>(k)].x = static_cast<float>(k);
        g[static_cast<std::size_t>(k)].layer = 4;
    }
    return g;
}

std::vector<float> xs(const std::vector<QueuedImage>& q) {
    std::vector<float> out;
    for (const QueuedImage& i : q) out.push_back(i.x);
    return out;
}

// Ranges are half-open and drawn in record order during the run; a second pass then adds the
// glyphs no accepted range covered. With six glyphs, {4, 6} and {0, 2} give 4, 5, 0, 1 and then 2,
// 3. The range {4, 9} ends past the count and is dropped whole, so glyphs 4 and 5 still come in
// the second pass.
TEST(HudDrawExecution, GlyphRangesThenTheGlyphsNoRangePlaced) {
    const struct {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
        std::vector<float> order;
    } cases[] = {
        {"no range: all at the end", {}, {0, 1, 2, 3, 4, 5}},
        {"one range first", {{1, 3}}, {1, 2, 0, 3, 4, 5}},
        {"ranges in record order", {{4, 6}, {0, 2}}, {4, 5, 0, 1, 2, 3}},
        {"an empty range [5, 3)", {{5, 3}, {2, 3}}, {2, 0, 1, 3, 4, 5}},
        // A range the executor ignores places nothing, so no glyph of it is lost.
        {"a range past the count", {{4, 9}}, {0, 1, 2, 3, 4, 5}},
        {"a range to the count", {{3, 6}}, {3, 4, 5, 0, 1, 2}},
        {"overlapping ranges draw twice", {{0, 2}, {1, 3}}, {0, 1, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HudExec h;
        const std::vector<FrontendGlyph> glyphs = numbered_glyphs(6);
        std::vector<RaceHudDraw> draws;
        for (const auto& [first, end] : c.ranges) draws.push_back(draw(RaceHudDraw::kGlyphRange, {first, end}));
        h.hud().race_end_glyphs = &glyphs;
        h.run(draws);
        // The runtime holds a bare pointer to a vector that is destroyed before the rig, so it is
        // cleared once the run is over. The second pass gets the glyphs as an argument.
        h.hud().race_end_glyphs = nullptr;
        queue_unmarked_glyphs(*h.context, h.bench.device, draws, glyphs);
        EXPECT_EQ(xs(h.queued(4)), c.order);
    }
    // Outside a race-end drawing a range draws nothing.
    HudExec h;
    // This rig never had race_end_glyphs set, and the range is dropped without a note.
    h.run({draw(RaceHudDraw::kGlyphRange, {0, 1})});
    EXPECT_TRUE(h.queued(4).empty());
    EXPECT_TRUE(h.hud().missing.empty());
}

constexpr std::uint32_t kSceneBank = 0x21;  // 33: bindable

struct SceneRig : HudExec {
    // Fatal assertions cannot be used in a constructor, so a failed setup is reported and the test
    // carries on.
    SceneRig() {
        // The sprite table knows scenes 0 and 1 of bank 33; the 2D state has
        // bank 33's animation with one scene, so scene 1 has no root.
        EXPECT_TRUE(context->frontend.sprites.bind_timing(kSceneBank, {FrontendSpriteTiming{10, 0, 64, 32, 0},
                                                                        FrontendSpriteTiming{10, 0, 64, 32, 0}}));
        std::string error;
        EXPECT_TRUE(pc_sprite_bank_load_animation(s().banks[kSceneBank], kSceneBank, write_ani(simple_ani()).bytes,
                                                  error))
            << error;
    }
    // The depth mode varies between cases so that the check for cleared depth flags covers modes
    // 0, 1 and 2.
    static SpraniDraw scene_draw(std::uint32_t scene, std::uint8_t depth) {
        SpraniDraw d;
        d.scene = scene;
        d.priority = 3;
        d.depth_mode = depth;
        d.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        return d;
    }
};

// Records and SpraniDraws are two lists walked side by side, and only a record whose scene is
// known moves the second one on. Scene 0x210007 is unknown, so the next record still gets the
// first draw. Scene 0x210001 is known but has no root: its draw must be used up, or the record
// after it would be paired with the wrong one.
TEST(HudDrawExecution, SceneRecordsTakeTheirSpraniDrawsInOrder) {
    const std::uint32_t s0 = kSceneBank << 16, s1 = s0 | 1, unknown = s0 | 7, foreign = 0x500003;
    const struct {
        const char* name;
        std::vector<RaceHudDraw> draws;
        std::vector<SpraniDraw> sprani;
        Notes rendered;
        Notes notes;
        bool bind_tried;
    } cases[] = {
        {"a known scene renders its draw", {draw(0x429530, {s0})}, {SceneRig::scene_draw(s0, 0)}, {{s0, 1}}, {}, false},
        {"an unknown scene consumes no draw",
         {draw(0x428980, {unknown}), draw(0x429580, {s0})},
         {SceneRig::scene_draw(s0, 1)},
         {{s0, 1}},
         {},
         true},
        {"a scene outside the bindable banks is skipped",
         {draw(0x4289B0, {foreign}), draw(0x4289E0, {s0})},
         {SceneRig::scene_draw(s0, 2)},
         {{s0, 1}},
         {},
         false},
        {"a draw without root is noted and still consumed",
         {draw(0x428AF0, {s1}), draw(0x429530, {s0})},
         {SceneRig::scene_draw(s1, 0), SceneRig::scene_draw(s0, 0)},
         {{s0, 1}},
         {{0x429460, 1}},
         false},
        {"records past the draws render nothing", {draw(0x429530, {s0}), draw(0x429530, {s0})},
         {SceneRig::scene_draw(s0, 0)}, {{s0, 1}}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneRig h;
        h.hud().sprani_draws = c.sprani;
        // Values unlike one another, so that a component left unrestored or swapped shows up in
        // the checks below.
        h.hud().saved_2d_transform = {0.5f, 2.0f, 3.0f};
        const std::int64_t offset = h.stack.offset;
        h.run(c.draws);
        EXPECT_EQ(h.hud().scenes_rendered, c.rendered);
        EXPECT_EQ(h.hud().missing, c.notes);
        // The array starts at bank 32, so bank 33 is element 1.
        EXPECT_EQ(h.hud().bank_bind_tried[kSceneBank - 32], c.bind_tried ? 1 : 0);
        if (c.bind_tried) {
            EXPECT_EQ(h.hud().bank_bind_error, "no retail store");
        }
        // Every render popped its push, cleared the depth flags, and the
        // transform came back.
        EXPECT_EQ(h.stack.offset, offset);
        EXPECT_EQ(h.stack.depth, 0);
        EXPECT_EQ(h.s().depth_read_flag, 0u);
        EXPECT_EQ(h.s().depth_write_flag, 0u);
        EXPECT_EQ(h.s().rotation, 0.5f);
        EXPECT_EQ(h.s().scale_x, 2.0f);
        EXPECT_EQ(h.s().scale_y, 3.0f);
    }
}

// Even a failed bind counts as the bank's one try. The error text is cleared between runs, so any
// text found later must come from a new attempt.
TEST(HudDrawExecution, ABankIsBoundAtMostOncePerRuntime) {
    SceneRig h;
    const std::uint32_t unknown = kSceneBank << 16 | 7;
    h.run({draw(0x429530, {unknown})});
    EXPECT_EQ(h.hud().bank_bind_error, "no retail store");
    h.hud().bank_bind_error.clear();
    // Bank 0x21 was tried in the first run, so the error that returns here comes from bank 0x22
    // alone.
    h.run({draw(0x429530, {unknown}), draw(0x429530, {0x220000})});
    EXPECT_EQ(h.hud().bank_bind_tried[kSceneBank - 32], 1);
    EXPECT_EQ(h.hud().bank_bind_tried[0x22 - 32], 1);  // the other bank's first try
    EXPECT_EQ(h.hud().bank_bind_error, "no retail store");
    h.hud().bank_bind_error.clear();
    h.run({draw(0x429530, {unknown}), draw(0x429530, {0x220000})});
    EXPECT_TRUE(h.hud().bank_bind_error.empty());  // neither tried again
}

// The executor absorbs 2D faults and continues, but an exception thrown by the host's callback
// must reach the caller of the run.
TEST(HudDrawExecution, AnExceptionOtherThanA2dFaultLeavesTheExecution) {
    HudExec h;
    h.context->race_area_inputs.effect_request = [](void*, std::uint32_t) { throw std::out_of_range("effect 9"); };
    EXPECT_THROW(h.run({draw(0x4249F0, {9})}), std::out_of_range);
}

}  // namespace
