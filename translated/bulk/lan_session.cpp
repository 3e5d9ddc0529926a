// The bulk set's LAN session: the lobby session made current, its event
// records and the join's address, the lobby query's starts, answers and
// leave, the criteria record, the game session made current, registered and
// destroyed, the guest object's close and the service registry; the session
// records (the listener chain and its busy test, players looked up, marked,
// reset and removed, the players recently met), the session close, and the
// packet streams' address, byte read and reset, with the listener base.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/lan_lobby/lan_lobby.h"
#include "translated/routines/lan_transport/lan_packets.h"
#include "translated/routines/lan_lobby/lan_query.h"
#include "translated/routines/lan_transport/lan_session.h"
#include "translated/routines/lan_transport/lan_session_records.h"
#include "translated/routines/lan_transport/lan_transport.h"
#include "translated/routines/netlib/netlib_objects.h"

namespace vlrx86::tr_bulk {

VLR_BULK_LAN_SESSION(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
