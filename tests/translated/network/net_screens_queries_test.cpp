// The network set's option widgets and entry options, the mover start, the
// ready marks, the licence queries (unlock bits, courses, colours, group
// grades and the completion), the camera state, the per-course word, the
// second allocation-state stack and the object word.
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

#include "net_screens_fixture.h"
#include "support/guest_ranges.h"
#include "race_core/driving_routines.h"

namespace velora::test::net_screens_queries {
namespace {

constexpr std::uint32_t W = kScreensRecords, kEntries = W + 0x100;
constexpr std::uint32_t kLicence = W + 0x1000, kActive = 0x7C23E0;

class NetScreensQueryTest : public NetScreensTest {
protected:
    std::vector<PcRaceCall> images, sprites;
    std::uint32_t sounds = 0;
    void SetUp() override {
        NetScreensTest::SetUp();
        f.stand_in(0x4249F0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], 1u);
            ++sounds;
            return 0u;
        });
        f.stand_in(0x42D280, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            images.push_back(c);
            return 0u;
        });
        f.stand_in(0x429530, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            sprites.push_back(c);
            return 0u;
        });
    }
    std::uint32_t current() const { return f.u32(W + 8); }
    // A query's or a drawing's run: the answer or the calls out, no guest
    // byte written.
    TranslatedFixture::Result quiet(std::uint32_t routine, std::uint32_t ecx, const std::vector<std::uint32_t>& args,
                                    std::uint32_t eax = 0) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(routine, ecx, args, eax);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << std::hex << routine << " writes nothing";
        return r;
    }
    // Bytes no field of the records here holds, each other than the next.
    void pattern(std::uint32_t at, std::uint32_t bytes) {
        for (std::uint32_t i = 0; i < bytes; ++i) f.put8(at + i, static_cast<std::uint8_t>(0xA5 ^ (i * 0x1D)));
    }
    // The 24-byte option widget as its initialiser lays it: minimum,
    // maximum, the current value at the minimum, the range, the wrap byte
    // and the arrow depth.
    static test_support::GuestWrites option_widget(std::uint32_t at, std::uint32_t min, std::uint32_t max,
                                                   std::uint8_t wrap, std::uint32_t depth) {
        return test_support::GuestWrites()
            .u32(at, min)
            .u32(at + 4, max)
            .u32(at + 8, min)
            .u32(at + 12, max - min)
            .u8(at + 16, wrap)
            .u32(at + 20, depth);
    }
    // The 20-byte entry option as its initialiser lays it: the entries,
    // their number, index 0, the wrap byte and the arrow depth.
    static test_support::GuestWrites entry_option(std::uint32_t at, std::uint32_t entries, std::uint32_t count,
                                                  std::uint8_t wrap, std::uint32_t depth) {
        return test_support::GuestWrites()
            .u32(at, entries)
            .u32(at + 4, count)
            .u32(at + 8, 0)
            .u8(at + 12, wrap)
            .u32(at + 16, depth);
    }
};

TEST_F(NetScreensQueryTest, OptionWidgetStepsWithinItsRangeAndWrapsOnlyWhenAsked) {
    // The widget and the word past it filled, so each field's write shows
    // whole (the wrap byte's neighbours too) and a write beyond it shows.
    pattern(W, 28);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x445FE0, W, {3, 7, 0x100, 7});  // only the low byte of the wrap word counts
    EXPECT_TRUE(diff.wrote(option_widget(W, 3, 7, 0, 7)));
    EXPECT_EQ(quiet(0x446080, W, {}).eax, 0u);
    // Each step writes the current value alone, and a step that cannot move
    // writes nothing.
    const auto step = [&](std::uint32_t routine, std::optional<std::uint32_t> to) {
        const auto d = test_support::GuestDiff::writable(f.memory);
        f.run(routine, W, {});
        test_support::GuestWrites w;
        if (to) w.u32(W + 8, *to);
        EXPECT_TRUE(d.wrote(w)) << std::hex << routine << " to " << to.value_or(0);
    };
    for (const std::uint32_t to : {4u, 5u, 6u, 7u}) step(0x446010, to);
    step(0x446010, std::nullopt);  // at the maximum without wrap
    step(0x446010, std::nullopt);
    EXPECT_EQ(current(), 7u);
    EXPECT_EQ(sounds, 4u);
    EXPECT_EQ(quiet(0x446080, W, {}).eax, 4u);
    f.run(0x446100, W, {0});
    step(0x446050, std::nullopt);  // at the minimum without wrap
    EXPECT_EQ(current(), 3u);
    EXPECT_EQ(sounds, 4u);
    // Wrapping both ways, one sound each.
    f.put8(W + 16, 1);
    step(0x446050, 7);
    step(0x446010, 3);
    EXPECT_EQ(sounds, 6u);
}

TEST_F(NetScreensQueryTest, OptionWidgetSelectsByIndexWithinTheSpanOnly) {
    f.run(0x445FE0, W, {3, 7, 0, 7});
    struct Case {
        std::uint32_t i;
        bool taken;
        std::uint32_t want;
    };
    for (const Case c : {Case{0xFFFFFFFF, false, 0}, Case{5, false, 0}, Case{4, true, 7}, Case{2, true, 5},
                         Case{0, true, 3}}) {
        // From a value no case selects, so each selection shows and a refused
        // index that still stored one would too.
        f.put32(W + 8, 6);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x446100, W, {c.i});
        EXPECT_EQ(r.eax, c.i);
        EXPECT_EQ(r.removed, 4u);
        test_support::GuestWrites w;
        if (c.taken) w.u32(W + 8, c.want);
        EXPECT_TRUE(diff.wrote(w)) << c.i;
    }
    EXPECT_EQ(sounds, 0u);
}

TEST_F(NetScreensQueryTest, ArrowsShowWhereAStepMoves) {
    f.run(0x445FE0, W, {3, 7, 1, 7});
    quiet(0x446090, W, {100, 50, 80});  // at the minimum, wrap set: the right arrow only
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(images[0].args, images[0].args + 6),
              (std::vector<std::uint32_t>{0x3004A, 168, 53, 1, 7, 0xFFFFFFFF}));
    images.clear();
    f.run(0x446100, W, {2});
    quiet(0x446090, W, {100, 50, 80});
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].args[1], 88u);
    EXPECT_EQ(images[0].args[3], 0u);
    // The entry option with wrap shows both at either end.
    images.clear();
    f.run(0x446120, W + 0x40, {kEntries, 3, 1, 10});
    quiet(0x446220, W + 0x40, {100, 50, 80});
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1].args[4], 10u);
}

TEST_F(NetScreensQueryTest, EntryOptionSelectsByValueAndStepsAShortList) {
    const std::uint32_t E = W + 0x40;
    for (std::uint32_t i = 0; i < 4; ++i) f.put32(kEntries + 8 * i, 100 + i), f.put32(kEntries + 8 * i + 4, i == 3 ? 11 : 10 + i);
    pattern(E, 24);
    const auto watched = [&](std::uint32_t routine, std::vector<std::uint32_t> args, std::uint32_t eax,
                             const test_support::GuestWrites& w) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(routine, E, args, eax);
        EXPECT_TRUE(diff.wrote(w)) << std::hex << routine;
        return r;
    };
    watched(0x446120, {kEntries, 4, 0x300, 10}, 0, entry_option(E, kEntries, 4, 0, 10));
    // Entries 1 and 3 hold 11: the lower wins.
    auto r = watched(0x4461E0, {11}, 0xABCDEF00, test_support::GuestWrites().u32(E + 8, 1));
    EXPECT_EQ(r.eax, 0xABCDEF01u);
    EXPECT_EQ(quiet(0x4461C0, E, {}).eax, 11u);
    EXPECT_EQ(quiet(0x4461D0, E, {}).eax, 101u);
    r = watched(0x4461E0, {99}, 0xABCDEF01, test_support::GuestWrites().u32(E + 8, 0));  // no match: index 0
    EXPECT_EQ(r.eax, 0xABCDEF00u);
    // One entry: without wrap nothing moves or sounds; with it index 0 and a sound.
    // From an index and a wrap byte the initialiser resets, so both show;
    // the entries' address is the one it held.
    f.put32(E + 8, 2);
    f.put8(E + 12, 0x5A);
    watched(0x446120, {kEntries, 1, 0, 12}, 0,
            test_support::GuestWrites().u32(E + 4, 1).u32(E + 8, 0).u8(E + 12, 0).u32(E + 16, 12));
    watched(0x446150, {}, 0, test_support::GuestWrites());
    watched(0x446190, {}, 0, test_support::GuestWrites());
    EXPECT_EQ(sounds, 0u);
    f.put8(E + 12, 1);
    // The index stored is the one it held: the write of 0 cannot show, and
    // nothing beside it may change.
    watched(0x446150, {}, 0, test_support::GuestWrites());
    watched(0x446190, {}, 0, test_support::GuestWrites());
    EXPECT_EQ(f.u32(E + 8), 0u);
    EXPECT_EQ(sounds, 2u);
}

TEST_F(NetScreensQueryTest, MoverStartJumpsAtZeroAndStepsOverADuration) {
    f.image32(0x62806C, {bits(1.0f)});
    const std::uint32_t M = W + 0x200;
    // The target, the velocity, the flag and the bytes past them filled, so
    // each write shows and one beside them too; the position read.
    vec(M, 0.0f, 0.0f, 5.0f);
    pattern(M + 12, 32);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x445E60, M, {bits(10.0f), bits(4.0f), bits(2.0f)});
    // Over two units: the steps (10 - 0) / 2 and (4 - 0) / 2, the position
    // kept.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(M + 12, 10.0f)
                               .f32(M + 16, 4.0f)
                               .f32(M + 20, 0.0f)
                               .f32(M + 24, 5.0f)
                               .f32(M + 28, 2.0f)
                               .f32(M + 32, 0.0f)
                               .u8(M + 36, 1)));
    pattern(M + 12, 32);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x445E60, M, {bits(10.0f), bits(4.0f), bits(0.0f)});
    // At once: the position at the target, every step 0.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(M, 10.0f)
                               .f32(M + 4, 4.0f)
                               .f32(M + 8, 0.0f)
                               .f32(M + 12, 10.0f)
                               .f32(M + 16, 4.0f)
                               .f32(M + 20, 0.0f)
                               .f32(M + 24, 0.0f)
                               .f32(M + 28, 0.0f)
                               .f32(M + 32, 0.0f)
                               .u8(M + 36, 1)));
}

TEST_F(NetScreensQueryTest, ReadyMarksForNoSessionAndTwoPlayers) {
    f.block(0x7D68AC, 4);
    EXPECT_EQ(quiet(0x4465E0, 0, {10, 20, 3}).eax, 0u);
    EXPECT_TRUE(sprites.empty());
    const std::uint32_t session = W + 0x400, p0 = W + 0x2000, p1 = W + 0x3000;
    f.put32(0x7D68AC, session);
    f.put32(session + 20, 3);
    f.put32(session + 24, p0), f.put32(session + 28, 0), f.put32(session + 32, p1);
    for (const std::uint32_t p : {p0, p1}) f.put32(p + 8, 3), f.put8(p + 0x85C, 1);
    f.put8(p0 + 0x864, 1);
    putf(p0 + 0x860, 2.5f);
    putf(p1 + 0x860, std::numeric_limits<float>::quiet_NaN());
    f.put32(p0 + 0x868, 1), f.put32(p1 + 0x868, 0);
    f.image32(0x59DCB4, {0x500, 0x501});
    f.image32(0x59DCCC, {bits(4.0f)});
    f.image32(0x6281E8, {bits(3.0f)});
    EXPECT_EQ(quiet(0x4465E0, 0, {static_cast<std::uint32_t>(-10), 20, 3}).eax, session);
    ASSERT_EQ(sprites.size(), 3u);
    EXPECT_EQ(sprites[0].args[0], 0x4400C2u);
    EXPECT_EQ(real(sprites[0].args[1]), -10.0f);
    EXPECT_EQ(real(sprites[0].args[2]), 20.0f);
    EXPECT_EQ(sprites[1].args[0], 0x501u);
    EXPECT_EQ(sprites[1].args[4], 7u);  // 2.5 x 3.0 truncated
    EXPECT_EQ(sprites[2].args[0], 0x500u);
    EXPECT_EQ(sprites[2].args[4], 0x80000000u);  // a NaN mark
}

TEST_F(NetScreensQueryTest, CoursesAndColoursOpenByTheLicenceBits) {
    f.block(kActive, 1036);
    struct Case {
        std::uint32_t course;
        std::uint8_t byte0;
        std::uint32_t want;
    };
    const Case cases[] = {{1, 0, 1}, {4, 0, 1}, {30, 0xFF, 0}, {0xFFFFFFFF, 0xFF, 0},
                          {3, 0x80, 1}, {3, 0x7F, 0}, {0, 0x01, 1}, {7, 0x02, 1}};
    for (const Case& c : cases) {
        f.put8(kLicence + 40, c.byte0);
        const auto r = quiet(0x447520, kLicence, {c.course}, 0x12345600);
        EXPECT_EQ(r.eax & 0xFF, c.want) << c.course;
        EXPECT_EQ(r.removed, 4u);
    }
    // Bit n of the byte at +40 + n / 8.
    f.put8(kLicence + 42, 0x10);
    EXPECT_EQ(quiet(0x4474E0, kLicence, {20}, 0xFFFFFF00).eax, 0xFFFFFF01u);
    EXPECT_EQ(quiet(0x4474E0, kLicence, {21}, 0xFFFFFF01).eax, 0xFFFFFF00u);
    // Colours: car 2's row 5; colour 1 reads column 0.
    f.block(0x632E8C, 8);
    f.block(0x68EAC8, 480);
    f.put8(0x632E8C + 2, 5);
    f.memory.put16(0x68EAC8 + (8 * 5 + 0) * 2, 0xFFFF);  // -1: always
    f.memory.put16(0x68EAC8 + (8 * 5 + 1) * 2, 0xFFFE);  // -2: never
    f.memory.put16(0x68EAC8 + (8 * 5 + 2) * 2, 9);       // unlock bit 9 of the active licence
    EXPECT_EQ(quiet(0x447730, 0, {2, 1}).eax & 0xFF, 1u);
    EXPECT_EQ(quiet(0x447730, 0, {2, 2}).eax & 0xFF, 0u);
    EXPECT_EQ(quiet(0x447730, 0, {2, 3}).eax & 0xFF, 0u);
    f.put8(kActive + 41, 0x02);
    const auto r = quiet(0x447730, 0, {2, 3});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 8u);
}

class NetScreensGradeTest : public NetScreensQueryTest {
protected:
    std::map<std::uint32_t, std::uint32_t> events;  // event -> grade (7 when absent)
    std::uint32_t missions = 7, event_calls = 0;
    std::vector<std::uint32_t> licences;
    void SetUp() override {
        NetScreensQueryTest::SetUp();
        f.stand_in(0x4E81D0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            ++event_calls;
            licences.push_back(c.args[1]);
            const auto it = events.find(c.args[0]);
            return it == events.end() ? 7u : it->second;
        });
        f.stand_in(0x4E8230, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_LE(c.args[0], 2u);
            return missions;
        });
        f.block(0x78026C, 4);
        f.image32(0x632E6C, {bits(10), bits(20), bits(30), bits(40), bits(60), bits(80), bits(100), bits(0)});
        f.image32(0x59DCE0, {0x3E124925});
        f.image32(0x619A34, {bits(55.0f)});
    }
    void all(std::uint32_t grade) {
        for (std::uint32_t e = 0; e < 40; ++e) events[e] = grade;
        missions = grade;
    }
    float completion() {
        const auto r = quiet(0x447400, kLicence, {});
        EXPECT_EQ(r.fpu_top, 7u);
        return static_cast<float>(r.st0);
    }
};

TEST_F(NetScreensGradeTest, GroupGradesAverageOverEveryEventOfTheGroup) {
    events = {{0, 6}, {1, 6}, {2, 6}};  // 6, 6, 6, 7, 7: 21 / 5 = 4, grade 3
    EXPECT_EQ(quiet(0x4E82A0, 0, {0, kLicence}).eax, 3u);
    EXPECT_EQ(event_calls, 8u);  // each graded event asked twice
    events.clear();
    EXPECT_EQ(quiet(0x4E82A0, 0, {1, kLicence}).eax, 7u);
    events = {{25, 0}};  // 1 / 15 = 0: no grade
    EXPECT_EQ(quiet(0x4E82A0, 0, {3, kLicence}).eax, 7u);
    licences.clear();
    events = {{14, 2}};
    quiet(0x4E82A0, 0, {2, 0});  // record 0: the active licence
    EXPECT_EQ(licences.front(), kActive);
    missions = 4;
    EXPECT_EQ(quiet(0x4E82A0, 0, {5, kLicence}).eax, 4u);
    event_calls = 0;
    for (const std::uint32_t g : {7u, 0xFFFFFFFFu, 100u}) EXPECT_EQ(quiet(0x4E82A0, 0, {g, kLicence}).eax, 7u);
    EXPECT_EQ(event_calls, 0u);
}

TEST_F(NetScreensGradeTest, CompletionSumsGradePointsInSingle) {
    f.put32(0x78026C, 32);
    all(7);
    EXPECT_EQ(completion(), 0.0f);
    all(0);
    EXPECT_EQ(completion(), 10.0f);
    all(6);
    EXPECT_EQ(bits(completion()), 0x42C80001u);
    event_calls = 0;
    f.put32(0x78026C, 31);  // outside the licence screens: the shown value, no grade asked
    EXPECT_EQ(completion(), 55.0f);
    EXPECT_EQ(event_calls, 0u);
}

TEST_F(NetScreensQueryTest, CameraBlendWeightFollowsTheOverrideAndTheAutomaticScene) {
    f.block(0x82E7D8, 4);
    f.block(0x79FB4E, 2);
    f.block(0x799CA0, 4);
    f.image32(0x62806C, {bits(1.0f)});
    f.block(0x634B34, 4);
    putf(0x634B34, 0.25f);
    const std::uint32_t work = W + 0x800;
    f.put32(0x799CA0, work);
    struct Case {
        std::uint32_t override_flag;
        std::uint8_t mode;
        std::uint32_t state;
        float want;
    };
    const Case cases[] = {{1, 2, 3, 1.0f}, {1, 0, 0, 1.0f}, {0, 2, 3, 1.0f}, {0, 6, 3, 1.0f},
                          {0, 2, 2, 0.25f}, {0, 3, 3, 0.25f}, {0, 0, 3, 0.25f}};
    for (const Case& c : cases) {
        f.put32(0x82E7D8, c.override_flag);
        f.put8(0x79FB4E, c.mode);
        f.put32(work + 28, c.state);
        EXPECT_EQ(quiet(0x4493E0, 0, {}).st0, static_cast<double>(c.want)) << c.override_flag << " " << int(c.mode);
    }
    f.put8(0x79FB4E, 2);
    const auto r = quiet(0x4B5FD0, 0, {});
    EXPECT_EQ(r.eax, 3u);
    EXPECT_EQ(r.ecx, work);
    f.put8(0x79FB4E, 1);
    EXPECT_EQ(quiet(0x4B5FD0, 0, {}).eax, 0u);
    EXPECT_EQ(quiet(0x4872E0, 0, {}).eax, 0u);
}

TEST_F(NetScreensQueryTest, PerCourseWordReadsTheFirstFrom66On) {
    std::vector<std::uint32_t> words(66);
    for (std::uint32_t i = 0; i < 66; ++i) words[i] = 0x1000 + i;
    f.image32(0x635F40, words);
    for (const auto& [i, want] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {0, 0x1000}, {65, 0x1041}, {66, 0x1000}, {1000, 0x1000}})
        EXPECT_EQ(quiet(0x44BE80, 0, {i}).eax, want) << i;
}

// A negative index would read the words before the table: the translation
// refuses it as the native lookup does, though the bytes there are mapped.
TEST_F(NetScreensQueryTest, PerCourseWordRefusesANegativeIndexAsTheNativeLookup) {
    f.block(0x635F00, 0x200);
    for (std::uint32_t i = 0; i < 66; ++i) f.put32(0x635F40 + 4 * i, 0x1000 + i);
    f.put32(0x635F3C, 0xBAD);
    for (const std::int32_t i : {-1, -16, std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_THROW(f.run(0x44BE80, 0, {static_cast<std::uint32_t>(i)}), std::exception) << i;
        EXPECT_THROW(driving::course_index_lookup_44be80(f.memory.bytes(0x635F40, 4 * 66), i), std::out_of_range) << i;
    }
    EXPECT_EQ(f.run(0x44BE80, 0, {0}).eax, driving::course_index_lookup_44be80(f.memory.bytes(0x635F40, 4 * 66), 0));
}

TEST_F(NetScreensQueryTest, AllocationStackBDropsPushesWhenFullAndPopsWithoutABound) {
    constexpr std::uint32_t kSlots = 0x7B1194, kDepth = 0x7B11C0;
    f.block(kSlots, 0x30);
    // Each call's whole difference: a push its slot and the depth, a pop the
    // depth alone, a dropped push nothing.
    const auto watched = [&](std::uint32_t routine, std::vector<std::uint32_t> args,
                             const test_support::GuestWrites& w) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const TranslatedFixture::Result r = f.run(routine, 0, args);
        EXPECT_TRUE(diff.wrote(w)) << std::hex << routine << " depth " << f.u32(kDepth);
        return r;
    };
    std::vector<std::uint32_t> depths;
    for (std::uint32_t n = 0; n < 4; ++n)
        depths.push_back(
            watched(0x440D50, {0x10 * (n + 1)}, test_support::GuestWrites().u32(kSlots + 4 * n, 0x10 * (n + 1)).u32(kDepth, n + 1))
                .eax);
    depths.push_back(watched(0x440D50, {0x50}, test_support::GuestWrites()).eax);  // full: dropped
    EXPECT_EQ(depths, (std::vector<std::uint32_t>{1, 2, 3, 4, 4}));
    auto r = watched(0x440D70, {}, test_support::GuestWrites().u32(kDepth, 3));
    EXPECT_EQ(r.ecx, 3u);
    EXPECT_EQ(r.eax, f.u32(kSlots + 16));  // the word above the old top
    f.put32(kDepth, 0);
    watched(0x440D70, {}, test_support::GuestWrites().u32(kDepth, 0xFFFFFFFF));
    watched(0x440D50, {0x99}, test_support::GuestWrites());
}

TEST_F(NetScreensQueryTest, ObjectWordSetter) {
    // The object filled, so the word shows whole and a write beside it too.
    for (std::uint32_t i = 0; i < 16; ++i) f.put8(W + i, static_cast<std::uint8_t>(0xA5 ^ i));
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x440DF0, W, {0xCAFE});
    EXPECT_EQ(r.eax, 0xCAFEu);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(W + 4, 0xCAFE)));
}

}  // namespace
}  // namespace velora::test::net_screens_queries
