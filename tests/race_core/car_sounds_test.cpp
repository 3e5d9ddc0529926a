#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "race_sound_fixture.h"
#include "support/guest_ranges.h"

namespace velora::platform {
namespace {

using namespace race_sound_test;
using namespace race_sound;
using Entry = std::tuple<u32, u32, u32>;

constexpr u32 R = kCarRecord;
using test_support::GuestDiff;
using test_support::GuestWrites;

// The race-sound mirror's bytes before a call, to state its whole
// difference after it.
GuestDiff watch(const RaceSoundState& s) { return GuestDiff(std::span<const std::uint8_t>(s.bytes), RaceSoundState::kBase); }

// ICS parameters {channel, parameter, value} pushed in this order from the
// queue's write index: each one's queue entry, the write index after them,
// and each channel word they leave other than it was (a word pushed twice,
// its last value).
GuestWrites pushes(const RaceSoundState& s, const std::vector<Entry>& entries) {
    GuestWrites want;
    std::map<u32, u32> last;
    u32 at = s.u32(kIcsWrite);
    for (const auto& [channel, parameter, value] : entries) {
        last[kChannels + 24 * channel + 4 * parameter] = value;
        want.u32(kIcsQueue + 12 * at, channel).u32(kIcsQueue + 12 * at + 4, parameter).u32(kIcsQueue + 12 * at + 8, value);
        at = at + 1 == kIcsEntries ? 0 : at + 1;
    }
    for (const auto& [word, value] : last)
        if (s.u32(word) != value) want.u32(word, value);
    if (!entries.empty()) want.u32(kIcsWrite, at);
    return want;
}

struct CarSoundsTest : ::testing::Test {
    std::unique_ptr<RaceSoundState> state = std::make_unique<RaceSoundState>();
    RaceSoundState& s = *state;
    World w;
    Recorder r;
    void SetUp() override {
        fill_tables();
        start(s, w, r);
        dead_queue();
    }
    // The queue's entries, all sent, hold a pattern, so every word of a
    // push shows.
    void dead_queue() {
        for (u32 k = 0; k < 12 * kIcsEntries; ++k) s.bytes.at(kIcsQueue - RaceSoundState::kBase + k) = 0xA5;
    }
    void putf(u32 address, float v) { s.putf(address, v); }
    void flush() {
        for (int k = 0; k < 6; ++k) race_sound_flush_ics_424820(s, r);
    }
    std::string error_of(void (*f)(CarSoundsTest&)) {
        try {
            f(*this);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }
};

// The engine-table index is at least 2 and 127 when no entry is above the
// engine speed.
TEST_F(CarSoundsTest, EngineIndexIsClampedToTwoAndOneHundredTwentySeven) {
    putf(R + 0x20, 0.5f);
    s.put32(R + 0x44, 5);
    // The volumes at drive 0.5, no value L and the start's fade-in 0.09:
    // A = int(0.5^0.3 x w x 0.09 x 51.5), B = int(0.5^0.25 x t x 0.09 x
    // 51.5), with w and t from s = (x 0.4 + 80) / 127: 2 and 3 while s
    // lies in 0.4..0.8, 3 and 3 once s passes 1.
    const struct {
        float engine;
        u32 x;
        u32 a, b;
    } cases[] = {{0.0f, 2, 2, 3},       {250.0f, 2, 2, 3},     {950.0f, 9, 2, 3},
                 {1.0e6f, 127, 3, 3},   {12800.0f, 127, 3, 3}, {12799.0f, 127, 3, 3}};
    for (const auto& k : cases) {
        putf(R + 0x1C, k.engine);
        // Parameter 2 of A and of B, then the two volumes, each pushed
        // where it changes.
        std::vector<Entry> pushed;
        if (channel_value(s, 0, 2) != k.x) pushed.push_back({0, 2, k.x});
        if (channel_value(s, 1, 2) != k.x) pushed.push_back({1, 2, k.x});
        if (channel_value(s, 0, 0) != k.a) pushed.push_back({0, 0, k.a});
        if (channel_value(s, 1, 0) != k.b) pushed.push_back({1, 0, k.b});
        const GuestWrites want = pushes(s, pushed);
        const GuestDiff d = watch(s);
        race_sound_engine_4252e0(s, R, 0, 1);
        EXPECT_TRUE(d.wrote(want)) << k.engine;
        EXPECT_EQ(channel_value(s, 0, 2), k.x) << k.engine;
        EXPECT_EQ(channel_value(s, 1, 2), k.x) << k.engine;
        flush();
        dead_queue();
    }
}

// A drive level outside 0..1 is a domain error of one of the two powers.
TEST_F(CarSoundsTest, DriveLevelOutsideTheUnitRangeRaisesThePowTexts) {
    s.put32(R + 0x44, 5);
    putf(R + 0x20, 1.5f);
    {
        // The index is set before the powers: its pushes stay, no volume.
        const GuestWrites want = pushes(s, {{0, 2, 2}, {1, 2, 2}});
        const GuestDiff d = watch(s);
        EXPECT_EQ(error_of([](CarSoundsTest& t) { race_sound_engine_4252e0(t.s, R, 0, 1); }),
                  "425552 _CIpow domain (1 - car sound +0x20 outside [0,1])");
        EXPECT_TRUE(d.wrote(want));
    }
    putf(R + 0x20, -0.1f);
    {
        const GuestDiff d = watch(s);
        EXPECT_EQ(error_of([](CarSoundsTest& t) { race_sound_engine_4252e0(t.s, R, 0, 1); }),
                  "425535 _CIpow domain (car sound +0x20 outside [0,1])");
        EXPECT_TRUE(d.wrote(GuestWrites()));  // the index as it was
    }
    // Full drive at top speed in top gear counts as 1 whatever the level.
    putf(R + 0x30, 20.0f);
    putf(R + 0x1C, 9000.0f);
    s.put32(R + 0x40, 5);
    EXPECT_EQ(error_of([](CarSoundsTest& t) { race_sound_engine_4252e0(t.s, R, 0, 1); }), "no error");
    EXPECT_EQ(channel_value(s, 1, 0), 0u);  // (1 - 1) ^ 0.25 = 0
    EXPECT_GT(channel_value(s, 0, 0), 0u);
}

TEST(RaceSoundPow, DomainAndValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double b, e, result;
        bool domain;
    } cases[] = {{0, 0, 0, true},     {0, 1, 0, false},     {0, -1, 0, true},      {4, 0.5, 2, false},
                 {0.25, 0.5, 0.5, false}, {2, 10, 1024, false}, {-1, 2, nan, true},  {inf, 1, nan, true},
                 {2, nan, nan, true}, {1, inf, nan, true}};
    for (const auto& k : cases) {
        bool domain = !k.domain;
        const double v = race_sound_pow_5826d0(k.b, k.e, domain);
        EXPECT_EQ(domain, k.domain) << k.b << "^" << k.e;
        if (std::isnan(k.result)) { EXPECT_TRUE(std::isnan(v)); }
        else EXPECT_EQ(v, k.result) << k.b << "^" << k.e;
    }
    bool domain = false;
    // 0.5 ^ 0.3 rounded to single, as the game's power routine delivers it.
    const double p = race_sound_pow_5826d0(0.5, 0.30000001192092896, domain);
    EXPECT_EQ(p, static_cast<double>(static_cast<float>(p)));
    EXPECT_NEAR(p, 0.8122524, 1e-7);
}

// A new surface under wheel 0 first silences channel 5, then names the new
// sound.
TEST_F(CarSoundsTest, SurfaceChangeSilencesTheRoadChannelBeforeTheNewId) {
    putf(R + 0x30, 10.0f);
    s.put32(R + 0x54, 1);       // wheel 0 on asphalt
    s.put32(R + 0x54 + 24, 1);  // wheel 1 too
    {
        // Channel 5 (wheel 0) then 4 (wheel 1), each: the id, the volume
        // int(0.8944272 x 0.09 x 1 x 110), parameter 2 and the balance.
        // 10 x 0.04 is a tie between two singles and rounds to the even one,
        // just below 0.4: int(0.39999998 x 120) = 47.
        const GuestWrites want = pushes(s, {{5, 5, 40}, {5, 0, 8}, {5, 2, 47}, {5, 1, static_cast<u32>(-36)},
                                            {4, 5, 40}, {4, 0, 8}, {4, 2, 47}, {4, 1, 36}});
        const GuestDiff d = watch(s);
        race_sound_road_425a40(s, R, 5, 4);
        EXPECT_TRUE(d.wrote(want));
    }
    flush();
    dead_queue();
    s.put32(R + 0x54, 2);  // gravel
    {
        // A new id: channel 5 silenced first, then the gravel's id, gain
        // 0.5, the same strength; channel 4 holds its values and pushes
        // nothing.
        const GuestWrites want = pushes(s, {{5, 0, 0}, {5, 2, 0}, {5, 5, 41}, {5, 0, 4}, {5, 2, 47}});
        const GuestDiff d = watch(s);
        race_sound_road_425a40(s, R, 5, 4);
        EXPECT_TRUE(d.wrote(want));
    }
    // No surface in the table: only silence.
    flush();
    dead_queue();
    s.put32(R + 0x54, 0x80);
    {
        const GuestWrites want = pushes(s, {{5, 0, 0}, {5, 2, 0}});
        const GuestDiff d = watch(s);
        race_sound_road_425a40(s, R, 5, 4);
        EXPECT_TRUE(d.wrote(want));
    }
}

// Wheels that all grip (value B at 0.999 and above) give a skid of K = 0
// and balance 0; a slow car or a car event silences it.
TEST_F(CarSoundsTest, SkidWithGrippingWheelsHasZeroStrengthAndBalance) {
    race_sound_set_ics_4247b0(s, 3, 2, 5);
    race_sound_set_ics_4247b0(s, 3, 1, 5);
    putf(R + 0x30, 1.0f);
    for (u32 wh = 0; wh < 4; ++wh) putf(R + 0x54 + 24 * wh + 16, wh == 0 ? 0.999f : 1.0f);
    s.put32(R + 0x54, 0x400);
    {
        // Volume int(sqrt(0.7) x 0.09 x 151.2), strength and balance 0.
        const GuestWrites want = pushes(s, {{3, 0, 11}, {3, 2, 0}, {3, 1, 0}});
        const GuestDiff d = watch(s);
        race_sound_skid_4260e0(s, R, 3);
        EXPECT_TRUE(d.wrote(want));
    }

    putf(R + 0x54 + 16, 0.5f);  // wheel 0 slides
    {
        // K = 0.5, all on the left; the volume stays.
        const GuestWrites want = pushes(s, {{3, 2, 63}, {3, 1, static_cast<u32>(-62)}});
        const GuestDiff d = watch(s);
        race_sound_skid_4260e0(s, R, 3);
        EXPECT_TRUE(d.wrote(want));
    }
    s.put32(R + 0xC8, 1);
    {
        const GuestWrites want = pushes(s, {{3, 0, 0}, {3, 2, 0}});  // silence: the balance stays
        const GuestDiff d = watch(s);
        race_sound_skid_4260e0(s, R, 3);
        EXPECT_TRUE(d.wrote(want));
    }
}

// The wall sound starts at intensity 1 and decays by 0.05 a call; its id
// turns -1 on the call that takes it below 0.
TEST_F(CarSoundsTest, WallSoundDecaysAndEnds) {
    putf(R + 0x30, 1.0f);
    s.put32(R + 0x3C, 1);
    s.put32(R + 0x38, 1);
    {
        // The wall entry's id and gain int(0.75 x 127), intensity 1 and the
        // pan of side 1, int(-0.6 x 63); the wall state holds them.
        GuestWrites want = pushes(s, {{6, 5, 60}, {6, 0, 95}, {6, 2, 127}, {6, 1, static_cast<u32>(-37)}});
        want.u32(kWall, 60).f32(kWall + 4, 0.75f).f32(kWall + 8, -0.6f).f32(kWall + 12, 1.0f);
        const GuestDiff d = watch(s);
        race_sound_wall_4264c0(s, R, 6);
        EXPECT_TRUE(d.wrote(want));
    }
    s.put32(R + 0x3C, 0);
    float previous = 1.0f;
    int call = 0;
    while (call < 40) {
        flush();
        race_sound_wall_4264c0(s, R, 6);
        ++call;
        const float now = s.f32(kWall + 12);
        if (s.i32(kWall) < 0) {
            EXPECT_LT(previous, 0.05f);
            EXPECT_EQ(now, 0.0f);
            break;
        }
        EXPECT_NEAR(previous - now, 0.05f, 1e-5f) << call;
        EXPECT_EQ(channel_value(s, 6, 2), static_cast<u32>(now * 127.0f)) << call;
        previous = now;
    }
    EXPECT_GE(call, 20);
    EXPECT_LE(call, 21);
    EXPECT_EQ(channel_value(s, 6, 2), 0u);
    // The physical-work bit takes the gain to 1.
    s.put32(R + 0x3C, 1);
    s.put32(R + 0x50, 1);
    {
        // The id comes back; the channel still names it and keeps its pan.
        GuestWrites want = pushes(s, {{6, 0, 127}, {6, 2, 127}});
        want.u32(kWall, 60).f32(kWall + 4, 1.0f).f32(kWall + 12, 1.0f);
        const GuestDiff d = watch(s);
        race_sound_wall_4264c0(s, R, 6);
        EXPECT_TRUE(d.wrote(want));
    }
}

// Equal velocities along the line between the cars: no Doppler shift.
TEST_F(CarSoundsTest, EqualVelocitiesGiveNoDopplerShift) {
    const u32 n = kNearRecords;
    s.put32(n, World::car_address(9));
    for (u32 k = 0; k < 3; ++k) {
        putf(n + 4 + 4 * k, k == 0 ? 10.0f : 0.0f);
        putf(n + 16 + 4 * k, k == 0 ? 5.0f : 0.0f);
        putf(R + 0x0C + 4 * k, k == 0 ? 5.0f : 0.0f);
    }
    putf(n + 28, 5.0f);
    putf(n + 32, 0.5f);
    putf(n + 36, 500.0f);
    s.put32(R + 0x18, World::kPlayer + 0x70);
    w.putf(8, 0x70, 1.0f);
    race_sound_set_ics_4247b0(s, 10, 3, 7);
    race_sound_set_ics_4247b0(s, 10, 4, 7);
    race_sound_enemy_426b10(s, w.world, 10, R, n, 20.0f, 1.0f);
    EXPECT_EQ(channel_value(s, 10, 3), 0u);
    EXPECT_EQ(channel_value(s, 10, 4), 0u);
    EXPECT_EQ(channel_value(s, 10, 2), 5u);
    EXPECT_EQ(channel_value(s, 10, 1), 63u);
    EXPECT_GT(channel_value(s, 10, 0), 0u);

    // Approaching at 34 units: a higher pitch.
    putf(R + 0x0C, 39.0f);
    race_sound_enemy_426b10(s, w.world, 10, R, n, 20.0f, 1.0f);
    EXPECT_EQ(channel_value(s, 10, 3), 4u);  // int(log2(379/345) x 2.5 x 12)

    putf(n + 28, 25.0f);  // out of range: silent
    race_sound_enemy_426b10(s, w.world, 10, R, n, 20.0f, 1.0f);
    EXPECT_EQ(channel_value(s, 10, 0), 0u);
    EXPECT_EQ(channel_value(s, 10, 2), 0u);
    putf(n + 28, 5.0f);

    // A NaN in any one component of either car's place or velocity writes
    // nothing: no channel word, no push.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const u32 at : {R + 0x00, R + 0x04, R + 0x08, R + 0x0C, R + 0x10, R + 0x14, n + 4, n + 8, n + 12, n + 16,
                         n + 20, n + 24}) {
        const float kept = s.f32(at);
        putf(at, nan);
        race_sound_set_ics_4247b0(s, 10, 3, 7);
        race_sound_set_ics_4247b0(s, 10, 1, 7);
        const GuestDiff d = watch(s);
        race_sound_enemy_426b10(s, w.world, 10, R, n, 20.0f, 1.0f);
        EXPECT_TRUE(d.wrote(GuestWrites())) << std::hex << at;
        putf(at, kept);
    }
}

struct PassingTest : CarSoundsTest {
    void SetUp() override {
        CarSoundsTest::SetUp();
        w.putf(8, 0x28, 1.0f);  // the player heads along +z
        w.put16(8, 0x260, 10);
        place(9, 1.0f, 1);    // behind on the right, group 1
        place(10, -1.0f, 0);  // behind on the left, group 0
    }
    void place(u32 slot, float x, u32 group) {
        w.flags[slot] = 2;
        w.putf(slot, 0x14, x);
        w.putf(slot, 0x1C, -5.0f);
        w.put16(slot, 0x260, 9);
        w.put(slot, 0x31C, group);
    }
};

// One passing sound a frame: the side decides between the group's two
// words, and a car is whooshed once until it gets ahead again.
TEST_F(PassingTest, OnePassingSoundAFrameBySide) {
    // Frame by frame: the one car whooshed sets its flag and queues its
    // command at the ring's write index, which advances; the third frame
    // has no car left to whoosh.
    const struct {
        u32 flag;  // the slot's passing flag set, 0: none
        u32 command;
    } frames[] = {{kPassing, 0x402}, {kPassing + 4, 0x401}, {0, 0}};  // word 94 (c <= 0), then word 93 (c > 0)
    for (const auto& f : frames) {
        const GuestDiff d = watch(s);
        const u32 at = s.u32(kSeWrite);
        race_sound_passing_426f50(s, w.world, r, World::kPlayer, R);
        GuestWrites want;
        if (f.flag != 0) want.u32(f.flag, 1).u32(kSeSlots + 4 * at, f.command).u32(kSeWrite, (at + 1) % kSeEntries);
        EXPECT_TRUE(d.wrote(want)) << std::hex << f.command;
    }
    race_sound_flush_se_4249a0(s, r);
    EXPECT_EQ(r.effects, (std::vector<u32>{0x402, 0x401}));
    // Car 9 three ahead again: its flag clears; slot 10 closing clears too.
    w.put16(9, 0x260, 13);
    w.flags[10] = 1;
    const GuestDiff d = watch(s);
    race_sound_passing_426f50(s, w.world, r, World::kPlayer, R);
    EXPECT_TRUE(d.wrote(GuestWrites().u32(kPassing, 0).u32(kPassing + 4, 0)));
}

TEST_F(PassingTest, SkipsAndRefusals) {
    w.put(9, 0x2F0, 2);  // a car in a car event
    r.network = 1;
    w.put(10, 0xD14, 3);  // a network car in a network race
    {
        // Both skipped: no flag, no command queued.
        const GuestDiff d = watch(s);
        race_sound_passing_426f50(s, w.world, r, World::kPlayer, R);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    w.put(9, 0x2F0, 0);
    w.put(9, 0x31C, 5);  // word 102: past the table
    {
        const GuestDiff d = watch(s);
        EXPECT_EQ(error_of([](CarSoundsTest& t) { race_sound_passing_426f50(t.s, t.w.world, t.r, World::kPlayer, R); }),
                  "race sound table read outside 623EA4..624037");
        EXPECT_TRUE(d.wrote(GuestWrites()));  // refused before its flag is set
    }
    w.world.cars[9] = {};
    {
        const GuestDiff d = watch(s);
        EXPECT_EQ(error_of([](CarSoundsTest& t) { race_sound_passing_426f50(t.s, t.w.world, t.r, World::kPlayer, R); }),
                  "race sound: car event work not provided");
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
}

// The two nearest cars of the group fill the near-car records; a record
// keeps its car while it stays among the two nearest.
TEST_F(CarSoundsTest, NearCarsWithATableAndWithout) {
    // Each car's fields its own, so a record filled from another car shows.
    for (u32 slot : {9u, 10u, 11u, 12u}) {
        w.flags[slot] = 2;
        w.put(slot, 0x00, slot - 8);
        w.car(slot)[0x04] = slot == 12 ? 0 : 1;  // slot 12 is not a sounding car
        for (u32 k = 0; k < 3; ++k) w.putf(slot, 0x14 + 4 * k, static_cast<float>(slot) + 0.25f * k);
        w.putf(slot, 0x20, 1.0f);
        w.putf(slot, 0x24, static_cast<float>(slot) * 0.5f);
        w.putf(slot, 0x28, -2.0f);
        w.put(slot, 0x34, 255);
        w.put(slot, 0x48, 1000 * slot);
    }
    // A near-car record of `slot`'s car at `distance`: every field but the
    // last word, the car's too unless the record kept it.
    const auto record = [&](GuestWrites& want, u32 at, u32 slot, float distance, bool kept = false) {
        if (!kept) want.u32(at, World::car_address(slot));
        for (u32 k = 0; k < 3; ++k) want.f32(at + 4 + 4 * k, static_cast<float>(slot) + 0.25f * k);
        want.f32(at + 16, 60.2f).f32(at + 20, static_cast<float>(static_cast<double>(slot * 0.5f) * 60.2f));
        want.f32(at + 24, -2.0f * 60.2f);
        want.f32(at + 28, distance).f32(at + 32, 1.0f).f32(at + 36, static_cast<float>(1000 * slot));
    };
    // The group's two records hold a pattern before each call, so every
    // field written shows and the last word stays; their cars stay, as the
    // choice reads them.
    const auto pattern = [&] {
        for (u32 k = 0; k < 88; ++k)
            if (k % 44 >= 4) s.bytes.at(kNearRecords - RaceSoundState::kBase + k) = 0xA5;
    };
    pattern();
    {
        const GuestDiff d = watch(s);
        EXPECT_EQ(error_of([](CarSoundsTest& t) { race_sound_near_cars_4267c0(t.s, t.w.world, R, World::kPlayer, 0); }),
                  "race sound: distance table 802AF0 not provided");
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    w.distances.assign(24, 100.0f);
    w.distances[1] = 30.0f, w.distances[2] = 10.0f, w.distances[3] = 20.0f, w.distances[4] = 1.0f;
    w.bind();
    {
        const GuestDiff d = watch(s);
        race_sound_near_cars_4267c0(s, w.world, R, World::kPlayer, 0);
        EXPECT_EQ(s.f32(kNearRecords + 16), 60.2f);
        EXPECT_EQ(s.f32(kNearRecords + 32), 1.0f);  // 255 / 255
        GuestWrites want;
        record(want, kNearRecords, 10, 10.0f);
        record(want, kNearRecords + 44, 11, 20.0f);
        EXPECT_TRUE(d.wrote(want));
    }

    w.distances[1] = 5.0f;  // car 9 comes closest
    pattern();
    {
        const GuestDiff d = watch(s);
        race_sound_near_cars_4267c0(s, w.world, R, World::kPlayer, 0);
        EXPECT_EQ(s.u32(kNearRecords), World::car_address(10));  // kept
        GuestWrites want;
        record(want, kNearRecords, 10, 10.0f, true);
        record(want, kNearRecords + 44, 9, 5.0f);
        EXPECT_TRUE(d.wrote(want));
    }

    w.distances.resize(3);  // car 3's entry is past the table
    w.bind();
    {
        const GuestDiff d = watch(s);
        EXPECT_EQ(error_of([](CarSoundsTest& t) { race_sound_near_cars_4267c0(t.s, t.w.world, R, World::kPlayer, 0); }),
                  "race sound: distance table 802AF0 not provided");
        EXPECT_TRUE(d.wrote(GuestWrites()));  // refused before any record is touched
    }
}

// The car event word picks the event sound and whether the skid stays
// silent; the cycle queues the event sound's command.
TEST_F(CarSoundsTest, CarEventsChooseTheEventSound) {
    const struct {
        u32 k, c, flag, index;
    } cases[] = {{1, 112, 1, 1}, {2, 1, 0, 3}, {3, 41, 1, 6}, {5, 45, 0, 4}, {7, 47, 1, 5}, {7, 46, 1, 0}, {12, 0, 0, 0},
                 // Each kind's sound needs its own code; the quiet kinds raise no flag.
                 {1, 111, 1, 0}, {2, 0, 0, 0}, {3, 40, 1, 0}, {5, 44, 0, 0}, {13, 0, 0, 0}, {15, 0, 0, 0},
                 {17, 0, 0, 0}, {18, 0, 0, 0}, {19, 0, 0, 0}, {20, 0, 1, 0}, {3, 112, 1, 0}};
    // One call first fills the record; from then on only the event words
    // differ between the calls, so each call's whole difference is its
    // flag and index where they change.
    race_sound_car_param_4256f0(s, w.world, R, World::kPlayer);
    for (const auto& k : cases) {
        w.put(8, 0x2F0, 2 | k.k << 2);
        w.put(8, 0x2F4, k.c);
        const u32 flag = s.u32(R + 0xC8), index = s.u32(R + 0xCC);
        const GuestDiff d = watch(s);
        race_sound_car_param_4256f0(s, w.world, R, World::kPlayer);
        GuestWrites want;
        if (k.flag != flag) want.u32(R + 0xC8, k.flag);
        if (k.index != index) want.u32(R + 0xCC, k.index);
        EXPECT_TRUE(d.wrote(want)) << k.k;
        EXPECT_EQ(s.u32(R + 0xC8), k.flag) << k.k;
        EXPECT_EQ(s.u32(R + 0xCC), k.index) << k.k;
    }
    // Without its bit 1 the event word is no event at all.
    w.put(8, 0x2F0, 1 << 2);
    w.put(8, 0x2F4, 112);
    race_sound_car_param_4256f0(s, w.world, R, World::kPlayer);
    EXPECT_EQ(s.u32(R + 0xC8), 0u);
    EXPECT_EQ(s.u32(R + 0xCC), 0u);
    w.put(8, 0x2F0, 2 | 3 << 2);
    w.put(8, 0x2F4, 41);
    race_sound_car_425100(s, w.world, r);
    race_sound_flush_se_4249a0(s, r);
    EXPECT_EQ(r.effects, (std::vector<u32>{0x306}));
}

TEST_F(CarSoundsTest, CarParametersScaleAndTakeTheLandingTimer) {
    w.putf(8, 0x20, 0.5f);
    w.put(8, 0x34, 128);
    w.put(8, 0x48, 7000);
    w.putf(8, 0x1CC, 0.25f);
    w.putf(8, 0x2C8, 1.0f);  // value L is dropped
    w.put(8, 0xD9C, 30);
    // Every other field the record copies holds its own value, so a field
    // taken from its neighbour's source, or narrowed, shows.
    w.put(8, 0x14, 0x11223344), w.put(8, 0x18, 0x55667788), w.put(8, 0x1C, 0x99AABBCC);
    w.putf(8, 0x24, 0.25f), w.putf(8, 0x28, -0.75f);
    w.put(8, 0x38, 64);
    w.putf(8, 0x1C4, 0.75f);
    w.put(8, 0x280, 0xF3F2F1F0);  // the wall side is the byte +0x281
    w.put(8, 0x2A8, 0x2A8);
    w.put(8, 0x208, 4);
    w.put(8, 0x10, 0xE3E2E1E0);  // the byte +0x13
    w.putf(8, 0xE68, 1.5f);
    w.physical[0x244] = 0x10;
    for (u32 wh = 0; wh < 4; ++wh) {
        const u32 block = 0x330 + 0xF4 * wh;
        w.put(8, 0x24C + 4 * wh, 0x100u << wh);
        const std::int16_t i16 = static_cast<std::int16_t>(-5 - static_cast<int>(wh));
        std::memcpy(w.physical.data() + block + 0x16, &i16, 2);
        const float a = 0.125f * static_cast<float>(wh + 1), b = 0.5f + 0.0625f * static_cast<float>(wh), f0 = 3.0f + wh;
        std::memcpy(w.physical.data() + block + 0x08, &a, 4);
        std::memcpy(w.physical.data() + block + 0x0C, &b, 4);
        std::memcpy(w.physical.data() + block + 0x00, &f0, 4);
    }
    std::memcpy(w.physical.data() + 0x330 + 2 * 0xF4 + 0x0C, "\0\0\x80\x3f", 4);  // wheel 2 B = 1
    // The record holds distinct bytes, so the moves of the previous drive
    // level and surfaces, and each zero stored, show.
    for (u32 k = 0; k < 208; ++k) s.bytes.at(R - RaceSoundState::kBase + k) = static_cast<std::uint8_t>(0x40 + k);
    const u32 drive_before = s.u32(R + 0x20);
    std::array<u32, 4> surface_before{};
    for (u32 wh = 0; wh < 4; ++wh) surface_before[wh] = s.u32(R + 0x54 + 24 * wh);
    const GuestDiff d = watch(s);
    race_sound_car_param_4256f0(s, w.world, R, World::kPlayer);
    {
        const float g = 1.0f - 30.0f * 0.016611295f;
        GuestWrites want;
        want.u32(R + 0x00, 0x11223344).u32(R + 0x04, 0x55667788).u32(R + 0x08, 0x99AABBCC);
        want.f32(R + 0x0C, 30.0f).f32(R + 0x10, 15.0f).f32(R + 0x14, -45.0f);
        want.u32(R + 0x18, World::kPlayer + 0x70).f32(R + 0x1C, 7000.0f).f32(R + 0x20, 0.5f).u32(R + 0x24, drive_before);
        want.f32(R + 0x28, 0.25f).f32(R + 0x30, 45.0f).f32(R + 0x34, 0.0f);
        want.u32(R + 0x38, 0xF1).u32(R + 0x3C, 0x2A8).u32(R + 0x40, 4).u32(R + 0x44, 5).u32(R + 0x48, 0xE3);
        want.f32(R + 0x4C, 1.5f).u32(R + 0x50, 1);
        for (u32 wh = 0; wh < 4; ++wh) {
            const u32 e = R + 0x54 + 24 * wh;
            const float b = wh == 2 ? 1.0f : 0.5f + 0.0625f * static_cast<float>(wh);
            want.u32(e, 0x100u << wh).u32(e + 4, surface_before[wh]).u32(e + 8, static_cast<u32>(-5 - static_cast<int>(wh)));
            want.f32(e + 12, wh >= 2 ? s.f32(e + 12) : 0.125f * static_cast<float>(wh + 1));
            want.f32(e + 16, wh >= 2 ? g : b).f32(e + 20, 3.0f + wh);
        }
        want.u32(R + 0xC8, 0).u32(R + 0xCC, 0);
        EXPECT_TRUE(d.wrote(want));
    }
    EXPECT_EQ(s.f32(R + 0x0C), 30.0f);
    EXPECT_EQ(s.f32(R + 0x20), 0.5f);
    EXPECT_EQ(s.f32(R + 0x1C), 7000.0f);
    EXPECT_EQ(s.f32(R + 0x34), 0.0f);
    EXPECT_EQ(s.u32(R + 0x44), 5u);
    EXPECT_EQ(s.u32(R + 0x18), World::kPlayer + 0x70);
    const float g = 1.0f - 30.0f * 0.016611295f;
    for (u32 wh = 2; wh < 4; ++wh) {
        EXPECT_FLOAT_EQ(s.f32(R + 0x54 + 24 * wh + 16), g);
        EXPECT_FLOAT_EQ(s.f32(R + 0x54 + 24 * wh + 12), 1.0f - g);
    }
    w.put(8, 0x34, 0);
    race_sound_car_param_4256f0(s, w.world, R, World::kPlayer);
    EXPECT_EQ(s.f32(R + 0x24), 0.5f);  // the previous drive level
}

std::uint64_t fnv(std::uint64_t h, u32 v) {
    for (int k = 0; k < 4; ++k) h = (h ^ ((v >> (8 * k)) & 0xFF)) * 0x100000001B3ull;
    return h;
}

// 600 frames of a race: the player drives past three cars with changing
// surfaces, a wall touch and car events; every ICS parameter and effect
// sent is hashed.
std::uint64_t race_run() {
    fill_tables();
    auto state = std::make_unique<RaceSoundState>();
    RaceSoundState& s = *state;
    auto world = std::make_unique<World>();
    World& w = *world;
    Recorder r;
    w.world.mode = 16;
    w.put(8, 0x68, 4);
    r.kinds[4] = 17;
    w.distances.assign(4 * 24, 50.0f);
    for (u32 slot : {9u, 10u, 11u}) {
        w.flags[slot] = 2;
        w.put(slot, 0x00, slot - 8);
        w.car(slot)[0x04] = slot == 11 ? 0 : 1;  // cars 9 and 10 sound their engines, car 11 is passed
        w.putf(slot, 0x14, (slot - 10) * 3.0f);
        w.putf(slot, 0x28, 0.3f);
        w.put(slot, 0x34, 180);
        w.put(slot, 0x48, 4000 + 500 * slot);
        w.put16(slot, 0x260, 20);
    }
    w.bind();
    race_sound_init_424650(s, w.world, r);
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (u32 frame = 0; frame < 600; ++frame) {
        const float t = static_cast<float>(frame);
        w.putf(8, 0x1C, t * 0.5f);
        w.putf(8, 0x28, 0.5f);
        w.putf(8, 0x1C4, 0.1f + t * 0.0005f);
        w.put(8, 0x34, (frame * 3) % 256);
        w.put(8, 0x48, 1000 + frame * 13);
        w.put(8, 0x208, 1 + frame / 150);
        w.put(8, 0x24C, frame % 200 < 100 ? 1 : 2);
        w.put(8, 0x250, frame % 160 < 90 ? 1 : 0x402);
        w.put(8, 0x2A8, frame % 97 < 5 ? 1 : 0);
        w.put(8, 0x2F0, frame % 250 == 0 ? 2 | 1 << 2 : 0);
        w.put(8, 0x2F4, 112);
        w.put16(8, 0x64, static_cast<std::uint16_t>(frame));
        w.put16(8, 0x260, static_cast<std::uint16_t>(frame / 20));
        for (u32 slot : {9u, 10u, 11u})
            w.distances[slot - 8] = std::fabs(t * 0.5f - 40.0f * static_cast<float>(slot - 8));
        w.bind();
        race_sound_control_424700(s, w.world, r);
    }
    // Every part of the car sound spoke: the engine, both road channels,
    // the skid, the wall, both enemy engines, the ambience, the event
    // sound and a passing sound.
    std::map<u32, u32> loud;
    for (const auto& [channel, value, command] : r.ics)
        if (command == 0x100 && value > 0) ++loud[channel];
    for (u32 channel : {0u, 3u, 4u, 5u, 6u, 10u, 11u}) EXPECT_GT(loud[channel], 0u) << channel;
    EXPECT_EQ(channel_value(s, 15, 5), 13u);
    EXPECT_NE(std::find(r.effects.begin(), r.effects.end(), 0x301u), r.effects.end());
    EXPECT_NE(std::find_if(r.effects.begin(), r.effects.end(), [](u32 e) { return e >= 0x400; }), r.effects.end());
    for (const auto& [channel, value, command] : r.ics) h = fnv(fnv(fnv(h, channel), value), command);
    for (u32 e : r.effects) h = fnv(h, e);
    h = fnv(h, static_cast<u32>(r.ics.size()));
    return fnv(h, static_cast<u32>(r.effects.size()));
}

TEST(RaceSoundRun, SixHundredModeSixteenFramesAreLockedAndRepeatable) {
    const std::uint64_t first = race_run();
    EXPECT_EQ(race_run(), first);
    EXPECT_EQ(first, 0x4baaf5e35c2e04adull) << std::hex << first;
}

}  // namespace
}  // namespace velora::platform
