// The native dispatch of network code: one switch over the 453 game
// addresses that LAN play answers natively. Answers small enough to give in
// place are written here; the rewrites that other parts of LAN play build
// are rows that report themselves once and give their fixed answer, writing
// nothing, until their bodies land.
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "lan/lan_screens.h"
#include "lan/lan_state.h"
#include "lan/lan_widgets.h"
#include "race/player_car_input.h"
#include "race/race_core.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_lifecycle.h"
#include "runtime/runtime_prepare.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace lan {

namespace {

// A row whose rewrite is not built yet.
inline u32 hole(const char* rewrite, u32 answer) {
    driving::service_hole(rewrite, "native rewrite");
    return answer;
}

// The listener chain of a session: 1 when a listener's word +4 is 1; the
// lobby listener counts only while the session's byte +5 is set.
u32 listener_pending(const PcRaceMemory& m, u32 self) {
    const bool lobby = m.u8(self + 5) != 0;
    // The chain lives in guest memory: a loop in it must not hang the host.
    u32 steps = 0;
    for (u32 node = m.u32(self + 12); node != 0; node = m.u32(node + 16)) {
        if (++steps > 0x100000) throw std::runtime_error("network: listener chain does not end");
        if (node == 0x830BEC && !lobby) continue;
        if (m.u32(node + 4) == 1) return 1;
    }
    return 0;
}

// 0x495930 over the race data the frontend holds, its selector table the
// menus' race keys. The licence tables' cached counts are not read: they
// exist only in mode 32 and are all zero when any key is carried by more
// than five races, where the game counts over its race data in any mode.
u32 race_count_495930(const NativeRuntimeContext& c, u32 index) {
    const RaceAssignmentPack* assignment = c.frontend.assignment_pack;
    if (assignment == nullptr) return 0;
    const driving::PcRuntimeCategoryState races{
        .mode = 3,
        .ids = assignment->keys.data(),
        .id_count = std::min<std::size_t>({assignment->count, assignment->keys.size(), kRaceAssignmentCount}),
        .races = c.frontend.race_pack,
    };
    return driving::runtime_count_entries_495930(races, index);
}

// A network-car routine of the traffic runtime (its one body); a refusal
// of a latched runtime answers 0 and says so once.
u32 traffic_network_call(NativeRuntimeContext& context, u32 x86, const u32* args, std::size_t count,
                         const char* row) {
    static std::array<std::uint8_t, 64 * 16> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    u32 result = 0;
    std::string error;
    if (native_race_network_call(context, stack, x86, args, count, result, error)) return result;
    driving::service_hole(row, "traffic runtime refused");
    return 0;
}

// 0x45A2B0 as the race core splits it: a racing LAN race asks the traffic
// runtime, anything else the rank table.
u32 lan_rank_45a2b0(NativeRuntimeContext& context, PcRaceMemory& m, u32 position) {
    const u32 variant = context.frontend.event.race_variant;
    if (context.mode.current == 16 && (variant == 3 || variant == 4))
        return traffic_network_call(context, 0x45A2B0, &position, 1, "N::rank_45a2b0");
    driving::PcRankProviderServices services;
    services.mode = context.mode.current;
    services.kind = variant;
    services.table = m.bytes(0x7DE418 + 3328, 256);
    return driving::rank_provider_gateway_45a2b0(static_cast<std::uint8_t>(position), services);
}

// 0x454240, the runtime's finish, on the network bytes.
u32 finish_454240(N& n) {
    driving::PcRuntimeControlGlobals globals;
    driving::PcRuntimeControlServices services;
    services.user = &n;
    services.call_u8 = [](void* user, std::uint32_t routine, std::uint32_t self) {
        return static_cast<std::uint8_t>(static_cast<N*>(user)->call(routine, {}, self));
    };
    const u32 answer = driving::runtime_finish_454240(globals, services);
    n.memory.put8(0x7D68D1, globals.finished);
    return answer;
}

}  // namespace

bool network_native(NativeRuntimeContext& context, State& s, u32 address, u32 ecx, const u32* args, u32 count,
                    u32& r) {
    if (bypassed(address)) return false;
    return network_native_row(context, s, address, ecx, args, count, r);
}

bool network_native_row(NativeRuntimeContext& context, State& s, u32 address, u32 ecx, const u32* args, u32 count,
                        u32& r) {
    if (call_recorder != nullptr) [[unlikely]]
        record_call(s, address, ecx, args, count);
    N n(context, s);
    if (session_native(n, address, ecx, args, count, r)) return true;
    // The notice screen's suspend resets the running game's race camera,
    // which the scene renderer holds: the host's reset answers it.
    if (address == 0x4857C0) {
        if (!context.camera_reset) throw std::runtime_error("network: no camera to reset (4857C0)");
        context.camera_reset();
        r = 0;
        return true;
    }
    PcRaceMemory& m = s.memory;
    const u32 self = ecx;
    // An argument word the call does not carry reads as 0.
    auto arg = [&](u32 i) -> u32 { return i < count ? args[i] : 0; };
    const u32 a0 = arg(0);
    const u32 a1 = arg(1);
    auto store8 = [&](u32 at, u32 value) {
        m.put8(at, static_cast<u8>(value));
        r = value;
        return true;
    };
    auto store32 = [&](u32 at, u32 value, u32 answer) {
        m.put32(at, value);
        r = answer;
        return true;
    };
    auto give = [&](u32 value) {
        r = value;
        return true;
    };
    // The widgets and the race setup record answer in their own file.
    if (widget_native(n, address, ecx, args, count, r)) return true;
    // The network screens answer in their own files.
    if (screen_native(n, address, ecx, args, count, r)) return true;
    if (host_list_native(n, address, ecx, args, count, r)) return true;
    if (room_native(n, address, ecx, args, count, r)) return true;
    if (wait_screen_native(n, address, ecx, args, count, r)) return true;
    switch (address) {
    // ---- Answers given in place
    case 0x440DF0: return store32(self + 4, a0, a0);
    case 0x4474E0: {
        // The bit number is signed, as the game divides it: a negative one
        // reads before the bits, by the bit its low three bits name.
        const std::int32_t bit = static_cast<std::int32_t>(a0);
        return give((m.u8(self + 40 + static_cast<u32>(bit / 8)) >> (a0 & 7)) & 1);
    }
    case 0x453CA0: return give(listener_pending(m, self));
    case 0x454220: return store8(0x7D68D4, a0);
    case 0x454230: return give(m.u8(0x7D68D4));
    case 0x455AD0: return give(m.u8(0x7DD138));
    case 0x455D30: return store32(0x7F1938, a0, a0);
    case 0x455D40: return give(m.u32(0x7F1938));
    case 0x456CE0: return store32(0x7DE418, 0, 0);
    case 0x4591C0: {
        if (m.u32(kSessionWord) == 0) return give(0);
        const u32 b = m.u8(0x7DE418 + 108 * a0 + 14);
        return give(b == 0 ? 1 : (b < 8 ? b : 8));
    }
    case 0x4591F0: return give(m.u32(kSessionWord) == 0 ? 0 : m.u8(0x7DE418 + 108 * a0 + 13));
    case 0x47F110: return give(0);
    case 0x48B130: return store8(0x655B59, a0);
    case 0x48B140: return give(m.u8(0x655B59));
    case 0x48B150: return store8(0x655B5A, a0);
    case 0x48B160: return give(m.u8(0x655B5A));
    case 0x48B170: return store8(0x830374, a0);
    case 0x48B180: return give(m.u8(0x830374));
    case 0x48B190: return store8(0x83036D, a0);
    case 0x48B1D0: return store8(0x830364, a0);
    case 0x48B1E0: return give(m.u8(0x830364));
    case 0x48C360: return give(m.u32(self));
    case 0x48CA30:
        m.put8(self + 52, 0);
        m.put8(self + 65, 0);
        m.put8(self + 66, 0);
        return give(0);
    case 0x48CA90: return give(static_cast<u32>(std::int32_t{m.i16(self + 54)} - 37));
    case 0x48E250: return store32(self + 32, a0, 0);
    case 0x48E260:
        m.put32(self + 36, a0);
        return store32(self + 40, a1, 0);
    case 0x48E280:
        m.put32(self + 1116, a0);
        return store32(self + 1120, a1, 0);
    case 0x48E2A0: return store32(self + 44, a0, a0);
    case 0x48E500:
        m.put32(self, 0x5C1888);
        return store32(self, 0x5C18C8, 0);
    case 0x48E510:
    case 0x48E530:
        m.put32(self + 52, a0);
        return store32(self + 56, a1, 0);
    case 0x48E630:
        m.put32(self, 0x5C18A0);
        m.put32(self, 0x5C1888);
        return store32(self, 0x5C18C8, 0);
    case 0x48EE60:
        m.put8(self + 76, 0);
        return give(0);
    case 0x48EF30: return store32(self + 1140, a0, a0);
    case 0x48EF40: return store32(self + 1108, a0, a0);
    case 0x491890:
        m.put32(self + 16, 0);
        return store32(self + 8, 0, 0);
    case 0x494410:
        // With the library holder in place the routine runs translated.
        if (m.u32(0x98A6FC) != 0) return false;
        return give(0);
    case 0x495930: return give(race_count_495930(context, a0));
    case 0x49A650: return give(0);
    case 0x49B450: return store32(0x8369C0, a0, a0);
    case 0x4ED880: return store32(self + 28, a0, 0);
    case 0x4ED8A0:
        m.put32(self + 32, a0);
        return store32(self + 36, a1, 0);
    case 0x4ED8C0: return store32(self + 40, a0, a0);
    case 0x4EDCC0:
        m.put32(self + 4, a0);
        return store32(self + 8, a1, 0);
    case 0x4EDCE0: return store32(self + 20, a0, a0);
    case 0x4EDDA0: return store32(self + 136, a0, a0);
    case 0x4F1CE0: return store32(self, a0, a0);
    case 0x4F1F00: return give(m.u32(self + 160));
    case 0x4F4580: return store32(self + 660, 0x80000000, 0);
    case 0x4F4680:
        return give(static_cast<u32>(std::int32_t{m.u16(m.u32(a0))} - std::int32_t{m.u16(m.u32(a1))}));
    case 0x4F5380: return give(m.u32(0x850B1C));
    case 0x4F5390: {
        // Without a session there are no players: nothing is read at 20.
        const u32 session = m.u32(kSessionWord);
        return give(session != 0 ? m.u32(session + 20) : 0);
    }
    case 0x4F53A0: return give(m.u32(0x850B10) == 1 ? 1 : 0);
    case 0x4F53B0: return give(m.u8(0x850B04) != 0 ? 1 : 0);
    case 0x4F6250:
        for (u32 i = 0; i < 10; ++i) m.put32(a0 + 4 * i, 0);
        return give(0);
    case 0x51F560:
    case 0x51F570:
        m.put8(self + 48, 0);
        m.put8(self + 49, 0);
        return give(self);
    case 0x51F6A0: return store8(self + 49, a0);
    case 0x523170: return store32(0x85DE8C, a0, a0);
    case 0x523180: return store32(0x85DE90, a0, a0);
    case 0x523190: return store32(0x85DE94, a0, a0);
    case 0x5231A0: return store32(0x85DE98, a0, a0);
    case 0x5231B0: return store32(0x85DE9C, a0, a0);
    case 0x5231C0: return store32(0x85DEA0, a0, a0);
    case 0x523D50: return give(m.u32(m.u32(self) - 8));
    case 0x524CF0: return store32(self, 0xDEADBEEF, 0);
    case 0x524E00: return store32(self, a0, self);
    case 0x524EC0:
        // Made invalid first, then the address copied: a record built over
        // its own source keeps the invalid word, as the game's does.
        m.put32(self, 0xFF00FF00);
        m.put32(self, m.u32(a0));
        m.put16(self + 4, static_cast<std::uint16_t>(a1));
        return give(self);
    case 0x534080:
        m.put32(self, 0);
        m.put32(self + 4, 0);
        return store32(self + 8, 0, self);
    case 0x534A20: return store32(self, 0xFF00FF00, self);
    case 0x535EF0: return give(self + 4);
    case 0x564C90: return give(m.u32(self + 8));
    case 0x56EE70: return give(m.u32(self + 20));
    case 0x570AC0: return give(self);

    // ---- The race end's LAN goal calls that have no row of their own
    case 0x456D40: return give(traffic_network_call(context, 0x456790, nullptr, 0, "0x456D40"));
    case 0x456D60: return give(m.u8(0x7DE418));
    case 0x457840: r = hole("N::goal_457840", 0); return true;
    case 0x45A2B0: return give(lan_rank_45a2b0(context, m, a0));
    case 0x454240: return give(finish_454240(n));

    // ---- Forwards
    case 0x4541F0: {
        std::vector<u32> words(args, args + count);
        return give(n.call_list(0x4F5270, words, self));
    }
    case 0x4EE380:
        n.call_list(0x465250, {}, self + 1224);
        return give(0);
    case 0x523200: {
        const u32 release = m.u32(0x85DE90);
        return give(release != 0 ? n.call_list(release, {a0}, 0) : 0);
    }

    // ---- The module's own rewrites
    case 0x434C60: n.query_answer_434c60(self, a0); return give(0);
    case 0x434E00: n.query_leave_434e00(); return give(0);
    case 0x441C90: return give(n.message_new_441c90());
    case 0x453E70: return give(n.player_by_id_453e70(self, a0));
    case 0x453EE0: return give(n.find_player_453ee0(self, a0));
    case 0x455EF0: n.histories_455ef0(); return give(0);
    // The race-entry block's methods take the block (or the entry) in ECX,
    // as the game's callers and the translations pass it.
    case 0x456560: n.entry_456560(self, a0); return give(0);
    case 0x4566C0: n.block_4566c0(self); return give(0);
    case 0x4567D0: n.packed_4567d0(self, a0, a1, arg(2)); return give(0);
    case 0x456870: return give(n.all_done_456870(self));
    case 0x456AE0: return give(n.connected_456ae0(self, a0));
    case 0x456B40: return give(n.connected_456b40(self));
    case 0x456CB0: n.commrace_456cb0(); return give(0);
    case 0x456D70: return give(n.all_done_456870(0x7DE418));
    case 0x456E10: return give(n.connected_456b40(0x7DE418));
    case 0x457210: n.unpack_race_457210(a0, a1, arg(2)); return give(0);
    case 0x457410: n.clock_457410(a0, a1); return give(0);
    case 0x4575B0: return give(n.racing_4575b0(a0));
    // Plain values: (clock, goal, section, unused, id, finish) and (clock, section, unused, id, finish).
    case 0x457790: n.result_457790(a0, a1, arg(2), arg(4), arg(5)); return give(0);
    case 0x4578D0: n.result_4578d0(a0, a1, arg(3), arg(4)); return give(0);
    case 0x459210: n.race_reset_459210(); return give(0);
    case 0x459AA0: n.message_459aa0(self, a0, a1); return give(0);
    case 0x459BB0: return give(n.oldest_459bb0(self));
    case 0x459D10: return give(n.rank_459d10(self, a0));
    case 0x459F60: n.drop_lost_459f60(self); return give(0);
    case 0x45A0B0: return give(n.rank_459d10(0x7DE418, a0));
    case 0x45A0C0: n.race_frame_45a0c0(); return give(0);
    case 0x45A280: n.race_frame_45a280(); return give(0);
    case 0x48FFD0: {
        N::Frame cell(n, 16);
        n.read_491860(self, cell.address(), 4);
        return give(m.u32(cell.address()));
    }
    case 0x490030: return give(n.parse_490030(a0, a1));
    case 0x490670: return give(n.stream_490670(self));
    case 0x490690: n.receive_all_490690(a0); return give(0);
    case 0x4917A0: return give(n.address_4917a0(self, a0, a1, arg(2), arg(3)));
    case 0x4917D0: n.write_address_4917d0(self, a0); return give(0);
    case 0x491800: n.read_address_491800(self, a0); return give(0);
    case 0x491840: return give(n.checksum_491840(self, a0, a1));
    case 0x491860: n.read_491860(self, a0, a1); return give(0);
    case 0x4918A0: n.tagged_4918a0(self, a0, a1); return give(0);
    case 0x491900: return give(n.write_491900(self, a0, a1));
    case 0x491940: n.write_491940(self, a0, a1); return give(0);
    case 0x491990: return give(n.open_socket_491990(a0));
    case 0x491A90: return give(n.receive_491a90(self, a0, a1));
    case 0x491B60: return give(n.send_491b60(self, a0, a1));
    case 0x491C50: n.tagged_491c50(self, a0, a1); return give(0);
    case 0x491FE0: n.box_answer_491fe0(self, a0, static_cast<u8>(a1)); return give(0);
    case 0x4926F0: return give(n.message_4926f0(self));
    case 0x492750: n.message_free_492750(self); return give(0);
    case 0x4927B0: n.message_init_4927b0(self); return give(1);  // AL 1: the box is built
    case 0x492A00: return give(n.message_close_ready_492a00(self));
    case 0x492A40: n.message_title_492a40(); return give(0);
    case 0x492A80: return give(n.message_cancel_492a80(self));
    case 0x492B50: return give(n.message_suspend_492b50(self));
    case 0x492B70: return give(n.message_delete_492b70(self, a0));
    case 0x492B90: return give(n.message_control_492b90(self));
    case 0x492FB0: n.message_display_492fb0(self); return give(0);
    case 0x4E81D0: return give(n.grade_4e81d0(a0, a1));
    case 0x4E8230: return give(n.mission_grade_4e8230(a0, a1));
    case 0x4E82A0: return give(n.group_grade_4e82a0(a0, a1));
    case 0x4E9FD0: return give(n.stage_score_4e9fd0(a0, a1, arg(2)));
    case 0x4F46A0: n.set_id_4f46a0(self, a0); return give(0);
    case 0x4F4700: return give(n.state_byte_4f4700(self));
    case 0x4F4740: n.set_state_byte_4f4740(self, a0); return give(0);
    case 0x4F4790: return give(n.write_state_4f4790(self, a0));
    case 0x4F4950: n.read_state_4f4950(self, a0); return give(0);
    case 0x4F4B80: n.read_state_4f4950(count >= 2 ? a1 : 0, a0); return give(0);
    case 0x4F4B90: return give(n.may_send_4f4b90(self));
    case 0x4F4CD0: n.goodbye_4f4cd0(self, a0); return give(0);
    case 0x4F4D80: n.flush_4f4d80(self); return give(0);
    case 0x4F4ED0: n.queue_4f4ed0(self, a0); return give(0);
    case 0x4F50D0: n.new_race_4f50d0(); return give(0);
    case 0x4F5150: n.race_work_4f5150(); return give(0);
    case 0x4F5320: n.start_reset_4f5320(); return give(0);
    // The forwarding routine reaches the builder by its address, so that
    // VLR_NET_TR decides which body builds the records.
    case 0x4F5340: n.call(0x4F5A60, {a0, a1}); return give(0);
    case 0x4F5360: return give(n.start_arm_4f5360());
    case 0x4F53D0: n.start_sync_4f53d0(a0, 10, a1); return give(0);
    case 0x4F55D0: n.start_ask_4f55d0(); return give(0);
    case 0x4F58F0: n.record_reset_4f58f0(self); return give(0);
    case 0x4F5910: n.race_state_in_4f5910(a0, a1); return give(0);
    case 0x4F5970: n.result_in_4f5970(a0, a1); return give(0);
    case 0x4F59F0: n.result_in_4f59f0(a0, a1); return give(0);
    case 0x4F5A60: n.race_state_4f5a60(a0); return give(0);
    case 0x457600: return give(n.race_state_body_457600(a0, a1, arg(2)));
    case 0x4F5B90: n.ping_4f5b90(); return give(0);
    case 0x4F5C70: n.progress_4f5c70(a0, a1); return give(0);
    case 0x4F5F00: n.finish_send_4f5f00(a0, a1, arg(2)); return give(0);
    case 0x4F6020: n.control_in_4f6020(a0, a1); return give(0);
    case 0x5153E0: return give(n.counters_in_5153e0(a0));
    case 0x515410: return give(n.setup_in_515410(a0));
    case 0x515440: return give(n.players_in_515440(a0));
    case 0x5155A0: return give(n.online_ids_in_5155a0(a0));
    case 0x515660: return give(n.lobby_in_515660(a0));
    case 0x5156A0: return give(n.starts_in_5156a0(a0));
    case 0x515700: return give(n.reset_in_515700(a0, a1));
    case 0x515780: return give(n.ready_in_515780(a0));
    case 0x515C30: return give(n.host_in_515c30(a0, a1));
    case 0x515EC0: n.host_counters_515ec0(a0); return give(0);
    case 0x515EE0: n.put(a0, 0x65A7A4, 40); return give(0);
    case 0x515EF0: n.host_players_515ef0(a0); return give(0);
    case 0x515F70: n.host_online_515f70(a0); return give(0);
    case 0x516440: n.host_message_5162f0(6); return give(0);
    case 0x516550: n.start_answer_516550(); return give(0);
    case 0x516AC0: return give(n.stranger_join_516ac0(a0, a1, arg(2)));
    case 0x516C10: return give(n.guest_in_516c10(a0, a1, arg(2), arg(3)));
    // A where record is taken whether or not its answer went out, as the
    // guest's is: a refused record would drop the stranger's datagram.
    case 0x516CF0:
        if (a0 != 18) return give(0);
        n.where_516b10(arg(2), a1);
        return give(1);
    // The interface rows take the count word's address in ECX, as the
    // service step passes it; the listing's one stack word is the socket.
    case 0x516D10: return give(n.interfaces_516d10(self, a0));
    case 0x516DC0: return give(n.local_address_516dc0(self));
    // The destructor makes the constructor's stores and answers 0.
    case 0x51BF10: n.vector_51c000(self); return give(0);
    case 0x51C000: n.vector_51c000(self); return give(self);
    default: return false;
    }
}

}  // namespace lan
}  // namespace velora::platform
