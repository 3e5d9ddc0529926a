// The HUD's position switch, slipstream test and sector split, the course
// objects' events and race tables, and race variant 9, over stand-ins for
// every callee outside the set (and for the set's routines another family
// builds).
#include <bit>
#include <cmath>
#include <limits>
#include <map>

#include "race_setup_fixture.h"
#include "support/category_file_writer.h"
#include "support/race_attack_level_cases.h"

#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// Car i starts at kCars + 0x1100 * i, so car(1) is 0x0C401100. The tests reach fields by plain
// offsets from there, and the stride has to stay above the largest one used, 0xE68.
constexpr std::uint32_t kCars = 0x0C400000, kCarBytes = 0x1100;
constexpr std::uint32_t car(std::uint32_t i) { return kCars + kCarBytes * i; }

class RaceAttackTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x688B00, 0x100);
        f.block(0x79FB00, 0x200);
        f.block(0x6A6C00, 0x200);
        f.block(0x84D600, 0x400);  // kind words, lists, frame counter; the registry's headers
        f.block(0x84DF00, 0x20);
        f.block(0x842100, 0x200);
        f.block(0x686200, 0x100);
        f.block(0x780200, 0x100);
        f.block(0x799D00, 0x400);
        f.block(kCars, 16 * kCarBytes);
        // The words that point at the sixteen cars lie 60 bytes apart. The last is at 0x799D18 +
        // 60 * 15 = 0x79A09C, so the block at 0x799D00 needs nearly all of its 0x400 bytes.
        for (std::uint32_t i = 0; i < 16; ++i) f.put32(0x799D18 + 60 * i, car(i));
        f.image32(0x628304, {f32(0.18f)});
        f.image32(0x5DA050, {300, 8, 320, 20, 340, 8});
        // The entries count up from 10 except the one at index 7, which is 42 where 17 would
        // follow. A test that sees 42 knows that exactly this entry was looked up.
        f.image32(0x5DA068, {10, 11, 12, 13, 14, 15, 16, 42, 18});
        f.image32(0x619A34, {f32(33.5f)});
        f.image32(0x5B43C8, {f32(0.95f)});
        f.image(0x5C51F0, {'R', 'A', '.', 'b', 'i', 'n', 0});
        const float factors[7] = {0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f};
        for (std::uint32_t r = 0; r < 7; ++r) putf(0x686274 + 4 * r, factors[r]);
        // The word at index 1 of the table at 0x686298. The load test expects this pointer as the
        // first argument of the category lookup at 0x4F1A90.
        f.put32(0x686298 + 4, kName);
        f.stand_in_event_close(from_answers());
        // These callees leave their arguments on the stack for the caller to drop, hence 0 popped
        // bytes, and return 0 until a test sets an answer.
        for (const std::uint32_t a : {0x450670u, 0x4BA3A0u, 0x424940u, 0x440110u, 0x43F940u, 0x4659F0u,
                                      0x4F12A0u, 0x4F1A90u, 0x4F1BA0u, 0x4B0330u, 0x44C940u, 0x505CA0u, 0x4BBC70u,
                                      0x465970u, 0x44B780u, 0x47D950u, 0x47DA40u, 0x477290u, 0x46C8A0u, 0x5801A7u})
            quiet(a, 0);
        // This callee removes its own arguments: 44 bytes are the eleven words that the result
        // message test compares. A wrong count here would leave the caller's stack pointer off
        // after the call.
        quiet(0x465860, 44);
    }
    TranslatedFixture::Answer from_answers() {
        return [this](TranslatedFixture&, const PcRaceCall& c) {
            // The lookup uses find because indexing the map would insert a zero entry for each
            // address asked.
            const auto it = answers.find(c.address);
            return it == answers.end() ? 0u : it->second;
        };
    }
    void quiet(std::uint32_t a, std::uint32_t pops) { f.stand_in(a, pops, from_answers()); }
    TranslatedFixture::Result run(std::uint32_t routine, std::vector<std::uint32_t> args = {},
                                  std::uint32_t eax = 0) {
        // The call log is emptied first, so a check after run sees the calls of that one run and
        // indexes such as f.calls[0] count from its start.
        f.calls.clear();
        const auto r = f.run(routine, 0, args, eax);
        // The routines run through this helper must leave their arguments to the caller, so none
        // may report removed bytes.
        EXPECT_EQ(r.removed, 0u);
        return r;
    }
    std::vector<std::uint32_t> addresses() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls) out.push_back(c.address);
        return out;
    }

    // Only the value of this pointer matters: the tests compare it and put no text behind it.
    static constexpr std::uint32_t kName = 0x0C500000;
    std::map<std::uint32_t, std::uint32_t> answers;
};

// ---- HUD ------------------------------------------------------------------------

TEST_F(RaceAttackTest, PositionSwitchAndSlipstream) {
    EXPECT_EQ(run(0x4B8DE0, {5}).eax, 5u);
    EXPECT_EQ(f.u32(0x688B3C), 5u);
    // The second call with 0 shows that the word is overwritten, not merely set or combined with
    // the 5 already there.
    EXPECT_EQ(run(0x4B8DE0, {0}).eax, 0u);
    EXPECT_EQ(f.u32(0x688B3C), 0u);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both bounds are exclusive: the strength must be above 0.18 and the angle strictly between
    // -1500 and 1500. So 0.19 with 1499 is inside, while 0.18 with 0 and 0.19 with 1500 are not. A
    // NaN strength compares as unordered and has to come out as outside.
    const struct {
        float strength;
        std::int16_t angle;
        std::uint32_t in;
    } cases[] = {{0.18f, 0, 0},   {0.19f, 1499, 1}, {0.19f, -1499, 1}, {0.19f, 1500, 0},
                 {0.19f, -1500, 0}, {nan, 0, 0},     {nan, 1499, 0},    {0.18f, -1499, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.strength << " " << c.angle);
        putf(car(1) + 0xE68, c.strength);
        // The angle is a signed 16-bit field; -1499 is stored as 0xFA25. A routine that read it
        // unsigned would see 64037 and fail the negative cases.
        f.memory.put16(car(1) + 0x162, static_cast<std::uint16_t>(c.angle));
        // EAX starts with all bits set, so a routine that wrote only its low byte would return
        // 0xFFFFFF01 and not the whole-word 1 expected here.
        EXPECT_EQ(run(0x4B8EF0, {car(1)}, 0xFFFFFFFF).eax, c.in);
        EXPECT_TRUE(f.calls.empty());
    }
}

TEST_F(RaceAttackTest, SectorSplitActsAtBannerThreeHundredOnly) {
    // The neighbours 299 and 301 tell an exact comparison with 300 from a greater-or-less test.
    for (const std::uint32_t banner : {299u, 300u, 301u}) {
        SCOPED_TRACE(banner);
        answers = {{0x450670, banner}, {0x424940, 0x5E5E}};
        const auto r = run(0x4BA790);
        if (banner != 300) {
            EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{0x450670}));
            // On the early way out nothing touches EAX after the first callee, so the banner
            // number itself comes back.
            EXPECT_EQ(r.eax, banner);
            continue;
        }
        EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{0x450670, 0x4BA3A0, 0x424940}));
        EXPECT_EQ(f.calls[2].args[0], 93u);
        // On the full path the result is what the last callee, 0x424940, left in EAX.
        EXPECT_EQ(r.eax, 0x5E5Eu);
    }
}

// ---- Course objects and race tables ---------------------------------------------------

TEST_F(RaceAttackTest, CloseAsksOnlyTheRunningCourseObjectEvents) {
    // One state byte per event, indexed by slot number from 0x79FB48. Slots 307 and 348 hold the
    // running value 2 just outside the range 308 to 347, so a loop bound that is off by one asks
    // for a slot too many.
    f.put8(0x79FB48 + 307, 2);  // outside the course objects
    f.put8(0x79FB48 + 308, 2);
    f.put8(0x79FB48 + 309, 1);  // open pending
    f.put8(0x79FB48 + 310, 3);  // running with an open pending
    f.put8(0x79FB48 + 311, 4);  // closing
    // 0x0A is 2 with bit 3 added and still counts as running, while 3, which also has bit 1 set,
    // does not. The check is thus neither a plain comparison with 2 nor a test of one bit.
    f.put8(0x79FB48 + 312, 0x0A);
    f.put8(0x79FB48 + 347, 2);
    f.put8(0x79FB48 + 348, 2);
    run(0x4F0BA0);
    std::vector<std::uint32_t> slots;
    for (const PcRaceCall& c : f.calls) {
        EXPECT_EQ(c.address, 0x4401D0u);
        slots.push_back(c.args[0]);
    }
    EXPECT_EQ(slots, (std::vector<std::uint32_t>{308, 312, 347}));
    EXPECT_EQ(f.u8(0x79FB48 + 309), 1u);  // the stand-in changes nothing
}

TEST_F(RaceAttackTest, OpenArmsTheObjectsSlotThroughItsOwnArgumentWords) {
    // Kind 1's list: the holder word, the list, object 3 of type 7.
    constexpr std::uint32_t kHolder = 0x84D800, kList = 0x84D840;
    // The list is reached through two pointers: the word at 0x84D6CC + 4 * kind gives the holder,
    // and the holder gives the list. Entries are 40 bytes long with the type word at 0x1C.
    f.put32(0x84D6CC + 4, kHolder);
    f.put32(kHolder, kList);
    f.put32(kList + 0x1C + 40 * 3, 7);
    // The neighbouring object has another type, so an index off by one would pass 11 from the type
    // table and not 42.
    f.put32(kList + 0x1C + 40 * 2, 1);
    answers[0x440110] = 0x4A4A;
    const auto r = run(0x4F0D70, {3, 1}, 0x1234);
    ASSERT_EQ(addresses(), (std::vector<std::uint32_t>{0x440110}));
    // The slot is the first slot of the kind plus the object number. Kind 1 has the pair 320, 20
    // in the table at 0x5DA050, so object 3 gives 320 + 3 = 323.
    EXPECT_EQ(f.calls[0].args[0], 323u);
    EXPECT_EQ(f.calls[0].args[1], 42u);
    EXPECT_EQ(r.eax, 0x4A4Au);

    // A kind without a list arms nothing.
    const auto none = run(0x4F0D70, {3, 2}, 0x1234);
    EXPECT_TRUE(f.calls.empty());
    // EAX entered as 0x1234, so the 0 must have been set by the routine.
    EXPECT_EQ(none.eax, 0u);
}

TEST_F(RaceAttackTest, TableAccessors) {
    f.put32(0x6A6CE0, 0xA0);
    // Index 65 lies at 0x6A6CE0 + 260 = 0x6A6DE4. Checking it beside index 0 shows that the index
    // is scaled by four and not cut short.
    f.put32(0x6A6CE0 + 4 * 65, 0xA65);
    f.put32(0x84D6C0 + 8, 0xC2);
    f.put32(0x84DF00, 0xF00);
    f.put32(0x84DF0C, 17);
    EXPECT_EQ(run(0x4EF880, {0}).eax, 0xA0u);
    EXPECT_EQ(run(0x4EF880, {65}).eax, 0xA65u);
    EXPECT_EQ(run(0x4F0650, {2}).eax, 0xC2u);
    EXPECT_EQ(run(0x4F2B00).eax, 0xF00u);
    EXPECT_EQ(run(0x4F2B10).eax, 17u);
    f.put32(0x84D8E0, 9);
    EXPECT_EQ(run(0x4F0DB0).eax, 9u);
    // The setter stores its argument over the 9 and returns it. The stale 0x55 in EAX, here and in
    // the read that follows, shows that the whole register is replaced.
    EXPECT_EQ(run(0x4F0DC0, {0}, 0x55).eax, 0u);
    EXPECT_EQ(f.u32(0x84D8E0), 0u);
    EXPECT_EQ(run(0x4F0DB0, {}, 0x55).eax, 0u);
}

// ---- Race attack ------------------------------------------------------------------

constexpr std::uint32_t kState = 0x8421C0, kStartFlag = 0x8421C4, kCount = 0x8421CC, kFirst = 0x8421D0,
                        kCurrent = 0x8421D4, kLevel = 0x8421D8, kCountdown = 0x842280, kIndex = 0x686254,
                        kGoal = 0x686258, kLast = 0x68625C, kFileData = 0x0C600000;

class VariantNineTest : public RaceAttackTest {
protected:
    void SetUp() override {
        RaceAttackTest::SetUp();
        f.block(kFileData, 0x1000);
        // Two race records: starting at 30 with the course's goal, at 17
        // with its own goal.
        std::vector<std::uint8_t> records(2 * 76, 0);
        const auto word = [&](std::uint32_t r, std::uint32_t at, std::uint32_t v) {
            // Guest words are little-endian, so the lowest byte goes first: 400 becomes 0x90,
            // 0x01, 0, 0. Records are 76 bytes long.
            for (std::uint32_t b = 0; b < 4; ++b) records[76 * r + at + b] = static_cast<std::uint8_t>(v >> (8 * b));
        };
        word(0, 20, 30);
        // A goal of 0xFFFFFFFF in the record means that the goal is worked out from the course's
        // value.
        word(0, 24, 0xFFFFFFFF);
        word(1, 20, 17);
        word(1, 24, 400);
        plan.categories.push_back({0x1234ABCD, 2, records, {}});
        file = test_support::write_category_file(plan);
        f.stand_in(0x4F12A0, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            // A refused load returns before it writes anything. The check that a refusal changes
            // no guest memory relies on this.
            if (!loads) return 0u;
            fx.write(kFileData, file);
            // The loader describes the file in four words at its second argument. In these tests
            // that is 0x8421B0, so the last word ends right before the state word at 0x8421C0.
            fx.put32(c.args[1], kFileData);
            fx.put32(c.args[1] + 4, kFileData);
            fx.put32(c.args[1] + 8, 3);
            fx.put32(c.args[1] + 12, static_cast<std::uint32_t>(file.size()));
            return 1u;
        });
        f.stand_in(0x4F1A90, 0, [this](TranslatedFixture&, const PcRaceCall&) { return records_at(); });
        f.stand_in(0x4F1BA0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 2u; });
        // The course's value, from which the goal is ten less: 150 gives the 140 checked after the
        // load. The finish also sets a countdown of 150, but does not call 0x44B780, so that
        // number is its own.
        answers[0x44B780] = 150;
    }
    std::uint32_t records_at() const {
        return kFileData + static_cast<std::uint32_t>(test_support::category_records_start(plan));
    }
    // The position is a signed 16-bit field of car 0, and the tests use negative values too.
    void position(std::int16_t p) { f.memory.put16(car(0) + 100, static_cast<std::uint16_t>(p)); }
    void frame() { run(0x4B0590); }

    test_support::CategoryFilePlan plan;
    std::vector<std::uint8_t> file;
    bool loads = true;
};

TEST_F(VariantNineTest, InitThenTheStatesOfOneRace) {
    // The filler makes untouched words visible: where the table below expects 0xEEEEEEEE, init
    // must not write.
    f.write(0x8421A0, std::vector<std::uint8_t>(0x40, 0xEE));
    answers[0x43F940] = 0x909;
    EXPECT_EQ(run(0x4B0400).eax, 0x909u);
    EXPECT_EQ(f.calls_to(0x43F940).at(0).args[0], 9u);
    const std::uint32_t expected[] = {0, 0, 1, 0xEEEEEEEE, 0, 0, 1, 0xEEEEEEEE, 1, 0, 0, 0, 0, 0, 0};
    for (std::uint32_t i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        // Entry 9 is the start flag at 0x8421C4. Init clears one byte of it and leaves the filler
        // in the other three, so it can't be compared as a word.
        if (i == 9)
            EXPECT_EQ(f.u8(0x8421C4), 0u);
        else
            EXPECT_EQ(f.u32(0x8421A0 + 4 * i), expected[i]);
    }
    EXPECT_EQ(f.u32(kIndex), 0xFFFFFFFFu);
    // Six words, from 0x68625C to 0x686270: the last place and the five after it, which the finish
    // indexes by rank.
    for (std::uint32_t a = kLast; a <= 0x686270; a += 4) EXPECT_EQ(f.u32(a), 7u);

    // The rows are consecutive frames of one race. Each starts in the state that the row before it
    // left, so rows can't be reordered or dropped alone. The call list begins with 0x4659F0
    // throughout, and the goal and thresholds follow from the first record.
    const struct Step {
        const char* what;
        std::int16_t position;
        bool loads;
        std::uint32_t state;
        std::vector<std::uint32_t> calls;
    } steps[] = {
        {"state 1 moves on", 0, true, 2, {0x4659F0}},
        {"the file refused", 0, false, 2, {0x4659F0, 0x4F12A0}},
        {"the file loaded", 0, true, 3, {0x4659F0, 0x4F12A0, 0x4F1A90, 0x4F1BA0, 0x44B780}},
        {"not under way", 0, true, 3, {0x4659F0}},
        {"under way", 1, true, 4, {0x4659F0, 0x47D950}},
        {"before the start threshold", 22, true, 4, {0x4659F0}},
        {"at the start threshold", 23, true, 5, {0x4659F0, 0x4B0330}},
        {"racing", 139, true, 5, {0x4659F0}},
        {"at the goal", 140, true, 6, {0x4659F0, 0x44C940, 0x47DA40}},
        {"the pause", 140, true, 6, {0x4659F0}},
    };
    // The rank that the finish asks for. It picks the word where the place is stored: rank 2 gives
    // 0x686260 + 4 * 2 = 0x686268.
    answers[0x44C940] = 2;
    f.put8(car(0) + 3126, 3);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        loads = s.loads;
        position(s.position);
        frame();
        EXPECT_EQ(addresses(), s.calls);
        EXPECT_EQ(f.u32(kState), s.state);
        EXPECT_EQ(f.calls.at(0).ecx, 0x8421E0u);
        if (std::string(s.what) == "the file refused") {
            // The index has gone from 0xFFFFFFFF to 0 although the load failed. The retry must not
            // advance it again, as the finish further down still counts this race as index 0.
            EXPECT_EQ(f.u32(kIndex), 0u);
            EXPECT_EQ(f.u32(kCurrent), 0u);
        }
        if (std::string(s.what) == "the file loaded") {
            EXPECT_EQ(f.calls[1].args[0], 0x5C51F0u);
            EXPECT_EQ(f.calls[1].args[1], 0x8421B0u);
            EXPECT_EQ(f.calls[1].args[2], 1u);
            EXPECT_EQ(f.calls[2].args[0], kName);
            EXPECT_EQ(f.u32(kFirst), records_at());
            EXPECT_EQ(f.u32(kCount), 2u);
            EXPECT_EQ(f.u32(kCurrent), records_at());
            // 140 is the course's 150 less 10. The result goes to the goal word alone; the record
            // keeps its 0xFFFFFFFF.
            EXPECT_EQ(f.u32(kGoal), 140u);
            EXPECT_EQ(f.u32(records_at() + 24), 0xFFFFFFFFu);
        }
        if (std::string(s.what) == "under way") {
            EXPECT_EQ(f.calls[1].args[0], records_at());
        }
        if (std::string(s.what) == "at the start threshold") {
            EXPECT_EQ(f.u8(kStartFlag), 1u);
            // With a countdown of 1 the start flag lasts until the next frame, which brings it to
            // 0 and clears the flag.
            EXPECT_EQ(f.u32(kCountdown), 1u);
        }
        if (std::string(s.what) == "racing") {
            EXPECT_EQ(f.u8(kStartFlag), 0u);  // the countdown ran out
        }
        if (std::string(s.what) == "at the goal") {
            EXPECT_EQ(f.u32(kLevel), 0u);  // race index 0 moves no level
            EXPECT_EQ(f.u32(0x686260 + 8), 3u);
            EXPECT_EQ(f.u32(kLast), 3u);
            EXPECT_EQ(f.u32(kCurrent), 0u);
            EXPECT_EQ(f.u32(kCountdown), 150u);
        }
    }
    // The pause runs out: the result message of the level, none for 0.
    for (const std::uint32_t level : {0u, 2u}) {
        // The state is forced with a countdown of 1, so this frame is the last of the pause and
        // there is no need to run 150 of them.
        f.put32(kState, 6);
        f.put32(kLevel, level);
        f.put32(kCountdown, 1);
        frame();
        const std::vector<std::uint32_t> shown = {0x4659F0, 0x465860, 0x465970};
        EXPECT_EQ(addresses(), level == 0 ? std::vector<std::uint32_t>{0x4659F0} : shown);
        if (level != 0) {
            // The message number is 0x2B003F plus the level, here 0x2B003F + 2.
            EXPECT_EQ(f.calls[1].args[0], 0x2B0041u);
        }
        EXPECT_EQ(f.u32(kState), 3u);
    }
    // A state the control does not know goes to 3.
    for (const std::uint32_t s : {0u, 7u, 0xFFFFFFFFu}) {
        f.put32(kState, s);
        frame();
        EXPECT_EQ(f.u32(kState), 3u);
    }
}

TEST_F(VariantNineTest, StartThresholdFromTheRecordsStart) {
    // The race starts at the record's start less 7, but not before position 10. A start of 30
    // gives 23 and 17 gives 10; -40 would give -47 and is held at 10, so position 9 still waits.
    const struct {
        std::int32_t start;
        std::int16_t position;
        std::uint32_t state;
    } cases[] = {{17, 9, 4}, {17, 10, 5}, {5, 10, 5}, {30, 22, 4}, {30, 23, 5}, {-40, 10, 5}, {-40, 9, 4}};
    constexpr std::uint32_t kRecord = kFileData + 0x800;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " at " << c.position);
        f.put32(kRecord + 20, static_cast<std::uint32_t>(c.start));
        f.put32(kCurrent, kRecord);
        // An earlier case may have moved on to state 5, so the state is put back each time.
        f.put32(kState, 4);
        position(c.position);
        frame();
        EXPECT_EQ(f.u32(kState), c.state);
    }
}

TEST_F(VariantNineTest, ResultLevelByPlace) {
    for (const auto& c : test_support::kRaceAttackLevelCases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " place " << c.place);
        f.put32(kState, 5);
        // Index 1 is an ordinary race. Index 0 would leave the level alone and index 10 would take
        // the restart path.
        f.put32(kIndex, 1);
        f.put32(kGoal, 0);
        f.put32(kCurrent, kFileData);
        f.put32(kLevel, c.level);
        f.put8(car(0) + 3126, static_cast<std::uint8_t>(c.place));
        // The positions the finish stores, and the countdown it sets.
        for (std::uint32_t at = kLast; at <= kLast + 4 * 5; at += 4) f.put32(at, 0xA5A5A5A5);
        f.put32(kCountdown, 0);
        // Position 5 is past the goal of 0, so the finish happens in this one frame.
        position(5);
        // The snapshot comes after all the setup, so only what the frame itself changes is
        // compared.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        frame();
        // The place at the last race's word and at the stage rank's (0,
        // the rank's stand-in); the record cleared; the message's wait.
        test_support::GuestWrites w;
        w.u32(kLast, c.place).u32(kLast + 4, c.place).u32(kCurrent, 0).u32(kCountdown, 150).u32(kState, 6);
        if (c.after != c.level) w.u32(kLevel, c.after);
        EXPECT_TRUE(diff.wrote(w));
    }
}

TEST_F(VariantNineTest, TheTenthRaceRestartsAtIndexThreeWithoutAMessage) {
    f.put32(kState, 5);
    f.put32(kIndex, 10);
    f.put32(kGoal, static_cast<std::uint32_t>(-10));  // a course without a value
    f.put32(kCurrent, kFileData);
    f.put8(kStartFlag, 1);
    f.write(kStartFlag + 1, {0xA5, 0xA5, 0xA5});  // the flag is a byte
    for (std::uint32_t at = kLast; at <= kLast + 4 * 5; at += 4) f.put32(at, 0xA5A5A5A5);
    // The goal is reached when the position equals it, and the comparison is signed: -10 finishes
    // here, while -11 below falls short.
    position(-10);
    auto diff = test_support::GuestDiff::writable(f.memory);
    frame();
    // Place 0 stored and the level raised as at any race; the state, the
    // countdown and the message left.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kLast, 0)
                               .u32(kLast + 4, 0)
                               .u32(kLevel, 1)
                               .u32(kCurrent, 0)
                               .u32(kIndex, 3)
                               .u8(kStartFlag, 0)));
    EXPECT_TRUE(f.calls_to(0x465860).empty());
    // Short of the goal and under a positive countdown, the start flag stays.
    f.put32(kCountdown, 5);
    f.put8(kStartFlag, 1);
    position(-11);
    diff = test_support::GuestDiff::writable(f.memory);
    frame();
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kCountdown, 4))) << "the start flag stays";
}

TEST_F(VariantNineTest, ResultMessagesOfLevelsOneToThree) {
    for (const std::uint32_t level : {0u, 1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(level);
        f.put32(kLevel, level);
        answers[0x465970] = 0xC0;
        const auto r = run(0x4B01E0, {}, 0x77);
        if (level == 0 || level > 3) {
            EXPECT_TRUE(f.calls.empty());
            // Without a message EAX holds the level less 3, wrapped to 32 bits: level 0 gives
            // 0xFFFFFFFD and level 4 gives 1.
            EXPECT_EQ(r.eax, level - 3);
            continue;
        }
        ASSERT_EQ(addresses(), (std::vector<std::uint32_t>{0x465860, 0x465970}));
        // The eleven argument words of the message call, in stack order. Only the first depends on
        // the level, running from 0x2B0040 to 0x2B0042.
        const std::vector<std::uint32_t> want = {0x2B003F + level, 0xFFFFFFFF, 0xFFFFFFFF, 10, 3, 0, 0,
                                                 f32(1.0f), f32(1.0f), f32(1.0f), 0};
        EXPECT_EQ(std::vector<std::uint32_t>(f.calls[0].args, f.calls[0].args + 11), want);
        EXPECT_EQ(f.calls[0].ecx, 0x8421E0u);
        EXPECT_EQ(f.calls[1].ecx, 0x8421E0u);
        EXPECT_EQ(r.eax, 0xC0u);
    }
}

TEST_F(VariantNineTest, RivalStartSpeed) {
    putf(car(0) + 452, 70.3f);
    f.put32(kState, 4);
    auto r = run(0x4B01A0, {f32(12.25f), 2});
    // One value is left on the x87 stack: a single push moves the top from 0 to 7.
    EXPECT_EQ(r.fpu_top, 7u);
    // Before state 5 the constant at 0x619A34 is returned and the passed speed ignored. In state 5
    // the start flag decides between the passed speed and a share of car 0's.
    EXPECT_EQ(static_cast<float>(r.st0), 33.5f);
    EXPECT_EQ(r.eax, 4u);
    f.put32(kState, 5);
    r = run(0x4B01A0, {f32(12.25f), 2});
    EXPECT_EQ(static_cast<float>(r.st0), 12.25f);
    // Only the low byte is compared, because it carries the start flag and the rest of EAX is not
    // promised.
    EXPECT_EQ(r.eax & 0xFF, 0u);
    f.put8(kStartFlag, 1);
    for (std::uint32_t rank = 0; rank < 7; ++rank) {
        SCOPED_TRACE(rank);
        r = run(0x4B01A0, {f32(12.25f), rank});
        const float factor = fl(0x686274 + 4 * rank) + 0.95f;  // rounded to single first
        // The bits are compared because a difference in the last place matters. For rank 2 the
        // factor is 0.4 + 0.95 = 1.35, and 1.35 * 70.3 is about 94.905.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(r.st0)), f32(factor * 70.3f));
        EXPECT_EQ(r.eax, rank);
        EXPECT_EQ(r.fpu_top, 7u);
    }
    // A speed at which the sum's rounding shows: 1.35 rounded first gives
    // 67.5270004, the unrounded sum 67.5269928.
    putf(car(0) + 452, 50.0199966f);
    r = run(0x4B01A0, {f32(12.25f), 2});
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(r.st0)), f32(67.5270004f));
}

TEST_F(VariantNineTest, LoadRefusedAndLoaded) {
    constexpr std::uint32_t kFileRecord = 0x8421B0;  // where the loader describes the file
    loads = false;
    f.put32(kFirst, 0x5A5A5A5A);
    f.put32(kCount, 9);
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = run(0x4B02D0, {1}, 0x12345678);
    // A refusal clears all of EAX, while success promises only the low byte, which is why the
    // later checks mask it.
    EXPECT_EQ(r.eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a refused load";
    loads = true;
    f.put32(kCount, 9);
    diff = test_support::GuestDiff::writable(f.memory);
    r = run(0x4B02D0, {1}, 0x12345678);
    EXPECT_EQ(r.eax & 0xFF, 1u);
    // The file and its record as the loader's stand-in lays them, then the
    // records and their count.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .bytes(kFileData, file)
                               .u32(kFileRecord, kFileData)
                               .u32(kFileRecord + 4, kFileData)
                               .u32(kFileRecord + 8, 3)
                               .u32(kFileRecord + 12, static_cast<std::uint32_t>(file.size()))
                               .u32(kFirst, records_at())
                               .u32(kCount, 2)));
    // A category the file lacks keeps the count.
    f.stand_in(0x4F1A90, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    f.put32(kCount, 9);
    diff = test_support::GuestDiff::writable(f.memory);
    r = run(0x4B02D0, {1});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    // The loader lays down the same bytes as in the run before, so the file and its description
    // show no change. The null record pointer is stored, and 0x4F1BA0 is not asked for a count.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kFirst, 0))) << "the count kept";
    EXPECT_TRUE(f.calls_to(0x4F1BA0).empty());
}

TEST_F(VariantNineTest, StartAndAccessors) {
    answers[0x47D950] = 0xAB;
    // With no current record the routine returns 0 and calls nothing. Once one is set, it is
    // passed to 0x47D950 and that answer comes back.
    EXPECT_EQ(run(0x4B02B0).eax, 0u);
    EXPECT_TRUE(f.calls.empty());
    f.put32(kCurrent, kFileData);
    EXPECT_EQ(run(0x4B02B0).eax, 0xABu);
    EXPECT_EQ(f.calls.at(0).args[0], kFileData);
    f.put32(kLast, 4);
    f.put32(kGoal, 0x321);
    EXPECT_EQ(run(0x4B00F0).eax, 4u);
    EXPECT_EQ(run(0x4B02A0).eax, 0x321u);
}

TEST_F(VariantNineTest, ModelMarksOfEveryRecordAndItsEntries) {
    constexpr std::uint32_t kRecords = kFileData + 0x100, kList = kFileData + 0x400, kFlags = kFileData + 0x800;
    f.put32(kFirst, kRecords);
    f.put32(kCount, 2);
    // The list pointer sits at offset 52 of the record. Entries are 40 bytes long, start with an
    // id byte, and end at a word of 0xFFFFFFFF.
    f.put32(kRecords + 52, kList);  // three entries, then the end
    f.put8(kList, 4);
    f.put8(kList + 40, 9);
    f.put8(kList + 80, 30);
    f.put32(kList + 120, 0xFFFFFFFF);
    // The byte that gets marked is the one this callee returns, not the id. Ids 4, 9 and 30
    // therefore mark 5, 10 and 29.
    f.stand_in(0x46C8A0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] == 30 ? 29u : c.args[0] + 1; });
    f.write(kFlags, std::vector<std::uint8_t>(32, 0xA5));  // so that a mark wider than its byte shows
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(0x4B0390, {kFlags}).eax, 2u);
    // The second record has a null list, so its call to 0x477290 is followed by no entry lookups.
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{0x477290, 0x46C8A0, 0x46C8A0, 0x46C8A0, 0x477290}));
    EXPECT_EQ(f.calls[0].args[0], kFlags);
    EXPECT_EQ(f.calls[0].args[1], kRecords);
    EXPECT_EQ(f.calls[4].args[1], kRecords + 76);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kFlags + 5, 1).u8(kFlags + 10, 1).u8(kFlags + 29, 1)));
    // The count is read again after each record: one that grows is followed.
    f.stand_in(0x477290, 0, [](TranslatedFixture& fx, const PcRaceCall&) {
        if (fx.u32(kCount) < 3) fx.put32(kCount, fx.u32(kCount) + 1);
        return 0u;
    });
    f.put32(kRecords + 52, 0);
    EXPECT_EQ(run(0x4B0390, {kFlags}).eax, 3u);
    EXPECT_EQ(f.calls_to(0x477290).size(), 3u);
}

TEST_F(VariantNineTest, DisplayDrawsRivalAndRoadMarkers) {
    constexpr std::uint32_t kRecord = kFileData + 0x100;
    f.put32(0x78026C, 16);
    f.put32(kRecord + 20, 30);
    f.put32(kGoal, 140);
    // Places left at 0 would make all these cars candidates for the first marker. With 9 they are
    // out of the way, and the next lines choose the ones that count.
    for (std::uint32_t i = 1; i < 16; ++i) f.put8(car(i) + 3126, 9);
    f.put8(car(4) + 3126, 0);
    f.put8(car(2) + 3126, 2);
    f.put8(car(7) + 3126, 2);  // a second car at 2 gets no marker
    answers[0x4BBC70] = 0x4BB;
    // The marker sprites by language, language 1.
    f.image32(0x64A9E8, {0x50, 0x51, 0x52});
    f.image32(0x64AA00, {0x60, 0x61, 0x62});
    quiet(0x4493C0, 0);
    answers[0x4493C0] = 1;
    // Reads the log of the latest run, so it has to be called before the next run clears it.
    const auto markers = [this] {
        std::vector<std::vector<std::uint32_t>> out;
        for (const PcRaceCall& c : f.calls)
            if (c.address == 0x505CA0)
                out.push_back({c.ecx, c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]});
        return out;
    };
    // State 5 with no current record: the rival markers alone, kinds 5 and 7.
    f.put32(kState, 5);
    run(0x4B0790);
    const auto rivals = f.calls_to(0x4BBC70);
    ASSERT_EQ(rivals.size(), 2u);
    EXPECT_EQ(rivals[0].args[0], car(0));
    // The kind is the place plus 5: place 0 gives 5 and place 2 gives 7. No car is at place 1, so
    // kind 6 is missing. The rival's car is passed in EDI, with car 0 as the stack argument.
    EXPECT_EQ(rivals[0].args[1], 5u);
    EXPECT_EQ(rivals[0].edi, car(4));
    EXPECT_EQ(rivals[1].args[1], 7u);
    EXPECT_EQ(rivals[1].edi, car(2));
    EXPECT_TRUE(markers().empty());
    // With a record: the start marker, and while racing the goal's.
    f.put32(kCurrent, kRecord);
    run(0x4B0490);
    auto m = markers();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0][0], 0x7F9460u);
    EXPECT_EQ(m[0][1], 30u);
    EXPECT_EQ(m[0][2], 0x51u);  // the current language's start sprite
    EXPECT_EQ(m[1][0], 0x7F9460u);
    EXPECT_EQ(m[1][1], 140u);
    EXPECT_EQ(m[1][2], 0x61u);
    EXPECT_EQ((std::vector<std::uint32_t>{m[0][3], m[0][4], m[0][5]}),
              (std::vector<std::uint32_t>{0, f32(1.0f), f32(1.0f)}));
    f.put32(kState, 4);
    run(0x4B0490);
    m = markers();
    // State 4 still waits for the start, so the goal marker and the rival markers are left out.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(f.calls_to(0x4BBC70).empty());
    // Outside the race, or in states 0 to 2 and 6, nothing.
    for (const auto& [race, state] : {std::pair{15u, 5u}, std::pair{16u, 2u}, std::pair{16u, 6u}}) {
        f.put32(0x78026C, race);
        f.put32(kState, state);
        run(0x4B0490);
        EXPECT_TRUE(f.calls.empty());
    }
    // A language past the six: the lookups read on, the start's model from
    // the goal table's first word and the goal's from the word after that
    // table (the native display refuses this index).
    f.put32(0x78026C, 16);
    f.put32(kState, 5);
    f.image32(0x64AA18, {0x70});
    answers[0x4493C0] = 6;
    run(0x4B0790);
    m = markers();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0][2], 0x60u);
    EXPECT_EQ(m[1][2], 0x70u);
}

TEST_F(VariantNineTest, DestroyReleasesARunningRace) {
    for (const std::uint32_t state : {5u, 4u}) {
        SCOPED_TRACE(state);
        f.write(0x8421A0, std::vector<std::uint8_t>(0x40, 0xEE));
        f.put32(kState, state);
        f.put32(kIndex, 2);
        for (std::uint32_t at = kLast; at <= kLast + 4 * 5; at += 4) f.put32(at, 4);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        // The routine must set EAX to 1 itself, as it came in as 0x99.
        EXPECT_EQ(run(0x4B07A0, {}, 0x99).eax, 1u);
        // State 5 hands the race back through 0x47DA40 once; state 4 does not call it.
        EXPECT_EQ(f.calls_to(0x47DA40).size(), state == 5 ? 1u : 0u);
        // The block's words (the fourth and eighth kept, the start flag a
        // byte) and the race index; the stage's positions kept.
        const std::uint32_t expected[] = {0, 0, 1, 0xEEEEEEEE, 0, 0, 1, 0xEEEEEEEE, 0, 0, 0, 0, 0, 0, 0};
        test_support::GuestWrites w;
        // Entry 9 is skipped because the flag is listed as a byte below, and the filler entries
        // because they must stay as they were. Unlike init, this leaves the state at 0, not 1.
        for (std::uint32_t i = 0; i < 15; ++i)
            if (i != 9 && expected[i] != 0xEEEEEEEE) w.u32(0x8421A0 + 4 * i, expected[i]);
        w.u8(kStartFlag, 0).u32(kIndex, 0xFFFFFFFF);
        EXPECT_TRUE(diff.wrote(w));
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
