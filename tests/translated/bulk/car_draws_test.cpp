// The car draws over a small car model of the test's own: objects under the
// three fade words, the blinking lamps, the part lists, the whole car at
// each level of detail with its second body, and the shadow objects.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "car_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using cars::kPlayer;

// Guest routines the draws call out to. SetUp stands in for each, so a test sees the calls, their
// registers and their stack words in f.calls, not their effects.
constexpr std::uint32_t kDraw = 0x405360, kOverride = 0x4056D0, kPush = 0x409EF0, kPop = 0x40A010;
constexpr std::uint32_t kTranslate = 0x40A2D0, kMultiply = 0x40A220, kEnter = 0x409FD0, kLift = 0x40A290;
constexpr std::uint32_t kModelRecord = 0x4866C0;
constexpr std::uint32_t kBodyExtra = 0x4AD4D0, kAfterLamps = 0x4AD7E0, kBodyLast = 0x4AD880, kOverlayAfter = 0x4AD530,
                        kSecondLast = 0x4AD8F0;
// With the mode 0 an object goes through kDraw with its second word 0, whatever the on word holds.
// With the mode set and the on word 0 that word becomes 1, and with both set the object goes
// through kOverride, which takes the bits of the fade value.
constexpr std::uint32_t kFadeMode = 0x842038, kFadeValue = 0x84203C, kFadeOn = 0x842040;
// Stands for an absent object id, ends a part list, and is the word a draw passes where it has no
// value of its own to give.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// The model data: model 3's record, its five detail entries, and a body
// and a second-body part record per level.
constexpr std::uint32_t kData = 0x0C400000, kModel = 3;
// Looked up through two pointers: the record's first word gives kArray, whose word for the level
// gives an 8-byte entry, whose two words are the body and second-body records. For level 2, kArray
// + 8 holds kEntries + 16, which holds body_of(2) and second_of(2).
constexpr std::uint32_t kModelRec = kData, kArray = kData + 0x100, kEntries = kData + 0x200;
// Records lie 0x200 apart, so level 4's body record starts at kData + 0x1800 and ends before the
// second-body records at 0x2000.
constexpr std::uint32_t body_of(std::uint32_t level) { return kData + 0x1000 + 0x200 * level; }
constexpr std::uint32_t second_of(std::uint32_t level) { return kData + 0x2000 + 0x200 * level; }
// At 16 bytes an entry, each list has room for 15 parts and its terminator before the next 0x100
// boundary.
constexpr std::uint32_t kBodyList = kData + 0x3000, kSecondList = kData + 0x3100;

// Builds the model data once per test and runs single draw routines on it. The tests change
// records in place, so within one test a later run sees what earlier steps left unless they put it
// back.
class CarDrawTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        f.block(kData, 0x4000);
        // One word per model, told apart by its low part: model 3's is 0x5E73, which the body and
        // body-list draws must pass as their fourth word.
        std::vector<std::uint32_t> sets(30);
        for (std::uint32_t m = 0; m < 30; ++m) sets[m] = 0x5E70 + m;
        f.image32(0x683980, sets);
        for (const std::uint32_t a : {kDraw, kOverride, kPush, kPop, kTranslate, kMultiply, kEnter, kLift, kBodyExtra,
                                      kAfterLamps, kBodyLast, kOverlayAfter, kSecondLast})
            f.stand_in(a, 0);
        // Records are 68 bytes apart, counted from kModel, so only a lookup of model 3 lands on
        // kModelRec.
        f.stand_in(kModelRecord, 0, [](TranslatedFixture&, const PcRaceCall& c) { return kModelRec + 68 * (c.args[0] - kModel); });
        f.put32(kModelRec, kArray);
        for (std::uint32_t level = 0; level < 5; ++level) {
            f.put32(kArray + 4 * level, kEntries + 8 * level);
            f.put32(kEntries + 8 * level, body_of(level));
            f.put32(kEntries + 8 * level + 4, second_of(level));
            const std::uint32_t b = body_of(level), s = second_of(level);
            // The level is part of the object id, so a draw's first word shows which level's
            // record was used: 0xB0D2 can only be level 2's body.
            f.put32(b, 0xB0D0 + level);  // body object
            f.put32(b + 4, 0x0E70 + level);  // overlay
            // The body's pair of lamp ids; the second body keeps its pair at +28 and +32.
            f.put32(b + 24, 0x1A0), f.put32(b + 28, 0x1A1);
            f.put32(b + 152, 0x5AD0 + level);
            // A null list pointer means no parts, so the level tests see no part draws unless a
            // test sets a list.
            f.put32(b + 156, 0);
            f.put32(s, 0x5EC0 + level);
            f.put32(s + 16, 0x0E80 + level);
            // The two parts that the car's state and flags choose between, at +20 and +24 of the
            // second-body record.
            f.put32(s + 20, 0x20), f.put32(s + 24, 0x24);
            f.put32(s + 28, 0x2A0), f.put32(s + 32, 0x2A1);
            f.put32(s + 100, 0x5BD0 + level);
            f.put32(s + 104, 0);
        }
        f.put8(kPlayer + 17, kModel);
        // Reaches the body draw as its fifth word: 0xFF arrives as kNone, while a value such as 4
        // arrives unchanged.
        f.put8(kPlayer + 18, 0xFF);
    }
    std::vector<std::uint32_t> order() const {
        std::vector<std::uint32_t> a;
        for (const PcRaceCall& c : f.calls) a.push_back(c.address);
        return a;
    }
    // A draw's stack words: six of the object draw, four of the override
    // draw, three of the lift.
    static std::vector<std::uint32_t> args(const PcRaceCall& c) {
        const std::uint32_t n = c.address == kDraw ? 6 : c.address == kOverride ? 4 : c.address == kLift ? 3 : c.count;
        return {c.args, c.args + n};
    }
    void fade(std::uint32_t mode, std::uint32_t on, float value) {
        f.put32(kFadeMode, mode);
        f.put32(kFadeOn, on);
        putf(kFadeValue, value);
    }
    // Writes 16-byte entries, an id and then three floats, with the index as x so that entries
    // differ. With no ids only the terminator is written, which is an empty list and not the same
    // as a null list pointer.
    void list(std::uint32_t at, const std::vector<std::uint32_t>& ids) {
        for (std::uint32_t i = 0; i < ids.size(); ++i) {
            f.put32(at + 16 * i, ids[i]);
            put_vec(at + 16 * i + 4, {1.0f * i, 2.0f, 3.0f});
        }
        f.put32(at + 16 * ids.size(), kNone);
    }
    // Runs a draw with its register arguments; the registers it must keep
    // are set afresh for the next.
    TranslatedFixture::Result run_regs(std::uint32_t x86, std::uint32_t eax, std::uint32_t ecx,
                                       std::vector<std::uint32_t> stack = {}) {
        // Each run starts with an empty call log, so the counts and orders a test reads belong to
        // its latest run only.
        f.calls.clear();
        const auto whole = test_support::GuestDiff::writable(f.memory);
        // Here ecx comes second and eax last, the reverse of this helper's own parameters.
        const auto r = f.run(x86, ecx, stack, eax);
        EXPECT_EQ(r.removed, 0u);
        // The draws keep no state and only read the car work and its records.
        EXPECT_TRUE(whole.wrote(test_support::GuestWrites())) << "a draw writes nothing";
        // Set after the run, so a test must load its input registers again before each run that
        // needs them. A value left from the run before would be one of these patterns.
        f.registers.edx = 0xD0D0D0D0, f.registers.ebx = 0xB0B0B0B0, f.registers.esi = 0x51515151,
        f.registers.edi = 0xD1D1D1D1;
        return r;
    }
};

TEST_F(CarDrawTest, ObjectsUnderTheFadeWords) {
    struct Case {
        const char* what;
        std::uint32_t mode, on;
        std::uint32_t x86, colour_byte;
        std::vector<std::uint32_t> want;  // the one draw's address then its words
    };
    // The override draw receives the fade value as raw float bits, so the expected word is the bit
    // pattern of 0.5.
    const std::uint32_t half = std::bit_cast<std::uint32_t>(0.5f);
    // Only the low byte of the colour counts, and it is sign-extended: 0x12FF becomes 0xFF and so
    // kNone, 0x80 becomes 0xFFFFFF80, and 5 stays 5.
    const std::vector<Case> cases = {
        {"plain, normal, fade-on alone", 0, 1, 0x4AD410, 0, {kDraw, 0x77, 0, 0, 0, kNone, 0}},
        {"plain, faded", 1, 0, 0x4AD410, 0, {kDraw, 0x77, 1, 0, 0, kNone, 0}},
        {"plain, faded and on", 2, 3, 0x4AD410, 0, {kOverride, 0x77, half, 0, kNone}},
        {"coloured, normal", 0, 0, 0x4AD470, 5, {kDraw, 0x77, 0, 0, 0xC5, 5, 0}},
        {"coloured, faded, colour 0xFF", 1, 0, 0x4AD470, 0x12FF, {kDraw, 0x77, 1, 0, 0xC5, kNone, 0}},
        {"coloured, faded and on", 1, 1, 0x4AD470, 0x80, {kOverride, 0x77, half, 0xC5, 0xFFFFFF80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fade(c.mode, c.on, 0.5f);
        if (c.x86 == 0x4AD410) {
            run_regs(c.x86, 0x77, 0);
        } else {
            // The coloured draw takes the object in edx, the colour in eax and a further word in
            // ecx; the plain draw takes the object in eax.
            f.registers.edx = 0x77;
            run_regs(c.x86, c.colour_byte, 0xC5);
        }
        ASSERT_EQ(f.calls.size(), 1u);
        std::vector<std::uint32_t> got = {f.calls[0].address};
        for (std::uint32_t w : args(f.calls[0])) got.push_back(w);
        EXPECT_EQ(got, c.want);
    }
    // This routine calls nothing: it returns the car's float at +2920 in st0 and the car itself in
    // eax. 0.25 is exact in binary, so plain equality holds.
    putf(kPlayer + 2920, 0.25f);
    const auto r = run_regs(0x4AD1E0, 0, 0, {kPlayer});
    EXPECT_EQ(r.st0, 0.25);
    EXPECT_EQ(r.eax, kPlayer);
    EXPECT_TRUE(f.calls.empty());
}

// Lamps show for counters 16 to 29 and not at 15 or 30. Flag 0x200 asks for the first lamp and
// 0x400 for the second. If either id is kNone neither lamp is drawn, even when the flag asks for
// the one that is present.
TEST_F(CarDrawTest, BlinkingLamps) {
    fade(0, 0, 0);
    struct Case {
        std::uint32_t counter, flags;
        bool second_missing;
        // Indexes into the record's pair of ids, in drawing order.
        std::vector<std::uint32_t> drawn;
        bool first_missing = false;
    };
    const std::vector<Case> cases = {
        {15, 0x600, false, {}},         {16, 0x600, false, {0, 1}}, {29, 0x600, false, {0, 1}},
        {30, 0x600, false, {}},         {65535, 0x600, false, {}},  {16, 0x200, false, {0}},
        {16, 0x400, false, {1}},        {16, 0x200, true, {}},      {16, 0x100, false, {}},
        {16, 0x400, false, {}, true},
    };
    for (const std::uint32_t x86 : {0x4AD6C0u, 0x4AD9D0u}) {
        const bool body = x86 == 0x4AD6C0;
        const std::uint32_t record = body ? body_of(0) : second_of(0);
        const std::uint32_t a = body ? 24 : 28;
        // Kept before the cases overwrite the record, so that each case starts from the real ids
        // and the record can be put back after the loop.
        const std::uint32_t ids[2] = {f.u32(record + a), f.u32(record + a + 4)};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(x86) + " " + std::to_string(c.counter) + " " + std::to_string(c.flags) +
                         (c.first_missing ? " first missing" : ""));
            f.memory.put16(kPlayer + 2896, static_cast<std::uint16_t>(c.counter));
            f.put32(kPlayer + 3164, c.flags);
            f.put32(record + a, c.first_missing ? kNone : ids[0]);
            f.put32(record + a + 4, c.second_missing ? kNone : ids[1]);
            f.registers.esi = record, f.registers.edi = kPlayer;
            run_regs(x86, 0, 0);
            // With no lamp to draw the routine must not even push and pop.
            if (c.drawn.empty()) {
                EXPECT_TRUE(f.calls.empty());
                continue;
            }
            // One push and pop surround both lamps: flags 0x600 give push, draw, draw, pop.
            std::vector<std::uint32_t> want = {kPush};
            for (std::size_t i = 0; i < c.drawn.size(); ++i) want.push_back(kDraw);
            want.push_back(kPop);
            EXPECT_EQ(order(), want);
            const std::vector<PcRaceCall> draws = f.calls_to(kDraw);
            for (std::size_t i = 0; i < c.drawn.size(); ++i) EXPECT_EQ(draws[i].args[0], ids[c.drawn[i]]);
        }
        f.put32(record + a, ids[0]), f.put32(record + a + 4, ids[1]);
    }
}

// Unlike the lamps, each listed part has its own push, translate, draw and pop. Body parts carry
// the model's word and the car's byte at +18; second-body parts carry 0 and kNone instead.
TEST_F(CarDrawTest, PartLists) {
    fade(0, 0, 0);
    f.put8(kPlayer + 18, 4);
    for (const std::uint32_t n : {0u, 3u}) {
        SCOPED_TRACE(n);
        // The literal has three ids, so it is used when n is 3; for 0 the list is a lone
        // terminator.
        list(kBodyList, std::vector<std::uint32_t>{0x100, 0x101, 0x102}.size() == n ? std::vector<std::uint32_t>{0x100, 0x101, 0x102}
                                                                                    : std::vector<std::uint32_t>{});
        f.put32(body_of(0) + 156, kBodyList);
        list(kSecondList, n == 3 ? std::vector<std::uint32_t>{0x200, 0x201, 0x202} : std::vector<std::uint32_t>{});
        f.put32(second_of(0) + 104, kSecondList);
        f.registers.edi = body_of(0), f.registers.ebx = kPlayer;
        run_regs(0x4AD720, 0, 0);
        const std::vector<std::uint32_t> group = {kPush, kTranslate, kDraw, kPop};
        std::vector<std::uint32_t> want;
        for (std::uint32_t i = 0; i < n; ++i) want.insert(want.end(), group.begin(), group.end());
        EXPECT_EQ(order(), want);
        for (std::uint32_t i = 0; i < n; ++i) {
            // The translate gets a pointer to the entry's three floats, just past its id, rather
            // than the floats themselves: kBodyList + 36 for part 2.
            EXPECT_EQ(f.calls_to(kTranslate)[i].args[0], kBodyList + 16 * i + 4);
            EXPECT_EQ(args(f.calls_to(kDraw)[i]), (std::vector<std::uint32_t>{0x100 + i, 0, 0, 0x5E70 + kModel, 4, 0}));
        }
        // ebx now holds the pattern from the last run; the second body's draws carry no word taken
        // from the car.
        f.registers.edi = second_of(0);
        run_regs(0x4ADA30, 0, 0);
        EXPECT_EQ(order(), want);
        for (std::uint32_t i = 0; i < n; ++i)
            EXPECT_EQ(args(f.calls_to(kDraw)[i]), (std::vector<std::uint32_t>{0x200 + i, 0, 0, 0, kNone, 0}));
    }
    f.put32(body_of(0) + 156, 0);
    f.registers.edi = body_of(0), f.registers.ebx = kPlayer;
    run_regs(0x4AD720, 0, 0);
    EXPECT_TRUE(f.calls.empty()) << "no list";
}

// Level 0 in full, then what levels 1 and 2 leave out, through the calls
// that leave the set (the set's own part routines run within it).
TEST_F(CarDrawTest, LevelsOfDetail) {
    fade(0, 0, 0);
    f.put32(kPlayer + 3164, 0);  // no lamps
    f.put32(kPlayer + 56, 0);
    f.put32(kPlayer + 4, 0);
    // Every kEnter or kPush is matched by a kPop. The second overlay's push sits inside the second
    // body's, so the list ends by closing that outer one.
    const std::vector<std::uint32_t> level0 = {
        kModelRecord, kModelRecord, kEnter, kDraw /* body */, kBodyExtra, kAfterLamps, kBodyLast, kPop,
        kPush, kLift, kDraw /* overlay */, kPop, kOverlayAfter,
        kPush, kMultiply, kDraw /* second body */, kPush, kLift, kDraw /* second overlay */, kPop, kSecondLast, kPop};
    run_regs(0x4ADBC0, kPlayer, 0);
    EXPECT_EQ(order(), level0);
    EXPECT_EQ(f.calls_to(kEnter).at(0).args[0], kPlayer + 240);
    EXPECT_EQ(f.calls_to(kMultiply).at(0).args[0], kPlayer + 3216);
    // 0x3DCCCCCD is 0.1 as a float, so the overlay is lifted by 0.1 in the middle component alone.
    EXPECT_EQ(args(f.calls_to(kLift).at(0)), (std::vector<std::uint32_t>{0, 0x3DCCCCCD, 0}));
    const PcRaceCall extra = f.calls_to(kBodyExtra).at(0);
    EXPECT_EQ(extra.esi, kPlayer);
    EXPECT_EQ(extra.edi, body_of(0));
    EXPECT_EQ(f.calls_to(kAfterLamps).at(0).esi, kPlayer);
    EXPECT_EQ(f.calls_to(kAfterLamps).at(0).args[0], body_of(0));
    EXPECT_EQ(f.calls_to(kOverlayAfter).at(0).esi, body_of(0));
    EXPECT_EQ(f.calls_to(kSecondLast).at(0).esi, second_of(0));
    const std::vector<PcRaceCall> draws = f.calls_to(kDraw);
    EXPECT_EQ(args(draws[0]), (std::vector<std::uint32_t>{0xB0D0, 0, 0, 0x5E70 + kModel, kNone, 0}));
    EXPECT_EQ(args(draws[1]), (std::vector<std::uint32_t>{0x0E70, 0, 0, 0, kNone, 0}));
    EXPECT_EQ(draws[2].args[0], 0x5EC0u);
    EXPECT_EQ(draws[3].args[0], 0x0E80u);

    // Level 1 draws both overlays without the push, lift and pop around them, but still makes the
    // calls that follow each overlay.
    run_regs(0x4ADD80, kPlayer, 0);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{kModelRecord, kModelRecord, kEnter, kDraw, kBodyExtra, kAfterLamps,
                                                   kBodyLast, kPop, kDraw, kOverlayAfter, kPush, kMultiply, kDraw,
                                                   kDraw, kSecondLast, kPop}));
    EXPECT_EQ(f.calls_to(kDraw).at(0).args[0], 0xB0D1u);

    // From level 2 on, kOverlayAfter and kSecondLast are gone too.
    const std::vector<std::uint32_t> given = {kEnter, kDraw, kBodyExtra, kAfterLamps, kBodyLast, kPop, kDraw,
                                              kPush, kMultiply, kDraw, kDraw, kPop};
    for (const std::uint32_t level : {2u, 3u, 4u}) {
        SCOPED_TRACE(level);
        // The entry points for levels 2 to 4 lie 0x40 apart, so level 3 starts at 0x4AE070.
        run_regs(0x4AE030 + 0x40 * (level - 2), kPlayer, 0);
        std::vector<std::uint32_t> want = {kModelRecord, kModelRecord};
        want.insert(want.end(), given.begin(), given.end());
        EXPECT_EQ(order(), want);
        EXPECT_EQ(f.calls_to(kDraw).at(0).args[0], 0xB0D0 + level);
    }
    // Given records directly; no second body: the draw ends after the overlay.
    f.registers.ebx = kPlayer;
    run_regs(0x4ADF00, 0, 0, {body_of(2), 0});
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{kEnter, kDraw, kBodyExtra, kAfterLamps, kBodyLast, kPop, kDraw}));
    // No overlay at level 0: nothing pushed or lifted for it.
    f.put32(body_of(0) + 4, kNone);
    // Clears level 0's second-body pointer, which drops everything from the second body's push on.
    // kOverlayAfter is still called although there is no overlay.
    f.put32(kEntries + 4, 0);
    run_regs(0x4ADBC0, kPlayer, 0);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{kModelRecord, kModelRecord, kEnter, kDraw, kBodyExtra, kAfterLamps,
                                                   kBodyLast, kPop, kOverlayAfter}));
}

TEST_F(CarDrawTest, StatePartsAndTheOverlayRule) {
    fade(1, 1, 0.75f);  // the overlay ignores these
    struct Case {
        std::int32_t state;
        std::uint32_t flags, on_part;
        std::uint32_t drawn;  // 0: none
    };
    // A positive state picks the part at +24, and if that is kNone nothing is drawn, even with
    // flags 0x300 set. A state of zero or below picks the part at +20 when 0x100 or 0x200 is set,
    // and otherwise none.
    for (const Case& c : {Case{1, 0x300, kNone, 0}, Case{1, 0, 0x24, 0x24}, Case{0, 0, 0x24, 0}, Case{-5, 0x100, 0x24, 0x20},
                          Case{0, 0x200, 0x24, 0x20}}) {
        SCOPED_TRACE(c.state);
        f.put32(kPlayer + 56, static_cast<std::uint32_t>(c.state));
        f.put32(kPlayer + 4, c.flags);
        f.put32(second_of(2) + 24, c.on_part);
        f.registers.ebx = kPlayer;
        run_regs(0x4ADF00, 0, 0, {body_of(2), second_of(2)});
        // Body, overlay, second body, the part if any, second overlay.
        const std::vector<PcRaceCall> over = f.calls_to(kOverride);
        // Both fade words are set, so the body, second body, part and second overlay use
        // kOverride, while the first overlay goes by its own rule and is not counted. The part is
        // therefore at index 2.
        ASSERT_EQ(over.size(), c.drawn != 0 ? 4u : 3u);
        if (c.drawn != 0) {
            EXPECT_EQ(over[2].args[0], c.drawn);
        }
    }
    struct Gate {
        float gate, fade_by;
        std::uint32_t x86;
        std::vector<std::uint32_t> words;
    };
    // Above the threshold the overlay's fade is 1 less the float at +732, never under 0: 0.25
    // gives 0.75, and 2.0 would give -1 and becomes 0.
    const std::vector<Gate> gates = {
        {0.0f, 0.0f, kDraw, {0x0E72, 0, 0, 0, kNone, 0}},                         // not above the threshold
        {0.5f, 0.25f, kOverride, {0x0E72, std::bit_cast<std::uint32_t>(0.75f), 0, kNone}},
        {0.5f, 2.0f, kOverride, {0x0E72, std::bit_cast<std::uint32_t>(0.0f), 0, kNone}},  // floored
    };
    f.put32(kPlayer + 56, 0), f.put32(kPlayer + 4, 0);
    for (const Gate& g : gates) {
        SCOPED_TRACE(g.fade_by);
        putf(kPlayer + 712, g.gate);
        putf(kPlayer + 732, g.fade_by);
        f.registers.ebx = kPlayer;
        run_regs(0x4ADF00, 0, 0, {body_of(2), 0});
        // With no second body the overlay is the last thing drawn, so the last call is the one to
        // check.
        const PcRaceCall overlay = f.calls.back();
        EXPECT_EQ(overlay.address, g.x86);
        EXPECT_EQ(args(overlay), g.words);
    }
}

// Both fade words are set, yet the shadows go through kDraw with the second word 1 and never
// through kOverride. The body's shadow is drawn without a push; the second body's is drawn between
// its own push and pop, after a multiply.
TEST_F(CarDrawTest, ShadowsFromLevelZero) {
    fade(1, 1, 0.5f);
    f.put8(kPlayer + 808, 3);  // drawn at level 3: the shadows are level 0's all the same
    run_regs(0x4AD380, kPlayer, 0);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{kModelRecord, kModelRecord, kDraw, kPush, kMultiply, kDraw, kPop}));
    EXPECT_EQ(args(f.calls_to(kDraw)[0]), (std::vector<std::uint32_t>{0x5AD0, 1, 0, 0, kNone, 0}));
    EXPECT_EQ(args(f.calls_to(kDraw)[1]), (std::vector<std::uint32_t>{0x5BD0, 1, 0, 0, kNone, 0}));
    // Either shadow can be absent alone: without the body's, the second body's is still drawn with
    // its push, multiply and pop.
    f.put32(body_of(0) + 152, kNone);
    run_regs(0x4AD380, kPlayer, 0);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{kModelRecord, kModelRecord, kPush, kMultiply, kDraw, kPop}));
    // The second body's shadow missing: the body's alone, nothing pushed.
    f.put32(body_of(0) + 152, 0x5AD0);
    f.put32(second_of(0) + 100, kNone);
    run_regs(0x4AD380, kPlayer, 0);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{kModelRecord, kModelRecord, kDraw}));
    EXPECT_EQ(args(f.calls_to(kDraw)[0]), (std::vector<std::uint32_t>{0x5AD0, 1, 0, 0, kNone, 0}));
    // The second shadow's id is valid again, but the level's pointer to its record is cleared
    // below, so nothing is drawn after the two lookups.
    f.put32(second_of(0) + 100, 0x5BD0);
    f.put32(body_of(0) + 152, kNone);
    f.put32(kEntries + 4, 0);
    run_regs(0x4AD380, kPlayer, 0);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{kModelRecord, kModelRecord}));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
