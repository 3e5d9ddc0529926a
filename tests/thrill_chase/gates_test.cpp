// Gates, escorts and the banner's opening on a synthetic course: a straight
// road along -z, ten units a section, with the kind-11 row's width ramp,
// the kind-17 posts paired and their gates set up and closed, the hoops,
// the escorts' stops and speeds, and the banner opened collapsed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/guest_ranges.h"
#include "support/traffic_course.h"
#include "thrill_chase/thrill_fixture.h"

namespace {

using velora::platform::PcRaceCall;
using velora::test_support::ThrillScene;
using u32 = std::uint32_t;

constexpr u32 kSections = 0x21300000;
constexpr u32 kFrameA = 0x7F8C80, kFrameB = 0x7F8CBC;

// The course: a point's section is -z / 10; frames A and B at 0 and 10.
struct Course {
    ThrillScene s;
    Course() {
        s.f.block(kSections, 0x1000);
        s.f.memory.put32(0x780228, kSections);
        for (u32 i = 0; i < 0x800; ++i) s.f.memory.put16(kSections + 2 * i, static_cast<std::uint16_t>(i));
        s.f.answers[0x43EB60] = [this](const PcRaceCall& c) {
            const float z = s.f.memory.f32(c.args[1] + 8);
            s.f.memory.put32(c.args[2], z > 0 ? 0xFFFFFFFFu : static_cast<u32>(-z / 10));
            return 0u;
        };
        auto& m = s.f.memory;
        m.put32(0x7F24D0, kFrameA);
        m.put32(0x7F24D4, kFrameB);
        m.put16(kFrameA + 4, 0);
        m.put16(kFrameB + 4, 10);
        m.putf(0x6282A4, 0.5f);   // half of a width
        m.putf(0x6281EC, 2.25f);  // narrowest half width
        m.putf(0x5B02BC, 9.0f);   // the fixed width
        m.putf(0x5B005C, 1.5f);   // gate raise
        m.putf(0x628260, 0.0f);
    }
    // A running course object of `kind` in `slot` at (x, 0, z).
    u32 object(u32 slot, u32 kind, float x, float z) {
        const u32 w = s.car(slot);
        s.f.memory.put32(w + 92, kind);
        s.f.putv(w + 64, x, 0.0f, z);
        return w;
    }
    void profile(u32 n, float p0, float p1, float p2, float p3) {
        const float p[4] = {p0, p1, p2, p3};
        for (u32 k = 0; k < 4; ++k) s.f.memory.putf(0x5AFB58 + 16 * n + 4 * k, p[k]);
    }
};

TEST(GatesLayout, KindSixteenWidthRampsAsATable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float p3;
        u32 split;
        float widths[4];
    };
    // Base width 4, profile (1, 2, 0.5, p3); widths below 4.5 take the fixed 9.
    const Case cases[] = {
        {"two parts of two", 0.5f, 0, {9, 6, 8, 5}},
        {"split: each half 1 + 1", 0.5f, 1, {9, 8, 9, 8}},
        {"p3 x o below 1: all second ramp", 0.2f, 0, {8, 6.5f, 5, 9}},
        {"NaN p3: no table, every width fixed", nan, 0, {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Course k;
        auto& m = k.s.f.memory;
        k.s.split = c.split;
        k.profile(2, 1.0f, 2.0f, 0.5f, c.p3);
        std::vector<u32> row;
        for (u32 j = 0; j < 4; ++j) {
            row.push_back(k.object(40 + 2 * j, 11, 3.0f, -10.0f * static_cast<float>(j) - 5.0f));
            m.put32(row.back() + 164, 4);
        }
        k.object(41, 10, 0.0f, -5.0f);  // another kind between them
        k.s.f.t.gates_place_4611d0(16, 2);
        for (u32 j = 0; j < 4; ++j) {
            const float w = c.widths[j];
            EXPECT_EQ(m.f32(row[j] + 80), w) << j;
            EXPECT_EQ(m.f32(row[j] + 180), 3.0f + w / 2) << j;
            EXPECT_EQ(m.f32(row[j] + 184), m.f32(row[j] + 72)) << j;
            EXPECT_EQ(m.f32(row[j] + 188), 3.0f - w / 2) << j;
        }
    }
}

TEST(GatesLayout, KindSeventeenPairsPostsAndPlacesTheirGates) {
    Course k;
    auto& m = k.s.f.memory;
    // Five posts between the frames, one past them.
    const u32 posts[5] = {k.object(50, 14, -5, -15), k.object(51, 22, 5, -25), k.object(52, 14, -5, -35),
                          k.object(53, 22, 5, -45), k.object(54, 14, -5, -55)};
    k.object(55, 14, 0, -205);
    // The first frame at section 1, the first post's: one in section 0 is
    // before it. Nor are the kinds either side of each post kind posts.
    m.put16(kFrameA + 4, 1);
    k.object(56, 22, 0, -5);
    u32 slot = 57;
    for (const u32 other : {13u, 15u, 21u, 23u}) k.object(slot++, other, 0, -30);
    const u32 gate0 = k.s.car(308), gate1 = k.s.car(309);
    k.s.f.t.gates_place_4611d0(17, 0);
    EXPECT_EQ(m.u32(0x7F8A74), 5u);
    for (u32 n = 0; n < 2; ++n) {
        const u32 r = 0x7F1CC8 + 44 * n;
        EXPECT_EQ(m.u32(r), posts[2 * n]);
        EXPECT_EQ(m.u32(r + 4), posts[2 * n + 1]);
        EXPECT_EQ(m.f32(r + 8), -5.0f);
        EXPECT_EQ(m.f32(r + 12), -15.0f - 20.0f * n);
        EXPECT_EQ(m.f32(r + 16), 5.0f);
        EXPECT_EQ(m.f32(r + 20), -25.0f - 20.0f * n);
        EXPECT_EQ(m.f32(r + 24), std::sqrt(200.0f));
        EXPECT_FLOAT_EQ(m.f32(r + 32), -0.78539819f);  // from the second post to the first
        EXPECT_EQ(m.f32(r + 36), 0.0f);
    }
    EXPECT_EQ(m.u32(0x7F1CC8 + 88), posts[4]);  // the fifth stays unpaired
    EXPECT_EQ(m.u32(0x7F1CC8 + 92), 0u);
    for (u32 n = 0; n < 2; ++n) {
        const u32 g = n == 0 ? gate0 : gate1;
        const float z = -20.0f - 20.0f * n;
        EXPECT_EQ(m.f32(g + 64), 0.0f);
        EXPECT_EQ(m.f32(g + 68), 1.5f);
        EXPECT_EQ(m.f32(g + 72), z);
        EXPECT_EQ(m.f32(g + 48), 0.0f);  // the placement's translation row
        EXPECT_EQ(m.f32(g + 52), 1.5f);
        EXPECT_EQ(m.f32(g + 56), z);
        EXPECT_FLOAT_EQ(m.f32(g + 0), std::cos(-0.78539819f));
    }

    // The set-up: five posts give two gates, each set-up record filled; the
    // close removes as many.
    m.putf(0x5B0060, 7.0f);
    m.put32(0x84D8F0, 0x55);
    k.s.take_screen();
    k.s.f.t.gates_open_461080(17);
    k.s.f.t.gates_close_45c880(17);
    EXPECT_EQ(k.s.take_screen(), "open 134 4b\nopen 135 4b\nclose 134\nclose 135\n");
    for (u32 i = 308; i < 310; ++i) {
        const u32 r = 0x849010 + 52 * i;
        EXPECT_EQ(m.f32(r), 7.0f);
        EXPECT_EQ(m.f32(r + 8), 7.0f);
        EXPECT_EQ(m.u32(r + 12), 0u);
        EXPECT_EQ(m.u32(r + 24), 21u);
        EXPECT_EQ(m.u32(r + 28), 9u);
        EXPECT_EQ(m.u32(r + 40), 1u);
        EXPECT_EQ(m.u32(r + 44), 75u);
        EXPECT_EQ(m.u32(r + 48), 0x55u);
    }
    EXPECT_EQ(m.u32(0x849010 + 52 * 310 + 40), 0u);
    // Hoops: forty of kind 97; any other kind sets nothing up.
    k.s.f.t.gates_open_461080(19);
    k.s.f.t.gates_close_45c880(19);
    EXPECT_EQ(k.s.f.count(0x440110), 42u);
    EXPECT_EQ(k.s.f.count(0x4401D0), 42u);
    EXPECT_EQ(m.u32(0x849010 + 52 * 347 + 44), 97u);
    EXPECT_EQ(m.u32(0x849010 + 52 * 347 + 32), 7u);
    k.s.f.t.gates_open_461080(18);
    k.s.f.t.gates_close_45c880(18);
    k.s.f.t.gates_place_4611d0(18, 0);
    EXPECT_EQ(k.s.f.count(0x440110), 42u);
    EXPECT_EQ(k.s.f.count(0x4401D0), 42u);
}

TEST(GatesLayout, MorePostsThanTheTableHoldsRunOnAsTheGamesDo) {
    Course k;
    auto& m = k.s.f.memory;
    std::vector<u32> posts;
    for (u32 j = 0; j < 42; ++j) posts.push_back(k.object(60 + j, 14, j % 2 == 0 ? -5.0f : 5.0f, -1.0f));
    k.s.f.t.gates_place_4611d0(17, 0);
    EXPECT_EQ(m.u32(0x7F8A74), 42u);
    // The 21st pair lies over the first screen-effect record.
    EXPECT_EQ(m.u32(0x7F2038), posts[40]);
    EXPECT_EQ(m.u32(0x7F203C), posts[41]);
    EXPECT_EQ(m.f32(0x7F2038 + 24), 10.0f);
}

TEST(Escorts, StopsAndSpeeds) {
    struct Case {
        const char* name;
        std::uint16_t first;
        u32 further;
        bool slots_busy;
    };
    const Case cases[] = {{"table ends at once", 0x8000, 8, false},
                          {"fewer than two further cars", 3, 1, false},
                          {"no free slot", 3, 4, true},
                          {"the pose cannot be placed", 3, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Course k;
        auto& m = k.s.f.memory;
        k.s.f.block(0x804480, 24864);  // lane tables without their mark
        m.put32(0x680AD4, 4);
        m.put32(0x680AD8, c.further);
        if (c.slots_busy)
            for (u32 i = 13; i <= 11 + c.further; ++i) m.put8(0x79FB48 + i, 1);
        m.put16(0x64AAD8 + 120 * 2, c.first);
        m.put32(0x7F8A50, 1);
        k.s.f.t.escorts_45b5b0(2, 5);
        EXPECT_EQ(m.u32(0x7F8A50), 0u);
        EXPECT_EQ(k.s.f.count(0x440110), 0u);
    }

    Course k;
    auto& m = k.s.f.memory;
    m.putf(0x5AFD28, 20.0f);  // floor
    m.putf(0x5A460C, 4.0f);   // to the integer speed
    const u32 a = k.s.car(9), b = k.s.car(32), other = k.s.car(10);
    for (u32 w : {a, b}) m.put32(w + 804, 6);
    m.put32(other + 804, 5);
    const struct {
        float player, speed;
        u32 integer;
    } speeds[] = {{10.0f, 20.0f, 80}, {30.0f, 30.0f, 120}, {1e30f, 1e30f, 0}};
    for (const auto& v : speeds) {
        m.putf(k.s.player() + 452, v.player);
        m.put32(a + 2904, 7);
        k.s.f.t.escort_speed_45b520();
        for (u32 w : {a, b}) {
            EXPECT_EQ(m.f32(w + 452), v.speed) << v.player;
            EXPECT_EQ(m.u32(w + 500), v.integer) << v.player;
        }
        EXPECT_EQ(m.u32(a + 2904), 0u);
        EXPECT_EQ(m.u32(other + 452), 0u);
        EXPECT_EQ(m.u32(0x7F8A50), 1u);
        EXPECT_EQ(m.u32(0x7F250C), 1u);
    }
}

// Escorts placed on the lane course: every lane exists, point i of lane l
// at (l, 0, i). The player drives main lane 2 at index 50; the escorts'
// indexes are the command's position plus their entry's; the escort table
// has ten entries of which only eight lie in the map.
using velora::test_support::LaneCourse;
constexpr u32 kEscortCars = 0x110000, kEscortCarBytes = 0x1100;

// The lane course the escorts are placed on: `further` further cars after
// the four racing ones, the car works of slots 13 to 23, and eight escort
// entries; each slot opened is recorded (slot, kind) and marked pending.
void lay_escorts(LaneCourse& c, u32 further, std::vector<u32>& opened) {
    constexpr u32 kModel = 9, kModelRecord = 0x650500 + 68 * kModel, kCars = kEscortCars, kBytes = kEscortCarBytes;
    c.block(0x650000, 0x1000);
    c.block(0x799000, 0x8000);
    c.block(0x84C000, 0x1000);
    c.block(0x64D000, 0x1000);
    c.block(0x680AD4, 8);
    c.block(kCars, kBytes * 12);
    c.block(0x64AAD8 + 120, 12 * 8);  // the ninth entry lies outside
    for (u32 x86 : {0x4874F0u, 0x43EB60u, 0x4F6E40u, 0x440180u, 0x4B00D0u, 0x5051D0u, 0x487570u, 0x4A2120u})
        c.answer(x86, 0);
    c.answer(0x455C10, 2);
    c.answer(0x4A4010, 0x77);
    c.answer(0x4A20F0, 5);
    c.answer(0x44BEC0, LaneCourse::kBranchMatrix);
    c.answers[0x440110] = [&c, &opened](const PcRaceCall& call) {
        opened.push_back(call.args[0]);
        opened.push_back(call.args[1]);
        c.memory.put8(0x79FB48 + call.args[0], 1);  // open pending
        return 0u;
    };
    c.memory.putf(0x6282C0, 1000.0f);
    c.memory.putf(0x628254, 0.001f);
    c.memory.putf(0x5A460C, 3.5f);
    c.memory.put32(kModelRecord, 0x650F00);
    c.memory.put32(0x650F00, 0x650F10);
    c.memory.put32(0x650F10, 0x650C00);
    c.memory.put32(0x680AD4, 4);
    c.memory.put32(0x680AD8, further);
    const u32 player = LaneCourse::kCarB;
    c.memory.put32(0x799D18, player);
    c.position(player + 92, 0, 0, 50, 2, c.piece);
    c.memory.put16(player + 606, 7);
    for (u32 slot = 13; slot <= 23; ++slot) c.memory.put32(0x799B38 + 60 * slot, kCars + kBytes * (slot - 13));
    c.memory.put8(0x79FB48 + 14, 2);  // slot 14 is taken
    for (u32 e = 0; e < 8; ++e) {
        const u32 entry = 0x64AAD8 + 120 + 12 * e;
        c.memory.put16(entry, static_cast<std::uint16_t>(e));  // offsets 0..7 from the command's 10
        c.memory.put8(entry + 2, static_cast<std::uint8_t>(e % 6));
        c.memory.put8(entry + 4, kModel);
        c.memory.put8(entry + 8, 1);
        c.memory.put8(entry + 9, static_cast<std::uint8_t>(0x20 + e));
    }
    c.block(0x7F8A50, 4);
    c.memory.put32(0x7F8A50, 1);
}

// The free-slot scan runs to its last index, 7 + racing + further: with
// four racing and three further cars the range is slots 13 and 14; slot 13
// busy, the first escort takes 14 and the second finds none. No other car
// work and no other slot's state byte is written.
TEST(Escorts, TheLastSlotOfTheRangeIsTaken) {
    LaneCourse c;
    std::vector<u32> opened;
    lay_escorts(c, 3, opened);
    c.memory.put8(0x79FB48 + 13, 2);
    c.memory.put8(0x79FB48 + 14, 0);
    const u32 last = kEscortCars + kEscortCarBytes;
    velora::test_support::GuestDiff others(
        c.memory, {{{kEscortCars, kEscortCarBytes}, {last + kEscortCarBytes, 9 * kEscortCarBytes}, {0x79FB48 + 9, 24}}});
    c.t.escorts_45b5b0(1, 10);
    EXPECT_EQ(opened, (std::vector<u32>{14, 89}));
    EXPECT_EQ(c.memory.u32(0x7F8A50), 0u);
    EXPECT_EQ(c.memory.u32(last + 804), 6u);
    EXPECT_EQ(c.memory.u8(last + 2932), 0x20u);
    EXPECT_EQ(c.memory.i16(last + 92 + 8), 10);
    EXPECT_TRUE(others.wrote(velora::test_support::GuestWrites{}.u8(0x79FB48 + 14, 1)));
}

TEST(Escorts, PlacedAroundThePlayerAndBoundToTheRequest) {
    constexpr u32 kCars = kEscortCars, kBytes = kEscortCarBytes;
    LaneCourse c;
    std::vector<u32> opened;
    lay_escorts(c, 12, opened);
    c.t.escorts_45b5b0(1, 10);
    const std::vector<u32> want = {13, 89, 15, 89, 16, 89, 17, 89, 18, 89, 19, 89, 20, 89, 21, 89};
    EXPECT_EQ(opened, want);
    EXPECT_EQ(c.memory.u32(0x7F8A50), 0u);
    const u32 slots[8] = {13, 15, 16, 17, 18, 19, 20, 21};
    for (u32 e = 0; e < 8; ++e) {
        SCOPED_TRACE(e);
        const u32 car = kCars + kBytes * (slots[e] - 13);
        EXPECT_EQ(c.memory.u32(car + 804), 6u);
        EXPECT_EQ(c.memory.u16(car + 606), 7u);
        EXPECT_EQ(c.memory.u32(car + 3164) & 0x40001u, 0x40000u);
        EXPECT_EQ(c.memory.u16(car + 2916), 0u);
        EXPECT_EQ(c.memory.u8(car + 2932), 0x20 + e);
        EXPECT_EQ(c.memory.u32(car + 2904), 18u);
        EXPECT_EQ(c.memory.u32(car + 2908), 18u);
        EXPECT_EQ(c.fx(car + 452), 0.0f);
        EXPECT_EQ(c.memory.u32(car + 500), 0u);
        // Placed at its lane and index: point (lane, 0, index) on the main road.
        EXPECT_EQ(c.memory.i16(car + 92 + 8), static_cast<std::int16_t>(10 + e));
        EXPECT_EQ(c.memory.u8(car + 92 + 10), e % 6);
        EXPECT_EQ(c.fx(car + 20), static_cast<float>(e % 6));
        EXPECT_EQ(c.fx(car + 28), static_cast<float>(10 + e));
    }
    // Landing: the bound cars take the speed of their placed pose (the slow
    // lane speed, 0.75; x 3.5 gives the integer 2); a car the request does
    // not hold keeps its own. The slots run awake from here on.
    for (u32 slot : slots) c.memory.put8(0x79FB48 + slot, 2);
    const u32 free_car = kCars + kBytes * (slots[7] - 13);
    c.memory.put32(free_car + 3164, 0);
    for (u32 slot : slots) c.memory.put32(kCars + kBytes * (slot - 13) + 2904, 18);
    c.memory.putf(free_car + 452, 9.0f);
    c.block(0x7F250C, 4);
    c.t.escort_land_45d830();
    EXPECT_EQ(c.memory.u32(0x7F250C), 1u);
    for (u32 e = 0; e < 8; ++e) {
        const u32 car = kCars + kBytes * (slots[e] - 13);
        const bool bound = e != 7;
        EXPECT_EQ(c.fx(car + 452), bound ? LaneCourse::kSlow : 9.0f) << e;
        EXPECT_EQ(c.memory.u32(car + 500), bound ? 2u : 0u) << e;
        EXPECT_EQ(c.memory.u32(car + 2904), bound ? 0u : 18u) << e;
    }
}

TEST(Banner, OpensCollapsedAtItsPointWithItsWords) {
    ThrillScene s;
    auto& m = s.f.memory;
    m.put32(0x5A93F0 + 4 * 3, 0x2B0033);
    m.put32(0x5A9484 + 4 * 2, 0x2B0044);
    m.putf(0x5B02A4, 12.0f);
    m.putf(0x5B02A0, 34.0f);
    m.putf(0x5B029C, 56.0f);
    m.put32(0x7F8B54, 7);
    m.put32(0x7F8B58, 8);
    // Every writable guest byte but the scratch stack's, where the sprites'
    // matrices are put together.
    const auto outside_scratch = [&m] {
        return velora::test_support::GuestDiff::writable_but(m, velora::platform::traffic_module::kScratchFloor,
                                   velora::platform::traffic_module::kScratchTop -
                                       velora::platform::traffic_module::kScratchFloor);
    };
    // Banner 0 is passed over: nothing closes or opens.
    const auto passed = outside_scratch();
    s.f.t.banner_open_460970(1, 0, 2, 5, 6);
    EXPECT_EQ(s.take_screen(), "");
    EXPECT_TRUE(passed.wrote(velora::test_support::GuestWrites()));
    // The banner's words hold what no opening writes, so each store shows.
    for (u32 at : {0x7F8B48u, 0x7F8B4Cu, 0x7F8B50u, 0x7F8B60u, 0x7F8B64u, 0x7F8B68u, 0x7F8B6Cu, 0x7F8BBCu, 0x7F8B70u,
                   0x7F8BC0u})
        m.put32(at, 0xA5A5A5A5);
    for (u32 at : {0x7F8B5Cu, 0x7F8B5Eu, 0x7F8BB4u, 0x7F8BB6u, 0x7F8BB8u}) m.put16(at, 0xA5A5);
    const auto opened = outside_scratch();
    s.f.t.banner_open_460970(1, 3, 2, 0xFFFFFFFF, 120);
    EXPECT_EQ(s.take_screen(),
              "release 7\nrelease 8\ncreate 428320 2b0044 2 0 -> 100\ncreate 428320 2b0033 3 2 -> 101\ncolour 64 ffffffff\n"
              "place 100 [0 0 @ 176,78]\nplace 101 [0 0 @ 176,78]\n");
    const struct {
        u32 at, value;
    } words[] = {{0x7F8B48, 1},      {0x7F8B4C, 1},   {0x7F8B50, 0},          {0x7F8B54, 100},
                 {0x7F8B58, 101},    {0x7F8B60, 3},   {0x7F8B64, 2},          {0x7F8B68, 0xFFFFFFFF},
                 {0x7F8B6C, 0x41400000}, {0x7F8BBC, 0x41400000}, {0x7F8B70, 0x42080000}, {0x7F8BC0, 0x42600000}};
    velora::test_support::GuestWrites want;
    for (const auto& w : words) want.u32(w.at, w.value);
    want.u16(0x7F8B5C, 0xFFFF).u16(0x7F8B5E, 120).u16(0x7F8BB4, 0).u16(0x7F8BB6, 0);  // the close clears both
    EXPECT_TRUE(opened.wrote(want));
    // Without its text the text sprite is the plain scene.
    s.f.t.banner_open_460970(0, 3, 2, 30, 0xFFFFFFFF);
    EXPECT_EQ(s.take_screen(),
              "release 64\nrelease 65\ncreate 428320 2b0044 2 0 -> 102\ncreate 428320 2b003e 3 2 -> 103\ncolour 66 ffffffff\n"
              "place 102 [0 0 @ 176,78]\nplace 103 [0 0 @ 176,78]\n");
    EXPECT_EQ(m.u32(0x7F8B48), 0u);
    EXPECT_EQ(m.u32(0x7F8B4C), 0u);
}

}  // namespace
