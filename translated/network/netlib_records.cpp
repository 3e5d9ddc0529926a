// The network set's copies of the network library's request send path,
// arrays of counted references, result readers, record type registry and
// record inbox, and of its connection objects with their set-up messages.
#include "translated/network/network_set.h"
#include "translated/routines/netlib/netlib_setup.h"
#include "translated/routines/lan_lobby/lan_signon.h"

namespace vlrx86::tr_network {

VLR_NETWORK_NETLIB_RECORDS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
