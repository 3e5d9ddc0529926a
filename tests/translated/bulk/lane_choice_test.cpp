// Kind 16, lane choice: the lane test, the puzzles of the seven variants
// with their running checks, the counted HUD figures, the number sign, the
// sign display and its sets, the road surface point and the lane posts.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>

#include "event_kinds_fixture.h"
#include "guest_course.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace evk;

constexpr std::uint32_t kObj = kBlocks + 0x8000, kArea = kBlocks + 0x3800, kStageWord = kBlocks + 0x3820,
                        kPostTables = kBlocks + 0x3840, kPostRecords = kBlocks + 0xA000, kList = kBlocks + 0x3900,
                        kSections = 0x780400, kOrigin = 0x0DF00000;
constexpr std::uint32_t kGate = 0x44F0F0, kWindow = 0x44DDC0, kChoice = 0x44BED0, kPushLoad = 0x409F90,
                        kIntoFrame = 0x40A840, kPopM = 0x40A010, kSide = 0x479A70, kPolygons = 0x43D920,
                        kCorners = 0x43D1D0, kSub = 0x40EFA0, kSpriteStart = 0x428320, kTick = 0x4659F0,
                        kDirection = 0x40A8A0, kBlend = 0x40F180, kArm = 0x440110,
                        kAngles = 0x449640, kRelease = 0x4285A0;

float bitsf(std::uint32_t w) { return std::bit_cast<float>(w); }
std::uint32_t fbits(float v) { return std::bit_cast<std::uint32_t>(v); }

// A sign record as the routines leave it.
struct Sign {
    std::array<std::int32_t, 6> symbols{-1, -1, -1, -1, -1, -1};
    std::uint32_t active = 1;
    std::uint8_t lane = 0, value = 0;
    std::uint32_t set = 0;
    std::uint8_t count = 0;
    std::int16_t sample = -1;
};

// A 3D sprite as the sprite routine saw it.
struct Drawn {
    std::uint32_t scene;
    std::array<float, 3> at;
    float size, t, last;
};

class LaneRoutinesTest : public EventKindTest {
protected:
    std::uint32_t gate = 0, side = 1, quad_a = 0, quad_b = 4;
    std::vector<Drawn> drawn;
    std::vector<std::uint32_t> armed;
    std::function<float(float, float)> ground = [](float, float) { return 2.0f; };
    GuestCourse guest{f};
    std::uint32_t seed = 0;

    void SetUp() override {
        EventKindTest::SetUp();
        scene(1, 16, 4);
        f.put32(kObject, 0);
        f.put32(kObj, 0x5E5D64);
        f.put32(kObj + 4, kManager);
        f.put32(kObj + 8, 16);
        for (std::uint32_t set = 0; set < 2; ++set)
            for (std::uint32_t i = 0; i < 50; ++i) put_sign(set, i, Sign{.set = set});
        f.block(0x7D3000, 0x1000);
        f.put32(0x7D3188, kArea);
        f.put32(kArea + 0x14, kStageWord);
        f.put32(kStageWord, 28);
        f.block(0x780000, 0x1000);
        const std::map<std::uint32_t, float> constants = {
            {0x6281DC, 0.5f},  {0x5E5D94, 10.0f}, {0x5E5D90, 1.0f},   {0x5B4444, 2.0f},  {0x6281EC, 0.125f},
            {0x628204, 0.0625f}, {0x62821C, 0.75f},
        };
        for (const auto& [a, v] : constants) image_words[a] = fbits(v);
        for (std::uint32_t i = 0; i < 10; ++i) {
            image_words[0x5E5D20 + 4 * i] = 0x470000 + i;  // digits
            image_words[0x5E5CF8 + 4 * i] = 0x480000 + i;  // negative digits
        }
        for (std::uint32_t i = 0; i < 7; ++i) {
            image_words[0x5E5D48 + 4 * i] = 900 + i;        // symbol voices
            image_words[0x5E5C08 + 4 * i] = 0x490000 + i;  // pictures, variant 0
            image_words[0x5E5C38 + 4 * i] = 0x4A0000 + i;  // variant 1
            image_words[0x5E5C8C + 4 * i] = 0x4B0000 + i;  // variant 2
        }
        for (std::uint32_t i = 0; i < 6; ++i) image_words[0x5E5C20 + 4 * i] = 0x4C0000 + i;  // variant 4
        for (std::uint32_t i = 0; i < 3; ++i) image_words[0x5E5D98 + 4 * i] = 380 + i;       // figure sounds
        for (std::uint32_t i = 0; i < 9; ++i) {
            image_words[0x5E5CA8 + 4 * i] = fbits(static_cast<float>(i) * 0.25f);  // offset across
            image_words[0x5E5CCC + 4 * i] = fbits(static_cast<float>(i) * 0.0625f);  // extra height
        }
        image_words[0x5E5C00] = 4;  // symbol ranges: 0..3 and 9..11
        image_words[0x5E5C04] = 3;
        // Number kinds: 0 {10, 20}, 1 {1, 30}, 2 {-5, 5}; 3 {0, 0} and 4 {4, 4}
        // divide by zero.
        const std::int32_t ranges[] = {10, 20, 1, 30, -5, 5, 0, 0, 4, 4};
        for (std::uint32_t i = 0; i < 10; ++i) image_words[0x6B3AD4 + 4 * i] = static_cast<std::uint32_t>(ranges[i]);
        image_words[0x5DA050] = 32;  // table 0's first event slot
        image_words[0x5DA068 + 8] = 0x5DB000;  // the descriptor of event type 2
        place_image();
        f.put32(0x84D6CC, kPostTables);

        f.stand_in(kGate, 0, [this](TranslatedFixture&, const PcRaceCall&) { return gate; });
        f.stand_in(kWindow, 0, [this](TranslatedFixture&, const PcRaceCall&) { return gate ? 1275u : 0xFFFFFFFFu; });
        f.stand_in(kChoice, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] ? 0x7D3190u : 0x7D2DA0u; });
        f.stand_in(0x44BEA0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x7D2DA0u; });
        f.stand_in(0x44BEC0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x7D3190u; });
        f.stand_in(kPushLoad, 0);
        // Into the frame: (100, 0, 200) off; a direction is kept.
        f.stand_in(kIntoFrame, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const float v[3] = {fx.memory.f32(c.args[1]), fx.memory.f32(c.args[1] + 4), fx.memory.f32(c.args[1] + 8)};
            fx.memory.putf(c.args[0], v[0] - 100.0f);
            fx.memory.putf(c.args[0] + 4, v[1]);
            fx.memory.putf(c.args[0] + 8, v[2] - 200.0f);
            return 0u;
        });
        f.stand_in(kDirection, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4) fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[1] + i));
            return 0u;
        });
        f.stand_in(kSide, 0, [this](TranslatedFixture&, const PcRaceCall&) { return side; });
        f.stand_in(kPolygons, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.args[0], quad_a);
            fx.put32(c.args[1], quad_b);
            return 0u;
        });
        // Every corner of polygon n stands at (n, 0, 0).
        f.stand_in(kCorners, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 2; i < 6; ++i) put3(fx, c.args[i], {static_cast<float>(c.args[0]), 0.0f, 0.0f});
            return 0u;
        });
        f.stand_in(kSub, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const auto b = get3(fx, c.args[1]), d = get3(fx, c.args[2]);
            put3(fx, c.args[0], {b[0] - d[0], b[1] - d[1], b[2] - d[2]});
            return 0u;
        });
        f.stand_in(0x40EF10, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const auto a = get3(fx, c.args[0]), b = get3(fx, c.args[1]);
            put3(fx, c.args[0], {a[0] + b[0], a[1] + b[1], a[2] + b[2]});
            return 0u;
        });
        f.stand_in(0x40EF40, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const auto a = get3(fx, c.args[1]), b = get3(fx, c.args[2]);
            put3(fx, c.args[0], {a[0] + b[0], a[1] + b[1], a[2] + b[2]});
            return 0u;
        });
        f.stand_in(0x40F050, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const auto a = get3(fx, c.args[1]);
            const float s = bitsf(c.args[2]);
            put3(fx, c.args[0], {a[0] * s, a[1] * s, a[2] * s});
            return 0u;
        });
        f.stand_in(kBlend, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const auto b = get3(fx, c.args[1]), d = get3(fx, c.args[3]);
            const float s = bitsf(c.args[2]), t = bitsf(c.args[4]);
            put3(fx, c.args[0], {b[0] * s + d[0] * t, b[1] * s + d[1] * t, b[2] * s + d[2] * t});
            return 0u;
        });
        f.stand_in(0x40EF00, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const auto a = get3(fx, c.args[0]);
            const float n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
            put3(fx, c.args[0], {a[0] / n, a[1] / n, a[2] / n});
            return 0u;
        });
        f.stand_in(0x40EEB0, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const auto a = get3(fx, c.args[0]);
            const float n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
            if (n > 1e-4f) put3(fx, c.args[0], {a[0] / n, a[1] / n, a[2] / n});
            platform::pc_answer_st0(c, n);
            return c.eax;
        });
        f.stand_in(0x40EFF0, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const auto b = get3(fx, c.args[1]), d = get3(fx, c.args[2]);
            put3(fx, c.args[0], {b[1] * d[2] - b[2] * d[1], b[2] * d[0] - b[0] * d[2], b[0] * d[1] - b[1] * d[0]});
            return 0u;
        });
        f.stand_in(kAngles, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            put3(fx, c.args[0], {0.5f, 1.5f, 2.5f});
            return 0u;
        });
        // The ground height runs within the set over course lanes 0 and 1,
        // whose grids list one polygon in every cell (x and z -3000 to 3000
        // in area space): its probe moved into the area by the frame's move
        // (100, 0, 200) and out by the transform's, its spline height
        // `ground` at the probe's course x and z. The polygon records, which
        // the road points are taken from too, lie at the origin (the corners
        // every test here expects); such a record passes every edge test, so
        // it holds every point. The matrix push and load answer nothing; the
        // pop is the fixture's.
        test_support::CourseWorldFixture course;
        test_support::CourseLanePlan everywhere;
        everywhere.left_x = -3000.0f, everywhere.start_z = 3000.0f, everywhere.quad_width = 6000.0f;
        everywhere.runs.push_back({1, 1, 6000.0f});
        course.admit(0, everywhere);
        course.admit(1, everywhere);
        guest.place(course);
        f.block(kOrigin, 0x400);
        f.put32(GuestCourse::kPolygons, kOrigin);
        f.put32(GuestCourse::kPolygons + 4, kOrigin);
        f.stand_in(0x409EF0, 0);
        f.stand_in(0x40A170, 0);
        f.stand_in(0x449390, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, std::fabs(bitsf(c.args[0])));
            return c.eax;
        });
        guest.stand_in_spline([this](float x, float z) { return ground(x + 100.0f, z + 200.0f); });
        // Arming a slot opens its event.
        f.stand_in(kArm, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            armed.push_back(c.args[0]);
            fx.put8(0x79FB48 + c.args[0], 2);
            return 1u;
        });
        f.stand_in(kSprite, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            EXPECT_EQ(c.args[2], 0xFFFFFFFFu);
            EXPECT_EQ(c.args[3], 0u);
            EXPECT_EQ(c.args[5], 0u);
            EXPECT_EQ(c.args[7], 1u);
            const auto at = get3(fx, c.args[1]);
            drawn.push_back({c.args[0], at, bitsf(c.args[4]), bitsf(c.args[6]), bitsf(c.args[8])});
            return 1u;
        });
        for (const std::uint32_t a : {kSpriteStart, kTick, kRelease}) f.stand_in(a, 0);
        answer_run_geometry();
        // The player car at (2, 0, 0), on sample 150: lane 2 of 4 (t = 0.5).
        putf(kCar + 0x14, 2.0f);
    }

    static std::array<float, 3> get3(TranslatedFixture& fx, std::uint32_t a) {
        return {fx.memory.f32(a), fx.memory.f32(a + 4), fx.memory.f32(a + 8)};
    }
    static void put3(TranslatedFixture& fx, std::uint32_t a, std::array<float, 3> v) {
        for (std::uint32_t i = 0; i < 3; ++i) fx.memory.putf(a + 4 * i, v[i]);
    }

    static std::uint32_t sign_at(std::uint32_t set, std::uint32_t i) { return kObj + 0x0C + 0x898 * set + 44 * i; }
    void put_sign(std::uint32_t set, std::uint32_t i, const Sign& s) { f.write(sign_at(set, i), bytes(s)); }
    static std::vector<std::uint8_t> bytes(const Sign& s) {
        std::vector<std::uint8_t> b(44, 0);
        auto put = [&](std::uint32_t at, std::uint32_t v, std::uint32_t n) {
            for (std::uint32_t i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        for (std::uint32_t i = 0; i < 6; ++i) put(4 * i, static_cast<std::uint32_t>(s.symbols[i]), 4);
        put(0x18, s.active, 4);
        b[0x1C] = s.lane;
        b[0x1D] = s.value;
        put(0x20, s.set, 4);
        b[0x24] = s.count;
        put(0x26, static_cast<std::uint16_t>(s.sample), 2);
        return b;
    }
    std::vector<std::uint8_t> sign_bytes(std::uint32_t set, std::uint32_t i) const { return f.read(sign_at(set, i), 44); }
    // The writes that turn sign i of a set from the record the row put
    // there into the one it expects: every byte that differs.
    static void sign_writes(test_support::GuestWrites& w, std::uint32_t set, std::uint32_t i, const Sign& before,
                            const Sign& after) {
        const auto b = bytes(before), a = bytes(after);
        for (std::uint32_t k = 0; k < 44; ++k)
            if (a[k] != b[k]) w.u8(sign_at(set, i) + k, a[k]);
    }
    std::int32_t symbol(std::uint32_t set, std::uint32_t i, std::uint32_t j) const {
        return static_cast<std::int32_t>(f.u32(sign_at(set, i) + 4 * j));
    }
    void counts(std::int16_t clues, std::int16_t lanes) {
        f.memory.put16(kData + 0x70, static_cast<std::uint16_t>(clues));
        f.memory.put16(kData + 0x72, static_cast<std::uint16_t>(lanes));
    }
    TranslatedFixture::Result call(std::uint32_t routine, std::uint32_t pops) {
        const auto r = f.run(routine, kObj, {kEvent});
        EXPECT_EQ(r.removed, pops);
        return r;
    }
    void seeded(std::uint32_t s) {
        seed = s;
        f.module.rand_seed = &seed;
    }
    // The guest rand's draws from a seed, as the start routines see them.
    static std::vector<std::uint32_t> draws_from(std::uint32_t s, std::size_t n) {
        std::vector<std::uint32_t> out;
        for (std::size_t i = 0; i < n; ++i) {
            s = s * 214013u + 2531011u;
            out.push_back((s >> 16) & 0x7FFF);
        }
        return out;
    }
    static std::string fault_of(const std::function<void()>& run) {
        try {
            run();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

// ---- The lane test --------------------------------------------------------------------

// The car against the line from polygon 0's corner to polygon 4's: t is
// x / 4; both bounds exclusive, n 0 and a zero-length line miss; inside the
// forked window the side test picks the hint; a miss sounds once.
TEST_F(LaneRoutinesTest, LaneTestBoundsHintsAndMisses) {
    struct Case {
        const char* what;
        std::int32_t n, i;
        float x;
        std::uint32_t gate, side, b;
        std::uint32_t hit, hint;
    };
    const Case cases[] = {
        {"inside lane 1 of 4", 4, 1, 1.5f, 0, 1, 4, 1, 0xFFFFFFFF},
        {"on the low bound", 4, 1, 1.0f, 0, 1, 4, 0, 0xFFFFFFFF},
        {"on the high bound", 4, 1, 2.0f, 0, 1, 4, 0, 0xFFFFFFFF},
        {"n 0", 0, 0, 1.0f, 0, 1, 4, 0, 0xFFFFFFFF},
        {"zero-length line", 2, 0, 1.0f, 0, 1, 0, 0, 0xFFFFFFFF},
        {"window, alternate road", 2, 1, 3.0f, 1, 0, 4, 1, 1275},
        {"window, current road", 2, 0, 3.0f, 1, 1, 4, 0, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.calls.clear();
        gate = c.gate;
        side = c.side;
        quad_b = c.b;
        putf(kCar + 0x14, c.x);
        const auto r = f.run(0x50BFD0, kObj, {static_cast<std::uint32_t>(c.n), static_cast<std::uint32_t>(c.i)});
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(r.eax, c.hit);
        std::vector<std::uint32_t> want = {kGate};
        if (c.gate) {
            want.insert(want.end(), {kChoice, kPushLoad, kIntoFrame, kPopM, kSide});
            if (c.side == 0) want.push_back(kWindow);
        }
        want.insert(want.end(), {kPolygons, kCorners, kCorners, kSub});
        if (!c.hit) want.push_back(kSound);
        EXPECT_EQ(called(), want);
        EXPECT_EQ(f.calls_to(kGate)[0].args[0], 28u);
        EXPECT_EQ(f.calls_to(kGate)[0].args[1], 150u);
        const PcRaceCall poly = f.calls_to(kPolygons)[0];
        EXPECT_EQ(poly.args[2], kCar + 0x5C);
        EXPECT_EQ(poly.args[3], c.hint);
        const auto corners = f.calls_to(kCorners);
        EXPECT_EQ(corners[0].args[0], 0u);
        EXPECT_EQ(corners[0].args[1], 0u);
        EXPECT_EQ(corners[1].args[0], c.b);
        if (!c.hit) {
            EXPECT_EQ(f.calls_to(kSound)[0].args[0], 212u);
        }
        if (c.gate) {
            EXPECT_EQ(f.calls_to(kChoice)[0].args[0], 0u);
            EXPECT_EQ(f.calls_to(kIntoFrame)[0].args[1], kCar + 0x14);
            EXPECT_EQ(f.calls_to(kSide)[0].args[2], 0u);
            EXPECT_EQ(f.calls_to(kSide)[0].args[3], 3u);
        }
    }
}

// ---- Starts of variants 0 to 3 ------------------------------------------------------------

// Variant 0 over scripted draws: clue 0 of three symbols, its lane sign six
// with the sequence in the right half; the decoy that would repeat the
// whole sequence is drawn again. Clue 1 of no symbols still draws its half;
// clue 2 of one symbol redraws its decoy until it differs.
TEST_F(LaneRoutinesTest, VariantZeroHalvesAndDecoys) {
    counts(3, 3);
    put_sign(0, 0, Sign{.count = 3});
    put_sign(0, 1, Sign{.count = 0});
    put_sign(0, 2, Sign{.count = 1});
    rands = {
        7, 9, 16,    // clue 0: 1, 3, 4
        1,           // half 1
        1, 3, 10,    // decoys 1, 3, then 4 would complete the sequence: 10 % 6 = 4 again ...
        5,           // ... and 5 % 6 = 5 ends it
        4,           // clue 1: half 0, no symbols
        2,           // clue 2: 2
        0,           // half 0
        8, 20, 3,    // decoy: 2, 2 (both equal the clue), then 3
    };
    const auto diff = test_support::GuestDiff::writable(f.memory);
    call(0x50C5C0, 4);
    EXPECT_EQ(next_rand, rands.size());
    // The whole difference: the clue signs' symbols and their lane signs'
    // halves, decoys and answers; clue 1 of no symbols and its lane sign
    // (half 0, no decoy) stay as they were.
    test_support::GuestWrites w;
    sign_writes(w, 0, 0, Sign{.count = 3}, Sign{.symbols = {1, 3, 4, -1, -1, -1}, .count = 3});
    sign_writes(w, 0, 2, Sign{.count = 1}, Sign{.symbols = {2, -1, -1, -1, -1, -1}, .count = 1});
    sign_writes(w, 1, 0, Sign{.set = 1}, Sign{.symbols = {1, 3, 5, 1, 3, 4}, .lane = 1, .value = 4, .set = 1, .count = 6});
    sign_writes(w, 1, 2, Sign{.set = 1},
                Sign{.symbols = {2, 3, -1, -1, -1, -1}, .lane = 0, .value = 2, .set = 1, .count = 2});
    EXPECT_TRUE(diff.wrote(w));
}

// Variant 1 over scripted draws: range 1 for the right symbol, decoys from
// range 0 drawn again while they repeat; the clue signs copy up to their
// own count. Variant 2: a fixed answer spends no draw, -1 one per sign, and
// its clue signs follow the lane signs' count.
TEST_F(LaneRoutinesTest, VariantsOneAndTwoOverScriptedDraws) {
    counts(1, 1);
    put_sign(1, 0, Sign{.set = 1, .count = 3});
    rands = {1, 5, 2, 4, 0, 5, 9};  // range 1, lane 5 % 3 = 2, right 9 + 2 % 3, decoys 0, 0 again, 1
    auto diff = test_support::GuestDiff::writable(f.memory);
    call(0x50C800, 4);
    EXPECT_EQ(next_rand, 6u) << "the seventh draw is not needed";
    // The lane sign and its clue's copy, nothing else.
    const Sign l{.symbols = {0, 1, 11, -1, -1, -1}, .lane = 2, .value = 11, .set = 1, .count = 3};
    const Sign clue{.symbols = {0, 1, 11, -1, -1, -1}, .count = 3};
    test_support::GuestWrites w;
    sign_writes(w, 1, 0, Sign{.set = 1, .count = 3}, l);
    sign_writes(w, 0, 0, Sign{}, clue);
    EXPECT_TRUE(diff.wrote(w));
    Sign clue0 = clue, clue1{}, lane1{.set = 1};

    for (const std::int8_t fixed : {std::int8_t{4}, std::int8_t{-1}}) {
        SCOPED_TRACE(static_cast<int>(fixed));
        counts(0, 2);
        put_sign(1, 0, Sign{.set = 1, .count = 2});
        put_sign(1, 1, Sign{.set = 1, .count = 2});
        f.put8(kData + 8, static_cast<std::uint8_t>(fixed));
        next_rand = 0;
        rands = fixed < 0 ? std::vector<std::uint32_t>{1, 5, 3, 0, 13, 6, 0}
                          : std::vector<std::uint32_t>{1, 3, 0, 6};
        diff = test_support::GuestDiff::writable(f.memory);
        call(0x50CAC0, 4);
        EXPECT_EQ(next_rand, rands.size());
        const std::int32_t a0 = fixed < 0 ? 5 : 4, a1 = fixed < 0 ? 6 : 4;
        // The whole difference: both lane signs, and each clue sign's first
        // symbol and count of 1 (clue sign 1 written though the clue count
        // is 0), over what the calls before left there.
        const Sign lane0{.symbols = {3, a0, -1, -1, -1, -1}, .lane = 1, .value = static_cast<std::uint8_t>(a0), .set = 1, .count = 2};
        Sign lane1_after{.symbols = {a1, fixed < 0 ? 0 : 6, -1, -1, -1, -1}, .lane = 0, .value = static_cast<std::uint8_t>(a1),
                         .set = 1, .count = 2};
        Sign clue0_after = clue0, clue1_after = clue1;
        clue0_after.symbols[0] = a0, clue0_after.count = 1;
        clue1_after.symbols[0] = a1, clue1_after.count = 1;
        test_support::GuestWrites v;
        sign_writes(v, 1, 0, Sign{.set = 1, .count = 2}, lane0);
        sign_writes(v, 1, 1, Sign{.set = 1, .count = 2}, lane1_after);
        sign_writes(v, 0, 0, clue0, clue0_after);
        sign_writes(v, 0, 1, clue1, clue1_after);
        EXPECT_TRUE(diff.wrote(v));
        clue0 = clue0_after, clue1 = clue1_after, lane1 = lane1_after;
    }
}

// Variant 1's clue signs, every byte the start writes: the copy runs over
// the clue count, not the lane signs' count. With fewer clue signs the
// extra lane sign's clue keeps its bytes; with more, the extra clue copies
// a lane sign the start did not draw, as it stands.
TEST_F(LaneRoutinesTest, VariantOneCopiesUpToTheClueCount) {
    struct Case {
        const char* name;
        std::int16_t clues, lanes;
        std::size_t draws;
    };
    const Case cases[] = {{"one clue sign, two lane signs", 1, 2, 7}, {"two clue signs, one lane sign", 2, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counts(c.clues, c.lanes);
        for (std::uint32_t i = 0; i < 3; ++i)
            put_sign(0, i, Sign{.symbols = {0x51, 0x52, 0x53, 0x54, 0x55, 0x56}, .lane = 0x33, .value = 0x44, .count = 5});
        put_sign(1, 0, Sign{.lane = 0x33, .value = 0x44, .set = 1, .count = 2});
        put_sign(1, 1, Sign{.symbols = {0x61, 0x62, 0x63, 0x64, 0x65, 0x66}, .lane = 0x33, .value = 0x44, .set = 1,
                            .count = static_cast<std::uint8_t>(c.lanes == 2 ? 1 : 3)});
        // Lane sign 0: range 0, right lane 1, right symbol 2, decoy 9 + 1;
        // lane sign 1: range 1, right lane 0, right symbol 9 + 1.
        rands = {0, 1, 2, 1, 1, 5, 4};
        next_rand = 0;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        call(0x50C800, 4);
        EXPECT_EQ(next_rand, c.draws);
        const std::uint32_t lane0 = sign_at(1, 0), lane1 = sign_at(1, 1), clue0 = sign_at(0, 0), clue1 = sign_at(0, 1);
        test_support::GuestWrites w;
        w.u32(lane0, 10).u32(lane0 + 4, 2).u8(lane0 + 0x1C, 1).u8(lane0 + 0x1D, 2);
        if (c.lanes == 2) w.u32(lane1, 10).u8(lane1 + 0x1C, 0).u8(lane1 + 0x1D, 10);
        w.u8(clue0 + 0x24, 2).u32(clue0, 10).u32(clue0 + 4, 2);
        if (c.clues == 2) w.u8(clue1 + 0x24, 3).u32(clue1, 0x61).u32(clue1 + 4, 0x62).u32(clue1 + 8, 0x63);
        EXPECT_TRUE(diff.wrote(w));
    }
}

// Variant 3: the clue numbers by kind (kind 0 without the threshold draw or
// negation, kind 1 negated on a fifth, kind 2 through the threshold), then
// each lane sign's sum of the clue numbers strictly between it and the
// previous lane sign, among decoys near it.
TEST_F(LaneRoutinesTest, VariantThreeSumsBetweenLaneSigns) {
    counts(4, 2);
    put_sign(0, 0, Sign{.count = 0, .sample = 100});
    put_sign(0, 1, Sign{.count = 1, .sample = 120});
    put_sign(0, 2, Sign{.count = 2, .sample = 140});  // at lane sign 0: counts for neither
    put_sign(0, 3, Sign{.count = 1, .sample = 150});
    put_sign(1, 0, Sign{.set = 1, .count = 2, .sample = 140});
    put_sign(1, 1, Sign{.set = 1, .count = 2, .sample = 160});
    rands = {
        5,                 // clue 0 (kind 0): 10 + 5 % 10 = 15
        20000, 7, 0,       // clue 1 (kind 1): threshold passed, 7 % 30 = 7; 0 % 5 negates: -7
        100, 3, 1,         // clue 2 (kind 2): below the threshold: -5 + 3 % 10 = -2; 1 % 4 keeps it
        30000, 30, 1,      // clue 3 (kind 1): 30 % 30 = 0 gives 1; 1 % 5 keeps it
        1,                 // lane sign 0: right lane 1; sum 15 - 7 = 8
        3,                 // decoy 3 % 10 + 8 - 5 = 6
        0,                 // lane sign 1: right lane 0; sum 1 (only clue 3)
        6,                 // decoy 6 + 1 - 5 = 2
    };
    const auto diff = test_support::GuestDiff::writable(f.memory);
    call(0x50CD40, 4);
    EXPECT_EQ(next_rand, rands.size());
    // The whole difference: each clue sign's number and its count of 1,
    // both lane signs' sums among their decoys.
    const std::int32_t clues[] = {15, -7, -2, 1};
    const std::uint8_t clue_counts[] = {0, 1, 2, 1};
    const std::int16_t clue_samples[] = {100, 120, 140, 150};
    test_support::GuestWrites w;
    for (std::uint32_t i = 0; i < 4; ++i)
        sign_writes(w, 0, i, Sign{.count = clue_counts[i], .sample = clue_samples[i]},
                    Sign{.symbols = {clues[i], -1, -1, -1, -1, -1}, .count = 1, .sample = clue_samples[i]});
    sign_writes(w, 1, 0, Sign{.set = 1, .count = 2, .sample = 140},
                Sign{.symbols = {6, 8, -1, -1, -1, -1}, .lane = 1, .value = 8, .set = 1, .count = 2, .sample = 140});
    sign_writes(w, 1, 1, Sign{.set = 1, .count = 2, .sample = 160},
                Sign{.symbols = {1, 2, -1, -1, -1, -1}, .lane = 0, .value = 1, .set = 1, .count = 2, .sample = 160});
    EXPECT_TRUE(diff.wrote(w));
}

// Over a seeded rand the starts keep their promises: the right lane holds
// the right value, the decoys differ from it and from each other, and the
// same seed gives the same bytes.
TEST_F(LaneRoutinesTest, SeededStartsKeepTheirPuzzles) {
    for (const std::uint32_t routine : {0x50C800u, 0x50CAC0u, 0x50CD40u}) {
        SCOPED_TRACE(std::to_string(routine));
        std::vector<std::uint8_t> first;
        for (int run = 0; run < 2; ++run) {
            counts(3, 3);
            f.put8(kData + 8, 0xFF);
            for (std::uint32_t i = 0; i < 3; ++i) {
                put_sign(0, i, Sign{.count = static_cast<std::uint8_t>(i % 3), .sample = static_cast<std::int16_t>(10 * i + 5)});
                put_sign(1, i, Sign{.set = 1, .count = static_cast<std::uint8_t>(2 + i), .sample = static_cast<std::int16_t>(10 * i + 10)});
            }
            seeded(12345);
            call(routine, 4);
            const auto now = f.read(sign_at(0, 0), 0x898 * 2);
            if (run == 0) first = now;
            EXPECT_EQ(now, first);
        }
        for (std::uint32_t i = 0; i < 3; ++i) {
            const std::uint32_t lane = f.u8(sign_at(1, i) + 0x1C), n = f.u8(sign_at(1, i) + 0x24);
            ASSERT_LT(lane, n);
            const std::int32_t right = symbol(1, i, lane);
            EXPECT_EQ(static_cast<std::uint8_t>(right), f.u8(sign_at(1, i) + 0x1D));
            for (std::uint32_t j = 0; j < n; ++j)
                for (std::uint32_t k = j + 1; k < n; ++k) EXPECT_NE(symbol(1, i, j), symbol(1, i, k)) << i;
        }
    }
}

// Request data that would divide by zero or redraw without end ends in the
// routine's own fault, naming it.
TEST_F(LaneRoutinesTest, ZeroDivisorsAndExhaustedRedrawsFault) {
    struct Case {
        const char* what;
        std::uint32_t routine;
        std::function<void()> plant;
        const char* text;
    };
    const char* zero = "remainder by zero from the request data";
    const char* stuck = "a redraw that finds no distinct value";
    const Case cases[] = {
        {"variant 1, lane sign without symbols", 0x50C800, [&] { put_sign(1, 0, Sign{.set = 1, .count = 0}); }, zero},
        {"variant 2, lane sign without symbols", 0x50CAC0, [&] { put_sign(1, 0, Sign{.set = 1, .count = 0}); }, zero},
        {"variant 3, lane sign without symbols", 0x50CD40, [&] { put_sign(1, 0, Sign{.set = 1, .count = 0}); }, zero},
        {"variant 1, symbol range of size 0", 0x50C800,
         [&] { f.image32(0x5E5C00, {0, 0}); }, zero},
        {"variant 3, high 0", 0x50CD40, [&] {
             put_sign(0, 0, Sign{.count = 3});
             rands = {20000};
         }, zero},
        {"variant 3, high equal to low", 0x50CD40, [&] { put_sign(0, 0, Sign{.count = 4}); }, zero},
        {"variant 2, a rand that keeps giving the right symbol", 0x50CAC0,
         [&] { put_sign(1, 0, Sign{.set = 1, .count = 6}); f.put8(kData + 8, 0); rands.assign(10, 0); }, stuck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        counts(1, 1);
        put_sign(0, 0, Sign{.count = 1});
        put_sign(1, 0, Sign{.set = 1, .count = 2});
        f.put8(kData + 8, 0xFF);
        rands.clear();
        next_rand = 0;
        f.image32(0x5E5C00, {4, 3});
        c.plant();
        const std::string text = fault_of([&] { f.run(c.routine, kObj, {kEvent}); });
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        char at[16];
        std::snprintf(at, sizeof at, "%06X", c.routine);
        EXPECT_NE(text.find(at), std::string::npos) << text;
    }
}

// ---- Running checks --------------------------------------------------------------------

class LaneChecksTest : public LaneRoutinesTest {
protected:
    void SetUp() override {
        LaneRoutinesTest::SetUp();
        counts(2, 2);
        // Lane signs of 4 lanes at samples 140 and 160; the car at 150 in
        // lane 2 of 4 (t = 0.5 lies on the bound of lanes 1 and 2... so x 2.5).
        putf(kCar + 0x14, 2.5f);
        put_sign(1, 0, Sign{.lane = 2, .set = 1, .count = 4, .sample = 140});
        put_sign(1, 1, Sign{.lane = 2, .set = 1, .count = 4, .sample = 160});
    }
    float share() const { return 100.0f * 0.5f / 2.0f; }
    float measure() const { return fl(kEvent + 0x28); }
};

// States 5 and 6 do nothing in every variant but 5 (whose steps before the
// check run; tested with its figures).
TEST_F(LaneChecksTest, OnlyStateFourChecks) {
    for (const std::uint32_t routine : {0x50C720u, 0x50C9B0u, 0x50CC20u, 0x50CF90u, 0x50D070u, 0x50D4B0u}) {
        for (const std::uint32_t state : {5u, 6u}) {
            SCOPED_TRACE(std::to_string(routine) + " state " + std::to_string(state));
            phase(state);
            const auto before = snapshot();
            f.calls.clear();
            call(routine, 4);
            EXPECT_TRUE(f.calls.empty());
            EXPECT_EQ(snapshot(), before);
        }
    }
}

// A right pass adds one share, raises the success signal and starts the
// sprite; a wrong pass only sounds the miss; each sign is taken once, and
// only variants 2 and 4 count the lane signs resolved. A sign never placed
// (sample -1) is taken at once.
TEST_F(LaneChecksTest, RightAndWrongPassesAndTheirShares) {
    for (const std::uint32_t routine : {0x50C9B0u, 0x50CC20u, 0x50CF90u, 0x50D070u}) {
        SCOPED_TRACE(std::to_string(routine));
        put_sign(1, 0, Sign{.lane = 2, .set = 1, .count = 4, .sample = 140});
        put_sign(1, 1, Sign{.lane = 1, .set = 1, .count = 4, .sample = -1});
        for (std::uint32_t i = 0; i < 2; ++i) put_sign(0, i, Sign{.active = 0});
        f.put32(kEvent + 0x28, 0);
        f.memory.put16(kData + 0x76, 0);
        f.memory.put16(kData + 0x78, 0x5A5A);  // so that a store past the count shows
        set_field(0x7590, 0);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        call(routine, 4);
        const bool counted = routine == 0x50CC20 || routine == 0x50D070;
        // The whole difference: one share of the credit, the success signal,
        // both lane signs taken, and the count of signs resolved where the
        // variant keeps one.
        test_support::GuestWrites writes;
        writes.f32(kEvent + 0x28, share()).u32(rm::field(0x7590), 1);
        writes.u32(sign_at(1, 0) + 0x18, 0).u32(sign_at(1, 1) + 0x18, 0);
        if (counted) writes.u16(kData + 0x76, 2);
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(count(kSpriteStart), 1u);
        const auto sprite = f.calls_to(kSpriteStart)[0];
        EXPECT_EQ(sprite.args[0], 0x2C0002u);
        EXPECT_EQ(sprite.args[1], 5u);
        EXPECT_EQ(sprite.args[2], 3u);
        EXPECT_EQ(count(kSound), 1u) << "the wrong pass of sign 1";

        // Taken once.
        f.calls.clear();
        call(routine, 4);
        EXPECT_EQ(count(kPolygons), 0u);
    }
    // Both right: the shares add up to the whole credit.
    put_sign(1, 0, Sign{.lane = 2, .set = 1, .count = 4, .sample = 140});
    put_sign(1, 1, Sign{.lane = 2, .set = 1, .count = 4, .sample = 150});
    f.put32(kEvent + 0x28, 0);
    call(0x50CF90, 4);
    EXPECT_FLOAT_EQ(measure(), 50.0f);
}

// Variant 0 divides the lane sign's count by its clue sign's: two halves;
// a clue sign without symbols gives n 0, which misses.
TEST_F(LaneChecksTest, VariantZeroHalves) {
    counts(2, 2);
    put_sign(0, 0, Sign{.count = 2});
    put_sign(1, 0, Sign{.lane = 1, .set = 1, .count = 4, .sample = 140});
    put_sign(0, 1, Sign{.count = 0});
    put_sign(1, 1, Sign{.lane = 0, .set = 1, .count = 4, .sample = 150});
    call(0x50C720, 4);
    EXPECT_FLOAT_EQ(measure(), share()) << "x 2.5 lies in the right half";
    EXPECT_EQ(count(kSound), 1u) << "the clue sign without symbols";
}

// Variant 1 takes its clue signs 20 samples early, after the lane signs, and
// shows the HUD widget; variant 2 takes them at the sign, before the lane
// signs, announcing the first symbol once.
TEST_F(LaneChecksTest, ClueSignsOfVariantsOneAndTwo) {
    counts(3, 0);
    put_sign(0, 0, Sign{.symbols = {3}, .sample = 170});  // 20 ahead
    put_sign(0, 1, Sign{.symbols = {5}, .sample = 150});
    put_sign(0, 2, Sign{.symbols = {1}, .sample = 171});
    call(0x50C9B0, 4);
    EXPECT_EQ(f.u32(sign_at(0, 0) + 0x18), 0u);
    EXPECT_EQ(f.u32(sign_at(0, 1) + 0x18), 0u);
    EXPECT_EQ(f.u32(sign_at(0, 2) + 0x18), 1u);
    EXPECT_EQ(count(kVoice), 0u);
    EXPECT_EQ(count(0x465250), 2u) << "the HUD widget set up twice";

    for (std::uint32_t i = 0; i < 3; ++i) f.put32(sign_at(0, i) + 0x18, 1);
    f.calls.clear();
    call(0x50CC20, 4);
    call(0x50CC20, 4);
    ASSERT_EQ(count(kVoice), 1u);
    const PcRaceCall v = f.calls_to(kVoice)[0];
    EXPECT_EQ(v.args[0], 905u);
    EXPECT_EQ(v.args[1], 60u);
    EXPECT_EQ(v.args[2], 11u);
    EXPECT_EQ(f.u32(sign_at(0, 0) + 0x18), 1u) << "not 20 early";
}

// Variant 6: the right lane follows the tally, the wrong lanes one off it
// and never below 1; the low byte as the answer.
TEST_F(LaneChecksTest, VariantSixFollowsTheTally) {
    counts(0, 1);
    put_sign(1, 0, Sign{.symbols = {-1, -1, -1}, .lane = 1, .set = 1, .count = 3, .sample = 300});
    struct Case {
        std::int16_t tally;
        std::vector<std::uint32_t> draws;
        std::array<std::int32_t, 3> want;
        std::uint8_t value;
    };
    const Case cases[] = {
        {0, {0, 1, 2, 2}, {1, 0, 1}, 0},     // -1, 0 drawn again, 1; then 1
        {1, {2, 0, 1, 2}, {2, 1, 2}, 1},     // 2; 0 and 1 drawn again, 2
        {300, {0, 2}, {299, 300, 301}, 44},  // low byte 44: wrong lanes 43 or 45 ... of the byte
    };
    Sign before{.symbols = {-1, -1, -1}, .lane = 1, .set = 1, .count = 3, .sample = 300};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tally);
        f.memory.put16(kData + 0x7A, static_cast<std::uint16_t>(c.tally));
        rands = c.draws;
        next_rand = 0;
        auto diff = test_support::GuestDiff::writable(f.memory);
        call(0x50D4B0, 4);
        EXPECT_EQ(next_rand, rands.size());
        // The whole difference: the lane sign's three lanes and its answer.
        Sign after = before;
        after.value = c.value;
        if (c.tally == 300)
            after.symbols[0] = 43, after.symbols[1] = 300, after.symbols[2] = 45;
        else
            for (std::uint32_t j = 0; j < 3; ++j) after.symbols[j] = c.want[j];
        test_support::GuestWrites w;
        sign_writes(w, 1, 0, before, after);
        EXPECT_TRUE(diff.wrote(w));
        before = after;
        // The same tally again draws nothing and writes nothing.
        next_rand = 0;
        rands.clear();
        f.calls.clear();
        diff = test_support::GuestDiff::writable(f.memory);
        call(0x50D4B0, 4);
        EXPECT_EQ(next_rand, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    }
}

// The value shuffle: the wanted value at the chance, else one of the other
// two by parity; the list's end marks stop it, 100 records at most, and a
// wanted value outside 3..5 changes nothing.
TEST_F(LaneChecksTest, ValueShuffleOfTheRequestList) {
    auto record = [](std::uint32_t i) { return kList + 8 + 20 * i; };
    for (std::uint32_t i = 0; i < 101; ++i) f.memory.put16(record(i), 1);
    for (const std::uint32_t v : {3u, 4u, 5u}) {
        SCOPED_TRACE(v);
        rands.clear();
        for (std::uint32_t i = 0; i < 100; ++i) {
            if (i % 2 == 0) {
                rands.push_back(0);  // 0 < the chance 0.5: the wanted value
            } else {
                rands.push_back(30000);
                rands.push_back(i % 4 == 1 ? 1 : 2);
            }
        }
        next_rand = 0;
        f.put8(record(100) + 3, 0);
        const auto r = f.run(0x50DA00, 0, {kList, v});
        EXPECT_EQ(r.removed, 8u);
        const std::uint32_t first = v == 4 ? 3 : 4, second = v == 5 ? 3 : 5;
        EXPECT_EQ(f.u8(record(0) + 3), v);
        EXPECT_EQ(f.u8(record(1) + 3), first);
        EXPECT_EQ(f.u8(record(3) + 3), second);
        EXPECT_EQ(f.u8(record(100) + 3), 0u) << "record 101 untouched";
    }
    f.memory.put16(record(2), 0xFFFF);
    f.put8(record(1) + 2, 0x80);
    rands = {0, 0, 0};
    next_rand = 0;
    f.run(0x50DA00, 0, {kList, 3});
    EXPECT_EQ(next_rand, 1u) << "bit 7 of record 1 ends the list";
    for (const std::uint32_t v : {2u, 6u, 0xFFFFFFFFu}) {
        next_rand = 0;
        const auto untouched = test_support::GuestDiff::writable(f.memory);
        f.run(0x50DA00, 0, {kList, v});
        EXPECT_TRUE(untouched.wrote(test_support::GuestWrites()));
        EXPECT_EQ(next_rand, 0u);
    }
}

// ---- Variant 5's figures -----------------------------------------------------------------

class FiguresTest : public LaneChecksTest {
protected:
    void SetUp() override {
        LaneChecksTest::SetUp();
        counts(1, 1);
        put_sign(0, 0, Sign{.sample = 100});
        put_sign(1, 0, Sign{.symbols = {0, 0, 0}, .lane = 1, .set = 1, .count = 3, .sample = 300});
        f.put32(kObj + 0x113C, 200);  // figures until 160
        for (std::uint32_t i = 0; i < 10; ++i) f.put32(resource(i) + 8, 0xFFFFFFFF);
        f.stand_in(0x465860, 44, [this](TranslatedFixture&, const PcRaceCall& c) {
            configured.push_back(c.ecx);
            return 0u;
        });
    }
    static std::uint32_t resource(std::uint32_t i) { return kObj + 0x1208 + 160 * i; }
    std::vector<std::uint32_t> configured;
};

// The start clears the ten resources and draws the right lane with every
// lane at 0; a first lane sign without lanes gets neither.
TEST_F(FiguresTest, StartDrawsTheRightLane) {
    f.put32(kObj + 0x1848, 9);
    put_sign(1, 0, Sign{.value = 7, .set = 1, .count = 3});
    rands = {5};
    call(0x50D150, 4);
    EXPECT_EQ(f.u32(kObj + 0x1848), 0u);
    EXPECT_EQ(sign_bytes(1, 0), bytes(Sign{.symbols = {0, 0, 0, -1, -1, -1}, .lane = 2, .set = 1, .count = 3}));
    EXPECT_EQ(count(kRelease), 0u) << "no resource holds a sprite";
    put_sign(1, 0, Sign{.lane = 4, .value = 7, .set = 1, .count = 0});
    rands = {5};
    next_rand = 0;
    call(0x50D150, 4);
    EXPECT_EQ(sign_bytes(1, 0), bytes(Sign{.lane = 4, .set = 1, .count = 0}));
}

// With all ten resources free and the timer out, ten figures in one frame:
// the right lane rises by ten, the wrong lanes are drawn around it, two
// sounds per figure; a busy resource shows none; every resource ticks.
TEST_F(FiguresTest, BurstOfFiguresAndTheirSounds) {
    f.put32(resource(3) + 8, 7);  // busy
    time_left = 4;
    rands.clear();
    for (std::uint32_t i = 0; i < 9; ++i) {
        const std::uint32_t a = i + 1;  // the right lane after this figure
        rands.push_back(i);             // the figure's place word
        rands.push_back(i == 8 ? 39 : 0);  // the timer: 30, the last 69
        // Wrong lanes: a - 4 + draw; choose draws giving a + 1 (5) then a + 2 (6)
        rands.push_back(5);
        rands.push_back(6);
        (void)a;
    }
    phase(4);
    call(0x50D1C0, 4);
    EXPECT_EQ(next_rand, rands.size());
    EXPECT_EQ(configured.size(), 9u);
    EXPECT_EQ(std::count(configured.begin(), configured.end(), resource(3)), 0);
    EXPECT_EQ(symbol(1, 0, 1), 9);
    EXPECT_EQ(f.u8(sign_at(1, 0) + 0x1D), 9u);
    EXPECT_EQ(symbol(1, 0, 0), 10);
    EXPECT_EQ(symbol(1, 0, 2), 11);
    EXPECT_EQ(f.u32(kObj + 0x1848), 69u);
    const auto sounds = f.calls_to(kSound);
    ASSERT_EQ(sounds.size(), 18u);
    EXPECT_EQ(sounds[0].args[0], 392u);
    EXPECT_EQ(sounds[1].args[0], 381u) << "time 4 % 3";
    EXPECT_EQ(count(kTick), 10u);
    // The tenth word of the first figure: float(0) x K5 + c0 = 1.0.
    const auto config = f.calls_to(0x465860);
    EXPECT_EQ(config[1].args[9], fbits(0.25f + 1.0f));
    EXPECT_EQ(config[0].args[0], 0x46005Au);
    EXPECT_EQ(config[0].args[7], 0x3F0CCCCDu);
    EXPECT_EQ(config[0].args[6], fbits(-50.0f));
}

// Window edges, the timer's stop at 200, the widget word and the end.
TEST_F(FiguresTest, WindowWidgetAndEnd) {
    f.put32(kObj + 0x1848, 5);
    f.memory.put16(kCar + 0x64, 160);  // markers - 40: no figures
    call(0x50D1C0, 4);
    EXPECT_EQ(f.u32(kObj + 0x1848), 5u);
    EXPECT_EQ(count(kTick), 10u);
    f.memory.put16(kCar + 0x64, 159);
    call(0x50D1C0, 4);
    EXPECT_EQ(f.u32(kObj + 0x1848), 4u);
    f.put8(sign_at(1, 0) + 0x1D, 200);
    call(0x50D1C0, 4);
    EXPECT_EQ(f.u32(kObj + 0x1848), 4u) << "stopped at 200";

    f.calls.clear();
    f.put32(kEvent + 4, 3);
    call(0x50D1C0, 4);
    EXPECT_EQ(field(0x164), 1u);
    EXPECT_EQ(count(kTick), 0u);
    EXPECT_EQ(count(0x465860), 1u) << "the widget configured";

    f.put32(kEvent + 4, 0);
    phase(5);
    f.calls.clear();
    call(0x50D1C0, 4);
    EXPECT_EQ(field(0x164), 0u);
    EXPECT_EQ(count(0x465250), 11u);
    EXPECT_EQ(f.calls_to(0x465250).back().ecx, rm::field(0x6048));
    EXPECT_EQ(count(kTick), 0u);
    phase(6);
    f.calls.clear();
    call(0x50D1C0, 4);
    EXPECT_TRUE(f.calls.empty());
}

// ---- Starts of variants 4 and 6 ---------------------------------------------------------

// Variant 4 over scripted draws: the order shuffled, the clue pictures, the
// right lane's count of targets strictly between the lane signs, the HUD's
// picture of the resolved lane sign.
TEST_F(LaneRoutinesTest, VariantFourCountsTargets) {
    counts(3, 2);
    f.memory.put16(kData + 0x78, 3);
    f.memory.put16(kData + 0x76, 1);
    put_sign(0, 0, Sign{.count = 2, .sample = 100});
    put_sign(0, 1, Sign{.count = 1, .sample = 110});  // at lane sign 0
    put_sign(0, 2, Sign{.count = 1, .sample = 115});
    put_sign(1, 0, Sign{.set = 1, .count = 2, .sample = 110});
    put_sign(1, 1, Sign{.set = 1, .count = 2, .sample = 120});
    const std::uint32_t low = 0, high = 30000, mid = 20000;
    rands = {
        2,             // swap 0 and 2: 2 1 0 3 4
        0, 3,          // swap 1 and 1, swap 2 and 4: 2 1 4 3 0
        low, high, 1,  // clue 0: target 2, other order[1 + 1 % 2] = 4
        low,           // clue 1: target
        mid,           // clue 2: filler 5
        1,             // lane sign 0: right lane 1; one target (clue 0), clue 1 stands at it
        5,             // wrong lane 0: 5 + 1 - 4 = 2
        0,             // lane sign 1: right lane 0; no target after 110 but clue 1 at 110 ... none
        6,             // 6 + 0 - 4 = 2
    };
    call(0x50E560, 4);
    EXPECT_EQ(next_rand, rands.size());
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(f.u32(kObj + 0x184C + 4 * i), (std::array<std::uint32_t, 5>{2, 1, 4, 3, 0})[i]);
    EXPECT_EQ(symbol(0, 0, 0), 2);
    EXPECT_EQ(symbol(0, 0, 1), 4);
    EXPECT_EQ(symbol(0, 1, 0), 2);
    EXPECT_EQ(symbol(0, 2, 0), 5);
    EXPECT_EQ(sign_bytes(1, 0), bytes(Sign{.symbols = {2, 1, -1, -1, -1, -1}, .lane = 1, .value = 2, .set = 1, .count = 2, .sample = 110}));
    EXPECT_EQ(sign_bytes(1, 1), bytes(Sign{.symbols = {0, 2, -1, -1, -1, -1}, .lane = 0, .value = 2, .set = 1, .count = 2, .sample = 120}));
    EXPECT_EQ(f.calls_to(0x465860)[0].args[0], 0x4C0002u) << "the target's picture";
}

// Variant 4 with one picture fills only target or filler; with no clue
// symbols (or no chance of a target) the filling ends after one pass.
TEST_F(LaneRoutinesTest, VariantFourEdgeCases) {
    counts(1, 0);
    f.memory.put16(kData + 0x78, 1);
    put_sign(0, 0, Sign{.count = 3});
    rands = {0, 30000, 30000, 0};
    call(0x50E560, 4);
    EXPECT_EQ(next_rand, 4u);
    EXPECT_EQ(symbol(0, 0, 0), 5);
    EXPECT_EQ(symbol(0, 0, 1), 5);
    EXPECT_EQ(symbol(0, 0, 2), 0);
    put_sign(0, 0, Sign{.count = 0});
    rands = {0};
    next_rand = 0;
    call(0x50E560, 4);
    EXPECT_EQ(next_rand, 1u) << "one pass without a clue symbol";
    put_sign(0, 0, Sign{.count = 2});
    image_words[0x5B0058] = fbits(0.0f);  // no chance of a target (the later pages win)
    place_image();
    rands = {0, 0, 0};
    next_rand = 0;
    call(0x50E560, 4);
    EXPECT_EQ(next_rand, 3u) << "no chance of a target: one pass";
}

// Lane signs without lanes: variant 4 sets and draws nothing for them,
// variant 6 leaves its first lane sign's lanes alone.
TEST_F(LaneRoutinesTest, VariantsFourAndSixSkipSignsWithoutLanes) {
    counts(0, 2);
    f.memory.put16(kData + 0x78, 1);
    put_sign(1, 0, Sign{.lane = 3, .value = 9, .set = 1, .count = 0, .sample = 10});
    put_sign(1, 1, Sign{.set = 1, .count = 2, .sample = 20});
    rands = {0, 1, 5};  // the swap; lane sign 1: right lane 1, its wrong lane 5 - 4 = 1
    call(0x50E560, 4);
    EXPECT_EQ(next_rand, 3u);
    EXPECT_EQ(sign_bytes(1, 0), bytes(Sign{.lane = 3, .value = 9, .set = 1, .count = 0, .sample = 10}));
    EXPECT_EQ(symbol(1, 1, 1), 0);
    EXPECT_EQ(symbol(1, 1, 0), 1);

    counts(0, 1);
    speed_record = kBlocks + 0x3C00;
    rands.assign(25, 3);
    next_rand = 0;
    call(0x50E870, 4);
    EXPECT_EQ(sign_bytes(1, 0), bytes(Sign{.lane = 3, .value = 0, .set = 1, .count = 0, .sample = 10}));
}

// Variant 6: the first lane sign's lanes at -1, the list shuffled with the
// fixed value plus 3, the speed record copied with its fourteen speeds and
// put in force, the random table drawn with the bound.
TEST_F(LaneRoutinesTest, VariantSixStart) {
    counts(0, 1);
    put_sign(1, 0, Sign{.symbols = {7, 7, 7, 7, 7, 7}, .value = 9, .set = 1, .count = 3});
    f.put8(kData + 8, 1);
    f.memory.put16(kData + 0x7A, 12);
    f.put32(kData + 0x5C, kList);
    f.memory.put16(kList + 8, 0xFFFF);  // empty list
    speed_record = kBlocks + 0x3C00;
    for (std::uint32_t i = 0; i < 70; ++i) f.put8(speed_record + i, static_cast<std::uint8_t>(i + 1));
    for (const auto& [speed, bound, want_speed, want_bound] :
         {std::tuple{std::int16_t{-1}, std::int16_t{-1}, 260u, 20u}, std::tuple{std::int16_t{90}, std::int16_t{7}, 90u, 7u}}) {
        f.memory.put16(kData + 0x64, static_cast<std::uint16_t>(speed));
        f.memory.put16(kData + 0x66, static_cast<std::uint16_t>(bound));
        rands.assign(25, 27);
        rands[0] = 8;
        next_rand = 0;
        f.calls.clear();
        call(0x50E870, 4);
        EXPECT_EQ(sign_bytes(1, 0), bytes(Sign{.symbols = {-1, -1, -1, 7, 7, 7}, .lane = 2, .set = 1, .count = 3}));
        EXPECT_EQ(f.u16(kData + 0x78), 1u);
        EXPECT_EQ(f.u16(kData + 0x7A), 0u);
        for (std::uint32_t i = 0; i < 70; ++i) {
            const bool speed_word = i >= 0x0E && i < 0x2A;
            if (!speed_word) {
                EXPECT_EQ(f.u8(kData + 0x10 + i), i + 1) << i;
            }
        }
        for (std::uint32_t i = 0; i < 14; ++i) EXPECT_EQ(f.u16(kData + 0x1E + 2 * i), want_speed);
        EXPECT_EQ(f.calls_to(kSpeedRecord)[0].args[0], kCar + 0x5C);
        EXPECT_EQ(f.calls_to(kInstall)[0].args[0], kData + 0x10);
        EXPECT_EQ(field(0x19C), 1u);
        EXPECT_EQ(field(0x7644), 1u);
        EXPECT_EQ(next_rand, 25u);
        for (std::uint32_t i = 0; i < 24; ++i) EXPECT_EQ(field(4 * i), 27u % want_bound) << i;
    }
}

// ---- Number sign ------------------------------------------------------------------------

class NumberSignTest : public LaneRoutinesTest {
protected:
    static constexpr std::uint32_t kPoint = kBlocks + 0x3A00, kDir = kBlocks + 0x3A10;
    void SetUp() override {
        LaneRoutinesTest::SetUp();
        put3(f, kPoint, {10.0f, 1.0f, 20.0f});
        put3(f, kDir, {1.0f, 0.0f, 0.0f});
        distance = 5.0;  // near
    }
    TranslatedFixture::Result number(std::int32_t n, std::uint32_t shift, std::uint32_t plate, std::uint32_t over,
                                     float size = 2.0f) {
        drawn.clear();
        return f.run(0x50C1A0, kObj,
                     {kPoint, kDir, shift, static_cast<std::uint32_t>(n), fbits(0.25f), fbits(size), plate, over});
    }
};

// Digits and plates: 7, -45, 120 and 0; the row centred on the point (s =
// 2 x 1.5 x 1.0 near the car), the plate slot counted only with the flag.
TEST_F(NumberSignTest, DigitsPlatesAndCentring) {
    struct Case {
        std::int32_t n;
        std::uint32_t plate, over;
        std::vector<std::uint32_t> scenes;
        std::uint32_t digits;
        float first_x;  // the first sprite's x
    };
    // s = 3; width g x 3 (+3 with the plate); o = width x (0.5 - 0.25).
    const Case cases[] = {
        {7, 0, 0, {0x470007}, 1, 10.0f - 0.75f},
        {-45, 0, 0, {0x480004, 0x480005}, 2, 10.0f - 1.5f},
        {120, 0, 0, {0x470001, 0x470002, 0x470000}, 3, 10.0f - 2.25f},
        {0, 1, 0, {0x460019, 0x470000}, 1, 10.0f - 1.5f},
        {-3, 1, 0, {0x46000E, 0x480003}, 1, 10.0f - 1.5f},
        {-3, 0, 1, {0x460019, 0x480003}, 1, 10.0f - 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const auto r = number(c.n, 0, c.plate, c.over);
        EXPECT_EQ(r.removed, 32u);
        EXPECT_EQ(r.eax, c.digits);
        std::vector<std::uint32_t> scenes;
        for (const Drawn& d : drawn) scenes.push_back(d.scene);
        EXPECT_EQ(scenes, c.scenes);
        EXPECT_FLOAT_EQ(drawn[0].at[0], c.first_x);
        for (std::size_t i = 1; i < drawn.size(); ++i) EXPECT_FLOAT_EQ(drawn[i].at[0] - drawn[i - 1].at[0], 3.0f);
        for (const Drawn& d : drawn) {
            EXPECT_FLOAT_EQ(d.at[1], 1.5f);
            EXPECT_FLOAT_EQ(d.size, 2.0f);
            EXPECT_FLOAT_EQ(d.last, 0.5f);
        }
        EXPECT_FLOAT_EQ(drawn[0].t, c.over ? 1.0f : 0.25f) << "the override raises the plate's word";
    }
}

// A far sign grows, rises and shifts by mode, and the moved point is
// written back; without a player car nothing scales or moves.
TEST_F(NumberSignTest, FarSignsAndNoCar) {
    struct Case {
        std::uint32_t shift;
        float dx;
    };
    // d 10.5: f = 0.5; lift 1.5; two slots (digit and plate).
    for (const Case c : {Case{0, 0.0f}, Case{1, 2.0f * 0.5f * 2.0f}, Case{2, 2.0f * 0.5f * 4.0f}}) {
        SCOPED_TRACE(c.shift);
        put3(f, kPoint, {10.0f, 1.0f, 20.0f});
        distance = 10.5;
        number(4, c.shift, 1, 0);
        EXPECT_FLOAT_EQ(fl(kPoint), 10.0f + c.dx);
        EXPECT_FLOAT_EQ(fl(kPoint + 4), 2.5f);
        // s = 3 x (0.5 + 1): the digit 4.5 after the plate.
        EXPECT_FLOAT_EQ(drawn[1].at[0] - drawn[0].at[0], 4.5f);
    }
    put3(f, kPoint, {10.0f, 1.0f, 20.0f});
    set_field(0x7660, 0);
    f.calls.clear();
    number(4, 2, 0, 0);
    EXPECT_EQ(count(0x40F140), 0u);
    EXPECT_FLOAT_EQ(fl(kPoint), 10.0f);
    EXPECT_FLOAT_EQ(drawn[0].at[0], 10.0f - 0.75f);
    EXPECT_FLOAT_EQ(drawn[0].at[1], 1.5f) << "not lifted";
}

// ---- Sign display -----------------------------------------------------------------------

class SignDisplayTest : public LaneRoutinesTest {
protected:
    void SetUp() override {
        LaneRoutinesTest::SetUp();
        // The view's right axis (2, 0, 0), normalised.
        f.put32(0x79F574, kBlocks + 0x4000);
        putf(kBlocks + 0x4000 + 0x140, 2.0f);
        // The route table's sections: every point at the origin.
        f.put32(0x780110, kSections);
        f.put32(0x780114, kSections);
        f.block(kSections, 0x400);
        gate = 0;
    }
    void display(std::uint32_t sign, std::uint32_t per_lane) {
        drawn.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x50DBE0, kObj, {kEvent, sign, per_lane});
        EXPECT_EQ(r.removed, 12u);
        // A display only draws: its places are its own locals, the sign is read.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    }
    std::vector<std::uint32_t> scenes() const {
        std::vector<std::uint32_t> s;
        for (const Drawn& d : drawn) s.push_back(d.scene);
        return s;
    }
    // The lateral values the placements asked for.
    std::vector<float> laterals() const {
        std::vector<float> out;
        for (std::size_t i = 1; i < f.calls.size(); ++i)
            if (f.calls[i].address == kBlend && f.calls[i - 1].address == kPolygons)
                out.push_back(bitsf(f.calls[i].args[2]));
        return out;
    }
};

// Only signs from c - 2 to c + 49 are drawn; a per_lane of 0 draws nothing.
TEST_F(SignDisplayTest, ViewRangeAndPerLaneZero) {
    f.put32(kData + 4, 0);
    for (const auto& [sample, shown] : {std::pair{148, true}, std::pair{199, true}, std::pair{147, false},
                                        std::pair{200, false}}) {
        SCOPED_TRACE(sample);
        put_sign(1, 0, Sign{.symbols = {1, 2}, .set = 1, .count = 2, .sample = static_cast<std::int16_t>(sample)});
        display(sign_at(1, 0), 1);
        EXPECT_EQ(drawn.size(), shown ? 2u : 0u);
    }
    put_sign(1, 0, Sign{.symbols = {1, 2}, .set = 1, .count = 2, .sample = 150});
    display(sign_at(1, 0), 0);
    EXPECT_TRUE(drawn.empty());
}

// What each variant draws of a clue and a lane sign.
TEST_F(SignDisplayTest, DrawsByVariantAndSet) {
    struct Case {
        std::uint32_t variant, set;
        std::vector<std::uint32_t> scenes;
    };
    const Case cases[] = {
        {0, 0, {0x490001, 0x490005}}, {0, 1, {0x490001, 0x490005}}, {1, 0, {0x4A0001, 0x4A0005}},
        {2, 0, {}},                   {2, 1, {0x4B0001, 0x4B0005}}, {4, 0, {0x4C0001}},
        {4, 1, {0x470001, 0x470005}}, {5, 0, {}},                   {6, 1, {0x470001, 0x470005}},
        {7, 1, {}},
        // Variant 3: a clue number on its plate, lifted; lane numbers plated
        // only when negative.
        {3, 0, {0x460019, 0x470001, 0x460019, 0x470005}},
        {3, 1, {0x470001, 0x470005}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.variant) + "/" + std::to_string(c.set));
        f.put32(kData + 4, c.variant);
        put_sign(c.set, 0, Sign{.symbols = {1, 5}, .set = c.set, .count = 2, .sample = 150});
        display(sign_at(c.set, 0), 1);
        EXPECT_EQ(scenes(), c.scenes);
        if (c.variant == 4 && c.set == 1) {
            EXPECT_FLOAT_EQ(drawn[0].size, 3.5f);
        }
        if (c.variant == 3) {
            EXPECT_FLOAT_EQ(drawn[0].size, 2.0f) << "the number size";
        }
    }
    // Variant 3's lane numbers take the sign height for their size when the
    // first two lanes' symbols leave -9..99, in every lane; variant 5's when
    // they pass 99.
    for (const std::uint32_t variant : {3u, 5u}) {
        SCOPED_TRACE(variant);
        f.put32(kData + 4, variant);
        put_sign(1, 0, Sign{.symbols = {-3, 100, 7}, .set = 1, .count = 3, .sample = 150});
        display(sign_at(1, 0), 1);
        ASSERT_FALSE(drawn.empty());
        for (const Drawn& d : drawn) EXPECT_FLOAT_EQ(d.size, 0.125f);
        EXPECT_EQ(drawn[0].scene, variant == 3 ? 0x46000Eu : 0x480003u) << "a negative number's plate in variant 3";
    }
}

// Lanes across the road: spread out from the middle and clamped, halved
// inside a gate window with each symbol drawn twice.
TEST_F(SignDisplayTest, LaneSpreadAndGateHalves) {
    f.put32(kData + 4, 0);
    put_sign(1, 0, Sign{.symbols = {0, 1, 2, 3}, .set = 1, .count = 4, .sample = 150});
    display(sign_at(1, 0), 1);
    // d = 0.25: 0.125 - 0.0625, 0.375 - 0.0625, 0.625 + 0.0625, 0.875 + 0.0625.
    EXPECT_EQ(laterals(), (std::vector<float>{0.0625f, 0.3125f, 0.6875f, 0.9375f}));
    gate = 1;
    f.calls.clear();
    display(sign_at(1, 0), 1);
    EXPECT_EQ(drawn.size(), 8u);
    // Inside the window the road point routine maps the halves on, so the
    // laterals it receives are past its own fork scale: 3x, less 1 above 0.5.
    const std::vector<float> halves = {0.03125f, 0.15625f, 0.34375f, 0.46875f,
                                       0.53125f, 0.65625f, 0.84375f, 0.96875f};
    std::vector<float> want;
    for (const float h : halves) want.push_back(h > 0.5f ? h * 3.0f - 1.0f : h * 3.0f);
    EXPECT_EQ(laterals(), want);
}

// The set routines read their counts again after every sign; 0x50E460 takes
// the clue sign's count as the lane sign's symbols per lane.
TEST_F(SignDisplayTest, SetRoutinesReadTheirCountsAgain) {
    f.put32(kData + 4, 0);
    counts(2, 2);
    put_sign(0, 0, Sign{.symbols = {1, 1, 1}, .count = 3, .sample = 150});
    put_sign(0, 1, Sign{.symbols = {2}, .count = 1, .sample = 150});
    put_sign(1, 0, Sign{.symbols = {3, 3, 3, 3, 3, 3}, .set = 1, .count = 6, .sample = 150});
    put_sign(1, 1, Sign{.symbols = {4, 4}, .set = 1, .count = 2, .sample = 150});
    f.stand_in(kSprite, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
        drawn.push_back({c.args[0], {}, 0, 0, 0});
        if (c.args[0] == 0x490002) fx.memory.put16(kData + 0x72, 1);  // one lane sign left
        return 1u;
    });
    drawn.clear();
    EXPECT_EQ(f.run(0x50E460, kObj, {kEvent}).removed, 4u);
    // Clue 0: three; clue 1: one (and the lane count drops); lane 0: 2 lanes of 3.
    EXPECT_EQ(drawn.size(), 3u + 1u + 6u);
    f.memory.put16(kData + 0x72, 2);
    drawn.clear();
    EXPECT_EQ(f.run(0x50E9A0, kObj, {kEvent}).removed, 4u);
    EXPECT_EQ(drawn.size(), 6u + 2u);
    drawn.clear();
    EXPECT_EQ(f.run(0x50E4E0, kObj, {kEvent}).removed, 4u);
    EXPECT_EQ(drawn.size(), 3u + 1u + 6u) << "clue 1 drops the lane count again";
}

// ---- Road surface point and lane posts ----------------------------------------------

// Level ground lifts the point straight up by K3; the selector picks the
// matrix both times and the course type; out_normal 0 asks no direction.
TEST_F(LaneRoutinesTest, RoadSurfacePoint) {
    constexpr std::uint32_t kRec = kBlocks + 0x3A00, kOut = kBlocks + 0x3A20, kNormal = kBlocks + 0x3A30;
    for (const std::uint32_t selector : {0u, 1u}) {
        for (const std::uint32_t normal : {kNormal, 0u}) {
            SCOPED_TRACE(std::to_string(selector) + " " + std::to_string(normal));
            f.calls.clear();
            f.put32(kRec + 0x0C, selector);
            put3(f, kNormal, {9, 9, 9});
            const auto r = f.run(0x520C30, kRec, {kOut, normal});
            EXPECT_EQ(r.removed, 8u);
            const std::uint32_t m = selector ? 0x44BEC0 : 0x44BEA0;
            // Each ground height: lane `selector` searched through its area
            // matrix, the spline asked, the height carried out of the area.
            const std::vector<std::uint32_t> ground_calls = {0x409EF0, m,        0x40A170, kIntoFrame, 0x43DF20,
                                                             0x43E0D0, 0x43E250, 0x43E300, 0x43CD50,   0x449390,
                                                             0x449390, 0x40A7D0, kPopM};
            // The road point from the course's polygons (at the origin).
            std::vector<std::uint32_t> want = {kGate, kPolygons, kBlend, m, kPushLoad, 0x40A7D0, kPopM};
            for (int g = 0; g < 3; ++g) want.insert(want.end(), ground_calls.begin(), ground_calls.end());
            want.insert(want.end(), {0x40EF00, m, kPushLoad, kIntoFrame});
            if (normal) want.push_back(kDirection);
            want.push_back(kPopM);
            EXPECT_EQ(called(), want);
            // The spline asked in spline mode over the selector's lane, at
            // the point and half a unit along x and z in area space.
            const auto splines = f.calls_to(0x43CD50);
            ASSERT_EQ(splines.size(), 3u);
            const std::array<std::array<float, 2>, 3> at = {{{900.0f, 1800.0f}, {900.5f, 1800.0f}, {900.0f, 1800.5f}}};
            for (std::uint32_t g = 0; g < 3; ++g) {
                EXPECT_EQ(splines[g].esi, f.u32(GuestCourse::kPolygons + 4 * selector)) << g;
                EXPECT_EQ(bitsf(splines[g].args[0]), at[g][0]) << g;
                EXPECT_EQ(bitsf(splines[g].args[1]), at[g][1]) << g;
            }
            // The road point (0, 0, 0) in course space is (1000, 0, 2000).
            EXPECT_EQ(get3(f, kOut), (std::array<float, 3>{900.0f, 3.0f, 1800.0f}));
            if (normal) {
                EXPECT_EQ(get3(f, kNormal), (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
            } else {
                EXPECT_EQ(get3(f, kNormal), (std::array<float, 3>{9, 9, 9}));
            }
        }
    }
    // A slope along x: the probes stand at p and p + K1 along x and z.
    std::vector<std::array<float, 2>> probes;
    ground = [&](float x, float z) {
        probes.push_back({x, z});
        return x == 1000.5f ? 2.5f : 2.0f;
    };
    f.put32(kRec + 0x0C, 0);
    f.run(0x520C30, kRec, {kOut, kNormal});
    EXPECT_EQ(probes, (std::vector<std::array<float, 2>>{{1000.0f, 2000.0f}, {1000.5f, 2000.0f}, {1000.0f, 2000.5f}}));
    const auto n = get3(f, kNormal);
    EXPECT_LT(n[0], 0.0f) << "the normal leans away from the rise";
}

// The posts: n + 1 per sample at f x c0 / n outside the window, two scaled
// runs inside it, each in the first free slot; none without lanes or slots.
TEST_F(LaneRoutinesTest, LanePosts) {
    constexpr std::uint32_t kSignRec = kBlocks + 0x3A00;
    f.put32(0x780110, kSections);
    f.block(kSections, 0x400);
    f.put32(kPostTables, kPostRecords);
    auto laterals = [&] {
        std::vector<float> out;
        for (std::size_t i = 1; i < f.calls.size(); ++i)
            if (f.calls[i].address == kBlend && f.calls[i - 1].address == kPolygons)
                out.push_back(bitsf(f.calls[i].args[2]));
        return out;
    };
    auto run = [&](std::uint8_t lanes, std::int32_t rows) {
        f.calls.clear();
        armed.clear();
        geometry_runs.clear();
        f.write(kSignRec, bytes(Sign{.count = lanes, .sample = 300}));
        const auto r = f.run(0x50D600, 0, {kSignRec, static_cast<std::uint32_t>(rows)});
        EXPECT_EQ(r.removed, 8u);
    };
    gate = 0;
    f.put8(0x79FB68, 2);  // slot 32 busy
    run(3, 1);
    const float third = 1.0f / 3.0f;
    EXPECT_EQ(laterals(), (std::vector<float>{0.0f, third, 2.0f * third, 3.0f * third}));
    EXPECT_EQ(armed, (std::vector<std::uint32_t>{33, 34, 35, 36}));
    const std::uint32_t r1 = kPostRecords + 40 * 1;
    EXPECT_EQ(f.u32(r1 + 0x18), 6u);
    EXPECT_EQ(f.u32(r1 + 0x1C), 2u);
    EXPECT_EQ(f.u32(r1 + 0x20), 1u);
    EXPECT_EQ(f.u32(r1 + 0x24), 20u);
    EXPECT_EQ(get3(f, r1 + 0x0C), (std::array<float, 3>{0.5f, 1.5f, 2.5f}));
    // The post stands 0.6 up its normal (0, 1, 0) from the lifted point.
    EXPECT_FLOAT_EQ(fl(r1 + 4), 3.0f + 0.6f);
    EXPECT_EQ(geometry_runs, (std::vector<std::uint32_t>{300, 300, 300, 300}));

    for (std::uint32_t s = 0; s < 250; ++s) f.put8(0x79FB68 + s, 0);
    run(3, 2);
    EXPECT_EQ(geometry_runs, (std::vector<std::uint32_t>{299, 299, 299, 299, 300, 300, 300, 300}));
    run(3, 0);
    EXPECT_TRUE(armed.empty());
    run(0, 2);
    EXPECT_TRUE(armed.empty()) << "a sign without lanes";
    EXPECT_EQ(count(kGate), 1u);

    gate = 1;
    run(2, 1);
    // Run 0: (f x 0.5) x 0.5; run 1: (f x 0.5 + 1) x 0.5, the first + K4.
    const std::vector<float> raw = {0.0f, 0.25f, 0.5f, 0.5f + 0.0625f, 0.75f, 1.0f};
    std::vector<float> want;
    for (const float h : raw) want.push_back(h > 0.5f ? h * 3.0f - 1.0f : h * 3.0f);
    EXPECT_EQ(laterals(), want);
    EXPECT_EQ(armed.size(), 6u);

    gate = 0;
    for (std::uint32_t s = 0; s < 250; ++s) f.put8(0x79FB68 + s, 1);
    run(2, 1);
    EXPECT_TRUE(armed.empty()) << "every slot busy";
    for (std::uint32_t s = 0; s < 250; ++s) f.put8(0x79FB68 + s, 0);
    f.put32(kPostTables, 0);
    run(1, 1);
    EXPECT_TRUE(armed.empty()) << "table 0 empty";
    EXPECT_EQ(count(0x4F03E0), 0u) << "asked within the set";
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
