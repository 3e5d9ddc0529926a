// The network set's copies of the network library's connection layer: the
// connection base, its hash maps and lists, the endpoint registry, the peer
// links' status and close, the received-datagram step and the peer
// connection.
#include "translated/network/network_set.h"
#include "translated/routines/netlib/netlib_links.h"

namespace vlrx86::tr_network {

VLR_NETWORK_NETLIB_CONNECTIONS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
