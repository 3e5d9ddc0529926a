// Crash key channels, the crash tables and the per-frame crash advance.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "tests/vehicle/car_blocks.h"
#include "vehicle/crash_keys.h"

namespace velora::test_vehicle {
namespace {
namespace VLR_UNITY_ID {

using namespace driving;

// Checks the crash keyframe code from the bottom up: sampling one channel, interpolating between
// two keys, searching for the segment around a time, and advancing a car's crash frame by frame.
// The key tests call each sampler directly, and where an x87 variant is called too, both must give
// the same result. The state tests build duration, recovery and pose tables for one crash kind,
// write the crash fields into a zeroed car block at raw offsets, and call the advance once per
// frame. Views point into storage owned by the fixtures, so that storage must outlive them and
// stay unmoved.
struct Key {
    float time, value, in, out;
};

struct Channel {
    std::vector<Key> keys;
    PcCrashChannel view() {
        return {static_cast<std::int16_t>(keys.size()), Bytes(keys.data(), keys.size() * sizeof(Key))};
    }
};

// The tangents of hill are 0, so halfway between values 0 and 10 the curve gives exactly 5. Times
// outside the keys hold the nearest end value, and a single key gives its value at any time, its
// tangents of 3 unused.
TEST(CrashKeys, ChannelSamples) {
    Channel hill{{{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 0, 0, 0}}};
    Channel single{{{0.5f, 7.25f, 3, 3}}};
    struct Case {
        Channel* channel;
        float t, expected;
    } cases[] = {
        {&hill, 0.5f, 5.0f}, {&hill, 1.0f, 10.0f}, {&hill, -1.0f, 0.0f}, {&hill, 3.0f, 0.0f},
        {&hill, 1.5f, 5.0f}, {&single, -4.0f, 7.25f}, {&single, 0.5f, 7.25f}, {&single, 9.0f, 7.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(pc_sample_crash_channel(c.channel->view(), c.t).stored(), c.expected);
        EXPECT_EQ(pc_sample_crash_channel_x87(c.channel->view(), c.t).stored(), c.expected);
    }
}

TEST(CrashKeys, HermiteSumGroupingGolden) {
    // Worked in exact rationals, every step rounded to 24 bits; summing the
    // value terms first would give 0xBECCA938.
    Key keys[2] = {{0.3f, 1.7f, 0.9f, -2.3f}, {1.1f, -0.6f, 4.1f, 0.5f}};
    const X87 v = pc_interpolate_crash_keys(Bytes(keys, sizeof keys), 0, 1, 0.77f);
    EXPECT_EQ(bits(v.stored()), 0xBECCA939u);
    EXPECT_EQ(bits(pc_interpolate_crash_keys_x87(Bytes(keys, sizeof keys), 0, 1, 0.77f).stored()), 0xBECCA939u);
    // Two 16-byte keys need 32 bytes, so 31 must be refused rather than read past the end.
    EXPECT_THROW(pc_interpolate_crash_keys(Bytes(keys, 31), 0, 1, 0.5f), std::out_of_range);
}

// The search stops at the first key, from upper on, whose time is at or after t, and lower becomes
// the key before it. For t = 1.5 keys 0 and 1 are passed and key 2 stops it, giving 1 and 2. If
// the very first key qualifies, lower keeps its old value; if none does, both end on the last key.
TEST(CrashKeys, SegmentSearch) {
    std::vector<Key> keys{{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}};
    struct Case {
        const char* what;
        std::int16_t count;
        std::uint64_t lower, upper;
        float t;
        std::uint64_t want_lower, want_upper;
    } cases[] = {
        {"before the first key", 4, 0, 0, -1.0f, 0, 0},
        {"inside", 4, 0, 0, 1.5f, 1, 2},
        {"on a key", 4, 0, 0, 1.0f, 0, 1},
        {"after the last", 4, 0, 0, 5.0f, 3, 3},
        {"on the last", 4, 0, 0, 3.0f, 2, 3},
        {"from key 1, first qualifies: lower kept", 3, 0, 1, 0.5f, 0, 1},
        {"single key before its time: lower kept", 1, 2, 1, 0.5f, 2, 1},
        {"single key after its time", 1, 2, 1, 1.5f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PcCrashCursor cursor{c.count, Bytes(keys.data(), keys.size() * 16), c.lower, true, c.upper, true};
        pc_find_crash_segment(cursor, c.t);
        EXPECT_EQ(cursor.lower, c.want_lower);
        EXPECT_EQ(cursor.upper, c.want_upper);
        EXPECT_TRUE(cursor.lower_valid && cursor.upper_valid);
    }
    // An empty channel is no error: the search returns normally but marks both ends invalid, so a
    // caller has to test the flags before using the indices.
    PcCrashCursor none{0, Bytes(keys.data(), 64), 0, true, 0, true};
    pc_find_crash_segment(none, 0.0f);
    EXPECT_FALSE(none.lower_valid || none.upper_valid);
    // The count is taken from upper, not from key 0: two keys from index 3 would need key 4 of a
    // four-key view. A negative count, invalid ends and a lower index past the keys are refused
    // too.
    const struct {
        std::int16_t count;
        std::uint64_t lower, upper;
        bool valid;
    } bad[] = {{-1, 0, 0, true}, {2, 0, 0, false}, {2, 4, 0, true}, {2, 0, 3, true}, {5, 0, 0, true}};
    for (const auto& b : bad) {
        PcCrashCursor cursor{b.count, Bytes(keys.data(), 64), b.lower, b.valid, b.upper, b.valid};
        EXPECT_THROW(pc_find_crash_segment(cursor, 0.0f), std::out_of_range) << b.count << ' ' << b.upper;
    }
}

// A crash kind with flat pose channels and its duration and recovery rows.
struct Tables {
    std::array<std::uint8_t, 160> durations{};
    std::array<std::uint8_t, 240> recoveries{};
    std::array<Channel, 6> channels;
    PcCrashTables tables;
    // A duration row is 8 bytes with the seconds at +4; a recovery row is 12 bytes with the
    // seconds first. Channel i holds the constant i + 1, so a swapped channel shows up in the
    // pose. The keys must be filled before their views are taken, and a copied Tables would still
    // point into the original.
    Tables(std::uint32_t kind, float duration, float recovery) {
        const float rows[2] = {0.0f, duration};
        std::memcpy(durations.data() + kind * 8, rows, 8);
        std::memcpy(recoveries.data() + kind * 12, &recovery, 4);
        for (std::size_t i = 0; i < 6; ++i) channels[i].keys = {{0, float(i + 1), 0, 0}};
        tables.durations = Bytes(durations.data(), durations.size());
        tables.recoveries = Bytes(recoveries.data(), recoveries.size());
        tables.poses.resize(kind + 1);
        for (std::size_t i = 0; i < 6; ++i) tables.poses[kind][i] = channels[i].view();
    }
};

struct Car {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(4336, 0);
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
};

TEST(CrashState, ShortCrashLastsFourFrames) {
    Tables t(3, 0.05f, 2.0f);
    Car car;
    Bytes c = car.view();
    c.putf(712, 0.05f);
    c.putf(716, 0.05f);
    c.putf(724, 1.0f);
    // The crash word packs two low state bits, the kind from bit 2 and the mirror mode from bit 7;
    // here both are set, with kind 3 and mirror 1.
    c.put32(752, 3u | (3u << 2) | (1u << 7));
    // A nonzero marker, so that the clearing at the end of the crash can be seen.
    c.put32(4148, 0xDEADBEEF);
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        pc_advance_crash_state(c, t.tables);
        // Three steps leave a little of the 0.05 s, so it takes a fourth call to end the crash.
        EXPECT_GT(c.f32(712), 0.0f);
        EXPECT_EQ(c.u32(756), static_cast<std::uint32_t>(frame));
        EXPECT_EQ(c.f32(728), 1.0f);
        EXPECT_EQ(c.f32(740), 4.0f);  // mirror 1 keeps x
        EXPECT_EQ(c.f32(744), -5.0f);
        EXPECT_EQ(c.f32(748), -6.0f);
        EXPECT_EQ(c.u32(4) >> 31, 1u);
        // Bit 0 survives the first frame only (the pose time was 0 then).
        EXPECT_EQ(c.u32(752) & 1u, frame == 1 ? 1u : 0u);
    }
    pc_advance_crash_state(c, t.tables);
    EXPECT_EQ(c.f32(712), 0.0f);
    EXPECT_EQ(c.f32(760), 2.0f);
    EXPECT_EQ(c.i32(3472), 60);
    EXPECT_EQ(c.u32(752), 3u << 2);  // the kind stays
    for (std::size_t o = 728; o < 752; o += 4) EXPECT_EQ(c.u32(o), 0u) << o;
    EXPECT_EQ(c.u32(4148), 0u);
    // Bit 31 is still set on the call that ends the crash and drops one call later, which is also
    // when the recovery time first counts down.
    EXPECT_EQ(c.u32(4) >> 31, 1u);
    pc_advance_crash_state(c, t.tables);
    EXPECT_EQ(c.u32(4) >> 31, 0u);
    EXPECT_EQ(c.f32(760), 2.0f - kCrashFrameSeconds);
    // A recovery run out stays at 0; one left counts down only once the
    // crash time is 0 or less, not while it is NaN.
    c.putf(760, 0.0f);
    pc_advance_crash_state(c, t.tables);
    EXPECT_EQ(c.f32(760), 0.0f);
    c.putf(760, 1.0f);
    c.putf(712, std::numeric_limits<float>::quiet_NaN());
    pc_advance_crash_state(c, t.tables);
    EXPECT_EQ(c.f32(760), 1.0f);
    c.putf(712, -0.0f);
    pc_advance_crash_state(c, t.tables);
    EXPECT_EQ(c.f32(760), 1.0f - kCrashFrameSeconds);
}

// Mode 1 negates the second and third rotation, mode 2 the first and second, and mode 3 acts like
// 0. With 1 s left, the single call samples the pose instead of ending the crash.
TEST(CrashState, MirrorModes) {
    struct Case {
        std::uint32_t mode;
        std::array<float, 3> rotation;
    } cases[] = {{0, {4, 5, 6}}, {1, {4, -5, -6}}, {2, {-4, -5, 6}}, {3, {4, 5, 6}}};
    for (const Case& m : cases) {
        SCOPED_TRACE(m.mode);
        Tables t(0, 1.0f, 1.0f);
        Car car;
        Bytes c = car.view();
        c.putf(712, 1.0f);
        c.put32(752, 3u | (m.mode << 7));
        pc_advance_crash_state(c, t.tables);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(c.f32(740 + i * 4), m.rotation[i]);
    }
}

TEST(CrashState, FailuresComeBeforeWrites) {
    Tables t(2, 1.0f, 1.0f);
    struct Case {
        const char* what;
        std::uint32_t kind;
        // With 0.01 s left the first step ends the crash, so the recovery row is needed: row 25
        // would start at byte 300 of a 240-byte table. The other cases keep 1 s and fail on the
        // pose.
        float left;
        bool drop_key;
    } cases[] = {
        {"kind without a pose set", 5, 1.0f, false},
        {"channel without keys", 2, 1.0f, true},
        {"recovery row outside the table", 25, 0.01f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Built anew for each case, because dropping the key changes the table.
        Tables local(2, 1.0f, 1.0f);
        if (k.drop_key) local.tables.poses[2][4].count = 0;
        Car car;
        Bytes c = car.view();
        c.putf(712, k.left);
        // Bit 31 starts set so that clearing it before the failure would show in the byte
        // comparison.
        c.put32(4, 0x80000000u);
        c.put32(752, k.kind << 2);
        const std::vector<std::uint8_t> before = car.bytes;
        EXPECT_THROW(pc_advance_crash_state(c, local.tables), std::out_of_range);
        EXPECT_EQ(car.bytes, before);
    }
    Car short_car;
    EXPECT_THROW(pc_advance_crash_state(Bytes(short_car.bytes.data(), 4171), t.tables), std::out_of_range);
    // Only the low byte picks the row: 0x102 reads row 2 and gives 1.0, while 0x80 stays far
    // outside the 20 rows and throws.
    EXPECT_THROW(pc_crash_duration(t.tables, 0x80), std::out_of_range);
    EXPECT_EQ(pc_crash_duration(t.tables, 0x102), 1.0f);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test_vehicle
