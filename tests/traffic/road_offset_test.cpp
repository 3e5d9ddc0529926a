// The road offset's gathering: the cache test, the road table word, the
// route width's conditions and its failure.
#include <gtest/gtest.h>

#include <cstring>

#include "support/guest_ranges.h"
#include "traffic_rig.h"
#include "vehicle/road_offset.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::driving::Bytes;
using velora::test_support::TrafficRig;

constexpr std::uint32_t kCar = 0x900000;

struct RoadRig : TrafficRig {
    std::uint8_t* car = block(kCar, 4336);
    std::uint8_t* stage_words = block(0x7D33BC, 12);  // records address, -, count
    std::uint8_t* fallback = block(0x7D2DF4, 4);
    std::uint8_t* tables = block(0x910000, 16);
    std::uint8_t* record_ptr = block(0x6A55C8, 4);
    std::uint8_t* record = block(0x920000, 128);
    std::uint8_t* records = block(0x930000, 240);
    RoadRig() {
        block(0x7D2DA0, 64);
        block(0x7D3190, 64);
        Bytes::store32(fallback, 0x910000);
        Bytes::store32(tables, 0xAAAA);
        Bytes::store32(tables + 4, 0xBBBB);
        Bytes::store32(record_ptr, 0x920000);
        record[126] = 0x34;
        record[127] = 0x12;
        Bytes::store32(stage_words, 0x930000);
    }
    Bytes view() { return Bytes(car, 4336); }
    void put(std::size_t at, std::uint32_t v) { Bytes::store32(car + at, v); }
    bool inputs(bool with_route, std::string& error, velora::driving::PcGetRoadOfsInputs& in) {
        velora::driving::PcRoadSampleTables samples;
        return velora::platform::traffic_module::road_offset_inputs(context, memory(), view(), stack, with_route, error,
                                                                    in, samples);
    }
};

TEST(TrafficRoadOffset, RoadTableWordComesFromTheStageRecordOrTheFallback) {
    RoadRig rig;
    rig.put(104, 7);  // road piece
    std::string error;
    // No records: through 0x7D2DF4.
    velora::driving::PcGetRoadOfsInputs a;
    rig.put(0x10D0, 5);  // a current cache: no road info asked
    rig.put(448, 5);
    std::memcpy(rig.car + 4288, rig.car + 92, 16);
    ASSERT_TRUE(rig.inputs(false, error, a));
    EXPECT_EQ(Bytes::load32(a.bytes.data() + 104), 0xAAAAu);
    EXPECT_EQ(Bytes::load32(a.bytes.data() + 108), 0x1234u);
    EXPECT_EQ(Bytes::load32(a.bytes.data() + 112), 1u);
    EXPECT_EQ(a.bytes[116], 0);
    // A record on the car's piece: the word at the address in its +20.
    Bytes::store32(rig.stage_words + 8, 2);
    Bytes::store32(rig.records + 120 + 4, 7);
    Bytes::store32(rig.records + 120 + 20, 0x910004);
    Bytes::store32(rig.tables + 4, 0xCCCC);
    velora::driving::PcGetRoadOfsInputs b;
    ASSERT_TRUE(rig.inputs(false, error, b));
    EXPECT_EQ(Bytes::load32(b.bytes.data() + 104), 0xCCCCu);
}

TEST(TrafficRoadOffset, ACurrentCacheIsNotRefreshed) {
    RoadRig rig;
    rig.put(92, 0);
    rig.put(100, 0x55);
    rig.put(104, 9);
    std::memcpy(rig.car + 4288, rig.car + 92, 16);
    rig.put(0x10D0, 3);
    rig.put(448, 3);
    std::memset(rig.car + 4188, 0x77, 100);
    std::string error;
    velora::driving::PcGetRoadOfsInputs in;
    const auto diff = velora::test_support::GuestDiff::writable(rig.memory());
    ASSERT_TRUE(rig.inputs(false, error, in));
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites())) << "the gathering writes no guest byte";
    EXPECT_EQ(in.bytes[4], 0);
    EXPECT_EQ(in.bytes[5], 0);  // the section is not copied
    EXPECT_EQ(Bytes::load32(in.bytes.data()), 3u);
}

TEST(TrafficRoadOffset, ACacheStaleInAnyOneWordIsRefreshed) {
    // The cache is current only when its course words, its piece and its
    // selector all match the car's: one stale word sends it to the road info.
    struct Row {
        const char* why;
        std::size_t at;
    };
    for (const Row& r : {Row{"none stale", 0}, Row{"course", 4288}, Row{"position", 4296}, Row{"piece", 4300},
                         Row{"selector", 448}}) {
        RoadRig rig;
        rig.put(92, 0);
        rig.put(100, 0x55);
        rig.put(104, 9);
        std::memcpy(rig.car + 4288, rig.car + 92, 16);
        rig.put(0x10D0, 3);
        rig.put(448, 3);
        std::memset(rig.car + 4188, 0x77, 100);
        if (r.at != 0) rig.put(r.at, Bytes::load32(rig.car + r.at) + 1);
        std::string error;
        velora::driving::PcGetRoadOfsInputs in;
        // Every writable guest byte but the car's road cache block, which a
        // refresh fills (the road info's output, copied into the inputs).
        velora::test_support::GuestRanges watched;
        for (const auto& [at, n] : velora::test_support::GuestRanges::writable(rig.memory()).ranges) {
            const std::uint32_t cut = kCar + 4188, cut_end = cut + 100;
            if (at + n <= cut || at >= cut_end) {
                watched.ranges.push_back({at, n});
                continue;
            }
            if (cut > at) watched.ranges.push_back({at, cut - at});
            if (cut_end < at + n) watched.ranges.push_back({cut_end, at + n - cut_end});
        }
        const velora::test_support::GuestDiff outside(rig.memory(), std::move(watched));
        const auto whole = velora::test_support::GuestDiff::writable(rig.memory());
        ASSERT_TRUE(rig.inputs(false, error, in)) << r.why;
        EXPECT_TRUE(outside.wrote(velora::test_support::GuestWrites())) << r.why << ": no guest byte outside the cache";
        if (r.at == 0) { EXPECT_TRUE(whole.wrote(velora::test_support::GuestWrites())) << "a current cache is not touched"; }
        if (r.at == 0) {
            EXPECT_EQ(in.bytes[5], 0) << r.why;
        } else {
            EXPECT_EQ(std::memcmp(in.bytes.data() + 5, rig.car + 4188,
                                  velora::driving::PcGetRoadOfsInputs::kSectionBytes),
                      0)
                << r.why;
            EXPECT_NE(in.bytes[5], 0) << r.why;
        }
    }
}

TEST(TrafficRoadOffset, TheBranchRoadNeverAsksForTheRouteWidth) {
    for (std::uint32_t branch : {1u, 0u}) {
        RoadRig rig;
        rig.put(4, 1);  // take the route width
        rig.put(92, branch);
        rig.put(0x10D0, 3);
        rig.put(448, 3);
        std::memcpy(rig.car + 4288, rig.car + 92, 16);
        std::string error;
        velora::driving::PcGetRoadOfsInputs in;
        const bool ok = rig.inputs(true, error, in);
        EXPECT_EQ(in.bytes[116], 1);
        if (branch == 1) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(error.empty());
            EXPECT_EQ(Bytes::load32(in.bytes.data() + 96), 0u);
        } else {
            // On the main road it is asked: an answer or a reported failure.
            EXPECT_TRUE(ok ? Bytes::load32(in.bytes.data() + 96) != 0 : !error.empty()) << error;
        }
    }
}

}  // namespace

namespace {

TEST(TrafficRoadOffset, ARouteWidthFailureAnswersBySideState) {
    for (std::uint32_t side : {0u, 2u}) {
        RoadRig rig;
        // The branch road's display matrix lent read-only: the route width
        // cannot take its view and fails.
        static std::uint8_t matrix[64];
        rig.memory().map_const(0x7D3190, matrix, 64);
        rig.put(4, 1);
        rig.put(92, 0);
        // A cached road section 8 wide along -z with its left edge at x = 4;
        // the road offset places the car on it (side 0) or off its right
        // edge (side 2).
        const float corners[8] = {4, 0, -4, 0, 4, -10, -4, -10};  // P0, P1, P2, P3 as (x, z)
        for (int k = 0; k < 4; ++k) {
            std::memcpy(rig.car + 4188 + 36 + 12 * k, &corners[2 * k], 4);
            std::memcpy(rig.car + 4188 + 44 + 12 * k, &corners[2 * k + 1], 4);
        }
        const float x = side == 0 ? 0.0f : -6.0f, z = -5.0f;
        std::memcpy(rig.car + 20, &x, 4);
        std::memcpy(rig.car + 28, &z, 4);
        rig.put(0x10D0, 3);
        rig.put(448, 3);
        std::memcpy(rig.car + 4288, rig.car + 92, 16);
        std::string error;
        EXPECT_EQ(velora::platform::native_get_road_ofs_4a4010(rig.context, rig.memory(), rig.view(), rig.stack, true,
                                                               error),
                  side != 0);
        EXPECT_NE(error.find("(read-only)"), std::string::npos) << error;
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
