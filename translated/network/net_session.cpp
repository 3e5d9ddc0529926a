// The network set's LAN menu services and sign-in steps: the same bodies
// as the bulk set's (translated/routines/lan_lobby/lan_online_steps.h).
#include "translated/network/network_set.h"
#include "translated/routines/lan_lobby/lan_online_steps.h"

namespace vlrx86::tr_network {

VLR_NETWORK_NET_SESSION(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
