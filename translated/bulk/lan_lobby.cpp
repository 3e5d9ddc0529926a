// The bulk set's LAN lobby screens: the LAN screen base and its widgets, the
// hosts list, the host room with its update, rows and start dialog, the new
// race, and the guest room with its rows. Every body is the one the network
// set runs; calls to what this set does not hold leave through the call
// service.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/lan_screens/lan_guest_room.h"
#include "translated/routines/lan_screens/lan_host_rooms.h"
#include "translated/routines/lan_screens/lan_host_screens.h"
#include "translated/routines/lan_screens/lan_room_widgets.h"
#include "translated/routines/lan_screens/net_screen_objects.h"

namespace vlrx86::tr_bulk {

VLR_BULK_LAN_LOBBY(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
