// Stage lookups and route words on small synthetic blocks.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "bridge/bytes.h"
#include "vehicle/stage_routes.h"

namespace velora::test_vehicle {
namespace {
namespace VLR_UNITY_ID {

using namespace driving;

struct Block {
    std::vector<std::uint8_t> bytes;
    explicit Block(std::size_t n) : bytes(n) {}
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
};

TEST(VehicleRoutes, Packing) {
    Block words(56);
    const std::uint32_t w[4] = {1, 0, 2, 1};
    for (int s = 0; s < 4; ++s) words.view().put32(4 * s, w[s]);
    EXPECT_EQ(pc_pack_route(words.view()), 0x61u);
    words.view().put32(0, 0xFFFFFF01u);  // only the low two bits count
    EXPECT_EQ(pc_pack_route(words.view()), 0x61u);
    pc_unpack_route(words.view(), 0x0FFFFFFEu);
    EXPECT_EQ(words.view().u32(0), 2u);
    EXPECT_EQ(words.view().u32(52), 3u);
    EXPECT_THROW(pc_pack_route(Block(55).view()), std::out_of_range);
}

std::uint32_t packed(std::uint32_t decided, std::uint32_t undecided_at) {
    std::uint32_t p = 0;
    for (std::uint32_t s = 0; s < 14; ++s) p |= (s < decided ? 1u : (s == undecided_at ? 2u : 0u)) << (2 * s);
    return p;
}

TEST(VehicleRoutes, SaveCountsNeverDecrease) {
    struct Step {
        std::uint32_t packed;
        std::uint32_t count_after;
    };
    const Step steps[] = {
        {2u, 0},                 // stage 0 undecided: nothing stored
        {packed(5, 5), 5},       // stages 0-4 decided, 5 undecided: count 5
        {packed(3, 3), 5},       // fewer decided: unchanged
        {packed(14, 99), 14},    // all decided
    };
    Block records(872);
    for (const Step& s : steps) {
        pc_save_route_progress(records.view(), 2, s.packed, 77);
        EXPECT_EQ(records.view().u32(108 * 2 + 56), s.count_after);
    }
    EXPECT_EQ(records.view().u32(108 * 2 + 48), 77u);
    EXPECT_THROW(pc_save_route_progress(records.view(), 8, packed(5, 5), 0), std::out_of_range);
}

TEST(VehicleRoutes, AutomaticChoiceAndLanReload) {
    Block words(56), links(52), records(872);
    for (int s = 0; s < 14; ++s) words.view().put32(4 * s, 2);
    links.view().puti(44, -1);
    links.view().puti(48, 9);
    PcRouteContext c{words.view(), links.view(), records.view(), 1, 0, 0, {0, 1, 0}};
    EXPECT_EQ(pc_get_route_choice(c, 3), 1u);
    EXPECT_EQ(words.view().u32(12), 1u);
    EXPECT_EQ(pc_get_route_choice(c, 3), 1u);
    EXPECT_EQ(pc_get_route_choice(c, 13), 1u);
    EXPECT_THROW(pc_get_route_choice(c, 14), std::out_of_range);  // beyond the words with automatic choices on
    EXPECT_THROW(pc_get_route_choice(c, -1), std::out_of_range);

    // A LAN race: the shared packed route wins over the choice just set.
    c.automatic = {0, 0, 0};
    c.race_kind = 4;
    c.progress = 5;
    records.view().put32(868, 0x1u);  // stage 0 decided as 1, the rest 0
    pc_set_route_choice(c, 0, 0);
    EXPECT_EQ(words.view().u32(0), 1u);
    EXPECT_EQ(words.view().u32(12), 0u);
    EXPECT_EQ(pc_get_route_choice(c, 20), 2u);

    // A block too short for the shared route: nothing is written.
    Block short_records(868);
    c.records = short_records.view();
    words.view().put32(4, 1);
    EXPECT_THROW(pc_set_route_choice(c, 1, 0), std::out_of_range);
    EXPECT_EQ(words.view().u32(4), 1u);
}

// Any one of the three automatic switches turns the choice on; it takes the
// only road whose link is set, and leaves a stage with both links, or none,
// undecided (2).
TEST(VehicleRoutes, AutomaticChoiceByEachSwitchAndLink) {
    struct Case {
        std::array<std::uint8_t, 3> automatic;
        std::int32_t first, second;
        std::uint32_t choice;
    };
    const Case cases[] = {
        {{1, 0, 0}, -1, 9, 1}, {{0, 1, 0}, -1, 9, 1}, {{0, 0, 1}, -1, 9, 1}, {{0, 0, 0}, -1, 9, 2},
        {{0, 0, 1}, 9, -1, 0}, {{0, 0, 1}, 9, 9, 2},  {{0, 0, 1}, -1, -1, 2},
    };
    for (const Case& k : cases) {
        Block words(56), links(52), records(872);
        for (int s = 0; s < 14; ++s) words.view().put32(4 * s, 2);
        links.view().puti(44, k.first);
        links.view().puti(48, k.second);
        PcRouteContext c{words.view(), links.view(), records.view(), 1, 0, 0, k.automatic};
        const std::vector<std::uint8_t> before = words.bytes;
        EXPECT_EQ(pc_get_route_choice(c, 3), k.choice) << k.first << " " << k.second;
        std::vector<std::uint8_t> expected = before;
        Bytes(expected.data(), expected.size()).put32(12, k.choice);
        EXPECT_EQ(words.bytes, expected) << k.first << " " << k.second;
    }
}

TEST(VehicleStages, LookupsAndPropertyCache) {
    Block records(360), d0(4), d1(4), fallback(4), cache(8);
    records.view().put32(4, 10);
    records.view().put32(8, 100);
    records.view().put32(124, 11);
    records.view().put32(128, 111);
    records.view().put32(244, 12);
    d0.view().put32(0, 3);
    d1.view().put32(0, 4);
    fallback.view().put32(0, 9);
    PcStageViews v{records.view(), 3, {d0.view(), d1.view()}, fallback.view()};
    EXPECT_EQ(pc_stage_number(v, 11), 4u);
    EXPECT_EQ(pc_stage_number(v, 55), 9u);
    EXPECT_THROW(pc_stage_number(v, 12), std::out_of_range);
    EXPECT_EQ(pc_stage_property(v, 11, cache.view()), 111u);
    records.view().put32(128, 222);
    EXPECT_EQ(pc_stage_property(v, 11, cache.view()), 111u);  // from the cache
    EXPECT_EQ(pc_stage_property(v, 55, cache.view()), 0u);
    EXPECT_EQ(cache.view().u32(0), 55u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test_vehicle
