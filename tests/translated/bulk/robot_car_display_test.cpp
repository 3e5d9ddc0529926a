// The robots' display and race state, the horizontal direction and the
// sort's comparison; the car display's reflection textures and model draws
// under a car's matrix with the brightened light put back.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// The routines named here are answered by callbacks the fixture registers, so a test sees only the
// arguments and order of the calls. The routines under test appear as bare addresses in the run
// calls.
constexpr std::uint32_t kPushLoad = 0x409F90, kPop = 0x40A010, kBatch = 0x4052B0, kFlush = 0x4052C0;
constexpr std::uint32_t kBoneWork = 0x514EB0, kPose = 0x514280, kBones = 0x513D10, kHand = 0x513E40;
constexpr std::uint32_t kReflection = 0x414040, kLoaded = 0x499BA0, kMission4 = 0x4962A0;
constexpr std::uint32_t kEnding = 0x469FF0, kSelect = 0x46A560, kLight = 0x4082B0, kEnvironment = 0x40D840;
// Guest addresses for the made-up records, spaced so that one record's block does not reach the
// next.
constexpr std::uint32_t kRobot = 0x0C500000, kLightRecord = 0x0C510000, kCar = 0x0C520000, kBankRecord = 0x0C530000,
                        kTextures = 0x0C531000;

// Shared set-up for the tests below. The callbacks read loaded and mission4 when they are called,
// so a test can change those members between runs without registering anything again. The banks
// list grows with each texture set, and a test that runs more than once has to clear it.
class RobotCarDisplayTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kRobot, 0x1000);
        f.block(kLightRecord, 0x100);
        f.block(kCar, 0x2000);
        f.block(0x82F000, 0x1000);
        f.block(0x857000, 0x1000);
        f.block(0x780200, 0x100);
        f.block(0x680A00, 0x100);
        f.block(0x799D00, 0x40);
        for (const std::uint32_t a : {kPushLoad, kPop, kBatch, kFlush, kPose, kBones, kHand, kEnding, kSelect, kEnvironment})
            f.stand_in(a, 0);
        // The answer depends on the argument: only kRobot gives block 3, 0x858710 + 2048 * 3. A
        // wrong pointer gives block 0 instead, and the pose call's third argument then fails its
        // check.
        f.stand_in(kBoneWork, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x858710 + 2048 * (c.args[0] == kRobot ? 3 : 0); });
        // A marker value that set_slots and the write checks later look for in the texture table.
        f.stand_in(kReflection, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x7E7E0000u; });
        // The set's own texture setter runs: one bank record for every bank,
        // its texture table at kTextures.
        f.stand_in(0x448810, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            banks.push_back(c.args[0]);
            return kBankRecord;
        });
        // The chain the texture setter follows: the record's first word leads to +0x40, whose +8
        // holds 64, and its word at +36 leads through +0x80 to kTextures. The 0x100 bytes mapped
        // there are room for 64 four-byte entries.
        f.block(kBankRecord, 0x200);
        f.put32(kBankRecord, kBankRecord + 0x40);
        f.put32(kBankRecord + 0x40 + 8, 64);
        f.put32(kBankRecord + 36, kBankRecord + 0x80);
        f.put32(kBankRecord + 0x80, kTextures);
        f.block(kTextures, 0x100);
        f.stand_in(kLight, 0, [](TranslatedFixture&, const PcRaceCall&) { return kLightRecord; });
        f.stand_in(kMission4, 0, [this](TranslatedFixture&, const PcRaceCall&) { return mission4; });
        // An index past the end of the vector answers 0, so an empty vector means that nothing is
        // loaded.
        f.stand_in(kLoaded, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            return c.args[0] < loaded.size() ? static_cast<std::uint32_t>(loaded[c.args[0]]) : 0u;
        });
    }
    std::vector<std::uint32_t> order() const {
        std::vector<std::uint32_t> a;
        for (const PcRaceCall& c : f.calls) a.push_back(c.address);
        return a;
    }
    // Clears the recorded calls first, so that f.calls describes this run alone. Here ecx comes
    // last and defaults to 0, while f.run takes it before the arguments.
    TranslatedFixture::Result run(std::uint32_t x86, const std::vector<std::uint32_t>& args = {}, std::uint32_t ecx = 0) {
        f.calls.clear();
        return f.run(x86, ecx, args);
    }
    static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
    // The texture slots set, as bank << 16 | index, by the banks asked and
    // the table entries written.
    std::vector<std::uint32_t> set_slots(const std::vector<std::uint32_t>& indexes) const {
        // Pairs the i-th bank asked for with the i-th expected index: bank 6 with index 2 gives
        // 0x60002. More banks than indexes makes at() throw, and fewer give a shorter list that
        // fails the caller's comparison. The bank comes from the recorded call, the index only
        // from finding the marker in that table entry.
        std::vector<std::uint32_t> out;
        for (std::size_t i = 0; i < banks.size(); ++i) out.push_back(banks[i] << 16 | indexes.at(i));
        for (const std::uint32_t n : indexes) EXPECT_EQ(f.u32(kTextures + 4 * n), 0x7E7E0000u) << n;
        return out;
    }
    std::vector<bool> loaded;
    std::vector<std::uint32_t> banks;
    std::uint32_t mission4 = 0;
};

TEST_F(RobotCarDisplayTest, RobotDisplayAndItsFlags) {
    // The robot's first word, 3, picks the 96-byte display record: 0x8577D8 + 288 = 0x8578F8.
    const std::uint32_t display = 0x8577D8 + 96 * 3;
    f.put32(kRobot, 3);
    f.put32(kRobot + 8, 2);  // character kind
    // Entry 2 of a table of four-byte words, picked by the character kind and not by the robot's
    // index. The pose call must receive this 0x5A5A.
    f.put32(0x82F388 + 8, 0x5A5A);
    f.put32(display + 80, 11), f.put32(display + 84, 12), f.put32(display + 88, 0x700), f.put32(display + 92, 0x701);
    struct Case {
        std::uint32_t flags;
        bool drawn;
    };
    // Without 0x8000 nothing is drawn. Bit 8 suppresses the draw, as 0x8008 shows, unless bit 4 is
    // set too, as in 0x800C.
    for (const Case& c : {Case{0x8000, true}, Case{0x0000, false}, Case{0x8008, false}, Case{0x8004, true}, Case{0x800C, true}}) {
        SCOPED_TRACE(c.flags);
        f.put32(kRobot + 4, c.flags);
        // Taken after the flags are stored, so the test's own write does not count as a
        // difference.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = run(0x487910, {kRobot});
        EXPECT_EQ(r.removed, 0u);
        // The display record goes in ecx and the robot on the stack. This run clears the calls of
        // the one before it, so the checks below concern only the draw.
        const auto d = run(0x514AC0, {kRobot}, display);
        EXPECT_EQ(d.removed, 4u) << "the argument popped whether drawn or not";
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the display and the draw write nothing of their own";
        if (!c.drawn) {
            EXPECT_TRUE(f.calls.empty());
            continue;
        }
        EXPECT_EQ(order(), (std::vector<std::uint32_t>{kPushLoad, kBatch, kBoneWork, kPose, kBones, kHand, kHand, kFlush, kPop}));
        // This table is indexed by the robot's 3, with 164 bytes to an entry: 0x82F5F0 + 492 =
        // 0x82F7DC.
        const std::uint32_t character = 0x82F5F0 + 164 * 3;
        EXPECT_EQ(f.calls[0].args[0], kRobot + 16);
        EXPECT_EQ(std::vector<std::uint32_t>(f.calls[2].args, f.calls[2].args + 3), (std::vector<std::uint32_t>{kRobot, 0, 0xFFFFFFFF}));
        EXPECT_EQ(std::vector<std::uint32_t>(f.calls[3].args, f.calls[3].args + 3),
                  (std::vector<std::uint32_t>{character, 0x5A5A, 0x858710 + 2048 * 3}));
        EXPECT_EQ(f.calls[4].args[0], character);
        // Each hand takes its bone and its object from separate words of the display: +80 goes
        // with +88, and +84 with +92. Crossing them would give 11 with 0x701.
        EXPECT_EQ(std::vector<std::uint32_t>(f.calls[5].args, f.calls[5].args + 3), (std::vector<std::uint32_t>{character, 11, 0x700}));
        EXPECT_EQ(std::vector<std::uint32_t>(f.calls[6].args, f.calls[6].args + 3), (std::vector<std::uint32_t>{character, 12, 0x701}));
    }
}

TEST_F(RobotCarDisplayTest, RaceStateInModesThreeAndFour) {
    // Captured by reference, so the later assignments to g change what 0x455C10 answers.
    std::uint32_t g = 4;
    f.stand_in(0x455C10, 0, [&](TranslatedFixture&, const PcRaceCall&) { return g; });
    std::vector<std::uint32_t> img(0x20 / 4, 0);
    img[(0x5B3A1C - 0x5B3A00) / 4] = 0x7FC00001;  // a NaN, copied as it is
    f.image32(0x5B3A00, img);
    std::vector<std::uint32_t> lim(0x100 / 4, 0);
    lim[(0x628150 - 0x628100) / 4] = bits(12.5f);
    f.image32(0x628100, lim);
    // The robot globals filled, so each reset shows and a store beside one
    // does too.
    for (std::uint32_t a = 0x82F0F0; a < 0x82F5D8; a += 4) f.put32(a, 0xCCCCCCCC);
    // With 2 here, the expected writes cover just the two words 0x82F0F0 and 0x82F0F4. The word at
    // 0x82F0F8 must keep its fill.
    f.put32(0x680AD4, 2);
    f.put32(0x780258, 0);
    auto diff = test_support::GuestDiff::writable(f.memory);
    run(0x488340);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "mode 0 leaves the state";
    f.put32(0x780258, 4);
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x488340);
    // g = 4: the flag 0. The words, the halves and the byte reset, the
    // first two racing cars' words only, the image's NaN copied as it is;
    // of each car record +8 and the half beside +24 are not written, nor
    // the half beside 0x82F230 nor the byte beside 0x82F118.
    test_support::GuestWrites wrote;
    wrote.u32(0x82F248, 0);
    for (const std::uint32_t a : {0x82F24Cu, 0x82F348u, 0x82F250u, 0x82F224u, 0x82F110u, 0x82F5C8u, 0x82F5C4u, 0x82F5D0u,
                                  0x82F25Cu, 0x82F220u, 0x82F114u, 0x82F244u, 0x82F370u, 0x82F0F0u, 0x82F0F4u})
        wrote.u32(a, 0);
    // The NaN is compared as an integer, because a NaN never equals itself as a float.
    wrote.u32(0x82F254, 0xFFFFFFFF).u32(0x82F338, 600).u32(0x82F340, bits(12.5f)).u32(0x82F33C, 0x7FC00001u);
    // Eight records of 32 bytes, from 0x82F120 up to 0x82F220. The words at +8 and +12 are left
    // out of the expected writes, so storing anything new there fails the test.
    for (std::uint32_t k = 0; k < 8; ++k) {
        const std::uint32_t r = 0x82F120 + 32 * k;
        wrote.u32(r, 0).u32(r + 4, 0).u32(r + 16, 0xFFFFFFFF).u32(r + 20, 0).u16(r + 24, 0).u32(r + 28, 0);
    }
    wrote.u16(0x82F230, 0).u16(0x82F22C, 0).u8(0x82F118, 0).u16(0x82F2F0, 0).u16(0x82F260, 0);
    EXPECT_TRUE(diff.wrote(wrote));
    // The flag at 0x82F248 is 0 from the run before, so reading 1 proves a store. The next run,
    // with g = 1, has to bring it back to 0.
    g = 2;
    f.put32(0x780258, 3);
    run(0x488340);
    EXPECT_EQ(f.u32(0x82F248), 1u);
    g = 1;
    run(0x488340);
    EXPECT_EQ(f.u32(0x82F248), 0u);
}

TEST_F(RobotCarDisplayTest, DirectionAndComparison) {
    std::vector<std::uint32_t> img(0x100 / 4, 0);
    img[(0x62806C - 0x628000) / 4] = bits(1.0f);
    f.image32(0x628000, img);
    f.image32(0x619A00, std::vector<std::uint32_t>(0x40 / 4, 0));  // 0x619A34: 0.0
    // Normalises x and z in place, ignores the middle component and answers the length in ST0. A
    // vector of almost no length is left as it was, which the equal-points case below relies on.
    f.stand_in(0x40EEB0, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
        const float x = fx.memory.f32(c.args[0]), z = fx.memory.f32(c.args[0] + 8);
        const float l = std::sqrt(x * x + z * z);
        if (l > 0.0001f) fx.memory.putf(c.args[0], x / l), fx.memory.putf(c.args[0] + 8, z / l);
        platform::pc_answer_st0(c, l);
        return c.eax;
    });
    const std::uint32_t px = kCar, pz = kCar + 4;
    // The two results and nothing else (the vector it normalises is its
    // own, on the stack).
    f.put32(px, 0xA5A5A5A5), f.put32(pz, 0xA5A5A5A5);
    auto diff = test_support::GuestDiff::writable(f.memory);
    // The second point is subtracted from the first: (4 - 1, 5 - 1) = (3, 4), of length 5, which
    // gives 0.6 and 0.8.
    run(0x487790, {bits(4.0f), bits(5.0f), bits(1.0f), bits(1.0f), px, pz});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(px, 0.6f).f32(pz, 0.8f)));
    // The middle component of the vector handed to the normaliser must be zero.
    EXPECT_EQ(f.memory.f32(f.calls[0].args[0] + 4), 0.0f);
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x487790, {bits(2.0f), bits(3.0f), bits(2.0f), bits(3.0f), px, pz});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(px, 0.0f).f32(pz, 1.0f))) << "equal points: the image's 1.0";

    // The third value is -1 when read as signed. Against 5 it must compare as less, which an
    // unsigned comparison would get wrong.
    f.put32(kCar + 16, 5), f.put32(kCar + 20, 7), f.put32(kCar + 24, 0xFFFFFFFF);
    struct Case {
        std::uint32_t a, b, eax;
    };
    // The answer is -1 for less and 0 otherwise, so a greater first value gives 0 and not 1.
    for (const Case& c : {Case{kCar + 16, kCar + 20, 0xFFFFFFFF}, Case{kCar + 20, kCar + 16, 0}, Case{kCar + 16, kCar + 16, 0},
                          Case{kCar + 24, kCar + 16, 0xFFFFFFFF}}) {
        const auto r = run(0x487920, {c.a, c.b});
        EXPECT_EQ(r.eax, c.eax);
        // The routine also leaves the second value in ecx.
        EXPECT_EQ(r.ecx, f.u32(c.b));
    }
}

TEST_F(RobotCarDisplayTest, ReflectionTextures) {
    std::vector<std::uint32_t> slots(30 * 2, 0);
    // The slot is the second word of each pair, so entry 7 gives 0x50007: bank 5, index 7.
    for (std::uint32_t m = 0; m < 30; ++m) slots[2 * m + 1] = 0x00050000 + m;
    f.image32(0x5B2FE0, slots);
    // Pairs: {-1, x}, {2, 0x60002}, {5, 0x60005}, {0, 0x60000}.
    f.image32(0x5B3CB8, {0xFFFFFFFF, 0x999, 2, 0x60002, 5, 0x60005, 0, 0x60000});
    f.put32(0x799D18, kCar);
    // The byte at +17 of the car picks the pair.
    f.put8(kCar + 17, 7);
    auto diff = test_support::GuestDiff::writable(f.memory);
    run(0x46BB90);
    EXPECT_EQ(set_slots({7}), (std::vector<std::uint32_t>{0x50007}));
    // The texture table's entry alone.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kTextures + 4 * 7, 0x7E7E0000)));

    struct Case {
        std::vector<bool> loaded;
        std::uint32_t mode, mission4;
        std::vector<std::uint32_t> set;
    };
    // Loaded slots come out in ascending index, 0, 2, 5, although the table lists 2, 5, 0, and the
    // -1 pair's 0x999 is never expected. Modes 7 to 9 leave out 0xE0014, while mode 10 sets it. A
    // mission answer of 0x100 still sets it and 1 does not, so only the low byte counts.
    const std::vector<Case> cases = {
        {{}, 1, 0, {0xE0014}},
        {{true, false, true, false, false, true}, 1, 0, {0x60000, 0x60002, 0x60005, 0xE0014}},
        {{false, false, true}, 0, 0, {0x60002}},
        {{}, 7, 0, {}}, {{}, 8, 0, {}}, {{}, 9, 0, {}}, {{}, 10, 0, {0xE0014}},
        {{}, 1, 0x100, {0xE0014}},
        {{}, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        loaded = c.loaded;
        mission4 = c.mission4;
        f.put32(0x780258, c.mode);
        // The run helper does not clear the banks, and markers left in the table by the previous
        // case would hide a missing store.
        banks.clear();
        f.write(kTextures, std::vector<std::uint8_t>(0x100, 0));
        diff = test_support::GuestDiff::writable(f.memory);
        run(0x477ED0);
        std::vector<std::uint32_t> indexes;
        for (const std::uint32_t slot : c.set) indexes.push_back(slot & 0xFFFF);
        EXPECT_EQ(set_slots(indexes), c.set);
        test_support::GuestWrites wrote;
        for (const std::uint32_t n : indexes) wrote.u32(kTextures + 4 * n, 0x7E7E0000);
        EXPECT_TRUE(diff.wrote(wrote)) << "the set entries alone";
        // The loaded state is asked 44 times in every case, including the modes that set nothing.
        EXPECT_EQ(f.calls_to(kLoaded).size(), 44u);
    }
}

TEST_F(RobotCarDisplayTest, ModelDrawsUnderTheCarsMatrix) {
    f.put8(kCar + 17, 0xFE);  // -2, passed sign-extended
    const auto e = run(0x46C060, {kCar});
    EXPECT_EQ(e.removed, 0u);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{kPushLoad, kEnding, kPop}));
    // The matrix pushed is the one at +176 of the car.
    EXPECT_EQ(f.calls[0].args[0], kCar + 176);
    EXPECT_EQ(f.calls[1].args[1], 0xFFFFFFFEu);

    for (const float factor : {1.0f, 0.0f, 0.5f}) {
        SCOPED_TRACE(factor);
        f.memory.putf(kCar + 88, factor);
        // Fills the four floats at +8 with 0.25, 0.5, 0.75 and 1.0, so that each can be told
        // apart.
        for (std::uint32_t i = 0; i < 4; ++i) f.memory.putf(kLightRecord + 8 + 4 * i, 0.25f * static_cast<float>(i + 1));
        std::vector<float> seen;
        // Samples the light while the model is being drawn, the only moment the scaled values can
        // be seen. It is registered again in each pass because seen is local to the loop body.
        f.stand_in(kSelect, 0, [&](TranslatedFixture& fx, const PcRaceCall&) {
            for (std::uint32_t i = 0; i < 4; ++i) seen.push_back(fx.memory.f32(kLightRecord + 8 + 4 * i));
            return 0u;
        });
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x46C090, 0, {kCar});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(order(), (std::vector<std::uint32_t>{kLight, kEnvironment, kPushLoad, kSelect, kPop, kEnvironment}));
        // The first three floats are scaled and the fourth is not: a factor of 0.5 gives 0.125,
        // 0.25, 0.375 and 1.0. With a factor of 0 the old light cannot be recovered by dividing,
        // so it has to be saved before the draw.
        EXPECT_EQ(seen, (std::vector<float>{0.25f * factor, 0.5f * factor, 0.75f * factor, 1.0f}));
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the light put back, nothing else written";
        EXPECT_EQ(f.calls.back().args[0], 2u) << "2 over the routine's own argument word";
        EXPECT_EQ(f.calls[3].args[2], 0u);
    }
}

// The motion globals around the pose and save walks.
TEST_F(RobotCarDisplayTest, PoseWalks) {
    f.block(0x85B200, 0x100);
    std::vector<std::uint32_t> img(0x100 / 4, 0);
    img[(0x6280E8 - 0x628000) / 4] = bits(0.5f);
    f.image32(0x628000, img);
    constexpr std::uint32_t kBlock = kCar + 0x100;
    f.put32(kBlock + 28, 0x0C5F0000);
    // The half must arrive as 0x8001. Sign extension, or a 32-bit read that takes in the 0xFFFF
    // stored next to it, would give 0xFFFF8001.
    f.memory.put16(kBlock + 22, 0x8001);
    f.put32(kBlock + 24, 0xFFFF);
    std::vector<std::uint32_t> modes;
    // Each of these calls notes the mode word as it stands at that moment. The pop does not, so a
    // walk of three calls leaves two entries in modes.
    for (const std::uint32_t a : {0x51B420u, 0x51B260u, 0x409F30u})
        f.stand_in(a, 0, [&](TranslatedFixture& fx, const PcRaceCall&) {
            modes.push_back(fx.u32(0x85B2E8));
            return 0u;
        });
    // Values other than zero, so that clearing these words shows as a write and leaving them alone
    // shows too.
    for (std::uint32_t i = 0; i < 3; ++i) f.memory.putf(0x85B2D4 + 4 * i, 9.0f);

    // No skeleton: the factor written, the mode 2 and back, nothing walked.
    f.put32(0x85B2E8, 7);
    auto diff = test_support::GuestDiff::writable(f.memory);
    run(0x51B650, {0, bits(4.0f), bits(0.25f)});
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(0x85B2BC, 0.25f).u32(0x85B2E8, 0)))
        << "the motion words at 0x85B2D4 kept";

    // The mode word holds another value before each walk, so its store of
    // 0 shows.
    f.put32(0x85B2E8, 7);
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x51B650, {kBlock, bits(4.0f), bits(0.75f)});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(0x85B2BC, 0.75f)
                               .f32(0x85B2D4, 0.0f)
                               .f32(0x85B2D8, 0.0f)
                               .f32(0x85B2DC, 0.0f)
                               .u32(0x85B2E8, 0)));
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{0x409F30, 0x51B420, kPop}));
    // The second argument is halved by the image's 0.5: 4.0 arrives as 2.0.
    EXPECT_EQ(std::vector<std::uint32_t>(f.calls[1].args, f.calls[1].args + 3),
              (std::vector<std::uint32_t>{0x0C5F0000, bits(2.0f), 0x8001}));
    EXPECT_EQ(modes, (std::vector<std::uint32_t>{2, 2}));
    EXPECT_EQ(f.memory.f32(0x85B2D4), 0.0f);
    EXPECT_EQ(f.memory.f32(0x85B2DC), 0.0f);
    EXPECT_EQ(f.u32(0x85B2E8), 0u);

    modes.clear();
    // Starts from 2, so the store of 0 shows even though there is no skeleton to walk.
    f.put32(0x85B2E8, 2);
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x51B6D0, {0, bits(1.0f)});
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x85B2E8, 0)));
    f.put32(0x85B2E8, 7);
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x51B6D0, {kBlock, bits(1.0f)});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x85B2E8, 0)));
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{0x409F30, 0x51B420, kPop}));
    EXPECT_EQ(f.calls[1].args[1], bits(0.5f));
    // Here the mode is already 0 while the walk runs, unlike the 2 of the pose walk above.
    EXPECT_EQ(modes, (std::vector<std::uint32_t>{0, 0}));

    modes.clear();
    f.put32(0x85B2E8, 7);
    diff = test_support::GuestDiff::writable(f.memory);
    // This walk makes a single call with no matrix push or pop around it. The mode is 4 during the
    // call and 0 afterwards.
    run(0x51B3F0, {kBlock});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x85B2E8, 0)));
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{0x51B260}));
    EXPECT_EQ(f.calls[0].args[0], 0x0C5F0000u);
    EXPECT_EQ(modes, (std::vector<std::uint32_t>{4}));
    EXPECT_EQ(f.u32(0x85B2E8), 0u);

    // A null skeleton block is refused before the mode changes.
    f.put32(0x85B2E8, 3);
    // Stays empty if nothing is thrown, so both searches below then fail. The message has to name
    // the routine as well as the reason.
    std::string text;
    try {
        run(0x51B3F0, {0});
    } catch (const std::exception& e) {
        text = e.what();
    }
    EXPECT_NE(text.find("51B3F0"), std::string::npos) << text;
    EXPECT_NE(text.find("null skeleton"), std::string::npos) << text;
    // The 3 still being there shows that the refusal came before any store to the mode word.
    EXPECT_EQ(f.u32(0x85B2E8), 3u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
