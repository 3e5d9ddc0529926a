// The network set's message box: display, suspension, destruction, close
// readiness and the leave for the menu; and the LAN race options screen.
#include "translated/network/network_set.h"
#include "translated/routines/lan_screens/lan_message_box.h"
#include "translated/routines/lan_screens/lan_race_options.h"
#include "translated/routines/frontend/player_list.h"

namespace vlrx86::tr_network {

VLR_NETWORK_LAN_BOX(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
