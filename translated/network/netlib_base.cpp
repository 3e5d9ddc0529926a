// The network set's copies of the network library's base layer, with the
// element run copies its service object's arrays make.
#include "translated/network/network_set.h"
#include "translated/routines/lan_race/lan_race_results.h"
#include "translated/routines/netlib/netlib_address.h"
#include "translated/routines/netlib/netlib_maps.h"
#include "translated/routines/netlib/netlib_objects.h"
#include "translated/routines/netlib/netlib_lobby_records.h"
#include "translated/routines/lan_lobby/lan_signon.h"
#include "translated/routines/lan_transport/net_startup.h"

namespace vlrx86::tr_network {

VLR_NETWORK_NETLIB_BASE(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
