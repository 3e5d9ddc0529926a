// The bulk set's network wait and error screens, the in-race record queue
// and flush, the race start synchronisation, the player information records
// and the transmission select screen's destructor.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/lan_race/lan_race_players.h"
#include "translated/routines/lan_transport/lan_transport.h"
#include "translated/routines/lan_screens/lan_wait_screens.h"
#include "translated/routines/lan_screens/net_screen_objects.h"
#include "translated/routines/frontend/transmission_screen.h"

namespace vlrx86::tr_bulk {

VLR_BULK_LAN_WAIT(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
