// The race area's state access: the stage-record lookup and the stage
// property with its cache, and the Port layer's calls, record words,
// statistics reset and matrix steps.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "area_fixture.h"
#include "race_area/race_area_port.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora;
using platform::race_area::Port;
using test_race_area::AreaFixture;

struct AreaState : ::testing::Test, AreaFixture {
    std::vector<platform::PcRaceCall> calls;
    platform::PcRaceContext race{memory, stack, [this](const platform::PcRaceCall& c) {
                                     calls.push_back(c);
                                     return c.address == 0x4000 ? 0x1200u : 0x0301u;
                                 }};
    Port port{&race, &memory};
};

TEST_F(AreaState, RecordLookupByKeyAndTheCountsThatReadNoTable) {
    EXPECT_EQ(platform::race_area_record_44c8d0(memory, 102), kTable + 240);
    EXPECT_EQ(platform::race_area_record_44c8d0(memory, 99), 0u);
    memory.put32(0x7D33BC, 0xDEAD0000);  // unmapped: reading it would throw
    for (std::uint32_t count : {0u, 0xFFFFFFFFu}) {
        memory.put32(0x7D33C4, count);
        EXPECT_EQ(platform::race_area_record_44c8d0(memory, 102), 0u);
    }
    memory.put32(0x7D33C4, 1);
    EXPECT_THROW(platform::race_area_record_44c8d0(memory, 102), platform::PcRaceUnmapped);
}

TEST_F(AreaState, StagePropertyCachesItsKeyAndDoesNotSearchAgain) {
    memory.put32(kImage + 4, 0xA5A5A5A5);  // the cached property, stale
    memory.put32(kImage + 8, 0xC3C3C3C3);  // the word after the cache
    const auto found = test_support::GuestDiff::writable(memory);
    EXPECT_EQ(platform::race_area_value_44c940(memory, 101), 201u);
    EXPECT_TRUE(found.wrote(test_support::GuestWrites().u32(kImage, 101).u32(kImage + 4, 201)));
    const auto none = test_support::GuestDiff::writable(memory);
    EXPECT_EQ(platform::race_area_value_44c940(memory, 77), 0u);  // no record: cached as 0
    EXPECT_TRUE(none.wrote(test_support::GuestWrites().u32(kImage, 77).u32(kImage + 4, 0)));
    memory.put32(0x7D33BC, 0xDEAD0000);
    const auto cached = test_support::GuestDiff::writable(memory);
    EXPECT_EQ(platform::race_area_value_44c940(memory, 77), 0u);  // from the cache: no search
    EXPECT_TRUE(cached.wrote(test_support::GuestWrites()));
    const auto refused = test_support::GuestDiff::writable(memory);
    EXPECT_THROW(platform::race_area_value_44c940(memory, 101), platform::PcRaceUnmapped);
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites()));  // the cache keeps the old key
}

TEST_F(AreaState, KindReadsTheRecordWithoutARangeTest) {
    EXPECT_EQ(port.kind(2), 12u);
    memory.put32(0x7D33C4, 1);
    EXPECT_EQ(port.kind(3), 13u);  // past the count: read all the same
    EXPECT_THROW(port.kind(7), platform::PcRaceUnmapped);  // past the mapped table
}

TEST_F(AreaState, KindOfNoneReadsNothing) {
    platform::PcRaceMemory empty;
    Port bare(&race, &empty);
    EXPECT_EQ(bare.kind(0xFFFFFFFF), 66u);
    EXPECT_THROW(bare.kind(0), platform::PcRaceUnmapped);
}

TEST_F(AreaState, LinksAndLayoutWords) {
    EXPECT_FALSE(port.both_none(kTable));
    EXPECT_TRUE(port.both_none(kTable + 120 * (kRecords - 1)));
    memory.put32(kTable + 44, 0xFFFFFFFF);
    memory.put32(kTable + 48, 5);
    EXPECT_FALSE(port.both_none(kTable));
    EXPECT_EQ(port.course_value_44dc50(101), 301u);
    EXPECT_EQ(port.course_value_44dc50(55), 303u);  // the record at 0x7D2DE0's layout
}

TEST_F(AreaState, StatisticsReset) {
    for (std::uint32_t i = 0; i < 13; ++i) memory.put32(0x7D3074 + 4 * i, 0xA5A50000 + i);
    memory.put32(0x7D3070, 9);  // the words either side of them stay
    memory.put32(0x7D30A8, 9);
    test_support::GuestWrites reset;
    for (std::uint32_t i = 0; i < 13; ++i) reset.u32(0x7D3074 + 4 * i, 0x7D3074 + 4 * i == 0x7D308C ? 1000u : 0u);
    const auto diff = test_support::GuestDiff::writable(memory);
    port.stats_reset_44ba00();
    EXPECT_TRUE(diff.wrote(reset));
}

TEST_F(AreaState, CallsCarryTheirArgumentsAndNeedAService) {
    EXPECT_EQ(port.call(0x4000, {1, 2, 3}), 0x1200u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].count, 3u);
    EXPECT_EQ(calls[0].args[2], 3u);
    EXPECT_EQ(calls[0].args[3], 0u);
    EXPECT_FALSE(port.byte_call(0x4000));  // low byte 0
    EXPECT_TRUE(port.byte_call(0x4001));
    platform::PcRaceContext none{memory, stack, {}};
    Port bare(&none, &memory);
    try {
        bare.call(0x4000);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "race area: no service for PC call");
    }
}

TEST_F(AreaState, MatrixStepsThroughGuestMemory) {
    const float m[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    std::memcpy(globals.data() + (0x7D2DA0 - kGlobals), m, 64);
    memory.putf(0x7D3490, 10.0f);
    memory.putf(0x7D3494, 20.0f);
    memory.putf(0x7D3498, 30.0f);
    for (std::uint32_t i = 0; i < 16; ++i) memory.putf(0x7D3130 + 4 * i, -5.0f - static_cast<float>(i));
    for (std::uint32_t i = 0; i < 3; ++i) memory.putf(0x7D3124 + 4 * i, 7.0f + static_cast<float>(i));
    const auto pushed = test_support::GuestDiff::writable(memory);
    port.push_load(0x7D2DA0);
    EXPECT_EQ(stack.depth, 1);
    port.translate_at(0x7D3490);
    EXPECT_TRUE(pushed.wrote(test_support::GuestWrites()));  // the stack is the host's
    const auto got = test_support::GuestDiff::writable(memory);
    port.get(0x7D3130);
    test_support::GuestWrites matrix;
    for (std::uint32_t i = 0; i < 12; ++i) matrix.f32(0x7D3130 + 4 * i, m[i]);
    matrix.f32(0x7D3130 + 48, 1.0f + 2.0f * 10.0f).f32(0x7D3130 + 52, 2.0f + 3.0f * 20.0f);
    matrix.f32(0x7D3130 + 56, 3.0f + 4.0f * 30.0f).f32(0x7D3130 + 60, 1.0f);
    EXPECT_TRUE(got.wrote(matrix));
    const auto angles = test_support::GuestDiff::writable(memory);
    port.angles(0x7D3124, 0x7D3130);
    // The rows normalised in place, the angles of no rotation.
    EXPECT_TRUE(angles.wrote(test_support::GuestWrites()
                                 .f32(0x7D3130, 1.0f)
                                 .f32(0x7D3130 + 20, 1.0f)
                                 .f32(0x7D3130 + 40, 1.0f)
                                 .f32(0x7D3124, 0.0f)
                                 .f32(0x7D3128, 0.0f)
                                 .f32(0x7D312C, 0.0f)));
}

}  // namespace

namespace {

// The race map lends the two cache words from the course state one by one:
// the stage property reads and writes them without an 8-byte view.
TEST(AreaStateCache, StagePropertyWithTheCacheWordsMappedApart) {
    AreaFixture f;
    std::array<std::uint8_t, 4> key{0xFF, 0xFF, 0xFF, 0xFF}, value{};
    f.memory.map(0x635F2C, key.data(), 4);
    f.memory.map(0x635F30, value.data(), 4);
    EXPECT_EQ(platform::race_area_value_44c940(f.memory, 102), 202u);
    EXPECT_EQ(driving::Bytes::load32(key.data()), 102u);
    EXPECT_EQ(driving::Bytes::load32(value.data()), 202u);
    EXPECT_EQ(platform::race_area_value_44c940(f.memory, 102), 202u);  // from the cache
}

}  // namespace
