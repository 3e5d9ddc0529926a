// The mission control over a hand-made mission: the countdown's seconds
// and its end, the gauge and its factor, the score rule, grades, the marker
// and its projection, and the faults of missing inputs.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "frontend/frontend_ui_resources.h"
#include "hud/mission_control.h"
#include "hud/mission_manager.h"
#include "runtime/frontend_records.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using u32 = std::uint32_t;

// One mission record of kind `kind` (category 1, number 2, a time limit of
// 10 s, grade thresholds 90 and 120), chosen and ready; three entrants, the
// player second; every opening banner done.
struct Mission {
    RaceAssetPack pack;
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(4336, 0);
    std::vector<std::uint8_t> camera = std::vector<std::uint8_t>(1024, 0);
    std::vector<std::uint8_t> records = std::vector<std::uint8_t>(3 * 160, 0);
    std::vector<std::uint8_t> index = std::vector<std::uint8_t>(40, 0);
    std::vector<std::uint8_t> licence_bytes = std::vector<std::uint8_t>(1036, 0);
    Bytes licence{licence_bytes.data(), licence_bytes.size()};
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    FrontendUiResources ui;
    NaviVoiceQueue voice;
    std::vector<u32> sounds;
    MissionEntrants entrants;
    MissionManagerState st;
    MissionManagerServices sv;
    MissionRaceServices r;
    std::vector<u32> scored;

    explicit Mission(u32 kind) {
        pack.bytes.assign(68, 0);
        pack.count = 1;
        const Bytes rec(pack.bytes.data(), 68);
        rec.put32(0, 1);
        rec.put32(4, 2);
        rec.put32(32, kind);
        rec.putf(40, 10.0f);
        rec.put32(56, 90);
        rec.put32(60, 120);
        sv.pack = &pack;
        st.phase = 4;
        st.selected = 0;
        st.entrant_update = 1;
        for (u32 bank : {0x2Bu, 0x2Cu})
            sprites->bind_timing(bank, std::vector<FrontendSpriteTiming>(0x120, {30.0f, 0.0f, 64.0f, 32.0f, 0.0f}));
        ui.sprites = sprites.get();
        entrants.records = Bytes(records.data(), records.size());
        entrants.record_count = 3;
        entrants.index = Bytes(index.data(), index.size());
        entrants.count = 3;
        entrants.player = 1;
        for (u32 i = 0; i < 3; ++i) {
            entrant(i).puti(76, -1);
            entrant(i).data[116] = static_cast<std::uint8_t>(i);
        }
        car[3126] = 1;
        licence_bytes[471 + 5 * 1 + 2] = 7;  // no grade yet
        mission_manager_construct_ui_465160(st, ui);
        r.ui = &ui;
        r.car = Bytes(car.data(), car.size());
        r.speed_reference = 2.3f;
        r.camera = Bytes(camera.data(), camera.size());
        r.entrants = &entrants;
        r.licence = &licence;
        r.voice = &voice;
        r.voice_services.clock = 1000.0f;  // long after any voice: a request starts at once
        r.race_state = 16;
        r.sounds = &sounds;
        r.user = this;
        r.score_call = [](void* user, u32 id) {
            static_cast<Mission*>(user)->scored.push_back(id);
            return true;
        };
    }
    Bytes entrant(u32 i) { return Bytes(records.data() + 160 * i, 160); }
    bool run() { return mission_manager_control_496a30(st, sv, r); }
    float factor() const {
        float f;
        std::memcpy(&f, car.data() + 3516, 4);
        return f;
    }
    // The scene a configure gave the object.
    static u32 configured(const std::array<std::uint8_t, 160>& object) { return Bytes::load32(object.data() + 0); }
};

TEST(MissionControl, CountdownSecondsWarningAndTheGauge) {
    struct Case {
        std::int32_t before;
        bool sound;
        bool caption = false;  // the start caption shown
    };
    // 61 -> 60 is still second 1; 60 -> 59 is second 0; reaching 1 always
    // ticks; reaching 360 shows the start caption.
    const Case cases[] = {{62, false}, {61, false}, {60, true}, {2, true}, {400, false}, {361, false, true}};
    for (const Case& c : cases) {
        Mission k(1);
        k.st.time = c.before;
        k.st.last_second = c.before / 60;  // the second shown on the frame before
        ASSERT_TRUE(k.run()) << c.before << " " << std::hex << k.r.fault;
        EXPECT_EQ(k.st.time, c.before - 1);
        EXPECT_EQ(k.sounds, c.sound ? std::vector<u32>{0x518D} : std::vector<u32>{}) << c.before;
        EXPECT_EQ(k.st.gauge, 1) << c.before;  // no rival: the gauge grows
        EXPECT_EQ(Mission::configured(k.st.caption_object) == 0x2B0062u, c.caption) << c.before;
    }
    // The last place in the last minute warns once.
    Mission last(1);
    last.car[3126] = 2;
    last.st.time = 200;
    last.st.last_second = 3;
    last.st.warning_armed = 1;
    ASSERT_TRUE(last.run());
    EXPECT_EQ(last.st.warning_armed, 0);
    ASSERT_TRUE(last.run());
    EXPECT_EQ(last.sounds, std::vector<u32>{498});  // once
}

// The last-minute warning only for the last place: second of three is not.
TEST(MissionControl, TheWarningWaitsForTheLastPlace) {
    for (const std::uint8_t rank : {std::uint8_t{1}, std::uint8_t{2}}) {
        Mission k(1);
        k.car[3126] = rank;
        k.st.time = 200;
        k.st.last_second = 3;
        k.st.warning_armed = 1;
        ASSERT_TRUE(k.run()) << std::hex << k.r.fault;
        EXPECT_EQ(k.st.warning_armed, rank == 2 ? 0 : 1) << int(rank);
        EXPECT_EQ(k.sounds, rank == 2 ? std::vector<u32>{498} : std::vector<u32>{}) << int(rank);
    }
}

// The grade's place in the licence: 471 + 5 x category + number, stored
// only inside the record's 1,036 bytes and the licence's own length.
// Category 108, number 2 lands on 1,013: a licence of 1,013 bytes ends
// there, one of 1,014 holds it.
TEST(MissionControl, TheGradeGoesIntoTheLicenceOnlyWhereItFits) {
    const struct Row {
        const char* name;
        u32 category, number;
        std::size_t licence;  // bytes
        std::size_t at;
        bool stored;
    } rows[] = {
        {"category 1, number 2", 1, 2, 1036, 478, true},
        {"the place at the licence's end", 108, 2, 1013, 1013, false},
        {"the place just inside the licence", 108, 2, 1014, 1013, true},
        {"the place past the record", 113, 0, 1036, 1036, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Mission k(1);
        k.licence_bytes.assign(1040, 0);
        k.licence_bytes[r.at] = 7;
        k.licence = Bytes(k.licence_bytes.data(), r.licence);
        const Bytes rec(k.pack.bytes.data(), 68);
        rec.put32(0, r.category);
        rec.put32(4, r.number);
        k.car[3126] = 2;  // last
        k.st.time = 1;
        k.st.grade = 3;
        // The licence's whole difference: the grade and the licence's
        // mark of a grade won, or nothing.
        // Its other flags (0x41) stay.
        if (r.at != 1012) k.licence_bytes[1012] = 0x41;
        const GuestDiff diff(std::span<const std::uint8_t>(k.licence_bytes), 0);
        ASSERT_TRUE(k.run()) << std::hex << k.r.fault;
        GuestWrites w;
        if (r.stored) w.u8(static_cast<u32>(r.at), 3).u8(1012, r.at == 1012 ? 3 : 0x43);
        EXPECT_TRUE(diff.wrote(w));
    }
}

// An interface that refuses (its error word already set) ends the frame
// with that address at the first call each step makes: the opening
// banner's reset at 180, the resets as the banner runs out, and the
// marker's reset before a rise.
TEST(MissionControl, AnInterfaceRefusalEndsTheStepAtItsFirstCall) {
    for (const std::int32_t countdown : {180, 1}) {
        Mission k(1);
        k.st.banner_countdown = countdown;
        k.st.time = 400;
        k.ui.error = 0x4F1234;
        EXPECT_FALSE(k.run()) << countdown;
        EXPECT_EQ(k.r.fault, 0x4F1234u) << countdown;
        // With the interface serving, the same frame runs.
        Mission served(1);
        served.st.banner_countdown = countdown;
        served.st.time = 400;
        EXPECT_TRUE(served.run()) << countdown << " " << std::hex << served.r.fault;
    }
    Mission k(2);
    k.st.time = 1000;
    k.st.marked_time = 1001;  // a rise: the marker is reset and configured
    k.ui.error = 0x4F1234;
    EXPECT_FALSE(mission_marker_495e90(k.st, k.sv, k.r));
    EXPECT_EQ(k.r.fault, 0x4F1234u);
}

TEST(MissionControl, CountdownEndsLastOrBeatingTheRival) {
    // The player last: over 2, the time reloaded from the record.
    Mission last(1);
    last.car[3126] = 2;
    last.st.time = 1;
    last.st.grade = 3;
    last.licence_bytes[1012] = 0x41;  // other flags, which stay
    {
        const GuestDiff licence(std::span<const std::uint8_t>(last.licence_bytes), 0);
        ASSERT_TRUE(last.run()) << std::hex << last.r.fault;
        // The grade stored where 7 stood, and its flag: nothing else.
        EXPECT_TRUE(licence.wrote(GuestWrites().u8(471 + 5 + 2, 3).u8(1012, 0x43)));
    }
    EXPECT_EQ(last.r.over, 2u);
    EXPECT_EQ(last.st.time, 600);
    EXPECT_EQ(last.st.warning_armed, 1);
    // A licence record that ends just before its flags byte takes no grade.
    Mission short_licence(1);
    short_licence.car[3126] = 2;
    short_licence.st.time = 1;
    short_licence.st.grade = 3;
    short_licence.licence = Bytes(short_licence.licence_bytes.data(), 1012);
    {
        const GuestDiff licence(std::span<const std::uint8_t>(short_licence.licence_bytes), 0);
        ASSERT_TRUE(short_licence.run()) << std::hex << short_licence.r.fault;
        EXPECT_TRUE(licence.wrote(GuestWrites()));
    }

    // A rival found with two entrants: over 1 and ended; the rival leaves
    // the ranking and its label names it.
    Mission rival(1);
    rival.entrants.count = 2;
    rival.entrants.rival = 0;
    rival.car[3126] = 0;  // the player leads, the rival second
    rival.entrant(0).data[116] = 1;
    rival.entrant(1).data[116] = 0;
    rival.entrant(0).puti(76, 44);
    rival.entrant(0).data[118] = 2;
    rival.st.time = 1;
    {
        const GuestDiff entrants(std::span<const std::uint8_t>(rival.records), 0);
        ASSERT_TRUE(rival.run()) << std::hex << rival.r.fault;
        // The entrants' whole difference: the rival released (+88), entrant
        // 2 moved up into rank 1; both now last of two, their gauges up one.
        EXPECT_TRUE(entrants.wrote(
            GuestWrites().u32(88, 1).u32(156, 1).u8(160 * 2 + 116, 1).u32(160 * 2 + 156, 1)));
    }
    EXPECT_EQ(rival.r.over, 1u);
    EXPECT_EQ(rival.st.ended, 1);
    EXPECT_EQ(rival.scored, std::vector<u32>{44});
    EXPECT_EQ(rival.st.rival_tag, 0x2B0059);
    EXPECT_EQ(rival.st.rival_countdown, 180);
    EXPECT_EQ(rival.car[3126], 0);           // behind the player: the player's rank stays
    EXPECT_EQ(rival.entrant(2).data[116], 1);  // those behind the rival move up
    EXPECT_EQ(rival.entrant(1).data[116], 0);
    EXPECT_EQ(Mission::configured(rival.st.caption_object), 0x2B0059u);
    EXPECT_EQ(rival.sounds, std::vector<u32>{496});
    EXPECT_EQ(rival.st.gauge, 0);   // a rival: the gauge falls, floored at 0

    // A count word past the table: the release walks the records it holds.
    Mission wide(1);
    wide.entrants.count = 2;
    wide.entrants.rival = 0;
    wide.entrants.record_count = 1000;
    wide.car[3126] = 0;
    wide.entrant(0).data[116] = 1;
    wide.entrant(1).data[116] = 0;
    wide.st.time = 1;
    wide.st.entrant_update = 0;  // the entrant pass would refuse the count
    ASSERT_TRUE(wide.run()) << std::hex << wide.r.fault;
    EXPECT_EQ(wide.r.over, 1u);
    EXPECT_EQ(wide.entrant(2).data[116], 1);
    // The entrant pass refuses it at the first record past the table.
    Mission pass(2);
    pass.entrants.record_count = 4;
    pass.st.time = 10;
    pass.st.marked_time = 10;
    EXPECT_FALSE(pass.run());
    EXPECT_EQ(pass.r.fault, 0x477B80u);

    // A rival label of 6 or more with two entrants faults.
    Mission bad(1);
    bad.entrants.count = 2;
    bad.entrants.rival = 0;
    bad.entrant(0).data[118] = 6;
    bad.st.time = 500;
    EXPECT_FALSE(bad.run());
    EXPECT_EQ(bad.r.fault, 0x496E3Eu);

    // A rival ahead of the player among three: the race goes on, the player
    // moves up into the rival's place and so do those behind.
    Mission ahead(1);
    ahead.entrants.rival = 0;
    ahead.st.time = 1;
    {
        const GuestDiff entrants(std::span<const std::uint8_t>(ahead.records), 0);
        ASSERT_TRUE(ahead.run()) << std::hex << ahead.r.fault;
        // The rival released, those behind it a rank up; no entrant last of
        // three now, the gauges at 0 stay.
        EXPECT_TRUE(entrants.wrote(GuestWrites().u32(88, 1).u8(160 + 116, 0).u8(160 * 2 + 116, 1)));
    }
    EXPECT_EQ(ahead.r.over, 0u);
    EXPECT_EQ(ahead.st.ended, 0);
    EXPECT_EQ(ahead.car[3126], 0);
    EXPECT_EQ(ahead.entrant(1).data[116], 0);
    EXPECT_EQ(ahead.entrant(2).data[116], 1);
    EXPECT_EQ(ahead.st.rival_tag, 0x2B0054);
    EXPECT_EQ(ahead.st.time, 600);
    EXPECT_TRUE(ahead.scored.empty());  // an entrant without an object is not scored

    // A rival with an object the score refuses, or no score to ask: the
    // release faults.
    for (const bool refuses : {true, false}) {
        Mission k(1);
        k.entrants.rival = 0;
        k.entrant(0).puti(76, 44);
        k.st.time = 1;
        if (refuses)
            k.r.score_call = [](void*, u32) { return false; };
        else
            k.r.score_call = nullptr;
        EXPECT_FALSE(k.run()) << refuses;
        EXPECT_EQ(k.r.fault, 0x4763D0u) << refuses;
    }
    // A rival index past the entrant table.
    Mission beyond(1);
    beyond.entrants.rival = 3;
    beyond.st.time = 500;
    EXPECT_FALSE(beyond.run());
    EXPECT_EQ(beyond.r.fault, 0x47735Cu);
}

TEST(MissionControl, GaugeBoundsAndItsFactor) {
    struct Case {
        std::int32_t gauge, rival;
        std::int32_t want;
        float factor;
    };
    const Case cases[] = {{600, -1, 600, 1.17f}, {0, 0, 0, 1.0f}, {300, -1, 301, 301 * 0.0016666667f * 0.17f + 1.0f}};
    for (const Case& c : cases) {
        Mission k(6);
        k.st.gauge = c.gauge;
        k.entrants.rival = c.rival;
        k.st.time = 50;
        // The car's and the entrants' whole difference (each buffer by its
        // own offsets): the car's factor alone; the last entrant (2), its
        // value 0, released (+88) and its gauge up one, the others' gauges
        // at 0 as they were.
        const GuestDiff car(std::span<const std::uint8_t>(k.car), 0);
        const GuestDiff entrants(std::span<const std::uint8_t>(k.records), 0);
        ASSERT_TRUE(k.run());
        EXPECT_EQ(k.st.gauge, c.want);
        EXPECT_FLOAT_EQ(k.factor(), c.factor);
        EXPECT_TRUE(car.wrote(GuestWrites().f32(3516, k.factor())));
        EXPECT_TRUE(entrants.wrote(GuestWrites().u32(160 * 2 + 88, 1).u32(160 * 2 + 156, 1)));
    }
    // The last entrant's value counts down one a frame, the others' stay.
    Mission k(6);
    k.entrant(1).puti(152, 5);
    k.entrant(2).puti(152, 5);
    k.st.time = 50;
    const GuestDiff entrants(std::span<const std::uint8_t>(k.records), 0);
    ASSERT_TRUE(k.run());
    // The last one's value down one (not yet 0: no release), its gauge up
    // one; entrant 1's value as it was.
    EXPECT_TRUE(entrants.wrote(GuestWrites().u32(160 * 2 + 152, 4).u32(160 * 2 + 156, 1)));
}

TEST(MissionControl, SpeedScoreAgainstTheReference) {
    struct Case {
        u32 kind;
        float speed;
        std::int32_t gain;
    };
    // Reference 2.3 outside kind 3: e = 302.1 km/h.
    const Case cases[] = {{2, 1.4f, 20}, {2, 1.39f, 10}, {2, 0.04f, 0}};
    for (const Case& c : cases) {
        Mission k(c.kind);
        k.car[3382] = 1;
        std::memcpy(k.car.data() + 452, &c.speed, 4);
        k.st.time = 1000;
        k.st.marked_time = 1000;
        ASSERT_TRUE(k.run());
        EXPECT_EQ(k.st.time, 1000 + c.gain) << c.speed;
    }
    // Kind 3: a drift past 0.18 scores while the sideways slip stays within
    // +-1,499; a slip in band under too small a drift does not.
    struct DriftCase {
        float drift;
        std::int16_t slip;
        std::int32_t gain;
    };
    const DriftCase drifts[] = {{0.2f, 0, 10},     {0.18f, 0, 0},     {0.1f, 0, 0},     {0.2f, 1499, 10},
                                {0.2f, -1499, 10}, {0.2f, 1500, 0},   {0.2f, -1500, 0}, {0.1f, -1500, 0}};
    for (const DriftCase& c : drifts) {
        Mission k(3);
        k.car[3382] = 1;
        std::memcpy(k.car.data() + 3688, &c.drift, 4);
        std::memcpy(k.car.data() + 354, &c.slip, 2);
        k.st.time = 1000;
        k.st.marked_time = 1000;
        ASSERT_TRUE(k.run());
        EXPECT_EQ(k.st.time, 1000 + c.gain) << c.drift << " " << c.slip;
    }
    // Both crash bits cost 2,000 and 30 penalty frames.
    Mission drift(3);
    drift.car[3382] = 1;
    const float slip = 0.2f;
    std::memcpy(drift.car.data() + 3688, &slip, 4);
    drift.st.time = 1000;
    drift.st.marked_time = 1000;
    ASSERT_TRUE(drift.run());
    EXPECT_EQ(drift.st.time, 1010);
    Bytes(drift.car.data(), drift.car.size()).put32(4, 0x4010000);
    ASSERT_TRUE(drift.run());
    EXPECT_EQ(drift.st.time, 0);
    EXPECT_EQ(drift.car[3492], 30);
}

TEST(MissionControl, GradesByKind) {
    struct Case {
        u32 kind;
        std::uint8_t rank;
        std::int32_t time, player_value;
        std::int32_t want;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 6},   {0, 2, 0, 0, 0},      {1, 2, 0, 0, 4},       {6, 1, 595, 0, 5},
        {6, 2, 595, 0, 0}, {6, 1, 900, 0, 6},    {2, 1, 130, 100, 6},   {2, 1, 100 + 1, 100, 5},
        {2, 1, 50, 100, 2}, {2, 1, 25, 100, 0},  {2, 1, 99, 100, 3},    {2, 1, 100, 100, -1},
        // Past the sixth place no grade; each share's lower edge takes the
        // higher grade; a kind without a grade rule leaves it.
        {0, 6, 0, 0, 0},    {1, 6, 0, 0, 0},      {1, 5, 0, 0, 1},       {2, 1, 30, 100, 1},
        {3, 1, 40, 100, 1}, {2, 1, 70, 100, 3},   {4, 0, 0, 0, -1},      {7, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        Mission k(c.kind);
        k.car[3126] = c.rank;
        k.st.time = c.time;
        k.st.grade = -1;
        k.entrant(1).puti(152, c.player_value);
        EXPECT_TRUE(mission_rank_495c20(k.st, k.sv, k.r));
        EXPECT_EQ(k.st.grade, c.want) << c.kind << " " << int(c.rank) << " " << c.time;
    }
    // The player's entrant from the index entries, and their faults.
    Mission index(2);
    index.entrants.player = -1;
    Bytes(index.index.data(), 40).puti(36, 2);
    index.entrant(2).puti(152, 10);
    index.st.time = 200;
    ASSERT_TRUE(mission_rank_495c20(index.st, index.sv, index.r));
    EXPECT_EQ(index.st.grade, 6);
    index.index.resize(39);
    index.entrants.index = Bytes(index.index.data(), index.index.size());
    EXPECT_FALSE(mission_rank_495c20(index.st, index.sv, index.r));
    EXPECT_EQ(index.r.fault, 0x477DD0u);
    Mission one(3);
    one.entrants.count = 1;
    EXPECT_FALSE(mission_rank_495c20(one.st, one.sv, one.r));
    EXPECT_EQ(one.r.fault, 0x495C9Eu);
    // No entrant records, an index entry naming none, a player past the table.
    for (int bad = 0; bad < 3; ++bad) {
        Mission k(bad == 1 ? 3 : 2);
        if (bad == 0) k.entrants.records = Bytes(k.records.data(), 0);
        if (bad == 1) {
            k.entrants.player = -1;
            Bytes(k.index.data(), 40).puti(36, -1);
        }
        if (bad == 2) k.entrants.player = 3;
        k.st.grade = -1;
        EXPECT_FALSE(mission_rank_495c20(k.st, k.sv, k.r)) << bad;
        EXPECT_EQ(k.r.fault, 0x495C9Eu) << bad;
        EXPECT_EQ(k.st.grade, -1) << bad;
    }
}

// The grade goes into the licence byte of the mission's category and
// number when it is better or the byte says none (7), and only inside the
// licence's grade table and a licence long enough to hold its flags byte.
TEST(MissionControl, TheGradeGoesIntoTheLicenceWithinItsBounds) {
    struct Case {
        u32 category, number;
        std::size_t size;
        std::uint8_t before;
        bool stored;
    };
    const Case cases[] = {
        {1, 2, 1036, 7, true},    {1, 2, 1036, 2, true},    {1, 2, 1036, 3, false},  {1, 2, 1036, 4, false},
        {112, 4, 1036, 7, true},  {113, 0, 2000, 7, false}, {113, 4, 2000, 7, false}, {1, 2, 1013, 7, true},
        {1, 2, 1012, 7, false},   {100, 0, 972, 7, false},
    };
    for (const Case& c : cases) {
        Mission k(1);
        const Bytes rec(k.pack.bytes.data(), 68);
        rec.put32(0, c.category);
        rec.put32(4, c.number);
        k.licence_bytes.assign(std::max<std::size_t>(c.size, 1036), 0);
        k.licence = Bytes(k.licence_bytes.data(), c.size);
        const std::size_t at = 471 + 5 * c.category + c.number;
        if (at < k.licence_bytes.size()) k.licence_bytes[at] = c.before;
        k.car[3126] = 2;  // last: the mission ends with grade 3
        k.st.time = 1;
        k.st.grade = 3;
        k.licence_bytes[1012] = 0x41;  // other flags, which stay
        const GuestDiff diff(std::span<const std::uint8_t>(k.licence_bytes), 0);
        ASSERT_TRUE(k.run()) << c.category << " " << c.number << " " << std::hex << k.r.fault;
        GuestWrites w;
        if (c.stored) w.u8(static_cast<u32>(at), 3).u8(1012, 0x43);
        EXPECT_TRUE(diff.wrote(w)) << c.category << " " << c.number << " " << c.size;
    }
}

TEST(MissionControl, MarkerAndItsProjection) {
    struct Case {
        std::int32_t d;
        u32 object_id;  // the configured id of the grade or marker object
        bool grade_object;
        bool sound;
    };
    const Case cases[] = {{250, 0x2B0012, true, false},
                          {500, 0x2B0015, true, false},
                          {501, 0x2B0015, false, true},
                          {-1, 0x2B000E, false, false}};
    for (const Case& c : cases) {
        Mission k(2);
        k.st.time = 1000;
        k.st.marked_time = 1000 - c.d;
        ASSERT_TRUE(mission_marker_495e90(k.st, k.sv, k.r)) << c.d << " " << std::hex << k.r.fault;
        const auto& touched = c.grade_object ? k.st.grade_object : k.st.marker_object;
        EXPECT_EQ(Mission::configured(touched), c.object_id) << c.d;
        EXPECT_EQ(Bytes::load32(touched.data() + 64), std::bit_cast<u32>(234.0f)) << c.d;  // camera mode 0
        EXPECT_EQ(Bytes::load32(touched.data() + 68), std::bit_cast<u32>(108.0f)) << c.d;
        EXPECT_EQ(k.sounds, c.sound ? std::vector<u32>{82} : std::vector<u32>{}) << c.d;
        EXPECT_EQ(k.st.marked_time, c.grade_object ? 1000 - c.d : 1000) << c.d;
    }
    // Kind 6 marks only a difference beyond 70 either way, without a sound;
    // kinds without a marker touch neither object.
    const struct {
        u32 kind;
        std::int32_t d;
        bool marked;
    } sixes[] = {{6, 70, false}, {6, 71, true},  {6, -70, false}, {6, -71, true},
                 {6, 0, false},  {1, 600, false}, {0, -600, false}};
    for (const auto& c : sixes) {
        Mission k(c.kind);
        k.st.time = 1000;
        k.st.marked_time = 1000 - c.d;
        const u32 untouched = Mission::configured(k.st.marker_object);
        ASSERT_TRUE(mission_marker_495e90(k.st, k.sv, k.r)) << c.kind << " " << c.d << " " << std::hex << k.r.fault;
        EXPECT_EQ(Mission::configured(k.st.marker_object), c.marked ? 0x2B000Eu : untouched) << c.kind << " " << c.d;
        EXPECT_EQ(k.st.marked_time, c.marked ? 1000 : 1000 - c.d) << c.kind << " " << c.d;
        EXPECT_TRUE(k.sounds.empty()) << c.kind << " " << c.d;
    }
    // A kind 6 marker the interface refuses ends the frame with its fault.
    Mission refused(6);
    refused.st.time = 1000;
    refused.st.marked_time = 1000 - 71;
    refused.ui.error = 0x4F1234;
    EXPECT_FALSE(mission_marker_495e90(refused.st, refused.sv, refused.r));
    EXPECT_EQ(refused.r.fault, 0x4F1234u);

    // Camera mode 2 without a matrix stack fails at the projection; with
    // camera word +852 set the marker is skipped.
    Mission none(2);
    none.camera[842] = 2;
    EXPECT_FALSE(mission_marker_495e90(none.st, none.sv, none.r));
    EXPECT_EQ(none.r.fault, 0x495DF7u);
    Mission skipped(2);
    skipped.camera[842] = 2;
    Bytes(skipped.camera.data(), 1024).put32(852, 1);
    EXPECT_TRUE(mission_marker_495e90(skipped.st, skipped.sv, skipped.r));
    // No mission chosen: nothing to mark, no projection asked.
    Mission unchosen(2);
    unchosen.camera[842] = 2;
    unchosen.st.selected = -1;
    EXPECT_TRUE(mission_marker_495e90(unchosen.st, unchosen.sv, unchosen.r));
    EXPECT_EQ(unchosen.r.fault, 0u);

    // With a stack: the offset point through the identity car matrix and a
    // view that moves it 10 ahead, scaled by the camera's focal lengths.
    Mission k(2);
    k.camera[842] = 2;
    for (u32 i = 0; i < 4; ++i) {
        Bytes(k.car.data(), k.car.size()).putf(176 + 20 * i, 1.0f);
        Bytes(k.camera.data(), 1024).putf(320 + 20 * i, 1.0f);
    }
    Bytes(k.camera.data(), 1024).putf(320 + 56, -10.0f);
    Bytes(k.camera.data(), 1024).putf(176, 100.0f);
    Bytes(k.camera.data(), 1024).putf(180, 50.0f);
    k.r.model_offset = {1.0f, 2.0f, 0.0f};
    std::vector<std::uint8_t> arena(64 * 4, 0);
    velora::driving::PcMatrixStack stack;
    stack.arena = arena.data();
    stack.size = arena.size();
    stack.limit = 4;
    velora::driving::pc_matrix_identity(stack);
    k.r.matrix_stack = &stack;
    float x = 0, y = 0;
    ASSERT_TRUE(mission_project_495d90(k.r, true, x, y));
    EXPECT_FLOAT_EQ(x, (1.0f - 0.7f) * (100.0f / 10.0f));
    EXPECT_FLOAT_EQ(y, -(2.0f * (50.0f / 10.0f)));
    ASSERT_TRUE(mission_project_495d90(k.r, false, x, y));
    EXPECT_FLOAT_EQ(x, 10.0f);
    EXPECT_EQ(stack.depth, 0u);
}

TEST(MissionControl, FaultsAndTheQuietFrames) {
    Mission missing(1);
    missing.r.voice = nullptr;
    EXPECT_FALSE(missing.run());
    EXPECT_EQ(missing.r.fault, 0x496A3Du);

    Mission short_car(1);
    short_car.r.car = Bytes(short_car.car.data(), 3519);
    EXPECT_FALSE(short_car.run());
    EXPECT_EQ(short_car.r.fault, 0x496A95u);

    Mission select(1);
    select.st.phase = 0;
    select.sv.pack = nullptr;
    EXPECT_FALSE(select.run());
    EXPECT_EQ(select.r.fault, 0x4F12A0u);

    // Outside the race state, once over or while held: the voice is pumped
    // and nothing else runs.
    for (int quiet = 0; quiet < 3; ++quiet) {
        Mission k(1);
        k.st.time = 100;
        if (quiet == 0) k.r.race_state = 13;
        if (quiet == 1) k.r.over = 1;
        if (quiet == 2) k.r.hold = 1;
        ASSERT_TRUE(k.run());
        EXPECT_EQ(k.st.time, 100) << quiet;
    }

    // The opening banners: 360 shows the start banner, 180 the kind's with
    // its voice, and reaching 0 resets both objects.
    Mission banners(1);
    banners.st.banner_countdown = 360;
    banners.st.time = 5000;
    ASSERT_TRUE(banners.run()) << std::hex << banners.r.fault;
    EXPECT_EQ(banners.st.banner_countdown, 358);
    banners.st.banner_countdown = 180;
    ASSERT_TRUE(banners.run()) << std::hex << banners.r.fault;
    EXPECT_EQ(banners.st.banner_countdown, 178);
    EXPECT_EQ(banners.sounds, std::vector<u32>{537});
    banners.st.banner_countdown = 1;
    ASSERT_TRUE(banners.run());
    EXPECT_EQ(banners.st.banner_countdown, 0);
    Mission eight(8);
    eight.st.banner_countdown = 180;
    EXPECT_FALSE(eight.run());
    EXPECT_EQ(eight.r.fault, 0x496B5Eu);
}

// Kinds 2 and 3 score the entrants their flags name: 20 with flag 8, else
// 10, none while an entrant's lock word is set or the pass is off.
TEST(MissionControl, EntrantsScoreByTheirKindsFlag) {
    struct Case {
        u32 kind;
        std::uint8_t flags;
        std::int32_t lock;
        std::uint8_t update;
        std::int32_t want;
    };
    const Case cases[] = {
        {2, 2, 0, 1, 110}, {2, 10, 0, 1, 120}, {2, 1, 0, 1, 100}, {2, 2, 1, 1, 100}, {2, 2, 0, 0, 100},
        {3, 1, 0, 1, 110}, {3, 9, 0, 1, 120}, {3, 2, 0, 1, 100}, {3, 1, -1, 1, 100},
        {1, 3, 0, 1, 100}, {6, 3, 0, 1, 100},
    };
    for (const Case& c : cases) {
        Mission k(c.kind);
        k.st.entrant_update = c.update;
        k.st.time = 10;
        k.st.marked_time = 10;
        k.entrant(0).data[113] = c.flags;
        k.entrant(0).puti(108, c.lock);
        k.entrant(0).puti(152, 100);
        k.entrant(1).puti(152, 100);
        const GuestDiff entrants(std::span<const std::uint8_t>(k.records), 0);
        ASSERT_TRUE(k.run()) << c.kind << " " << int(c.flags) << " " << std::hex << k.r.fault;
        EXPECT_EQ(k.entrant(0).i32(152), c.want) << c.kind << " " << int(c.flags) << " " << c.lock;
        EXPECT_EQ(k.entrant(1).i32(152), 100) << c.kind << " " << int(c.flags);
        if (c.kind == 2 || c.kind == 3) {
            // The scoring kinds touch no other entrant word (kinds 1 and 6
            // move the gauges, their rows state those).
            GuestWrites w;
            if (c.want != 100) w.u32(152, static_cast<u32>(c.want));
            EXPECT_TRUE(entrants.wrote(w)) << c.kind << " " << int(c.flags) << " " << c.lock;
        }
    }
}

// Kind 6: the last entrant whose value runs out is beaten: its caption,
// the countdown, and with two entrants the mission's end.
TEST(MissionControl, TheLastEntrantBeatenInKind6) {
    struct Case {
        const char* why;
        u32 count;
        std::int32_t value;
        std::uint8_t label;
        bool ok;
        u32 caption;
        std::int32_t countdown;
        u32 over;
        std::int32_t tag;
    };
    const Case cases[] = {
        {"still counting", 3, 5, 2, true, 0, 0, 0, -1},
        {"runs out among three", 3, 1, 2, true, 0x2B0053, 180, 0, -1},
        {"already out", 3, 0, 4, true, 0x2B004F, 180, 0, -1},
        {"label past the table among three", 3, 1, 7, true, 0x2B004E, 180, 0, -1},
        {"runs out of two", 2, 1, 5, true, 0x2B0050, 180, 1, 0x2B0050},
        {"label past the table of two", 2, 1, 6, false, 0x2B004E, 180, 1, -1},
    };
    for (const Case& c : cases) {
        Mission k(6);
        k.entrants.count = c.count;
        k.entrants.record_count = c.count;
        k.st.time = 50;
        k.st.grade = 3;
        const u32 last = c.count - 1;  // entrant i holds rank i
        if (c.count == 2) k.car[3126] = 0;
        k.entrant(last).puti(152, c.value);
        k.entrant(last).data[118] = c.label;
        const u32 before = Mission::configured(k.st.caption_object);
        const GuestDiff entrants(std::span<const std::uint8_t>(k.records), 0);
        const GuestDiff licence(std::span<const std::uint8_t>(k.licence_bytes), 0);
        EXPECT_EQ(k.run(), c.ok) << c.why;
        // The last entrant's value down to 0 at most, released (+88) when
        // beaten, its gauge up one unless the frame failed before the
        // gauges; no other entrant word; the licence only at the end.
        GuestWrites w;
        const u32 at = 160 * last;
        if (c.value > 0) w.u32(at + 152, static_cast<u32>(c.value - 1));
        if (c.ok && c.caption) w.u32(at + 88, 1);
        if (c.ok) w.u32(at + 156, 1);
        EXPECT_TRUE(entrants.wrote(w)) << c.why;
        GuestWrites grade;
        if (c.over) grade.u8(471 + 5 + 2, 3).u8(1012, 2);
        EXPECT_TRUE(licence.wrote(grade)) << c.why;
        EXPECT_EQ(k.r.fault, c.ok ? 0u : 0x495844u) << c.why;
        EXPECT_EQ(Mission::configured(k.st.caption_object), c.caption ? c.caption : before) << c.why;
        EXPECT_EQ(k.st.rival_countdown, c.countdown) << c.why;
        EXPECT_EQ(k.r.over, c.over) << c.why;
        EXPECT_EQ(k.st.ended, c.over) << c.why;
        EXPECT_EQ(k.st.rival_tag, c.tag) << c.why;
    }
}

TEST(MissionControl, EntrantGaugesRiseForTheLastAndFallForTheOthers) {
    struct Case {
        u32 kind;
        std::int32_t last_gauge, other_gauge;
        std::int32_t last_want, other_want;
    };
    const Case cases[] = {{6, 5, 5, 6, 4}, {6, 600, 0, 600, 0}, {1, 599, 1, 600, 0}, {2, 5, 5, 5, 5}};
    for (const Case& c : cases) {
        Mission k(c.kind);
        k.st.time = 5000;
        k.st.marked_time = 5000;
        k.entrant(2).puti(152, 50);
        k.entrant(2).puti(156, c.last_gauge);
        k.entrant(0).puti(156, c.other_gauge);
        const GuestDiff entrants(std::span<const std::uint8_t>(k.records), 0);
        ASSERT_TRUE(k.run()) << c.kind << " " << std::hex << k.r.fault;
        EXPECT_EQ(k.entrant(2).i32(156), c.last_want) << c.kind << " " << c.last_gauge;
        EXPECT_EQ(k.entrant(0).i32(156), c.other_want) << c.kind << " " << c.other_gauge;
        // The gauges that move, and in kind 6 the last one's value; entrant
        // 1's gauge stays at 0.
        GuestWrites w;
        if (c.last_want != c.last_gauge) w.u32(160 * 2 + 156, static_cast<u32>(c.last_want));
        if (c.other_want != c.other_gauge) w.u32(156, static_cast<u32>(c.other_want));
        if (c.kind == 6) w.u32(160 * 2 + 152, 49);
        EXPECT_TRUE(entrants.wrote(w)) << c.kind;
    }
}

// Kind 6 with the player last: the time runs down one a frame, and its end
// ends the mission as lost with the grade stored.
TEST(MissionControl, Kind6PlayerLastRunsTheTimeOut) {
    struct Case {
        std::int32_t time;
        std::int32_t want;
        u32 over;
    };
    const Case cases[] = {{5, 4, 0}, {1, 0, 2}, {0, 0, 2}};
    for (const Case& c : cases) {
        Mission k(6);
        k.car[3126] = 2;
        k.st.entrant_update = 0;
        k.st.time = c.time;
        k.st.grade = 3;
        k.licence_bytes[1012] = 0x41;  // other flags, which stay
        const GuestDiff licence(std::span<const std::uint8_t>(k.licence_bytes), 0);
        ASSERT_TRUE(k.run()) << c.time << " " << std::hex << k.r.fault;
        EXPECT_EQ(k.st.time, c.want) << c.time;
        EXPECT_EQ(k.r.over, c.over) << c.time;
        EXPECT_EQ(k.st.ended, c.over != 0 ? 1 : 0) << c.time;
        // The licence's whole difference: the grade and its flag at the end.
        GuestWrites grade;
        if (c.over != 0) grade.u8(471 + 5 + 2, 3).u8(1012, 0x43);
        EXPECT_TRUE(licence.wrote(grade)) << c.time;
    }
    // Not last: the time stands.
    Mission k(6);
    k.st.entrant_update = 0;
    k.st.time = 5;
    ASSERT_TRUE(k.run());
    EXPECT_EQ(k.st.time, 5);
}

// The running values stop while the car is marked (contact bits 0x9C of
// +580) or holds a penalty; kind 2 also needs the driving byte and more
// than 10 km/h; kinds without a running value change nothing.
TEST(MissionControl, RunningValuesStopWhileMarkedOrPenalised) {
    struct Case {
        const char* why;
        u32 kind;
        std::int8_t driving;
        std::uint8_t flags;
        std::int8_t penalty;
        std::int32_t gain;
    };
    const Case cases[] = {
        {"kind 2 scoring", 2, 1, 0, 0, 20},
        {"kind 2, a contact bit", 2, 1, 0x04, 0, 0},
        {"kind 2, contact bits outside the mask", 2, 1, 0x63, 0, 20},
        {"kind 2, a penalty", 2, 1, 0, 1, 0},
        {"kind 2, a negative penalty", 2, 1, 0, -1, 20},
        {"kind 2, not driving", 2, 0, 0, 0, 0},
        {"kind 3 scoring", 3, 1, 0, 0, 10},
        {"kind 3, a contact bit", 3, 1, 0x80, 0, 0},
        {"kind 3, a penalty", 3, 1, 0, 2, 0},
        {"kind 4", 4, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Mission k(c.kind);
        k.car[3382] = static_cast<std::uint8_t>(c.driving);
        k.car[580] = c.flags;
        k.car[3492] = static_cast<std::uint8_t>(c.penalty);
        const float speed = 1.4f, drift = 0.2f;
        std::memcpy(k.car.data() + 452, &speed, 4);
        std::memcpy(k.car.data() + 3688, &drift, 4);
        k.st.time = 1000;
        k.st.marked_time = 1000;
        ASSERT_TRUE(k.run()) << c.why << " " << std::hex << k.r.fault;
        EXPECT_EQ(k.st.time, 1000 + c.gain) << c.why;
    }
    // A penalised kind 3 car ignores the crash bits too.
    Mission held(3);
    held.car[3492] = 5;
    Bytes(held.car.data(), held.car.size()).put32(4, 0x4010000);
    held.st.time = 1000;
    held.st.marked_time = 1000;
    ASSERT_TRUE(held.run());
    EXPECT_EQ(held.st.time, 1000);
    EXPECT_EQ(held.car[3492], 5);
}

TEST(MissionControl, EachMissingPieceFaultsBeforeAnythingRuns) {
    for (int piece = 0; piece < 3; ++piece) {
        Mission k(1);
        k.st.time = 100;
        if (piece == 0) k.r.ui = nullptr;
        if (piece == 1) k.r.entrants = nullptr;
        if (piece == 2) k.r.licence = nullptr;
        EXPECT_FALSE(k.run()) << piece;
        EXPECT_EQ(k.r.fault, 0x496A3Du) << piece;
        EXPECT_EQ(k.st.time, 100) << piece;
    }
}

// A UI that noted an unhandled address fails the frame's first UI call
// with that address; a fault already kept is not overwritten.
TEST(MissionControl, AUiFaultEndsTheFrameWithItsAddressOnce) {
    Mission k(1);
    k.st.time = 100;
    k.ui.error = 0x465ABC;
    EXPECT_FALSE(k.run());
    EXPECT_EQ(k.r.fault, 0x465ABCu);
    EXPECT_EQ(k.st.time, 100);
    Mission kept(1);
    kept.ui.error = 0x465ABC;
    kept.r.fault = 0x495844;
    EXPECT_FALSE(kept.run());
    EXPECT_EQ(kept.r.fault, 0x495844u);
}

// Without a sprite table the UI refuses to configure an object: each step
// that shows a banner, a caption or a marker ends the frame there with the
// UI's refused address, after the steps before it ran.
TEST(MissionControl, AConfigureTheUiRefusesEndsTheFrameAtThatStep) {
    struct Case {
        const char* why;
        u32 kind;
        std::int32_t banner, time, marked;
        std::int32_t time_after;
        u32 fault;
    };
    const Case cases[] = {
        {"the kind's banner", 1, 180, 5000, 5000, 5000, 0x428320},
        {"the start banner", 1, 360, 5000, 5000, 5000, 0x428320},
        {"the countdown's caption at 360", 1, 0, 361, 361, 360, 0x428320},
        {"a kind 2 marker far from its time", 2, 0, 1000, 0, 1000, 0x428460},
        {"a kind 2 marker before its time", 2, 0, 1000, 2000, 1000, 0x428320},
        {"a kind 6 marker", 6, 0, 1000, 0, 1000, 0x428320},
    };
    for (const Case& c : cases) {
        Mission k(c.kind);
        k.st.banner_countdown = c.banner;
        k.st.time = c.time;
        k.st.marked_time = c.marked;
        k.ui.sprites = nullptr;
        EXPECT_FALSE(k.run()) << c.why;
        EXPECT_EQ(k.r.fault, c.fault) << c.why;
        EXPECT_EQ(k.ui.error, c.fault) << c.why;
        EXPECT_EQ(k.st.time, c.time_after) << c.why;
    }
    // The rival's caption once it is beaten: the rival has left the
    // ranking before the caption fails.
    Mission rival(1);
    rival.entrants.rival = 0;
    rival.st.time = 1;
    rival.ui.sprites = nullptr;
    EXPECT_FALSE(rival.run());
    EXPECT_EQ(rival.r.fault, 0x428320u);
    EXPECT_EQ(rival.entrant(0).i32(88), 1);
    EXPECT_EQ(rival.st.rival_countdown, 180);
    // The last entrant beaten in kind 6: its caption fails before it
    // leaves the ranking.
    Mission last(6);
    last.st.time = 50;
    last.entrant(2).puti(152, 1);
    last.ui.sprites = nullptr;
    EXPECT_FALSE(last.run());
    EXPECT_EQ(last.r.fault, 0x428320u);
    EXPECT_EQ(last.entrant(2).i32(88), 0);
    EXPECT_EQ(last.st.rival_countdown, 180);
}

}  // namespace
