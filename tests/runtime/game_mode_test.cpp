// The running race (game mode 16): the enter's resume, counters, course
// preparation and car placement on a synthetic course; the control's
// countdown, end-of-race timer, sound queue and end word, the arena token
// and the race-over requests.
#include "runtime/game_mode.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bridge/x87.h"
#include "install/driving_data.h"
#include "runtime/event_control.h"
#include "runtime/event_metadata.h"
#include "runtime/mode_control.h"
#include "runtime/native_runtime_context.h"
#include "tests/support/course_builder.h"
#include "tests/vehicle/pc_drive_pack.h"
#include "support/context_diff.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::test_support::CourseLanePlan;
using velora::test_support::CourseWorldFixture;

// All ones marks the absence of a token, both in the arena's token word and in last_token after a
// pass that took nothing. Zero cannot serve, because token 0 is a mode that can be requested.
constexpr std::uint32_t kNoToken = 0xFFFFFFFF;
using velora::test_support::GuestWrites;

using GameBlocksDiff = velora::test_support::ContextDiff;

// The references g and w bind to the context built with the fixture, so c has to be declared
// before them. A test that replaces c must reach its state through c-> from then on, because g and
// w still refer to the destroyed context.
struct GameMode : ::testing::Test {
    std::unique_ptr<NativeRuntimeContext> c = std::make_unique<NativeRuntimeContext>();
    NativeGameModeState& g = c->game_mode;
    NativeRaceModeWords& w = c->race_mode;
    // An empty course pack: enough for a course load to run and be counted.
    CourseAssetPack course_pack;

    // Sets the mode being left, which decides what the enter resumes and prepares, then runs the
    // enter. The answer is the init's own: in the cases below it is true when this enter places
    // the car and false when it does not, even though running is set either way.
    bool enter_from(std::uint32_t previous) {
        c->mode.previous = previous;
        return native_game_mode_init(*c);
    }
    Bytes arena() { return Bytes(c->frontend.object_arena.data(), c->frontend.object_arena.size()); }
    // Moves a query-ready world of one lane into whatever context c holds at the call, so call it
    // after replacing c and before the enter. It returns void because ASSERT_TRUE needs that, and
    // a failure leaves this helper without stopping the caller.
    void make_start_course_ready() {
        CourseWorldFixture f;
        f.admit(0, velora::test_support::flat_and_sloped_lane());
        c->scene_world.collision.world = std::move(f.world);
        ASSERT_TRUE(c->scene_world.collision.world.query_ready());
    }
};

// ---------------------------------------------------------------- enter

TEST_F(GameMode, EnterFromThePauseModeResumesItsNineRangesOnly) {
    // Suspending slots 0 to 409 first makes each resumed slot visible; on untouched slots the
    // check below could not tell a resume from no action.
    velora::driving::event_suspend_440a10(c->events, 0, 410);
    g.token_taken = 1;
    enter_from(15);
    EXPECT_EQ(w.entry_mode, 15u);
    EXPECT_EQ(g.running, 1);
    EXPECT_EQ(g.token_taken, 0);
    EXPECT_EQ(g.init_count, 1u);
    EXPECT_EQ(w.resume_calls, 9u);
    // The nine ranges do not overlap, so their lengths add up to the number of distinct slots: 1 +
    // 24 + 1 + 1 + 1 + 1 + 250 + 26 + 21 = 326.
    EXPECT_EQ(w.resumed_slots, 326u);
    EXPECT_EQ(w.enters_without_resume, 0u);

    // Each pair is a first slot and a count, so {8, 24} covers slots 8 to 31 and {32, 250} goes on
    // from there to 281.
    const std::array<std::array<std::uint32_t, 2>, 9> ranges{
        {{383, 1}, {8, 24}, {397, 1}, {390, 1}, {391, 1}, {386, 1}, {32, 250}, {282, 26}, {362, 21}}};
    std::uint32_t resumed = 0;
    for (std::uint32_t slot = 0; slot < 410; ++slot) {
        bool listed = false;
        for (const auto& [first, count] : ranges) listed = listed || (slot >= first && slot < first + count);
        SCOPED_TRACE(slot);
        // The check answers 0 for a slot that is not suspended. Comparing with listed works both
        // ways: a listed slot must have been resumed and an unlisted one must still be suspended.
        EXPECT_EQ(velora::driving::check_event_suspend_440a50(c->events, slot) == 0, listed);
        resumed += listed ? 1 : 0;
    }
    EXPECT_EQ(resumed, 326u);
}

TEST_F(GameMode, EnterFromOtherModesResumesNothing) {
    // Both enters run on the same context, so the count of enters without a resume adds up to 2.
    // Slot 383, the first one a pause resume would free, has to stay suspended.
    velora::driving::event_suspend_440a10(c->events, 0, 410);
    enter_from(13);
    enter_from(32);
    EXPECT_EQ(w.enters_without_resume, 2u);
    EXPECT_EQ(w.resume_calls, 0u);
    EXPECT_NE(velora::driving::check_event_suspend_440a50(c->events, 383), 0u);
}

// The value 130 is written along with the count, so kinds 4 and 6 leave both words at 0.
TEST_F(GameMode, KindsOtherThanFourAndSixAreCountedWith130) {
    struct Case {
        std::uint32_t kind;
        std::uint32_t counted;
    };
    for (const Case& k : {Case{0, 1}, Case{1, 1}, Case{3, 1}, Case{4, 0}, Case{5, 1}, Case{6, 0}, Case{9, 1}}) {
        SCOPED_TRACE(k.kind);
        // A new context for each kind starts the count at zero. From here on the state is read
        // through c->, not through g or w.
        c = std::make_unique<NativeRuntimeContext>();
        c->game_mode.kind = k.kind;
        c->mode.previous = 32;
        native_game_mode_init(*c);
        EXPECT_EQ(c->race_mode.other_kind_count, k.counted);
        EXPECT_EQ(c->race_mode.other_kind_value, k.counted != 0 ? 130u : 0u);
    }
}

// The words are set to nonzero values beforehand, so an enter that cleared or recomputed them
// would show. With a course pack attached a load could run, which makes the unchanged load count
// meaningful.
TEST_F(GameMode, EnterFromSeventeenOrEighteenLeavesCourseAndCarAlone) {
    for (const std::uint32_t from : {17u, 18u}) {
        SCOPED_TRACE(from);
        g.gameplay_attached = 1;
        g.course_world_ready = 1;
        w.placement.car_placed = 1;
        w.placement.camera_placed = 1;
        w.placement.heading = 1.5f;
        g.course_pack = &course_pack;
        // The context is shared by both rounds, so the load count is compared with its value just
        // before the enter and not with zero.
        const auto loads = g.course_loads;
        EXPECT_FALSE(enter_from(from));
        EXPECT_EQ(w.placement_count, 0u);
        EXPECT_EQ(g.course_loads, loads);
        EXPECT_EQ(g.course_world_ready, 1);
        EXPECT_EQ(w.placement.car_placed, 1);
        EXPECT_EQ(w.placement.camera_placed, 1);
        EXPECT_EQ(w.placement.heading, 1.5f);
        EXPECT_EQ(g.running, 1);
    }
}

// Only an enter from 13 looks at the loaded-course word: nonzero skips the load, zero loads again,
// and the ready flag follows the start world in both cases. From 32 the course is loaded even with
// the word at 1, and the flag ends at 0 although the world is ready.
TEST_F(GameMode, CoursePreparationByEntryModeAndLoadedCourse) {
    struct Case {
        const char* name;
        std::uint32_t from;
        std::uint32_t loaded;  // the loaded-course word
        bool start_ready;
        bool loads;        // the course is loaded again
        std::uint8_t ready;  // start course ready afterwards
    };
    const Case cases[] = {
        {"start with a loaded course, world ready", 13, 1, true, false, 1},
        {"start with a loaded course, world not ready", 13, 1, false, false, 0},
        {"start without a loaded course, world ready", 13, 0, true, true, 1},
        {"start without a loaded course, world not ready", 13, 0, false, true, 0},
        {"title, world ready", 32, 1, true, true, 0},
        {"pause", 15, 0, true, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c = std::make_unique<NativeRuntimeContext>();
        c->game_mode.loading.loaded_courses = k.loaded;
        c->race_mode.placement.car_placed = 1;
        c->race_mode.placement.camera_placed = 1;
        // This has to come after the new context is made, since the helper fills the current c,
        // and before the init that reads the world's readiness.
        if (k.start_ready) make_start_course_ready();
        c->game_mode.course_pack = &course_pack;
        c->mode.previous = k.from;
        native_game_mode_init(*c);
        // The count goes up for a placement attempt, not for a success. No gameplay assets are
        // attached here, so the attempt places nothing and both placed flags drop from 1 to 0.
        EXPECT_EQ(c->race_mode.placement_count, 1u);
        EXPECT_EQ(c->game_mode.course_loads, k.loads ? 1u : 0u);
        EXPECT_EQ(c->game_mode.course_world_ready, k.ready);
        EXPECT_EQ(c->race_mode.placement.car_placed, 0);
        EXPECT_EQ(c->race_mode.placement.camera_placed, 0);
    }
}

// ---------------------------------------------------------------- placement

// The course builder's lane moved so that its polygon records, read as lane
// points (x from byte 56, y from byte 8 plus 0.5, z from bytes 60 to 63),
// give points off the road for the first four runs and on it for the last
// two: road x from -8 to 4, z from -4 to 20; point i of run r is
// (18 - 4r, 16.5 - 4r, z) with z the bits of the quads' direction word
// over a zero attribute.
CourseLanePlan placement_lane(std::uint8_t kind, float z) {
    CourseLanePlan lane = velora::test_support::flat_and_sloped_lane();
    lane.left_x = -8.0f;
    lane.start_z = 20.0f;
    // The direction word holds 16 bits, so z survives only if the low half of its float pattern is
    // zero. 10.0 is 0x41200000 and gives 0x4120; 19.0 is 0x41980000 and gives 0x4198. Another z
    // with low bits set would fail the check below.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(z);
    EXPECT_EQ(bits & 0xFFFF, 0u);
    for (auto& run : lane.runs) {
        run.kind = kind;
        run.flags = 0;
        run.direction = static_cast<std::int16_t>(bits >> 16);
    }
    return lane;
}

// Adds a course world and driving data to the fixture. A test that replaces the context also makes
// a new f, so that lane 0 is admitted into an empty world.
struct Placement : GameMode {
    std::unique_ptr<CourseWorldFixture> f = std::make_unique<CourseWorldFixture>();
    DrivingDataPack pack = velora::test_vehicle::pc_drive_pack();

    // Attaches to the context c holds at the call, so it must run before the init. Kind 4 gives
    // contacts the placement accepts and kind 1 gives contacts it passes over. The ASSERT ends
    // this helper alone, not the calling test.
    void attach(std::uint8_t kind, float z) {
        f->admit(0, placement_lane(kind, z));
        std::string error;
        ASSERT_TRUE(native_runtime_attach_gameplay_assets(*c, f->world, pack, &error)) << error;
    }
};

TEST_F(Placement, FirstContactOfKindFourPlacesCarAndCameraBitForBit) {
    struct Case {
        const char* name;
        float z;
        float heading;          // the heading that first takes
        std::uint32_t queries;  // 12 points off the road, then this point's headings
    };
    // Each point is tried with up to four headings. Three points on each of the first four runs
    // lie at x 18, 14, 10 and 6, off the road, and cost 12 * 4 = 48 queries. The next point then
    // adds one query for heading 0, giving 49, or two for the quarter turn, giving 50.
    const Case cases[] = {
        // Mid-road: heading 0 takes at once.
        {"heading 0", 10.0f, 0.0f, 49},
        // At the road's end the car fits only across it: heading 0 puts the
        // front wheels past z 20, a quarter turn does not.
        {"heading pi/2", 19.0f, 1.5707964f, 50},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c = std::make_unique<NativeRuntimeContext>();
        f = std::make_unique<CourseWorldFixture>();
        attach(4, k.z);
        c->mode.previous = 32;
        ASSERT_TRUE(native_game_mode_init(*c));
        const NativeGameModeState& gm = c->game_mode;
        const NativeRaceModePlacement& p = c->race_mode.placement;
        EXPECT_EQ(p.queries, k.queries);
        EXPECT_EQ(p.heading, k.heading);

        // The point is run 4's: x 2, y 0.5.
        VehicleRoadContactFrame frame;
        // Sampling the same world again at the expected point and heading supplies the plane
        // height and normal, so the expected values below follow the road surface instead of being
        // fixed numbers.
        ASSERT_TRUE(sample_vehicle_road_contacts(f->world, {2.0f, 0.5f, k.z}, k.heading, frame));
        EXPECT_EQ(p.start_position[0], 2.0f);
        EXPECT_EQ(p.start_position[1], frame.plane_height + 0.02f);
        EXPECT_EQ(p.start_position[2], k.z);
        EXPECT_EQ(gm.up, (std::array<float, 3>{frame.normal_x, frame.normal_y, frame.normal_z}));
        EXPECT_EQ(p.contact_words, (std::array<std::uint32_t, 2>{16, 16}));  // the mask of kind 4
        EXPECT_EQ(p.car_placed, 1);
        EXPECT_EQ(p.camera_placed, 1);
        EXPECT_EQ(gm.pose_filter.initialised, 1);
        // The filter starts from the bare plane height, while the car's start position sits 0.02
        // above it.
        EXPECT_EQ(gm.pose_filter.height, frame.plane_height);
        EXPECT_EQ(p.output.position, p.start_position);

        // The chase camera: 7 behind at the eye height, 10 ahead at 0.9,
        // every product and sum stored as a single in the written order.
        const float s = static_cast<float>(velora::driving::x87_sin(velora::driving::X87(k.heading)));
        const float co = static_cast<float>(velora::driving::x87_cos(velora::driving::X87(k.heading)));
        const std::array<float, 3> x = p.start_position, up = gm.up;
        // The volatile store rounds each result to a single before it is used again. Excess
        // precision, or a product fused with the following sum, could change the last bit, and the
        // comparison below is bit for bit.
        const auto term = [](float a, float b) {
            volatile float r = a * b;
            return static_cast<float>(r);
        };
        const auto sum = [](float a, float b) {
            volatile float r = a + b;
            return static_cast<float>(r);
        };
        // Forward is (s, -co) in x and z, so the eye adds 7 co to z and the target subtracts 10
        // co. On level ground at heading 0 and z 10 that puts the eye at z 17 and the target at z
        // 0. The offset along the heading is added before the one along the normal; another order
        // could round differently.
        const std::array<float, 3> eye{sum(sum(x[0], -term(7.0f, s)), term(up[0], 3.3f)),
                                       sum(x[1], term(up[1], 3.3f)),
                                       sum(sum(x[2], term(7.0f, co)), term(up[2], 3.3f))};
        const std::array<float, 3> target{sum(sum(x[0], term(10.0f, s)), term(up[0], 0.9f)),
                                          sum(x[1], term(up[1], 0.9f)),
                                          sum(sum(x[2], -term(10.0f, co)), term(up[2], 0.9f))};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // Comparing bit patterns also tells -0 from 0, which a float comparison treats as
            // equal.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(gm.camera_eye[i]), std::bit_cast<std::uint32_t>(eye[i]));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(gm.camera_target[i]), std::bit_cast<std::uint32_t>(target[i]));
        }
    }
}

TEST_F(Placement, TheQuarterTurnSineAndCosineAreTheX87s) {
    // cos(pi/2 as a single) is not zero: 7c moves the eye off the point.
    attach(4, 19.0f);
    c->mode.previous = 32;
    ASSERT_TRUE(native_game_mode_init(*c));
    // The single closest to pi/2 lies slightly above it, so its cosine is a tiny negative number,
    // about -4.4e-8, while the sine still rounds to exactly 1.
    const float co = static_cast<float>(velora::driving::x87_cos(velora::driving::X87(1.5707964f)));
    EXPECT_NE(co, 0.0f);
    EXPECT_EQ(static_cast<float>(velora::driving::x87_sin(velora::driving::X87(1.5707964f))), 1.0f);
    // With a sine of exactly 1 the whole distance of 7 falls on x: 2 - 7 = -5, plus the share of
    // the eye height along the normal's x.
    EXPECT_EQ(c->game_mode.camera_eye[0],
              2.0f - 7.0f + c->game_mode.up[0] * 3.3f);
}

TEST_F(Placement, NothingIsPlacedWithoutAContactOfKindFour) {
    attach(1, 10.0f);
    // Stale heading and contact words are planted so that the zeros checked below prove the enter
    // cleared them, even though no contact was accepted afterwards.
    w.placement.heading = 2.0f;
    w.placement.contact_words = {5, 6};
    c->mode.previous = 32;
    EXPECT_FALSE(native_game_mode_init(*c));
    const NativeRaceModePlacement& p = w.placement;
    // The search gives up only after trying 18 points, three for each of six runs, with four
    // headings each: 72 queries.
    EXPECT_EQ(p.queries, 18u * 4u);  // every heading of every point
    EXPECT_EQ(p.car_placed, 0);
    EXPECT_EQ(p.camera_placed, 0);
    // The enter cleared the block; the defaults of the camera stay.
    EXPECT_EQ(p.heading, 0.0f);
    EXPECT_EQ(p.contact_words, (std::array<std::uint32_t, 2>{0, 0}));
    EXPECT_EQ(g.camera_eye, (std::array<float, 3>{0.0f, 3.3f, -4.0f}));
    EXPECT_EQ(g.camera_target, (std::array<float, 3>{0.0f, 0.9f, 6.0f}));
    EXPECT_EQ(g.up, (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(g.vehicle.pose_set, 0);
}

TEST_F(Placement, UnreadyWorldOrRefusedVehicleLeaveTheCarUnplaced) {
    attach(4, 10.0f);
    // Driving data the vehicle cannot be built from: the mass is not finite.
    DrivingDataPack bad = velora::test_vehicle::pc_drive_pack();
    velora::test_vehicle::put_car_row(bad, 0, std::numeric_limits<float>::quiet_NaN());
    // The context is given the address of the pack, so bad must stay alive until the pointer is
    // set back to the good pack below.
    g.driving_data = &bad;
    c->mode.previous = 32;
    EXPECT_FALSE(native_game_mode_init(*c));
    EXPECT_EQ(w.placement.car_placed, 0);
    // Zero queries show that the refused vehicle stops the placement before the road is sampled.
    // The mode still starts running without a car.
    EXPECT_EQ(w.placement.queries, 0u);
    EXPECT_EQ(g.running, 1);

    // The good driving data goes back in first, so the missing world is the one thing left to
    // refuse this placement.
    g.driving_data = &pack;
    g.world.reset();
    EXPECT_FALSE(native_game_mode_init(*c));
    EXPECT_EQ(w.placement.car_placed, 0);

    g.driving_data = nullptr;
    EXPECT_FALSE(native_game_mode_init(*c));
    EXPECT_EQ(w.placement.car_placed, 0);
}

TEST_F(Placement, AGameplayEnterResetsTheCarsWords) {
    // Kind 1 keeps the placement from finding a contact, so the values checked below come from the
    // enter's reset and not from a placed car, which would initialise the pose filter.
    attach(1, 10.0f);
    g.eye_height = 9.0f;
    w.vehicle_scale = {2, 2, 2, 2, 2};
    g.pose_filter.updates = 7;
    c->mode.previous = 32;
    native_game_mode_init(*c);
    EXPECT_EQ(g.eye_height, 3.3f);
    EXPECT_EQ(w.vehicle_scale, (std::array<float, 5>{1, 1, 1, 1, 1}));
    EXPECT_EQ(g.pose_filter.up_x, 0.0f);
    EXPECT_EQ(g.pose_filter.up_y, 1.0f);
    EXPECT_EQ(g.pose_filter.updates, 0u);
    // The game mode's copy of the world is the attached one.
    EXPECT_TRUE(g.running_world.lane_loaded(0));
    EXPECT_EQ(g.running_world.lane(0).source, g.world.lane(0).source);
}

// ---------------------------------------------------------------- control

TEST_F(GameMode, ControlRunsOnlyWhileTheModeRuns) {
    // The running check comes before the rest of the control's work: a stopped mode answers false
    // and counts neither a control nor a token pass.
    EXPECT_FALSE(native_game_mode_control(*c));
    EXPECT_EQ(g.control_count, 0u);
    EXPECT_EQ(w.token_passes, 0u);
    g.running = 1;
    EXPECT_TRUE(native_game_mode_control(*c));
    EXPECT_EQ(g.control_count, 1u);
}

TEST_F(GameMode, CountdownStartsTheTimerByKindUnlessHeld) {
    struct Case {
        std::uint32_t kind;
        std::uint8_t hold;
        std::int16_t countdown;
        std::int16_t after;
        std::uint32_t timer;
    };
    // A countdown going from 1 to 0 starts the timer, at 420 for kinds 4 and 6 and at 120 for
    // kinds 1 and 5. The full value is still there after that pass, so the timer does not lose a
    // tick in the pass that starts it. At 360 the countdown just drops to 359, and a nonzero hold
    // freezes it.
    const Case cases[] = {
        {1, 0, 1, 0, 120}, {4, 0, 1, 0, 420}, {6, 0, 1, 0, 420}, {5, 0, 1, 0, 120}, {4, 0, 360, 359, 0},
        {4, 1, 1, 1, 0},   {1, 1, 180, 180, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " hold " << int(k.hold) << " countdown " << k.countdown);
        c = std::make_unique<NativeRuntimeContext>();
        c->game_mode.running = 1;
        c->game_mode.kind = k.kind;
        c->start.g_780248[0] = k.hold;
        c->race_mode.countdown = k.countdown;
        native_game_mode_control(*c);
        EXPECT_EQ(c->race_mode.countdown, k.after);
        EXPECT_EQ(c->race_mode.timer, k.timer);
    }
}

TEST_F(GameMode, TimerExpiryQueuesSoundsAndWritesTheEndWordByKind) {
    struct Case {
        std::uint32_t kind;
        std::uint32_t end_word;
        std::vector<std::uint32_t> sounds;
    };
    const Case cases[] = {
        {0, 24, {519}}, {1, 24, {519}}, {2, 22, {519}}, {3, 24, {519}},        {4, 25, {519, 34459}},
        {5, 23, {519}}, {6, 25, {519, 34459}}, {7, 24, {519}}, {9, 24, {519}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        c = std::make_unique<NativeRuntimeContext>();
        c->game_mode.running = 1;
        c->game_mode.kind = k.kind;
        // The timer can run out only with the race state at 20. The end word gets a value that no
        // kind writes, so the write shows up as a change.
        set_guest_word(c->race.g_7d2e88, 20);
        set_guest_word(c->race.g_7d2e80, 0xAAAA);
        c->race_mode.timer = 2;
        const auto unloads = c->sound.counters().unloads;
        {
            // Each pass gets its own diff in its own scope, so the writes of one pass are not
            // counted against the next. The timer starts at 2: the first pass takes it to 1 and
            // the second to 0.
            const GameBlocksDiff d(*c);
            native_game_mode_control(*c);
            EXPECT_EQ(c->race_mode.timer, 1u);
            EXPECT_TRUE(d.wrote(GuestWrites()));  // the end word as it was
        }
        {
            // Expiry: of the guest blocks, the end word alone.
            const GameBlocksDiff d(*c);
            native_game_mode_control(*c);
            EXPECT_EQ(c->race_mode.timer, 0u);
            EXPECT_TRUE(d.wrote(GuestWrites().u32(0x7D2E80, k.end_word)));
        }
        EXPECT_EQ(c->race_mode.sound_queue, k.sounds);
        // The unload counter rises by one for each queued sound: by 2 for kinds 4 and 6, by 1 for
        // the others.
        EXPECT_EQ(c->sound.counters().unloads - unloads, k.sounds.size());
        // Expired for good: nothing more is queued, nothing written.
        {
            // A timer at 0 stays idle, so a further pass must not write the end word or queue the
            // sounds a second time.
            const GameBlocksDiff d(*c);
            native_game_mode_control(*c);
            EXPECT_TRUE(d.wrote(GuestWrites()));
        }
        EXPECT_EQ(c->race_mode.sound_queue.size(), k.sounds.size());
    }
}

TEST_F(GameMode, WithoutRaceStateTwentyTheTimerHoldsAtOne) {
    g.running = 1;
    g.kind = 4;
    set_guest_word(c->race.g_7d2e88, 19);
    set_guest_word(c->race.g_7d2e80, 0xAAAA);
    w.timer = 3;
    {
        const GameBlocksDiff d(*c);
        // The timer goes 3, 2, 1 in the first two ticks and holds at 1 for the other eight.
        // Holding above 0 keeps the expiry pending until the race state allows it.
        for (int tick = 0; tick < 10; ++tick) native_game_mode_control(*c);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    EXPECT_EQ(w.timer, 1u);
    EXPECT_TRUE(w.sound_queue.empty());
    // Once the race state turns 20 the next tick ends it.
    set_guest_word(c->race.g_7d2e88, 20);
    native_game_mode_control(*c);
    EXPECT_EQ(guest_word(c->race.g_7d2e80), 25u);
}

// A countdown below zero counts as finished: it is neither decremented nor able to restart the
// timer, which takes its normal tick from 4 to 3.
TEST_F(GameMode, ANegativeCountdownRunsTheTimer) {
    g.running = 1;
    w.countdown = -5;
    w.timer = 4;
    native_game_mode_control(*c);
    EXPECT_EQ(w.countdown, -5);
    EXPECT_EQ(w.timer, 3u);
}

TEST_F(GameMode, ArenaTokens) {
    struct Case {
        std::uint8_t ready;
        std::uint32_t token;
        std::uint32_t last_token;
        std::uint8_t taken;
        bool requested;
        std::uint32_t race_over_passes;
    };
    // A taken token is recorded and removed even when it names no mode: 36 is requested, while 37
    // is consumed without a request. Taking any token skips the race-over check for that pass,
    // which runs when the runtime is not ready or the word holds no token.
    const Case cases[] = {
        {0, 16, kNoToken, 0, false, 1},  // no runtime: the token stays in the arena
        {1, kNoToken, kNoToken, 0, false, 1},
        {1, 0, 0, 1, true, 0},
        {1, 16, 16, 1, true, 0},
        {1, 36, 36, 1, true, 0},
        {1, 37, 37, 1, false, 0},  // not a mode: nothing requested, no race-over check
        {1, 1000, 1000, 1, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "ready " << int(k.ready) << " token " << k.token);
        c = std::make_unique<NativeRuntimeContext>();
        c->game_mode.running = 1;
        c->object_runtime_ready = k.ready;
        // The token is a 32-bit word at byte 540 of the object arena. It is written before the
        // diffs are made, so this setup does not count as a write by the control.
        Bytes(c->frontend.object_arena.data(), 4096).put32(540, k.token);
        {
            // A token taken leaves -1 in the arena's word; nothing else of
            // the arena or of the guest blocks is written.
            const velora::test_support::GuestDiff arena(
                std::span<const std::uint8_t>(c->frontend.object_arena.data(), 4096), 0);
            const GameBlocksDiff d(*c);
            native_game_mode_control(*c);
            GuestWrites want;
            // For a token that is not taken, want stays empty, and the arena must then be
            // unchanged to the byte.
            if (k.taken != 0 && k.token != kNoToken) want.u32(540, kNoToken);
            EXPECT_TRUE(arena.wrote(want));
            EXPECT_TRUE(d.wrote(GuestWrites()));
        }
        // The pass is counted even when the runtime is not ready and the token is left alone.
        EXPECT_EQ(c->race_mode.token_passes, 1u);
        EXPECT_EQ(c->race_mode.last_token, k.last_token);
        EXPECT_EQ(c->game_mode.token_taken, k.taken);
        EXPECT_EQ(c->mode.request_pending, k.requested ? 1u : 0u);
        if (k.requested) {
            EXPECT_EQ(c->mode.requested, k.token);
        }
        EXPECT_EQ(c->race_mode.race_over_passes, k.race_over_passes);
    }
}

// The answer depends on the state number alone, so no context is needed. States 1 and 3 share mode
// 19, and for 0 and 6, outside the range, the call answers false and mode is still 0.
TEST(GameModeRequests, RaceOverStatesOneToFive) {
    struct Case {
        std::uint32_t state;
        bool requests;
        std::uint32_t mode;
    };
    const Case cases[] = {{0, false, 0},  {1, true, 19}, {2, true, 20}, {3, true, 19},
                          {4, true, 22}, {5, true, 21}, {6, false, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        std::uint32_t mode = 0;
        EXPECT_EQ(native_game_mode_race_over_request(k.state, mode), k.requests);
        EXPECT_EQ(mode, k.mode);
    }
}

// Through the mode machine: the pause's request of 16 enters with entry mode
// 15, and mode 18 runs the race control only for kind 4.
TEST_F(GameMode, ReachedFromTheModeMachine) {
    std::vector<std::uint32_t> reported;
    struct Host {
        std::vector<std::uint32_t>* reported;
    } host{&reported};
    // The user pointer handed to the callback is the local host, so host and the vector it points
    // to must outlive the mode control calls below.
    const NativeModeServices services{&host,
                                      [](void* user, std::uint32_t routine, std::uint32_t, NativeModePhase) {
                                          static_cast<Host*>(user)->reported->push_back(routine);
                                      },
                                      nullptr, nullptr};
    c->mode_table[15] = {0, 0x600150, 0x600154, 0x600158};
    c->mode_table[16] = {0, 0x499D90, 0x49C840, 0x499E50};
    c->mode_table[18] = {0, 0x600180, 0x49C980, 0x49A050};
    c->mode.current = 15;
    native_runtime_request_mode(*c, 16);
    // One call carries out the pending request and also runs the new mode's control, which is why
    // the init and control counts are both 1 afterwards. The entry mode of 15 comes from the mode
    // that was current when the request was made.
    ASSERT_TRUE(native_runtime_mode_control(*c, services));
    EXPECT_EQ(w.entry_mode, 15u);
    EXPECT_EQ(w.resume_calls, 9u);
    EXPECT_EQ(g.init_count, 1u);
    EXPECT_EQ(g.control_count, 1u);

    for (const std::uint32_t kind : {1u, 4u}) {
        SCOPED_TRACE(kind);
        g.kind = kind;
        // Mode 18 is made current by hand here, so running is set by hand too; without it the race
        // control would count nothing for kind 4 either. The count is compared with its value
        // before the call because the enter above already raised it.
        g.running = 1;
        c->mode.current = 18;
        const auto before = g.control_count;
        ASSERT_TRUE(native_runtime_mode_control(*c, services));
        EXPECT_EQ(g.control_count - before, kind == 4 ? 1u : 0u);
    }
}

TEST_F(GameMode, ARacingManagerRequestsNothing) {
    // The race manager answers 0 while racing.
    g.running = 1;
    native_game_mode_control(*c);
    // The race-over check did run, as its count shows, so the missing request comes from the
    // manager's answer and not from a skipped check.
    EXPECT_EQ(w.race_over_passes, 1u);
    EXPECT_EQ(c->mode.request_pending, 0u);
}

}  // namespace
