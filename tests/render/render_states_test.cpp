// Render states, texture stages and the combiner mirror, seen through a
// device that logs every state it is asked to change.
#include "recording_device.h"
#include "render/embedded_shader_data.h"
#include "render/pc_flush.h"
#include "scene_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::test_support::LoggingDevice;

using Log = std::vector<std::string>;

std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

class RenderStates : public ::testing::Test {
protected:
    void SetUp() override {
        velora::test_support::install_scene_image([](velora::test_support::SyntheticImage& image) {
            image.putf(0x628160, 0.1f);  // the depth-bias step, inexact in binary
        });
        globals = std::make_unique<PcRenderGlobals>();
        context.device = &device;
        context.globals = globals.get();
    }
    std::uint32_t combiner(std::uint32_t s, std::uint32_t n, std::uint32_t k = 0) {
        return globals->w(0x89B5B4 + 4 * (74 * s + 35 + 8 * n + k));
    }
    std::uint32_t W(std::uint32_t n) { return globals->w(0x89B5B4 + 4 * n); }
    std::uint32_t transform(std::uint32_t n) { return globals->w(0x95D860 + 4 * n); }
    // A clean combiner mirror, for the next case of a table.
    void fresh_globals() {
        globals = std::make_unique<PcRenderGlobals>();
        context.globals = globals.get();
        device.log.clear();
    }
    std::uint32_t taken_log_size() {
        const std::size_t n = device.log.size();
        device.log.clear();
        return static_cast<std::uint32_t>(n);
    }

    LoggingDevice device;
    std::unique_ptr<PcRenderGlobals> globals;
    PcFlushContext context;
};

TEST_F(RenderStates, StageModes) {
    struct Case {
        std::uint32_t stage, mode, op, modifier;
    };
    const Case cases[] = {
        {0, 1, 0, 0xC0},
        {0, 2, 0x08200000, 0xC0},
        {0, 3, 0x04200000, 0xC0},
        {0, 4, 0x08040000, 0xC0},
        {0, 19, 0x08042018, 0xC00},
        {0, 24, 0x08040000, 0x20C0},
        {1, 4, 0x090C0000, 0xC0},
        {1, 7, 0x09200C20, 0xC00},
        {1, 13, 0x09190C39, 0xC00},
        {1, 16, 0x091C0C3C, 0xC00},
        {2, 17, 0x0A0B0000, 0xC0},
        {2, 25, 0x01200A0C, 0xC00},
        {3, 11, 0x0B200C2B, 0xC00},
        {3, 17, 0x0B0B0000, 0xC0},
        {4, 20, 0x3C0C0C20, 0xC00},
        {4, 26, 0x010C210C, 0xC00},
        {1, 6, 0x090C0000, 0x200C0},
        {2, 8, 0x0A200C20, 0x8C00},
        {3, 9, 0x0B200C20, 0x18C00},
        {0, 10, 0x0820E420, 0xC00},
        {1, 12, 0x09140C34, 0xC00},
        {2, 14, 0x0A110C31, 0xC00},
        {0, 15, 0x08300438, 0xC00},
        {3, 18, 0x0B200C1B, 0xC00},
        {2, 21, 0x2A0C1A20, 0xC00},
    };
    PcRenderStageOps ops{&context};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " mode " << c.mode);
        ops.mode_40b800(c.stage, 0);  // away first, so the mode is a change
        ops.mode_40b800(c.stage, c.mode);
        EXPECT_EQ(combiner(c.stage, 0), c.op);
        EXPECT_EQ(combiner(c.stage, 0, 1), c.modifier);
        EXPECT_EQ(W(74 * c.stage + 33), 1u);
        EXPECT_EQ(W(12 + c.stage), c.mode);
    }
    EXPECT_TRUE(device.log.empty());
}

TEST_F(RenderStates, StageModeEdges) {
    PcRenderStageOps ops{&context};
    // Mode 3 on stage 1: no instruction, colour count 0.
    ops.colour_40b710(1, 0x1234, 0x5678);
    ops.mode_40b800(1, 3);
    EXPECT_EQ(W(74 + 33), 0u);
    EXPECT_EQ(combiner(1, 0), 0x1234u);
    // The same mode twice: the second leaves even the dirty word.
    globals->w(0x89BC00) = 0;
    ops.mode_40b800(1, 3);
    EXPECT_EQ(W(403), 0u);
    // Stage 0 mode 4 with the scaled-colour switch.
    globals->w(0x89EDD0) = 1;
    ops.mode_40b800(0, 4);
    EXPECT_EQ(combiner(0, 0, 1), 0x100C0u);
    EXPECT_EQ(globals->w(0x89EDC8), 1u);
    ops.mode_40b800(0, 5);
    EXPECT_EQ(globals->w(0x89EDC8), 0u);
    // The same colour instruction again is no change; a new modifier alone is.
    ops.colour_40b710(2, 0x1234, 0x5678);
    globals->w(0x89BC00) = 0;
    ops.colour_40b710(2, 0x1234, 0x5678);
    EXPECT_EQ(W(403), 0u);
    ops.colour_40b710(2, 0x1234, 0x9ABC);
    EXPECT_EQ(W(403), 1u);
    EXPECT_EQ(combiner(2, 0, 1), 0x9ABCu);
}

// The alpha words of instruction 0 change as the colour words do, and mark
// the stage's alpha mode as set by hand (27); a stage's bound slot is dirty
// only when it changes.
TEST_F(RenderStates, AlphaInstructionsAndBoundSlots) {
    PcRenderStageOps ops{&context};
    ops.alpha_40b7b0(2, 0x1234, 0x5678);
    EXPECT_EQ(combiner(2, 0, 2), 0x1234u);
    EXPECT_EQ(combiner(2, 0, 3), 0x5678u);
    EXPECT_EQ(W(74 * 2 + 34), 1u);
    EXPECT_EQ(W(479 + 2), 27u);
    EXPECT_EQ(W(479 + 1), 0u);
    EXPECT_EQ(W(403), 1u);
    struct Case {
        const char* name;
        std::uint32_t op, modifier;
        bool alpha_count_cleared;
        bool dirty;
    };
    const Case cases[] = {
        {"the same words", 0x1234, 0x5678, false, false},
        {"a new op alone", 0x4321, 0x5678, false, true},
        {"a new modifier alone", 0x4321, 0x9ABC, false, true},
        {"the same words, the count cleared", 0x4321, 0x9ABC, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        globals->w(0x89BC00) = 0;
        globals->w(0x89B5B4 + 4 * (479 + 2)) = 3;
        if (c.alpha_count_cleared) globals->w(0x89B5B4 + 4 * (74 * 2 + 34)) = 0;
        ops.alpha_40b7b0(2, c.op, c.modifier);
        EXPECT_EQ(W(403), c.dirty ? 1u : 0u);
        EXPECT_EQ(W(479 + 2), c.dirty ? 27u : 3u);
        EXPECT_EQ(combiner(2, 0, 2), c.op);
        EXPECT_EQ(combiner(2, 0, 3), c.modifier);
        EXPECT_EQ(W(74 * 2 + 34), 1u);
    }
    globals->w(0x89BC00) = 0;
    ops.bound(3, 5);
    EXPECT_EQ(W(18 + 12), 5u);
    EXPECT_EQ(W(18 + 8), 0u);
    EXPECT_EQ(W(403), 1u);
    globals->w(0x89BC00) = 0;
    ops.bound(3, 5);
    EXPECT_EQ(W(403), 0u);
    EXPECT_TRUE(device.log.empty());
}

// Colour instruction 0 of a stage changes when its op, its modifier or the
// stage's colour count differs, and then marks the stage's colour mode as
// set by hand (27).
TEST_F(RenderStates, ColourInstructionZeroChangesWithAnyOfItsWords) {
    struct Case {
        const char* name;
        std::uint32_t op, modifier, colour_count;
        bool dirty;
    };
    const Case cases[] = {
        {"the same words", 0x1234, 0x5678, 1, false},
        {"another op", 0x4321, 0x5678, 1, true},
        {"another modifier", 0x1234, 0x9ABC, 1, true},
        {"two colour instructions", 0x1234, 0x5678, 2, true},
    };
    PcRenderStageOps ops{&context};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_globals();
        globals->w(kCombinerBlock + 4 * (74 * 2 + 35)) = c.op;
        globals->w(kCombinerBlock + 4 * (74 * 2 + 36)) = c.modifier;
        globals->w(kCombinerBlock + 4 * (74 * 2 + 33)) = c.colour_count;
        globals->w(kCombinerBlock + 4 * 14) = 6;
        ops.colour_40b710(2, 0x1234, 0x5678);
        EXPECT_EQ(W(403), c.dirty ? 1u : 0u);
        EXPECT_EQ(W(12 + 2), c.dirty ? 27u : 6u);
        EXPECT_EQ(combiner(2, 0, 0), 0x1234u);
        EXPECT_EQ(combiner(2, 0, 1), 0x5678u);
        EXPECT_EQ(W(74 * 2 + 33), 1u);
    }
}

// A stage's texture transform: the identity for no coordinates; else its
// slot's matrix, after the camera without its translation (generations
// 0x10000 and 0x30000) or after the whole camera (0x20000), transposed into
// the stage's four vertex constants.
TEST_F(RenderStates, TextureTransformsByGeneration) {
    using M = std::array<float, 16>;
    // Stage 1 reads slot 3; slot 2 (stage 0's) differs, so a slip shows.
    const M stage_matrix = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    const M other = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    // The camera swaps x and y and moves by (10, 20, 30).
    const M camera = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    using C = std::array<std::array<float, 4>, 4>;
    const C identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const C plain = {{{2, 0, 0, 5}, {0, 3, 0, 6}, {0, 0, 4, 7}, {0, 0, 0, 1}}};
    const C turned = {{{0, 2, 0, 5}, {3, 0, 0, 6}, {0, 0, 4, 7}, {0, 0, 0, 1}}};
    const C moved = {{{0, 2, 0, 25}, {3, 0, 0, 66}, {0, 0, 4, 127}, {0, 0, 0, 1}}};
    struct Case {
        const char* name;
        std::uint32_t count, generation;
        const C* constants;
        std::uint32_t camera_flag;
    };
    const Case cases[] = {
        {"no coordinates", 0, 0x20000, &identity, 0},
        {"its own matrix", 2, 0, &plain, 0},
        {"another generation", 2, 0x40000, &plain, 0},
        {"camera without translation", 2, 0x10000, &turned, 1},
        {"camera without translation, 3", 3, 0x30000, &turned, 1},
        {"the whole camera", 2, 0x20000, &moved, 1},
    };
    PcRenderStageOps ops{&context};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_globals();
        globals->put_matrix(kTransformBlock + 64 * 2, other);
        globals->put_matrix(kTransformBlock + 64 * 3, stage_matrix);
        globals->put_matrix(kTransformBlock + 64 * 11, camera);
        globals->w(kTransformBlock + 4 * 422) = 7;
        ops.texture_matrix_411230(c.count, 1, c.generation);
        EXPECT_EQ(device.log, Log{"vsc 72 4"});
        for (std::uint32_t r = 0; r < 4; ++r) EXPECT_EQ(device.vs_constants()[72 + r], (*c.constants)[r]) << r;
        EXPECT_EQ(transform(413 + 1), c.generation);
        EXPECT_EQ(transform(417 + 1), c.count);
        EXPECT_EQ(transform(421 + 1), c.camera_flag);
    }
}

TEST_F(RenderStates, MaterialFlagsToStates) {
    struct Case {
        std::uint32_t changed, flags, mirrored;
        Log log;
    };
    const std::uint32_t bias = bits(-static_cast<float>(15.0 * static_cast<double>(0.1f)));
    char bias_line[32];
    std::snprintf(bias_line, sizeof bias_line, "rs 195 %x", bias);
    const Case cases[] = {
        {0x1, 0x1, 0, {"rs 29 1"}},
        {0x2, 0x2, 0, {"rs 22 1"}},
        {0x2, 0x0, 1, {"rs 22 3"}},
        {0x2, 0x0, 0, {"rs 22 2"}},
        {0x8, 0x8 | (15u << 23), 0, {bias_line}},
        {0xF00, 0x200, 0, {"rs 19 86"}},
        {0xF000, 0x3000, 0, {"rs 20 87"}},
        {0x70000, 0x10000, 0, {"rs 171 b1"}},
        {0x18000000, 0x08000000, 0, {"vsc 9 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log.front());
        device.log.clear();
        Flush(context).material_states_408f90(c.changed, c.flags, nullptr, Bytes(), c.mirrored);
        EXPECT_EQ(device.log, c.log);
        // The same material again sets nothing.
        device.log.clear();
        Flush(context).material_states_408f90(c.changed, c.flags, nullptr, Bytes(), c.mirrored);
        if (c.changed != 0x18000000) {
            EXPECT_EQ(device.log, Log{});
        }
    }
    // Depth bias 0 when the flag is clear; the fog word restores the saved switch.
    globals->w(0x89A4F8 + 84) = 1;
    device.log.clear();
    Flush(context).material_states_408f90(0x18, 0, nullptr, Bytes(), 0);
    EXPECT_EQ(device.log, (Log{"rs 195 0", "rs 28 1"}));
    device.log.clear();
    Flush(context).material_states_408f90(0x10, 0x10, nullptr, Bytes(), 0);
    EXPECT_EQ(device.log, Log{"rs 28 0"});
}

TEST_F(RenderStates, EnvironmentEffectThenNoneRestoresStageThree) {
    PcPmtResources bank;
    bank.system.assign(64, 0);
    // As loading leaves it: the word at the texture-table offset holds the
    // handle array's offset.
    bank.texture_table = 16;
    Bytes(bank.system.data(), 64).put32(16, 20);
    Bytes(bank.system.data(), 64).put32(16 + 4 * 2, 0xDEAD);
    Bytes(bank.system.data(), 64).put32(20 + 4 * 2, 0xBEEF);
    std::uint8_t material[88] = {};
    Bytes m(material, 88);
    m.put32(84, 2);
    Flush f(context);
    f.mat(36) = 0x55;  // the stage-3 texture saved at the flush start
    f.mat(52) = 4;     // its U mode
    f.material_states_408f90(0x780000, 5u << 19, &bank, m, 0);
    EXPECT_EQ(device.get_texture(3), 0xBEEFu);
    EXPECT_EQ(W(411), 5u);
    EXPECT_EQ(globals->w(0x95D860 + 4 * 414), 0x30000u);
    f.mat(56) = 5u << 19;  // the material code records the applied flags
    device.log.clear();
    f.material_states_408f90(0x780000, 0, &bank, m, 0);
    EXPECT_EQ(device.log, (Log{"vsc 72 4", "tex 3 55", "samp 3 1 4", "samp 3 2 4"}));
    EXPECT_EQ(device.get_sampler_state(3, 5), 2u);
    for (int r = 72; r < 76; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(device.vs_constants()[r][k], (r - 72 == k) ? 1.0f : 0.0f);
    EXPECT_EQ(W(411), 0u);
    EXPECT_EQ(globals->w(0x95D860 + 4 * 418), 0u);
    EXPECT_EQ(static_cast<std::int32_t>(f.mat(16)), -2);
}

// The environment effect's texture is the bank's handle numbered by the
// material's +84, found through the word at the bank's texture-table
// offset; without a bank, or with no table (offset 0), stage 3 gets none.
TEST_F(RenderStates, EnvironmentEffectTextureComesOnlyFromABanksTable) {
    PcPmtResources with_table, without_table;
    for (PcPmtResources* bank : {&with_table, &without_table}) {
        bank->system.assign(64, 0);
        Bytes system(bank->system.data(), 64);
        // The word at 0 and the one at 16 both point at the handles at 20.
        system.put32(0, 20);
        system.put32(16, 20);
        system.put32(20 + 4 * 2, 0xBEEF);
    }
    with_table.texture_table = 16;
    without_table.texture_table = 0;
    struct Case {
        const char* name;
        const PcPmtResources* bank;
        std::uint32_t texture;
    };
    const Case cases[] = {{"a bank with a table", &with_table, 0xBEEF},
                          {"a bank without a table", &without_table, 0},
                          {"no bank", nullptr, 0}};
    std::uint8_t material[88] = {};
    Bytes m(material, 88);
    m.put32(84, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_globals();
        device.set_texture(3, 0x55);
        Flush(context).material_states_408f90(0x780000, 5u << 19, c.bank, m, 0);
        EXPECT_EQ(device.get_texture(3), c.texture);
        EXPECT_EQ(W(411), 5u);
    }
}

TEST_F(RenderStates, LayerAddressModesAndFilters) {
    struct Case {
        std::uint32_t changed, flags;
        Log log;
    };
    globals->put_byte(0x95AF0B, 1);
    const Case cases[] = {
        {0x1C00, 5u << 10, {"samp 1 1 2"}},
        {0x1C00, 3u << 10, {"samp 1 1 3"}},
        {0xE000, 5u << 13, {"samp 1 2 2"}},
        {0x70000, 2u << 16, {"samp 1 5 2", "samp 1 6 2"}},
        {0x70000, 4u << 16, {"samp 1 5 3"}},  // min from 0x95AF0A, already 2
        {0x180000, 3u << 19, {"samp 1 7 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log.front());
        device.log.clear();
        Flush(context).texture_stage_409430(c.changed, 1, c.flags, Bytes());
        EXPECT_EQ(device.log, c.log);
    }
}

// The layer-feature steps of a texture stage (stage 1), each switched on
// alone from a clean stage, then two together, where the later step's
// colour instruction and alpha mode win, and the switch-off.
TEST_F(RenderStates, LayerFeatureSteps) {
    struct Case {
        const char* what;
        std::uint32_t changed, flags;
        std::uint32_t transform;                      // transform word 414
        std::uint32_t colour_mode, alpha_mode;        // words 13 and 480
        std::uint32_t colour_count;
        std::vector<std::uint32_t> colour;            // (op, modifier) of each colour instruction
        std::uint32_t alpha_op;
    };
    const Case cases[] = {
        {"camera-space normal", 0x04, 0x04, 0x10000, 13, 3, 1, {0x09190C39, 0xC00}, 0x1C301010},
        {"reflection", 0x08, 0x08, 0x30000, 13, 3, 1, {0x09190C39, 0xC00}, 0x1C301010},
        {"reflection through the combiner", 0x80, 0x80, 0x30000, 27, 27, 4,
         {0x15203519, 0xD00, 0x090D0C20, 0xC00, 0x05080000, 0x50, 0x05380000, 0x20050}, 0x14301010},
        {"single-instruction reflection", 0x02, 0x02, 0x30000, 27, 2, 1, {0x0C201C09, 0xC00}, 0x19301010},
        {"texture colour", 0x01, 0x01, 0, 27, 4, 1, {0x09050000, 0x50}, 0x191C1010},
        {"camera-space normal, then texture colour", 0x05, 0x05, 0x10000, 27, 4, 1, {0x09050000, 0x50}, 0x191C1010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_globals();
        Flush(context).texture_stage_409430(c.changed, 1, c.flags, Bytes());
        EXPECT_EQ(transform(414), c.transform);
        EXPECT_EQ(W(13), c.colour_mode);
        EXPECT_EQ(W(480), c.alpha_mode);
        EXPECT_EQ(W(74 + 33), c.colour_count);
        for (std::uint32_t n = 0; n < c.colour.size() / 2; ++n) {
            EXPECT_EQ(combiner(1, n, 0), c.colour[2 * n]) << n;
            EXPECT_EQ(combiner(1, n, 1), c.colour[2 * n + 1]) << n;
        }
        EXPECT_EQ(combiner(1, 0, 2), c.alpha_op);
        EXPECT_EQ(combiner(1, 0, 3), 0xC0u);
        EXPECT_EQ(W(74 + 34), 1u);
    }

    // The bump step with a layer: the bump matrix from the layer's +12.
    fresh_globals();
    std::uint8_t layer[16] = {};
    Bytes(layer, 16).put32(12, 0x3F000000);
    device.set_texture_stage_state(1, 8, 5);
    device.set_texture_stage_state(1, 9, 5);
    Flush(context).texture_stage_409430(0x20, 1, 0x20, Bytes(layer, 16));
    for (const std::uint32_t state : {7u, 8u, 9u, 10u})
        EXPECT_EQ(device.get_texture_stage_state(1, state), state == 7 || state == 10 ? 0x3F000000u : 0u) << state;
    // Without a layer the bump states stay as they were.
    fresh_globals();
    for (const std::uint32_t state : {7u, 8u, 9u, 10u}) device.set_texture_stage_state(1, state, 5 + state);
    Flush(context).texture_stage_409430(0x20, 1, 0x20, Bytes());
    for (const std::uint32_t state : {7u, 8u, 9u, 10u})
        EXPECT_EQ(device.get_texture_stage_state(1, state), 5 + state) << state;

    // Switching the reflection off: the stage mode of the layer's flags,
    // alpha mode 4, the three transform words cleared and c72..c75 the
    // identity.
    fresh_globals();
    Flush(context).texture_stage_409430(0x08, 1, 0x08, Bytes());
    ASSERT_EQ(transform(414), 0x30000u);
    Flush(context).texture_stage_409430(0x08, 1, 0, Bytes());
    EXPECT_EQ(W(13), pc_shader_data_u32(0x61E750));
    EXPECT_EQ(W(480), 4u);
    EXPECT_EQ(combiner(1, 0, 2), 0x191C1010u);
    EXPECT_EQ(transform(414), 0u);
    EXPECT_EQ(transform(418), 0u);
    EXPECT_EQ(transform(422), 0u);
    for (int r = 72; r < 76; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(device.vs_constants()[r][k], (r - 72 == k) ? 1.0f : 0.0f) << r;
}

// The layer's upper change bits: a new stage mode (bits 21 to 25) takes the
// layer's mode only when no feature step (0xAF) set the stage up, and a
// change in bits 28 to 31 clears the stage's transform generation unless a
// reflection or camera-space step (0x8E) holds it.
TEST_F(RenderStates, LayerUpperBitsYieldToTheFeatureSteps) {
    const std::uint32_t mode1 = pc_shader_data_u32(0x61E750 + 4);
    ASSERT_NE(mode1, 0u);
    struct Case {
        const char* name;
        std::uint32_t changed, flags;
        std::uint32_t colour_mode, generation;  // words 13 and transform 414
    };
    const Case cases[] = {
        {"a new stage mode", 1u << 21, 1u << 21, mode1, 0x30000},
        {"a new stage mode under the bump step", 1u << 21, (1u << 21) | 0x20, 0, 0x30000},
        {"a new stage mode under the combiner reflection", 1u << 21, (1u << 21) | 0x80, 0, 0x30000},
        {"a change beside the stage mode", 1u << 26, 1u << 21, 0, 0x30000},
        {"a transform change", 1u << 28, 0, 0, 0},
        {"a transform change under texture colour", 1u << 28, 0x01, 0, 0},
        {"a transform change under a reflection", 1u << 28, 0x08, 0, 0x30000},
        {"a transform change under the combiner reflection", 1u << 31, 0x80, 0, 0x30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_globals();
        globals->w(kTransformBlock + 4 * 414) = 0x30000;
        Flush(context).texture_stage_409430(c.changed, 1, c.flags, Bytes());
        EXPECT_EQ(W(13), c.colour_mode);
        EXPECT_EQ(W(480), c.colour_mode != 0 ? 4u : 0u);
        EXPECT_EQ(transform(414), c.generation);
    }
}

// The combiner reflection on stage 1 rewrites instruction 0's alpha words,
// and marks the alpha mode as set by hand (27), only when one of them or the
// alpha count differs.
TEST_F(RenderStates, CombinerReflectionAlphaWordsChangeOnlyWhenTheyDiffer) {
    struct Case {
        const char* name;
        std::uint32_t op, modifier, alpha_count;
        bool rewritten;
    };
    const Case cases[] = {
        {"the same words", 0x14301010, 0xC0, 1, false},
        {"another op", 0x1C301010, 0xC0, 1, true},
        {"another modifier", 0x14301010, 0x4C00, 1, true},
        {"no alpha instruction", 0x14301010, 0xC0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_globals();
        globals->w(kCombinerBlock + 4 * (74 + 35 + 2)) = c.op;
        globals->w(kCombinerBlock + 4 * (74 + 35 + 3)) = c.modifier;
        globals->w(kCombinerBlock + 4 * (74 + 34)) = c.alpha_count;
        globals->w(kCombinerBlock + 4 * 480) = 3;
        Flush(context).texture_stage_409430(0x80, 1, 0x80, Bytes());
        EXPECT_EQ(W(480), c.rewritten ? 27u : 3u);
        EXPECT_EQ(combiner(1, 0, 2), 0x14301010u);
        EXPECT_EQ(combiner(1, 0, 3), 0xC0u);
        EXPECT_EQ(W(74 + 34), 1u);
        EXPECT_EQ(W(74 + 33), 4u);
    }
}

TEST_F(RenderStates, DisabledPassChangesNothing) {
    const std::uint32_t before = W(483);
    EXPECT_FALSE(Flush(context).pass_404600(1));
    EXPECT_TRUE(device.log.empty());
    EXPECT_EQ(W(483), before);
    EXPECT_EQ(W(410), 0u);
    EXPECT_THROW(Flush(context).pass_404600(2), std::out_of_range);
}

TEST_F(RenderStates, PassWithAlphaTest) {
    globals->putf(0x8A8C1C, 3.0f);
    render_pass_record_4044f0(*globals, 0, 1, 1, 200, 0x7);
    EXPECT_TRUE(Flush(context).pass_404600(0));
    EXPECT_EQ(device.log, (Log{"rs 27 1", "rs 14 0", "rs 168 7", "rs 24 c8"}));
    EXPECT_EQ(combiner(4, 0, 2), 0x10101230u);
    EXPECT_EQ(combiner(4, 0, 3), 0x4C00u);
    EXPECT_EQ(W(483), 27u);
    EXPECT_EQ((std::vector<std::uint32_t>{W(404), W(405), W(406), W(407), W(408), W(409), W(410)}),
              (std::vector<std::uint32_t>{1, 7, 7, 200, 1, bits(3.0f), 12}));
    device.log.clear();
    EXPECT_TRUE(Flush(context).pass_404600(0));
    EXPECT_TRUE(device.log.empty());
    // The same alpha instruction is no change; a cleared alpha count is.
    globals->w(0x89BC00) = 0;
    globals->w(0x89B5B4 + 4 * 483) = 5;
    EXPECT_TRUE(Flush(context).pass_404600(0));
    EXPECT_EQ(W(403), 0u);
    EXPECT_EQ(W(483), 5u);
    globals->w(0x89B5B4 + 4 * (74 * 4 + 34)) = 0;
    EXPECT_TRUE(Flush(context).pass_404600(0));
    EXPECT_EQ(W(403), 1u);
    EXPECT_EQ(W(483), 27u);
    EXPECT_EQ(W(74 * 4 + 34), 1u);
    EXPECT_EQ(combiner(4, 0, 2), 0x10101230u);
    // So is the low reference's modifier left under the high reference's op.
    globals->w(0x89BC00) = 0;
    globals->w(0x89B5B4 + 4 * 483) = 5;
    globals->w(0x89B5B4 + 4 * (74 * 4 + 35 + 3)) = 0xC0;
    EXPECT_TRUE(Flush(context).pass_404600(0));
    EXPECT_EQ(W(403), 1u);
    EXPECT_EQ(W(483), 27u);
    EXPECT_EQ(combiner(4, 0, 3), 0x4C00u);
}

TEST_F(RenderStates, StageFourConstantsWriteOnlyC7) {
    PcRenderStageOps ops{&context};
    ops.constants_40b4b0(0x11223344, 4, 0x80FF0000);
    EXPECT_EQ(device.log, Log{"psc 7 1"});
    // 0x6280BC holds 3.0 in the test image.
    EXPECT_EQ(device.ps_constants()[7], (std::array<float, 4>{765.0f, 0.0f, 0.0f, 384.0f}));
    device.log.clear();
    ops.constants_40b4b0(0, 4, 0x80FF0000);
    EXPECT_TRUE(device.log.empty());
    ops.constants_40b4b0(1, 2, 2);
    EXPECT_EQ(device.log, (Log{"psc 4 1", "psc 5 1"}));
}

// A stage's two constant colours (c4 and c5 for stage 2) are sent again
// when either changes, and not when both stand.
TEST_F(RenderStates, StageConstantsAreSentWhenEitherColourChanges) {
    struct Case {
        const char* name;
        std::uint32_t a, b;
        Log log;
    };
    const Case cases[] = {
        {"both new", 0x11223344, 0x80FF0000, {"psc 4 1", "psc 5 1"}},
        {"both the same", 0x11223344, 0x80FF0000, {}},
        {"the first new", 0x44332211, 0x80FF0000, {"psc 4 1", "psc 5 1"}},
        {"the second new", 0x44332211, 0x0000FF80, {"psc 4 1", "psc 5 1"}},
    };
    PcRenderStageOps ops{&context};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.log.clear();
        globals->w(0x89BC00) = 0;
        ops.constants_40b4b0(c.a, 2, c.b);
        EXPECT_EQ(device.log, c.log);
        EXPECT_EQ(W(403), c.log.empty() ? 0u : 1u);
        EXPECT_EQ(combiner(2, 0, 4), c.a);
        EXPECT_EQ(combiner(2, 0, 5), c.b);
    }
    // 0x6280BC holds 3.0 in the test image: each channel times 3.
    EXPECT_EQ(device.ps_constants()[4], (std::array<float, 4>{153.0f, 102.0f, 51.0f, 204.0f}));
    EXPECT_EQ(device.ps_constants()[5], (std::array<float, 4>{0.0f, 765.0f, 384.0f, 0.0f}));
}

TEST_F(RenderStates, PixelStateInitStoresItsHandles) {
    globals->w(0x89B5B4 + 4 * 3) = 0x777;
    device.refuse_pixel_token = 0xB0000002;  // the stream at 0x623DA8
    for (std::uint32_t n = 17; n <= 31; ++n) globals->w(0x89B5B4 + 4 * n) = 0x55;
    for (std::uint32_t n = 424; n <= 441; ++n) globals->w(0x89B5B4 + 4 * n) = 0x5500 + n;
    render_pixel_state_init_40ac60(context);
    ASSERT_EQ(device.pixel_shaders.size(), 11u);
    EXPECT_EQ(device.pixel_shaders[0][1], 0xB0000000u);
    EXPECT_EQ(device.pixel_shaders[10][1], 0xC0000005u);
    std::vector<std::uint32_t> handles;
    for (std::uint32_t n = 1; n <= 11; ++n) handles.push_back(W(n));
    EXPECT_EQ(handles, (std::vector<std::uint32_t>{0x101, 0x102, 0x777, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108, 0x109,
                                                   0x10A}));
    EXPECT_EQ(W(478), 511u);
    EXPECT_EQ(W(403), 1u);  // 478, 422 and 423 changed after the dirty word was cleared
    EXPECT_EQ(W(28), 1u);
    EXPECT_EQ(W(32), 2u);
    for (std::uint32_t n : {17u, 27u, 29u, 31u}) EXPECT_EQ(W(n), 0u) << n;
    for (std::uint32_t n = 424; n <= 441; ++n) EXPECT_EQ(W(n), 0u) << n;  // the stages' constants, first to last
    EXPECT_EQ(combiner(4, 8, 7), 15u);
    EXPECT_EQ(device.log, Log{"ps 0"});
}

// The init's dirty word: raised by a pending request of either of the two
// words it clears (461, 462), and by nothing else when the three states it
// puts already hold their values.
TEST_F(RenderStates, PixelStateInitIsDirtyOnlyWithAPendingRequest) {
    struct Case {
        std::uint32_t w461, w462, dirty;
    };
    const Case cases[] = {{0, 0, 0}, {0x80000001u, 0, 1}, {0, 0x00010000u, 1}, {0x7F, 0xFFFFFFFFu, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.w461 << " " << c.w462);
        globals->w(0x89B5B4 + 4 * 478) = 511;
        globals->w(0x89B5B4 + 4 * 422) = 0x130C0305;
        globals->w(0x89B5B4 + 4 * 423) = 0x1C80;
        globals->w(0x89B5B4 + 4 * 461) = c.w461;
        globals->w(0x89B5B4 + 4 * 462) = c.w462;
        globals->w(0x89B5B4 + 4 * 403) = 0xA5A5A5A5u;
        render_pixel_state_init_40ac60(context);
        EXPECT_EQ(W(403), c.dirty);
        EXPECT_EQ(W(461), 0u);
        EXPECT_EQ(W(462), 0u);
    }
}

TEST_F(RenderStates, ResetAndInitialState) {
    render_state_init_40f6b0(context);
    EXPECT_EQ(device.vs_constants()[0][0], 0.25f);
    EXPECT_EQ(device.vs_constants()[1][0], 0.5f);
    EXPECT_EQ(device.vs_constants()[16][0], 1.0f);
    EXPECT_EQ(globals->f(0x95D860 + 64 * 12 + 60), 1.0f);
    render_reset_states_408880(context, 0);
    const std::size_t first = device.log.size();
    EXPECT_GT(first, 0u);
    device.log.clear();
    render_reset_states_408880(context, 0);
    // A second reset finds every state as it wants it; only the constants,
    // which are not compared, are sent again.
    for (const std::string& line : device.log) EXPECT_EQ(line.rfind("vsc", 0), 0u) << line;
}

TEST_F(RenderStates, CombinerIndexGuard) {
    Flush f(context);
    EXPECT_NO_THROW(f.combiner(4, 5));  // word 371
    EXPECT_NO_THROW(f.combiner(5, 9));  // word 477
    EXPECT_THROW(f.combiner(5, 10), std::out_of_range);  // word 485
    EXPECT_THROW(f.combiner(0, 0xFFFFFFFF), std::out_of_range);
    std::uint8_t four[12] = {};
    EXPECT_THROW(Flush::desc_vec(Bytes(four, 12), 0), std::exception);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
