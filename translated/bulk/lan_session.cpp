// The bulk set's LAN session records: the listener chain and its busy test,
// players looked up, marked, reset and removed, the players recently met,
// and the packet streams' byte read and reset.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/lan_packets.h"
#include "translated/routines/lan_session_records.h"

namespace vlrx86::tr_bulk {

VLR_BULK_LAN_SESSION(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
