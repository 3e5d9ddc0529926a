// The option list, the animated option widget and the slider steps.
#include "frontend_fixture.h"

#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kSound = 0x4249F0, kImage = 0x42D280, kConfigure = 0x465860, kCommit = 0x465970,
                        kTick = 0x4659F0, kReady = 0x4652E0, kReset = 0x465250;
constexpr std::uint32_t kRecord = 0x0B000000, kEntries = 0x0B001000, kTable = 0x0B002000;
// kOne is the bit pattern of 1.0f. kNone serves as a recorded index no list reaches and as the
// handle value in the tick test.
constexpr std::uint32_t kOne = 0x3F800000, kNone = 0xFFFFFFFF;

class OptionsTest : public FrontendTest {
protected:
    void SetUp() override {
        f.block(kRecord, 0x100);
        f.block(kEntries, 0x100);
        f.block(kTable, 0x200);
        f.stand_in(kSound, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x50u; });
        f.stand_in(kImage, 0);
        f.stand_in(kConfigure, 44);
        f.stand_in(kCommit, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xC0u; });
        f.stand_in(kTick, 0);
        f.stand_in(kReset, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x4Eu; });
    }
    std::uint32_t index() const { return f.u32(kRecord + 8); }
    std::size_t sounds() const { return f.calls_to(kSound).size(); }
};

// ---- Option list ------------------------------------------------------------

class OptionListTest : public OptionsTest {
protected:
    // Runs the translated initialiser and then moves the index, as the initialiser sets it to 0.
    // The wrap word has 0xAB in its second byte in both cases, so a routine that tested the whole
    // word would wrap in all lists.
    void list(std::uint32_t n, bool wrap, std::uint32_t at) {
        f.run(0x446120, kRecord, {kEntries, n, wrap ? 0xAB01u : 0xAB00u, f32(0.25f)});
        f.put32(kRecord + 8, at);
        f.calls.clear();
    }
};

TEST_F(OptionListTest, InitialiseStoresTheFields) {
    // A non-zero index beforehand makes the store of 0 visible.
    f.put32(kRecord + 8, 5);
    f.write(kRecord + 13, {0xA5, 0xA5, 0xA5});  // past the wrap byte
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x446120, kRecord, {kEntries, 3, 0x1234501, f32(0.25f)});
    EXPECT_EQ(r.eax, f32(0.25f));
    EXPECT_EQ(r.removed, 16u);
    // The entries, their count, the index 0, the low byte of the wrap word
    // (the bytes after it kept) and the scale.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kRecord, kEntries)
                               .u32(kRecord + 4, 3)
                               .u32(kRecord + 8, 0)
                               .u8(kRecord + 12, 1)
                               .f32(kRecord + 16, 0.25f)));
}

// A step that would leave the list either wraps or is refused. A refusal stores nothing and makes
// no sound, so the index, the log and eax are all checked.
TEST_F(OptionListTest, StepsWithAndWithoutWrap) {
    struct Case {
        const char* what;
        std::uint32_t routine;
        bool wrap;
        std::uint32_t from, to;
        bool sound;
    } cases[] = {
        {"next at the end, no wrap", 0x446150, false, 2, 2, false},
        {"previous from the end", 0x446190, false, 2, 1, true},
        {"next at the end wraps", 0x446150, true, 2, 0, true},
        {"previous at the start wraps", 0x446190, true, 0, 2, true},
        {"previous at the start, no wrap", 0x446190, false, 0, 0, false},
        {"next in the middle", 0x446150, false, 0, 1, true},
    };
    for (const Case& c : cases) {
        list(3, c.wrap, c.from);
        // Recorded inside the sound call, which is the one moment that shows whether the index was
        // stored before or after it.
        std::uint32_t at_sound = kNone;
        f.stand_in(kSound, 0, [&](TranslatedFixture& fx, const PcRaceCall&) {
            at_sound = fx.u32(kRecord + 8);
            return 0x50u;
        });
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, kRecord, {}, 0x77777777);
        test_support::GuestWrites w;
        if (c.to != c.from) w.u32(kRecord + 8, c.to);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
        EXPECT_EQ(r.removed, 0u) << c.what;
        if (c.sound) {
            expect_log({{kSound, kAnyEcx, {1}}});
            EXPECT_EQ(at_sound, c.to) << c.what << ": the index stored before the sound";
            EXPECT_EQ(r.eax, 0x50u) << c.what;
        } else {
            EXPECT_TRUE(f.calls.empty()) << c.what;
            // Next answers AL = 0, previous EAX = 0.
            EXPECT_EQ(r.eax, c.routine == 0x446150 ? 0x77777700u : 0u) << c.what;
        }
    }
}

TEST_F(OptionListTest, CurrentEntryAndSelectByValue) {
    // Four entries of two words: the current-entry calls return the first word (12 at index 2) and
    // the second (101). The second word is the one searched for, and 101 occurs twice, so the
    // search must stop at index 1 and not at 2.
    const std::uint32_t words[] = {10, 100, 11, 101, 12, 101, 13, 103};
    for (std::uint32_t i = 0; i < 8; ++i) f.put32(kEntries + 4 * i, words[i]);
    list(4, false, 2);
    EXPECT_EQ(f.run(0x4461D0, kRecord, {}).eax, 12u);
    const auto r = f.run(0x4461C0, kRecord, {});
    EXPECT_EQ(r.eax, 101u);
    EXPECT_EQ(r.ecx, kEntries);

    struct Case {
        std::uint32_t value;
        std::uint32_t al, index;
    } cases[] = {{101, 1, 1}, {103, 1, 3}, {100, 1, 0}, {555, 0, 0}};
    for (const Case& c : cases) {
        f.put32(kRecord + 8, 7);  // past the entries: every store of the index shows
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto s = f.run(0x4461E0, kRecord, {c.value}, 0x12345678);
        // The answer is in AL, and the upper three bytes of the incoming eax are kept.
        EXPECT_EQ(s.eax, 0x12345600u | c.al) << c.value;
        EXPECT_EQ(s.removed, 4u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kRecord + 8, c.index)))
            << c.value << ": the first match, else 0";
    }
    // With a count of 0 the loop must end before it reads an entry, although the words from before
    // are still there.
    f.put32(kRecord + 4, 0);
    EXPECT_EQ(f.run(0x4461E0, kRecord, {101}).eax & 0xFF, 0u) << "no entries";
    EXPECT_TRUE(f.calls.empty());
}

// An arrow is drawn where a step is allowed. With a single wrapping entry both appear, although a
// step would come back to the same entry.
TEST_F(OptionListTest, ArrowsWhereAStepWouldMove) {
    struct Case {
        const char* what;
        std::uint32_t n;
        bool wrap;
        std::uint32_t at;
        bool left, right;
    } cases[] = {
        {"one entry", 1, false, 0, false, false}, {"one entry, wrap", 1, true, 0, true, true},
        {"first", 3, false, 0, false, true},      {"last", 3, false, 2, true, false},
        {"middle", 3, false, 1, true, true},
    };
    for (const Case& c : cases) {
        list(c.n, c.wrap, c.at);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x446220, kRecord, {100, 50, 80});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << c.what;
        EXPECT_EQ(r.removed, 12u);
        std::vector<Logged> want;
        // With the arguments 100, 50 and 80 the left arrow is at 100 - 12 = 88, the right one at
        // 100 + 80 - 12 = 168, and both at 50 + 3 = 53. The fourth word, 0 or 1, tells them apart.
        if (c.left) want.push_back({kImage, kAnyEcx, {0x3004A, 88, 53, 0, f32(0.25f), 0xFFFFFFFF}});
        if (c.right) want.push_back({kImage, kAnyEcx, {0x3004A, 168, 53, 1, f32(0.25f), 0xFFFFFFFF}});
        EXPECT_EQ(log(want), want) << c.what;
    }
}

// ---- Animated option widget -----------------------------------------------------

// The eleven configuration words of a phase: frames first..last, play mode.
Logged phase(std::uint32_t id, std::uint32_t first, std::uint32_t last, std::uint32_t mode) {
    // The mode is 1 for an intro, 0 for a hold and 3 for an outro. The other words are the same in
    // all phases, and the call's ecx is the animation part at +24, not the widget.
    return {kConfigure, kRecord + 24, {id, first, last, 4, mode, 0, 0, kOne, kOne, kOne, 0}};
}
const Logged kCommitted{kCommit, kRecord + 24, {}};

// Each item owns S frames: item i plays its intro from i * S + 1 to i * S + B, holds on i * S + B
// and leaves by (i + 1) * S. Initialising starts the intro of item 0, here frames 1 to 4.
TEST_F(OptionsTest, AnimatedInitialiseAndPhases) {
    const auto r = f.run(0x446710, kRecord, {0x44005E, 4, 10, 4, 0x101});
    EXPECT_EQ(r.eax, 0xC0u);
    EXPECT_EQ(r.removed, 20u);
    EXPECT_EQ(f.u32(kRecord + 0), 0u);
    EXPECT_EQ(f.u32(kRecord + 4), 4u);
    EXPECT_EQ(f.u32(kRecord + 12), 4u);
    EXPECT_EQ(f.u8(kRecord + 16), 1u);
    EXPECT_EQ(f.u32(kRecord + 20), 15u);
    EXPECT_EQ(f.u32(kRecord + 184), 0x44005Eu);
    EXPECT_EQ(f.u32(kRecord + 188), 10u);
    EXPECT_EQ(f.u32(kRecord + 192), 4u);
    EXPECT_EQ(f.u8(kRecord + 196), 0u);
    EXPECT_EQ(f.u8(kRecord + 197), 1u);
    expect_log({phase(0x44005E, 1, 4, 1), kCommitted});

    // S = 10, B = 4, item 2: intro 21..24 once, hold 24 looped, outro 24..30.
    f.put32(kRecord + 8, 2);
    // The argument 7 gives the same outro as 2, so whatever is neither 0 nor 1 falls to the last
    // case.
    for (const auto& [arg, want] : std::vector<std::pair<std::uint32_t, Logged>>{
             {0, phase(0x44005E, 21, 24, 1)}, {1, phase(0x44005E, 24, 24, 0)}, {2, phase(0x44005E, 24, 30, 3)},
             {7, phase(0x44005E, 24, 30, 3)}}) {
        f.calls.clear();
        const auto p = f.run(0x4462A0, kRecord, {arg});
        EXPECT_EQ(p.removed, 4u);
        EXPECT_EQ(p.eax, 0xC0u);
        expect_log({want, kCommitted});
    }
    // The showroom's set-up (S = 20, B = 10): item 4 81..90, 90, 90..100.
    f.run(0x446710, kRecord, {0x44005E, 4, 20, 10, 1});
    f.put32(kRecord + 8, 4);
    f.calls.clear();
    for (std::uint32_t p : {0u, 1u, 2u}) f.run(0x4462A0, kRecord, {p});
    expect_log({phase(0x44005E, 81, 90, 1), kCommitted, phase(0x44005E, 90, 90, 0), kCommitted,
                phase(0x44005E, 90, 100, 3), kCommitted});
}

// The outro of the item being left is configured before the index changes: from item 1 it is
// frames 14 to 20, not 24 to 30. It plays even when the step is refused; just the index and the
// sound depend on the move.
TEST_F(OptionsTest, AnimatedStepsPlayTheOutroFirst) {
    struct Case {
        const char* what;
        std::uint32_t routine;
        bool wrap;
        std::uint32_t from, to;
        bool sound;
    } cases[] = {
        {"next at the last, no wrap", 0x4468A0, false, 4, 4, false},
        {"next at the last, wrap", 0x4468A0, true, 4, 0, true},
        {"next", 0x4468A0, false, 1, 2, true},
        {"previous at the first, no wrap", 0x446930, false, 0, 0, false},
        {"previous at the first, wrap", 0x446930, true, 0, 4, true},
        {"previous", 0x446930, false, 3, 2, true},
    };
    for (const Case& c : cases) {
        f.run(0x446710, kRecord, {0x44005E, 4, 10, 4, c.wrap ? 1u : 0u});
        f.put32(kRecord + 8, c.from);
        f.calls.clear();
        const auto r = f.run(c.routine, kRecord, {});
        EXPECT_EQ(index(), c.to) << c.what;
        std::vector<Logged> want = {phase(0x44005E, 10 * c.from + 4, 10 * c.from + 10, 3), kCommitted};
        if (c.sound) want.push_back({kSound, kAnyEcx, {1}});
        EXPECT_EQ(log(want), want) << c.what;
        // On a refusal AL is cleared over the commit's 0xC0, which leaves 0.
        EXPECT_EQ(r.eax, c.sound ? 0x50u : 0xC0u & 0xFFFFFF00u) << c.what;
    }
}

// One tick advances the animation and then picks the next phase from the ready answer and the
// handle at +32. A finished animation with a handle goes to the hold; otherwise ready is asked
// again, and a handle of kNone starts the current item's intro.
TEST_F(OptionsTest, AnimatedTickAndClose) {
    f.run(0x446710, kRecord, {0x44005E, 4, 10, 4, 0});
    f.put32(kRecord + 8, 3);
    std::uint32_t ready = 0;
    // Captured by reference, so the rows change the answer by assigning the variable.
    f.stand_in(kReady, 0, [&](TranslatedFixture&, const PcRaceCall&) { return ready; });
    struct Case {
        const char* what;
        std::uint32_t ready, handle;
        std::vector<Logged> then;  // after the tick and the first ready
    } cases[] = {
        {"intro ended: hold", 1, 7, {phase(0x44005E, 34, 34, 0), kCommitted}},
        {"outro ended: intro", 1, kNone, {{kReady, kRecord + 24, {}}, phase(0x44005E, 31, 34, 1), kCommitted}},
        {"running", 0, 7, {{kReady, kRecord + 24, {}}}},
    };
    for (const Case& c : cases) {
        ready = c.ready;
        f.put32(kRecord + 32, c.handle);
        f.calls.clear();
        f.run(0x4467A0, kRecord, {});
        std::vector<Logged> want = {{kTick, kRecord + 24, {}}, {kReady, kRecord + 24, {}}};
        want.insert(want.end(), c.then.begin(), c.then.end());
        EXPECT_EQ(log(want), want) << c.what;
    }
    f.calls.clear();
    const auto r = f.run(0x446830, kRecord, {});
    EXPECT_EQ(r.eax, 0x4Eu);
    // Closing configures the outro of item 3 and resets the animation at once, then clears the
    // active byte, which turns later ticks into refusals.
    expect_log({phase(0x44005E, 34, 40, 3), kCommitted, {kReset, kRecord + 24, {}}});
    EXPECT_EQ(f.u8(kRecord + 197), 0u);
    // Inactive: AL = 0, nothing called.
    f.calls.clear();
    const auto t = f.run(0x4467A0, kRecord, {}, 0x33333333);
    EXPECT_EQ(t.eax, 0x33333300u);
    EXPECT_TRUE(f.calls.empty());
}

// ---- Slider ---------------------------------------------------------------------

class SliderTest : public OptionsTest {
protected:
    void SetUp() override {
        // The base's set-up has to come first, since it maps the record and the table filled in
        // below.
        OptionsTest::SetUp();
        for (std::uint32_t e = 0; e < 12; ++e)
            for (std::uint32_t w = 0; w < 3; ++w) f.put32(kTable + 12 * e + 4 * w, 0x1000 * (e + 1) + w);
        f.put32(kRecord, kTable);
        f.put32(kRecord + 164, 2);  // minimum
        f.put32(kRecord + 168, 7);  // maximum
        // The range equals the maximum less the minimum, 7 - 2 = 5. The position at +172 counts
        // from 0 to this range and not from the minimum.
        f.put32(kRecord + 176, 5);  // range
        f.put32(kRecord + 180, f32(-40.0f));
        f.put32(kRecord + 184, f32(12.5f));
        f.put32(kRecord + 188, 9);
    }
    // The refresh: reset, then entry e configured looping and committed.
    std::vector<Logged> refresh(std::uint32_t e) const {
        // Entry e holds 0x1000 * (e + 1) and the two numbers after it, so the configured words
        // name the entry they came from: 0x6000 means entry 5.
        const std::uint32_t base = 0x1000 * (e + 1);
        return {{kReset, kRecord + 4, {}},
                {kConfigure, kRecord + 4, {base, base + 1, base + 2, 9, 0, f32(-40.0f), f32(12.5f), kOne, kOne, kOne, 0}},
                {kCommit, kRecord + 4, {}}};
    }
};

// A step at either end keeps the position and makes no sound, but the refresh still runs, so eax
// is the commit's 0xC0 in all rows.
TEST_F(SliderTest, StepsAndRefresh) {
    struct Case {
        const char* what;
        std::uint32_t routine, from, to;
    } cases[] = {
        {"up", 0x4469F0, 3, 4},          {"up at the range", 0x4469F0, 5, 5},
        {"down", 0x446A20, 3, 2},        {"down at 0", 0x446A20, 0, 0},
        {"to 3: entry 5", 0x446A20, 4, 3},
    };
    for (const Case& c : cases) {
        f.put32(kRecord + 172, c.from);
        f.calls.clear();
        const auto r = f.run(c.routine, kRecord, {});
        EXPECT_EQ(r.eax, 0xC0u) << c.what;
        EXPECT_EQ(f.run(0x446420, kRecord, {}).eax, c.to) << c.what;
        std::vector<Logged> want;
        if (c.from != c.to) want.push_back({kSound, kAnyEcx, {1}});
        // Position 3 shows entry 2 + 3 = 5. Positions 0 to 5 reach entries 2 to 7, within the
        // twelve that the table holds.
        for (const Logged& l : refresh(2 + c.to)) want.push_back(l);  // entry minimum + position
        EXPECT_EQ(log(want), want) << c.what;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
