// Queue flushes, the depth sort, matrix slots and the immediate object
// draw, seen through a device that logs every call they make.
#include "bridge/pc_matrix_stack.h"
#include "flush_fixture.h"
#include "render/pc_flush.h"
#include "render/pc_render_globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::test_support::FlushBank;
using velora::test_support::FlushTest;
using Log = std::vector<std::string>;

std::string what_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

class QueueFlush : public FlushTest {
protected:
    void SetUp() override {
        FlushTest::SetUp();
        render_pass_defaults_404540(*globals, 0);
    }
    void flush() { render_queue_flush_405890(context, queue, in_order()); }
};

TEST_F(QueueFlush, EmptyQueueTouchesNothing) {
    queue_entries(0);
    const std::uint32_t flags_before = globals->w(0x89A538);
    globals->w(0x89BC00) = 0;
    render_queue_flush_405890(context, queue, {});
    EXPECT_TRUE(device.log.empty());
    EXPECT_EQ(globals->w(0x89A538), flags_before);
    EXPECT_EQ(globals->w(0x89BC00), 0u);
}

TEST_F(QueueFlush, WorldMatrixSentOnceForEqualMatrices) {
    // Entry 0 and 2 share slot 0; entry 1 has its own slot with an equal
    // matrix. Both passes run over all three.
    queue_entries(3);
    queue.matrices[1] = queue.matrices[0];
    queue.entries[2].matrix_slot = 0;
    flush();
    EXPECT_EQ(device.count("vsc 64 4"), 1u);
    EXPECT_EQ(globals->matrix(0x95D9E0), queue.matrices[0]);
    EXPECT_EQ(device.count("dip "), 6u);
}

TEST_F(QueueFlush, DifferentMatricesAreEachSent) {
    queue_entries(2);
    flush();
    // Opaque pass: entry 1 then 0; translucent pass: entry 0 then 1.
    EXPECT_EQ(device.count("vsc 64 4"), 3u);
    EXPECT_EQ(globals->matrix(0x95D9E0), queue.matrices[1]);
}

TEST_F(QueueFlush, PaletteOfThreeFillsSlotsSevenAndEight) {
    queue_entries(1);
    queue.entries[0] = bank->entry(4, 3);
    queue.matrices[5][13] = 7.0f;
    queue.matrices[6][14] = 9.0f;
    flush();
    EXPECT_EQ(globals->matrix(0x95DA20), queue.matrices[5]);
    EXPECT_EQ(globals->matrix(0x95DA60), queue.matrices[6]);
    EXPECT_EQ(device.count("vsc 84 4"), 1u);
    EXPECT_EQ(device.count("vsc 88 4"), 1u);
    EXPECT_EQ(device.count("vsc 92 4"), 0u);
}

// A palette matrix equal to the one a slot already holds is not sent
// again, though it comes from another pool slot; a world matrix equal to
// the loaded one keeps the palette held.
TEST_F(QueueFlush, PaletteMatricesEqualToTheLoadedOnesAreNotSentAgain) {
    queue_entries(2);
    queue.entries[0] = bank->entry(4, 3);
    queue.entries[1] = bank->entry(8, 3);
    queue.matrices[4][12] = 3.0f;
    queue.matrices[8] = queue.matrices[4];
    queue.matrices[5][13] = 7.0f;
    queue.matrices[9] = queue.matrices[5];
    queue.matrices[6][14] = 9.0f;
    queue.matrices[10][14] = 11.0f;
    flush();
    EXPECT_EQ(device.count("vsc 64 4"), 1u);
    EXPECT_EQ(device.count("vsc 84 4"), 1u);
    // Matrix 2 differs, so each change of entry sends it: entry 1, 0, then
    // 1 again (the opaque pass walks the entries backwards).
    EXPECT_EQ(device.count("vsc 88 4"), 3u);
    EXPECT_EQ(globals->matrix(0x95DA20), queue.matrices[5]);
    EXPECT_EQ(globals->matrix(0x95DA60), queue.matrices[10]);
    EXPECT_EQ(device.count("dip "), 4u);
}

TEST_F(QueueFlush, PaletteLimits) {
    struct Case {
        std::uint32_t slot, count, pool;
        std::string error;
    };
    const Case cases[] = {
        {0, 20, 128, ""},
        {0, 21, 128, "PC renderer global outside the modelled ranges"},
        {0, 65, 128, "PC renderer global outside the modelled ranges"},  // matrix 20 comes before 64
        {14, 3, 16, "405890 matrix pool"},
        {16, 1, 16, "405890 matrix pool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << " + " << c.count);
        queue_entries(1, 128);
        queue.matrices.resize(c.pool);
        queue.entries[0] = bank->entry(c.slot, c.count);
        EXPECT_EQ(what_of([&] { flush(); }), c.error);
    }
}

TEST_F(QueueFlush, MirroredEntryLeavesCullModeTwo) {
    queue_entries(1);
    queue.entries[0].mirrored = 1;
    device.set_render_state(22, 1);
    device.log.clear();
    flush();
    EXPECT_EQ(device.get_render_state(22), 2u);
    const Log cull = device.lines("rs 22");
    EXPECT_EQ(cull, (Log{"rs 22 3", "rs 22 2", "rs 22 3", "rs 22 2"}));
    // The draws happen with the cull mode reversed.
    const auto first_draw = std::find_if(device.log.begin(), device.log.end(),
                                         [](const std::string& l) { return l.rfind("dip", 0) == 0; });
    const auto first_cull = std::find(device.log.begin(), device.log.end(), "rs 22 3");
    EXPECT_LT(first_cull - device.log.begin(), first_draw - device.log.begin());
}

TEST_F(QueueFlush, StreamsFollowTheKeyFrameWord) {
    struct Case {
        std::int32_t streams;
        std::uint32_t key;
        Log expected;
    };
    const Case cases[] = {
        {3, 5, {"stream 0 1002 0 12", "stream 1 1000 0 12"}},
        {3, 1, {"stream 0 1001 0 12", "stream 1 1002 0 12"}},
        {4, 2, {"stream 0 1002 0 12", "stream 1 1003 0 12"}},
        {1, 5, {"stream 0 1000 0 12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.streams << " streams, key " << c.key);
        bank->put(bank->part(0), static_cast<std::uint32_t>(c.streams));
        globals->w(0x89BDB4) = c.key;
        queue_entries(1);
        queue.entries[0].node = bank->node(0);
        bank->put(bank->node(0), 1);  // opaque pass only
        device.log.clear();
        flush();
        Log streams = device.lines("stream");
        streams.resize(streams.size() - 2);  // the closing unbinds
        EXPECT_EQ(streams, c.expected);
    }
}

TEST_F(QueueFlush, MorphTargetDrawsBothObjects) {
    queue_entries(1);
    bank->put(bank->node(0), 1);
    queue.entries[0].morph_target = FlushBank::kObject;
    queue.entries[0].morph_weight = 0.25f;
    flush();
    EXPECT_EQ(device.lines("stream"), (Log{"stream 0 1000 0 12", "stream 1 1000 0 12", "stream 0 0 0 0",
                                           "stream 1 0 0 0"}));
    EXPECT_EQ(device.vs_constants()[7], (std::array<float, 4>{0.25f, 0.75f, 0.0f, 0.0f}));
}

TEST_F(QueueFlush, StrideDecidesTheDraw) {
    struct Case {
        std::uint32_t part_stride;
        std::uint16_t offset;
        std::uint8_t type;
        std::size_t draws;
    };
    const Case cases[] = {
        {12, 0, 2, 2},   // 12-byte element: equal
        {12, 12, 3, 2},  // type 3 adds nothing
        {12, 8, 4, 0},   // type 4 adds 12: 20
        {16, 0, 2, 0},   // mismatch
        {0, 0, 3, 0},    // no stride at all: nothing to count vertices with
        {12, 4, 1, 2},   // type 1 adds 8
        {12, 8, 0, 2},   // type 0 adds 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "part stride " << c.part_stride << " element type " << int{c.type});
        globals->declaration_strides.clear();
        device.strides[0x800] = {c.offset, c.type};
        bank->put(bank->part(0) + 36, c.part_stride);
        queue_entries(1);
        device.log.clear();
        flush();
        EXPECT_EQ(device.count("dip"), c.draws);
        // Declaration, shader, indices and material are set either way.
        EXPECT_EQ(device.count("decl 800"), 2u);
        EXPECT_EQ(device.count("vs 700"), 2u);
        EXPECT_EQ(device.count("indices 2000"), 2u);
        EXPECT_EQ(globals->w(0x89A534), 0u);  // the material's colour-material index was applied
    }
}

TEST_F(QueueFlush, DrawArguments) {
    queue_entries(1);
    flush();
    // 120 vertex bytes of stride 12 from base vertex 2; a strip whatever the
    // range's type.
    EXPECT_EQ(device.lines("dip"), (Log{"dip 5 2 0 8 0 10", "dip 5 2 0 8 0 10"}));
}

TEST_F(QueueFlush, DeclarationWithoutElements) {
    queue_entries(1);
    device.strides.clear();
    EXPECT_EQ(what_of([&] { flush(); }), "404700 declaration without elements");
}

// A device that reports an element count outside 2..65 for a known
// declaration is refused alike, at both ends.
TEST_F(QueueFlush, DeclarationElementCountsOutsideTheArray) {
    for (std::uint32_t count : {1u, 66u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        queue_entries(1);
        globals->declaration_strides.clear();
        device.element_count = count;
        EXPECT_EQ(what_of([&] { flush(); }), "404700 declaration without elements");
    }
}

TEST_F(QueueFlush, PassSelectionAndPerPrimitiveNodes) {
    struct Case {
        std::uint32_t flags;
        std::size_t draws;
        std::string error;
    };
    const Case cases[] = {
        {0x1, 1, ""},
        {0x2, 1, ""},
        {0x0, 0, ""},
        {0x201, 1, ""},
        {0x202, 0, "405CF0 per-primitive path (node flag 0x200) is not ported; no retail PMT uses it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        bank->put(bank->node(0), c.flags);
        queue_entries(1);
        device.log.clear();
        EXPECT_EQ(what_of([&] { flush(); }), c.error);
        EXPECT_EQ(device.count("dip"), c.draws);
    }
}

TEST_F(QueueFlush, RefusedQueues) {
    queue_entries(2);
    EXPECT_EQ(what_of([&] { render_queue_flush_405890(context, queue, {0}); }), "405890 pointer array");
    bank.reset();
    EXPECT_EQ(what_of([&] { flush(); }), "405890 entry bank not loaded");
}

TEST_F(QueueFlush, AnimationWeights) {
    struct Case {
        float value;
        std::int32_t frames;
        std::uint32_t key;
        std::array<float, 4> c7;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {2.75f, 4, 2, {0.25f, 0.75f, 0, 0}},
        {-1.5f, 4, 0xFFFFFFFF, {4294967296.0f, -4294967296.0f, 0, 0}},
        {3e9f, 4, 0x80000000, {-852516352.0f, 852516352.0f, 0, 0}},
        {0.0f, 0, 4, {1.0f, 0.0f, 0, 0}},  // no frames: the executable's constant 4.0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        bank->put(bank->node(0), 0x21);
        bank->put(bank->node(0) + 24, 9);
        globals->morph_values.assign(16, 0.0f);
        globals->w(0x89EDB8) = 6;                  // clock
        globals->w(0x89BDB8 + 12 * 9) = 3;         // phase
        globals->w(0x89BDB8 + 12 * 9 + 4) = static_cast<std::uint32_t>(c.frames);
        globals->w(0x89BDB8 + 12 * 9 + 8) = 2;     // first value
        globals->morph_values[(6 + 3) % 4 + 2] = c.value;
        queue_entries(1);
        flush();
        EXPECT_EQ(globals->w(0x89BDB4), c.key);
        EXPECT_EQ(device.vs_constants()[7], c.c7);
    }
    // NaN takes the integer indefinite too.
    globals->w(0x89BDB8 + 12 * 9 + 4) = 4;
    globals->morph_values[3] = nan;
    queue_entries(1);
    flush();
    EXPECT_EQ(globals->w(0x89BDB4), 0x80000000u);
    // An entry beyond 1023 sends nothing; a value beyond the table fails.
    bank->put(bank->node(0) + 24, 1024);
    device.log.clear();
    flush();
    EXPECT_EQ(device.count("vsc 7 "), 0u);
    bank->put(bank->node(0) + 24, 9);
    globals->morph_values.resize(3);
    EXPECT_EQ(what_of([&] { flush(); }), "40ECC0: animation value outside morph_var.dat");
}

TEST_F(QueueFlush, OpaqueFlushUndoesOverridesAndEmpties) {
    PcRenderQueue alpha;
    PcRenderContext render;
    render.opaque = &queue;
    render.alpha = &alpha;
    render.immediate = 0;
    queue_entries(2);
    queue.matrix_count = 2;
    const std::uint32_t word = bank->colour_table + 12;
    bank->put(word, 0x9999);
    queue.restore = {{FlushBank::kNumber, word, 0x1111}, {FlushBank::kNumber, word, 0x2222}};
    render_queue_flush_4052c0(context, render);
    EXPECT_EQ(bank->get(word), 0x1111u);  // undone last to first
    EXPECT_TRUE(queue.restore.empty());
    EXPECT_EQ(queue.count, 0u);
    EXPECT_EQ(queue.matrix_count, 0u);
    EXPECT_EQ(render.immediate, 1u);
    EXPECT_EQ(device.count("dip"), 4u);

    queue_entries(1);
    queue.restore = {{6, word, 0}};
    render.immediate = 0;
    EXPECT_EQ(what_of([&] { render_queue_flush_4052c0(context, render); }), "4052C0 undo bank not loaded");
    EXPECT_EQ(queue.count, 1u);

    // An empty queue with a record to undo still needs the lookup.
    queue.count = 0;
    queue.restore = {{FlushBank::kNumber, word, 0x3333}};
    context.bank_resources = nullptr;
    EXPECT_THROW(render_queue_flush_4052c0(context, render), std::bad_function_call);
    EXPECT_EQ(bank->get(word), 0x1111u);
    EXPECT_EQ(queue.restore.size(), 1u);
}

TEST(QueueSort, DepthOrders) {
    struct Case {
        std::vector<float> depths;
        std::vector<std::uint32_t> order;
    };
    const Case cases[] = {
        {{-5, -1, -3}, {0, 2, 1}},
        {{-2, -2, -2}, {2, 1, 0}},
        {{-2, -2}, {1, 0}},
        {{-1}, {0}},
        {{-1, -9, -4, -7, -2, -8}, {1, 5, 3, 2, 4, 0}},
        // A first partition whose left part holds three entries: a bound one
        // short of it leaves the deepest of them out of the sort.
        {{-3, -1, -2, -5, -4}, {3, 4, 0, 2, 1}},
    };
    for (const Case& c : cases) {
        PcRenderQueue q;
        q.entries.resize(c.depths.size());
        for (std::size_t i = 0; i < c.depths.size(); ++i) q.entries[i].depth = c.depths[i];
        std::vector<std::uint32_t> v(c.depths.size());
        for (std::uint32_t i = 0; i < v.size(); ++i) v[i] = i;
        render_queue_sort_4499e0(q, v, 0, static_cast<std::int32_t>(v.size()) - 1);
        EXPECT_EQ(v, c.order);
    }
    PcRenderQueue q;
    q.entries.resize(2);
    std::vector<std::uint32_t> v = {0, 5};
    EXPECT_THROW(render_queue_sort_4499e0(q, v, 0, 1), std::out_of_range);
    v = {0};
    EXPECT_THROW(render_queue_sort_4499e0(q, v, 0, 1), std::out_of_range);
}

TEST_F(QueueFlush, MatrixSlots) {
    std::array<float, 16> view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    render_set_matrix_410f90(context, view, 0);
    // The inverse view holds the camera position in its last row.
    EXPECT_EQ(globals->f(0x95DC50), -3.0f);
    EXPECT_EQ(globals->f(0x95DC54), -4.0f);
    EXPECT_EQ(globals->f(0x95DC58), -5.0f);
    EXPECT_EQ(globals->matrix(0x95BFD8), globals->matrix(0x95DBA0));
    // A singular view keeps the old inverse.
    render_set_matrix_410f90(context, std::array<float, 16>{}, 0);
    EXPECT_EQ(globals->f(0x95DBA0 + 48), -3.0f);
    device.log.clear();
    render_set_matrix_410f90(context, view, 8);
    EXPECT_EQ(device.log, (Log{"vsc 88 4"}));
    render_set_matrix_410f90(context, view, 4);
    EXPECT_EQ(device.log, (Log{"vsc 88 4"}));
    EXPECT_EQ(globals->matrix(0x95D960), view);
    render_set_matrix_410f90(context, view, 6);
    EXPECT_EQ(device.lines("vsc 64"), (Log{"vsc 64 4"}));
    EXPECT_EQ(device.lines("vsc 17"), (Log{"vsc 17 1"}));
    // Of the slots past the world's, 7 to 9 reach the vertex constants
    // (c84 to c95) and 10 only its place.
    const struct {
        std::uint32_t slot;
        Log log;
    } palette[] = {{7, {"vsc 84 4"}}, {9, {"vsc 92 4"}}, {10, {}}};
    for (const auto& c : palette) {
        SCOPED_TRACE(c.slot);
        device.log.clear();
        render_set_matrix_410f90(context, view, c.slot);
        EXPECT_EQ(device.log, c.log);
        EXPECT_EQ(globals->matrix(kTransformBlock + 64 * c.slot), view);
    }
}

// The world matrix's lights in object space: a directional light gives only
// its direction, a point light only its position, a spot light both; a
// slot left off gives neither.
TEST_F(QueueFlush, WorldMatrixPutsEachLightKindsVectorsInObjectSpace) {
    const struct {
        std::uint32_t slot, type;
        float position[3], direction[3];
    } lights[] = {
        {0, 1, {10, 20, 30}, {0, 0, 1}},
        {1, 3, {7, 7, 7}, {0, 2, 0}},
        {3, 2, {40, 50, 60}, {3, 0, 0}},
    };
    for (const auto& l : lights) {
        const std::uint32_t at = 0x95DC7C + 104 * l.slot;
        globals->w(0x95DC68 + 4 * l.slot) = 1;
        globals->w(at) = l.type;
        for (std::uint32_t k = 0; k < 3; ++k) {
            globals->putf(at + 52 + 4 * k, l.position[k]);
            globals->putf(at + 64 + 4 * k, l.direction[k]);
        }
    }
    globals->w(0x95DC7C + 104 * 2) = 2;  // slot 2 off, whatever it holds
    const std::array<float, 16> world = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    device.log.clear();
    render_set_matrix_410f90(context, world, 6);
    const auto& vs = device.vs_constants();
    EXPECT_EQ(vs[39], (std::array<float, 4>{9, 18, 27, 0}));  // slot 0's position
    EXPECT_EQ(vs[38], (std::array<float, 4>{0, 1, 0, 0}));    // slot 1's direction
    EXPECT_EQ(vs[40], (std::array<float, 4>{1, 0, 0, 0}));    // slot 3's direction
    EXPECT_EQ(vs[42], (std::array<float, 4>{39, 48, 57, 0})); // slot 3's position
    for (const char* unsent : {"vsc 37", "vsc 41", "vsc 43"}) EXPECT_TRUE(device.lines(unsent).empty()) << unsent;
    EXPECT_EQ(device.lines("vsc 39"), (Log{"vsc 39 1"}));
    EXPECT_EQ(device.lines("vsc 42"), (Log{"vsc 42 1"}));
}

class ObjectDraw : public QueueFlush {
protected:
    void SetUp() override {
        QueueFlush::SetUp();
        stack.arena = arena.data();
        stack.size = arena.size();
        stack.limit = 64;
        velora::driving::pc_matrix_identity(stack);
    }
    std::array<std::uint8_t, 4096> arena{};
    velora::driving::PcMatrixStack stack;
};

TEST_F(ObjectDraw, DrawsEveryNodeWithoutMaterials) {
    bank = std::make_unique<FlushBank>(1, 1, 2);
    bank->put(bank->node(0) + 28, 1);  // node 0 has matrix 1
    EXPECT_TRUE(pmt_object_draw_4116f0(context, bank->resources, 0, stack));
    // Two nodes, each drawing variant 0 and variant 1 with the range's type.
    EXPECT_EQ(device.lines("dip"), (Log(4, "dip 4 0 0 8 0 10")));
    EXPECT_EQ(device.count("ps "), 0u);
    // Pushed, sent, popped and sent again.
    EXPECT_EQ(device.count("vsc 64 4"), 2u);
    EXPECT_EQ(stack.depth, 0);
}

TEST_F(ObjectDraw, IndexAtCountDrawsNothing) {
    EXPECT_FALSE(pmt_object_draw_4116f0(context, bank->resources, 1, stack));
    EXPECT_TRUE(device.log.empty());
}

TEST_F(ObjectDraw, BoundedTreeWalk) {
    struct Case {
        const char* name;
        std::uint32_t nodes;
        bool chain_children, cycle, every_node_pushes;
        std::string error;
    };
    const Case cases[] = {
        {"sibling cycle", 2, false, true, true, "899560 node stack"},
        {"64 nested nodes", 64, true, false, false, ""},
        {"65 nested nodes", 65, true, false, false, "899560 node stack"},
        {"child cycle", 3, true, true, true, "899560 node stack"},
        // The stack's 64th push keeps its slot but its pop moves down: the
        // last pop leaves the arena, which the stack itself refuses.
        {"64 nested pushes", 64, true, false, true, "matrix pointer precedes explicit native arena"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bank = std::make_unique<FlushBank>(1, 1, c.nodes);
        for (std::uint32_t n = 0; n < c.nodes; ++n) {
            bank->put(bank->node(n) + 28, c.every_node_pushes || n < 8 ? n % 2 : 0xFFFFFFFF);
            if (c.chain_children) {
                bank->put(bank->node(n) + 36, 0xFFFFFFFF);
                bank->put(bank->node(n) + 32, n + 1 < c.nodes ? n + 1 : 0xFFFFFFFF);
            }
        }
        if (c.cycle) bank->put(bank->node(c.nodes - 1) + (c.chain_children ? 32 : 36), 0);
        EXPECT_EQ(what_of([&] { pmt_object_draw_4116f0(context, bank->resources, 0, stack); }), c.error);
        // Whatever happened inside, the caller's stack is as it was.
        EXPECT_EQ(stack.depth, 0);
        EXPECT_EQ(stack.offset, 0);
    }
}

TEST_F(ObjectDraw, ZeroStrideDrawsNothing) {
    bank->put(bank->part(0) + 36, 0);
    EXPECT_TRUE(pmt_object_draw_4116f0(context, bank->resources, 0, stack));
    EXPECT_EQ(device.count("dip"), 0u);
    EXPECT_EQ(device.count("indices 2000"), 2u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
