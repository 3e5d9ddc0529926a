// The course world: lanes, transforms, readiness, length bases, the
// generation, table views and moves.
#include "install/course_world.h"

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

// A block with `m` primary entries (all length 0) over max(m, 1) polygons.
std::vector<std::uint8_t> block(std::uint32_t m) {
    ColiPlan plan;
    // With m = 0 one polygon remains, which gives a well-formed block that merely has no primary
    // road.
    plan.polygons.assign(std::max<std::uint32_t>(m, 1), flat_quad(0, 0, 0));
    plan.lengths.assign(m, 0);
    plan.primary_count = m;
    return write_coli0200(plan);
}

// The block is destroyed when this helper returns, so the world has to keep its own copy of the
// bytes; later tests read it as the lane's source.
void admit(CourseWorldRuntime& world, std::uint32_t lane, std::uint32_t m = 1,
           CourseWorldSourceIdentity identity = {}) {
    const auto b = block(m);
    std::string error;
    ASSERT_TRUE(world.admit_lane(lane, b.data(), b.size(), identity, &error)) << error;
}

void set(CourseWorldRuntime& world, std::uint32_t group) {
    std::string error;
    ASSERT_TRUE(world.set_transform(group, course_world_identity_transform(), &error)) << error;
}

TEST(CourseWorld, ReadinessNeedsEveryLoadedLanesTransform) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> lanes;
        std::vector<std::uint32_t> groups;
        bool ready;
    };
    // Group 0 serves lane 0, and group 1 serves lanes 1 to 3. A world is ready when at least one
    // lane is loaded and the group of each loaded lane is set; a transform without a lane counts
    // for nothing.
    const Case cases[] = {
        {"empty", {}, {}, false},
        {"only transforms", {}, {0, 1}, false},
        {"lane 2 and group 1", {2}, {1}, true},
        {"group 0 alone without lane 0", {2}, {0}, false},
        {"lane 0 and group 0", {0}, {0}, true},
        {"lanes 0 and 3, group 0 only", {0, 3}, {0}, false},
        {"lanes 0 and 3, both groups", {0, 3}, {0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CourseWorldRuntime world;
        for (std::uint32_t lane : c.lanes) admit(world, lane);
        for (std::uint32_t group : c.groups) set(world, group);
        EXPECT_EQ(world.query_ready(), c.ready);
    }
}

TEST(CourseWorld, AdmittingALaneAgainClearsItsGroupsTransform) {
    CourseWorldRuntime world;
    admit(world, 0);
    admit(world, 1);
    set(world, 0);
    set(world, 1);
    ASSERT_TRUE(world.query_ready());
    // The lane was already loaded, yet its old transform must not carry over to the new block.
    // Group 1 is untouched, since lane 1 did not change.
    admit(world, 0);
    EXPECT_FALSE(world.query_ready());
    EXPECT_EQ(world.transform_set[0], 0u);
    EXPECT_EQ(world.transform_set[1], 1u);
    set(world, 0);
    EXPECT_TRUE(world.query_ready());
    // Lane 3 shares group 1 with lane 1, so admitting it clears the transform that lane 1 was
    // using, and the world waits for group 1 to be set again.
    admit(world, 3);
    EXPECT_FALSE(world.query_ready());
    EXPECT_EQ(world.transform_set[0], 1u);
}

// Admitting lane 1 sets bases 1 and 2 to lane 0's base plus lane 0's count; admitting lane 0 sets
// base 0 from lane 1 in the same way. The count is that of the lane already loaded, not of the new
// block. Lanes 2 and 3 leave the bases alone.
TEST(CourseWorld, LengthBasesFollowThePrimaryCounts) {
    struct Case {
        const char* name;
        std::uint32_t first_lane, first_m;
        std::int32_t first_base;  // set before the second admission
        std::uint32_t second_lane;
        std::array<std::int32_t, 4> bases;
    };
    // The count is the low 16 bits of the header word, with two special values: 1 adds nothing,
    // and 0 adds 65,536. So 300 from base 10 gives 310, 65,537 has low bits 1 and adds 0, and
    // 65,538 adds 2.
    const Case cases[] = {
        {"lane 1 after lane 0 (300)", 0, 300, 0, 1, {0, 300, 300, 0}},
        {"lane 1 after lane 0 (300) from base 10", 0, 300, 10, 1, {10, 310, 310, 0}},
        {"lane 1 after lane 0 (1)", 0, 1, 0, 1, {0, 0, 0, 0}},
        {"lane 0 after lane 1 (5)", 1, 5, 20, 0, {25, 20, 0, 0}},
        {"lane 0 after lane 1 (0)", 1, 0, 0, 0, {65536, 0, 0, 0}},
        {"lane 0 after lane 1 (65,537)", 1, 65537, 0, 0, {0, 0, 0, 0}},
        {"lane 0 after lane 1 (65,538)", 1, 65538, 0, 0, {2, 0, 0, 0}},
        {"lane 2 after lane 0", 0, 300, 0, 2, {0, 0, 0, 0}},
        {"lane 3 after lane 1", 1, 300, 0, 3, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CourseWorldRuntime world;
        if (c.first_m > 65535) {
            // The base follows the header's word, whose low 16 bits count;
            // such a block never parses, so the loaded lane's copy is changed.
            admit(world, c.first_lane, 1);
            // The primary count is the header word at byte 16 of the lane's stored block.
            pack_put32(world.lanes[c.first_lane].source, 16, c.first_m);
        } else {
            admit(world, c.first_lane, c.first_m);
        }
        // The base is set after the first admission and before the second, which is the one that
        // reads it.
        world.length_bases[c.first_lane] = c.first_base;
        admit(world, c.second_lane, 1);
        EXPECT_EQ(world.length_bases, c.bases);
    }
}

TEST(CourseWorld, RefusedAdmissionsChangeNothing) {
    CourseWorldRuntime world;
    // Lane 1 is loaded and ready with three primary entries, so a refused admission has something
    // to damage.
    admit(world, 1, 3);
    set(world, 1);
    const std::uint64_t generation = world.generation;
    const auto good = block(1);
    auto broken = good;
    broken[5] = 'X';
    const auto no_primary = block(0);
    struct Case {
        const char* name;
        std::uint32_t lane;
        const std::vector<std::uint8_t>* bytes;
        const char* message;
    };
    // The broken block is aimed at the loaded lane 1: it must be refused before the old contents
    // are dropped. The block without primary road is well formed, and lane 0 alone refuses it.
    const Case cases[] = {
        {"lane 4", 4, &good, "collision lane outside four PC roots"},
        {"a broken block", 1, &broken, "COLI0200 size/header mismatch"},
        {"lane 0 without primary road", 0, &no_primary, "primary collision root has no primary road"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(world.admit_lane(c.lane, c.bytes->data(), c.bytes->size(), {}, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(world.generation, generation);
        // Still being ready shows that group 1's transform survived, so a refusal comes before the
        // step that clears it.
        EXPECT_TRUE(world.query_ready());
        EXPECT_FALSE(world.lane_loaded(0));
        EXPECT_EQ(world.lane(1).primary_count, 3u);
    }
    // A lane above 0 may have no primary road.
    std::string error;
    EXPECT_TRUE(world.admit_lane(2, no_primary.data(), no_primary.size(), {}, &error)) << error;
}

TEST(CourseWorld, TransformsAreCheckedAndStoredAsBytes) {
    CourseWorldRuntime world;
    std::array<float, 16> m{};
    // The values run from -3.0 to 4.5 in steps of one half. They are all different and exact in a
    // float, so a transposed or shifted store would fail the byte comparison.
    for (std::size_t i = 0; i < 16; ++i) m[i] = 0.5f * float(i) - 3.0f;
    std::string error;
    ASSERT_TRUE(world.set_transform(1, m, &error)) << error;
    EXPECT_EQ(std::memcmp(world.transforms[1].data(), m.data(), 64), 0);  // little-endian host
    const std::uint64_t generation = world.generation;
    struct Case {
        const char* name;
        std::uint32_t group;
        float bad;
        const char* message;
    };
    // The value for group 2 is finite, so the group number alone is at fault. The infinity goes to
    // group 1, which already holds a transform that must survive.
    const Case cases[] = {
        {"group 2", 2, 0.0f, "collision transform group outside bounds"},
        {"NaN", 0, std::numeric_limits<float>::quiet_NaN(), "collision transform contains a non-finite value"},
        {"infinity", 1, -std::numeric_limits<float>::infinity(), "collision transform contains a non-finite value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<float, 16> bad = course_world_identity_transform();
        bad[13] = c.bad;
        EXPECT_FALSE(world.set_transform(c.group, bad, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(world.generation, generation);
        EXPECT_EQ(std::memcmp(world.transforms[1].data(), m.data(), 64), 0);
        // The NaN case aimed at group 0, which must not be marked as set by a refused call.
        EXPECT_EQ(world.transform_set[0], 0u);
    }
    const auto identity = course_world_identity_transform();
    // In a 4 by 4 matrix stored in one run, the diagonal is at 0, 5, 10 and 15, the multiples of
    // 5.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(identity[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST(CourseWorld, EveryChangeAdvancesTheGenerationAndClearsTheCache) {
    CourseWorldRuntime world;
    std::uint64_t g = world.generation;
    // Checks for exactly one step of the generation and a zeroed cache, then takes the new
    // generation as the base and refills the cache. Without the refill, the next change would find
    // the cache zero already and prove nothing.
    auto changed = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(world.generation, g + 1);
        EXPECT_EQ(world.cache, (std::array<std::uint8_t, 72>{}));
        g = world.generation;
        world.cache.fill(0x33);
    };
    world.cache.fill(0x33);
    admit(world, 0);
    changed("admit");
    set(world, 0);
    changed("transform");
    world.release_lane(0);
    changed("release");
    // Releasing a lane that is empty or out of range does nothing at all: it does not throw, and
    // the cache keeps its contents.
    world.release_lane(0);  // not loaded
    world.release_lane(5);
    EXPECT_EQ(world.generation, g);
    EXPECT_EQ(world.cache[0], 0x33);
    // A reset counts on from the current generation instead of starting over, so a generation
    // remembered from before the reset does not match afterwards.
    world.reset();
    changed("reset");
}

TEST(CourseWorld, ReleaseEmptiesOneLaneAndKeepsItsTransform) {
    CourseWorldRuntime world;
    admit(world, 0, 300, {1, 2, 3, 4});
    admit(world, 1, 1, {5, 6, 7, 8});
    set(world, 0);
    set(world, 1);
    // Admitting lane 1 after lane 0 with 300 entries put 300 into bases 1 and 2. The release below
    // clears base 1 and leaves base 2 as it is.
    ASSERT_EQ(world.length_bases[1], 300);
    world.release_lane(1);
    EXPECT_FALSE(world.lane_loaded(1));
    EXPECT_EQ(world.length_bases[1], 0);
    EXPECT_EQ(world.length_bases[2], 300);
    EXPECT_EQ(world.transform_set[1], 1u);
    EXPECT_TRUE(world.lanes[1].quads.empty());
    // An empty lane has its monotone flag at 1, not 0.
    EXPECT_EQ(world.lanes[1].monotone, 1u);
    EXPECT_EQ(world.identities[1].crc32, 0u);
    EXPECT_EQ(world.source_identity(0).crc32, 4u);
    // Lane 0 and its transform are still there, and an unloaded lane does not hold up readiness.
    EXPECT_TRUE(world.query_ready());
    // Lane 1 has just been released and lane 4 does not exist; both give the same exception. The
    // try block is there to compare the message, as EXPECT_THROW looks at the type alone.
    for (std::uint32_t lane : {1u, 4u}) {
        try {
            world.lane(lane);
            ADD_FAILURE() << "lane " << lane;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "collision lane not loaded");
        }
        EXPECT_THROW(world.source_identity(lane), std::out_of_range);
    }
    EXPECT_FALSE(world.lane_loaded(4));
}

TEST(CourseWorld, TablesCoverTheLoadedLanesAndSetTransforms) {
    CourseWorldRuntime world;
    try {
        world.tables();
        ADD_FAILURE() << "tables of an empty world";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "collision world transform not initialized");
    }
    admit(world, 0, 2);
    admit(world, 2, 1);
    set(world, 1);
    // Lanes 0 and 2 are loaded but group 0 is unset, so a partly prepared world is refused just
    // like an empty one.
    EXPECT_THROW(world.tables(), std::logic_error);
    set(world, 0);
    auto t = world.tables();
    EXPECT_EQ(t.valid, (std::array<std::uint8_t, 4>{1, 0, 1, 0}));
    EXPECT_EQ(t.lanes[0].lane, 0u);
    EXPECT_EQ(t.lanes[2].lane, 2u);
    // The views point into the lane's own stored block instead of copying it, so they hold only
    // while that block stays in place. The header view begins at byte 4 and the grid view at byte
    // 68.
    EXPECT_EQ(t.lanes[0].header.data, world.lane(0).source.data() + 4);
    EXPECT_EQ(t.lanes[1].header.data, nullptr);
    EXPECT_EQ(t.lanes[1].valid, 0u);
    EXPECT_EQ(t.grids[2].data, world.lane(2).source.data() + 68);
    EXPECT_EQ(t.grids[3].size, 0u);
    EXPECT_EQ(t.transform0.data, world.transforms[0].data());
    EXPECT_EQ(t.transform0.size, 64u);
    EXPECT_EQ(t.transform1.size, 64u);
    EXPECT_EQ(t.scale, (std::array<float, 2>{1.0f, 1.0f}));

    CourseWorldRuntime primary_only;
    admit(primary_only, 0);
    set(primary_only, 0);
    t = primary_only.tables();
    // No loaded lane uses group 1, so its missing transform is no error and gives an empty view.
    EXPECT_EQ(t.transform1.size, 0u);
    EXPECT_EQ(t.transform1.data, nullptr);
}

TEST(CourseWorld, AMoveTakesEverythingAndEmptiesTheSource) {
    CourseWorldRuntime source;
    admit(source, 0, 300, {9, 9, 9, 9});
    admit(source, 1, 2);
    set(source, 0);
    set(source, 1);
    source.cache.fill(7);
    const std::uint64_t generation = source.generation;
    // Copied before the move, because the source's block is gone afterwards.
    const std::vector<std::uint8_t> lane0 = source.lane(0).source;

    CourseWorldRuntime target(std::move(source));
    EXPECT_TRUE(target.query_ready());
    EXPECT_EQ(target.lane(0).source, lane0);
    EXPECT_EQ(target.source_identity(0).descriptor_index, 9u);
    EXPECT_EQ(target.length_bases[1], 300);
    EXPECT_EQ(target.cache[71], 7u);
    // The target takes over the generation unchanged; the emptied source is the one that steps
    // forward by one.
    EXPECT_EQ(target.generation, generation);

    // The moved-from world must be a usable empty one: not ready, with no lanes, transforms,
    // identities or cache contents left.
    auto expect_empty = [](const CourseWorldRuntime& w, std::uint64_t expected_generation) {
        EXPECT_FALSE(w.query_ready());
        for (std::uint32_t lane = 0; lane < 4; ++lane) {
            EXPECT_FALSE(w.lane_loaded(lane));
            EXPECT_TRUE(w.lanes[lane].source.empty());
        }
        EXPECT_EQ(w.transform_set, (std::array<std::uint8_t, 2>{}));
        EXPECT_EQ(w.identities[0].descriptor_index, 0u);
        EXPECT_EQ(w.cache, (std::array<std::uint8_t, 72>{}));
        EXPECT_EQ(w.generation, expected_generation);
    };
    expect_empty(source, generation + 1);  // NOLINT: checking the moved-from state

    CourseWorldRuntime assigned;
    // The assignment target starts with a lane that the source lacks. Lane 3 must be gone
    // afterwards, so the assignment replaces the old state and does not merge into it.
    admit(assigned, 3);
    assigned = std::move(target);
    EXPECT_TRUE(assigned.query_ready());
    EXPECT_FALSE(assigned.lane_loaded(3));
    EXPECT_EQ(assigned.lane(0).source, lane0);
    // The target had kept the original generation, so being moved from brings it to the same value
    // as the first source.
    expect_empty(target, generation + 1);  // NOLINT
}

}  // namespace
