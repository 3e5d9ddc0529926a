/*
 * Finds tables inside the executable's embedded ranges, caches them, and connects them to a car's
 * frame for crash and wall steps. The cache is built on first use under a lock and thrown away
 * when the image is dropped. WallSurroundings gathers the views and pointers a wall step needs
 * from the tables, the frame and the runtime context. The two race_car entry points build a frame,
 * attach the tables, run the driving routine, and turn exceptions into a false return with a
 * message.
 */
#include "race_core/exe_tables.h"

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "install/embedded_exe_ranges.h"
#include "install/exe_image.h"
#include "race_core/car_frame.h"
#include "runtime/native_runtime_context.h"
#include "vehicle/wall_controller.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
namespace VLR_UNITY_ID {

constexpr char kOutside[] = "EXE table outside the embedded ranges";
constexpr u32 kCrashKinds = 0x5E08E8;
constexpr u32 kCrashRecoveries = 0x5E0988;
constexpr u32 kMaterialWords = 0x5E0EE0;
constexpr std::size_t kKinds = 20;

// A static inside the function is built on first use, so the lock and the holder below work even
// when called during another file's static initialisation.
std::mutex& tables_mutex() {
    static std::mutex m;
    return m;
}
std::unique_ptr<ExeTables>& held() {
    static std::unique_ptr<ExeTables> tables;
    return tables;
}

// Destroys the tables under the same lock that builds them. A reference obtained earlier from
// exe_tables() dangles after this, so callers must fetch it again once the image has been dropped.
void drop_tables() {
    const std::lock_guard<std::mutex> lock(tables_mutex());
    held().reset();
}
struct DropRegistration {
    DropRegistration() { exe_image_on_drop(drop_tables); }
} const drop_registration;

// The bytes of the first range that holds [address, address + length);
// nothing when none does or it has no bytes.
std::optional<Bytes> find(const PcAddressView& view, u64 address, u64 length) {
    // Both ends must lie in one range; neighbouring ranges are not joined. For a range at 0x1000
    // of length 0x100, a request for 0x20 bytes at 0x10F0 ends at 0x1110 and is passed over. The
    // 64-bit address keeps the sum from wrapping.
    for (const PcAddressView::Range& r : view.ranges()) {
        if (address < r.address || address + length > u64{r.address} + r.length) continue;
        if (r.bytes == nullptr) return std::nullopt;
        // Points straight into the range rather than at a copy, so a write through this view would
        // alter the table itself.
        return Bytes(const_cast<std::uint8_t*>(r.bytes) + (address - r.address), static_cast<std::size_t>(length));
    }
    return std::nullopt;
}

// Reads six 8-byte records, with a key count at +0 and the address of the keys at +4. All six are
// located before any curve is filled in, so a missing record yields an empty kind, never a partial
// one.
driving::PcCrashPoseSet crash_kind(const ExeTables& t, u32 address) {
    driving::PcCrashPoseSet kind{};
    if (address == 0) return kind;
    std::array<Bytes, 6> records{};
    for (u32 c = 0; c < 6; ++c) {
        const std::optional<Bytes> record = find(t.ranges, u64{address} + 8 * c, 8);
        if (!record) return driving::PcCrashPoseSet{};  // the whole kind without curves
        records[c] = *record;
    }
    for (u32 c = 0; c < 6; ++c) {
        const std::int16_t n = records[c].i16(0);
        // A count of zero or less leaves this curve at its default; 5 keys would take 80 bytes.
        // Unlike a missing record, a missing key block throws and so stops the whole table build.
        if (n <= 0) continue;
        const std::optional<Bytes> keys = find(t.ranges, records[c].u32(4), u64(n) * 16);
        if (!keys) throw std::out_of_range(kOutside);
        kind[c] = {n, *keys};
    }
    return kind;
}

std::unique_ptr<ExeTables> create() {
    auto t = std::make_unique<ExeTables>();
    // The ranges have to be added first, because the views and crash kinds below are looked up in
    // them.
    t->ranges.add_exe();
    t->crash.durations = t->view(kCrashKinds, 160);
    t->crash.recoveries = t->view(kCrashRecoveries, 240);
    t->crash.poses.reserve(kKinds);
    // The durations table has 20 entries of 8 bytes, and the first word of an entry is the address
    // of its kind.
    for (u32 i = 0; i < kKinds; ++i) t->crash.poses.push_back(crash_kind(*t, t->crash.durations.u32(8 * i)));
    return t;
}

// The surroundings of a crash or wall step, from the frame and the context.
driving::PcCrashRouteContext crash_route_context(Frame& frame, std::array<std::uint8_t, 8>& property) {
    NativeRuntimeContext& c = frame.context;
    driving::PcCourseRuntimeState44d720& course = c.game_mode.course;
    driving::PcCrashRouteContext route;
    // The route stores pointers into the frame, and a view of the property array passed in, so
    // both must outlive it.
    route.tables = &frame.tables;
    route.stack = &frame.stack;
    route.route_floats = {Bytes(course.cleared_a, 12).f32(4), Bytes(course.cleared_b, 12).f32(4)};
    route.route_words = native_race_route_words(c);
    route.current_stage = Bytes(frame.current_stage.data(), frame.current_stage.size());
    route.network_block = Bytes(frame.world.car_block_7de418.data(), frame.world.car_block_7de418.size());
    route.network_flag = c.race.g_7dd138[0];
    route.network_frame = guest_word(c.race.g_7f1938);
    route.mode_word = c.frontend.event.race_variant;
    route.coli_flag = frame.world.coli_flag;
    route.course_ends = frame.ends;
    route.stages = &frame.stages;
    Bytes(property.data(), 8).put32(0, course.word_a);
    Bytes(property.data(), 8).put32(4, course.word_b);
    route.property_source = Bytes(property.data(), 8);
    return route;
}

}  // namespace VLR_UNITY_ID
}  // namespace

Bytes ExeTables::view(u32 address, u32 length) const {
    using namespace VLR_UNITY_ID;
    const std::optional<Bytes> found = find(ranges, address, length);
    if (!found) throw std::out_of_range(kOutside);
    return *found;
}

const ExeTables& exe_tables() {
    using namespace VLR_UNITY_ID;
    // The lock covers the check and the build, so two first callers cannot both create the tables.
    // It is released on return and does not protect later use of the reference.
    const std::lock_guard<std::mutex> lock(tables_mutex());
    if (!held()) held() = create();  // a throw keeps none
    return *held();
}

const driving::PcCrashTables& race_crash_tables() { return exe_tables().crash; }

std::array<Bytes, 8> material_commands(const ExeTables& tables) {
    using namespace VLR_UNITY_ID;
    std::array<Bytes, 8> out{};
    for (u32 k = 0; k < 8; ++k) {
        u32 address = 0;
        // An unreadable pointer becomes address 0 and still goes through view, which throws unless
        // a range holds 64 bytes there.
        if (!tables.ranges.u32(kMaterialWords + 4 * k, address)) address = 0;
        out[k] = tables.view(address, 64);
    }
    return out;
}

// A window onto the live manager state, not a copy.
Bytes native_race_route_words(NativeRuntimeContext& context) {
    return Bytes(context.race.manager.state.bytes.data() + 0x350, 0x60);
}

WallSurroundings::WallSurroundings(Frame& frame, const ExeTables& tables) : crash(tables.crash), stages(frame.stages) {
    using namespace VLR_UNITY_ID;
    // From here on the object holds pointers to its own members, such as route and crush, so it
    // must not be moved or copied while wall is in use.
    entry.tables = &crash;
    entry.stages = &stages;
    entry.reroute = tables.view(0x5C2570, 2576);
    route = crash_route_context(frame, property);
    entry.physical = frame.physical;
    entry.parameters = frame.params;
    // Four wheel blocks of 244 bytes make up the 976, starting at 600.
    entry.wheel_block = frame.physical.sub(600, 976);
    entry.route = &route;

    crush.c = {-170.0f, -130.0f, 216.72f, -20.0f, -33.0f, 0.17453294f};
    crush.sounds = tables.view(0x5B3A3C, 80);
    material_sounds.masks = tables.view(0x5E0F00, 32);
    material_sounds.sounds = material_commands(tables);

    const Bytes constants = tables.view(0x5B3A30, 12);
    NativeRuntimeContext& context = frame.context;
    RaceCarWorld& world = frame.world;
    wall.tables = &frame.tables;
    for (u32 k = 0; k < 4; ++k) wall.attributes[k] = frame.coli_section(k, 36, 1);
    wall.materials = tables.view(0x5E0DE0, 16);
    wall.response.wall.stages = &stages;
    wall.response.wall.crush_entrapment = tables.view(0x5E0F20, 4224);
    wall.response.wall.friction_entrapment = tables.view(0x5E1FA0, 4236);
    wall.response.wall.collision_level = world.coli_flag;
    wall.response.wall.friction_rate_side_set = constants.f32(0);
    wall.response.wall.friction_rate_side_clear = constants.f32(4);
    // Taken after crash_route_context has filled property. It is a separate copy, so changes the
    // wall step makes to the cache do not reach the bytes the route reads.
    cache = property;
    wall.response.property_cache = Bytes(cache.data(), 8);
    wall.response.route.words = native_race_route_words(context);
    // The first byte of the block is the slot, read just below; the records begin at +4.
    wall.response.route.records = Bytes(world.car_block_7de418.data() + 4, 8 * 108 + 4);
    wall.response.route.slot = world.car_block_7de418[0];
    wall.response.route.race_kind = context.frontend.event.race_variant;
    NativeRaceSound& sound = context.race.sound;
    wall.response.sound = {Bytes(sound.ring.data(), sound.ring.size()),
                           Bytes(sound.ring_indices.data(), sound.ring_indices.size()), sound.ring_gate};
    wall.sound = &wall.response.sound;
    wall.crash = &entry;
    wall.crush = &crush;
    wall.material_sounds = &material_sounds;
    wall.course_ends = frame.ends;
    wall.crush_effect = 1.0f;
    wall.coli_carry = world.coli_carry;
    wall.coli_block = Bytes(world.coli_block.data(), world.coli_block.size());
    wall.coli_words = Bytes(world.coli_words.data(), world.coli_words.size());
    wall.network_count = world.car_block_7de418[0];
    wall.slot383_state = context.events.slots[383].flags;
    wall.road_flag = guest_word(context.race.g_80fb14) != 0;
    wall.mode_word = context.frontend.event.race_variant;
    wall.route = &route;
}

bool race_car_crash_entry(NativeRuntimeContext& context, driving::PcMatrixStack& stack, Bytes car, u32 routine, u32 a,
                          u32 b, bool c, float d, const driving::PcImpactFeedback& feedback, std::string& error) {
    using namespace VLR_UNITY_ID;
    try {
        Frame frame(context, context.race.car_world, stack);
        build_frame(frame, car);
        const ExeTables& tables = exe_tables();
        const driving::PcCrashTables crash = tables.crash;
        const driving::PcStageViews stages = frame.stages;
        driving::PcCrashEntryContext entry;
        entry.tables = &crash;
        entry.stages = &stages;
        entry.reroute = tables.view(0x5C2570, 2576);
        entry.feedback = feedback;
        // Has to stay alive until the crash call returns, since the route only views it.
        std::array<std::uint8_t, 8> property{};
        const driving::PcCrashRouteContext route = crash_route_context(frame, property);
        entry.physical = frame.physical;
        entry.parameters = frame.params;
        entry.wheel_block = frame.physical.sub(600, 976);
        entry.route = &route;
        // Any other routine value takes the second path, and d is used only there.
        if (routine == 0x4A6EA0)
            driving::pc_start_crash(frame.car, a, b, c, entry);
        else
            driving::pc_enter_crash(frame.car, a, b, c, d, entry);
        return true;
    } catch (const std::exception& e) {
        // The message is written only on failure, and changes made to the car before the throw are
        // not undone here.
        error = e.what();
        return false;
    }
}

bool race_car_cbw_coli_wall_5041b0(NativeRuntimeContext& context, driving::PcMatrixStack& stack, Bytes car,
                                   Bytes physical, Bytes parameters, Bytes wall, std::string& error) {
    try {
        if (physical.data == nullptr) Bytes::null_view();
        // 1576 is where the fourth wheel block ends: 600 + 4 * 244.
        physical.require(1576);
        Frame frame(context, context.race.car_world, stack);
        build_frame(frame, car);
        // build_frame runs first, then the caller's blocks replace the ones in the frame. The
        // wheels must be cut again from the new physical block, or they would still refer to the
        // old one.
        frame.physical = physical;
        frame.params = parameters;
        for (std::size_t k = 0; k < 4; ++k) frame.wheels[k] = physical.sub(600 + 244 * k, 244);
        const ExeTables& tables = exe_tables();

        // Must come after the replacements above, because the constructor takes the physical and
        // parameter views from the frame.
        WallSurroundings surroundings(frame, tables);
        driving::cbw_coli_wall(frame.car, physical, wall, stack, surroundings.wall);
        // The constructor took the carry by value, so the result has to be written back. If the
        // wall step throws, this is skipped and the world keeps its earlier value.
        context.race.car_world.coli_carry = surroundings.wall.coli_carry;
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace velora::platform
