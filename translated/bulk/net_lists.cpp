// The bulk set's course index list, car model list and room player menu
// screens. Every body is the one the network set runs; calls to what this
// set does not hold leave through the call service.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/lan_screens/lan_course_tables.h"
#include "translated/routines/lan_screens/lan_player_menu.h"
#include "translated/routines/lan_screens/net_screen_objects.h"

namespace vlrx86::tr_bulk {

VLR_BULK_NET_LISTS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
