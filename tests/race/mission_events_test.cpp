// The mission events: the routines they answer and their counters, the goal
// words, the mission services (the LAN window, the callbacks), the course
// length callback's checks and the racer set-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "install/exe_packs.h"
#include "race/race_end.h"
#include "race/race_mission_events.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "tests/support/pack_writers_world.h"
#include "tests/support/synthetic_image.h"
#include "tests/support/synthetic_install.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::driving::service_hole_count;

struct MissionEvents : testing::Test {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    void SetUp() override { velora::driving::service_hole_reset_for_tests(); }
    NativeMissionEventState& m() { return context->mission_events; }
};

TEST_F(MissionEvents, EachEventRoutineIsClaimedAndCountedOthersAreNot) {
    struct Row {
        std::uint32_t routine;
        const char* runs;  // the neighbour it hands the call to
        std::uint32_t NativeMissionEventCounters::*counter;
        bool built;  // false: the neighbour is a stand-in that reports itself
    };
    const Row rows[] = {
        {0x4866D0, "race_camera_override_init_4866d0", nullptr, true},
        {0x4964C0, "mission_manager_init_495b90", &NativeMissionEventCounters::inits, true},
        {0x4964D0, "mission_manager_destroy_4964d0", &NativeMissionEventCounters::destroys, true},
        {0x4970E0, "native_race_hud_mission_control", &NativeMissionEventCounters::controls, true},
        {0x49ACE0, "race_frame_counter_init_49ace0", nullptr, true},
        {0x49ACF0, "race_frame_counter_control_49acf0", &NativeMissionEventCounters::frame_counter_controls, true},
        {0x4AF420, "race_clock_init_4af420", nullptr, true},
        {0x4AF4A0, "race_clock_control_4af4a0", &NativeMissionEventCounters::clock_controls, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.runs);
        context = std::make_unique<NativeRuntimeContext>();
        EXPECT_TRUE(native_mission_event_invoke(*context, row.routine));
        if (row.built)
            EXPECT_EQ(service_hole_count(row.runs, "native rewrite"), 0u);
        else
            EXPECT_GE(service_hole_count(row.runs, "native rewrite"), 1u);
        if (row.counter != nullptr) { EXPECT_EQ(m().counters.*row.counter, 1u); }
    }
    for (std::uint32_t other : {0u, 0x4970E1u, 0x48B900u, 0x49F4E0u}) EXPECT_FALSE(native_mission_event_invoke(*context, other));
}

TEST_F(MissionEvents, DestroySetsTheMissionByteAndControlCountsTwiceInTheRace) {
    EXPECT_TRUE(native_mission_event_invoke(*context, 0x4964D0));
    EXPECT_EQ(context->scene_world.start_words.mission_byte, 1);
    for (std::uint32_t mode : {13u, 16u}) {
        context->mode.current = mode;
        EXPECT_TRUE(native_mission_event_invoke(*context, 0x4970E0));
    }
    EXPECT_EQ(m().counters.controls, 2u);
    EXPECT_EQ(m().counters.race_controls, 1u);
}

TEST_F(MissionEvents, GoalWordsOf48B8F0And48B920) {
    NativeGoalCourseWords& goal = context->start.goal;
    goal = NativeGoalCourseWords{3, 7, 9, 2};
    EXPECT_TRUE(native_mission_event_invoke(*context, 0x48B8F0));
    EXPECT_EQ(m().goal_byte, 1);
    EXPECT_EQ(goal.status, 1u);
    EXPECT_EQ(goal.goal_mode, 0u);
    EXPECT_EQ(goal.goal_record, 0u);
    EXPECT_EQ(goal.request_index, 2u);

    goal = NativeGoalCourseWords{3, 7, 9, 2};
    context->frontend.course_tables[2].records.assign(240, 1);
    context->frontend.course_tables[2].count = 2;
    context->frontend.loader.course_table_built = {1, 1, 1, 1};
    EXPECT_TRUE(native_mission_event_invoke(*context, 0x48B920));
    EXPECT_EQ(m().goal_byte, 0);
    EXPECT_EQ(goal.status, 1u);
    EXPECT_EQ(goal.goal_mode, 0u);
    EXPECT_EQ(goal.goal_record, 0u);
    for (const FrontendCourseTable& table : context->frontend.course_tables) {
        EXPECT_TRUE(table.records.empty());
        EXPECT_EQ(table.count, 0u);
    }
    EXPECT_EQ(context->frontend.loader.course_table_built, (std::array<std::uint8_t, 4>{}));
}

// 0x48B950 runs the goal course with the status word: above 2 it answers
// at once; after 0x48B8F0 (status 1) it goes to the installation for the
// goal code's course file (here absent, so nothing loads).
TEST_F(MissionEvents, TheGoalCourseAfter48B8F0GoesForItsCourse) {
    velora::test_support::OpenedInstall install;
    CourseAssetPack pack;
    context->game_mode.course_pack = &pack;
    context->game_mode.retail_store = &install.store;
    set_guest_word(context->start.g_656234, 15);
    context->start.goal.status = 3;
    EXPECT_TRUE(native_mission_event_invoke(*context, 0x48B950));
    EXPECT_EQ(context->game_mode.loading.last_path, "");
    EXPECT_TRUE(native_mission_event_invoke(*context, 0x48B8F0));
    ASSERT_EQ(context->start.goal.status, 1u);
    EXPECT_TRUE(native_mission_event_invoke(*context, 0x48B950));
    EXPECT_EQ(context->game_mode.loading.last_path, "\\Scripts\\bin\\VLR_goals.bin");
    EXPECT_EQ(context->start.goal.status, 1u);
    EXPECT_EQ(context->game_mode.loading.loaded_courses, 0u);
}

TEST_F(MissionEvents, TheLanRecordIsTakenOnlyInsideItsWindowWithARaceEnd) {
    struct Row {
        std::uint32_t record;
        std::uint32_t variant;
        bool race_end;
        std::uint8_t present;
    };
    const Row rows[] = {
        {0x84A1DB, 4, true, 0}, {0x84A1DC, 4, true, 1}, {0x84A9D4, 4, true, 1}, {0x84A9D5, 4, true, 0},
        {0x84A500, 4, false, 0}, {0x84A500, 3, true, 0}, {0, 4, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.record << " variant " << row.variant);
        context = std::make_unique<NativeRuntimeContext>();
        m().network_record = row.record;
        context->frontend.event.race_variant = row.variant;
        context->race.car_world.car_block_7de418[0] = 3;
        if (row.race_end) native_race_end(*context);
        const MissionManagerServices s = mission_services(*context);
        EXPECT_EQ(s.mode, row.variant);
        EXPECT_EQ(s.lan_present, row.present);
        EXPECT_EQ(s.lan_words[0], row.present ? 3u : 0u);
        if (row.present == 0) {
            EXPECT_EQ(s.lan_index, 0u);
            EXPECT_EQ(s.lan_kind, 0u);
            EXPECT_EQ(s.lan_time_kind, 0);
            EXPECT_EQ(s.lan_divisor, 0);
        }
    }
}

TEST_F(MissionEvents, TheServicesCarryTheRaceAndTheirCallbacksReachTheContext) {
    RaceAssetPack pack;
    context->start.race_pack = &pack;
    context->words.chosen_race[0] = 5;
    context->words.chosen_race[1] = 2;
    MissionManagerServices s = mission_services(*context);
    EXPECT_EQ(s.pack, &pack);
    EXPECT_EQ(s.licence.data, context->frontend.g_7c23e0.data());
    EXPECT_EQ(s.licence.size, 1036u);
    EXPECT_EQ(s.category, 5u);
    EXPECT_EQ(s.index, 2u);
    ASSERT_TRUE(s.preset_setter && s.goal_loader && s.course_apply && s.record_start);
    s.preset_setter(0x1234);
    EXPECT_EQ(m().mission_scene, 0x1234u);
    // Without a course descriptor pack no course applies or loads.
    RaceCourseSelection selection;
    EXPECT_FALSE(s.course_apply(selection, true));
    EXPECT_FALSE(s.goal_loader("VLR_goals", "GOAL_A"));
}

// Descriptor 5 of length 1,000 and secondary 30 at position 0, the course
// the reference length is taken over (filled in place: the descriptor
// entry points into the pack's own image).
void lay_reference_course(CourseAssetPack& pack) {
    pack.descriptors.images[0][126] = 1000 & 0xFF;
    pack.descriptors.images[0][127] = 1000 >> 8;
    pack.descriptors.entries[0] = {5, pack.descriptors.images[0].data(), 152};
    pack.descriptors.descriptor_count = 1;
    pack.descriptors.words[0] = 30;
    pack.descriptors.word_count = 1;
}

// The course-length callback's checks, each failing alone; the offset of
// the first record is computed in 64 bits, so an index whose 32-bit product
// would wrap back inside the list is refused too.
TEST_F(MissionEvents, CourseLengthChecksTheFirstRecordInsideTheList) {
    CourseAssetPack pack;
    struct Row {
        bool pack;
        std::size_t records;
        std::uint32_t first;
        bool reached;
    };
    const Row rows[] = {
        {false, 240, 0, false}, {true, 0, 0, false},          {true, 240, 2, false},
        {true, 240, 0x2222223, false}, {true, 240, 1, true}, {true, 240, 0, true},
    };
    // Descriptor 5 of length 1,000 and secondary 30 at position 0: the
    // length routine answers 1,000 + 241 + 2 for one lap of the first record.
    lay_reference_course(pack);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.pack << " " << row.records << " " << row.first);
        context = std::make_unique<NativeRuntimeContext>();
        context->game_mode.course_pack = row.pack ? &pack : nullptr;
        m().manager.selection.records.assign(row.records, 0);
        context->game_mode.course.first_index = row.first;
        Bytes(context->game_mode.course.first_copy, sizeof context->game_mode.course.first_copy).put32(20, 5);
        Bytes(context->game_mode.course.first_copy, sizeof context->game_mode.course.first_copy).put32(24, 30);
        std::uint32_t length = 77;
        EXPECT_EQ(mission_course_length(*context, 1, length), row.reached);
        EXPECT_EQ(length, row.reached ? 1243u : 77u);
    }
}

// A races pack of one 68-byte record after a 32-byte head; the record's
// racer word (+28) names a racer record.
RaceAssetPack one_race_pack(std::vector<std::uint8_t>& blob) {
    blob.assign(8 + 32 + 68, 0);
    // Racer 0's record address, at +28 of the first races record.
    Bytes(blob.data(), blob.size()).put32(32 + 28, 0x1000);
    RaceAssetPack pack;
    pack.bytes = blob;
    pack.records_offset = 32;
    pack.count = 1;
    return pack;
}

TEST_F(MissionEvents, RacerSetupReadsTheRacerWordThroughTheRelocatedView) {
    EXPECT_FALSE(mission_setup_racer(*context, 0));  // no race records
    EXPECT_EQ(m().race_view_built, 0);

    std::vector<std::uint8_t> blob;
    const RaceAssetPack pack = one_race_pack(blob);
    context->start.race_pack = &pack;
    // Racer 1's word lies past the relocated records: refused before the
    // set-up runs, and nothing of its state changes.
    EXPECT_FALSE(mission_setup_racer(*context, 1));
    EXPECT_EQ(m().race_view_built, 1);
    EXPECT_EQ(m().failed_service, 0u);
    const std::uint8_t* relocated = m().relocated_races.data();

    // Racer 0: the set-up runs; its record 0x1000 is mapped nowhere, so it
    // stops at its first read and the stop stays.
    EXPECT_FALSE(mission_setup_racer(*context, 0));
    EXPECT_EQ(m().failed_service, 0x47CF71u);
    EXPECT_EQ(m().racer_setup_result, 0);  // as it started: nothing published
    EXPECT_EQ(m().relocated_races.data(), relocated);  // built once, kept

    // A racer whose word would lie past the 32-bit guest space is refused
    // the same way, not wrapped back into the records.
    EXPECT_FALSE(mission_setup_racer(*context, 0x04000000));
    EXPECT_EQ(m().failed_service, 0x47CF71u);  // the earlier stop, no new one
}

// Races data whose fix-up table runs past its bytes builds no view, and no
// racer is set up from it.
TEST_F(MissionEvents, RacerSetupRefusesRacesDataItCannotRelocate) {
    std::vector<std::uint8_t> blob;
    RaceAssetPack pack = one_race_pack(blob);
    Bytes(pack.bytes.data(), pack.bytes.size()).put32(4, 100);  // 100 fix-ups in 100 bytes
    context->start.race_pack = &pack;
    EXPECT_FALSE(mission_setup_racer(*context, 0));
    EXPECT_EQ(m().race_view_built, 0);
    EXPECT_EQ(m().failed_service, 0u);
}

TEST_F(MissionEvents, RecordStartIsTheRacerSetUp) {
    std::vector<std::uint8_t> blob;
    const RaceAssetPack pack = one_race_pack(blob);
    context->start.race_pack = &pack;
    MissionManagerServices s = mission_services(*context);
    EXPECT_FALSE(s.record_start(0));
    EXPECT_EQ(m().failed_service, 0x47CF71u);
}

// A mission's racer set-up that completes publishes whether an override
// made a special racer, the word the race start asks before it loads the
// special driver's model; the number of racers is not what it publishes.
// Two random racers of model list 0 (in the image) are built in each row.
TEST_F(MissionEvents, ACompletedRacerSetUpPublishesWhetherItMadeASpecialRacer) {
    velora::test_support::SyntheticImage image;
    image.put32(0x64E090, 0x64E0C0);  // model list 0: one model, 5
    image.put32(0x64E094, 1);
    image.put8(0x64E0C0, 5);
    image.put32(0x6AF250, 0x6AF300);  // special kind 0's name
    image.put(0x6AF300, "Special", 8);
    ASSERT_TRUE(velora::test_support::install_synthetic_image(image.bytes,
                                                              velora::test_support::synthetic_identity(image.bytes)));

    // The course the reference length is taken over, as in the length test.
    CourseAssetPack course;
    lay_reference_course(course);

    struct Row {
        const char* what;
        std::uint32_t kind;  // the override's special kind; none without one
        bool override_list;
        std::int32_t published;
    };
    const Row rows[] = {
        {"no override", 0, false, 0},
        {"an override of kind 0 makes a special racer", 0, true, 1},
        {"an override of kind 6 makes none", 6, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        context = std::make_unique<NativeRuntimeContext>();
        context->game_mode.course_pack = &course;
        m().manager.selection.records.assign(240, 0);
        Bytes first(context->game_mode.course.first_copy, sizeof context->game_mode.course.first_copy);
        first.put32(20, 5);
        first.put32(24, 30);

        // Races data: one 68-byte record after a 32-byte head, its racer
        // word naming the racer record at 0x30000100, whose override list
        // (when it has one) lies at 0x30000200.
        std::vector<std::uint8_t> blob(0x300, 0);
        Bytes b(blob.data(), blob.size());
        b.put32(32 + 28, 0x30000100);
        b.put32(0x100 + 0, 2);     // racers
        b.put32(0x100 + 4, 100);   // last value
        b.put32(0x100 + 8, 400);   // first value
        b.put32(0x100 + 24, 1);    // divisor
        b.put32(0x100 + 40, 100);  // special-colour percentage: every colour 1
        b.put32(0x100 + 52, row.override_list ? 0x30000200 : 0);
        b.put32(0x200 + 0, 30);    // model key 30
        b.put32(0x200 + 8, row.kind);
        b.put32(0x200 + 12, 1);    // the last racer
        b.put32(0x200 + 40, 0xFFFFFFFF);
        RaceAssetPack races;
        races.bytes = blob;
        races.records_offset = 32;
        races.count = 1;
        context->start.race_pack = &races;

        ASSERT_TRUE(mission_setup_racer(*context, 0)) << std::hex << m().failed_service;
        EXPECT_EQ(m().racer_setup.count, 2u);
        EXPECT_EQ(m().racer_setup_result, row.published);
        context.reset();  // before the races data it points into
    }
}

// The mission time goes into each racer only when the chosen race's record
// is of type 6 and the mission byte is set; the type is looked up in a whole
// races file, the time is that of the manager's selected record (seconds at
// +40, in frames). Race 5 is chosen and selected; race 0 names the racers.
TEST_F(MissionEvents, RacersCarryTheMissionTimeOnlyInARaceOfType6WithTheMissionByte) {
    velora::test_support::SyntheticImage image;
    image.put32(0x64E090, 0x64E0C0);  // model list 0: one model, 5
    image.put32(0x64E094, 1);
    image.put8(0x64E0C0, 5);
    ASSERT_TRUE(velora::test_support::install_synthetic_image(image.bytes,
                                                              velora::test_support::synthetic_identity(image.bytes)));
    CourseAssetPack course;
    lay_reference_course(course);

    struct Row {
        const char* what;
        std::uint32_t type;  // of the chosen race
        std::uint8_t mission_byte;
        std::uint32_t carried;
    };
    const Row rows[] = {
        {"type 6 with the mission byte", 6, 1, 750},
        {"type 6 without it", 6, 0, 0},
        {"type 7 with it", 7, 1, 0},
        {"type 5 with it", 5, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        velora::test_support::RacesPlan plan = velora::test_support::default_races_plan();
        plan.races[5].type = row.type;
        plan.races[0].type = 6;  // the first race's type is not the chosen one's
        std::vector<std::uint8_t> file = velora::test_support::write_races(plan);
        RaceAssetPack races;
        std::string error;
        ASSERT_TRUE(parse_race_asset_pack(file.data(), file.size(), races, &error)) << error;
        // The racer record after the file's bytes, named by race 0's racer word.
        const std::size_t racer = (races.bytes.size() + 15) & ~std::size_t{15};
        races.bytes.resize(racer + 0x80, 0);
        Bytes b(races.bytes.data(), races.bytes.size());
        b.put32(races.records_offset + 28, 0x30000000 + static_cast<std::uint32_t>(racer));
        const float seconds = 12.5f;  // 750 frames
        std::uint32_t bits = 0;
        std::memcpy(&bits, &seconds, 4);
        b.put32(races.records_offset + 68 * 5 + 40, bits);
        b.put32(racer + 0, 2);     // racers
        b.put32(racer + 4, 100);   // last value
        b.put32(racer + 8, 400);   // first value
        b.put32(racer + 24, 1);    // divisor
        b.put32(racer + 40, 100);  // special-colour percentage

        context = std::make_unique<NativeRuntimeContext>();
        context->game_mode.course_pack = &course;
        m().manager.selection.records.assign(240, 0);
        Bytes first(context->game_mode.course.first_copy, sizeof context->game_mode.course.first_copy);
        first.put32(20, 5);
        first.put32(24, 30);
        context->start.race_pack = &races;
        context->words.chosen_race[0] = plan.races[5].key;
        context->words.chosen_race[1] = plan.races[5].variant;
        m().manager.selected = 5;
        context->scene_world.start_words.mission_byte = row.mission_byte;

        ASSERT_TRUE(mission_setup_racer(*context, 0)) << std::hex << m().failed_service;
        ASSERT_EQ(m().racer_setup.count, 2u);
        for (std::uint32_t j = 0; j < 2; ++j)
            EXPECT_EQ(Bytes(m().racer_setup.racers.data() + 160 * j, 160).u32(152), row.carried) << j;
        context.reset();  // before the races data it points into
    }
}

}  // namespace
