// The bulk set's LAN traffic cars: the fresh car work of a restarted car,
// the hand-over of the cars driven here to the racer they run near, and the
// restart of the cars whose entry takes part again.
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"
#include "traffic/traffic_frame.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;

constexpr u32 kCars = 0x0C400000, kModels = 0x650500, kSlotWorks = 0x799B38, kSlotStates = 0x79FB48,
              kRacing = 0x680AD4, kEntries = 0x680AD8, kEntryFlags = 0x7E16FC;
constexpr u32 kStatus = 3164, kDriver = 3528, kHandOver = 3529, kTimerRuns = 2924;
// A traffic car's flags before a hand-over: bit 0 clear, the rest set so
// that a flags word written narrow or rebuilt shows.
constexpr u32 kStatusMark = 0x4A5A0C30;
// The fields 0x46EB80 writes after its clear, {offset, bytes}: the clear's
// stand-in leaves a mark there, so that each write shows, zeros included.
constexpr std::array<std::pair<u32, u32>, 11> kFreshFields{{{0, 4}, {352, 4}, {452, 4}, {500, 4}, {606, 2},
                                                            {796, 12}, {2836, 4}, {2896, 2}, {3164, 4},
                                                            {3184, 12}, {3360, 1}}};
constexpr u32 kHitch = 3184;
constexpr u32 kClearWork = 0x4874F0, kSlotOfWork = 0x440B30, kCloseSlot = 0x4401D0, kOwnNumber = 0x455C10,
              kManagerBit = 0x44FF10, kPlaceDifference = 0x46F990, kCourseEnd = 0x43D470, kHandOverCode = 0x455B00,
              kRestartRefused = 0x42E020, kArmSlot = 0x440110, kBodies = 0x4F6E40, kGround = 0x43EB60,
              kLength = 0x40F0E0, kIntToFloat = 0x4493A0, kPushUnit = 0x409F30, kTranslate = 0x40A2D0,
              kTurnY = 0x40A410, kTurnX = 0x40A3E0, kTurnZ = 0x40A440, kTranslate3 = 0x40A290, kOrigin = 0x40A250,
              kPop = 0x40A010;

u32 fbits(float v) { return std::bit_cast<u32>(v); }
u32 car_work(u32 i) { return kCars + 0x1200 * i; }

class LanTrafficTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kCars, 0x1200 * 24);
        f.block(0x680A00, 0x100);
        f.block(0x799B00, 0x800);
        f.block(0x79FB00, 0x100);
        f.block(0x7E1600, 0xD000);
        f.block(0x650000, 0x2000);
        f.image32(0x5A460C, {fbits(100.0f)});
        f.image32(0x628254, {fbits(9.58738e-5f)});
        for (u32 s = 0; s < 32; ++s) f.put32(kSlotWorks + 60 * s, s >= 8 ? car_work(s - 8) : 0);
        f.stand_in(kPlaceDifference, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const auto it = diff.find({c.args[0] - 92, c.args[1] - 92});
            return it == diff.end() ? 1000u : static_cast<u32>(it->second);
        });
        f.stand_in(kCourseEnd, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xFFFF0000u | 500u; });
        f.stand_in(kOwnNumber, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xAB00u | 4u; });
        f.stand_in(kManagerBit, 0, [this](TranslatedFixture&, const PcRaceCall&) { return manager_bit; });
        f.stand_in(kHandOverCode, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x100u | (0x40 + c.args[0]); });
        f.stand_in(kRestartRefused, 0, [this](TranslatedFixture&, const PcRaceCall&) { return refused; });
        f.stand_in(kClearWork, 0, [this](TranslatedFixture& t, const PcRaceCall& c) {
            clear_work(t, c.args[0], clear_marks);
            return 0u;
        });
        f.stand_in(kSlotOfWork, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 8 + (c.args[0] - kCars) / 0x1200; });
        f.stand_in(kLength, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, 0.0);
            return 0u;
        });
        f.stand_in(kIntToFloat, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, static_cast<double>(static_cast<std::int32_t>(c.ecx)));
            return 0u;
        });
        f.stand_in(kOrigin, 0, [](TranslatedFixture& t, const PcRaceCall& c) {
            t.memory.putf(c.args[0], 0.0f), t.memory.putf(c.args[0] + 4, 0.0f), t.memory.putf(c.args[0] + 8, 12.0f);
            return 0u;
        });
        f.stand_in(kGround, 0, [](TranslatedFixture& t, const PcRaceCall& c) {
            t.memory.putf(c.args[1] + 4, 3.5f);
            return 0u;
        });
        f.stand_in(kBodies, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xB0D1u; });
        for (const u32 a : {kArmSlot, kPushUnit, kTranslate, kTurnY, kTurnX, kTurnZ, kTranslate3, kPop})
            f.stand_in(a, 0);
        f.stand_in_event_close();
        // Model 0: body words 12, 16, 20 and a detail entry without a second body.
        f.put32(kModels, 0x651000);
        f.put32(0x651000, 0x651100);
        for (u32 j = 0; j < 3; ++j) f.put32(kModels + 12 + 4 * j, 0x1110 + j);
    }
    // Racing car j (index 0 the local player's) running, at a course place.
    void racer(u32 j, u32 place, std::int16_t position, u32 way, u32 fourth, std::uint8_t player) {
        const u32 r = car_work(j);
        f.put8(kSlotStates + 8 + j, 2);
        f.put32(r + 92, place);
        f.put32(r + 96, way);
        f.memory.put16(r + 100, static_cast<std::uint16_t>(position));
        f.put32(r + 104, fourth);
        f.put8(r + 16, player);
    }
    // Traffic car i driven by machine 3 (0x455C10 answers 4), its entry bit
    // set, no timer running; the rest of its work patterned.
    void traffic(u32 i, u32 d, u32 way = 101, u32 fourth = 7) {
        const u32 w = car_work(i);
        f.write(w, std::vector<std::uint8_t>(4336, work_fill));
        f.put32(w + kStatus, work_fill != 0 ? kStatusMark : 0);
        f.put8(w + kTimerRuns, 0);
        f.put8(kSlotStates + 8 + i, 2);
        f.put8(w + kDriver, 3);
        f.put32(w + 96, way);
        f.put32(w + 104, fourth);
        f.put8(kEntryFlags + 2140 * (i - d), 1);
    }
    // What 0x46EB80 leaves in car work w, made from bytes other than its
    // own: the clear's zeros and standing fields, the event slot 0x440B30
    // answers, model 0's words, the starting flags; the hitch the matrix
    // calls and the ground query give for a second body, else the clear's.
    static test_support::GuestWrites& fresh_work(test_support::GuestWrites& out, u32 w, bool second_body) {
        out.bytes(w, std::vector<std::uint8_t>(4336, 0)).u32(w + 4, 0x99).u8(w + kDriver, 0x5A);
        out.u32(w, 8 + (w - kCars) / 0x1200);
        for (u32 j = 0; j < 3; ++j) out.u32(w + 796 + 4 * j, 0x1110 + j);
        out.u32(w + kStatus, 2);
        if (second_body)
            out.f32(w + kHitch, 0.0f).f32(w + kHitch + 4, 3.5f).f32(w + kHitch + 8, 12.0f);
        else
            out.bytes(w + kHitch, std::vector<std::uint8_t>(12, 0xA5));
        return out;
    }
    // Clears car work w as the clear's stand-in does: its standing fields,
    // and a mark on what 0x46EB80 writes after it while `clear_marks`.
    static void clear_work(TranslatedFixture& t, u32 w, bool marks) {
        t.write(w, std::vector<std::uint8_t>(4336, 0));
        t.put32(w + 4, 0x99);
        t.put8(w + kDriver, 0x5A);
        if (marks)
            for (const auto& [at, n] : kFreshFields) t.write(w + at, std::vector<std::uint8_t>(n, 0xA5));
    }
    std::map<std::pair<u32, u32>, std::int32_t> diff;
    u32 manager_bit = 0, refused = 0;
    // The twins' rows keep the plain fixture (zeroed works, no marks): the
    // traffic step they are held to copies records into the works too.
    std::uint8_t work_fill = 0xC5;
    bool clear_marks = true;
};

// ---- Fresh car work ---------------------------------------------------------------------

TEST_F(LanTrafficTest, FreshCarWorkFromWhatTheClearLeaves) {
    const u32 w = car_work(10);
    f.write(w, std::vector<std::uint8_t>(4336, 0xEE));
    // Car 10's event slot 18, +452, +500, +606, +352, +354, +2836, +2896 and
    // +3360 from what the clear left (zeros), model 0's three words, the
    // starting flags 2; no second body: the hitch keeps what the clear left.
    auto whole = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x46EB80, 0, {w});
    test_support::GuestWrites fresh;
    EXPECT_TRUE(whole.wrote(fresh_work(fresh, w, false)));
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(r.eax, 0xB0D1u) << "what the collision bodies left";
    EXPECT_TRUE(f.calls_to(kPushUnit).empty());
    EXPECT_TRUE(f.calls_to(kGround).empty());
    EXPECT_EQ(f.calls.front().address, kClearWork);
    EXPECT_EQ(f.calls.front().args[1], 1u);
    EXPECT_EQ(f.calls.back().address, kBodies);

    // A second body: the hitch at (0, 0, 12) through the balanced matrix calls, then on the ground.
    f.put32(0x651100 + 4, 0x652000);
    f.write(w, std::vector<std::uint8_t>(4336, 0xEE));
    f.calls.clear();
    whole = test_support::GuestDiff::writable(f.memory);
    f.run(0x46EB80, 0, {w});
    test_support::GuestWrites hitched;
    EXPECT_TRUE(whole.wrote(fresh_work(hitched, w, true)));
    std::vector<u32> matrix;
    for (const auto& c : f.calls)
        if (c.address == kPushUnit || c.address == kTranslate || c.address == kTurnY || c.address == kTurnX ||
            c.address == kTurnZ || c.address == kTranslate3 || c.address == kOrigin || c.address == kPop ||
            c.address == kGround)
            matrix.push_back(c.address);
    EXPECT_EQ(matrix, (std::vector<u32>{kPushUnit, kTranslate, kTurnY, kTurnX, kTurnZ, kTranslate3, kOrigin, kPop, kGround}));
    const auto t3 = f.calls_to(kTranslate3).at(0);
    EXPECT_EQ(std::vector<u32>(t3.args, t3.args + 3), (std::vector<u32>{0, 0, fbits(12.0f)}));
    EXPECT_EQ(f.calls_to(kTranslate).at(0).args[0], w + 20);
    const auto g = f.calls_to(kGround).at(0);
    EXPECT_EQ(std::vector<u32>(g.args, g.args + 5), (std::vector<u32>{256, w + 3184, 0, 0, 0}));
}

// ---- Hand-over -----------------------------------------------------------------------------

TEST_F(LanTrafficTest, NearnessBoundsOfTheCoursePlaces) {
    // Two racers; traffic car 5 far from the local player's car, tested against racer 1 on
    // the main course (type 0): near whenever the difference lies in -2 .. 60.
    f.put32(kRacing, 2);
    for (const auto& [d, handed] : std::vector<std::pair<std::int32_t, bool>>{{-3, false}, {-2, true}, {60, true}, {61, false}}) {
        racer(0, 0, 100, 0, 0, 0);
        racer(1, 0, 100, 0, 0, 6);
        traffic(5, 2);
        diff.clear();
        diff[{car_work(5), car_work(1)}] = d;
        f.calls.clear();
        const u32 w = car_work(5);
        const auto whole = test_support::GuestDiff::writable(f.memory);
        f.run(0x4780D0, 0, {});
        // Handed to racer 1's machine (its player 6's code), else to no one.
        EXPECT_TRUE(whole.wrote(handed ? test_support::GuestWrites().u8(w + kHandOver, 0x46)
                                       : test_support::GuestWrites().u32(w + kStatus, kStatusMark | 1)))
            << d;
    }
    // On a secondary course: near at its ends, or on the same way with the same fourth word.
    struct Way {
        std::int16_t position;
        u32 way, fourth;
        bool handed;
    };
    for (const Way& c : std::vector<Way>{{60, 0, 0, true},
                                         {450, 0, 0, true},
                                         {449, 100, 7, false},
                                         {200, 101, 7, true},
                                         {200, 101, 8, false},
                                         {200, 100, 7, false}}) {
        racer(0, 0, 100, 0, 0, 0);
        racer(1, 1, c.position, c.way, c.fourth, 6);
        traffic(5, 2);
        diff.clear();
        diff[{car_work(5), car_work(1)}] = 10;
        const u32 w = car_work(5);
        const auto whole = test_support::GuestDiff::writable(f.memory);
        f.run(0x4780D0, 0, {});
        EXPECT_TRUE(whole.wrote(c.handed ? test_support::GuestWrites().u8(w + kHandOver, 0x46)
                                         : test_support::GuestWrites().u32(w + kStatus, kStatusMark | 1)))
            << c.position << " " << c.way;
    }
}

TEST_F(LanTrafficTest, HandOverSteps) {
    f.put32(kRacing, 3);
    racer(0, 0, 100, 0, 0, 0);
    racer(1, 0, 100, 0, 0, 255);
    racer(2, 0, 100, 0, 0, 9);
    // 3: released (entry bit clear); 4: another machine's; 5: its timer ran out at 0,
    // though near the local player's car; 6: near the local player's car; 7: near racer 1
    // without a player, though racer 2 is near too; 8: near racer 2 only; 9: near no one;
    // 10: its timer at 1, still running, near the local player's car.
    for (u32 i = 3; i <= 10; ++i) traffic(i, 3);
    f.put8(kEntryFlags, 0);
    f.put32(car_work(3) + kStatus, kStatusMark | 1);
    f.put8(car_work(4) + kDriver, 255);
    f.put8(car_work(5) + kTimerRuns, 1);
    f.memory.put16(car_work(5) + 2916, 0);
    diff[{car_work(5), car_work(0)}] = 0;
    diff[{car_work(6), car_work(0)}] = 0;
    diff[{car_work(7), car_work(1)}] = 0;
    diff[{car_work(7), car_work(2)}] = 0;
    diff[{car_work(8), car_work(2)}] = 0;
    f.put8(car_work(10) + kTimerRuns, 1);
    f.memory.put16(car_work(10) + 2916, 1);
    diff[{car_work(10), car_work(0)}] = 0;
    for (u32 i = 11; i <= 23; ++i) f.put8(kSlotStates + 8 + i, 0);
    auto whole = test_support::GuestDiff::writable(f.memory);
    f.run(0x4780D0, 0, {});
    // Car 4: 255 + 1 is never the own number. Car 6 is kept near the local
    // player, car 10 too: its timer still runs. Car 7: the first near racer
    // (who has no player) ends the search. Car 8 goes to racer 2's player 9.
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites()
                                .u32(car_work(3) + kStatus, kStatusMark)
                                .u8(car_work(3) + kHandOver, 7)
                                .u32(car_work(5) + kStatus, kStatusMark | 1)
                                .u32(car_work(7) + kStatus, kStatusMark | 1)
                                .u8(car_work(8) + kHandOver, 0x49)
                                .u32(car_work(9) + kStatus, kStatusMark | 1)));
    ASSERT_EQ(f.calls_to(kCloseSlot).size(), 1u);
    EXPECT_EQ(f.calls_to(kCloseSlot)[0].args[0], 11u);

    // The race manager's bit skips the local player's test: cars 6 and 10,
    // near no other racer, go to no one; the cars already given to no one
    // are set again, the released one released again, car 8 handed again.
    manager_bit = 4;
    traffic(6, 3);
    whole = test_support::GuestDiff::writable(f.memory);
    f.run(0x4780D0, 0, {});
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites()
                                .u32(car_work(6) + kStatus, kStatusMark | 1)
                                .u32(car_work(10) + kStatus, kStatusMark | 1)));

    // One racing car gives every car to no one: cars 1 and 2, and 3 to 8 now
    // read entries 2 to 7; 9 and 10 read entries 8 and 9, clear: released.
    manager_bit = 0;
    f.put32(kRacing, 1);
    for (u32 i = 1; i <= 2; ++i) traffic(i, 1);
    diff.clear();
    whole = test_support::GuestDiff::writable(f.memory);
    f.calls.clear();
    f.run(0x4780D0, 0, {});
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites()
                                .u32(car_work(1) + kStatus, kStatusMark | 1)
                                .u32(car_work(2) + kStatus, kStatusMark | 1)
                                .u32(car_work(3) + kStatus, kStatusMark | 1)
                                .u32(car_work(8) + kStatus, kStatusMark | 1)
                                .u32(car_work(9) + kStatus, kStatusMark)
                                .u8(car_work(9) + kHandOver, 7)
                                .u32(car_work(10) + kStatus, kStatusMark)
                                .u8(car_work(10) + kHandOver, 7)));
    ASSERT_EQ(f.calls_to(kCloseSlot).size(), 2u);
    EXPECT_EQ(f.calls_to(kCloseSlot)[0].args[0], 17u);
    EXPECT_EQ(f.calls_to(kCloseSlot)[1].args[0], 18u);
}

TEST_F(LanTrafficTest, RacingCountBeyondTheTableIsRefused) {
    for (const u32 d : {7u, 24u}) {
        f.put32(kRacing, d);
        f.calls.clear();
        const auto whole = test_support::GuestDiff::writable(f.memory);
        EXPECT_THROW(f.run(0x4780D0, 0, {}), std::exception) << d;
        EXPECT_TRUE(f.calls.empty()) << "refused before any car is looked at";
        EXPECT_TRUE(whole.wrote(test_support::GuestWrites())) << d;
    }
    f.put32(kRacing, 6);
    for (u32 j = 0; j < 6; ++j) racer(j, 0, 100, 0, 0, 0);
    for (u32 i = 6; i <= 23; ++i) f.put8(kSlotStates + 8 + i, 0);
    const auto whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_NO_THROW(f.run(0x4780D0, 0, {}));
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites())) << "six racers, no traffic car running";
}

// ---- Restart ---------------------------------------------------------------------------------

TEST_F(LanTrafficTest, RestartOfTheCarsWhoseEntryTakesPart) {
    f.put32(kRacing, 2);
    f.put32(kEntries, 3);
    f.put8(kSlotStates + 10, 0);
    f.put8(kSlotStates + 11, 2);
    f.put8(kSlotStates + 13, 0);
    for (const u32 answer : {1u, 0u}) {
        // Entry 0 (slot 10) idle: armed, then restarted; entry 1 (slot 11) in use; entry 2 not taking part;
        // the record past the count (slot 13, idle) has its flag set but is no entry.
        for (u32 t = 0; t < 4; ++t) {
            const u32 w = car_work(2 + t);
            f.write(w, std::vector<std::uint8_t>(4336, 0xEE));
            f.put32(w + kStatus, 0x4005);
            f.put8(w + kDriver, static_cast<std::uint8_t>(0x20 + t));
            f.memory.put16(w + 3536, static_cast<std::uint16_t>(0x300 + t));
            f.put8(kEntryFlags + 2140 * t, t == 2 ? 0 : 1);
        }
        refused = answer;
        f.calls.clear();
        const auto whole = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x478FF0, 0, {});
        // Restarted: a fresh car work, then the driver byte it holds copied.
        // The slot in use is restarted only when 0x42E020 answers 0, else
        // only its bit 14 cleared. Not taking part, past the count: untouched.
        test_support::GuestWrites restarted;
        fresh_work(restarted, car_work(2), false).u8(car_work(2) + kHandOver, 0x5A);
        if (answer != 0)
            restarted.u32(car_work(3) + kStatus, 0x0005);
        else
            fresh_work(restarted, car_work(3), false).u8(car_work(3) + kHandOver, 0x5A);
        EXPECT_TRUE(whole.wrote(restarted)) << answer;
        EXPECT_EQ(r.eax, 3u) << "the entry count last read";
        EXPECT_EQ(r.removed, 0u);
        const auto armed = f.calls_to(kArmSlot);
        ASSERT_EQ(armed.size(), 1u);
        EXPECT_EQ(std::vector<u32>(armed[0].args, armed[0].args + 2), (std::vector<u32>{10, 90}));
        const auto asked = f.calls_to(kRestartRefused);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(std::vector<u32>(asked[0].args, asked[0].args + 2), (std::vector<u32>{1, 0x301}));
    }
}


// ---- The traffic step's own hand-over on the same bytes ----------------------------------------

// The traffic's network step (the hand-over, the restart and the per-slot
// controls in one) against 0x4780D0, 0x478FF0 and 0x4551E0 run in its order.
class LanTrafficTwinTest : public LanTrafficTest {
protected:
    void SetUp() override {
        LanTrafficTest::SetUp();
        work_fill = 0;
        clear_marks = false;
        f.block(0x7DD000, 0x4600);
        f.block(0x780200, 0x100);
        f.block(0x800D00, 0x100);
        f.block(0x804300, 0x100);
        f.block(0x80FB00, 0x100);
        f.block(0x7F9400, 0x100);
        f.block(0x7FFC0000, 0x4000);
        // The hand-over code of a racer's player: its machine's byte.
        for (u32 p = 0; p < 16; ++p) f.put8(kOwnerTable + p, static_cast<std::uint8_t>(0x40 + p));
        f.stand_in(kHandOverCode, 0, [](TranslatedFixture& t, const PcRaceCall& c) { return 0x100u | t.u8(kOwnerTable + c.args[0]); });
        // The course-place difference of two cars on one course part: their positions'
        // difference on one stage, behind by far on another.
        f.stand_in(kPlaceDifference, 0, [](TranslatedFixture& t, const PcRaceCall& c) {
            if (t.u32(c.args[0] + 12) != t.u32(c.args[1] + 12)) return static_cast<u32>(-100000);
            return static_cast<u32>(static_cast<std::int16_t>(t.u16(c.args[0] + 8)) - static_cast<std::int16_t>(t.u16(c.args[1] + 8)));
        });
        for (u32 s = 8; s < 32; ++s) f.put32(car_work(s - 8), s);
        f.stand_in(0x440BB0, 0);
        f.image32(0x5B3DE4, std::vector<u32>(8, 0));  // the step's lane length classes
    }
    static constexpr u32 kOwnerTable = 0x7DF110, kOwnMachine = 0x7DF10B, kRaceState = 0x78026C;
    std::array<std::uint8_t, 64 * 16> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    std::vector<std::pair<u32, std::vector<u32>>> twin_log;
    u32 answer(const PcRaceCall& c) {
        switch (c.address) {
        case kCourseEnd: return 0xFFFF0000u | 500u;
        case kOwnNumber: return 0xAB00u | 4u;
        case kManagerBit: return manager_bit;
        case kRestartRefused: return refused;
        case kSlotOfWork: return 8 + (c.args[0] - kCars) / 0x1200;
        case kBodies: return 0xB0D1u;
        case kClearWork: clear_work(f, c.args[0], clear_marks); return 0;
        case kCloseSlot:
        case 0x440BB0:
        case kArmSlot: twin_log.push_back({c.address, {c.args[0], c.args[1]}}); return 0;
        default: return 0;
        }
    }
    platform::PcRaceContext race{f.memory, stack, [this](const PcRaceCall& c) { return answer(c); }, nullptr};
    platform::traffic_module::T twin{race};
    // The slot controls and closes the bulk bodies asked for, in order.
    std::vector<std::pair<u32, std::vector<u32>>> bulk_log() const {
        std::vector<std::pair<u32, std::vector<u32>>> out;
        for (const auto& c : f.calls)
            if (c.address == kCloseSlot || c.address == 0x440BB0 || c.address == kArmSlot)
                out.push_back({c.address, {c.args[0], c.address == kCloseSlot ? 0u : c.args[1]}});
        return out;
    }
    // Both from the same bytes; true when the car works and the slot calls agree.
    ::testing::AssertionResult same() {
        const auto before = f.read(kCars, 0x1200 * 24);
        f.calls.clear();
        f.run(0x4780D0, 0, {});
        if (f.u32(kRaceState) == 16) f.run(0x478FF0, 0, {});
        f.run(0x4551E0, 0, {});
        const auto by_bulk = f.read(kCars, 0x1200 * 24);
        const auto calls = bulk_log();
        f.write(kCars, before);
        twin_log.clear();
        twin.lan_step(0, 0, f.u32(kRacing));
        for (auto& [a, args] : twin_log)
            if (a == kCloseSlot) args[1] = 0;
        const auto by_twin = f.read(kCars, 0x1200 * 24);
        for (u32 i = 0; i < by_twin.size(); ++i)
            if (by_bulk[i] != by_twin[i])
                return ::testing::AssertionFailure() << "car " << i / 0x1200 << " +" << i % 0x1200 << ": bulk "
                                                     << int{by_bulk[i]} << " twin " << int{by_twin[i]};
        if (calls != twin_log) return ::testing::AssertionFailure() << "slot calls differ";
        if (by_bulk == before) return ::testing::AssertionFailure() << "no car work changed: the row shows nothing";
        return ::testing::AssertionSuccess();
    }
    // Car i's slot record: its entry bit and the machine it was and is driven by.
    void controllers(u32 i, u32 was, u32 now) {
        const u32 at = kEntryFlags + 2140 * i;
        f.put32(at, (f.u32(at) & 7u) | (was << 3) | (now << 7));
    }
};

TEST_F(LanTrafficTwinTest, HandOverMatchesTheTrafficStep) {
    struct Row {
        const char* name;
        u32 racing, manager;
        std::int16_t racer_position, car_position;
        u32 racer_place;
    };
    // The nearness bounds -2 .. 60 of the main course, a secondary course's ends, the manager's bit.
    for (const Row& c : std::vector<Row>{{"-3", 2, 0, 100, 97, 0},
                                         {"-2", 2, 0, 100, 98, 0},
                                         {"60", 2, 0, 100, 160, 0},
                                         {"61", 2, 0, 100, 161, 0},
                                         {"secondary start", 2, 0, 60, 70, 1},
                                         {"secondary middle", 2, 0, 200, 210, 1},
                                         {"secondary end", 2, 0, 450, 460, 1},
                                         {"manager", 2, 4, 100, 101, 0},
                                         {"one racer", 1, 0, 100, 101, 0}}) {
        SCOPED_TRACE(c.name);
        manager_bit = c.manager;
        f.put32(kRacing, c.racing);
        for (u32 s = 8; s < 32; ++s) f.put8(kSlotStates + s, 0);
        racer(0, 0, 3000, 0, 0, 0);
        if (c.racing > 1) racer(1, c.racer_place, c.racer_position, 101, 7, 6);
        for (u32 i = c.racing; i < 8; ++i) {
            traffic(i, c.racing);
            f.put32(car_work(i), 8 + i);
            f.memory.put16(car_work(i) + 100, static_cast<std::uint16_t>(c.car_position));
            f.put32(car_work(i) + 92, c.racer_place);
        }
        EXPECT_TRUE(same());
    }
}

TEST_F(LanTrafficTwinTest, ReleaseTimerAndControllersMatchTheTrafficStep) {
    f.put32(kRacing, 3);
    for (u32 s = 8; s < 32; ++s) f.put8(kSlotStates + s, 0);
    racer(0, 0, 3000, 0, 7, 0);
    racer(1, 0, 100, 0, 7, 255);
    racer(2, 0, 100, 0, 0, 9);
    for (u32 i = 3; i <= 9; ++i) {
        traffic(i, 3);
        f.put32(car_work(i), 8 + i);
        f.memory.put16(car_work(i) + 100, 3500);
    }
    f.put8(kEntryFlags, 0);  // car 3 released
    f.put32(car_work(3) + kStatus, 0x11);
    f.put8(car_work(4) + kDriver, 255);  // another machine's
    f.put8(car_work(5) + 2924, 1);            // its timer ran out at 0,
    f.memory.put16(car_work(5) + 100, 3005);  // though near the local player
    f.memory.put16(car_work(6) + 100, 3010);  // near the local player
    f.memory.put16(car_work(7) + 100, 110);   // near racer 1, who has no player
    // Controllers: unchanged here, moved here, moved away, unchanged elsewhere.
    f.put8(kOwnMachine, 3);
    for (u32 i = 0; i < 24; ++i) controllers(i, 3, 3);
    controllers(5, 2, 3);
    controllers(6, 3, 1);
    controllers(8, 1, 1);
    // The control hand-over alone from these bytes, its whole difference:
    // the cars another machine drives (6, 8) marked remote in +4; a car
    // whose controller moved (5 here, 6 away) takes the new one into +3529
    // and +3528 (car 5's driver byte already 3). The records stay.
    const auto works = f.read(kCars, 0x1200 * 24);
    const auto whole = test_support::GuestDiff::writable(f.memory);
    f.run(0x4551E0, 0, {});
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites()
                                .u32(car_work(6) + 4, 2)
                                .u32(car_work(8) + 4, 2)
                                .u8(car_work(5) + kHandOver, 3)
                                .u8(car_work(6) + kHandOver, 1)
                                .u8(car_work(6) + kDriver, 1)));
    f.write(kCars, works);
    EXPECT_TRUE(same());
}

TEST_F(LanTrafficTwinTest, RestartMatchesTheTrafficStepWhereBothSkipTheSlotInUse) {
    // Racing: the restart runs. 0x42E020 refusing the slot in use, as the traffic's
    // step (which never asks) skips it; where it answers 0 the bulk body restarts
    // the car and the step does not: that row has no twin.
    f.put32(kRaceState, 16);
    f.put32(kRacing, 2);
    f.put32(kEntries, 3);
    refused = 1;
    for (u32 s = 8; s < 32; ++s) f.put8(kSlotStates + s, 0);
    racer(0, 0, 3000, 0, 0, 0);
    racer(1, 0, 100, 0, 0, 6);
    for (u32 t = 0; t < 3; ++t) {
        const u32 w = car_work(2 + t);
        f.write(w, std::vector<std::uint8_t>(4336, 0));
        f.put32(w, 10 + t);
        f.put32(w + kStatus, 0x4005);
        f.put8(w + kDriver, static_cast<std::uint8_t>(0x20 + t));
        f.memory.put16(w + 3536, static_cast<std::uint16_t>(0x300 + t));
        f.put8(kEntryFlags + 2140 * t, t == 2 ? 0 : 1);
    }
    f.put8(kSlotStates + 11, 2);
    EXPECT_TRUE(same());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
