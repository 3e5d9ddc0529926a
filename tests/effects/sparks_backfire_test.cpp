// Sparks with their scrape sound, and backfire flames.
#include "race_rig.h"
#include "support/guest_ranges.h"

#include <cmath>

namespace velora::test_support {
namespace {

namespace pd = platform::particles_detail;
using driving::X87;
using pd::P;

constexpr std::uint32_t kSparks = 0x8A8EA4;  // emitter 3
constexpr std::uint32_t kSparkArray = 0x9183D8;

struct Sparks : RaceRig {
    // Records every call; answers the sound status from `playing` and the
    // sound start from `handle`, and writes a 64 x 32 level description.
    bool playing = false;
    std::uint32_t handle = 7;
    bool describe = true;
    std::uint32_t throw_on = 0;
    std::vector<float> placement;  // the matrix the sound was placed by, as the call saw it
    void SetUp() override {
        RaceRig::SetUp();
        install();
        P p(*pc);
        pd::spark_init_41d6b0(p);
        calls.clear();
    }
    void install() {
        run->service = [this](const PcRaceCall& call) -> std::uint32_t {
            calls.push_back(call);
            if (call.address == throw_on) throw std::runtime_error("service refused");
            switch (call.address) {
            case 0x10000044:
                if (describe) {
                    m().put32(call.args[2] + 24, 64);
                    m().put32(call.args[2] + 28, 32);
                }
                return 0;
            case 0x428880: return playing ? 1 : 0;
            case 0x428320: return handle;
            case 0x4287B0:
                placement.clear();
                for (std::uint32_t i = 0; i < 16; ++i) placement.push_back(m().f32(call.args[1] + 4 * i));
                return 0;
            default: return 0;
            }
        };
    }
    std::uint32_t count(std::uint32_t address) const {
        std::uint32_t n = 0;
        for (const PcRaceCall& call : calls) n += call.address == address ? 1 : 0;
        return n;
    }
    std::uint32_t sparks() {
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < 500; ++i) n += m().u32(kSparkArray + 80 * i + 28) != 0 ? 1 : 0;
        return n;
    }
    // Wheel 0 scraping (its contact bit and a body contact flag), moved.
    void scrape(float moved) {
        const std::uint32_t W = wheel(0);
        w(W + 76, 0x80000000u);
        w(kWork + 0x2A8, 0x20);
        f(W, moved);
        vec(W + 4, 0.0f, 0.0f, 1.0f);
        vec(W + 28, 0.0f, 0.0f, 1.0f - moved);
    }
    void request() {
        P p(*pc);
        pd::spark_req_41d810(p);
    }
};

TEST_F(Sparks, TheSetupTakesTheSpriteSizeAndClearsTheWheels) {
    EXPECT_EQ(m().f32(kSparks + em::kSize), 64.0f);
    EXPECT_EQ(m().f32(kSparks + em::kPointSize), 32.0f);
    EXPECT_EQ(m().u32(kSparks + em::kTexture), 0x500u + 20);
    EXPECT_EQ(m().u32(kSparks + em::kFreeList), 0x904340u);
    EXPECT_EQ(m().u32(kSparks + em::kFlags) & 0x80000007u, 0x80000005u);
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(m().i32(0x8FA32C + 4 * k), -1);
    EXPECT_EQ(m().find(0x7FFF0100, 4), nullptr);
}

TEST_F(Sparks, AnUnwrittenDescriptionGivesSizeZeroAndAThrowingServiceLeavesNoWindow) {
    describe = false;
    P p(*pc);
    pd::spark_init_41d6b0(p);
    EXPECT_EQ(m().f32(kSparks + em::kSize), 0.0f);
    EXPECT_EQ(m().f32(kSparks + em::kPointSize), 0.0f);
    const std::size_t regions = m().count();
    throw_on = 0x10000044;
    f(kSparks + em::kSize, 5.0f);  // a size the refused set-up must not touch
    {
        const auto diff = GuestDiff::writable(m());
        EXPECT_THROW(pd::spark_init_41d6b0(p), std::runtime_error);
        EXPECT_TRUE(diff.wrote({}));  // refused at the description, before any write
    }
    EXPECT_EQ(m().count(), regions);
    EXPECT_EQ(m().find(0x7FFF0100, 4), nullptr);
    run->service = nullptr;
    EXPECT_THROW(pd::spark_init_41d6b0(p), std::logic_error);
}

TEST_F(Sparks, AScrapeStartsOneSoundAndSparksFollowTheWheel) {
    scrape(0.5f);
    const auto diff = GuestDiff::writable(m());
    request();
    // The whole change of the first scraping frame: wheel 0's spread (s, 3s,
    // s) and countdown (10, less this frame's), its sound handle; the
    // emitter set up for the three steps of the path (no slot yet, so no
    // spark): base velocity (0, lift 0.02, 0) for a car at rest, the spreads,
    // opaque white, and the base position left at the last step's point,
    // two thirds along from (0, 0.7, 0.5) to (0, 0.7, 1); the search's
    // emitter word.
    EXPECT_NEAR(m().f32(kSparks + em::kBase + 8), 0.5f + 2.0f * (0.5f / 3.0f), 1e-6f);
    GuestWrites first;
    first.f32(0x92E818, 0.02f).f32(0x92E81C, 0.06f).f32(0x92E820, 0.02f).u32(0x9366C8, 9).u32(0x8FA32C, 7);
    first.f32(kSparks + em::kBase + 4, 0.7f).f32(kSparks + em::kBase + 8, m().f32(kSparks + em::kBase + 8));
    first.f32(kSparks + em::kBase + 16, 0.02f);
    for (std::uint32_t i = 0; i < 3; ++i) first.f32(kSparks + em::kSpread + 4 * i, 0.01f);
    first.f32(kSparks + em::kSpread + 12, 0.02f).f32(kSparks + em::kSpread + 16, 0.06f).f32(kSparks + em::kSpread + 20, 0.02f);
    first.u32(kSparks + em::kColour, 0xFFFFFFFFu).u32(0x95AF50, kSparks);
    EXPECT_TRUE(diff.wrote(first));
    EXPECT_EQ(count(0x428320), 1u);
    EXPECT_EQ(count(0x4287B0), 1u);
    EXPECT_EQ(m().u32(0x8FA32C), 7u);
    EXPECT_EQ(m().u32(0x9366C8), 9u);  // 10, less this frame's
    EXPECT_EQ(sparks(), 0u);           // the free stack fills on the emitter's first run
    // The sound's placement: the screen point in the translation row.
    const PcRaceCall& place = calls.back();
    EXPECT_EQ(place.args[0], 7u);
    EXPECT_EQ(place.args[1], 0x7FFF0240u);
    EXPECT_EQ(m().find(0x7FFF0240, 4), nullptr);
    // An identity turned by nothing, moved to the screen point.
    ASSERT_EQ(placement.size(), 16u);
    for (std::uint32_t i = 0; i < 12; ++i) EXPECT_EQ(placement[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_TRUE(std::isfinite(placement[12]) && std::isfinite(placement[13]));
    EXPECT_EQ(placement[14], 0.0f);
    EXPECT_EQ(placement[15], 1.0f);

    platform::particles_source_ctrl_418540(*pc, kSparkArray, kSparks);
    playing = true;
    calls.clear();
    request();
    EXPECT_EQ(count(0x428880), 1u);  // still playing: no second sound
    EXPECT_EQ(count(0x428320), 0u);
    EXPECT_EQ(sparks(), 3u);
    EXPECT_EQ(m().f32(kSparks + em::kSpread + 16), (X87(0.02f) * X87(3.0f)).stored());
    EXPECT_EQ(m().u32(kSparks + em::kAux), wheel(0));

    playing = false;
    calls.clear();
    request();
    EXPECT_EQ(count(0x4285A0), 1u);  // stopped: released, then started again
    EXPECT_EQ(count(0x428320), 1u);
}

TEST_F(Sparks, ARefusedSoundStartLeavesNoMatrixWindow) {
    scrape(0.5f);
    throw_on = 0x428320;
    const std::size_t regions = m().count();
    const auto diff = GuestDiff::writable(m());
    EXPECT_THROW(request(), std::runtime_error);
    // What the scrape wrote before the refused start stays: wheel 0's
    // spread and countdown; no handle, no spark set-up.
    EXPECT_TRUE(diff.wrote(GuestWrites().f32(0x92E818, 0.02f).f32(0x92E81C, 0.06f).f32(0x92E820, 0.02f).u32(0x9366C8, 10)));
    EXPECT_EQ(m().count(), regions);
    EXPECT_EQ(m().find(0x7FFF0240, 4), nullptr);
}

TEST_F(Sparks, AWheelThatBarelyMovedStartsNothingButKeepsItsCountdown) {
    platform::particles_source_ctrl_418540(*pc, kSparkArray, kSparks);
    scrape(0.005f);
    const auto diff = GuestDiff::writable(m());
    request();
    EXPECT_EQ(count(0x428320), 0u);
    // Only wheel 0's narrow spread and its countdown, reset and run down by
    // one: no emitter set-up, no spark, no sound handle.
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .f32(0x92E818, 0.02f)
                               .f32(0x92E81C, (X87(0.02f) * X87(3.0f)).stored())
                               .f32(0x92E820, 0.02f)
                               .u32(0x9366C8, m().u32(0x74FF6C) - 1)));
    EXPECT_EQ(sparks(), 0u);
    scrape(0.5f);
    w(wheel(0) + 76, 0);  // no longer scraping: the countdown carries the sparks
    calls.clear();
    request();
    EXPECT_EQ(sparks(), 3u);
    EXPECT_EQ(m().u32(0x9366C8), 8u);
    EXPECT_EQ(count(0x428320), 0u);
}

// A move of exactly one hundredth still sparks while the countdown runs;
// the scrape sound needs more than that.
TEST_F(Sparks, AMoveOfOneHundredthSparksButStartsNoSound) {
    platform::particles_source_ctrl_418540(*pc, kSparkArray, kSparks);
    struct Case {
        float moved;
        std::uint32_t sparks, sounds;
    };
    const Case cases[] = {{0.5f, 3, 1}, {0.01f, 3, 0}, {0.0099f, 0, 0}};
    for (const Case& c : cases) {
        w(0x8FA32C, 0xFFFFFFFFu);  // no sound playing on wheel 0
        calls.clear();
        const std::uint32_t before = sparks();
        scrape(c.moved);
        request();
        EXPECT_EQ(sparks() - before, c.sparks) << c.moved;
        EXPECT_EQ(count(0x428320), c.sounds) << c.moved;
    }
}

// A side contact's whole difference: wheel 2's wide spread and countdown,
// emitter 3's set-up for the wheel, and three sparks from the top of the
// free stack. The birth generator's scale and offset are 0, so each birth
// value is the emitter's base; the lives are the C runtime generator's
// next draws. The emitter's words and the free slots hold a pattern first.
TEST_F(Sparks, ASideContactSparksWithTheWideSpread) {
    platform::particles_source_ctrl_418540(*pc, kSparkArray, kSparks);
    f(wheel(2), 0.5f);
    w(kWork + 0x514 + 4 * 2, 1);
    f(kRandom + 12, 0.0f);
    f(kRandom + 16, 0.0f);
    for (std::uint32_t at = em::kBase; at < em::kSize; ++at) m().put8(kSparks + at, 0xA5);
    for (std::uint32_t k = 497; k < 500; ++k)
        for (std::uint32_t at = 4; at < 80; ++at)
            if (at < 28 || at >= 32) m().put8(kSparkArray + 80 * k + at, 0xA5);  // free: routine word 0
    const std::uint32_t birth_state = m().u32(kRandom), multiplier = m().u32(kRandom + 4);
    std::uint32_t crt = c->frontend.random_seed;
    const auto diff = GuestDiff::writable(m());
    request();
    EXPECT_EQ(sparks(), 3u);
    EXPECT_EQ(count(0x428320), 0u);
    const float one = 0.02f, three = (X87(0.02f) * X87(3.0f)).stored();
    const std::uint32_t W = wheel(2);
    GuestWrites side;
    side.f32(0x92E818 + 24, three).f32(0x92E818 + 28, one).f32(0x92E818 + 32, three);
    side.u32(0x9366C8 + 8, m().u32(0x74FF6C) - 1);
    // A standing car: the base velocity is the lift alone; the path of a
    // wheel entry at the origin stays at (0, 0.7, 0).
    const float base[6] = {0.0f, 0.7f, 0.0f, 0.0f, m().f32(0x74FF80), 0.0f};
    const float spread[6] = {0.01f, 0.01f, 0.01f, three, one, three};
    for (std::uint32_t i = 0; i < 6; ++i)
        side.f32(kSparks + em::kBase + 4 * i, base[i]).f32(kSparks + em::kSpread + 4 * i, spread[i]);
    side.u32(kSparks + em::kColour, 0xFFFFFFFFu).u32(kSparks + em::kAux, W);
    side.u32(kSparks + em::kFreeCount, 497).u32(kSparks + em::kLive, 3).u32(0x95AF50, kSparks);
    std::uint32_t state = birth_state;
    for (int n = 0; n < 3 * 7; ++n) state *= multiplier;
    side.u32(kRandom, state).u32(0x8A8CE8, state);
    const std::uint32_t lo = m().u32(0x74FF84), hi = m().u32(0x74FF88);
    for (std::uint32_t k = 0; k < 3; ++k) {
        const std::uint32_t q = kSparkArray + 80 * (499 - k);
        crt = crt * 214013u + 2531011u;
        side.u32(q, 0x80000000u);
        for (std::uint32_t i = 0; i < 6; ++i) side.f32(q + 4 + 4 * i, base[i]);
        side.u32(q + 28, 0x41DCC0).u32(q + 36, lo + ((crt >> 16) & 0x7FFF) * (hi - lo) / 0x7FFF);
        side.u32(q + 56, 0xFFFFFFFFu).f32(q + 60, 1.0f);
    }
    EXPECT_TRUE(diff.wrote(side));
    EXPECT_EQ(c->frontend.random_seed, crt);
}

// Which spread a wheel takes: the narrow one when its contact bit meets a
// body contact flag, the wide one when either of its side words is set,
// none (the spread left as it was) otherwise.
TEST_F(Sparks, TheSpreadComesFromTheContactOrEitherSideWord) {
    const float one = 0.02f, three = (X87(0.02f) * X87(3.0f)).stored();
    const std::uint32_t side = m().u32(0x74FF70 + 4 * 2);
    struct Row {
        const char* name;
        std::uint32_t contact, body, front_side, rear_side;
        float x, y;  // wheel 2's spread; -1: left alone
    };
    const Row rows[] = {
        {"contact and a body flag", 0x80000000u, 0x01000000u, 0, 0, one, three},
        {"contact, every body bit but the flags", 0x80000000u, ~0x10F0020u, 0, 0, -1.0f, -1.0f},
        {"the first side word", 0, 0, 0x80000000u, 0, three, one},
        {"the second side word", 0, 0, 0, 0x80000000u, three, one},
        {"nothing", 0, 0, 0, 0, -1.0f, -1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (std::uint32_t k = 0; k < 12; k += 4) f(0x92E818 + 24 + k, -1.0f);
        w(wheel(2) + 76, row.contact);
        w(kWork + 0x2A8, row.body);
        w(kWork + 0x514 + 4 * side, row.front_side);
        w(kWork + 0x700 + 4 * side, row.rear_side);
        request();
        EXPECT_EQ(m().f32(0x92E818 + 24), row.x);
        EXPECT_EQ(m().f32(0x92E818 + 28), row.y);
        EXPECT_EQ(m().f32(0x92E818 + 32), row.x);
    }
}

TEST_F(Sparks, NoSparksWithoutACountAndNoSoundOnTheCameraPlane) {
    platform::particles_source_ctrl_418540(*pc, kSparkArray, kSparks);
    for (std::int32_t n : {0, -5}) {
        w(0x74FF68, static_cast<std::uint32_t>(n));
        scrape(0.5f);
        request();
        EXPECT_EQ(sparks(), 0u);
    }
    // The contact point on the camera plane: screen point (0, 0, 0), no
    // sound (its z is not below 0). The view matrix moves z by -10.
    w(0x8FA32C, 0xFFFFFFFFu);
    calls.clear();
    scrape(0.5f);
    vec(wheel(0) + 4, 0.0f, 0.0f, 10.0f);
    request();
    EXPECT_EQ(count(0x428320), 0u);
}

TEST_F(Sparks, SparkLivesFallBounceAndTheLastPicksTheTexture) {
    P p(*pc);
    const std::uint32_t q = kSparkArray;
    w(kSparks + em::kColour, 0xFF102030u);
    for (int n = 0; n < 200; ++n) {
        pd::spark_born_41dc60(p, q, kSparks);
        EXPECT_GE(m().i32(q + 36), 10);
        EXPECT_LE(m().i32(q + 36), 30);
    }
    EXPECT_EQ(m().u32(q + 56), 0xFF102030u);
    EXPECT_EQ(m().f32(q + 60), 1.0f);
    // The life's product wraps in 32 bits and divides toward zero.
    w(0x74FF84, 0x80000000u);
    w(0x74FF88, 0x7FFFFFFFu);
    const std::uint32_t seed = c->frontend.random_seed * 214013u + 2531011u;
    const std::int32_t r = static_cast<std::int32_t>((seed >> 16) & 0x7FFF);
    for (std::uint32_t i = 0; i < 80; i += 4) w(q + i, 0);  // a blank slot: the whole birth shows
    const auto diff = GuestDiff::writable(m());
    pd::spark_born_41dc60(p, q, kSparks);
    const std::int32_t wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(r) * 0xFFFFFFFFu);
    const auto frames = static_cast<std::int32_t>(0x80000000u + static_cast<std::uint32_t>(wrapped / 0x7FFF));
    EXPECT_EQ(m().i32(q + 36), frames);
    // Live, its routine, its frames, the emitter's colour and size factor 1.
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u32(q, 0x80000000u)
                               .u32(q + 28, 0x41DCC0)
                               .u32(q + 36, static_cast<std::uint32_t>(frames))
                               .u32(q + 56, 0xFF102030u)
                               .f32(q + 60, 1.0f)));

    // Ground at y 0 under wheel 0's entry; a spark falling into it bounces.
    const std::uint32_t W = wheel(0);
    vec(W + 4, 0.0f, 0.0f, 0.0f);
    vec(W + 16, 0.0f, 1.0f, 0.0f);
    w(kSparks + em::kAux, W);
    vec(q + 4, 0.0f, 0.05f, 0.0f);
    vec(q + 16, 0.0f, -0.1f, 0.0f);
    w(q + 36, 5);
    pd::spark_ctrl_41dcc0(p, q, kSparks);
    EXPECT_GT(m().f32(q + 20), 0.0f);
    EXPECT_EQ(m().u32(kSparks + em::kTexture), 0x500u + 20);  // odd old frames
    w(q + 36, 4);
    pd::spark_ctrl_41dcc0(p, q, kSparks);
    EXPECT_EQ(m().u32(kSparks + em::kTexture), 0x500u + 19);
    w(q + 36, 1);
    pd::spark_ctrl_41dcc0(p, q, kSparks);
    EXPECT_EQ(m().u32(q + 28), 0u);
    EXPECT_EQ(m().u32(kSparks + em::kTexture), 0x500u + 20);
}

// Backfire flames.
struct Backfire : RaceRig {
    static constexpr std::uint32_t kFlames = 0x8A90B4, kArray = 0x954750;
    void SetUp() override {
        RaceRig::SetUp();
        P p(*pc);
        pd::backfire_init_41f4b0(p);
        w(kFlames + em::kThreshold, 0x7FFF);
        // Near the limit (700 rad/s is 6684 rpm) with the throttle open.
        m().put8(kPlayerSummary + 24, 1);
        w(kPlayerSummary + 20, 6000);
        w(kPlayerSummary + 16, 255);
    }
    std::uint32_t flames() {
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < 8; ++i) n += m().u32(kArray + 92 * i + 28) != 0 ? 1 : 0;
        return n;
    }
    void request() {
        P p(*pc);
        pd::backfire_req_41f5f0(p);
    }
};

// The burst's whole difference: the emitter's colour, zeroed velocity,
// last routine and live count, the birth generator's state, and each
// flame born into a free slot. The birth generator's scale and offset are
// 0, so every birth value is the emitter's base as it stands; the frame
// counters are the C runtime generator's next draws.
TEST_F(Backfire, ABurstFillsTheFreeSlotsAndAlwaysSounds) {
    for (std::uint32_t i = 0; i < 5; ++i) w(kArray + 92 * i + 28, 0x41F9F0);
    f(kRandom + 12, 0.0f);
    f(kRandom + 16, 0.0f);
    const float base[6] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f};
    for (std::uint32_t i = 0; i < 6; ++i) {
        f(kFlames + em::kBase + 4 * i, base[i]);
        f(kFlames + em::kSpread + 4 * i, 0.25f + i);
    }
    const std::uint32_t birth_state = m().u32(kRandom), multiplier = m().u32(kRandom + 4);
    std::uint32_t crt = c->frontend.random_seed;
    const auto diff = GuestDiff::writable(m());
    request();
    EXPECT_EQ(flames(), 8u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].address, 0x424940u);
    EXPECT_EQ(calls[0].args[0], 81u);
    GuestWrites burst;
    burst.u32(kFlames + em::kColour, m().u32(0x750058)).u32(kFlames + em::kRoutine, 0x41F970);
    for (std::uint32_t i = 3; i < 6; ++i) burst.f32(kFlames + em::kBase + 4 * i, 0.0f).f32(kFlames + em::kSpread + 4 * i, 0.0f);
    burst.u32(kFlames + em::kLive, 3).u32(0x95AF50, kFlames);
    // Three births, each drawing the state and six values from it.
    std::uint32_t state = birth_state;
    for (int n = 0; n < 3 * 7; ++n) state *= multiplier;
    burst.u32(kRandom, state).u32(0x8A8CE8, state);
    // The first free slot gets the first routine's flame (pipe 0), the next
    // the second's (pipe 1), the last the third's (pipe 0 mirrored).
    const std::uint32_t pipe[3] = {0, 1, 0}, mirrored[3] = {0, 0, 1};
    for (std::uint32_t k = 0; k < 3; ++k) {
        const std::uint32_t q = kArray + 92 * (5 + k);
        crt = crt * 214013u + 2531011u;
        const std::uint32_t frames = 8 + ((crt >> 16) & 0x7FFF) * 10 / 32768;
        burst.u32(q, 0x80000000u).f32(q + 4, base[0]).f32(q + 8, base[1]).f32(q + 12, base[2]);
        burst.u32(q + 28, 0x41F9F0).f32(q + 32, m().f32(0x75005C));
        for (std::uint32_t i = 0; i < 4; ++i) burst.u32(q + 36 + 4 * i, m().u32(0x750060 + 4 * i));
        if (pipe[k] != 0) burst.u32(q + 68, pipe[k]);
        if (mirrored[k] != 0) burst.u32(q + 72, mirrored[k]);
        burst.u32(q + 76, frames);
    }
    EXPECT_TRUE(diff.wrote(burst));
    EXPECT_EQ(c->frontend.random_seed, crt);
    request();  // full: no flame, still the sound
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Backfire, ABurstFrameNeverAlsoThrowsTheRandomPair) {
    std::vector<std::uint8_t> amount(4);
    w(0x7F94C0, 1);
    m().map(0x800AD0, amount.data(), amount.size());
    f(0x800AD0, 1.0f);
    const std::uint32_t seed = c->frontend.random_seed;
    request();
    // Eight births, each drawing once; no draw of the pair.
    std::uint32_t expected = seed;
    for (int i = 0; i < 8; ++i) expected = expected * 214013u + 2531011u;
    EXPECT_EQ(c->frontend.random_seed, expected);

    // Without the burst the pair's draws come first.
    w(kPlayerSummary + 16, 0);
    for (std::uint32_t i = 0; i < 8; ++i) w(kArray + 92 * i + 28, 0);
    c->frontend.random_seed = 0;  // 0 then 2531011: bits 16-17 of the first are 2
    f(kRandom + 12, 0.0f);
    f(kRandom + 16, 0.0f);
    for (std::uint32_t at = em::kBase; at < em::kSize; ++at) m().put8(kFlames + at, 0xA5);
    const float at_pipe[3] = {1.5f, 2.5f, 3.5f};  // the emitter's base position, left as it is
    for (std::uint32_t i = 0; i < 3; ++i) f(kFlames + em::kBase + 4 * i, at_pipe[i]);
    w(kFlames + em::kColour, 0xA5A5A5A5u);
    w(0x95AF50, 0);
    const std::uint32_t live = m().u32(kFlames + em::kLive);  // counted up by births, recounted by the run
    for (std::uint32_t k = 0; k < 2; ++k)
        for (std::uint32_t at = 0; at < 92; ++at)
            if (at < 28 || at >= 32) m().put8(kArray + 92 * k + at, at < 4 ? 0 : 0xA5);  // free and hidden
    const std::uint32_t birth_state = m().u32(kRandom), multiplier = m().u32(kRandom + 4);
    const auto diff = GuestDiff::writable(m());
    request();
    EXPECT_EQ(flames(), 2u);
    EXPECT_EQ(calls.size(), 1u);
    // The pair's whole difference: both flames come from pipe 1, the
    // second seed's bit 16 saying which of the two is mirrored first; each
    // birth value is the emitter's base (the birth generator's scale and
    // offset are 0), each frame counter the next draw after the pair's.
    std::uint32_t crt = 2531011u;
    crt = crt * 214013u + 2531011u;
    const std::uint32_t order[2] = {(crt >> 16) & 1u, ((crt >> 16) & 1u) ^ 1u};  // mirrored, by slot
    GuestWrites pair;
    pair.u32(kFlames + em::kColour, m().u32(0x750058)).u32(kFlames + em::kRoutine, order[1] != 0 ? 0x41F970 : 0x41F8F0);
    for (std::uint32_t i = 3; i < 6; ++i) pair.f32(kFlames + em::kBase + 4 * i, 0.0f).f32(kFlames + em::kSpread + 4 * i, 0.0f);
    pair.u32(kFlames + em::kLive, live + 2).u32(0x95AF50, kFlames);
    std::uint32_t state = birth_state;
    for (int n = 0; n < 2 * 7; ++n) state *= multiplier;
    pair.u32(kRandom, state).u32(0x8A8CE8, state);
    for (std::uint32_t k = 0; k < 2; ++k) {
        const std::uint32_t q = kArray + 92 * k;
        crt = crt * 214013u + 2531011u;
        pair.u32(q, 0x80000000u);
        for (std::uint32_t i = 0; i < 3; ++i) pair.f32(q + 4 + 4 * i, at_pipe[i]).f32(q + 16 + 4 * i, 0.0f);
        pair.u32(q + 28, 0x41F9F0).f32(q + 32, m().f32(0x75005C));
        for (std::uint32_t i = 0; i < 4; ++i) pair.u32(q + 36 + 4 * i, m().u32(0x750060 + 4 * i));
        pair.u32(q + 68, 1).u32(q + 72, order[k]);
        pair.u32(q + 76, 8 + ((crt >> 16) & 0x7FFF) * 10 / 32768);
    }
    EXPECT_TRUE(diff.wrote(pair));
    EXPECT_EQ(c->frontend.random_seed, crt);
}

TEST_F(Backfire, ALimitBelowAThousandRpmMakesTheThresholdHuge) {
    struct Case {
        float limit;
        std::uint32_t engine;
        bool burst;
    };
    const Case cases[] = {{700.0f, 6000, true}, {700.0f, 5684, false}, {700.0f, 5685, true},
                          {100.0f, 20000, false}, {100.0f, 0xFFFFFFF0u, true}};
    for (const Case& k : cases) {
        for (std::uint32_t i = 0; i < 8; ++i) w(kArray + 92 * i + 28, 0);
        calls.clear();
        f(kCarData + 5700, k.limit);
        w(kPlayerSummary + 20, k.engine);
        request();
        EXPECT_EQ(calls.size(), k.burst ? 1u : 0u) << k.limit << " " << k.engine;
    }
}

TEST_F(Backfire, AFlameWaitsHiddenThenShowsItsStripAndFollowsThePipe) {
    // Exhaust pipes of model 0: (0.3, 0.1, 2) and (0.5, 0.1, 2).
    std::vector<std::uint8_t> table(24);
    m().map(0x6238C8, table.data(), table.size());
    vec(0x6238C8, 0.3f, 0.1f, 2.0f);
    vec(0x6238C8 + 12, 0.5f, 0.1f, 2.0f);
    const std::uint32_t q = kArray;
    P p(*pc);
    pd::backfire_born(p, q, 1, 1);
    EXPECT_EQ(m().u32(q + 28), 0x41F9F0u);
    const std::int32_t n = m().i32(q + 76);
    EXPECT_GE(n, 8);
    EXPECT_LE(n, 17);
    w(q + 76, 10);
    pd::backfire_ctrl_41f9f0(p, q, kFlames);
    EXPECT_EQ(m().u32(q) & 0x80000000u, 0u);  // hidden while the counter is above 8
    w(q + 76, 8);
    pd::backfire_ctrl_41f9f0(p, q, kFlames);
    EXPECT_NE(m().u32(q) & 0x80000000u, 0u);
    EXPECT_EQ(m().f32(q + 52), 1.0f);  // cell 7: u from 7/8 to 1
    EXPECT_EQ(m().f32(q + 60), 0.875f);
    // Body matrix at the origin, the exhaust's local matrix moved by
    // (0, 0.3, 2): the mirrored pipe 1 sits at (-0.5, 0.4, 4).
    EXPECT_EQ(m().f32(q + 4), -0.5f);
    EXPECT_EQ(m().f32(q + 8), (X87(0.1f) + X87(0.3f)).stored());
    EXPECT_EQ(m().f32(q + 12), 4.0f);
    w(q + 76, 1);
    pd::backfire_ctrl_41f9f0(p, q, kFlames);
    EXPECT_EQ(m().u32(q + 28), 0u);
}

}  // namespace
}  // namespace velora::test_support
