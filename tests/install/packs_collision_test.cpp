// COLI0200 blocks and their wrapper packs: what a block yields, every
// refusal, the runs of the length table, and the table views.
#include "install/course_collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/pack_writers_world.h"

namespace {

using namespace velora::platform;
using namespace velora::test_support;

// Builds COLI0200 blocks and their VLRCOL1 and VLRCOL2 wrappers with the pack writers, parses them
// and compares the result with the plan they came from. Refusal tables take one good input, make
// one change per case and expect an exact message with the target pack left untouched. A block
// opens with a size word that does not count itself, and the offsets in its header count from the
// byte after that word, which is why the tests add 4 to them. Views of the native tables are given
// out only for packs whose parts still agree.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A refusal is recorded as a test failure but does not stop the test, so the caller then goes on
// with a default pack.
CourseCollisionPack parse_ok(const std::vector<std::uint8_t>& bytes) {
    CourseCollisionPack pack;
    std::string error;
    if (!parse_pc_coli0200(bytes.data(), bytes.size(), pack, &error)) ADD_FAILURE() << error;
    return pack;
}


// Builds a full grid of 65536 cells. A cell holds a position in the area lists counted in 16-bit
// words, so the cells not named point at position 0.
std::vector<std::uint16_t> grid_with(std::initializer_list<std::pair<std::size_t, std::uint16_t>> cells) {
    std::vector<std::uint16_t> grid(65536, 0);
    for (auto [cell, value] : cells) grid[cell] = value;
    return grid;
}

TEST(Coli0200, TheSmallestCompleteBlockReadsBack) {
    ColiPlan plan = small_coli_plan();
    plan.polygons[0] = flat_quad(3.0f, -4.0f, 2.5f, 33, 0x1234);
    const auto bytes = write_coli0200(plan);
    ASSERT_EQ(bytes.size(), 131258u);
    const CourseCollisionPack pack = parse_ok(bytes);
    EXPECT_EQ(pack.source, bytes);
    EXPECT_EQ(pack.source_size, 131258u);
    EXPECT_EQ(pack.polygon_count, 1u);
    EXPECT_EQ(pack.primary_count, 1u);
    EXPECT_EQ(pack.run_count, 1u);
    // One run is four bytes: its first and last entry as little-endian 16-bit numbers, both 0
    // here.
    EXPECT_EQ(pack.runs, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(pack.monotone, 1u);
    EXPECT_EQ(pack.area_list_count, 0u);
    const ColiLayout l = coli_layout(plan);
    // The first offset is fixed: a 64-byte header plus a grid of 65536 two-byte cells gives
    // 131136, or 0x20040.
    EXPECT_EQ(pack.offsets, (std::array<std::uint32_t, 8>{0x20040, l.kinds, l.polygons, l.normals, l.attributes,
                                                          l.lengths, l.seventh, l.eighth}));
    EXPECT_EQ(pack.polygon_table_offset, l.polygons);
    // A bare block carries no identity, so the field stays zero; the VLRCOL2 wrapper is what
    // supplies one.
    EXPECT_EQ(pack.source_identity, (std::array<std::uint8_t, 32>{}));
    ASSERT_EQ(pack.quads.size(), 1u);
    const CourseCollisionQuad& q = pack.quads[0];
    EXPECT_EQ(q.attribute, 0x1234u);
    EXPECT_EQ(q.kind_mask, 1u << 1);  // kind 33 taken modulo 32
    EXPECT_EQ(q.vertices, plan.polygons[0].vertices);
    EXPECT_EQ(q.centre_x, 3.0f);
    EXPECT_EQ(q.centre_z, -4.0f);

    // With no primary polygons there is nothing to split into runs, yet the empty table still
    // counts as monotone.
    plan.primary_count = 0;
    const CourseCollisionPack no_primary = parse_ok(write_coli0200(plan));
    EXPECT_EQ(no_primary.run_count, 0u);
    EXPECT_TRUE(no_primary.runs.empty());
    EXPECT_EQ(no_primary.monotone, 1u);
}

TEST(Coli0200, TheLengthTableClimbsOneRunPerEntry) {
    struct Case {
        std::vector<std::uint16_t> lengths;
        std::vector<std::uint16_t> runs;  // first, last pairs
        std::uint8_t monotone;
    };
    // The expected runs follow a level that starts at 0 and rises by at most one per entry while
    // the entry is above it; each rise opens a new run. For {0, 0, 2, 2}, entries 0 and 1 stay at
    // level 0, entry 2 lifts it to 1 and entry 3 to 2, giving runs 0-1, 2-2 and 3-3. In {0, 1, 0}
    // the drop opens no run, so entry 2 joins run 1-2, but it clears the monotone flag.
    const Case cases[] = {
        {{0}, {0, 0}, 1},
        {{0, 0, 2, 2}, {0, 1, 2, 2, 3, 3}, 1},
        {{0, 1, 1, 2}, {0, 0, 1, 2, 3, 3}, 1},
        {{0, 9, 9, 9}, {0, 0, 1, 1, 2, 2, 3, 3}, 1},
        {{0, 1, 0}, {0, 0, 1, 2}, 0},
        {{0, 0, 0, 0}, {0, 3}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.lengths));
        ColiPlan plan;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) plan.polygons.push_back(flat_quad(float(i), 0, 0));
        plan.lengths = c.lengths;
        plan.primary_count = static_cast<std::uint32_t>(c.lengths.size());
        const CourseCollisionPack pack = parse_ok(write_coli0200(plan));
        EXPECT_EQ(pack.run_count, c.runs.size() / 2);
        std::vector<std::uint16_t> runs;
        // Joins each byte pair, low byte first, so the result can be compared with the first and
        // last pairs of the case.
        for (std::size_t k = 0; k + 1 < pack.runs.size(); k += 2)
            runs.push_back(static_cast<std::uint16_t>(pack.runs[k] | (pack.runs[k + 1] << 8)));
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(pack.monotone, c.monotone);
    }
}

TEST(Coli0200, TheLengthDomainEndsBelow0x8000) {
    for (std::uint32_t m : {0x8000u, 0x8001u}) {
        SCOPED_TRACE(m);
        ColiPlan plan;
        plan.polygons.assign(m, flat_quad(0, 0, 0));
        // Lengths count up from 0, so 0x8000 entries end at 0x7FFF, the largest signed 16-bit
        // value. One entry more brings in 0x8000, which would be negative when read as signed.
        // Each entry also climbs one level, hence 0x8000 runs in the accepted case.
        for (std::uint32_t k = 0; k < m; ++k) plan.lengths.push_back(static_cast<std::uint16_t>(k));
        plan.primary_count = m;
        const auto bytes = write_coli0200(plan);
        CourseCollisionPack pack;
        std::string error;
        const bool ok = parse_pc_coli0200(bytes.data(), bytes.size(), pack, &error);
        if (m == 0x8000) {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(pack.run_count, 0x8000u);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, "COLI0200 primary length outside signed query domain");
        }
    }
}

TEST(Coli0200, GridCellsAreCheckedOncePerList) {
    ColiPlan plan = small_coli_plan();
    plan.area_lists = {0, 1, 0, 0};  // position 0: empty; 1: one polygon (0); 3: empty, the last two bytes
    // Cells 1, 2 and 65535 share position 1 and cell 9 uses position 3. The remaining cells hold
    // position 0, which does not add to the count.
    plan.grid = grid_with({{1, 1}, {2, 1}, {9, 3}, {65535, 1}});
    const CourseCollisionPack pack = parse_ok(write_coli0200(plan));
    EXPECT_EQ(pack.area_list_count, 2u);  // positions 1 and 3
}

struct Refusal {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string message;
};

std::vector<Refusal> coli_refusals() {
    std::vector<Refusal> cases;
    const ColiPlan base = small_coli_plan();
    const auto good = write_coli0200(base);
    // Patches the bytes of a finished block, leaving the other fields as they were, so a case can
    // break the header or an offset on its own.
    auto edit = [&](std::string name, auto change, std::string message) {
        auto bytes = good;
        change(bytes);
        cases.push_back({std::move(name), std::move(bytes), std::move(message)});
    };
    // Changes the plan before it is written, so the size and the offsets still fit and the refusal
    // comes from the content.
    auto plan = [&](std::string name, auto change, std::string message) {
        ColiPlan s = base;
        change(s);
        cases.push_back({std::move(name), write_coli0200(s), std::move(message)});
    };
    const std::string header = "COLI0200 size/header mismatch";
    // One byte below the smallest size, 131140: the size word, the 64-byte header and the grid of
    // 131072 bytes.
    edit("131,139 bytes", [](auto& b) { b.resize(131139); }, header);
    edit("size word one less", [](auto& b) { pack_put32(b, 0, pack_get32(b, 0) - 1); }, header);
    edit("a byte after the block", [](auto& b) { b.push_back(0); }, header);
    // The tag fills bytes 4 to 11, so this changes its last character.
    edit("tag", [](auto& b) { b[11] = '1'; }, header);
    edit("grid offset 63", [](auto& b) { pack_put32(b, 20, 63); }, header);
    edit("above 16 MiB",
         [](auto& b) {
             // One byte above 16 MiB. The size word is set to match (16777217 - 4), so that only
             // the upper limit can refuse the block.
             b.resize(16777217);
             pack_put32(b, 0, 16777213);
         },
         header);
    const std::string counts = "COLI0200 polygon counts outside bounds";
    edit("no polygon", [](auto& b) { pack_put32(b, 12, 0); }, counts);
    edit("100,001 polygons", [](auto& b) { pack_put32(b, 12, 100001); }, counts);
    edit("M above N", [](auto& b) { pack_put32(b, 16, 2); }, counts);
    edit("M 65,536",
         [](auto& b) {
             // The polygon count is raised to its maximum so that 65536 primaries do not exceed
             // it, which leaves the limit on primaries itself as the reason. The block has no room
             // for such tables, so the expected message also shows that counts are checked before
             // table sizes.
             pack_put32(b, 12, 100000);
             pack_put32(b, 16, 65536);
         },
         counts);
    // The area lists must start exactly where the grid ends, at 0x20040.
    edit("area-list offset", [](auto& b) { pack_put32(b, 24, 0x20042); }, "COLI0200 grid/area boundary mismatch");
    const std::string outside = "COLI0200 section outside source";
    edit("kind table below the area lists", [](auto& b) { pack_put32(b, 28, 0x2003C); }, outside);
    // Puts the normal table one byte before the polygon table; section offsets may not go
    // backwards.
    edit("descending offsets", [](auto& b) { pack_put32(b, 36, pack_get32(b, 32) - 1); }, outside);
    // Offsets count from byte 4, so the end of the block is at size - 4, and size - 3 is one past
    // it.
    edit("eighth section past the end", [](auto& b) { pack_put32(b, 52, static_cast<std::uint32_t>(b.size() - 3)); },
         outside);
    const std::string truncated = "COLI0200 truncated native table";
    plan("no area lists", [](ColiPlan& s) { s.area_lists.clear(); }, truncated);
    // A table reaches as far as the next section's offset, so moving the normal table back by one
    // byte takes a byte from the polygon table. The cases below do the same to the other tables.
    edit("polygon table one byte short", [](auto& b) { pack_put32(b, 36, pack_get32(b, 36) - 1); }, truncated);
    edit("kind table one byte short", [](auto& b) { pack_put32(b, 32, pack_get32(b, 32) - 1); }, truncated);
    edit("normal table one byte short", [](auto& b) { pack_put32(b, 40, pack_get32(b, 40) - 1); }, truncated);
    edit("attribute table one byte short", [](auto& b) { pack_put32(b, 44, pack_get32(b, 44) - 1); }, truncated);
    edit("length table one byte short", [](auto& b) { pack_put32(b, 48, pack_get32(b, 48) - 1); }, truncated);
    plan("grid past the lists", [](ColiPlan& s) { s.grid = grid_with({{77, 1}}); },
         "COLI0200 grid points outside area lists");
    // The list at position 1 announces one polygon, but the section ends right after that count.
    plan("list longer than its section", [](ColiPlan& s) { s.area_lists = {0, 1}; s.grid = grid_with({{0, 1}}); },
         "COLI0200 area list overruns section");
    // The list at position 0 has one entry and names polygon 1, while a block with one polygon has
    // only index 0.
    plan("list names polygon 1 of 1", [](ColiPlan& s) { s.area_lists = {1, 1}; },
         "COLI0200 area list has invalid polygon");
    plan("first length 1", [](ColiPlan& s) { s.lengths = {1}; },
         "COLI0200 primary length domain does not start at zero");
    const std::string geometry = "COLI0200 non-finite geometry/normal";
    plan("vertex NaN", [](ColiPlan& s) { s.polygons[0].vertices[7] = kNaN; }, geometry);
    plan("vertex infinite", [](ColiPlan& s) { s.polygons[0].vertices[0] = -kInf; }, geometry);
    plan("normal infinite", [](ColiPlan& s) { s.polygons[0].normal[11] = kInf; }, geometry);
    plan("centre x infinite", [](ColiPlan& s) { s.polygons[0].centre_x = kInf; }, "COLI0200 non-finite center");
    plan("centre z NaN", [](ColiPlan& s) { s.polygons[0].centre_z = kNaN; }, "COLI0200 non-finite center");
    return cases;
}

TEST(Coli0200, EveryRefusalLeavesThePackUnchanged) {
    for (const Refusal& c : coli_refusals()) {
        SCOPED_TRACE(c.name);
        CourseCollisionPack pack;
        // A marker value: the parser may write to the pack only once the whole block has been
        // accepted, so 42 has to survive.
        pack.polygon_count = 42;
        std::string error;
        EXPECT_FALSE(parse_pc_coli0200(c.bytes.data(), c.bytes.size(), pack, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.polygon_count, 42u);
        EXPECT_TRUE(pack.source.empty());
    }
    CourseCollisionPack pack;
    std::string error;
    // The size is a valid one, so the null pointer is the reason for the refusal.
    EXPECT_FALSE(parse_pc_coli0200(nullptr, 131258, pack, &error));
    EXPECT_EQ(error, "COLI0200 size/header mismatch");
}

TEST(Coli0200, TheSmallestHeaderHoldsNoPolygon) {
    // Just the size word, the header and the grid, with nothing behind them.
    std::vector<std::uint8_t> bytes(131140, 0);
    pack_put32(bytes, 0, 131136);
    std::memcpy(bytes.data() + 4, "COLI0200", 8);
    pack_put32(bytes, 12, 1);
    pack_put32(bytes, 20, 64);
    // All eight offsets point at the end of the block. They are in order and within bounds, so the
    // earlier checks pass and the block is refused only because its sections are too small.
    for (std::size_t at = 24; at <= 52; at += 4) pack_put32(bytes, at, 0x20040);
    CourseCollisionPack pack;
    std::string error;
    EXPECT_FALSE(parse_pc_coli0200(bytes.data(), bytes.size(), pack, &error));
    EXPECT_EQ(error, "COLI0200 truncated native table");
}

TEST(CollisionTables, ViewsLieOverTheSource) {
    ColiPlan plan = small_coli_plan();
    plan.polygons.push_back(flat_quad(1, 1, 1));
    plan.lengths = {0, 1};
    plan.primary_count = 2;
    plan.area_lists = {0, 0, 0};
    const CourseCollisionPack pack = parse_ok(write_coli0200(plan));
    const ColiLayout l = coli_layout(plan);
    const std::uint8_t* s = pack.source.data();
    // The four lanes get the same views over one source; only the lane number differs.
    for (std::uint32_t lane = 0; lane < 4; ++lane) {
        const auto t = course_collision_tables(pack, lane);
        EXPECT_EQ(t.lane, lane);
        EXPECT_EQ(t.valid, 1u);
        EXPECT_EQ(t.header.data, s + 4);
        EXPECT_EQ(t.header.size, 64u);
        EXPECT_EQ(t.length_table.data, s + 4 + l.lengths);
        // Two lengths of two bytes each. The sizes below follow in the same way: two runs of 4
        // bytes, two kinds of 1, two polygons of 64, two normal records of 48 and three area-list
        // words of 2.
        EXPECT_EQ(t.length_table.size, 4u);
        EXPECT_EQ(t.run_table.size, 8u);
        EXPECT_EQ(t.run_count, 2u);
        EXPECT_EQ(t.run_flag_a, 0u);
        EXPECT_EQ(t.run_flag_b, 1u);
        EXPECT_EQ(t.kind_table.data, s + 4 + l.kinds);
        EXPECT_EQ(t.kind_table.size, 2u);
        EXPECT_EQ(t.polygon_table.data, s + 4 + l.polygons);
        EXPECT_EQ(t.polygon_table.size, 128u);
        EXPECT_EQ(t.normal_table.data, s + 4 + l.normals);
        EXPECT_EQ(t.normal_table.size, 96u);
        EXPECT_EQ(t.area_lists.data, s + 4 + 0x20040);
        EXPECT_EQ(t.area_lists.size, 6u);
    }
    const auto grid = course_collision_grid(pack);
    // The grid follows the size word and the header: 4 + 64 = 68.
    EXPECT_EQ(grid.data, s + 68);
    EXPECT_EQ(grid.size, 131072u);

    // Caught by hand, not with EXPECT_THROW, because the text of the exception is checked as well.
    try {
        course_collision_tables(pack, 4);
        ADD_FAILURE() << "lane 4 accepted";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "COLI0200 lane outside four PC roots");
    }
    const CourseCollisionPack empty;
    // Each copy breaks a single agreement within an accepted pack: the source against its recorded
    // size, the runs against their count, or the quads against the polygon count. A pack altered
    // after parsing must not give out views, because they point straight into its source.
    CourseCollisionPack cut = pack;
    cut.source.pop_back();
    CourseCollisionPack runs_lost = pack;
    runs_lost.runs.clear();
    CourseCollisionPack no_count = pack;
    no_count.polygon_count = 0;
    no_count.quads.clear();  // a count of zero that matches the quads held
    CourseCollisionPack quads_lost = pack;
    quads_lost.quads.pop_back();
    for (const CourseCollisionPack* p :
         std::vector<const CourseCollisionPack*>{&empty, &cut, &runs_lost, &no_count, &quads_lost}) {
        try {
            course_collision_grid(*p);
            ADD_FAILURE() << "grid of a pack not admitted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "COLI0200 native tables not admitted");
        }
        // The table views refuse the same packs as the grid, even for a valid lane.
        EXPECT_THROW(course_collision_tables(*p, 0), std::invalid_argument);
    }
}

// --- wrapper packs -----------------------------------------------------------------

std::array<std::uint8_t, 32> identity_bytes() {
    std::array<std::uint8_t, 32> id{};
    // Gives the values 0xA0 to 0xBF, each different, so an identity copied from the wrong place or
    // cut short would show.
    for (std::size_t i = 0; i < 32; ++i) id[i] = static_cast<std::uint8_t>(0xA0 + i);
    return id;
}

TEST(CollisionPack, Vlrcol2WrapsOneBlockAndKeepsItsIdentity) {
    const auto block = write_coli0200(small_coli_plan());
    const auto bytes = write_vlrcol2(block, identity_bytes());
    CourseCollisionPack pack;
    std::string error = "stale";
    ASSERT_TRUE(parse_course_collision_pack(bytes.data(), bytes.size(), pack, &error)) << error;
    // Success clears the old error text.
    EXPECT_EQ(error, "");
    // The pack keeps only the inner block, without the 128-byte wrapper header, so offsets into
    // the source mean the same as for a bare block.
    EXPECT_EQ(pack.source, block);
    EXPECT_EQ(pack.source_identity, identity_bytes());
    EXPECT_EQ(pack.polygon_count, 1u);
    EXPECT_NO_THROW(course_collision_tables(pack, 0));
}

TEST(CollisionPack, Vlrcol1HoldsQuadsOnly) {
    std::vector<QuadRecord> quads(3);
    for (std::size_t i = 0; i < 3; ++i) {
        quads[i].attribute = 0x100 + static_cast<std::uint32_t>(i);
        for (std::size_t c = 0; c < 12; ++c) quads[i].vertices[c] = float(i * 12 + c);
        quads[i].kind_mask = 0xFFFFFFFF;  // copied unchecked
        quads[i].centre_x = float(i);
        quads[i].centre_z = -float(i);
    }
    // This form holds no block. The source size and polygon-table offset are just carried through
    // from the header, so unrelated numbers serve here.
    const auto bytes = write_vlrcol1(quads, 4444, 5555, identity_bytes());
    CourseCollisionPack pack;
    std::string error;
    ASSERT_TRUE(parse_course_collision_pack(bytes.data(), bytes.size(), pack, &error)) << error;
    ASSERT_EQ(pack.quads.size(), 3u);
    // The quads in memory must have the same 64-byte layout as the records in the file: attribute
    // at 0, twelve coordinates from 4, kind mask at 52 and centre at 56 and 60.
    EXPECT_EQ(std::memcmp(pack.quads.data(), bytes.data() + 128, 3 * 64), 0);
    EXPECT_EQ(pack.quads[2].kind_mask, 0xFFFFFFFFu);
    EXPECT_EQ(pack.source_size, 4444u);
    EXPECT_EQ(pack.polygon_table_offset, 5555u);
    EXPECT_EQ(pack.source_identity, identity_bytes());
    EXPECT_TRUE(pack.source.empty());
    // Without a source block there are no native tables to view, although the pack itself was
    // accepted.
    EXPECT_THROW(course_collision_grid(pack), std::invalid_argument);
}

std::vector<Refusal> wrapper_refusals() {
    std::vector<Refusal> cases;
    const auto block = write_coli0200(small_coli_plan());
    const auto col2 = write_vlrcol2(block, identity_bytes());
    std::vector<QuadRecord> quads(2);
    const auto col1 = write_vlrcol1(quads, 0, 0, identity_bytes());
    // The source is copied for each case, so changes never add up from one case to the next.
    auto add = [&](const std::vector<std::uint8_t>& from, std::string name, auto change, std::string message) {
        auto bytes = from;
        change(bytes);
        cases.push_back({std::move(name), std::move(bytes), std::move(message)});
    };
    const std::string layout2 = "original course collision layout mismatch";
    for (std::uint32_t at : {8u, 12u, 20u, 24u, 28u, 32u})
        add(col2, "VLRCOL2 word " + std::to_string(at), [at](auto& b) { pack_put32(b, at, pack_get32(b, at) + 1); },
            layout2);
    add(col2, "VLRCOL2 count 0", [](auto& b) { pack_put32(b, 16, 0); }, layout2);
    add(col2, "VLRCOL2 count 100,001", [](auto& b) { pack_put32(b, 16, 100001); }, layout2);
    add(col2, "VLRCOL2 byte after the block", [](auto& b) { b.push_back(0); }, layout2);
    add(col2, "VLRCOL2 block below 131,140 bytes",
        [](auto& b) {
            // The block is one byte below its minimum. The words for the total size and the block
            // size are both adjusted to match, so that the minimum alone refuses it.
            b.resize(128 + 131139);
            pack_put32(b, 28, 128 + 131139);
            pack_put32(b, 32, 131139);
        },
        layout2);
    // Samples the reserved area, with its first and last byte among them.
    for (std::size_t at : {72u, 100u, 127u})
        add(col2, "VLRCOL2 reserved byte " + std::to_string(at), [at](auto& b) { b[at] = 1; },
            "original course collision reserved header is nonzero");
    add(col2, "VLRCOL2 block tag", [](auto& b) { b[128 + 4] = 'X'; }, "COLI0200 size/header mismatch");
    add(col2, "VLRCOL2 block polygon NaN",
        [](auto& b) {
            // Word 36 of the wrapper repeats the polygon-table offset, which counts from after the
            // block's size word. Adding the 128-byte header and those 4 bytes reaches the first
            // coordinate of the first polygon, and 0x7FC00000 is a NaN.
            const std::uint32_t polygons = pack_get32(b, 36);
            pack_put32(b, 128 + 4 + polygons, 0x7FC00000);
        },
        "COLI0200 non-finite geometry/normal");
    // A count of 2 is within limits, so the layout passes; the refusal comes from comparing it
    // with the one polygon found in the block.
    add(col2, "VLRCOL2 header count 2", [](auto& b) { pack_put32(b, 16, 2); },
        "original COLI0200 wrapper/source mismatch");
    add(col2, "VLRCOL2 header polygon-table offset", [](auto& b) { pack_put32(b, 36, pack_get32(b, 36) + 4); },
        "original COLI0200 wrapper/source mismatch");
    const std::string layout1 = "course collision layout mismatch";
    for (std::uint32_t at : {8u, 12u, 16u, 20u, 24u, 28u})
        add(col1, "VLRCOL1 word " + std::to_string(at), [at](auto& b) { pack_put32(b, at, pack_get32(b, at) + 1); },
            layout1);
    add(col1, "VLRCOL1 a byte more", [](auto& b) { b.push_back(0); }, layout1);
    add(col1, "VLRCOL1 count 0",
        [](auto& b) {
            // The size word and the file length are set to the bare header, so the count of zero
            // is the only thing wrong.
            pack_put32(b, 16, 0);
            pack_put32(b, 28, 128);
            b.resize(128);
        },
        layout1);
    for (std::size_t at : {72u, 127u})
        add(col1, "VLRCOL1 reserved byte " + std::to_string(at), [at](auto& b) { b[at] = 1; },
            "course collision reserved header is nonzero");
    // Skips the header, the first quad and the second quad's attribute. Another 44 bytes lead to
    // its twelfth and last coordinate, and 0x7F800000 is positive infinity.
    add(col1, "VLRCOL1 vertex infinite", [](auto& b) { pack_put32(b, 128 + 64 + 4 + 44, 0x7F800000); },
        "course collision non-finite vertex");
    add(col1, "VLRCOL1 count 100,001",
        [](auto& b) {
            // The file really has room for 100001 records and states its own length correctly,
            // which leaves the limit on the count to refuse it.
            b.resize(128 + 64ull * 100001);
            pack_put32(b, 16, 100001);
            pack_put32(b, 28, static_cast<std::uint32_t>(b.size()));
        },
        layout1);
    add(col1, "VLRCOL1 centre x infinite", [](auto& b) { pack_put32(b, 128 + 64 + 56, 0xFF800000); },
        "course collision non-finite center");
    // Byte 60 of the first quad is its centre z; the case above put negative infinity in the
    // centre x of the second.
    add(col1, "VLRCOL1 centre NaN", [](auto& b) { pack_put32(b, 128 + 60, 0x7FC00000); },
        "course collision non-finite center");
    const std::string magic = "course collision magic/header mismatch";
    add(col1, "127 bytes", [](auto& b) { b.resize(127); }, magic);
    add(col1, "tag VLRCOL3", [](auto& b) { b[6] = '3'; }, magic);
    // A good block without a wrapper is refused here, since only parse_pc_coli0200 takes one
    // directly.
    cases.push_back({"a bare COLI0200 block", block, magic});
    return cases;
}

TEST(CollisionPack, EveryWrapperRefusalLeavesThePackUnchanged) {
    for (const Refusal& c : wrapper_refusals()) {
        SCOPED_TRACE(c.name);
        CourseCollisionPack pack;
        // A marker value, as in the block test: it survives only if a refused wrapper writes
        // nothing to the pack, even when the fault lies deep in the inner block.
        pack.source_size = 7;
        std::string error;
        EXPECT_FALSE(parse_course_collision_pack(c.bytes.data(), c.bytes.size(), pack, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.source_size, 7u);
        EXPECT_TRUE(pack.quads.empty());
    }
    CourseCollisionPack pack;
    std::string error;
    EXPECT_FALSE(parse_course_collision_pack(nullptr, 500, pack, &error));
    EXPECT_EQ(error, "course collision magic/header mismatch");
}

}  // namespace
