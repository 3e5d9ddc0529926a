// The Thrill Chase lookups: the marker models by language, the meter trend,
// the voice queue's skip, the grip-timer test, the thrill counts, the stage
// voice banks and the release of the mode's screen sprites.
#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kLanguageOf = 0x4493C0, kQuestClass = 0x45C7E0, kSpriteRelease = 0x4285A0;
// The three tables hold six words each and lie 0x18 bytes apart, end to start, which lets SetUp
// fill them with one run of eighteen words.
constexpr std::uint32_t kStartMarkers = 0x64A9E8, kEndMarkers = 0x64AA00, kExtraMarkers = 0x64AA18;
// One block from 0x7F1900 to 0x7F2500 covers the meter, effect, index and count addresses below;
// an address added past that end needs a larger size.
constexpr std::uint32_t kThrill = 0x7F1900, kThrillBytes = 0xC00;
constexpr std::uint32_t kMeterTrend = 0x7F1CAC, kWriteIndex = 0x7F1994, kPlayIndex = 0x7F1C64;
constexpr std::uint32_t kStageThrills = 0x7F2438, kShownStageThrills = 0x7F244C, kShownCurrent = 0x7F2464;
constexpr std::uint32_t kEffects = 0x7F2038, kMeters = 0x7F1A08;
constexpr std::uint32_t kCar = 0x00900000;

class ThrillLookupsTest : public RaceSetupTest {
protected:
    std::uint32_t language = 0;
    std::uint32_t quest = 0;

    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kThrill, kThrillBytes);
        f.block(kCar, 0x1000);
        // Entry 5 repeats entry 0 in the first two tables, while the third has six different
        // values.
        f.image32(kStartMarkers, {0x57003D, 0x57003A, 0x57003B, 0x57003C, 0x57003E, 0x57003D,  // start
                                  0x570028, 0x570025, 0x570026, 0x570027, 0x570029, 0x570028,  // end
                                  0x570050, 0x570051, 0x570052, 0x570053, 0x570054, 0x570055});
        f.stand_in(kLanguageOf, 0, [this](TranslatedFixture&, const PcRaceCall&) { return language; });
        f.stand_in(kQuestClass, 0, [this](TranslatedFixture&, const PcRaceCall&) { return quest; });
        f.stand_in(kSpriteRelease, 0);
    }
};

TEST_F(ThrillLookupsTest, MarkerModelsFollowTheLanguage) {
    struct Case {
        std::uint32_t routine, table;
    };
    for (const Case c : {Case{0x45AF80, kStartMarkers}, Case{0x45AF90, kEndMarkers}, Case{0x45AFA0, kExtraMarkers}})
        for (language = 0; language < 6; ++language) {
            // Without this the log would still hold the previous round's call and the one-call
            // check below would fail.
            f.calls.clear();
            const auto r = f.run(c.routine, 0, {});
            // The expected value is read from the table itself: language 2 with the start table is
            // the word at 0x64A9E8 + 8, 0x57003B.
            EXPECT_EQ(r.eax, f.u32(c.table + 4 * language)) << std::hex << c.routine << " " << language;
            EXPECT_EQ(r.removed, 0u);
            expect_log({{kLanguageOf, kAnyEcx, {}}});
        }
    // Language 5 shares language 0's models.
    language = 5;
    // Literal values here, because the loop above takes its expectation from the same memory the
    // routine reads.
    EXPECT_EQ(f.run(0x45AF80, 0, {}).eax, 0x57003Du);
    EXPECT_EQ(f.run(0x45AF90, 0, {}).eax, 0x570028u);
}

TEST_F(ThrillLookupsTest, WordGettersAnswerTheirWords) {
    f.put32(kMeterTrend, 0xFFFFFFFF);
    f.put32(kShownCurrent, 1234);
    for (std::uint32_t i = 0; i < 5; ++i) {
        // The two arrays get different number ranges, so a read from the wrong array or the wrong
        // index gives a visibly wrong answer.
        f.put32(kStageThrills + 4 * i, 100 + i);
        f.put32(kShownStageThrills + 4 * i, 200 + i);
    }
    struct Case {
        std::uint32_t routine;
        std::vector<std::uint32_t> args;
        std::uint32_t eax;
    };
    // Index 4 is the last word before the second array begins: 0x7F2438 + 16 is 0x7F2448, and
    // 0x7F244C already belongs to the shown counts.
    const Case cases[] = {{0x45B850, {}, 0xFFFFFFFF}, {0x45DF80, {}, 1234}, {0x45DF90, {0}, 100},
                          {0x45DF90, {4}, 104},       {0x45DFA0, {0}, 200}, {0x45DFA0, {3}, 203}};
    for (const Case& c : cases) {
        const auto r = f.run(c.routine, 0, c.args);
        EXPECT_EQ(r.eax, c.eax) << std::hex << c.routine;
        EXPECT_EQ(r.removed, 0u) << "the caller removes the index";
    }
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(ThrillLookupsTest, VoiceSkipCatchesUpWithTheWriteIndex) {
    struct Case {
        std::uint32_t write, play;
    };
    // The play index behind, level and ahead. The last case moves it down from 7 to 0, so the skip
    // is a plain copy and not a maximum or a step forward.
    for (const Case c : {Case{5, 2}, Case{3, 3}, Case{0, 7}}) {
        f.put32(kWriteIndex, c.write);
        f.put32(kPlayIndex, c.play);
        // The snapshot must follow the two stores above, or the test's own writes would count as
        // the routine's.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x45BCC0, 0, {}).eax, c.write);
        // The play index alone (already there when the two agree).
        test_support::GuestWrites w;
        if (c.play != c.write) w.u32(kPlayIndex, c.write);
        EXPECT_TRUE(diff.wrote(w)) << c.write << " " << c.play;
    }
}

TEST_F(ThrillLookupsTest, GripTimerTestsTheSignedByte) {
    struct Case {
        std::uint8_t timer;
        std::uint32_t eax;
    };
    // The answer is 1 only for a byte above zero when read as signed: 0x7F is 127 and gives 1,
    // 0x80 is -128 and gives 0.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{0x7F, 1}, Case{0x80, 0}, Case{0xFF, 0}}) {
        f.put8(kCar + 0xD36, c.timer);
        const auto r = f.run(0x45DF60, 0x1111, {kCar});
        EXPECT_EQ(r.eax, c.eax) << int(c.timer);
        // The run starts with 0x1111 in ECX, so the car's address there shows that the routine
        // loaded its stack argument into that register.
        EXPECT_EQ(r.ecx, kCar);
        EXPECT_EQ(r.edx, 0xD0D0D000u | c.timer) << "only DL";
        EXPECT_EQ(r.removed, 0u);
    }
}

TEST_F(ThrillLookupsTest, StageVoiceBanksAddTheKeyToTheQuestBase) {
    struct Case {
        std::uint32_t quest, key, first, second;
    };
    // The four bases are 0x8443, 0x844F, 0x8458 and 0x845D; kind 1 with key 7 gives 0x844F + 7 =
    // 0x8456. The second routine's answers lie 0x29 below the first's in each row.
    const Case cases[] = {
        {0, 7, 7 + 0x8443, 7 + 0x841A},
        {1, 7, 0x8456, 0x842D},
        {2, 0x10, 0x10 + 0x8458, 0x10 + 0x842F},
        {3, 1, 1 + 0x845D, 1 + 0x8434},
        // Outside 0..3: the kind-0 base in the low half, the key not added.
        {4, 7, 0x8443, 0x841A},
        {0x12340005, 7, 0x12348443, 0x1234841A},
        {0xFFFFFFFF, 7, 0xFFFF8443, 0xFFFF841A},
    };
    for (const Case& c : cases) {
        quest = c.quest;
        f.calls.clear();
        EXPECT_EQ(f.run(0x45DFB0, 0, {c.key}).eax, c.first) << std::hex << c.quest;
        EXPECT_EQ(f.run(0x45E000, 0, {c.key}).eax, c.second) << std::hex << c.quest;
        // Both routines pass the key on to the class lookup, even for the kinds where it is not
        // added to the result.
        expect_log({{kQuestClass, kAnyEcx, {c.key}}, {kQuestClass, kAnyEcx, {c.key}}});
    }
}

TEST_F(ThrillLookupsTest, SpriteReleaseClearsEffectsAndKeepsMeterActiveWords) {
    // Effects 0, 3 and 15 active; 5 inactive with a handle it keeps. Meters
    // 1 and 19 active, 2 inactive with a handle.
    for (const std::uint32_t i : {0u, 3u, 15u}) {
        // An effect record is 56 bytes with its active word first and its sprite handle at 0x24; a
        // meter record is 28 bytes with the handle at 0x14.
        f.put32(kEffects + 56 * i, 1);
        f.put32(kEffects + 56 * i + 0x24, 0x100 + i);
    }
    f.put32(kEffects + 56 * 5 + 0x24, 0x105);
    for (const std::uint32_t i : {1u, 19u}) {
        // The active word is 2 here, so a meter counts as active for a value other than 1 as well.
        f.put32(kMeters + 28 * i, 2);
        f.put32(kMeters + 28 * i + 0x14, 0x200 + i);
    }
    f.put32(kMeters + 28 * 2 + 0x14, 0x202);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x45E290, 0, {});
    EXPECT_EQ(r.removed, 0u);
    // The order matters to this check: effects come before meters, each in rising index. 0x10F is
    // effect 15 and 0x213 is meter 19.
    expect_log({{kSpriteRelease, kAnyEcx, {0x100}},
                {kSpriteRelease, kAnyEcx, {0x103}},
                {kSpriteRelease, kAnyEcx, {0x10F}},
                {kSpriteRelease, kAnyEcx, {0x201}},
                {kSpriteRelease, kAnyEcx, {0x213}}});
    // The whole difference: each active effect cleared with its handle, each
    // active meter's handle (the meter keeps its active word); an inactive
    // record and all else untouched.
    test_support::GuestWrites w;
    // A released handle becomes 0xFFFFFFFF and not 0.
    for (const std::uint32_t i : {0u, 3u, 15u}) w.u32(kEffects + 56 * i, 0).u32(kEffects + 56 * i + 0x24, 0xFFFFFFFF);
    for (const std::uint32_t i : {1u, 19u}) w.u32(kMeters + 28 * i + 0x14, 0xFFFFFFFF);
    EXPECT_TRUE(diff.wrote(w));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
