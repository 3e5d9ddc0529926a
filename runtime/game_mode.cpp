// The running race, game mode 16: its enter (0x499D90) and control
// (0x49C840).
#include "runtime/game_mode.h"

#include <array>
#include <cstring>
#include <exception>
#include <type_traits>

#include "bridge/bytes.h"
#include "bridge/x87.h"
#include "install/course_world_runtime.h"
#include "install/pc_vehicle_control.h"
#include "runtime/course_loading.h"
#include "runtime/event_control.h"
#include "runtime/mode_control.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"

namespace velora::platform {
namespace {

// The event slots a pause mode (15) suspends, as (first slot, count).
constexpr std::array<std::array<u32, 2>, 9> kPausedSlots{{
    {383, 1}, {8, 24}, {397, 1}, {390, 1}, {391, 1}, {386, 1}, {32, 250}, {282, 26}, {362, 21}}};

// Headings tried at every lane point, in this order.
constexpr std::array<float, 4> kHeadings{0.0f, 1.5707964f, -1.5707964f, 3.1415927f};

constexpr u32 kNoToken = 0xFFFFFFFF;
constexpr u32 kLastMode = 36;
constexpr u32 kRoadKind = 4;
constexpr u32 kLanePointBytes = 64;
constexpr float kEyeDistance = 7.0f;
constexpr float kTargetDistance = 10.0f;
constexpr float kTargetHeight = 0.9f;

bool long_timer_kind(u32 kind) { return kind == 4 || kind == 6; }

void clear_placement_flags(NativeGameModeState& g, NativeRaceModeWords& w) {
    g.course_world_ready = 0;
    w.placement.car_placed = 0;
    w.placement.camera_placed = 0;
}

// The start mode's course world is the scene owner's collision world. When
// it is ready the start mode has prepared the course and the enter stops.
bool start_course_ready(NativeRuntimeContext& c) {
    if (!c.scene_world.collision.world.query_ready()) return false;
    c.game_mode.course_world_ready = 1;
    return true;
}

// Header, four collision packs and lane data of the attached world into the
// game mode's own copy. The world is not copyable as a whole; its state is
// public for exactly this.
void copy_attached_world(NativeGameModeState& g) {
    CourseWorldRuntime& to = g.running_world;
    const CourseWorldRuntime& from = g.world;
    to.length_bases = from.length_bases;
    to.lanes = from.lanes;
    to.identities = from.identities;
    to.loaded = from.loaded;
    to.transforms = from.transforms;
    to.transform_set = from.transform_set;
    to.cache = from.cache;
    to.generation = from.generation;
    g.running_collision = g.collision;
    g.running_lanes = g.lanes;
}

// The road contact the placement reads: the first wheel that found ground.
// Its kind is the ground polygon's kind, carried as a bit of the kind mask,
// and the mask itself is the surface word the game keeps.
const VehicleRoadContactWheel* first_contact(const VehicleRoadContactFrame& frame) {
    for (const VehicleRoadContactWheel& w : frame.wheels)
        if (w.hit != 0) return &w;
    return nullptr;
}

void place_camera(const NativeGameModeState& g, NativeRaceModePlacement& p, std::array<float, 3>& eye,
                  std::array<float, 3>& target) {
    const float s = static_cast<float>(driving::x87_sin(driving::X87(p.heading)));
    const float c = static_cast<float>(driving::x87_cos(driving::X87(p.heading)));
    const float h = g.eye_height;
    const std::array<float, 3>& x = p.start_position;
    const std::array<float, 3>& up = g.up;
    // Every product and sum is a single-precision store, in this order.
    eye[0] = x[0] - kEyeDistance * s + up[0] * h;
    eye[1] = x[1] + up[1] * h;
    eye[2] = x[2] + kEyeDistance * c + up[2] * h;
    target[0] = x[0] + kTargetDistance * s + up[0] * kTargetHeight;
    target[1] = x[1] + up[1] * kTargetHeight;
    target[2] = x[2] - kTargetDistance * c + up[2] * kTargetHeight;
}

}  // namespace

bool native_game_mode_race_over_request(std::uint32_t state, std::uint32_t& mode) {
    static constexpr std::array<u32, 5> Requests{19, 20, 19, 22, 21};
    if (state < 1 || state > Requests.size()) return false;
    mode = Requests[state - 1];
    return true;
}

bool native_game_mode_place_car(NativeGameModeState& g, NativeRaceModeWords& w) {
    NativeRaceModePlacement& p = w.placement;
    p.queries = 0;
    if (!g.running_world.lane_loaded(0)) return false;
    const CourseCollisionPack& lane = g.running_world.lane(0);
    // The points are the lane's 64-byte records; only those wholly present
    // in the lane's bytes are read.
    const std::uint64_t first = std::uint64_t{lane.polygon_table_offset} + 4;
    const std::uint64_t present = first <= lane.source.size() ? (lane.source.size() - first) / kLanePointBytes : 0;
    const std::uint64_t count = present < lane.polygon_count ? present : std::uint64_t{lane.polygon_count};
    const driving::Bytes bytes(const_cast<u8*>(lane.source.data()), lane.source.size());

    VehicleRoadContactFrame frame;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = first + kLanePointBytes * i;
        const std::array<float, 3> point{bytes.f32(at + 56), bytes.f32(at + 8) + 0.5f, bytes.f32(at + 60)};
        for (const float heading : kHeadings) {
            ++p.queries;
            if (!sample_vehicle_road_contacts(g.running_world, point, heading, frame)) continue;
            const VehicleRoadContactWheel* contact = first_contact(frame);
            if (contact == nullptr || (contact->kind_mask & (1u << kRoadKind)) == 0) continue;

            const float height = frame.plane_height;
            const std::array<float, 3> normal{frame.normal_x, frame.normal_y, frame.normal_z};
            p.start_position = {point[0], height + 0.02f, point[2]};
            g.up = normal;
            p.heading = heading;
            p.contact_words = {contact->kind_mask, contact->kind_mask};
            if (!initialize_vehicle_pose_filter(g.pose_filter, height, normal)) return false;
            set_pc_vehicle_road_contacts(g.vehicle, frame);
            set_pc_vehicle_world_pose(g.vehicle, p.start_position, heading, true);
            p.output = pc_vehicle_control_output(g.vehicle);
            place_camera(g, p, g.camera_eye, g.camera_target);
            p.car_placed = 1;
            p.camera_placed = 1;
            return true;
        }
    }
    return false;
}

bool native_game_mode_init(NativeRuntimeContext& c) {
    NativeGameModeState& g = c.game_mode;
    NativeRaceModeWords& w = c.race_mode;
    g.token_taken = 0;
    w.entry_mode = c.mode.previous;
    g.running = 1;
    ++g.init_count;

    if (w.entry_mode == 15) {
        for (const auto& [slot, slots] : kPausedSlots) {
            driving::event_resume_440a30(c.events, slot, slots);
            ++w.resume_calls;
            w.resumed_slots += slots;
        }
    } else {
        ++w.enters_without_resume;
    }
    if (!long_timer_kind(g.kind)) {
        ++w.other_kind_count;
        w.other_kind_value = 130;
    }
    if (w.entry_mode == 17 || w.entry_mode == 18) return false;

    ++w.placement_count;
    if (w.entry_mode == 13 && g.loading.loaded_courses != 0) {
        clear_placement_flags(g, w);
        if (start_course_ready(c)) return false;
    } else {
        native_game_load_course(g, 0, 0);
        clear_placement_flags(g, w);
        if (w.entry_mode == 13 && start_course_ready(c)) return false;
    }

    if (g.gameplay_attached == 0) return false;
    clear_placement_flags(g, w);
    w.placement.heading = 0;
    w.placement.contact_words = {};
    w.placement.start_position = {};
    w.placement.output = {};
    w.placement.queries = 0;
    g.eye_height = 3.3f;
    g.pose_filter = VehiclePoseFilterState{0.0f, 1.0f};
    static_assert(std::is_trivially_copyable_v<PcVehicleControlState>);
    std::memset(static_cast<void*>(&g.vehicle), 0, sizeof g.vehicle);
    w.vehicle_scale.fill(1.0f);

    if (g.driving_data == nullptr || !g.world.query_ready()) return false;
    copy_attached_world(g);
    bool configured = false;
    try {
        configured = configure_pc_vehicle_control(g.vehicle, *g.driving_data, 5, 0);
    } catch (const std::exception&) {
        // Driving data the vehicle cannot be built from leaves the car
        // unplaced, as a refused configuration does; the race still runs.
        configured = false;
    }
    if (!configured || !g.running_world.lane_loaded(0)) return false;
    return native_game_mode_place_car(g, w);
}

bool native_game_mode_control(NativeRuntimeContext& c) {
    NativeGameModeState& g = c.game_mode;
    NativeRaceModeWords& w = c.race_mode;
    if (g.running == 0) return false;
    ++g.control_count;

    if (w.countdown <= 0) {
        if (w.timer > 0 && --w.timer == 0) {
            if (guest_word(c.race.g_7d2e88) == 20) {
                w.sound_queue.push_back(519);
                c.sound.unload_4278d0(2);
                u32 end_word = 24;
                switch (g.kind) {
                    case 2: end_word = 22; break;
                    case 4:
                    case 6:
                        w.sound_queue.push_back(34459);
                        c.sound.unload_4278d0(134);
                        end_word = 25;
                        break;
                    case 5: end_word = 23; break;
                    default: break;
                }
                set_guest_word(c.race.g_7d2e80, end_word);
            } else {
                // Not finished yet: look again at the next tick.
                w.timer = 1;
            }
        }
    } else if (c.start.g_780248[0] == 0) {
        if (--w.countdown == 0) w.timer = long_timer_kind(g.kind) ? 420 : 120;
    }

    ++w.token_passes;
    w.last_token = kNoToken;
    if (c.object_runtime_ready != 0) {
        w.last_token = driving::object_take_token_440dc0(
            driving::Bytes(c.frontend.object_arena.data(), c.frontend.object_arena.size()));
        if (w.last_token != kNoToken) {
            g.token_taken = 1;
            if (w.last_token <= kLastMode) native_runtime_request_mode(c, w.last_token);
            return true;
        }
    }

    ++w.race_over_passes;
    u32 mode = 0;
    if (native_game_mode_race_over_request(race_over_state_450240(c.race.manager), mode))
        native_runtime_request_mode(c, mode);
    return true;
}

}  // namespace velora::platform
