// The network set's copies of what the network library's start-up reaches
// first: timer, containers, key table, socket object and thread wrappers.
#include "translated/network/network_set.h"
#include "translated/routines/netlib_startup.h"

namespace vlrx86::tr_network {

VLR_NETWORK_NETLIB_STARTUP(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
