// The goal camera over synthetic scripts and motion tables: arming, the
// frame order of records, the end of the override, the opcodes' edge cases,
// the motion's end time, lens and LAN offset, both car placements over a
// synthetic route, and the two entry points under the runner.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "bridge/bytes.h"
#include "bridge/x87.h"
#include "race/race_end.h"
#include "race_end/goal_camera.h"
#include "race_end_fixture.h"
#include "recording_rig.h"
#include "support/guest_ranges.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::RecordingRig;
using u32 = std::uint32_t;
using Call = RecordingRig::Call;

constexpr u32 kScripts = 0x651758;
constexpr u32 kCar = 0x7804B0;
constexpr u32 kWork = 0x79FE10;
constexpr u32 kChannels = 0x6BB3C8;  // channel tables, then keys
constexpr u32 kKeys = kChannels + 0x400;

struct Record {
    u32 op;
    u32 p[6] = {};
    std::int16_t frame = 0;
};

struct Goal : ::testing::Test {
    RecordingRig rig;
    PcRaceMemory& m = rig.memory;

    void SetUp() override {
        rig.block(kOverride, 48);
        rig.block(kScriptTable, 144);
        rig.block(kScripts, 8240);
        rig.block(0x5E61A0, 336);
        rig.block(kChannels, 0x2000);
        rig.block(0x799D18, 4);
        rig.block(kCar, 4336);
        rig.block(0x79F574, 4);
        rig.block(kWork, 1024);
        rig.block(0x780258, 4);
        rig.block(0x78026C, 4);
        rig.block(0x82E7F0, 2304);
        rig.block(0x799B38, 600);
        rig.block(0x7D2DA0, 64);
        rig.block(0x7D3190, 64);
        rig.block(0x780110, 0x130);
        m.put32(0x799D18, kCar);
        m.put32(0x79F574, kWork);
        for (u32 a : {0x7D2DA0u, 0x7D3190u})
            for (u32 i = 0; i < 4; ++i) m.putf(a + 20 * i, 1.0f);
    }
    // Script `s` at kScripts + 0x400 s: the records, then one ending the walk.
    void script(u32 s, std::initializer_list<Record> records) {
        const u32 base = kScripts + 0x400 * s;
        m.put32(kScriptTable + 4 * s, base);
        u32 at = base;
        for (const Record& r : records) {
            m.put32(at, r.op);
            for (u32 i = 0; i < 6; ++i) m.put32(at + 4 + 4 * i, r.p[i]);
            m.put16(at + 36, static_cast<std::uint16_t>(r.frame));
            at += kScriptRecordBytes;
        }
        m.put32(at, 31);
        m.put16(at + 36, 0x8000);
    }
    u32 pending(u32 s, u32 i) { return m.u32(kScripts + 0x400 * s + kScriptRecordBytes * i + 40); }
    // The override record as a start leaves it for script s, over a record
    // that held none of its values.
    static GuestWrites& started(GuestWrites& w, std::uint8_t s) {
        return w.u32(kOverride + 0, 1).u16(kOverride + 4, 0).u32(kOverride + 8, 0).u16(kOverride + 12, 0)
            .u32(kOverride + 16, 1).u8(kOverride + 20, s).u32(kOverride + 24, 1).u16(kOverride + 28, 0)
            .f32(kOverride + 32, 0.0f).u32(kOverride + 36, 2).f32(kOverride + 40, 0.0f);
    }
    void frame() { camera_override_control_4874a0(rig.race); }
    // Motion for script `s`: 20 channels of one key each (value v + i), or
    // `keys` keys for channel `only`.
    void motion(u32 s, float end_time) {
        m.put32(kMotionTable + 8 * s, kChannels);
        m.putf(kMotionTable + 8 * s + 4, end_time);
        for (u32 i = 0; i < 20; ++i) channel(i, 1.0f + static_cast<float>(i));
    }
    void channel(u32 i, float value) {
        m.put16(kChannels + 8 * i, 1);
        m.put32(kChannels + 8 * i + 4, kKeys + 16 * i);
        m.putf(kKeys + 16 * i, 0.0f);
        m.putf(kKeys + 16 * i + 4, value);
    }
};

TEST_F(Goal, StartArmsUpToOpcode31AndMakesTheOverrideActive) {
    script(5, {{8, {1}}, {8, {2}}, {31, {}}, {8, {3}}});
    m.put32(kCar + 752, 0xFFFFFFFF);
    for (u32 i = 0; i < 48; ++i) m.put8(kOverride + i, 0xA5);
    const auto diff = GuestDiff::writable(m);
    goal_camera_4871a0(rig.race, 0x105);  // the low 8 bits count
    // The two records before opcode 31 armed, neither it nor the one after;
    // the car's bits 1-6 = 0b011100.
    GuestWrites want;
    started(want, 5).u32(kScripts + 0x400 * 5 + 40, 1).u32(kScripts + 0x400 * 5 + kScriptRecordBytes + 40, 1);
    EXPECT_TRUE(diff.wrote(want.u32(kCar + 752, 0xFFFFFFB9u)));
    // Opcode 31 first: nothing armed, yet the override is active.
    script(6, {});
    for (u32 i = 0; i < 48; ++i) m.put8(kOverride + i, 0xA5);
    m.put32(kCar + 752, 0);
    const auto none = GuestDiff::writable(m);
    goal_camera_4871a0(rig.race, 6);
    GuestWrites active;
    EXPECT_TRUE(none.wrote(started(active, 6).u32(kCar + 752, 0x38)));
}

TEST_F(Goal, RecordsRunInTableOrderOnceTheirFrameComes) {
    script(1, {{1, {10, 11, 12}, 0}, {0, {20, 21, 22}, 0}, {22, {3, 4}, 2}, {40, {}, 0}, {25, {50, 2}, 1}});
    goal_camera_4871a0(rig.race, 1);
    frame();  // frame 0: the two records of frame 0, in table order; 40 does nothing
    EXPECT_EQ(rig.calls, (std::vector<Call>{{0x401000, {10, 11, 12}}, {0x428320, {20, 21, 22}}}));
    EXPECT_EQ(m.i16(kOverride + 4), 1);
    EXPECT_FLOAT_EQ(m.f32(kOverride + 32), 1.0f);
    EXPECT_EQ(m.f32(kOverride + 40), 0.016666668f);
    rig.calls.clear();
    frame();  // frame 1
    EXPECT_EQ(rig.calls, (std::vector<Call>{{0x440A10, {50, 2}}}));
    rig.calls.clear();
    frame();  // frame 2
    EXPECT_EQ(rig.calls, (std::vector<Call>{{0x49F7C0, {3, 4}}}));
    rig.calls.clear();
    frame();
    EXPECT_TRUE(rig.calls.empty());
    // A record whose frame passed while it waited runs at the next walk.
    goal_camera_4871a0(rig.race, 1);
    m.put16(kOverride + 4, 7);
    rig.calls.clear();
    goal_script_486730(rig.race);
    EXPECT_EQ(rig.calls.size(), 4u);
}

TEST_F(Goal, Opcode30EndsTheOverrideAndLaterRecordsStayPending) {
    script(2, {{30, {}, 0}, {1, {1, 2, 3}, 1}});
    m.putf(kCar + 732, 5.0f);
    goal_camera_4871a0(rig.race, 2);
    frame();
    EXPECT_EQ(m.u32(kOverride + 24), 0u);
    EXPECT_EQ(m.f32(kCar + 732), 0.0f);
    const float frames = m.f32(kOverride + 32);
    frame();  // returns at once
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_EQ(pending(2, 1), 1u);
    EXPECT_EQ(m.f32(kOverride + 32), frames);
}

TEST_F(Goal, AFirstRecordWithBit15RunsNothing) {
    script(3, {{1, {1}, static_cast<std::int16_t>(0x8001)}});
    goal_camera_4871a0(rig.race, 3);
    const auto diff = GuestDiff::writable(m);
    goal_script_486730(rig.race);
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_TRUE(diff.wrote(GuestWrites()));  // the record stays pending
    EXPECT_EQ(pending(3, 0), 1u);
}

TEST_F(Goal, OpcodeEdgeCases) {
    struct Case {
        const char* name;
        Record record;
        std::vector<Call> calls;
    };
    const u32 one9 = std::bit_cast<u32>(1.9f), minus19 = std::bit_cast<u32>(-1.9f), big = std::bit_cast<u32>(3e9f);
    const Case cases[] = {
        {"6 with 2", {6, {2}}, {}},
        {"6 with 1", {6, {1}}, {{0x440BB0, {8, 0x475720}}}},
        {"6 with 0", {6, {0}}, {{0x440BB0, {8, 0x4A8330}}}},
        {"23 with 1.9", {23, {1, 2, 3, 0, one9, big}}, {{0x428460, {1, 2, 3, 1, 0x80000000}}}},
        {"23 with -1.9", {23, {1, 2, 3, 0, minus19, minus19}}, {{0x428460, {1, 2, 3, 0xFFFFFFFF, 0xFFFFFFFF}}}},
        {"3 with 3", {3, {3}}, {{0x401050, {}}}},
        {"3 with 4", {3, {4}}, {{0x401030, {4}}}},
        {"9 suspends seven ranges",
         {9, {}},
         {{0x440A10, {8, 1}},
          {0x440A10, {385, 1}},
          {0x440A10, {397, 1}},
          {0x440A10, {391, 1}},
          {0x440A10, {32, 250}},
          {0x440A10, {282, 26}},
          {0x440A10, {362, 21}}}},
        {"13 connects the robot's work", {13, {2, 7}}, {{0x487B70, {0x1234, 7, 0}}}},
        {"7 with 2 and no roadside condition",
         {7, {2}},
         {{0x46C3F0, {}}, {0x4957F0, {}}, {0x48B310, {}}, {0x495490, {}}}},
    };
    m.put32(0x799B38 + 120, 0x1234);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.put32(kCar + 4, 0x00800000);
        m.putf(kCar + 20, 9.0f);
        script(4, {c.record});
        goal_camera_4871a0(rig.race, 4);
        rig.calls.clear();
        const auto diff = GuestDiff::writable(m);
        goal_script_486730(rig.race);
        EXPECT_EQ(rig.calls, c.calls);
        // The record's pending word, and for opcode 6 with 0 the car's bit:
        // no placement, no other word of the car.
        GuestWrites want;
        want.u32(kScripts + 0x400 * 4 + 40, 0);
        if (c.record.op == 6 && c.record.p[0] == 0) want.u32(kCar + 4, 0);
        EXPECT_TRUE(diff.wrote(want));
    }
}

// Every opcode that calls the game: its routine, its arguments, and the
// answers that choose between them.
TEST_F(Goal, OpcodesCallTheirRoutinesWithTheirArguments) {
    struct Case {
        const char* name;
        Record record;
        std::vector<std::pair<u32, u32>> answers;
        std::vector<Call> calls;
    };
    const u32 one9 = std::bit_cast<u32>(1.9f), minus19 = std::bit_cast<u32>(-1.9f);
    std::vector<Call> resume;
    for (const auto& [first, count] : {std::pair{8u, 1u}, {385u, 1u}, {397u, 1u}, {391u, 1u}, {32u, 250u},
                                       {282u, 26u}, {362u, 21u}})
        resume.push_back({0x440A30, {first, count}});
    const Case cases[] = {
        {"0", {0, {1, 2, 3}}, {}, {{0x428320, {1, 2, 3}}}},
        {"1", {1, {1, 2, 3}}, {}, {{0x401000, {1, 2, 3}}}},
        {"2 takes the fifth word second", {2, {1, 2, 3, 4, 5}}, {}, {{0x42E020, {1, 5, 2}}}},
        {"4 the sound of the answer's low byte",
         {4, {3}},
         {{0x48B1E0, 0x1207}, {0x427AA0, 0x99}},
         {{0x48B1E0, {}}, {0x401000, {3, 7, 1}}, {0x48B1E0, {}}, {0x427AA0, {7}}, {0x42E020, {3, 0x99, 0}}}},
        {"5 plays its sound", {5, {12}}, {}, {{0x450240, {}}, {0x450240, {}}, {0x4249F0, {12}}}},
        {"5 with 362 while 0x4493C0 answers", {5, {362}}, {{0x4493C0, 1}}, {{0x4493C0, {}}}},
        {"5 with 362 otherwise",
         {5, {362}},
         {},
         {{0x4493C0, {}}, {0x450240, {}}, {0x450240, {}}, {0x4249F0, {362}}}},
        {"5 in state 6", {5, {12}}, {{0x450240, 6}}, {{0x450240, {}}}},
        {"5 in state 7", {5, {12}}, {{0x450240, 7}}, {{0x450240, {}}, {0x450240, {}}}},
        {"10 resumes seven ranges", {10, {}}, {}, resume},
        {"16", {16, {}}, {}, {{0x41FB10, {}}, {0x49A650, {}}}},
        {"17 the first when 0x4532E0 answers 1", {17, {1, 2, 3, 4}}, {{0x4532E0, 1}},
         {{0x4532E0, {}}, {0x428320, {1, 3, 4}}}},
        {"17 the second otherwise", {17, {1, 2, 3, 4}}, {{0x4532E0, 2}}, {{0x4532E0, {}}, {0x428320, {2, 3, 4}}}},
        {"18", {18, {5}}, {}, {{0x49A650, {362, 5}}, {0x49A650, {363, 5}}}},
        {"21", {21, {1, 2}}, {}, {{0x41FB10, {}}, {0x41C420, {}}, {0x4A7D70, {1, 2}}}},
        {"22", {22, {1, 2}}, {}, {{0x49F7C0, {1, 2}}}},
        {"24 the first when 0x4532E0 answers 1", {24, {1, 2, 3, 4, one9, minus19}}, {{0x4532E0, 1}},
         {{0x4532E0, {}}, {0x428460, {1, 3, 4, 1, 0xFFFFFFFF}}}},
        {"24 the second otherwise", {24, {1, 2, 3, 4, one9, minus19}}, {{0x4532E0, 0}},
         {{0x4532E0, {}}, {0x428460, {2, 3, 4, 1, 0xFFFFFFFF}}}},
        {"25", {25, {1, 2}}, {}, {{0x440A10, {1, 2}}}},
        {"26", {26, {1, 2}}, {}, {{0x440A30, {1, 2}}}},
        {"27", {27, {1, 2}}, {}, {{0x49F7D0, {1, 2}}}},
        {"28", {28, {1, 2}}, {}, {{0x4502E0, {1}}}},
        {"29", {29, {1, 2}}, {}, {{0x4502E0, {1}}}},
        {"40 does nothing", {40, {1, 2}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.answers.clear();
        for (const auto& [address, eax] : c.answers) rig.answer_with(address, eax);
        script(4, {c.record});
        goal_camera_4871a0(rig.race, 4);
        rig.calls.clear();
        goal_script_486730(rig.race);
        EXPECT_EQ(rig.calls, c.calls);
    }
}

// The opcodes that write the car and the event work: each its fields and
// the record's pending word, nothing else.
TEST_F(Goal, OpcodesWriteTheCarAndTheEventWork) {
    struct Case {
        const char* name;
        Record record;
        std::vector<std::pair<u32, u32>> words;  // {address, value}
    };
    const Case cases[] = {
        {"11 with 1", {11, {1}}, {{kCar + 56, 255}, {kCar + 500, 480}}},
        {"11 with 0", {11, {0}}, {{kCar + 56, 0}, {kCar + 500, 0}}},
        {"19", {19, {1, 2, 3, 4, 77}}, {{kWork + 188, 77}}},
        {"20", {20, {1, 2, 3, 4, 78}}, {{kWork + 192, 78}}},
    };
    const u32 pending_word = kScripts + 0x400 * 4 + 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every field either opcode writes, and the words beside them, hold a pattern.
        for (u32 at : {kCar + 52, kCar + 56, kCar + 60, kCar + 496, kCar + 500, kCar + 504, kWork + 184, kWork + 188,
                       kWork + 192, kWork + 196})
            m.put32(at, 0xA5A5A5A5);
        script(4, {c.record});
        goal_camera_4871a0(rig.race, 4);
        rig.calls.clear();
        const auto diff = GuestDiff::writable(m);
        goal_script_486730(rig.race);
        GuestWrites want;
        want.u32(pending_word, 0);
        for (const auto& [at, v] : c.words) want.u32(at, v);
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_TRUE(rig.calls.empty());
    }
}

TEST_F(Goal, MotionEndTimeLensAndLan) {
    motion(9, 2.0f);
    channel(19, 50.0f);
    m.put8(kOverride + 20, 9);
    m.put32(kOverride + 16, 1);
    m.put32(0x82EA70, 0x12345678);
    m.putf(kOverride + 40, 2.0f);  // equal to the end time: runs
    EXPECT_EQ(goal_motion_486ef0(rig.race), 1);
    EXPECT_EQ(m.f32(kCar + 728), 1.0f);
    EXPECT_EQ(m.u32(kCar + 732), 0x12345678u);  // not mode 16: the word copied
    EXPECT_EQ(m.f32(kCar + 736), 3.0f);
    EXPECT_EQ(m.f32(kCar + 744), 4.0f);
    EXPECT_EQ(m.f32(kCar + 740), 5.0f);
    EXPECT_EQ(m.u16(0x82EA7A), static_cast<std::uint16_t>(73012));  // 7 x 10430.378, truncated, low 16 bits
    EXPECT_EQ(m.u16(kCar + 50), m.u16(0x82EA7A));
    EXPECT_EQ(m.u16(kOverride + 12), m.u16(0x82EA7A));
    EXPECT_EQ(m.f32(kWork + 224), 13.0f);
    EXPECT_EQ(m.f32(kWork + 304), 19.0f);
    const float fov = m.f32(kWork + 164);
    EXPECT_NEAR(fov, 0.6911f, 1e-4f);
    EXPECT_EQ(m.f32(kWork + 172), fov);
    const float half = static_cast<float>(
        velora::driving::x87_atan2(velora::driving::X87(0.70865f / (50.0f * 0.03937f)), velora::driving::X87(1.0f)));
    EXPECT_EQ(fov, 2.0f * half);
    EXPECT_TRUE(rig.calls.empty());

    // Mode 16 with 0x44FF10 giving 0: channel 1 itself. LAN: +228 half a unit up.
    m.put32(0x78026C, 16);
    m.put32(0x780258, 4);
    EXPECT_EQ(goal_motion_486ef0(rig.race), 1);
    EXPECT_EQ(m.f32(kCar + 732), 2.0f);
    EXPECT_EQ(m.f32(kWork + 228), 14.5f);
    EXPECT_EQ(rig.calls, (std::vector<Call>{{0x44FF10, {}}}));
    // Mode 16 with 0x44FF10 set: the word copied, as outside mode 16.
    rig.answer_with(0x44FF10, 0x100);
    EXPECT_EQ(goal_motion_486ef0(rig.race), 1);
    EXPECT_EQ(m.u32(kCar + 732), 0x12345678u);
    rig.answers.erase(0x44FF10);
    rig.calls.clear();

    // Just above the end time: nothing written.
    m.putf(kCar + 728, -1.0f);
    m.putf(kOverride + 40, std::nextafter(2.0f, 3.0f));
    EXPECT_EQ(goal_motion_486ef0(rig.race), 0);
    EXPECT_EQ(m.f32(kCar + 728), -1.0f);
    // The camera channels only while +16 is 1.
    m.putf(kOverride + 40, 1.0f);
    m.put32(kOverride + 16, 0);
    m.putf(kWork + 224, -1.0f);
    EXPECT_EQ(goal_motion_486ef0(rig.race), 1);
    EXPECT_EQ(m.f32(kWork + 224), -1.0f);
    // A channel without keys stops the motion.
    m.put16(kChannels + 8 * 3, 0);
    EXPECT_THROW(goal_motion_486ef0(rig.race), std::out_of_range);
    // No channel table: 0.
    m.put32(kMotionTable + 8 * 9, 0);
    EXPECT_EQ(goal_motion_486ef0(rig.race), 0);
}

TEST_F(Goal, DirectPlacement) {
    for (u32 p1 : {0u, 1u}) {
        const u32 matrix = p1 == 0 ? 0x7D2DA0 : 0x7D3190;
        m.putf(matrix + 48, 10.0f + static_cast<float>(p1));
        m.putf(matrix + 52, 2.0f);
        m.putf(matrix + 56, -3.0f);
        script(4, {{7, {p1}}});
        goal_camera_4871a0(rig.race, 4);
        // The position, the angle words and the words beside them hold a pattern.
        for (u32 at = kCar + 16; at < kCar + 52; ++at) m.put8(at, 0xA5);
        const auto diff = GuestDiff::writable(m);
        goal_script_486730(rig.race);
        // The matrix's translation and its angles (none: an unrotated matrix).
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u32(kScripts + 0x400 * 4 + 40, 0)
                                   .f32(kCar + 20, 10.0f + static_cast<float>(p1))
                                   .f32(kCar + 24, 2.0f)
                                   .f32(kCar + 28, -3.0f)
                                   .u16(kCar + 44, 0)
                                   .u16(kCar + 46, 0)
                                   .u16(kCar + 48, 0)))
            << p1;
    }
    // The scratch record is gone after the step.
    EXPECT_THROW(m.u32(ScratchRecord::kBase), PcRaceUnmapped);
}

// Route 1: records of 64 bytes with flags at +60, point A at +36 and point
// B at +24 (x = 10 i + 1 and 10 i + 2); section ids 16-bit.
struct Roadside : Goal {
    static constexpr u32 kHeader = 0x20000000, kIds = 0x20000100, kRecords = 0x20001000;
    void SetUp() override {
        Goal::SetUp();
        rig.block(kHeader, 64);
        rig.block(kIds, 256);
        rig.block(kRecords, 64 * 32);
        m.put32(0x780140 + 4, kHeader);
        m.put32(0x780228 + 4, kIds);
        m.put32(0x780110 + 4, kRecords);
        for (u32 i = 0; i < 32; ++i) {
            m.putf(kRecords + 64 * i + 36, 10.0f * static_cast<float>(i) + 1.0f);
            m.putf(kRecords + 64 * i + 24, 10.0f * static_cast<float>(i) + 2.0f);
        }
    }
    void route(const std::vector<std::pair<std::int16_t, std::uint16_t>>& records) {
        for (u32 i = 0; i < 32; ++i) {
            m.put16(kIds + 2 * i, 0xFFFF);
            m.put16(kRecords + 64 * i + 60, 0);
        }
        u32 i = 0;
        for (const auto& [id, flags] : records) {
            m.put16(kIds + 2 * i, static_cast<std::uint16_t>(id));
            m.put16(kRecords + 64 * i + 60, flags);
            ++i;
        }
        m.put32(kHeader + 12, i);
    }
    // Places the car for section 5 of route 1 on side `x` < 0 (100) or not
    // (101); returns the midpoint's x (first and last decoded from it).
    float place(float x) {
        rig.answer_with(0x46C3F0, 1);
        m.put32(kCar + 92, 1);
        m.put32(kCar + 100, 0x10005);  // section id 5 in the low 16 bits
        m.putf(kCar + 3368, x);
        script(4, {{7, {1}}});
        goal_camera_4871a0(rig.race, 4);
        goal_script_486730(rig.race);
        return m.f32(kCar + 20);
    }
    // The midpoint of A of `first` and B of `last`.
    static float mid(int first, int last) {
        return (10.0f * static_cast<float>(first) + 1.0f) * 0.5f + (10.0f * static_cast<float>(last) + 2.0f) * 0.5f;
    }
};

TEST_F(Roadside, SearchesBySideWithTheBit10Skip) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::int16_t, std::uint16_t>> records;
        float x;
        int first, last;
    };
    const Case cases[] = {
        {"side 100: the first run of the id", {{1, 0}, {5, 0}, {5, 0}, {2, 0}, {5, 0}}, -1.0f, 1, 2},
        {"side 100: no record of the id gives the count", {{1, 0}, {2, 0}}, -1.0f, 2, 2},
        {"side 101: a bit-10 run is skipped to its bit-11 record",
         {{1, 0}, {5, 0x400}, {9, 0}, {5, 0x800}, {5, 0}, {3, 0}},
         1.0f, 3, 4},
        {"side 101: the run reaches the end", {{1, 0}, {2, 0x400}, {5, 0}, {5, 0}}, 1.0f, 3, 3},
        {"side 101: last runs into a run reaching the end", {{5, 0}, {5, 0x400}, {5, 0}}, 1.0f, 0, 2},
    };
    int headings[2] = {0, 0};  // side 100, side 101
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        route(c.records);
        EXPECT_EQ(place(c.x), mid(c.first, c.last));
        // A quarter turn about Y, one way or the other by the side.
        const int heading = static_cast<std::int16_t>(m.u16(kCar + 46));
        EXPECT_NEAR(std::abs(heading), 16384, 2);
        headings[c.x < 0 ? 0 : 1] = heading;
    }
    EXPECT_EQ(headings[0], -headings[1]);
}

// Opcode 7 places the car by the roadside when the script's parameter is 1
// in a mode that allows it, or in one of three modes the game names by a
// flag byte and a word: the flag's low byte set, and a kind of 2 or a
// count under 60 (signed). Each gate's two parts decide it alone. Not
// placed by the roadside, parameter 2 leaves the car where it is and
// parameter 1 takes the script's own placement.
TEST_F(Roadside, EachConditionDecidesThePlacement) {
    enum Placed { kNot, kRoadside, kScript };
    struct Case {
        const char* name;
        u32 p1;
        std::vector<std::pair<u32, u32>> answers;
        Placed placed;
    };
    const Case cases[] = {
        {"mode with parameter 1", 1, {{0x46C3F0, 1}}, kRoadside},
        {"mode with parameter 2", 2, {{0x46C3F0, 1}}, kNot},
        {"no mode with parameter 1", 1, {}, kScript},
        {"flag with kind 2", 2, {{0x4957F0, 0x01}, {0x495B10, 2}}, kRoadside},
        {"flag in the upper byte only", 2, {{0x4957F0, 0x100}, {0x495B10, 2}}, kNot},
        {"flag with kind 3", 2, {{0x4957F0, 0x80}, {0x495B10, 3}}, kNot},
        {"second flag, count 59", 2, {{0x48B310, 0x01}, {0x48B320, 59}}, kRoadside},
        {"second flag, count 60", 2, {{0x48B310, 0x01}, {0x48B320, 60}}, kNot},
        {"second flag, count -1", 2, {{0x48B310, 0x80}, {0x48B320, 0xFFFFFFFF}}, kRoadside},
        {"second flag in the upper byte only", 2, {{0x48B310, 0x200}, {0x48B320, 59}}, kNot},
        {"third flag, count 59", 2, {{0x495490, 0x01}, {0x4954F0, 59}}, kRoadside},
        {"third flag, count 60", 2, {{0x495490, 0x01}, {0x4954F0, 60}}, kNot},
        {"third flag, count -1", 2, {{0x495490, 0x80}, {0x4954F0, 0xFFFFFFFF}}, kRoadside},
        {"third flag in the upper byte only", 2, {{0x495490, 0x300}, {0x4954F0, 59}}, kNot},
    };
    route({{1, 0}, {5, 0}, {5, 0}, {2, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.answers.clear();
        for (const auto& [address, eax] : c.answers) rig.answer_with(address, eax);
        m.put32(kCar + 92, 1);
        m.put32(kCar + 100, 0x10005);
        m.putf(kCar + 3368, -1.0f);
        m.putf(kCar + 20, 9.0f);
        script(4, {{7, {c.p1}}});
        goal_camera_4871a0(rig.race, 4);
        goal_script_486730(rig.race);
        const float x = m.f32(kCar + 20);
        if (c.placed == kScript) {
            EXPECT_NE(x, mid(1, 2));
            EXPECT_NE(x, 9.0f);
        } else {
            EXPECT_EQ(x, c.placed == kRoadside ? mid(1, 2) : 9.0f);
        }
    }
}

TEST_F(Roadside, RouteZeroTakesItsSectionPairCutAtTheCount) {
    rig.block(0x20002000, 64);
    m.put32(0x780140, kHeader);
    m.put32(0x780110, kRecords);
    m.put32(0x780218, 0x20002000);
    m.put32(0x780238, 4);  // sections 0-3: id 5 takes pair 3
    m.put16(0x20002000 + 4 * 3, 2);
    m.put16(0x20002000 + 4 * 3 + 2, 6);
    m.put16(0x20002000 + 4 * 5, 9);  // the pair of id 5 itself, past the count
    rig.answer_with(0x46C3F0, 1);
    m.put32(kCar + 92, 0);
    m.put32(kCar + 100, 5);
    m.putf(kCar + 3368, 1.0f);
    script(4, {{7, {1}}});
    goal_camera_4871a0(rig.race, 4);
    goal_script_486730(rig.race);
    EXPECT_EQ(m.f32(kCar + 20), mid(2, 6));
}

// The entry points under the runner: over the image's tables, and refused
// after a latch.
struct GoalRun : velora::test_support::RaceEndFixture {
    void SetUp() override {
        install([](velora::test_support::SyntheticImage& image) {
            image.put32(kScriptTable + 4 * 12, kScripts);
            const u32 records[][4] = {{15, 7, 0, 0}, {12, 3, 0x10004, 0}, {14, 0, 0, 1}, {30, 0, 0, 2}};
            u32 at = kScripts;
            for (const auto& r : records) {
                image.put32(at, r[0]);
                image.put32(at + 4, r[1]);
                image.put32(at + 8, r[2]);
                image.put32(at + 36, r[3]);
                at += kScriptRecordBytes;
            }
            image.put32(at, 31);
            image.put32(at + 36, 0x8000);
            image.put32(kMotionTable + 8 * 12, kScripts + 0x800);
            image.put32(kMotionTable + 8 * 12 + 4, std::bit_cast<u32>(10.0f));
            for (u32 i = 0; i < 20; ++i) {
                image.put32(kScripts + 0x800 + 8 * i, 1);
                image.put32(kScripts + 0x800 + 8 * i + 4, kScripts + 0xA00);
            }
            image.put32(kScripts + 0xA04, std::bit_cast<u32>(0.25f));
            image.put32(kScriptTable + 4 * 13, 0);  // a script without a pointer
        });
        RaceEndFixture::SetUp();
    }
    velora::driving::Bytes camera() {
        return velora::driving::Bytes(context.mission_events.camera_override.bytes.data(), 48);
    }
};

TEST_F(GoalRun, TheStartCameraScriptRunsToOpcode30) {
    native_race_start_camera_4871a0(context, 12);
    EXPECT_EQ(context.mission_events.camera_override.bytes[20], 12u);
    EXPECT_EQ(camera().u32(24), 1u);
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    EXPECT_TRUE(goal_camera_frame_run(context, stack));
    EXPECT_EQ(camera().u32(0), 7u);
    EXPECT_EQ(camera().u32(36), 3u);
    EXPECT_EQ(camera().u16(28), 4u);
    EXPECT_EQ(velora::driving::Bytes(context.frontend.g_7804b0.data(), 4336).f32(728), 0.25f);
    EXPECT_TRUE(goal_camera_frame_run(context, stack));
    EXPECT_EQ(camera().u32(16), 0u);  // opcode 14 at frame 1
    EXPECT_TRUE(goal_camera_frame_run(context, stack));
    EXPECT_EQ(camera().u32(24), 0u);  // opcode 30 at frame 2
    EXPECT_EQ(camera().i16(4), 3);
    EXPECT_EQ(end().start_camera, 1u);
    EXPECT_EQ(end().camera, 3u);
    EXPECT_FALSE(end().latched());
}

TEST_F(GoalRun, TheDefaultImagesScriptHandsTheCameraBackAtOnce) {
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    EXPECT_TRUE(goal_camera_start_run(context, 10));
    EXPECT_EQ(camera().u32(24), 1u);
    EXPECT_TRUE(goal_camera_frame_run(context, stack));
    EXPECT_EQ(camera().u32(24), 0u);
    EXPECT_FALSE(end().latched());
}

TEST_F(GoalRun, BothEntriesAreFalseAfterALatch) {
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    // Script 13 has no pointer: the walk reads guest 0 and latches.
    EXPECT_FALSE(goal_camera_start_run(context, 13));
    EXPECT_TRUE(end().latched());
    EXPECT_FALSE(goal_camera_start_run(context, 12));
    EXPECT_FALSE(goal_camera_frame_run(context, stack));
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
