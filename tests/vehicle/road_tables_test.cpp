// Road-table names, the stepwise loader on a mock file service, samples
// and the queries.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "vehicle/road_tables.h"
#include "vehicle/vehicle_records.h"

namespace velora::test_vehicle {
namespace {

using namespace driving;

// Backing storage for the three table regions. 24864 is six blocks of 4144 bytes, and a block
// starts with its tag, with samples from byte 4 on. The vectors start zeroed, so no block counts
// as loaded until a test writes the tag. The view borrows the vectors, so the arena must outlive
// it.
struct Arena {
    std::vector<std::uint8_t> a = std::vector<std::uint8_t>(2 * 24864);
    std::vector<std::uint8_t> b = std::vector<std::uint8_t>(2 * 4144);
    std::vector<std::uint8_t> c = std::vector<std::uint8_t>(21648);
    PcRoadTableArena view() { return {Bytes(a.data(), a.size()), Bytes(b.data(), b.size()), Bytes(c.data(), c.size())}; }
};

TEST(VehicleRoadTables, Names) {
    struct Case {
        unsigned family, kind, row, column, variant;
        const char* name;
    };
    // Family 0 gives stg names and family 1 bra names, while the kind chooses the prefix after
    // ocp. The closing number is the column plus one: column 11 ends in 12, column 5 in 06.
    const Case cases[] = {
        {0, 60, 0, 0, 0, "\\OCP\\ocp_old_stg_1a_othcar_01_tgt.sz"},
        {0, 0, 1, 1, 1, "\\OCP\\ocp_old_stg_1a_01_02_tgt.sz"},
        {1, 0, 1, 1, 1, "\\OCP\\ocp_old_bra_1a_rvlcar_02_tgt.sz"},
        {1, 29, 0, 11, 0, "\\OCP\\ocp_cvt_bra_5e_othcar_12_tgt.sz"},
        {0, 44, 0, 5, 0, "\\OCP\\ocp_olr_stg_5e_othcar_06_tgt.sz"},
        {0, 45, 2, 0, 0, "\\OCP\\ocp_cvr_stg_1a_01_01_tgt.sz"},
        {0, 65, 0, 0, 0, "\\OCP\\ocp_cvr_stg_1a_othcar_01_tgt.sz"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(pc_road_table_path_44c680(k.family, k.kind, k.row, k.column, k.variant), k.name);
    struct Refusal {
        unsigned family, kind, row, column;
        const char* text;
    };
    // Each entry is the first value past its range: kind 65, family 1, column 11 and row 2 are all
    // accepted above. Family and column share one message, and the row has its own.
    const Refusal refusals[] = {{0, 66, 0, 0, "44C680 kind outside 0x5A3C88 table"},
                                {2, 0, 0, 0, "44C680 name index"},
                                {0, 0, 0, 12, "44C680 name index"},
                                {0, 0, 3, 0, "44C680 row index"}};
    for (const Refusal& r : refusals) {
        try {
            pc_road_table_path_44c680(r.family, r.kind, r.row, r.column, 0);
            ADD_FAILURE() << r.text;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), r.text);
        }
    }
}

struct MockService {
    std::vector<PcRoadTableRequest> requests;
    std::vector<std::uint32_t> released;
    bool ready = false;
};

// The callbacks capture nothing and reach the mock through the user pointer, so the mock must
// outlive the service built from it.
PcRoadTableFileService service(MockService& m) {
    return {&m,
            [](void* u, const PcRoadTableRequest& r) {
                auto& s = *static_cast<MockService*>(u);
                s.requests.push_back(r);
                // The request is stored before it is counted, so handles start at 101 and differ
                // from each other.
                return static_cast<std::uint32_t>(100 + s.requests.size());
            },
            [](void* u, std::uint32_t) { return static_cast<MockService*>(u)->ready; },
            [](void* u, std::uint32_t h) { static_cast<MockService*>(u)->released.push_back(h); }};
}

TEST(VehicleRoadTables, LoaderStepsThroughTwelveSlots) {
    Arena arena;
    // The six blocks are tagged as loaded beforehand, so the zero read after the reset shows that
    // the reset clears old tags. Without that, a stale table could pass for a fresh one.
    for (std::size_t b = 0; b < 6; ++b) put_u16(Bytes(arena.a.data(), arena.a.size()), b * 4144, kRoadTableTag);
    PcRoadTableLoaderState state;
    MockService mock;
    // With every file reported ready at once, a slot with a file needs exactly two steps: one to
    // request and one to finish.
    mock.ready = true;
    pc_road_table_reset_46fac0(state, arena.view(), 0);
    EXPECT_EQ(Bytes(arena.a.data(), arena.a.size()).u16(4144), 0);
    int calls = 0;
    while (pc_road_table_step_46fde0(state, arena.view(), 0, 60, 1, service(mock))) ++calls;
    // Eight files, each a request call and a finished call; four empty slots.
    EXPECT_EQ(calls, 8 * 2 + 4);
    ASSERT_EQ(mock.requests.size(), 8u);
    EXPECT_EQ(mock.requests[0].path, "\\OCP\\ocp_old_stg_1a_othcar_01_tgt.sz");
    // The first six files fill the six blocks of region 0 in order, so the sixth starts at 5 *
    // 4144 = 20720. The seventh moves on to region 1.
    EXPECT_EQ(mock.requests[5].offset, 5u * 4144);
    EXPECT_EQ(mock.requests[6].region, 1);
    EXPECT_EQ(mock.requests[7].path, "\\OCP\\ocp_old_stg_1a_01_02_tgt.sz");
    EXPECT_EQ(mock.requests[7].load_option, 4u);
    // Each request's handle is given back once its file is finished, so releases match requests.
    EXPECT_EQ(mock.released.size(), 8u);
    // Once all slots are done, further steps return false and ask for nothing, so a caller may
    // keep polling.
    EXPECT_FALSE(pc_road_table_step_46fde0(state, arena.view(), 0, 60, 1, service(mock)));
    EXPECT_EQ(state.last_path, "\\OCP\\ocp_old_stg_1a_01_02_tgt.sz");

    // Family 1, a file still loading: the slot keeps waiting.
    MockService slow;
    PcRoadTableLoaderState branch;
    pc_road_table_reset_46fac0(branch, arena.view(), 1);
    EXPECT_TRUE(pc_road_table_step_46fde0(branch, arena.view(), 1, 3, 0, service(slow)));
    EXPECT_TRUE(pc_road_table_step_46fde0(branch, arena.view(), 1, 3, 0, service(slow)));
    // The second step only polled the pending file. Asking again on every step would load the same
    // file many times.
    EXPECT_EQ(slow.requests.size(), 1u);
    EXPECT_EQ(branch.column[1], 0);
    EXPECT_THROW(pc_road_table_step_46fde0(branch, arena.view(), 2, 3, 0, service(slow)), std::out_of_range);
    // The numbers after the view are column, row and family. Row 2 is past the last row, and
    // column -1 in row 0 falls before the first slot, so both throw. With twelve slots to a row,
    // column -1 in row 1 is still a real slot, as the case below uses.
    EXPECT_THROW(pc_road_table_slot_46fc40(branch, arena.view(), 0, 2, 0, 3, 0, service(slow)), std::out_of_range);
    EXPECT_THROW(pc_road_table_slot_46fc40(branch, arena.view(), -1, 0, 0, 3, 0, service(slow)), std::out_of_range);
    // A stage slot of a negative column (row 1, column -1: slot 11) asks for
    // no file and is done.
    PcRoadTableLoaderState stage;
    pc_road_table_reset_46fac0(stage, arena.view(), 0);
    // The mock already holds the request of the waiting slot, so the check compares against this
    // count and not against zero.
    const std::size_t asked = slow.requests.size();
    EXPECT_FALSE(pc_road_table_slot_46fc40(stage, arena.view(), -1, 1, 0, 3, 0, service(slow)));
    EXPECT_EQ(stage.slot_state[11], 2);
    EXPECT_EQ(slow.requests.size(), asked);
}

TEST(VehicleRoadTables, Samples) {
    // Two samples of six bytes, each three little-endian words in the order x, z, y. In the first,
    // x is 0x1000 = 4096 units and z is 0xF000 = -4096, with 4096 units making 1000. The y word
    // has only 15 bits of value, so 0x7FFF reads as -1; its top bit marks the sample as absent.
    std::vector<std::uint8_t> bytes = {0x00, 0x10, 0x00, 0xF0, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0x80};
    const Bytes region(bytes.data(), bytes.size());
    const PcRoadSample s = decode_sample(region, 0);
    EXPECT_EQ(s.x, 1000.0f);
    EXPECT_EQ(s.z, -4096.0f * 1000.0f / 4096.0f);
    EXPECT_EQ(s.y, -1.0f * 1000.0f / 4096.0f);
    EXPECT_TRUE(s.present);
    // The second sample has 0x80 in its last byte, which sets only the absent bit.
    EXPECT_FALSE(decode_sample(region, 6).present);
    // The argument is a byte offset: six bytes from 7 would end at 13, past the 12 given.
    EXPECT_THROW(decode_sample(region, 7), std::out_of_range);
}

TEST(VehicleRoadTables, LaneRates) {
    // Four bytes per entry, each scaled by 1/255: entry 1 is 255, 0, 128, 1, and 128 / 255 is
    // about 0.502. The 9s in entry 0 would give themselves away if the index were dropped.
    std::vector<std::uint8_t> table = {9, 9, 9, 9, 255, 0, 128, 1};
    const Bytes t(table.data(), table.size());
    const std::array<float, 4> r = pc_lane_rates_43d130(1, &t);
    EXPECT_EQ(r[0], 1.0f);
    EXPECT_EQ(r[1], 0.0f);
    EXPECT_EQ(r[2], 0.50196081f);
    EXPECT_EQ(r[3], 0.0039215689f);
    // Index -1 means no entry and gives full rates. A null table does the same for any index tried
    // here, even 5, which this table could not hold.
    EXPECT_EQ(pc_lane_rates_43d130(-1, &t), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(pc_lane_rates_43d130(5, nullptr), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_THROW(pc_lane_rates_43d130(-2, &t), std::out_of_range);
    // Entry 2 would start at byte 8, just past the table's end.
    EXPECT_THROW(pc_lane_rates_43d130(2, &t), std::out_of_range);
}

TEST(VehicleRoadTables, RouteWidthAndFlags) {
    Arena arena;
    Bytes a(arena.a.data(), arena.a.size());
    std::vector<std::uint8_t> position(11);
    Bytes pos(position.data(), position.size());
    put_u8(pos, 10, 0);
    std::vector<std::uint8_t> stack_bytes(64 * 4);
    PcMatrixStack stack;
    stack.arena = stack_bytes.data();
    stack.size = stack_bytes.size();
    stack.limit = 4;
    std::vector<std::uint8_t> unit(64);
    // Ones at byte offsets 0, 20, 40 and 60 are the diagonal of a 4 by 4 float matrix. With
    // identity for both matrices, the width is the plain distance between the samples.
    for (int i = 0; i < 4; ++i) Bytes(unit.data(), 64).putf(20 * i, 1.0f);
    // Line 1 still loading (tag 0): no width.
    const PcRouteWidth w = pc_route_width_479d90(pos, 0, 1, arena.view(), Bytes(unit.data(), 64), Bytes(unit.data(), 64), stack);
    EXPECT_FALSE(w.found);
    // Without a loaded line the width is the largest float, so a caller that looks for the
    // smallest width passes over it; found tells the cases apart.
    EXPECT_EQ(w.width, 3.4028235e38f);
    // Loaded, sample 0 of line 1 at x = 3000/4096 x 1000 from line 0's.
    put_u16(a, 4144, kRoadTableTag);
    put_u16(a, 4144 + 4, 3);
    const PcRouteWidth v = pc_route_width_479d90(pos, 0, 1, arena.view(), Bytes(unit.data(), 64), Bytes(unit.data(), 64), stack);
    EXPECT_TRUE(v.found);
    EXPECT_FLOAT_EQ(v.width, 3.0f * 1000.0f / 4096.0f);
    put_u8(pos, 10, 0xFF);  // line -1: before the region
    EXPECT_THROW(pc_route_width_479d90(pos, 0, 1, arena.view(), Bytes(unit.data(), 64), Bytes(unit.data(), 64), stack),
                 std::out_of_range);

    std::vector<std::uint8_t> car(0x68);
    Bytes cw(car.data(), car.size());
    // Blocks 0..5 all equal at sample 0 except block 1 (x differs).
    put_u16(a, 4144 + 4, 7);
    EXPECT_EQ(pc_route_flags_46f7a0(cw, arena.view()), 0x02u | 0x20u | 0x01u);
    put_u8(a, 3 * 4144 + 4 + 5, 0x80);  // the absent bit is ignored
    EXPECT_EQ(pc_route_flags_46f7a0(cw, arena.view()), 0x02u | 0x20u | 0x01u);
    // A nonzero field at 0x5C turns the comparison off, and no flag is set whatever the lines
    // hold.
    cw.put32(0x5C, 1);
    EXPECT_EQ(pc_route_flags_46f7a0(cw, arena.view()), 0u);
}

// Which lines coincide at a car's sample: each pair's flag, the fallback
// pairs of flags 0x20 and 0x01, and the fields a sample compares.
TEST(VehicleRoadTables, RouteFlagsByTheLinesThatDiffer) {
    struct Case {
        const char* what;
        int block;
        std::size_t field;  // byte of the sample changed
        std::uint8_t value;
        std::uint16_t sample;
        unsigned flags;
    } cases[] = {
        {"every line alike", -1, 0, 0, 0, 0x33},
        {"line 0 apart", 0, 0, 7, 0, 0x13},
        {"line 2 apart: 0x20 from lines 1 and 0", 2, 0, 7, 0, 0x23},
        {"line 3 apart: 0x01 from lines 4 and 5", 3, 0, 7, 0, 0x31},
        {"line 4 apart", 4, 0, 7, 0, 0x31},
        {"line 5 apart", 5, 0, 7, 0, 0x32},
        {"line 0 apart by z", 0, 2, 7, 0, 0x13},
        {"line 0 apart by byte 4", 0, 4, 7, 0, 0x13},
        {"line 0 apart by the low bits of byte 5", 0, 5, 0x01, 0, 0x13},
        {"line 0 apart by the absent bit alone", 0, 5, 0x80, 0, 0x33},
        {"line 0 apart at another sample", 0, 0, 7, 1, 0x33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena arena;
        // Skips the block's 4-byte head to reach sample 0. The tags stay zero, so the flags do not
        // depend on a table being marked as loaded.
        if (c.block >= 0) arena.a[static_cast<std::size_t>(c.block) * 4144 + 4 + c.field] = c.value;
        std::vector<std::uint8_t> car(0x68);
        Bytes cw(car.data(), car.size());
        // The car's sample index picks which sample is compared. With index 1 the change in sample
        // 0 goes unseen.
        put_u16(cw, 0x64, c.sample);
        EXPECT_EQ(pc_route_flags_46f7a0(cw, arena.view()), c.flags);
    }
    // Lines 3 and 5 apart from the rest and from each other: no 0x01.
    Arena arena;
    arena.a[3 * 4144 + 4] = 7;
    arena.a[5 * 4144 + 4] = 9;
    std::vector<std::uint8_t> car(0x68);
    EXPECT_EQ(pc_route_flags_46f7a0(Bytes(car.data(), car.size()), arena.view()), 0x30u);
}

TEST(VehicleRoadTables, AnAsyncSlotIsUnfinishedOnlyWhileKnownActiveAndBelowThree) {
    // A slot counts as unfinished only when all conditions hold: known, active not zero, and slot
    // 0 to 2. Each finished case breaks just one of them, with slots -1 and 3 on either side of
    // the range. Active 7 shows that any nonzero count will do, not just 1.
    struct Case {
        bool known;
        unsigned active;
        int slot;
        bool finished;
    } cases[] = {{true, 1, 0, false}, {true, 1, 2, false}, {true, 1, 3, true},  {true, 1, -1, true},
                 {true, 0, 1, true},  {false, 1, 1, true}, {true, 7, 1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(pc_async_slot_finished_44f880(c.known, c.active, c.slot), c.finished)
            << c.known << " " << c.active << " " << c.slot;
}

}  // namespace
}  // namespace velora::test_vehicle
