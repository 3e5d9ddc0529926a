// The traffic course's race on a runtime context: the bare-frame race's
// set-up moved into the places a runtime context keeps it. The game's
// constants go into a synthetic image (the context lends that range
// read-only from the installed image), the car works into the race
// manager's car works at 0x7815A0, the player's work into the context's,
// the event slots into the context's slots, and every other byte the set-up
// wrote into whatever writable storage the traffic's own map lends at its
// address. Ticks run through the traffic hook and the car callback.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "race/race_traffic.h"
#include "runtime/event_control.h"
#include "runtime/native_runtime_context.h"
#include "support/course_builder.h"
#include "tests/vehicle/driving_pack.h"
#include "support/synthetic_image.h"
#include "support/traffic_race.h"
#include "traffic/traffic_frame.h"

namespace velora::test_support {

struct TrafficContextRace {
    using u32 = std::uint32_t;
    static constexpr u32 kImageFirst = 0x596000, kImageEnd = 0x780100;
    static constexpr u32 kModels = 0x650500, kModelTable = 44 * 68;

    std::unique_ptr<platform::NativeRuntimeContext> owned = std::make_unique<platform::NativeRuntimeContext>();
    platform::NativeRuntimeContext& context = *owned;
    std::array<std::uint8_t, 64 * 16> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    std::string error;
    // The stage record table the race area lends at 0x41000000: one record,
    // of the road piece every car of the set-up stands on.
    std::array<std::uint8_t, 120> stages{};
    // The main road in the context's course world: 680 runs of one unit,
    // keys 0 to 679, three quads 4 wide across; turned half a turn into the
    // world, so the road runs from z 0 toward +z over x -2 to 10, where the
    // set-up's cars drive.
    BuiltCourseLane road;
    // The driving data, whose parameter arena the traffic lends at 0x5E3140.
    platform::DrivingDataPack driving = velora::test_vehicle::default_pack();

    // The bytes of the set-up, read once.
    template <class Race>
    bool load(Race& source) {
        // The default image with the set-up's words over it: a word the
        // set-up left zero keeps the default image's (its own tables),
        // except in the car model table, which is the set-up's whole.
        SyntheticImage image;
        for (const platform::PcRaceMemory::Region& r : source.memory.regions())
            for (std::uint64_t k = 0; k + 4 <= r.length; k += 4) {
                const u32 at = r.base + static_cast<u32>(k);
                if (at < kImageFirst || at + 4 > kImageEnd) continue;
                const u32 word = source.memory.u32(at);
                if (word != 0 || (at >= kModels && at < kModels + kModelTable)) image.put32(at, word);
            }
        const bool installed = platform::exe_image_loaded() ? replace_synthetic_image(image.bytes, &error)
                                                            : install_synthetic_image(image.bytes, synthetic_identity(image.bytes), &error);
        if (!installed) return false;

        platform::NativeRuntimeContext& c = context;
        c.frontend.event.race_variant = source.memory.u32(0x780258);
        c.mode.current = source.memory.u32(0x78026C);
        c.race.work.assign(4336, 0);
        c.race.manager.car_works.assign(23 * 4336, 0);
        for (u32 slot = 0; slot < 410; ++slot) {
            driving::PcEventSlot& s = c.events.slots[slot];
            s.argument = source.memory.u32(0x799B30 + 60 * slot + 8);
            s.flags = source.memory.u8(0x79FB48 + slot);
            if (slot > 8 && slot < 32) {
                s.init = 0x4704A0;
                s.control = 0x47E780;
                s.destructor = 0x470560;
            }
        }
        CourseLanePlan plan;
        plan.left_x = -10.0f;
        CourseRunPlan run;
        run.length = 1.0f;
        plan.runs.assign(680, run);
        road = build_course_lane(plan);
        platform::CourseWorldRuntime& world = c.game_mode.world;
        if (!world.admit_lane(0, road.block.data(), road.block.size(), platform::CourseWorldSourceIdentity{}, &error))
            return false;
        std::array<float, 16> turned{}, identity{};
        for (int i = 0; i < 4; ++i) identity[5 * i] = 1.0f;
        turned = identity;
        turned[0] = -1.0f;
        turned[10] = -1.0f;
        if (!world.set_transform(0, turned, &error) || !world.set_transform(1, identity, &error)) return false;
        platform::NativeRaceTraffic& t = platform::native_race_traffic(c);
        platform::traffic_module::map_memory(c, t);
        for (const platform::PcRaceMemory::Region& r : source.memory.regions())
            for (std::uint64_t k = 0; k < r.length; ++k) {
                const u32 at = r.base + static_cast<u32>(k);
                const platform::PcRaceMemory::Region* to = t.memory.find(at, 1);
                if (to == nullptr || !to->writable) continue;
                to->host[at - to->base] = source.memory.u8(at);
            }
        // The race area lends its own copy of the player's work.
        std::memcpy(c.frontend.g_7804b0.data(), c.race.work.data(), 4336);
        // The counts the traffic map takes from the context at every run.
        platform::set_guest_word(c.mission.g_680ad4, source.memory.u32(0x680AD4));
        c.mission.traffic_complement = source.memory.u32(0x680AD8);
        // The race as the manager has it: the first spawn done, the player's
        // stretch of course loaded, the road table word a mapped zero word,
        // the stage record of the set-up's road piece (level 3).
        platform::set_guest_word(c.race.g_80fb14, 1);
        c.race.manager.variant9_known = 1;  // the word at 0x8421C0: 0, no race of variant 9
        c.race.manager.variant9_state = 0;
        platform::set_guest_word(c.race.g_7d2e80, 10);
        // Every car drives on the pack's well-formed parameter column: the
        // set-up's cars from the start, a car let in through 0x5051D0.
        for (std::uint32_t& column : driving.selectors) column = kWellFormedCarColumn;
        c.game_mode.driving_data = &driving;
        const u32 parameters = 0x5E3140 + 4 * kWellFormedCarColumn;
        for (u32 i = 0; i < 23; ++i)
            driving::Bytes(c.race.manager.car_works.data() + 4336 * i, 4336).put32(0x2B4, parameters);
        driving::Bytes(c.race.work.data(), 4336).put32(0x2B4, parameters);
        // The routine table's kinds of the cars the traffic lets in (85 and
        // 89), as event metadata would give them: here both the traffic
        // car's set-up, control and destructor.
        c.routine_descriptors[85] = {0x4704A0, 0x47E780, 0, 0, 0x470560};
        c.routine_descriptors[89] = {0x4704A0, 0x47E780, 0, 0, 0x470560};
        c.events.slots[387].argument = 0x780280;  // the scene effects' work (day, no tunnel)
        c.events.slots[387].flags = 2;
        const std::int32_t limit = -14000;  // the course's word at 0x7D31D4
        std::memcpy(c.game_mode.course.placement + (0x7D31D4 - 0x7D3190), &limit, 4);
        const u32 road_word = 0x7D2DE0;
        std::memcpy(c.game_mode.course.second_copy + 0x14, &road_word, 4);
        driving::Bytes::store32(stages.data() + 4, source.piece);
        driving::Bytes::store32(stages.data() + 8, source.stage);
        driving::Bytes::store32(stages.data() + 20, road_word);
        driving::PcCourseRuntimeState44d720& course = c.game_mode.course;
        course.loaded = 1;
        course.record_count = 1;
        course.first_index = 0;
        course.records = stages.data();
        course.length = stages.size();
        std::memcpy(course.first_copy, stages.data(), stages.size());
        return true;
    }

    // One tick (a new frame): the manager's control through the hook, then
    // one pass of the event control over the context's slots, whose traffic
    // car routines (a new car's set-up, every running car's control) run
    // through the car callback. Destructors are not the traffic's to run.
    void tick() {
        ++context.frame_number;
        platform::native_race_traffic_hook(context, 0x47EC00, stack);
        driving::PcEventServices services;
        services.user = this;
        services.call = [](void* user, u32 routine, u32, u32) {
            TrafficContextRace& r = *static_cast<TrafficContextRace*>(user);
            if (routine == 0x470560) return;
            if (!platform::native_race_traffic_car_invoke(r.context, routine, r.stack)) ++r.unclaimed;
        };
        driving::event_control_43fab0(context.events, services);
    }
    u32 unclaimed = 0;

    // The player driving on: one course position every 20 ticks, in the
    // player's work as the traffic and the race manager see it.
    void drive(int t) {
        if (t % 20 != 19) return;
        for (std::uint8_t* w : {context.race.work.data(), context.frontend.g_7804b0.data()}) {
            const driving::Bytes player(w, 4336);
            const std::uint16_t at = static_cast<std::uint16_t>(player.u16(100) + 1);
            std::memcpy(w + 100, &at, 2);
            player.putf(28, player.f32(28) + 1.0f);
        }
    }
    platform::NativeRaceTraffic& traffic() { return platform::native_race_traffic(context); }
    std::string status() const { return platform::native_race_traffic_status(context); }
};

}  // namespace velora::test_support
