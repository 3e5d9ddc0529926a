// The bulk set's network setup screens: the network race settings screen,
// the network game option screen, the network dialogs 65 and 70 to 74, the
// frontend list items with their value bar, and the LAN setup labels with
// the course and car lists. Every
// body is the one the network set runs; calls to what this set does not
// hold leave through the call service.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/lan_screens/lan_host_screens.h"
#include "translated/routines/lan_screens/lan_menu_items.h"
#include "translated/routines/lan_screens/lan_net_dialogs.h"
#include "translated/routines/lan_screens/lan_race_choice.h"
#include "translated/routines/lan_screens/lan_race_settings.h"
#include "translated/routines/lan_screens/net_screen_objects.h"

namespace vlrx86::tr_bulk {

VLR_BULK_NET_SETUP(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
