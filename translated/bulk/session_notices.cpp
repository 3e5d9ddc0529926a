// The bulk set's routines of the session notices and the event holder base,
// the LAN name slots' UTF-8 reader, the lobby state and the packet word read.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/lan_transport/lan_packets.h"
#include "translated/routines/lan_transport/lan_session_records.h"
#include "translated/routines/lan_lobby/lan_name_checks.h"
#include "translated/routines/lan_lobby/lan_utf8_reader.h"
#include "translated/routines/lan_lobby/session_notices.h"

namespace vlrx86::tr_bulk {

VLR_BULK_SESSION_NOTICES(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
