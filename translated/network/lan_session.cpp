// The network set's LAN game session: the network service object, the
// session object and its listeners, the guest's connect step, update and
// join, the player state block and state byte, player slots, the race state
// record, race record totals, the race start handshake and race begin, and
// the host's update messages.
#include "translated/network/network_set.h"
#include "translated/routines/lan_transport/lan_peer_records.h"
#include "translated/routines/lan_race/lan_race_players.h"
#include "translated/routines/lan_transport/lan_session.h"
#include "translated/routines/lan_lobby/lan_signon.h"
#include "translated/routines/lan_transport/net_startup.h"

namespace vlrx86::tr_network {

VLR_NETWORK_LAN_SESSION(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
