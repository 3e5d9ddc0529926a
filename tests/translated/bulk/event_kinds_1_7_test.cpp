// Race event kinds 1 to 7 and what kinds 1 to 14 share: the gate, the
// destroy slots, the traffic entry list walks and the event table entry
// reset.
#include "event_kinds_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace evk;

// Runs the step, destroy and helper routines of the race event kinds on guest memory and compares
// the calls, registers and changed bytes with stated values. A test usually builds its race with
// scene(object kind, event kind, phase), overwrites the words it cares about, takes a GuestDiff as
// baseline, steps, and then states the expected writes. A word set after the diff is taken counts
// as a change, so setup has to come first. The words of kData change meaning with the kind: +0x70
// counts frames for kinds 1 and 2, is a distance for kind 5, asks for contact in kind 6 and is the
// target count in kind 7.
class EventKinds17Test : public EventKindTest {
protected:
    void SetUp() override {
        EventKindTest::SetUp();
        place_image();
    }
    float measure() const { return fl(kEvent + 0x28); }
    // Read as signed because an end score can be negative: Kind7EndScores expects the bit pattern
    // 0x80000000.
    std::int32_t score() const { return static_cast<std::int32_t>(f.u32(kEvent + 0x34)); }
};

// With an event of another kind, no active event, no event data or no player
// car the step runs the base step and nothing else, in every phase; the
// displays of kinds 9, 11, 13 and 14 call only the empty base method.
TEST_F(EventKinds17Test, StepsAndDisplaysOutsideTheirOwnEventDoNothing) {
    struct Road {
        const char* what;
        std::uint32_t event_kind;
        std::uint32_t clear;  // a word set to 0 after the scene (0: none)
    };
    const Road roads[] = {
        {"another kind's event", 0, 0},
        {"no active event", 1, rm::kManager + 0x80},
        {"no event data", 1, kEvent + 0x58},
        {"no player car", 1, rm::kManager + 0x7660},
        {"no manager", 1, kObject + 4},
    };
    for (std::uint32_t n = 1; n <= 14; ++n) {
        for (const Road& r : roads) {
            for (std::uint32_t p = 0; p <= 7; ++p) {
                SCOPED_TRACE(::testing::Message() << "kind " << n << ", " << r.what << ", phase " << p);
                // An event_kind of 0 asks for the next kind round the ring, (n % 14) + 1: object
                // kind 1 meets an event of kind 2, kind 14 meets one of kind 1, and the two never
                // match. The other roads use the object's own kind, so the cleared word is the
                // sole reason for the step to do nothing.
                scene(n, r.event_kind == 0 ? (n % 14) + 1 : n, p);
                if (r.clear != 0) f.put32(r.clear, 0);
                f.calls.clear();
                // Taken after the word is cleared, and used for both the step and the display
                // below, so a write by either one shows.
                const auto before = snapshot();
                step(n);
                EXPECT_TRUE(f.calls.empty());
                EXPECT_TRUE(snapshot() == before);
                // A display address of 0 means that the kind has no display routine to run.
                if (kind(n).display == 0) continue;
                f.run(kind(n).display, kObject, {});
                EXPECT_EQ(called(), (std::vector<std::uint32_t>{kBaseMethod}));
                EXPECT_TRUE(snapshot() == before);
            }
        }
    }
}

// Each destroy slot: the kind's vtable, then the base one; the free only for
// flag bit 0; the object back in eax and the flags word removed.
TEST_F(EventKinds17Test, DestroySlotsLeaveTheBaseVtableAndFreeOnBitZero) {
    for (std::uint32_t n = 1; n <= 14; ++n) {
        const Kind& k = kind(n);
        if (k.destroy == 0) continue;  // kind 2's slot is the image-bound alias (bulk_aliases_test)
        // Flags 3 sets a second bit beside bit 0 and must free just like 1, which shows that the
        // routine tests the bit and does not compare the whole word.
        for (const std::uint32_t flags : {0u, 1u, 3u}) {
            SCOPED_TRACE(::testing::Message() << "kind " << n << ", flags " << flags);
            // A new block for each flags value, since the runs with bit 0 set give theirs back to
            // the heap.
            const std::uint32_t object = heap.alloc(48);
            f.put32(object, k.vtable);
            f.put32(object + 8, n);
            f.put32(object + 4, 0x5A5A5A5A);  // another word, so that a write beside the class word shows
            f.calls.clear();
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(k.destroy, object, {flags});
            EXPECT_EQ(r.eax, object);
            // The callee pops its one argument: the four bytes are the flags word. The plain
            // destructor below takes no argument and so removes 0.
            EXPECT_EQ(r.removed, 4u);
            EXPECT_EQ(f.calls_to(kFree).size(), flags & 1);
            EXPECT_EQ(live().count(object), (flags & 1) ? 0u : 1u);
            // The base class word alone (a freed block keeps its other bytes).
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(object, kBaseVtable)));
        }
        // The destructor alone: the kind's vtable gives way to the base's.
        f.put32(kObject, k.vtable);
        f.put32(kObject + 4, 0x5A5A5A5A);
        const auto alone = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(k.dtor, kObject, {});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(alone.wrote(test_support::GuestWrites().u32(kObject, kBaseVtable))) << "the class word alone";
    }
}

TEST_F(EventKinds17Test, EntryListCountAndMark) {
    // Builds a list of 20-byte entries that ends at index `entries`. Two end marks are tried: 0x80
    // in the byte at +0x0A, or 0x8000 in the halfword at +0x08. With 110 entries no end mark is
    // written at all, so nothing but the walk's own cap can stop it.
    const auto list = [&](std::uint32_t entries, bool end_by_flags) {
        f.write(kList, std::vector<std::uint8_t>(20 * 110, 0));
        // The byte after each mark filled: a mark written a halfword long shows.
        for (std::uint32_t i = 0; i < 110; ++i) f.put8(kList + 20 * i + 0x0C, 0xA5);
        if (entries < 110) {
            if (end_by_flags)
                f.put8(kList + 20 * entries + 0x0A, 0x80);
            else
                f.memory.put16(kList + 20 * entries + 0x08, 0x8000);
        }
    };
    struct Case {
        std::uint32_t entries;
        bool by_flags;
        std::uint32_t count;
    };
    // The walk stops at 100 entries whatever the list holds: an end mark at 99 gives 99, one at
    // 100 gives 100, and one at 105 or none at all still gives 100. An end mark in entry 0 gives
    // an empty list, for which the marking routine must write nothing.
    for (const Case c : {Case{0, false, 0}, Case{0, true, 0}, Case{7, false, 7}, Case{7, true, 7}, Case{99, false, 99},
                         Case{100, false, 100}, Case{105, false, 100}, Case{110, false, 100}}) {
        SCOPED_TRACE(c.entries);
        list(c.entries, c.by_flags);
        EXPECT_EQ(f.run(0x5212D0, 0, {kList}).eax, c.count);
        // Taken after the count has run, so the difference holds the marking routine's writes
        // alone.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x5212A0, 0, {kList, 0x5A});
        // The mark byte of each counted entry: nothing else.
        test_support::GuestWrites wr;
        for (std::uint32_t i = 0; i < c.count; ++i) wr.u8(kList + 20 * i + 0x0B, 0x5A);
        EXPECT_TRUE(diff.wrote(wr));
    }
}

TEST_F(EventKinds17Test, EntryResetWritesItsImage) {
    const std::uint32_t e = kTable + 44 * 3;
    // The fill 0xCC differs from every byte the reset should store, so a zero left unwritten
    // shows, as does a write that runs into entry 2 or entry 4.
    f.write(e - 44, std::vector<std::uint8_t>(44 * 3, 0xCC));  // the entry and both neighbours
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x522240, e, {});
    EXPECT_EQ(r.eax, e);
    EXPECT_EQ(r.ecx, 0u);
    // From +0x0C on: zeros, the slot -1 and the scale 1.0; the first three
    // words and the neighbours keep theirs.
    std::vector<std::uint8_t> image(44 - 12, 0);
    // The image starts at +0x0C, so offsets are shifted by 12: the slot at +0x14 is image bytes 8
    // to 11, and the scale at +0x18 is bytes 12 to 15. 1.0f is 0x3F800000, stored low byte first
    // as 00 00 80 3F.
    for (std::uint32_t i = 0x14 - 12; i < 0x18 - 12; ++i) image[i] = 0xFF;
    const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
    for (std::uint32_t i = 0; i < 4; ++i) image[0x18 - 12 + i] = static_cast<std::uint8_t>(one >> (8 * i));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(e + 12, image)));
}

// ---- Kind 1 ------------------------------------------------------------------------

TEST_F(EventKinds17Test, Kind1SpeedAtTheTargetCounts) {
    scene(1, 1, 2);
    f.put32(kData + 0x7C, 120);
    // Speed and target are both exactly 120, so this checks that the comparison includes equality.
    // In phase 2 reaching the target changes the HUD words but makes no call; voice, face and
    // progress wait for phase 4.
    putf(kCar + 0x1F8, 120.0f);
    auto diff = test_support::GuestDiff::writable(f.memory);
    step(1);
    ASSERT_EQ(f.calls.size(), 0u);
    // Word +0x24 of the three HUD UI resources 4 at the target, and nothing
    // else.
    test_support::GuestWrites hud;
    for (const std::uint32_t r : {0x5E68u, 0x5F08u, 0x5FA8u}) hud.u32(rm::kManager + r + 0x24, 4);
    EXPECT_TRUE(diff.wrote(hud)) << "HUD word 4 at the target";
    phase(4);
    progress(10.0f, 12.0f);
    // A new baseline after phase() and progress(), so that their writes are not taken for the
    // step's. The HUD words hold 4 from the first step and therefore no longer count as changes.
    diff = test_support::GuestDiff::writable(f.memory);
    step(1);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kVoice, kFace}));
    EXPECT_EQ(f.calls_to(kVoice)[0].args[0], 240u);
    // Inside: the at-target flag, its frame counter and the progress
    // (100 / (100 x 1) x 2); the HUD words 4 already.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kData + 0x78, 1)
                               .u32(kData + 0x70, 1)
                               .f32(kEvent + 0x28, 2.0f)));
}

TEST_F(EventKinds17Test, Kind1VoicesAndFaces) {
    scene(1, 1, 4);
    f.put32(kData + 0x7C, 100);
    // The count of frames below the target starts at 58. The three slow frames take it to 59, 60
    // and 61, and voice 241 comes at 60 without repeating at 61. Reaching the target restarts the
    // count, so the last slow frame leaves it at 1. Both drops from 100 back to 50 release the
    // face.
    f.put32(kData + 0x74, 58);
    f.put32(kEvent + 0x24, 4);
    const float speeds[] = {50, 50, 50, 100, 50, 100, 50};
    for (const float s : speeds) {
        putf(kCar + 0x1F8, s);
        step(1);
    }
    std::vector<std::uint32_t> voices;
    for (const PcRaceCall& c : f.calls_to(kVoice)) voices.push_back(c.args[0]);
    EXPECT_EQ(voices, (std::vector<std::uint32_t>{241, 240, 240})) << "241 once at 60; 240 at each reach";
    ASSERT_EQ(count(kFace), 2u);
    EXPECT_EQ(f.calls_to(kFace)[0].args[1], 3u) << "result code 4";
    EXPECT_EQ(count(kFaceRelease), 2u);
    EXPECT_EQ(f.u32(kData + 0x74), 1u);

    struct Face {
        std::uint32_t result, face;
    };
    // The face follows the result word at +0x24: 0 and 1 give face 0, 2 and 3 give 5, 4 gives 3.
    // The values 5 and 0xFFFFFFFF lie outside that range and share face 4, so -1 must not be
    // treated as a small result.
    for (const Face c : {Face{0, 0}, Face{1, 0}, Face{2, 5}, Face{3, 5}, Face{4, 3}, Face{5, 4}, Face{0xFFFFFFFF, 4}}) {
        f.calls.clear();
        // The at-target flag has to be cleared for each case. The face is set on the frame that
        // reaches the target, and with the flag still 1 from the case before there would be no new
        // reach.
        f.put32(kData + 0x78, 0);
        f.put32(kEvent + 0x24, c.result);
        putf(kCar + 0x1F8, 200.0f);
        step(1);
        ASSERT_EQ(count(kFace), 1u);
        EXPECT_EQ(f.calls_to(kFace)[0].args[1], c.face) << c.result;
    }
}

TEST_F(EventKinds17Test, Kind1PicksALineEvery111FramesAtTheTarget) {
    scene(1, 1, 4);
    f.put32(kData + 0x7C, 100);
    f.put32(kData + 0x78, 1);
    f.put32(kData + 0x70, 109);
    putf(kCar + 0x1F8, 150.0f);
    rands = {13};
    step(1);
    EXPECT_TRUE(picks().empty());
    step(1);
    EXPECT_EQ(picks(), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(picked()[0].table, 0u) << "kind 1's table";
    // 221 becomes 222, twice 111, so the pick repeats on multiples and is not a single event.
    f.put32(kData + 0x70, 221);
    step(1);
    EXPECT_EQ(picks().size(), 2u);
}

TEST_F(EventKinds17Test, Kind1EndScoreHasNoLowerBoundOnQ) {
    struct Case {
        float measure, penalty;
        std::int32_t score;
    };
    // a = 1.0 x 50 (the ramp at its maximum); b = trunc(q x 20), q =
    // (measure - penalty - 100) / 100, at most 1.
    for (const Case c : {Case{150, 0, 50 - 10}, Case{300, 0, 50 - 20}, Case{40, 0, 50 + 12}, Case{0, 50, 50 + 30}}) {
        scene(1, 1, 5);
        f.put32(kEvent + 0x24, 6);
        f.put32(kEvent + 0x34, 0);
        putf(kEvent + 0x28, c.measure);
        putf(kEvent + 0x2C, c.penalty);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(1);
        EXPECT_EQ(score(), c.score) << c.measure;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kEvent + 0x34, static_cast<std::uint32_t>(c.score))))
            << "the score alone: " << c.measure;
    }
    // Another result scores nothing and writes nothing (its score word
    // holds another value, so that a store of 0 would show).
    f.put32(kEvent + 0x24, 5);
    f.put32(kEvent + 0x34, 77);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    step(1);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

// ---- Kind 2 ------------------------------------------------------------------------

TEST_F(EventKinds17Test, Kind2PickCadences) {
    struct Case {
        float speed;
        std::vector<std::uint32_t> frames;  // counts that pick, within 1..400
    };
    // Three cadences add up as the speed rises: multiples of 180 at 200, also of 140 at 240, and
    // also of 100 at 241. A speed of exactly 150 picks nothing. The negative speed behaves like
    // the fastest one. No two cadences meet within 400 frames, so a frame never has two reasons to
    // pick.
    const Case cases[] = {
        {150.0f, {}},
        {200.0f, {180, 360}},
        {240.0f, {140, 180, 280, 360}},
        {241.0f, {100, 140, 180, 200, 280, 300, 360, 400}},
        {-1.0f, {100, 140, 180, 200, 280, 300, 360, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        scene(2, 2, 4);
        f.put32(kData + 0x70, 0);
        // The contact is marked as already running, so the first step does not make the voice and
        // face calls of a new contact.
        f.put32(kData + 0x74, 1);
        f.memory.put8(kCar + 0xD36, 5);
        putf(kCar + 0x1C4, c.speed);
        std::vector<std::uint32_t> at;
        for (std::uint32_t i = 1; i <= 400; ++i) {
            f.calls.clear();
            step(2);
            if (!picks().empty()) {
                at.push_back(i);
                // The frame count itself selects the line, modulo 5. The counts that pick are all
                // multiples of 20, which is why the line is 0 every time.
                EXPECT_EQ(picks(), (std::vector<std::uint32_t>{0})) << "a multiple of 5";
            }
        }
        EXPECT_EQ(at, c.frames);
    }
}

TEST_F(EventKinds17Test, Kind2OneFrameContact) {
    scene(2, 2, 4);
    f.put32(kEvent + 0x24, 2);
    // progress() sets up a gain of 5 that must not be credited while the contact byte is 0. The
    // single contact frame below then adds it once, and the frame that ends the contact adds
    // nothing more.
    progress(0.0f, 5.0f);
    // No contact yet and no grip run: nothing to end.
    f.memory.put8(kCar + 0xD36, 0);
    step(2);
    EXPECT_TRUE(called().empty());
    EXPECT_EQ(f.u32(kData + 0x70), 0u);
    EXPECT_FLOAT_EQ(measure(), 0.0f);
    f.memory.put8(kCar + 0xD36, 1);
    step(2);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kVoice, kFace}));
    EXPECT_EQ(f.calls_to(kVoice)[0].args[0], 198u);
    EXPECT_EQ(f.calls_to(kFace)[0].args[1], 5u);
    EXPECT_EQ(f.u32(kData + 0x70), 1u);
    EXPECT_FLOAT_EQ(measure(), 5.0f);
    f.calls.clear();
    f.memory.put8(kCar + 0xD36, 0);
    step(2);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kFaceRelease}));
    EXPECT_EQ(f.u32(kData + 0x74), 0u);
    // Ending the contact clears the flag at +0x74 but leaves the frame count at 1, so the count
    // outlives the contact that made it.
    EXPECT_EQ(f.u32(kData + 0x70), 1u);
    EXPECT_FLOAT_EQ(measure(), 5.0f);
}

// ---- Kinds 3 and 4 -----------------------------------------------------------------

class SpeedOverrideTest : public EventKinds17Test {
protected:
    // Fills the 70-byte speed record with 1 to 70, so no two bytes are alike and a byte copied to
    // the wrong place shows. The entry list gets three live entries, ended at index 3 by a
    // halfword with its top bit set.
    void SetUp() override {
        EventKinds17Test::SetUp();
        speed_record = kRecord;
        for (std::uint32_t i = 0; i < 70; ++i) f.put8(kRecord + i, static_cast<std::uint8_t>(i + 1));
        f.write(kList, std::vector<std::uint8_t>(20 * 4, 0));
        f.memory.put16(kList + 20 * 3 + 8, 0xFFFF);
    }
};

TEST_F(SpeedOverrideTest, StartFrameInstallsTheOverride) {
    struct Case {
        std::uint32_t kind;
        std::uint16_t speed, bound;
        std::uint32_t draws_modulo;  // 0: the table is not refilled
    };
    // A speed of 0xFFFF means no override: nothing is called and the table stays as it was. A
    // bound of 0xFFFF falls back to 20. A bound of 0 still fills the table, with zeros and without
    // drawing, which draws_modulo 1 stands for. The constant draw 23 gives 2 below bound 7, 3
    // below 20 and 0 for modulo 1.
    for (const Case c : {Case{3, 90, 7, 7}, Case{4, 90, 0xFFFF, 20}, Case{3, 0xFFFF, 7, 0}, Case{4, 0xFFFF, 0xFFFF, 0},
                         Case{4, 80, 0, 1}}) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " speed " << c.speed << " bound " << c.bound);
        scene(c.kind, c.kind, 1);
        // The list is rebuilt for each case because the previous step marked its entries; old
        // marks would hide a missing write.
        f.write(kList, std::vector<std::uint8_t>(20 * 4, 0));  // unmarked, the byte after each mark filled
        for (std::uint32_t i = 0; i < 4; ++i) f.put8(kList + 20 * i + 0x0C, 0xA5);
        f.memory.put16(kList + 20 * 3 + 8, 0xFFFF);
        f.write(kData + 0x10, std::vector<std::uint8_t>(0x46, 0));
        f.put32(kData + 0x5C, kList);
        f.memory.put16(kData + 0x64, c.speed);
        f.memory.put16(kData + 0x66, c.bound);
        set_field(0x19C, 0);
        set_field(0x7658, 0);
        // The 24 table words get a value that no expected result has, so a word that was not
        // refilled shows.
        for (std::uint32_t i = 0; i < 24; ++i) set_field(4 * i, 0xEE);
        rands = std::vector<std::uint32_t>(24, 23);
        next_rand = 0;
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(c.kind);
        // The entry list marked and the traffic held, whatever the speed.
        test_support::GuestWrites wr;
        for (std::uint32_t i = 0; i < 3; ++i) wr.u8(kList + 20 * i + 0x0B, 1);
        wr.u32(rm::field(0x7658), 1);
        // This case must leave the loop here: its draws_modulo is 0 and the remainder further down
        // would divide by zero.
        if (c.speed == 0xFFFF) {
            EXPECT_EQ(called(), std::vector<std::uint32_t>{});
            EXPECT_TRUE(diff.wrote(wr));
            continue;
        }
        const bool draws = c.draws_modulo > 1;
        // The order counts: the record is fetched, its altered copy installed, and only then are
        // the 24 table words drawn. The installed address is the copy inside the event data at
        // +0x10, not the car's own record.
        std::vector<std::uint32_t> want = {kSpeedRecord, kInstall};
        if (draws) want.insert(want.end(), 24, kRand);
        EXPECT_EQ(called(), want);
        EXPECT_EQ(f.calls_to(kSpeedRecord)[0].args[0], kCar + 0x5C);
        EXPECT_EQ(f.calls_to(kInstall)[0].args[0], kData + 0x10);
        // The record copied, its two runs at the event's speed; the override
        // on; the random table drawn below the bound.
        std::vector<std::uint8_t> record(70);
        for (std::uint32_t i = 0; i < 70; ++i) {
            // The two runs are adjacent, 14 bytes each, and hold halfwords. Both start at an even
            // offset, so even bytes take the low half of the speed and odd bytes the high half: 90
            // is stored as 5A 00.
            const bool run = (i >= 0x0E && i < 0x1C) || (i >= 0x1C && i < 0x2A);
            record[i] = run ? static_cast<std::uint8_t>(i % 2 == 0 ? c.speed : c.speed >> 8)
                            : static_cast<std::uint8_t>(i + 1);
        }
        wr.bytes(kData + 0x10, record).u32(rm::field(0x19C), 1);
        for (std::uint32_t i = 0; i < 24; ++i) wr.u32(rm::field(4 * i), 23u % c.draws_modulo);
        EXPECT_TRUE(diff.wrote(wr));
    }
}

TEST_F(SpeedOverrideTest, Kind3SoundPauseAndCounts) {
    scene(3, 3, 3);
    f.put32(kData + 0x04, 1);
    // Target 10 and limit 12. The phase 3 step turns the target into a value per car, 100 / 10 =
    // 10.0, and clears the car's pass count, so the 9 left there is not credited.
    f.put32(kData + 0x80, 10);
    f.put32(kData + 0x84, 12);
    f.put8(kCar + 0x32A, 9);
    step(3);
    EXPECT_EQ(f.u8(kCar + 0x32A), 0);
    EXPECT_FLOAT_EQ(fl(kData + 0x7C), 10.0f);
    phase(4);
    const auto pass = [&](std::uint8_t count) {
        f.put8(kCar + 0x32A, count);
        f.calls.clear();
        step(3);
    };
    pass(1);
    EXPECT_EQ(count(kSound), 1u);
    EXPECT_EQ(f.calls_to(kSound)[0].args[0], 216u);
    // The pause is set to 600 and already loses one in the frame that plays the sound. One more
    // frame leaves 598 and the loop below uses these up, so the next new pass finds it at 0 and
    // sounds again.
    EXPECT_EQ(f.u32(kObject + 0x0C), 599u);
    pass(2);
    EXPECT_EQ(count(kSound), 0u) << "the pause still runs";
    for (std::uint32_t i = 0; i < 598; ++i) pass(2);
    EXPECT_EQ(f.u32(kObject + 0x0C), 0u);
    pass(3);
    EXPECT_EQ(count(kSound), 1u);
    for (std::uint8_t c = 4; c <= 12; ++c) pass(c);
    EXPECT_FLOAT_EQ(measure(), 120.0f);
    // Supplies the number for the pick at the pass below, which must take it from the timer.
    timer = 7.9;
    pass(13);
    EXPECT_FLOAT_EQ(measure(), 120.0f) << "beyond the limit";
    EXPECT_EQ(field(0x7590), 1u);
    EXPECT_EQ(count(kTimer), 1u) << "a pick at no index draws one from the timer";
    EXPECT_EQ(picks(), (std::vector<std::uint32_t>{2})) << "7.9 gives 7, 7 mod 5";
    set_field(0x758C, 0);
    // The count falls from 13 to 12 and takes 10 off, although the pass to 13 had added nothing
    // because of the limit. The measure therefore follows the steps and is not worked out again
    // from the count, which would give 120.
    pass(12);
    EXPECT_FLOAT_EQ(measure(), 110.0f) << "a car passing back lowers it by one step";
    EXPECT_EQ(field(0x758C), 1u);
    EXPECT_TRUE(picks().empty());
    // Outside mode 1 a pass makes no sound, the pause done or not.
    f.put32(kData + 0x04, 2);
    f.put32(kObject + 0x0C, 0);
    pass(13);
    EXPECT_EQ(count(kSound), 0u);
    EXPECT_EQ(f.u32(kObject + 0x0C), 0u);
}

TEST_F(SpeedOverrideTest, EndScores) {
    struct Case {
        std::uint32_t kind, cars;
        std::uint32_t word;  // the end word set to 1 (0: none)
        std::int32_t score;
    };
    // Kind 3: target 10, limit 20, ratio scale 20. Kind 4: ramp 1.0 x 50.
    const Case cases[] = {
        {3, 12, 0, 50 + 4},  {3, 20, 0, 70},     {3, 25, 0, 70},     {3, 10, 0, 50},
        {3, 5, 0, 50 - 10},  {3, 20, 0x4C, 45},  {3, 20, 0x40, 45},  {3, 20, 0x54, 45},
        {4, 0, 0, 80},       {4, 0, 0x4C, 50},   {4, 0, 0x50, 50},   {4, 0, 0x54, 50},
        {4, 0, 0x40, 80},    {3, 20, 0x50, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " cars " << c.cars << " word " << c.word);
        scene(c.kind, c.kind, 5);
        for (const std::uint32_t o : {0x40u, 0x4Cu, 0x50u, 0x54u}) f.put32(kEvent + o, 0);
        if (c.word != 0) f.put32(kEvent + c.word, 1);
        f.put32(kEvent + 0x24, 6);
        f.put32(kEvent + 0x34, 0);
        f.put32(kData + 0x70, 3);
        // The cars passed are the difference between two counters. Starting from 3 instead of 0
        // shows that the start value is really subtracted.
        f.put32(kData + 0x78, 3 + c.cars);
        f.put32(kData + 0x80, 10);
        f.put32(kData + 0x84, 20);
        set_field(0x19C, 1);
        set_field(0x7658, 1);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(c.kind);
        // The score, the override off; kind 4 lets the traffic go.
        test_support::GuestWrites wr;
        wr.u32(kEvent + 0x34, static_cast<std::uint32_t>(c.score)).u32(rm::field(0x19C), 0);
        if (c.kind == 4) wr.u32(rm::field(0x7658), 0);
        EXPECT_TRUE(diff.wrote(wr));
        ASSERT_EQ(called(), (std::vector<std::uint32_t>{kInstall}));
        // Installing 0 takes the override away, the counterpart of the address installed in the
        // start frame.
        EXPECT_EQ(f.calls_to(kInstall)[0].args[0], 0u);
    }
}

// ---- Kind 5 ------------------------------------------------------------------------

TEST_F(EventKinds17Test, Kind5BandReentryRestartsTheDistance) {
    scene(5, 5, 4);
    f.put32(kObject + 0x0C, 0);
    progress(0.0f, 2.0f);
    struct Frame {
        std::uint32_t band;
        std::uint8_t contact;
        std::uint32_t needs_contact;
        std::uint32_t in;
        float distance, measure;
    };
    // The distance restarts whenever the in-band state changes, in both directions: leaving in the
    // third frame sets it back to 2 and it then grows to 4 outside. The measure grows in the band
    // alone. In the sixth frame the band holds but contact is asked for and missing, so the frame
    // counts as outside.
    const Frame frames[] = {
        {1, 0, 0, 1, 2.0f, 2.0f},  {1, 0, 0, 1, 4.0f, 4.0f},  {0, 0, 0, 0, 2.0f, 4.0f}, {0, 0, 0, 0, 4.0f, 4.0f},
        {1, 0, 0, 1, 2.0f, 6.0f},  {1, 0, 1, 0, 2.0f, 6.0f},  {1, 1, 1, 1, 2.0f, 8.0f},
    };
    std::uint32_t counted = 0;
    for (const Frame& fr : frames) {
        band = fr.band;
        f.memory.put8(kCar + 0xD36, fr.contact);
        f.put32(kData + 0x78, fr.needs_contact);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(5);
        // Each frame's whole difference: the in-band flag, the distance
        // since entering the band, the progress and the frames counted in
        // the band.
        if (fr.in != 0) ++counted;
        // Some of the stated words keep their old value in a frame, such as the flag that stays 1
        // in the second one, so the expected writes are built against the diff.
        test_support::StatedWrites w(f.memory, diff);
        w.u32(kData + 0x74, fr.in);
        w.u32(kData + 0x70, f32(fr.distance));
        w.u32(kEvent + 0x28, f32(fr.measure));
        w.u32(kObject + 0x0C, counted);
        EXPECT_TRUE(diff.wrote(w.writes())) << fr.band << " " << int(fr.contact) << " " << fr.needs_contact;
    }
    EXPECT_EQ(counted, 4u) << "only frames in the band count";
    const PcRaceCall b = f.calls_to(kBand)[0];
    EXPECT_EQ(b.ecx, rm::kManager);
    EXPECT_EQ(std::vector<std::uint32_t>(b.args, b.args + 4), (std::vector<std::uint32_t>{kEvent, 0, 0, 0}));
}

TEST_F(EventKinds17Test, Kind5EndDeduction) {
    struct Case {
        float measure, penalty;
        std::int32_t score;
    };
    // The expected scores fit the same sum as kind 1's, 50 less trunc(q x 20): 400 is capped at 20
    // off, 50 gives 10 back, and 120 with penalty 40 leaves 80, so q = -0.2 gives 4 back.
    for (const Case c : {Case{150, 0, 40}, Case{400, 0, 30}, Case{50, 0, 60}, Case{120, 40, 54}}) {
        scene(5, 5, 5);
        f.put32(kEvent + 0x24, 6);
        f.put32(kEvent + 0x34, 0);
        putf(kEvent + 0x28, c.measure);
        putf(kEvent + 0x2C, c.penalty);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        step(5);
        EXPECT_EQ(score(), c.score) << c.measure;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kEvent + 0x34, static_cast<std::uint32_t>(c.score))))
            << "the score alone: " << c.measure;
    }
}

// ---- Kind 6 ------------------------------------------------------------------------

TEST_F(EventKinds17Test, Kind6HitVoiceCadences) {
    struct Case {
        float speed;
        std::vector<std::uint32_t> counters;  // hit counter values that speak, 0..60
    };
    // The cadences add up with speed here too: multiples of 8 at 151, also of 7 at 201, and also
    // of 6 for the negative speed. The counter is tested before it is raised, so the value 0
    // speaks in every case but the slowest.
    const Case cases[] = {
        {150.0f, {}},
        {151.0f, {0, 8, 16, 24, 32, 40, 48, 56}},
        {201.0f, {0, 7, 8, 14, 16, 21, 24, 28, 32, 35, 40, 42, 48, 49, 56}},
        {-1.0f, {0, 6, 7, 8, 12, 14, 16, 18, 21, 24, 28, 30, 32, 35, 36, 40, 42, 48, 49, 54, 56, 60}},
    };
    const std::uint32_t w = work(40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        scene(6, 6, 4);
        putf(kCar + 0x1C4, c.speed);
        f.put32(kHitVoices, 0);
        f.put32(kTableCount, 1);
        f.put32(w + 0x3F8, 1);
        f.put32(w + 0x3FC, 8);
        std::vector<std::uint32_t> spoke;
        for (std::uint32_t i = 0; i <= 60; ++i) {
            // The entry is written anew for each hit, since a handled one has its slot set to -2
            // and would not be hit again.
            table_entry(0, 1, 40);
            f.calls.clear();
            step(6);
            if (!picks().empty()) {
                spoke.push_back(i);
                EXPECT_EQ(picks(), (std::vector<std::uint32_t>{i % 5}));
            }
            EXPECT_EQ(entry_slot(0), -2);
        }
        EXPECT_EQ(spoke, c.counters);
        // Silent hits raise the counter as well: 61 hits leave 61 at every speed, including 150,
        // where none spoke.
        EXPECT_EQ(f.u32(kHitVoices), 61u);
    }
}

TEST_F(EventKinds17Test, Kind6TargetsPenaltiesAndDroppedHits) {
    scene(6, 6, 1);
    f.put32(kTableCount, 4);
    table_entry(0, 1, 40);
    table_entry(1, 0, 41);
    table_entry(2, 1, 42);
    table_entry(3, 1, 0xFFFFFFFF);
    step(6);
    EXPECT_EQ(f.u32(kTableCount), 0u) << "emptied before the fills (the data record has no lists)";
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{}));
    // The step reset the count but left the entries in place, so putting back 4 is enough to bring
    // them back. The routine run next counts the entries of type 1 and includes the one whose slot
    // is -1.
    f.put32(kTableCount, 4);
    f.run(0x512390, kObject, {});
    EXPECT_EQ(f.u32(kObject + 0x0C), 3u);
    putf(kObject + 0x10, 4.0f);

    const std::uint32_t t = work(40), p = work(41), other = work(42);
    for (const std::uint32_t w : {t, p, other}) f.put32(w + 0x3F8, 1);
    f.put32(t + 0x3FC, 8);
    f.put32(p + 0x3FC, 8);
    f.put32(other + 0x3FC, 9);
    // For this kind the word at +0x70 asks for contact. With the contact byte 0 the type 1 entry
    // is used up without credit, while the type 0 entry still adds its penalty of twice the value
    // per target. Neither raises the hit voice counter.
    f.put32(kData + 0x70, 1);
    f.memory.put8(kCar + 0xD36, 0);
    putf(kCar + 0x1C4, 300.0f);
    f.put32(kHitVoices, 5);
    phase(2);
    f.calls.clear();
    step(6);
    EXPECT_EQ(entry_slot(0), -2) << "dropped without contact";
    EXPECT_EQ(entry_slot(1), -2);
    EXPECT_EQ(entry_slot(2), 42) << "hit by another car";
    EXPECT_FLOAT_EQ(measure(), 0.0f);
    EXPECT_FLOAT_EQ(fl(kEvent + 0x2C), 8.0f) << "4 x 2";
    EXPECT_EQ(field(0x758C), 1u);
    EXPECT_EQ(f.u32(kHitVoices), 5u);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{}));
    // By the player's car but with no hit word: no hit.
    f.put32(other + 0x3F8, 0);
    f.put32(other + 0x3FC, 8);
    step(6);
    EXPECT_EQ(entry_slot(2), 42);
    EXPECT_FLOAT_EQ(measure(), 0.0f);
    // A hit in contact where contact is asked: the target counts.
    f.put32(other + 0x3F8, 1);
    f.memory.put8(kCar + 0xD36, 1);
    step(6);
    EXPECT_FLOAT_EQ(measure(), 4.0f);
    EXPECT_EQ(field(0x7590), 1u);
}

// ---- Kind 7 ------------------------------------------------------------------------

TEST_F(EventKinds17Test, Kind7EndScores) {
    struct Case {
        std::uint32_t type2, tens, fifties, target;
        std::int32_t score;
    };
    // share factor 70, bonus factor 0.5 per target beyond the count.
    const Case cases[] = {
        {0, 0, 0, 0, 70}, {4, 4, 0, 4, 70}, {4, 2, 0, 4, 35}, {4, 4, 4, 4, 72}, {4, 4, 3, 5, 71},
        {0, 2, 0, 5, static_cast<std::int32_t>(0x80000000u)},
    };
    for (const Case& c : cases) {
        scene(7, 7, 5);
        f.put32(kEvent + 0x24, 6);
        f.put32(kEvent + 0x34, 0);
        f.put32(kObject + 0x0C, c.type2);
        f.put32(kObject + 0x18, c.tens);
        f.put32(kObject + 0x1C, c.fifties);
        f.put32(kData + 0x70, c.target);
        step(7);
        EXPECT_EQ(score(), c.score) << c.type2 << " " << c.tens << " " << c.fifties;
    }
}

TEST_F(EventKinds17Test, Kind7TouchesAndVoiceSpacing) {
    scene(7, 7, 1);
    f.put32(kData + 0x70, 4);
    f.put32(kTableCount, 3);
    table_entry(0, 2, 1);
    table_entry(1, 3, 1);
    table_entry(2, 2, 1);
    for (const std::uint32_t o : {0x0Cu, 0x10u, 0x18u, 0x1Cu, 0x20u}) f.put32(kObject + o, 9);
    // Must still hold 9 after the step; the exact list of writes below fails if the reset runs
    // past the object.
    f.put32(kObject + 0x24, 9);  // the word past the 36-byte object
    const auto diff = test_support::GuestDiff::writable(f.memory);
    step(7);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{})) << "the data record has no lists";
    // The table emptied, the counts and frames cleared, one target's worth.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kTableCount, 0)
                               .u32(kObject + 0x0C, 0)
                               .u32(kObject + 0x10, 0)
                               .f32(kObject + 0x14, 25.0f)
                               .u32(kObject + 0x18, 0)
                               .u32(kObject + 0x1C, 0)
                               .u32(kObject + 0x20, 0)));
    // As with kind 6, the entries outlast the emptied table, so restoring the count lets the next
    // routine count two entries of type 2 and one of type 3.
    f.put32(kTableCount, 3);
    f.run(0x512000, kObject, {});
    EXPECT_EQ(f.u32(kObject + 0x0C), 2u);
    EXPECT_EQ(f.u32(kObject + 0x10), 1u);

    const std::uint32_t w = work(50);
    f.put32(w + 0x5C, 57);
    f.put32(w + 0x7C, 1);
    f.put32(w + 0x80, 8);
    // Puts one live entry on slot 50, steps in the given phase and returns the number of lines
    // picked. The entry must be written each time because a touch leaves its slot at -2.
    const auto touch = [&](std::uint32_t ph) {
        phase(ph);
        f.put32(kTableCount, 1);
        table_entry(0, 2, 50);
        f.calls.clear();
        step(7);
        EXPECT_EQ(entry_slot(0), -2);
        return picks().size();
    };
    EXPECT_EQ(touch(2), 0u) << "type 57 in the approach: the counter is 0";
    // The frame counter must pass 180 before type 57 speaks again. The step raises it to 181, the
    // line is picked and the counter returns to 0, so the next touch is silent.
    f.put32(kObject + 0x20, 180);
    EXPECT_EQ(touch(4), 1u) << "181 frames";
    EXPECT_EQ(f.u32(kObject + 0x20), 0u);
    EXPECT_EQ(touch(4), 0u);
    f.put32(w + 0x5C, 10);
    EXPECT_EQ(touch(4), 1u) << "type 10 always speaks";
    f.put32(w + 0x5C, 33);
    EXPECT_EQ(touch(4), 0u);
    // Of the five touches the three of type 57 land in this count and the one of type 10 in the
    // other. Type 33 falls in neither and adds nothing, so the measure is 4 x 25 = 100.
    EXPECT_EQ(f.u32(kObject + 0x1C), 3u);
    EXPECT_EQ(f.u32(kObject + 0x18), 1u);
    EXPECT_FLOAT_EQ(measure(), 100.0f);
    f.put32(w + 0x80, 9);
    phase(4);
    f.put32(kTableCount, 1);
    table_entry(0, 2, 50);
    step(7);
    EXPECT_EQ(entry_slot(0), 50) << "touched by another car: still live";
    f.put32(w + 0x80, 8);
    // Kind 7 asks for contact through +0x74, as +0x70 is its target count. The entry left live by
    // the other car's touch is used here; type 10 would otherwise speak, so the silence comes from
    // the missing contact.
    f.put32(kData + 0x74, 1);
    f.memory.put8(kCar + 0xD36, 0);
    f.put32(w + 0x5C, 10);
    f.calls.clear();
    step(7);
    EXPECT_EQ(entry_slot(0), -2);
    EXPECT_TRUE(picks().empty()) << "dropped without contact";
    EXPECT_FLOAT_EQ(measure(), 100.0f);
    // Named as touched by the player's car but not touched: still live.
    f.put32(w + 0x7C, 0);
    f.put32(kTableCount, 1);
    table_entry(0, 2, 50);
    step(7);
    EXPECT_EQ(entry_slot(0), 50);
    // Touched in contact where contact is asked: it counts.
    f.put32(w + 0x7C, 1);
    f.memory.put8(kCar + 0xD36, 1);
    f.calls.clear();
    step(7);
    EXPECT_EQ(entry_slot(0), -2);
    EXPECT_EQ(picks().size(), 1u);
    EXPECT_FLOAT_EQ(measure(), 125.0f);
}

// The kinds that score in their leave frame score only there and only for a
// scored result: the leave frame of another result, and any other frame of
// a scored one, leave every byte as they were.
TEST_F(EventKinds17Test, EndScoresOnlyOnLeavingWithAScoredResult) {
    // Hides the fixture's own Kind inside this test. Kinds 3 and 4 are not in the list below
    // because their leave frame also takes the speed override off and so writes more than the
    // score.
    struct Kind {
        std::uint32_t n;
        std::int32_t score;  // of the scored leave frame, the measure 150
    };
    struct Road {
        std::uint32_t phase, result;
        bool scores;
    };
    for (const Kind c : {Kind{1, 40}, Kind{2, 40}, Kind{5, 40}, Kind{6, 70}, Kind{7, 70}, Kind{8, 70}}) {
        // Results 5 and 7 lie on either side of the scored 6, and phases 6 and 0 are frames other
        // than the leave phase 5, so a range test in place of an exact one would show.
        for (const Road r : {Road{5, 6, true}, Road{5, 5, false}, Road{5, 7, false}, Road{6, 6, false},
                             Road{0, 6, false}}) {
            SCOPED_TRACE(::testing::Message() << "kind " << c.n << ", phase " << r.phase << ", result " << r.result);
            scene(c.n, c.n, r.phase);
            f.put32(kEvent + 0x24, r.result);
            f.put32(kEvent + 0x34, 0);
            putf(kEvent + 0x28, 150.0f);
            putf(kEvent + 0x2C, 0.0f);
            f.calls.clear();
            const auto diff = test_support::GuestDiff::writable(f.memory);
            step(c.n);
            // The score only, or nothing.
            test_support::GuestWrites wr;
            if (r.scores) wr.u32(kEvent + 0x34, static_cast<std::uint32_t>(c.score));
            EXPECT_TRUE(diff.wrote(wr));
        }
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
