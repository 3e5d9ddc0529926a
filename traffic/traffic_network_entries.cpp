// The entries other subsystems use to run the network-car routines: one
// routine by address, the player car's LAN grid and the event callbacks of
// the cars the traffic owns. A routine runs natively when the traffic holds
// its rewrite, else from the network-car translation set.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "network/network_map_shared.h"
#include "race/race_area_manager.h"
#include "race/race_core.h"
#include "race/race_traffic.h"
#include "runtime/native_runtime_context.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_wrappers.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network_cars/network_cars_set.h"
#include "vehicle/vehicle_construction.h"

namespace velora::platform {

namespace {

using traffic_module::Run;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {

// The word at this address is printed as the frame number in the diff and trace output;
// network_cars_call maps it, so both have to run inside its body.
constexpr u32 kClock = 0x7F1938;
// network_call maps the caller's four-byte word here. A routine that should fill that word has to
// be handed this address among its arguments.
constexpr u32 kOutWord = 0xDFF0000;

// The run only keeps pointers, so the context, the traffic and the matrix stack have to outlive
// it.
Run make_run(NativeRuntimeContext& context, NativeRaceTraffic& t, driving::PcMatrixStack& stack) {
    Run run;
    run.context = &context;
    run.traffic = &t;
    run.matrices = &stack;
    return run;
}

// Runs the body inside the traffic frame. False means the run failed; the latch text then goes to
// stderr, and later entries see the latch and skip their work.
template <class Body>
bool run_traffic(NativeRuntimeContext& context, driving::PcMatrixStack& stack, Run& run, Body body) {
    NativeRaceTraffic& t = native_race_traffic(context);
    const bool ok = traffic_module::run_in_frame(context, t, stack, t.traffic, 0x47EC00, run, nullptr, [] {}, body);
    if (!ok) std::fprintf(stderr, "race traffic latched: %s\n", t.traffic.text.c_str());
    return ok;
}

// Passes the block's own storage to the map. The size is taken as a byte count, so the block
// should hold byte elements.
template <class Block>
void lend(PcRaceMemory& m, u32 at, Block& bytes) {
    m.map(at, bytes.data(), bytes.size());
}

// The translation of a routine of the network-car set; one the set does not
// hold yet is refused at its address as an unported service.
u32 translated(Run& run, PcRaceContext& race, const PcCallService& filter, const TranslatedModule& module, u32 x86,
               u32 ecx, std::span<const u32> args) {
    if (!network_cars_translated(x86)) run.missing(x86, "traffic service not ported");
    // The first register starts at zero and the second carries ecx; routines called from the event
    // callbacks get zero there too.
    TranslatedRegisters registers{0, ecx};
    return translated_call_list(race.memory, filter, module, x86, registers, args);
}

// The five ranges the comparison of a network-car callback looks at.
struct Range {
    u32 at, bytes;
};
// The first range moves with the car's work block, the other four are fixed. Their order is also
// the layout of a snapshot: offsets 0, 4336, 9160, 9192 and 10056, 10328 bytes in total. Changing
// a range changes snapshot, restore and comparison together.
std::array<Range, 5> diff_ranges(u32 work) {
    return {{{work, 4336}, {0x7DD140, 4824}, {0x7DF334, 32}, {0x7DE480, 864}, {0x841AC0, 272}}};
}

// Lends the network-car windows to the run's map, then runs the body with the
// set's module and its call filter; both live for this one call.
template <class Body>
void network_cars_call(NativeRuntimeContext& context, driving::PcMatrixStack& stack, PcRaceContext& run, Body&& body) {
    // The shared network map goes in first, because the find checks below add a window only where
    // nothing covers its address yet. The clock window at 0x7F1938 is the exception and is mapped
    // without a check.
    PcRaceMemory& m = run.memory;
    native_network_map_shared(context, m);
    traffic_module::map_lan_players(m);
    if (m.find(0x7DE418, 4) == nullptr)
        m.map(0x7DE418, context.race.car_world.car_block_7de418.data(), context.race.car_world.car_block_7de418.size());
    if (m.find(0x7DD138, 1) == nullptr) lend(m, 0x7DD138, context.race.g_7dd138);
    lend(m, 0x7F1938, context.race.g_7f1938);
    traffic_module::map_course_world_pc(m, context.game_mode.world);
    if (m.find(0x83DB30, 4) == nullptr) lend(m, 0x83DB30, context.race.g_83db30);
    if (m.find(0x83036D, 1) == nullptr) lend(m, 0x83036D, context.start.g_83036d);
    // The probe sits 264 bytes into the 272-byte queue window, so a mapping that covers only the
    // start of the queue does not pass for the whole of it.
    if (m.find(0x841BC8, 4) == nullptr)
        m.map(0x841AC0, reinterpret_cast<std::uint8_t*>(&traffic_module::creation_queue(context)), 272);

    // The module gets the address of the frontend's random seed and the caller's matrix stack, not
    // private ones, so translated routines work on the same state as the rest of the game.
    const TranslatedModule module = network_cars_module(&stack, &context.frontend.random_seed);
    const PcCallService filter = [&run](const PcRaceCall& c) -> u32 { return traffic_network_filter(run, c); };
    body(filter, module);
}

// Init and control have to come from the same pair. A slot with init 0x4A5F10 and control 0x4A5C70
// is refused even though each address is known on its own.
bool network_car(const driving::PcEventSlot& s) {
    if (s.destructor != 0x49A650) return false;
    return (s.init == 0x4A5F10 && s.control == 0x4A60D0) || (s.init == 0x4A5B90 && s.control == 0x4A5C70);
}

// Tries the native rewrite first and falls back to the translation when traffic_network_call
// declines. A traffic that is already latched returns false before anything is mapped or run.
bool network_call(NativeRuntimeContext& context, driving::PcMatrixStack& stack, u32 x86, const u32* args,
                  std::size_t count, u32& result, u32 ecx, u32* word) {
    NativeRaceTraffic& t = native_race_traffic(context);
    if (t.traffic.latched) return false;
    Run run = make_run(context, t, stack);
    // At most twelve arguments go through; a count of 14 passes the first twelve and drops the
    // rest.
    const std::size_t n = std::min<std::size_t>(count, 12);
    return run_traffic(context, stack, run, [&](PcRaceContext& race) {
        network_cars_call(context, stack, race, [&](const PcCallService& filter, const TranslatedModule& module) {
            if (word != nullptr) race.memory.map(kOutWord, reinterpret_cast<std::uint8_t*>(word), 4);
            if (traffic_network_call(race, x86, ecx, args, n, result)) return;
            // A null argument pointer becomes an empty span whatever the count says, so no span is
            // ever built over null.
            result = translated(run, race, filter, module, x86, ecx, std::span<const u32>(args, args ? n : 0));
        });
    });
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Joins the ranges into one flat buffer without any header. Only the order in diff_ranges tells
// which byte belongs to which address, and all five ranges have to be mapped.
std::vector<std::uint8_t> traffic_network_snapshot(const PcRaceMemory& m, u32 work) {
    using namespace VLR_UNITY_ID;
    std::vector<std::uint8_t> out;
    for (const Range& r : diff_ranges(work)) {
        const driving::Bytes b = m.bytes(r.at, r.bytes);
        out.insert(out.end(), b.data, b.data + r.bytes);
    }
    return out;
}

// Needs a buffer from traffic_network_snapshot taken with the same work address; another car's
// address would put the saved bytes into the wrong work block. Memory outside the five ranges is
// left as it is.
void traffic_network_restore(PcRaceMemory& m, u32 work, const std::vector<std::uint8_t>& bytes) {
    using namespace VLR_UNITY_ID;
    std::size_t at = 0;
    for (const Range& r : diff_ranges(work)) {
        const driving::Bytes b = m.bytes(r.at, r.bytes);
        for (u32 i = 0; i < r.bytes; ++i) b.data[i] = bytes[at + i];
        at += r.bytes;
    }
}

// Prints up to twelve differing bytes as address:translated/native. If byte 9160 is 01 in one
// buffer and 02 in the other, the entry reads 007DF334:01/02, since that offset is where the third
// range begins.
void traffic_network_differences(const PcRaceMemory& m, u32 callback, u32 work,
                                 const std::vector<std::uint8_t>& translated, const std::vector<std::uint8_t>& native) {
    using namespace VLR_UNITY_ID;
    u32 printed = 0;
    std::size_t at = 0;
    for (const Range& r : diff_ranges(work)) {
        for (u32 i = 0; i < r.bytes && printed < 12; ++i) {
            if (translated[at + i] == native[at + i]) continue;
            // The heading is held back until the first difference, so equal snapshots print
            // nothing at all.
            if (printed == 0) std::fprintf(stderr, "[netdiff] %06X frame %u:", callback, m.u32(kClock));
            std::fprintf(stderr, " %08X:%02X/%02X", r.at + i, translated[at + i], native[at + i]);
            ++printed;
        }
        at += r.bytes;
    }
    if (printed != 0) std::fprintf(stderr, "\n");
}

void traffic_network_trace(const PcRaceMemory& m, u32 callback, u32 work) {
    using namespace VLR_UNITY_ID;
    // The car's slot number lives in its work block and selects its entry in each shared table;
    // slot 2 reads its index from 0x7DF33C.
    const u32 slot = m.u32(work + 0x1054);
    std::fprintf(stderr, "[netcar] clock %u index %u hist", m.u32(kClock), m.u32(0x7DF334 + 4 * slot));
    // Each slot owns 2304 bytes, room for sixteen entries of 144, of which the first word of six
    // is shown. Slot 1 with k = 2 reads 0x7EECCC.
    for (u32 k = 0; k < 6; ++k) std::fprintf(stderr, " %d", m.i32(0x7EE2AC + 2304 * slot + 144 * k));
    std::fprintf(stderr, " | 7DD140 %08X\n", m.u32(0x7DD140 + 780 * slot));
    std::fprintf(stderr, "[netcar] %06X work %08X slot %u pos %.2f %.2f %.2f speed %.3f\n", callback, work, slot,
                 static_cast<double>(m.f32(work + 0x14)), static_cast<double>(m.f32(work + 0x18)),
                 static_cast<double>(m.f32(work + 0x1C)), static_cast<double>(m.f32(work + 0x1C4)));
}

// Answers the calls that network-car routines make outward. Four addresses are settled here, one
// from a memory word and one with a constant zero; the rest go on to the run's own service.
u32 traffic_network_filter(PcRaceContext& run, const PcRaceCall& c) {
    switch (c.address) {
    case 0x44C2C0:
        return run.memory.u32(0x7D30AC);
    case 0x46E4B0:
    case 0x504E70:
        return traffic_control_part(run, c.address, c.args[0], c.args[1], c.args[2]);
    case 0x580F92:
        return 0;
    default:
        return run.service(c);
    }
}

// Places the car on its grid position and then passes the position and the word at work + 0x5C to
// routine 0x43F730.
void traffic_network_grid(PcRaceContext& race, u32 work) {
    PcRaceMemory& m = race.memory;
    PcRaceCall grid;
    grid.address = 0x4963B0;
    // The slot's table entry is read only when the service answers nonzero; otherwise the car
    // takes grid row 0.
    const u32 index = race.service(grid) != 0 ? m.u32(0x7DE478 + 108 * m.u32(work + 0x1054)) : 0;
    // Copies three words as raw bits from a 12-byte row; index 3 reads from 0x5C2524.
    for (u32 i = 0; i < 12; i += 4) m.put32(work + 0x14 + i, m.u32(0x5C2500 + 12 * index + i));
    // Bit 1 is masked out, so both 0 and 2 mirror the first coordinate. Subtracting from 0.0f
    // keeps a zero coordinate positive, which a plain negation would not.
    if ((m.u32(0x78024C) & ~2u) == 0) m.putf(work + 0x14, 0.0f - m.f32(work + 0x14));
    const u32 args[3] = {work + 0x14, work + 0x5C, m.u32(work + 0x5C)};
    u32 ignored = 0;
    traffic_network_call(race, 0x43F730, 0, args, 3, ignored);
}

bool native_race_network_call(NativeRuntimeContext& context, driving::PcMatrixStack& stack, unsigned x86,
                              std::initializer_list<unsigned> args, unsigned& result, unsigned ecx, unsigned* word) {
    using namespace VLR_UNITY_ID;
    return network_call(context, stack, x86, args.begin(), args.size(), result, ecx, word);
}

// Fixes ecx at 0x7DE418 and hands back the latch text on failure. If the traffic was latched
// before the call, that text describes the earlier failure.
bool native_race_network_call(NativeRuntimeContext& context, driving::PcMatrixStack& stack, std::uint32_t x86,
                              const std::uint32_t* args, std::size_t count, std::uint32_t& result, std::string& error) {
    using namespace VLR_UNITY_ID;
    if (network_call(context, stack, x86, args, count, result, 0x7DE418, nullptr)) return true;
    error = native_race_traffic(context).traffic.text;
    return false;
}

// Here block is passed as ecx, and out is reachable by the routine at kOutWord for the length of
// the call.
bool native_race_network_call(NativeRuntimeContext& context, driving::PcMatrixStack& stack, std::uint32_t x86,
                              const std::uint32_t* args, std::uint32_t count, std::uint32_t& result,
                              std::uint32_t block, std::uint32_t& out) {
    using namespace VLR_UNITY_ID;
    return network_call(context, stack, x86, args, count, result, block, &out);
}

bool native_race_network_grid_4a6ed0(NativeRuntimeContext& context, driving::PcMatrixStack& stack, std::uint32_t work) {
    using namespace VLR_UNITY_ID;
    NativeRaceTraffic& t = native_race_traffic(context);
    // A latched traffic still reports true, so the caller takes the grid as handled although the
    // car was not moved. False comes back only when this very run fails.
    if (t.traffic.latched) {
        ++t.skipped;
        return true;
    }
    Run run = make_run(context, t, stack);
    return run_traffic(context, stack, run, [&](PcRaceContext& race) {
        network_cars_call(context, stack, race,
                          [&](const PcCallService&, const TranslatedModule&) { traffic_network_grid(race, work); });
    });
}

namespace {
namespace VLR_UNITY_ID {

// A traffic car slot whose control is the remote car control, installed by
// the traffic step or the hand-over for a car another machine drives.
bool remote_car_slot(const driving::PcEventSlot& s, u32 callback) {
    if (s.control != callback) return false;
    if (s.destructor == 0x49A650) return s.init == 0x4A5B90 || s.init == 0x4A5F10;
    return (s.init == 0x4704A0 || s.init == 0x4AD280 || s.init == 0x4AD310) && s.destructor == 0x470560;
}

// The remote car control of one car through the bulk set, with the router
// as its call service. A callee the router does not answer ends this car's
// control for the tick (the router counts it missing); the traffic module
// stays unlatched.
bool remote_car_control(NativeRuntimeContext& context, u32 callback, driving::PcMatrixStack& stack) {
    const u32 index = context.events.current;
    if (index > 409) return false;
    const driving::PcEventSlot& slot = context.events.slots[index];
    if (!remote_car_slot(slot, callback)) return false;
    NativeRaceTraffic& t = native_race_traffic(context);
    ++t.car_controls;
    if (t.traffic.latched) {
        ++t.skipped;
        return true;
    }
    Run run = make_run(context, t, stack);
    PcRaceCall call;
    call.address = callback;
    call.count = 1;
    call.args[0] = slot.argument;
    run_traffic(context, stack, run, [&](PcRaceContext& race) {
        // An exception skips the pops the interrupted routine still owed. Entering at depth 3 and
        // throwing at depth 5 takes two pops, so the next user finds the stack as it was.
        const std::int32_t depth = stack.depth;
        try {
            bulk_call(race.memory, race.service, call, &stack, &context.frontend.random_seed, nullptr);
        } catch (const traffic_module::TrafficUnported&) {
            while (stack.depth > depth) driving::pc_matrix_pop(stack);
        }
    });
    return true;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Sorts the callback by address, checks that the current slot belongs to the traffic, then runs
// it. False leaves the event to the caller; true also covers a latched traffic, where the callback
// is only counted as skipped.
bool native_race_traffic_car_invoke(NativeRuntimeContext& context, u32 callback, driving::PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    bool network = false;
    switch (callback) {
    case 0x4704A0:
    case 0x47E780:
    case 0x4AD280:
    case 0x4AD310:
        break;
    case 0x4758C0:
    case 0x475F60:
        return remote_car_control(context, callback, stack);
    case 0x4A5B90:
    case 0x4A5C70:
    case 0x4A5F10:
    case 0x4A60D0:
        network = true;
        break;
    default:
        return false;
    }
    const u32 index = context.events.current;
    if (index > 409) return false;
    const driving::PcEventSlot& slot = context.events.slots[index];
    // A LAN car's init also starts a slot that the traffic car control runs.
    const bool accepted = network ? network_car(slot) || (callback == 0x4A5F10 && native_traffic_car_slot(slot))
                                  : native_traffic_car_slot(slot);
    if (!accepted) return false;
    const u32 work = slot.argument;
    NativeRaceTraffic& t = native_race_traffic(context);
    // Everything accepted so far that is not one of these three controls counts as an init. The
    // counters go up before the latch check, so they include skipped calls.
    const bool init = callback != 0x47E780 && callback != 0x4A5C70 && callback != 0x4A60D0;
    if (init)
        ++t.car_inits;
    else
        ++t.car_controls;
    if (t.traffic.latched) {
        ++t.skipped;
        return true;
    }
    Run run = make_run(context, t, stack);
    if (!network) {
        run_traffic(context, stack, run, [&](PcRaceContext& race) {
            if (callback == 0x47E780)
                traffic_car_control_47e780(race, work);
            else
                traffic_car_init(race, callback, work);
        });
        return true;
    }
    // Only the presence of the variable matters, so an empty value turns the comparison on as
    // well.
    const bool diff = std::getenv("VLR_NET_DIFF") != nullptr;
    // The counter is shared by all traffic cars, so a trace comes at control 1, 61, 121 and so on,
    // for whichever car is running then.
    const bool debug = std::getenv("VLR_NET_DEBUG") != nullptr && t.car_controls % 60 == 1;
    const u32 args[1] = {work};
    run_traffic(context, stack, run, [&](PcRaceContext& race) {
        network_cars_call(context, stack, race, [&](const PcCallService& filter, const TranslatedModule& module) {
            PcRaceMemory& m = race.memory;
            u32 ignored = 0;
            // A comparison needs a translation to compare with; without one the callback takes the
            // normal path even in diff mode.
            if (!diff || !network_cars_translated(callback)) {
                if (!traffic_network_call(race, callback, 0, args, 1, ignored))
                    translated(run, race, filter, module, callback, 0, args);
            } else {
                // Both versions have to start from the same bytes: the translation runs first, its
                // result is saved, and the ranges are rolled back before the native rewrite runs.
                const std::vector<std::uint8_t> before = traffic_network_snapshot(m, work);
                translated(run, race, filter, module, callback, 0, args);
                const std::vector<std::uint8_t> by_translation = traffic_network_snapshot(m, work);
                traffic_network_restore(m, work, before);
                const bool native = traffic_network_call(race, callback, 0, args, 1, ignored);
                const std::vector<std::uint8_t> by_native = traffic_network_snapshot(m, work);
                traffic_network_differences(m, callback, work, by_translation, by_native);
                // The native result normally stays as the live state. When there is no rewrite,
                // the translation's bytes go back in, or the car would lose this tick's update.
                if (!native) traffic_network_restore(m, work, by_translation);
            }
            if (debug) traffic_network_trace(m, callback, work);
        });
    });
    return true;
}

}  // namespace velora::platform
