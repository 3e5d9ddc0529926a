// The network set's LAN query object: its poll, query machine, requests and
// completions, message intake, starts and answers, the leave and the LAN
// menu action, the settings copy and the criteria record.
#include "translated/network/network_set.h"
#include "translated/routines/lan_lobby/lan_query.h"

namespace vlrx86::tr_network {

VLR_NETWORK_LAN_QUERY(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
