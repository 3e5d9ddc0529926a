// The car latch's step (kind 21): the latch, the hold, the release's pull
// with its penalties, the push and the let-go.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "event_kinds_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace evk;

constexpr std::uint32_t kLatch = 0x5096C0, kAnimation = 0x487D60, kVecAdd = 0x40EF10, kVecSub = 0x40EFA0,
                        kVecScale = 0x40F050;

class CarLatchStepTest : public EventKindTest {
protected:
    void SetUp() override {
        EventKindTest::SetUp();
        image_words[0x5E5A60] = std::bit_cast<std::uint32_t>(5.0f);  // the contact reach
        image_words[0x5A29DC] = std::bit_cast<std::uint32_t>(6.28318548f);
        place_image();
        scene(21, 21, 2);
        // The player's car is event slot 8's work too.
        f.put32(kWorks + 60 * 8, kCar);
        f.put8(kOpen + 8, 2);
        f.stand_in(kAnimation, 0);
        // The vector routines, as they compute.
        f.stand_in(kVecSub, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[1] + i) - fx.memory.f32(c.args[2] + i));
            return 0u;
        });
        f.stand_in(kVecScale, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const float s = std::bit_cast<float>(c.args[2]);
            for (std::uint32_t i = 0; i < 12; i += 4) fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[1] + i) * s);
            return 0u;
        });
        f.stand_in(kVecAdd, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[0] + i) + fx.memory.f32(c.args[1] + i));
            return 0u;
        });
    }
    // A traffic car in `slot`, in car state 4, at x.
    std::uint32_t car(std::uint32_t slot, float x) {
        const std::uint32_t w = work(slot);
        f.put32(w + 0xD14, 4);
        putf(w + 0x14, x);
        return w;
    }
    void latch_step() { EXPECT_EQ(f.run(kLatch, kObject, {kEvent}).removed, 4u); }
    std::int32_t hold(std::uint32_t w) const { return static_cast<std::int32_t>(f.u32(w + 0xD18)); }
    std::int32_t timer() const { return static_cast<std::int32_t>(f.u32(kObject + 0x0C)); }
    std::size_t latch_sounds() const {
        std::size_t n = 0;
        for (const PcRaceCall& c : f.calls_to(kSound)) n += c.args[0] == 575;
        return n;
    }
};

TEST_F(CarLatchStepTest, TheFirstCarLatchesWithOneSoundAndASecondIsIgnored) {
    const std::uint32_t a = car(10, 3.0f), b = car(12, 1.0f);
    f.put32(kObject + 0x14, 9);
    // The latch writes the car's and the player's hold counts, the player's
    // pulled x (its y and z equal the car's), the zone frames and the
    // latched car, and nothing else a caller can see.
    const auto first = test_support::GuestDiff::writable(f.memory);
    latch_step();
    EXPECT_TRUE(first.wrote(test_support::GuestWrites()
                                .u32(a + 0xD18, 1)
                                .u32(kCar + 0xD18, 1)
                                .f32(kCar + 0x14, 0.4f * 3.0f)
                                .u32(kObject + 0x14, 0)
                                .u32(kObject + 0x18, a)));
    EXPECT_EQ(f.u32(kObject + 0x18), a);
    EXPECT_EQ(latch_sounds(), 1u);
    EXPECT_EQ(f.u32(kObject + 0x14), 0u) << "the zone frames restart on a fresh latch";
    EXPECT_EQ(hold(a), 1);
    EXPECT_EQ(hold(b), 0) << "the search ends at the latch";
    EXPECT_EQ(hold(kCar), 1);
    EXPECT_FLOAT_EQ(fl(kCar + 0x14), 0.4f * 3.0f) << "pulled 0.4 of the way";
    ASSERT_EQ(f.calls_to(kFaceRelease).size(), 1u);
    EXPECT_EQ(f.calls_to(kFaceRelease)[0].args[0], 1u);
    ASSERT_EQ(f.calls_to(kAnimation).size(), 1u);
    EXPECT_EQ(f.calls_to(kAnimation)[0].args[1], 0x60048u);

    // The same car again: the latch repeats without the sound.
    latch_step();
    EXPECT_EQ(latch_sounds(), 1u);
    EXPECT_EQ(f.calls_to(kAnimation).size(), 2u);
    EXPECT_EQ(hold(kCar), 2);

    // The first car gone out of reach: the second, in reach, is not the
    // latched one, so nothing holds the player this frame.
    putf(a + 0x14, 100.0f);
    latch_step();
    EXPECT_EQ(f.u32(kObject + 0x18), a);
    EXPECT_EQ(hold(b), 1) << "counted while it is in car state 4";
    EXPECT_EQ(hold(kCar), 1) << "free: one less";
    EXPECT_EQ(latch_sounds(), 1u);
    // A car that may not latch is passed over.
    f.put32(kObject + 0x18, 0);
    f.put32(b + 0xC5C, 1);
    latch_step();
    EXPECT_EQ(f.u32(kObject + 0x18), 0u);
    EXPECT_EQ(hold(kCar), 0);
    latch_step();
    EXPECT_EQ(hold(kCar), 0) << "not below 0";
}

TEST_F(CarLatchStepTest, TheSearchReachesTheLastCarSlot) {
    const std::uint32_t last = car(31, 2.0f);
    latch_step();
    EXPECT_EQ(f.u32(kObject + 0x18), last);
    EXPECT_EQ(hold(last), 1);
}

TEST_F(CarLatchStepTest, TheReleaseStartsAt31AndRunsFiftyFrames) {
    const std::uint32_t a = car(10, 2.0f);
    f.put32(a + 0xC5C, 0x40000);
    f.put32(kCar + 0xD18, 30);
    rands = {0x18000 | 16384};  // 16384 after the mask: half a turn
    latch_step();
    EXPECT_EQ(hold(kCar), 31);
    EXPECT_EQ(timer(), 50);
    EXPECT_FLOAT_EQ(fl(kObject + 0x10), 16384.0f / 32768.0f * 6.28318548f);
    putf(a + 0x14, 500.0f);  // out of reach: the release goes on regardless

    std::vector<std::int32_t> charged_at;
    float penalty = 0.0f;
    for (std::int32_t t = 50; t >= 21; --t) {
        set_field(0x758C, 0);
        const float x = fl(kCar + 0x14);
        latch_step();
        EXPECT_FLOAT_EQ(fl(kCar + 0x14), x + (500.0f - x) * 0.4f) << t;
        if (fl(kEvent + 0x2C) != penalty) {
            charged_at.push_back(t);
            EXPECT_EQ(field(0x758C), 1u);
            penalty = fl(kEvent + 0x2C);
        }
    }
    EXPECT_EQ(charged_at, (std::vector<std::int32_t>{50, 40, 30}));
    EXPECT_FLOAT_EQ(penalty, 3 * 2.0f);
    EXPECT_EQ(hold(kCar), 31) << "the pulling frames leave the hold count";

    // The push: half a turn, along -x, 0.5 a frame; the hold count falls by
    // 2 from frame 15 on, 1 going to 0.
    f.put32(kCar + 0xD18, 5);
    std::vector<std::int32_t> holds;
    for (std::int32_t t = 20; t >= 1; --t) {
        const float x = fl(kCar + 0x14);
        const std::int32_t counted = hold(a);
        const auto step = test_support::GuestDiff::writable(f.memory);
        latch_step();
        EXPECT_NEAR(fl(kCar + 0x14), x - 0.5f, 1e-4) << t;
        holds.push_back(hold(kCar));
        if (t != 1) continue;
        // The let-go: the search's count of the car (still in state 4), the
        // last push (its x is checked above; z takes the sine's rounding),
        // the timer, the car's two flag bits and its +0xB64, and the latch
        // cleared; the player's hold count is 0 already.
        EXPECT_TRUE(step.wrote(test_support::GuestWrites()
                                   .u32(a + 0xD18, static_cast<std::uint32_t>(counted + 1))
                                   .f32(kCar + 0x14, fl(kCar + 0x14))
                                   .f32(kCar + 0x1C, fl(kCar + 0x1C))
                                   .u32(kObject + 0x0C, 0)
                                   .u32(a + 0xC5C, 1)
                                   .u16(a + 0xB64, 60)
                                   .u32(kObject + 0x18, 0)));
    }
    EXPECT_EQ(holds, (std::vector<std::int32_t>{5, 5, 5, 5, 5, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(timer(), 0);
    EXPECT_EQ(f.u32(kObject + 0x18), 0u);
    EXPECT_EQ(f.u32(a + 0xC5C), 1u) << "may not latch again; bit 18 cleared";
    EXPECT_EQ(f.u16(a + 0xB64), 60u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
