// The bulk set's copies of the network library's base layer: hash maps, log
// channels, pointer arrays, address records and endpoints, the hash object,
// random source, timers, worker thread and resolve task, the probe packets
// and the server requests; with the lobby's text copy and formatter, the
// session records and the handle release the bulk set shares with the
// network set, and the LAN host open, the publisher's close and the
// withdraw's start; and the connection layer the bulk set shares with it:
// keyed tables, lists, the connection table, tick stamps, connection and
// peer connection objects, received datagrams, counted references and the
// endpoint registry; and the upper layer over them: the key block and reach
// cookie, reach records and greeting, the processing chain, the reach and
// request senders, link messages, peer links, link status and teardown.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/lan_lobby/lan_host_publisher.h"
#include "translated/routines/lan_lobby/lan_match_search.h"
#include "translated/routines/lan_transport/lan_session_start.h"
#include "translated/routines/lan_lobby/lan_signon.h"
#include "translated/routines/netlib/netlib_address.h"
#include "translated/routines/netlib/netlib_base.h"
#include "translated/routines/netlib/netlib_chain.h"
#include "translated/routines/netlib/netlib_client.h"
#include "translated/routines/netlib/netlib_connections.h"
#include "translated/routines/netlib/netlib_links.h"
#include "translated/routines/netlib/netlib_lobby_client.h"
#include "translated/routines/netlib/netlib_lobby_records.h"
#include "translated/routines/netlib/netlib_lobby_requests.h"
#include "translated/routines/netlib/netlib_maps.h"
#include "translated/routines/netlib/netlib_objects.h"
#include "translated/routines/netlib/netlib_pumps.h"
#include "translated/routines/netlib/netlib_records.h"
#include "translated/routines/netlib/netlib_requests.h"
#include "translated/routines/netlib/netlib_service.h"
#include "translated/routines/netlib/netlib_session_layer.h"
#include "translated/routines/netlib/netlib_sessions.h"
#include "translated/routines/netlib/netlib_setup.h"
#include "translated/routines/netlib/netlib_startup.h"
#include "translated/routines/netlib/netlib_tasks.h"
#include "translated/routines/netlib/netlib_values.h"

namespace vlrx86::tr_bulk {

VLR_BULK_NETLIB_BASE(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
