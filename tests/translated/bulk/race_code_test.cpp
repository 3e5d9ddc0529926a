// The race code's tests and race variant 8's points over stand-ins for the
// goal-course load, the race-over state, the race manager's sector and the
// fast test (and for the race-attack tables' release of the end entry).
#include <bit>
#include <cmath>
#include <limits>
#include <map>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// The words from kSectors to kTotal form one block: four sector words, kLoadState, kSpare,
// kSetWord, an unnamed word at 0x836170, kRaceCode, fifteen stage words, kActive and kTotal. Only
// the low byte of kActive is used as a flag here.
constexpr std::uint32_t kSectors = 0x836154, kLoadState = 0x836164, kSpare = 0x836168, kSetWord = 0x83616C,
                        kRaceCode = 0x836174, kStages = 0x836178, kActive = 0x8361B4, kTotal = 0x8361B8,
                        kRaceState = 0x78026C, kPlayerCar = 0x799D18;
constexpr std::uint32_t kGoalCourse = 0x48B550, kRaceOver = 0x450240, kLatestSector = 0x450650, kFast = 0x4960A0;
constexpr std::uint32_t kCar = 0x0C400000;

class RaceCodeTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x836100, 0x100);
        f.block(0x780200, 0x100);
        f.block(0x799D00, 0x100);
        f.block(0x84D900, 0x100);  // the race-attack tables the end entry's release empties
        f.block(kCar, 0x1000);
        // km/h = speed x 2, points from above 10 km/h.
        f.image32(0x5A460C, {std::bit_cast<std::uint32_t>(2.0f)});
        f.image32(0x628244, {std::bit_cast<std::uint32_t>(10.0f)});
        f.put32(kPlayerCar, kCar);
        for (const std::uint32_t a : {kGoalCourse, kRaceOver, kFast})
            f.stand_in(a, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
                const auto it = answers.find(c.address);
                return it == answers.end() ? 0u : it->second;
            });
        // The results go out through the two pointer arguments, stage first and sector second; the
        // returned 0 carries nothing.
        f.stand_in(kLatestSector, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.args[0], stage);
            fx.put32(c.args[1], sector);
            return 0u;
        });
        running();
    }
    // A counting frame: loaded, running, not over, state 1, 20 km/h, slow.
    void running() {
        answers = {{kGoalCourse, 1}, {kRaceOver, 0}, {kFast, 0}};
        f.put32(kRaceState, 16);
        f.put8(kCar + 0xD36, 1);
        f.memory.putf(kCar + 0x1C4, 10.0f);
        stage = 1;
        sector = 1;
    }
    // Clearing the log first means f.calls holds just this run's calls, which is what lets tests
    // index f.calls[0] or expect an empty log.
    TranslatedFixture::Result run(std::uint32_t routine, std::vector<std::uint32_t> args = {},
                                  std::uint32_t eax = 0) {
        f.calls.clear();
        const auto r = f.run(routine, 0, args, eax);
        EXPECT_EQ(r.removed, 0u);
        return r;
    }
    // A snapshot of 26 words, kTotal included; the word at address a has index (a - kSectors) / 4,
    // so kLoadState is 4 and kActive is 24.
    std::vector<std::uint32_t> counters() const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t a = kSectors; a <= kTotal; a += 4) out.push_back(f.u32(a));
        return out;
    }
    // Zeroes the whole block, not just the points: kRaceCode and kActive go too. A test that needs
    // a race code must write it afterwards, while the counted frames expect their points with
    // kActive at 0.
    void clear_counters() { f.write(kSectors, std::vector<std::uint8_t>(kTotal + 4 - kSectors, 0)); }

    std::map<std::uint32_t, std::uint32_t> answers;
    std::uint32_t stage = 0, sector = 0;
};

TEST_F(RaceCodeTest, CodeAndItsTests) {
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(0x495480, {61}).eax, 61u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kRaceCode, 61)));
    // Codes below 60 answer 1 to the course test, and -1 among them shows the comparison is
    // signed. The reverse answer is 1 for 30 to 59, 70 to 79, 81 and 83. The last row has high
    // bits set, so it also checks which bytes of EAX are kept: 0x1000050 must return 0x1000000.
    const struct {
        std::int32_t code;
        std::uint32_t course, reverse;
    } cases[] = {{29, 1, 0}, {30, 1, 1}, {59, 1, 1}, {60, 0, 0}, {69, 0, 0}, {70, 0, 1}, {79, 0, 1},
                 {80, 0, 0}, {81, 0, 1}, {82, 0, 0}, {83, 0, 1}, {84, 0, 0}, {-1, 1, 0}, {0x1000050, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto code = static_cast<std::uint32_t>(c.code);
        f.put32(kRaceCode, code);
        // Taken after the race code is stored, or the test's own write would show up as one made
        // by the routines.
        diff = test_support::GuestDiff::writable(f.memory);
        const auto a = run(0x4954A0);
        EXPECT_EQ(a.eax, c.course);
        EXPECT_EQ(a.ecx, code);
        // AL the answer, the rest of EAX the code's.
        EXPECT_EQ(run(0x4954B0, {}, 0x77777777).eax, (code & 0xFFFFFF00u) | c.reverse);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the tests write nothing";
    }
}

TEST_F(RaceCodeTest, StartAndEndEntries) {
    // The 0xEE fill makes untouched bytes visible: the four bytes on either side of the block and
    // the word at 0x836170 must still hold it after the start entry.
    f.write(0x836150, std::vector<std::uint8_t>(0x70, 0xEE));
    f.put32(kRaceCode, 42);
    const auto r = run(0x495740, {}, 0x1234);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.ecx, 0u);
    EXPECT_TRUE(f.calls.empty());
    std::vector<std::uint8_t> want(0x70, 0xEE);
    const auto put32 = [&](std::uint32_t a, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) want[a - 0x836150 + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    for (std::uint32_t a = kSectors; a <= kSetWord; a += 4) put32(a, a == kSetWord ? 1 : 0);
    put32(kRaceCode, 42);
    for (std::uint32_t s = 0; s < 15; ++s) put32(kStages + 4 * s, 0);
    // One byte only: the upper three bytes of this word keep the fill, so it reads 0xEEEEEE01.
    want[kActive - 0x836150] = 1;
    put32(kTotal, 0);
    EXPECT_EQ(f.read(0x836150, 0x70), want);

    // The end: inactive, the tables released (empty ones: headers zeroed),
    // the counters kept.
    f.write(0x84D90C, std::vector<std::uint8_t>(0x60, 0));
    // A single nonzero word among the zeroed ones, so that the release has something to clear.
    f.put32(0x84D90C + 8, 0x77);
    for (std::uint32_t a = kSectors; a <= kSectors + 12; a += 4) f.put32(a, 5);
    f.put32(kTotal, 9);
    f.put32(kLoadState, 3);
    f.put32(kSpare, 4);
    f.put32(kSetWord, 0);
    const auto before = counters();
    run(0x4957A0);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.u32(0x84D90C + 8), 0u);
    EXPECT_EQ(f.u8(kActive), 0u);
    EXPECT_EQ(f.u32(kSetWord), 1u);
    EXPECT_EQ(f.u32(kLoadState), 0u);
    EXPECT_EQ(f.u32(kSpare), 0u);
    std::vector<std::uint32_t> after = counters();
    std::vector<std::uint32_t> kept = before;
    kept[(kLoadState - kSectors) / 4] = 0;
    kept[(kSpare - kSectors) / 4] = 0;
    kept[(kSetWord - kSectors) / 4] = 1;
    // Only the flag byte drops, taking 0xEEEEEE01 to 0xEEEEEE00.
    kept[(kActive - kSectors) / 4] &= 0xFFFFFF00u;
    EXPECT_EQ(after, kept);
}

TEST_F(RaceCodeTest, FramePoints) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The last three columns are the points, the sector word and the stage word expected. Sector 3
    // wraps to word 0 of the following stage, so stage 2 sector 3 counts into stage 3. Call
    // answers matter in AL alone: 0x4900 is not fast and 0x100 is not loaded. The state byte must
    // be positive as a signed value, so 0x7F counts and 0x80 does not. Speed 5 gives exactly 10
    // km/h, which is not above the threshold, and NaN fails the comparison.
    const struct {
        const char* what;
        std::uint32_t load_al, race_state, over, state;
        float speed;
        std::uint32_t fast, stage, sector;
        bool counted;
        std::uint32_t g, slot, stage_counted;
    } cases[] = {
        {"slow frame: 1 point", 1, 16, 0, 1, 10.0f, 0, 1, 1, true, 1, 1, 1},
        {"fast frame: 2 points", 1, 16, 0, 1, 10.0f, 1, 1, 2, true, 2, 2, 1},
        {"fast in AL only", 1, 16, 0, 0x7F, 10.0f, 0x4900, 0, 0, true, 1, 0, 0},
        {"sector 3 of stage 2: slot 0 of stage 3", 1, 16, 0, 1, 10.0f, 0, 2, 3, true, 1, 0, 3},
        {"speed at the threshold", 1, 16, 0, 1, 5.0f, 0, 1, 1, false, 0, 0, 0},
        {"NaN speed", 1, 16, 0, 1, nan, 0, 1, 1, false, 0, 0, 0},
        {"state byte 0", 1, 16, 0, 0, 10.0f, 0, 1, 1, false, 0, 0, 0},
        {"state byte 0x80", 1, 16, 0, 0x80, 10.0f, 0, 1, 1, false, 0, 0, 0},
        {"goal course not loaded (AL 0)", 0x100, 16, 0, 1, 10.0f, 0, 1, 1, false, 0, 0, 0},
        {"race not running", 1, 15, 0, 1, 10.0f, 0, 1, 1, false, 0, 0, 0},
        {"race over", 1, 16, 1, 1, 10.0f, 0, 1, 1, false, 0, 0, 0},
    };
    // Both entries must behave identically, so every row runs through each.
    for (const std::uint32_t routine : {0x495520u, 0x495790u}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (routine == 0x495790 ? " (control entry)" : ""));
            clear_counters();
            f.put32(kRaceCode, 65);
            answers = {{kGoalCourse, c.load_al}, {kRaceOver, c.over}, {kFast, c.fast}};
            f.put32(kRaceState, c.race_state);
            f.put8(kCar + 0xD36, static_cast<std::uint8_t>(c.state));
            f.memory.putf(kCar + 0x1C4, c.speed);
            stage = c.stage;
            sector = c.sector;
            const auto diff = test_support::GuestDiff::writable(f.memory);
            run(routine);
            // The goal-course load is asked first, by the load state's address.
            ASSERT_FALSE(f.calls.empty());
            EXPECT_EQ(f.calls[0].address, kGoalCourse);
            EXPECT_EQ(std::vector<std::uint32_t>(f.calls[0].args, f.calls[0].args + 3),
                      (std::vector<std::uint32_t>{kLoadState, 65, 0}));
            // A counted frame's points into its sector slot, its stage and
            // the total, from cleared counters; nothing else.
            test_support::GuestWrites wrote;
            if (c.counted) {
                wrote.u32(kSectors + 4 * c.slot, c.g).u32(kStages + 4 * c.stage_counted, c.g).u32(kTotal, c.g);
                ASSERT_EQ(f.calls_to(kFast).size(), 1u);
                EXPECT_EQ(f.calls_to(kFast)[0].args[0], kCar);
            } else {
                // A rejected frame stops before the sector is asked for, so no stage or sector is
                // looked up for it.
                EXPECT_TRUE(f.calls_to(kLatestSector).empty());
            }
            EXPECT_TRUE(diff.wrote(wrote));
        }
    }
}

TEST_F(RaceCodeTest, FramesAddUpAndTheGettersReadThem) {
    clear_counters();
    // Points per frame are 1, 2, 1, 2, 1. Sector word 0 gets 1 + 1, word 1 gets 2 and word 2 gets
    // 2 + 1. The third frame wraps into stage 1, so stage 0 ends at 1 + 2 = 3 and stage 1 at 1 + 2
    // + 1 = 4, together the total of 7.
    const struct {
        std::uint32_t stage, sector, fast;
    } frames[] = {{0, 0, 0}, {0, 1, 1}, {0, 3, 0}, {1, 2, 1}, {1, 2, 0}};
    for (const auto& fr : frames) {
        stage = fr.stage;
        sector = fr.sector;
        // Just the fast answer changes; the other conditions for counting stay as running() left
        // them in SetUp.
        answers[kFast] = fr.fast;
        run(0x495790);
    }
    EXPECT_EQ(run(0x495500, {0}).eax, 2u);  // stage 0 sector 0, and sector 3's
    EXPECT_EQ(run(0x495500, {1}).eax, 2u);
    EXPECT_EQ(run(0x495500, {2}).eax, 3u);
    EXPECT_EQ(run(0x495500, {3}).eax, 0u);  // never counted into
    EXPECT_EQ(run(0x495510, {0}).eax, 3u);
    EXPECT_EQ(run(0x495510, {1}).eax, 4u);
    EXPECT_EQ(f.u32(kTotal), 7u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
