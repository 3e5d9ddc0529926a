// The mission manager's init, destroy and time over a hand-made race pack.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "race/race_hud_missions.h"

namespace {

using namespace velora::platform;

// Two 68-byte records after a 12-byte head; record r's time limit at +40.
RaceAssetPack pack_of(float first, float second, std::size_t cut = 0) {
    // Record 0 starts at byte 12 and record 1 at byte 80, so their time limits lie at bytes 52 and
    // 120. The floats are copied in as raw bytes, and every other byte of the records stays 0.
    RaceAssetPack p;
    // The cut comes off the tail. A cut of 1 leaves 147 of 148 bytes: record 1's time limit at
    // bytes 120 to 123 is still present but its last byte is not, which tells a check of the whole
    // record from a check of the field alone.
    p.bytes.assign(12 + 2 * 68 - cut, 0);
    p.records_offset = 12;
    p.count = 2;
    std::memcpy(p.bytes.data() + 12 + 40, &first, 4);
    // A shortened pack skips this copy, so a larger cut cannot make it write past the vector's
    // end. The second value is then ignored and record 1's limit stays 0.
    if (cut == 0) std::memcpy(p.bytes.data() + 12 + 68 + 40, &second, 4);
    return p;
}

// The fields are first given values that init must change or must keep, so a skipped write and a
// stray one both show: the phase goes from 4 to 0 and the rival tag from 5 to -1, while the
// selected record 3, the grade 6 and the 120 selection bytes survive.
TEST(MissionManager, InitSetsItsWordsAndLeavesTheSelection) {
    MissionManagerState s;
    s.phase = 4;
    s.time = 9;
    s.banner_countdown = 1;
    s.warning_armed = 0;
    s.rival_tag = 5;
    s.selected = 3;
    s.entrant_update = 0;
    s.stored_grade = 6;
    s.selection.records.assign(120, 1);
    mission_manager_init_495b90(s);
    EXPECT_EQ(s.phase, 0u);
    EXPECT_EQ(s.time, 0);
    EXPECT_EQ(s.word1, 1u);
    EXPECT_EQ(s.banner_countdown, 360);
    EXPECT_EQ(s.warning_armed, 1);
    EXPECT_EQ(s.rival_tag, -1);
    EXPECT_EQ(s.selected, 3);
    EXPECT_EQ(s.stored_grade, 6u);
    EXPECT_EQ(s.selection.records.size(), 120u);

    // Destroy runs on the state that init left behind. It is the call that lets the choice go: the
    // selected record falls from 3 to -1 and the records are released.
    mission_manager_destroy_4964d0(s);
    EXPECT_EQ(s.selected, -1);
    EXPECT_EQ(s.entrant_update, 1);
    EXPECT_EQ(s.phase, 0u);
    EXPECT_TRUE(s.selection.records.empty());
    // Capacity 0 asks for the storage itself to be given back. Clearing the vector would make it
    // empty too, yet keep room for the 120 bytes.
    EXPECT_EQ(s.selection.records.capacity(), 0u);
}

// The limit in seconds becomes 60 frames a second, cut to a signed 32-bit integer: 45.5 * 60 =
// 2730 and -2 * 60 = -120. 4e7 * 60 = 2.4e9 lies above 2,147,483,647, and it gives INT32_MIN just
// as not-a-number does. A plain C++ cast is undefined for both, so the result has to be produced
// on purpose.
TEST(MissionManager, TimeOfTheChosenRecord) {
    const RaceAssetPack pack = pack_of(45.5f, 4e7f);
    const RaceAssetPack short_pack = pack_of(45.5f, 1.0f, 1);  // record 1 runs past the data
    const RaceAssetPack nan_pack = pack_of(std::numeric_limits<float>::quiet_NaN(), -2.0f);
    RaceAssetPack at_end = pack_of(45.5f, 4e7f);  // the records begin where the data ends
    // The offset becomes 148, the size of the data, so not one byte of record 0 is left to read.
    at_end.records_offset = at_end.bytes.size();
    RaceAssetPack beyond = pack_of(45.5f, 4e7f);  // and far past it
    // The offset has to stay 64 bits wide in the range check. Cut to 32 bits, 2^40 becomes 0 and
    // record 0 would seem to lie inside the data.
    beyond.records_offset = std::uint64_t{1} << 40;
    struct Case {
        const char* what;
        const RaceAssetPack* pack;
        // The packs hold records 0 and 1, so 2 equals the count and is the first index to be
        // refused; -1 is the value destroy leaves when nothing is chosen.
        std::int32_t selected;
        bool ok;
        std::int32_t time;
    };
    const Case cases[] = {
        {"45.5 seconds", &pack, 0, true, 2730},
        {"4e7 seconds", &pack, 1, true, INT32_MIN},
        {"not a number", &nan_pack, 0, true, INT32_MIN},
        {"negative", &nan_pack, 1, true, -120},
        {"nothing chosen", &pack, -1, false, 77},
        {"past the count", &pack, 2, false, 77},
        {"past the data", &short_pack, 1, false, 77},
        {"records at the data's end", &at_end, 0, false, 77},
        {"records far past the data", &beyond, 0, false, 77},
        {"no pack", nullptr, 0, false, 77},
    };
    for (const Case& c : cases) {
        MissionManagerState s;
        s.selected = c.selected;
        MissionManagerServices services;
        services.pack = c.pack;
        // No successful row gives 77, so finding it afterwards shows that a refused call left the
        // output untouched.
        std::int32_t time = 77;
        EXPECT_EQ(mission_manager_time_4961f0(s, services, time), c.ok) << c.what;
        EXPECT_EQ(time, c.time) << c.what;
    }
}

}  // namespace

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend_ui_resources.h"
#include "hud/mission_manager.h"
#include "tests/support/pack_fields.h"
#include "tests/support/pack_writers_world.h"

namespace {

using namespace velora::platform;
using velora::test_support::pack_put32;

// The synthetic Races.bin with race 4 as mission (category 3, number 2) of
// kind 6 with a time limit of 45.5 s and course form 4, race 5 as (3, 1) of kind 4 and race 6
// as (200, 2): its grade position lies past the licence record.
struct Missions {
    // The services point at this member and both callbacks capture the fixture's address, so a
    // Missions has to stay where it was built. A copy would go on using the first object's pack
    // and lists.
    RaceAssetPack pack;
    std::vector<std::uint8_t> licence = std::vector<std::uint8_t>(1036, 0);
    std::vector<std::pair<std::uint32_t, bool>> applied;  // selection count, form flag
    std::vector<std::uint32_t> started;
    // Tests set these to false to make a callback refuse; the call is still recorded.
    bool apply_answer = true, start_answer = true;
    MissionManagerState state;
    MissionManagerServices s;

    Missions() {
        velora::test_support::RacesPlan plan = velora::test_support::default_races_plan();
        // The first two numbers of a row are the mission's category and number, the fourth is its
        // kind. Races not assigned here keep the default plan's values.
        plan.races[4] = {3, 2, 3, 6, 1};
        plan.races[5] = {3, 1, 3, 4, 0};
        // The grade's position is number + 5 * category + 471, here 2 + 1000 + 471 = 1473, while
        // the licence has 1036 bytes.
        plan.races[6] = {200, 2, 3, 1, 0};
        const std::vector<std::uint8_t> file = velora::test_support::write_races(plan);
        std::string error;
        // The ASSERT macros return from the function and so cannot be used in a constructor.
        // ADD_FAILURE records the error and lets construction go on.
        if (!parse_race_asset_pack(file.data(), file.size(), pack, &error)) ADD_FAILURE() << error;
        float limit = 45.5f;
        std::uint32_t bits;
        // The writer takes an integer, so the float's bit pattern is copied over. A numeric
        // conversion would store 45 instead.
        std::memcpy(&bits, &limit, 4);
        // Race 4's record begins 4 * 68 = 272 bytes into the records, and its limit lies 40
        // further on. The change is made in the parsed pack's bytes, after the reader has accepted
        // the file.
        pack_put32(pack.bytes, pack.records_offset + 68 * 4 + 40, bits);
        // Race 4's course form 4, which the file reader takes as 3 only.
        pack_put32(pack.bytes, pack.records_offset + 68 * 4 + 20, 4);
        // Position 488 belongs to category 3, number 2: 2 + 15 + 471. The rest of the licence is
        // 0, so a grade of 5 can only have come from here.
        licence[2 + 5 * 3 + 471] = 5;
        s.pack = &pack;
        s.licence = velora::driving::Bytes(licence.data(), licence.size());
        s.category = 3;
        s.index = 2;
        // The call is noted before it is answered, so refused attempts are counted as well.
        s.course_apply = [this](RaceCourseSelection& selection, bool form) {
            applied.emplace_back(selection.count, form);
            return apply_answer;
        };
        s.record_start = [this](std::uint32_t record) {
            started.push_back(record);
            return start_answer;
        };
    }
    // One call stands for one frame. False means the step failed; true with ready still false
    // means that the work is to be continued on a later frame.
    bool step(bool& ready) { return mission_manager_select_4965a0(state, s, ready); }
};

TEST(MissionSelect, AnOrdinaryMissionChoosesAppliesAndStartsItsRecord) {
    Missions k;
    k.state.flag_word = 9;
    bool ready = false;
    // The first call just finds the record: it moves from phase 0 to 3 and fills in the selected
    // index and the time. Applying the course waits for the next call, which is why three calls
    // leave two entries in the applied list.
    ASSERT_TRUE(k.step(ready));
    EXPECT_EQ(k.state.phase, 3u);
    EXPECT_EQ(k.state.selected, 4);
    EXPECT_EQ(k.state.time, 2730);     // kind 6: 45.5 s in frames
    EXPECT_EQ(k.state.flag_word, 9u);  // number 2 keeps it
    EXPECT_FALSE(ready);
    // A refused course apply is tried again on the next frame.
    k.apply_answer = false;
    // A refusal is not a failure. The step returns true and stays in phase 3, so the same work is
    // repeated.
    ASSERT_TRUE(k.step(ready));
    EXPECT_EQ(k.state.phase, 3u);
    k.apply_answer = true;
    // Once the course is accepted, this one call also stores the grade, starts the record and
    // reaches phase 4.
    ASSERT_TRUE(k.step(ready));
    EXPECT_TRUE(ready);
    EXPECT_EQ(k.state.phase, 4u);
    EXPECT_EQ(k.state.stored_grade, 5u);
    // Race 4 runs on course set 1 (two records), its course form 4; the
    // selection is built once.
    EXPECT_EQ(k.applied, (std::vector<std::pair<std::uint32_t, bool>>{{2, true}, {2, true}}));
    EXPECT_EQ(k.state.selection.race_index, 4u);
    // Phase 3 ran twice but started the record once: a refused course ends the step before the
    // record start.
    EXPECT_EQ(k.started, std::vector<std::uint32_t>{4});
    // Ready is put back to false so that the call in phase 4 has to set it by itself.
    ready = false;
    ASSERT_TRUE(k.step(ready));
    EXPECT_TRUE(ready);
    EXPECT_EQ(k.s.fault, 0u);
}

TEST(MissionSelect, OrdinaryStepsAndTheirFaults) {
    struct Case {
        const char* what;
        // A plain function pointer takes lambdas without captures, so each row reaches the fixture
        // through its argument.
        void (*spoil)(Missions&);
        // Troubles in finding the record show on the first call. Those of applying, grading and
        // starting need two calls, because the first one ends in phase 3.
        std::uint32_t steps;  // select calls
        bool ok;
        std::uint32_t fault, phase;
        bool ready;
    };
    // Race 4's record covers bytes 272 to 339 of the records. With 339 bytes the search ends
    // without a find and without a fault, and the phase stays 0; with 340 the record is found. In
    // the same way a licence of 488 bytes ends just before position 488, so that grade is refused.
    const Case cases[] = {
        {"no pack", [](Missions& k) { k.s.pack = nullptr; }, 1, false, 0x4F12A0, 0, false},
        {"no records", [](Missions& k) { k.pack.count = 0; }, 1, false, 0x4F12A0, 0, false},
        {"no record of the mission", [](Missions& k) { k.s.index = 3; }, 3, true, 0, 0, false},
        {"the mission's record one byte short: the search ends",
         [](Missions& k) { k.pack.bytes.resize(k.pack.records_offset + 68 * 4 + 67); }, 1, true, 0, 0, false},
        {"the mission's record whole at the data's end",
         [](Missions& k) { k.pack.bytes.resize(k.pack.records_offset + 68 * 5); }, 1, true, 0, 3, false},
        {"records far past the data: the search ends",
         [](Missions& k) { k.pack.records_offset = std::uint64_t{1} << 40; }, 1, true, 0, 0, false},
        {"chosen record gone", [](Missions& k) { k.state.phase = 3; k.state.selected = 94; }, 1, false, 0x4968B1, 3,
         false},
        {"course selection refused", [](Missions& k) { k.pack.count = 93; }, 2, false, 0x4F1210, 3, false},
        {"no course apply", [](Missions& k) { k.s.course_apply = nullptr; }, 2, false, 0x44D720, 3, false},
        {"no licence", [](Missions& k) { k.s.licence = {}; }, 2, false, 0x7C25B7, 3, false},
        {"an empty licence", [](Missions& k) { k.s.licence = velora::driving::Bytes(k.licence.data(), 0); }, 2, false,
         0x7C25B7, 3, false},
        {"grade past the licence", [](Missions& k) { k.s.category = 200; }, 2, false, 0x496923, 3, false},
        {"grade just past a shorter licence",
         [](Missions& k) { k.s.licence = velora::driving::Bytes(k.licence.data(), 2 + 5 * 3 + 471); }, 2, false,
         0x496923, 3, false},
        {"no record start", [](Missions& k) { k.s.record_start = nullptr; }, 2, false, 0x47CF40, 3, false},
        {"record start refused", [](Missions& k) { k.start_answer = false; }, 2, false, 0, 3, false},
        {"kind 4 needs no record start",
         [](Missions& k) {
             // Number 1 leads to race 5, which is of kind 4. For race 4, of kind 6, the same empty
             // callback is fault 0x47CF40.
             k.s.index = 1;
             k.s.record_start = nullptr;
         },
         2, true, 0, 4, true},
        {"an unknown phase", [](Missions& k) { k.state.phase = 2; }, 1, true, 0, 2, false},
        {"an earlier fault is kept", [](Missions& k) { k.s.fault = 0x1234; k.s.pack = nullptr; }, 1, false, 0x1234,
         0, false},
    };
    for (const Case& c : cases) {
        Missions k;
        c.spoil(k);
        bool ok = true, ready = false;
        // The answer of the last call is the one compared; the phase column tells how far the
        // earlier calls came.
        for (std::uint32_t i = 0; i < c.steps; ++i) ok = k.step(ready);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(k.s.fault, c.fault) << c.what;
        EXPECT_EQ(k.state.phase, c.phase) << c.what;
        EXPECT_EQ(ready, c.ready) << c.what;
    }
    // Number 1 of a category clears the flag word.
    Missions one;
    // Race 5 is the mission (3, 1). The flag word starts at 9, the value that number 2 leaves in
    // place.
    one.s.index = 1;
    one.state.flag_word = 9;
    bool ready = false;
    ASSERT_TRUE(one.step(ready));
    EXPECT_EQ(one.state.selected, 5);
    EXPECT_EQ(one.state.flag_word, 0u);
    EXPECT_EQ(one.state.time, 0);  // kind 4 takes no time
}

// Unlike an ordinary mission, a LAN mission whose data set loads goes from phase 0 to phase 4 in a
// single call.
TEST(MissionSelect, LanMissionsLoadTheirCourseDataSet) {
    struct Case {
        // For kind 5 the index holds two choices, five goals to a group: 12 / 5 = 2 takes the
        // third group, VLR_reverse_goals, and 12 % 5 = 2 the third letter, GOAL_C. Index 20 would
        // need a fifth group and is a fault.
        std::uint32_t kind, index;
        // The division comes before the change to frames: 300 / 7 = 42 whole seconds, times 60 is
        // 2520. Multiplying first would give 2571. The divisor counts as unsigned, so -1 is a huge
        // number and the time becomes 0.
        std::int32_t time_kind, divisor;
        bool ok;
        std::uint32_t fault, phase;
        const char* group;
        const char* name;
        std::int32_t preset, time;
    };
    // Kind 3 takes the cvt group for an odd index and the reverse course for 2 and 3. Its index 4,
    // like kind 2, loads nothing and stays in phase 3 without a fault. A divisor of 0 is a fault
    // for time kind 1, and that comes after the load; time kind 2 passes with it.
    const Case cases[] = {
        {0, 0, 0, 0, true, 0, 4, "csc_data_2", "csc_data_2_course", 1, 0},
        {0, 9, 0, 0, true, 0, 4, "csc_data_cvt", "csc_data_cvt_course", 0, 0},
        {3, 0, 0, 0, true, 0, 4, "csc_data_2_ren", "csc_data_2_ren_course", 3, 0},
        {3, 1, 0, 0, true, 0, 4, "csc_data_cvt_ren", "csc_data_cvt_ren_course", 2, 0},
        {3, 2, 0, 0, true, 0, 4, "csc_data_2_ren", "csc_data_2_reverse_ren_course", 3, 0},
        {3, 3, 0, 0, true, 0, 4, "csc_data_cvt_ren", "csc_data_cvt_reverse_ren_course", 2, 0},
        {3, 4, 0, 0, true, 0, 3, nullptr, nullptr, -1, 0},
        {5, 3, 0, 0, true, 0, 4, "VLR_goals", "GOAL_D", 1, 0},
        {5, 7, 0, 0, true, 0, 4, "SP_goals", "GOAL_C", 0, 0},
        {5, 12, 6, 7, true, 0, 4, "VLR_reverse_goals", "GOAL_C", 1, 2520},
        {5, 19, 1, -1, true, 0, 4, "SP_reverse_goals", "GOAL_E", 0, 0},  // 300 over 2^32 - 1
        {5, 20, 0, 0, false, 0x496673, 3, nullptr, nullptr, -1, 0},
        {5, 4, 1, 0, false, 0x49685B, 3, "VLR_goals", "GOAL_E", 1, 0},
        {5, 4, 2, 0, true, 0, 4, "VLR_goals", "GOAL_E", 1, 0},
        {2, 0, 0, 0, true, 0, 3, nullptr, nullptr, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index);
        MissionManagerState state;
        MissionManagerServices s;
        s.mode = 4;
        s.lan_present = 1;
        s.lan_kind = c.kind;
        s.lan_index = c.index;
        s.lan_time_kind = c.time_kind;
        s.lan_divisor = c.divisor;
        std::string group, name;
        // The value -1 remains if the setter is not called, which the rows without a data set
        // expect.
        std::int32_t preset = -1;
        s.goal_loader = [&](const char* g, const char* n) {
            group = g;
            name = n;
            return true;
        };
        s.preset_setter = [&](std::uint32_t d) { preset = static_cast<std::int32_t>(d); };
        bool ready = false;
        EXPECT_EQ(mission_manager_select_4965a0(state, s, ready), c.ok);
        EXPECT_EQ(s.fault, c.fault);
        EXPECT_EQ(state.phase, c.phase);
        EXPECT_EQ(ready, c.phase == 4);
        // A null group in the table means that the loader must not have been called.
        EXPECT_EQ(group, c.group ? c.group : "");
        EXPECT_EQ(name, c.name ? c.name : "");
        EXPECT_EQ(preset, c.preset);
        EXPECT_EQ(state.time, c.time);
        EXPECT_EQ(state.marked_time, c.time);
    }
}

// One state and one services object run through the whole sequence, so each part starts from the
// phase 3 that the part before left.
TEST(MissionSelect, LanRecordAbsentLoaderMissingOrRefusingAndReady) {
    MissionManagerState state;
    MissionManagerServices s;
    s.mode = 4;
    bool ready = false;
    EXPECT_FALSE(mission_manager_select_4965a0(state, s, ready));
    EXPECT_EQ(s.fault, 0x4965E7u);
    EXPECT_EQ(state.phase, 3u);

    // A later fault does not replace an earlier one, so the word is cleared before the next fault
    // can be seen.
    s.fault = 0;
    s.lan_present = 1;
    EXPECT_FALSE(mission_manager_select_4965a0(state, s, ready));
    EXPECT_EQ(s.fault, 0x44D720u);

    // A loader without the preset's setter loads nothing.
    s.fault = 0;
    int loads = 0;
    // This loader would accept its first call. That loads stays 0 shows the setter is looked for
    // before anything is loaded.
    s.goal_loader = [&](const char*, const char*) { return ++loads > 0; };
    EXPECT_FALSE(mission_manager_select_4965a0(state, s, ready));
    EXPECT_EQ(s.fault, 0x44D720u);
    EXPECT_EQ(loads, 0);

    // A refused load still sets the preset and is tried again.
    s.fault = 0;
    std::uint32_t preset = 7;
    // The first load is refused, as 1 > 1 is false, and the second is accepted.
    s.goal_loader = [&](const char*, const char*) { return ++loads > 1; };
    s.preset_setter = [&](std::uint32_t d) { preset = d; };
    ASSERT_TRUE(mission_manager_select_4965a0(state, s, ready));
    EXPECT_EQ(preset, 1u);
    EXPECT_FALSE(ready);
    ASSERT_TRUE(mission_manager_select_4965a0(state, s, ready));
    EXPECT_TRUE(ready);
    EXPECT_EQ(loads, 2);
    ready = false;
    ASSERT_TRUE(mission_manager_select_4965a0(state, s, ready));
    EXPECT_TRUE(ready);
    EXPECT_EQ(loads, 2);  // ready: nothing loaded again
}

TEST(MissionManager, TheFourUiObjectsAreConstructedInOrder) {
    MissionManagerState state;
    // Filling with 0xEE makes a byte that construction skips differ from the zero-filled object it
    // is compared with below.
    for (auto* o : {&state.banner_object, &state.caption_object, &state.marker_object, &state.grade_object})
        o->fill(0xEE);
    FrontendUiResources ui;
    EXPECT_TRUE(mission_manager_construct_ui_465160(state, ui));
    std::array<std::uint8_t, 160> fresh{};
    ASSERT_TRUE(title_ui_resource_construct_465160(fresh.data(), fresh.size()));
    for (auto* o : {&state.banner_object, &state.caption_object, &state.marker_object, &state.grade_object})
        EXPECT_EQ(*o, fresh);
    EXPECT_EQ(ui.error, 0u);
}

// Course records for the length: descriptor id +20, secondary id +24, the
// next indices +36 and +40, the end marks +44 and +48.
std::vector<std::uint8_t> course(std::uint32_t descriptor, std::uint32_t secondary, std::uint32_t next36,
                                 std::uint32_t next40, std::int32_t end44, std::int32_t end48) {
    std::vector<std::uint8_t> r(120, 0);
    pack_put32(r, 20, descriptor);
    pack_put32(r, 24, secondary);
    pack_put32(r, 36, next36);
    pack_put32(r, 40, next40);
    // The end marks are signed; -1 is stored as four 0xFF bytes.
    pack_put32(r, 44, static_cast<std::uint32_t>(end44));
    pack_put32(r, 48, static_cast<std::uint32_t>(end48));
    return r;
}

TEST(CourseLength, CountedAndWalkedLengths) {
    // Descriptor 5 of length 1,000 and 6 of length -1; secondaries 30 + h
    // at position h.
    auto pack = std::make_unique<velora::driving::PcCourseDescriptorPackR078>();
    // The length goes into bytes 126 and 127 with the low byte first. The entry keeps a pointer
    // into the pack's own image, so the pack has to stay in place while it is used.
    const auto descriptor = [&](std::size_t i, std::uint32_t id, std::uint16_t length) {
        pack->images[i][126] = static_cast<std::uint8_t>(length);
        pack->images[i][127] = static_cast<std::uint8_t>(length >> 8);
        pack->entries[i] = {id, pack->images[i].data(), 152};
    };
    descriptor(0, 5, 1000);
    // 0xFFFF is read as the signed length -1, not as 65535: with a secondary of 241 the sum is
    // 240.
    descriptor(1, 6, 0xFFFF);
    pack->descriptor_count = 2;
    // The secondary ids run from 30 to 106, so an id minus 30 is its position; id 92 is position
    // 62.
    for (std::uint32_t h = 0; h < 77; ++h) pack->words[h] = 30 + h;
    pack->word_count = 77;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> first;
        std::vector<std::vector<std::uint8_t>> list;
        // A positive count multiplies the first record's length, and the list may be empty. With 0
        // or -4 the records are walked.
        std::int32_t count;
        std::uint64_t words;  // the secondary count
        bool ok;
        std::uint32_t length;
    };
    const std::vector<std::uint8_t> last5 = course(5, 0, 0, 0, -1, -1);
    // A walked record adds its length + 1 and, unless it is the last, its secondary + 1. The walk
    // of three gives 1001 + 242, then 0 + 1, then 1001, together 2245. An end mark of -1 at +44
    // with 0 at +48 follows the index at +40; with 0 in both, the index at +36 is taken. The
    // indices of 9 lie outside the list, so a wrong turn would fail. The loop must end in a
    // refusal, not run on.
    const Case cases[] = {
        {"count 2, position 3", course(5, 33, 0, 0, 0, 0), {}, 2, 77, true, 2 * (1000 + 241 + 2)},
        {"count 2, position 62", course(5, 92, 0, 0, 0, 0), {}, 2, 77, true, 2 * 1002},
        // Each end of the two runs of secondaries without a length, and
        // their neighbours outside.
        {"count 2, position 59", course(5, 89, 0, 0, 0, 0), {}, 2, 77, true, 2 * (1000 + 241 + 2)},
        {"count 2, position 60", course(5, 90, 0, 0, 0, 0), {}, 2, 77, true, 2 * 1002},
        {"count 2, position 64", course(5, 94, 0, 0, 0, 0), {}, 2, 77, true, 2 * 1002},
        {"count 2, position 65", course(5, 95, 0, 0, 0, 0), {}, 2, 77, true, 2 * (1000 + 241 + 2)},
        {"count 2, position 74", course(5, 104, 0, 0, 0, 0), {}, 2, 77, true, 2 * (1000 + 241 + 2)},
        {"count 2, position 75", course(5, 105, 0, 0, 0, 0), {}, 2, 77, true, 2 * 1002},
        {"count 2, position 76", course(5, 106, 0, 0, 0, 0), {}, 2, 77, true, 2 * (1000 + 241 + 2)},
        {"count 3, a length of -1", course(6, 30, 0, 0, 0, 0), {}, 3, 77, true, 3 * (240 + 2)},
        {"descriptor id 0", course(0, 33, 0, 0, 0, 0), {}, 1, 77, false, 0},
        {"descriptor not in the pack", course(7, 33, 0, 0, 0, 0), {}, 1, 77, false, 0},
        {"secondary 0", course(5, 0, 0, 0, 0, 0), {}, 1, 77, false, 0},
        {"secondary past the counted words", course(5, 40, 0, 0, 0, 0), {}, 1, 10, false, 0},
        {"no secondaries: a last record", last5, {}, 0, 0, true, 1001},
        {"no secondaries: not a last record", course(5, 0, 0, 0, -1, 0), {}, 0, 0, false, 0},
        {"a walk of three",
         course(5, 33, 9, 1, -1, 0),
         {course(5, 0, 0, 0, 0, 0), course(6, 62 + 30, 2, 9, 0, 0), last5},
         0, 77, true, 1001 + 242 + 0 + 1 + 1001},  // 6's length wraps to 0
        {"a walk past the list", course(5, 33, 0, 3, -1, 0), {last5, last5, last5}, -4, 77, false, 0},
        {"a loop", course(5, 33, 0, 0, -1, 0), {course(5, 33, 0, 0, -1, 0)}, 0, 77, false, 0},
    };
    for (const Case& c : cases) {
        // The ids stay in place and just the count changes. With a count of 10 the id 40, at
        // position 10, is the first that is no longer found.
        pack->word_count = c.words;
        std::vector<std::uint8_t> first = c.first, list;
        // The records are laid end to end, 120 bytes each, so that a next index finds its record
        // by multiplication.
        for (const auto& r : c.list) list.insert(list.end(), r.begin(), r.end());
        std::uint32_t out = 77;
        EXPECT_EQ(course_length_44b820(velora::driving::Bytes(first.data(), first.size()),
                                       velora::driving::Bytes(list.data(), list.size()), *pack, c.count, out),
                  c.ok)
            << c.what;
        EXPECT_EQ(out, c.ok ? c.length : 77u) << c.what;
    }
    // Descriptor 5 is still in the entries, and the same record gave 1001 above; the count of 0
    // alone makes it unknown.
    pack->descriptor_count = 0;
    std::vector<std::uint8_t> first = last5;
    std::uint32_t out = 77;
    EXPECT_FALSE(course_length_44b820(velora::driving::Bytes(first.data(), first.size()), {}, *pack, 0, out));
}

}  // namespace
