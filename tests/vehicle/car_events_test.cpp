// The car events: the claim order, the player car's own routines and what
// each leaves in the car missing word, the car display hook, the start
// record, the initialisers' failure answers, the developer log and the car
// loader tick.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "vehicle/car_event_invoke.h"
#include "vehicle/vehicle_construction.h"
#include "runtime/car_events.h"
#include "runtime/dev_hooks.h"
#include "race/race_end.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::driving::PcMatrixStack;

// Records which stations were offered a routine; station `claimer` claims.
struct StationLog {
    std::vector<int> offered;
    int claimer = -1;
};
StationLog g_log;

template <int N>
bool station(NativeRuntimeContext&, std::uint32_t, PcMatrixStack&) {
    g_log.offered.push_back(N);
    return g_log.claimer == N;
}

CarEventStations recording_stations() {
    return CarEventStations{{&station<0>, &station<1>, &station<2>, &station<3>, &station<4>, &station<5>}};
}

CarEventStations no_stations() { return CarEventStations{}; }

struct CarEvents : testing::Test {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::array<std::uint8_t, 1024> arena{};
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    PcEnvironmentRunner runner;
    CarEventStations stations = no_stations();

    void SetUp() override {
        g_log = StationLog{};
        velora::driving::service_hole_reset_for_tests();
    }
    bool invoke(std::uint32_t routine) { return native_car_event_invoke(*context, routine, runner, stack, stations); }
    std::uint32_t missing() const { return context->screen_entries.car_select.missing; }
};

TEST_F(CarEvents, TheFirstStationThatClaimsEndsTheOfferAndTheOwnRoutinesNeverSeeIt) {
    stations = recording_stations();
    struct Row {
        int claimer;
        std::vector<int> offered;
        std::uint32_t display_calls;
    };
    const Row rows[] = {
        {0, {0}, 0}, {2, {0, 1, 2}, 0}, {5, {0, 1, 2, 3, 4, 5}, 0}, {-1, {0, 1, 2, 3, 4, 5}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.claimer);
        context = std::make_unique<NativeRuntimeContext>();
        g_log = StationLog{};
        g_log.claimer = row.claimer;
        EXPECT_TRUE(invoke(0x49F4E0));  // an own routine: the display of the player car
        EXPECT_EQ(g_log.offered, row.offered);
        EXPECT_EQ(context->car_events.counters.display_calls, row.display_calls);
    }
}

TEST_F(CarEvents, TheSystemOrderIsRobotsVariantsGhostsTrafficObjectsEffects) {
    const CarEventStations& s = system_car_event_stations();
    for (CarEventStation st : s.stations) EXPECT_NE(st, nullptr);
    // An address nobody answers is not claimed: the traffic cars answer only
    // their eight callbacks (the course objects only theirs), and the robots
    // and the race effects, which are built, leave their maps unbuilt.
    EXPECT_FALSE(native_car_event_invoke(*context, 0x4A0000, runner, stack));
    EXPECT_EQ(velora::driving::service_hole_count("native_race_traffic_car_invoke", "native rewrite"), 0u);
    EXPECT_EQ(context->race.robots.memory.count(), 0u);
    EXPECT_EQ(context->effects.memory.count(), 0u);
}

TEST_F(CarEvents, PlayerCarRoutinesAreClaimedAndTheFirstFailureStaysInTheMissingWord) {
    // A bare context fails every run: no course world for the control and
    // the passenger mode, no race traffic for the arcade placement.
    struct Row {
        std::uint32_t routine;
        std::uint32_t fault;
    };
    const Row rows[] = {{0x475670, 0x504E70}, {0x475720, 0x475720}, {0x4A8330, 0x4A8330}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.routine);
        context = std::make_unique<NativeRuntimeContext>();
        EXPECT_TRUE(invoke(row.routine));
        EXPECT_EQ(missing(), row.routine);
        EXPECT_EQ(context->race.car_world.fault_address, row.fault);
        // A later failure does not replace the first.
        EXPECT_TRUE(invoke(0x475720 == row.routine ? 0x475670 : 0x475720));
        EXPECT_EQ(missing(), row.routine);
    }
}

TEST_F(CarEvents, TheEndCameraRunsOnlyWhileTheOverrideIsActive) {
    EXPECT_TRUE(invoke(0x4874A0));
    EXPECT_EQ(context->car_events.counters.end_camera_calls, 1u);
    EXPECT_EQ(context->race_end, nullptr);  // the race end never ran
    Bytes(context->mission_events.camera_override.bytes.data(), 48).put32(RaceCameraOverride::kActive, 1);
    EXPECT_TRUE(invoke(0x4874A0));
    EXPECT_EQ(context->car_events.counters.end_camera_calls, 2u);
    ASSERT_NE(context->race_end, nullptr);
    EXPECT_EQ(context->race_end->camera, 1u);
    EXPECT_EQ(missing(), 0u);
}

TEST_F(CarEvents, TheCarDisplayGoesToTheHookWithThePlayerCarAndCountsItsFailures) {
    EXPECT_TRUE(invoke(0x49F4E0));  // no hook installed
    EXPECT_EQ(context->car_events.counters.display_calls, 1u);
    EXPECT_EQ(context->car_events.counters.display_failures, 1u);

    std::uint32_t seen = 0;
    const std::uint8_t* seen_data = nullptr;
    std::uint64_t seen_size = 0;
    bool answer = true;
    context->car_events.car_display = [&](std::uint32_t routine, Bytes view) {
        seen = routine;
        seen_data = view.data;
        seen_size = view.size;
        return answer;
    };
    EXPECT_TRUE(invoke(0x49F4E0));
    EXPECT_EQ(seen, 0x46BB20u);
    EXPECT_EQ(seen_data, context->frontend.g_7804b0.data());
    EXPECT_EQ(seen_size, 4336u);
    EXPECT_EQ(context->car_events.counters.display_failures, 1u);
    answer = false;
    EXPECT_TRUE(invoke(0x49F4E0));
    EXPECT_EQ(context->car_events.counters.display_calls, 3u);
    EXPECT_EQ(context->car_events.counters.display_failures, 2u);
    EXPECT_EQ(missing(), 0u);
}

TEST_F(CarEvents, InitialisersWithoutAnAttachedWorldAreClaimedAndLeaveTheirAddressOnce) {
    for (std::uint32_t routine : {0x4A6ED0u, 0x4A7080u, 0x4A7270u}) {
        SCOPED_TRACE(routine);
        context = std::make_unique<NativeRuntimeContext>();
        bool ran = false;
        runner = [&](Bytes, Bytes, const PcEnvironmentStep&) { ran = true; };
        EXPECT_TRUE(invoke(routine));
        EXPECT_EQ(missing(), routine);
        EXPECT_FALSE(ran);
        EXPECT_TRUE(invoke(0x4A6ED0 == routine ? 0x4A7080 : 0x4A6ED0));
        EXPECT_EQ(missing(), routine);
        EXPECT_EQ(context->car_events.counters.player_car_inits + context->car_events.counters.vehicle_inits, 0u);
    }
}

// An initialiser that raises (here: its services lack the driving data)
// inside the environment pass is logged and answers as a failure: the
// error never reaches the event caller. The log is silent by default.
TEST_F(CarEvents, AThrowingPreviewOrArcadeInitIsAFailureAndTheLogStaysSilentByDefault) {
    for (std::uint32_t routine : {0x4A7270u, 0x4A7080u}) {
        for (std::uint8_t log : {0, 1}) {
            SCOPED_TRACE(testing::Message() << std::hex << routine << " log " << int(log));
            context = std::make_unique<NativeRuntimeContext>();
            context->game_mode.gameplay_attached = 1;
            int steps = 0;
            runner = [&](Bytes car, Bytes environment, const PcEnvironmentStep& step) {
                EXPECT_EQ(car.size, 4336u);
                EXPECT_EQ(environment.size, 1024u);
                ++steps;
                velora::driving::PcEnvironmentFrame frame{};
                velora::driving::CourseCollisionTables tables{};
                velora::driving::PcEnvironmentBlendContext blend{};
                step(frame, tables, blend);
            };
            dev_hooks().log = log;
            testing::internal::CaptureStderr();
            bool claimed = false;
            EXPECT_NO_THROW(claimed = invoke(routine));
            const std::string err = testing::internal::GetCapturedStderr();
            dev_hooks().log = 0;
            EXPECT_TRUE(claimed);
            EXPECT_EQ(steps, 1);
            EXPECT_EQ(missing(), routine);
            EXPECT_EQ(context->car_events.counters.vehicle_inits, 0u);
            char tag[16];
            std::snprintf(tag, sizeof tag, "%x: ", routine);
            if (log == 0)
                EXPECT_EQ(err, "");
            else
                EXPECT_EQ(err.rfind(tag, 0), 0u) << err;
        }
    }
}

// The environment pass pushes around its step; a step that raises skips
// the pass's pop, and the failed initialiser hands the renderer's matrix
// stack back as it found it.
TEST_F(CarEvents, AFailedInitHandsTheMatrixStackBackAsItFoundIt) {
    for (std::uint32_t routine : {0x4A7270u, 0x4A7080u}) {
        SCOPED_TRACE(routine);
        context = std::make_unique<NativeRuntimeContext>();
        context->game_mode.gameplay_attached = 1;
        runner = [this](Bytes, Bytes, const PcEnvironmentStep& step) {
            velora::driving::pc_matrix_push(stack);
            velora::driving::PcEnvironmentFrame frame{};
            velora::driving::CourseCollisionTables tables{};
            velora::driving::PcEnvironmentBlendContext blend{};
            step(frame, tables, blend);
            velora::driving::pc_matrix_pop(stack);
        };
        const std::int64_t offset = stack.offset;
        const std::int32_t depth = stack.depth;
        EXPECT_TRUE(invoke(routine));
        EXPECT_EQ(missing(), routine);
        EXPECT_EQ(stack.offset, offset);
        EXPECT_EQ(stack.depth, depth);
    }
}

TEST_F(CarEvents, APlayerCarInitOverAWorldNotReadyFailsWithoutEscaping) {
    context->game_mode.gameplay_attached = 1;
    EXPECT_NO_THROW(invoke(0x4A6ED0));
    EXPECT_EQ(missing(), 0x4A6ED0u);
    EXPECT_EQ(context->car_events.counters.player_car_inits, 0u);
}

TEST_F(CarEvents, TheStartRecordTakesTheResultWordsAtItsOwnBytes) {
    NativeCarEventState& state = context->car_events;
    state.start_record.fill(0xEEEEEEEE);
    state.results = {0x12345678, 0x9ABCDEF0};
    player_car_start_record(state);
    std::array<std::uint8_t, 124> bytes{};
    std::memcpy(bytes.data(), state.start_record.data(), bytes.size());
    std::array<std::uint8_t, 124> expected{};
    const std::uint8_t word0[] = {0xF0, 0xDE, 0xBC, 0x9A};
    std::memcpy(expected.data(), word0, 4);
    expected[4] = 0x34;
    expected[5] = 0x12;
    expected[64] = 0x78;
    expected[65] = 0x56;
    EXPECT_EQ(bytes, expected);
}

TEST_F(CarEvents, AnAddressThatIsNotACarRoutineIsNotClaimed) {
    for (std::uint32_t routine : {0u, 0x4A5B10u, 0x4A7271u, 0x49F4E1u}) EXPECT_FALSE(invoke(routine)) << routine;
    EXPECT_EQ(missing(), 0u);
}

TEST(DevLog, WritesTheTextAndANewlineOnlyWhileItsSwitchIsOne) {
    EXPECT_EQ(DevHooks{}.log, 0);
    struct Row {
        std::uint8_t log;
        const char* expected;
    };
    for (const Row& row : {Row{0, ""}, Row{1, "4a7080: bad 7\n"}, Row{2, ""}}) {
        dev_hooks().log = row.log;
        testing::internal::CaptureStderr();
        dev_log("4a7080: %s %d", "bad", 7);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.expected) << int(row.log);
    }
    dev_hooks().log = 0;
}

TEST(DevLog, TheSwitchIsTheFirstByteOfTheRecord) {
    DevHooks hooks;
    hooks.log = 1;
    std::uint8_t first = 0;
    std::memcpy(&first, &hooks, 1);
    EXPECT_EQ(first, 1);
}

TEST_F(CarEvents, TheLoaderTickWritesItsStateBackAndLeavesItsAddressWhenItFails) {
    NativeCarSelectWords& words = context->screen_entries.car_select;
    words.loader.fill(0x5A);
    EXPECT_FALSE(native_car_loader_tick_48bfe0(*context));
    EXPECT_EQ(words.missing, 0x48BFE0u);
    std::array<std::uint8_t, 52> same;
    same.fill(0x5A);
    EXPECT_EQ(words.loader, same);
    EXPECT_EQ(velora::driving::service_hole_count("native_car_loader_tick_48bfe0", "native rewrite"), 0u);

    words.missing = 0x4C9290;
    EXPECT_FALSE(native_car_loader_tick_48bfe0(*context));
    EXPECT_EQ(words.missing, 0x4C9290u);
}

TEST_F(CarEvents, TheVehicleQueueIsMadeOnFirstUseAndKept) {
    EXPECT_FALSE(context->car_events.queue);
    VehicleCreationQueue& queue = native_vehicle_creation_queue(*context);
    EXPECT_EQ(&native_vehicle_creation_queue(*context), &queue);
}

// What the vehicle parameters are chosen by: the column pair, the player
// count, the variant and the preview's word; in a LAN race (variant 4) the
// car mode byte the host's settings left in the race end's block, which no
// other variant reads and which is 0 before the race end exists.
TEST(VehicleSelection, TheLanCarModeCountsOnlyInALanRace) {
    struct Case {
        const char* what;
        std::uint32_t variant;
        bool race_end;
        std::uint8_t choice;
    };
    const Case cases[] = {
        {"LAN race, the host's fixed car list", 4, true, 0xA5},
        {"LAN race before the race end exists", 4, false, 0},
        {"variant 3", 3, true, 0},
        {"variant 5", 5, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto context = std::make_unique<NativeRuntimeContext>();
        context->car_events.option_bytes = {0x11, 0x5A};
        context->race.car_world.car_block_7de418[0] = 3;
        context->frontend.event.race_variant = c.variant;
        context->screen_entries.car_select.preview_word = 0x1234;
        if (c.race_end) {
            context->race_end = std::make_shared<NativeRaceEnd>();
            std::uint8_t* mode = context->race_end->guest(0x65A7AC, 1);
            ASSERT_NE(mode, nullptr);
            *mode = 0xA5;
        }
        const VehicleParameterSelection s = native_vehicle_parameter_selection(*context);
        EXPECT_EQ(s.column_pair, 0x5A);
        EXPECT_EQ(s.player_count, 3);
        EXPECT_EQ(s.game_variant, c.variant);
        EXPECT_EQ(s.variant_choice, c.choice);
        EXPECT_EQ(s.choice_word, 0x1234u);
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
