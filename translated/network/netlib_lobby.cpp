// The network set's copies of the network library's records, counted
// references, small accessors, typed requests and their replies.
#include "translated/network/network_set.h"
#include "translated/routines/lan_lobby/lan_announcement.h"
#include "translated/routines/lan_lobby/lan_match_search.h"
#include "translated/routines/lan_lobby/lan_record_objects.h"
#include "translated/routines/netlib/netlib_objects.h"
#include "translated/routines/netlib/netlib_lobby_records.h"
#include "translated/routines/netlib/netlib_lobby_requests.h"
#include "translated/routines/netlib/netlib_lobby_client.h"
#include "translated/routines/lan_transport/lan_session.h"
#include "translated/routines/frontend/scroll_label.h"
#include "translated/routines/lan_lobby/lan_record_requests.h"
#include "translated/routines/lan_lobby/lan_signon.h"

namespace vlrx86::tr_network {

VLR_NETWORK_NETLIB_LOBBY(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
