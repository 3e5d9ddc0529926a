// The network set's copies of the network library's pumps: the task manager,
// the pump entries and the service pump body, the connection manager and its
// updates, and the client pump's reference set and iterator.
#include "translated/network/network_set.h"
#include "translated/routines/netlib/netlib_pumps.h"

namespace vlrx86::tr_network {

VLR_NETWORK_NETLIB_PUMPS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
