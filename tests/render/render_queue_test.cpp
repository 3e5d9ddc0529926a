// The object walk over built banks: which nodes reach which queue with
// which matrix slot, the level of detail, the variants of the entry point,
// a sibling cycle failing fast and the walk state put back after a failure.
#include "bank_device.h"
#include "bridge/pc_matrix_stack.h"
#include "render/pc_model_bank.h"
#include "render/pc_render_queue.h"
#include "support/pmt_bank_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using namespace velora::test_support;
using velora::driving::Bytes;
using velora::driving::CourseProbe;
using velora::driving::PcMatrixStack;

// Builds small model banks in memory, runs the object walk over them and compares the queue
// entries, matrix slots and walk state that result. Walk ties the parts together: a plan is
// written to bytes and loaded as a bank, an entry point finds the object through the context's
// bank lookup, and the nodes that pass the visibility tests become entries in the opaque or alpha
// queue. A resource word holds the bank number in its high half and the object index in its low
// half, so 0x20001 is object 1 of bank 2. Queues and context carry over between calls on one Walk,
// so most tables build a new one per row.
constexpr std::array<float, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Vectors are rows here, so the offset sits in the fourth row, elements 12 to 14.
std::array<float, 16> translation(float x, float y, float z) {
    std::array<float, 16> m = kIdentity;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// The context points at this object's own queues, view, stack and banks, so a Walk must stay where
// it was built; a copy would still address the first one. The device, cache and shader globals are
// declared ahead of the banks because members are built in that order and the banks take them as
// arguments.
struct Walk {
    BankDevice device;
    PcShaderCache cache;
    PcShaderGlobals shader_globals;
    PcModelBanks banks{device, cache, shader_globals};
    PcRenderQueue opaque, alpha;
    PcRenderView view;
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(4096);
    PcMatrixStack stack;
    PcRenderContext context;
    PmtBankLayout layout;
    int flushes = 0;

    Walk() {
        render_queues_reset_405160(opaque, alpha);
        stack.arena = arena.data();
        // The 4096 bytes hold exactly 64 matrices of 64 bytes, which is the limit set below.
        // Changing one means changing the other.
        stack.size = arena.size();
        stack.limit = 64;
        velora::driving::pc_matrix_identity(stack);
        view.view = kIdentity;
        view.projection[3] = 1.0f;
        view.near_distance = 0.5f;
        view.far_distance = 1000.0f;
        context.opaque = &opaque;
        context.alpha = &alpha;
        context.view = &view;
        context.matrix_stack = &stack;
        context.bank_lookup = &PcModelBanks::model_lookup;
        context.bank_lookup_user = &banks;
        context.immediate = 0;
    }
    // The layout is overwritten by each load, so offsets taken from it belong to the bank loaded
    // last. A failed ASSERT_TRUE leaves this helper but not the test that called it.
    void load(std::uint32_t number, const PmtBankPlan& plan) {
        std::string error;
        ASSERT_TRUE(banks.load_bank(number, write_pmt(plan, &layout), error)) << error;
    }
    // The object becomes index 0 of bank 1, which the tests address as 0x10000.
    void load_object(const PmtObjectPlan& o) {
        PmtBankPlan plan;
        plan.objects.push_back(o);
        load(1, plan);
    }
    // The node index of each queued opaque entry and the mesh it took.
    std::vector<std::array<std::uint32_t, 2>> queued(const PcRenderQueue& q, std::uint32_t object = 0) const {
        std::vector<std::array<std::uint32_t, 2>> out;
        // Entries hold byte offsets into the bank. Nodes are 56 bytes and meshes 8, so a node
        // offset of o.nodes + 112 gives index 2. The entries must come from the object named by
        // the argument, in the bank loaded last, or the subtraction gives a meaningless index.
        const PmtObjectLayout& o = layout.objects[object];
        for (std::uint32_t i = 0; i < q.count; ++i)
            out.push_back({(q.entries[i].node - o.nodes) / 56, (q.entries[i].mesh - o.meshes) / 8});
        return out;
    }
    // The owner counts calls and leaves the queues alone, so a test can still count the entries
    // after a flush.
    void use_flush_owner() {
        context.flush_owner = [](void* user) { ++static_cast<Walk*>(user)->flushes; };
        context.flush_owner_user = this;
    }
};

// Four meshes, so a node may name one per detail level.
PmtObjectPlan object_of(std::vector<PmtNodePlan> nodes) {
    PmtObjectPlan o;
    o.nodes = std::move(nodes);
    o.meshes = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    return o;
}

// Child and sibling are node indices, with -1 for none. The view is the identity in these tests,
// so z is also the view depth, and a node in front of the camera has a negative z.
PmtNodePlan node(std::int32_t mesh = 0, std::int32_t child = -1, std::int32_t sibling = -1, float z = 0.0f) {
    PmtNodePlan n;
    n.meshes[0] = mesh;
    n.child = child;
    n.sibling = sibling;
    n.centre = {0.0f, 0.0f, z};
    return n;
}

// Writes 16-bit words, low byte first: {3, 0xFFFF} becomes 03 00 FF FF. The end mark 0xFFFF is
// left to the caller, so that a list without one can be built for the error test.
std::vector<std::uint8_t> node_list(std::initializer_list<std::uint16_t> nodes) {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t n : nodes) {
        bytes.push_back(static_cast<std::uint8_t>(n));
        bytes.push_back(static_cast<std::uint8_t>(n >> 8));
    }
    return bytes;
}

TEST(RenderWalk, NodesReachTheQueueByVisibilityDetailAndList) {
    struct Case {
        const char* name;
        std::vector<PmtNodePlan> nodes;
        std::int32_t threshold;
        std::vector<std::uint8_t> list;
        std::vector<std::array<std::uint32_t, 2>> queued;  // node, mesh
    };
    // The detail is the level minus the bias minus 1. At z -25 the level is 6, so 6 - 2 - 1 takes
    // mesh 3; the nearer copy below, at z -3, has level 3 and takes mesh 0. Each detail names a
    // different mesh, so the queued mesh shows which one was chosen.
    PmtNodePlan biased = node(0, -1, -1, -25.0f);
    biased.flags = 0x11;
    biased.detail_bias = 2;
    biased.meshes = {0, 1, 2, 3};
    PmtNodePlan near_biased = biased;
    near_biased.centre[2] = -3.0f;
    // Both this node and its sibling lie at z -10, which a threshold of -100 culls. Flag 0x40
    // saves this one, and the sibling must still be culled, which shows that the lifted threshold
    // was put back before the walk moved on.
    PmtNodePlan seven = node(0, -1, 1, -10.0f);
    seven.flags = 0x41;
    // In the row of the listed node, node 3 has child 4 and sibling 5. Naming 3 in the list must
    // queue 3 and 4 with their meshes 3 and 2, but neither the sibling nor the nodes ahead of it.
    const Case cases[] = {
        {"centre at view z 0: level -126, never culled by size", {node()}, -100, {}, {{0, 0}}},
        {"a farther centre is culled by size at that threshold", {node(0, -1, -1, -10.0f)}, -100, {}, {}},
        {"behind the near plane", {node(0, -1, -1, 5.0f)}, 7, {}, {}},
        {"beyond the far distance", {node(0, -1, -1, -2000.0f)}, 7, {}, {}},
        {"bias 2 at level 6 takes detail 3", {biased}, 7, {}, {{0, 3}}},
        {"bias 2 at level 3 takes detail 0", {near_biased}, 7, {}, {{0, 0}}},
        {"no mesh at the level: children still walked", {node(-1, 1), node(0)}, 7, {}, {{1, 0}}},
        {"siblings follow children", {node(0, 1, 2), node(1), node(2)}, 7, {}, {{0, 0}, {1, 1}, {2, 2}}},
        {"a child equal to the start node is not followed", {node(0, 0)}, 7, {}, {{0, 0}}},
        {"flag 0x40 lifts the threshold for its subtree only",
         {seven, node(0, -1, -1, -10.0f)},
         -100,
         {},
         {{0, 0}}},
        {"a listed node walks its own subtree only",
         {node(0, -1, 1), node(0, -1, 2), node(0, -1, 3), node(3, 4, 5), node(2), node(1)},
         7,
         node_list({3, 0xFFFF}),
         {{3, 3}, {4, 2}}},
        {"listed nodes in order", {node(0, -1, 1), node(1, -1, 2), node(2)}, 7, node_list({2, 0, 0xFFFF}),
         {{2, 2}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walk w;
        w.load_object(object_of(c.nodes));
        w.context.detail_threshold = c.threshold;
        // Copied because Bytes takes a pointer to writable bytes and the row is const. An empty
        // list makes the walk start at the object's first node.
        std::vector<std::uint8_t> list = c.list;
        // Taken before the call, because a listed walk changes sibling words inside the loaded
        // bank while it runs.
        const std::vector<std::uint8_t> before = std::vector<std::uint8_t>(
            w.banks.model(1)->bytes.data, w.banks.model(1)->bytes.data + w.banks.model(1)->bytes.size);
        render_object_405360(w.context, 0x10000, 1, Bytes(list.data(), list.size()), 0, 0, 0);
        EXPECT_EQ(w.queued(w.opaque), c.queued);
        EXPECT_EQ(w.alpha.count, 0u);
        EXPECT_EQ(w.context.node_depth, 0u);
        EXPECT_EQ(w.context.detail_threshold, c.threshold);
        EXPECT_EQ(w.stack.depth, 0);
        // The listed walk put every sibling word back.
        EXPECT_EQ(std::vector<std::uint8_t>(w.banks.model(1)->bytes.data,
                                            w.banks.model(1)->bytes.data + w.banks.model(1)->bytes.size),
                  before);
    }
}

// The four side planes of a view 90 degrees wide and high: a node whose
// sphere lies wholly outside one of them is culled, one that still reaches
// inside is drawn.
TEST(RenderWalk, NodesOutsideASidePlaneAreCulled) {
    const float k = 0.70710677f;
    struct Case {
        const char* name;
        std::array<float, 3> centre;
        bool queued;
    };
    // A positive plane value lies outside, and a node is culled once that value passes its radius.
    // For the right plane, x 10.5 at z -10 gives 0.5 * k, about 0.35, and is drawn; x 11.5 gives
    // 1.5 * k, about 1.06, and is culled.
    const Case cases[] = {
        {"inside all four", {0.0f, 0.0f, -10.0f}, true},
        {"left of the left plane", {-20.0f, 0.0f, -10.0f}, false},
        {"right of the right plane", {20.0f, 0.0f, -10.0f}, false},
        {"above the top plane", {0.0f, 20.0f, -10.0f}, false},
        {"below the bottom plane", {0.0f, -20.0f, -10.0f}, false},
        {"its sphere still reaching inside the right plane", {10.5f, 0.0f, -10.0f}, true},
        {"past the right plane by more than its radius", {11.5f, 0.0f, -10.0f}, false},
        {"its sphere still reaching inside the bottom plane", {0.0f, -10.5f, -10.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walk w;
        w.view.planes = {{{-k, 0.0f, k, 0.0f}, {k, 0.0f, k, 0.0f}, {0.0f, k, k, 0.0f}, {0.0f, -k, k, 0.0f}}};
        PmtNodePlan n = node();
        n.centre = c.centre;
        w.load_object(object_of({n}));
        w.context.detail_threshold = 7;
        render_object_405360(w.context, 0x10000, 1, Bytes(), 0, 0, 0);
        using Queued = std::vector<std::array<std::uint32_t, 2>>;
        const Queued want = c.queued ? Queued{std::array<std::uint32_t, 2>{0, 0}} : Queued{};
        // Checks the expectation itself: the braces above must have made a list of one pair, not
        // of two elements.
        ASSERT_EQ(want.size(), c.queued ? 1u : 0u);
        EXPECT_EQ(w.queued(w.opaque), want);
    }
}

TEST(RenderWalk, EntryWordsOfTheEntryPoints) {
    Walk w;
    PmtBankPlan plan;
    plan.objects.push_back(object_of({node()}));
    plan.objects.push_back(object_of({node()}));
    w.load(2, plan);
    w.context.morph_word = 0x3F000000u;  // 0.5

    // The third argument chooses the queue, 0 for alpha and 1 for opaque. The last one is a truth
    // value: 7 is stored as 1 in the entry's mirrored word.
    render_object_405360(w.context, 0x20001, 0, Bytes(), 0x1234, 0, 7);  // alpha, colour index 0 drops the list
    render_object_morph_405450(w.context, 0x20000, 0x20001, 1, 0x1234, 2);
    ASSERT_EQ(w.alpha.count, 1u);
    ASSERT_EQ(w.opaque.count, 1u);
    const pmt_records::DrawEntry& a = w.alpha.entries[0];
    EXPECT_EQ(a.bank_high, 0x20000u);
    EXPECT_EQ(a.bank, 2u);
    // Objects are named by their byte offset in the bank: 24 bytes come before the first record
    // and each record takes 60, so object 1 is at 84.
    EXPECT_EQ(a.object, 24u + 60u);
    EXPECT_EQ(a.colour_list, 0u);
    EXPECT_EQ(a.mirrored, 1u);
    EXPECT_EQ(a.resource, 0x20001u);
    EXPECT_EQ(a.matrix_count, 1u);
    EXPECT_EQ(a.morph_target, 0u);
    const pmt_records::DrawEntry& m = w.opaque.entries[0];
    EXPECT_EQ(m.object, 24u);
    EXPECT_EQ(m.colour_list, 0x1234u);
    EXPECT_EQ(m.colour_index, 2);
    // The morph target is an offset too, with no bank of its own beside it. That is why a target
    // in another bank is refused in the error test below.
    EXPECT_EQ(m.morph_target, 24u + 60u);
    EXPECT_EQ(m.morph_weight, 0.5f);
    EXPECT_EQ(m.mirrored, 0u);
    EXPECT_EQ(m.resource, 0x20000u);
}

TEST(RenderWalk, ErrorsOfTheEntryPoints) {
    Walk w;
    PmtBankPlan plan;
    plan.objects.push_back(object_of({node()}));
    w.load(2, plan);
    PmtBankPlan other;
    other.objects.push_back(object_of({node()}));
    w.load(3, other);
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string error;
    };
    // The rows share one Walk and nothing resets it between them, so a row starts with whatever
    // the earlier calls left in w.context. Keep this in mind when adding or moving rows.
    const Case cases[] = {
        {"405360 bank not loaded", [&] { render_object_405360(w.context, 0x70000, 1, Bytes(), 0, 0, 0); },
         "405360 object bank not loaded"},
        {"morph target bank not loaded", [&] { render_object_morph_405450(w.context, 0x20000, 0x70000, 1, 0, 0); },
         "405450 morph object bank not loaded"},
        {"morph target in another bank", [&] { render_object_morph_405450(w.context, 0x20000, 0x30000, 1, 0, 0); },
         "405450 morph target in another bank (descriptor +10 is b's bank)"},
        {"palette bank not loaded", [&] { render_object_palette_405580(w.context, 0x70000, 1, 0, 0, nullptr, 0); },
         "405580 object bank not loaded"},
        {"override bank not loaded", [&] { render_object_override_4056d0(w.context, 0x70000, 1, 0, 0); },
         "4056D0 object bank not loaded"},
        {"palette without its matrices",
         [&] { render_object_palette_405580(w.context, 0x20000, 1, 0, 0, nullptr, 2); },
         "405580 palette without matrices"},
        {"override without the queues",
         [&] {
             // A copy, so that taking the queue away does not affect the rows that follow.
             PcRenderContext queueless = w.context;
             queueless.opaque = nullptr;
             render_object_override_4056d0(queueless, 0x20000, 1, 0, 0);
         },
         "render context without its queues"},
        {"immediate mode without an owner",
         [&] {
             w.context.immediate = 1;
             render_object_405360(w.context, 0x20000, 1, Bytes(), 0, 0, 0);
         },
         "405360 immediate mode without a 4052C0 owner"},
        {"immediate morph without an owner",
         [&] {
             w.context.immediate = 1;
             render_object_morph_405450(w.context, 0x20000, 0x20000, 1, 0, 0);
         },
         "immediate mode without a 4052C0 owner"},
        {"a node list of one byte",
         [&] {
             // List words are two bytes wide, so reading the first one from a view of one byte
             // fails at offset 0. The message gives offset, width and view size.
             std::uint8_t one = 3;
             render_object_405360(w.context, 0x20000, 1, Bytes(&one, 1), 0, 0, 0);
         },
         "PC field outside view (+0/2 of 1)"},
        {"a node list without its end",
         [&] {
             // Node 0 is read from the two bytes there are. The walk then looks for the next word
             // at offset 2, where the view ends.
             std::vector<std::uint8_t> list = node_list({0});
             render_object_405360(w.context, 0x20000, 1, Bytes(list.data(), list.size()), 0, 0, 0);
         },
         "PC field outside view (+2/2 of 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    // A default context has an empty lookup function, and calling it throws before the missing
    // queues are noticed. It is kept out of the table because the text of std::bad_function_call
    // differs between standard libraries.
    PcRenderContext empty;
    EXPECT_THROW(render_object_405360(empty, 0x20000, 1, Bytes(), 0, 0, 0), std::bad_function_call);
}

// No resource, or an index at or past a bank's objects, draws nothing and
// changes nothing. The context without banks shows that no resource is
// refused before any bank is asked for; the palette rows pass no matrices,
// so a call that went on would fail.
TEST(RenderWalk, NoObjectDrawsNothing) {
    Walk w;
    PmtBankPlan plan;
    plan.objects.push_back(object_of({node()}));
    w.load(2, plan);
    // Its lookup function is empty and would throw std::bad_function_call if it were called.
    PcRenderContext empty;
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"405360 no resource", [&] { render_object_405360(empty, 0xFFFFFFFFu, 1, Bytes(), 0, 0, 0); }},
        {"405360 index past", [&] { render_object_405360(w.context, 0x20005, 1, Bytes(), 0, 0, 0); }},
        {"morph no resource", [&] { render_object_morph_405450(empty, 0xFFFFFFFFu, 0x20000, 1, 0, 0); }},
        {"morph no target", [&] { render_object_morph_405450(w.context, 0x20000, 0xFFFFFFFFu, 1, 0, 0); }},
        {"morph index at the count", [&] { render_object_morph_405450(w.context, 0x20001, 0x20000, 1, 0, 0); }},
        {"morph target at the count", [&] { render_object_morph_405450(w.context, 0x20000, 0x20001, 1, 0, 0); }},
        {"palette no resource", [&] { render_object_palette_405580(empty, 0xFFFFFFFFu, 1, 0, 0, nullptr, 3); }},
        {"palette index at the count",
         [&] { render_object_palette_405580(w.context, 0x20001, 1, 0, 0, nullptr, 3); }},
        {"override no resource", [&] { render_object_override_4056d0(empty, 0xFFFFFFFFu, 0xABCD, 0, 0); }},
        {"override index at the count",
         [&] { render_object_override_4056d0(w.context, 0x20001, 0xABCD, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Index 1 is the first one past this bank's single object, so the rows named "at the
        // count" test the exact boundary. The queues are not reset between rows, so an entry added
        // by one of them would still show in the next.
        EXPECT_NO_THROW(c.call());
        EXPECT_EQ(w.opaque.count, 0u);
        EXPECT_EQ(w.alpha.count, 0u);
        EXPECT_EQ(w.opaque.matrix_count, 0u);
        EXPECT_EQ(w.alpha.matrix_count, 0u);
        EXPECT_TRUE(w.opaque.restore.empty());
    }
    // The object itself is there: the same calls with index 0 draw it.
    render_object_morph_405450(w.context, 0x20000, 0x20000, 1, 0, 0);
    EXPECT_EQ(w.opaque.count, 1u);
}

TEST(RenderWalk, ImmediateModeFlushesOnceAndStaysCleared) {
    Walk w;
    w.load_object(object_of({node(0, -1, 1), node()}));
    w.use_flush_owner();
    w.context.immediate = 1;
    render_object_405360(w.context, 0x10000, 1, Bytes(), 0, 0, 0);
    // Two nodes are queued but there is one flush, so it belongs to the call and not to the node.
    // The call also clears the mode word, and the second call therefore queues two more entries
    // without flushing.
    EXPECT_EQ(w.flushes, 1);
    EXPECT_EQ(w.context.immediate, 0u);
    EXPECT_EQ(w.opaque.count, 2u);
    render_object_405360(w.context, 0x10000, 1, Bytes(), 0, 0, 0);
    EXPECT_EQ(w.flushes, 1);
    EXPECT_EQ(w.opaque.count, 4u);
}

TEST(RenderWalk, FullQueueDropsAndFullPoolSharesItsLastSlot) {
    Walk w;
    std::vector<PmtNodePlan> chain;
    // One sibling more than the 256 entries the opaque queue holds. The last node, index 256, is
    // dropped without an error.
    for (int n = 0; n < 257; ++n) chain.push_back(node(0, -1, n + 1 < 257 ? n + 1 : -1));
    PmtBankPlan plan;
    plan.objects.push_back(object_of(chain));
    // These two nodes are siblings, not parent and child, so their matrices do not combine. Each
    // asks for a slot of its own, which the full pool can no longer give.
    PmtObjectPlan with_matrices = object_of({node(0, -1, 1), node(0)});
    with_matrices.nodes[0].matrix = 0;
    with_matrices.nodes[1].matrix = 1;
    with_matrices.matrices = {translation(1, 2, -3), translation(4, 5, -6)};
    plan.objects.push_back(with_matrices);
    plan.objects.push_back(object_of({node()}));
    w.load(1, plan);

    render_object_405360(w.context, 0x10000, 1, Bytes(), 0, 0, 0);
    EXPECT_EQ(w.opaque.count, 256u);
    EXPECT_EQ(w.queued(w.opaque).back(), (std::array<std::uint32_t, 2>{255, 0}));
    // Nodes without a matrix share the slot of the first entry.
    EXPECT_EQ(w.opaque.matrix_count, 1u);
    EXPECT_EQ(w.opaque.entries[255].matrix_slot, 0u);

    // Alpha: a palette fills the pool, then every fresh slot is the last.
    std::vector<PcMatrixSlot> palette(kAlphaQueueCapacity, kIdentity);
    render_object_palette_405580(w.context, 0x10002, 0, 0, 0, palette.data(), kAlphaQueueCapacity);
    EXPECT_EQ(w.alpha.matrix_count, kAlphaQueueCapacity);
    ASSERT_EQ(w.alpha.count, 1u);
    EXPECT_EQ(w.alpha.entries[0].matrix_slot, 0u);
    EXPECT_EQ(w.alpha.entries[0].matrix_count, kAlphaQueueCapacity);
    render_object_405360(w.context, 0x10001, 0, Bytes(), 0, 0, 0);
    ASSERT_EQ(w.alpha.count, 3u);
    EXPECT_EQ(w.alpha.entries[1].matrix_slot, kAlphaQueueCapacity - 1);
    EXPECT_EQ(w.alpha.entries[2].matrix_slot, kAlphaQueueCapacity - 1);
    EXPECT_EQ(w.alpha.matrix_count, kAlphaQueueCapacity);
    // Both nodes wrote to the last slot and the later one won, so the first node's entry now
    // addresses the second node's matrix as well.
    EXPECT_EQ(w.alpha.matrices[kAlphaQueueCapacity - 1], translation(4, 5, -6));
}

TEST(RenderWalk, PaletteObjects) {
    Walk w;
    // The root has no matrix and the child has its own, so one object covers both ways an entry
    // can get its slot.
    PmtObjectPlan o = object_of({node(0, 1), node(1)});
    o.nodes[1].matrix = 0;
    o.matrices = {translation(0, 1, 0)};
    w.load_object(o);
    std::vector<PcMatrixSlot> palette = {translation(1, 0, 0), translation(2, 0, 0), translation(3, 0, 0)};

    render_object_405360(w.context, 0x10000, 1, Bytes(), 0, 0, 0);  // takes slots 0 and 1
    ASSERT_EQ(w.opaque.matrix_count, 2u);
    render_object_palette_405580(w.context, 0x10000, 1, 0, 0, palette.data(), 3);
    // Two slots were in use and the palette adds three, in slots 2 to 4. The child's matrix adds
    // none, because it reuses slot 2.
    EXPECT_EQ(w.opaque.matrix_count, 5u);
    ASSERT_EQ(w.opaque.count, 4u);
    // The root has no matrix: its entry addresses the palette.
    EXPECT_EQ(w.opaque.entries[2].matrix_slot, 2u);
    EXPECT_EQ(w.opaque.entries[2].matrix_count, 3u);
    EXPECT_EQ(w.opaque.matrices[3], translation(2, 0, 0));
    // The child's own matrix takes the palette's first slot, over palette
    // matrix 0 times the child's matrix.
    EXPECT_EQ(w.opaque.entries[3].matrix_slot, 2u);
    EXPECT_EQ(w.opaque.matrices[2], translation(1, 1, 0));
    EXPECT_EQ(w.stack.depth, 0);

    // A palette that does not fit the pool draws nothing and changes nothing.
    std::vector<PcMatrixSlot> big(kOpaqueQueueCapacity - 4, translation(9, 9, 9));
    render_object_palette_405580(w.context, 0x10000, 1, 0, 0, big.data(), static_cast<std::uint32_t>(big.size()));
    EXPECT_EQ(w.opaque.count, 4u);
    EXPECT_EQ(w.opaque.matrix_count, 5u);
    // The next free slot is still zero, so the size is checked before any matrix is copied.
    EXPECT_EQ(w.opaque.matrices[5], PcMatrixSlot{});
}

// On a matrix stack without room for a push the palette's first matrix is
// not loaded: the object is placed by the current matrix, which the view's
// load (no room either) leaves to apply twice, though its entry still
// addresses the palette in the pool.
TEST(RenderWalk, APaletteOnAFullStackIsPlacedByTheCurrentMatrix) {
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full stack" : "room for a push");
        Walk w;
        w.load_object(object_of({node()}));
        // Two levels down, the current matrix moved by -4 along z; the full
        // stack holds no third level.
        velora::driving::pc_matrix_push(w.stack);
        velora::driving::pc_matrix_push(w.stack);
        // The temporary matrix lives until the end of this statement, so the load must be done
        // with its 64 bytes by then.
        velora::driving::pc_matrix_load(w.stack, Bytes(const_cast<float*>(translation(0, 0, -4).data()), 64));
        // Depth 2 means that levels 0, 1 and 2 are in use, so with a limit of 3 the next push
        // finds no room.
        if (full) w.stack.limit = 3;
        const std::vector<PcMatrixSlot> palette = {translation(0, 0, -2), translation(2, 0, 0)};
        render_object_palette_405580(w.context, 0x10000, 1, 0, 0, palette.data(), 2);
        ASSERT_EQ(w.opaque.count, 1u);
        EXPECT_EQ(w.opaque.entries[0].matrix_slot, 0u);
        EXPECT_EQ(w.opaque.entries[0].matrix_count, 2u);
        EXPECT_EQ(w.opaque.matrices[1], translation(2, 0, 0));
        // With room for a push, the palette's first matrix alone places the object, at -2. On the
        // full stack the current matrix applies twice, -4 and -4.
        EXPECT_EQ(w.opaque.entries[0].depth, full ? -8.0f : -2.0f);
        EXPECT_EQ(w.stack.depth, 2);
    }
}

// A palette of no matrices needs none given: the object is drawn over the
// stack's current matrix, its root addressing no palette slot.
TEST(RenderWalk, AnEmptyPaletteDrawsOverTheCurrentMatrix) {
    Walk w;
    PmtObjectPlan o = object_of({node(0, 1), node(1)});
    o.nodes[1].matrix = 0;
    o.matrices = {translation(0, 1, 0)};
    w.load_object(o);
    // A null palette is accepted here because the count is 0; the error test above passes null
    // with a count of 2 and is refused.
    render_object_palette_405580(w.context, 0x10000, 1, 0, 0, nullptr, 0);
    ASSERT_EQ(w.opaque.count, 2u);
    EXPECT_EQ(w.opaque.entries[0].matrix_count, 0u);
    // The child's own matrix goes to the pool's next slot, over the
    // current (identity) matrix, as over a palette's first; the palette
    // keeps no slot.
    EXPECT_EQ(w.opaque.matrix_count, 0u);
    EXPECT_EQ(w.opaque.entries[1].matrix_slot, 0u);
    EXPECT_EQ(w.opaque.matrices[0], translation(0, 1, 0));
    EXPECT_EQ(w.stack.depth, 0);
}

TEST(RenderWalk, MaterialOverride) {
    Walk w;
    PmtBankPlan plan;
    plan.objects.push_back(object_of({node()}));
    PmtObjectPlan coloured = object_of({node()});
    // Each colour material takes 72 bytes and the overridden word sits at byte 12. The two start
    // values differ, so a restore record shows which material it belongs to.
    coloured.colour_materials.resize(2);
    coloured.colour_materials[0][12] = 0x11;
    coloured.colour_materials[1][12] = 0x22;
    plan.objects.push_back(coloured);
    w.load(4, plan);
    // A view of the loaded bank's own bytes, not a copy, so the checks below see what the override
    // writes there.
    const Bytes bytes = w.banks.model(4)->bytes;
    const std::uint32_t table = w.layout.objects[1].colour_materials;

    render_object_override_4056d0(w.context, 0x40000, 0xABCD, 0, 0);
    EXPECT_EQ(w.opaque.count, 1u);
    // An object without colour materials is still drawn, but nothing is overwritten and so there
    // is nothing to restore.
    EXPECT_TRUE(w.opaque.restore.empty());

    render_object_override_4056d0(w.context, 0x40001, 0xABCD, 0, 0);
    EXPECT_EQ(w.opaque.count, 2u);
    ASSERT_EQ(w.opaque.restore.size(), 2u);
    EXPECT_EQ(w.opaque.restore[1].bank, 4u);
    // Material 1 starts 72 bytes into the table and its word lies 12 bytes further on. The record
    // keeps bank, offset and old value, which is what is needed to undo the write.
    EXPECT_EQ(w.opaque.restore[1].offset, table + 72 + 12);
    EXPECT_EQ(w.opaque.restore[1].previous, 0x22u);
    EXPECT_EQ(bytes.u32(table + 12), 0xABCDu);
    EXPECT_EQ(bytes.u32(table + 72 + 12), 0xABCDu);

    // 126 + 2 would pass 127: neither override nor draw.
    w.opaque.restore.resize(126);
    render_object_override_4056d0(w.context, 0x40001, 0x5555, 0, 0);
    EXPECT_EQ(w.opaque.count, 2u);
    EXPECT_EQ(w.opaque.restore.size(), 126u);
    EXPECT_EQ(bytes.u32(table + 12), 0xABCDu);
}

TEST(RenderWalk, SiblingCycleFailsFast) {
    struct Case {
        const char* name;
        std::vector<PmtNodePlan> nodes;
    };
    std::vector<PmtNodePlan> deep;
    // A chain of 70 children, each inside the one before, goes past the 64 levels the walk allows
    // without any cycle. The limit is on nesting: the queue test above walks 257 siblings without
    // this error.
    for (int n = 0; n < 70; ++n) deep.push_back(node(0, n + 1 < 70 ? n + 1 : -1));
    // A node naming itself as its child is skipped, as the first walk test shows. Two nodes naming
    // each other as children are not caught that way, and must end in the node stack error instead
    // of running on.
    const Case cases[] = {
        {"two siblings naming each other", {node(0, -1, 1), node(0, -1, 0)}},
        {"a node its own sibling", {node(0, -1, 0)}},
        {"a child naming its parent", {node(0, 1), node(0, 0)}},
        {"more than 64 nested nodes", deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walk w;
        w.load_object(object_of(c.nodes));
        try {
            render_object_405360(w.context, 0x10000, 1, Bytes(), 0, 0, 0);
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "899560 node stack");
        }
        // The error leaves from deep inside the walk, so both depths must be unwound on the way
        // out, or the next object would start at the wrong level.
        EXPECT_EQ(w.context.node_depth, 0u);
        EXPECT_EQ(w.stack.depth, 0);
    }
}

TEST(RenderWalk, FailingListedWalkPutsTheWalkStateBack) {
    Walk w;
    // This node changes everything the walk has to put back: it is listed, so its sibling word is
    // altered; flag 0x40 lifts the threshold; and its matrix goes on the stack. Its child then
    // fails while all of that is still in effect.
    PmtNodePlan lifted = node(0, 2, 3);
    lifted.flags = 0x41;
    lifted.matrix = 0;
    PmtNodePlan broken = node(0);
    broken.matrix = 0x00FFFFFF;  // far outside the bank
    PmtObjectPlan o = object_of({node(0, -1, 1), lifted, broken, node(0)});
    o.matrices = {translation(1, 1, 1)};
    w.load_object(o);
    const Bytes bytes = w.banks.model(1)->bytes;
    // The sibling word of node 1: one node of 56 bytes past the first, then 36 bytes into the
    // record. It must read 3 again after the failure.
    const std::uint64_t sibling = w.layout.objects[0].nodes + 56 + 36;
    w.context.detail_threshold = 5;
    const std::int64_t offset = w.stack.offset;

    std::vector<std::uint8_t> list = node_list({1, 0xFFFF});
    EXPECT_THROW(render_object_405360(w.context, 0x10000, 1, Bytes(list.data(), list.size()), 0, 0, 0),
                 std::out_of_range);
    EXPECT_EQ(bytes.u32(sibling), 3u);
    EXPECT_EQ(w.context.node_depth, 0u);
    EXPECT_EQ(w.context.detail_threshold, 5);
    EXPECT_EQ(w.stack.depth, 0);
    EXPECT_EQ(w.stack.offset, offset);

    // Later walks are not hampered: the same failure again, then a good one.
    EXPECT_THROW(render_object_405360(w.context, 0x10000, 1, Bytes(list.data(), list.size()), 0, 0, 0),
                 std::out_of_range);
    // Read afresh, because the failing walks may have queued node 1 before they reached its broken
    // child.
    const std::uint32_t before = w.opaque.count;
    std::vector<std::uint8_t> good = node_list({3, 0xFFFF});
    render_object_405360(w.context, 0x10000, 1, Bytes(good.data(), good.size()), 0, 0, 0);
    EXPECT_EQ(w.opaque.count, before + 1);
    EXPECT_EQ(w.context.node_depth, 0u);
}

TEST(RenderWalk, BillboardsTurnToTheCamera) {
    struct Case {
        const char* name;
        std::array<float, 3> camera;
        std::array<float, 3> row0, row2;
    };
    // Row 2 ends up pointing from the node to the camera, and row 0 is the up axis crossed with
    // it. For a camera at (10, 0, 0), row 2 is (1, 0, 0) and row 0 is (0, 0, -1).
    const Case cases[] = {
        {"camera on the node's own axis: no turn", {0, 0, 10}, {1, 0, 0}, {0, 0, 1}},
        {"camera behind: half a turn", {0, 0, -10}, {-1, 0, 0}, {0, 0, -1}},
        {"camera to the side: a quarter turn", {10, 0, 0}, {0, 0, -1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walk w;
        PmtNodePlan n = node();
        // Bit 0x800 asks for the turn. The node's own matrix is the identity, so the rows read
        // back are the turn alone.
        n.flags = 0x801;
        n.matrix = 0;
        PmtObjectPlan o = object_of({n});
        o.matrices = {kIdentity};
        w.load_object(o);
        w.view.position = c.camera;
        render_object_405360(w.context, 0x10000, 1, Bytes(), 0, 0, 0);
        ASSERT_EQ(w.opaque.count, 1u);
        const PcMatrixSlot& m = w.opaque.matrices[w.opaque.entries[0].matrix_slot];
        EXPECT_EQ((std::array<float, 3>{m[0], m[1], m[2]}), c.row0);
        EXPECT_EQ((std::array<float, 3>{m[8], m[9], m[10]}), c.row2);
        EXPECT_EQ(w.stack.depth, 0);
    }
}

TEST(RenderWalk, AxisRotations) {
    struct Case {
        CourseProbe axis;
        float sine, cosine;
        std::array<float, 9> rows;
    };
    // Sine and cosine are passed in place of an angle: 1 and 0 are a quarter turn, 0 and -1 half a
    // turn. In the first row x turns to y and y to -x, about the z axis.
    const Case cases[] = {
        {{0, 0, 1}, 1, 0, {0, 1, 0, -1, 0, 0, 0, 0, 1}},
        {{1, 0, 0}, 1, 0, {1, 0, 0, 0, 0, 1, 0, -1, 0}},
        {{0, 1, 0}, 0, -1, {-1, 0, 0, 0, 1, 0, 0, 0, -1}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> arena(256);
        PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
        velora::driving::pc_matrix_load(stack, Bytes(const_cast<float*>(translation(5, 6, 7).data()), 64));
        render_rotate_axis_40a580(stack, c.axis, c.sine, c.cosine);
        const Bytes m = stack.current();
        // Offsets are in bytes and a row is four floats, so row 1 starts at 16. The fourth float
        // of each row is not checked.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(m.f32(16 * r + 4 * k), c.rows[3 * r + k]) << r << k;
        EXPECT_EQ(m.f32(48), 5.0f);  // the translation row is kept
    }
}

TEST(RenderWalk, NodeVisibilityTakesAWholeNode) {
    Walk w;
    // One word short of the 56 bytes of a node, so the call has to refuse it.
    std::uint8_t short_node[52] = {};
    CourseProbe centre{};
    // Lies outside the details 0 to 3, so a call that left it alone would fail the last check.
    std::int32_t detail = 9;
    EXPECT_THROW(render_node_visible_404b00(w.context, Bytes(short_node, sizeof short_node), centre, detail),
                 std::out_of_range);
    std::uint8_t whole[56] = {};
    Bytes n(whole, sizeof whole);
    n.put32(0, 0x10);
    n.putf(12, -5.0f);
    n.putf(16, 1.0f);
    // 4 + 1 - 1 is 4, one more than the last detail, so this value does reach the cap.
    n.puti(20, -1);  // level 4 minus bias -1 minus 1, capped at detail 3
    EXPECT_TRUE(render_node_visible_404b00(w.context, n, centre, detail));
    EXPECT_EQ(centre.z, -5.0f);
    EXPECT_EQ(detail, 3);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
