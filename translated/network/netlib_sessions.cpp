// The network set's copies of the library's handshake sessions and the
// session layer's helpers: exported key, time stamps, session messages,
// cipher and HMAC wrappers, association tag, handshake message, send budget
// and contact broadcast.
#include "translated/network/network_set.h"
#include "translated/routines/netlib/netlib_session_layer.h"

namespace vlrx86::tr_network {

VLR_NETWORK_NETLIB_SESSIONS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
