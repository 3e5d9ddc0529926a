// The course objects' dispatch: the 46 callbacks by exact address and
// nothing beside them, the debugging entry, and the draw leaf with and
// without a draw list.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "callback_fixture.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"
#include "traffic/traffic_wrappers.h"

namespace {

using velora::platform::PcVehicleDrawCall;
using velora::test_support::ObjectWorld;
namespace w = velora::platform::traffic_module::object;
using u32 = std::uint32_t;

// The size is spelled out, so a dropped entry would be filled with 0, and address 0 answers 0
// where the first test wants 1.
constexpr u32 kCallbacks[46] = {
    0x4A8A60, 0x4A8A70, 0x4A8A90, 0x4A8B50, 0x4A8BA0, 0x4A8C20, 0x4A8C60, 0x4A8D80, 0x4A9010, 0x4A9030,
    0x4A9410, 0x4A9C50, 0x4A9C70, 0x4A9C80, 0x4A9DF0, 0x4A9F40, 0x4A9F80, 0x4AA070, 0x4AA560, 0x4AA620,
    0x4AA7D0, 0x4AA920, 0x4AADA0, 0x4AADC0, 0x4AAFC0, 0x4AB160, 0x4AB1F0, 0x4AB2B0, 0x4AB2E0, 0x4AB760,
    0x4AB960, 0x4AB9B0, 0x4ABCD0, 0x4ABCE0, 0x4ABE40, 0x4ABF20, 0x4AC200, 0x4AC440, 0x4AC790, 0x4AC8C0,
    0x4ACB00, 0x4ACBC0, 0x4ACD50, 0x4ACDE0, 0x4AEF50, 0x5170D0};

// A world where every callback can run: the player's car far away, a
// placement record for event 100 and its zeroed (invisible) work.
struct Ready : ObjectWorld {
    u32 work = 0;
    Ready() {
        car(8, 500.0f, 0.0f, 500.0f);
        record(false, 0, 1.0f, 2.0f, 3.0f, 0.0f, 0);
        f.memory.put32(0x5DA2A0, 0x410);
        work = zero_work(100);
    }
    // Copies the bytes of every guest block, so a later write shows as a difference from an
    // earlier snapshot.
    std::vector<std::vector<std::uint8_t>> snapshot() const { return {f.blocks.begin(), f.blocks.end()}; }
};

// Each address gets a fresh world, so what one callback writes cannot change the outcome of the
// next.
TEST(ObjectDispatch, EveryCallbackAnswersOneAndItsNeighbourNothing) {
    for (u32 x86 : kCallbacks) {
        Ready r;
        EXPECT_EQ(r.run(x86, r.work), 1u) << std::hex << x86;
        // The matrix stack and the scratch pointer must be back where they started; a push without
        // its pop would show here.
        EXPECT_EQ(r.f.stack.depth, 0) << std::hex << x86;
        EXPECT_EQ(r.f.t.scratch, 0x7FFC4000u) << std::hex << x86;

        // The first world may already have been changed by the callback, so the neighbour is run
        // in an untouched one.
        Ready next;
        const auto before = next.snapshot();
        EXPECT_EQ(next.run(x86 + 1, next.work), 0u) << std::hex << x86 + 1;
        EXPECT_TRUE(next.f.calls.empty()) << std::hex << x86 + 1;
        // Compared inside EXPECT_TRUE so that a failure prints the address and not the whole of
        // guest memory.
        EXPECT_TRUE(next.snapshot() == before) << std::hex << x86 + 1;
    }
    Ready r;
    EXPECT_EQ(r.run(0, r.work), 0u);
    // One below the lowest callback, the side that the + 1 neighbours do not cover.
    EXPECT_EQ(r.run(0x4A8A5F, r.work), 0u);
}

TEST(ObjectDispatch, InvisibleOrIdleObjectsAnswerOneAndTouchNothing) {
    // Hidden, not placed, without countdown, animation or contact points.
    for (u32 x86 : {0x4A8A90u, 0x4A8B50u, 0x4A8BA0u, 0x4A9030u, 0x4A9DF0u, 0x4ACD50u, 0x4ACDE0u, 0x4AB960u, 0x4A9C80u,
                    0x4ABCE0u}) {
        Ready r;
        const auto before = r.snapshot();
        EXPECT_EQ(r.run(x86, r.work), 1u) << std::hex << x86;
        EXPECT_TRUE(r.f.calls.empty()) << std::hex << x86;
        EXPECT_TRUE(r.snapshot() == before) << std::hex << x86;
    }
}

TEST(ObjectDispatch, DebugEntryRunsItsEightRowsAndRefusesTheRest) {
    // The lane row answers as the routine itself does.
    {
        // Two worlds with the same planted point, so that neither call can see what the other
        // wrote.
        Ready a, b;
        a.f.putv(ObjectWorld::kAnimTable, -6.0f, 3.0f, -5.0f);
        b.f.putv(ObjectWorld::kAnimTable, -6.0f, 3.0f, -5.0f);
        const u32 lane = velora::platform::traffic_object_debug(a.f.race, 0x43F3D0, ObjectWorld::kAnimTable, 0, 0, 0,
                                                                0, 0);
        EXPECT_EQ(lane, b.f.t.lane_43f3d0(ObjectWorld::kAnimTable));
        // Equality alone would also pass if both calls answered all ones.
        EXPECT_NE(lane, 0xFFFFFFFFu);
    }
    // The two contact rows differ only in the push out of the body: both
    // write the point's world place (over another one) and the depth.
    const auto contact = [](u32 x86, bool push) {
        // The body stands at y 0.25 and the third plane vector has y 0.5. The contact point at the
        // body's origin therefore lands at (0, 0.25, 0) with depth 0.5 - 0.25 = 0.25, and the push
        // raises the body by that depth to y 0.5.
        Ready r;
        const u32 body = r.work + 0x80, plane = ObjectWorld::kAnimTable, table = r.work + 0x170, out = plane + 0x40;
        // The 228 bytes end at work + 0x164, short of the table at work + 0x170. The position is
        // planted afterwards so that the initialiser cannot overwrite it.
        velora::platform::vehicle_rigid_body_516e10(r.f.memory.bytes(body, 228), r.f.stack);
        r.f.putv(body + 0x40, 0, 0.25f, 0);
        r.f.putv(plane, 0, 1, 0);
        r.f.putv(plane + 12, 0, 1, 0);
        r.f.putv(plane + 24, 0, 0.5f, 0);
        r.f.memory.put32(table, 1);
        r.f.putv(table + 4, 0, 0, 0);
        // The expected x and z are 0, and a 0 written over a 0 could not be told from no write at
        // all.
        r.f.putv(table + 0x13C, 9.0f, 9.0f, 9.0f);
        namespace tm = velora::platform::traffic_module;
        // Taken once all inputs are planted, so only the routine's own writes count; the scratch
        // range is left out because it holds temporaries.
        const auto diff =
            velora::test_support::GuestDiff::writable_but(r.f.memory, tm::kScratchFloor, tm::kScratchTop - tm::kScratchFloor);
        EXPECT_EQ(velora::platform::traffic_object_debug(r.f.race, x86, body, plane, table, out, 0, 0), 1u);
        velora::test_support::GuestWrites w;
        w.f32(table + 0x13C, 0.0f).f32(table + 0x140, 0.25f).f32(table + 0x144, 0.0f).f32(out, 0.25f);
        if (push) w.f32(body + 0x44, 0.5f);
        EXPECT_TRUE(diff.wrote(w)) << std::hex << x86;
    };
    contact(0x517770, true);
    contact(0x5178F0, false);
    // The other five rows are only required to run through without throwing; their answers and
    // writes are not compared.
    for (u32 x86 : {0x4A92E0u, 0x516F20u, 0x516FA0u, 0x517A40u, 0x517D90u}) {
        Ready r;
        const u32 s = ObjectWorld::kAnimTable;
        r.f.memory.putf(r.work + 0x80 + 0x98, 1.0f);
        EXPECT_NO_THROW(velora::platform::traffic_object_debug(r.f.race, x86, r.work + 0x80, s, s + 0x40, s + 0x80,
                                                               s + 0xC0, 0))
            << std::hex << x86;
    }
    Ready r;
    // The lane row's neighbour, two addresses that are callbacks in kCallbacks, and 0: being a
    // callback does not make an address a debug entry.
    for (u32 x86 : {0x43F3D1u, 0x5170D0u, 0x4A8A60u, 0u}) {
        const std::string text = velora::test_support::thrown<std::exception>([&] {
            velora::platform::traffic_object_debug(r.f.race, x86, 0, 0, 0, 0, 0, 0);
        });
        EXPECT_EQ(text, "course objects: no debug entry") << std::hex << x86;
    }
}

// Both passes expect the same four draws in the same order, either kept in the list or made as
// calls, never both.
TEST(ObjectDispatch, ModelDisplayRecordsWithAListAndDrawsAtOnceWithout) {
    for (bool listed : {false, true}) {
        Ready r;
        r.f.memory.put32(r.work + w::kFlags, 1);
        // This value comes back as the first argument of the 0x405360 draw, and the 4 of the
        // identity's place as element 12 of its matrix.
        r.f.memory.put32(r.work + w::kKind, 0x570021);
        r.identity(r.work, 4.0f, 5.0f, 6.0f);
        if (listed) r.f.race.draws = &r.draws;
        ASSERT_EQ(r.run(0x4A8A90, r.work), 1u);
        std::vector<u32> made;
        for (const auto& c : r.f.calls) made.push_back(c.address);
        if (listed) {
            EXPECT_TRUE(made.empty());
            // ASSERT and not EXPECT, since the lines below index the list up to 2.
            ASSERT_EQ(r.draws.size(), 4u);
            EXPECT_EQ(r.draws[2].routine, 0x405360u);
            EXPECT_EQ(r.draws[2].matrix[12], 4.0f);
            EXPECT_EQ(r.draws[1].args[0], 9u);
        } else {
            EXPECT_EQ(made, (std::vector<u32>{0x4044A0, 0x4044E0, 0x405360, 0x4044C0}));
            EXPECT_EQ(r.take_log(), "draw 4044a0\ndraw 4044e0 9\ndraw 405360 570021 0 0 0 ffffffff 0\ndraw 4044c0\n");
        }
        EXPECT_EQ(r.f.stack.depth, 0);
    }
}

TEST(ObjectDispatch, DrawLeafKeepsSixArgumentsAndTheCurrentMatrix) {
    struct Case {
        std::vector<u32> args;
        u32 count;
        // Unused places are zero. With seven arguments the count stays 7 while only the first six
        // are kept, so whoever reads a record must stop at six and not trust the count as a
        // length.
        std::array<u32, 6> kept;
    } cases[] = {
        {{}, 0, {}},
        {{7}, 1, {7, 0, 0, 0, 0, 0}},
        {{1, 2, 3, 4, 5, 6}, 6, {1, 2, 3, 4, 5, 6}},
        {{1, 2, 3, 4, 5, 6, 7}, 7, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        Ready r;
        r.f.race.draws = &r.draws;
        // The matrix is popped before the record is checked, so the record must hold its own copy
        // and not refer to the stack. The translation (1, 2, 3) sits in elements 12 to 14.
        velora::driving::pc_matrix_push_unit(r.f.stack);
        velora::driving::pc_matrix_translate_vector(r.f.stack, {1.0f, 2.0f, 3.0f});
        // For the empty case data() may be null, so the leaf must not read through it when the
        // count is 0.
        r.f.t.draw_leaf(0x429530, c.args.data(), c.args.size());
        velora::driving::pc_matrix_pop(r.f.stack);
        ASSERT_EQ(r.draws.size(), 1u);
        const PcVehicleDrawCall& d = r.draws[0];
        EXPECT_EQ(d.routine, 0x429530u);
        EXPECT_EQ(d.count, c.count);
        EXPECT_EQ(d.args, c.kept);
        const std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
        EXPECT_EQ(d.matrix, m);
        // Without a list the call is made at once with every argument word.
        Ready now;
        now.f.answer(0x429530, 0);
        now.f.t.draw_leaf(0x429530, c.args.data(), c.args.size());
        ASSERT_EQ(now.f.calls.size(), 1u);
        // The six-argument limit belongs to the list record; a call made at once reports all
        // seven.
        EXPECT_EQ(now.f.calls[0].count, c.count);
    }
    // No call service: the frame's own refusal.
    Ready r;
    // No draw list is set in this world either, so the leaf has to go through the missing service.
    r.f.race.service = nullptr;
    EXPECT_EQ(velora::test_support::thrown<std::exception>([&] { r.f.t.draw_leaf(0x405360, {1}); }),
              "race traffic: no service for PC call");
}

}  // namespace
