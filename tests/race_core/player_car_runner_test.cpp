// The player car's runner: the control, passenger-mode and arcade entries
// over a context, their children answered on a hand-built frame, and the
// latch of a run's first fault.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "race/race_core.h"
#include "race_core/car_frame.h"
#include "race_core/player_car_runner.h"
#include "runtime/native_runtime_context.h"
#include "tests/support/course_builder.h"
#include "support/context_diff.h"
#include "support/guest_ranges.h"

namespace velora::test_race_core {
namespace {

using namespace platform;
using driving::Bytes;
using test_support::GuestDiff;
using test_support::GuestWrites;

using test_support::ContextDiff;

void put16(Bytes v, std::size_t o, std::uint16_t x) {
    v.put32(o, (v.u32(o) & 0xFFFF0000u) | x);
}

struct Rig {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::array<std::uint8_t, 64 * 16> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    NativeRuntimeContext& c = *context;
    RaceCarWorld& world = context->race.car_world;
    Bytes car() { return Bytes(c.frontend.g_7804b0.data(), c.frontend.g_7804b0.size()); }
    Bytes physical() { return Bytes(c.frontend.g_82e7f0.data(), c.frontend.g_82e7f0.size()); }

    Rig() {
        const float one = 1.0f;
        for (int i = 0; i < 4; ++i) std::memcpy(arena.data() + 4 * (5 * i), &one, 4);
        c.events.slots[8].argument = 0x7804B0;  // the player car's work, which the race manager reads
    }
    // Gives the context a query-ready course world of the builder's lane.
    void course() {
        test_support::CourseWorldFixture fixture;
        fixture.admit(0, test_support::flat_and_sloped_lane());
        c.game_mode.world = std::move(fixture.world);
    }
};

// A frame over the rig's context, as the entries build theirs.
struct HandFrame {
    Frame frame;
    explicit HandFrame(Rig& rig) : frame(rig.c, rig.world, rig.stack) { build_frame(frame); }
    std::uint64_t user() { return reinterpret_cast<std::uintptr_t>(&frame); }
    void game(std::uint32_t address) { game_service(user(), address, 0); }
    void common(std::uint32_t address) { common_service(user(), address, 0); }
};

TEST(PlayerCarRunner, ChildRowsAnswerMissOrLatch) {
    // Children that answer without touching the world's fault or misses.
    struct Row {
        std::uint32_t address;
        bool game;
    };
    const Row quiet[] = {{0x409EF0, true}, {0x40A010, true}, {0x43F9C0, true}, {0x43F9F0, true},
                         {0x44FF10, true}, {0x45C440, true}, {0x55A930, true}, {0x4A2EE0, true},
                         {0x4962A0, false}, {0x49B2D0, false}, {0x46EB40, false}, {0x4A63C0, false}};
    for (const Row& r : quiet) {
        Rig rig;
        HandFrame h(rig);
        if (r.game)
            h.game(r.address);
        else
            h.common(r.address);
        EXPECT_FALSE(h.frame.latched) << std::hex << r.address << " " << rig.world.fault_message;
        EXPECT_TRUE(rig.world.misses.empty()) << std::hex << r.address;
    }

    // Soft misses: the address counted, the run goes on.
    const struct Miss {
        std::uint32_t address;
        std::uint32_t counted;
    } misses[] = {{0x46C390, 0x4FB870}};
    for (const Miss& m : misses) {
        Rig rig;
        HandFrame h(rig);
        h.game(m.address);
        EXPECT_FALSE(h.frame.latched);
        EXPECT_EQ(rig.world.misses[m.counted], 1u) << std::hex << m.address;
    }

    // Latches with their texts.
    const struct Latch {
        std::uint32_t address;
        bool game;
        const char* text;
    } latches[] = {
        {0x123456, true, "unknown GamePlCar child"},
        {0x123456, false, "unknown CommonPlCar child"},
        {0x502C90, true, "no driving data"},
        {0x457770, true, "457770 LAN progress (race traffic latched)"},
    };
    for (const Latch& l : latches) {
        Rig rig;
        HandFrame h(rig);
        if (l.game)
            h.game(l.address);
        else
            h.common(l.address);
        EXPECT_TRUE(h.frame.latched);
        EXPECT_EQ(rig.world.fault_address, l.address);
        EXPECT_EQ(rig.world.fault_message, l.text);
    }
}

TEST(PlayerCarRunner, FirstFaultIsKeptAndLaterChildrenDoNothing) {
    Rig rig;
    HandFrame h(rig);
    h.game(0x123456);
    h.game(0x502C90);       // would latch "no driving data"
    h.common(0x654321);     // would latch "unknown CommonPlCar child"
    h.game(0x46C390);       // would count a miss
    rig.c.frontend.event.pause_byte = 1;
    h.game(0x43F9F0);       // would report the pause byte
    EXPECT_EQ(rig.world.fault_address, 0x123456u);
    EXPECT_EQ(rig.world.fault_message, "unknown GamePlCar child");
    EXPECT_TRUE(rig.world.misses.empty());
    EXPECT_EQ(h.frame.parent_inputs.paused, 0);
}

TEST(PlayerCarRunner, TranslationTwiceFromTheCarThenFromThePoint) {
    Rig rig;
    HandFrame h(rig);
    rig.car().putf(0x14, 1.0f);
    rig.car().putf(0x18, 2.0f);
    rig.car().putf(0x1C, 3.0f);
    rig.physical().putf(0x220, 10.0f);
    rig.physical().putf(0x224, 20.0f);
    rig.physical().putf(0x228, 30.0f);
    h.game(0x409EF0);
    h.game(0x40A270);
    const Bytes current(rig.arena.data() + 64, 64);
    EXPECT_EQ(current.f32(48), 1.0f);
    EXPECT_EQ(current.f32(56), 3.0f);
    h.game(0x40A7D0);  // the point through the matrix translated by (1, 2, 3)
    EXPECT_EQ(h.frame.point.x, 11.0f);
    EXPECT_EQ(h.frame.point.z, 33.0f);
    h.game(0x40A270);
    EXPECT_EQ(current.f32(48), 11.0f);
    EXPECT_EQ(current.f32(52), 22.0f);
    EXPECT_EQ(h.frame.translation_count, 2u);
    {
        // The current matrix into the physical work's +16, its 64 bytes
        // alone.
        const ContextDiff d(rig.c);
        h.game(0x40A0D0);
        EXPECT_EQ(rig.physical().f32(16 + 48), 11.0f);
        EXPECT_TRUE(d.wrote(GuestWrites().bytes(0x82E7F0 + 16, std::vector<std::uint8_t>(current.data, current.data + 64))));
    }
    EXPECT_FALSE(h.frame.latched);
}

TEST(PlayerCarRunner, LaneSelectorsAndSnapshot) {
    for (bool bit23 : {false, true}) {
        Rig rig;
        rig.world.lane_selectors.fill(7);
        rig.car().put32(0x5C, 2);
        rig.car().put32(4, bit23 ? 1u << 23 : 0);
        rig.physical().put32(600 + 48, 0xBEEF);
        HandFrame h(rig);
        h.game(0x43CC20);
        for (std::size_t k = 0; k < 18; ++k)
            EXPECT_EQ(rig.world.lane_selectors[k], k == 15 ? 7u : k == 16 ? 0u : 2u) << k;
        EXPECT_EQ(h.frame.snapshot_flag, bit23 ? 1 : 0);
        EXPECT_EQ(Bytes(h.frame.snapshot.data(), 2304).u32(600 + 48), bit23 ? 0xBEEFu : 0u);
    }
}

TEST(PlayerCarRunner, ControlBeforeTheCourseWorldLatchesTheEntry) {
    Rig rig;
    EXPECT_FALSE(race_player_car_control_4a8330(rig.c, rig.stack));
    EXPECT_EQ(rig.world.fault_address, 0x4A8330u);
    EXPECT_EQ(rig.world.fault_message, "collision world transform not initialized");
    EXPECT_EQ(rig.world.run_count, 1u);
}

TEST(PlayerCarRunner, ControlRunWithoutDrivingDataLatchesItsChild) {
    Rig rig;
    rig.course();
    rig.world.course_end_word = 0;
    rig.car().put32(4, 1u << 23);
    put16(rig.physical(), 600 + 48, 0x1234);  // restored only when nothing latched
    EXPECT_FALSE(race_player_car_control_4a8330(rig.c, rig.stack));
    EXPECT_EQ(rig.world.fault_address, 0x502C90u);
    EXPECT_EQ(rig.world.fault_message, "no driving data");
    EXPECT_EQ(rig.world.run_count, 1u);
    EXPECT_EQ(rig.world.course_end_word, 1u);  // the lane's course end plus one, kept after the fault
}

// The control runs on the renderer's matrix stack: one that stops
// part-way (here in the driving control, with pushes of the children it
// ran and pops of those it skipped) hands the stack back as it found it.
TEST(PlayerCarRunner, AStoppedControlLeavesTheMatrixStackAsItFoundIt) {
    struct Case {
        const char* name;
        bool (*control)(NativeRuntimeContext&, driving::PcMatrixStack&);
    };
    for (const Case c : {Case{"4A8330", &race_player_car_control_4a8330}, Case{"475720", &race_player_car_pas_475720}}) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.course();
        driving::pc_matrix_push(rig.stack);
        const std::int64_t offset = rig.stack.offset;
        const std::int32_t depth = rig.stack.depth;
        EXPECT_FALSE(c.control(rig.c, rig.stack));
        EXPECT_NE(rig.world.fault_address, 0u);
        EXPECT_EQ(rig.stack.offset, offset);
        EXPECT_EQ(rig.stack.depth, depth);
    }
}

TEST(PlayerCarRunner, DisplayMatrixRefusesWhileSlotSixIsActive) {
    Rig rig;
    rig.c.events.slots[6].flags = 2;
    HandFrame h(rig);
    h.common(0x4A2650);
    EXPECT_EQ(rig.world.fault_address, 0x4A2650u);
    EXPECT_EQ(rig.world.fault_message, "4B5FD0 needs the active AUTOSCENE work 799CA0");
}

TEST(PlayerCarRunner, ReverseCarModels) {
    for (std::uint8_t model : {29, 30}) {
        Rig rig;
        rig.car().put32(500, 50);
        rig.c.frontend.g_7804b0[17] = model;
        HandFrame h(rig);
        const ContextDiff d(rig.c);
        h.common(0x4A2910);
        EXPECT_EQ(h.frame.latched, model == 30) << int(model);
        if (model == 30) {
            EXPECT_EQ(rig.world.fault_message, "4866C0 model outside the constructor table");
            EXPECT_TRUE(d.wrote(GuestWrites()));  // refused before anything is stored
        }
    }
}

TEST(PlayerCarRunner, SlipstreamMissesAnActiveSlotAwayFromItsWork) {
    Rig rig;
    rig.c.events.slots[9 + 3].flags = 2;
    rig.c.events.slots[9 + 3].argument = 0x7815A0;  // slot 3's work is 0x7815A0 + 3 x 4,336
    HandFrame h(rig);
    const ContextDiff d(rig.c);
    h.game(0x4A4D20);
    EXPECT_TRUE(d.wrote(GuestWrites()));  // a miss writes no guest byte
    EXPECT_FALSE(h.frame.latched);
    EXPECT_EQ(rig.world.misses[0x4A4D20], 1u);

    Rig placed;
    placed.c.events.slots[9 + 3].flags = 2;
    placed.c.events.slots[9 + 3].argument = 0x7815A0 + 3 * 4336;
    HandFrame p(placed);
    p.game(0x4A4D20);
    EXPECT_FALSE(p.frame.latched) << placed.world.fault_message;
    EXPECT_TRUE(placed.world.misses.empty());

    // At its work, but the works end inside it: a miss, not a read past
    // them; ending at the work's last byte is enough.
    for (const std::size_t works : {std::size_t{4 * 4336 - 1}, std::size_t{4 * 4336}}) {
        Rig cut;
        cut.c.events.slots[9 + 3].flags = 2;
        cut.c.events.slots[9 + 3].argument = 0x7815A0 + 3 * 4336;
        cut.c.race.manager.car_works.resize(works);
        HandFrame h(cut);
        h.game(0x4A4D20);
        EXPECT_FALSE(h.frame.latched) << cut.world.fault_message;
        EXPECT_EQ(cut.world.misses[0x4A4D20], works < 4 * 4336 ? 1u : 0u) << works;
    }
}

// The rank comes from the LAN (which a bare context refuses, latching the
// child) only in a running race (mode 16) of the LAN kinds 3 and 4.
TEST(PlayerCarRunner, RankAsksTheLanOnlyInARunningLanRace) {
    const struct Row {
        std::uint32_t mode, kind;
        bool lan;
    } rows[] = {{16, 3, true}, {16, 4, true}, {15, 3, false}, {17, 4, false}, {16, 2, false}, {16, 5, false}};
    for (const Row& r : rows) {
        Rig rig;
        rig.c.mode.current = r.mode;
        rig.c.frontend.event.race_variant = r.kind;
        HandFrame h(rig);
        h.game(0x45A2B0);
        EXPECT_EQ(h.frame.latched, r.lan) << r.mode << " " << r.kind << " " << rig.world.fault_message;
        if (r.lan) {
            EXPECT_EQ(rig.world.fault_address, 0x45A2B0u);
            EXPECT_EQ(rig.world.fault_message, "45A2B0 LAN rank (race traffic latched)");
        }
    }
}

// A passenger-mode run over a hand-built frame, its private map extended by
// a model table (robot tables stand in for the image's) whose model 2 has
// wheel radii 0.3, 0.4, 0.5 and 0.6.
struct PasRig {
    Rig rig;
    std::unique_ptr<HandFrame> hand;
    std::unique_ptr<PasRun> run;
    std::array<std::uint8_t, 4 * 30> models{};
    std::array<std::uint8_t, 300> record{};
    explicit PasRig(bool course = true) {
        if (course) rig.course();
        hand = std::make_unique<HandFrame>(rig);
        run = std::make_unique<PasRun>(hand->frame);
        Bytes(models.data(), models.size()).put32(8, 0x600000);
        for (std::uint32_t k = 0; k < 4; ++k) Bytes(record.data(), record.size()).putf(156 + 32 * k, 0.3f + 0.1f * k);
        run->map.map(0x5B2F68, models.data(), models.size());
        run->map.map(0x600000, record.data(), record.size());
        Bytes car = rig.car();
        car.put32(17, 2);
        for (std::uint32_t i = 0; i < 16; ++i) car.putf(176 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        car.putf(176 + 48, 0.0f), car.putf(176 + 52, 0.5f), car.putf(176 + 56, -2.0f);  // the body at (0, 0.5, -2)
        for (std::uint32_t k = 0; k < 4; ++k) {
            car.putf(304 + 12 * k, k % 2 == 0 ? -1.0f : 1.0f);
            car.putf(312 + 12 * k, k < 2 ? -1.0f : 1.0f);
        }
    }
    std::uint64_t user() { return reinterpret_cast<std::uintptr_t>(run.get()); }
    void call(std::uint32_t address, std::uint32_t argument = 0xFFFFFFFF) { pas_service(user(), address, argument); }
    Bytes inputs() { return Bytes(run->inputs.data(), run->inputs.size()); }
};

std::string refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(PlayerCarRunner, PassengerModePrivateMap) {
    PasRig p(false);
    p.rig.c.mission_events.camera_override.bytes[20] = 12;
    PasRun run(p.hand->frame);
    EXPECT_EQ(run.map.u32(0x799D18), 0x7804B0u);
    EXPECT_EQ(run.map.u8(0x82E7D4), 12u);
    EXPECT_THROW(run.map.put8(0x82E7D4, 1), std::logic_error);
    p.rig.car().put32(0x100, 0xABCD);
    EXPECT_EQ(run.map.u32(0x7804B0 + 0x100), 0xABCDu);
    p.rig.physical().put32(0x248, 0x1234);
    EXPECT_EQ(run.map.u32(0x82E7F0 + 0x248), 0x1234u);
    EXPECT_EQ(run.map.u32(PasRun::kScratch + 0x30), 0x7804B0u);  // the ground status starts as the car
    EXPECT_NO_THROW(run.map.u32(0x5B2F68));  // the robots' tables are lent
}

// Each passenger-mode child: the goal script byte, the matrices of the goal
// pose, and the wheel placement: point, ground height, radius and normal.
TEST(PlayerCarRunner, PassengerModeCallServiceAnswers) {
    PasRig p;
    p.rig.c.mission_events.camera_override.bytes[20] = 20;
    p.call(0x4872F0);
    EXPECT_EQ(p.run->inputs[0], 20u);

    p.call(0x409F30);
    p.call(0x40A0D0);
    p.call(0x40A010);
    for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(p.rig.car().f32(240 + 4 * i), i % 5 == 0 ? 1.0f : 0.0f) << i;

    p.call(0x409F90);
    for (std::uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const std::size_t g = 48 * k;
        p.call(0x40A7D0, k);
        EXPECT_EQ(p.inputs().f32(g + 4), k % 2 == 0 ? -1.0f : 1.0f);
        EXPECT_EQ(p.inputs().f32(g + 8), 0.5f);
        EXPECT_EQ(p.inputs().f32(g + 12), k < 2 ? -3.0f : -1.0f);
        p.call(0x43EB60, k);
        EXPECT_EQ(p.inputs().f32(g + 16), 0.0f);  // the flat runs lie at height 0
        EXPECT_NE(p.inputs().u32(g + 24), 1u);    // ground found
        p.call(0x46BBF0, k);
        EXPECT_EQ(p.inputs().f32(g + 32), 0.3f + 0.1f * k);
        p.call(0x43D390, k);
        EXPECT_EQ(p.inputs().f32(g + 40), 0.0f);
        EXPECT_EQ(p.inputs().f32(g + 44), 1.0f);
        EXPECT_EQ(p.rig.physical().f32(600 + 244 * k + 116), 1.0f);
    }
    p.call(0x40A010);
    EXPECT_FALSE(p.hand->frame.latched) << p.rig.world.fault_message;

    for (std::uint32_t answered : {0x4A2EE0u, 0x4A4710u, 0x4A2650u, 0x4755C0u}) {
        PasRig q;
        q.call(answered);
        EXPECT_FALSE(q.hand->frame.latched) << std::hex << answered << " " << q.rig.world.fault_message;
    }
}

TEST(PlayerCarRunner, PassengerModeRefusals) {
    PasRig p;
    const struct {
        const char* name;
        std::function<void(PasRig&)> run;
        const char* text;
    } rows[] = {
        {"a child it does not know", [](PasRig& r) { r.call(0x4A2910); }, "unknown PasPlCar child"},
        {"a fifth wheel", [](PasRig& r) { r.call(0x43EB60, 4); }, "unknown PasPlCar child"},
        {"a special output word",
         [](PasRig& r) {
             pas_ground_43eb60(*r.run, {1024, PasRun::kScratch + 0x14, PasRun::kScratch + 0x40, 1, PasRun::kScratch + 0x30});
         },
         "43EB60 special output"},
        {"a fifth course type",
         [](PasRig& r) { pas_ground_normal_43d390(*r.run, 0, 4, PasRun::kScratch + 0x40); },
         "43D390 course type"},
        {"the normal of a car on lane 4",
         [](PasRig& r) {
             r.rig.car().put32(92, 4);
             r.call(0x43D390, 0);
         },
         "43D390 course type"},
    };
    for (const auto& row : rows) EXPECT_EQ(refusal([&] { row.run(p); }), row.text) << row.name;

    // The whole run: the refusal leaves the control and latches the entry.
    Rig rig;
    rig.course();
    rig.car().put32(92, 4);
    rig.c.mission_events.camera_override.bytes[20] = 20;
    EXPECT_FALSE(race_player_car_pas_475720(rig.c, rig.stack));
    EXPECT_EQ(rig.world.fault_address, 0x475720u);
    EXPECT_NE(rig.world.fault_message, "unknown PasPlCar child");
    EXPECT_EQ(rig.world.run_count, 1u);
    EXPECT_EQ((rig.car().u32(4) >> 23) & 1, 1u);

    // The nested control fails (no course world): the PAS frame latches.
    PasRig bare(false);
    bare.call(0x4A8330, 0);
    EXPECT_TRUE(bare.hand->frame.latched);
    EXPECT_EQ(bare.rig.world.fault_address, 0x4A8330u);
    EXPECT_EQ(bare.rig.world.fault_message, "GamePlCar_Ctrl under PasPlCar");
    EXPECT_EQ(bare.rig.world.run_count, 1u);  // the nested run's own
}

// The goal pose over the whole passenger-mode control: the second matrix
// at identity, the four wheels set on the ground with their radii.
TEST(PlayerCarRunner, PassengerModeGoalPosePlacesTheWheels) {
    PasRig p;
    p.rig.c.mission_events.camera_override.bytes[20] = 20;
    Bytes car = p.rig.car();
    car.putf(0x14, 0.0f), car.putf(0x18, 0.5f), car.putf(0x1C, -2.0f);
    const Bytes wheels[4] = {p.hand->frame.wheels[0].sub(0, 240), p.hand->frame.wheels[1].sub(0, 240),
                             p.hand->frame.wheels[2].sub(0, 240), p.hand->frame.wheels[3].sub(0, 240)};
    constexpr std::uint32_t kCar = 0x7804B0, kWheels = 0x82E7F0 + 600;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        for (std::uint32_t i = 0; i < 16; ++i) car.putf(240 + 4 * i, 7.0f);
        // The wheel points stand 0.05 above the body each frame, so no
        // wheel's height is already where its radius puts it.
        for (std::uint32_t k = 0; k < 4; ++k) car.putf(308 + 12 * k, 0.05f);
        // The wheels and their ground words hold a pattern, so each placed
        // field shows, its zeros too, and a store beside one.
        for (std::size_t at = 600; at < 600 + 4 * 244; ++at) p.rig.c.frontend.g_82e7f0.at(at) = 0xA5;
        for (std::uint32_t k = 0; k < 4; ++k) car.put32(588 + 4 * k, 0xC3C3C3C3u);
        std::array<float, 4> before{};
        for (std::uint32_t k = 0; k < 4; ++k) before[k] = car.f32(308 + 12 * k);
        const ContextDiff d(p.rig.c);
        driving::pas_pl_car_ctrl_475720(car, wheels, p.inputs(), {p.user(), pas_service});
        ASSERT_FALSE(p.hand->frame.latched) << p.rig.world.fault_message;
        GuestWrites w;
        // The second matrix at identity.
        for (std::uint32_t i = 0; i < 16; ++i) w.f32(kCar + 240 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        if (frame == 0) {
            w.u8(kCar + 6, 0x80);  // flag bit 23
            // The save's previous-tick position, the position (0, 0.5, -2),
            // and the display matrix's blended position, the body's.
            w.f32(kCar + 368, 0.5f).f32(kCar + 372, -2.0f);
            w.f32(kCar + 3372, 0.5f).f32(kCar + 3376, -2.0f);
        }
        for (std::uint32_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const std::uint32_t g = 48 * k, wheel = kWheels + 244 * k;
            EXPECT_EQ(car.u32(588 + 4 * k), p.inputs().u32(g + 24));
            EXPECT_NE(p.inputs().u32(g + 24), 1u);  // ground found: the wheel is placed
            // The point's height grows by radius + ground - its world height.
            const float world_y = p.inputs().f32(g + 8);
            EXPECT_FLOAT_EQ(car.f32(308 + 12 * k), before[k] + ((0.3f + 0.1f * k) - world_y));
            w.u32(wheel + 16, p.inputs().u32(g + 20))
                .u32(kCar + 588 + 4 * k, p.inputs().u32(g + 24))
                .f32(wheel + 60, 0.0f)  // the flat ground's height
                .f32(wheel + 224, 0.0f)
                .f32(wheel + 228, 1.0f)
                .u16(wheel + 238, 0)
                .f32(wheel + 112, 0.0f)  // the ground's normal, straight up
                .f32(wheel + 116, 1.0f)
                .f32(wheel + 120, 0.0f)
                .f32(kCar + 308 + 12 * k, car.f32(308 + 12 * k));
        }
        EXPECT_TRUE(d.wrote(w));
    }
}

// A run whose car flag bit 23 is set after the control gets its wheels'
// rolling words from the snapshot, zero when 0x43CC20 took none.
TEST(PlayerCarRunner, WheelWordsComeBackFromAZeroedSnapshot) {
    for (bool bit23 : {false, true}) {
        Rig rig;
        HandFrame h(rig);
        // The wheels' bytes hold a pattern, so a stray store of the
        // snapshot's zeros beside the words shows.
        for (std::size_t at = 600; at < 600 + 4 * 244; ++at) rig.c.frontend.g_82e7f0.at(at) = 0xA5;
        for (std::size_t k = 0; k < 4; ++k) rig.physical().put32(600 + 244 * k + 48, 0x22221111u);
        rig.car().put32(4, bit23 ? 1u << 23 : 0);
        const ContextDiff d(rig.c);
        restore_wheel_words(h.frame);
        // The front wheels take the snapshot's word, the rear ones its low
        // half only; nothing else of the physical work or the car moves.
        GuestWrites w;
        if (bit23)
            for (std::uint32_t k = 0; k < 4; ++k) {
                const std::uint32_t at = 0x82E7F0 + 600 + 244 * k + 48;
                if (k < 2)
                    w.u32(at, 0);
                else
                    w.u16(at, 0);
            }
        EXPECT_TRUE(d.wrote(w)) << bit23;
    }
}

// Mode 16 holds the car once the counter passes 60: car flag bit 3 set,
// the physical work's first word 0. The mode word plays no part. The
// step's whole difference up to the car-to-car collision, which latches
// without the executable tables: the hold, the previous body state (the first
// 240 bytes copied to +240), the force work's flag (car +0x224), the rear
// grip factor (car +0xD38), each wheel's +40, and the stage-property cache (the car's stage
// key 0 and no stage: the pair 0, 0). The body children's results on the
// rig's zero parameters (no mass: not-a-number) are the routines' own, so
// they are named as the ranges they fill: the motion state +80..+139 and
// the last torque +568..+579.
TEST(PlayerCarRunner, ClutchHoldCountsTheWordOf49B2D0) {
    constexpr std::uint32_t kCar = 0x7804B0, kPhysical = 0x82E7F0;
    for (std::uint16_t counter : {60, 61}) {
        SCOPED_TRACE(counter);
        Rig rig;
        rig.c.mode.current = 16;
        rig.c.frontend.event.race_variant = 61;
        rig.c.race_area_inputs.word_49b2d0 = counter;
        const bool held = counter > 60;
        // The stage-property cache as a run before this one left it.
        rig.c.game_mode.course.word_a = 0x11223344u;
        rig.c.game_mode.course.word_b = 0x55667788u;
        // The physical work's first word apart from both of its answers.
        rig.physical().put32(0, 0xA5A5A5A5u);
        // Each wheel's +40 apart from what the step gives it, the two axles'
        // parameter rows apart from each other, and the last words of the
        // body state apart from their previous copy.
        for (std::size_t k = 0; k < 4; ++k) rig.physical().put32(600 + 244 * k + 40, 0xA5A5A5A5u);
        const Bytes params(rig.c.car_events.vehicle_data.data(), rig.c.car_events.vehicle_data.size());
        params.putf(1368, 0.25f);
        params.putf(1444, 0.75f);
        for (std::size_t o = 216; o < 240; o += 4) rig.physical().put32(o, 0x11111111u * std::uint32_t(o / 4 - 53));
        HandFrame h(rig);
        const ContextDiff d(rig.c);
        h.game(0x4A8100);
        // The rig has no executable tables: the car-to-car collision child
        // latches, and no child after it runs.
        EXPECT_TRUE(h.frame.latched);
        EXPECT_EQ(rig.world.fault_address, 0x519830u);
        EXPECT_EQ(rig.world.fault_message, "EXE table outside the embedded ranges");
        const Bytes p = rig.physical();
        const auto now = [&](std::size_t from, std::size_t to) {
            return std::vector<std::uint8_t>(p.data + from, p.data + to);
        };
        GuestWrites w;
        if (held) w.u32(kCar + 4, 8u);  // the rig's flag word was 0
        w.u32(kPhysical, held ? 0u : 1u);
        w.bytes(kPhysical + 240, now(0, 240));
        w.f32(kCar + 0x224, 1.0f).f32(kCar + 0xD38, 1.0f);
        w.u32(0x635F2C, rig.car().u32(104)).u32(0x635F30, 0);
        w.bytes(kPhysical + 80, now(80, 140)).bytes(kPhysical + 568, now(568, 580));
        // Each wheel's +40: its +8 less the parameter row of its axle.
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::uint32_t wheel = 600 + 244 * k;
            w.f32(kPhysical + wheel + 40, p.f32(wheel + 8) - h.frame.params.f32(k < 2 ? 1368 : 1444));
        }
        EXPECT_TRUE(d.wrote(w));
        EXPECT_EQ((rig.car().u32(4) >> 3) & 1, held ? 1u : 0u);
        EXPECT_EQ(rig.physical().u32(0), held ? 0u : 1u);
    }
}

TEST(PlayerCarRunner, ArcadePlacesTheCarThenLatchesATrafficRefusal) {
    Rig rig;  // no course data: the arcade still runs, on empty tables
    put16(rig.car(), 0x2E, 0xFFF0);
    rig.car().put32(4, 0xFFFFFFFF);
    rig.car().putf(0x300, -150.0f);
    rig.car().put32(0x320, 2);
    // Both positions and the saved angle hold other values, so every
    // placed word shows, the zeros too.
    for (const std::size_t at : {0x14, 0x18, 0x1C, 0x16C, 0x170, 0x174}) rig.car().putf(at, 7.0f + at);
    put16(rig.car(), 0x17E, 0x5A5A);
    rig.car().put32(0x180, 0xA5A5A5A5u);  // a store of the angle a word long shows
    const ContextDiff d(rig.c);
    EXPECT_FALSE(race_player_car_arcade_475670(rig.c, rig.stack));
    // The placement, then nothing more: the refused traffic call stops the
    // body before any child.
    const std::uint32_t car = 0x7804B0;
    EXPECT_TRUE(d.wrote(GuestWrites()
                            .f32(car + 0x14, 0.0f)
                            .f32(car + 0x18, 2.5f)
                            .f32(car + 0x1C, -11.0f)
                            .f32(car + 0x16C, 0.0f)
                            .f32(car + 0x170, 2.5f)
                            .f32(car + 0x174, -11.0f)
                            .u16(car + 0x17E, 0xFFF0)
                            .u16(car + 0x2E, static_cast<std::uint16_t>(0xFFF0 + 100))
                            .u32(car + 4, 0xFFFDFFFFu)));
    EXPECT_EQ(rig.world.fault_address, 0x504E70u);
    EXPECT_FALSE(rig.world.fault_message.empty());
}

struct TrafficFake {
    std::vector<std::uint32_t> asked;
    std::uint32_t placed = 0;   // 0x46E4B0's answer
    std::uint32_t refused = 0;  // the routine the traffic refuses
};
TrafficFake* traffic_fake = nullptr;

bool fake_traffic(NativeRuntimeContext&, std::uint32_t x86, std::uint32_t argument, driving::PcMatrixStack&,
                  std::uint32_t& out, std::string& error) {
    EXPECT_EQ(argument, 0x7804B0u);
    traffic_fake->asked.push_back(x86);
    if (x86 == traffic_fake->refused) {
        error = "traffic refused";
        return false;
    }
    out = x86 == 0x46E4B0 ? traffic_fake->placed : 0;
    return true;
}

// The arcade placement asks the traffic to place the car on the road
// (0x46E4B0) unless it stands on lane 0 far behind the start (+0x300 below
// -100) with its count above 1; 0x46E740 follows unless that placed it.
TEST(PlayerCarRunner, ArcadePlacementPathsByLaneAndStartDistance) {
    const struct {
        const char* name;
        std::uint32_t lane;
        float behind;
        std::uint32_t count;
        std::uint32_t placed, refused;
        std::vector<std::uint32_t> asked;
    } rows[] = {
        {"-150.0 and 2: only 46E740", 0, -150.0f, 2, 0, 0, {0x504E70, 0x46E740}},
        {"-50.0: both", 0, -50.0f, 2, 0, 0, {0x504E70, 0x46E4B0, 0x46E740}},
        {"-150.0 and 1: both", 0, -150.0f, 1, 0, 0, {0x504E70, 0x46E4B0, 0x46E740}},
        {"placed by 46E4B0", 0, -50.0f, 2, 1, 0, {0x504E70, 0x46E4B0}},
        {"lane 1", 1, -50.0f, 2, 0, 0, {0x504E70, 0x46E740}},
        {"46E4B0 refused", 0, -50.0f, 2, 0, 0x46E4B0, {0x504E70, 0x46E4B0}},
        {"46E740 refused", 1, -50.0f, 2, 0, 0x46E740, {0x504E70, 0x46E740}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        TrafficFake fake;
        fake.placed = row.placed;
        fake.refused = row.refused;
        traffic_fake = &fake;
        rig.car().put32(0x5C, row.lane);
        rig.car().putf(0x300, row.behind);
        rig.car().put32(0x320, row.count);
        const bool ok = arcade_475670_body(rig.c, rig.stack, fake_traffic);
        EXPECT_EQ(fake.asked, row.asked);
        if (row.refused != 0) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(rig.world.fault_address, row.refused);
            EXPECT_EQ(rig.world.fault_message, "traffic refused");
            EXPECT_EQ(rig.world.run_count, 0u);
        } else {
            EXPECT_EQ(rig.world.run_count, 1u);
        }
        traffic_fake = nullptr;
    }
}

TEST(PlayerCarRunner, RaceReadyReadsTheRacesRecordInALanRaceOnly) {
    std::vector<std::uint8_t> races(32 + 68 * 2);
    Bytes(races.data(), races.size()).put32(24, 32);
    Bytes(races.data(), races.size()).put32(32 + 68 + 16, 5);  // race 1's flag
    const struct Row {
        const char* name;
        std::uint32_t mode;
        std::uint32_t network_record;
        std::int32_t index;
        bool view;
        bool want;
        const char* error;
        std::uint32_t offset = 32;  // the records' offset word at +24
        std::size_t view_bytes = 0;  // the view's length; 0: the whole file
    } rows[] = {
        {"not a LAN race", 3, 0, 1, true, false, nullptr},
        {"the offset word unreadable", 4, 0, 1, true, false, nullptr, 32, 24},
        {"a records offset past the address space", 4, 0, 1, true, false, "4963E0 record outside the Races view",
         0xFFFFFFF0u},
        {"race 1", 4, 0, 1, true, true, nullptr},
        {"race 0", 4, 0, 0, true, false, nullptr},
        {"no race", 4, 0, -1, true, false, nullptr},
        {"no races view", 4, 0, 1, false, false, nullptr},
        {"race 2 past the races", 4, 0, 2, true, false, "4963E0 record outside the Races view"},
        {"network record without race-end mirror", 4, 0x84A208, 1, true, false, nullptr},
        {"network record's flag at the block's last word", 4, 0x84A9FC - 16, 1, true, false, nullptr},
        {"network record past the block", 4, 0x84A9FD - 16, 1, true, false, "4963E0 network record outside 84A208.."},
        {"network record before the block", 4, 0x84A1DC, 1, true, false, "4963E0 network record outside 84A208.."},
    };
    for (const Row& r : rows) {
        Rig rig;
        rig.c.frontend.event.race_variant = r.mode;
        rig.c.mission_events.network_record = r.network_record;
        rig.c.scene_world.start_words.mission_race_index = r.index;
        Bytes(races.data(), races.size()).put32(24, r.offset);
        if (r.view) {
            rig.c.races.view.add(0x30000000, races.data(), r.view_bytes != 0 ? r.view_bytes : races.size());
            rig.c.races.view_ready = 1;
        }
        if (r.error != nullptr) {
            try {
                race_ready_4963e0(rig.c);
                ADD_FAILURE() << r.name;
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), r.error) << r.name;
            }
        } else {
            EXPECT_EQ(race_ready_4963e0(rig.c), r.want) << r.name;
        }
    }
}

TEST(PlayerCarRunner, ReferencePositionReachesPastTheBlockAbove75Records) {
    // Without network memory no peer answers with status 3 or 4: nothing
    // counts, but the records are still read through the block's view.
    for (std::uint32_t count : {0u, 1u, 75u, 76u, 77u, 0xFFFFFFFFu}) {
        Rig rig;
        Bytes block(rig.world.car_block_7de418.data(), 8192);
        block.put32(0, count);
        for (std::uint32_t i = 0; i < 75; ++i) put16(block, 4 + 108 * i + 90, static_cast<std::uint16_t>(100 + i));
        // The 76th record's identifier and stamp still fit (its position,
        // read only for a counting record, does not); a 77th raises.
        if (count <= 76)
            EXPECT_EQ(reference_position_456bb0(rig.world, 0), 0) << count;
        else
            EXPECT_THROW(reference_position_456bb0(rig.world, 0), std::out_of_range) << count;
    }
}

TEST(PlayerCarRunner, HandicapLatchesTheRacesViewError) {
    Rig rig;
    rig.c.frontend.event.race_variant = 4;
    rig.c.scene_world.start_words.mission_race_index = 9;
    std::vector<std::uint8_t> races(32);
    rig.c.races.view.add(0x30000000, races.data(), races.size());
    rig.c.races.view_ready = 1;
    HandFrame h(rig);
    h.common(0x458E40);
    EXPECT_EQ(rig.world.fault_address, 0x458E40u);
    EXPECT_EQ(rig.world.fault_message, "4963E0 record outside the Races view");
}

TEST(PlayerCarRunner, LeftLaneEntryOffsetIsTakenIn64Bits) {
    const struct Row {
        const char* name;
        std::uint32_t selector;
        std::uint32_t lane;
        std::uint32_t missed;  // 0: answered
    } rows[] = {
        {"no selector: zeroed inputs, no lane looked at", 0xFFFFFFFF, 9, 0},
        {"polygon 0", 0, 0, 0},
        {"lane 4", 0, 4, 0x4A45F0},
        {"x 64 wraps to polygon 1 in 32 bits", 0x04000001, 0, 0x43D1D0},
    };
    for (const Row& r : rows) {
        Rig rig;
        rig.course();
        rig.car().put32(0x230, r.selector);
        rig.car().put32(0x5C, r.lane);
        HandFrame h(rig);
        const ContextDiff d(rig.c);
        h.common(0x4A45F0);
        // A miss writes nothing; an answer writes the offset value +88
        // alone (polygon 0: 0.4 of the way from 0 at this speed; zeroed
        // inputs leave 0 where it was).
        GuestWrites want;
        if (r.missed == 0 && r.selector == 0) want.f32(0x7804B0 + 88, 0.4f);
        EXPECT_TRUE(d.wrote(want)) << r.name;
        EXPECT_FALSE(h.frame.latched) << r.name << ": " << rig.world.fault_message;
        if (r.missed != 0)
            EXPECT_EQ(rig.world.misses[r.missed], 1u) << r.name;
        else
            EXPECT_TRUE(rig.world.misses.empty()) << r.name;
    }
}

// The chicken-driver check over a lane-0 course whose keys are one quad
// each: the car's section (10) and the sections 8 ahead (18) and 8 behind (2)
// each looked up from the hint polygon. Only with all three found does the
// direction of the run 8 ahead (0x1000 off the car's) narrow the rate, which
// the smoothed word then follows down by its step of 0.1 from 1.0.
TEST(PlayerCarRunner, ChickenDriverNeedsAllThreeRunsFound) {
    const struct Row {
        const char* name;
        int missing;  // the key left out of the lane (-1: none)
        float smoothed;
    } rows[] = {
        {"all three found", -1, 0.9f},
        {"the car's own run missing", 10, 1.0f},
        {"the run ahead missing", 18, 1.0f},
        {"the run behind missing", 2, 1.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test_support::CourseLanePlan plan;
        int hint = -1, previous = 0;
        for (int key = 0; key <= 21; ++key) {
            if (key == r.missing) continue;
            test_support::CourseRunPlan run;
            run.quads = 1;
            run.key_step = key - previous;
            previous = key;
            run.direction = key == 18 ? 0x1000 : 0;
            if (key == 10 || (r.missing == 10 && key == 9)) hint = static_cast<int>(plan.runs.size());
            plan.runs.push_back(run);
        }
        Rig rig;
        test_support::CourseWorldFixture fixture;
        fixture.admit(0, plan);
        rig.c.game_mode.world = std::move(fixture.world);
        Bytes car = rig.car();
        car.put32(92, 0);
        put16(car, 100, 10);
        car.puti(448, hint);
        car.putf(3596, 1.0f);
        car.putf(3588, 0.75f);  // the rate: its store of 0 (no samples) shows
        HandFrame h(rig);
        const ContextDiff d(rig.c);
        h.common(0x4A4900);
        ASSERT_FALSE(h.frame.latched) << rig.world.fault_message;
        EXPECT_TRUE(rig.world.misses.empty());
        GuestWrites w;
        w.f32(0x7804B0 + 3588, 0.0f);
        if (r.smoothed != 1.0f) w.f32(0x7804B0 + 3596, r.smoothed);
        EXPECT_TRUE(d.wrote(w));
    }
}

TEST(PlayerCarRunner, SoftMissesOfTheCommonStep) {
    const struct Row {
        std::uint32_t child;
        std::uint32_t missed;
    } rows[] = {{0x4A4900, 0x4A4900}, {0x4A25F0, 0x4AFB60}, {0x4A4010, 0x4A4010}};
    for (const Row& r : rows) {
        Rig rig;
        rig.car().put32(92, 4);  // the chicken driver's lane
        HandFrame h(rig);
        const ContextDiff d(rig.c);
        h.common(r.child);
        EXPECT_TRUE(d.wrote(GuestWrites())) << std::hex << r.child;  // a miss writes no guest byte
        EXPECT_FALSE(h.frame.latched) << rig.world.fault_message;
        EXPECT_EQ(rig.world.misses[r.missed], 1u) << std::hex << r.child;
        // The road offset's exception is kept as the world's fault, unlatched.
        if (r.child == 0x4A4010) { EXPECT_EQ(rig.world.fault_address, 0x4A4010u); }
    }
}

}  // namespace
}  // namespace velora::test_race_core
