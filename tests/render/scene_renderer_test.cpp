// The renderer start-up as an ordered device log, and the scene renderer
// object: its construction over any image, the alpha flush, deferred
// texture swaps at destruction and a start-up that fails.
#include "d3d9/pc_soft_device.h"
#include "flush_fixture.h"
#include "render/pc_renderer_init.h"
#include "render/pc_scene_renderer.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::test_support::FlushBank;
using velora::test_support::FlushDevice;
using velora::test_support::FlushTest;
using Log = std::vector<std::string>;

// True when `wanted` appears in `log` in this order, other lines between.
bool appears_in_order(const Log& log, const Log& wanted) {
    // One cursor walks `wanted` and moves on only when the current line matches, so other log
    // lines may lie between. The size test comes before the index because the cursor passes the
    // end once all of `wanted` is found. A line listed twice needs two log lines, and an empty
    // list is true for any log.
    std::size_t at = 0;
    for (const std::string& line : log)
        if (at < wanted.size() && line == wanted[at]) ++at;
    return at == wanted.size();
}

class RendererInit : public FlushTest {
protected:
    std::uint32_t init(std::uint32_t mode = 0) {
        // The queues are attached before the call because start-up sizes them: the tests read
        // capacities 256 and 1536 back from these two members. The depth of 5 is a seed, so a 0
        // read afterwards shows that start-up reset it.
        render.opaque = &opaque;
        render.alpha = &alpha;
        render.node_depth = 5;
        return renderer_init_404250(context, render, mode);
    }
    PcRenderQueue opaque, alpha;
    PcRenderContext render;
};

TEST_F(RendererInit, OrderedDeviceLog) {
    ASSERT_EQ(init(), 0u);
    const Log head(device.log.begin(), device.log.begin() + 6);
    EXPECT_EQ(head, (Log{"rs 7 1", "rs 142 1", "rs 141 1", "rs 15 1", "rs 25 7", "psc 3 1"}));
    // Stage states are set only where they differ: stage 0 already
    // modulates, the later stages start disabled.
    EXPECT_TRUE(appears_in_order(device.log, {"rs 146 0", "rs 145 1", "rs 147 1", "rs 148 0", "tss 0 28 1", "tex 0 0",
                                      "tss 1 28 1", "tss 1 1 4", "tss 1 4 4", "tex 1 0", "tss 3 28 1", "tss 3 1 4",
                                      "tss 3 4 4", "tex 3 0", "tss 0 22 3f800000", "tss 3 22 3f800000",
                                      "cube 64 1 0 22 1", "depth 512 512 75 0 0 0", "texture 512 512 1 1 23 0",
                                      "level 610 0"}));
    // The handle 0x610 at 0x95AFC8 is the one the last log line, `level 610 0`, names. This word
    // and the one at 0x95AFC4 stay zero when the device refuses textures, as ResultBits checks.
    EXPECT_EQ(globals->w(0x89A548), 0x600u);
    EXPECT_EQ(globals->w(0x95AFCC), 0x620u);
    EXPECT_EQ(globals->w(0x95AFC8), 0x610u);
    EXPECT_EQ(globals->w(0x95AFC4), 0x611u);
    EXPECT_EQ(globals->w(0x860EB8), 0x8606F0u);
    EXPECT_EQ(globals->w(0x893D20), 0x8606F0u);
    EXPECT_EQ(opaque.capacity, 256u);
    EXPECT_EQ(alpha.capacity, 1536u);
    EXPECT_EQ(render.node_depth, 0u);
    // This checks the end state, not the calls: all four stages must read the same, whether a
    // value was logged as a set or was there from the start.
    for (std::uint32_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const auto& st = device.stage_states()[s];
        EXPECT_EQ(st[1], 4u);
        EXPECT_EQ(st[2], 2u);
        EXPECT_EQ(st[3], 1u);
        EXPECT_EQ(st[4], 4u);
        EXPECT_EQ(st[5], 2u);
        EXPECT_EQ(st[6], 1u);
        EXPECT_EQ(device.textures()[s], 0u);
    }
}

TEST_F(RendererInit, ResultBits) {
    struct Case {
        bool cubes, targets;
        std::uint32_t result;
    };
    // The result is a bit mask: 1 for refused cube maps, 2 for refused textures, so refusing both
    // gives 1 + 2 = 3.
    const Case cases[] = {{true, true, 0}, {false, true, 1}, {true, false, 2}, {false, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // Each case gets a new block so that no handle left by an earlier case can pass the
        // checks. The assignment frees the old block, so the context must be pointed at the new
        // one before start-up runs.
        globals = std::make_unique<PcRenderGlobals>();
        context.globals = globals.get();
        device.accept_cubes = c.cubes;
        device.accept_textures = c.targets;
        EXPECT_EQ(init(), c.result);
        EXPECT_EQ(globals->w(0x95AFC8) != 0, c.targets);
        EXPECT_EQ(globals->w(0x95AFC4) != 0, c.targets);
        EXPECT_EQ(globals->w(0x95AFCC), 0x620u);  // the depth surface is made either way
    }
}

TEST_F(RendererInit, ModeTwoDisablesTheSecondPass) {
    init(2);
    // Offsets 20 and 24 + 20 are the same field in two neighbouring 24-byte records, and offset 24
    // is the first word of the second record.
    EXPECT_EQ(globals->w(0x897D30 + 24), 0u);
    EXPECT_EQ(globals->w(0x897D30 + 20), 0u);
    EXPECT_EQ(globals->w(0x897D30 + 24 + 20), 0u);
}

TEST_F(RendererInit, ClearsItsWorkAreaButKeepsThePointer) {
    // Every word is filled with ones so that a cleared byte shows. Clearing 398 bytes from
    // 0x860D28 ends at 0x860EB6, halfway through the word at 0x860EB4: its two low bytes become
    // zero and the upper two keep their ones. The word at 0x860EBC lies beyond and must stay
    // untouched.
    for (std::uint32_t at = 0x860D28; at < 0x860EC0; at += 4) globals->w(at) = 0xFFFFFFFF;
    init();
    EXPECT_EQ(globals->w(0x860EB0), 0u);
    EXPECT_EQ(globals->w(0x860EB4), 0xFFFF0000u);  // 398 bytes end inside this word
    EXPECT_EQ(globals->w(0x860EB8), 0x8606F0u);
    EXPECT_EQ(globals->w(0x860EBC), 0xFFFFFFFFu);
}

// Gives the exception's text, or an empty string when nothing was thrown, so comparing with a
// non-empty text also proves the throw. The text is copied into the returned string before the
// exception object goes away.
std::string what_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Gives these tests a suite name of their own over the shared set-up. The image test below uses
// plain TEST, and GoogleTest does not allow both kinds under one suite name.
class SceneRenderer : public FlushTest {};

TEST(SceneRendererImage, ConstructsOverTheDefaultImageOnTheSoftDevice) {
    velora::test_support::SyntheticImage image;
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(image.bytes,
                                                               velora::test_support::synthetic_identity(image.bytes),
                                                               &error))
        << error;
    PcSoftD3D9Device soft(64, 48);
    PcSceneRenderer renderer(soft);
    EXPECT_EQ(renderer.init_result, 0u);
    EXPECT_NE(renderer.globals.w(0x95AFC4), 0u);
    EXPECT_NE(renderer.globals.w(0x89A548), 0u);
    float m[16];
    // The comparison is bit for bit, so even a negative zero in the start matrix would fail. The
    // matrix is readable at depth 0, before any push.
    std::memcpy(m, renderer.matrix_stack.current().data, 64);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(m, identity, 64), 0);
    EXPECT_EQ(renderer.matrix_stack.depth, 0);
    EXPECT_EQ(renderer.matrix_stack.limit, 64);
    EXPECT_EQ(renderer.opaque_queue.capacity, 256u);
    EXPECT_EQ(renderer.opaque_queue.entries.size(), 256u);
    EXPECT_EQ(renderer.alpha_queue.capacity, 1536u);
    EXPECT_EQ(renderer.alpha_queue.matrices.size(), 1536u);
    EXPECT_EQ(renderer.frame_state.initialised, 1u);
    EXPECT_EQ(renderer.render_context->detail_threshold, 7);
    EXPECT_EQ(renderer.render_context->immediate, 1u);
    EXPECT_EQ(renderer.camera_tables[2].size(), 21600u);
    // Every start-up pixel shader was taken by the device.
    for (std::uint32_t n = 1; n <= 11; ++n) EXPECT_NE(renderer.globals.w(0x89B5B4 + 4 * n), 0u) << n;
}

TEST_F(SceneRenderer, AlphaFlush) {
    PcSceneRenderer renderer(device);
    // Construction runs the start-up and logs it, so the log is emptied before the flush is
    // watched.
    device.log.clear();
    // There are matrices but no entries: the flush must draw nothing, yet still count itself and
    // empty the matrix list.
    renderer.alpha_queue.matrix_count = 3;
    renderer.flush_alpha();
    EXPECT_TRUE(device.log.empty());
    EXPECT_EQ(renderer.alpha_flushes, 1u);
    EXPECT_EQ(renderer.alpha_queue.matrix_count, 0u);

    // Three queued entries draw farthest first in the translucent pass.
    renderer.install_bank(FlushBank::kNumber, [&] {
        auto b = std::make_unique<PcSceneRenderer::Bank>();
        b->resources = bank->resources;
        return b;
    }());
    // Farthest first means the most negative depth first: -9, -4, -2, so entries 1, 2 and 0 are
    // drawn in that order.
    const float depths[3] = {-2.0f, -9.0f, -4.0f};
    for (std::uint32_t k = 0; k < 3; ++k) {
        renderer.alpha_queue.entries[k] = bank->entry(k);
        renderer.alpha_queue.entries[k].depth = depths[k];
        // Marks each matrix with its own x translation, 1, 2 or 3, so the matrix left in the
        // globals tells which entry was drawn last.
        renderer.alpha_queue.matrices[k][12] = static_cast<float>(k + 1);
    }
    renderer.globals.w(0x897D30) = 0;  // translucent pass only
    renderer.alpha_queue.count = 3;
    renderer.flush_alpha();
    EXPECT_EQ(renderer.alpha_queue.count, 0u);
    EXPECT_EQ(renderer.alpha_flushes, 2u);
    EXPECT_EQ(device.count("dip"), 3u);
    EXPECT_EQ(renderer.globals.matrix(0x95D9E0), renderer.alpha_queue.matrices[0]);  // nearest last
}

TEST_F(SceneRenderer, DeferredSwapsReleasedOnce) {
    {
        PcSceneRenderer renderer(device);
        EXPECT_EQ(renderer.texture_swap_406630(0x00070003, 0x9001), 1u);
        EXPECT_EQ(renderer.texture_swap_406630(0x00070003, 0x9002), 1u);  // replaces and releases the first
        EXPECT_EQ(renderer.texture_swap_406630(0x00080000, 0x9003), 1u);
        // The first handle's release is already logged by now. Clearing here, with the renderer
        // still alive, leaves only what its destructor releases, so a count of 0 for 9001 means it
        // is not released a second time.
        device.log.clear();
    }
    EXPECT_EQ(device.count("release 9001"), 0u);
    EXPECT_EQ(device.count("release 9002"), 1u);
    EXPECT_EQ(device.count("release 9003"), 1u);
}

TEST_F(SceneRenderer, FailingStartUpLeavesNoRenderer) {
    device.fail_locks = true;
    std::unique_ptr<PcSceneRenderer> renderer;
    // The constructor throws before the assignment takes place, so the pointer keeps its null.
    EXPECT_EQ(what_of([&] { renderer = std::make_unique<PcSceneRenderer>(device); }),
              "420B80: cube map surface lock failed");
    EXPECT_EQ(renderer, nullptr);
    // A device that takes the lock builds one.
    device.fail_locks = false;
    renderer = std::make_unique<PcSceneRenderer>(device);
    EXPECT_EQ(renderer->init_result, 0u);
}

// The shadow render's matrix stack: eight matrices, each push answering
// whether it stored, each pop whether it gave one, last in first out.
TEST(MatrixSaveStack, HoldsEightAndAnswersEachPushAndPop) {
    velora::platform::PcMatrixSaveStack stack;
    auto matrix = [](float k) {
        std::array<float, 16> m{};
        // Matrix 3 holds 300 to 315, so no two matrices share an element, and these whole numbers
        // are exact in a float, which makes comparing with == valid.
        for (int i = 0; i < 16; ++i) m[i] = k * 100.0f + static_cast<float>(i);
        return m;
    };
    for (int k = 1; k <= 8; ++k) EXPECT_TRUE(stack.push(matrix(static_cast<float>(k)))) << k;
    EXPECT_FALSE(stack.push(matrix(9.0f)));
    EXPECT_EQ(stack.count, 8u);
    // Starts with values that were never pushed, -100 to -85, so a pop that answered true without
    // writing would be caught. The first pop must give matrix 8, which shows that the refused
    // ninth push overwrote nothing.
    std::array<float, 16> out = matrix(-1.0f);
    for (int k = 8; k >= 1; --k) {
        ASSERT_TRUE(stack.pop(out)) << k;
        EXPECT_EQ(out, matrix(static_cast<float>(k)));
    }
    EXPECT_FALSE(stack.pop(out));
    // A refused pop leaves the output as it was, here the matrix from the last good pop.
    EXPECT_EQ(out, matrix(1.0f));
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
