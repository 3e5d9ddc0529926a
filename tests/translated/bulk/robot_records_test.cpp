// The robot display records over a synthetic stretch of the display's
// read-only data, with stand-ins for the object lookup, the default hands,
// the object requests, the matrix stack and the draw.
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "race_setup_fixture.h"
#include "robots/robot_display.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kData = 0x5E5DD0, kDataEnd = 0x5E6B40;  // the 8-byte table to the last name
constexpr std::uint32_t kRecord = 0x8577D8, kCharacterData = 0x82F388;
constexpr std::uint32_t kLookup = 0x448CD0, kHands = 0x513840, kGroupType = 0x4066D0, kShaders = 0x4103F0,
                        kMeshFlags = 0x514680, kPush = 0x409EF0, kPop = 0x40A010, kMultiply = 0x40A220,
                        kTurnZ = 0x40A410, kTurnX = 0x40A3E0, kLift = 0x40A290, kScale = 0x40A360,
                        kDrawObject = 0x405360, kToFloat = 0x4493A0, kDraw = 0x514AC0;
// The name the lookup does not know.
constexpr std::uint32_t kMissingName = 0x5E6A00;

class RobotRecordsTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        std::vector<std::uint8_t> data(kDataEnd - kDataEnd % 4 + 4 - kData, 0);
        const auto put = [&](std::uint32_t a, std::uint32_t v) { std::memcpy(&data[a - kData], &v, 4); };
        const auto text = [&](std::uint32_t a, const std::string& s) { std::memcpy(&data[a - kData], s.c_str(), s.size() + 1); };
        // The 8-byte table: entry i = {0x1000 + i, i / 4}.
        for (std::int32_t i = -128; i < 36; ++i) {
            put(0x5E61D0 + static_cast<std::uint32_t>(8 * i), static_cast<std::uint32_t>(0x1000 + i));
            put(0x5E61D4 + static_cast<std::uint32_t>(8 * i), std::bit_cast<std::uint32_t>(static_cast<float>(i) / 4));
        }
        // Body tables t = 0..3: word 100 + t, three names, twelve words.
        for (std::uint32_t t = 0; t < 4; ++t) {
            const std::uint32_t table = 0x5E62F0 + 64 * t;
            put(table, 100 + t);
            for (std::uint32_t m = 0; m < 3; ++m) {
                const std::uint32_t name = 0x5E6700 + 0x40 * t + 0x10 * m;
                put(table + 4 + 4 * m, name);
                text(name, "BODY_" + std::to_string(t) + "_" + std::to_string(m));
            }
            for (std::uint32_t w = 0; w < 12; ++w) put(table + 16 + 4 * w, 0x2000 * (t + 1) + w);
        }
        put(0x5E63B0 + 4, kMissingName);  // table 3's body is not in the object table
        text(0x5E64C0, "HAND_MAL_DEFORUT_L");
        text(0x5E64AC, "HAND_MAL_DEFORUT_R");
        f.image(kData, data);
        f.block(0x857700, 0x300);
        f.block(0x82F300, 0x200);
        for (std::uint32_t c = 0; c < 32; ++c) f.put32(kCharacterData + 4 * c, 0x0C000000 + 0x100 * c);
        // Cases of characters 5 to 19 in the routine's code.
        cases = std::vector<std::uint8_t>(0x100, 0xCC);
        const std::uint8_t by_character[15] = {0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 1, 1, 0};
        std::memcpy(cases.data(), by_character, 15);
        f.image(0x514AAC, cases);
        f.stand_in(kLookup, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            return c.args[0] == kMissingName ? 0xFFFFFFFFu : 0x10000 + (c.args[0] - kData);
        });
        for (const std::uint32_t a : {kGroupType, kShaders, kMeshFlags}) f.stand_in(a, 0);
        f.stand_in(kHands, 4);
    }
    static std::uint32_t id(std::uint32_t name) { return 0x10000 + (name - kData); }
    TranslatedFixture::Result init(std::uint32_t character) {
        constexpr std::uint32_t kRequest = 0x857990;
        f.put32(kRequest, 0);
        f.put32(kRequest + 8, character);
        f.calls.clear();
        before.emplace(test_support::GuestDiff::writable(f.memory));
        const auto r = f.run(0x514910, kRecord, {kRequest});
        EXPECT_EQ(r.removed, 4u);
        return r;
    }
    // What a body table t (0 to 3) puts in the record: its first word, the
    // ids of its three names (the first twice; -1 for a name the lookup
    // lacks), its twelve words, the two counts cleared.
    static void body_writes(test_support::GuestWrites& w, std::uint32_t t) {
        const std::uint32_t body = t == 3 ? 0xFFFFFFFFu : id(0x5E6700 + 0x40 * t);
        w.u32(kRecord + 12, 100 + t).u32(kRecord + 16, body).u32(kRecord + 20, body);
        for (std::uint32_t m = 1; m < 3; ++m) w.u32(kRecord + 20 + 4 * m, id(0x5E6700 + 0x40 * t + 0x10 * m));
        for (std::uint32_t i = 0; i < 12; ++i) w.u32(kRecord + 32 + 4 * i, 0x2000 * (t + 1) + i);
        w.u32(kRecord + 4, 0).u32(kRecord + 8, 0);
    }
    std::vector<std::uint32_t> lookups() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kLookup)) out.push_back(c.args[0]);
        return out;
    }
    std::vector<std::uint8_t> cases;
    // The guest before the last init, for its whole difference.
    std::optional<test_support::GuestDiff> before;
};

TEST_F(RobotRecordsTest, ConstructorThenInitialiserForCharacterSixteen) {
    f.write(kRecord, std::vector<std::uint8_t>(96, 0xEE));
    const auto built = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x513750, kRecord, {}).eax, kRecord);
    EXPECT_EQ(lookups(), (std::vector<std::uint32_t>{0x5E6700, 0x5E6710, 0x5E6720, 0x5E64C0, 0x5E64AC}));
    // Every word but +0, which is not written: the default body with 25 in
    // place of its first word, the bones 39 and 56, the default hands.
    test_support::GuestWrites constructed;
    body_writes(constructed, 0);
    constructed.u32(kRecord + 12, 25).u32(kRecord + 80, 39).u32(kRecord + 84, 56);
    constructed.u32(kRecord + 88, id(0x5E64C0)).u32(kRecord + 92, id(0x5E64AC));
    EXPECT_TRUE(built.wrote(constructed));

    // The initialiser: the body flag, and the default body table's first
    // word (100) over the constructor's 25; the rest it writes again as the
    // constructor left it.
    init(16);
    EXPECT_TRUE(before->wrote(test_support::GuestWrites().u32(kRecord, 0).u32(kRecord + 12, 100)));
    ASSERT_EQ(f.calls_to(kHands).size(), 1u);
    EXPECT_EQ(f.calls_to(kHands)[0].ecx, kRecord);
    EXPECT_EQ(f.calls_to(kHands)[0].args[0], 16u);
    ASSERT_EQ(f.calls_to(kGroupType).size(), 1u);
    EXPECT_EQ(f.calls_to(kGroupType)[0].args[0], id(0x5E6700));
    EXPECT_EQ(f.calls_to(kGroupType)[0].args[1], 2u);
    EXPECT_EQ(f.calls_to(kShaders)[0].args[1], 1u);
    EXPECT_EQ(f.calls_to(kMeshFlags).at(0).args[0], 0x0C000000u + 0x100 * 16);
    EXPECT_EQ(f.calls.back().address, kMeshFlags);
}

TEST_F(RobotRecordsTest, InitialiserCasesByCharacter) {
    const struct {
        std::uint32_t character, left, right, no_body, table;
    } rows[] = {
        {5, 45, 29, 1, 0},         {7, 45, 29, 1, 0},         {10, 45, 29, 1, 0}, {11, 21, 32, 1, 0},
        {12, 21, 32, 1, 0},        {13, 40, 56, 0, 0x5E6330}, {14, 40, 56, 0, 0x5E6370},
        {15, 40, 56, 0, 0x5E63B0}, {16, 39, 56, 0, 0x5E62F0}, {17, 21, 32, 1, 0}, {18, 21, 32, 1, 0},
        {19, 45, 29, 1, 0},        {4, 0xB0, 0xB1, 1, 0},     {20, 0xB0, 0xB1, 1, 0}, {0xFFFFFFFF, 0xB0, 0xB1, 1, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.character);
        f.write(kRecord, std::vector<std::uint8_t>(96, 0xEE));
        f.put32(kRecord + 80, 0xB0);
        f.put32(kRecord + 84, 0xB1);
        init(r.character);
        EXPECT_EQ(f.calls_to(kHands).size(), 1u);
        EXPECT_EQ(f.calls_to(kMeshFlags).size(), 1u);  // asked even without a body
        // The body flag, the hands' bones where the case gives them (the
        // other characters keep theirs) and the body table's words; the
        // request and the hands' ids untouched.
        test_support::GuestWrites wrote;
        wrote.u32(kRecord, r.no_body);
        if (r.left != 0xB0) wrote.u32(kRecord + 80, r.left).u32(kRecord + 84, r.right);
        if (r.table == 0) {
            EXPECT_TRUE(lookups().empty());
            EXPECT_TRUE(before->wrote(wrote));
            continue;
        }
        const std::uint32_t t = (r.table - 0x5E62F0) / 64;
        body_writes(wrote, t);
        EXPECT_TRUE(before->wrote(wrote));
        // A body the object table lacks (table 3's) asks for no group type or shaders.
        const bool missing = r.table == 0x5E63B0;
        EXPECT_EQ(f.calls_to(kGroupType).size(), missing ? 0u : 1u);
        EXPECT_EQ(f.calls_to(kShaders).size(), missing ? 0u : 1u);
    }
    // A case byte beyond the six cases is the routine's jump-table fault.
    cases[6 - 5] = 6;
    f.image(0x514AAC, cases);
    EXPECT_THROW(init(6), std::exception);
}

TEST_F(RobotRecordsTest, HandSettersFollowTheRobotsTables) {
    // The robots module's own hand tables hold the same cells.
    for (const auto& [routine, table] : {std::pair{0x513A30u, velora::platform::HandsGu513a30},
                                         std::pair{0x513BA0u, velora::platform::HandsPa513ba0}}) {
        for (std::uint32_t c = 3; c <= 21; ++c) {
            SCOPED_TRACE(::testing::Message() << std::hex << routine << " character " << std::dec << c);
            f.put32(kRecord + 88, 0xAAAA);
            f.put32(kRecord + 92, 0xBBBB);
            f.calls.clear();
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(routine, kRecord, {c}, 0x5555);
            EXPECT_EQ(r.removed, 4u);
            const bool known = c >= 5 && c <= 19;
            const auto e = known ? table[c - 5] : velora::platform::HandEntry{0, 0xFFFFFFFF, 0xFFFFFFFF};
            const bool named = (e.flags & 1) != 0;
            // The two hands' ids and nothing else.
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                       .u32(kRecord + 88, named ? id(e.left) : e.left)
                                       .u32(kRecord + 92, named ? id(e.right) : e.right)));
            const std::vector<std::uint32_t> asked = named ? std::vector<std::uint32_t>{e.left, e.right}
                                                           : std::vector<std::uint32_t>{};
            EXPECT_EQ(lookups(), asked);
            if (!named && e.left == 0xFFFFFFFF) {
                EXPECT_EQ(r.eax, 0xFFFFFFFFu);
            }
        }
    }
    // Closed hand 13: no hands, EAX -1; the two ids alone written.
    f.put32(kRecord + 88, 0xAAAA), f.put32(kRecord + 92, 0xBBBB);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x513A30, kRecord, {13}, 0);
    EXPECT_EQ(r.eax, 0xFFFFFFFFu);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kRecord + 88, 0xFFFFFFFF).u32(kRecord + 92, 0xFFFFFFFF)));
}

TEST_F(RobotRecordsTest, PairTableBySignedLowByte) {
    const struct {
        std::uint32_t arg;
        std::int32_t i;
    } cases[] = {{0x302, 2}, {2, 2}, {0xFF, -1}, {0xFFFFFF80, -128}, {0x123, 35}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        auto r = f.run(0x513730, 0, {c.arg});
        EXPECT_EQ(r.eax, static_cast<std::uint32_t>(0x1000 + c.i));
        EXPECT_EQ(r.removed, 0u);
        r = f.run(0x513740, 0, {c.arg});
        EXPECT_EQ(r.eax, static_cast<std::uint32_t>(c.i));
        EXPECT_EQ(r.st0, static_cast<double>(static_cast<float>(c.i) / 4));
        EXPECT_EQ(r.fpu_top, 7u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "readers";
    }
}

TEST_F(RobotRecordsTest, DrawWrapperAndSlotBlocks) {
    constexpr std::uint32_t kRequest = 0x857990;
    f.put32(kRequest, 2);
    f.stand_in(kDraw, 4, [](TranslatedFixture&, const PcRaceCall&) { return 0xD4Au; });
    const auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x514C10, 0, {kRequest});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the wrapper writes nothing of its own";
    EXPECT_EQ(r.eax, 0xD4Au);
    EXPECT_EQ(r.removed, 0u);
    ASSERT_EQ(f.calls_to(kDraw).size(), 1u);
    EXPECT_EQ(f.calls_to(kDraw)[0].ecx, kRecord + 96 * 2);
    EXPECT_EQ(f.calls_to(kDraw)[0].args[0], kRequest);
    for (const std::uint32_t slot : {0u, 1u, 2u}) {
        f.put32(kRequest, slot);
        EXPECT_EQ(f.run(0x514EB0, 0, {kRequest}).eax, 0x858710 + 2048 * slot);
    }
}

class BoneMarkersTest : public RobotRecordsTest {
protected:
    void SetUp() override {
        RobotRecordsTest::SetUp();
        f.block(0x712E00, 0x100);
        f.block(kSet, 0x100);
        f.block(kBones, 40 * 848);
        f.image32(0x628254, {f32(0.0000958738f)});
        for (const std::uint32_t a : {kPush, kPop, kMultiply, kTurnZ, kTurnX, kLift, kScale, kDrawObject})
            f.stand_in(a, 0);
        f.stand_in(kToFloat, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, static_cast<double>(c.ecx));
            return c.eax;
        });
        f.memory.put16(kSet + 16, 40);
        f.put32(kSet + 28, kBones);
        f.memory.put16(0x712E40, 0x8000);
        f.memory.put16(0x8577D0, 0xFFFF);
        putf(0x712E3C, 2.5f);
        f.put32(0x712E44, 1u << 3);
    }
    static constexpr std::uint32_t kSet = 0x0C200000, kBones = 0x0C210000;
};

TEST_F(BoneMarkersTest, EveryBoneTheMaskLeavesIn) {
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x514700, 0, {kSet}).removed, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the markers are the draws': the pass writes nothing";
    std::vector<std::uint32_t> bones;
    for (const PcRaceCall& c : f.calls_to(kMultiply)) bones.push_back((c.args[0] - kBones) / 848);
    std::vector<std::uint32_t> want;
    for (std::uint32_t i = 0; i < 40; ++i)
        if (i != 3 && i != 35) want.push_back(i);
    EXPECT_EQ(bones, want);

    // One bone's calls, in order; the angles in single precision.
    const std::vector<std::uint32_t> order = {kPush, kMultiply, kToFloat, kTurnZ, kToFloat, kTurnX, kLift, kScale,
                                              kDrawObject, kPop};
    ASSERT_EQ(f.calls.size(), order.size() * 38);
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(f.calls[i].address, order[i]) << i;
    const float factor = 0.0000958738f;
    EXPECT_EQ(f.calls[2].ecx, 0x8000u);
    EXPECT_EQ(f.calls[3].args[0], f32(32768.0f * factor));
    EXPECT_EQ(f.calls[4].ecx, 0xFFFFu);
    EXPECT_EQ(f.calls[5].args[0], f32(65535.0f * factor));
    // The lift's, the scale's and the draw's words stay on the stack together
    // (48 bytes): each call sees the earlier calls' words above its own.
    const PcRaceCall& lift = f.calls[6];
    const PcRaceCall& scale = f.calls[7];
    const PcRaceCall& draw = f.calls[8];
    EXPECT_EQ(std::vector<std::uint32_t>(lift.args, lift.args + 3),
              (std::vector<std::uint32_t>{0, 0, f32(2.5f)}));
    EXPECT_EQ(std::vector<std::uint32_t>(scale.args, scale.args + 6),
              (std::vector<std::uint32_t>{f32(0.1f), f32(0.1f), f32(0.2f), 0, 0, f32(2.5f)}));
    EXPECT_EQ(std::vector<std::uint32_t>(draw.args, draw.args + 12),
              (std::vector<std::uint32_t>{0, 1, 0, 0, 0xFFFFFFFF, 0, f32(0.1f), f32(0.1f), f32(0.2f), 0, 0,
                                          f32(2.5f)}));
    // The matrix stack's lift has no body anywhere: without its stand-in the
    // pass ends there.
    f.drop_stand_in(kLift);
    f.calls.clear();
    EXPECT_THROW(f.run(0x514700, 0, {kSet}), std::exception);
    EXPECT_TRUE(f.calls_to(kScale).empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
