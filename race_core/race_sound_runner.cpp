// The race sound's event routines as the host offers them: the mirror and
// the shared effect ring are exchanged around each run, the race is lent
// as views, the services answer from guest memory and the context, and the
// first fault silences the module for good.
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>
#include <stdexcept>
#include <string>

#include "bridge/sound_ring.h"
#include "network/pc_network_services.h"
#include "race/race_area_manager.h"
#include "race/race_ghosts.h"
#include "race/race_sound.h"
#include "race/race_traffic.h"
#include "race_core/driving_routines.h"
#include "race_core/race_sound_module.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
using namespace race_sound;

// The routines that native_race_sound_invoke accepts. The switch in run treats everything but
// kInit and kControl as destroy, so kCommTrans must not be passed to it.
constexpr u32 kInit = 0x424650, kControl = 0x424700, kDestroy = 0x424790, kCommTrans = 0x45A280;

std::string hex_upper(u32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

std::string hex_lower(std::uint64_t value) {
    // A 64-bit value needs at most 16 digits and a terminator, 17 bytes, so the text is not cut
    // short.
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// The module's fault: a car slot the race sound cannot read.
class SoundMissing : public std::runtime_error {
public:
    // Carries the guest address of the offending slot, so that run can latch it as the fault
    // address. Slot 10, for example, gives 0x799D54 + 60 = 0x799D90, and the message starts with
    // "PC 799D90: ".
    SoundMissing(u32 pc, const std::string& reason)
        : std::runtime_error("PC " + hex_upper(pc) + ": " + reason), pc(pc) {}
    u32 pc;
};

// The game routines outside the module, answered from guest memory, the
// context and the sound manager. The main thread holds the host's audio
// lock throughout the event dispatch, so the sound manager calls below run
// under it.
class Binding final : public RaceSoundServices {
public:
    // Holds references only, so the context, the sound record and the memory must outlive it; run
    // builds one on its stack for a single routine.
    Binding(NativeRuntimeContext& c, NativeRaceSound& sound, PcRaceMemory& memory)
        : context(c), sound(sound), memory(memory) {}
    ~Binding() override {}

    u32 pc_44dc50(u32 id) override {
        count(0x44DC50);
        const u32 record = find(id);
        // An unknown id falls back to the pointer at 0x7D2DF4 instead of answering 0, unlike the
        // side words. Either way two loads follow: the pointer from its place, then the word it
        // points to.
        const u32 place = record != 0 ? record + 20 : 0x7D2DF4;
        return memory.u32(memory.u32(place));
    }
    u32 pc_44c940(u32 id) override {
        count(0x44C940);
        driving::PcCourseRuntimeState44d720& course = context.game_mode.course;
        // A one-entry cache kept in the context: a repeated id is answered without searching the
        // records. A miss is cached too, as 0, so the same id keeps answering 0 until another id
        // is asked for or the cache is changed elsewhere.
        if (id == course.word_a) return course.word_b;
        const u32 record = find(id);
        course.word_a = id;
        course.word_b = record != 0 ? memory.u32(record + 8) : 0;
        return course.word_b;
    }
    u32 pc_44dd60(u32 id, u32 side) override { return side_word(0x44DD60, id, side, 124); }
    u32 pc_44dd90(u32 id, u32 side) override { return side_word(0x44DD90, id, side, 126); }
    u32 pc_44b7b0(u32 flag) override {
        count(0x44B7B0);
        // With flag 0 the byte at 0x7D33D0 acts as a latch: once it is set the answer is 1 without
        // looking at the object. Otherwise the words at +0x2C and +0x30 must both be 0xFFFFFFFF
        // before it is set here. A nonzero flag always answers 0 and never sets it.
        if (flag == 0 && memory.u8(0x7D33D0) != 0) return 1;
        const u32 p = memory.u32(0x7D3188);
        if (memory.u32(p + 0x2C) != 0xFFFFFFFF) return 0;
        if (flag != 0 || memory.u32(p + 0x30) != 0xFFFFFFFF) return 0;
        memory.put8(0x7D33D0, 1);
        return 1;
    }
    u32 pc_44b800() override {
        count(0x44B800);
        return memory.u32(0x7D30D4) == 0 && memory.u32(0x7D30D8) == 0 ? 1 : 0;
    }
    u32 pc_450570() override {
        count(0x450570);
        return context.race.manager.state.u32(0x7D3930);
    }
    u32 pc_48b310() override {
        count(0x48B310);
        return context.start.g_830394[0];
    }
    u32 pc_48b350() override {
        count(0x48B350);
        return driving::platform_counter_lt_60_48b350(static_cast<std::int32_t>(guest_word(context.start.g_656234)));
    }
    u32 pc_48b1c0() override {
        count(0x48B1C0);
        return context.race.g_83036c[0];
    }
    u32 pc_43f9c0() override {
        count(0x43F9C0);
        return context.start.g_780248[0];
    }
    u32 pc_55a930() override {
        count(0x55A930);
        return guest_word(context.start.g_7f94c0) != 0 ? 1 : 0;
    }
    void pc_42eff0(u32 channel, u32 value, u32 command) override {
        ++sound.ics;
        // Remembers the latest value per channel and command for the status line. The channel is
        // widened before the shift so that it lands in the upper half: channel 2 with command 5
        // gives key 0x200000005.
        sound.ics_values[static_cast<std::uint64_t>(channel) << 32 | command] = value;
        context.sound.ics_42eff0(channel, value, command);
    }
    void pc_42f0d0(u32 command) override {
        // A missing play callback and one that returns false both count as refused; nothing is
        // retried here.
        if (sound.play && sound.play(command)) ++sound.played[command];
        else ++sound.refused[command];
    }
    void pc_427630() override {
        ++sound.clear_alls;
        context.sound.clear_all_427630();
        if (sound.clear_all) sound.clear_all();
    }

private:
    NativeRuntimeContext& context;
    NativeRaceSound& sound;
    PcRaceMemory& memory;

    // Tallies calls by guest address. The effect, channel and clear-all services keep counters of
    // their own instead.
    void count(u32 x86) { ++sound.service_calls[x86]; }

    // The first course record with this id; 0 when none matches or the
    // records' address is 0.
    u32 find(u32 id) const {
        // The table's address and count are read again on each search, so a table that moves or
        // changes size is followed. Records are 120 bytes apart with the id at +4; for duplicate
        // ids the first one wins.
        const u32 records = memory.u32(0x7D33BC);
        const u32 count = memory.u32(0x7D33C4);
        if (records == 0) return 0;
        for (u32 k = 0; k < count; ++k) {
            const u32 record = records + 120 * k;
            if (memory.u32(record + 4) == id) return record;
        }
        return 0;
    }

    // Shared by the two side services, which differ only in the offset of the 16-bit word they
    // read. Side 0 follows the record's pointer at +20, any other side the one at +24. An empty
    // table or an unknown id answers 0 before any pointer is followed.
    u32 side_word(u32 x86, u32 id, u32 side, u32 offset) {
        count(x86);
        if (memory.u32(0x7D33C4) == 0) return 0;
        const u32 record = find(id);
        if (record == 0) return 0;
        return memory.u16(memory.u32(record + (side != 0 ? 24 : 20)) + offset);
    }
};

RaceSoundView view_of(u32 address, u8* host, std::uint64_t length) { return RaceSoundView{address, host, length}; }

// The shared effect ring into the mirror and back.
void ring_in(NativeRaceSound& s) {
    // Both byte views refer to the shared ring itself, not to a copy. Slots and indices have to
    // move together, since the read and write positions have meaning only for the slots they came
    // with.
    const driving::Bytes slots(s.ring.data(), s.ring.size());
    const driving::Bytes indices(s.ring_indices.data(), s.ring_indices.size());
    for (u32 k = 0; k < kSeEntries; ++k) s.state.put32(kSeSlots + 4 * k, slots.u32(4 * k));
    s.state.put32(kSeRead, indices.u32(0));
    s.state.put32(kSeWrite, indices.u32(4));
}

// Must follow every ring_in, or commands queued and positions advanced in the mirror would be lost
// to the other users of the ring.
void ring_out(NativeRaceSound& s) {
    const driving::Bytes slots(s.ring.data(), s.ring.size());
    const driving::Bytes indices(s.ring_indices.data(), s.ring_indices.size());
    for (u32 k = 0; k < kSeEntries; ++k) slots.put32(4 * k, s.state.u32(kSeSlots + 4 * k));
    indices.put32(0, s.state.u32(kSeRead));
    indices.put32(4, s.state.u32(kSeWrite));
}

// The traffic runtime's distances between event slots (guest 0x802AF0..
// 0x80370F in its globals at 0x800A00), indexed by 24 x slot a + slot b.
constexpr u32 kDistances = 0x802AF0;
// 0xC20 bytes make 776 floats, just enough for the highest pair: slots 31 and 31 give index 24 x
// 31 + 31 = 775.
constexpr std::size_t kDistanceCount = (0x803710 - kDistances) / 4;
using DistanceTable = std::array<float, kDistanceCount>;

// The world receives pointers into flags and distances, so the caller must keep both alive for as
// long as it uses the world.
void fill_world(NativeRuntimeContext& c, RaceSoundWorld& world, std::array<u8, RaceSoundWorld::kEventFlags>& flags,
                DistanceTable& distances) {
    NativeRaceSound& sound = c.race.sound;
    world.audio_ready = sound.audio_ready && sound.audio_ready() ? 1 : 0;
    world.mode = c.mode.current;
    for (u32 k = 0; k < RaceSoundWorld::kEventFlags; ++k) flags[k] = c.events.slots[k].flags;
    world.event_flags = flags.data();
    world.cars[8] = view_of(0x7804B0, c.frontend.g_7804b0.data(), c.frontend.g_7804b0.size());
    for (u32 slot = 9; slot < 32; ++slot) {
        const driving::PcEventSlot& e = c.events.slots[slot];
        // Either of the two low flag bits marks the slot as open. An open slot is accepted only if
        // it is a ghost or traffic car; a closed slot is lent without that test.
        if ((e.flags & 3) != 0 && !native_ghost_car_slot(e) && !native_traffic_car_slot(e))
            throw SoundMissing(0x799D54 + 60 * (slot - 9),
                               "event " + std::to_string(slot) + " is open: its car work has no native owner");
        world.cars[slot] = view_of(0x7815A0 + static_cast<u32>(NativeRaceManager::kCarWorkBytes) * (slot - 9),
                                   c.race.manager.car_works.data() + NativeRaceManager::kCarWorkBytes * (slot - 9),
                                   NativeRaceManager::kCarWorkBytes);
    }
    world.physical = view_of(0x82E7F0, c.frontend.g_82e7f0.data(), c.frontend.g_82e7f0.size());
    // The guest address of the parameter block comes from the player's car work at +0x2B4, so the
    // view answers to the very pointer that the car holds.
    const u32 params = driving::Bytes::load32(c.frontend.g_7804b0.data() + 0x2B4);
    world.params = view_of(params, c.car_events.vehicle_data.data(), c.car_events.vehicle_data.size());
    const std::vector<u8>& globals = native_race_traffic(c).globals;
    const std::size_t at = kDistances - 0x800A00;
    // While the traffic globals are too short to hold the whole table, the world keeps its null
    // pointer and count of 0 rather than a partial table.
    if (globals.size() >= at + sizeof distances) {
        std::memcpy(distances.data(), globals.data() + at, sizeof distances);
        world.distances = distances.data();
        world.distance_count = static_cast<u32>(distances.size());
    }
}

// The address stays that of the first fault, while the message is replaced by each later one.
void latch(NativeRaceSound& s, u32 pc, const std::string& message) {
    s.message = message;
    if (s.fault_latched == 0) {
        s.fault_latched = 1;
        s.fault_pc = pc;
    }
}

void run(NativeRuntimeContext& c, PcSceneRenderer* renderer, u32 routine) {
    NativeRaceSound& s = c.race.sound;
    // Taken before the routine so that it sees what other modules have queued since the last run.
    ring_in(s);
    try {
        PcRaceMemory& memory = native_race_area_memory(c, renderer, true);
        Binding binding(c, s, memory);
        RaceSoundWorld world;
        std::array<u8, RaceSoundWorld::kEventFlags> flags{};
        DistanceTable distances{};
        fill_world(c, world, flags, distances);
        switch (routine) {
        case kInit:
            race_sound_init_424650(s.state, world, binding);
            // Reached only if the init routine did not throw; control is skipped until then.
            s.init_done = 1;
            break;
        case kControl: race_sound_control_424700(s.state, world, binding); break;
        default:
            race_sound_destroy_424790(s.state, binding);
            s.init_done = 0;
            break;
        }
    } catch (const SoundMissing& e) {
        // The specific types are caught before std::exception because they carry an address to
        // latch; other faults get 0xFFFFFFFF.
        latch(s, e.pc, e.what());
    } catch (const PcRaceUnmapped& e) {
        latch(s, e.address, std::string("unmapped PC address: ") + e.what());
    } catch (const std::exception& e) {
        latch(s, 0xFFFFFFFF, e.what());
    }
    // Runs after a caught fault as well, so whatever the routine did to the ring before failing is
    // still handed back.
    ring_out(s);
}

// The race mode's requests of this tick join the shared ring as any
// module's effect requests do; the ring's own rules drop what does not fit.
void take_mode_requests(NativeRuntimeContext& c) {
    std::vector<u32>& pending = c.race_mode.sound_queue;
    if (pending.empty()) return;
    NativeRaceSound& s = c.race.sound;
    driving::PcSoundQueue queue{driving::Bytes(s.ring.data(), s.ring.size()),
                                driving::Bytes(s.ring_indices.data(), s.ring_indices.size()),
                                c.events.slots[383].flags};
    try {
        // Queued straight into the shared ring, not the mirror, so this has to happen before run
        // copies the ring in.
        for (u32 id : pending) driving::pc_enqueue_sound(queue, id);
    } catch (const std::exception& e) {
        latch(s, 0x424940, e.what());
    }
    // Cleared even if queuing threw, so requests left over from a failed tick are not repeated on
    // the next.
    pending.clear();
}

void append_counts(std::string& out, const char* name, const std::map<u32, u32>& counts) {
    // The map yields ascending keys; key 0x1F counted three times appears as "1fx3".
    out += name;
    for (const auto& [key, n] : counts) out += " " + hex_lower(key) + "x" + std::to_string(n);
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Returns true when the routine is one of the four handled here, even if it was skipped or
// faulted, and false for any other address.
bool native_race_sound_invoke(NativeRuntimeContext& c, u32 routine, PcSceneRenderer* renderer) {
    using namespace VLR_UNITY_ID;
    NativeRaceSound& s = c.race.sound;
    // The other modules queue into the shared ring through the gate that
    // the sound-effect slot's flags give; each of the race sound's own
    // routines brings it up to date.
    if (routine == kInit || routine == kControl || routine == kDestroy) s.ring_gate = c.events.slots[383].flags;
    switch (routine) {
    case kInit:
        ++s.inits;
        if (s.fault_latched != 0) {
            ++s.skipped;
            return true;
        }
        run(c, renderer, routine);
        return true;
    case kControl:
        ++s.controls;
        // Comes before the fault and init checks, so the mode's requests leave their queue even on
        // ticks where the module itself is skipped.
        take_mode_requests(c);
        if (s.fault_latched != 0) {
            ++s.skipped;
            return true;
        }
        if (s.init_done == 0) {
            ++s.skipped;
            s.message = "424700 without a completed 424650";
            return true;
        }
        run(c, renderer, routine);
        return true;
    case kDestroy:
        ++s.destroys;
        // Unlike init and control, destroy is not held back by a latched fault or by a missing
        // init.
        run(c, renderer, routine);
        return true;
    case kCommTrans: {
        ++s.comm_trans;
        // A nonzero word hands the call to the network side. Otherwise the answer is worked out
        // from a world whose kind is 1 and whose other fields are 0, and an answer of 2 is counted
        // as missing.
        if (native_network_u32(0x7D68AC) != 0) {
            u32 out = 0;
            native_network_invoke(c, kCommTrans, 0, nullptr, 0, out);
            return true;
        }
        CommTransWorld world;
        world.kind = 1;
        if (comm_trans_control_45a280(world) == 2) ++s.missing[kCommTrans];
        return true;
    }
    default: return false;
    }
}

std::string native_race_sound_status(const NativeRuntimeContext& c) {
    using namespace VLR_UNITY_ID;
    const NativeRaceSound& s = c.race.sound;
    std::string out = "race sound inits=" + std::to_string(s.inits) + " controls=" + std::to_string(s.controls) +
                      " destroys=" + std::to_string(s.destroys) + " skipped=" + std::to_string(s.skipped) +
                      " ics=" + std::to_string(s.ics) + " clear_all=" + std::to_string(s.clear_alls) +
                      " comm_trans=" + std::to_string(s.comm_trans);
    std::ostringstream fade;
    fade << s.state.f32(kFadeFactor);
    out += " fade9560cc=" + fade.str() + " count955c9c=" + std::to_string(s.state.u32(kFadeFrames));
    append_counts(out, " played:", s.played);
    append_counts(out, " refused:", s.refused);
    append_counts(out, " missing:", s.missing);
    out += " ics(ch/code=value):";
    // Splits the combined key again: 0x200000005 with value 0x7F prints as "2/5=7f".
    for (const auto& [key, value] : s.ics_values)
        out += " " + hex_lower(key >> 32) + "/" + hex_lower(key & 0xFFFFFFFFu) + "=" + hex_lower(value);
    if (s.fault_latched != 0) out += " fault=" + hex_lower(s.fault_pc) + " " + s.message;
    else if (!s.message.empty()) out += " last=" + s.message;
    return out;
}

}  // namespace velora::platform
