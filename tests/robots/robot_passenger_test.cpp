// The passenger over a scripted call service: her set-up, the state table
// from recorded car states, idle frames, requests and gestures, the kind 7
// path, the rotating indices; and the voice queue and its scheduling.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "chars_world.h"
#include "support/guest_ranges.h"
#include "robots/robot_chars.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora;
using namespace velora::robots_test;
using u32 = std::uint32_t;
using i32 = std::int32_t;

constexpr u32 kWork = CharsWorld::kWork;
constexpr u32 kMotion = CharsWorld::kMotion;
constexpr u32 kCar = RobotsWorld::kCar;
// The passenger's state. In the tests below 0 is seated, 1 an idle motion, 2 to 8 reactions to the
// car, 9 a request or gesture, 10 just set up, 11 and 12 the race end, 13 the one-off motion, 14
// the reaction to car word +584, 15 the stage sequence and 16 the special area.
constexpr u32 kState = 0x82F5A4;
constexpr u32 kLists = 0x650000;
// A block holds eight bytes per state, the address of its list and then the count, with state s at
// +8 s. The flagged models' block follows at 0x5C1150, and the block of mode 2 lies 312 bytes
// below this one.
constexpr u32 kBlock = 0x5C1150 - 64;  // list block of an unflagged model outside mode 2

// The lists of states 1 to 7 (two entries each), the voice tables VA, VC
// and VB, gestures and a stage sequence; the car racing, with no one-off
// motion; the scheduled voice tables empty.
void prepare(CharsWorld& x, std::vector<std::uint8_t>& lists) {
    // The vector is mapped in place, not copied, so it must live as long as the world that reads
    // it.
    x.memory.map(kLists, lists.data(), lists.size());
    // The ids tell where they came from: 0x61060 is state 6, entry 0. Row 0 is left out because
    // its two words, 0x5C1110 and 0x5C1114, are also the last two entries of VB below.
    for (u32 s = 1; s <= 7; ++s) {
        x.memory.put32(kBlock + 8 * s, kLists + 32 * s);
        x.memory.put32(kBlock + 8 * s + 4, 2);
        for (u32 j = 0; j < 2; ++j) x.memory.put32(kLists + 32 * s + 4 * j, 0x61000 + 16 * s + j);
    }
    // Each voice table has its own hundred, so an expected voice names both table and entry: 702
    // is VA entry 2, 901 is VB entry 1.
    for (u32 i = 0; i < 3; ++i) x.memory.put32(0x5C119C + 4 * i, 700 + i);  // VA
    for (u32 i = 0; i < 4; ++i) {
        x.memory.put32(0x5C10E8 + 4 * i, 800 + i);  // VC
        x.memory.put32(0x5C1108 + 4 * i, 900 + i);  // VB
    }
    x.memory.put32(0x5C1264, 0x62001);
    x.memory.put32(0x5C1268, 0x62002);
    // Each gesture is a triple of start, loop and end motion, 12 bytes apart: 0x63012 is the end
    // of gesture 1.
    for (u32 g = 0; g < 4; ++g)
        for (u32 i = 0; i < 3; ++i) x.memory.put32(0x5C1058 + 12 * g + 4 * i, 0x63000 + 16 * g + i);
    x.memory.put32(0x5C11B0, 0x64000);
    // +92 = 1 puts the car on the course. +388 = 1 keeps the one-off motion away; a 0 there would
    // start it in modes 3 and 4.
    x.memory.put32(kCar + 92, 1);
    x.memory.put32(kCar + 388, 1);
    // The request, the request remembered, the gesture wanted and the gesture playing. Each needs
    // -1 for none, since 0 would name gesture 0.
    for (u32 o : {104u, 108u, 112u, 116u}) x.memory.put32(kWork + o, 0xFFFFFFFF);
    // Priority 0x8000 ends a voice table, so on the first record it leaves the whole table empty.
    for (u32 t : {0x6549E0u, 0x654A30u, 0x654B08u}) x.memory.put16(t + 8, 0x8000);
}

// Rival entries 0 .. n - 1 racing (flag bits 2) in a car work that counts
// (+92 = 4, +1008 set); the car work lies in the lists' spare words.
void rivals(CharsWorld& x, u32 n) {
    // All entries share this one car work. Its words +92 and +1008 fall between and behind the
    // lists in the same vector.
    const u32 work = kLists;
    x.memory.put32(work + 92, 4);
    x.memory.put32(work + 1008, 1);
    for (u32 i = 0; i < 26; ++i) {
        // Entry n gets 3 and not 0: a check of bit 1 alone would count it too, and the case of
        // four rivals would then find five.
        x.memory.put8(0x79FC62 + i, i < n ? 2 : (i == n ? 3 : 0));
        x.memory.put32(0x79DD50 + 60 * i, work);
    }
}

// The list block of mode 2 names the lists of states 6 and 7.
void mode2_lists(CharsWorld& x) {
    constexpr u32 kMode2 = 0x5C1150 - 64 - 312;
    for (u32 s : {6u, 7u}) {
        // Mode 2 reads its own block, so a case that reaches state 6 or 7 there needs these rows.
        // They name the same lists, and the expected ids stay 0x61060 and 0x61070.
        x.memory.put32(kMode2 + 8 * s, kLists + 32 * s);
        x.memory.put32(kMode2 + 8 * s + 4, 2);
    }
}

struct Passenger : ::testing::Test {
    CharsWorld w;
    std::vector<std::uint8_t> lists = std::vector<std::uint8_t>(1024);

    void SetUp() override { prepare(w, lists); }
    void state(i32 s) { w.memory.put32(kState, static_cast<u32>(s)); }
    i32 state() const { return w.memory.i32(kState); }
    // Clears the recorded calls first, so that motions and voices read afterwards belong to this
    // frame alone. Guest memory and the scripted answers carry over to the next frame, which the
    // tests of several frames build on.
    void frame() {
        w.calls.clear();
        platform::race_robot_passenger_control_489a90(*w.ctx, kWork);
    }
    std::vector<u32> voices() const { return w.args_of(0x424940); }
};

// The voice scheduling words the passenger's init clears, but the queue
// entries' state words.
constexpr u32 kClearedVoiceWords[] = {0x82F234, 0x82F238, 0x82F23C, 0x82F5DC, 0x82F5E0, 0x82F328, 0x82F2E8, 0x82F2EC,
                                      0x82F374, 0x82F228, 0x82F258, 0x82F344, 0x82F2F4, 0x82F5A0, 0x82F240, 0x82F5CC};

TEST_F(Passenger, InitKindAndFirstMotionByMode) {
    struct Case {
        u32 mode;
        u32 licence;
        u32 race_state;
        std::int8_t model;
        u32 kind;
        u32 first;
    };
    // Without a licence the kind is 6 in modes 0, 2 and 6, and 9 in modes 1, 3, 4 and 5; race
    // state 3 turns mode 0's 6 into 8. The first motion depends on mode 2 alone: there the flagged
    // model 2 gets 0x6004B and model 0 gets 0x260012, while the other modes share 0x25000C.
    const Case cases[] = {
        {1, 0, 0, 0, 9, 0x25000C}, {0, 0, 0, 0, 6, 0x25000C}, {5, 0, 0, 0, 9, 0x25000C},
        {0, 0, 3, 0, 8, 0x25000C}, {2, 0, 0, 2, 6, 0x6004B},  {2, 0, 0, 0, 6, 0x260012},
        {9, 1, 0, 0, 52, 0x25000C}, {2, 1, 0, 2, 51, 0x6004B}, {5, 1, 0, 0, 54, 0x25000C},
        {3, 0, 0, 0, 9, 0x25000C}, {4, 0, 0, 0, 9, 0x25000C}, {6, 0, 0, 0, 6, 0x25000C},
    };
    for (const Case& c : cases) {
        CharsWorld x;
        // Entry i holds 50 + i, so a licensed kind shows which entry was read: 52 in mode 9 is
        // entry 2, 54 in mode 5 is entry 4.
        for (u32 i = 0; i < 8; ++i) x.memory.put32(0x6549C8 + 4 * i, 50 + i);
        x.mode(c.mode);
        x.model(c.model);
        x.memory.put32(0x78026C, c.race_state);
        x.answer(0x43F860, c.licence);
        x.answers[0x505340] = [](const PcRaceCall& k) { return k.args[1]; };
        x.answer(0x46C520, 1);
        x.memory.put32(0x82F2E8, 5);
        x.memory.put32(0x82F268 + 12, 2);
        x.memory.put32(0x82F2F4, 77);
        // The words init clears hold other values first, so each clear shows;
        // the byte after the indices is not init's.
        x.memory.put16(0x82F5A8, 0x1234);
        // Six bytes are filled but init clears five, 0x82F5AA to 0x82F5AE. The sixth catches a
        // clear that runs one byte too far.
        for (u32 b = 0x82F5AA; b <= 0x82F5AF; ++b) x.memory.put8(b, static_cast<std::uint8_t>(0xA0 + b - 0x82F5AA));
        // Each word gets a value made from its own address. None of them is 0, so a clear that is
        // left out shows up as a missing write.
        for (u32 at : kClearedVoiceWords) x.memory.put32(at, 0xC0000000u | at);
        for (u32 i = 0; i < 8; ++i) x.memory.put32(0x82F268 + 16 * i + 12, 0xD0 + i);
        x.memory.put32(0x82F5BC, 3);
        x.memory.put32(0x82F5C0, 4);
        const auto diff = test_support::GuestDiff::writable(x.memory);
        platform::race_robot_passenger_init_4885a0(*x.ctx, kWork);
        // State 10, the idle frames, the rotating indices, the armed
        // reaction and the special area cleared, and the voice scheduling
        // cleared: nothing else (the robot's common init is a call).
        test_support::GuestWrites init;
        init.u32(kState, 10).u16(0x82F5A8, 0).u32(0x82F5BC, 0).u32(0x82F5C0, 0);
        for (u32 b = 0x82F5AA; b <= 0x82F5AE; ++b) init.u8(b, 0);
        for (u32 at : kClearedVoiceWords) init.u32(at, 0);
        for (u32 i = 0; i < 8; ++i) init.u32(0x82F268 + 16 * i + 12, 0);
        EXPECT_TRUE(diff.wrote(init)) << c.mode << " " << c.licence;
        ASSERT_GE(x.calls.size(), 3u);
        // The robot's common init has to come first, before the kind and the first motion are set.
        EXPECT_EQ(x.calls[0].address, 0x487810u);
        const std::vector<u32> kinds = x.args_of(0x487C30, 1);
        EXPECT_EQ(kinds, std::vector<u32>{c.kind}) << c.mode << " " << c.licence;
        EXPECT_EQ(x.args_of(0x4F2280), std::vector<u32>{c.first}) << c.mode;
    }
    CharsWorld x;
    // Slots 0 to 5 are valid, so 6 is the first one past the end. The throw has to name the slot
    // word and the range.
    x.memory.put32(0x7C2400, 6);
    try {
        platform::race_robot_passenger_init_4885a0(*x.ctx, kWork);
        ADD_FAILURE() << "slot 6 is refused";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "487F50: licence slot 7C2400 outside 0..5");
    }
}

// Each row is one frame of control: prepare gives a quiet racing car, the row's function changes
// what it needs, and the state is set to the row's start. A row with nothing expected matters as
// much as the others, since it marks where a condition stops.
TEST_F(Passenger, StateTableFromCarStates) {
    struct Case {
        const char* what;
        // Runs after prepare, so it can override the prepared words, scripted answers, mode and
        // model.
        std::function<void(CharsWorld&)> car;
        i32 from;
        i32 to;
        // Both lists are compared whole and in order, so an extra motion or voice fails the row as
        // well as a missing one.
        std::vector<u32> motions;
        std::vector<u32> voices;
    };
    // An event's kind lies in car word +752 above the two low bits, hence the shifts by 2. Event
    // 760 leads to state 6 and table VC for kinds 0, 2, 5 and 8, and to state 7 and VB for 1, 3,
    // 4, 6 and 7. The heading at +78 is a signed 16-bit angle: 0xDFFF is -8193. It counts when its
    // size lies strictly between 8192 and 16384 and word +500 is at least 100.
    const Case cases[] = {
        {"just set up", [](CharsWorld&) {}, 10, 0, {}, {}},
        {"event 712 kind 1", [](CharsWorld& x) { x.memory.putf(kCar + 712, 1.0f); x.memory.put32(kCar + 752, 1 << 2); },
         0, 8, {0x6005F}, {700}},
        {"event 712 kind 5", [](CharsWorld& x) { x.memory.putf(kCar + 712, 1.0f); x.memory.put32(kCar + 752, 5 << 2); },
         0, 8, {0x6005F}, {702}},
        {"event 712 kind 7", [](CharsWorld& x) { x.memory.putf(kCar + 712, 1.0f); x.memory.put32(kCar + 752, 7 << 2); },
         0, 8, {}, {}},
        {"event 712 kind 3", [](CharsWorld& x) { x.memory.putf(kCar + 712, 1.0f); x.memory.put32(kCar + 752, 3 << 2); },
         0, 0, {}, {}},
        {"event 760 kind 0", [](CharsWorld& x) { x.memory.putf(kCar + 760, 1.0f); }, 0, 6, {0x61060}, {800}},
        {"event 760 kind 3", [](CharsWorld& x) { x.memory.putf(kCar + 760, 1.0f); x.memory.put32(kCar + 752, 3 << 2); },
         0, 7, {0x61070}, {900}},
        {"event 760 while reacting", [](CharsWorld& x) { x.memory.putf(kCar + 760, 1.0f); }, 7, 7, {}, {}},
        {"crash", [](CharsWorld& x) { x.memory.put32(kCar + 4, 0x10000); }, 0, 4, {0x250003}, {}},
        {"event 584 bit 2", [](CharsWorld& x) { x.memory.put32(kCar + 584, 4); }, 0, 14, {0x230003}, {}},
        {"event 584 bit 3", [](CharsWorld& x) { x.memory.put32(kCar + 584, 8); }, 0, 14, {0x220007}, {}},
        {"race flag 3", [](CharsWorld& x) { x.answer(0x450160, 1); }, 0, 15, {0x64000}, {}},
        {"flag bit 12", [](CharsWorld& x) { x.memory.put32(kCar + 4, 0x1000); }, 0, 2, {0x61020}, {}},
        {"status bit 0", [](CharsWorld& x) { x.memory.put8(kCar + 12, 0x21); }, 0, 2, {0x62001}, {}},
        {"status 0x51", [](CharsWorld& x) { x.memory.put8(kCar + 12, 0x51); }, 0, 2, {0x61020}, {}},
        {"status high nibble 3", [](CharsWorld& x) { x.memory.put8(kCar + 12, 0x31); }, 0, 0, {}, {}},
        {"flag bit 13", [](CharsWorld& x) { x.memory.put32(kCar + 4, 0x2000); }, 0, 3, {0x61030}, {}},
        {"heading", [](CharsWorld& x) { x.memory.put32(kCar + 500, 100); x.memory.put16(kCar + 78, 0xDFFF); },
         0, 5, {0x61050}, {}},
        {"heading too slow", [](CharsWorld& x) { x.memory.put32(kCar + 500, 99); x.memory.put16(kCar + 78, 9000); },
         0, 0, {}, {}},
        {"race end flag 2", [](CharsWorld& x) { x.memory.put8(0x79FCAF, 2); x.answer(0x44FF10, 1); }, 0, 11, {0x60049}, {}},
        {"race end flag 0", [](CharsWorld& x) { x.memory.put8(0x79FCAF, 2); x.answer(0x44FE70, 1); }, 0, 12, {0x60006}, {}},
        // The step of the state once its motion has run.
        {"state 1 ended: back to the seat", [](CharsWorld& x) { x.ended(true); }, 1, 0, {0x6004B}, {}},
        {"state 3 still playing", [](CharsWorld&) {}, 3, 3, {}, {}},
        {"crash still on when its motion ends", [](CharsWorld& x) { x.ended(true); x.memory.put32(kCar + 4, 0x20000); },
         4, 4, {0x250003}, {}},
        {"crash over when its motion ends", [](CharsWorld& x) { x.ended(true); }, 4, 0, {}, {}},
        {"crash in mode 2, bit 16", [](CharsWorld& x) { x.mode(2); x.memory.put32(kCar + 4, 0x10000); }, 0, 4, {0x60024}, {}},
        {"crash in mode 2, bit 17", [](CharsWorld& x) { x.mode(2); x.memory.put32(kCar + 4, 0x20000); }, 0, 4, {0x60026}, {}},
        {"crash in mode 2, chase mode 3",
         [](CharsWorld& x) { x.mode(2); x.answer(0x45C440, 3); x.memory.put32(kCar + 4, 0x10000); }, 0, 4, {0x250003}, {}},
        {"heading still turned when its motion ends",
         [](CharsWorld& x) { x.ended(true); x.memory.put32(kCar + 500, 100); x.memory.put16(kCar + 78, 8193); }, 5, 5,
         {0x61050}, {}},
        {"heading straight when its motion ends", [](CharsWorld& x) { x.ended(true); }, 5, 0, {0x6004B}, {}},
        {"heading at 16383", [](CharsWorld& x) { x.memory.put32(kCar + 500, 100); x.memory.put16(kCar + 78, 16383); }, 0, 5,
         {0x61050}, {}},
        {"heading at 16384", [](CharsWorld& x) { x.memory.put32(kCar + 500, 100); x.memory.put16(kCar + 78, 16384); }, 0, 0,
         {}, {}},
        {"heading at 8192", [](CharsWorld& x) { x.memory.put32(kCar + 500, 100); x.memory.put16(kCar + 78, 8192); }, 0, 0,
         {}, {}},
        {"state 6 ended outside mode 2", [](CharsWorld& x) { x.ended(true); }, 6, 0, {0x6004B}, {}},
        {"state 7 ended in mode 2", [](CharsWorld& x) { x.mode(2); x.ended(true); }, 7, 0, {0x60055}, {}},
        {"state 7 ended in mode 2, flagged model", [](CharsWorld& x) { x.mode(2); x.model(2); x.ended(true); }, 7, 0,
         {0x6004B}, {}},
        {"state 6 playing in mode 2", [](CharsWorld& x) { x.mode(2); }, 6, 6, {}, {}},
        {"gesture held in its loop",
         [](CharsWorld& x) {
             // Gesture 0 is in phase 1, its loop, and +124 is set: when the loop's motion ends it
             // starts again as 0x63001. With +124 at 0 it would go on to the end motion 0x63002.
             x.ended(true);
             x.memory.put32(kWork + 116, 0);
             x.memory.put32(kWork + 120, 1);
             x.memory.put32(kWork + 124, 1);
         },
         9, 9, {0x63001}, {}},
        {"no gesture to follow", [](CharsWorld& x) { x.ended(true); x.memory.put32(kWork + 120, 0); }, 9, 9, {}, {}},
        {"event reaction again while the event lasts", [](CharsWorld& x) { x.ended(true); x.memory.put32(kCar + 584, 8); },
         14, 14, {0x220007}, {}},
        {"event reaction over", [](CharsWorld& x) { x.ended(true); }, 14, 0, {0x6004B}, {}},
        {"event bit 2 in mode 2", [](CharsWorld& x) { x.mode(2); x.memory.put32(kCar + 584, 4); }, 0, 14, {0x22000D}, {}},
        {"event bit 2 in mode 2, model 3", [](CharsWorld& x) { x.mode(2); x.model(3); x.memory.put32(kCar + 584, 4); }, 0,
         14, {0x220007}, {}},
        {"event bit 2 in mode 2, model 9", [](CharsWorld& x) { x.mode(2); x.model(9); x.memory.put32(kCar + 584, 4); }, 0,
         14, {0x220007}, {}},
        {"event bit 2 again in mode 2", [](CharsWorld& x) { x.mode(2); x.ended(true); x.memory.put32(kCar + 584, 4); }, 14,
         14, {0x22000D}, {}},
        {"event bit 2 again in mode 2, flagged model",
         [](CharsWorld& x) { x.mode(2); x.model(2); x.ended(true); x.memory.put32(kCar + 584, 4); }, 14, 14, {0x230003}, {}},
        {"event bit 2 again outside mode 2", [](CharsWorld& x) { x.ended(true); x.memory.put32(kCar + 584, 4); }, 14, 14,
         {0x230003}, {}},
        {"special area ended", [](CharsWorld& x) { x.ended(true); }, 16, 0, {0x6004B}, {}},
        {"special area playing", [](CharsWorld&) {}, 16, 16, {}, {}},
        // The reactions.
        {"special area",
         [](CharsWorld& x) { x.answer(0x44BCE0, 1); x.answer(0x44BD20, 2); x.memory.put32(0x5C1410 + 8, 0x67000); }, 0, 16,
         {0x67000}, {}},
        {"special area in mode 3",
         [](CharsWorld& x) {
             // Mode 3 reads the area motions from 0x5C13D8, where the earlier row without a mode
             // reads 0x5C1410. The area number 2 from 44BD20 selects the word at +8.
             x.mode(3);
             x.answer(0x44BCE0, 1);
             x.answer(0x44BD20, 2);
             x.memory.put32(0x5C13D8 + 8, 0x67001);
         },
         0, 16, {0x67001}, {}},
        {"special area without a motion",
         [](CharsWorld& x) { x.answer(0x44BCE0, 1); x.answer(0x44BD20, 2); x.memory.put32(0x5C1410 + 8, 0xFFFFFFFF); }, 0, 0,
         {}, {}},
        {"special area already done",
         [](CharsWorld& x) {
             // The area has a motion, but word 0x82F5C0 says that its reaction has been played, so
             // it does not start again.
             x.answer(0x44BCE0, 1);
             x.memory.put32(0x5C1410, 0x67000);
             x.memory.put32(0x82F5C0, 1);
         },
         0, 0, {}, {}},
        {"no special area in mode 2",
         [](CharsWorld& x) { x.mode(2); x.answer(0x44BCE0, 1); x.memory.put32(0x5C1410, 0x67000); }, 0, 0, {}, {}},
        {"one-off motion in mode 3, branch 0", [](CharsWorld& x) { x.mode(3); x.memory.put32(kCar + 388, 0); }, 0, 13,
         {0x60075}, {}},
        {"one-off motion in mode 4, branch 1",
         [](CharsWorld& x) { x.mode(4); x.memory.put32(kCar + 388, 0); x.answer(0x451350, 1); }, 0, 13, {0x60030}, {}},
        {"one-off motion, open branch",
         [](CharsWorld& x) { x.mode(3); x.memory.put32(kCar + 388, 0); x.answer(0x451350, 2); }, 0, 0, {}, {}},
        {"one-off motion outside modes 3 and 4", [](CharsWorld& x) { x.memory.put32(kCar + 388, 0); }, 0, 0, {}, {}},
        {"one-off motion playing", [](CharsWorld&) {}, 13, 13, {}, {}},
        {"one-off motion ended", [](CharsWorld& x) { x.ended(true); }, 13, 0, {0x6004B}, {}},
        {"one-off motion off the course", [](CharsWorld& x) { x.memory.put32(kCar + 92, 2); }, 13, 0, {0x6004B}, {}},
        {"five rivals", [](CharsWorld& x) { x.mode(1); rivals(x, 5); }, 0, 13, {0x60070}, {}},
        {"four rivals", [](CharsWorld& x) { x.mode(1); rivals(x, 4); }, 0, 0, {}, {}},
        {"five rivals, flagged model", [](CharsWorld& x) { x.mode(1); x.model(2); rivals(x, 5); }, 0, 0, {}, {}},
        {"state 2 of model 9", [](CharsWorld& x) { x.model(9); x.memory.put32(kCar + 4, 0x1000); }, 0, 2, {0x6003D}, {}},
        {"state 2 of a flagged model", [](CharsWorld& x) { x.model(2); x.memory.put32(kCar + 4, 0x1000); }, 0, 2, {0x6004B},
         {}},
        {"status bit 0, model 9", [](CharsWorld& x) { x.model(9); x.memory.put8(kCar + 12, 0x01); }, 0, 2, {0x6003D}, {}},
        {"status bit 0, the second motion", [](CharsWorld& x) { x.memory.put8(kCar + 12, 0x11); x.answer(0x580F40, 0x4000); },
         0, 2, {0x62002}, {}},
        {"status 0x51 with bit 5 too", [](CharsWorld& x) { x.memory.put8(kCar + 12, 0x53); }, 0, 2, {0x61020}, {}},
        {"status 0x61", [](CharsWorld& x) { x.memory.put8(kCar + 12, 0x61); }, 0, 0, {}, {}},
        {"state 2 in mode 3 speaks",
         [](CharsWorld& x) { x.mode(3); x.memory.put32(kCar + 4, 0x1000); x.memory.put32(0x5C1540, 1000); }, 0, 2, {0x61020},
         {1000}},
        {"state 2 in mode 4 speaks the other line",
         [](CharsWorld& x) {
             // Byte 132 selects the line: 0 takes the word at 0x5C1540, 1 the next one at
             // 0x5C1544, so here 1001 is spoken and not the first line.
             x.mode(4);
             x.memory.put32(kCar + 4, 0x1000);
             x.memory.put32(0x5C1544, 1001);
             x.memory.put8(kWork + 132, 1);
         },
         0, 2, {0x61020}, {1001}},
        {"state 2 in mode 3 in the cooldown",
         [](CharsWorld& x) { x.mode(3); x.memory.put32(kCar + 4, 0x1000); x.memory.put32(kWork + 128, 1); }, 0, 2, {0x61020},
         {}},
        {"state 2 in mode 1 keeps quiet", [](CharsWorld& x) { x.mode(1); x.memory.put32(kCar + 4, 0x1000); }, 0, 2, {0x61020},
         {}},
        {"state 2 again", [](CharsWorld& x) { x.memory.put32(kCar + 4, 0x1000); }, 2, 2, {}, {}},
        {"state 3 of a flagged model",
         [](CharsWorld& x) {
             // A flagged model takes its lists from the block at 0x5C1150, where state 3 has its
             // address at +24 and its count at +28. The rotating index of state 3 is byte
             // 0x82F5AC, two after the one of state 1.
             x.model(2);
             x.memory.put32(kCar + 4, 0x2000);
             x.memory.put32(0x5C1150 + 24, kLists + 96);
             x.memory.put32(0x5C1150 + 28, 4);
             x.memory.put8(0x82F5AC, 3);
         },
         0, 3, {0x61031}, {}},
        {"state 3 in mode 3 speaks",
         [](CharsWorld& x) { x.mode(3); x.memory.put32(kCar + 4, 0x2000); x.memory.put32(0x5C1548, 1100); }, 0, 3, {0x61030},
         {1100}},
        {"state 3 in mode 3 in the cooldown",
         [](CharsWorld& x) { x.mode(3); x.memory.put32(kCar + 4, 0x2000); x.memory.put32(kWork + 128, 1); }, 0, 3, {0x61030},
         {}},
        {"state 3 again", [](CharsWorld& x) { x.memory.put32(kCar + 4, 0x2000); }, 3, 3, {}, {}},
        {"heading of a flagged model",
         [](CharsWorld& x) { x.model(2); x.memory.put32(kCar + 500, 100); x.memory.put16(kCar + 78, 9000); }, 0, 0, {}, {}},
        {"mode 1 startle line", [](CharsWorld& x) { x.mode(1); x.memory.put32(0x82F23C, 1); }, 0, 0, {}, {355}},
        {"mode 1 startle line in the cooldown",
         [](CharsWorld& x) { x.mode(1); x.memory.put32(0x82F23C, 1); x.memory.put32(kWork + 128, 1); }, 0, 0, {}, {}},
        {"exclamation",
         [](CharsWorld& x) {
             // The exclamation needs mode 1, flag bit 26 at +4 and bit 1 at +752, with the
             // cooldown at +128 over. It is a voice alone: the state stays 0 and no motion starts.
             // The random number 7 selects entry 2 of the table at 0x5C1550.
             x.mode(1);
             x.memory.put32(kCar + 4, 0x4000000);
             x.memory.put32(kCar + 752, 2);
             x.answer(0x580F40, 7);
             x.memory.put32(0x5C1550 + 8, 1200);
         },
         0, 0, {}, {1200}},
        {"exclamation after a request",
         [](CharsWorld& x) {
             // The two do not exclude each other: in one frame the request starts its motion and
             // state 9, and the exclamation is still spoken.
             x.mode(1);
             x.memory.put32(kCar + 4, 0x4000000);
             x.memory.put32(kCar + 752, 2);
             x.memory.put32(kWork + 104, 0x65000);
             x.memory.put32(0x5C1550, 1201);
         },
         0, 9, {0x65000}, {1201}},
        {"exclamation in the cooldown",
         [](CharsWorld& x) {
             // All the other conditions of the exclamation hold, so the one frame of cooldown
             // alone keeps it quiet.
             x.mode(1);
             x.memory.put32(kCar + 4, 0x4000000);
             x.memory.put32(kCar + 752, 2);
             x.memory.put32(kWork + 128, 1);
         },
         0, 0, {}, {}},
        {"no exclamation outside mode 1",
         [](CharsWorld& x) {
             // The flags and the line are in place but the mode is not 1, so nothing is spoken.
             x.memory.put32(kCar + 4, 0x4000000);
             x.memory.put32(kCar + 752, 2);
             x.memory.put32(0x5C1550, 1201);
         },
         0, 0, {}, {}},
        {"event 712 kind 2, character 9",
         [](CharsWorld& x) {
             // Characters 9 and 10 have a voice table of their own at 0x5C1190 in place of VA.
             // Kind 2 takes its second entry here; kind 1 takes the first in the next row.
             x.memory.putf(kCar + 712, 1.0f);
             x.memory.put32(kCar + 752, 2 << 2);
             x.memory.put32(kWork + 8, 9);
             x.memory.put32(0x5C1190 + 4, 750);
         },
         0, 8, {0x6005F}, {750}},
        {"event 712 kind 1, character 10",
         [](CharsWorld& x) {
             x.memory.putf(kCar + 712, 1.0f);
             x.memory.put32(kCar + 752, 1 << 2);
             x.memory.put32(kWork + 8, 10);
             x.memory.put32(0x5C1190, 751);
         },
         0, 8, {0x6005F}, {751}},
        {"event 712 kind 1 in mode 2", [](CharsWorld& x) { x.mode(2); x.memory.putf(kCar + 712, 1.0f); x.memory.put32(kCar + 752, 1 << 2); },
         0, 8, {0x6005F}, {}},
        {"event 712 while in state 8", [](CharsWorld& x) { x.memory.putf(kCar + 712, 1.0f); x.memory.put32(kCar + 752, 1 << 2); },
         8, 8, {}, {}},
        {"event 760 kind 2 in mode 2",
         [](CharsWorld& x) {
             // In mode 2 both halves come from elsewhere: the motion from the block of mode 2 and
             // the voice from 0x5C0FB0, where other modes use VC. State 7 in the next row takes
             // 0x5C0FD0 in place of VB.
             x.mode(2);
             mode2_lists(x);
             x.memory.putf(kCar + 760, 1.0f);
             x.memory.put32(kCar + 752, 2 << 2);
             x.memory.put32(0x5C0FB0, 1300);
         },
         0, 6, {0x61060}, {1300}},
        {"event 760 kind 4 in mode 2",
         [](CharsWorld& x) {
             x.mode(2);
             mode2_lists(x);
             x.memory.putf(kCar + 760, 1.0f);
             x.memory.put32(kCar + 752, 4 << 2);
             x.memory.put32(0x5C0FD0, 1400);
         },
         0, 7, {0x61070}, {1400}},
        {"event 760 kind 6", [](CharsWorld& x) { x.memory.putf(kCar + 760, 1.0f); x.memory.put32(kCar + 752, 6 << 2); }, 0, 7,
         {0x61070}, {900}},
        {"event 760 kind 8", [](CharsWorld& x) { x.memory.putf(kCar + 760, 1.0f); x.memory.put32(kCar + 752, 8 << 2); }, 0, 6,
         {0x61060}, {800}},
        {"event 760 while in state 6", [](CharsWorld& x) { x.memory.putf(kCar + 760, 1.0f); }, 6, 6, {}, {}},
        {"only the robot control while 46C530 answers",
         [](CharsWorld& x) { x.answer(0x46C530, 1); x.memory.put32(kCar + 4, 0x10000); }, 0, 0, {}, {}},
        {"end motion of mode 1", [](CharsWorld& x) { x.mode(1); x.memory.put8(0x79FCAF, 2); x.answer(0x44FE70, 1); }, 0, 12,
         {0x60036}, {}},
        {"end motion of mode 7 at race over",
         [](CharsWorld& x) { x.mode(7); x.memory.put8(0x79FCAF, 2); x.answer(0x450240, 4); }, 0, 12, {0x60006}, {}},
        {"end motion of mode 2", [](CharsWorld& x) { x.mode(2); x.memory.put8(0x79FCAF, 2); x.answer(0x44FE70, 1); }, 0, 12,
         {0x60006}, {}},
        {"no end motion in mode 5", [](CharsWorld& x) { x.mode(5); x.memory.put8(0x79FCAF, 2); x.answer(0x44FE70, 1); }, 0,
         12, {}, {}},
        {"end motion of mode 3 by rank",
         [](CharsWorld& x) {
             // Only the low byte of the rank counts, so 0x102 is rank 2 and selects the word at
             // +8. The table has four ranks for each of two contexts, and context 1 uses the first
             // four.
             x.mode(3);
             x.memory.put8(0x79FCAF, 2);
             x.answer(0x44FE70, 1);
             x.answer(0x45A2B0, 0x102);
             x.answer(0x455C10, 1);
             x.memory.put32(0x5C1500 + 8, 0x68002);
         },
         0, 12, {0x68002}, {}},
        {"end motion of mode 4, rank 7 held at 3, another context",
         [](CharsWorld& x) {
             // Rank 7 is held at 3, the last of its four. Context 2 uses the second four, so the
             // word is at 16 + 4 * 3 = 28.
             x.mode(4);
             x.memory.put8(0x79FCAF, 2);
             x.answer(0x44FE70, 1);
             x.answer(0x45A2B0, 7);
             x.answer(0x455C10, 2);
             x.memory.put32(0x5C1500 + 28, 0x68007);
         },
         0, 12, {0x68007}, {}},
        {"end motion of mode 3 for model 5",
         [](CharsWorld& x) {
             // Model 5 uses the table at 0x5C1520. Context 4 uses the first four words as context
             // 1 does, so rank 1 is at +4.
             x.mode(3);
             x.model(5);
             x.memory.put8(0x79FCAF, 2);
             x.answer(0x44FE70, 1);
             x.answer(0x45A2B0, 1);
             x.answer(0x455C10, 4);
             x.memory.put32(0x5C1520 + 4, 0x68011);
         },
         0, 12, {0x68011}, {}},
        {"no end motion for a flagged model at rank 0",
         [](CharsWorld& x) {
             // Both tables hold a motion for rank 0, yet none starts: a flagged model has no end
             // motion at this rank. The state still goes to 12.
             x.mode(3);
             x.model(2);
             x.memory.put8(0x79FCAF, 2);
             x.answer(0x44FE70, 1);
             x.answer(0x455C10, 1);
             x.memory.put32(0x5C1520, 0x68010);
             x.memory.put32(0x5C1500, 0x68000);
         },
         0, 12, {}, {}},
        {"end motion already set", [](CharsWorld& x) { x.mode(1); x.memory.put8(0x79FCAF, 2); x.answer(0x44FE70, 1); }, 12,
         12, {}, {}},
        {"end sequence running", [](CharsWorld& x) { x.memory.put8(0x79FCAF, 2); x.answer(0x44FF10, 1); x.memory.put32(0x82F5B0, 8); },
         11, 11, {}, {}},
        {"end sequence of a flagged model", [](CharsWorld& x) { x.model(2); x.memory.put8(0x79FCAF, 2); x.answer(0x44FF10, 1); },
         0, 11, {0x25000C}, {}},
        {"end sequence of mode 3, context 2",
         [](CharsWorld& x) { x.mode(3); x.memory.put8(0x79FCAF, 2); x.answer(0x44FF10, 1); x.answer(0x455C10, 2); }, 0, 11,
         {0x60071}, {}},
        {"end sequence of mode 4, context 4",
         [](CharsWorld& x) { x.mode(4); x.memory.put8(0x79FCAF, 2); x.answer(0x44FF10, 1); x.answer(0x455C10, 4); }, 0, 11,
         {0x60049}, {}},
        {"no end phase without bits 2", [](CharsWorld& x) { x.memory.put8(0x79FCAF, 3); x.answer(0x44FF10, 1); }, 0, 0, {}, {}},
        {"no stage sequence for a flagged model", [](CharsWorld& x) { x.model(2); x.answer(0x450160, 1); }, 0, 0, {}, {}},
        {"one-off motion in mode 3 off the course",
         [](CharsWorld& x) { x.mode(3); x.memory.put32(kCar + 388, 0); x.memory.put32(kCar + 92, 2); }, 0, 0, {}, {}},
        {"one-off motion in mode 3 while its motion plays", [](CharsWorld& x) { x.mode(3); x.memory.put32(kCar + 388, 0); },
         13, 13, {}, {}},
        {"special area while its motion plays",
         [](CharsWorld& x) { x.answer(0x44BCE0, 1); x.answer(0x44BD20, 2); x.memory.put32(0x5C1410 + 8, 0x67000); }, 16, 16,
         {}, {}},
        {"special area in mode 4",
         [](CharsWorld& x) {
             // Both tables name a motion for area 1, so 0x67002 shows that mode 4 reads the table
             // of mode 3 and not the general one.
             x.mode(4);
             x.answer(0x44BCE0, 1);
             x.answer(0x44BD20, 1);
             x.memory.put32(0x5C13D8 + 4, 0x67002);
             x.memory.put32(0x5C1410 + 4, 0x67003);
         },
         0, 16, {0x67002}, {}},
        {"five rivals while the one-off motion plays", [](CharsWorld& x) { x.mode(1); rivals(x, 5); }, 13, 13, {}, {}},
        {"five rivals off the course", [](CharsWorld& x) { x.mode(1); rivals(x, 5); x.memory.put32(kCar + 92, 2); }, 0, 0, {},
         {}},
        {"five rivals already counted", [](CharsWorld& x) { x.mode(1); rivals(x, 5); x.memory.put32(0x82F5BC, 1); }, 0, 0, {},
         {}},
        {"five rivals, the fifth's car not racing",
         [](CharsWorld& x) {
             // The fifth rival gets a car work of its own, eight bytes further on, with 3 at +92
             // where the others have 4. One car less leaves four, below the five that the motion
             // needs.
             x.mode(1);
             rivals(x, 5);
             x.memory.put32(0x79DD50 + 60 * 4, kLists + 8);
             x.memory.put32(kLists + 8 + 92, 3);
             x.memory.put32(kLists + 8 + 1008, 1);
         },
         0, 0, {}, {}},
        {"five rivals, the fifth's car not counting",
         [](CharsWorld& x) {
             // The same fifth rival, now with 4 at +92 but 0 at +1008: both words have to be right
             // for a car to count.
             x.mode(1);
             rivals(x, 5);
             x.memory.put32(0x79DD50 + 60 * 4, kLists + 8);
             x.memory.put32(kLists + 8 + 92, 4);
             x.memory.put32(kLists + 8 + 1008, 0);
         },
         0, 0, {}, {}},
        {"gesture done while its motion plays", [](CharsWorld& x) { x.memory.put32(kWork + 120, 2); }, 9, 9, {}, {}},
        {"gesture past its last phase, looping",
         [](CharsWorld& x) {
             // Phase 3 lies behind the end motion. Although the motion has ended and +124 asks for
             // the loop, nothing starts and the state stays 9.
             x.ended(true);
             x.memory.put32(kWork + 116, 0);
             x.memory.put32(kWork + 120, 3);
             x.memory.put32(kWork + 124, 1);
         },
         9, 9, {}, {}},
        {"state 3 in mode 4 speaks",
         [](CharsWorld& x) { x.mode(4); x.memory.put32(kCar + 4, 0x2000); x.memory.put32(0x5C1548, 1101); }, 0, 3, {0x61030},
         {1101}},
        {"end sequence of mode 3, context 1",
         [](CharsWorld& x) { x.mode(3); x.memory.put8(0x79FCAF, 2); x.answer(0x44FF10, 1); x.answer(0x455C10, 1); }, 0, 11,
         {0x60049}, {}},
        {"event 712 fallen, kind 1, in state 8", [](CharsWorld& x) { x.memory.put32(kCar + 752, 1 << 2); }, 8, 8, {}, {}},
        {"race end flag 2 without an end", [](CharsWorld& x) { x.memory.put8(0x79FCAF, 2); }, 0, 0, {}, {}},
        {"end motion of mode 3 for model 3",
         [](CharsWorld& x) {
             // Model 3 belongs with model 5 here. The other table is filled as well, so reading
             // the wrong one would give 0x68002.
             x.mode(3);
             x.model(3);
             x.memory.put8(0x79FCAF, 2);
             x.answer(0x44FE70, 1);
             x.answer(0x45A2B0, 2);
             x.answer(0x455C10, 4);
             x.memory.put32(0x5C1520 + 8, 0x68012);
             x.memory.put32(0x5C1500 + 8, 0x68002);
         },
         0, 12, {0x68012}, {}},
        {"end motion of mode 4 for model 9",
         [](CharsWorld& x) {
             // Model 9 also uses 0x5C1520. Context 2 and rank 3 lead to +28, with the general
             // table's 0x68007 at the same place to catch a mix-up.
             x.mode(4);
             x.model(9);
             x.memory.put8(0x79FCAF, 2);
             x.answer(0x44FE70, 1);
             x.answer(0x45A2B0, 3);
             x.answer(0x455C10, 2);
             x.memory.put32(0x5C1520 + 28, 0x68017);
             x.memory.put32(0x5C1500 + 28, 0x68007);
         },
         0, 12, {0x68017}, {}},
        {"event 760 kind 1", [](CharsWorld& x) { x.memory.putf(kCar + 760, 1.0f); x.memory.put32(kCar + 752, 1 << 2); }, 0, 7,
         {0x61070}, {900}},
        {"event 760 kind 7", [](CharsWorld& x) { x.memory.putf(kCar + 760, 1.0f); x.memory.put32(kCar + 752, 7 << 2); }, 0, 7,
         {0x61070}, {900}},
        {"event 760 kind 5", [](CharsWorld& x) { x.memory.putf(kCar + 760, 1.0f); x.memory.put32(kCar + 752, 5 << 2); }, 0, 6,
         {0x61060}, {800}},
        {"no exclamation without bit 1",
         [](CharsWorld& x) {
             // +752 has bit 0 but not bit 1, so flag bit 26 alone does not bring the exclamation.
             x.mode(1);
             x.memory.put32(kCar + 4, 0x4000000);
             x.memory.put32(kCar + 752, 1);
             x.memory.put32(0x5C1550, 1201);
         },
         0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        // A fresh world and vector for each row, so that indices, cooldowns and latches of one row
        // do not reach the next.
        CharsWorld x;
        std::vector<std::uint8_t> l(1024);
        prepare(x, l);
        c.car(x);
        // Set after the row's function, so the start state is the row's own whatever that function
        // wrote.
        x.memory.put32(kState, static_cast<u32>(c.from));
        platform::race_robot_passenger_control_489a90(*x.ctx, kWork);
        EXPECT_EQ(x.memory.i32(kState), c.to) << c.what;
        EXPECT_EQ(x.motions(), c.motions) << c.what;
        EXPECT_EQ(x.args_of(0x424940), c.voices) << c.what;
        // Whatever the passenger did, the robot's own control has to run, and last, so that it
        // works with the motion chosen in this frame.
        EXPECT_EQ(x.callees().back(), 0x488450u) << c.what;
    }
}

// While word 654758 is set a flagged model's parts 28 and 44 take word
// 654754 (field +836 of each 848-byte part), and with 6A81E4 set their
// field +828 is 2 as well; an unflagged model's parts are left alone.
TEST_F(Passenger, FlaggedModelPartsTakeTheSharedWord) {
    struct Case {
        const char* what;
        std::int8_t model;
        u32 armed;   // 654758
        u32 second;  // 6A81E4
        u32 word;    // +836 of both parts afterwards
        u32 mode;    // +828 of both parts afterwards
    };
    const Case cases[] = {
        {"flagged, armed, second set", 2, 1, 1, 0xC0DE5A17, 2},
        {"flagged, armed", 2, 0x100, 0, 0xC0DE5A17, 0x33},
        {"flagged, not armed", 2, 0, 1, 0x11111111, 0x33},
        {"unflagged, armed", 0, 1, 1, 0x11111111, 0x33},
    };
    for (const Case& c : cases) {
        CharsWorld x;
        std::vector<std::uint8_t> l(1024);
        prepare(x, l);
        // 45 parts, so that part 44 is the last one inside the mapping.
        std::vector<std::uint8_t> shared(16), parts(848 * 45);
        x.memory.map(0x654750, shared.data(), shared.size());
        x.memory.map(0x900000, parts.data(), parts.size());
        x.model(c.model);
        x.memory.put32(0x654758, c.armed);
        x.memory.put32(0x654754, 0xC0DE5A17);
        x.memory.put32(0x6A81E4, c.second);
        x.memory.put32(kMotion + 116, 0x900000);
        for (u32 part : {28u, 44u}) {
            x.memory.put32(0x900000 + 848 * part + 836, 0x11111111);
            x.memory.put32(0x900000 + 848 * part + 828, 0x33);
        }
        // The whole array is compared, not just the four fields, so a store into another part or a
        // neighbouring field fails too.
        std::vector<std::uint8_t> expected = parts;
        for (u32 part : {28u, 44u}) {
            velora::driving::Bytes(expected.data(), expected.size()).put32(848 * part + 836, c.word);
            velora::driving::Bytes(expected.data(), expected.size()).put32(848 * part + 828, c.mode);
        }
        platform::race_robot_passenger_control_489a90(*x.ctx, kWork);
        EXPECT_EQ(parts, expected) << c.what;
    }
}

// A line spoken moves its voice byte on: 1 to 126 go back to 0, every
// other value steps on (255 round to 0). State 2 keeps byte 132 with a
// 90-frame cooldown, state 3 byte 133 with 150 (each a frame down by the
// end of the control). The byte picks the line from its table, read as far
// as the byte reaches.
TEST(PassengerVoices, EachLineMovesItsAlternatingByte) {
    // The rows fit a signed byte that steps on by one and falls back to 0 from 2 upward: 126
    // becomes 127 and is reset, 127 becomes 128, which reads as -128 and stays. So the byte
    // alternates between 0 and 1 unless it starts from 127 or above.
    const struct {
        std::uint8_t before, after;
    } bytes[] = {{0, 1}, {1, 0}, {2, 0}, {125, 0}, {126, 0}, {127, 128}, {200, 201}, {255, 0}};
    for (const auto& [flags, byte, cooldown] : {std::tuple<u32, u32, u32>{0x1000, 132, 89}, {0x2000, 133, 149}}) {
        for (const auto& b : bytes) {
            CharsWorld x;
            std::vector<std::uint8_t> l(1024);
            prepare(x, l);
            // A byte of 255 reads the word at 0x5C1540 + 1020 = 0x5C193C, far behind the two real
            // lines. This mapping starts at the word for byte 125 and covers the rest for both
            // tables.
            std::vector<std::uint8_t> lines(1024);
            x.memory.map(0x5C1734, lines.data(), lines.size());
            x.mode(3);
            x.memory.put32(kCar + 4, flags);
            // The byte of the other state gets 0x5A and has to keep it: each state moves its own
            // byte only.
            x.memory.put8(kWork + 132, byte == 132 ? b.before : 0x5A);
            x.memory.put8(kWork + 133, byte == 133 ? b.before : 0x5A);
            platform::race_robot_passenger_control_489a90(*x.ctx, kWork);
            EXPECT_EQ(x.memory.u8(kWork + byte), b.after) << byte << " " << int(b.before);
            EXPECT_EQ(x.memory.u8(kWork + (byte == 132 ? 133 : 132)), 0x5A) << byte;
            EXPECT_EQ(x.memory.u32(kWork + 128), cooldown) << byte;
        }
    }
}

// In mode 1 state 2 speaks no line but starts the cooldown all the same,
// once the last one is over; other modes outside 3 and 4 leave it.
TEST(PassengerVoices, ModeOneStateTwoStartsTheCooldownOnlyWhenItIsOver) {
    struct Case {
        u32 mode;
        i32 cooldown;
        u32 left;          // the cooldown after the frame
        std::uint8_t byte; // byte 132 after the frame, from 0x7F
    };
    // A cooldown of 0 or below is over, so mode 1 sets 90 and the same frame takes one off: 89.
    // From 1 the frame counts down to 0 and starts nothing, and the byte stays 0x7F. In modes 0
    // and 5 a cooldown of 0 stays 0 and does not go below.
    const Case cases[] = {
        {1, 0, 89, 0x80}, {1, -1, 89, 0x80}, {1, 1, 0, 0x7F}, {1, 2, 1, 0x7F}, {0, 0, 0, 0x7F}, {5, 0, 0, 0x7F},
    };
    for (const Case& c : cases) {
        CharsWorld x;
        std::vector<std::uint8_t> l(1024);
        prepare(x, l);
        x.mode(c.mode);
        x.memory.put32(kCar + 4, 0x1000);
        x.memory.put8(kWork + 132, 0x7F);
        x.memory.put32(kWork + 128, static_cast<u32>(c.cooldown));
        platform::race_robot_passenger_control_489a90(*x.ctx, kWork);
        EXPECT_EQ(x.memory.i32(kState), 2) << c.mode << " " << c.cooldown;
        EXPECT_EQ(x.memory.u32(kWork + 128), c.left) << c.mode << " " << c.cooldown;
        EXPECT_EQ(x.memory.u8(kWork + 132), c.byte) << c.mode << " " << c.cooldown;
        // The mode starts its cooldown without a line, which later lines then have to wait for.
        EXPECT_EQ(x.args_of(0x424940), std::vector<u32>{}) << c.mode << " " << c.cooldown;
    }
}

TEST_F(Passenger, IdleMotionAfter181FramesAndTheRotatingIndex) {
    state(0);
    // The count is compared before it is raised: frames that find 179 and 180 just add one, and
    // the frame that finds 181 starts the motion.
    w.memory.put16(0x82F5A8, 179);
    frame();
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(w.memory.u16(0x82F5A8), 180u);
    frame();
    EXPECT_EQ(state(), 0) << "180 idle frames start nothing";
    EXPECT_EQ(w.memory.u16(0x82F5A8), 181u);
    // A value other than 0, so that a store wider than one byte to the index before it would show.
    w.memory.put8(0x82F5AB, 0xA5);  // the next list's index, beside it
    const auto diff = test_support::GuestDiff::writable(w.memory);
    frame();
    EXPECT_EQ(w.motions(), std::vector<u32>{0x61010});
    // State 1, the idle frames restarted, state 1's list index advanced:
    // nothing else.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kState, 1).u16(0x82F5A8, 0).u8(0x82F5AA, 1)));
    // A list of one entry keeps the index at 0.
    w.memory.put32(kBlock + 12, 1);
    // With a count of 1 the step from 0 to 1 reaches the count and goes back to 0, frame after
    // frame.
    w.memory.put8(0x82F5AA, 0);
    for (int i = 0; i < 2; ++i) {
        state(0);
        w.memory.put16(0x82F5A8, 181);
        frame();
        EXPECT_EQ(w.memory.u8(0x82F5AA), 0u);
    }
    // A count of 0 lets the index run round through 256.
    w.memory.put32(kBlock + 8, kLists);
    // The list now starts at kLists itself: entry 255 is then at +1020, the last word of the
    // 1024-byte vector, where it would lie outside from +32. With a count of 0 no step meets the
    // limit, so the byte wraps by itself from 255 to 0 and then goes on to 1.
    w.memory.put32(kBlock + 12, 0);
    w.memory.put8(0x82F5AA, 255);
    state(0);
    w.memory.put16(0x82F5A8, 181);
    frame();
    EXPECT_EQ(w.memory.u8(0x82F5AA), 0u);
    // The count is set again because starting the idle motion put it back to 0.
    w.memory.put16(0x82F5A8, 181);
    state(0);
    frame();
    EXPECT_EQ(w.memory.u8(0x82F5AA), 1u);
}

TEST_F(Passenger, RepeatedRequestAndTheSpecialModelsGesture) {
    state(0);
    w.memory.put32(kWork + 104, 0x65000);
    w.memory.put16(0x82F5A8, 37);  // idle frames, which a request leaves
    // Taken after the request and the idle count are written, so the diff holds only what the
    // frame changed: the 37 idle frames must not be in it.
    const auto diff = test_support::GuestDiff::writable(w.memory);
    frame();
    EXPECT_EQ(w.motions(), std::vector<u32>{0x65000});
    // State 9, the request taken and remembered: nothing else.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kState, 9).u32(kWork + 104, 0xFFFFFFFF).u32(kWork + 108, 0x65000)));
    // The request word was emptied by the first frame, so asking again means writing it again. It
    // is compared with the remembered one at +108: an equal request is taken but does not restart
    // the motion.
    w.memory.put32(kWork + 104, 0x65000);
    const auto again = test_support::GuestDiff::writable(w.memory);
    frame();
    EXPECT_TRUE(w.motions().empty()) << "the same request only re-enters state 9";
    EXPECT_TRUE(again.wrote(test_support::GuestWrites().u32(kWork + 104, 0xFFFFFFFF)));
    // A frame through C (here a crash) forgets it.
    w.memory.put32(kCar + 4, 0x10000);
    // The crash takes the passenger out of state 9. With +108 back at -1, the same request would
    // start its motion once more.
    frame();
    EXPECT_EQ(state(), 4);
    EXPECT_EQ(w.memory.i32(kWork + 108), -1);
    // The special model always plays gesture 1.
    w.memory.put32(kCar + 4, 0);
    w.model(2);
    // Model 2 reads the block at 0x5C1150, which prepare leaves empty, so state 1 needs its list
    // there.
    w.memory.put32(0x5C1150 + 8, kLists + 32);  // the flagged list block
    // Gesture 3 is asked for, but 0x63010 and the 1 at +116 below show that gesture 1 is played.
    w.memory.put32(kWork + 112, 3);
    state(0);
    frame();
    EXPECT_EQ(state(), 9);
    EXPECT_EQ(w.motions(), std::vector<u32>{0x63010});
    EXPECT_EQ(w.memory.u32(kWork + 116), 1u);
    // Phases of the gesture once its start has ended: loop, then end.
    w.ended(true);
    frame();
    EXPECT_EQ(w.motions(), std::vector<u32>{0x63011});
    EXPECT_EQ(w.memory.u32(kWork + 120), 1u);
    frame();
    EXPECT_EQ(w.motions(), std::vector<u32>{0x63012});
    EXPECT_EQ(w.memory.u32(kWork + 120), 2u);
    frame();
    EXPECT_EQ(state(), 0) << "the end phase ended";
}

TEST_F(Passenger, Kind7WaitsForEvent712ToFall) {
    w.memory.putf(kCar + 712, 1.0f);
    // Kind 7 enters state 8 without motion or voice and stays there while +712 is above 0. The
    // reaction proper comes when the event falls.
    w.memory.put32(kCar + 752, 7 << 2);
    state(0);
    frame();
    EXPECT_EQ(state(), 8);
    EXPECT_TRUE(w.motions().empty());
    frame();
    EXPECT_EQ(state(), 8);
    w.memory.putf(kCar + 712, 0.0f);
    // One index serves both tables: 1 selects entry 1 of list 4 for the motion and entry 1 of VB
    // for the voice. The step to 2 meets the list's count and goes back to 0.
    w.memory.put8(0x82F2F8, 1);
    w.memory.put8(0x82F2F9, 0xA5);  // the driver's other index, beside it
    const auto diff = test_support::GuestDiff::writable(w.memory);
    frame();
    EXPECT_EQ(w.motions(), std::vector<u32>{0x61041}) << "entry 1 of list 4";
    EXPECT_EQ(voices(), std::vector<u32>{901});
    // State 7 and the shared index advanced past the count of 2: nothing else.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kState, 7).u8(0x82F2F8, 0)));
}

// The end sequence of state 11 in mode 2: the triple of the stage score,
// its start motion, a hold of 360 frames that its loop fills when the
// start ends early, then its end motion.
TEST_F(Passenger, EndSequenceOfModeTwoWalksItsTriple) {
    w.mode(2);
    w.memory.put8(0x79FCAF, 2);
    w.answer(0x44FF10, 1);
    w.answer(0x45BF30, 1);
    // A triple takes 12 bytes and the stage score from 45BF30 is 1, hence the + 12. Plain and
    // flagged models have separate tables with ids 0x10 apart, so a motion shows which one was
    // read.
    const u32 plain = 0x6545C8 + 12, flagged = 0x654628 + 12;
    for (u32 i = 0; i < 3; ++i) {
        w.memory.put32(plain + 4 * i, 0x69000 + i);
        w.memory.put32(flagged + 4 * i, 0x69010 + i);
    }
    const auto phase = [&] { return w.memory.i32(0x82F5B0); };
    state(11);
    // Phase 0 chooses the triple and starts no motion; the start motion comes one frame later, in
    // phase 1.
    w.memory.put32(0x82F5B0, 0);
    const auto diff = test_support::GuestDiff::writable(w.memory);
    frame();
    // The stage score's triple, the timer unset, phase 1: nothing else.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x82F5B8, plain).u32(0x82F5B4, 0xFFFFFFFF).u32(0x82F5B0, 1)));
    frame();
    EXPECT_EQ(w.motions(), std::vector<u32>{0x69000});
    EXPECT_EQ(w.memory.i32(0x82F5B4), 360);
    EXPECT_EQ(phase(), 2);
    // The hold counts down while the start plays. Nothing new starts until the motion ends or the
    // hold runs out.
    frame();
    EXPECT_TRUE(w.motions().empty());
    EXPECT_EQ(w.memory.i32(0x82F5B4), 359);
    // The loop fills the rest of the hold: the phase stays 2, and it is the timer, not the motion,
    // that leads on.
    w.ended(true);
    frame();
    EXPECT_EQ(w.motions(), std::vector<u32>{0x69001}) << "the loop once the start has ended";
    EXPECT_EQ(phase(), 2);
    w.ended(false);
    // Cuts the hold short instead of running its remaining frames. At 0 the phase becomes 3, and
    // the end motion starts in the frame after that.
    w.memory.put32(0x82F5B4, 0);
    frame();
    EXPECT_EQ(phase(), 3);
    frame();
    EXPECT_EQ(w.motions(), std::vector<u32>{0x69002});
    EXPECT_EQ(phase(), 8);
    // Phase 8 is the resting point: no motion follows and the passenger stays in state 11.
    frame();
    EXPECT_TRUE(w.motions().empty());
    EXPECT_EQ(state(), 11);
    // A triple whose start is negative goes straight to its loop and ends.
    w.model(2);
    // -1 stands for no start motion. Phase 0 then goes to 2 in one frame, the loop follows, and
    // the phase is 8 at once, without a hold and without the end motion.
    w.memory.put32(flagged, 0xFFFFFFFF);
    w.memory.put32(0x82F5B0, 0);
    frame();
    EXPECT_EQ(w.memory.u32(0x82F5B8), flagged);
    EXPECT_EQ(phase(), 2);
    frame();
    EXPECT_EQ(w.motions(), std::vector<u32>{0x69011});
    EXPECT_EQ(phase(), 8);
}

// The stage sequence of state 15 once race flag 3 has fallen: each phase
// waits for its motion to end.
TEST_F(Passenger, StageSequencePhases) {
    struct Case {
        i32 phase;
        bool ended;
        i32 first, third;
        std::vector<u32> motions;
        i32 phase_after, state_after;
    };
    // Phase 1 starts its motion without waiting; phases 2, 3 and 8 move only when the motion has
    // ended. A first or third motion of -1 sends the passenger back to her seat with 0x6004B, and
    // then the phase word keeps its old value, which is harmless to the row since the state has
    // left 15.
    const Case cases[] = {
        {1, false, 0x64000, 0x64002, {0x64000}, 2, 15},
        {1, true, -1, 0x64002, {0x6004B}, 1, 0},
        {2, false, 0x64000, 0x64002, {}, 2, 15},
        {2, true, 0x64000, 0x64002, {0x64001}, 3, 15},
        {3, false, 0x64000, 0x64002, {}, 3, 15},
        {3, true, 0x64000, 0x64002, {0x64002}, 8, 15},
        {3, true, 0x64000, -1, {0x6004B}, 3, 0},
        {8, false, 0x64000, 0x64002, {}, 8, 15},
        {8, true, 0x64000, 0x64002, {0x6004B}, 8, 0},
    };
    for (const Case& c : cases) {
        // One world serves all rows, so each row writes every word it depends on, the second
        // motion included.
        w.memory.put32(0x5C11B0, static_cast<u32>(c.first));
        w.memory.put32(0x5C11B4, 0x64001);
        w.memory.put32(0x5C11B8, static_cast<u32>(c.third));
        w.ended(c.ended);
        w.memory.put32(0x82F5B0, static_cast<u32>(c.phase));
        state(15);
        // Any value but 0 will do: it shows that going back to the seat clears the count and that
        // staying in state 15 leaves it.
        w.memory.put16(0x82F5A8, 55);  // idle frames, which the way back to seated clears
        const auto diff = test_support::GuestDiff::writable(w.memory);
        frame();
        EXPECT_EQ(w.motions(), c.motions) << c.phase << " " << c.ended;
        // The phase where it moves, or seated again with no idle frames.
        test_support::GuestWrites step;
        // The diff lists changed words only, so a phase that stays the same must not be expected
        // as a write.
        if (c.phase_after != c.phase) step.u32(0x82F5B0, static_cast<u32>(c.phase_after));
        if (c.state_after != 15) step.u32(kState, static_cast<u32>(c.state_after)).u16(0x82F5A8, 0);
        EXPECT_TRUE(diff.wrote(step)) << c.phase << " " << c.ended;
    }
}

TEST_F(Passenger, PlainControlAlternatesTwoIdleMotions) {
    w.memory.put32(0x5C11A8, 0x66000);
    w.memory.put32(0x5C11AC, 0x66001);
    state(10);
    w.ended(true);
    std::vector<u32> motions;
    for (int i = 0; i < 3; ++i) {
        // Cleared by hand, since this test calls the plain control and not the one that frame
        // runs.
        w.calls.clear();
        platform::race_robot_passenger_control_48ad60(*w.ctx, kWork);
        for (u32 m : w.motions()) motions.push_back(m);
    }
    // The first call gives two motions: leaving state 10 starts the seat motion 0x6004B, and as
    // that counts as ended the first idle motion follows at once. After that the two idle motions
    // take turns.
    EXPECT_EQ(motions, (std::vector<u32>{0x6004B, 0x66000, 0x66001, 0x66000}));
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(w.memory.u16(0x82F5A8), 3u);
}

// The voice queue and its scheduling.
struct Voices : Passenger {
    // Writes a voice record: voice, frames, priority, and a word at +12 that depends on the place.
    // In a table it is the number the line belongs to; in the queue it is the entry's state, 1 for
    // waiting and 2 for playing. Bytes +10 and +11 are left as they are.
    u32 record(u32 at, u32 voice, i32 frames, std::int16_t priority, i32 key = 0) {
        w.memory.put32(at, voice);
        w.memory.put32(at + 4, static_cast<u32>(frames));
        w.memory.put16(at + 8, static_cast<std::uint16_t>(priority));
        w.memory.put32(at + 12, static_cast<u32>(key));
        return at;
    }
    // The write index, where the next accepted voice goes.
    i32 written() const { return w.memory.i32(0x82F2E8); }
};

TEST_F(Voices, SevenWaitingRefuseAnEighth) {
    // Every entry a word of its own (frames of -1: nothing occupies the
    // queue), so that each store of an offer shows.
    for (u32 i = 0; i < 8; ++i)
        for (u32 o = 0; o < 16; o += 4) w.memory.put32(0x82F268 + 16 * i + o, o == 4 ? 0xFFFFFFFF : 0xA5A50000 + 16 * i + o);
    for (i32 i = 0; i < 8; ++i) {
        // The priority rises with each offer, so none is refused for waiting behind an equal one:
        // the eighth can fail only because the queue is full.
        const u32 e = record(kLists + 16 * static_cast<u32>(i), 100 + i, 30, static_cast<std::int16_t>(i + 1));
        test_support::GuestWrites offer;
        // One of the eight entries stays free. If the write index caught up with the read index, a
        // full queue would look like an empty one.
        if (i < 7) {
            const u32 entry = 0x82F268 + 16 * static_cast<u32>(i);
            offer.u32(entry, 100 + i).u32(entry + 4, 30).u16(entry + 8, static_cast<std::uint16_t>(i + 1)).u32(entry + 12, 1);
            offer.u32(0x82F2E8, static_cast<u32>(i + 1));
        }  // the eighth finds the queue full: nothing stored
        // A new snapshot per offer, so each diff shows one offer alone: four fields of one entry
        // and the index.
        const auto diff = test_support::GuestDiff::writable(w.memory);
        platform::race_robot_voice_queue_488130(*w.ctx, e);
        EXPECT_TRUE(diff.wrote(offer)) << i;
    }
}

TEST_F(Voices, EqualPriorityWaitsForTheLastEntrysFrames) {
    const u32 a = record(kLists, 1, 5, 3);
    const u32 b = record(kLists + 16, 2, 5, 3);
    platform::race_robot_voice_queue_488130(*w.ctx, a);
    const auto waits = test_support::GuestDiff::writable(w.memory);
    platform::race_robot_voice_queue_488130(*w.ctx, b);
    EXPECT_TRUE(waits.wrote(test_support::GuestWrites()));  // refused: nothing stored, the index stays 1
    // With no frames left in entry 0, an equal priority no longer has to wait, and the same record
    // is accepted as entry 1.
    w.memory.put32(0x82F268 + 4, 0);
    platform::race_robot_voice_queue_488130(*w.ctx, b);
    EXPECT_EQ(written(), 2);
    // The entry before write index 0 is entry 7.
    w.memory.put32(0x82F2E8, 0);
    // The read index is moved away so that the queue is not empty and not full. The refusal must
    // then come from entry 7, which has priority 10 and 4 frames left against a's priority of 3.
    w.memory.put32(0x82F2EC, 3);
    record(0x82F268 + 16 * 7, 9, 4, 10);
    const auto before_zero = test_support::GuestDiff::writable(w.memory);
    platform::race_robot_voice_queue_488130(*w.ctx, a);
    EXPECT_TRUE(before_zero.wrote(test_support::GuestWrites()));
    // Writing entry 7 wraps the write index to 0.
    w.memory.put32(0x82F2E8, 7);
    // Entry 6 comes before the write index now; without frames it does not hold a back.
    w.memory.put32(0x82F268 + 16 * 6 + 4, 0);
    platform::race_robot_voice_queue_488130(*w.ctx, a);
    EXPECT_EQ(written(), 0);
    EXPECT_EQ(w.memory.u32(0x82F268 + 16 * 7), 1u);
    EXPECT_EQ(w.memory.u32(0x82F268 + 16 * 7 + 12), 1u);
}

TEST_F(Voices, PendingPickOfThreeCandidates) {
    w.mode(3);
    // The conditions for an episode line: 0x82F258 set, four episodes counted, and the latch
    // 0x82F5A0 still 0.
    w.memory.put32(0x82F258, 1);
    w.memory.put32(0x82F228, 4);
    for (u32 i = 0; i < 3; ++i) {
        const u32 e = 0x654A30 + 24 * i;
        // -1 in all three number words makes a line fit any count, so the three records become
        // candidates rather than a direct match.
        record(e, 300 + i, 10, 1, -1);
        w.memory.put32(e + 16, 0xFFFFFFFF);
        w.memory.put32(e + 20, 0xFFFFFFFF);
    }
    w.memory.put16(0x654A30 + 72 + 8, 0x8000);
    w.answer(0x580F40, 7);  // 7 mod 3 = 1
    state(0);
    frame();
    EXPECT_EQ(voices(), std::vector<u32>{301});
    // The candidate count goes back to 0 after the pick, so the next scan starts fresh, and the
    // latch keeps this episode from speaking twice.
    EXPECT_EQ(w.memory.i32(0x82F328), 0);
    EXPECT_EQ(w.memory.u32(0x82F5A0), 1u);
    // An empty table is never scanned.
    w.memory.put32(0x82F5A0, 0);
    // With the end mark on the first record there is no candidate, so no remainder by 0 is taken
    // and the latch stays 0.
    w.memory.put16(0x654A30 + 8, 0x8000);
    frame();
    EXPECT_EQ(w.memory.u32(0x82F5A0), 0u);
    EXPECT_EQ(w.memory.i32(0x82F328), 0);
}

TEST_F(Voices, EpisodesCountAfter120Frames) {
    // The event is on for length frames and off for one. 118 frames are too few, 119 are the first
    // to count, and 125 show that an episode already counted is not counted again.
    for (i32 length : {118, 119, 125}) {
        // The same world runs all three lengths, so the count, the word at 0x82F344 and the
        // event's frames start from 0 each time.
        w.memory.put32(0x82F228, 0);
        w.memory.put32(0x82F344, 0);
        w.memory.put32(0x82F2F4, 0);
        for (i32 f = 0; f <= length; ++f) {
            w.memory.put32(kCar + 584, f < length ? 0x40 : 0);
            // Keeps the passenger seated, so that only the voice scheduling differs from frame to
            // frame.
            state(0);
            frame();
        }
        EXPECT_EQ(w.memory.i32(0x82F228), length == 118 ? 0 : 1) << length << ": one episode however long";
        EXPECT_EQ(w.memory.u32(0x82F2F4), 0u) << "cleared when the event ends";
        EXPECT_EQ(w.memory.u32(0x82F344), 0u);
    }
}

// The voices waiting in the queue, from the read index to the write index.
std::vector<u32> queued(const CharsWorld& x) {
    std::vector<u32> out;
    // The indices run round in a ring of eight, so the walk steps with & 7 and stops where both
    // are equal, which also covers an empty queue.
    for (i32 i = x.memory.i32(0x82F2EC); i != x.memory.i32(0x82F2E8); i = (i + 1) & 7)
        out.push_back(x.memory.u32(0x82F268 + 16 * static_cast<u32>(i)));
    return out;
}

// The stage lines of mode 1: race flag 3 arms the watch; the first frame
// after it with the car 41 sections past its mark offers the first line of
// the stage value and disarms it.
TEST_F(Voices, StageLinesAfterRaceFlagThree) {
    w.mode(1);
    // The stage value is 2. Of the three records the first is for stage 1 and two are for stage 2,
    // so the first match in table order is 501.
    w.answer(0x44C940, 2);
    record(0x6549E0, 500, 10, 1, 1);
    record(0x6549E0 + 16, 501, 10, 1, 2);
    record(0x6549E0 + 32, 502, 10, 1, 2);
    w.memory.put16(0x6549E0 + 48 + 8, 0x8000);
    w.answer(0x450160, 1);
    state(0);
    frame();
    EXPECT_EQ(w.memory.u32(0x82F374), 1u);
    EXPECT_TRUE(queued(w).empty());
    w.answer(0x450160, 0);
    // The distance is +608 less +606: 50 - 10 = 40 leaves the watch armed, 51 - 10 = 41 is enough.
    w.memory.put16(kCar + 606, 10);
    w.memory.put16(kCar + 608, 50);
    state(0);
    frame();
    EXPECT_EQ(w.memory.u32(0x82F374), 1u) << "40 sections are too few";
    EXPECT_TRUE(queued(w).empty());
    w.memory.put16(kCar + 608, 51);
    state(0);
    frame();
    EXPECT_EQ(w.memory.u32(0x82F374), 0u);
    // The queue takes the line and plays it in the same frame, since nothing else is waiting.
    EXPECT_EQ(voices(), std::vector<u32>{501});
    // No stage line to offer: the watch stays armed, nothing is queued.
    const i32 before = w.memory.i32(0x82F2E8);
    // The end mark on the first record empties the table. The watch is not used up by a search
    // that finds nothing.
    w.memory.put16(0x6549E0 + 8, 0x8000);
    w.memory.put32(0x82F374, 1);
    state(0);
    frame();
    EXPECT_EQ(w.memory.u32(0x82F374), 1u);
    EXPECT_EQ(w.memory.i32(0x82F2E8), before);
    // Another mode has no stage lines.
    w.mode(3);
    // Race flag 3 would arm the watch in mode 1; here it has to stay 0.
    w.answer(0x450160, 1);
    w.memory.put32(0x82F374, 0);
    state(0);
    frame();
    EXPECT_EQ(w.memory.u32(0x82F374), 0u);
}

// The episode lines by the episode count n: a line for n itself, a line
// for a closed range holding n, and open-ended lines gathered as
// candidates (at most eight) for one random pick.
TEST_F(Voices, EpisodeLinesByNumberRangeOrCandidates) {
    struct Line {
        // at is the episode number a line belongs to, or -1 for a line chosen by range; then lo
        // and hi bound it, and -1 for either leaves that side open.
        i32 at, lo, hi;
    };
    struct Case {
        const char* what;
        i32 n;
        std::vector<Line> lines;  // voices 600, 601, ...
        u32 pick;                 // the random number
        std::vector<u32> heard;
        i32 candidates_left;
        bool spoken = false;  // a line of this episode was offered already
    };
    // The table is read in order and the first direct match wins, whether a number or a closed
    // range: in the second row the range 1 to 3 comes before the line for 3. Open-ended lines are
    // gathered instead. With lines from 1, 4 and 3 and n = 3, the first and third are candidates
    // and 1 mod 2 selects 602. Nine open lines show the limit: 15 mod 8 = 7 gives 607, where nine
    // candidates would give 15 mod 9 = 6.
    const Case cases[] = {
        {"the line of its number", 3, {{2, 0, 0}, {3, 0, 0}, {3, 0, 0}}, 0, {601}, 0},
        {"a closed range holding it", 3, {{-1, 4, 6}, {-1, 1, 3}, {3, 0, 0}}, 0, {601}, 0},
        {"a range starting above it", 3, {{-1, 4, 6}, {2, 0, 0}}, 0, {}, 0},
        {"a range ending below it", 3, {{-1, 0, 2}, {4, 0, 0}}, 0, {}, 0},
        {"a range ending at it", 3, {{-1, 0, 3}}, 0, {600}, 0},
        {"the line of its number once the episode has spoken", 3, {{3, 0, 0}}, 0, {}, 0, true},
        {"open-ended lines from their low end", 3, {{-1, 1, -1}, {-1, 4, -1}, {-1, 3, -1}}, 1, {602}, 0},
        {"an open low end", 3, {{-1, -1, 5}}, 0, {600}, 0},
        {"at most eight candidates", 3,
         {{-1, 0, -1}, {-1, 0, -1}, {-1, 0, -1}, {-1, 0, -1}, {-1, 0, -1}, {-1, 0, -1}, {-1, 0, -1}, {-1, 0, -1}, {-1, 0, -1}},
         15, {607}, 0},
    };
    for (const Case& c : cases) {
        CharsWorld x;
        std::vector<std::uint8_t> l(1024);
        prepare(x, l);
        x.mode(4);
        x.memory.put32(0x82F258, 1);
        x.memory.put32(0x82F228, static_cast<u32>(c.n));
        // The latch set beforehand stands for an episode that has had its line; even an exact
        // match is then passed over.
        x.memory.put32(0x82F5A0, c.spoken ? 1 : 0);
        u32 e = 0x654A30;
        // Records of this table take 24 bytes, not 16, because of the range words at +16 and +20.
        for (std::size_t i = 0; i < c.lines.size(); ++i, e += 24) {
            x.memory.put32(e, 600 + static_cast<u32>(i));
            x.memory.put32(e + 4, 10);
            x.memory.put16(e + 8, 1);
            x.memory.put32(e + 12, static_cast<u32>(c.lines[i].at));
            x.memory.put32(e + 16, static_cast<u32>(c.lines[i].lo));
            x.memory.put32(e + 20, static_cast<u32>(c.lines[i].hi));
        }
        // e now points behind the last line, so the end mark goes there whatever the number of
        // lines.
        x.memory.put16(e + 8, 0x8000);
        x.answer(0x580F40, c.pick);
        platform::race_robot_passenger_control_489a90(*x.ctx, kWork);
        EXPECT_EQ(x.args_of(0x424940), c.heard) << c.what;
        EXPECT_EQ(x.memory.i32(0x82F328), c.candidates_left) << c.what;
        // The latch ends at 1 if a line was spoken now or before, and stays 0 when no line fitted.
        EXPECT_EQ(x.memory.u32(0x82F5A0), c.heard.empty() && !c.spoken ? 0u : 1u) << c.what;
    }
}

// The event-frame lines: the lines for the current frame count of a timed
// event, the first through one latch and the second through the other.
TEST_F(Voices, EventFrameLinesThroughTwoLatches) {
    w.mode(1);
    // The table is searched for this frame number: 701, 702 and 703 belong to frame 30, while 700
    // for frame 29 is passed over.
    w.memory.put32(0x82F2F4, 30);
    record(0x654B08, 700, 1, 1, 29);
    record(0x654B08 + 16, 701, 1, 1, 30);
    // A higher priority than 701, which still has its frames, so the queue accepts the second line
    // in the same frame.
    record(0x654B08 + 32, 702, 1, 2, 30);
    record(0x654B08 + 48, 703, 1, 3, 30);
    w.memory.put16(0x654B08 + 64 + 8, 0x8000);
    state(0);
    frame();
    EXPECT_EQ(voices(), std::vector<u32>{701});
    // Two lines and no third: each latch lets one line through, so 703 is not offered. 701 is the
    // head and already playing, but stays in the queue until its frames are gone.
    EXPECT_EQ(queued(w), (std::vector<u32>{701, 702}));
    EXPECT_EQ(w.memory.u32(0x82F240), 1u);
    EXPECT_EQ(w.memory.u32(0x82F5CC), 1u);
    // Both latches set: nothing more is offered.
    state(0);
    frame();
    EXPECT_EQ(w.memory.i32(0x82F2E8), 2);
}

// The scheduling waits while the course areas end under race flag 2.
TEST_F(Voices, NothingIsScheduledAtTheEndOfTheCourseAreas) {
    const u32 e = record(kLists, 42, 2, 1);
    platform::race_robot_voice_queue_488130(*w.ctx, e);
    // 0x100 has a low byte of 0, so the answer counts as no and the waiting voice is played.
    w.answer(0x44B7B0, 0x100);  // only the low byte counts
    w.answer(0x44FF10, 1);
    // Keeps the end phase away, so that race flag 2 acts on the voice scheduling alone.
    w.memory.put8(0x79FCAF, 0);
    state(0);
    frame();
    EXPECT_EQ(voices(), std::vector<u32>{42});
    w.answer(0x44B7B0, 1);
    // Marks the entry as waiting again. It would be played in the next frame if the scheduling
    // ran, so silence shows that the scheduling was held back.
    w.memory.put32(0x82F268 + 12, 1);
    state(0);
    frame();
    EXPECT_TRUE(voices().empty());
}

// A head at entry 7 whose frames run out moves the read index round to 0.
TEST_F(Voices, TheReadIndexWrapsAfterEntrySeven) {
    // State 2 marks the entry as playing, with one frame left. Read index 7 and write index 0 make
    // it the only entry in the queue.
    record(0x82F268 + 16 * 7, 5, 1, 1, 2);
    w.memory.put32(0x82F2EC, 7);
    w.memory.put32(0x82F2E8, 0);
    state(0);
    const auto diff = test_support::GuestDiff::writable(w.memory);
    frame();
    // The playing head loses its last frame and the read index goes round;
    // seated, the passenger counts an idle frame: nothing else.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(0x82F268 + 16 * 7 + 4, 0)
                               .u32(0x82F2EC, 0)
                               .u16(0x82F5A8, 1)));
    EXPECT_TRUE(voices().empty()) << "an entry already playing is not played again";
}

TEST_F(Voices, QueueHeadPlaysThenHoldsItsFrames) {
    const u32 e = record(kLists, 42, 2, 1);
    platform::race_robot_voice_queue_488130(*w.ctx, e);
    std::vector<u32> heard;
    std::vector<i32> reads;
    for (int f = 0; f < 4; ++f) {
        state(0);
        frame();
        for (u32 v : voices()) heard.push_back(v);
        reads.push_back(w.memory.i32(0x82F2EC));
    }
    EXPECT_EQ(heard, std::vector<u32>{42});
    // The voice starts in the first frame, which takes none of its 2 frames. The second and third
    // frames take one each, and the read index moves on in the third, the one that reaches 0.
    EXPECT_EQ(reads, (std::vector<i32>{0, 0, 1, 1}));
    // Skipped above a race manager count of 60.
    record(kLists + 16, 43, 2, 5);
    platform::race_robot_voice_queue_488130(*w.ctx, kLists + 16);
    // The new voice is in the queue and nothing plays before it, so only the count of 61 keeps it
    // from starting.
    w.answer(0x49B2D0, 61);
    frame();
    EXPECT_TRUE(voices().empty());
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
