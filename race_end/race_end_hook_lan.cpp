// The hook's rows of LAN play: the CommRace block, the network manager's
// absence and the LAN finish.
#include "race_end/race_end_hook_internal.h"

#include <algorithm>
#include <string>

#include "bridge/bytes.h"
#include "network/pc_network_services.h"
#include "race/lan_local_player.h"
#include "race/race_area_manager.h"
#include "race/race_core.h"
#include "race/race_end.h"
#include "race_core/race_manager.h"
#include "race_end/race_end_fallbacks.h"
#include "race_end/comm_race.h"
#include "race_end/race_end_runner.h"
#include "race/sprite_2d_runtime.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform::race_end_rows {

// ---- LAN: the CommRace block ----------------------------------------------------------

constexpr u32 kCommRace = kCommRaceGuest;
// Entries sit one stride apart from the block's own start with no header skipped, so entry 0, byte
// 13 is block offset 13 and entry 2, byte 13 is 2 * kEntryBytes + 13.
constexpr u32 kEntryBytes = kCommRaceEntryBytes;

// Hands out a reference, so one helper serves both the reads and the writes made through it. It
// takes a full guest address, while comm_at takes an offset from kCommRace.
u8& comm_byte(RaceEndHookFrame& f, u32 guest) {
    return comm_race_byte(CommRaceBlock(f.context->race.car_world.car_block_7de418), guest);
}
u8& comm_at(RaceEndHookFrame& f, u32 offset) { return comm_byte(f, kCommRace + offset); }

// The word answered here is also the entry index row_lan_finish_457940 works on and the argument
// row_grade_496510 sends to the ranking.
u32 row_local_index_455ad0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return f.context->race.g_7dd138[0];
}
// Zero stands for no LAN session in the rows below. Otherwise the word is a guest address, which
// row_session_byte_455ae0 follows to reach the session's own data.
u32 lan_session() { return native_network_u32(0x7D68AC); }
u32 row_entry_cars_4591c0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // Without a session the answer is 0, which a live session can't give, because a stored count
    // of 0 is answered as 1.
    if (lan_session() == 0) return 0;
    const u8 cars = comm_byte(f, kCommRace + kEntryBytes * c.args[0] + 14);
    // The count is forced into 1 to 8: a stored 0 gives 1, 5 stays 5 and 12 becomes 8.
    return cars == 0 ? 1 : std::min<u32>(cars, 8);
}
u32 row_entry_byte_4591f0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (lan_session() == 0) return 0;
    return comm_byte(f, kCommRace + kEntryBytes * c.args[0] + 13);
}
u32 row_session_byte_455ae0(RaceEndHookFrame&, const PcRaceCall& c, const HookRow&) {
    const u32 p = lan_session();
    if (p == 0) return 0;
    // Both sides are compared as signed numbers. With a count of 4 at p + 0x14, index 3 goes on
    // and index 4 answers 0.
    if (static_cast<std::int32_t>(c.args[0]) >= static_cast<std::int32_t>(native_network_u32(p + 0x14))) return 0;
    // Two hops: the word at p + 0x18 is the base of a table of 4-byte addresses, and the chosen
    // address leads to the record that holds the byte. Index 2 takes its record address from base
    // + 8.
    return native_network_u8(native_network_u32(native_network_u32(p + 0x18) + 4 * c.args[0]) + 0x9C);
}
u32 row_goal_service(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    u32 out = 0;
    // Two arguments are passed on whatever count the call carries, together with the call's own
    // address and ecx, so this row isn't tied to a single service.
    const std::uint32_t args[2] = {c.args[0], c.args[1]};
    if (lan_session() == 0 || !native_network_race_end_invoke(*f.context, c.address, c.ecx, args, 2, out))
        throw EndUnported(c.address, "variant 3/4 goal service: no LAN session");
    return out;
}

// A method of the game's manager object (0x7F9460), run by the bulk set.
u32 manager_method(RaceEndHookFrame& f, u32 method, std::initializer_list<u32> args) {
    const RaceEndFallbacks& fb = race_end_fallbacks();
    // Checked before the call is built, so a routine the bulk set lacks ends in a fault that names
    // the method.
    if (!fb.bulk_has(method)) throw EndUnported(method, "7F9460 manager method neither native nor translated");
    PcRaceCall call;
    call.address = method;
    // The object's address travels in ecx and the listed arguments follow in order. The list must
    // fit in call.args, since nothing here checks its length.
    call.ecx = 0x7F9460;
    for (u32 a : args) call.args[call.count++] = a;
    return fb.bulk_run(*f.memory, *f.service, call, f.stack, &f.context->frontend.random_seed, nullptr);
}
u32 row_manager_46c440(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return manager_method(f, 0x481760, {}); }
u32 row_manager_46c220(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return manager_method(f, 0x481A40, {}); }
u32 row_manager_46c420(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    // This first call is made for its effect and its result is dropped; the row answers with the
    // result of the second call.
    manager_method(f, 0x5000E0, {0});
    return manager_method(f, 0x4FE290, {});
}

// Car reset: the car's motion cleared, then the car step run a1 + 1 times.
u32 row_car_reset_4a7d70(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    PcRaceMemory& m = *f.memory;
    // The car's address comes from a table with 60-byte rows: index 2 reads the word at 0x799BB0.
    const u32 car = m.u32(0x799B38 + 60 * c.args[0]);
    for (u32 offset : {0x14u, 0x18u, 0x1Cu, 0x16Cu, 0x170u, 0x174u, 0x178u, 0x1C4u}) m.putf(car + offset, 0.0f);
    // These three fields are 16 bits wide and adjacent, so exactly the six bytes from 0x2C to 0x31
    // are cleared. A 32-bit write at 0x30 would also wipe the two bytes after them.
    for (u32 offset : {0x30u, 0x2Eu, 0x2Cu}) m.put16(car + offset, 0);
    m.put32(0x841F70 + 4 * c.args[0], 0);
    // Here a1 = -1 means no step at all. The return has to stand before the loop, because the
    // 64-bit sum there would make 0x100000000 steps of it; it also spares this case the need for
    // 4A7C50.
    if (c.args[1] == 0xFFFFFFFF) return 0;
    const RaceEndFallbacks& fb = race_end_fallbacks();
    if (!fb.bulk_has(0x4A7C50)) throw EndUnported(0x4A7C50, "4A7C50 neither native nor translated");
    PcRaceCall step;
    step.address = 0x4A7C50;
    step.count = 1;
    step.args[0] = car;
    // a1 + 1 steps, counted in 64 bits so a1 = 0xFFFFFFFE does not wrap.
    for (std::uint64_t i = 0; i < std::uint64_t{c.args[1]} + 1; ++i)
        fb.bulk_run(m, *f.service, step, f.stack, &f.context->frontend.random_seed,
                    f.lan ? lan_network_module(*f.context) : nullptr);
    return 0;
}

u32 row_lan_unpack_457a60(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    lan_startup_unpack_457a60(f);
    return 0;
}
u32 row_comm_players_456d60(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return comm_at(f, 0); }
u32 row_comm_local_455b10(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return comm_at(f, 0xCF2); }
// Same byte as row_comm_local_455b10, but sign-extended: a stored 0xFF is answered as 0xFFFFFFFF
// here and as 255 there.
u32 row_comm_local_signed_455c20(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(comm_at(f, 0xCF2))));
}
u32 row_comm_local_next_455c10(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    return lan_local_player_455c10(*f.context);
}
// The argument is a plain byte offset from 0x7DF110, not an entry index, so no entry stride is
// applied.
u32 row_comm_byte_455b00(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return comm_byte(f, 0x7DF110 + c.args[0]);
}
u32 row_comm_word_455660(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The word is stored low byte first: 0x11223344 leaves 44 33 22 11 at offsets 0xD88 to 0xD8B.
    for (u32 i = 0; i < 4; ++i) comm_at(f, 0xD88 + i) = static_cast<u8>(c.args[0] >> (8 * i));
    return 0;
}
u32 row_comm_byte_4556e0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    comm_at(f, 0xDA0) = static_cast<u8>(c.args[0]);
    return 0;
}

// Routines the race end serves only while no network manager runs: with
// one, the race stops with a named fault rather than with wrong data.
void no_network_manager(RaceEndHookFrame& f, u32 x86, const char* text) {
    // Only the value 1 counts as a running manager; with any other value the calling row goes on
    // to its fixed answer.
    if (f.context->race_area_inputs.network_manager == 1) throw EndUnported(x86, text);
}
u32 row_no_manager_4556f0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    no_network_manager(f, c.address, "7F1930/7F1884 with a network manager");
    return 1;
}
// The fault takes its address from the call, so this body and the next can stand for any routine
// whose answer is a constant 0 or 1.
u32 row_no_manager_zero(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    no_network_manager(f, c.address, "network manager present");
    return 0;
}
u32 row_no_manager_one(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    no_network_manager(f, c.address, "network manager present");
    return 1;
}
u32 row_route_unpack_455730(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The guard comes first so that the fault leaves the local index and the route untouched.
    no_network_manager(f, c.address, "network manager present");
    f.context->race.g_7dd138[0] = 0;
    race_unpack_route_450490(f.context->race.manager.state, 0xAA);
    race_end_released(*f.end, c.address);
    return 0;
}
u32 row_selection_495a10(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The selection is kept twice, in the race-end state and in the network module's word, and
    // both must change together or their readers would disagree.
    f.end->game.selection = c.args[0];
    native_network_put32(0x83637C, c.args[0]);
    return 0;
}
u32 row_players_496440(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    // Only variant 4 asks the LAN session for the count; the other variants answer from the
    // race-end state and need no session.
    if (f.context->frontend.event.race_variant != 4) return f.end->game.player_count;
    u32 out = 0;
    if (lan_session() == 0 || !native_network_race_end_invoke(*f.context, 0x456E30, 0, nullptr, 0, out))
        throw EndUnported(0x456E30, "variant 4 player count: no LAN session");
    return out;
}
u32 row_grade_496510(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    if (f.context->frontend.event.race_variant != 4) return f.end->game.grade_word;
    u32 out = 0;
    const u32 local = f.context->race.g_7dd138[0];
    if (lan_session() == 0 || !native_network_race_end_invoke(*f.context, 0x45A0B0, 0, &local, 1, out))
        throw EndUnported(0x45A0B0, "variant 4 ranking: no LAN session");
    const u32 rank = out & 0xFF;
    // Turns a rank into a grade that falls as the rank grows: rank 0 gives 6, rank 2 gives 4 and
    // rank 6 gives 0. Higher ranks are held at 0, as the unsigned subtraction would wrap to a huge
    // number.
    return rank <= 6 ? 6 - rank : 0;
}
// The LAN finish: the entry's finish words, the finish time once, and the
// finish message to the peers.
u32 row_lan_finish_457940(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    NativeRuntimeContext& context = *f.context;
    const u32 r = context.race.g_7dd138[0];
    const u32 entry = kEntryBytes * r;
    // Reads and writes of the entry go byte by byte, low byte first, which keeps the guest's
    // layout whatever the alignment. Offsets count from the local player's entry.
    auto word = [&](u32 offset) -> u32 {
        u32 v = 0;
        for (u32 i = 0; i < 4; ++i) v |= u32{comm_at(f, entry + offset + i)} << (8 * i);
        return v;
    };
    auto put = [&](u32 offset, u32 value) {
        for (u32 i = 0; i < 4; ++i) comm_at(f, entry + offset + i) = static_cast<u8>(value >> (8 * i));
    };
    const u32 v = driving::Bytes::load32(context.race.g_7f1938.data());
    put(44, v);
    put(40, v);
    put(88, v);
    u32 t = 0;
    std::string error;
    if (!native_race_network_call(context, *f.stack, 0x456790, nullptr, std::size_t{0}, t, error))
        throw EndUnported(0x456790, "457940: CommRace 456790: " + error);
    PcRaceCall manager;
    manager.address = 0x4505D0;
    const u32 x = (*f.service)(manager);
    comm_at(f, entry + 92) = 1;
    // The time is written only while its word is zero, so a repeated finish keeps the first one:
    // with x = 100 and t = 20 the word becomes 120, and a later sum of 130 changes nothing.
    if (word(64) == 0) put(64, x + t);
    // The time is read back from the entry after the write above, so the peers get the stored
    // first time and not the sum of this call.
    const u32 message[3] = {word(68), 0, word(64)};
    u32 sent = 0;
    // The entry is already updated when this send fails, and the fault doesn't undo those writes.
    if (!native_network_race_end_invoke(context, 0x4F5F00, 0, message, 3, sent))
        throw EndUnported(0x4F5F00, "457940: finish message 4F5F00: " + native_network_stats().last_fault);
    return 0;
}

}  // namespace velora::platform::race_end_rows
