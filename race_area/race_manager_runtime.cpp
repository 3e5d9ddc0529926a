// The race manager's runtime: the services binding the rules call through,
// the event, display and accessor entries, the latch, the status line and
// the report, and the four area time tables of the executable.
#include "race_area/race_manager_runtime.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_angles.h"
#include "install/exe_image.h"
#include "race/player_car_input.h"
#include "race/race_area_manager.h"
#include "race/race_area_values.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "race/race_traffic.h"
#include "race_area/race_area_leaves.h"
#include "race_area/race_area_port.h"
#include "race_core/driving_routines.h"
#include "race_core/race_accessors.h"
#include "race_core/race_manager.h"
#include "render/pc_scene_display_entries.h"
#include "runtime/event_metadata.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"
#include "runtime/scene_world.h"
#include "vehicle/course_surface.h"
#include "vehicle/road_info.h"
#include "vehicle/route_progress.h"
#include "vehicle/stage_routes.h"

namespace velora::platform {

namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using driving::Bytes;

// 450 is also the spacing inside the executable: 5A2A20 + 1C2 is 5A2BE2, and 5A32EA + 1C2 is
// 5A34AC, so the four tables lie there as two adjoining pairs. The area time table view made in
// fill has the same length.
constexpr std::size_t kTimeTableBytes = 450;
std::array<std::array<u8, kTimeTableBytes>, 4> TimeTables{};
// The index into TimeTables is the kind that race_time_table_44c020 selects by, so the order of
// these four lines fixes which table each kind gets.
const ExeCopy copy_time_0(TimeTables[0].data(), 0x5A2A20, kTimeTableBytes);
const ExeCopy copy_time_1(TimeTables[1].data(), 0x5A2BE2, kTimeTableBytes);
const ExeCopy copy_time_2(TimeTables[2].data(), 0x5A32EA, kTimeTableBytes);
const ExeCopy copy_time_3(TimeTables[3].data(), 0x5A34AC, kTimeTableBytes);
// The vehicle colour-unlock table, registered by every file of the game that
// includes the shared vehicle header.
const ExeCopy vlr_exe_copy_0(VehicleColourUnlocks.data(), 0x68EAC8, VehicleColourUnlocks.size());

// Gives the digits without a prefix or padding. A 32-bit value needs at most eight digits, so the
// buffer has room for them and the terminator.
std::string hex_upper(u32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

std::string hex_lower(u32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// A refusal of the binding, latched by the event entry with its address.
class ManagerMissing : public std::runtime_error {
public:
    // The address is kept apart from the text because native_race_manager_invoke stores it as the
    // latch's fault value, while the message carries the same address for the reader.
    ManagerMissing(u32 x86, const std::string& reason)
        : std::runtime_error("PC " + hex_upper(x86) + ": " + reason), address(x86) {}
    u32 address;
};

// The context's guest blocks as one map, made once.
PcRaceMemory& context_blocks(NativeRuntimeContext& context) {
    // The flag is set only after the mapping has returned, so a mapping that throws is tried again
    // on the next call. Map and flag live in the context's manager, which lets every short-lived
    // Binding on that context share them.
    NativeRaceManager& m = context.race.manager;
    if (!m.context_blocks_made) {
        map_native_runtime_guest_blocks(context, m.context_blocks);
        m.context_blocks_made = true;
    }
    return m.context_blocks;
}

// Connects the race rules to the native state for the length of one call. Guest addresses are
// reached through two maps, memory for the race area and blocks for the context's own blocks, and
// an address has to be asked of the map that holds it. The matrix stack may be null, as it is for
// accessor calls. An operation that can't do without it then faults, while the traffic and score
// hooks are counted as skipped and the rule goes on.
class Binding final : public RaceManagerServices {
public:
    Binding(NativeRuntimeContext& c, PcRaceMemory& race, driving::PcMatrixStack* s)
        : context(c), manager(c.race.manager), memory(race), blocks(context_blocks(c)), stack(s) {}

    NativeRuntimeContext& context;
    NativeRaceManager& manager;
    PcRaceMemory& memory;
    PcRaceMemory& blocks;
    driving::PcMatrixStack* stack;

    // Builds the world the rules read, afresh for each call. Most fields are plain copies, so a
    // rule that changes one of them changes nothing outside; only the level cache and the
    // time-extended byte travel back, through store_cache. The time table and the stage records
    // are views into race memory instead.
    void fill(RaceManagerWorld& world) {
        const driving::PcEventControlState& events = context.events;
        // Slot 8 is tied to the native block g_7804b0 below, which holds only while the slot's
        // argument is that block's guest address. With another argument the rules would work on
        // the wrong car, so the call stops here.
        const u32 token = events.slots[8].argument;  // 1
        if (token != 0x7804B0)
            throw std::runtime_error("event 8 work token " + hex_upper(token) + " is not the car work 7804B0");
        world.works.fill(nullptr);  // 2
        world.works[8] = context.frontend.g_7804b0.data();
        // Slots 9 to 31 take consecutive works from car_works, slot 9 at offset 0 and slot 10 one
        // kCarWorkBytes further on. A closed slot gets its pointer as well. An open one, with
        // either of the low two flag bits set, must be a ghost or traffic car, otherwise it faults
        // under its own slot address: for slot 9 that is 799B38 + 540 = 799D54.
        for (u32 slot = 9; slot < 32; ++slot) {  // 3
            const driving::PcEventSlot& e = events.slots[slot];
            if ((e.flags & 3) != 0 && !native_ghost_car_slot(e) && !native_traffic_car_slot(e))
                fault(0x799B38 + 60 * slot, "event " + std::to_string(slot) + " is open: its work " +
                                                hex_upper(e.argument) + " has no native owner (callbacks " +
                                                hex_upper(e.init) + "/" + hex_upper(e.control) + "/" +
                                                hex_upper(e.destructor) + ", flags " + hex_upper(e.flags) + ")");
            world.works[slot] = manager.car_works.data() + NativeRaceManager::kCarWorkBytes * (slot - 9);
        }
        for (u32 slot = 0; slot < 32; ++slot) world.open[slot] = events.slots[slot].flags;  // 4
        world.racer_count = 4;
        world.race_mode = memory.u32(0x780258);
        world.game_mode = memory.u32(0x78026C);
        world.time_column = blocks.u32(0x7C24C0);
        world.timer_running = 1;
        world.event_loop = blocks.u32(0x80FB14);
        world.goal_enable = memory.u32(0x7F95A8);
        // Zero means that there is no current record. The fields taken from it then fall back to
        // 0, and the two branch words to -1, which is also what a record without branches holds.
        // The fork position needs a second step, through the pointer at +20.
        const u32 record = memory.u32(0x7D3188);
        world.checkpoint = record != 0 ? 1 : 0;
        world.forced_time = record != 0 ? memory.u32(record + 16) : 0;
        world.branch_words = {record != 0 ? memory.i32(record + 44) : -1, record != 0 ? memory.i32(record + 48) : -1};
        world.fork_position = record != 0 ? memory.i16(memory.u32(record + 20) + 92) : 0;
        world.latch_off = memory.u32(0x7D33B0);
        world.area_time_table = memory.bytes(0x7D2E98, kTimeTableBytes);
        world.stage_count = memory.i32(0x7D33C4);
        world.stage_records = Bytes();
        // A count of zero or less leaves the view empty and the record pointer unread. Otherwise
        // each stage takes 120 bytes, so five stages ask the map for 600.
        if (world.stage_count >= 1) {
            // Wide enough that no count wraps past the map's bounds check.
            const std::uint64_t length = static_cast<std::uint64_t>(world.stage_count) * 120u;
            world.stage_records = memory.bytes(memory.u32(0x7D33BC), static_cast<std::size_t>(length));
        }
        fetch_cache(world);
    }

    // Loads the only part of the world that rules can change for good: two course words side by
    // side in the eight cache bytes, and the time-extended byte. store_cache is its exact reverse,
    // so a field added to one has to be added to the other.
    void fetch_cache(RaceManagerWorld& world) {
        driving::PcCourseRuntimeState44d720& course = context.game_mode.course;
        std::memcpy(world.level_cache.data(), &course.word_a, 4);
        std::memcpy(world.level_cache.data() + 4, &course.word_b, 4);
        world.time_extended = manager.byte_84490c;
    }

    // Must run on every way out of a rule, by exception too, or changes the rule made to the cache
    // before it stopped would be lost.
    void store_cache(const RaceManagerWorld& world) {
        driving::PcCourseRuntimeState44d720& course = context.game_mode.course;
        std::memcpy(&course.word_a, world.level_cache.data(), 4);
        std::memcpy(&course.word_b, world.level_cache.data() + 4, 4);
        manager.byte_84490c = world.time_extended;
    }

    // ---- book keeping
    void routed(u32 x86) { ++manager.routed[x86]; }
    // Counts every miss, but notes the frame only when the count leaves zero. first_missing
    // therefore holds each address once, in the order in which they first failed, and the report
    // prints it in that order.
    void missing(u32 x86) {
        if (manager.missing[x86]++ == 0) manager.first_missing.emplace_back(x86, manager.frame);
    }
    // The soft form of a miss: the operation is left undone and the rule carries on. The extra
    // count in skipped is what makes the report mark the address as skipped and not as a fault.
    void skip(u32 x86) {
        missing(x86);
        ++manager.skipped[x86];
    }
    // The hard form of a miss. The count is taken before the throw, so the address shows up in the
    // report whichever caller catches the exception.
    [[noreturn]] void fault(u32 x86, const std::string& reason) {
        missing(x86);
        throw ManagerMissing(x86, reason);
    }
    driving::PcMatrixStack& need_stack(u32 x86, const char* reason) {
        if (stack == nullptr) fault(x86, reason);
        return *stack;
    }

    // A null stack and a hook that returns false end the same way, as a skip. The rule gets no
    // sign of it, so nothing after this call may depend on the hook having run.
    void traffic(u32 x86) {
        if (stack != nullptr && native_race_traffic_hook(context, x86, *stack))
            routed(x86);
        else
            skip(x86);
    }
    void score(u32 x86, u32 argument) {
        if (stack != nullptr && native_race_score(context, *stack, x86, argument))
            routed(x86);
        else
            skip(x86);
    }
    // The stack is demanded before anything else happens, so without one the fault names the
    // called routine and the network module is never entered.
    u32 commrace(u32 x86, const u32* args, u32 count, u32* out = nullptr) {
        return commrace_on(need_stack(x86, "CommRace save without the matrix stack"), x86, args, count, out);
    }
    // The call has two outputs: result is returned, and value goes to out when the caller gave
    // one. The routed count comes after the failure test, so a refused call is counted under
    // missing alone.
    u32 commrace_on(driving::PcMatrixStack& s, u32 x86, const u32* args, u32 count, u32* out = nullptr) {
        u32 result = 0;
        u32 value = 0;
        if (!native_race_network_call(context, s, x86, args, count, result, 0x7DE418, value))
            fault(x86, "CommRace save: " + native_race_traffic(context).traffic.text);
        if (out != nullptr) *out = value;
        routed(x86);
        return result;
    }

    // ---- the operations, in slot order
    void pc_46fab0() override {
        routed(0x46FAB0);
        race_reset_8037bc_46fab0(blocks.bytes(0x8037BC, 2));
    }
    void pc_47dac0() override { traffic(0x47DAC0); }
    void pc_47dc00() override {
        traffic(0x47DC00);
        // Cleared whether the hook above ran or was skipped.
        manager.racer_word = 0;
    }
    void pc_47ec00() override { traffic(0x47EC00); }
    u32 pc_44c2c0() override {
        routed(0x44C2C0);
        // The word at 7D30AC, which pc_44bdd0 also falls back to when no record supplies a value.
        return memory.u32(0x7D30A8 + 4);
    }
    u8 pc_43f860() override {
        routed(0x43F860);
        return blocks.u8(0x780260);
    }
    u8 pc_48b1a0() override {
        routed(0x48B1A0);
        return blocks.u8(0x83036D);
    }
    bool pc_43f960() override {
        routed(0x43F960);
        return race_preset_43f960(memory.u32(0x78024C));
    }
    u8 pc_456d60() override {
        routed(0x456D60);
        return blocks.u8(0x7DE418);
    }
    void pc_4f0dd0() override {
        routed(0x4F0DD0);
        race_visibility_init_4f0dd0(Bytes(manager.visibility_work.data(), manager.visibility_work.size()));
    }
    void pc_4f0e40() override { score(0x4F0E40, 0); }
    u32 pc_456720(u32 a) override { return commrace(0x456720, &a, 1); }
    void pc_4f2ac0() override {
        routed(0x4F2AC0);
        race_score_init_4f2ac0(Bytes(manager.score_record.data(), manager.score_record.size()));
    }
    void pc_4f2df0() override { score(0x4F2DF0, 0); }
    void pc_4f2b20(std::int32_t a) override { score(0x4F2B20, static_cast<u32>(a)); }
    // The network module's rank of a car, over its race entries.
    u8 network_rank_of(u8 car) {
        const u32 a = car;
        if (stack != nullptr) return static_cast<u8>(commrace(0x45A2B0, &a, 1));
        // The rank reads the race entries and nothing of the matrices:
        // asked through an accessor call, which holds no stack, the
        // network call runs on a scratch one of one zeroed matrix.
        std::array<std::uint8_t, 64> matrix{};
        driving::PcMatrixStack scratch{matrix.data(), matrix.size(), 0, 0, 1};
        return static_cast<u8>(commrace_on(scratch, 0x45A2B0, &a, 1));
    }
    // The gateway's rank of a racing LAN race of either mode: the network's,
    // as the game's routine gives it.
    static u32 network_rank(std::uint64_t user, u32, u32 position) {
        // The gateway carries its user value as an integer, so the binding's address is cast back
        // here. That address is good only while the gateway call in pc_45a2b0 is running, and must
        // not be kept beyond it.
        return reinterpret_cast<Binding*>(static_cast<std::uintptr_t>(user))->network_rank_of(static_cast<u8>(position));
    }
    u8 pc_45a2b0(u8 car) override {
        // Three routes follow from these two words. Mode 4 outside state 16 goes straight to the
        // network. Modes 3 and 4 in state 16 pass through the gateway, which reaches the network
        // by the callback. Anything else is left to the gateway with the manager's rank table, and
        // is counted here because no network call will count it. Mode 3 in state 16, for example,
        // adds a single routed count, inside commrace_on.
        const u32 play = memory.u32(0x780258);
        const u32 state = memory.u32(0x78026C);
        // Play mode 4 asks the network outside the racing state too: its
        // rank bytes beside the entries.
        if (play == 4 && state != 16) return network_rank_of(car);
        // The network's route counts itself.
        if (state != 16 || (play != 3 && play != 4)) routed(0x45A2B0);
        driving::PcRankProviderServices services;
        services.user = reinterpret_cast<std::uintptr_t>(this);
        services.callback = &Binding::network_rank;
        services.mode = state;
        services.kind = play;
        services.table = Bytes(manager.ranks.data(), manager.ranks.size());
        try {
            // Only logic errors from the gateway are turned into a fault of 45A2B0. ManagerMissing
            // is a runtime error, so a fault raised inside the network callback passes this
            // handler and keeps its own address and text.
            return driving::rank_provider_gateway_45a2b0(car, services);
        } catch (const std::logic_error& e) {
            fault(0x45A2B0, e.what());
        }
    }
    u32 pc_55a930() override {
        routed(0x55A930);
        return memory.u32(0x7F94C0);
    }
    bool pc_48b350() override {
        routed(0x48B350);
        return driving::platform_counter_lt_60_48b350(blocks.i32(0x656234)) != 0;
    }
    u32 pc_46c500() override {
        // Only the case of a zero word at 7F94C0 is served, with the answer 0. Any other value
        // would need a session word that has no native owner, so it faults instead of returning an
        // invented number.
        if (memory.u32(0x7F94C0) != 0) fault(0x46C500, "network session word 7F94C8 not owned");
        routed(0x46C500);
        return 0;
    }
    u32 pc_44bec0() override {
        routed(0x44BEC0);
        // Returns a guest address and not the contents. It is the address of the matrix that
        // pc_44b900 loads, and it has the form pc_409f90 takes.
        return 0x7D3190;
    }
    void pc_409f90(u32 address) override {
        // Each push here needs one pc_40a010 after it. If a fault comes between the two,
        // native_race_manager_invoke puts the stack's offset and depth back.
        driving::PcMatrixStack& s = need_stack(0x409F90, "goal side test without the matrix stack");
        routed(0x409F90);
        driving::pc_matrix_push_load(s, memory.bytes(address, 64));
    }
    void pc_40a240() override {
        driving::PcMatrixStack& s = need_stack(0x40A240, "goal side test without the matrix stack");
        routed(0x40A240);
        const Bytes current = s.current();
        // The inverse is built in a separate buffer because the source is the stack's own top
        // matrix. The buffer starts as a copy of that matrix, so if the inversion writes nothing,
        // the top keeps its value and does not become zeros.
        std::array<u8, 64> out{};
        std::memcpy(out.data(), current.data, 64);
        driving::pc_d3dx_matrix_inverse(Bytes(out.data(), out.size()), nullptr, current);
        std::memcpy(current.data, out.data(), 64);
    }
    std::array<float, 3> pc_40a7d0(const std::array<float, 3>& point) override {
        driving::PcMatrixStack& s = need_stack(0x40A7D0, "goal side test without the matrix stack");
        routed(0x40A7D0);
        const driving::CourseProbe p = driving::pc_matrix_point(s, {point[0], point[1], point[2]});
        return {p.x, p.y, p.z};
    }
    void pc_40a010() override {
        driving::PcMatrixStack& s = need_stack(0x40A010, "goal side test without the matrix stack");
        routed(0x40A010);
        driving::pc_matrix_pop(s);
    }
    // Saves the matrix at 7D2DA0 to 7D3130, then replaces it with the one at 7D3190, moved and
    // turned by one of two sets of constants. The three angles of the result go to 7D3124, 7D3128
    // and 7D312C. Below 8 in the word at 7D2E80 nothing is touched.
    void pc_44b900(u32 kind) override {
        routed(0x44B900);
        if (memory.i32(0x7D2E80) < 8) return;  // 1
        std::array<u8, 64> base{};
        // This copy must come before step 5, which overwrites 7D2DA0; afterwards the former matrix
        // exists only at 7D3130.
        std::memcpy(base.data(), memory.bytes(0x7D2DA0, 64).data, 64);  // 2
        std::memcpy(memory.bytes(0x7D3130, 64).data, base.data(), 64);
        driving::PcMatrixStack& s = need_stack(0x44B900, "goal side test without the matrix stack");  // 3
        driving::pc_matrix_push_load(s, memory.bytes(0x7D3190, 64));
        // A set is six floats, 24 bytes, so kind 1 starts at 636048 + 18 = 636060. The first three
        // are the offset and the rest the angles for x, y and z, applied in the order y, x, z.
        // Matrix products don't commute, so another order would give another orientation. Kinds
        // above 1 use the loaded matrix as it is.
        if (kind <= 1) {  // 4
            const u32 at = kind == 0 ? 0x636048 : 0x636060;
            float f[6];
            for (u32 i = 0; i < 6; ++i) f[i] = memory.f32(at + 4 * i);
            driving::pc_matrix_translate_vector(s, {f[0], f[1], f[2]});
            driving::pc_matrix_rotate_y(s, f[4]);
            driving::pc_matrix_rotate_x(s, f[3]);
            driving::pc_matrix_rotate_z(s, f[5]);
        }
        const Bytes current = s.current();  // 5
        std::memcpy(memory.bytes(0x7D2DA0, 64).data, current.data, 64);
        // The angles are taken from the stored result, so matrix and angles always belong
        // together. pc_4a4440 later reads the middle one, at 7D3128, for its road lookup.
        const std::array<float, 3> angles = driving::pc_matrix_angles_449640(memory.bytes(0x7D2DA0, 64));
        for (u32 i = 0; i < 3; ++i) memory.putf(0x7D3124 + 4 * i, angles[i]);
        driving::pc_matrix_pop(s);
    }
    void pc_46c410(u32 a) override {
        routed(0x46C410);
        manager.word_46c410 = a;
    }
    void pc_46c400(u32 a) override {
        routed(0x46C400);
        manager.word_46c400 = a;
    }
    // With a nonzero flag the answer is false on every path and the latch stays as it is. With
    // flag 0 the answer turns true once both words, +44 and +48, are FFFFFFFF, the -1 that fill
    // reports as branch words. The latch byte then keeps it true on later calls, even if the
    // current record changes.
    bool pc_44b7b0(u32 flag) override {
        routed(0x44B7B0);
        const u8 latch = memory.u8(0x7D33D0);
        if (flag == 0 && latch != 0) return true;
        const u32 record = memory.u32(0x7D3188);
        if (memory.u32(record + 44) != 0xFFFFFFFF) return false;
        if (flag != 0 || memory.u32(record + 48) != 0xFFFFFFFF) return false;
        memory.put8(0x7D33D0, 1);
        return true;
    }
    u8 pc_4957f0() override {
        routed(0x4957F0);
        return blocks.u8(0x836374);
    }
    u8 pc_48b310() override {
        routed(0x48B310);
        return blocks.u8(0x830394);
    }
    u8 pc_495490() override {
        routed(0x495490);
        return manager.variant8_active;
    }
    u32 pc_44bdd0() override {
        routed(0x44BDD0);
        // Three sources in order of preference: the current record once the word at 7D2E80 is
        // above 8, else the record at 7D31DC if there is one, else the word at 7D30AC. At exactly
        // 8 the second source still applies, although pc_44b900 already acts at that value.
        if (const u32 record = memory.u32(0x7D3188); record != 0) {
            if (memory.i32(0x7D2E80) > 8) return memory.u32(record + 4);
            if (const u32 left = memory.u32(0x7D31DC); left != 0) return memory.u32(left + 4);
        }
        return memory.u32(0x7D30AC);
    }
    void pc_495b60() override {
        routed(0x495B60);
        ++manager.counter_495b60;
    }
    // The mission record of the current index, as a pack offset; false
    // without an index or pack data.
    bool mission_record(u32 x86, std::uint64_t& at) {
        // A negative index or an absent pack is an ordinary "no record", while an index past the
        // pack's count is a fault. Records are 68 bytes, so index 3 lies 204 bytes after
        // records_offset. The final size test covers the whole record, which is why callers can
        // read any word in it without a test of their own.
        const RaceAssetPack* pack = context.start.race_pack;
        const std::int32_t index = blocks.i32(0x83637C);
        if (index < 0 || pack == nullptr || pack->bytes.empty()) return false;
        if (static_cast<u32>(index) >= pack->count) fault(x86, "mission record 83637C outside Races.bin");
        at = pack->records_offset + 68ull * static_cast<std::uint64_t>(index);
        if (at + 68 > pack->bytes.size()) fault(x86, "mission record 83637C outside Races.bin");
        return true;
    }
    u32 pack_word(std::uint64_t at) const {
        // Makes no range check. The caller must already know that four bytes at this offset lie
        // inside the pack, from mission_record or from a test like the one in pc_495b30.
        return Bytes::load32(context.start.race_pack->bytes.data() + at);
    }
    u32 pc_495b10() override {
        std::uint64_t at = 0;
        const bool found = mission_record(0x495B10, at);
        routed(0x495B10);
        return found ? pack_word(at + 20) : 0;
    }
    u32 pc_495b70() override {
        routed(0x495B70);
        return manager.counter_495b60;
    }
    // Unlike pc_495b10, which answers 0, this one faults when there is no record. In mode 4 the
    // value is the record's own word at +44. In other modes +28 holds a pointer: zero gives 0, and
    // otherwise the result is the word at +24 of its target, so 28 bytes of the target must lie
    // inside the pack.
    u32 pc_495b30() override {
        std::uint64_t at = 0;
        if (!mission_record(0x495B30, at)) fault(0x495B30, "495B30 without a mission record (the PC reads [0+2C/1C])");
        routed(0x495B30);
        if (memory.u32(0x780258) == 4) return pack_word(at + 44);
        if (pack_word(at + 28) == 0) return 0;
        u32 d = 0;
        const RaceAssetPack& pack = *context.start.race_pack;
        // In 64 bits, so a target near the top cannot wrap into the pack.
        if (race_asset_pointer(pack, static_cast<u32>(at + 28), d) &&
            static_cast<std::uint64_t>(d) + 28 <= pack.bytes.size())
            return pack_word(static_cast<std::uint64_t>(d) + 24);
        fault(0x495B30, "record +1C pointer not relocated");
    }
    bool pc_4b00d0() override {
        // An empty optional means that the state isn't known, which differs from off. It faults so
        // that the rules never act on a guessed answer.
        const std::optional<bool> on = race_attack_on_4b00d0(manager);
        if (!on) fault(0x4B00D0, "8421C0 unknown (event-function 0x21 owner not ported)");
        routed(0x4B00D0);
        return *on;
    }
    u32 pc_4b0190() override {
        routed(0x4B0190);
        return native_race_attack_value(context, 0x4B0190, nullptr, 0);
    }
    u32 pc_4b0110(u32 a, u32 b) override {
        routed(0x4B0110);
        const u32 args[2] = {a, b};
        return native_race_attack_value(context, 0x4B0110, args, 2);
    }
    void pc_48b3a0() override {
        routed(0x48B3A0);
        // Below 60 the value of route 0 decides whether flag 2 is set. It is fetched through the
        // public accessor, which builds its own binding and world from the live context and does
        // not see the world of the rule that is running. The last argument says that the race
        // memory is already mapped. The lamp further down is set for every code.
        if (blocks.i32(0x656234) < 60) {
            const u32 zero = 0;
            u32 result = 0;
            if (native_race_manager_call(context, 0x451350, &zero, 1, result, true) == 0)
                fault(0x451350, "48B3A0: route 451350");
            if (result == 1) race_set_flag2_44fef0(manager.state, 1);
        }
        manager.route_lamp = 1;
    }
    void pc_495610() override {
        routed(0x495610);
        native_race_variant8_stage_end_495610(context);
    }
    u32 pc_45a0a0() override { return commrace(0x45A0A0, nullptr, 0); }
    u32 pc_456d10() override {
        routed(0x456D10);
        return blocks.u32(0x7DE77C);
    }
    void pc_456d20(u32 a) override {
        routed(0x456D20);
        driving::pc_save_route_progress(blocks.bytes(0x7DE418, 8192), blocks.u8(0x7DD138), a, blocks.u32(0x7F1938));
    }
    void pc_476760(Bytes work) override {
        // The ranking wants a guest address but the rules hold native pointers, so the pointer is
        // turned back by finding its block. g_7804b0 becomes 7804B0, and a place in car_works
        // becomes 7815A0 plus its offset, so slot 9 gives 7815A0 itself. A pointer outside both
        // has no guest address and faults.
        driving::PcMatrixStack& s = need_stack(0x476760, "ranking without the matrix stack");
        u32 guest = 0;
        const u8* cars = manager.car_works.data();
        if (work.data == context.frontend.g_7804b0.data())
            guest = 0x7804B0;
        else if (work.data >= cars && work.data < cars + manager.car_works.size())
            guest = 0x7815A0 + static_cast<u32>(work.data - cars);
        else
            fault(0x476760, "ranking work outside the car works");
        if (!native_race_traffic_ranking(context, guest, s))
            fault(0x476760, "traffic module latched: " + native_race_traffic(context).traffic.text);
        routed(0x476760);
    }
    bool pc_456dc0(u32 a, u32& out, u32 b) override {
        const u32 args[3] = {a, 0xDFF0000, b};
        // The answer is a byte, so only the low eight bits count: a result of 100 hex reads as
        // false. pc_456de0 masks in the same way.
        return (commrace(0x456DC0, args, 3, &out) & 0xFF) != 0;
    }
    std::uint16_t pc_49b2d0() override {
        routed(0x49B2D0);
        return context.race_area_inputs.word_49b2d0;
    }
    bool pc_456d50() override {
        routed(0x456D50);
        return blocks.u8(0x7DE784) != 0;
    }
    u32 pc_456d40() override { return commrace(0x456D40, nullptr, 0); }
    bool pc_456de0(std::int32_t a) override {
        const u32 arg = static_cast<u32>(a);
        return (commrace(0x456DE0, &arg, 1) & 0xFF) != 0;
    }
    std::uint16_t pc_43d470(u32 type) override {
        // The type indexes the lanes array, so it is checked before the lookup.
        if (type >= 4) fault(0x43D470, "course type " + std::to_string(type) + " outside 0..3");
        routed(0x43D470);
        const driving::CourseWorldTables tables = context.game_mode.world.tables_or_empty();
        const driving::CourseCollisionTables& lane = tables.lanes[type];
        // A lane counts as present only when its flag is exactly 1. Otherwise an empty header goes
        // in with the flag false, and the end position has to be worked out without lane data.
        const bool present = lane.run_flag_b == 1;
        return driving::pc_course_end_position({present ? lane.header : Bytes(), present, lane.length_table});
    }
    void pc_4aeef0(u32 a, u32 b, float c) override {
        routed(0x4AEEF0);
        blocks.put32(0x6840EC, a);
        blocks.put32(0x6840F0, b);
        blocks.putf(0x6840F4, c);
    }
    void pc_458450() override {
        routed(0x458450);
        // A copy of the word at this moment; later changes at 7F1938 don't reach it. The report
        // prints it as 7DE388.
        manager.value_7de388 = blocks.u32(0x7F1938);
    }
    // Shared path of the ghost operations that need matrices. A false return becomes a fault
    // carrying the ghost module's own text, and the call is counted as routed only after it
    // succeeded.
    void ghost(u32 x86, const char* reason, bool (*run)(NativeRuntimeContext&, driving::PcMatrixStack&)) {
        driving::PcMatrixStack& s = need_stack(x86, reason);
        if (!run(context, s)) fault(x86, native_race_ghosts(context).fault);
        routed(x86);
    }
    void pc_467190() override { ghost(0x467190, "467190 needs the race matrix stack", &native_ghost_goal_467190); }
    u32 pc_4962a0() override {
        routed(0x4962A0);
        return native_mission_type4_4962a0(context) ? 1 : 0;
    }
    void pc_453080(u32 a) override {
        routed(0x453080);
        blocks.put32(0x7D6764, a);
    }
    u32 pc_4ef710() override {
        routed(0x4EF710);
        const u32 preset = memory.u32(0x78024C);
        return preset == 2 || preset == 3 ? 14 : 4;
    }
    void pc_465f20() override {
        routed(0x465F20);
        // The ghost byte is reached through a map made for this one write; neither of the
        // binding's own maps is used.
        PcRaceMemory ghosts;
        native_race_ghosts(context).map(ghosts);
        ghosts.put8(0x7F8EF0, 0);
    }
    u32 pc_44dc50(u32 key) override {
        routed(0x44DC50);
        return course_value_44dc50(context, key);
    }
    u32 pc_48b330() override {
        routed(0x48B330);
        return manager.route_lamp;
    }
    void pc_48b340() override {
        routed(0x48B340);
        manager.route_lamp = 0;
    }
    std::pair<float, float> pc_4a4440(u32 course_length, const std::array<float, 3>& place,
                                      const std::array<float, 3>& point) override {
        driving::PcMatrixStack& s = need_stack(0x4A4440, "no matrix stack for 43E3B0");
        routed(0x4A4440);
        const driving::CourseWorldTables tables = context.game_mode.world.tables_or_empty();
        // The road lookup takes the matrix stack together with two floats of race memory, the
        // first being the angle that pc_44b900 leaves at 7D3128.
        driving::PcRoadInfoContext road{&tables, &s, memory.f32(0x7D3128), memory.f32(0x7D317C)};
        std::array<u8, 100> result{};
        // The place is three floats, 12 bytes, in a 16-byte buffer, so the fourth float stays
        // zero.
        std::array<u8, 16> at{};
        std::memcpy(at.data(), place.data(), 12);
        const int found = driving::pc_get_cs_road_info_by_cs_len(Bytes(result.data(), result.size()),
                                                                 Bytes(at.data(), at.size()),
                                                                 static_cast<int>(course_length), road);
        // info points into the local result buffer and can't outlive this call. A failed lookup
        // isn't handled here: it is passed on as a false flag for the offset routine to deal with.
        const driving::PcRoadInfoResult info{found != 0, result.data(), result.size()};
        return driving::pc_road_side_offsets_4a4440(info, {point[0], point[1], point[2]});
    }
    // The race end's new-record flag (guest 0x84BCFC).
    void set_new_record_flag() {
        // When the race end offers no storage for that address, the flag is dropped without a
        // fault.
        if (u8* flag = native_race_end(context).guest(0x84BCFC, 1)) *flag = 1;
    }
    // Enters the split time in the ten-place table of the current code, kept in ascending order
    // with 28 bytes to a place. It returns the time whether or not it earned a place, and 0 for
    // codes from 60 up, which have no table here.
    u32 pc_48b3d0() override {
        routed(0x48B3D0);
        const std::int32_t code = blocks.i32(0x656234);  // 1
        if (code >= 60) return 0;
        const u32 t = race_split_450580(manager.state);  // 2
        // race_split_450580 is called directly here, past the accessor entry that would have
        // counted it, so the count is kept by hand.
        ++manager.accessor_calls;
        if (code < 0 || code > 173) fault(0x447F60, "447F60: code outside the common save");
        // 64-bit, so no code reaches past the common save by wrapping.
        const std::uint64_t table = 0x7B657Cull + 280ull * static_cast<std::uint64_t>(code);
        const Bytes entries = blocks.bytes(static_cast<u32>(table), 280);
        // Place nine is the last and slowest. Only a strictly slower time is turned away; one
        // equal to it still gets in and pushes it out.
        if (t > entries.u32(9 * 28 + 20)) return t;  // 3
        // Finds the first place whose time is not below the new one, so a tie goes ahead of the
        // older entry. With 400, 450 and 600 in front, a time of 500 gives p = 2.
        u32 p = 0;  // 4
        while (p < 9 && entries.u32(p * 28 + 20) < t) ++p;
        // Source and destination overlap, hence memmove. For p = 2 seven places, 196 bytes, move
        // down by one and the former tenth is lost. For p = 9 nothing moves and the last place is
        // simply overwritten.
        std::memmove(entries.data + (p + 1) * 28, entries.data + p * 28, (9 - p) * 28);
        if (p == 0) set_new_record_flag();  // 5
        u8* e = entries.data + p * 28;  // 6
        // Place p still holds the entry that was just copied down. Clearing it first matters
        // because the name copy may stop early and would otherwise leave the tail of the old name.
        std::memset(e, 0, 28);
        Bytes entry(e, 28);
        entry.put32(20, t);
        // Packs three settings into one byte: bit 0, bit 1, and a value from bit 2 upwards. Two
        // set bits and a value of 3 give 1 + 2 + 12 = 15.
        e[24] = static_cast<u8>((blocks.u8(0x830374) == 1 ? 1 : 0) | (blocks.u8(0x83036D) == 1 ? 2 : 0) |
                                (blocks.u8(0x655B59) << 2));
        e[16] = blocks.u8(0x7C23FC);
        // Copies up to and including the terminating zero. A name of sixteen characters fills the
        // field and has no terminator of its own, so a reader must stop after sixteen.
        for (u32 i = 0; i < 16; ++i) {
            e[i] = blocks.u8(0x7C23E0 + i);
            if (e[i] == 0) break;
        }
        return t;  // 7
    }
    void pc_467e00() override { ghost(0x467E00, "467E00 needs the race matrix stack", &native_ghost_restart_467e00); }
};

// Checks each argument as it is asked for, so a caller has to supply only what the chosen accessor
// uses. A null array fails like a short one. The exception goes on to the accessor's caller.
u32 arg(u32 x86, const u32* args, std::size_t count, std::size_t i) {
    if (i >= count || args == nullptr)
        throw std::out_of_range("race manager accessor " + hex_upper(x86) + ": missing argument");
    return args[i];
}

enum class Rule { kInit, kControl, kDestroy };

}  // namespace

// The first fault wins: its value, frame and message stay fixed, while last_message follows every
// later one. The frame is the one the manager last recorded, so m.frame has to be up to date
// before a rule can fail.
void race_manager_latch(NativeRaceManager& manager, u32 value, const std::string& message) {
    manager.last_message = message;
    if (manager.latched) return;
    manager.latched = true;
    manager.fault_value = value;
    manager.fault_frame = manager.frame;
    manager.first_message = message;
}

// Kinds 1 to 3 have their own table, and every other value, large ones included, gets table 0. The
// destination must have room for 450 bytes.
void race_time_table_44c020(u32 kind, u8* out) {
    const std::array<u8, kTimeTableBytes>& table = kind >= 1 && kind <= 3 ? TimeTables[kind] : TimeTables[0];
    std::memcpy(out, table.data(), table.size());
}

// The area's copy lives in the area globals at 0x7D2E98.
void race_time_table_44c020(NativeRuntimeContext& context, u32 kind) {
    NativeRaceAreaRuntime& area = native_race_area(context);
    Bytes globals(area.area.globals.data(), area.area.globals.size());
    // Turns the guest address into an offset in the globals block, then fills it in place. It is
    // the address from which fill takes the table for the rules.
    race_time_table_44c020(kind, globals.sub(0x7D2E98 - PcRaceAreaState::kGlobalsBase, kTimeTableBytes).data);
}

// Runs one event entry of the manager. False means only that the address isn't one of the three
// entries; a rule that was skipped or failed still returns true, and failures are seen through the
// latch. Init and control stop running once the latch is set, but destroy still does.
bool native_race_manager_invoke(NativeRuntimeContext& context, u32 x86, driving::PcMatrixStack& stack,
                                PcSceneRenderer* renderer) {
    NativeRaceManager& m = context.race.manager;
    // Set before anything can fail, because both the miss records and the latch stamp this frame.
    m.frame = context.frame_number;  // 1
    Rule rule;
    switch (x86) {
        case kRaceManagerInit:  // 2
            ++m.init_count;
            if (m.latched) {
                ++m.skipped_count;
                return true;
            }
            rule = Rule::kInit;
            break;
        // Control relies on state that init builds, so it is skipped until an init has run to its
        // end. The message is written only when nothing is latched, which keeps a real fault's
        // text in last_message.
        case kRaceManagerControl:  // 3
            ++m.control_count;
            if (m.latched || !m.init_complete) {
                ++m.skipped_count;
                if (!m.latched) m.last_message = "4515B0 without a completed 450790";
                return true;
            }
            rule = Rule::kControl;
            break;
        // Has no latch test, so the state is torn down after a fault too. The latch itself stays
        // set, and a later init is then skipped.
        case kRaceManagerDestroy:  // 4
            ++m.destroy_count;
            rule = Rule::kDestroy;
            break;
        default: return false;
    }
    // A rule can throw between a matrix push and its pop. Keeping both values lets step 10 return
    // the stack to the caller at its old level whatever happened.
    const std::int64_t offset = stack.offset;  // 5
    const std::int32_t depth = stack.depth;
    try {
        // Inside the try, so that a failure to map the race memory latches like a failing rule and
        // does not reach the event loop.
        PcRaceMemory& memory = native_race_area_memory(context, renderer, true);  // 6
        Binding binding(context, memory, &stack);
        RaceManagerWorld world;
        try {
            // fill reads the cache too, but only as its last step. Without this earlier read, a
            // throw inside fill would make the handler below store a cache that was never loaded
            // over the live course words.
            binding.fetch_cache(world);
            binding.fill(world);
            switch (rule) {  // 7
                case Rule::kInit:
                    race_manager_init_450790(m.state, world, binding);
                    // Reached only when the rule has returned. An init that throws does not mark
                    // itself complete.
                    m.init_complete = true;
                    break;
                case Rule::kControl: race_manager_control_4515b0(m.state, world, binding); break;
                case Rule::kDestroy:
                    race_manager_destroy_44fe10(m.state, binding);
                    m.init_complete = false;
                    break;
            }
        } catch (...) {
            binding.store_cache(world);  // 8
            throw;
        }
        binding.store_cache(world);
    } catch (const ManagerMissing& e) {  // 9
        // ManagerMissing must be caught before std::exception, its base, or its address would be
        // lost. The last handler has no address to give and latches FFFFFFFF in its place.
        race_manager_latch(m, e.address, e.what());
    } catch (const PcRaceUnmapped& e) {
        race_manager_latch(m, e.address, std::string("unmapped PC address: ") + e.what());
    } catch (const std::exception& e) {
        race_manager_latch(m, 0xFFFFFFFF, e.what());
    }
    stack.offset = offset;  // 10
    stack.depth = depth;
    return true;
}

// Runs a caller's body with the same binding and world that the event rules get. Nothing is
// latched here: exceptions go to the caller once the cache has been stored. The matrix stack is
// not put back either, so the body must balance its own pushes, and it may be given no stack at
// all.
void race_manager_with_services(NativeRuntimeContext& context, driving::PcMatrixStack* stack,
                                const std::function<void(RaceManagerServices&, RaceManagerWorld&)>& body) {
    PcRaceMemory& memory = native_race_area_memory(context, nullptr, true);
    Binding binding(context, memory, stack);
    RaceManagerWorld world;
    try {
        binding.fetch_cache(world);
        binding.fill(world);
        body(binding, world);
    } catch (...) {
        binding.store_cache(world);
        throw;
    }
    binding.store_cache(world);
}

// The display rule needs neither services nor a world, only the state. It is not held back by the
// latch or by an unfinished init.
bool native_race_manager_display(NativeRuntimeContext& context, u32 x86) {
    if (x86 != kRaceManagerDisplay) return false;
    NativeRaceManager& m = context.race.manager;
    ++m.display_count;
    race_manager_display_44fe00(m.state);
    return true;
}

// Answers an accessor by its address. It returns 1 with the value in result, or 0 with result
// untouched when the address is unknown; setters give 0 as their value. Errors are thrown to the
// caller and not latched, and such a call is missing from accessor_calls. The first group of cases
// works on the state alone, so it costs no mapping and cannot fail over an open event slot.
unsigned native_race_manager_call(NativeRuntimeContext& context, u32 x86, const u32* args, unsigned long count,
                                  u32& result, bool mapped) {
    NativeRaceManager& m = context.race.manager;
    RaceManagerState& s = m.state;
    auto a = [&](std::size_t i) { return arg(x86, args, count, i); };
    u32 value = 0;
    // The rules on the state alone.
    switch (x86) {
        case 0x44FDF0: value = race_countdown_frames_44fdf0(s); break;
        case 0x44FE30: race_set_time_44fe30(s, a(0)); break;
        case 0x44FE40: value = race_time_44fe40(s); break;
        case 0x44FE50: race_set_flag0_44fe50(s, a(0)); break;
        case 0x44FE70: value = race_flag0_44fe70(s); break;
        case 0x44FEF0: race_set_flag2_44fef0(s, a(0)); break;
        case 0x44FF10: value = race_flag2_44ff10(s); break;
        case 0x450110: race_set_flag1_450110(s, a(0)); break;
        case 0x450130: value = race_flag1_450130(s); break;
        case 0x450140: race_set_flag3_450140(s, a(0)); break;
        case 0x450160: value = race_flag3_450160(s); break;
        case 0x450230: race_set_over_state_450230(m, a(0)); break;
        case 0x450240: value = race_over_state_450240(m); break;
        case 0x4502C0: value = race_flag5_4502c0(s); break;
        case 0x4502D0: race_clear_flag5_4502d0(s); break;
        case 0x4502E0: race_request_lamp_4502e0(s, a(0)); break;
        case 0x450300: value = race_flag6_450300(s); break;
        case 0x450310: race_clear_flag6_450310(s); break;
        case 0x4503C0: value = race_leader_event_4503c0(s); break;
        case 0x450560: value = race_stage_key_450560(s, a(0)); break;
        case 0x450570: value = race_stage_frames_450570(s); break;
        case 0x450580: value = race_split_450580(s); break;
        case 0x450590: value = race_sector_ms_450590(s); break;
        case 0x4505A0: value = race_stage_split_4505a0(s, a(0)); break;
        case 0x4505B0: value = race_sector_new_4505b0(s); break;
        case 0x4505C0: value = race_sector_set_4505c0(s); break;
        case 0x4505D0: value = race_total_frames_4505d0(s); break;
        case 0x450600: race_set_time_adjust_450600(s, a(0)); break;
        case 0x450610: value = race_sector_time_450610(s, a(0), a(1)); break;
        case 0x450630: value = race_sector_stage_time_450630(s, a(0), a(1)); break;
        case 0x450670: value = race_sector_banner_450670(s); break;
        case 0x450680: value = race_display_count_450680(s); break;
        case 0x450690: value = race_sector_goal_450690(s); break;
        case 0x4506A0: value = race_stage_flag_4506a0(s, a(0)); break;
        case 0x43F860: case 0x44DC50: case 0x450250: case 0x450320: case 0x450380: case 0x4503A0:
        case 0x450750: case 0x450780: case 0x451140: case 0x451180: case 0x451350: case 0x45A2B0:
        case 0x49B2D0: {
            // The rules that need the race: a binding without a matrix stack.
            PcRaceMemory& memory = native_race_area_memory(context, nullptr, !mapped);
            Binding binding(context, memory, nullptr);
            RaceManagerWorld world;
            try {
                // The same order as in the event entry, for the same reason. fill checks the event
                // slots here as well, so even a simple read such as 43F860 throws if slot 8 does
                // not carry the car work.
                binding.fetch_cache(world);
                binding.fill(world);
                switch (x86) {
                    case 0x43F860: value = binding.pc_43f860(); break;
                    case 0x44DC50: value = binding.pc_44dc50(a(0)); break;
                    case 0x450250:
                        value = static_cast<u32>(
                            race_next_stage_key_450250(world, memory.u32(0x78024C) & 0xFFFF,
                                                       static_cast<std::int32_t>(a(0)), a(1)));
                        break;
                    case 0x450320: value = race_route_number_450320(s, binding); break;
                    case 0x450380: value = static_cast<u32>(race_event_stage_key_450380(world, a(0))); break;
                    case 0x4503A0: value = race_event_position_4503a0(world, a(0)); break;
                    case 0x450750: value = race_is_last_level_450750(binding, static_cast<std::int32_t>(a(0))); break;
                    case 0x450780: value = race_last_level_450780(binding); break;
                    case 0x451140:
                        race_set_route_451140(s, world, binding, static_cast<std::int32_t>(a(0)), a(1));
                        break;
                    // Takes the work of slot 8, the one that fill ties to g_7804b0.
                    case 0x451180: value = race_time_451180(s, binding, world.work(8), a(0) != 0); break;
                    case 0x451350:
                        value = race_get_route_451350(s, world, binding, static_cast<std::int32_t>(a(0)));
                        break;
                    case 0x45A2B0: value = binding.pc_45a2b0(static_cast<u8>(a(0) & 0xFF)); break;
                    case 0x49B2D0: value = binding.pc_49b2d0(); break;
                }
            } catch (...) {
                binding.store_cache(world);
                throw;
            }
            binding.store_cache(world);
            break;
        }
        default: return 0;
    }
    result = value;
    ++m.accessor_calls;
    return 1;
}

std::uint32_t native_race_route_451350(NativeRuntimeContext& context, std::int32_t route) {
    const u32 argument = static_cast<u32>(route);
    u32 result = 0;
    // An address that isn't handled would read as route 0, but exceptions still pass through. The
    // false asks for the race memory to be mapped anew, the opposite of what pc_48b3a0 does from
    // inside a running rule.
    return native_race_manager_call(context, 0x451350, &argument, 1, result, false) != 0 ? result : 0;
}

// The area's one body of 0x44DC50, over the race memory map.
std::uint32_t course_value_44dc50(NativeRuntimeContext& context, u32 key) {
    // Both the binding's pc_44dc50 and the accessor of that address end here. The port is made
    // without a matrix stack, as the lookup is given only the key.
    return race_area::Port(nullptr, &native_race_area_memory(context)).course_value_44dc50(key);
}

std::string native_race_manager_status(const NativeRuntimeContext& context) {
    const NativeRaceManager& m = context.race.manager;
    const RaceManagerState& s = m.state;
    float average = 0.0f;
    const u32 bits = s.u32(0x7D3888);
    // The state holds the average as raw bits, so the bytes are copied into a float; a numeric
    // conversion of the word would give a different number.
    std::memcpy(&average, &bits, 4);
    char text[512];
    // snprintf cuts the text at the buffer's end. The zone byte goes through a signed type, so FF
    // prints as -1, and the five route words are printed without separators.
    std::snprintf(text, sizeof text,
                  "manager init=%u ctl=%u disp=%u dest=%u skipped=%u time7D394C=%d flags7D39F0=%x lamp7D38E8=%x "
                  "over7D38F0=%x total=%u stage=%u cd=%u avg=%g zone=%d route=%u%u%u%u%u",
                  m.init_count, m.control_count, m.display_count, m.destroy_count, m.skipped_count,
                  static_cast<std::int32_t>(s.u32(0x7D394C)), s.u32(0x7D39F0), s.u32(0x7D38E8), s.u32(0x7D38F0),
                  s.u32(0x7D39DC), s.u32(0x7D3930), s.u32(0x7D3884), static_cast<double>(average),
                  static_cast<int>(static_cast<std::int8_t>(s.u8(0x7D399D))), s.u32(0x7D39A0), s.u32(0x7D39A4),
                  s.u32(0x7D39A8), s.u32(0x7D39AC), s.u32(0x7D39B0));
    std::string line = text;
    // Shows the first fault and not the latest, since the first is usually what explains the rest.
    if (m.latched) line += " LATCHED@" + std::to_string(m.fault_frame) + ": " + m.first_message;
    return line;
}

std::string native_race_manager_report(const NativeRuntimeContext& context) {
    const NativeRaceManager& m = context.race.manager;
    std::string out = native_race_manager_status(context);
    out += "\n  routed:";
    // Each entry is an address, an x and a count, so twelve calls of 47DAC0 appear as 47dac0x12.
    for (const auto& [address, count] : m.routed) out += " " + hex_lower(address) + "x" + std::to_string(count);
    out += "\n  missing (first frame):";
    for (const auto& [address, frame] : m.first_missing) {
        const auto it = m.missing.find(address);
        // Adds the first frame and the total count: 4f0e40@120x3(skipped) means three misses
        // starting at frame 120. An address with any skip on record is marked skipped, so fault
        // stands for those that were never skipped.
        out += " " + hex_lower(address) + "@" + std::to_string(frame) + "x" +
               std::to_string(it != m.missing.end() ? it->second : 0) +
               (m.skipped.count(address) != 0 ? "(skipped)" : "(fault)");
    }
    NativeRuntimeContext& c = const_cast<NativeRuntimeContext&>(context);
    const u32 w0 = Bytes::load32(c.race.g_6840ec.data());
    const u32 w1 = Bytes::load32(c.race.g_6840f0.data());
    float f = 0.0f;
    std::memcpy(&f, c.race.g_6840f4.data(), 4);
    char tail[160];
    // The first three numbers are the words that pc_4aeef0 stores, the third of them a float,
    // hence the copy through f.
    std::snprintf(tail, sizeof tail, "\n  accessor calls=%u 6840EC=%u/%u/%g 7DE388=%u 7D6764=%u 84490C=%u\n",
                  m.accessor_calls, w0, w1, static_cast<double>(f), m.value_7de388,
                  Bytes::load32(c.race.g_7d6764.data()), static_cast<u32>(m.byte_84490c));
    return out + tail;
}

}  // namespace velora::platform
