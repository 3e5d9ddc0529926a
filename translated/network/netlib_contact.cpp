// The network set's copies of the library's server contact (the address
// and probe requests with their messages and reply readers) and of the
// lobby's keyed set-up exchange.
#include "translated/network/network_set.h"
#include "translated/routines/netlib/netlib_requests.h"
#include "translated/routines/netlib/netlib_setup_requests.h"

namespace vlrx86::tr_network {

VLR_NETWORK_NETLIB_CONTACT(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
