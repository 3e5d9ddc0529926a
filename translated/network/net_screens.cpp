// The network screens' objects and helpers: panels, menu lists and the race
// settings record, the screens' and dialogs' constructors, factories and
// destroyers, the option lists, the licence and race-state queries, the
// second allocation-state stack, and the vector and angle arithmetic.
#include "translated/network/network_set.h"
#include "translated/routines/lan_screens/lan_course_tables.h"
#include "translated/routines/lan_screens/lan_guest_room.h"
#include "translated/routines/lan_screens/lan_host_rooms.h"
#include "translated/routines/lan_screens/lan_host_screens.h"
#include "translated/routines/lan_screens/lan_menu_items.h"
#include "translated/routines/lan_screens/lan_net_dialogs.h"
#include "translated/routines/lan_screens/lan_player_menu.h"
#include "translated/routines/lan_screens/lan_race_choice.h"
#include "translated/routines/lan_screens/lan_race_settings.h"
#include "translated/routines/lan_screens/lan_room_widgets.h"
#include "translated/routines/lan_screens/lan_wait_screens.h"
#include "translated/routines/race/licence_grades.h"
#include "translated/routines/lan_screens/net_screen_objects.h"
#include "translated/routines/lan_screens/net_screen_queries.h"
#include "translated/routines/common/net_vectors.h"
#include "translated/routines/frontend/ui_accessors.h"
#include "translated/routines/frontend/ui_keyboard.h"
#include "translated/routines/frontend/ui_options.h"
#include "translated/routines/frontend/ui_windows.h"

namespace vlrx86::tr_network {

VLR_NETWORK_SCREENS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
