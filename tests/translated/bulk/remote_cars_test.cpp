// The bulk set's cars that another machine drives: the reset that arms the
// control and the path correction, the correction's gain and ground drop,
// and the remote control's tick through both of each pair of entries, with
// the network-car set behind the bulk set for the vector routines.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"
#include "translated/network_cars/network_cars_set.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;

constexpr u32 kCars = 0x0C400000, kModels = 0x650500, kGears = 0x5B3E08;
// Byte offsets into a car's work block. kPos, kVel, kPrevPos, kGainScale and kOffset each start
// three consecutive floats. kHistory starts runs of thirty floats, the x velocities at +0 and the
// z velocities at +240.
constexpr u32 kPos = 20, kVel = 32, kPrevPos = 364, kSpeed = 452, kWholeSpeed = 500, kEngine = 72, kBand = 52,
              kGainScale = 3516, kGainRest = 3544, kGain = 3548, kOffset = 3552, kHistory = 3748;
constexpr u32 kCarReset = 0x46F350, kIdentity = 0x40A060, kDisplayScene = 0x440BD0, kGroundQuery = 0x43EB60,
              kSaveTick = 0x4755C0, kNetworkPlace = 0x45ABC0, kSettle = 0x46E4B0, kGroundStep = 0x46E740,
              kShadow = 0x470360;
// kSettle is listed with the other callees, but SetUp skips it in the loop that stubs them, since
// its answer steers the tick and it needs a stub that returns the settled member.
const std::vector<u32> kTickCallees = {0x4A25F0, kShadow, 0x504E70, kSettle,  kGroundStep, 0x470570,
                                       0x470760, 0x4A2400, 0x4A2650, 0x4A2910, 0x4A2EE0};

u32 fbits(float v) { return std::bit_cast<u32>(v); }
// Work blocks lie 0x1200 bytes apart and SetUp maps four of them. The reset test uses car 0, the
// correction test car 1 and the tick tests car 2, while car 3 is the local player's, so a test can
// rewrite its own car without disturbing the one it is compared with.
u32 car_work(u32 i) { return kCars + 0x1200 * i; }

class RemoteCarTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.chain(platform::network_cars_functions);
        f.block(kCars, 0x1200 * 4);
        // This block holds the mode word at 0x780258 that the reset reads, and the next one the
        // pointer at 0x799D18 to the local player's car.
        f.block(0x780200, 0x100);
        f.block(0x799D00, 0x100);
        // Holds both the model table at 0x650500 and the record chain at 0x651000. It is writable,
        // so tests can change a model's engine factor or the end of the chain between ticks.
        f.block(0x650000, 0x2000);
        // 0xD0 words cover 0x628000 up to 0x628340, which takes in the highest constant set below,
        // at 0x628324. Words not set stay zero.
        std::vector<u32> page(0xD0, 0);
        const auto at = [&](u32 a, float v) { page[(a - 0x628000) / 4] = fbits(v); };
        at(0x628064, 0.5f), at(0x62806C, 1.0f), at(0x628070, 4294967296.0f), at(0x6280EC, 0.25f);
        at(0x6281F0, 0.1f), at(0x628248, 4.0f), at(0x6282C0, 10430.378f), at(0x628324, 2.0f);
        f.image32(0x628000, page);
        f.image32(0x5A29E0, {fbits(0.5f)});
        f.image32(0x5A460C, {fbits(100.0f)});
        f.image32(0x5A91BC, {fbits(1.0f / 30.0f)});
        f.image32(0x5B005C, {fbits(1.5f)});
        f.image32(0x5B4398, {fbits(1.0f)});
        f.image32(0x5C1C70, {fbits(0.5f)});
        f.image32(0x5C3688, {fbits(1.0f)});
        f.image32(0x5C368C, {fbits(-0.25f)});
        f.image32(0x619A34, {0});
        // Gear entries are five words (20 bytes) apart, so gears 0, 1 and 2 divide by 2.0, 4.0 and
        // 1e9. The last is that large so that a product above the signed 32-bit range still gives
        // a small quotient.
        f.image32(kGears, {fbits(2.0f), 0, 0, 0, 0, fbits(4.0f), 0, 0, 0, 0, fbits(1e9f)});
        // Model 1: engine factor 30, wheel divisor 0.5, its shadow record chain.
        const u32 m = kModels + 68;
        // Model records are 68 bytes long, so this is the record of model 1, the number ready()
        // puts in the car's byte +17. The chain runs from here to 0x651000 and on to 0x651100,
        // whose word at +4 decides whether the shadow routine is called.
        f.put32(m, 0x651000);
        f.put32(0x651000, 0x651100);
        f.put32(m + 4, 30);
        putf(m + 8, 0.5f);
        // The correction compares a car's +92 and +104 with those of this car before it looks for
        // the ground. 0x5151 is nonzero so that a zeroed car counts as being on another course
        // place.
        f.put32(0x799D18, car_work(3));  // the local player's car
        f.put32(car_work(3) + 104, 0x5151);
        for (const u32 a : {kCarReset, kIdentity, kSaveTick}) f.stand_in(a, 0);
        // A distinctive result, so the reset test can tell that eax still holds what this last
        // call returned.
        f.stand_in(kDisplayScene, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xD15Cu; });
        f.stand_in(kNetworkPlace, 0, [this](TranslatedFixture&, const PcRaceCall&) { return placed; });
        f.stand_in(kSettle, 0, [this](TranslatedFixture&, const PcRaceCall&) { return settled; });
        for (const u32 a : kTickCallees)
            if (a != kSettle) f.stand_in(a, 0);
        // The height 7.0 is written even when the query reports that it found nothing. A
        // correction that ignored the flag in the fifth argument would therefore move the car to
        // 7.0 and fail the test.
        f.stand_in(kGroundQuery, 0, [this](TranslatedFixture& t, const PcRaceCall& c) {
            t.memory.putf(c.args[1] + 4, 7.0f);
            t.put32(c.args[4], nothing_found ? 1u : 0u);
            return 0u;
        });
    }
    void put_vec(u32 a, float x, float y, float z) { putf(a, x), putf(a + 4, y), putf(a + 8, z); }
    std::vector<float> vec(u32 a) const { return {fl(a), fl(a + 4), fl(a + 8)}; }
    // The stubs read these through the captured this pointer at each call, so a test can change an
    // answer between runs without installing the stub again.
    u32 placed = 0, settled = 0;
    bool nothing_found = false;
};

// ---- Reset ------------------------------------------------------------------------------

TEST_F(RemoteCarTest, ResetArmsTheControlAndTheCorrection) {
    for (const u32 entry : {0x475E80u, 0x475F50u}) {
        for (const u32 mode : {4u, 2u}) {
            const u32 w = car_work(0);
            // The fill makes untouched fields recognisable: a field the reset should write must
            // lose the 0xCC pattern, and one it should leave must keep it.
            f.write(w, std::vector<std::uint8_t>(0x1000, 0xCC));
            f.put32(w, 7);
            f.put32(w + 3164, 0xCCCCCCCD);  // bit 0 set, for the reset to clear
            f.put32(0x780258, mode);
            // The car reset clears the flags and places the car.
            f.stand_in(kCarReset, 0, [w](TranslatedFixture& t, const PcRaceCall&) {
                // Clearing the flags here fixes the order of the steps. The 0x82 expected
                // afterwards survives only if the routine sets those bits after the car reset has
                // run.
                t.put32(w + 4, 0);
                // The three coordinates differ from the fill and from each other, so the copy
                // expected at +3368 is right only if it is taken after this call and in x, y, z
                // order.
                t.memory.putf(w + kPos, 3.0f), t.memory.putf(w + kPos + 4, 4.0f), t.memory.putf(w + kPos + 8, 5.0f);
                return 0u;
            });
            f.calls.clear();
            // Taken before the run, so the later wrote() check has the earlier memory to compare
            // with and also catches writes that no field check looks at.
            const auto reset = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(entry, 0, {w});
            EXPECT_EQ(r.removed, 0u);
            EXPECT_EQ(r.eax, 0xD15Cu) << "what the display-scene setter left";
            expect_log({{kCarReset, kAnyEcx, {w}},
                        {kIdentity, kAnyEcx, {w + 3216}},
                        {kIdentity, kAnyEcx, {w + 3280}},
                        {kDisplayScene, kAnyEcx, {7, 64}}});
            EXPECT_EQ(f.u32(w + 4), 0x82u);
            // Mode 4 starts this counter at 0 and mode 2 at 60. The tick test further down shows
            // it running down by one a tick.
            EXPECT_EQ(f.u16(w + 2914), mode == 4 ? 0u : 60u) << std::hex << entry << " mode " << mode;
            EXPECT_EQ(f.u16(w + 2916), 0u);
            EXPECT_EQ(f.u8(w + 2924), 0u);
            EXPECT_EQ(f.u8(w + 2925), 0u);
            EXPECT_EQ(f.u32(w + 3164), 0xCCCCCCCCu & ~1u);
            EXPECT_EQ(vec(w + 3368), (std::vector<float>{3.0f, 4.0f, 5.0f})) << "the position the reset left";
            EXPECT_EQ(fl(w + kGainRest), 1.5f);
            EXPECT_EQ(fl(w + kGain), 1.5f);
            EXPECT_EQ(vec(w + kGainScale), (std::vector<float>{1.0f, 1.0f, 1.0f}));
            EXPECT_EQ(f.u32(w + kOffset), 0xCCCCCCCCu) << "the correction offset is left";
            EXPECT_EQ(f.u32(w + kHistory), 0xCCCCCCCCu) << "the histories are left";
            // And nothing else of the work or elsewhere: the reset's flags and
            // place (its stand-in's writes), then the routine's own.
            test_support::GuestWrites wr;
            wr.u32(w + 4, 0x82)
                .u16(w + 2914, mode == 4 ? 0 : 60)
                .u16(w + 2916, 0)
                .u8(w + 2924, 0)
                .u8(w + 2925, 0)
                .u32(w + 3164, 0xCCCCCCCC)
                .f32(w + kGainRest, 1.5f)
                .f32(w + kGain, 1.5f);
            for (u32 i = 0; i < 3; ++i)
                wr.f32(w + kPos + 4 * i, 3.0f + static_cast<float>(i))
                    .f32(w + 3368 + 4 * i, 3.0f + static_cast<float>(i))
                    .f32(w + kGainScale + 4 * i, 1.0f);
            EXPECT_TRUE(reset.wrote(wr)) << std::hex << entry << " mode " << mode;
        }
    }
}

// ---- Path correction ----------------------------------------------------------------------

TEST_F(RemoteCarTest, PathCorrectionGainAndGround) {
    const u32 w = car_work(1);
    struct Case {
        const char* what;
        float vx, px, gain, rest;
        float gain_after;
    };
    // The gain moves toward its rest by at most 0.25 a call. From 2.0 that gives 1.75, but 1.1 is
    // only about 0.1 away, so it lands on the rest itself. The same float subtraction is written
    // out here because the result is compared exactly.
    const float relaxed = 1.1f - (1.1f - 1.0f);
    const std::vector<Case> cases = {
        // V (2,0,0), moved 5: W (3,0,0), k = trunc(3 / 2 + 0.5) = 2; relaxed by 0.25, less 2, clamped to 0.5.
        {"ahead: the step lowers the gain to its floor", 2.0f, 5.0f, 2.0f, 1.0f, 0.5f},
        // Moved -1: W (-3,0,0) against V, k = -2: 2.0 - 0.25 + 2.
        {"behind: the step raises the gain", 2.0f, -1.0f, 2.0f, 1.0f, 3.75f},
        {"raised past the ceiling", 2.0f, -5.0f, 3.0f, 1.0f, 4.0f},
        // Moved exactly by V: k = 0, the gain within the relaxation bounds reaches its rest.
        {"on course: relaxed to rest", 2.0f, 2.0f, 1.1f, 1.0f, relaxed},
        {"at the speed threshold the gain stays", 0.5f, 9.0f, 2.0f, 1.0f, 2.0f},
        // s = 0.75 is above the update speed but not the step speed: relaxation only.
        {"slow: no whole-number step", 0.75f, 9.0f, 2.0f, 1.0f, 1.75f},
    };
    // W is the distance moved less the velocity, plus the last offset. The quotient W / V is
    // rounded to the nearest whole number, with halves away from zero: 1.5 gives 2 and -1.5 gives
    // -2. The gain is relaxed first, then loses that number, then is held between 0.5 and 4.0.
    for (const Case& c : cases) {
        f.write(w, std::vector<std::uint8_t>(0x1000, 0));
        put_vec(w + kVel, c.vx, 0.0f, 0.0f);
        put_vec(w + kPos, c.px, 1.0f, 0.0f);
        put_vec(w + kPrevPos, 0.0f, 1.0f, 0.0f);
        putf(w + kGain, c.gain);
        putf(w + kGainRest, c.rest);
        // The scale's y and z are 9 so that picking the wrong component would show in the x
        // offset, which should use 0.5.
        put_vec(w + kGainScale, 0.5f, 9.0f, 9.0f);
        f.calls.clear();
        const auto r = f.run(0x49F860, 0, {w});
        EXPECT_EQ(r.removed, 0u) << c.what;
        EXPECT_EQ(fl(w + kGain), c.gain_after) << c.what;
        // The offset is the velocity times the new gain times the scale. In the first case 0.5 x
        // 0.5 = 0.25, so the offset is 2 x 0.25 = 0.5 and the car ends at 5.5.
        const float share = c.gain_after * 0.5f;
        EXPECT_EQ(vec(w + kOffset), (std::vector<float>{c.vx * share, 0.0f, 0.0f})) << c.what;
        EXPECT_EQ(fl(w + kPos), c.px + c.vx * share) << c.what;
        EXPECT_TRUE(f.calls_to(kGroundQuery).empty()) << c.what << ": another course place";
    }

    // The last offset enters the next call's distance: moved 5 at 2 a tick with an offset of -3 is W (0,0,0).
    f.write(w, std::vector<std::uint8_t>(0x1000, 0));
    put_vec(w + kVel, 2.0f, 0.0f, 0.0f);
    put_vec(w + kPos, 5.0f, 0.0f, 0.0f);
    put_vec(w + kOffset, -3.0f, 0.0f, 0.0f);
    putf(w + kGain, 1.0f), putf(w + kGainRest, 1.0f), putf(w + kGainScale, 1.0f);
    f.run(0x49F860, 0, {w});
    // The old offset has to be read before it is overwritten. Without it W would be (3,0,0), the
    // whole-number step 2, and the gain would fall to its floor of 0.5.
    EXPECT_EQ(fl(w + kGain), 1.0f);

    // On the local player's course place the car is dropped onto the ground.
    for (const bool none : {false, true}) {
        nothing_found = none;
        f.write(w, std::vector<std::uint8_t>(0x1000, 0));
        // A speed of 0.25 is under the update threshold, so the gain stays 1 and x moves by
        // exactly 0.25. The drop to the ground still happens at such a speed.
        put_vec(w + kVel, 0.25f, 0.0f, 0.0f);
        put_vec(w + kPos, 1.0f, 2.0f, 3.0f);
        putf(w + kGain, 1.0f), putf(w + kGainScale, 1.0f);
        f.put32(w + 104, 0x5151);
        f.calls.clear();
        f.run(0x49F860, 0, {w});
        const auto q = f.calls_to(kGroundQuery);
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].args[0], 1024u);
        EXPECT_EQ(q[0].args[2], 0u);
        EXPECT_EQ(q[0].args[3], 0u);
        EXPECT_EQ(vec(w + kPos), (std::vector<float>{1.25f, none ? 2.0f : 7.0f, 3.0f})) << none;
    }
    // Only +92 changes and +104 still matches the local player's car, so this shows that both must
    // agree before the ground is queried.
    f.put32(w + 92, 1);
    f.calls.clear();
    f.run(0x49F860, 0, {w});
    EXPECT_TRUE(f.calls_to(kGroundQuery).empty()) << "the course type differs";
}

// ---- Remote control tick ----------------------------------------------------------------------

class RemoteTick : public RemoteCarTest {
protected:
    // A car of model 1 in gear 1 moving at (0.75, 0, 1), on another course
    // place than the local player's car, gain 1 and scale 1.
    u32 ready() {
        // Rewrites the car, the stub answers and the call log, so a test can call it again in a
        // loop. It does not restore the model record or the shadow chain, which a test that
        // changes them must set itself.
        const u32 w = car_work(2);
        f.write(w, std::vector<std::uint8_t>(0x1200, 0));
        f.put8(w + 17, 1);
        f.put32(w + 804, 1);
        put_vec(w + kPos, 10.0f, 20.0f, 30.0f);
        put_vec(w + kVel, 0.75f, 0.0f, 1.0f);
        // Only the first float of the scale is set, yet the first tick test expects a nonzero z
        // offset, so that one float scales z as well as x.
        putf(w + kGain, 1.0f), putf(w + kGainRest, 1.0f), putf(w + kGainScale, 1.0f);
        putf(w + 768, 5.0f);
        f.put32(w + 92, 1);
        placed = 0, settled = 0;
        f.calls.clear();
        return w;
    }
    void tick(u32 entry, u32 w) { EXPECT_EQ(f.run(entry, 0, {w}).removed, 0u); }
};

TEST_F(RemoteTick, CarriedByItsVelocityWithAHistoryAndItsAverage) {
    for (const u32 entry : {0x4758C0u, 0x475F60u}) {
        u32 w = ready();
        // Each slot gets its own value, so a shift by one slot can be told from a history that
        // stayed put or was filled with one value. The last one, 0.29, drops out.
        for (u32 j = 0; j < 30; ++j) putf(w + kHistory + 4 * j, 0.01f * static_cast<float>(j));
        tick(entry, w);
        // Carried by its velocity, then by the correction's offset.
        EXPECT_EQ(vec(w + kPos), (std::vector<float>{10.75f + fl(w + kOffset), 20.0f, 31.0f + fl(w + kOffset + 8)}));
        EXPECT_EQ(fl(w + kHistory), 0.75f) << "entry 0 the velocity found on entry";
        for (u32 j = 1; j < 30; ++j) EXPECT_EQ(fl(w + kHistory + 4 * j), 0.01f * static_cast<float>(j - 1));
        EXPECT_EQ(fl(w + kHistory + 240), 1.0f);
        // The correction saw the 30-tick average (slow: no gain change); the
        // car keeps its own velocity.
        float sum = 0.75f;
        // Added newest first and in float, because the sum is compared exactly and a different
        // order could round differently. The total is about 4.81, an average near 0.16, which
        // keeps the speed under the 0.5 threshold for changing the gain.
        for (u32 j = 0; j < 29; ++j) sum = sum + 0.01f * static_cast<float>(j);
        EXPECT_EQ(fl(w + kOffset), sum * (1.0f / 30.0f)) << std::hex << entry;
        EXPECT_EQ(fl(w + kOffset + 8), 1.0f * (1.0f / 30.0f));
        EXPECT_EQ(fl(w + kGain), 1.0f);
        EXPECT_EQ(vec(w + kVel), (std::vector<float>{0.75f, 0.0f, 1.0f}));
        EXPECT_EQ(fl(w + kSpeed), 1.25f);
        EXPECT_EQ(f.u32(w + kWholeSpeed), 125u);
        // 125 / 4.0 x 30 = 937.5, raised to 1,500.
        EXPECT_EQ(f.u32(w + kEngine), 1500u);
        // Two spins of trunc(1.25 / 0.5 x 10430.378).
        EXPECT_EQ(f.u16(w + 64), 26075u);
        EXPECT_EQ(f.u16(w + 68), 26075u);

        // Placed by the network code: the position stays.
        w = ready();
        // Set after ready(), which zeroes it. The velocity step is skipped but the correction
        // still runs: with an otherwise empty history the average is 0.75 / 30 = 0.025, so x ends
        // at about 10.025 and not 10.775.
        placed = 1;
        tick(entry, w);
        EXPECT_EQ(fl(w + kPos), 10.0f + fl(w + kOffset));
    }
}

TEST_F(RemoteTick, SpeedStretchEngineAndBand) {
    // A speed above 0.1 but below 1.0 is raised to 1.0 by stretching the velocity: (0.3, 0.4) has
    // speed 0.5, so it is doubled and x becomes 0.6. At 0.1 or less nothing is stretched, which
    // also keeps a standing car from a division by zero.
    struct Case {
        float vx, vz;
        float speed, vx_after;
    };
    // Lowest speed 1.0, stop threshold 0.1.
    for (const Case& c : std::vector<Case>{{0.3f, 0.4f, 1.0f, 0.6f},
                                           {0.1f, 0.0f, 0.1f, 0.1f},
                                           {1.0f, 0.0f, 1.0f, 1.0f},
                                           {0.03f, 0.04f, 0.05f, 0.03f},
                                           {0.0f, 0.0f, 0.0f, 0.0f},
                                           {1.2f, 1.6f, 2.0f, 1.2f}}) {
        const u32 w = ready();
        put_vec(w + kVel, c.vx, 0.0f, c.vz);
        tick(0x4758C0, w);
        // Compared within a few units in the last place, since the square root and the stretch
        // both round.
        EXPECT_FLOAT_EQ(fl(w + kSpeed), c.speed) << c.vx;
        EXPECT_FLOAT_EQ(fl(w + kVel), c.vx_after) << c.vx;
        // The slower cases are raised to this minimum, while the last one reaches it unaided:
        // speed 2.0 gives 200 / 4.0 x 30 = 1,500.
        EXPECT_EQ(f.u32(w + kEngine), 1500u) << "a slow car reads 1,500";
    }
    // Engine: +500 / gear x M+4, both unsigned, clamped to 1,500 .. 10,000.
    struct Engine {
        float speed_factor_product;  // the car's speed, times 100 is +500
        u32 engine_factor, gear;
        u32 want;
    };
    // With gear 0 the divisor is 2.0, so speed 2.0 gives 200 / 2.0 x 30 = 3,000 and speed 20.0
    // gives 30,000, cut to 10,000. In gear 1 speed 1.0 gives 750, raised to 1,500.
    for (const Engine& e : std::vector<Engine>{{2.0f, 30, 0, 3000},
                                               {1.0f, 30, 1, 1500},
                                               {3.0f, 30, 0, 4500},
                                               {20.0f, 30, 0, 10000},
                                               // +500 = 3e9 read unsigned: 3e9 / 1e9 x 1 = 3 (signed, -1 and 10,000).
                                               {3e7f, 1, 2, 1500}}) {
        const u32 w = ready();
        f.put32(w + 804, e.gear);
        f.put32(kModels + 68 + 4, e.engine_factor);
        put_vec(w + kVel, e.speed_factor_product, 0.0f, 0.0f);
        tick(0x4758C0, w);
        EXPECT_EQ(f.u32(w + kEngine), e.want) << e.speed_factor_product << " " << e.engine_factor;
    }
    // ready() leaves the model alone, so the factor changed by the last case is put back by hand.
    f.put32(kModels + 68 + 4, 30);
    // Flag 0x20 halves the value from 256 to 128, unless bit 12 of the word at +3164 is set as
    // well.
    for (const auto& [flags, status, want] :
         std::vector<std::tuple<u32, u32, u32>>{{0, 0, 256}, {0x20, 0, 128}, {0x20, 0x1000, 256}}) {
        const u32 w = ready();
        f.put32(w + 4, flags);
        f.put32(w + 3164, status);
        tick(0x475F60, w);
        EXPECT_EQ(f.u32(w + kBand), want) << flags << " " << status;
    }
}

TEST_F(RemoteTick, CountersTimersAndTheGroundCalls) {
    u32 w = ready();
    // Both bytes run down only while they are positive as signed numbers: 5 becomes 4, but 200 has
    // its top bit set and stays.
    f.put8(w + 3362, 5), f.put8(w + 3363, 200);
    f.memory.put16(w + 2914, 3);
    f.put8(w + 2924, 1);
    // While bit 10 is set, each tick sets bit 2 of the same word and adds one to the count at
    // +2896. Once it is clear, that count goes back to 0, as the third tick shows.
    f.put32(w + 3164, 1u << 10);
    f.memory.put16(w + 2896, 7);
    f.put32(w + 4, 0x20000 | 0x1);
    tick(0x4758C0, w);
    EXPECT_EQ(f.u8(w + 3362), 4u);
    EXPECT_EQ(f.u8(w + 3363), 200u) << "128 and up are left";
    EXPECT_EQ(f.u16(w + 2914), 2u);
    EXPECT_EQ(static_cast<std::int16_t>(f.u16(w + 2916)), -1) << "runs on below 0 while +2924 is set";
    EXPECT_EQ(f.u32(w + 3164), (1u << 10) | 4u);
    EXPECT_EQ(f.u16(w + 2896), 8u);
    EXPECT_EQ(f.u32(w + 4), 0x1u) << "bit 17 cleared before the walls";
    tick(0x4758C0, w);
    EXPECT_EQ(static_cast<std::int16_t>(f.u16(w + 2916)), -2);
    // Turns each condition round: +2924 is cleared so +2916 must stop at -2, 0xFD is negative as a
    // signed byte and must stay, and 1 must reach 0. The tick after that checks that 0 does not
    // wrap to 255.
    f.put8(w + 2924, 0), f.put8(w + 3362, 0xFD), f.put8(w + 3363, 1), f.put32(w + 3164, 0);
    tick(0x4758C0, w);
    EXPECT_EQ(static_cast<std::int16_t>(f.u16(w + 2916)), -2);
    EXPECT_EQ(f.u8(w + 3362), 0xFDu);
    EXPECT_EQ(f.u8(w + 3363), 0u);
    EXPECT_EQ(f.u16(w + 2896), 0u);
    EXPECT_EQ(f.u32(w + 3164), 0u);
    tick(0x4758C0, w);
    EXPECT_EQ(f.u8(w + 3363), 0u);
    // 127 is the last count that runs down; 128 is left.
    f.put8(w + 3363, 127);
    tick(0x4758C0, w);
    EXPECT_EQ(f.u8(w + 3363), 126u);
    f.put8(w + 3363, 128);
    tick(0x4758C0, w);
    EXPECT_EQ(f.u8(w + 3363), 128u);

    // The callees in order; the shadow only with a record at its chain's end.
    const auto outside = [&] {
        std::vector<u32> v;
        for (const auto& c : f.calls)
            if (c.address >= 0x440000) v.push_back(c.address);
        return v;
    };
    // place goes to +92, ground to +768 and count to +800, while settles is what the settle
    // routine answers. With place 0 and a count below 2 that routine is called, and a nonzero
    // answer suppresses the ground step. In the other rows it is passed over and the ground step
    // runs directly.
    struct Ground {
        u32 place;
        float ground;
        u32 count, settles;
        bool shadow, settle_called, step_called;
    };
    for (const Ground& g : std::vector<Ground>{{1, 5.0f, 0, 1, false, false, true},
                                                {0, 5.0f, 0, 1, false, true, false},
                                                {0, 5.0f, 0, 0, false, true, true},
                                                {0, 1.0f, 2, 1, false, false, true},
                                                {0, std::numeric_limits<float>::quiet_NaN(), 2, 1, true, false, true},
                                                {0, 1.0f, 1, 1, true, true, false}}) {
        w = ready();
        f.put32(w + 92, g.place);
        putf(w + 768, g.ground);
        f.put32(w + 800, g.count);
        // Written on each pass, zero included, because the value from the pass before would
        // otherwise remain.
        f.put32(0x651100 + 4, g.shadow ? 1 : 0);
        // Has to follow ready(), which sets the answer back to 0.
        settled = g.settles;
        tick(0x4758C0, w);
        std::vector<u32> want = {kSaveTick, kNetworkPlace, 0x4A25F0};
        if (g.shadow) want.push_back(kShadow);
        want.push_back(0x504E70);
        if (g.settle_called) want.push_back(kSettle);
        if (g.step_called) want.push_back(kGroundStep);
        for (const u32 a : {0x470570u, 0x470760u, 0x4A2400u, 0x4A2650u, 0x4A2910u, 0x4A2EE0u}) want.push_back(a);
        EXPECT_EQ(outside(), want) << g.place << " " << g.ground << " " << g.count;
        // The save routine is left out because it gets the car in eax and not as its first
        // argument, so it is checked separately below.
        for (const auto& c : f.calls) {
            if (c.address >= 0x440000 && c.address != kSaveTick) {
                EXPECT_EQ(c.args[0], w);
            }
        }
        EXPECT_EQ(f.calls_to(kSaveTick)[0].eax, w) << "the tick's values saved with the car in eax";
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
