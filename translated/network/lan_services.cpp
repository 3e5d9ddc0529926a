// The network set's LAN services: the race set-up record's conversions, the
// service listener and descriptor, the library's counted word array, the
// interface list and the local address, the screen transition globals and
// the race pack and car class queries.
#include "translated/network/network_set.h"
#include "translated/routines/lan_lobby/lan_online_steps.h"
#include "translated/routines/lan_transport/lan_setup_services.h"
#include "translated/routines/lan_transport/net_startup.h"

namespace vlrx86::tr_network {

VLR_NETWORK_LAN_SERVICES(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
