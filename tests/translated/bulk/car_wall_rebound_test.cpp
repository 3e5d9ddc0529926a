// The wall response's rebound and crush over the car fixture: the heading
// relative to the wall, the trapped slow-down, the impact strength, the
// three ways to the rebound heading and the wall sound's hold-off; the crush
// thresholds, the crash kinds, the surface sound and the crash report.
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "car_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using cars::kPhys;
using cars::kPlayer;

constexpr std::uint32_t kWall = 0x780000 + 0x100;  // a direction (x, y, z) in the car block's free start
constexpr std::uint32_t kRecords = 0x79E000;  // past the car works, in the car block
constexpr std::uint32_t kTimer = 0x4A47F0, kAtan2 = 0x449330, kTrapped = 0x5036C0, kScale = 0x40F050;
constexpr std::uint32_t kStageOf = 0x44C940, kRouteOf = 0x451350, kAlongRoad = 0x503380, kSound = 0x424940;
constexpr std::uint32_t kCrash = 0x4A6EA0, kCourseEnd = 0x43D470, kReportSink = 0x49A650;

class WallReboundTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        vector_library();
        f.stand_in(kTimer, 0);
        // A 1 brings the slow-down in the rebound and the lower thresholds in the crush; with 0
        // neither applies.
        f.stand_in(kTrapped, 0, [this](TranslatedFixture&, const PcRaceCall&) { return trapped; });
        // Does the real scaling, destination first, because the slow-down test reads the velocity
        // this leaves behind.
        f.stand_in(kScale, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[1]);
            const float s = arg_f(c, 2);
            put_vec(c.args[0], {a[0] * s, a[1] * s, a[2] * s});
            return c.args[0];
        });
        // Adding 0x70 marks the value on its way: the 0x55 at +104 must reach kRouteOf as 0xC5,
        // which shows that one call's answer feeds the next.
        f.stand_in(kStageOf, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x70 + c.args[0]; });
        f.stand_in(kRouteOf, 0, [this](TranslatedFixture&, const PcRaceCall&) { return route; });
        // Leaves way 1 and the heading 0x1234 in the car that esi points to, so a test can tell
        // this result from a mirrored heading.
        f.stand_in(kAlongRoad, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.esi + 656, 1);
            fx.memory.put16(c.esi + 646, 0x1234);
            return 0u;
        });
        f.stand_in(kSound, 0);
        f.stand_in(kCrash, 0);
        // The high half is junk; a caller that took all of eax as the course's end would not get
        // 25 percent from position 50.
        f.stand_in(kCourseEnd, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xABCD00C8u; });  // ax 200
        f.stand_in(kReportSink, 0);
        put_vec(kWall, {1, 0, 0});
    }
    // The log is cleared first, so at(0) in a test means the first call of this run. An x87 value
    // left on the stack would show in fpu_top.
    TranslatedFixture::Result rebound() {
        f.calls.clear();
        const auto r = f.run(0x503A20, kPlayer, {kPhys}, kWall);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
        return r;
    }
    std::uint16_t u16(std::uint32_t a) const { return f.u16(a); }
    void put16(std::uint32_t a, std::uint32_t v) { f.memory.put16(a, static_cast<std::uint16_t>(v)); }
    std::uint32_t trapped = 0, route = 0;
};

// With m as the heading less the wall's angle, the rebound takes m x 5 / 4, truncated, off the
// heading. m 4 gives 4 - 5 = -1, or 0xFFFF; m -4 gives -4 + 5 = 1; m 7 gives 7 - 8, again 0xFFFF.
TEST_F(WallReboundTest, HeadingRelativeToTheWallAndTheMirroredRebound) {
    struct Case {
        const char* what;
        Vec wall;
        std::uint32_t road, heading;
        std::uint32_t rebound;  // +646
    };
    // (1, 0, 0): angle 0. (0, 0, 1): atan2(-1, +0) = -pi/2, -16384 units; a
    // road heading a half turn away flips it by 0x8000.
    const std::vector<Case> cases = {
        {"m 4", {1, 0, 0}, 0, 4, 0xFFFF},
        {"m -4", {1, 0, 0}, 0, 0xFFFC, 0xFFFC + 5},
        {"m 7: 35 / 4 truncates to 8", {1, 0, 0}, 0, 7, 0xFFFF},
        {"(0, 0, 1), the road along it", {0, 0, 1}, 0xC000, 0xC000 + 4, 0xC000 + 4 - 5},
        {"(0, 0, 1), the road against it", {0, 0, 1}, 0x4000, 0x4000 + 4, 0x4000 + 4 - 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_vec(kWall, c.wall);
        // The road decides which of the wall's two directions counts. With the road at 0x4000 the
        // wall's 0xC000 turns into 0x4000, so a heading of 0x4004 is again m 4.
        put16(kPlayer + 3404, c.road);
        put16(kPlayer + 352, c.heading);
        put16(kPlayer + 46, 0x100);
        // 0x43 must become 0x103: bit 0x40 goes, bit 0x100 comes and the low two bits stay.
        f.put32(kPlayer + 8, 0x40 | 0x3);
        f.put8(kPlayer + 644, 0);
        // Below the 100 from which a rebound may follow the road, so each case here takes the
        // mirrored way and stores 0 at +656.
        f.put32(kPlayer + 500, 50);
        f.put8(kPlayer + 3363, 5);
        putf(kPlayer + 452, 33.0f);
        rebound();
        EXPECT_EQ(u16(kPlayer + 646), c.rebound & 0xFFFF);
        EXPECT_EQ(f.u32(kPlayer + 656), 0u);
        EXPECT_EQ(f.u32(kPlayer + 8), 0x103u);
        // The rebound heading less the 0x100 at +46, wrapped to 16 bits: 0xFFFF gives 0xFEFF.
        EXPECT_EQ(u16(kPlayer + 648), (c.rebound - 0x100) & 0xFFFF);
        EXPECT_EQ(fl(kPlayer + 652), 33.0f);
        EXPECT_EQ(f.u8(kPlayer + 643), 30u);
        EXPECT_EQ(f.u8(kPlayer + 644), 36u);
        const PcRaceCall atan = f.calls_to(kAtan2).at(0);
        EXPECT_EQ(atan.args[0], std::bit_cast<std::uint32_t>(0.0f - c.wall[2])) << "0 - z: +0 for a z of 0";
        EXPECT_EQ(atan.args[1], std::bit_cast<std::uint32_t>(c.wall[0]));
        const PcRaceCall timer = f.calls_to(kTimer).at(0);
        EXPECT_EQ(timer.args[0], kPlayer);
        EXPECT_EQ(timer.args[1], 1u);
        const PcRaceCall trap = f.calls_to(kTrapped).at(0);
        EXPECT_EQ(trap.eax, kPlayer);
    }
}

// The way taken is stored at +656: 0 mirrored, 1 along the road, 2 speed-scaled. Following the
// road takes a speed of 100, no rebound running at +644, and either 0 at +92 or a route answer
// that allows it, as 0 does and 2 does not. A set word at +3576 leads to the speed-scaled way
// instead.
TEST_F(WallReboundTest, TheWayToTheReboundHeading) {
    struct Case {
        const char* what;
        std::uint32_t speed, place, route, running, speed_scaled;
        std::uint32_t how;
        bool asks_route;
    };
    const std::vector<Case> cases = {
        {"speed 99: mirrored", 99, 0, 0, 0, 0, 0, false},
        {"speed 100 on course type 0: along the road", 100, 0, 0, 0, 0, 1, false},
        {"speed 100, route 2: mirrored", 100, 1, 2, 0, 0, 0, true},
        {"speed 100, route 0: along the road", 100, 1, 0, 0, 0, 1, true},
        {"a rebound running: mirrored", 100, 0, 0, 3, 0, 0, false},
        {"speed-scaled", 100, 0, 0, 0, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.put32(kPlayer + 500, c.speed);
        f.put32(kPlayer + 92, c.place);
        f.put32(kPlayer + 104, 0x55);
        route = c.route;
        f.put8(kPlayer + 644, c.running);
        f.put32(kPlayer + 3576, c.speed_scaled);
        putf(kPlayer + 3516, 1.0f);
        putf(kPlayer + 452, 2.0f);
        putf(kPlayer + 620, 1.0f);  // g 2 > |h| 1
        put16(kPlayer + 352, 9);
        f.put8(kPlayer + 3363, 1);
        rebound();
        EXPECT_EQ(f.u32(kPlayer + 656), c.how);
        EXPECT_EQ(f.calls_to(kRouteOf).size(), c.asks_route ? 1u : 0u);
        if (c.asks_route) {
            const PcRaceCall stage = f.calls_to(kStageOf).at(0);
            EXPECT_EQ(stage.eax, 1u);
            EXPECT_EQ(stage.args[0], 0x55u);
            EXPECT_EQ(f.calls_to(kRouteOf).at(0).args[0], 0x70u + 0x55u);
        }
        if (c.how == 1) {
            const PcRaceCall along = f.calls_to(kAlongRoad).at(0);
            EXPECT_EQ(along.esi, kPlayer);
            EXPECT_EQ(along.edi & 0xFFFF, 9u) << "m in di";
            EXPECT_EQ(u16(kPlayer + 646), 0x1234u);
        } else {
            EXPECT_TRUE(f.calls_to(kAlongRoad).empty());
        }
    }
}

TEST_F(WallReboundTest, TrappedSlowDownImpactAndTheSoundsHoldOff) {
    // Trapped: r = 1 - (1 - 0.5) x 0.5 = 0.75 on the linear velocity and the speed.
    trapped = 1;
    putf(kPlayer + 3508, 0.5f);
    put_vec(kPhys + 92, {4, 8, -12});
    putf(kPlayer + 452, 40.0f);
    f.memory.put16(kPlayer + 100, 0x2345);
    f.registers.ebx = 0xB0B0B0B0;
    f.put8(kPlayer + 644, 0);
    // The impact is only ever raised here: 50 replaces this 10, but not the 60 set further down.
    f.put8(kPlayer + 642, 10);
    f.put8(kPlayer + 3363, 0);
    const auto r = rebound();
    EXPECT_EQ(vec(kPhys + 92), (Vec{3, 6, -9}));
    EXPECT_EQ(fl(kPlayer + 452), 30.0f);
    // The slowed speed and not the 40 it started from, so +652 is filled after the slow-down.
    EXPECT_EQ(fl(kPlayer + 652), 30.0f);
    EXPECT_EQ(f.calls_to(kTrapped).at(0).ebx, 0xB0B02345u) << "bx the course position, the rest kept";
    EXPECT_EQ(arg_f(f.calls_to(kScale).at(0), 2), 0.75f);
    // Impact: (1 - 0.5) x 100 = 50 over 10.
    EXPECT_EQ(f.u8(kPlayer + 642), 50u);
    // Hold-off 0: 60, and the sound 75 requested over the routine's own word.
    EXPECT_EQ(f.u8(kPlayer + 3363), 60u);
    ASSERT_EQ(f.calls_to(kSound).size(), 1u);
    EXPECT_EQ(f.calls_to(kSound).at(0).args[0], 75u);
    EXPECT_EQ(f.calls.back().address, kSound);
    (void)r;

    // A stronger impact kept; a running rebound leaves it alone; hold-off 5: silent.
    trapped = 0;
    f.put8(kPlayer + 642, 60);
    f.put8(kPlayer + 644, 0);
    f.put8(kPlayer + 3363, 5);
    rebound();
    EXPECT_EQ(f.u8(kPlayer + 642), 60u);
    EXPECT_TRUE(f.calls_to(kSound).empty());
    EXPECT_TRUE(f.calls_to(kScale).empty());
    EXPECT_EQ(f.u8(kPlayer + 3363), 5u);
    // An impact of 50 would beat this 1, but the last rebound is still counting, so the 1 stays.
    f.put8(kPlayer + 642, 1);
    // The hold-off is read as a signed byte, so 0xFF is not above 0 and does not silence the
    // sound.
    f.put8(kPlayer + 3363, 0xFF);  // -1: heard
    rebound();                     // +644 is 36 from the last one
    EXPECT_EQ(f.u8(kPlayer + 642), 1u);
    EXPECT_EQ(f.calls_to(kSound).size(), 1u);
}

// The speed-scaled heading on its own: toward the centre line when the
// distance reaches past the offset; at g = |h| the mirrored heading, the
// impact cleared.
TEST_F(WallReboundTest, SpeedScaledHeading) {
    struct Case {
        float offset;
        std::uint32_t how;
    };
    // g has to exceed |h|, not just reach it. g is 2 in all three cases: offset 1 takes the
    // speed-scaled way, while -2 and 2 only equal g and fall back to the mirrored heading.
    for (const Case& c : {Case{1.0f, 2}, Case{-2.0f, 0}, Case{2.0f, 0}}) {
        SCOPED_TRACE(c.offset);
        f.calls.clear();
        putf(kPlayer + 3516, 0.5f);
        putf(kPlayer + 452, 4.0f);  // g = 0.5 x 4 x 1 = 2
        putf(kPlayer + 620, c.offset);
        put16(kPlayer + 3404, 0x2000);
        put16(kPlayer + 352, 0x100);
        f.put8(kPlayer + 642, 9);
        f.registers.esi = kPlayer;
        f.put32(kPlayer + 656, 0x77);  // the way and the heading hold others
        put16(kPlayer + 646, 0x7777);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        // m is -4, passed as the 16-bit value 0xFFFC. Mirrored, it gives 0x100 + 5 = 0x105.
        const auto r = f.run(0x5033F0, 0, {static_cast<std::uint32_t>(-4) & 0xFFFF});
        f.registers.esi = 0x51515151;
        EXPECT_EQ(r.removed, 0u);
        test_support::GuestWrites wr;
        wr.u32(kPlayer + 656, c.how);
        if (c.how == 2) {
            // atan2(1, sqrt(3)) in units, truncated, on the road heading;
            // the counter at +642 kept.
            const float a = static_cast<float>(std::atan2(1.0, static_cast<double>(std::sqrt(3.0f))));
            const float units = static_cast<float>(static_cast<double>(a) * static_cast<double>(cars::kToAngle));
            wr.u16(kPlayer + 646, static_cast<std::uint16_t>((static_cast<std::uint32_t>(static_cast<std::int32_t>(units)) + 0x2000) & 0xFFFF));
            EXPECT_EQ(arg_f(f.calls_to(0x449380).at(0), 0), 3.0f);
        } else {
            wr.u16(kPlayer + 646, 0x105).u8(kPlayer + 642, 0);
            EXPECT_TRUE(f.calls_to(0x449380).empty());
        }
        EXPECT_TRUE(diff.wrote(wr));
    }
}

// SetUp leaves a car that is able to crash, with its gates open and its hold-off not set, so a
// test changes only the words its cases are about.
class WallCrushTest : public WallReboundTest {
protected:
    // The car goes in through esi, which is set for the run and given a filler again afterwards.
    // The angle is passed as its bits, so a NaN arrives as a NaN.
    TranslatedFixture::Result crush(float angle) {
        f.calls.clear();
        f.registers.esi = kPlayer;
        const auto r = f.run(0x5038D0, 0, {kPhys, std::bit_cast<std::uint32_t>(angle), kRecords});
        f.registers.esi = 0x51515151;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
        return r;
    }
    // Records are 16 bytes with the flags at +8, so record 1 has them at +24.
    void record_flags(std::uint32_t i, std::uint32_t flags) { f.put32(kRecords + 16 * i + 8, flags); }
    // A row of 32 bytes for each surface class, a word for each crash kind: class 2 with kind 1 is
    // at 64 + 4 = 68.
    void sounds(std::uint32_t surface, std::uint32_t kind, std::uint32_t sound) {
        f.put32(cars::kSurfaceSounds + 32 * surface + 4 * kind, sound);
    }
    void SetUp() override {
        WallReboundTest::SetUp();
        f.put32(kPlayer, 8);  // the player car's number
        // Bytes not named on the next line stay at 7. The 3 given to kind 9 already lies past the
        // jump table, which is what the last part of CrashReport relies on.
        std::vector<std::uint8_t> cases(0x100, 7);
        cases[1] = 0, cases[2] = 1, cases[5] = 2, cases[9] = 3;
        f.image(0x5036AB, cases);
        f.put32(0x780258, 0x11);
        f.put32(0x78024C, 0x22);
        f.put32(kPlayer + 92, 0);
        f.memory.put16(kPlayer + 100, 50);
        // Only the low half, 0x0123, is expected in the crash report.
        f.put32(kPlayer + 104, 0xAAAA0123);
        putf(kPlayer + 3684, 100.0f);  // a = int(100 x 3.6) = 360: thresholds 290 and 340
        putf(kPlayer + 3508, 0.0f);
    }
};

// The thresholds are 360 - 70 = 290 and 360 - 20 = 340, and each has to be exceeded, not met.
// Between them the angle decides: 0.5 or more is kind 5 and less is kind 2. NaN also gives kind 2,
// because a comparison with it is false. Past the second threshold the kind is 1.
TEST_F(WallCrushTest, ThresholdsAndKinds) {
    struct Case {
        const char* what;
        float gate712, gate760;
        std::uint32_t gate3576, trapped, speed;
        float angle;
        std::uint32_t kind;  // 0: no crash
    };
    const float kNaN = std::nanf("");
    const std::vector<Case> cases = {
        {"+712 of 0.0001", 0.0001f, 0, 0, 0, 400, 0, 0},
        {"+760 above 0", 0, 1, 0, 0, 400, 0, 0},
        {"+3576 set", 0, 0, 1, 0, 400, 0, 0},
        {"at the first threshold", 0, 0, 0, 0, 290, 0, 0},
        {"one more, a small angle", 0, 0, 0, 0, 291, 0.4f, 2},
        {"the steep angle itself", 0, 0, 0, 0, 291, 0.5f, 5},
        {"a NaN angle", 0, 0, 0, 0, 291, kNaN, 2},
        {"at the second", 0, 0, 0, 0, 340, 1.0f, 5},
        {"past the second, whatever the angle", 0, 0, 0, 0, 341, 0.0f, 1},
        {"trapped: 180", 0, 0, 0, 1, 180, 0, 0},
        {"trapped: 181", 0, 0, 0, 1, 181, 0, 2},
        {"trapped: past 350", 0, 0, 0, 1, 351, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putf(kPlayer + 712, c.gate712);
        putf(kPlayer + 760, c.gate760);
        f.put32(kPlayer + 3576, c.gate3576);
        trapped = c.trapped;
        f.put32(kPlayer + 500, c.speed);
        // A running hold-off silences the surface sound and the crash report, which leaves the
        // kind's own sound as the single one expected.
        f.put8(kPlayer + 3363, 9);
        const auto r = crush(c.angle);
        EXPECT_EQ(r.eax, c.kind != 0 ? 1u : 0u);
        // The three gates come first, so a gated car does not even reach the timer call.
        const bool gated = c.gate712 > 0 || c.gate760 > 0 || c.gate3576 != 0;
        EXPECT_EQ(f.calls_to(kTimer).size(), gated ? 0u : 1u);
        if (!gated) {
            EXPECT_EQ(f.calls_to(kTimer).at(0).args[1], 2u);
        }
        if (c.kind == 0) {
            EXPECT_TRUE(f.calls_to(kCrash).empty());
            continue;
        }
        const PcRaceCall crash = f.calls_to(kCrash).at(0);
        EXPECT_EQ(std::vector<std::uint32_t>(crash.args, crash.args + 4),
                  (std::vector<std::uint32_t>{kPlayer, c.kind, 0, 1}));
        // The kind's own sound, also while the hold-off runs; nothing else.
        ASSERT_EQ(f.calls_to(kSound).size(), 1u);
        EXPECT_EQ(f.calls_to(kSound).at(0).args[0], 200 + c.kind);
        EXPECT_TRUE(f.calls_to(kReportSink).empty());
    }
    // A negative first threshold is a very large one.
    putf(kPlayer + 712, 0.0f);
    putf(kPlayer + 760, 0.0f);
    f.put32(kPlayer + 3576, 0);
    trapped = 0;
    // 0 x 3.6 - 70 is -70, which read as unsigned is 4294967226, so even a speed of 5000 stays
    // below it.
    putf(kPlayer + 3684, 0.0f);
    f.put32(kPlayer + 500, 5000);
    EXPECT_EQ(crush(0).eax, 0u);
}

TEST_F(WallCrushTest, SurfaceSoundAndPointFlag) {
    trapped = 0;
    f.put32(kPlayer + 500, 341);  // kind 1
    struct Case {
        const char* what;
        std::int32_t count;
        std::vector<std::uint32_t> flags;
        std::uint32_t wall_word, surface;
        std::uint32_t table_sound;
        std::uint32_t point;
    };
    const std::vector<Case> cases = {
        {"no contact point: class 0", 0, {0x40}, 0, 0, 900, 0},
        {"class 2 from point 1", 3, {0x1, 0x40, 0x0}, 0x80000000u, 2, 902, 1},
        {"no mask matches: class 0", 2, {0x1, 0x2}, 0x20000000u, 0, 900, 1},
        {"a zero sound: none, the hold-off all the same", 1, {0x80}, 0x40000000u, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.put32(kPhys + 1676, static_cast<std::uint32_t>(c.count));
        // The first case writes a flag of 0x40 as well, but with a count of 0 the record must be
        // ignored.
        for (std::uint32_t i = 0; i < c.flags.size(); ++i) record_flags(i, c.flags[i]);
        f.put32(kPhys + 1648, c.wall_word);
        // Only the expected class has a sound, so a lookup in another row would find 0 and the
        // sound would be missing from the log.
        for (std::uint32_t s = 0; s < 8; ++s) sounds(s, 1, s == c.surface ? c.table_sound : 0);
        // Cleared for each case, because a crush leaves 60 here and that would hold back the next
        // case's surface sound.
        f.put8(kPlayer + 3363, 0);
        crush(0);
        EXPECT_EQ(f.calls_to(kCrash).at(0).args[2], c.point);
        std::vector<std::uint32_t> heard;
        for (const PcRaceCall& s : f.calls_to(kSound)) heard.push_back(s.args[0]);
        // The kind's own sound, 200 + 1, comes first; the surface sound follows if its table word
        // is not 0.
        std::vector<std::uint32_t> want = {201};
        if (c.table_sound != 0) want.push_back(c.table_sound);
        EXPECT_EQ(heard, want);
        EXPECT_EQ(f.u8(kPlayer + 3363), 60u);
    }
}

// The crash report: the player car only, outside the hold-off, with its
// progress in percent (50 of 200); the case byte of the kind picks the
// first call; a byte past the table is the jump table's fault.
TEST_F(WallCrushTest, CrashReport) {
    struct Case {
        std::uint32_t kind;
        std::vector<std::uint32_t> eaxes;  // each report call's eax
        bool edx_percent;
    };
    const float percent = 25.0f;
    // 0x11 and 0x22 are the words SetUp put at 0x780258 and 0x78024C, 0x0123 is the low half of
    // +104, and the percentage is 50 x 100 / 200.
    const std::vector<std::uint32_t> words = {0x11, 0x22, 0x0123, 1, std::bit_cast<std::uint32_t>(percent)};
    // Kinds 0 and 14 hold a 7 in the byte table and still must report once without a fault, so
    // they have to be sorted out before the table decides.
    for (const Case& c : {Case{1, {0, 0}, false}, Case{2, {1, 0}, true}, Case{5, {0}, false}, Case{0, {0}, false},
                          Case{14, {0}, false}}) {
        SCOPED_TRACE(c.kind);
        f.calls.clear();
        // A filler, so a percentage found in edx for kind 2 must have been put there by the
        // routine.
        f.registers.edx = 0xD0D0D0D0;
        const auto r = f.run(0x5035E0, 0, {c.kind}, kPlayer);
        EXPECT_EQ(r.removed, 0u);
        const std::vector<PcRaceCall> reports = f.calls_to(kReportSink);
        ASSERT_EQ(reports.size(), c.eaxes.size());
        for (std::uint32_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(std::vector<std::uint32_t>(reports[i].args, reports[i].args + 5), words) << i;
            if (i + 1 < reports.size()) {
                EXPECT_EQ(reports[i].eax, c.eaxes[i]) << i;
            }
        }
        if (c.edx_percent) {
            EXPECT_EQ(reports[0].edx, std::bit_cast<std::uint32_t>(percent));
        }
        EXPECT_EQ(f.calls_to(kCourseEnd).at(0).args[0], 0u);
    }
    std::string text;
    // The jump past the table arrives as an exception whose text names the routine. If nothing is
    // thrown, text stays empty and both checks below fail.
    try {
        f.run(0x5035E0, 0, {9}, kPlayer);
    } catch (const std::exception& e) {
        text = e.what();
    }
    EXPECT_NE(text.find("5035E0"), std::string::npos) << text;
    EXPECT_NE(text.find("jump table"), std::string::npos) << text;
    // Another car, or the hold-off running: nothing asked.
    f.calls.clear();
    // The hold-off is set only after this run, so here it is the other car alone that explains the
    // silence.
    f.run(0x5035E0, 0, {1}, cars::work(1));
    f.put8(kPlayer + 3363, 1);
    f.run(0x5035E0, 0, {1}, kPlayer);
    EXPECT_TRUE(f.calls.empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
