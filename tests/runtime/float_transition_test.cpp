/*
 * Tests two pieces of runtime code that keep their state in byte buffers: a 644-byte block that
 * blends two floats towards targets step by step, and a gate list whose cursor walks over enabled
 * entries. Config fills the block and the globals, update advances a step and publishes the
 * current values, and latch turns the blend back towards 1.0. The gate tests build the list with
 * the initialise call, then overwrite the cursor before calling move or control. Where writes
 * matter, a difference taken just before the call is compared with the exact bytes expected, so a
 * stray write fails too.
 */
#include "runtime/float_transition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

#include "bridge/x87.h"
#include "runtime/service_hole.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::driving;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;

// The 0xCD fill makes untouched bytes stand out. The tests use 609 for the mode, 610 for the
// latch, 612, 616 and 620 for the current, start and target of A, 624, 628 and 632 for those of B,
// 636 for the step and 640 for the number of steps.
struct Block {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(644, 0xCD);
    // The view points into the vector, so what a routine writes through it shows up in bytes; do
    // not resize bytes while a view is in use.
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
    // The block's bytes now, to compare with its whole difference after a call.
    GuestDiff watch() const { return GuestDiff(std::span<const std::uint8_t>(bytes), 0); }
    float a() { return view().f32(612); }
    float b() { return view().f32(624); }
};

// Keeps the number of callback runs and the value of the primary global at each one. The globals
// pointer must be set before the first update, because the callback reads through it without a
// null check.
struct Activations {
    int calls = 0;
    std::vector<float> at;
    PcFloatTransitionGlobals* globals = nullptr;
};
// Reading the global inside the callback shows that update publishes the new value first: at the
// first of ten steps from 1.0 to 3.0 it already sees 1.2.
void count_activation(void* user) {
    auto& a = *static_cast<Activations*>(user);
    ++a.calls;
    a.at.push_back(a.globals->a);
}

TEST(FloatTransition, InitAndGlobals) {
    Block block;
    // These values differ from what init leaves in the two floats and the active flag, so each of
    // those writes is visible, while the token 7 has to survive.
    PcFloatTransitionGlobals globals{7, 2.0f, 3.0f, 1};
    object_transition_init_440ef0(block.view(), globals);
    for (std::size_t at : {612, 616, 620, 624, 628, 632}) EXPECT_EQ(block.view().f32(at), 1.0f) << at;
    EXPECT_EQ(block.bytes[609], 0);
    EXPECT_EQ(block.bytes[610], 0);
    EXPECT_EQ(block.bytes[611], 0xCD);  // padding stays
    EXPECT_EQ(block.view().u32(636), 0u);
    EXPECT_EQ(block.view().u32(640), 0u);
    // Byte 608 lies just below the mode byte, so a write that starts too early is caught here.
    EXPECT_EQ(block.bytes[608], 0xCD);
    EXPECT_EQ(globals.a, 1.0f);
    EXPECT_EQ(globals.b, 1.0f);
    EXPECT_EQ(globals.active, 0);
    EXPECT_EQ(globals.token, 7u);

    transition_global_set_active_4c50d0(globals);
    EXPECT_EQ(transition_global_get_active_4c50c0(globals), 1);
    transition_global_clear_active_4c5110(globals);
    EXPECT_EQ(transition_global_get_active_4c50c0(globals), 0);
    transition_global_set_token_4c50e0(globals, 0xBEEF);
    transition_global_set_primary_4c50f0(globals, 2.5f);
    transition_global_set_secondary_4c5100(globals, 0.5f);
    EXPECT_EQ(globals.token, 0xBEEFu);
    EXPECT_EQ(globals.a, 2.5f);
    EXPECT_EQ(globals.b, 0.5f);

    // The last word of the block takes bytes 640 to 643, so 643 bytes are one too few, and both
    // init and update must refuse them by throwing.
    std::vector<std::uint8_t> short_block(643, 0);
    EXPECT_THROW(object_transition_init_440ef0(Bytes(short_block.data(), short_block.size()), globals),
                 std::out_of_range);
    EXPECT_THROW(object_transition_update_441020(Bytes(short_block.data(), short_block.size()), globals, {}),
                 std::out_of_range);
}

// In mode 0 the globals get the targets 3.0 and 0.75 at once, although the block's current values
// still stand at 1.0; modes 1 and 2 publish 1.0 for both. The targets in the block are the same in
// all three modes.
TEST(FloatTransition, ConfigurationPublishesByMode) {
    struct Row {
        unsigned char mode;
        float a, b;
    } const rows[] = {{0, 3.0f, 0.75f}, {1, 1.0f, 1.0f}, {2, 1.0f, 1.0f}};
    for (auto const& row : rows) {
        Block block;
        PcFloatTransitionGlobals globals;
        const GuestDiff diff = block.watch();
        // The 10 ends up at 640 as the number of steps; the 99 appears in none of the expected
        // writes.
        object_transition_config_440f70(block.view(), row.mode, 10, 99, globals);
        EXPECT_EQ(globals.a, row.a);
        EXPECT_EQ(globals.b, row.b);
        // Mode and latch, current, start and target of A and B, the step and
        // the number of steps; the padding byte at 611 stays.
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u8(609, row.mode)
                                   .u8(610, 0)
                                   .f32(612, 1.0f)
                                   .f32(616, 1.0f)
                                   .f32(620, 3.0f)
                                   .f32(624, 1.0f)
                                   .f32(628, 1.0f)
                                   .f32(632, 0.75f)
                                   .u32(636, 0)
                                   .u32(640, 10)));
    }
}

// The blend of each frame: target x t + start x (1 - t), every step rounded
// to single as the game's x87 code rounds.
float blend(float target, float start, int step, int steps) {
    // The expected values are compared exactly, so keep this order of operations: a rearranged
    // formula such as start + (target - start) x t can differ in the last bit. For step 3 of 10
    // from 1.0 to 3.0, t is 0.3 and the result is about 3 x 0.3 + 1 x 0.7 = 1.6.
    X87 const t = X87(step) / X87(steps);
    return (X87(target) * t + X87(start) * (X87(1.0f) - t)).stored();
}

TEST(FloatTransition, TenStepsOutAndActivation) {
    Block block;
    PcFloatTransitionGlobals globals;
    Activations activations;
    activations.globals = &globals;
    PcFloatTransitionServices services{&activations, count_activation};
    object_transition_config_440f70(block.view(), 0, 10, 0, globals);
    // Config has already put 3.0 in the primary global, and the first update replaces it with 1.2,
    // so from then on the globals follow the block's current values.
    for (int i = 1; i <= 10; ++i) {
        const GuestDiff diff = block.watch();
        object_transition_update_441020(block.view(), globals, services);
        // The two current values and the step, nothing else.
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .f32(612, blend(3.0f, 1.0f, i, 10))
                                   .f32(624, blend(0.75f, 1.0f, i, 10))
                                   .u32(636, static_cast<std::uint32_t>(i))))
            << i;
        EXPECT_EQ(globals.a, block.a());
        EXPECT_EQ(globals.b, block.b());
        if (i == 3) globals.active = 1;  // the screen took the activation
    }
    // At step 10 t is exactly 1 and 1 - t is 0, so the targets are reached without rounding error
    // and can be compared with plain equality.
    EXPECT_EQ(block.a(), 3.0f);
    EXPECT_EQ(block.b(), 0.75f);
    // The callback runs while active is 0. It is set only after the third update, so steps 1, 2
    // and 3 call it and the seven later ones do not.
    EXPECT_EQ(activations.calls, 3);
    EXPECT_NEAR(activations.at[0], 1.2f, 1e-6f);

    // At the target nothing changes any more, the step included.
    std::vector<std::uint8_t> const done = block.bytes;
    // With active back at 0 an unfinished block would call the callback again, so the count
    // staying at 3 shows that a finished one does not reach it.
    globals.active = 0;
    object_transition_update_441020(block.view(), globals, services);
    EXPECT_EQ(block.bytes, done);
    EXPECT_EQ(activations.calls, 3);
}

TEST(FloatTransition, LatchBlendsBackInAsManySteps) {
    Block block;
    PcFloatTransitionGlobals globals;
    // The counts of missing services are kept outside the block and the globals, so they are
    // cleared first to make the 4 below come from this test alone.
    service_hole_reset_for_tests();
    object_transition_config_440f70(block.view(), 0, 10, 0, globals);
    // An empty services value has no activate function. Each update that wants it while active is
    // 0 is counted under that name, and the blend goes on regardless.
    for (int i = 0; i < 4; ++i) object_transition_update_441020(block.view(), globals, {});
    EXPECT_EQ(service_hole_count("object_transition_update_441020", "services.activate"), 4u);
    // Taken before the latch, because these become the new starts: after 4 of 10 steps A is about
    // 3 x 0.4 + 1 x 0.6 = 1.8 and B about 0.9.
    float const out_a = block.a(), out_b = block.b();
    // Active is set by hand so that the last update of the way back has something to clear.
    globals.active = 1;

    const GuestDiff diff = block.watch();
    object_transition_latch_441130(block.view());
    // The starts take the values reached, both targets 1.0, as many steps
    // back as were taken out, the step 0 and the latch set (mode stays 0).
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .f32(616, out_a)
                               .f32(620, 1.0f)
                               .f32(628, out_b)
                               .f32(632, 1.0f)
                               .u32(636, 0)
                               .u32(640, 4)
                               .u8(610, 1)));
    std::vector<std::uint8_t> const latched = block.bytes;
    object_transition_latch_441130(block.view());  // a second latch changes nothing
    EXPECT_EQ(block.bytes, latched);

    for (int i = 1; i <= 4; ++i) {
        // The way back runs from about 1.8 to 1.0 in 4 steps: the first has t = 0.25 and gives 1 x
        // 0.25 + 1.8 x 0.75 = 1.6. Active stays 1 until step 4 arrives at 1.0.
        object_transition_update_441020(block.view(), globals, {});
        EXPECT_EQ(block.a(), blend(1.0f, out_a, i, 4)) << i;
        EXPECT_EQ(globals.active, i < 4 ? 1 : 0) << i;
    }
    EXPECT_EQ(block.a(), 1.0f);
    EXPECT_EQ(block.b(), 1.0f);

    // Latched with a mode other than 0 latches again.
    Block other;
    object_transition_config_440f70(other.view(), 1, 10, 0, globals);
    // One update brings the step to 1, the number the latch must copy to 640; if the 10 from the
    // config were still there, the latch would have done nothing.
    object_transition_update_441020(other.view(), globals, {});
    other.bytes[610] = 1;
    object_transition_latch_441130(other.view());
    EXPECT_EQ(other.bytes[609], 0);
    EXPECT_EQ(other.view().u32(640), 1u);
}

TEST(FloatTransition, ZeroStepsDivideByZeroAsTheGameDoes) {
    Block block;
    PcFloatTransitionGlobals globals;
    // Step and number of steps are both 0 here, yet the update has to run once: a check that
    // stopped at equal counts would leave A at 1.0 and the step at 0.
    object_transition_config_440f70(block.view(), 0, 0, 0, globals);
    // The callback ignores its argument, so the null user pointer is never read.
    object_transition_update_441020(block.view(), globals, {nullptr, [](void*) {}});
    // t is infinite: 3 x inf + 1 x -inf has no value.
    EXPECT_TRUE(std::isnan(block.a()));
    EXPECT_EQ(block.view().u32(636), 1u);
}

TEST(GateList, ChoiceClasses) {
    // For counts of 1 to 8 the entries 2 to count + 1 are class 1, and classes 2, 3 and 4 follow.
    // With 3 these are entries 2 to 4, then 5, 6 and 7. With 9 class 2 drops out, and with 0 or
    // less only classes 2 and 3 remain, at entries 1 and 2.
    struct Row {
        int count;
        std::vector<std::uint32_t> classes;  // entries 0, 1, 2, ...
    } const rows[] = {
        {0, {0, 2, 3, 0, 0}},
        {-1, {0, 2, 3, 0}},
        {1, {0, 0, 1, 2, 3, 4, 0}},
        {3, {0, 0, 1, 1, 1, 2, 3, 4, 0}},
        {8, {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 0}},
        {9, {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 4, 0, 0}},
    };
    for (auto const& row : rows)
        for (std::size_t e = 0; e < row.classes.size(); ++e)
            EXPECT_EQ(frontend_gate_choice_class_4def50(row.count, static_cast<int>(e)), row.classes[e])
                << row.count << " " << e;
    // The largest int as count and as entry still lies among the class 1 entries, although count +
    // 1 does not fit in an int.
    EXPECT_EQ(frontend_gate_choice_class_4def50(0x7FFFFFFF, 0x7FFFFFFF), 1u);
    EXPECT_EQ(frontend_gate_choice_class_4def50(3, -5), 0u);
}

TEST(GateList, InitialisationByProfileCount) {
    // Counts 1 to 8 give count + 5 entries, and 0 gives 4. The disabled entry 10 at a count of 8
    // is the one the choice function puts in class 2.
    struct Row {
        unsigned count;
        std::uint32_t entries;
        int disabled;  // -1: none
    } const rows[] = {{0, 4, 3}, {1, 6, -1}, {3, 8, -1}, {7, 12, -1}, {8, 13, 10}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.count);
        std::vector<std::uint8_t> gate(64, 0xEE);
        PcFrontendGateList list;
        // Every flag starts at 1, so entries at or above the new count, and the disabled one, must
        // really be written to 0.
        list.enabled.fill(1);
        const GuestDiff diff(std::span<const std::uint8_t>(gate), 0);
        frontend_gate_list_initialize_4ded80(Bytes(gate.data(), gate.size()), row.count, list);
        EXPECT_EQ(list.count, row.entries);
        for (std::uint32_t i = 0; i < kGateEntries; ++i)
            EXPECT_EQ(list.enabled[i], i < row.entries && static_cast<int>(i) != row.disabled ? 1 : 0) << i;
        // The profile count, the cursor and the copy of the entry count.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(52, row.count).u32(56, 0).u32(60, row.entries)));
    }
    std::vector<std::uint8_t> gate(64, 0);
    PcFrontendGateList list;
    // The 77 is a mark: a count of 9 must be refused before the list's entry count is changed.
    list.count = 77;
    try {
        frontend_gate_list_initialize_4ded80(Bytes(gate.data(), gate.size()), 9, list);
        ADD_FAILURE();
    } catch (std::out_of_range const& e) {
        EXPECT_STREQ(e.what(), "frontend profile count");
    }
    EXPECT_EQ(list.count, 77u);
    EXPECT_THROW(frontend_gate_list_initialize_4ded80(Bytes(gate.data(), 63), 1, list), std::out_of_range);
}

TEST(GateList, CursorMoves) {
    struct Row {
        char const* name;
        unsigned profiles;
        std::int32_t cursor;
        bool forward;
        // Move refuses to act unless the copy at 60 agrees with the list's entry count, so a
        // difference of 1 leaves the cursor where it is.
        std::int32_t copy_delta;  // added to the copy at 60
        std::function<void(PcFrontendGateList&)> change;
        bool moved;
        std::int32_t cursor_after;
    } const rows[] = {
        {"forward over the disabled entry 10", 8, 9, true, 0, nullptr, true, 11},
        {"backward over the disabled entry 10", 8, 11, false, 0, nullptr, true, 9},
        {"forward wraps to 0", 3, 7, true, 0, nullptr, true, 0},
        {"backward wraps to the last", 3, 0, false, 0, nullptr, true, 7},
        {"no profiles: backward from 0 skips entry 3", 0, 0, false, 0, nullptr, true, 2},
        {"copy differs", 3, 2, true, 1, nullptr, false, 2},
        {"cursor at the count", 3, 8, true, 0, nullptr, false, 8},
        {"negative cursor", 3, -1, true, 0, nullptr, false, -1},
        {"negative cursor backward", 3, -2, false, 0, nullptr, false, -2},
        {"only the cursor's entry enabled", 3, 4, true, 0,
         [](auto& l) {
             // The search goes round the list once and comes back to entry 4, its starting point,
             // which counts as not moved.
             l.enabled.fill(0);
             l.enabled[4] = 1;
         },
         false, 4},
        {"nothing enabled", 3, 4, false, 0, [](auto& l) { l.enabled.fill(0); }, false, 4},
        {"entry count above 13", 3, 4, true, 0, [](auto& l) { l.count = 14; }, false, 4},
        {"entry count 0", 3, 0, true, 0, [](auto& l) { l.count = 0; }, false, 0},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> gate(64, 0);
        Bytes view(gate.data(), gate.size());
        PcFrontendGateList list;
        // Initialise writes the cursor and the copy itself, so the row's own values have to be put
        // in after it and before the difference is taken.
        frontend_gate_list_initialize_4ded80(view, row.profiles, list);
        if (row.change) row.change(list);
        view.puti(56, row.cursor);
        view.put32(60, view.u32(60) + static_cast<std::uint32_t>(row.copy_delta));
        const GuestDiff diff(std::span<const std::uint8_t>(gate), 0);
        EXPECT_EQ(frontend_gate_list_move_4ed250_4ed2a0(view, list, row.forward), row.moved);
        // The cursor alone, and only when it moved.
        GuestWrites w;
        if (row.cursor_after != row.cursor) w.u32(56, static_cast<std::uint32_t>(row.cursor_after));
        EXPECT_TRUE(diff.wrote(w));
    }
    // A 60-byte view is enough to refuse before the copy is read.
    std::vector<std::uint8_t> gate(60, 0);
    PcFrontendGateList list;
    // An entry count of 5 is acceptable, so it is the cursor of -1 that refuses. The word at 56 is
    // the last one in this view, and reading the copy at 60 would run past its end.
    list.count = 5;
    Bytes(gate.data(), gate.size()).puti(56, -1);
    EXPECT_FALSE(frontend_gate_list_move_4ed250_4ed2a0(Bytes(gate.data(), gate.size()), list, true));
}

TEST(GateList, Control) {
    // The rows fix an order: an inactive gate does nothing, a confirmed one answers next, then
    // held blocks, and only then does the input count. The class 4 row has held set and still
    // answers 4.
    struct Row {
        char const* name;
        unsigned input;
        bool active, held;
        unsigned variant;
        std::uint8_t confirmed;
        std::uint32_t result;
        std::int32_t cursor;
        // Input 1 stores 2 in the result word but answers 0; a call with the confirmed byte set
        // then answers that stored 2.
        std::uint32_t answer;
        // A key of 0x55 stands for untouched, since that value is written before the call.
        std::uint32_t key_after, result_after;
        std::int32_t cursor_after;
    } const rows[] = {
        {"inactive", 1, false, false, 0, 1, 0, 2, 0, 0x55, 0, 2},
        {"confirmed result answered unchanged", 0, true, false, 0, 1, 2, 2, 2, 0x55, 2, 2},
        {"confirmed on entry 0", 0, true, false, 0, 1, 0, 0, 0, 0x55, 0, 0},
        {"confirmed profile", 0, true, false, 0, 1, 0, 2, 2, 0x55, 2, 2},
        {"confirmed class 2", 0, true, false, 0, 1, 0, 5, 4, 30, 4, 5},
        {"confirmed class 3", 0, true, false, 0, 1, 0, 6, 4, 30, 4, 6},
        {"confirmed class 4", 0, true, true, 0, 1, 0, 7, 4, 29, 4, 7},
        {"confirmed class 0", 0, true, false, 0, 1, 0, 1, 0, 0x55, 0, 1},
        {"held", 1, true, true, 0, 0, 0, 2, 0, 0x55, 0, 2},
        {"input 1 variant 0", 1, true, false, 0, 0, 0, 2, 0, 0x55, 2, 2},
        {"input 1 variant 1", 1, true, false, 1, 0, 0, 2, 0, 6, 2, 2},
        {"input 1 variant 2", 1, true, false, 2, 0, 0, 2, 0, 0x55, 2, 2},
        {"input 1 variant 3", 1, true, false, 3, 0, 0, 2, 0, 0x55, 0, 2},
        {"input 2 moves back", 2, true, false, 0, 0, 0, 2, 0, 0x55, 0, 1},
        {"input 4 moves on", 4, true, false, 0, 0, 0, 2, 0, 0x55, 0, 3},
        {"input 3 does nothing", 3, true, false, 0, 0, 0, 2, 0, 0x55, 0, 2},
        {"input 0 on a profile", 0, true, false, 0, 0, 0, 2, 0, 0x55, 0, 2},
        {"input 0 on entry 0, variant 0", 0, true, false, 0, 0, 0, 0, 0, 1, 1, 0},
        {"input 0 on entry 1, variant 1", 0, true, false, 1, 0, 0, 1, 0, 6, 2, 1},
        {"input 0 on entry 0, variant 2", 0, true, false, 2, 0, 0, 0, 0, 0x55, 2, 0},
        {"input 0 on entry 0, variant 9", 0, true, false, 9, 0, 0, 0, 0, 0x55, 0, 0},
        {"input 0 on a negative cursor", 0, true, false, 0, 0, 0, -4, 0, 1, 1, -4},
        {"input 4 on a negative cursor", 4, true, false, 0, 0, 0, -4, 0, 0x55, 0, -4},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> gate(6072, 0);
        Bytes view(gate.data(), gate.size());
        PcFrontendGateList list;
        frontend_gate_list_initialize_4ded80(view, 3, list);  // profiles at 2..4, classes 2, 3, 4 at 5, 6, 7
        view.put32(4, 0x55);
        gate[6064] = row.confirmed;
        view.put32(6068, row.result);
        view.puti(56, row.cursor);
        const GuestDiff diff(std::span<const std::uint8_t>(gate), 0);
        EXPECT_EQ(frontend_gate_control_4df120(view, row.input, row.active, row.held, row.variant, &list), row.answer);
        // The key word, the result word and the cursor; nothing else of the
        // 6,072 bytes.
        GuestWrites w;
        if (row.key_after != 0x55) w.u32(4, row.key_after);
        if (row.result_after != row.result) w.u32(6068, row.result_after);
        if (row.cursor_after != row.cursor) w.u32(56, static_cast<std::uint32_t>(row.cursor_after));
        EXPECT_TRUE(diff.wrote(w));
    }
    std::vector<std::uint8_t> gate(6072, 0);
    Bytes view(gate.data(), gate.size());
    // Without a list, input 4 cannot move the cursor: the call answers 0 and entry 2 stays chosen.
    view.put32(56, 2);
    EXPECT_EQ(frontend_gate_control_4df120(view, 4, true, false, 0, nullptr), 0u);
    EXPECT_EQ(view.u32(56), 2u);
    // The result word takes bytes 6068 to 6071, so 6,071 bytes are one too few; the size is
    // refused even though the list is null.
    EXPECT_THROW(frontend_gate_control_4df120(Bytes(gate.data(), 6071), 0, true, false, 0, nullptr), std::out_of_range);
}

}  // namespace
