// The AUTOSCENE display's draw loop on a scene renderer: what it draws,
// what it skips, the leaf it does not handle, and the render stack on every
// path.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "d3d9/pc_soft_device.h"
#include "bridge/pc_matrix_stack.h"
#include "render/pc_render_queue.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_renderer.h"
#include "render/pc_vehicle_draw.h"
#include "robots/robots_module.h"
#include "runtime/native_runtime_context.h"
#include "support/scene_render_words.h"
#include "support/synthetic_image.h"

namespace velora::test_support {
namespace {

using platform::PcVehicleDrawCall;

// Drives the AUTOSCENE draw loop, the display entry and the call hook on a software device, and
// reads the outcome from the latch, text and counters in the context's race robots. SetUp installs
// a synthetic image, then builds the device and the renderer on it, and links the renderer into
// the context, where the code under test finds it. Two tests hand made-up draw calls straight to
// the loop, one enters through the robots display, and the last two call a hook built after
// map_memory.
struct AutosceneDraw : ::testing::Test {
    // Members are destroyed in reverse order, so the context with its raw renderer pointer goes
    // first, then the renderer, then the device it was built on. Keep this order.
    std::unique_ptr<platform::PcSoftD3D9Device> device;
    std::unique_ptr<platform::PcSceneRenderer> renderer;
    std::unique_ptr<platform::NativeRuntimeContext> c = std::make_unique<platform::NativeRuntimeContext>();

    void SetUp() override {
        SyntheticImage image;
        place_scene_render_words(image);
        std::string error;
        // A fatal failure here ends SetUp and keeps the test body from running, so no test
        // dereferences a null renderer.
        ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes), &error)) << error;
        device = std::make_unique<platform::PcSoftD3D9Device>(64, 64);
        renderer = std::make_unique<platform::PcSceneRenderer>(*device);
        // A plain pointer: the fixture keeps ownership, and the link must not outlive it.
        c->renderer_links.renderer = renderer.get();
    }
    // Fills one call with six arguments, matched by count, the object first, and an identity
    // matrix, so tests differ only in routine and object.
    static PcVehicleDrawCall draw(std::uint32_t routine, std::uint32_t object) {
        PcVehicleDrawCall d;
        d.routine = routine;
        d.count = 6;
        d.args = {object, 1, 0, 0, 0, 0};
        d.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        return d;
    }
};

TEST_F(AutosceneDraw, SkipsEmptyObjectsAndStopsAtALeafItDoesNotHandle) {
    driving::PcMatrixStack& rs = *renderer->render_context->matrix_stack;
    // Copied by value before the call, while rs stays a reference to the live stack, so a push
    // left without its pop shows as a difference at the end.
    const auto offset = rs.offset;
    const auto depth = rs.depth;
    // Objects of banks that cannot be made resident are skipped, as are
    // empty objects; the morph leaf ends the loop.
    const std::vector<PcVehicleDrawCall> draws = {draw(0x405360, 0xFFFFFFFF), draw(0x405360, 0x00050001),
                                                  draw(0x405450, 0x00050001), draw(0x405360, 0xFFFFFFFF)};
    platform::robots_detail::autoscene_draw(*c, *renderer, draws);
    const platform::NativeRaceRobots& r = c->race.robots;
    // The latch holds the address of the routine that ended the loop, not the object or the
    // position in the list.
    EXPECT_EQ(r.autoscene_latch, 0x405450u);
    EXPECT_EQ(r.autoscene_text, "AUTOSCENE leaf not handled");
    EXPECT_EQ(r.autoscene_draws, 0u);
    EXPECT_EQ(rs.offset, offset);
    EXPECT_EQ(rs.depth, depth);
}

TEST_F(AutosceneDraw, ADrawThatThrowsLatchesAndPopsTheStack) {
    driving::PcMatrixStack& rs = *renderer->render_context->matrix_stack;
    const auto offset = rs.offset;
    const auto depth = rs.depth;
    // An object above the banks the race makes resident goes straight to
    // the draw, which finds no bank and refuses.
    const std::vector<PcVehicleDrawCall> draws = {draw(0x405360, 0x02300001)};
    // The exception has to be caught inside the loop and turned into the latch and text checked
    // below; the stack must be level again although the draw never returned normally.
    EXPECT_NO_THROW(platform::robots_detail::autoscene_draw(*c, *renderer, draws));
    const platform::NativeRaceRobots& r = c->race.robots;
    EXPECT_NE(r.autoscene_latch, 0u);
    EXPECT_FALSE(r.autoscene_text.empty());
    EXPECT_EQ(r.autoscene_text, r.fault_text);
    EXPECT_EQ(rs.offset, offset);
    EXPECT_EQ(rs.depth, depth);
}

TEST_F(AutosceneDraw, TheDisplayEntryRunsTheSceneDisplayUnderTheRunner) {
    std::vector<std::uint8_t> arena(64 * 4);
    // Each matrix is sixteen floats, 64 bytes, so the arena of 64 * 4 bytes holds the 4 levels
    // given as the last field.
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    // The renderer is linked, so it is the work address that gets this call refused. It still
    // answers true but is not counted in autoscene_calls.
    EXPECT_TRUE(platform::native_race_robots_display(*c, 0x4B6A30, 0x7A01E0, stack));
    const platform::NativeRaceRobots& r = c->race.robots;
    EXPECT_EQ(r.autoscene_text, "AUTOSCENE display without its work or a renderer");
    EXPECT_EQ(r.autoscene_calls, 0u);
    // With the right work the call is counted, then latches on the display address. The reference
    // r sees the new state without being fetched again.
    EXPECT_TRUE(platform::native_race_robots_display(*c, 0x4B6A30, platform::kAutosceneWork, stack));
    EXPECT_EQ(r.autoscene_calls, 1u);
    EXPECT_EQ(r.autoscene_latch, 0x4B6A30u) << "the scene display is not ported yet";
    EXPECT_EQ(r.fault_text, "AUTOSCENE: scene callback 4B6A30 not ported");
    EXPECT_EQ(r.autoscene_draws, 0u);
    // A latched display still answers true on later calls, and the skip counter goes on rising.
    EXPECT_TRUE(platform::native_race_robots_display(*c, 0x4B6A30, platform::kAutosceneWork, stack));
    EXPECT_EQ(r.autoscene_skipped, 2u);
}

TEST_F(AutosceneDraw, RendererStateRows) {
    std::vector<std::uint8_t> arena(64 * 4);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    platform::NativeRaceRobots& r = c->race.robots;
    platform::robots_detail::map_memory(*c, r, false);
    platform::PcCallService hook = platform::robots_detail::make_hook(*c, r, stack, nullptr);
    // Sends one call through the hook. The count stays 1 even for rows given no argument, which
    // then see a 0.
    auto call = [&](std::uint32_t x86, std::uint32_t a0 = 0) {
        platform::PcRaceCall k;
        k.address = x86;
        k.count = 1;
        k.args[0] = a0;
        return hook(k);
    };
    platform::PcRenderContext& rc = *renderer->render_context;
    // Set to a nonzero value first, so the 0 afterwards can only come from the call; the two
    // globals below are seeded for the same reason.
    rc.immediate = 1;
    call(0x4052B0);
    EXPECT_EQ(rc.immediate, 0u);
    // The argument must arrive as the same 32-bit word, with no numeric conversion on the way.
    call(0x406800, 0x3F000000);
    EXPECT_EQ(rc.morph_word, 0x3F000000u);
    renderer->globals.w(0x89EDE0) = 5;
    renderer->globals.w(0x89EDE8) = 6;
    call(0x410670);
    EXPECT_EQ(renderer->globals.w(0x89EDE0), 0u);
    EXPECT_EQ(renderer->globals.w(0x89EDE8), 0u);
    // The light record the robot display scales is the renderer's.
    EXPECT_EQ(r.memory.find(0x899B98, 2400)->host, renderer->environment.bytes.data());
    // Answers are counted by call address; at() throws if a row was never answered.
    for (std::uint32_t x86 : {0x4052B0u, 0x406800u, 0x410670u}) EXPECT_EQ(r.answered.at(x86), 1u);
}

TEST_F(AutosceneDraw, TransformRowPicksTheStateByIndex) {
    std::vector<std::uint8_t> arena(64 * 4);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    driving::pc_matrix_identity(stack);
    // The translation lands in elements 12 to 14 of the top matrix, so the view read below has 4
    // at 12 and 6 at 14.
    driving::pc_matrix_translate_vector(stack, {4, 5, 6});
    platform::NativeRaceRobots& r = c->race.robots;
    platform::robots_detail::map_memory(*c, r, false);
    platform::PcCallService hook = platform::robots_detail::make_hook(*c, r, stack, nullptr);
    platform::PcRaceCall call;
    call.address = 0x409E00;
    call.count = 1;
    call.args[0] = 12;  // past the table: the view
    hook(call);
    EXPECT_EQ(device->view()[12], 4.0f);
    EXPECT_EQ(device->view()[14], 6.0f);
    // Added to the translation already on top: 4 + 1 = 5 in the world, while the view must keep
    // its 4, which shows that index 6 touches the world alone.
    driving::pc_matrix_translate_vector(stack, {1, 0, 0});
    call.args[0] = 6;  // the world
    hook(call);
    EXPECT_EQ(device->world()[12], 5.0f);
    EXPECT_EQ(device->view()[12], 4.0f);
    // Both calls count under the one address, whichever state the index picked.
    EXPECT_EQ(r.answered.at(0x409E00), 2u);
}

}  // namespace
}  // namespace velora::test_support
