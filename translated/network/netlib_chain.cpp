// The network set's copies of the library's processing chain: its
// construction, per-update step and teardown, the handshake stage's update
// with its request and probe senders, the answer stage's update, and the
// handshake and answer tables' walks, erasures, entries and listeners.
#include "translated/network/network_set.h"
#include "translated/routines/netlib/netlib_chain.h"

namespace vlrx86::tr_network {

VLR_NETWORK_NETLIB_CHAIN(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
