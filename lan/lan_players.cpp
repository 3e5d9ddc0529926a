// Session players and race entries as the transport and the race state
// need them: the sender lookup, a player's id with its entry ids, and
// whether a race entry's player is still connected.
#include "lan/lan_local.h"
#include "lan/lan_state.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace lan {

namespace {

using lan_local::player_count;

using lan_local::kOwnPublic;
constexpr u32 kRaceStarted = 0x850B04;

// The session's players, at most the ten its pointer list holds.
}  // namespace

u32 N::find_player_453ee0(u32 session, u32 sender) {
    const u32 count = player_count(memory, session);
    const u32 head = memory.u16(sender + 6);
    const u32 own_public = memory.u32(kOwnPublic);
    const u32 address = memory.u32(sender);
    const u32 port = memory.u16(sender + 4);
    if (head != 0) {
        for (u32 i = 0; i < count; ++i) {
            const u32 p = memory.u32(session + 24 + 4 * i);
            if (memory.u16(p) != head) continue;
            // Anyone can write a head: it names the player only when the
            // datagram comes from where that player's datagrams come from.
            // Otherwise the datagram is whoever's is at its source, if anyone's.
            const bool from_it = address != 0 && memory.u16(p + 584) == port &&
                                 (memory.u32(p + 580) == address || memory.u32(p + 588) == address);
            if (from_it) return p;
            break;
        }
    }
    for (u32 i = 0; i < count; ++i) {
        const u32 p = memory.u32(session + 24 + 4 * i);
        const u32 outside = memory.u32(p + 580);
        // A player behind the same public address is known by its local one.
        const u32 seen = own_public != 0 && own_public == outside ? memory.u32(p + 588) : outside;
        if (seen == address && memory.u16(p + 584) == port) return p;
    }
    return 0;
}

void N::set_id_4f46a0(u32 player, u32 id) {
    const std::uint16_t v = static_cast<std::uint16_t>(id);
    memory.put16(player, v);
    memory.put16(player + 72, static_cast<std::uint16_t>(v & 0xFFFC));
    memory.put16(player + 208, static_cast<std::uint16_t>((v & 0xFFFC) | 1));
    memory.put16(player + 344, static_cast<std::uint16_t>((v & 0xFFFC) | 2));
    memory.put16(player + 480, static_cast<std::uint16_t>(v | 3));
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return;
    call(0x580CB0, {session + 24, player_count(memory, session), 4, 0x4F4680});
}

u32 N::connected_456ae0(u32 block, u32 index) {
    const u32 entry = block + 4 + 108 * index;
    const u32 player = memory.u32(entry);
    if (player == 0 || memory.u16(player) != memory.u32(entry + 4)) return 0;
    const u32 state = memory.u32(player + 8);
    if (state != 3 && state != 4) return 0;
    if (memory.u8(kRaceStarted) == 0) return 1;
    return race::silent(memory, entry) ? 0 : 1;
}

}  // namespace lan
}  // namespace velora::platform
