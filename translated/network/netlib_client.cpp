// The network set's copies of the network library's client, its bit streams
// with their typed values, its random source and its small records.
#include "translated/network/network_set.h"
#include "translated/routines/netlib/netlib_client.h"
#include "translated/routines/netlib/netlib_lobby_client.h"
#include "translated/routines/lan_transport/lan_session.h"

namespace vlrx86::tr_network {

VLR_NETWORK_NETLIB_CLIENT(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
