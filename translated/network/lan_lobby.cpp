// The network set's LAN lobby and transport: the lobby block and its
// listeners, the packet byte streams and datagrams, the broadcast host search
// and its answer, the join start, the choice list draws, a text widget's
// split and wrapped line draws, the text format record applied to a text
// widget, the placed widget's position and the network message; the listener's
// frame, the outgoing queue, the parse and its handlers, the receive loop,
// the host's and the guest's frames and the session close; the hosted
// session's announcement, the session search and withdraw, the player name
// check and the static initialisers of the network globals.
#include "translated/network/network_set.h"
#include "translated/routines/frontend/frontend_widgets.h"
#include "translated/routines/lan_lobby/lan_announcement.h"
#include "translated/routines/lan_screens/lan_choice_list.h"
#include "translated/routines/lan_lobby/lan_host_publisher.h"
#include "translated/routines/lan_lobby/lan_lobby.h"
#include "translated/routines/lan_lobby/lan_match_search.h"
#include "translated/routines/lan_screens/lan_menu_items.h"
#include "translated/routines/lan_lobby/lan_name_checks.h"
#include "translated/routines/lan_transport/lan_packets.h"
#include "translated/routines/lan_transport/lan_peer_records.h"
#include "translated/routines/lan_screens/lan_room_widgets.h"
#include "translated/routines/lan_transport/lan_transport.h"
#include "translated/routines/lan_transport/lan_update.h"
#include "translated/routines/lan_transport/lan_session_records.h"
#include "translated/routines/lan_transport/lan_session_start.h"
#include "translated/routines/lan_transport/lan_session.h"
#include "translated/routines/lan_transport/lan_static_objects.h"
#include "translated/routines/lan_lobby/session_notices.h"
#include "translated/routines/frontend/ui_text.h"
#include "translated/routines/frontend/ui_windows.h"

namespace vlrx86::tr_network {

VLR_NETWORK_LAN_LOBBY(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
