// The robot display: the renderer calls of a synthetic character's draw,
// in order, over the draw's edge cases, and the display record routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "robots/robot_display.h"
#include "robots/robot_files.h"
#include "robots/robot_motion.h"
#include "robots_fixture.h"
#include "support/guest_ranges.h"
#include "support/robot_files_writer.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora;
using namespace velora::platform;
using namespace velora::robots_test;
using namespace velora::test_support;
using u32 = std::uint32_t;

constexpr u32 kWork = 0x7A01E0;           // robot work of slot 0
constexpr u32 kMotion = 0x82F5F0;         // its motion work
constexpr u32 kRecord = 0x8577D8;         // its display record
constexpr u32 kCharacter = 0x71000000;
constexpr u32 kBones = 0x72000000;

struct Display : ::testing::Test {
    RobotsWorld w;
    std::vector<std::uint8_t> state = std::vector<std::uint8_t>(1328, 0);
    std::vector<std::uint8_t> joints = std::vector<std::uint8_t>(2048, 0);
    std::vector<std::uint8_t> course = std::vector<std::uint8_t>(4, 0);
    std::vector<std::uint8_t> character;
    std::vector<std::uint8_t> bones;
    std::vector<std::vector<std::array<float, 16>>> palettes;

    void SetUp() override {
        w.memory.map(0x8573D0, state.data(), state.size());
        w.memory.map(0x858710, joints.data(), joints.size());
        w.memory.map(0x78024C, course.data(), course.size());
        w.answers[0x448CD0] = [](const PcRaceCall& c) { return 0x00AA0000u | (c.args[0] & 0xFFFF); };
        w.answers[0x405580] = [this](const PcRaceCall& c) {
            std::vector<std::array<float, 16>> p(c.args[5]);
            for (u32 j = 0; j < c.args[5]; ++j)
                for (u32 i = 0; i < 16; ++i) p[j][i] = w.memory.f32(c.args[4] + 64 * j + 4 * i);
            palettes.push_back(p);
            return 0u;
        };
    }
    // A robot of `kind` with `count` bones whose matrices translate bone i
    // by (i, 0, 0), and the character file `plan` as its kind's data.
    void robot(u32 kind, u32 count, const CharacterSpec& plan, u32 flags = 0x8000) {
        w.memory.put32(kWork, 0);
        w.memory.put32(kWork + 4, flags);
        w.memory.put32(kWork + 8, kind);
        w.put_matrix(kWork + 16, translation(100, 0, 0));
        bones.assign(848 * std::max<u32>(count, 1), 0);
        w.memory.map(kBones, bones.data(), bones.size());
        for (u32 i = 0; i < count; ++i) w.put_matrix(kBones + 848 * i, translation(static_cast<float>(i), 0, 0));
        w.memory.put16(kMotion + 104, static_cast<std::uint16_t>(count));
        w.memory.put32(kMotion + 116, count != 0 ? kBones : 0);
        character = write_character(plan);
        w.memory.map(kCharacter, character.data(), character.size());
        rob_chr_relocate_487e10(w.memory, kCharacter, 0x33);
        w.memory.put32(0x82F388 + 4 * kind, kCharacter);
    }
    std::vector<std::pair<u32, u32>> draws() const {  // (routine, first argument)
        std::vector<std::pair<u32, u32>> out;
        for (const PcRaceCall& c : w.calls) out.push_back({c.address, c.count != 0 ? c.args[0] : 0});
        return out;
    }
};

CharacterSpec plain_character() {
    CharacterSpec plan;
    plan.rigid = {{3, 0x1}, {200, 0x2}, {0x8001, 0x3}};
    plan.skinned = {{{1, 2}, 0xFFFF, 0x4}, {{2, 60}, 0xFFFF, 0x5}};
    plan.bone_map = {1, 2, 0x8001};
    plan.inverse_binds = {translation(0, 10, 0), translation(0, 20, 0), translation(0, 30, 0)};
    return plan;
}

TEST_F(Display, AGroundDiscCharacterDrawsInOrder) {
    for (u32 set : {3u, 2u}) {
        w.calls.clear();
        palettes.clear();
        robot(3, 50, plain_character());
        w.memory.put32(0x78024C, set);
        w.memory.put32(kRecord + 80, 5);
        w.memory.put32(kRecord + 84, 0x8005);  // no right hand
        w.memory.put32(kRecord + 88, 0x00C40001);
        w.memory.put32(kRecord + 92, 0x00C40002);
        rob_disp_disp_514e60(*w.ctx, kWork);
        const u32 disc = set == 3 ? 0xC30023 : 0x12B0023;
        const std::vector<std::pair<u32, u32>> want = {
            {0x4052B0, 0},
            {0x405360, 0x330001},  // rigid part on bone 3; bone 200 of 50 is skipped
            {0x405360, 0x330003},  // rigid part on joint 1
            {0x405580, 0x330004},
            {0x405580, 0x330005},
            {0x4044F0, 0},          {0x4044F0, 1}, {0x405350, 0}, {0x404540, 0}, {0x4044F0, 1}, {0x410670, 0},
            {0x405360, disc},
            {0x405360, 0x00C40001},  // left hand on bone 5
            {0x4052C0, 0},          {0x404540, 0},
        };
        EXPECT_EQ(draws(), want) << "course set " << set;
        ASSERT_EQ(palettes.size(), 2u);
        // Palette entry j: base (world), bone, then the bone's inverse bind.
        EXPECT_EQ(palettes[0][0][12], 101.0f);
        EXPECT_EQ(palettes[0][0][13], 10.0f) << "bone 1 takes palette slot 0";
        EXPECT_EQ(palettes[0][1][13], 20.0f);
        EXPECT_EQ(palettes[1][1][13], 20.0f) << "a bone beyond the count leaves the previous part's entry";
        EXPECT_EQ(w.memory.u32(0x8573D0 + 4), 2u) << "the joint palette-slot table";
        EXPECT_EQ(w.stack.depth, 0);
        EXPECT_THROW(w.memory.u32(0x7FFE0000), PcRaceUnmapped) << "the scratch is gone";
    }
}

TEST_F(Display, DrawFlagsDecideWhetherARobotIsDrawn) {
    const struct {
        u32 flags;
        bool drawn;
    } cases[] = {{0x8008, false}, {0x800C, true}, {0x8000, true}, {0x0008, false}};
    for (const auto& k : cases) {
        w.calls.clear();
        robot(5, 4, plain_character(), k.flags);
        rob_disp_disp_514e60(*w.ctx, kWork);
        EXPECT_EQ(!w.calls.empty(), k.drawn) << std::hex << k.flags;
    }
}

TEST_F(Display, AGroundDiscWithoutBoneZeroThrows) {
    robot(4, 0, plain_character());
    EXPECT_THROW(rob_disp_disp_514e60(*w.ctx, kWork), std::runtime_error);
    EXPECT_THROW(w.memory.u32(0x7FFE0000), PcRaceUnmapped) << "the scratch goes on the way out too";
    // Bones counted but none laid out: the same.
    robot(3, 5, plain_character());
    w.memory.put32(kMotion + 116, 0);
    EXPECT_THROW(rob_disp_disp_514e60(*w.ctx, kWork), std::runtime_error);
}

TEST_F(Display, KindsNineAndTenDrawTheirExtraObjectOnBone34) {
    for (u32 kind : {9u, 10u}) {
        w.calls.clear();
        robot(kind, 35, CharacterSpec{});
        w.memory.put32(kRecord + 80, 0x8000);
        w.memory.put32(kRecord + 84, 0x8000);
        rob_disp_disp_514e60(*w.ctx, kWork);
        const auto d = draws();
        ASSERT_GE(d.size(), 4u);
        const u32 name = kind == 9 ? 0x5E6664 : 0x5E6670;
        EXPECT_EQ(d[d.size() - 4], std::make_pair(0x448CD0u, name));
        EXPECT_EQ(d[d.size() - 3], std::make_pair(0x405360u, 0x00AA0000u | (name & 0xFFFF)));
    }
    // Bone 34 must be there: 34 bones draw no extra object, 35 do.
    for (auto [count, drawn] : std::vector<std::pair<u32, bool>>{{34, false}, {35, true}}) {
        w.calls.clear();
        robot(9, count, CharacterSpec{});
        w.memory.put32(kRecord + 80, 0x8000);
        w.memory.put32(kRecord + 84, 0x8000);
        rob_disp_disp_514e60(*w.ctx, kWork);
        const auto d = draws();
        const bool found = std::find(d.begin(), d.end(), std::make_pair(0x405360u, 0x00AA6664u)) != d.end();
        EXPECT_EQ(found, drawn) << count;
    }
    // Nor without the bones laid out, nor when the object is not found.
    for (const bool laid : {false, true}) {
        w.calls.clear();
        robot(9, 35, CharacterSpec{});
        if (!laid) w.memory.put32(kMotion + 116, 0);
        if (laid) w.answers[0x448CD0] = [](const PcRaceCall&) { return 0u; };
        w.memory.put32(kRecord + 80, 0x8000);
        w.memory.put32(kRecord + 84, 0x8000);
        rob_disp_disp_514e60(*w.ctx, kWork);
        const auto d = draws();
        EXPECT_NE(std::find(d.begin(), d.end(), std::make_pair(0x448CD0u, 0x5E6664u)), d.end()) << laid;
        EXPECT_EQ(std::count_if(d.begin(), d.end(), [](const auto& e) { return e.first == 0x405360u; }), 0) << laid;
    }
}

TEST_F(Display, AFaceCharacterMorphsItsFace) {
    robot(13, 30, CharacterSpec{});
    w.memory.put32(kRecord + 12, 25);
    w.memory.put32(kRecord + 16, 0x00500001);
    w.memory.put32(kRecord + 20, 0x00500001);
    w.memory.put32(kRecord + 24, 0xFFFFFFFF);
    w.memory.put32(kRecord + 28, 0x00500009);
    w.memory.put32(kRecord + 80, 0x8000);
    w.memory.put32(kRecord + 84, 0x8000);
    EXPECT_EQ(rob_disp_model_514830(*w.ctx, kWork, 0x00500002, 8), 0u);
    auto weight = [&] {
        w.calls.clear();
        rob_disp_disp_514e60(*w.ctx, kWork);
        for (const PcRaceCall& c : w.calls)
            if (c.address == 0x406800) return std::bit_cast<float>(c.args[0]);
        return -1.0f;
    };
    EXPECT_EQ(weight(), 0.0f);
    const auto d = draws();
    EXPECT_EQ(d[2], std::make_pair(0x405450u, 0x00500002u));
    EXPECT_EQ(d[3], std::make_pair(0x405360u, 0x00500009u)) << "only the second face part";
    rob_disp_ctrl_5147d0(w.memory, kWork);
    EXPECT_EQ(weight(), 0.125f);
    for (int i = 0; i < 7; ++i) rob_disp_ctrl_5147d0(w.memory, kWork);
    EXPECT_EQ(weight(), 1.0f);
    // Another bank leaves the record but still sets the model up.
    w.calls.clear();
    w.answers[0x4103F0] = [](const PcRaceCall&) { return 7u; };
    EXPECT_EQ(rob_disp_model_514830(*w.ctx, kWork, 0x00600003, 4), 7u);
    EXPECT_EQ(w.memory.u32(kRecord + 16), 0x00500002u);
    EXPECT_EQ(draws(), (std::vector<std::pair<u32, u32>>{{0x4066D0, 0x00600003}, {0x4103F0, 0x00600003}}));
}

TEST_F(Display, RecordRoutinesAtTheirEdges) {
    robot(5, 4, plain_character());
    for (auto [before, after] : std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 0}, {0, 0}, {-5, 0}, {7, 6}}) {
        w.memory.put32(kRecord + 8, static_cast<u32>(before));
        rob_disp_ctrl_5147d0(w.memory, kWork);
        EXPECT_EQ(w.memory.i32(kRecord + 8), after) << before;
    }
    rob_disp_word_514800(w.memory, kWork, 0x1234, 1);
    EXPECT_EQ(w.memory.u32(kRecord + 92), 0x1234u);
    w.memory.putf(0x79F000, 1.5f);
    rob_disp_vector_514880(w.memory, kWork, 0x79F000, 0);
    EXPECT_EQ(w.memory.f32(kRecord + 56), 1.5f);
    // Init: a kind outside 5..19 draws as a character without a face.
    w.memory.put32(kWork + 8, 20);
    w.memory.put32(0x82F388 + 80, kCharacter);
    rob_disp_init_514bf0(*w.ctx, kWork);
    EXPECT_EQ(w.memory.u32(kRecord), 1u);
    EXPECT_EQ(w.memory.u32(kRecord + 88), 0xFFFFFFFFu);
    EXPECT_EQ(w.memory.u32(kRecord + 92), 0xFFFFFFFFu);
    // Kind 5: open hands as handles, then the mesh flags of every part.
    w.calls.clear();
    w.memory.put32(kWork + 8, 5);
    rob_disp_init_514bf0(*w.ctx, kWork);
    EXPECT_EQ(w.memory.u32(kRecord + 88), 0xC40020u);
    EXPECT_EQ(w.memory.u32(kRecord + 80), 45u);
    EXPECT_EQ(draws(), (std::vector<std::pair<u32, u32>>{{0x406730, 0x330001}, {0x406730, 0x330002},
                                                          {0x406730, 0x330003}, {0x406730, 0x330004},
                                                          {0x406730, 0x330005}}));
    // Closed hands of kind 7 are names to look up.
    w.memory.put32(kWork + 8, 7);
    rob_disp_hand_gu_5148d0(*w.ctx, kWork);
    EXPECT_EQ(w.memory.u32(kRecord + 88), 0x00AA6614u);
    EXPECT_EQ(w.memory.u32(kRecord + 92), 0x00AA6604u);
    // Only kinds 5 to 19 have hands in the table; the kinds on either side
    // of it get none.
    for (auto [kind, has_hands] : std::vector<std::pair<u32, bool>>{{4, false}, {5, true}, {19, true}, {20, false}}) {
        w.memory.put32(kRecord + 88, 0x11223344);
        w.memory.put32(kRecord + 92, 0x55667788);
        w.memory.put32(kWork + 8, kind);
        rob_disp_hand_gu_5148d0(*w.ctx, kWork);
        for (const u32 at : {kRecord + 88, kRecord + 92}) {
            const u32 got = w.memory.u32(at);
            if (has_hands) {
                EXPECT_NE(got, 0xFFFFFFFFu) << kind;
                EXPECT_NE(got, at == kRecord + 88 ? 0x11223344u : 0x55667788u) << kind;
            } else {
                EXPECT_EQ(got, 0xFFFFFFFFu) << kind;
            }
        }
    }
}

// Init by kind: kinds 5 to 10 and 19 take the draw counts 45 and 29,
// kinds 11, 12, 17 and 18 take 21 and 32, kinds outside 5 to 19 keep
// theirs; all of these set the drawn flag.
TEST_F(Display, InitByKindSetsTheDrawCounts) {
    robot(5, 4, plain_character());
    const u32 character = w.memory.u32(0x82F388 + 4 * 5);
    struct Case {
        u32 kind, first, second;
    } cases[] = {{4, 0xAAAA, 0xBBBB}, {5, 45, 29},  {10, 45, 29}, {19, 45, 29}, {11, 21, 32},
                 {12, 21, 32},        {17, 21, 32}, {18, 21, 32}, {20, 0xAAAA, 0xBBBB}};
    for (const Case& k : cases) {
        w.memory.put32(kWork + 8, k.kind);
        w.memory.put32(0x82F388 + 4 * k.kind, character);
        w.memory.put32(kRecord, 7);
        w.memory.put32(kRecord + 80, 0xAAAA);
        w.memory.put32(kRecord + 84, 0xBBBB);
        rob_disp_init_514bf0(*w.ctx, kWork);
        EXPECT_EQ(w.memory.u32(kRecord), 1u) << k.kind;
        EXPECT_EQ(w.memory.u32(kRecord + 80), k.first) << k.kind;
        EXPECT_EQ(w.memory.u32(kRecord + 84), k.second) << k.kind;
    }
}

TEST_F(Display, AFaceInitKeepsTheFaceFlagClear) {
    robot(13, 4, CharacterSpec{});
    std::vector<std::uint8_t> table(64, 0);
    w.memory.map(0x5E6330, table.data(), table.size());
    w.memory.put32(0x5E6330, 25);
    // The record a word of its own everywhere, so that every store shows.
    for (u32 o = 0; o < 96; o += 4) w.memory.put32(kRecord + o, 0xA5A50000 + o);
    // Face table 0x5E6330: bone 25, every name word 0 (the lookup answers
    // 0xAA0000 for it), the twelve rotation words 0.
    GuestWrites init;
    init.u32(kRecord, 0).u32(kRecord + 4, 0).u32(kRecord + 8, 0).u32(kRecord + 12, 25);
    for (u32 o = 16; o <= 28; o += 4) init.u32(kRecord + o, 0x00AA0000);
    for (u32 o = 32; o < 80; o += 4) init.u32(kRecord + o, 0);
    init.u32(kRecord + 80, 40).u32(kRecord + 84, 56);
    init.u32(kRecord + 88, 0x00AA0000 | 0x65C8).u32(kRecord + 92, 0x00AA0000 | 0x65B4);  // kind 13's hands by name
    const auto diff = GuestDiff::writable(w.memory);
    rob_disp_init_514bf0(*w.ctx, kWork);
    EXPECT_TRUE(diff.wrote(init));
}

// The face block: only kinds 13 to 16 with a face bone below the count and
// bones laid; the blend weight only while both face models are of one bank
// and a count runs, and no morph call for an absent face model.
TEST_F(Display, TheFaceBlockByKindBoneAndItsModels) {
    struct Case {
        const char* what;
        u32 kind, face_bone;
        bool bones;
        u32 now, before, count, left;
        float weight;  // -1: no face block
        std::vector<u32> morph;
    } cases[] = {
        {"kind 13, bone 29 of 30", 13, 29, true, 0x00500001, 0x00500002, 8, 4, 0.5f, {0x00500001, 0x00500002}},
        {"kind 16", 16, 3, true, 0x00500001, 0x00500002, 8, 2, 0.75f, {0x00500001, 0x00500002}},
        {"bone 30 of 30", 13, 30, true, 0x00500001, 0x00500002, 8, 4, -1.0f, {}},
        {"a flagged bone", 13, 0x8003, true, 0x00500001, 0x00500002, 8, 4, -1.0f, {}},
        {"no bones laid", 13, 3, false, 0x00500001, 0x00500002, 8, 4, -1.0f, {}},
        {"kind 12", 12, 3, true, 0x00500001, 0x00500002, 8, 4, -1.0f, {}},
        {"kind 17", 17, 3, true, 0x00500001, 0x00500002, 8, 4, -1.0f, {}},
        {"two banks: the new face whole", 13, 3, true, 0x00500001, 0x00600002, 8, 4, 1.0f, {0x00500001, 0x00500001}},
        {"no count: the new face whole", 13, 3, true, 0x00500001, 0x00500002, 0, 0, 1.0f, {0x00500001, 0x00500001}},
        {"no new face", 13, 3, true, 0xFFFFFFFF, 0xFFFF0002, 8, 4, 0.5f, {}},
        {"no old face", 13, 3, true, 0x00500001, 0xFFFFFFFF, 8, 4, 1.0f, {0x00500001, 0x00500001}},
        {"no old face, the new one in its bank", 13, 3, true, 0xFFFF0003, 0xFFFFFFFF, 8, 4, 0.5f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        robot(c.kind, 30, CharacterSpec{});
        if (!c.bones) w.memory.put32(kMotion + 116, 0);
        w.memory.put32(kRecord + 12, c.face_bone);
        w.memory.put32(kRecord + 16, c.now);
        w.memory.put32(kRecord + 20, c.before);
        w.memory.put32(kRecord + 4, c.count);
        w.memory.put32(kRecord + 8, c.left);
        w.memory.put32(kRecord + 24, 0xFFFFFFFF);
        w.memory.put32(kRecord + 28, 0xFFFFFFFF);
        w.memory.put32(kRecord + 80, 0x8000);
        w.memory.put32(kRecord + 84, 0x8000);
        w.calls.clear();
        rob_disp_disp_514e60(*w.ctx, kWork);
        float weight = -1.0f;
        std::vector<u32> morph;
        for (const PcRaceCall& k : w.calls) {
            if (k.address == 0x406800) weight = std::bit_cast<float>(k.args[0]);
            if (k.address == 0x405450 && morph.empty()) morph = {k.args[0], k.args[1]};
        }
        EXPECT_EQ(weight, c.weight);
        EXPECT_EQ(morph, c.morph);
    }
}

TEST(RobotDisplayState, NamesOutsideTheReadOnlyDataAreRefused) {
    EXPECT_THROW(rdata_string(0x5E62EF), std::out_of_range);
    EXPECT_THROW(rdata_string(0x5E6B40), std::out_of_range);
    // Its first and last bytes are inside.
    EXPECT_NO_THROW(rdata_string(0x5E62F0));
    EXPECT_NO_THROW(rdata_string(0x5E6B3F));
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

