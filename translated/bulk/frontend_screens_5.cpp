// The bulk set's routines of the LAN lobby screens: the gate, saved login,
// lobby login and lobby menu screens, the name keyboard screen's members,
// the query answer and query text screens and the 6,984-byte licence screen.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/lan_screens/frontend_screens_5b.h"

namespace vlrx86::tr_bulk {

VLR_BULK_FRONTEND_SCREENS5(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
