// The native dispatch's rows for the library base, the session records,
// the network service, the lobby and the race start's entry points.
// network_native asks here first.
#include <cstddef>
#include <cstdint>

#include "lan/lan_race.h"
#include "lan/lan_state.h"
#include "runtime/service_hole.h"
#include "translated/network/network_set.h"

namespace velora::platform {
namespace lan {

namespace {

// The routines of the library's second part that the start-up and the
// service update call.
constexpr u32 kStartCallees[] = {0x52FB40, 0x52FC70, 0x5308A0, 0x534290, 0x534360,
                                 0x55DCB0, 0x5653F0, 0x5656B0, 0x565940};
// Four entries (0x52FC70, 0x534290, 0x534360, 0x55DCB0) stand in the start-up's list too; the rest
// belong to this list alone. The lists are tested separately, so the start-up's row can pass its
// test while the update's row still answers with its notice, or the other way round. A routine
// newly called by either body must be added to its own list, or that body would be let through
// before the routine is translated.
constexpr u32 kUpdateCallees[] = {0x52FC70, 0x534290, 0x534360, 0x5341D0, 0x534230, 0x534240, 0x534B50,
                                  0x534C40, 0x534C50, 0x534C60, 0x535430, 0x5355D0, 0x5356C0, 0x535770,
                                  0x535790, 0x5357A0, 0x5357F0, 0x5358F0, 0x55DCB0};

// All or nothing: the first routine that network_translated denies ends the walk with false. The
// array is taken by reference so that its length N comes from the declaration, and a list can grow
// or shrink with no count to keep in step.
template <std::size_t N>
bool set_holds(const u32 (&routines)[N]) {
    for (const u32 r : routines)
        if (!network_translated(r)) return false;
    return true;
}

}  // namespace

// The bool tells whether the call was handled, and the guest routine's own result travels in r.
// False leaves r unwritten. It comes from the default row, from 0x454C60 for the LAN session, and
// from 0x531300 and 0x5308F0 once their lists are translated. A caller must therefore not read r
// after false, and must not take false for a guest result of 0.
bool session_native(N& n, u32 address, u32 self, const u32* args, u32 count, u32& r) {
    // An argument past count reads as 0, so a row can name arg(4) without testing how many words
    // were passed. With count 2, arg(0) and arg(1) are the caller's words and arg(2) is 0.
    auto arg = [&](u32 i) -> u32 { return i < count ? args[i] : 0; };
    const u32 a0 = arg(0);
    const u32 a1 = arg(1);
    // Lets a row answer and leave in one statement. Its operand is evaluated first, so in rows
    // such as give(n.pow2_5253d0(a0)) the routine has finished before r is written.
    auto give = [&](u32 value) {
        r = value;
        return true;
    };
    // Keyed by the guest address of the routine. Rows with nothing to hand back answer 0, while
    // some object routines answer self, as 0x523D60 and 0x523CF0 do. The choice is visible to
    // guest code that uses the returned value, so changing a row's give changes what its callers
    // receive.
    switch (address) {
    // ---- Library base
    case 0x525340: n.core_init_525340(a0); return give(0);
    case 0x523D60: n.string_523d60(self, a0); return give(self);
    case 0x523CF0: n.string_copy_523cf0(self, a0); return give(self);
    case 0x523DF0: n.string_free_523df0(self); return give(0);
    case 0x523D00: return give(n.string_equal_523d00(self, a0));
    case 0x5254A0: return give(n.string_hash_5254a0(a0));
    // This row and the next share array_grow and differ only in the element kind they pass. The
    // kind has to stay paired with its address, since nothing else in the call tells an array of
    // strings from an array of addresses.
    case 0x45AAE0: n.array_grow(self, a0, N::Elements::Strings); return give(0);
    case 0x45AB50: n.array_grow(self, a0, N::Elements::Addresses); return give(0);
    case 0x45AAA0: n.strings_clear_45aaa0(self); return give(0);
    // One element constructed in place by the start-up, nothing at a null
    // slot: a shared string, or an address item (the copy overwrites the
    // invalid address its reset stores; a slot that is its own source keeps
    // that invalid address, as the game's copy leaves it).
    case 0x458650:
        // a0 is the slot and a1 the source. The slot is answered in either case, so a null slot
        // gives 0 and nothing is copied.
        if (a0 != 0) n.string_copy_523cf0(a0, a1);
        return give(a0);
    case 0x4586A0:
        if (a0 != 0) {
            n.memory.put32(a0, 0xFF00FF00);
            n.memory.put32(a0, n.memory.u32(a1));
        }
        return give(a0);
    case 0x567C10: n.ptr_grow_567c10(self, a0); return give(0);
    case 0x534090: n.ptr_push_534090(self, a0); return give(a0);
    case 0x5253D0: return give(n.pow2_5253d0(a0));
    // The same helper serves this address and 0x531C10; just the last constant, 0x5EC4F8 here and
    // 0x5ECA88 there, tells the two maps apart.
    case 0x52FD20: n.hashmap(self, a0, a1, 0x5EC4F8); return give(0);
    case 0x531C10: n.hashmap(self, a0, a1, 0x5ECA88); return give(0);
    case 0x5255A0: n.hashmap_5255a0(self, a0, a1); return give(0);
    case 0x5254E0: return give(n.hashmap_find_5254e0(self, a0));
    case 0x438C60: return give(n.registry_438c60());
    case 0x45AC10: return give(n.client_45ac10());
    case 0x531060: return give(n.client_531060(self));
    // The start-up and the service update run translated once the set holds
    // every routine of the library's second part they call; until then the
    // library is not started: the service goes back to 0 with its notice.
    case 0x531300:
        // Note the direction of the test: a complete list means "not handled here", so the call
        // passes on with r unwritten. An incomplete one is answered on the spot with the notice
        // and 0, and the guest caller carries on with that 0.
        if (set_holds(kStartCallees)) return false;
        driving::service_hole("F_531300", "network-set translation");
        return give(0);
    case 0x5308F0:
        if (set_holds(kUpdateCallees)) return false;
        driving::service_hole("F_5308f0", "network-set translation");
        return give(0);
    case 0x533510: return give(n.task_533510(self, a0));
    case 0x523E40: return give(n.log_header_523e40(self, a0, a1, arg(2), arg(3)));
    case 0x523F40: return give(n.logger_523f40());
    case 0x523E80: return give(n.logger_root_523e80(self, a0));
    case 0x525860: return give(n.channel_525860(self, a0));
    case 0x525670: n.channel_log_525670(self, a0, a1, arg(2), arg(3), arg(4)); return give(0);
    // The first three words are fixed arguments and the rest go on as a pointer and a count. With
    // count 5 the routine gets args + 3 and 2; with count 3 or less it gets null and 0. The test
    // on count also keeps the unsigned subtraction from wrapping, since count 2 would otherwise
    // give 4294967295 extra words.
    case 0x523FB0: return give(n.log_523fb0(a0, a1, arg(2), count > 3 ? args + 3 : nullptr, count > 3 ? count - 3 : 0));
    case 0x525F80: n.release_525f80(self); return give(0);

    // ---- Session records and players
    case 0x48F8E0: n.clear_event_48f8e0(self); return give(self);
    case 0x48F900: n.event_clear_48f900(self); return give(0);
    case 0x491CC0:
        // The word at self + 20 is cleared besides what the row for 0x48F900 does; the rest of the
        // work is that same event_clear_48f900.
        n.memory.put32(self + 20, 0);
        n.event_clear_48f900(self);
        return give(0);
    case 0x48F910: n.event_base_48f910(self); return give(self);
    case 0x453C10: n.add_listener_453c10(self, a0); return give(0);
    case 0x453C40: n.reset_listeners_453c40(self); return give(0);
    case 0x453C60: n.listeners_453c60(self); return give(0);
    case 0x453CD0: return give(n.pending_453cd0(self));
    case 0x454260: return give(n.session_event_454260(self));
    case 0x490020: n.listener_reset_490020(self); return give(0);
    case 0x490530: n.close_490530(self, a0); return give(0);
    case 0x454C60:
        // The LAN game session's start takes the own address from the
        // library, which only its translation asks: left to it.
        if (self == race::kLanSession) return false;
        // Only the low byte of the argument counts, so 0x101 starts the session as 1 and 0x100 as
        // 0.
        n.start_session_454c60(self, a0 & 0xFF);
        return give(0);
    // Takes neither self nor an argument from the caller: the object is fixed at 0x988DC8 and the
    // flag at 1.
    case 0x430690: n.start_session_454c60(0x988DC8, 1); return give(0);
    case 0x454200: n.end_session_454200(self); return give(0);
    case 0x454060: n.colour_454060(self); return give(0);
    case 0x453DC0: n.mark_players_453dc0(self); return give(0);
    case 0x494370: return give(n.array_at_494370(self, a0));
    case 0x4F4BD0: n.player_reset_4f4bd0(self); return give(0);
    case 0x5207F0: n.info_reset_5207f0(self); return give(0);
    case 0x453DF0: return give(n.new_player_453df0(self));
    case 0x453F80: n.weights_453f80(self, a0, a1); return give(0);
    case 0x453FE0: n.new_id_453fe0(a0); return give(0);
    case 0x4F4590: n.own_player_4f4590(self); return give(0);
    case 0x520840: n.player_info_520840(self); return give(0);
    case 0x454BB0: n.remove_player_454bb0(self, a0); return give(0);
    case 0x454490: n.slot_insert_454490(self, a0, a1); return give(0);
    case 0x4544F0: n.slot_remove_4544f0(self, a0); return give(0);
    case 0x4549F0: n.drop_slots_4549f0(a0); return give(0);
    case 0x454A90: n.player_slots_454a90(a0); return give(0);
    case 0x490810: n.names_490810(); return give(0);
    case 0x456C30: return give(n.racing_count_456c30(self));
    // The same count as the row above, but over the fixed object 0x7DE418, whatever self holds.
    case 0x456E30: return give(n.racing_count_456c30(0x7DE418));

    // ---- Service, tick and session update
    case 0x45ACB0: n.startup_45acb0(); return give(0);
    case 0x454670: n.tick_454670(); return give(0);
    case 0x494790: n.service_494790(self); return give(0);
    case 0x4942E0: return give(n.service_event_4942e0(self));
    case 0x494270: n.service_start_494270(self); return give(0);
    case 0x494730: return give(n.service_list_494730());
    case 0x4944A0: n.service_list_4944a0(self); return give(self);
    case 0x490940: return give(n.update_490940(self));

    // ---- Lobby
    case 0x454100: n.lan_menu_454100(args, count); return give(0);
    case 0x454140: n.lan_menu_454140(a0, a1); return give(0);
    case 0x454180: n.lan_menu_454180(a0, a1); return give(0);
    case 0x430630: n.make_current_430630(self); return give(0);
    case 0x4306A0: n.search_4306a0(); return give(0);
    case 0x4306D0: n.address_4306d0(a0); return give(0);
    case 0x430700: n.join_slot_430700(a0); return give(0);
    case 0x430740: n.join_address_430740(a0); return give(0);
    case 0x4307B0: return give(n.reply_4307b0(self));
    // Shares reply_4307b0 with the row above; here the object arrives as the first argument
    // instead of as self.
    case 0x430770: return give(n.reply_4307b0(a0));
    case 0x430B40: n.search_430b40(self); return give(0);
    case 0x430B00: n.search_reset_430b00(self); return give(0);
    case 0x430EE0: n.arm_430ee0(self); return give(0);
    case 0x491CD0: n.join_frame_491cd0(self); return give(0);
    case 0x491E60:
        // The object is recorded at 0x830C08 before the virtual call, so code run by that call
        // already finds it there. The call's own result is the answer.
        n.memory.put32(0x830C08, self);
        return give(n.vcall(self, 12));
    case 0x48FF00: n.lobby_state_48ff00(a0); return give(0);
    case 0x4305B0: n.lobby_tick_4305b0(self); return give(0);
    case 0x453D20: n.leave_453d20(self, a0); return give(0);
    case 0x453DA0: n.host_only_453da0(self); return give(0);
    case 0x453D50: n.close_453d50(self); return give(0);
    case 0x431B10: n.host_open_431b10(a0); return give(0);
    case 0x434EB0: n.settings_434eb0(self); return give(0);
    case 0x435EF0: n.join_435ef0(self); return give(0);
    case 0x435AE0: n.guest_open_435ae0(a0); return give(0);
    case 0x431380: n.listener_close_431380(self); return give(0);
    case 0x432C60: n.request_432c60(self); return give(0);
    case 0x4355F0: n.guest_close_4355f0(self); return give(0);
    case 0x49E4D0: return give(n.owner_page_49e4d0(a0));
    case 0x4BFA70: return give(n.arcade_car_4bfa70(a0, a1));
    case 0x454B00: return give(n.join_454b00(a0, a1));
    case 0x4946E0: return give(n.service_down_4946e0(self));

    // ---- Record request resets
    case 0x431BA0: return give(n.copy_431ba0(a0, a1, arg(2)));
    case 0x435FF0: n.query_reset_435ff0(self); return give(0);
    case 0x4940D0: n.service_reset_4940d0(self); return give(0);

    // ---- Race start synchronisation
    case 0x48FC70: return give(n.error_notice_48fc70(a0));
    case 0x4F52E0: n.race_start_init_4f52e0(a0); return give(0);
    case 0x4F5680: n.race_start_4f5680(); return give(0);
    case 0x4F51E0: n.race_records_4f51e0(); return give(0);
    case 0x5163C0: return give(n.host_messages_5163c0());
    case 0x4F5270: n.race_begin_4f5270(); return give(0);
    case 0x490290: return give(n.take_start_490290());
    case 0x4904E0: return give(n.in_race_4904e0());
    case 0x5165F0: return give(n.host_frame_5165f0(a0));
    case 0x515800: return give(n.guest_frame_515800());
    // An address without a row is no error: false leaves it to whoever asked.
    default: return false;
    }
}

// Answers a call whose routine has no body here, so that the race can go on with a fixed result.
// As in session_native, true means answered and false leaves result unwritten.
bool unbuilt_network_call(State&, const PcRaceCall& call, u32& result) {
    auto hole = [&](const char* name, u32 answer) {
        driving::service_hole(name, "network-set translation");
        result = answer;
        return true;
    };
    switch (call.address) {
    case 0x4920C0: return hole("F_4920c0", 0);
    default: return false;
    }
}

}  // namespace lan
}  // namespace velora::platform
