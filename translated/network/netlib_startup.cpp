// The network set's copies of what the network library's start-up reaches
// first: timer, containers, key table, socket object, thread wrappers and
// tasks, with the slots of the bit stream, the endpoint, the socket object,
// the lookup task, the two server requests, the message, the processing
// chain and the session search's reply list that the installed image
// places (the set's alias list).
#include "translated/network/network_set.h"
#include "translated/routines/lan_lobby/lan_announcement.h"
#include "translated/routines/netlib/netlib_address.h"
#include "translated/routines/netlib/netlib_chain.h"
#include "translated/routines/netlib/netlib_crypto.h"
#include "translated/routines/netlib/netlib_requests.h"
#include "translated/routines/netlib/netlib_service.h"
#include "translated/routines/netlib/netlib_tasks.h"

namespace vlrx86::tr_network {

VLR_NETWORK_NETLIB_STARTUP(VLR_LIST_ENTRY)
VLR_NETWORK_ALIASES(VLR_ALIAS_ENTRY)

}  // namespace vlrx86::tr_network
