// The result displays: the dispatch by game mode, the shared routines
// (formats, time split, score cap, the bounce step against the exact x87
// rule), the start, countdown and game-over displays, the stage table and
// ranking rows, the goal and time-over sequences over a recording call
// service, and the entry through the race-end runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "../bridge/x87_oracle.h"
#include "bridge/bytes.h"
#include "race/gad_pub_state.h"
#include "race/race_end.h"
#include "race_end/gad_displays.h"
#include "race_end/race_end_format.h"
#include "race_end_fixture.h"
#include "recording_rig.h"
#include "support/guest_ranges.h"
#include "runtime/native_runtime_context.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
namespace driving = velora::driving;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::RaceEndFixture;
using velora::test_support::RecordingRig;
using u32 = std::uint32_t;
using Call = RecordingRig::Call;

u32 fbits(float f) { return std::bit_cast<u32>(f); }

// The displays over a map of their own: the GAD words, the image tables
// they read (with the nine formats), the start rows, the race's words.
struct DisplayRig : RecordingRig {
    GadPubState gad;
    std::vector<std::uint8_t>& image = block(0x5C1E00, 0x440);
    std::vector<std::uint8_t>& format03 = block(0x5B0334, 8);
    std::vector<std::uint8_t>& race_words = block(0x780240, 0x40);
    std::vector<std::uint8_t>& start_rows = block(0x67F618, 32);
    std::vector<std::uint8_t>& start_table = block(0x67F644, 156);
    std::vector<std::uint8_t>& counters = block(0x836CE0, 8);
    std::vector<std::uint8_t>& player_count = block(0x8367F0, 2);
    std::vector<std::uint8_t>& constants = block(0x67EE54, 36);
    std::vector<std::uint8_t>& scale = block(0x6282CC, 4);
    std::vector<std::uint8_t>& mark_y = block(0x62810C, 4);
    std::vector<std::uint8_t>& bounce = block(0x5C403C, 4);
    std::vector<std::uint8_t>& car_pointer = block(0x799D18, 4);
    std::vector<std::uint8_t>& car = block(0x900000, 0x1100);
    std::vector<std::uint8_t>& window_word = block(0x836D14, 4);
    std::vector<std::uint8_t>& lan = block(0x7DE418, 0x400);
    std::vector<std::uint8_t>& medals = block(0x7F2560, 384);
    std::vector<std::uint8_t>& grade_sounds = block(0x67EE2C, 12);
    std::vector<std::uint8_t>& names = block(0x5D0000, 64);
    std::vector<std::uint8_t>& voices = block(0x5E0D94, 28);
    std::uint32_t next_handle = 100;
    std::vector<std::string> texts;  // strings handed to the scratch digits (0x4BC990)

    DisplayRig() {
        gad.map(memory);  // mapped last: over the blocks above
        // The words as every init of the GAD event leaves them.
        for (u32 j = 0; j < 15; ++j) memory.put32(0x836658 + 4 * j, 0xFFFFFFFF);
        memory.put32(0x83669C, 0x5C1E00);
        for (auto [record, x] : {std::pair<u32, float>{0x8366C4, 520.0f}, {0x8366D4, 500.0f}}) {
            memory.putf(record, x);
            memory.putf(record + 4, 3.0f);
            memory.putf(record + 8, -20.0f);
        }
        auto put = [&](u32 address, const char* text) {
            std::memcpy(image.data() + (address - 0x5C1E00), text, std::strlen(text) + 1);
        };
        put(0x5C20E4, "% 2d'%02d\"%03d");
        put(0x5C20F4, "%07d");
        put(0x5C2104, "%02d%%");
        put(0x5C210C, "%08d");
        put(0x5C2120, "%02d");
        put(0x5C212C, "%2d");
        put(0x5C2130, "%d");
        put(0x5C21E0, "%-4d");
        std::memcpy(format03.data(), "%03d", 5);
        memory.putf(0x67EE54, 1.0f);
        memory.putf(0x6282CC, 100.0f);
        memory.putf(0x62810C, 150.0f);
        memory.putf(0x5C403C, 0.7f);
        memory.put32(0x799D18, 0x900000);
        answer_with(0x43FA00, 1);
        answers[0x428320] = [this](const PcRaceCall&) { return next_handle++; };
        answers[0x428460] = [this](const PcRaceCall&) { return next_handle++; };
        answers[0x4BC990] = [this](const PcRaceCall& c) {
            texts.push_back(guest_cstring(memory, c.args[3]));
            return 0u;
        };
    }
    void mode(u32 m) { memory.put32(0x78026C, m); }
    void variant(u32 v) { memory.put32(0x780258, v); }
    // The characters drawn one by one (0x42CCC0), in order.
    std::string chars() const {
        std::string s;
        for (const Call& c : calls)
            if (c.address == 0x42CCC0) s.push_back(static_cast<char>(c.args[0]));
        return s;
    }
    std::vector<Call> draws(u32 code) const {
        std::vector<Call> out;
        for (const Call& c : of(0x429530))
            if (c.args[0] == code) out.push_back(c);
        return out;
    }
    std::vector<u32> sounds() const {
        std::vector<u32> out;
        for (const Call& c : of(0x424940)) out.push_back(c.args[0]);
        return out;
    }
    u32 timer_holds(u32 frames) const {
        u32 n = 0;
        for (const Call& c : of(0x43F900)) n += c.args[0] == frames;
        return n;
    }
    void frame() {
        calls.clear();
        gad_display_4998c0(race);
    }
};

TEST(GadDisplays, DispatchSelectsTheDisplayOfEachMode) {
    struct Row {
        u32 mode;
        u32 first;  // the first routine the display calls; 0 for none
    };
    const Row rows[] = {
        {12, 0},        {13, 0x43F860}, {14, 0},        {15, 0},        {16, 0},        {17, 0},
        {18, 0x4289B0}, {19, 0x428460}, {20, 0x428320}, {21, 0x428320}, {22, 0x428460}, {23, 0x42D5C0},
        {24, 0},        {25, 0},        {26, 0},        {27, 0x43F860}, {28, 0},        {29, 0},
        {30, 0},        {31, 0},        {32, 0},        {33, 0x48C5F0}, {34, 0x429530}, {35, 0},
        {36, 0},
    };
    for (const Row& r : rows) {
        DisplayRig rig;
        rig.mode(r.mode);
        if (r.mode == 34) {
            // The miles board's handle and digits.
            rig.block(0x67F638, 12);
            rig.block(0x836D18, 20);
        }
        rig.frame();
        if (r.first == 0) {
            EXPECT_TRUE(rig.calls.empty()) << "mode " << r.mode;
        } else {
            ASSERT_FALSE(rig.calls.empty()) << "mode " << r.mode;
            EXPECT_EQ(rig.calls[0].address, r.first) << "mode " << r.mode;
        }
    }
    DisplayRig pause;
    pause.mode(18);
    pause.frame();
    EXPECT_EQ(pause.calls, (std::vector<Call>{{0x4289B0, {0x2C00E3, 12, 0, 0}}}));
    // Mode 33 asks the window display with its object, unless its word is set.
    DisplayRig window;
    window.mode(33);
    window.frame();
    EXPECT_EQ(window.calls, (std::vector<Call>{{0x48C5F0, {}, 0x836D30}}));
    window.memory.put32(0x836D14, 3);
    window.frame();
    EXPECT_TRUE(window.calls.empty());
}

TEST(GadDisplays, FormatsTimeSplitAndTheirRefusals) {
    DisplayRig rig;
    using gad_detail::format_5802dd;
    EXPECT_EQ(format_5802dd(rig.memory, 0x5C2104, {7}), "07%");
    EXPECT_EQ(format_5802dd(rig.memory, 0x5C20E4, {1, 2, 3}), " 1'02\"003");
    EXPECT_EQ(format_5802dd(rig.memory, 0x5B0334, {5}), "005");
    EXPECT_EQ(format_5802dd(rig.memory, 0x5C21E0, {42}), "42  ");
    EXPECT_EQ(format_5802dd(rig.memory, 0x5C20F4, {}), "0000000");
    EXPECT_THROW(format_5802dd(rig.memory, 0x5C2100, {1}), std::logic_error);
    EXPECT_THROW(format_5802dd(rig.memory, 0x5C2130, {1, 2, 3, 4}), std::logic_error);
    // The output window is gone again.
    EXPECT_THROW(rig.memory.u8(0x7FFC0000), PcRaceUnmapped);

    struct Split {
        u32 ms;
        gad_detail::TimeSplit want;
    };
    const Split splits[] = {
        {3723004, {1, 2, 3, 4}},
        {59 * 60000 + 1234, {0, 59, 1, 234}},
        {0, {0, 0, 0, 0}},
    };
    for (const Split& s : splits) {
        const gad_detail::TimeSplit t = gad_detail::split_ms(s.ms);
        EXPECT_EQ(t.hours, s.want.hours) << s.ms;
        EXPECT_EQ(t.minutes, s.want.minutes) << s.ms;
        EXPECT_EQ(t.seconds, s.want.seconds) << s.ms;
        EXPECT_EQ(t.milliseconds, s.want.milliseconds) << s.ms;
    }
}

// The bounce step with every operation rounded by the exact rule.
struct OracleBounce {
    float position, allowance, velocity;
    u32 stage;
    static float op(velora::test_x87::Op o, float a, float b) {
        return static_cast<float>(velora::test_x87::exact_round(o, a, b, 24));
    }
    void step(float start, float bounce, float rest, float brake) {
        using velora::test_x87::Op;
        if (start > position && stage == 0) stage = 1;
        if (brake > position && stage == 1) stage = 2;
        if (stage == 1) velocity = op(Op::mul, velocity, 0.7f);
        if (stage == 0) velocity = op(Op::mul, velocity, 1.02f);
        if (rest > position && velocity < 0) {
            velocity = -op(Op::mul, bounce, velocity);
            allowance = op(Op::mul, allowance, 0.7f);
        }
        if (position > op(Op::add, rest, allowance) && velocity > 0) {
            velocity = -op(Op::mul, bounce, velocity);
            allowance = op(Op::mul, allowance, 0.7f);
        }
        position = op(Op::add, position, velocity);
        if (-1.0f < velocity && velocity < 1.0f && op(Op::sub, rest, 1.0f) < position && position < op(Op::add, rest, 1.0f)) {
            position = rest;
            velocity = 0.0f;
        }
    }
};

TEST(GadDisplays, BounceStepFollowsTheExactRuleUntilItRests) {
    DisplayRig rig;
    PcRaceMemory& m = rig.memory;
    const u32 r = 0x8366C4;
    m.putf(r, 520.0f);
    m.putf(r + 4, 3.0f);
    m.putf(r + 8, -20.0f);
    m.put32(r + 12, 0);
    OracleBounce o{520.0f, 3.0f, -20.0f, 0};
    int steps = 0;
    for (; steps < 1000; ++steps) {
        gad_detail::anim_497220(m, r, 400.0f, 0.7f, 338.0f, 358.0f);
        o.step(400.0f, 0.7f, 338.0f, 358.0f);
        ASSERT_EQ(fbits(m.f32(r)), fbits(o.position)) << steps;
        ASSERT_EQ(fbits(m.f32(r + 4)), fbits(o.allowance)) << steps;
        ASSERT_EQ(fbits(m.f32(r + 8)), fbits(o.velocity)) << steps;
        ASSERT_EQ(m.u32(r + 12), o.stage) << steps;
        if (m.f32(r + 8) == 0.0f) break;
    }
    EXPECT_LT(steps, 1000);
    EXPECT_EQ(m.f32(r), 338.0f);
    // At rest the step changes nothing.
    const auto rest = GuestDiff::writable(m);
    gad_detail::anim_497220(m, r, 400.0f, 0.7f, 338.0f, 358.0f);
    EXPECT_TRUE(rest.wrote(GuestWrites()));
    EXPECT_EQ(m.f32(r), 338.0f);
}

TEST(GadDisplays, BounceStepSnapsWithinTheBandAndBouncesOnlyFallingBelowRest) {
    // Past the brake (stage 2, no damping), rest 338, band 1, bounce 0.5,
    // an allowance too wide for the upper bounce.
    DisplayRig rig;
    PcRaceMemory& m = rig.memory;
    const u32 r = 0x8366C4;
    const float damped = static_cast<float>(100.0 * static_cast<double>(0.7f));
    const struct {
        const char* what;
        float position, velocity;
        float want_position, want_velocity;
        bool bounced;
    } cases[] = {
        {"ends inside the band: snaps", 337.5f, 0.25f, 338.0f, 0.0f, false},
        {"ends on the band's lower edge", 336.5f, 0.5f, 337.0f, 0.5f, false},
        {"ends on the band's upper edge", 338.5f, 0.5f, 339.0f, 0.5f, false},
        {"moving at the band's speed", 337.5f, 1.0f, 338.5f, 1.0f, false},
        {"falling inside the band: snaps", 338.5f, -0.25f, 338.0f, 0.0f, false},
        {"falling at the band's speed", 338.5f, -1.0f, 337.5f, -1.0f, false},
        {"falling below rest: bounces", 300.0f, -4.0f, 302.0f, 2.0f, true},
        {"rising below rest", 300.0f, 4.0f, 304.0f, 4.0f, false},
        {"falling above rest", 339.5f, -4.0f, 335.5f, -4.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m.putf(r, c.position);
        m.putf(r + 4, 100.0f);
        m.putf(r + 8, c.velocity);
        m.put32(r + 12, 2);
        const auto diff = GuestDiff::writable(m);
        gad_detail::anim_497220(m, r, 400.0f, 0.5f, 338.0f, 358.0f);
        // The position, a velocity that changes, a bounce's damped
        // allowance; the stage kept.
        GuestWrites want;
        want.f32(r, c.want_position);
        if (c.want_velocity != c.velocity) want.f32(r + 8, c.want_velocity);
        if (c.bounced) want.f32(r + 4, damped);
        EXPECT_TRUE(diff.wrote(want));
    }
}

TEST(GadDisplays, StartDisplayRows) {
    struct Case {
        const char* what;
        u32 game_flag;
        u32 counter;
        std::uint16_t players_before;
        u32 players_now;
        std::vector<u32> status;  // per player, 0x455AE0
        u32 intro_frame;          // of the intro sprite, or none when no draw
        std::vector<u32> rows;    // players with rows
    };
    const Case cases[] = {
        {"no game flag: not even the count", 0, 7, 3, 1, {0, 0, 0}, 0xFFFFFFFF, {}},
        {"intro frames: the count read all the same", 1, 49, 2, 3, {0, 0, 0}, 0, {}},
        {"single player", 1, 200, 1, 1, {0}, 5, {}},
        {"player 1 hidden", 1, 200, 3, 3, {0, 0x80, 0}, 15, {0, 2}},
        {"intro still counting", 1, 60, 3, 3, {0, 0, 0}, 11, {}},
        {"the count grows: the intro by the old, the rows by the new", 1, 200, 1, 3, {0, 0, 0}, 5, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        DisplayRig rig;
        rig.mode(13);
        rig.answer_with(0x43F860, c.game_flag);
        rig.memory.put32(0x836CE4, c.counter);
        rig.memory.put16(0x8367F0, c.players_before);
        rig.answer_with(0x456D60, 0x100 | c.players_now);
        rig.answers[0x455AE0] = [&](const PcRaceCall& call) { return c.status.at(call.args[0]); };
        rig.answer_with(0x4591F0, 1);
        rig.answer_with(0x4591C0, 2);
        rig.memory.put32(0x67F618, 40);
        rig.memory.put32(0x67F61C, 600);
        rig.memory.put32(0x67F620, 100);
        rig.memory.put32(0x67F624, 30);
        rig.memory.put32(0x67F648 + 4, 0x490010);
        rig.memory.put32(0x67F6C0 + 4, 6);
        const auto diff = GuestDiff::writable(rig.memory);
        rig.frame();
        const auto intro = rig.draws(0x490001);
        if (c.intro_frame == 0xFFFFFFFF) {
            EXPECT_TRUE(rig.calls.size() == 1 && intro.empty()) << c.what;
            EXPECT_TRUE(diff.wrote(GuestWrites())) << c.what;
            continue;
        }
        ASSERT_EQ(intro.size(), 1u) << c.what;
        EXPECT_EQ(intro[0].args[4], c.intro_frame) << c.what;
        // The counter and the player count read this frame.
        GuestWrites want;
        want.u32(0x836CE4, c.counter + 1);
        if (c.players_now != c.players_before) want.u16(0x8367F0, static_cast<std::uint16_t>(c.players_now));
        EXPECT_TRUE(diff.wrote(want)) << c.what;
        const auto rows = rig.draws(0x490010);
        const auto marks = rig.draws(0x490000);
        ASSERT_EQ(rows.size(), c.rows.size()) << c.what;
        ASSERT_EQ(marks.size(), c.rows.size()) << c.what;
        for (std::size_t k = 0; k < c.rows.size(); ++k) {
            const float y = static_cast<float>(100 + 30 * c.rows[k]);
            EXPECT_EQ(rows[k].args, (std::vector<u32>{0x490010, fbits(40.0f), fbits(y), 5, 6})) << c.what;
            EXPECT_EQ(marks[k].args, (std::vector<u32>{0x490000, fbits(280.0f), fbits(y - 240.0f), 5, 0})) << c.what;
        }
    }
}

TEST(GadDisplays, CountdownAndGameOver) {
    for (auto [timer, shown] : {std::pair<u32, const char*>{179, "2"}, {0, "0"}, {600, "10"}}) {
        DisplayRig rig;
        rig.mode(23);
        rig.answer_with(0x43F910, timer);
        const auto diff = GuestDiff::writable(rig.memory);
        rig.frame();
        EXPECT_TRUE(diff.wrote(GuestWrites())) << timer;  // the digits go through the scratch window
        EXPECT_EQ(rig.calls[0], (Call{0x42D5C0, {0x30000, 0, 0, fbits(5.0f), 0xFFFFFFFF}}));
        EXPECT_EQ(rig.texts, std::vector<std::string>{shown});
        EXPECT_EQ(rig.of(0x4BC990)[0].args, (std::vector<u32>{3, 284, 270, 0x7FFD0000}));
    }

    struct Case {
        u32 flag, race_state, variant, sprite, effect;
    };
    const Case cases[] = {
        {1, 0, 0, 0x2C0011, 340}, {0, 7, 0, 0x2C0011, 340}, {0, 3, 4, 0x34001F, 484}, {0, 3, 6, 0x34001F, 484},
    };
    for (const Case& c : cases) {
        DisplayRig rig;
        rig.mode(27);
        rig.variant(c.variant);
        rig.answer_with(0x43F860, c.flag);
        rig.answer_with(0x450240, c.race_state);
        const auto diff = GuestDiff::writable(rig.memory);
        rig.frame();
        ASSERT_EQ(rig.of(0x428320).size(), 1u);
        EXPECT_EQ(rig.of(0x428320)[0].args, (std::vector<u32>{c.sprite, 0, 1}));
        EXPECT_EQ(rig.of(0x4249F0), (std::vector<Call>{{0x4249F0, {c.effect}}}));
        // The sprite's handle and the effect request flag, cleared as it plays.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x836644, 100).u32(0x67EE3C, 0)));
        // While the sprite plays nothing is made; once the control released
        // it a new one is made, without a second effect request.
        const auto playing = GuestDiff::writable(rig.memory);
        rig.frame();
        EXPECT_TRUE(rig.calls.empty());
        EXPECT_TRUE(playing.wrote(GuestWrites()));
        rig.memory.put32(0x836644, 0xFFFFFFFF);
        const auto again = GuestDiff::writable(rig.memory);
        rig.frame();
        EXPECT_EQ(rig.of(0x428320).size(), 1u);
        EXPECT_TRUE(rig.of(0x4249F0).empty());
        EXPECT_TRUE(again.wrote(GuestWrites().u32(0x836644, 101)));
    }
}

// A stage table rig: `finished` stages done, the car's fraction of the next.
struct TableRig : DisplayRig {
    explicit TableRig(u32 finished, float fraction = 0.0f, u32 v = 3) {
        variant(v);
        answer_with(0x4EF710, 4);
        answers[0x4506A0] = [finished](const PcRaceCall& c) { return c.args[0] < finished ? 1u : 0u; };
        memory.putf(0x900000 + 4140, fraction);
        answer_with(0x43FA00, 0);
    }
    bool run(u32 clock) {
        calls.clear();
        memory.put32(0x8366E8, clock);
        return gad_stage_table_4979e0(race);
    }
};

TEST(GadDisplays, StageTableDrawsTheFinishedRowsPictureOnlyInVariant9) {
    const struct {
        u32 finished, variant;
        std::size_t pictures;
    } cases[] = {{1, 9, 1}, {0, 9, 0}, {1, 3, 0}, {2, 9, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.finished << " " << c.variant);
        TableRig rig(c.finished, 0.0f, c.variant);
        rig.answers[0x4B0100] = [](const PcRaceCall& call) { return 0x70 + call.args[0]; };
        rig.run(75);
        const std::vector<Call> pictures = rig.draws(0x2C00FC);
        ASSERT_EQ(pictures.size(), c.pictures);
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_EQ(pictures[i].args[4], 0x70 + i);
        }
    }
}

TEST(GadDisplays, StageTableReleasesTheMarksOfRowsNotYetShown) {
    // At tick 45 with rows of 30 ticks rows 0 and 1 are shown: the marks of
    // rows 2 and 3 go, row 1's stays.
    TableRig rig(4);
    rig.memory.put32(0x836658 + 4, 0x66);
    rig.memory.put32(0x836658 + 8, 0x55);
    rig.memory.put32(0x836658 + 12, 0x77);
    rig.memory.put32(0x8366E8, 45);  // the clock the run sets
    rig.answer_with(0x43FA00, 1);     // the clock's step, so that its store shows
    const auto diff = GuestDiff::writable(rig.memory);
    rig.run(45);
    std::vector<u32> released;
    for (const Call& c : rig.of(0x4285A0)) released.push_back(c.args[0]);
    EXPECT_EQ(released, (std::vector<u32>{0x55, 0x77}));
    // The two marks gone, row 1's kept; row 1, revealing, is the sound's row.
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u32(0x836658 + 8, 0xFFFFFFFF)
                               .u32(0x836658 + 12, 0xFFFFFFFF)
                               .u32(0x67EF60, 1)
                               .u32(0x8366E8, 46)));
}

TEST(GadDisplays, StageTableRowsSoundsAndCompletion) {
    {
        TableRig rig(4);
        EXPECT_FALSE(rig.run(0));
        // The window's five places with their labels; the first row is
        // revealing from tick 0.
        EXPECT_EQ(rig.draws(0x2C0013).size(), 5u);
        EXPECT_EQ(rig.sounds(), std::vector<u32>{0x8AD});
        EXPECT_EQ(rig.memory.i32(0x67EF60), 0);
    }
    {
        // Row 0 completes while row 1 starts: the sound stops, then the
        // next row starts it again; a row already playing never restarts it.
        TableRig rig(4);
        rig.memory.put32(0x67EF60, 0);
        EXPECT_FALSE(rig.run(30));
        EXPECT_EQ(rig.sounds(), (std::vector<u32>{0x80AD, 0x8AD}));
        EXPECT_EQ(rig.memory.i32(0x67EF60), 1);
        EXPECT_FALSE(rig.run(31));
        EXPECT_TRUE(rig.sounds().empty());
    }
    {
        // Completion one row period after the last row: 4 rows, R = 30.
        TableRig rig(4);
        rig.answer_with(0x43FA00, 1);
        EXPECT_FALSE(rig.run(149));
        EXPECT_TRUE(rig.run(150));
    }
    {
        // An unfinished stage reveals for fraction x R ticks and then shows
        // its bar at the fraction's percentage.
        TableRig rig(1, 0.5f);
        rig.run(44);  // row 1 revealing: 30 <= 44 < 45
        EXPECT_EQ(rig.of(0x42D200).size(), 1u);
        EXPECT_EQ(rig.memory.i32(0x67EF60), 1);
        rig.run(45);
        const auto bars = rig.of(0x42D200);
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0].args[3], fbits(50.0f));
        EXPECT_NE(rig.chars().find("50%"), std::string::npos) << rig.chars();
    }
    {
        // A full bar reads exactly 100%; 5 reads 05%.
        TableRig rig(0, 1.0f);
        rig.run(30);
        EXPECT_NE(rig.chars().find("100%"), std::string::npos) << rig.chars();
        TableRig low(0, 0.05f);
        low.run(30);
        EXPECT_NE(low.chars().find("05%"), std::string::npos) << low.chars();
    }
    {
        // Variant 0 marks new records: a finished row whose record word is 0
        // gets a mark sprite once; rows scrolled out of the window release theirs.
        TableRig rig(4, 0.0f, 0);
        rig.answer_with(0x4EF710, 14);
        rig.answers[0x4506A0] = [](const PcRaceCall& c) { return c.args[0] < 10 ? 1u : 0u; };
        rig.run(45);
        EXPECT_EQ(rig.of(0x428320).size(), 1u);  // row 0's mark
        EXPECT_EQ(rig.sounds(), (std::vector<u32>{175, 0x8AD}));
        const u32 mark0 = rig.memory.u32(0x836658);
        EXPECT_EQ(mark0, 100u);
        rig.run(46);
        EXPECT_TRUE(rig.of(0x428320).empty());
        rig.run(240);  // shown 8, first 3: row 0 left the window
        EXPECT_EQ(rig.memory.i32(0x836658), -1);
        bool released = false;
        for (const Call& c : rig.of(0x4285A0)) released |= c.args[0] == mark0;
        EXPECT_TRUE(released);
    }
    {
        // Every stage finished: the table's last place gets its mark as the
        // completion comes, and keeps it; only rows above the window lose
        // theirs.
        TableRig rig(10, 0.0f, 0);
        rig.answer_with(0x4EF710, 4);
        rig.run(150);  // shown 4, first -1
        const u32 last = rig.memory.u32(0x836658 + 16);
        EXPECT_NE(static_cast<std::int32_t>(last), -1);
        EXPECT_TRUE(rig.of(0x4285A0).empty());
        rig.run(151);
        EXPECT_EQ(rig.memory.u32(0x836658 + 16), last);
        EXPECT_TRUE(rig.of(0x428320).empty());
        EXPECT_TRUE(rig.of(0x4285A0).empty());
    }
}

TEST(GadDisplays, RankingRowsDrawNamesAsText) {
    // The name reaches 0x42CDD0 as the value of "%s": a '%' in a peer's name
    // is drawn as itself.
    DisplayRig rig;
    rig.variant(4);
    rig.answer_with(0x456D60, 2);
    rig.answers[0x45A0B0] = [](const PcRaceCall& c) { return c.args[0] == 1 ? 0u : 1u; };
    std::memcpy(rig.lan.data() + 0xF + 108, "100%", 5);
    std::string drawn;
    rig.answers[0x42CDD0] = [&](const PcRaceCall& c) {
        drawn = race_end_guest_format(rig.memory, c.args, c.count, 1);
        return 0u;
    };
    rig.memory.put32(0x7DE458 + 108, 3723);  // 62.05 seconds
    rig.memory.put32(0x7DE454 + 108, 1);
    gad_rank_row_497560(rig.race, 555, 0, 128, 200, 0xFFFFFFFF, 191);
    EXPECT_EQ(drawn, "100%");
    EXPECT_EQ(rig.chars(), " 1'02\"050");
    // A LAN player who has not finished: text 0x438 right-aligned at x.
    rig.calls.clear();
    rig.memory.put32(0x7DE454 + 108, 0);
    rig.answer_with(0x465EB0, 0x5D0000);
    rig.answer_with(0x42C370, 40);
    gad_rank_row_497560(rig.race, 555, 0, 128, 200, 0xFFFFFFFF, 191);
    EXPECT_EQ(rig.of(0x42CC00).back().args, (std::vector<u32>{515, 191}));
    // A rank with no entry draws nothing.
    rig.calls.clear();
    gad_rank_row_497560(rig.race, 555, 5, 128, 200, 0xFFFFFFFF, 191);
    EXPECT_TRUE(rig.of(0x42CDD0).empty());
    // A LAN player with the finished word but no time yet: the same text.
    rig.calls.clear();
    rig.memory.put32(0x7DE458 + 108, 0);
    rig.memory.put32(0x7DE454 + 108, 1);
    gad_rank_row_497560(rig.race, 555, 0, 128, 200, 0xFFFFFFFF, 191);
    EXPECT_EQ(rig.of(0x42CC00).back().args, (std::vector<u32>{515, 191}));
    EXPECT_EQ(rig.chars(), "");
    rig.variant(0);
    rig.calls.clear();
    gad_rank_row_497560(rig.race, 555, 0, 128, 200, 0xFFFFFFFF, 191);
    EXPECT_EQ(rig.addresses(), std::vector<u32>{0x476710});
}

TEST(GadDisplays, RankingRowsTakeTimeOrScoreByTheGoalKind) {
    // An entry: its time in ticks at +4, its score at +20, no name word.
    DisplayRig rig;
    rig.variant(0);
    rig.block(0xA00000, 32);
    rig.memory.put32(0xA00000 + 4, 3723);
    rig.memory.put32(0xA00000 + 20, 98765);
    rig.answers[0x476710] = [](const PcRaceCall& c) { return c.args[0] == 2 ? 0xA00000u : 0u; };
    const struct {
        u32 kind;
        const char* chars;
    } cases[] = {{0, " 1'02\"050"}, {1, ""}, {2, "00098765"}, {3, "00098765"}, {4, ""}, {6, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        rig.calls.clear();
        rig.answer_with(0x495B20, c.kind);
        gad_rank_row_497560(rig.race, 555, 2, 128, 200, 0xFFFFFFFF, 191);
        EXPECT_EQ(rig.chars(), c.chars);
        if (c.kind == 2 || c.kind == 3) {
            EXPECT_EQ(rig.of(0x42CC00).back().args, (std::vector<u32>{427 + 16 * 7, 191}));
        }
    }
}

// The goal display's first frame in variant 0, call by call: the banner,
// the time, sound 160, then the stage table's first frame with nothing
// finished and the timer held.
TEST(GadDisplays, GoalVariant0FirstFrameLog) {
    TableRig rig(0, 0.0f, 0);
    rig.mode(19);
    rig.answer_with(0x451180, 3723004);
    rig.answer_with(0x43FA00, 1);
    rig.memory.put32(0x5C2144, 0x2C0020);
    rig.frame();
    const u32 y = 0;
    std::vector<Call> want = {
        {0x428460, {0x2C000F, 2, 1, 0, 90}},
        {0x4287B0, {100, 0x7FFD0000}},
        {0x4B8E20, {}},
        {0x451180, {0}},
        {0x424940, {160}},
        {0x4BEA50, {}},
        {0x427700, {4}},
        {0x4EF710, {}},
        {0x4506A0, {0}},
    };
    for (int k = 0; k < 5; ++k) {
        const u32 ky = fbits(static_cast<float>(38 * k));
        want.push_back({0x429530, {0x2C0013, 0, ky, 0, 0}});
        want.push_back({0x429530, {k == 0 ? 0x2C0020u : 0u, 0, ky, 0, 0}});
    }
    const std::vector<Call> row0 = {
        {0x47EE70, {0x7FFD0000}},
        {0x4506A0, {0}},
        {0x42D280, {0x30002, 344, y, 0, 0, 0xFFFFFFFF}},
        {0x42D200, {0x30003, 346, y, 0, 0, 0, 0xFFFFFFFF}},
        {0x42CCB0, {0}},
        {0x42CA60, {3}},
        {0x42CC60, {fbits(1.0f), fbits(1.0f)}},
        {0x42CC00, {470, y}},
        {0x42CCC0, {'0'}},
        {0x42CC00, {490, y}},
        {0x42CCC0, {'0'}},
        {0x42CC00, {510, y}},
        {0x42CCC0, {'%'}},
        {0x450560, {0}},
        {0x44C8D0, {0}},
        {0x43FA00, {}},
        {0x43F900, {180}},
    };
    want.insert(want.end(), row0.begin(), row0.end());
    EXPECT_EQ(rig.calls, want);
    EXPECT_EQ(rig.memory.u16(0x8366EC), 2);
    EXPECT_EQ(rig.memory.u16(0x836634), 3);
    EXPECT_EQ(rig.memory.u16(0x8366E4), 4);
    EXPECT_EQ(rig.memory.u16(0x8366A8), 1);
    EXPECT_EQ(rig.memory.u8(0x67EE3A), 0);
    // The next frame starts nothing again.
    rig.frame();
    EXPECT_TRUE(rig.of(0x428460).empty());
    EXPECT_TRUE(rig.of(0x451180).empty());
}

TEST(GadDisplays, GoalVariantEdges) {
    {
        // The goal banner by variant: variant 6's result banner for a grade
        // of 0 in a graded race (with its sound) and for k = 6, the standard
        // banner otherwise; the HUD word cleared unless v is 1, 3 or 4.
        struct Banner {
            u32 variant, k, grade;
            bool result_banner;
            std::vector<u32> sounds;
            bool cleared;
        };
        const Banner banners[] = {
            {6, 1, 0, true, {496, 160}, true}, {6, 1, 2, false, {160}, true}, {6, 6, 0, true, {160}, true},
            {6, 2, 0, false, {160}, true},     {0, 0, 0, false, {160}, true}, {1, 0, 0, false, {160}, false},
            {3, 0, 0, false, {160}, false},    {9, 0, 0, false, {160}, true},
        };
        for (const Banner& b : banners) {
            SCOPED_TRACE(testing::Message() << b.variant << "/" << b.k << "/" << b.grade);
            DisplayRig rig;
            rig.mode(19);
            rig.variant(b.variant);
            rig.answer_with(0x495B20, b.k);
            rig.answer_with(0x496510, b.grade);
            rig.answer_with(0x495830, 0x2B0077);
            rig.frame();
            if (b.result_banner) {
                EXPECT_EQ(rig.of(0x428320).at(0).args, (std::vector<u32>{0x2B0077, 0, 1}));
                EXPECT_TRUE(rig.of(0x428460).empty());
            } else {
                EXPECT_EQ(rig.of(0x428460).at(0).args, (std::vector<u32>{0x2C000F, 2, 1, 0, 90}));
            }
            // The start's sounds come first (the grades' phases may add theirs).
            std::vector<u32> start = rig.sounds();
            start.resize(std::min(start.size(), b.sounds.size()));
            EXPECT_EQ(start, b.sounds);
            EXPECT_EQ(rig.of(0x4B8E20).size(), b.cleared ? 1u : 0u);
        }
    }
    {
        // Without the start flag: no banner, no time, the phases still run.
        DisplayRig rig;
        rig.mode(19);
        rig.variant(3);
        rig.memory.put8(0x67EE3A, 0);
        rig.frame();
        EXPECT_EQ(rig.addresses(), std::vector<u32>{0x43FA00});
        EXPECT_EQ(rig.memory.u16(0x836630), 1);
    }
    {
        // Variant 5 without its byte: no banner, the time and sound 160 still.
        DisplayRig rig;
        rig.mode(19);
        rig.variant(5);
        rig.frame();
        EXPECT_TRUE(rig.of(0x428460).empty());
        EXPECT_EQ(rig.of(0x451180).size(), 1u);
        EXPECT_EQ(rig.sounds(), std::vector<u32>{160});
    }
    {
        // Variant 8 waits while the sector banners show: the table does not move.
        TableRig rig(4, 0.0f, 8);
        rig.mode(22);
        rig.answer_with(0x4BEA50, 1);
        rig.memory.put32(0x8366E8, 7);
        rig.frame();
        rig.frame();
        EXPECT_EQ(rig.memory.u32(0x8366E8), 7u);
        EXPECT_TRUE(rig.of(0x4EF710).empty());
    }
    {
        // A goal voice being served: the timer held, the table unmoved.
        TableRig rig(4, 0.0f, 0);
        rig.mode(19);
        rig.answer_with(0x427700, 1);
        rig.frame();
        EXPECT_EQ(rig.timer_holds(180), 1u);
        EXPECT_TRUE(rig.of(0x4EF710).empty());
    }
    for (bool ghost : {false, true}) {
        // Variant 7 with and without a ghost in slot 2.
        DisplayRig rig;
        rig.mode(19);
        rig.variant(7);
        rig.answer_with(0x48B350, 1);
        rig.answer_with(0x465F70, ghost ? 1 : 0);
        rig.answer_with(0x428880, 1);
        rig.frame();
        if (!ghost) {
            EXPECT_EQ(rig.timer_holds(0), 1u);
            EXPECT_EQ(rig.memory.u16(0x836698), 0);
        } else {
            EXPECT_EQ(rig.memory.u16(0x836710), 101);  // after the banner's handle
            EXPECT_EQ(rig.memory.u16(0x836698), 1);
            EXPECT_EQ(rig.timer_holds(180), 1u);  // still playing
        }
    }
    {
        // LAN: 8 players show 6 rows and the list sprite's frame 5.
        DisplayRig rig;
        rig.mode(19);
        rig.variant(4);
        rig.memory.put16(0x836698, 1);
        rig.answer_with(0x496440, 8);
        rig.frame();
        const auto list = rig.draws(0x2C00FB);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].args[4], 5u);
        EXPECT_EQ(rig.of(0x476710).size(), 0u);  // LAN rows ask the LAN ranks
        EXPECT_EQ(rig.of(0x456D60).size(), 6u);
    }
    {
        // Variant 6 with k = 2: the list is drawn, no grade sound.
        DisplayRig rig;
        rig.mode(19);
        rig.variant(6);
        rig.memory.put8(0x67EE3A, 0);
        rig.memory.put8(0x67EF6C, 1);
        rig.answer_with(0x495B20, 2);
        rig.answer_with(0x496440, 3);
        rig.frame();
        EXPECT_EQ(rig.draws(0x2C00FB).size(), 1u);
        EXPECT_TRUE(rig.sounds().empty());
    }
    {
        // The score is capped at 9,999,999 (variant 1, the table done).
        TableRig rig(0, 0.0f, 1);
        rig.mode(19);
        rig.memory.put8(0x67EE3A, 0);
        rig.answer_with(0x4B99D0, 12345678);
        rig.memory.put32(0x8366E8, 31);
        rig.frame();
        EXPECT_NE(rig.chars().find("9999999"), std::string::npos) << rig.chars();
        EXPECT_EQ(rig.of(0x4B99D0)[0].args, std::vector<u32>{0x900000});
    }
}

TEST(GadDisplays, TimeOverVariantEdges) {
    // The banner by variant, and the HUD word cleared for the variants with
    // a table or medals, and for any variant whose byte 0x4957F0 is set.
    struct Banner {
        u32 variant, k, sprite, sound;
        bool cleared;
        u32 byte = 0;  // 0x4957F0's answer
    };
    const Banner banners[] = {
        {6, 6, 0x2B004E, 534, false}, {6, 3, 0x2C0012, 483, false}, {6, 1, 0x2B0054, 496, false},
        {4, 0, 0x2C0012, 483, false}, {0, 0, 0x2C0012, 341, true},  {1, 0, 0x2C0012, 341, true},
        {2, 0, 0x2C0012, 341, true},  {3, 0, 0x2C0012, 341, false}, {5, 0, 0x2C0012, 341, false},
        {5, 0, 0x2C0012, 341, true, 1}, {7, 0, 0x2C0012, 341, true}, {8, 0, 0x2C0012, 341, true},
        {9, 0, 0x2C0012, 341, true},
    };
    for (const Banner& b : banners) {
        DisplayRig rig;
        rig.mode(20);
        rig.variant(b.variant);
        rig.answer_with(0x495B20, b.k);
        rig.answer_with(0x4957F0, b.byte);
        rig.frame();
        EXPECT_EQ(rig.of(0x428320)[0].args, (std::vector<u32>{b.sprite, 0, 1})) << b.variant << "/" << b.k;
        EXPECT_EQ(rig.sounds().at(0), b.sound) << b.variant << "/" << b.k;
        EXPECT_EQ(rig.of(0x4B8E20).size(), b.cleared ? 1u : 0u) << b.variant << "/" << b.byte;
        EXPECT_EQ(rig.memory.u8(0x67EF6D), 1);
    }
    // Variants 1, 8 and 9 run the stage table as variant 0 does: held while
    // it is not done.
    for (u32 v : {1u, 8u, 9u}) {
        TableRig rig(0, 0.0f, v);
        rig.mode(20);
        rig.frame();
        EXPECT_EQ(rig.timer_holds(180), 1u) << v;
        EXPECT_TRUE(rig.of(0x4285A0).empty()) << v;
    }
    for (auto [v, hold] : {std::pair<u32, u32>{2, 600}, {5, 600}, {0, 240}, {4, 240}}) {
        DisplayRig rig;
        rig.mode(21);
        rig.variant(v);
        rig.answer_with(0x427700, 1);
        rig.frame();
        EXPECT_EQ(rig.timer_holds(hold), 1u) << v;
        EXPECT_TRUE(rig.of(0x43FA00).empty()) << v;
    }
    {
        // Variant 0: the banner goes once the table is done and the clock reached 300.
        TableRig rig(0, 0.0f, 0);
        rig.mode(20);
        rig.memory.put32(0x8366E8, 31);  // done
        rig.frame();                     // the banner made; clock 0 -> 1
        EXPECT_TRUE(rig.of(0x4285A0).empty());
        rig.memory.put16(0x836630, 300);
        rig.frame();
        EXPECT_EQ(rig.of(0x4285A0), (std::vector<Call>{{0x4285A0, {100}}}));
        EXPECT_EQ(rig.memory.u16(0x836698), 1);
    }
    {
        // Variant 4: the grade sound once, not before the clock passes 60;
        // the banner goes once it passes 659.
        DisplayRig rig;
        rig.mode(20);
        rig.variant(4);
        rig.answer_with(0x496440, 2);
        rig.answer_with(0x496510, 2);
        rig.memory.put16(0x67EE2C + 4, 77);
        rig.frame();  // banner, phase 1
        rig.frame();
        const std::vector<u32> early = rig.sounds();
        EXPECT_EQ(std::count(early.begin(), early.end(), 77u), 0);
        rig.memory.put16(0x836630, 61);
        rig.frame();
        EXPECT_EQ(rig.sounds(), std::vector<u32>{77});
        rig.frame();
        EXPECT_TRUE(rig.sounds().empty());
        rig.memory.put16(0x836630, 660);
        rig.frame();
        EXPECT_EQ(rig.of(0x4285A0).size(), 1u);
    }
    {
        // Variant 7 with a ghost stays in phase 2.
        DisplayRig rig;
        rig.mode(20);
        rig.variant(7);
        rig.answer_with(0x48B350, 1);
        rig.answer_with(0x465F70, 1);
        rig.frame();
        rig.frame();  // status 0: phase 2
        for (int i = 0; i < 3; ++i) rig.frame();
        EXPECT_EQ(rig.memory.u16(0x836698), 2);
    }
}

// One frame's log: sprites made, sounds, mode-timer holds, releases, the
// voices asked for and the texts drawn, then the phase and clock after it.
std::string frame_log(const DisplayRig& rig) {
    std::string s;
    std::string text;
    auto flush = [&] {
        if (!text.empty()) s += " txt:" + text;
        text.clear();
    };
    char t[32];
    for (const Call& c : rig.calls) {
        if (c.address == 0x42CCC0) {
            text.push_back(static_cast<char>(c.args[0]));
            continue;
        }
        if (c.address == 0x42CC00) continue;
        flush();
        switch (c.address) {
        case 0x428320:
        case 0x428460: std::snprintf(t, sizeof t, " new:%X", c.args[0]); s += t; break;
        case 0x424940: s += " snd:" + std::to_string(c.args[0]); break;
        case 0x43F900: s += " hold:" + std::to_string(c.args[0]); break;
        case 0x4285A0: s += " rel:" + std::to_string(static_cast<std::int32_t>(c.args[0])); break;
        case 0x45BD30: std::snprintf(t, sizeof t, " voice:%X", c.args[0]); s += t; break;
        default: break;
        }
    }
    flush();
    return s + " p" + std::to_string(rig.memory.u16(0x836698)) + " c" + std::to_string(rig.memory.u16(0x836630));
}

struct Script {
    const char* what;
    bool goal;
    u32 variant;
    std::vector<std::pair<u32, u32>> answers;
    std::vector<std::string> frames;  // the log of each frame, in order
};

// Frame-by-frame logs of the goal and time-over sequences, the clock
// advancing 100 ticks a frame; the tables their variants read are placed.
TEST(GadDisplays, GoalAndTimeOverLogsFrameByFrame) {
    const std::string ghost_time = " txt: 2'03\"004";
    const Script scripts[] = {
        {"goal 2: medals", true, 2, {{0x45BF30, 2}, {0x45B830, 123456}, {0x45B840, 10000}},
         {" new:2C000F snd:160 p0 c100", " p0 c200", " p0 c300", " p1 c400",
          " rel:100 rel:-1 rel:-1 rel:-1 rel:-1 rel:-1 new:2C0200 snd:168 p2 c500", " snd:901 p3 c600",
          " txt:12   p3 c700"}},
        {"goal 4: LAN list", true, 4, {{0x456D70, 1}, {0x496440, 2}, {0x496510, 3}},
         {" new:2C000F snd:160 p1 c0", " snd:555 p1 c100", " p1 c200"}},
        {"goal 5", true, 5, {{0x4957F0, 1}}, {" new:2C000F snd:160 p0 c100", " p0 c200"}},
        {"goal 6: grades", true, 6, {{0x495B20, 0}, {0x496440, 3}, {0x496510, 0}},
         {" new:2C000F snd:160 snd:444 p0 c100", " p0 c200", " p1 c300", " rel:100 new:2C0100 snd:168 p2 c400",
          " snd:222 p3 c500", " rel:101 hold:60 p4 c600", " p4 c700"}},
        {"goal 7 without a ghost", true, 7, {{0x48B350, 1}}, {" new:2C000F snd:160 hold:0 p0 c0", " hold:0 p0 c0"}},
        {"time over 2: medals", false, 2, {{0x44C940, 3}, {0x45BF30, 2}, {0x45B830, 123456}, {0x45B840, 10000}},
         {" new:2C0012 snd:341 p0 c100", " p0 c200", " p0 c300", " p1 c400", " rel:100 new:2C0200 snd:168 p2 c500",
          " snd:901 p3 c600", " txt:12   p3 c700"}},
        {"time over 4: LAN list", false, 4, {{0x496440, 2}, {0x496510, 3}},
         {" new:2C0012 snd:483 p1 c0", " p1 c100", " snd:555 p1 c200", " p1 c300", " p1 c400", " p1 c500",
          " p1 c600", " p1 c700", " rel:100 p2 c800", " p2 c900"}},
        {"time over 5: voice", false, 5, {{0x46C440, 2}},
         {" new:2C0012 snd:341 p0 c100", " p0 c200", " rel:100 snd:168 p1 c300", " voice:1234 p2 c400", " p2 c500"}},
        {"time over 6: grade", false, 6, {{0x495B20, 1}, {0x496510, 2}},
         {" new:2B0054 snd:496 p0 c100", " p0 c200", " rel:100 new:2C0300 snd:168 p1 c300", " snd:333 p2 c400",
          " p2 c500"}},
        // The grade sounds: none without a grade, none for goal kind 3,
        // and with grade 0 the entry count below 7 picks it.
        {"goal 4: LAN list without a grade", true, 4, {{0x456D70, 1}, {0x496440, 2}, {0x496510, 0}},
         {" new:2C000F snd:160 p1 c0", " p1 c100", " p1 c200"}},
        {"time over 4: LAN list without a grade", false, 4, {{0x496440, 2}, {0x496510, 0}},
         {" new:2C0012 snd:483 p1 c0", " p1 c100", " p1 c200", " p1 c300"}},
        {"goal 6: kind 3", true, 6, {{0x495B20, 3}, {0x496440, 3}, {0x496510, 0}}, {" new:2C000F snd:160 p0 c100"}},
        {"goal 6: six entries", true, 6, {{0x495B20, 0}, {0x496440, 6}, {0x496510, 0}},
         {" new:2C000F snd:160 snd:777 p0 c100"}},
        {"goal 6: seven entries", true, 6, {{0x495B20, 0}, {0x496440, 7}, {0x496510, 0}},
         {" new:2C000F snd:160 snd:111 p0 c100"}},
        {"goal 6: eight entries keep grade 0", true, 6, {{0x495B20, 0}, {0x496440, 8}, {0x496510, 0}},
         {" new:2C000F snd:160 snd:111 p0 c100"}},
    };
    for (const Script& script : scripts) {
        DisplayRig rig;
        rig.mode(script.goal ? 19 : 20);
        rig.variant(script.variant);
        rig.answer_with(0x43FA00, 100);
        for (const auto& [address, eax] : script.answers) rig.answer_with(address, eax);
        rig.memory.put32(0x5C1E00 + 8, 0x2C0200);  // the medal sprite of medal 2
        rig.memory.put16(0x5C1E30 + 4, 901);       // and its sound
        rig.memory.put32(0x5C21A0 + 16, 300);
        rig.memory.put32(0x5C21A4 + 16, 200);
        rig.memory.put16(0x67EE2C, 111);           // the result sounds of grades 0 and 1
        rig.memory.put16(0x67EE2C + 2, 777);
        rig.memory.put16(0x67EE2C + 6, 555);       // the result sound of grade 3
        rig.memory.put16(0x67EE2C + 8, 444);       // and of 4
        rig.memory.put32(0x5C2184, 0x2C0100);      // grade 0's banner
        rig.memory.put16(0x5C1E22, 222);           // and sound
        rig.memory.put32(0x5C2180 + 12, 0x2C0300); // time over: q = 3
        rig.memory.put16(0x5C1E20 + 6, 333);
        rig.memory.put32(0x5E0D94 + 8, 0x1234);    // the voice of index 2
        for (std::size_t f = 0; f < script.frames.size(); ++f) {
            rig.frame();
            EXPECT_EQ(frame_log(rig), script.frames[f]) << script.what << ", frame " << f + 1;
        }
    }

    // Variant 7 with a ghost: the ghost plays, then its time shows; the
    // goal moves on once the mode timer runs low, the time over stays.
    for (bool goal : {true, false}) {
        DisplayRig rig;
        rig.mode(goal ? 19 : 20);
        rig.variant(7);
        rig.answer_with(0x48B350, 1);
        rig.answer_with(0x465F70, 1);
        rig.answer_with(0x466190, 3723004);
        u32 playing = goal ? 2 : 0;
        rig.answers[0x428880] = [&](const PcRaceCall&) { return playing > 0 ? (--playing, 1u) : 0u; };
        u32 timer = 100;
        rig.answers[0x43F910] = [&](const PcRaceCall&) { return timer; };
        const std::vector<std::string> want =
            goal ? std::vector<std::string>{" new:2C000F snd:160 new:2B0061 hold:180 p1 c0", " hold:180 p1 c0",
                                            " p2 c0", " snd:176" + ghost_time + " p2 c0", ghost_time + " p3 c0",
                                            " rel:101 p4 c0"}
                 : std::vector<std::string>{" new:2C0012 snd:341 new:2B0061 p2 c0", " snd:176" + ghost_time + " p2 c0",
                                            ghost_time + " p2 c0", ghost_time + " p2 c0", ghost_time + " p2 c0"};
        for (std::size_t f = 0; f < want.size(); ++f) {
            if (f == 4) timer = 5;
            rig.frame();
            EXPECT_EQ(frame_log(rig), want[f]) << (goal ? "goal" : "time over") << " 7, frame " << f + 1;
        }
    }
}

// Through the race-end runner and the real call hook.
struct GadEntry : RaceEndFixture {};

TEST_F(GadEntry, EntryReportsFaultsAndKeepsWhatWasDrawn) {
    std::vector<RaceHudDraw> draws;
    std::vector<FrontendGlyph> glyphs;
    unsigned failed = 7;
    // Pause: one draw record.
    context.mode.current = 18;
    EXPECT_TRUE(native_race_end_gad_display(context, draws, glyphs, failed));
    EXPECT_EQ(failed, 0u);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].kind, 0x4289B0u);
    EXPECT_EQ(draws[0].params[0], 0x2C00E3u);
    EXPECT_EQ(end().display_list, nullptr);
    EXPECT_EQ(end().glyph_list, nullptr);

    // Mode 33 without its word: the refused window display, every frame, not latched.
    draws.clear();
    context.mode.current = 33;
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(native_race_end_gad_display(context, draws, glyphs, failed));
        EXPECT_EQ(failed, 0x48C5F0u);
    }
    EXPECT_FALSE(end().latched());

    // The start display faults half-way (a LAN service without a session):
    // the intro drawn before stays.
    context.mode.current = 13;
    context.words.game_byte_43f870 = 1;
    driving::Bytes::store32(end().block_836ce4.data(), 100);
    end().block_8367f0[0] = 2;
    context.race.car_world.car_block_7de418[0] = 3;
    draws.clear();
    EXPECT_FALSE(native_race_end_gad_display(context, draws, glyphs, failed));
    EXPECT_EQ(failed, 0x45A2B0u);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].kind, 0x429530u);
    EXPECT_EQ(draws[0].params[0], 0x490001u);

    // After a latch: false with 0x4998C0, nothing drawn.
    end().fault_latched = true;
    draws.clear();
    context.mode.current = 18;
    EXPECT_FALSE(native_race_end_gad_display(context, draws, glyphs, failed));
    EXPECT_EQ(failed, 0x4998C0u);
    EXPECT_TRUE(draws.empty());
}

}  // namespace

namespace {

// The stage-table variants frame by frame: stage 0 finished, stage 1 the
// current one, the table clock and the display clock each 100 ticks a frame
// (30 ticks a row), so the table is done in the first frame it runs.
TEST(GadDisplays, StageTableVariantsFrameByFrame) {
    const std::string row_time = " txt: 0'00\"000";
    struct Case {
        const char* what;
        u32 mode, variant;
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        // Goal 0: banner, time and sound 160; the table's first row starts
        // its sound, the table is done, sound 176 once, the time panel.
        {"goal 0", 19, 0,
         {" new:2C000F snd:160 txt:00% snd:2221 snd:176" + row_time + " p0 c100",
          // Row 0 ends: its sound stops, its mark and sound 175; stage 1's bar.
          " snd:32941 new:2C00BD snd:175" + row_time + " txt:00%" + row_time + " p0 c200",
          row_time + " txt:00%" + row_time + " p0 c300"}},
        // Goal 1: nothing while the mode timer is above 1020 (no clock step);
        // then the table and the score panel (time and seven-digit score).
        {"goal 1", 19, 1,
         {" new:2C000F snd:160 p0 c0", " txt:00% snd:2221 snd:176" + row_time + " txt:0000000 p0 c100",
          " snd:32941" + row_time + " txt:00%" + row_time + " txt:0000000 p0 c200"}},
        // Time over 0: the timer held while the table runs and the clock is
        // below 300; then the banner goes and the phase steps.
        {"time over 0", 20, 0,
         {" new:2C0012 snd:341 txt:00% snd:2221 hold:180 p0 c100",
          " snd:32941 new:2C00BD snd:175" + row_time + " txt:00% hold:180 p0 c200",
          row_time + " txt:00% hold:180 p0 c300", row_time + " txt:00% rel:100 p1 c400", " p1 c500"}},
    };
    for (const Case& c : cases) {
        TableRig rig(1, 0.0f, c.variant);
        rig.mode(c.mode);
        rig.answer_with(0x43FA00, 100);
        u32 timer = 1030;
        rig.answers[0x43F910] = [&](const PcRaceCall&) { return timer; };
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            rig.frame();
            EXPECT_EQ(frame_log(rig), c.frames[f]) << c.what << ", frame " << f + 1;
            // Goal 1 only: 0x4B8E30(0) once the timer is at or below 1020.
            if (c.variant == 1) { EXPECT_EQ(rig.of(0x4B8E30).size(), f == 0 ? 0u : 1u) << f; }
            timer = 1000;
        }
    }
    // The goal start's 0x4B8E20 call: variants other than 1, 3 and 4.
    for (const auto& [v, clears] : {std::pair{0u, true}, {1u, false}, {3u, false}, {4u, false}, {8u, true}}) {
        DisplayRig rig;
        rig.mode(19);
        rig.variant(v);
        rig.frame();
        EXPECT_EQ(rig.of(0x4B8E20).size(), clears ? 1u : 0u) << v;
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
