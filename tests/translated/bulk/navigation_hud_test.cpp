// The navigation HUD's routines of the race flow: the draws each asks for,
// in their order and at their places, and the racer records as bytes. The
// rank marks' cases run through the native HUD's body of the same address
// too.
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "hud/navi_display.h"
#include "hud/navi_n.h"
#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kFormat = 0x5802DD, kDigits = 0x4BA9D0, kScene = 0x428980, kImage = 0x42D280,
                        kColour = 0x4297F0, kLatest = 0x450650, kStageOf = 0x44C940, kSectorPoints = 0x836154,
                        kStagePoints = 0x836178, kInSight = 0x4BA0E0, kMarker = 0x4BBC70, kRankOf = 0x45A2B0,
                        kRanks = 0x4B99E0, kFurther = 0x4BA850, kRacerCount = 0x456D60, kSceneDraw = 0x429530;
constexpr std::uint32_t kRecords = 0x842C18, kRecordSize = 632, kFrames = 0x844730, kRaceKind = 0x78024C;
// The race's entry table: its count byte and each entry's byte +100, the
// frame of that racer's rank mark.
constexpr std::uint32_t kEntries = 0x7DE418, kEntrySize = 108, kMarkFrame = 100, kMarkIds = 0x5C6DDC;
constexpr float kSecondsPerFrame = 0.016611295f, kBias = 0.34f;
constexpr std::uint32_t kBadgeOffset = 7, kDigitStep = 11;

std::uint32_t car(std::uint32_t s) { return 0x0C600000 + 0x2000 * s; }
std::uint32_t digit_image(std::uint32_t d) { return 0x2C0100 + d; }
std::uint32_t row_x(std::uint32_t r) { return 100 + 10 * r; }
std::uint32_t row_y(std::uint32_t r) { return 200 + 20 * r; }

class NavigationHudTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x842800, 0x2200);
        f.block(0x688B00, 0x800);
        f.block(0x799D00, 0x200);
        f.block(0x79FB40, 0x20);
        f.block(0x780200, 0x100);
        f.block(0x0C600000, 0x2000 * 6);
        f.block(0x7DE400, 0x300);
        f.image32(0x62812C, {bits(kSecondsPerFrame)});
        f.image32(0x5C7010, {bits(kBias)});
        f.image32(0x5C2120, {0x64323025});  // the formats' bytes are only passed on
        f.image32(0x5B0334, {0x64333025});
        f.image32(0x5C210C, {0x00006425});
        std::vector<std::uint32_t> tables;
        for (std::uint32_t d = 0; d < 10; ++d) tables.push_back(digit_image(d));
        for (std::uint32_t r = 0; r < 5; ++r) tables.insert(tables.end(), {row_x(r), row_y(r)});
        f.image32(0x5C7058, tables);
        f.image32(0x6281E8, {bits(12.0f)});
        f.image32(0x59DCCC, {bits(36.0f)});
        f.image32(0x5C6FDC, {bits(-45.0f)});
        f.image32(0x5AFD30, {bits(0.625f)});
        f.image32(kMarkIds, {0x2D0010, 0x2D0011, 0x2D0012, 0x2D0013, 0x2D0014, 0x2D0015});
        f.put32(0x689218, kBadgeOffset);
        f.put32(0x689214, kDigitStep);
        for (const std::uint32_t a : {kFormat, kDigits, kScene, kImage, kColour, kMarker, kSceneDraw}) f.stand_in(a, 0);
        // The race's entry count, as the race manager answers it.
        f.stand_in(kRacerCount, 0,
                   [](TranslatedFixture& x, const PcRaceCall&) { return 0x4D600 | x.u8(kEntries); });
        f.stand_in(kLatest, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.args[0], 0x77);
            fx.put32(c.args[1], sector);
            return 0u;
        });
        // Race variant 8's counters, which its getters in the set read:
        // stage s holds 1000 + s points.
        f.block(0x836100, 0x100);
        for (std::uint32_t st = 0; st < 15; ++st) f.put32(kStagePoints + 4 * st, 1000 + st);
        f.stand_in(kStageOf, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const auto it = stages.find(c.args[0]);
            return it == stages.end() ? 0u : it->second;
        });
        f.stand_in(kInSight, 0,
                   [this](TranslatedFixture&, const PcRaceCall& c) { return in_sight.count(c.args[0]) ? 0x100u : 0u; });
        f.stand_in(kRankOf, 0,
                   [this](TranslatedFixture&, const PcRaceCall& c) { return 0xAB00 + c.args[0] + rank_shift++; });
        f.stand_in(kFurther, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x4BA8u; });
        for (std::uint32_t s = 0; s < 6; ++s) f.put32(0x799D18 + 60 * s, car(s));
    }
    static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
    // Racer slot s (1..5): its kind byte, its shown byte and its entry byte.
    void racer(std::uint32_t s, std::uint8_t kind, std::uint8_t shown, std::uint8_t entry) {
        if (s > 0) f.put8(0x79FB50 + s, kind);
        f.put8(car(s) + 0x12, shown);
        f.put8(car(s) + 0x10, entry);
    }
    static Logged digits(std::uint32_t set, std::uint32_t x, std::uint32_t y, std::uint32_t buffer) {
        return {kDigits, kAnyEcx, {set, x, y, buffer, 9, bits(1.0f)}};
    }
    static Logged image(std::uint32_t id, std::uint32_t x, std::uint32_t y) {
        return {kImage, kAnyEcx, {id, x, y, 0, bits(5.0f), 0xFFFFFFFF}};
    }
    // The buffer the first format call wrote into (a stack address).
    std::uint32_t buffer() const { return f.calls_to(kFormat).at(0).args[0]; }

    std::uint32_t sector = 0;
    std::map<std::uint32_t, std::uint32_t> stages;
    std::set<std::uint32_t> in_sight;
    std::uint32_t rank_shift = 0;
};

TEST_F(NavigationHudTest, CountdownSeconds) {
    const struct {
        std::int32_t frames;
        std::uint32_t seconds, format, x;
    } cases[] = {
        {5999, 99, 0x5C2120, 301},
        {6000, 100, 0x5B0334, 276},
        {0, 0, 0x5C2120, 301},
        {-200, 0xFFFFFFFE, 0x5C2120, 301},  // -2.98 truncated toward zero
    };
    f.put32(0x844908, 3);
    f.put32(0x688B38, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        f.calls.clear();
        const float t = static_cast<float>(c.frames) * kSecondsPerFrame + kBias;
        ASSERT_EQ(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::trunc(t))), c.seconds);
        const auto r = f.run(0x4BD9B0, 0, {static_cast<std::uint32_t>(c.frames)});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
        expect_log({{kFormat, kAnyEcx, {buffer(), c.format, c.seconds}}, digits(0, c.x, 89, buffer())});
    }
    // The blink's off phase: nothing drawn.
    for (const std::uint32_t phase : {4u, 5u}) {
        f.calls.clear();
        f.put32(0x844908, phase);
        f.run(0x4BD9B0, 0, {600});
        EXPECT_TRUE(f.calls.empty());
    }
}

TEST_F(NavigationHudTest, SectorPointsSkipEmptyRows) {
    sector = 2;
    const std::uint32_t points[4] = {3, 0, 1, 9};
    for (std::uint32_t i = 0; i < 4; ++i) f.put32(kSectorPoints + 4 * i, points[i]);
    f.run(0x4BE0B0, 0, {});
    const std::uint32_t b = buffer();
    expect_log({{kLatest, kAnyEcx, {}},
                {kFormat, kAnyEcx, {b, 0x5C210C, 3}},
                {kScene, kAnyEcx, {0x2C004A, 5, 0}},
                digits(9, 471, 332, b),
                {kFormat, kAnyEcx, {b, 0x5C210C, 1}},
                {kScene, kAnyEcx, {0x2C0048, 5, 0}},
                digits(9, 471, 366, b)});
    const PcRaceCall latest = f.calls_to(kLatest).at(0);
    EXPECT_NE(latest.args[0], latest.args[1]);

    f.calls.clear();
    sector = 0xFFFFFFFF;
    f.run(0x4BE0B0, 0, {});
    expect_log({{kLatest, kAnyEcx, {}}});
}

TEST_F(NavigationHudTest, StagePointsShowUpToFourCompletedStagesAndTheCurrent) {
    sector = 0xFFFFFFFF;      // no sector rows
    f.put8(0x844895 + 4, 1);  // stage number 4 completed in green
    const struct { std::uint32_t stage, first; } cases[] = {{0, 0}, {6, 2}, {9, 5}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        f.calls.clear();
        f.put32(car(0) + 0x68, 0x5151);
        stages = {{0x5151, c.stage}};
        f.run(0x4BE270, 0, {car(0)});
        const std::uint32_t b = c.stage == c.first ? f.calls_to(kFormat).at(0).args[0] : buffer();
        std::vector<Logged> want = {
            {kLatest, kAnyEcx, {}}, {kStageOf, kAnyEcx, {0x5151}}, {kStageOf, kAnyEcx, {0x5151}}};
        const auto badge = [&](std::uint32_t r, std::uint32_t n) {
            want.push_back(image(0x2C0042, row_x(r), row_y(r)));
            if (n > 9) want.push_back(image(digit_image(n / 10), row_x(r) + kBadgeOffset, row_y(r)));
            want.push_back(image(digit_image(n % 10), row_x(r) + kBadgeOffset + kDigitStep, row_y(r)));
        };
        std::uint32_t r = 0;
        for (; c.first + r < c.stage; ++r) {
            const std::uint32_t s = c.first + r, n = s + 1;
            badge(r, n);
            if (n == 4) want.push_back({kColour, kAnyEcx, {0xFF00FF00}});
            want.push_back({kFormat, kAnyEcx, {b, 0x5C210C, 1000 + s}});
            want.push_back(digits(10, 460, 83 + 21 * r, b));
            want.push_back({kColour, kAnyEcx, {0xFFFFFFFF}});
            want.push_back({kStageOf, kAnyEcx, {0x5151}});
        }
        EXPECT_EQ(r, c.stage - c.first);
        EXPECT_LE(r, 4u);
        badge(r, c.stage + 1);
        want.push_back({kStageOf, kAnyEcx, {0x5151}});
        want.push_back({kFormat, kAnyEcx, {b, 0x5C210C, 1000 + c.stage}});
        want.push_back(digits(10, 460, 83 + 21 * r, b));
        expect_log(want);
    }
}

TEST_F(NavigationHudTest, MarkersOverRunningOpponentsInSight) {
    racer(1, 0x02, 0, 1);  // running, in sight
    racer(2, 0x06, 0, 7);  // running (only the low two bits count), entry 7: slot 3
    racer(3, 0x03, 0, 0);  // open pending and running
    racer(4, 0x01, 0, 0);  // open pending
    racer(5, 0x02, 0, 2);  // running, out of sight
    in_sight = {car(1), car(2), car(3), car(4)};
    f.put32(0x799D18 + 60 * 4, 0);  // a free slot's car work word: not read through
    f.run(0x4BEA70, 0, {0xAAAA0000});
    expect_log({{kInSight, kAnyEcx, {car(1)}},
                {kMarker, kAnyEcx, {0xAAAA0000, 1}},
                {kInSight, kAnyEcx, {car(2)}},
                {kMarker, kAnyEcx, {0xAAAA0000, 3}},
                {kInSight, kAnyEcx, {car(5)}}});
    const auto marks = f.calls_to(kMarker);
    EXPECT_EQ(marks.at(0).edi, car(1));
    EXPECT_EQ(marks.at(1).edi, car(2));
}

// The bytes of a set-up record with ranks a and b; `before` fills the rest.
std::vector<std::uint8_t> setup_record(std::uint32_t a, std::uint32_t b, std::uint8_t before) {
    std::vector<std::uint8_t> r(kRecordSize, before);
    const auto put = [&](std::uint32_t o, std::uint32_t v, std::uint32_t n = 4) {
        for (std::uint32_t i = 0; i < n; ++i) r[o + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    for (std::uint32_t o = 0; o < 0x14; o += 4) put(o, 0);
    put(0x14, a);
    put(0x18, b);
    put(0x1C, 0);
    for (std::uint32_t i = 0; i < 15; ++i) put(0x20 + 4 * i, 0), put(0x5C + 4 * i, 0xFFFFFFFF);
    for (const std::uint32_t o : {0x98u, 0x9Cu, 0xA4u, 0xA8u, 0xACu, 0xB4u, 0xC0u, 0xC8u, 0xD0u, 0xD8u}) put(o, 0);
    put(0xA0, 0xFFFFFFFF);
    put(0xB0, 0xFFFFFFFF);
    for (std::uint32_t o = 0x25C; o < 0x274; o += 4) put(o, 0);
    put(0x274, std::bit_cast<std::uint32_t>(-45.0f));
    return r;
}

TEST_F(NavigationHudTest, RecordSetupAsBytes) {
    const struct {
        std::uint32_t routine;
        std::uint32_t eax;
    } routines[] = {{0x4BC390, 0xFFFFFFFF}, {0x4BC5B0, 0x4BA8}, {0x4BC9C0, 0xFFFFFFFF}};
    for (const auto& rt : routines) {
        SCOPED_TRACE(rt.routine);
        f.calls.clear();
        rank_shift = 0;
        f.write(kRecords, std::vector<std::uint8_t>(kRecordSize * 10, 0xEE));
        f.put32(0x84477C, 5);
        f.put32(kFrames, 9);
        racer(0, 0, 0, 4);     // the player: present whatever its bytes
        racer(1, 0x02, 1, 3);  // present
        racer(2, 0x02, 0, 3);  // running but not shown
        racer(3, 0x01, 1, 3);  // shown but not running
        racer(4, 0x06, 2, 5);  // present
        racer(5, 0x00, 1, 3);
        const auto r = f.run(rt.routine, 0, {});
        EXPECT_EQ(r.eax, rt.eax);
        // Two rank calls per present racer, each answer's low byte kept.
        EXPECT_EQ(f.read(kRecords, kRecordSize), setup_record(0x04, 0x05, 0xEE));
        EXPECT_EQ(f.read(kRecords + kRecordSize, kRecordSize), setup_record(0x05, 0x06, 0xEE));
        EXPECT_EQ(f.read(kRecords + 4 * kRecordSize, kRecordSize), setup_record(0x09, 0x0A, 0xEE));
        for (const std::uint32_t s : {2u, 3u, 5u, 6u, 7u, 8u, 9u})
            EXPECT_EQ(f.read(kRecords + s * kRecordSize, kRecordSize), std::vector<std::uint8_t>(kRecordSize, 0xEE))
                << s;
        EXPECT_EQ(f.u32(0x844890), 0u);
        for (const std::uint32_t a : {0x8447A8u, 0x8446CCu, 0x844704u, 0x842A9Cu}) EXPECT_EQ(f.u32(a), 0xFFFFFFFFu);
        EXPECT_EQ(fl(0x84470C), 0.625f);
        EXPECT_EQ(f.calls_to(kRankOf).size(), 6u);
        EXPECT_EQ(f.calls_to(kFurther).size(), rt.routine == 0x4BC5B0 ? 1u : 0u);
        if (rt.routine == 0x4BC5B0) {
            EXPECT_EQ(f.calls_to(kFurther).at(0).eax, 0xFFFFFFFFu);
        }
        EXPECT_EQ(f.u32(0x84477C), rt.routine == 0x4BC9C0 ? 0u : 5u);
        EXPECT_EQ(f.u32(kFrames), rt.routine == 0x4BC9C0 ? 0u : 9u);
    }
}

TEST_F(NavigationHudTest, RecordUpdateKeepsStageRankAndProgress) {
    const struct {
        std::uint32_t kind;
        float progress;
    } cases[] = {{0, 126.0f}, {1, 126.0f}, {4, 126.0f}, {2, 42.0f}, {3, 42.0f}, {5, -7.0f}, {0xFFFFFFFF, -7.0f}};
    racer(0, 0, 0, 0x20);
    racer(1, 0x02, 0, 0x21);  // not shown: its record is left alone
    f.put32(car(0) + 0x68, 0x77);
    putf(car(0) + 0x102C, 0.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        f.calls.clear();
        stages = {{0x77, 3}};
        f.put32(kRaceKind, c.kind);
        f.put32(kRecords + 0x04, 1);
        f.put32(kRecords + 0x10, 0xFFFFFFFF);
        f.put32(kRecords + 0x14, 0x22);
        putf(kRecords + 0x0C, -7.0f);
        putf(kRecords + kRecordSize + 0x0C, -9.0f);
        f.put32(kRecords + kRecordSize + 0x10, 0xA5A5A5A5);  // so a store into racer 1's record shows
        rank_shift = 0xFFFFAB00 - 0xAB00 + 1;  // first answer 0x21: differs, second 0x22
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4BC7D0, 0, {0x12345678});
        // The shown racer's record alone: its stage, the word at +0x10 and
        // its progress; the rank ends as it was (0x22); racer 1's record kept.
        test_support::GuestWrites writes;
        writes.u32(kRecords + 0x04, 3).u32(kRecords + 0x10, 0);
        if (c.progress != -7.0f) writes.f32(kRecords + 0x0C, c.progress);
        EXPECT_TRUE(diff.wrote(writes));
        expect_log({{kStageOf, kAnyEcx, {0x77}},
                    {kStageOf, kAnyEcx, {0x77}},
                    {kRankOf, kAnyEcx, {0x20}},
                    {kRankOf, kAnyEcx, {0x20}}});
        // Answers equal to the record: asked once each.
        f.calls.clear();
        rank_shift = 0xFFFFFFFF - 0xAB00 + 1 + 0x22 - 0x20 + 0x100;  // 0x...22 again
        const auto again = test_support::GuestDiff::writable(f.memory);
        f.run(0x4BC7D0, 0, {0});
        EXPECT_TRUE(again.wrote(test_support::GuestWrites()));
        EXPECT_EQ(f.calls_to(kStageOf).size(), 1u);
        EXPECT_EQ(f.calls_to(kRankOf).size(), 1u);
    }
}

// One scene draw of the rank marks: id, x, y, layer, frame.
using Scene = std::array<std::uint32_t, 5>;

TEST_F(NavigationHudTest, RankMarksOfThePresentRacers) {
    constexpr std::uint32_t kPlayer = 0x0C6F0000;  // argument 1, not the table's slot 0
    const Scene bar_long{0x2D0001, 0, 0, 1, 0}, bar_short{0x2D0002, 0, 0, 1, 0};
    // Racer slot s's car names race record (s + 5) % 6, whose byte +100 is
    // 0x10 more; the mark of record r is 0x2D0010 + r.
    const auto mark = [](std::uint32_t s) {
        const std::uint32_t record = (s + 5) % 6;
        return Scene{0x2D0010 + record, 0, 0, 4, 0x10 + record};
    };
    const struct {
        const char* name;
        std::uint8_t racers;  // the entry count
        std::uint32_t kind;
        std::uint8_t kinds[6], shown[6];
        std::vector<Scene> want;
    } cases[] = {
        {"one racer: nothing, not the bar either", 1, 0, {0, 2, 2, 2, 2, 2}, {0, 1, 1, 1, 1, 1}, {}},
        {"no racer", 0, 0, {0, 2}, {0, 1}, {}},
        {"kind 0: the long bar, the player alone", 2, 0, {}, {}, {bar_long, mark(0)}},
        {"kind 1: the long bar", 2, 1, {}, {}, {bar_long, mark(0)}},
        {"kind 2: the short bar", 2, 2, {}, {}, {bar_short, mark(0)}},
        {"kind 3: the short bar", 2, 3, {}, {}, {bar_short, mark(0)}},
        {"kind 4: the long bar", 3, 4, {}, {}, {bar_long, mark(0)}},
        {"kind 5: marks without a bar", 2, 5, {0, 2}, {0, 1}, {mark(0), mark(1)}},
        {"kind 0xFFFFFFFF: marks without a bar", 2, 0xFFFFFFFF, {}, {}, {mark(0)}},
        {"present racers in slot order, the others skipped", 6, 1,
         {0, 2, 6, 3, 2, 1}, {0, 1, 1, 1, 0, 1},
         {bar_long, mark(0), mark(1), mark(2)}},
        {"every racer present", 255, 6, {0, 2, 2, 2, 2, 2}, {0, 1, 1, 1, 1, 1},
         {mark(0), mark(1), mark(2), mark(3), mark(4), mark(5)}},
    };
    f.block(kPlayer, 0x2000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.put8(kEntries, c.racers);
        f.put32(kRaceKind, c.kind);
        // Slot 0's car in the table is not the player's.
        for (std::uint32_t s = 0; s < 6; ++s) {
            const std::uint32_t w = s == 0 ? kPlayer : car(s), record = (s + 5) % 6;
            if (s > 0) racer(s, c.kinds[s], c.shown[s], 0);
            f.put32(w + 0x1054, record);
            f.put8(kEntries + kEntrySize * record + kMarkFrame, static_cast<std::uint8_t>(0x10 + record));
        }
        f.put32(car(0) + 0x1054, 3);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(kRanks, 0, {kPlayer});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));  // the marks are drawn, nothing stored
        EXPECT_EQ(r.removed, 0u);
        ASSERT_FALSE(f.calls.empty());
        EXPECT_EQ(f.calls.front().address, kRacerCount);
        std::vector<Scene> got;
        for (const PcRaceCall& d : f.calls_to(kSceneDraw))
            got.push_back({d.args[0], d.args[1], d.args[2], d.args[3], d.args[4]});
        EXPECT_EQ(got, c.want);

        // The native HUD's body of the same address, over the same guest
        // memory, queues the same scenes.
        std::vector<platform::RaceHudDraw> draws;
        platform::NaviPubServices services;
        services.draws = &draws;
        platform::N n(services, f.memory);
        platform::ranks_4b99e0(n, kPlayer);
        std::vector<Scene> native;
        for (const platform::RaceHudDraw& d : draws)
            native.push_back({d.params[0], d.params[1], d.params[2], d.params[3], d.params[4]});
        EXPECT_EQ(native, c.want);
    }
}

TEST_F(NavigationHudTest, FrameStepCountsFromTheStart) {
    racer(0, 0, 0, 0);
    f.put8(kEntries, 2);
    f.put32(car(0) + 0x1054, 2);
    f.put8(kEntries + kEntrySize * 2 + kMarkFrame, 9);
    f.run(0x4BC9C0, 0, {});
    for (std::uint32_t frame = 1; frame <= 3; ++frame) {
        f.calls.clear();
        const auto r = f.run(0x4BEAD0, 0, {});
        EXPECT_EQ(r.eax, frame);
        EXPECT_EQ(f.u32(kFrames), frame);
        // The rank marks first, for the player's car: the bar and its mark.
        ASSERT_FALSE(f.calls.empty());
        EXPECT_EQ(f.calls.front().address, kRacerCount);
        const auto scenes = f.calls_to(kSceneDraw);
        ASSERT_EQ(scenes.size(), 2u);
        EXPECT_EQ(scenes[0].args[0], 0x2D0001u);
        EXPECT_EQ(scenes[1].args[0], 0x2D0012u);
        EXPECT_EQ(scenes[1].args[4], 9u);
        EXPECT_EQ(f.calls_to(kInSight).size(), 0u);  // no opponent runs
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
