// The bulk set's copies of the network library's base layer, with the
// lobby's text copy and formatter, the session records and the handle
// release the bulk set shares with the network set, and the LAN host open,
// the publisher's close and the withdraw's start.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/lan_host_publisher.h"
#include "translated/routines/lan_match_search.h"
#include "translated/routines/lan_session_start.h"
#include "translated/routines/netlib_base.h"
#include "translated/routines/netlib_lobby_client.h"
#include "translated/routines/netlib_maps.h"

namespace vlrx86::tr_bulk {

VLR_BULK_NETLIB_BASE(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
